// Language choice, fallbacks, key look-up, label refresh and broken language files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/platform/Device.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "game/ui/Localization.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::Preferences;

class LocalizationTest : public engine::test::EngineTest {
protected:
    // The step after creation gives the manager one frame to start, so tests can check the loaded
    // language as soon as this returns.
    LocalizedManager* MakeManager() {
        auto* m = engine::GameObject::Create("Localization")->AddComponent<LocalizedManager>();
        Step();
        return m;
    }
    // The object is inactive while its key and style are filled in, so the label wakes with both
    // in place. SetKeyWithoutRefresh keeps the key from being looked up during this setup.
    UILocalizedText* MakeLabel(const std::string& key, TextStyle style = TextStyle::Normal) {
        auto* go = engine::GameObject::Create("Label " + key);
        go->SetActive(false);
        go->AddComponent<engine::ui::Text>();
        auto* l = go->AddComponent<UILocalizedText>();
        l->SetKeyWithoutRefresh(key);
        l->textStyle = style;
        go->SetActive(true);
        return l;
    }
    // Language files in a scratch assets folder.
    void UseAssets(const std::map<std::string, std::string>& files) {
        // Adds to the scratch folder or overwrites files in it, but removes none. A second call
        // with fewer files therefore leaves the earlier ones readable.
        std::filesystem::create_directories(assets.path() / "localization");
        // The stream is a temporary, so each file is flushed and closed at the end of its
        // statement, before anything loads it.
        for (auto& [name, text] : files) std::ofstream(assets.path() / "localization" / (name + ".json")) << text;
        engine::Paths::SetAssetsDirectory(assets.path());
    }
    // The destructor body runs before the assets member is destroyed, so the engine stops pointing
    // at the scratch folder while that object still exists.
    ~LocalizationTest() override { engine::Paths::ResetAssetsDirectory(); }
    engine::test::TempDir assets{"grimfield-lang"};
};

TEST_F(LocalizationTest, FirstStartPicksTheDeviceLanguage) {
    struct Case {
        engine::SystemLanguage language;
        const char* code;
    } cases[] = {{engine::SystemLanguage::French, "fr-FR"}, {engine::SystemLanguage::Swedish, "en-UK"},
                 {engine::SystemLanguage::ChineseTraditional, "zh-Hant"}, {engine::SystemLanguage::Chinese, "zh-Hans"},
                 {engine::SystemLanguage::Unknown, "en-UK"}};
    // The mapping is static and is checked before a manager exists. A language without a file of
    // its own, such as Swedish, maps to English, and plain Chinese maps to the simplified script.
    for (auto& c : cases) EXPECT_EQ(LocalizedManager::CodeForSystemLanguage(c.language), c.code);

    // Has to come before MakeManager, because the device language is read when the manager starts.
    engine::Device::SetSystemLanguage(engine::SystemLanguage::French);
    MakeManager();
    EXPECT_EQ(Preferences::GetString("localize"), "fr-FR");
    EXPECT_EQ(LocalizedManager::stringCode(), "fr-FR");
    EXPECT_EQ(LocalizedManager::Key("base_Settings"), "Paramètres");
    EXPECT_EQ(LocalizedManager::Current()->name, "Français");
}

TEST_F(LocalizationTest, AskingForTheDeviceLanguageAfterAnotherLoadsTheDevices) {
    engine::Device::SetSystemLanguage(engine::SystemLanguage::French);
    MakeManager();
    LocalizedManager::SetLocalized("de-DE");
    // An ASSERT, because the rest proves nothing unless German was really loaded before the switch
    // back.
    ASSERT_EQ(LocalizedManager::Key("base_Settings"), "Einstellungen");
    LocalizedManager::SetLocalized("");
    // Stored preference, current code and looked-up text are checked together, so a switch that
    // updated the choice but kept the German table would fail on the last one.
    EXPECT_EQ(Preferences::GetString("localize"), "fr-FR");
    EXPECT_EQ(LocalizedManager::stringCode(), "fr-FR");
    EXPECT_EQ(LocalizedManager::Key("base_Settings"), "Paramètres") << "the stored language is the one on screen";
}

TEST_F(LocalizationTest, EveryShippedLanguageHoldsEveryKeyTheCodeUses) {
    MakeManager();
    std::vector<std::string> keys = {"base_DownloadFirstTime", "base_DownloadTimeOut",
                                     "base_PleaseCheckYourInternetConnection", "base_SomethingWrongs",
                                     "base_On", "base_Off", "hud_LowAmmo", "hud_OutOfAmmo", "hud_Reloading",
                                     "items_Title", "items_Enemy", "items_Nextbot", "items_Ally", "items_Vehicle",
                                     "items_Tools", "items_Select", "items_Selected", "items_Unlock"};
    // Adds base_Quality_0 to base_Quality_3, the keys that are built from a number.
    for (int q = 0; q <= 3; ++q) keys.push_back("base_Quality_" + std::to_string(q));
    std::map<std::string, std::string> english;
    // Relies on en-UK coming first in the list: the english map is empty until that pass fills it,
    // and a language visited earlier would be compared with nothing.
    for (const auto& lang : LocalizedManager::languages) {
        LocalizedManager::SetLocalized(lang.code);
        // Every language holds every key English holds (English is read first).
        for (const auto& [key, text] : english) EXPECT_TRUE(LocalizedManager::localizedData.count(key)) << lang.code << " " << key;
        for (const auto& k : keys) EXPECT_TRUE(LocalizedManager::localizedData.count(k)) << lang.code << " " << k;
        // The English table is copied because the next SetLocalized replaces localizedData. For
        // the other languages, one text that must differ from English shows that their own file
        // was loaded and not the fallback.
        if (lang.code == "en-UK") english.insert(LocalizedManager::localizedData.begin(), LocalizedManager::localizedData.end());
        else EXPECT_NE(LocalizedManager::Key("base_SomethingWrongs"), english["base_SomethingWrongs"]) << lang.code;
    }
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());
}

TEST_F(LocalizationTest, AMissingLanguageFallsBackToEnglishAndSaysSo) {
    // Stored before the manager starts, so the first load already asks for a language that has no
    // file.
    Preferences::SetString("localize", "pt-BR");
    UseAssets({{"en-UK", R"({"items":[{"key":"base_Ok","value":"OK"}]})"}});
    std::vector<bool> events;
    // Added before the manager is made, so the events of the first load are heard too.
    LocalizedManager::onSetLocalized.Add(engine::Delegate<bool>::From([&](bool ok) { events.push_back(ok); }));
    // The label is awake before any table exists, so its text later shows that a load reaches
    // labels that were already there.
    auto* label = MakeLabel("base_Ok");
    MakeManager();
    EXPECT_TRUE(log.Contains("Cannot find file! pt-BR.json"));
    EXPECT_EQ(Preferences::GetString("localize"), "en-UK");
    // One start gives two events in this order: true, then false for the language that could not
    // be had. A listener must not take the first event as the last word.
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    EXPECT_EQ(label->uiText->text(), "OK");

    // Without even English: an error and an empty table.
    UseAssets({});
    // UseAssets with no files leaves the en-UK.json written above in place, so it has to be
    // deleted by hand.
    std::filesystem::remove(assets.path() / "localization" / "en-UK.json");
    LocalizedManager::SetLocalized("en-UK");
    EXPECT_TRUE(log.Contains("!!! Cannot find file! en-UK.json in Resources folder"));
    // With an empty table the look-up gives the placeholder. A key missing from a filled table
    // gives its own name without the prefix instead, as the next test shows.
    EXPECT_EQ(LocalizedManager::Key("base_Ok"), "...");
}

TEST_F(LocalizationTest, KeysMissingFromTheTableShowWithoutTheirPrefix) {
    EXPECT_EQ(LocalizedManager::Key("base_Ok"), "...");  // no manager yet
    Preferences::SetString("localize", "en-UK");
    MakeManager();
    EXPECT_EQ(LocalizedManager::Key("base_DownloadTimeOut"), "The download timed out. Please try again.");
    EXPECT_EQ(LocalizedManager::Key("base_NoSuchKey"), "NoSuchKey");
    EXPECT_TRUE(log.Contains("[LocalizationHelper] NoSuchKey not found en-UK"));
    auto* go = engine::GameObject::Create("Banner");
    // The object passed along does not affect the look-up here; its name is added to the end of
    // the log line, which helps to find the label with the wrong key.
    LocalizedManager::Key("base_Other", go);
    EXPECT_TRUE(log.Contains("[LocalizationHelper] Other not found en-UK Banner"));
}

// A step past the last language lands on the first, so zh-Hant plus 1 and zh-Hans plus 3 both give
// en-UK. A step back from en-UK gives the last, zh-Hant, while de-DE plus 2 reaches fr-FR inside
// the list.
TEST_F(LocalizationTest, NextLanguageWrapsAtBothEndsWithoutModulo) {
    Preferences::SetString("localize", "zh-Hant");
    MakeManager();
    struct Case {
        const char* from;
        int step;
        const char* to;
    } cases[] = {{"zh-Hant", 1, "en-UK"}, {"en-UK", -1, "zh-Hant"}, {"zh-Hans", 3, "en-UK"}, {"de-DE", 2, "fr-FR"}};
    for (auto& c : cases) {
        // Clears the language the previous case ended on, so the step is counted from the code set
        // on the next line.
        LocalizedManager::SetCurrent(std::nullopt);
        LocalizedManager::SetStringCode(c.from);
        LocalizedManager::NextLanguage(c.step);
        EXPECT_EQ(LocalizedManager::stringCode(), c.to) << c.from << " " << c.step;
        EXPECT_EQ(Preferences::GetString("localize"), c.to);
    }
}

TEST_F(LocalizationTest, LabelsRefreshOnLoadAndApplyTheirStyle) {
    Preferences::SetString("localize", "en-UK");
    auto* plain = MakeLabel("base_Settings");
    auto* upper = MakeLabel("base_Settings", TextStyle::ToUpper);
    MakeManager();
    EXPECT_EQ(plain->uiText->text(), "Settings");
    EXPECT_EQ(upper->uiText->text(), "settings");  // both styles lower-case
    LocalizedManager::SetLocalized("de-DE");
    EXPECT_EQ(plain->uiText->text(), "Einstellungen");
    // Unlike SetKeyWithoutRefresh, this looks the new key up at once, so the text changes without
    // another load.
    plain->SetKey("base_Music");
    EXPECT_EQ(plain->uiText->text(), "Musik");
    // Destruction is completed by the following Step, so the next load meets a list entry whose
    // label is gone.
    engine::Object::Destroy(upper->gameObject());
    Step();
    LocalizedManager::SetLocalized("en-UK");  // skips the destroyed label
    EXPECT_EQ(plain->uiText->text(), "Music");
    // The entry of the destroyed label is still counted: loads skip it but do not remove it.
    EXPECT_EQ(LocalizedManager::uiTextList.size(), 2u);
}

TEST_F(LocalizationTest, BrokenLanguageFilesAreLoggedAndNeverCrash) {
    // Seven English items, numbered from 0. Item 0 sets a to 1, item 1 repeats a and is dropped,
    // item 2 has no key, item 3 has a number as its value, item 4 is reported as having no key,
    // item 5 is not an object, and item 6 sets b. Two entries remain, and the bad items do not
    // stop the good one after them.
    UseAssets({
        {"en-UK", R"({"items":[{"key":"a","value":"1"},{"key":"a","value":"2"},{"value":"no key"},
                     {"key":"n","value":5},{"key":"","value":"x"},7,{"key":"b","value":"B"}]})"},
        {"de-DE", "{ not json"},
        {"fr-FR", R"({"entries":[]})"},
    });
    Preferences::SetString("localize", "en-UK");
    MakeManager();
    EXPECT_EQ(LocalizedManager::Key("a"), "1");
    EXPECT_EQ(LocalizedManager::Key("b"), "B");
    EXPECT_EQ(LocalizedManager::localizedData.size(), 2u);
    EXPECT_TRUE(log.Contains("a is EXIT"));
    EXPECT_TRUE(log.Contains("[LocalizationHelper] SetLocalized: item 2 has no key"));
    EXPECT_TRUE(log.Contains("[LocalizationHelper] SetLocalized: item n has no string value"));
    EXPECT_TRUE(log.Contains("[LocalizationHelper] SetLocalized: item 4 has no key"));
    EXPECT_TRUE(log.Contains("[LocalizationHelper] SetLocalized: item 5 is not an object"));

    std::vector<bool> events;
    // Added after the English load, so the list holds just the event of the de-DE load when it is
    // compared.
    LocalizedManager::onSetLocalized.Add(engine::Delegate<bool>::From([&](bool ok) { events.push_back(ok); }));
    LocalizedManager::SetLocalized("de-DE");
    EXPECT_TRUE(log.Contains("[LocalizationHelper] LoadLocalized: de-DE.json is not valid JSON"));
    // A file that exists but cannot be parsed leaves an empty table, unlike a missing file, which
    // is replaced by English.
    EXPECT_TRUE(LocalizedManager::localizedData.empty());
    EXPECT_EQ(events, std::vector<bool>{false});
    EXPECT_EQ(Preferences::GetString("localize"), "de-DE");  // the choice stands; the file is what is broken
    // This file is valid JSON but lacks the expected array, so it gets a message of its own.
    LocalizedManager::SetLocalized("fr-FR");
    EXPECT_TRUE(log.Contains("[LocalizationHelper] LoadLocalized: fr-FR.json has no \"items\" array"));
    // A stored code that would leave the language folder is refused and falls back to English.
    LocalizedManager::SetLocalized("../../secret");
    EXPECT_TRUE(log.Contains("[LocalizationHelper] LoadLocalized: refused language code \"../../secret\""));
    // The two loads before this one left no usable entries, so finding b proves that the English
    // file was read again.
    EXPECT_EQ(LocalizedManager::Key("b"), "B");
}

}  // namespace
}  // namespace game
