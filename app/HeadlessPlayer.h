#pragma once
// The headless player: plays the game as a person would, through its screens. It presses
// buttons by name at their place on the screen, through the UI's raycast and the pointer (a
// button that is missing, inactive, hidden, covered or not interactable when it is wanted stops
// the run with an error and exit status 3), walks with held keys, and plays battles by a plan:
//   win        the kill-all button, then the result's next button (the payout)
//   win5       the same with the rewarded x5 offer
//   revive     into the kill zone, revived from the continue panel, into it again, then the
//              lose panel's restart
//   restart    into the kill zone, no thanks on the continue panel, restart
//   pause      pause and resume, then a win
//   home       pause and home
//   waitpause  into the kill zone, the pause button pressed while the game waits for the game
//              over (refused), then no thanks and restart
// Without a plan the seed chooses among win, revive, restart, pause and home. The update popup,
// when it shows, is answered with "Later" (or, planned as "back", with the back key). After its
// battles it goes home, notes what the home screen shows and quits with the quit button. Every
// wait counts the unscaled clock; its choices come from its own generator, so the game's random
// numbers are the same with or without it (a recording of its session replays without it).
// Main thread only.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "game/core/GameState.h"

namespace app {

class HeadlessPlayer : public engine::Behaviour {
public:
    enum class Plan { Win, Win5, Revive, Restart, Pause, Home, WaitPause };
    enum class UpdateAnswer { Later, Back };

    // Seconds a wanted button may take to become pressable before the run fails.
    static constexpr float kButtonTimeout = 30;
    // Seconds a person takes to look at a screen before pressing on it.
    static constexpr float kLook = 0.5f;

    static std::optional<Plan> PlanFromName(std::string_view name);
    static const char* PlanName(Plan plan);

    // 0: battles until the run ends.
    int battles = 0;
    uint32_t seed = 1;
    std::vector<Plan> plan;
    UpdateAnswer updateAnswer = UpdateAnswer::Later;

    int battlesPlayed() const { return battlesPlayed_; }
    // A press could not be made: the run ends with exit status 3.
    static bool Failed() { return failed_; }

    // Whether `name` can be pressed now; why not, and where it is on the screen.
    static bool Pressable(std::string_view name, std::string& why, engine::Vector2& at);

    void Start() override;

private:
    engine::Task<> Play();
    engine::Task<> StartUpAnswers();
    engine::Task<> PlayBattle(Plan plan);
    engine::Task<> Win(bool x5);
    engine::Task<> Die();
    engine::Task<> GoHomeAndQuit();
    // Waits until `name` is pressable (failing the run after kButtonTimeout), then clicks it.
    engine::Task<> Press(std::string name);
    // The first of `names` that becomes pressable, clicked; its index.
    engine::Task<int> PressFirst(std::vector<std::string> names);
    engine::Task<> WaitForState(game::GameState state, float timeout);
    engine::Task<> Look(float seconds = kLook);
    void Click(engine::Vector2 at);
    void Fail(const std::string& why);
    Plan Choose();

    std::mt19937 rng_;
    int battlesPlayed_ = 0;
    bool updateAnswered_ = false;
    static inline bool failed_ = false;
    static inline engine::ResetHook reset_{[] { failed_ = false; }};
};

}  // namespace app
