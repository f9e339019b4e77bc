#pragma once
// Builders of the game's scenes. The core scene is loaded at start-up and never unloaded;
// it holds the managers.

namespace app {

inline constexpr const char* kCoreScene = "1_Core";

// Registers every scene builder with the running engine.
void RegisterScenes();

}  // namespace app
