#pragma once
// Into a battle as the game goes into one (tests/support/IntoBattle.h), without an opening
// wave: the benchmarks place their own figures.

#include <functional>

#include "engine/core/Engine.h"
#include "game/ai/BattleWave.h"
#include "tests/support/IntoBattle.h"

namespace bench {

// False when the battle never reached Play. `beforeBattle` runs once the core scene is there.
inline bool IntoBattle(engine::Engine& engine, float frame, const std::function<void()>& beforeBattle = {}) {
    game::BattleWave::sizeForRun = 0;
    return app::test::IntoBattle([&engine, frame] { engine.Step(frame); }, beforeBattle);
}

}  // namespace bench
