// The headless player: battles by plan, played through the screens with the pointer and keys.
#include "app/HeadlessPlayer.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameStateManager.h"
#include "game/screens/UIMainScreen.h"
#include "game/ui/Toasts.h"

namespace app {

using engine::Debug;
using engine::GameObject;
using engine::Vector2;
using game::GameState;
using game::GameStateManager;

namespace {

// Drives the game from outside its rules: it looks buttons up by name, checks that a pointer would
// hit them, feeds scripted pointer and key events into the input system, and polls the game state
// to know when to go on. Start launches the Play coroutine, which gets past the start-up screens,
// runs one battle plan after another, then goes home and quits. A press or a wait that times out
// sets the shared failed_ flag and asks the application to quit. Nothing is thrown, so the
// coroutines resume normally after a failure and test that flag at their own stopping points.
constexpr const char* kTag = "[HeadlessPlayer] ";
// What a plain start offers before the home screen: the update popup's buttons.
constexpr const char* kPlay = "Btn_Play";
constexpr const char* kQuit = "Btn_Quit";
constexpr const char* kLater = "Btn_Cancel";
constexpr const char* kPause = "Btn_Pause";
constexpr const char* kResume = "Btn_Resume";
constexpr const char* kHome = "Btn_Home";
constexpr const char* kNext = "Btn_Next";
constexpr const char* kX5 = "Btn_X5";
constexpr const char* kRestart = "Btn_Restart";
constexpr const char* kNoThanks = "Btn_NoThanks";
constexpr const char* kKillAll = "KillAll";

// An inactive object of that name, for the reason a press fails.
GameObject* FindInactive(std::string_view name) {
    // The visitor returns true to keep walking, so the walk stops at the first match, and the
    // outer loop then skips the remaining roots. Pressable calls this after GameObject::Find has
    // come back empty, which is why a hit here can be reported as an inactive object; null means
    // that no object has the name.
    GameObject* found = nullptr;
    for (GameObject* root : engine::AllRootObjects()) {
        root->VisitTree([&](const GameObject& go) {
            if (go.name() == name) found = const_cast<GameObject*>(&go);
            return found == nullptr;
        });
        if (found) break;
    }
    return found;
}

// The states from loading up to playing, all of which lead to Play without a press on the home
// screen. Pause, the game over states, Complete and Idle are outside it, so Play and GoHomeAndQuit
// take a different path for those.
bool InBattle(GameState s) {
    return s == GameState::LoadGame || s == GameState::Init || s == GameState::Ready || s == GameState::Play;
}

}  // namespace

// Compares against PlanName, so both directions share one spelling and case matters: "win5" gives
// Win5 and "Win5" gives nothing. A new plan has to be added to this list as well as to the switch
// in PlanName, or its name is not recognised.
std::optional<HeadlessPlayer::Plan> HeadlessPlayer::PlanFromName(std::string_view name) {
    for (Plan p : {Plan::Win, Plan::Win5, Plan::Revive, Plan::Restart, Plan::Pause, Plan::Home, Plan::WaitPause})
        if (name == PlanName(p)) return p;
    return std::nullopt;
}

const char* HeadlessPlayer::PlanName(Plan plan) {
    switch (plan) {
        case Plan::Win: return "win";
        case Plan::Win5: return "win5";
        case Plan::Revive: return "revive";
        case Plan::Restart: return "restart";
        case Plan::Pause: return "pause";
        case Plan::Home: return "home";
        case Plan::WaitPause: return "waitpause";
    }
    return "?";
}

// Runs its checks from cheap to costly and stops at the first that fails, leaving the reason in
// `why`. `at` is written once the object is known to be a visible button, so it is meaningful when
// the result is true. It changes nothing in the scene, so callers can poll it each frame.
bool HeadlessPlayer::Pressable(std::string_view name, std::string& why, Vector2& at) {
    GameObject* go = GameObject::Find(name);
    if (!go) {
        why = FindInactive(name) ? "it is inactive" : "there is no such button";
        return false;
    }
    auto* rect = engine::ui::RectTransform::Of(go);
    if (!rect) {
        why = "it is not on the screen";
        return false;
    }
    // Ordinary buttons are judged as a Selectable; an object without one still passes if it
    // carries an enabled OnScreenButton, as the held controls of the HUD do.
    if (auto* selectable = go->GetComponent<engine::ui::Selectable>()) {
        if (!selectable->IsInteractable()) {
            why = "it is not interactable";
            return false;
        }
    } else if (auto* onScreen = go->GetComponent<engine::ui::OnScreenButton>(); !onScreen || !onScreen->isActiveAndEnabled()) {
        why = "it is not a button";
        return false;
    }
    // A CanvasGroup on any ancestor can fade the button out, so the walk goes from the button
    // itself up to the root. An alpha of 0.005 counts as hidden, while 0.02 passes.
    for (engine::Transform* t = go->transform(); t; t = t->parent())
        if (auto* group = t->gameObject()->GetComponent<engine::ui::CanvasGroup>();
            group && group->isActiveAndEnabled() && group->alpha() < 0.01f) {
            why = "it is hidden";
            return false;
        }
    at = rect->ScreenRect().center();
    // The upper bounds are exclusive: on a screen 1920 wide, a centre at x = 1919.5 passes and one
    // at 1920 is refused.
    if (at.x < 0 || at.y < 0 || at.x >= engine::Screen::width() || at.y >= engine::Screen::height()) {
        why = "it is off the screen";
        return false;
    }
    GameObject* top = engine::ui::EventSystem::RaycastTop(at);
    if (!top) {
        why = "it takes no pointer (hidden)";
        return false;
    }
    // The topmost hit may be a label or icon below the button in the hierarchy, which still counts
    // as the button. Anything else on top would receive the click instead, so it is named in the
    // reason.
    if (!top->transform()->IsChildOf(go->transform())) {
        why = "it is covered by \"" + top->name() + "\"";
        return false;
    }
    return true;
}

void HeadlessPlayer::Start() {
    // Seeds here and not in the constructor, so `seed` can be set after the component is added but
    // has to be set before Start runs.
    rng_.seed(seed);
    StartCoroutine(Play());
}

// Marks the run as failed and requests the quit, but returns to its caller. Code after a call to
// this goes on running until it reaches a test of failed_, so a new step with side effects needs
// such a test before it.
void HeadlessPlayer::Fail(const std::string& why) {
    Debug::LogError(kTag + why);
    failed_ = true;
    engine::Application::Quit();
}

void HeadlessPlayer::Click(Vector2 at) {
    // A person's click: the pointer to the button, pressed, released on the next frame.
    engine::InputScript click;
    click.Pointer(0, at).MouseButton(0, 0, true).MouseButton(1, 0, false);
    engine::Input::PlayScript(click);
}

engine::Task<> HeadlessPlayer::Look(float seconds) { co_await engine::WaitForSecondsRealtime(seconds); }

// Takes the name by value because a coroutine outlives the expression that starts it: a reference
// to a temporary string would dangle after the first suspension. The same holds for the vector in
// PressFirst.
engine::Task<> HeadlessPlayer::Press(std::string name) {
    std::vector<std::string> one{std::move(name)};
    co_await PressFirst(std::move(one));
}

// Tries the names in list order on each frame, so the order is a priority when several are
// pressable at once; a later name still wins if it becomes pressable on an earlier frame. Returns
// the index of the name clicked, or -1 after failing the run.
engine::Task<int> HeadlessPlayer::PressFirst(std::vector<std::string> names) {
    const double until = engine::Time::realtimeSinceStartupAsDouble() + kButtonTimeout;
    std::string why;
    Vector2 at;
    for (;;) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (!Pressable(names[i], why, at)) continue;
            Debug::Log(kTag + std::string("presses ") + names[i]);
            Click(at);
            // The release lands on the next frame; the button acts on it.
            co_await engine::NextFrame();
            co_await engine::NextFrame();
            co_return static_cast<int>(i);
        }
        // The deadline is tested after a full pass over the names, so there is at least one
        // attempt. Once the run has failed, a press gives up after that single pass and does not
        // wait out its 30 seconds.
        if (engine::Time::realtimeSinceStartupAsDouble() >= until || failed_) break;
        co_await engine::NextFrame();
    }
    // Joins the names in quotes, so A and B become "A", "B". The reason added after them is the
    // one left in `why` by the last name tried.
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    Fail("cannot press " + list + " in " + std::string(game::ToString(GameStateManager::CurrentState())) + ": " + why);
    co_return -1;
}

// Polls once a frame and returns at once if the state already holds. The state is compared before
// the clock, so reaching it on the deadline's own frame still succeeds. A state that comes and
// goes between two polls is not seen, so wait only for states that last. On a timeout the run
// fails and the coroutine ends normally.
engine::Task<> HeadlessPlayer::WaitForState(GameState state, float timeout) {
    const double until = engine::Time::realtimeSinceStartupAsDouble() + timeout;
    while (GameStateManager::CurrentState() != state) {
        if (engine::Time::realtimeSinceStartupAsDouble() >= until) {
            Fail("waited " + std::to_string(static_cast<int>(timeout)) + " s for " + std::string(game::ToString(state)) +
                 ", still in " + std::string(game::ToString(GameStateManager::CurrentState())));
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// The distribution's bounds are inclusive, hence the minus one: five choices give 0 to 4. Win5 and
// WaitPause are not among them and run only when planned by name. Changing the order or length of
// the list changes what a given seed plays.
HeadlessPlayer::Plan HeadlessPlayer::Choose() {
    static constexpr Plan kChoices[] = {Plan::Win, Plan::Revive, Plan::Restart, Plan::Pause, Plan::Home};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kChoices)) - 1);
    return kChoices[pick(rng_)];
}

engine::Task<> HeadlessPlayer::StartUpAnswers() {
    // The home screen's play button, or first the update popup.
    std::string why;
    Vector2 at;
    // One deadline covers the whole start-up: the time spent on answering the popup counts against
    // the same 60 seconds.
    const double until = engine::Time::realtimeSinceStartupAsDouble() + 60;
    while (!Pressable(kPlay, why, at)) {
        if (failed_) co_return;
        // The flag is set before the first suspension, so the popup is answered once even if it
        // still reports itself as shown on later frames.
        if (!updateAnswered_ && game::PopupMes::Status() == game::UIAnimStatus::IsShow) {
            updateAnswered_ = true;
            co_await Look();
            if (updateAnswer == UpdateAnswer::Back) {
                Debug::Log(kTag + std::string("presses the back key"));
                engine::InputScript back;
                back.Key(0, engine::KeyCode::Escape, true).Key(1, engine::KeyCode::Escape, false);
                engine::Input::PlayScript(back);
            } else {
                co_await Press(kLater);
            }
        }
        if (engine::Time::realtimeSinceStartupAsDouble() >= until) {
            Fail("cannot press \"" + std::string(kPlay) + "\" after start-up: " + why);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Task<> HeadlessPlayer::Die() {
    // Backwards off the edge of the arena, into the kill zone below.
    engine::InputScript walk;
    // Presses S with no release in the script, so the key stays down until a later script lets it
    // go.
    walk.Key(0, engine::KeyCode::S, true);
    engine::Input::PlayScript(walk);
    co_await WaitForState(GameState::WaitGameOver, 30);
    // WaitForState comes back after a timeout too, so the key is released on either outcome and
    // does not stay held into the next step.
    engine::InputScript stop;
    stop.Key(0, engine::KeyCode::S, false);
    engine::Input::PlayScript(stop);
}

engine::Task<> HeadlessPlayer::Win(bool x5) {
    // Expects a battle in Play. Having seen Complete first, the wait for Play at the end cannot be
    // met by the battle that was just won.
    co_await Press(kKillAll);
    co_await WaitForState(GameState::Complete, 30);
    co_await Look();
    co_await Press(x5 ? kX5 : kNext);
    co_await WaitForState(GameState::Play, 60);  // the next battle
}

// Each plan starts in Play and, when nothing fails, ends in Play again, except Home, which ends in
// Idle. Play checks the state before the next battle to tell these apart.
engine::Task<> HeadlessPlayer::PlayBattle(Plan p) {
    switch (p) {
        case Plan::Win:
        case Plan::Win5: co_await Win(p == Plan::Win5); break;
        case Plan::Pause:
            co_await Press(kPause);
            co_await WaitForState(GameState::Pause, 10);
            co_await Look();
            co_await Press(kResume);
            co_await WaitForState(GameState::Play, 10);
            co_await Look();
            co_await Win(false);
            break;
        case Plan::Home:
            co_await Press(kPause);
            co_await WaitForState(GameState::Pause, 10);
            co_await Look();
            co_await Press(kHome);
            co_await WaitForState(GameState::Idle, 10);
            break;
        case Plan::Restart:
            co_await Die();
            co_await WaitForState(GameState::GameOver, 30);
            co_await Press(kNoThanks);
            co_await Press(kRestart);
            co_await WaitForState(GameState::Play, 60);  // the battle again, reloaded
            break;
        case Plan::Revive: {
            co_await Die();
            co_await WaitForState(GameState::GameOver, 30);
            co_await Look();
            // Whichever revive the continue panel offers.
            std::vector<std::string> revives{"Btn_Continue_Coin", "Btn_Continue_Ads", "Btn_Continue_Free",
                                             "Btn_Continue_Gem"};
            // The list order decides if the panel offers several: coin before ads, ads before
            // free, free before gem. The returned index is not needed.
            co_await PressFirst(std::move(revives));
            co_await WaitForState(GameState::Play, 30);
            co_await Look(1);
            co_await Die();
            co_await WaitForState(GameState::GameOver, 30);
            co_await Press(kRestart);
            co_await WaitForState(GameState::Play, 60);
            break;
        }
        case Plan::WaitPause: {
            engine::InputScript walk;
            walk.Key(0, engine::KeyCode::S, true);
            engine::Input::PlayScript(walk);
            co_await WaitForState(GameState::WaitGameOver, 30);
            // Pressed as soon as the fall is seen, while the game waits for its game over.
            std::string why;
            Vector2 at;
            // Asks once and does not use Press, which would wait up to 30 seconds for the button
            // and fail the run, long after the moment of interest. If the button refuses, Escape
            // is sent in its place.
            if (Pressable(kPause, why, at)) {
                Debug::Log(kTag + std::string("presses ") + kPause + " in WaitGameOver");
                Click(at);
            } else {
                Debug::Log(kTag + std::string("presses Escape in WaitGameOver (") + kPause + ": " + why + ")");
                engine::InputScript esc;
                esc.Key(0, engine::KeyCode::S, false).Key(0, engine::KeyCode::Escape, true).Key(1, engine::KeyCode::Escape, false);
                engine::Input::PlayScript(esc);
            }
            co_await engine::NextFrame();
            co_await engine::NextFrame();
            engine::InputScript stop;
            // After a click, S is still down and is released here; the Escape script has already
            // released it, so there this only repeats the release.
            stop.Key(0, engine::KeyCode::S, false);
            engine::Input::PlayScript(stop);
            co_await WaitForState(GameState::GameOver, 30);
            co_await Press(kNoThanks);
            co_await Press(kRestart);
            co_await WaitForState(GameState::Play, 60);
            break;
        }
    }
}

engine::Task<> HeadlessPlayer::GoHomeAndQuit() {
    // A battle still loading has to reach Play before its pause button is wanted. Any other state
    // skips the pause menu and is given 30 seconds to become Idle.
    if (InBattle(GameStateManager::CurrentState())) {
        co_await WaitForState(GameState::Play, 60);
        co_await Look();
        co_await Press(kPause);
        co_await WaitForState(GameState::Pause, 10);
        co_await Look();
        co_await Press(kHome);
    }
    co_await WaitForState(GameState::Idle, 30);
    std::string why;
    Vector2 at;
    // Ends on failure too, so a failed run does not hang here. It captures locals by reference,
    // which works because they live in the coroutine's frame across the suspension.
    auto homeShown = [&] { return Pressable(kPlay, why, at) || failed_; };
    co_await engine::WaitUntil(homeShown);
    co_await Look();
    const game::UIMainScreen* home = game::UIMainScreen::Instance();
    char scale[16];
    // Sixteen bytes are enough for %g with its six significant digits: even -1.23457e-308 takes 13
    // characters and the terminator. A scale of 1 prints as "1".
    std::snprintf(scale, sizeof scale, "%g", static_cast<double>(engine::Time::timeScale()));
    Debug::Log(kTag + std::string("home: ") + (home && home->levelText ? home->levelText->text() : "(no level)") +
               ", time scale " + scale);
    if (Pressable(kQuit, why, at)) {
        co_await Press(kQuit);
    } else {
        Debug::Log(kTag + std::string("no quit button (") + why + "): the game is asked to quit");
        engine::Application::Quit();
    }
}

engine::Task<> HeadlessPlayer::Play() {
    co_await StartUpAnswers();
    // A positive `battles` wins over the plan's length; with neither, the total is 0 and the loop
    // below runs until a failure.
    const int total = battles > 0 ? battles : static_cast<int>(plan.size());
    for (int i = 0; !failed_ && (total == 0 || i < total); ++i) {
        // The plan repeats when there are more battles than entries: five battles over win, pause
        // play win, pause, win, pause, win. The generator is drawn from only when the plan is
        // empty.
        const Plan p = plan.empty() ? Choose() : plan[static_cast<size_t>(i) % plan.size()];
        if (!InBattle(GameStateManager::CurrentState())) {
            co_await Look();
            co_await Press(kPlay);
        }
        co_await WaitForState(GameState::Play, 60);
        co_await Look(1);
        // WaitForState returns even when it times out, so without this test a plan would be
        // started in the wrong state.
        if (failed_) co_return;
        Debug::Log(kTag + std::string("battle ") + std::to_string(i + 1) + ": " + PlanName(p));
        co_await PlayBattle(p);
        if (failed_) co_return;
        ++battlesPlayed_;
        Debug::Log(kTag + std::string("battle ") + std::to_string(battlesPlayed_) + " (" + PlanName(p) + ") played, now " +
                   std::string(game::ToString(GameStateManager::CurrentState())));
    }
    if (!failed_) co_await GoHomeAndQuit();
}

}  // namespace app
