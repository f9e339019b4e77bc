// Which attribution occurrences would be reported, and the persisted counts.
#include "game/analytics/AppsflyerHelper.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Preferences.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

// Checks when AppsflyerHelper reports an occurrence by reading its log: a line with RETURN was
// counted but not reported. Counting starts only after LoadEvent, and the counts are kept in the
// preferences under the event's name.
class AppsflyerHelperTest : public engine::test::EngineTest {};

TEST_F(AppsflyerHelperTest, WithoutLoadNothingIsCounted) {
    EXPECT_EQ(AppsflyerHelper::SetEvent(AppsflyerHelper::eventId::session, true), 0);
    EXPECT_FALSE(engine::Preferences::HasKey("session"));
}

TEST_F(AppsflyerHelperTest, ReportsFirstOccurrencesThenEveryFifthOrTenth) {
    engine::GameObject::Create("Appsflyer")->AddComponent<AppsflyerHelper>();
    // One count is stored as 0 and the other has no key; both start from zero.
    engine::Preferences::SetInt("ad_banner_show", 0);
    AppsflyerHelper::LoadEvent();
    for (int i = 0; i < 10; ++i) AppsflyerHelper::Log(AppsflyerHelper::eventId::ad_interstitial_show);
    for (int i = 0; i < 20; ++i) AppsflyerHelper::Log(AppsflyerHelper::eventId::ad_banner_show);

    for (int n : {1, 2, 3, 4, 5, 10})
        EXPECT_TRUE(log.Contains("[Appsflyer] Log ad_interstitial_show_" + std::to_string(n) + " " + std::to_string(n))) << n;
    for (int n : {6, 7, 8, 9})
        EXPECT_TRUE(log.Contains("[Appsflyer] Log ad_interstitial_show_" + std::to_string(n) + " RETURN " + std::to_string(n))) << n;
    // Banners report the first ten, then every tenth: 11 is held back and 20 goes out, both under
    // the shared suffix N. Interstitials report the first five, then every fifth.
    EXPECT_TRUE(log.Contains("[Appsflyer] Log ad_banner_show_10 10"));
    EXPECT_TRUE(log.Contains("[Appsflyer] Log ad_banner_show_N RETURN 11"));
    EXPECT_TRUE(log.Contains("[Appsflyer] Log ad_banner_show_N 20"));
    EXPECT_EQ(engine::Preferences::GetInt("ad_interstitial_show"), 10);

    // Counts survive into the next run.
    engine::Preferences::Reload();
    AppsflyerHelper::LoadEvent();
    // The 20 stored occurrences plus this one.
    EXPECT_EQ(AppsflyerHelper::SetEvent(AppsflyerHelper::eventId::ad_banner_show, false), 21);
}

}  // namespace
}  // namespace game
