#pragma once
// The standard set of engine modules, installed above engine/core: the app and the test
// support call this once per Engine, so every frame has the same modules in the same order.

namespace engine {

class Engine;

// Coroutines, tweens and delayed calls, the main-thread queue, the preference store's save on quit.
void InstallStandardModules(Engine& engine);

}  // namespace engine
