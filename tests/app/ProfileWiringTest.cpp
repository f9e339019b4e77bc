// The profile as the app wires it to the rooms above it: the coin guard's error toast, the build
// number the UI manager is authored with, and the ads and analytics on the loaded profile.

#include <gtest/gtest.h>

#include "app/ProfileLinks.h"
#include "app/Wiring.h"
#include "game/persistence/DataManager.h"
#include "tests/game/ui/UITestScene.h"

namespace game {
namespace {

class ProfileWiringTest : public test::UITest {
protected:
    DataManager* data = nullptr;
    ProfileWiringTest() { data = AddDataManager("DataManager"); }

    // A data manager as the core scene builds one, wired.
    DataManager* AddDataManager(const char* name) {
        auto* manager = engine::GameObject::Create(name)->AddComponent<DataManager>();
        manager->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
        app::WireProfile(*manager);
        return manager;
    }
};

TEST_F(ProfileWiringTest, TheCoinGuardShowsItsErrorToast) {
    UIToast* toast = MakeToast();
    AddDataManager("SecondDataManager");  // still one toast
    DataManager::Load();
    UserData* user = DataManager::UserData();
    user->SetTotalCoin(UserData::kCoinGuard);
    user->SetTotalCoin(5);
    EXPECT_EQ(user->totalCoin(), 100);
    EXPECT_EQ(UIToast::toastType, ToastType::Error);
    RunUntil([] { return UIToast::Status == UIAnimStatus::IsShow; });
    EXPECT_EQ(toast->message->text(), "Don't do that!");
    EXPECT_EQ(UserData::OnErrorToast.Count(), 1);
}

TEST_F(ProfileWiringTest, TheRunningBuildIsTheUIManagersBundleVersion) {
    manager->bundleVersion = 4321;
    DataManager::Load();
    DataManager::Save(false);
    DataManager::gameData.reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::UserData()->VersionCurrent(), 4321);
    EXPECT_EQ(DataManager::UserData()->VersionInstall(), 4321);
}

TEST_F(ProfileWiringTest, AdsAndAnalyticsReachTheLoadedProfile) {
    const auto link = app::DataManagerLink();
    EXPECT_EQ(link->UserData(), nullptr) << "no profile before the load";
    DataManager::Load();
    ProfileView* view = link->UserData();
    ASSERT_NE(view, nullptr);
    view->SetTotalAdRewarded(3);
    EXPECT_EQ(DataManager::UserData()->TotalAdRewarded(), 3);
    EXPECT_EQ(view->Session(), 1);
    EXPECT_NE(link->GameConfigJson().find("\"_goldByAds\":150"), std::string::npos);

    log.Clear();
    DataManager::UserData()->SetIsVIP(true);
    bool adsHeard = false;
    for (const auto& m : log.Messages()) adsHeard |= m.find("UserData_OnVIPChanged") != std::string::npos;
    EXPECT_TRUE(adsHeard) << "the ads manager hears the VIP change";
    EXPECT_TRUE(log.Contains("[Firebase] NULL")) << "the user property went to analytics";
}

}  // namespace
}  // namespace game
