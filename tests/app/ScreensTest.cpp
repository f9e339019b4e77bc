// The screens as the core scene builds them, pressed by name through the UI's pointer path:
// results and payouts, revives and their countdown, acting once, the tutorial's rule, the
// home screen's play button, the change-map popup, pause only in play; and the layout: every
// named button once, big enough to touch, no two overlapping, every text fitting in every language.
#include "app/Screens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/CoreScene.h"
#include "game/screens/GameUIManager.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/StandardModules.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/content/GameContent.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "game/persistence/SaveFile.h"
#include "game/player/InputManager.h"
#include "game/screens/ScreenWidgets.h"
#include "game/screens/UIGameOver.h"
#include "game/screens/UIInGame.h"
#include "game/screens/UILoadGame.h"
#include "game/screens/UIMainScreen.h"
#include "game/screens/UISettings.h"
#include "game/ui/Localization.h"
#include "game/world/ItemMenu.h"
#include "game/ui/Toasts.h"
#include "tests/engine/platform/TempDir.h"

namespace app {
namespace {

using engine::GameObject;
using game::GameState;
using game::GameStateManager;
namespace ui = engine::ui;

// Runs the real core scene without a window. The constructor boots as far as the home screen, the
// tests then move the game state or press buttons by name, and Step is the one way time passes.
// What happened is read from the recorded states and sounds, the live profile and the save file.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() {
        // Set before the engine exists, so the profile is loaded from and saved to this test's own
        // folder, and each test begins with a new player.
        engine::Paths::SetDataDirectory(dir.path());
        engine::Screen::SetSize(1280, 720);
        engine_ = std::make_unique<engine::Engine>();
        engine::InstallStandardModules(*engine_);
        RegisterScenes();
        // As a headless run: the wall clock follows the frames, and no wait for an app-open ad.
        engine::Clock::FollowFrameTime(engine::Clock::UtcNow());
        game::GameContent::Config()->gameConfig.SetTimeToWaitOpenAd(0);
        engine::SceneManager::LoadSceneImmediate(kCoreScene);
        // Boots until Idle, but for no more than 1800 steps, 30 seconds of game time, so a boot
        // that hangs ends in failed checks instead of an endless loop.
        for (int i = 0; i < 1800 && GameStateManager::CurrentState() != GameState::Idle; ++i) Step();
        // Connected after the boot, so the list holds only changes made from here on and the
        // counts in the tests are not disturbed by the start-up states.
        GameStateManager::OnStateChanged += game::StateDelegate::From(
            [this](GameState current, GameState, const engine::Any&) { states.push_back(current); });
        game::EventDispatcher::Instance()->RegisterListener(
            game::EventID::OnUISound, game::EventCallback::From([this](const engine::Any& name) {
                // The pointer form of any_cast gives null for a payload of another type, so such
                // an event is skipped instead of throwing.
                if (auto* s = engine::any_cast<std::string>(&name)) sounds.push_back(*s);
            }));
        RunFor(1);  // the splash fades, the home screen shows
        // Taken last, because the profile and the result screen exist only once the core scene has
        // loaded. Both are borrowed pointers that the fixture does not free.
        user = game::DataManager::UserData();
        result = game::UIGameOver::instance.Get();
    }
    ~ScreensTest() override {
        // The engine goes first, while the data directory still points at the temporary folder, so
        // whatever it writes on the way out does not land in the real one.
        engine_.reset();
        engine::Paths::ResetDataDirectory();
    }

    void Step() { engine_->Step(1.0f / 60); }
    // Turns seconds into whole frames of 1/60. The added half rounds to the nearest frame, so 1.3
    // seconds is 78 steps even when the product falls a hair short of 78.
    void RunFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Step();
    }

    // Every object of that name under the UI root, shown or not.
    std::vector<GameObject*> Named(const std::string& name) {
        std::vector<GameObject*> out;
        // Walks the transforms with its own stack instead of asking the engine to find by name, so
        // hidden objects and duplicates turn up as well. It needs the UI root to exist.
        std::vector<engine::Transform*> open{GameObject::Find("UI")->transform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            if (t->gameObject()->name() == name) out.push_back(t->gameObject());
            for (engine::Transform* c : t->children()) open.push_back(c);
        }
        return out;
    }
    // Null both when the name is missing and when it occurs more than once: a press must have one
    // clear target.
    GameObject* Get(const std::string& name) {
        auto all = Named(name);
        return all.size() == 1 ? all.front() : nullptr;
    }
    // Looks at the whole chain of parents, so an active button on a hidden panel is not shown. A
    // missing or doubled name also gives false, so after renaming a button, the checks that expect
    // it hidden need the new name too.
    bool Shown(const std::string& name) {
        GameObject* go = Get(name);
        return go && go->activeInHierarchy();
    }
    // A click as a finger or the mouse makes it: down and up over the object's middle.
    void Press(const std::string& name) {
        // The ASSERTs in here return from Press alone. The failure is recorded, but the calling
        // test carries on with its next line.
        GameObject* go = Get(name);
        ASSERT_NE(go, nullptr) << name;
        ASSERT_TRUE(go->activeInHierarchy()) << name << " is hidden";
        const engine::Rect r = ui::RectTransform::Of(go)->ScreenRect();
        const engine::Vector2 at(r.x + r.width / 2, r.y + r.height / 2);
        // The pointer path would hand the press to whatever lies on top, so a covered target is
        // reported here by name rather than showing up later as a button that did nothing.
        GameObject* top = ui::EventSystem::RaycastTop(at);
        ASSERT_EQ(top, go) << name << " is covered by " << (top ? top->name() : "nothing") << " of " << (top && top->transform()->parent() ? top->transform()->parent()->gameObject()->name() : "");
        // Both halves use pointer id 1, which makes them one click, and each gets its own step. A
        // press therefore takes two frames, which matters to tests that press twice during a hide.
        ui::EventSystem::Current().Submit({1, at, ui::PointerPhase::Began});
        Step();
        ui::EventSystem::Current().Submit({1, at, ui::PointerPhase::Ended});
        Step();
    }
    std::string TextOf(ui::Text* t) { return t ? t->text() : "<none>"; }
    int Count(GameState s) { return static_cast<int>(std::count(states.begin(), states.end(), s)); }
    // The profile as the save file holds it.
    std::shared_ptr<game::GameData> Saved() {
        // Read anew from disk on each call, so it shows what was really saved and shares nothing
        // with the live profile in user. Binary mode keeps the bytes as they were written.
        std::ifstream in(dir / "GameData.gd", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return game::SaveFile::Read(std::string_view(bytes));
    }
    // Into a battle as the home screen's play button goes: the battle loads, then plays.
    void Battle() {
        GameStateManager::LoadGame();
        UntilPlay();
    }
    void UntilPlay() {
        // Gives the battle up to 1200 steps, 20 seconds, to load, and stops at the first frame in
        // Play. The ASSERT after the loop tells arrival from running out of time.
        for (int i = 0; i < 1200 && GameStateManager::CurrentState() != GameState::Play; ++i) Step();
        ASSERT_EQ(GameStateManager::CurrentState(), GameState::Play);
        RunFor(0.5f);  // the loading screen fades away
    }
    // A loss goes through the waiting state first and then GameOver, the same two steps as
    // WaitComplete and Complete for a win.
    void Lose() {
        GameStateManager::WaitGameOver();
        GameStateManager::GameOver(engine::Any(1));  // one revive offered
    }

    engine::test::TempDir dir{"grimfield-screens"};
    engine::LogCapture log;
    // The states entered since the fixture was ready, oldest first; Count searches the whole list,
    // not just the latest battle.
    std::vector<GameState> states;
    std::vector<std::string> sounds;
    game::UserData* user = nullptr;
    game::UIGameOver* result = nullptr;

private:
    // Private so that tests advance time through Step and RunFor, with one fixed frame length.
    std::unique_ptr<engine::Engine> engine_;
};

// ---------------------------------------------------------------------------------------------
// Results and payouts

TEST_F(ScreensTest, AWinShowsTheLevelAndCoinsAndPaysThemOnceAfterSavingTheLevel) {
    Battle();
    // This must come before Complete: the result screen shows the level and the earnings that this
    // state produces.
    GameStateManager::WaitComplete();  // the statistics raise the level and earn 1000
    GameStateManager::Complete();
    RunFor(1.3f);  // the result's loading toast keeps presses off for its first second
    EXPECT_EQ(result->Status, game::UIAnimStatus::IsShow);
    EXPECT_EQ(TextOf(result->txtLevel), "LEVEL 2");
    // Earnings are still an offer at this point. The label shows 1000 and the rewarded button five
    // times that, while the saved profile below still has 0 coins.
    EXPECT_EQ(TextOf(result->txtCoin), "+1000");
    EXPECT_EQ(TextOf(result->txtX5Coin), "5000");
    EXPECT_TRUE(Shown("CoinRow"));
    EXPECT_TRUE(Shown("Btn_Next") && Shown("Btn_X5"));
    EXPECT_FALSE(Shown("Btn_Restart") || Shown("Btn_Continue"));
    ASSERT_TRUE(Saved());
    // The stored level counts from zero and the label from one, so a stored 1 reads "LEVEL 2". It
    // is saved before a button is pressed, so quitting on this screen does not lose the win.
    EXPECT_EQ(Saved()->user->level, 1) << "the win is kept at once";
    EXPECT_EQ(Saved()->user->totalCoin(), 0);

    Press("Btn_Next");
    Press("Btn_Next");  // during the hide: nothing more
    RunFor(1);
    EXPECT_EQ(user->totalCoin(), 1000);
    EXPECT_EQ(Saved()->user->totalCoin(), 1000) << "saved after paying";
    EXPECT_EQ(Count(GameState::Next), 1) << "on to the next battle, once";
    EXPECT_EQ(result->Status, game::UIAnimStatus::IsHide);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sfx_coins"), sounds.end());
}

TEST_F(ScreensTest, TheRewardedOfferPaysFiveTimesTheEarningsAndThenTheEarnings) {
    Battle();
    GameStateManager::WaitComplete();
    GameStateManager::Complete();
    RunFor(1.3f);  // the result's loading toast keeps presses off for its first second
    Press("Btn_X5");
    Press("Btn_X5");
    RunFor(1);
    // The offer pays 5 x 1000 and the normal 1000 comes on top, which makes 6000. Paying twice for
    // the second press would show here as a larger sum.
    EXPECT_EQ(user->totalCoin(), 6000);
    EXPECT_EQ(Saved()->user->totalCoin(), 6000);
    EXPECT_EQ(Count(GameState::Next), 1);
}

TEST_F(ScreensTest, ALossPaysNothingAndOffersRestartAfterThreeSeconds) {
    // Has to be set before the loss, as the result screen then decides between the continue panel
    // and the lose panel.
    game::DataManager::GameConfig()->maxRebornTime = 0;  // no revive: straight to the lose panel
    Battle();
    Lose();
    RunFor(1);
    EXPECT_FALSE(Shown("CoinRow"));
    EXPECT_EQ(TextOf(result->txtCoin), "0");
    EXPECT_TRUE(Shown("LosePanel"));
    // Looked at one second after the loss and again after four, on either side of the three
    // seconds for which the lose panel holds its buttons back.
    EXPECT_FALSE(Shown("Btn_Restart") || Shown("Btn_Next") || Shown("Btn_X5"));
    RunFor(3);
    EXPECT_TRUE(Shown("Btn_Restart") && Shown("Btn_ResultHome"));
    EXPECT_FALSE(Shown("Btn_Continue")) << "no revive left";
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sfx_type"), sounds.end());
    Press("Btn_Restart");
    Press("Btn_Restart");
    RunFor(1);
    EXPECT_EQ(Count(GameState::Restart), 1);
    EXPECT_EQ(user->totalCoin(), 0);
}

// ---------------------------------------------------------------------------------------------
// Revives

TEST_F(ScreensTest, TheCountdownStandsStillUnderAPopupAndTicksDownToNoThanks) {
    Battle();
    Lose();
    RunFor(0.5f);
    ASSERT_TRUE(Shown("ContinuePanel"));
    EXPECT_TRUE(result->CountingDown());
    EXPECT_TRUE(Shown("Btn_Continue_Ads")) << "the configuration's default revive";
    EXPECT_FALSE(Shown("Btn_NoThanks"));
    EXPECT_EQ(TextOf(result->rebornByDes), "second change");

    // The popup stays up for two seconds, so a clock that kept running would be about 2 off. The
    // tolerance of 0.35 allows for the few frames around opening it.
    const float before = result->rebornElapsedTime;
    game::PopupMes::Show("Oops...!", "A message");
    RunFor(2);
    EXPECT_NEAR(result->rebornElapsedTime, before, 0.35f) << "the clock waits while the popup is up";
    game::PopupMes::Hide();
    RunFor(2);
    EXPECT_TRUE(Shown("Btn_NoThanks")) << "three seconds or fewer left";
    // With the popup's two seconds left out, the clock has now run 0.5 + 2 + 3 = 5.5 seconds,
    // enough to run out.
    RunFor(3);
    EXPECT_FALSE(result->CountingDown());
    EXPECT_EQ(TextOf(result->rebornByCountDownText), "!?") << "the clock ran out";
    // The elapsed time is pushed to 9999 once the clock has run out, so this value marks a
    // finished countdown and is not a real duration.
    EXPECT_EQ(result->rebornElapsedTime, 9999);
    // One tick a new number from half a second on (3, 2, 1, 0, out), the two sounds in turn.
    std::vector<std::string> ticks;
    // Searching backwards from position 0 can match only at the start, so this picks the sounds
    // beginning with the prefix and keeps their order.
    for (const auto& s : sounds)
        if (s.rfind("sfx_timer_", 0) == 0) ticks.push_back(s);
    EXPECT_EQ(ticks, (std::vector<std::string>{"sfx_timer_1", "sfx_timer_0", "sfx_timer_1", "sfx_timer_0", "sfx_timer_1"}));

    Press("Btn_NoThanks");
    // Covers the hide of the continue panel plus the three seconds before the restart button
    // appears.
    RunFor(4);
    EXPECT_TRUE(Shown("LosePanel"));
    EXPECT_TRUE(Shown("Btn_Restart"));
    EXPECT_FALSE(Shown("Btn_Continue")) << "the revive was offered already";
    EXPECT_TRUE(log.Contains("animContinue: Hide - GameStateManager: GameOver"));
}

// The price grows by 50 with each revive already taken: 170 - 50 = 120, then 120 - 100 = 20. The
// third loss goes straight to the lose panel because maxRebornTime is used up, whatever coins are
// left.
TEST_F(ScreensTest, CoinRevivesCostMoreEachTimeAndActOnce) {
    game::GameConfig* config = game::DataManager::GameConfig();
    config->rebornBy = game::RebornBy::Gold;
    config->maxRebornTime = 2;
    user->SetTotalCoin(170);
    Battle();
    Lose();
    RunFor(0.5f);
    ASSERT_TRUE(Shown("Btn_Continue_Coin"));
    EXPECT_EQ(TextOf(result->rebornByCoinDes), "-50");
    Press("Btn_Continue_Coin");
    Press("Btn_Continue_Coin");  // during the hide: nothing more
    RunFor(1.5f);
    EXPECT_EQ(user->totalCoin(), 120);
    // The save file is checked along with the live profile, so coins spent on a revive are not
    // back after a restart.
    EXPECT_EQ(Saved()->user->totalCoin(), 120);
    EXPECT_EQ(result->rebornCount, 1);
    EXPECT_EQ(Count(GameState::RebornContinue), 1);

    // The test itself brings the game back to play after the revive, so that the next loss starts
    // from there as it would in a real battle.
    GameStateManager::Play();
    Lose();
    RunFor(0.5f);
    ASSERT_TRUE(Shown("Btn_Continue_Coin")) << "maxRebornTime 2: one more";
    EXPECT_EQ(TextOf(result->rebornByCoinDes), "-100");
    Press("Btn_Continue_Coin");
    RunFor(1.5f);
    EXPECT_EQ(user->totalCoin(), 20);

    GameStateManager::Play();
    Lose();
    RunFor(0.5f);
    EXPECT_FALSE(Shown("ContinuePanel")) << "no revive left";
    EXPECT_TRUE(Shown("LosePanel"));
}

TEST_F(ScreensTest, ARevivePaysOnlyWhatThePlayerHas) {
    game::GameConfig* config = game::DataManager::GameConfig();
    config->rebornBy = game::RebornBy::Gem;
    user->SetTotalDiamond(5);
    Battle();
    Lose();
    RunFor(0.5f);
    ASSERT_TRUE(Shown("Btn_Continue_Gem"));
    EXPECT_EQ(TextOf(result->rebornByDiamondDes), "-10");
    Press("Btn_Continue_Gem");
    RunFor(1);
    // With 5 of the 10 gems needed, the press changes nothing: no gems taken, no revive counted,
    // and the panel stays open so the player can choose something else.
    EXPECT_EQ(user->totalDiamond(), 5);
    EXPECT_EQ(result->rebornCount, 0);
    EXPECT_TRUE(Shown("ContinuePanel"));

    user->SetTotalDiamond(15);
    Press("Btn_Continue_Gem");
    RunFor(1.5f);
    // The second try has 15 gems and pays 10, which leaves 5.
    EXPECT_EQ(user->totalDiamond(), 5);
    EXPECT_EQ(Count(GameState::RebornContinue), 1);

    // Switching currency does not reset the price. One revive has been taken with gems, so the
    // coin price is already the second one, 100, and 30 coins are not enough. maxRebornTime is
    // raised so that the panel is offered at all.
    config->rebornBy = game::RebornBy::Gold;
    config->maxRebornTime = 2;
    user->SetTotalCoin(30);
    GameStateManager::Play();
    Lose();
    RunFor(0.5f);
    Press("Btn_Continue_Coin");
    RunFor(1);
    EXPECT_EQ(user->totalCoin(), 30) << "100 needed";
    EXPECT_EQ(Count(GameState::RebornContinue), 1);
}

// ---------------------------------------------------------------------------------------------
// Small screens

TEST_F(ScreensTest, PlayOnTheHomeScreenAsksForABattleOnlyInIdle) {
    game::UIMainScreen::Instance()->Show();
    RunFor(0.5f);
    EXPECT_EQ(TextOf(game::UIMainScreen::Instance()->levelText), "Level 1");
    GameStateManager::WaitComplete();  // any state but Idle (a pause comes only from play)
    // The button is visible and takes the press, since Press would fail otherwise. It is the game
    // state that keeps the battle from loading.
    Press("Btn_Play");
    EXPECT_EQ(Count(GameState::LoadGame), 0);
    GameStateManager::Idle();
    Press("Btn_Play");
    EXPECT_EQ(Count(GameState::LoadGame), 1);
}

TEST_F(ScreensTest, HowToPlayOpensTheChecklistWhichClosesOrStartsABattle) {
    game::UIMainScreen::Instance()->Show();
    RunFor(0.5f);
    Press("Btn_HowToPlay");
    RunFor(0.5f);
    ASSERT_TRUE(Shown("Toggle_Tutorial1"));
    // Player input is held back by this flag and not by the screen covering the view, so the
    // checklist has to raise it.
    EXPECT_TRUE(game::InputManager::PopupOpen()) << "the home area's player stands still under it";
    Press("Btn_TutorialClose");
    RunFor(0.5f);
    EXPECT_FALSE(Shown("Toggle_Tutorial1"));
    EXPECT_EQ(Count(GameState::LoadGame), 0) << "closed, no battle";
    Press("Btn_HowToPlay");
    RunFor(0.5f);
    // The fourth item is what brings up the play button; without it the next press would find a
    // hidden object.
    Press("Toggle_Tutorial4");
    Press("Btn_TutorialPlay");
    RunFor(0.5f);
    EXPECT_EQ(Count(GameState::LoadGame), 1);
}

TEST_F(ScreensTest, TheTutorialUnlocksPlayWithItsFourthItemOnly) {
    // The argument true takes in inactive objects, which is needed because the tutorial has not
    // been shown yet.
    auto* tutorial = engine::Object::FindObjectOfType<game::TutorialScreen>(true);
    tutorial->Show();
    RunFor(0.5f);
    for (const char* item : {"Toggle_Tutorial1", "Toggle_Tutorial2", "Toggle_Tutorial3"}) Press(item);
    EXPECT_FALSE(Shown("Btn_TutorialPlay"));
    Press("Toggle_Tutorial4");
    EXPECT_TRUE(Shown("Btn_TutorialPlay"));
    Press("Toggle_Tutorial4");  // unticked: the play button stays
    EXPECT_TRUE(Shown("Btn_TutorialPlay"));
    Press("Btn_TutorialPlay");
    EXPECT_EQ(Count(GameState::LoadGame), 1);

    // A checklist of three never completes (and reads no fourth item).
    tutorial->isTutShowCompleted = false;
    // The list is cut to three and all of them are switched on. The flag was cleared just before,
    // as the presses above had set it, so true at the end could only come from the short list.
    tutorial->toogles.resize(3);
    for (auto* t : tutorial->toogles) t->SetIsOn(true);
    EXPECT_FALSE(tutorial->isTutShowCompleted);
}

TEST_F(ScreensTest, ChangeMapGoesOnceThePopupHasHidden) {
    int went = 0;
    game::PopupChangeMap::Show([&] { ++went; });
    RunFor(0.5f);
    EXPECT_TRUE(game::PopupChangeMap::IsShow());
    Press("Btn_Go");
    // A press lasts two frames, less than the hide animation, so the callback must still be
    // waiting. The second press falls into that hide and must not add another call.
    EXPECT_EQ(went, 0) << "not while it hides";
    Press("Btn_Go");
    RunFor(0.5f);
    EXPECT_EQ(went, 1);
    EXPECT_FALSE(game::PopupChangeMap::IsShow());
}

// The item menu lies on the battle's canvas, under the screens': the in-play screen steps aside
// while it is open, so its pills and pause button never sit over the menu.
TEST_F(ScreensTest, TheInPlayScreenStepsAsideWhileTheItemMenuIsOpen) {
    Battle();
    // Looked up after Battle(), since the menu belongs to the battle's canvas, and with inactive
    // objects included, since it starts closed.
    auto* menu = engine::Object::FindObjectOfType<game::PopupItemsSelection>(true);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Shown("Btn_Pause") && Shown("LevelPill"));
    menu->Show();
    RunFor(0.5f);
    EXPECT_FALSE(Shown("Btn_Pause") || Shown("LevelPill") || Shown("ScorePill"));
    menu->Hide();
    RunFor(0.5f);
    EXPECT_TRUE(Shown("Btn_Pause") && Shown("LevelPill"));
}

TEST_F(ScreensTest, PauseComesOnlyFromPlayByTheButtonOrEscape) {
    Battle();
    game::UIInGame::instance->Show();
    RunFor(0.5f);
    // Any state but Play would do here. The button can still be pressed, so the missing Pause
    // comes from the state check alone.
    GameStateManager::WaitGameOver();
    Press("Btn_Pause");
    EXPECT_EQ(Count(GameState::Pause), 0);
    GameStateManager::Play();
    Press("Btn_Pause");
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
    game::UIPause::instance->Show();
    RunFor(0.5f);
    Press("Btn_Resume");
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);

    // Presses the key and lets it go again, with a step for each half. Without the release, the
    // second call would find Escape still held and there would be no new key press.
    auto escape = [this] {
        engine::Input::PlayScript(
            engine::InputScript().Key(0, engine::KeyCode::Escape, true).Key(1, engine::KeyCode::Escape, false));
        Step();
        Step();
    };
    escape();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
    game::UIPause::instance->Show();
    RunFor(0.5f);
    escape();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "Escape on the pause screen resumes";
}

TEST_F(ScreensTest, TheScoreShowsAndTheHighScoreMessageComesOnce) {
    Battle();
    game::UIInGame::instance->Show();
    RunFor(0.5f);
    auto* score = game::UIScore::instance.Get();
    auto* message = score->perfectToast->textMes;
    game::GameStatisticsManager::SetScore(51);
    EXPECT_EQ(TextOf(score->scoreTxt), "51");
    EXPECT_EQ(TextOf(message), "HIGH SCORE");
    RunFor(2);
    // Emptied by hand, so that a second high-score message would be seen: the old text would
    // otherwise look the same as a new one.
    message->SetText("");
    game::GameStatisticsManager::SetScore(60);
    RunFor(0.1f);
    EXPECT_EQ(TextOf(score->scoreTxt), "60");
    EXPECT_EQ(TextOf(message), "") << "once only";
    game::GameStatisticsManager::SetPerfect(3);
    RunFor(0.1f);
    EXPECT_TRUE(score->comboTxt->gameObject()->activeSelf());
    EXPECT_EQ(TextOf(score->comboTxt), "3");
    // A combo of 0 hides the label instead of showing a zero.
    game::GameStatisticsManager::SetPerfect(0);
    RunFor(0.1f);
    EXPECT_FALSE(score->comboTxt->gameObject()->activeSelf());
}

TEST_F(ScreensTest, TheLoadingPercentNeverReadsAHundred) {
    game::UILoadGame::Init(true);
    RunFor(0.5f);
    // Process runs 120 times without a frame in between, enough to push the raw progress above 1.
    // The label stops at 99 and the bar at full, so the screen never claims to be done while it is
    // still up.
    for (int i = 0; i < 120; ++i) game::UILoadGame::Process();
    EXPECT_GT(game::UILoadGame::currentProcess, 1.0f);
    EXPECT_EQ(TextOf(game::UILoadGame::instance->percentLabel), "99");
    EXPECT_EQ(game::UILoadGame::instance->imageTimer->fillAmount(), 1.0f);
    EXPECT_EQ(TextOf(game::UILoadGame::instance->statusLabel), "Processing... please wait!");
    EXPECT_FALSE(TextOf(game::UILoadGame::instance->tipLabel).empty());
}

TEST_F(ScreensTest, SettingsRememberTheSwitchesAndListTheControlsAsBound) {
    game::UISettings::Open();
    RunFor(0.5f);
    Press("Toggle_Music");
    // The default passed in is 1, so reading 0 proves that the switch was stored and not merely
    // missing.
    EXPECT_EQ(engine::Preferences::GetInt("Toggle_Music", 1), 0);
    Press("Btn_Controls");
    RunFor(0.5f);
    auto* page = game::UIControlsPage::instance.Get();
    EXPECT_TRUE(Shown("ControlsPage"));
    EXPECT_EQ(static_cast<size_t>(page->RowCount()), BindingsControlsSource()->Rows().size());
    EXPECT_GT(page->RowCount(), 10);

    // Another language: the page's cells and the labels follow.
    Press("Btn_ControlsClose");
    RunFor(0.5f);
    Press("Btn_LanguageNext");
    EXPECT_EQ(game::LocalizedManager::stringCode(), "de-DE");
    EXPECT_EQ(game::UIControlsPage::Localize("left button"), "linke Taste");
    // A combined entry is translated piece by piece: both sides and the word between them. Pieces
    // without a translation, such as the letters below, come back unchanged.
    EXPECT_EQ(game::UIControlsPage::Localize("left button or Return"), "linke Taste oder Eingabe");
    EXPECT_EQ(game::UIControlsPage::Localize("W / A / S / D"), "W / A / S / D") << "key names stay";
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(ScreensTest, EveryNamedButtonIsThereOnceAndBigEnoughToTouch) {
    for (std::string_view name : kButtonNames) {
        auto all = Named(std::string(name));
        // Names are the handle by which Press and Get find a button, so a duplicate would make it
        // unreachable for them.
        ASSERT_EQ(all.size(), 1u) << name;
        GameObject* go = all.front();
        EXPECT_TRUE(go->GetComponent<ui::Button>() || go->GetComponent<ui::Toggle>() || go->GetComponent<ui::Slider>())
            << name << " presses nothing";
        // One wide and one 4:3 screen. The rectangle is read straight after the size change
        // without a step, so the layout must follow the screen size at once.
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
            engine::Screen::SetSize(w, h);
            const engine::Rect r = ui::RectTransform::Of(go)->ScreenRect();
            // The shorter side counts: a button 200 wide and 40 high would fail.
            EXPECT_GE(std::min(r.width, r.height), 44.0f) << name << " at " << w << "x" << h;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h) << name << " leaves the screen";
        }
    }
}

// The buttons of one screen (or panel) never overlap, at either shape of screen, in the states
// they show together.
TEST_F(ScreensTest, ButtonsShownTogetherNeverOverlap) {
    // Collects the named buttons shown at this moment and compares each pair once, at both screen
    // sizes. The label passed in only says in a failure message which screen it was.
    auto check = [&](const char* what) {
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
            engine::Screen::SetSize(w, h);
            std::vector<GameObject*> shown;
            for (std::string_view name : kButtonNames)
                if (Shown(std::string(name))) shown.push_back(Get(std::string(name)));
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j) {
                    // Only within one screen: an open panel covers the screen under it.
                    if (shown[i]->transform()->root() != shown[j]->transform()->root()) continue;
                    // Climbs until the parent is the root itself, which gives the top-level object
                    // the button belongs to. Two buttons are compared only when this is the same
                    // for both.
                    auto screenOf = [](GameObject* g) {
                        engine::Transform* t = g->transform();
                        while (t->parent() && t->parent()->parent()) t = t->parent();
                        return t;
                    };
                    if (screenOf(shown[i]) != screenOf(shown[j])) continue;
                    const engine::Rect a = ui::RectTransform::Of(shown[i])->ScreenRect();
                    const engine::Rect b = ui::RectTransform::Of(shown[j])->ScreenRect();
                    // Two rectangles overlap when they do so on both axes. The comparisons are
                    // strict, so buttons that just touch, one ending at x 100 and the next
                    // starting there, are allowed.
                    const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
                    EXPECT_FALSE(overlap) << what << ": " << shown[i]->name() << " and " << shown[j]->name() << " at " << w << "x" << h;
                }
        }
        // Put back because the steps between the checks press buttons at the normal size.
        engine::Screen::SetSize(1280, 720);
    };
    game::UIMainScreen::Instance()->Show();
    RunFor(0.5f);
    check("home");
    game::UISettings::Open();
    RunFor(0.5f);
    check("settings");
    game::UISettings::Close();
    Battle();
    game::UIInGame::instance->Show();
    RunFor(0.5f);
    check("battle");
    GameStateManager::WaitComplete();
    GameStateManager::Complete();
    RunFor(1.3f);
    check("win");
    Press("Btn_Next");  // the next battle
    UntilPlay();
    Lose();
    // Long enough for the countdown to run out, so the No thanks button is up together with the
    // revive button and both are compared.
    RunFor(5.5f);
    check("continue");
    Press("Btn_NoThanks");
    RunFor(4);
    check("lose");
}

TEST_F(ScreensTest, EveryTextFitsAndEveryKeyIsTranslatedInEveryLanguage) {
    // Every label with a key, under every screen.
    std::vector<game::UILocalizedText*> labels;
    // The same walk as in Named, so labels on hidden screens are collected too. Labels with an
    // empty key have nothing to translate and are left out.
    std::vector<engine::Transform*> open{GameObject::Find("UI")->transform()};
    while (!open.empty()) {
        engine::Transform* t = open.back();
        open.pop_back();
        if (auto* l = t->gameObject()->GetComponent<game::UILocalizedText>(); l && !l->Key().empty()) labels.push_back(l);
        for (engine::Transform* c : t->children()) open.push_back(c);
    }
    // Guards the loops below, which would pass without checking anything if the walk found no
    // labels.
    ASSERT_GT(labels.size(), 40u);
    // Keys the screens set in code.
    const std::vector<std::string> codeKeys = {"main_Level", "result_Level", "continue_FromCheckpoint", "continue_SecondChance",
                                               "continue_NewRecord", "continue_TryMore", "hud_HighScore", "load_Processing",
                                               "controls_Action", "controls_or", "popup_UpdateTitle", "popup_UpdateMessage",
                                               "base_Update", "base_Later", "popup_OopsTitle", "toast_Loading"};
    // Filled while en-UK is the current language and read for the others, so en-UK has to come
    // first in the list. For a key not yet filled, the lookup gives an empty string and the
    // comparison is skipped.
    std::map<std::string, std::string> english;
    for (const auto& lang : game::LocalizedManager::languages) {
        game::LocalizedManager::SetLocalized(lang.code);
        Step();
        for (auto* l : labels) {
            const std::string& key = l->Key();
            // A label hidden before it woke takes its text when first shown: given it here.
            ui::Text* text = l->uiText ? l->uiText : l->GetComponent<ui::Text>();
            if (!l->uiText) text->SetText(game::LocalizedManager::Key(key));
            EXPECT_TRUE(game::LocalizedManager::localizedData.count(key)) << lang.code << " " << key;
            // Only English texts longer than 12 bytes must differ, since short words can rightly
            // be the same in two languages. The controls_ keys are exempt whatever their length.
            if (lang.code == "en-UK") english[key] = text->text();
            else if (english[key].size() > 12 && key.rfind("controls_", 0) != 0) {
                EXPECT_NE(text->text(), english[key]) << lang.code << " " << key << ": not translated";
            }
            // Laid out in its own box: it fits, at its best-fit size if need be. (A row's label
            // takes its width from the row: the row is measured below.)
            engine::Transform* up = text->transform()->parent();
            if (up && up->gameObject()->GetComponent<ui::HorizontalLayoutGroup>()) continue;
            EXPECT_TRUE(text->Layout().fits) << lang.code << " " << key << ": \"" << text->text() << "\"";
        }
        for (const auto& k : codeKeys) EXPECT_TRUE(game::LocalizedManager::localizedData.count(k)) << lang.code << " " << k;
        // Each button's row (icon, label) fits its face.
        for (std::string_view name : kButtonNames) {
            GameObject* content = nullptr;
            for (engine::Transform* c : Get(std::string(name))->transform()->children())
                if (c->gameObject()->name() == "Face" && c->childCount() > 0) content = c->GetChild(0)->gameObject();
            auto* row = content ? content->GetComponent<ui::HorizontalLayoutGroup>() : nullptr;
            // Buttons without an icon-and-label row, such as a plain toggle or slider, have
            // nothing to measure here.
            if (!row) continue;
            // What the row asks for, shown or not: its children's widths and the gaps.
            float width = row->padding.left + row->padding.right;
            int n = 0;
            for (engine::Transform* c : content->transform()->children()) {
                auto* le = c->gameObject()->GetComponent<ui::LayoutElement>();
                auto* t = c->gameObject()->GetComponent<ui::Text>();
                // Run by hand since a hidden label has not been fitted yet, and before the width
                // is read, because fitting can change it.
                if (auto* fit = c->gameObject()->GetComponent<game::LabelFit>()) fit->Fit();  // as it does when shown
                // A width set on the layout element wins, then the text's own preferred width,
                // then the width of the rectangle. A negative preferredWidth means none was set.
                width += (le && le->preferredWidth >= 0) ? le->preferredWidth
                         : t                             ? t->preferredWidth()
                                                         : ui::RectTransform::Of(c->gameObject())->rect().width;
                // Adds a gap before each child but the first: an icon of 30 and a label of 100
                // with a spacing of 8 make 138, plus the padding.
                if (n++) width += row->spacing;
            }
            EXPECT_LE(width, ui::RectTransform::Of(content)->rect().width) << lang.code << " " << name;
        }
    }
    // The capture is a member and so is in place before the engine boots; this covers errors from
    // the start-up as well as from the language changes.
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty()) << log.Messages(engine::LogType::Error).front();
}

}  // namespace
}  // namespace app
