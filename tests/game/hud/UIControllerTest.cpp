// The controls panel: toggles copied during play, ammo and reload labels from the weapon in hand, slot
// updates, the hurt flash and the bars.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "game/core/MessageDamage.h"
#include "game/hud/UIController.h"
#include "game/ui/Settings.h"
#include "tests/game/player/PlayerWorld.h"

namespace game::test {
namespace {

// Keeps the last values the panel pushed into a slot. The updates counter grows with each SetAmmo,
// so a test can tell that nothing was sent even when the values would be the same.
struct FakeSlot : IWeaponSlot {
    int index = -1;
    std::function<void()> click;
    int bullets = -1, reserve = -1;
    bool selected = false;
    int updates = 0;
    void SetSlot(int i, std::function<void()> onClick) override {
        index = i;
        // Kept so that a test can press the slot as a player would.
        click = std::move(onClick);
    }
    void SetIcon(const engine::SpritePtr&) override {}
    void SetAmmo(int b, int r) override {
        bullets = b;
        reserve = r;
        ++updates;
    }
    void SetSelected(bool inUse) override { selected = inUse; }
};

class UIControllerTest : public PlayerWorld {
protected:
    // Wires the panel while it is switched off and activates it last, because enabling is what
    // fills the slots and resets the widgets.
    UIControllerTest() : PlayerWorld(true) {
        auto* go = GameObject::Create("Controls");
        go->SetActive(false);
        panel = go->AddComponent<UIController>();
        panel->tgAim = MakeToggle("Aim");
        panel->tgSprint = MakeToggle("Sprint");
        // The panel gets plain pointers into the fixture's array. The position in the list is the
        // slot number that updates refer to.
        for (auto& s : slots) panel->uiWeapons.push_back(&s);
        panel->imgHurt = GameObject::Create("Hurt", go->transform())->AddComponent<engine::ui::Image>();
        // Deliberately not the value that enabling leaves behind, so the reset to 0 can be seen.
        // The sliders start at 0.3 for the same reason.
        panel->imgHurt->SetAlpha(0.7f);
        panel->sldHealth = MakeSlider("Health", go);
        panel->sldShield = MakeSlider("Shield", go);
        panel->txtLow = GameObject::Create("Low", go->transform())->AddComponent<engine::ui::Text>();
        panel->txtOut = GameObject::Create("Out", go->transform())->AddComponent<engine::ui::Text>();
        panel->txtReload = GameObject::Create("Reload", go->transform())->AddComponent<engine::ui::Text>();
        jump = GameObject::Create("Jump", go->transform())->AddComponent<engine::ui::OnScreenButton>();
        panel->btnJump = jump;
        go->SetActive(true);
        input->controlsPanel = panel;  // as the app wires them
    }
    // The object stays off until its toggle is connected, and the starting value is set without
    // notifying, so no change handler runs during setup.
    UIToggle* MakeToggle(const char* name) {
        auto* go = GameObject::Create(name);
        go->SetActive(false);
        auto* t = go->AddComponent<UIToggle>();
        t->toggle = go->AddComponent<engine::ui::Toggle>();
        t->toggle->SetIsOnWithoutNotify(false);
        go->SetActive(true);
        return t;
    }
    // The parent is still inactive when this runs, so the slider does not wake before its fields
    // are set. With autoSaveLoad off, no stored value can replace the 0.3.
    UISlider* MakeSlider(const char* name, GameObject* parent) {
        auto* go = GameObject::Create(name, parent->transform());
        auto* s = go->AddComponent<UISlider>();
        s->slider = go->AddComponent<engine::ui::Slider>();
        s->autoSaveLoad = false;
        s->SetValue(0.3f);
        return s;
    }
    // Posts one slot's state as the weapons report it. The panel handles it inside PostEvent, so
    // the labels can be checked without a Step.
    void Update(int slot, bool inUse, int magazineSize, int bullets, int reserve, bool infinite = false,
                bool reloading = false) {
        WeaponUpdateView v;
        v.slot = slot;
        v.isInUse = inUse;
        v.magazineSize = magazineSize;
        v.bulletsLeftInMagazine = bullets;
        v.totalBullets = reserve;
        v.infiniteBullets = infinite;
        v.reloading = reloading;
        EventDispatcher::Instance()->PostEvent(EventID::OnUIWeaponUpdate, v);
    }
    // A label counts as shown when its own object is active; its text is not looked at.
    bool low() const { return panel->txtLow->gameObject()->activeSelf(); }
    bool out() const { return panel->txtOut->gameObject()->activeSelf(); }
    bool reload() const { return panel->txtReload->gameObject()->activeSelf(); }

    UIController* panel = nullptr;
    FakeSlot slots[4];
    engine::ui::OnScreenButton* jump = nullptr;
};

TEST_F(UIControllerTest, EnablingFillsTheSlotsAndResetsTheWidgets) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(slots[i].index, i);
        EXPECT_EQ(slots[i].bullets, 15);
        EXPECT_EQ(slots[i].reserve, 30);
        EXPECT_EQ(slots[i].selected, i == 0);
    }
    EXPECT_EQ(panel->imgHurt->alpha(), 0);
    EXPECT_EQ(panel->sldHealth->Value(), 1);
    EXPECT_EQ(panel->sldShield->Value(), 1);
    EXPECT_FALSE(low());
    EXPECT_FALSE(out());
    EXPECT_FALSE(reload());
    // The handler given to the slot carries the slot's index, so one click selects weapon 2 and
    // nothing else.
    slots[2].click();
    EXPECT_EQ(weapon->selected, std::vector<int>{2});
}

// A magazine of 30 puts the limit at 3, so reserves of 1 and 2 are low and 3 is not. A magazine of
// 5 puts it below one round, so no reserve can be above zero and under the limit.
TEST_F(UIControllerTest, LowAmmoThresholdIsATenthOfTheMagazine) {
    struct Case {
        int magazine, reserve;
        bool shown;
    };
    for (Case c : {Case{30, 1, true}, Case{30, 2, true}, Case{30, 3, false}, Case{30, 0, false}, Case{5, 1, false},
                   Case{5, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.magazine << "/" << c.reserve);
        // Four rounds stay in the magazine, which leaves the reserve alone to decide: an empty
        // magazine has rules of its own.
        Update(0, true, c.magazine, 4, c.reserve);
        EXPECT_EQ(low(), c.shown);
    }
}

// An empty magazine always says so: reloading, waiting for the player's reload (low ammo), or
// with nothing left to reload (out of ammo).
TEST_F(UIControllerTest, TheLabelsSayWhatAnEmptyMagazineWaitsFor) {
    struct Case {
        const char* name;
        int bullets, reserve;
        bool reloading, low, out, reload;
    } cases[] = {
        {"rounds in hand", 12, 60, false, false, false, false},
        {"reloading", 0, 60, true, false, false, true},
        {"waiting for a reload", 0, 60, false, true, false, false},
        {"reloading the last rounds", 0, 2, true, true, false, true},
        {"nothing left", 0, 0, false, false, true, false},
        {"reloading with rounds in hand", 8, 60, true, false, false, true},
    };
    // With 0 rounds and 60 in reserve, low comes from the empty magazine, as 60 is far above the
    // limit of 3. With 2 in reserve during a reload, low comes from the reserve and shows beside
    // the reload label. With nothing in reserve, out takes the place of low.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Update(0, true, 30, c.bullets, c.reserve, false, c.reloading);
        EXPECT_EQ(low(), c.low);
        EXPECT_EQ(out(), c.out);
        EXPECT_EQ(reload(), c.reload);
    }
    // Another slot's update leaves the weapon in hand's reload shown.
    Update(0, true, 30, 0, 60, false, true);
    Update(1, false, 30, 30, 60);
    EXPECT_TRUE(reload());
    // Infinite bullets never run low.
    Update(0, true, 0, 0, 0, true);
    // Magazine, rounds and reserve are all 0 here, which without the infinite flag would read as
    // out of ammo.
    EXPECT_FALSE(low());
    EXPECT_FALSE(out());
}

TEST_F(UIControllerTest, LabelsFollowOnlyTheWeaponInHand) {
    Update(1, true, 5, 0, 0);  // the weapon in hand is empty
    EXPECT_TRUE(out());
    // A selection posts every slot; the others must not speak for the labels.
    Update(0, false, 5, 5, 20);
    // A reserve of 2 for a magazine of 30 would show low if this weapon were in hand. In the same
    // way, the five rounds of slot 0 would have hidden the out label.
    Update(2, false, 30, 30, 2);
    Update(3, false, 0, 0, 0, true);
    EXPECT_TRUE(out());
    EXPECT_FALSE(low());
    // Infinite bullets are displayed as 99 and 99 in place of the zeros that were posted.
    EXPECT_EQ(slots[3].bullets, 99);
    EXPECT_EQ(slots[3].reserve, 99);
    EXPECT_EQ(slots[2].reserve, 2);
    EXPECT_FALSE(slots[2].selected);
    EXPECT_TRUE(slots[1].selected);
    // Three rounds in the weapon in hand take the label away again.
    Update(1, true, 5, 3, 10);
    EXPECT_FALSE(out());
}

TEST_F(UIControllerTest, AnUpdateForASlotBeyondTheArrayChangesNothing) {
    const int before = slots[3].updates;
    // Past the four slots, and the next one is before them. Both claim to be in use with nothing
    // left, so an update that slipped past the index check would show the out label.
    Update(5, true, 5, 0, 0);
    Update(-1, true, 5, 0, 0);
    EXPECT_EQ(slots[3].updates, before);
    EXPECT_FALSE(out());
}

TEST_F(UIControllerTest, TogglesSwitchedDuringAPauseApplyWhenPlayResumes) {
    GameStateManager::Play();
    Step(kDt);
    EXPECT_FALSE(InputManager::aiming);
    GameStateManager::Pause();
    // The widget changes at once, but the panel copies toggles into InputManager only while the
    // state is Play. It copies the value each frame and not at the moment of the switch, so a
    // change made during the pause is still picked up by the first frame of play.
    panel->tgAim->SetIsOn(true);
    panel->tgSprint->SetIsOn(true);
    Step(kDt);
    EXPECT_FALSE(InputManager::aiming);
    EXPECT_FALSE(InputManager::sprinting);
    GameStateManager::Play();
    Step(kDt);
    EXPECT_TRUE(InputManager::aiming);
    EXPECT_TRUE(InputManager::sprinting);
}

TEST_F(UIControllerTest, DesktopAimAndSprintSetThePanelToggles) {
    GameStateManager::Play();
    engine::InputScript s;
    // The first argument is the frame within the script: both are pressed at frame 0 and released
    // at frame 3.
    s.MouseButton(0, 1, true).Key(0, engine::KeyCode::LeftShift, true);
    s.MouseButton(3, 1, false).Key(3, engine::KeyCode::LeftShift, false);
    Play(s);
    // Covers script frames 0 and 1, with the inputs held; the second pair of frames reaches the
    // release at 3. The inputs go through the panel's toggles, because a flag set in InputManager
    // alone would be overwritten by the panel's copy.
    Run(2, kDt);
    EXPECT_TRUE(panel->tgAim->isOn());
    EXPECT_TRUE(panel->tgSprint->isOn());
    EXPECT_TRUE(InputManager::aiming);
    EXPECT_TRUE(InputManager::sprinting);
    Run(2, kDt);
    EXPECT_FALSE(panel->tgAim->isOn());
    EXPECT_FALSE(InputManager::aiming);
    EXPECT_FALSE(InputManager::sprinting);
}

TEST_F(UIControllerTest, APlayerHitFlashesTheOverlayAndTheBarsFollowTheStats) {
    auto hit = std::make_shared<MessageDamage>();
    // A hit on something other than the player must leave the overlay clear. The same message is
    // then posted again with the player as its victim.
    hit->victim = floor;
    EventDispatcher::Instance()->PostEvent(EventID::OnHit, hit);
    EXPECT_EQ(panel->imgHurt->alpha(), 0);
    hit->victim = playerGo;
    EventDispatcher::Instance()->PostEvent(EventID::OnHit, hit);
    EXPECT_EQ(panel->imgHurt->alpha(), 1);
    // The fade lasts about a second: after 30 frames it is under way, and after 62 it has ended at
    // exactly 0.
    Run(30, kDt);
    EXPECT_GT(panel->imgHurt->alpha(), 0.05f);  // half way through the eased fade
    EXPECT_LT(panel->imgHurt->alpha(), 0.95f);
    Run(32, kDt);
    EXPECT_EQ(panel->imgHurt->alpha(), 0);

    // The pair holds the shield first and the health second.
    EventDispatcher::Instance()->PostEvent(EventID::OnUIPlayerStatUpdate, std::pair<float, float>(0.4f, 0.7f));
    Run(5, kDt);
    EXPECT_NEAR(panel->sldShield->Value(), 0.4f, 1e-4f);
    EXPECT_NEAR(panel->sldHealth->Value(), 0.7f, 1e-4f);
}

TEST_F(UIControllerTest, AHeldJumpButtonIsWrittenEveryFrameSoTheNextJumpFollowsTheLanding) {
    // Pressed through its pointer handler and held for two seconds.
    engine::ui::PointerEventData e;
    jump->OnPointerDown(e);
    int takeOffs = 0;
    bool rising = false;
    for (int f = 0; f < 120; ++f) {
        Step(kDt);
        const bool r = player->verticalVelocity() > 0;
        // Counts the frame in which the vertical speed turns positive, so one rise is one take-off
        // however many frames it lasts. A second one means the held button was seen again after
        // landing.
        if (r && !rising) ++takeOffs;
        rising = r;
    }
    EXPECT_GE(takeOffs, 2);
    jump->OnPointerUp(e);
    // The release reaches InputManager with the panel's next frame, not from the pointer handler
    // itself.
    Step(kDt);
    EXPECT_FALSE(InputManager::jumping);
}

}  // namespace
}  // namespace game::test
