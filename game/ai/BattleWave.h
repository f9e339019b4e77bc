#pragma once
// The battle's opening wave and its win: when the battle first goes into play, zombies come out
// of the level's "EnemySpawn" areas and hunt the player at once. When every one of them is dead
// (kill-all included) and the battle is still in play, the wave asks for WaitComplete through
// the scene's GamePlayManager. Figures the player calls in from the item menu do not count, and
// a revived player finds the wave where it was. A wave of 0 is a sandbox battle that no clearing
// ends. Every enemy killed in play, of the wave or not, scores a point. Main thread only.

#include <optional>
#include <vector>

#include "engine/core/Scene.h"

#include "engine/core/Any.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "game/core/Singletons.h"

namespace engine {
class GameObject;
}

namespace game {

// How many come: `size` zombies at the first level, `perLevel` more at each level after, at most
// `max`; and one nextbot more every `nextbotEvery` levels (none before), at most `nextbotMax`.
struct WaveRules {
    int size = 6;
    int perLevel = 2;
    int max = 30;
    int nextbotEvery = 3;
    int nextbotMax = 4;
    int Count(int level) const;
    int Nextbots(int level) const;
};

class BattleWave : public Singleton<BattleWave, Duplicate::Replaces> {
public:
    static constexpr const char* kAreaTag = "EnemySpawn";
    static constexpr const char* kNextbotAreaTag = "NextbotSpawn";  // the enemy areas when none
    // Set for a run (the command line): this many zombies and no nextbot, whatever the level (0:
    // a sandbox battle).
    static inline std::optional<int> sizeForRun;
    static inline engine::ResetHook resetSize_{[] { sizeForRun.reset(); }};

    WaveRules rules;

    bool started() const { return started_; }
    int total() const { return total_; }
    int remaining() const { return static_cast<int>(alive_.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnDeath(const engine::Any& payload);

private:
    void Spawn();
    // `count` figures from `templates` in turn, round `areas`; returns how many came.
    int SpawnGroup(const std::vector<engine::TemplatePtr>& templates, const std::vector<engine::GameObject*>& areas, int count);

    bool started_ = false;
    bool cleared_ = false;
    int total_ = 0;
    std::vector<engine::Ref<engine::GameObject>> alive_;
};

}  // namespace game
