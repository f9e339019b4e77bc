// The profile with the UI in place: the coin guard's error toast, and the build number the
// UI manager is authored with.

#include <gtest/gtest.h>

#include "game/persistence/DataManager.h"
#include "tests/game/ui/UITestScene.h"

namespace game {
namespace {

class ProfileUITest : public test::UITest {
protected:
    DataManager* data = nullptr;
    ProfileUITest() {
        data = engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
        data->itemsInGameAsset = std::make_shared<ItemsInGameAsset>();
    }
};

TEST_F(ProfileUITest, TheCoinGuardShowsItsErrorToast) {
    UIToast* toast = MakeToast();
    engine::GameObject::Create("SecondDataManager")->AddComponent<DataManager>();  // still one toast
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

TEST_F(ProfileUITest, TheRunningBuildIsTheUIManagersBundleVersion) {
    manager->bundleVersion = 4321;
    DataManager::Load();
    DataManager::Save(false);
    DataManager::gameData.reset();
    DataManager::Load();
    EXPECT_EQ(DataManager::UserData()->VersionCurrent(), 4321);
    EXPECT_EQ(DataManager::UserData()->VersionInstall(), 4321);
}

}  // namespace
}  // namespace game
