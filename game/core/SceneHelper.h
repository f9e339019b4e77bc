#pragma once
// Swaps the content scene next to the core scene (position 0, never unloaded): the home scene
// "2_Idle" or the battle "3_Battle_Sandbox". Swaps are queued: one asked for while another runs
// (play pressed before the home scene has finished loading) starts only when the one before has
// finished, so two swaps never interleave their unloads and loads. Main thread only.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/async/Task.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/core/Singletons.h"

namespace game {

class SceneHelper : public Singleton<SceneHelper> {
public:
    // False when a scene was loaded or unloaded; true one frame after a scene finished loading.
    static inline bool isLoaded = false;

    // Both swap the content scene to `sceneName` on the live helper and complete when that swap
    // is done (after the swaps queued before it). The home scene uses the first, the battle the
    // second. Without a helper they log it and complete at once.
    static engine::Task<> DoLoadScene(std::string sceneName);
    static engine::Task<> DoLoadSceneAsync(std::string sceneName);
    // Swaps queued or running.
    static int Pending() { return static_cast<int>(queue_.size()); }

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Task<> Swap(std::string sceneName);
    engine::Task<> LoadScene(std::string sceneName);
    engine::Task<> MarkLoaded();
    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    void OnSceneUnloaded(engine::Scene& scene);

    // Tickets of the swaps asked for, oldest first; the front one runs.
    static inline std::deque<uint64_t> queue_;
    static inline uint64_t nextTicket_ = 0;
    static inline engine::ResetHook reset_{[] {
        isLoaded = false;
        queue_.clear();
        nextTicket_ = 0;
    }};
};

}  // namespace game
