#pragma once
// Settings widgets: UIToggle (a switch that can remember its state under its object's name,
// with on/off decorations and a localized caption), UIVibrate, UISlider (a bar that can animate,
// show and remember its value) and QualityManager (the graphics quality level, picked from the
// device's memory on first start, applied as the render-resolution factor and stored under
// "GraphicManager").

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/core/Singletons.h"
#include "game/ui/Localization.h"

namespace game {

class UIToggle : public Singleton<UIToggle> {
public:
    engine::ui::Toggle* toggle = nullptr;
    UILocalizedText* status = nullptr;
    std::string keyOn;
    std::string keyOff;
    bool autoSaveLoad = false;
    engine::GameObject* onObj = nullptr;   // shown while off
    engine::GameObject* objOff = nullptr;  // shown while on

    bool isOn() const { return toggle && toggle->isOn(); }
    void SetIsOn(bool value) {
        if (toggle) toggle->SetIsOn(value);
    }
    virtual void OnChangedAction(engine::ui::UIEvent<bool>::Listener action);
    virtual void OnValueChanged(bool isOn);
    void UpdateStatus();
    // Authoring: what resetting the component in the content tools does.
    void Reset() { UpdateStatus(); }

    void Awake() final { SetupAwake(); }
    void Start() final { SetupStart(); }

protected:
    virtual void SetupAwake();
    virtual void SetupStart();
};

class UIVibrate : public UIToggle {
public:
    void ToggleVibrate(bool isOn);
    // Vibrates once when the last created toggle is on.
    static void Vibrate();

protected:
    void SetupStart() override;
};

class UISlider : public engine::Behaviour {
public:
    engine::ui::Slider* slider = nullptr;
    float scaleValue = 1;
    engine::ui::Text* valueText = nullptr;
    std::string valueFormat = "#0.0";
    std::string valueName;
    bool toUpper = true;
    bool autoUpdateStatus = true;
    bool autoSaveLoad = true;

    void Awake() override;
    void Start() override;

    // Tweens to `next` over quality level x time seconds; at low quality (or before the level
    // is known) the value is set at once.
    void SetValueAnimation(float next, float time);
    void UpdateStatus();

    float ScaleValue() const { return Value() * scaleValue; }
    void SetScaleValue(float v) { SetValue(scaleValue != 0 ? v / scaleValue : v); }
    float Value() const { return slider ? slider->value() : 0.0f; }
    void SetValue(float v) {
        if (slider) slider->SetValue(v);
    }
    float MaxValue() const { return slider ? slider->maxValue() : 0.0f; }
    void SetMaxValue(float v) {
        if (slider) slider->SetMaxValue(v);
    }
    float MinValue() const { return slider ? slider->minValue() : 0.0f; }
    void SetMinValue(float v) {
        if (slider) slider->SetMinValue(v);
    }
    bool WholeNumbers() const { return slider && slider->wholeNumbers(); }
    void SetWholeNumbers(bool v) {
        if (slider) slider->SetWholeNumbers(v);
    }
    void SetStringValue(const std::string& text);
    void OnChangedAction(engine::ui::UIEvent<float>::Listener listener);

private:
    void OnSliderChanged(float value);
};

enum class Quality { Unknown = -1, Low = 0, Normal = 1, High = 2, Ultra = 3 };
const char* QualityName(Quality q);

class QualityManager : public Singleton<QualityManager> {
public:
    UILocalizedText* qualityStatus = nullptr;
    UISlider* graphicSlider = nullptr;

    static Quality GetQuality() { return quality_; }
    static void SetQuality(Quality value);
    static int QualityInt();
    static inline engine::Event<Quality> OnQualityChanged;
    static QualityManager* instance() { return instance_.Get(); }
    static std::string TAG();
    // The render-resolution factor of a level.
    static float ScaleFactor(Quality q);

    void ValueChanged(float value);
    void UpdateStatus();
    void AutoCheckQuality();
    // Authoring: the level slider takes whole numbers 0 to 3, at 3.
    void Reset();

    void Start() override;

private:
    static inline Quality quality_ = Quality::Unknown;
    // The registered instance, which instance() reads.
    static inline engine::Ref<QualityManager>& instance_ = Singleton::instance;
    static inline engine::ResetHook reset_{[] {
        quality_ = Quality::Unknown;
        OnQualityChanged.Clear();
    }};
};

}  // namespace game
