// Settings toggles, sliders and the graphics quality level.
#include "game/ui/Settings.h"

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tween.h"
#include "game/ui/TextFormat.h"

namespace game {

using engine::Debug;
using engine::Preferences;

// UIToggle

void UIToggle::SetupAwake() {
    RegisterInstance();
    if (!toggle) toggle = GetComponent<engine::ui::Toggle>();
    // The state the toggle was set up with is the default when nothing is stored. Loading comes
    // before SetupStart adds its listeners, so restoring a state neither saves it again nor sets
    // off a vibration. The object's name is the preference key, so toggles of the same name share
    // one stored value.
    if (toggle && autoSaveLoad) toggle->SetIsOn(Preferences::GetInt(name(), toggle->isOn() ? 1 : 0) == 1);
}

void UIToggle::SetupStart() {
    if (toggle) toggle->onValueChanged.AddListener(engine::ui::UIEvent<bool>::Listener::Bind<&UIToggle::OnValueChanged>(this));
    // The state restored in SetupAwake reached no listener of this class, so the caption and
    // decorations are brought up to date here.
    UpdateStatus();
}

void UIToggle::OnChangedAction(engine::ui::UIEvent<bool>::Listener action) {
    // Without a toggle the action is dropped, so call this after the toggle is assigned or
    // SetupAwake has found it.
    if (toggle && action) toggle->onValueChanged.AddListener(std::move(action));
}

void UIToggle::OnValueChanged(bool on) {
    UpdateStatus();
    if (autoSaveLoad) {
        Preferences::SetInt(name(), on ? 1 : 0);
        Preferences::Save();
    }
}

void UIToggle::UpdateStatus() {
    bool on = isOn();
    if (onObj) onObj->SetActive(!on);
    if (objOff) objOff->SetActive(on);
    if (status) status->SetKey(on ? keyOn : keyOff);
}

void UIVibrate::SetupStart() {
    UIToggle::SetupStart();
    // Added beside the base class's listener, which still updates the caption and saves. Switching
    // on gives one vibration as a sample, switching off gives none.
    if (toggle) toggle->onValueChanged.AddListener(engine::ui::UIEvent<bool>::Listener::Bind<&UIVibrate::ToggleVibrate>(this));
}

void UIVibrate::ToggleVibrate(bool on) {
    if (on) engine::Device::Vibrate();
}

void UIVibrate::Vibrate() {
    if (instance && instance->isOn()) engine::Device::Vibrate();
}

// UISlider

void UISlider::Awake() {
    if (!slider) slider = GetComponent<engine::ui::Slider>();
    // As with the toggle, the value is restored before Start adds the listener, and the slider's
    // own value is the default.
    if (slider && autoSaveLoad) slider->SetValue(Preferences::GetFloat(name(), slider->value()));
}

void UISlider::Start() {
    if (slider) slider->onValueChanged.AddListener(engine::ui::UIEvent<float>::Listener::Bind<&UISlider::OnSliderChanged>(this));
    if (autoUpdateStatus) UpdateStatus();
}

void UISlider::OnSliderChanged(float value) {
    if (autoUpdateStatus) UpdateStatus();
    if (autoSaveLoad) {
        Preferences::SetFloat(name(), value);
        Preferences::Save();
    }
}

void UISlider::UpdateStatus() {
    if (!valueText) return;
    // A value of 0.25 with scaleValue 10 and valueName "x" reads "2.5x" under "#0.0", and "2.5X"
    // with toUpper, which changes the unit too.
    std::string text = FormatNumber(Value() * scaleValue, valueFormat) + valueName;
    valueText->SetText(toUpper ? ToUpper(text) : text);
}

void UISlider::SetStringValue(const std::string& text) {
    // The text stays only until the next UpdateStatus, which with autoUpdateStatus means the next
    // change of the slider.
    if (valueText) valueText->SetText(toUpper ? ToUpper(text) : text);
}

void UISlider::OnChangedAction(engine::ui::UIEvent<float>::Listener listener) {
    if (slider && listener) slider->onValueChanged.AddListener(std::move(listener));
}

void UISlider::SetValueAnimation(float next, float time) {
    if (!slider) return;
    // The level doubles as a multiplier: a time of 0.2 takes 0.2 seconds at Normal and 0.6 at
    // Ultra. Low is 0 and Unknown is -1, so neither gives a usable duration.
    int q = static_cast<int>(QualityManager::GetQuality());
    if (q <= 0) {
        SetValue(next);
        // Called directly because the change listener leaves the text alone when autoUpdateStatus
        // is off.
        UpdateStatus();
        return;
    }
    engine::Ref<UISlider> self(this);
    // Stopped where it is, so the new run starts from the value now on the bar and two tweens
    // never pull at the same slider.
    engine::Tweens::Kill(slider, false);
    engine::ui::Slider* s = slider;
    engine::Tweens::To<float>([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, next, q * time)
        ->SetTarget(slider)
        ->SetLink(slider)
        ->OnComplete([self, next] {
            // The widget may be destroyed before the tween ends, hence the Ref.
            if (!self) return;
            self->SetValue(next);
            self->UpdateStatus();
        });
}

// QualityManager

const char* QualityName(Quality q) {
    switch (q) {
        case Quality::Unknown: return "Unknown";
        case Quality::Low: return "Low";
        case Quality::Normal: return "Normal";
        case Quality::High: return "High";
        case Quality::Ultra: return "Ultra";
    }
    return "Unknown";
}

float QualityManager::ScaleFactor(Quality q) {
    switch (q) {
        case Quality::Ultra: return 1.0f;
        case Quality::High: return 0.95f;
        case Quality::Normal: return 0.9f;
        case Quality::Low: return 0.85f;
        // Unknown gets the same factor as High.
        default: return 0.95f;
    }
}

void QualityManager::SetQuality(Quality value) {
    // Setting the current level again changes nothing and tells no listener. The first real level
    // does get through, because quality_ starts as Unknown.
    if (value == quality_) return;
    quality_ = value;
    engine::Screen::SetResolutionScalingFixedDPIFactor(ScaleFactor(value));
    Debug::Log("ResolutionScalingFixedDPIFactor: " + PlainNumber(engine::Screen::resolutionScalingFixedDPIFactor()));
    // Raised last, so a listener already finds the new level in GetQuality and the new factor on
    // the screen.
    if (!OnQualityChanged.Empty()) OnQualityChanged.Invoke(quality_);
}

// Unknown (-1) becomes 0, so the stored number and the label key stay within 0 to 3.
int QualityManager::QualityInt() { return std::clamp(static_cast<int>(quality_), 0, 3); }

std::string QualityManager::TAG() { return instance_ ? "[" + engine::TypeNameOf<QualityManager>() + "] " : ""; }

void QualityManager::Start() {
    Debug::Log("ResolutionScalingFixedDPIFactor Default: " + PlainNumber(engine::Screen::resolutionScalingFixedDPIFactor()));
    // -1 stands for nothing stored. A stored number above 3 is clamped to Ultra.
    int stored = Preferences::GetInt("GraphicManager", -1);
    if (stored >= 0)
        SetQuality(static_cast<Quality>(std::clamp(stored, 0, 3)));
    else
        AutoCheckQuality();
    if (graphicSlider) {
        graphicSlider->OnChangedAction(engine::ui::UIEvent<float>::Listener::Bind<&QualityManager::ValueChanged>(this));
        graphicSlider->SetValue(static_cast<float>(static_cast<int>(quality_)));
        // Called outright, so the caption is right even if the bar already stood at this value and
        // had no change to report.
        UpdateStatus();
    } else {
        Debug::LogWarning("[QualityManager] graphicSlider NULL");
    }
}

void QualityManager::AutoCheckQuality() {
    int memory = engine::Device::systemMemorySize();
    int graphics = engine::Device::graphicsMemorySize();
    bool android = engine::Device::platform() == engine::RuntimePlatform::Android;
    struct Row {
        int memory, graphics;
    };
    // Both figures of a row must be reached. An Android device with 4096 memory and 800 graphics
    // memory misses Ultra on graphics (1024) and gets High; on another platform the same figures
    // give Ultra.
    const Row ultra = android ? Row{3072, 1024} : Row{2048, 512};
    const Row high = android ? Row{2048, 768} : Row{1024, 256};
    const Row normal = android ? Row{1024, 512} : Row{512, 128};
    auto meets = [&](const Row& r) { return memory >= r.memory && graphics >= r.graphics; };
    // Tested from the top down, because a device that meets a higher row meets the lower ones as
    // well.
    SetQuality(meets(ultra) ? Quality::Ultra : meets(high) ? Quality::High : meets(normal) ? Quality::Normal : Quality::Low);
}

void QualityManager::Reset() {
    if (!graphicSlider || !graphicSlider->slider) return;
    engine::ui::Slider* s = graphicSlider->slider;
    s->SetWholeNumbers(true);
    s->SetMinValue(0);
    s->SetMaxValue(3);
    // Without notification, so setting up the bar does not change the quality level.
    s->SetValueWithoutNotify(3);
}

void QualityManager::ValueChanged(float value) {
    // The cast cuts off decimals, so 2.9 would choose level 2; Reset gives the slider whole
    // numbers.
    SetQuality(static_cast<Quality>(static_cast<int>(value)));
    UpdateStatus();
    // Once a level is stored, Start uses it and no longer calls AutoCheckQuality, which stores
    // nothing itself.
    Preferences::SetInt("GraphicManager", QualityInt());
    Preferences::Save();
}

void QualityManager::UpdateStatus() {
    if (!qualityStatus) return;
    // With an empty table a key would show as "...", so the built-in English name is written
    // instead.
    if (!LocalizedManager::localizedData.empty())
        qualityStatus->SetKey("base_Quality_" + std::to_string(QualityInt()));
    else
        qualityStatus->SetText(QualityName(quality_));
}

}  // namespace game
