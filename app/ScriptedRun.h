#pragma once
// Scripted headless runs: an input timeline read from a file, and the one-line JSON report of
// the battle printed every N frames.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/async/Task.h"
#include "engine/input/InputScript.h"

namespace app {

// nullopt with `error` naming the file, the line and what is wrong.
std::optional<engine::InputScript> LoadTimeline(const std::filesystem::path& path, std::string& error);

// The 1-based line on which top-level entry `entry` (1-based) of a JSON array starts; 0 when
// the text has fewer entries.
int LineOfEntry(std::string_view json, int entry);

// frame, state, player position, yaw, pitch, health, shield, grounded, slot, magazine, reserve
// (null without a weapon in hand), the ammo warning shown, live figures and pooled objects.
std::string ReportLine(int frame);

// Drives a scripted run instead of the bot: loads the profile, takes the game straight into a
// battle in Play and leaves the rest to the timeline. Until the game UI manager exists it also
// stands in for its game-over delay: GameOver 1 s of game time after WaitGameOver, if still there.
class ScriptedBattle : public engine::Behaviour {
public:
    static constexpr float kGameOverDelay = 1.0f;
    void Start() override;
    void Update() override;

private:
    engine::Task<> Begin();
    bool waiting_ = false;
    float waitSince_ = 0;
};

}  // namespace app
