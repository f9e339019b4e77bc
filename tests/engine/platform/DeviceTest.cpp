// Device services: locale mapping, URL checks and the opener, memory readings, screen size.
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// The `log` that the tests search is inherited from the base fixture.
class DeviceTest : public test::EngineTest {};

// The table mixes `_` and `-` separators and adds charset (`.UTF-8`) and `@` suffixes that must
// not affect the result. For Chinese, the script or region picks the variant: `zh_TW` and
// `zh-Hant-HK` are Traditional, `zh_CN` is Simplified, and a bare `zh` stays plain Chinese.
TEST_F(DeviceTest, LocalesMapToLanguages) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"fr_FR.UTF-8", SystemLanguage::French},       {"pt-BR", SystemLanguage::Portuguese},
        {"de", SystemLanguage::German},                {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh-Hant-HK", SystemLanguage::ChineseTraditional}, {"zh_CN", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},               {"sv_SE", SystemLanguage::Swedish},
        {"C", SystemLanguage::Unknown},                {"", SystemLanguage::Unknown},
        {"vi_VN@latin", SystemLanguage::Vietnamese},   {"in_ID", SystemLanguage::Indonesian},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language) << c.locale;
    Device::SetSystemLanguage(SystemLanguage::Korean);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Korean);
}

TEST_F(DeviceTest, OpenUrlPassesOnlyWebAndMailAddressesToTheLauncher) {
    std::vector<std::string> opened;
    // Stands in for the real opener, so no browser starts and each address that gets through is
    // recorded.
    Device::SetUrlLauncher([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/app?id=1&x=a b", true}, {"HTTP://example.org", true}, {"mailto:a@b.c?subject=x", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"-oProxyCommand=x", false},
        {"https://", false}, {"https://a\nb", false}, {"", false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the size below counts only the current call.
        opened.clear();
        EXPECT_EQ(Device::OpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        // A refused address leaves the list empty, and `front()` on an empty vector is undefined.
        if (c.opens) {
            EXPECT_EQ(opened.front(), c.url);
        }
    }
    EXPECT_TRUE(log.Contains("[Device] Refused to open an address that is not http, https or mailto: file:///etc/passwd"));
}

TEST_F(DeviceTest, ReadingsComeFromTheMachineUnlessOverridden) {
    // Real sizes differ between machines, so only a positive reading can be required here.
    EXPECT_GT(Device::systemMemorySize(), 0);
    EXPECT_GT(Device::graphicsMemorySize(), 0);
    Device::SetSystemMemorySize(4096);
    Device::SetGraphicsMemorySize(512);
    EXPECT_EQ(Device::systemMemorySize(), 4096);
    EXPECT_EQ(Device::graphicsMemorySize(), 512);
    Device::Vibrate();
    EXPECT_EQ(Device::vibrationCount(), 1);
    EXPECT_TRUE(log.Contains("[Device] Vibrate (no vibration motor on this platform)"));
    Device::ResetToDefaults();
    EXPECT_EQ(Device::vibrationCount(), 0);
}

TEST_F(DeviceTest, ScreenRefusesEmptySizesAndClipsTheSafeArea) {
    // The zero width is refused and the default width stays in force.
    Screen::SetSize(0, 600);
    EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    // Clipping to the 1080 x 1920 screen raises -10 to 0 and cuts 2000 to 1080, while 100 and 1700
    // already fit and stay.
    Screen::SetSafeArea(Rect(-10, 100, 2000, 1700));
    EXPECT_EQ(Screen::safeArea(), Rect(0, 100, 1080, 1700));
    // An explicit orientation replaces the portrait one that followed from the size, although the
    // screen is still taller than wide.
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);
}

}  // namespace
}  // namespace engine
