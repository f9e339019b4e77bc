// Toggle and slider persistence, quality detection and its factor, the value animation.
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "game/ui/Settings.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Preferences;

// The fixture builds settings components in code, wakes them, changes them and compares the result
// with what Preferences holds. Build is the shared path: MakeToggle and MakeSlider hand it a
// callback that fills in the fields before the component wakes. The object name matters, because a
// self-saving component uses it as its preference key. A restart is played by destroying the
// object, stepping a frame, calling RestartStore and building another one under the same name.
class SettingsTest : public engine::test::EngineTest {
protected:
    // A settings object as a scene builder authors it: fields set before the component wakes.
    template <class T, class F>
    T* Build(const std::string& name, F&& author) {
        auto* go = GameObject::Create(name);
        // On an active object the component would wake inside AddComponent, before author has set
        // its fields; SetActive(true) below does the waking instead.
        go->SetActive(false);
        T* c = go->AddComponent<T>();
        author(*c);
        go->SetActive(true);
        return c;
    }
    UIToggle* MakeToggle(const std::string& name, bool authoredOn) {
        return Build<UIToggle>(name, [&](UIToggle& t) {
            t.toggle = t.gameObject()->template AddComponent<engine::ui::Toggle>();
            t.toggle->SetIsOnWithoutNotify(authoredOn);
            t.autoSaveLoad = true;
            // onObj is the object shown while the toggle is off and objOff the one shown while it
            // is on, hence the crossed object names.
            t.onObj = GameObject::Create("OffLook", t.transform());
            t.objOff = GameObject::Create("OnLook", t.transform());
            auto* caption = GameObject::Create("Caption", t.transform());
            caption->AddComponent<engine::ui::Text>();
            t.status = caption->AddComponent<UILocalizedText>();
            t.keyOn = "base_On";
            t.keyOff = "base_Off";
        });
    }
    // Pass save as false where the slider must not store its own value, as with the quality
    // slider, whose level QualityManager stores under its own key.
    UISlider* MakeSlider(const std::string& name, float authored, bool save = true) {
        return Build<UISlider>(name, [&](UISlider& s) {
            s.slider = s.gameObject()->template AddComponent<engine::ui::Slider>();
            // The range goes in before the value, so that an authored 3 already lies within it.
            s.slider->SetMaxValue(3);
            s.slider->SetWholeNumbers(true);
            s.slider->SetValueWithoutNotify(authored);
            s.valueText = GameObject::Create("Value", s.transform())->AddComponent<engine::ui::Text>();
            s.autoSaveLoad = save;
        });
    }
    // What a restart of the game does to the store: saved values survive, unsaved ones do not.
    void RestartStore() {
        Preferences::Reload();
    }
};

TEST_F(SettingsTest, AToggleRemembersItsStateUnderItsObjectName) {
    UIToggle* music = MakeToggle("MusicToggle", true);
    Step();
    EXPECT_TRUE(music->isOn());  // nothing stored: the authored state
    EXPECT_FALSE(music->onObj->activeSelf());
    EXPECT_TRUE(music->objOff->activeSelf());
    EXPECT_EQ(music->status->Key(), "base_On");
    music->SetIsOn(false);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Preferences::GetInt("MusicToggle", -1), 0);
    EXPECT_TRUE(music->onObj->activeSelf());
    EXPECT_EQ(music->status->Key(), "base_Off");

    engine::Object::Destroy(music->gameObject());
    Step();
    RestartStore();
    // Authored as on once more, so the off state checked below has to come from the store.
    UIToggle* again = MakeToggle("MusicToggle", true);
    Step();
    EXPECT_FALSE(again->isOn());
}

TEST_F(SettingsTest, VibrateToggleVibratesWhenSwitchedOn) {
    auto* v = Build<UIVibrate>("Vibrate", [](UIVibrate& t) {
        t.toggle = t.gameObject()->AddComponent<engine::ui::Toggle>();
        t.toggle->SetIsOnWithoutNotify(false);
    });
    Step();
    v->SetIsOn(true);
    v->SetIsOn(false);
    EXPECT_EQ(engine::Device::vibrationCount(), 1);
    // The toggle is off again by now, so even a direct call does nothing and the count stays at 1.
    UIVibrate::Vibrate();
    EXPECT_EQ(engine::Device::vibrationCount(), 1);
}

TEST_F(SettingsTest, ASliderRemembersItsValueAndShowsIt) {
    UISlider* s = MakeSlider("Sensitivity", 1);
    // Setting these after the slider has woken still works, because the label is checked after the
    // first Step. It shows the value times scaleValue with the name in capitals: 1 * 0.5 gives
    // "0.5 X" and 3 * 0.5 gives "1.5 X".
    s->valueFormat = "#0.0";
    s->valueName = " x";
    s->scaleValue = 0.5f;
    Step();
    EXPECT_EQ(s->valueText->text(), "0.5 X");
    s->SetValue(3);
    EXPECT_EQ(s->valueText->text(), "1.5 X");
    // The store holds the raw 3 and not the scaled 1.5, so a different scaleValue does not alter
    // what was saved.
    EXPECT_EQ(Preferences::GetFloat("Sensitivity", -1), 3);
    engine::Object::Destroy(s->gameObject());
    Step();
    RestartStore();
    UISlider* again = MakeSlider("Sensitivity", 1);
    // No Step comes first: the stored value is in place as soon as the component has woken.
    EXPECT_EQ(again->Value(), 3);
}

TEST_F(SettingsTest, QualityComesFromDeviceMemoryOnFirstStart) {
    // The weaker of the two memory sizes decides. On Android 3072/512 gives Normal although
    // 2048/768 gives High, and 1000/2048 stays Low however much graphics memory there is. The
    // thresholds depend on the platform: 512 of graphics memory is enough for Ultra on LinuxPlayer
    // but not on Android.
    struct Case {
        engine::RuntimePlatform platform;
        int memory, graphics;
        Quality quality;
    } cases[] = {
        {engine::RuntimePlatform::Android, 4096, 1024, Quality::Ultra},
        {engine::RuntimePlatform::Android, 3072, 512, Quality::Normal},
        {engine::RuntimePlatform::Android, 2048, 768, Quality::High},
        {engine::RuntimePlatform::Android, 1000, 2048, Quality::Low},
        {engine::RuntimePlatform::LinuxPlayer, 2048, 512, Quality::Ultra},
        {engine::RuntimePlatform::LinuxPlayer, 1024, 256, Quality::High},
        {engine::RuntimePlatform::LinuxPlayer, 4096, 128, Quality::Normal},
        {engine::RuntimePlatform::LinuxPlayer, 511, 4096, Quality::Low},
    };
    for (auto& c : cases) {
        engine::Device::SetPlatform(c.platform);
        engine::Device::SetSystemMemorySize(c.memory);
        engine::Device::SetGraphicsMemorySize(c.graphics);
        // The level is static and outlives the manager, so it is put back to Unknown to make the
        // next manager detect it afresh.
        QualityManager::SetQuality(Quality::Unknown);
        auto* q = Build<QualityManager>("Quality", [](QualityManager&) {});
        Step();
        EXPECT_EQ(QualityManager::GetQuality(), c.quality) << c.memory << "/" << c.graphics;
        EXPECT_FLOAT_EQ(engine::Screen::resolutionScalingFixedDPIFactor(), QualityManager::ScaleFactor(c.quality));
        engine::Object::Destroy(q->gameObject());
        Step();
    }
    EXPECT_TRUE(log.Contains("[QualityManager] graphicSlider NULL"));
    EXPECT_FALSE(Preferences::HasKey("GraphicManager"));  // detection stores nothing
}

TEST_F(SettingsTest, TheQualitySliderStoresTheLevelAndCaptionsIt) {
    engine::Device::SetSystemMemorySize(4096);
    engine::Device::SetGraphicsMemorySize(1024);
    Preferences::SetInt("GraphicManager", 7);
    UISlider* slider = MakeSlider("GraphicSlider", 3, false);
    auto* caption = GameObject::Create("QualityCaption");
    caption->AddComponent<engine::ui::Text>();
    auto* status = caption->AddComponent<UILocalizedText>();
    Build<QualityManager>("Quality", [&](QualityManager& q) {
        q.graphicSlider = slider;
        q.qualityStatus = status;
    });
    Step();
    EXPECT_EQ(QualityManager::GetQuality(), Quality::Ultra);  // stored 7 clamps to 3
    EXPECT_TRUE(log.Contains("ResolutionScalingFixedDPIFactor Default: 1"));

    // One slider change reaches the screen factor, the log, the store and the caption without a
    // frame in between.
    slider->SetValue(1);  // no language loaded: the level's name
    EXPECT_FLOAT_EQ(engine::Screen::resolutionScalingFixedDPIFactor(), 0.9f);
    EXPECT_TRUE(log.Contains("ResolutionScalingFixedDPIFactor: 0.9"));
    EXPECT_EQ(Preferences::GetInt("GraphicManager"), 1);
    EXPECT_EQ(status->uiText->text(), "Normal");

    // Once the language data has an entry for the level, the caption uses a key, "base_Quality_"
    // plus the level's number, in place of the plain name.
    LocalizedManager::localizedData["base_Quality_2"] = "High";
    slider->SetValue(2);
    EXPECT_EQ(status->Key(), "base_Quality_2");
    // Reloading first proves that the level was written out and not just held in memory.
    RestartStore();
    EXPECT_EQ(Preferences::GetInt("GraphicManager"), 2);
}

TEST_F(SettingsTest, ValueAnimationLastsByTheQualityLevel) {
    UISlider* bar = MakeSlider("Health", 0, false);
    // MakeSlider sets up whole steps from 0 to 3, in which a value of 0.5 could not be held.
    bar->SetWholeNumbers(false);
    bar->SetMaxValue(1);
    Step();
    QualityManager::SetQuality(Quality::Low);
    // At Low the value jumps to its target within the call, with no frame run.
    bar->SetValueAnimation(0.5f, 0.025f);
    EXPECT_EQ(bar->Value(), 0.5f);
    QualityManager::SetQuality(Quality::High);
    bar->SetValueAnimation(1.0f, 0.025f);
    // At High the change is unfinished after 0.04 s and complete by 0.06 s, which fits twice the
    // 0.025 passed in, 0.05 s.
    Run(4, 0.01f);
    EXPECT_LT(bar->Value(), 1.0f);
    Run(2, 0.01f);
    EXPECT_EQ(bar->Value(), 1.0f);
}

}  // namespace
}  // namespace game
