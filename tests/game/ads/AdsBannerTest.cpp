// Banner areas and placeholders, the app-open component and in-game placements.
#include <gtest/gtest.h>

#include "game/ads/AdsBanner.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

using engine::Vector2;

// Drives banner layout through a live ads manager. SetUp builds the core scene, then a test adds
// areas or placeholders, changes the profile, the settings or the developer toggle, notifies the
// manager and reads anchors and active flags back. The manager sees the profile through the
// fixture's link, so a test writes the profile first and calls the change handler second.
// Destroyed objects are gone only after a Step, which is why one stands between a Destroy and the
// checks that follow it.
class AdsBannerTest : public test::AdsFixture {
protected:
    void SetUp() override { BuildCore(); }
    // A full-screen area under the UI root.
    engine::ui::RectTransform* AddArea() {
        // Built switched off, so the area component first wakes on a rectangle that is already
        // stretched over its parent.
        auto* go = engine::GameObject::Create("Area", uiRoot->transform());
        go->SetActive(false);
        auto* rect = engine::ui::RectTransform::Of(go);
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        go->AddComponent<AdsBannerArea>();
        go->SetActive(true);
        return rect;
    }
};

TEST_F(AdsBannerTest, TopBannerLowersTheTopEdgeAndAdFreeRestoresIt) {
    ASSERT_FLOAT_EQ(UIAnimManager::RootRectTransform->rect().height, 1080);
    auto* rect = AddArea();
    // The banner takes 68 of the root's 1080 units: 68 / 1080 = 0.063, which leaves the top anchor
    // at 0.937.
    EXPECT_NEAR(rect->anchorMax().y, 1.0f - 68.0f / 1080.0f, 1e-6);
    EXPECT_NEAR(rect->anchorMax().y, 0.937f, 0.001f);
    EXPECT_EQ(rect->anchorMin(), Vector2(0, 0));

    auto* placeholder = engine::GameObject::Create("Banner", uiRoot->transform())->AddComponent<AdsBannerObj>();
    profile.vip = true;
    AdsManager::UserData_OnVIPChanged(true);
    EXPECT_EQ(rect->anchorMax(), Vector2(1, 1));
    EXPECT_FALSE(placeholder->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains("UserData_OnVIPChanged"));

    // The end of VIP is written to the profile only. The removed-ads handler alone must bring the
    // banner back, now at the edge the new settings name.
    profile.vip = false;
    AdsSettings s;
    s.bannerPosition = BannerPos::BOTTOM;
    // The settings have to be in place before the handler runs, because the layout is worked out
    // inside that call.
    AdsSettings::Use(s);
    AdsManager::UserData_OnRemovedAdsChanged(false);
    EXPECT_NEAR(rect->anchorMin().y, 68.0f / 1080.0f, 1e-6);
    EXPECT_EQ(rect->anchorMax(), Vector2(1, 1));
    EXPECT_TRUE(placeholder->gameObject()->activeSelf());

    // The developer switch hides them too, as soon as it changes.
    auto* toggle = engine::GameObject::Create("RemoveAds")->AddComponent<engine::ui::Toggle>();
    toggle->SetIsOnWithoutNotify(false);
    // The old manager must be gone before the next is built. While it holds the instance, a
    // newcomer destroys itself.
    engine::Object::Destroy(AdsManager::instance->gameObject());
    Step();
    auto* go = engine::GameObject::Create("AdsManager");
    // Kept inactive until the toggle is assigned, so the manager already has it when it wakes.
    go->SetActive(false);
    AdsSetup::Build(*go, link)->removeAdsToggle = toggle;
    go->SetActive(true);
    Step();
    // No frame runs between the switch and the checks: the layout has to change within the
    // toggle's own notification.
    toggle->SetIsOn(true);
    EXPECT_EQ(rect->anchorMin(), Vector2(0, 0));
    EXPECT_FALSE(placeholder->gameObject()->activeSelf());
}

TEST_F(AdsBannerTest, ZeroParentHeightAndAMissingAssetAreSkipped) {
    auto* flat = engine::ui::RectTransform::Of(engine::GameObject::Create("Flat", uiRoot->transform()));
    // Both anchors sit at y 0 and the size is zero, so this parent has no height to divide the
    // banner's 68 units by.
    flat->Set({0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Set before the area is added, since the area is laid out as it wakes.
    AdsManager::instance->parentTransform = flat;
    auto* rect = AddArea();
    EXPECT_EQ(rect->anchorMax(), Vector2(1, 1));
    EXPECT_TRUE(log.Contains("[AdsManager] UpdateBannerArea: the UI root has no height yet --> skipped"));
    AdsManager::instance->parentTransform = nullptr;

    // No settings asset to be found: the profile change is logged and skipped.
    engine::test::TempDir emptyAssets("grimfield-no-assets");
    // An empty folder and a cleared cache are both needed: settings loaded earlier would otherwise
    // be used without a search for the asset.
    engine::Paths::SetAssetsDirectory(emptyAssets.path());
    AdsSettings::ResetCache();
    AdsManager::UserData_OnVIPChanged(true);
    engine::Paths::ResetAssetsDirectory();
    EXPECT_TRUE(log.Contains(
        "[AdsManager]AdsSettings NULL --> Please creat from Base SDK/Ads Settings --> banner layout skipped"));
    EXPECT_EQ(rect->anchorMax(), Vector2(1, 1));
}

TEST_F(AdsBannerTest, ShippedSettingsCarryNoKeys) {
    // Drops settings left in the cache, so the values below come from the shipped asset.
    AdsSettings::ResetCache();
    const AdsSettings& s = AdsManager::Settings();
    EXPECT_EQ(s.ratioInterPerReward, 3);
    EXPECT_EQ(s.useBanner, AdMediation::MAX);
    EXPECT_EQ(s.bannerPosition, BannerPos::TOP);
    EXPECT_TRUE(s.maxSdkKey.empty());
    EXPECT_TRUE(s.admobAndroidRewaredUnitId.empty());
    // An adapter that mentions its key logs a placeholder.
    MaxHelper::InitBanner(BannerPos::TOP);
    EXPECT_TRUE(log.Contains("MAX Banner Id is NULL or EMPTY"));
    IronHelper::InitBanner(BannerPos::TOP);
    EXPECT_TRUE(log.Contains("IRON InitBanner <not set> IsNotShowAds: False"));
}

TEST_F(AdsBannerTest, AreaWithoutARectangleLogsAndAreasLeaveTheList) {
    // A plain object has no RectTransform. The area still joins the manager's list, and laying it
    // out only logs the object's name.
    auto* go = engine::GameObject::Create("Bare");
    auto* area = go->AddComponent<AdsBannerArea>();
    Step();
    area->SetArea(0.1f, BannerPos::TOP);
    EXPECT_TRUE(log.Contains("Bare AdsBannerArea rectTransform NULL"));
    EXPECT_EQ(AdsManager::AdsBannerAreaList.size(), 1u);
    engine::Object::Destroy(go);
    Step();
    EXPECT_TRUE(AdsManager::AdsBannerAreaList.empty());
}

TEST_F(AdsBannerTest, PlaceholderFitsItsParent) {
    using Mode = engine::ui::AspectRatioFitter::AspectMode;
    auto* parent = engine::GameObject::Create("Holder", uiRoot->transform());
    // The anchors meet in one point, so the holder's size is exactly 1920x1080 whatever the UI
    // root measures.
    engine::ui::RectTransform::Of(parent)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    auto* go = engine::GameObject::Create("Banner", parent->transform());
    engine::ui::RectTransform::Of(go);
    go->AddComponent<engine::ui::AspectRatioFitter>();
    AdsBannerObj& obj = *go->AddComponent<AdsBannerObj>();
    Step();
    EXPECT_EQ(obj.aspectRatioFitter->aspectMode, Mode::WidthControlsHeight);
    EXPECT_FLOAT_EQ(obj.referenceWidth, 480.0f);
    // 1920 / 480 = 4.
    EXPECT_FLOAT_EQ(obj.scaleDelta, 4.0f);
    obj.Fit({1080, 1920});
    EXPECT_EQ(obj.aspectRatioFitter->aspectMode, Mode::HeightControlsWidth);
    // 3.375 is 1080 / 320; the landscape reference of 480 would give 2.25.
    EXPECT_FLOAT_EQ(obj.scaleDelta, 3.375f);
}

TEST_F(AdsBannerTest, FirstAppOpenComponentStaysTheInstance) {
    AdOpen::DOInit(nullptr);
    EXPECT_TRUE(log.Contains("[ADOPEN] AdOpen object is missing: add one to the core scene"));
    log.Clear();
    auto* first = engine::GameObject::Create("AdOpen")->AddComponent<AdOpen>();
    // Held by a Ref, which turns false when its object is destroyed; a raw pointer could not be
    // tested after that.
    engine::Ref<AdOpen> second(engine::GameObject::Create("AdOpen2")->AddComponent<AdOpen>());
    Step();
    EXPECT_EQ(AdOpen::instance.Get(), first);
    EXPECT_FALSE(second);
    // The log was cleared above, so a missing-object message could only come from this second
    // call.
    AdOpen::DOInit(nullptr);
    EXPECT_FALSE(log.Contains("[ADOPEN] AdOpen object is missing: add one to the core scene"));
}

TEST_F(AdsBannerTest, InGamePlacementRemovesItselfWhenSwitchedOn) {
    auto* go = engine::GameObject::Create("Billboard");
    go->SetActive(false);
    engine::Ref<AdvertyGO> placement(go->AddComponent<AdvertyGO>());
    // A frame passes while the object is off, which shows that adding the component alone does not
    // remove it.
    Step();
    EXPECT_TRUE(placement);
    go->SetActive(true);
    Step();
    EXPECT_FALSE(placement);
}

TEST_F(AdsBannerTest, DuplicateManagerDestroysItself) {
    AdsManager* first = AdsManager::instance.Get();
    engine::Ref<AdsManager> second(engine::GameObject::Create("AdsManager2")->AddComponent<AdsManager>());
    Step();
    EXPECT_EQ(AdsManager::instance.Get(), first);
    EXPECT_FALSE(second);
}

}  // namespace
}  // namespace game
