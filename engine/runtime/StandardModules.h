#pragma once
// The standard set of engine modules, installed above engine/core: the app and the test
// support call this once per Engine, so every frame has the same modules in the same order.

#include <vector>

namespace engine {

class Engine;
namespace ui {
struct PointerInput;
}

// Coroutines, tweens and delayed calls, the main-thread queue, the preference store's save on quit.
void InstallStandardModules(Engine& engine);

// The UI's pointers of this frame, read from the input snapshot: the touches, and the left mouse
// button and the wheel unless `withMouse` is false (while a game holds the mouse to look around,
// its hidden pointer points at nothing). The standard set feeds the UI with the mouse.
void FeedUIPointers(std::vector<ui::PointerInput>& out, bool withMouse = true);

}  // namespace engine
