// The content scene's swaps, one after another, and the scene notifications' log.
#include "game/core/SceneHelper.h"

#include <algorithm>

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "game/core/ObjectPool.h"

namespace game {

using engine::Debug;
using engine::SceneManager;

void SceneHelper::Awake() {
    if (!RegisterInstance()) return;
    SceneManager::sceneLoaded += engine::Delegate<engine::Scene&, engine::LoadSceneMode>::Bind<&SceneHelper::OnSceneLoaded>(this);
    SceneManager::sceneUnloaded += engine::Delegate<engine::Scene&>::Bind<&SceneHelper::OnSceneUnloaded>(this);
}

void SceneHelper::OnDestroy() {
    SceneManager::sceneLoaded -= engine::Delegate<engine::Scene&, engine::LoadSceneMode>::Bind<&SceneHelper::OnSceneLoaded>(this);
    SceneManager::sceneUnloaded -= engine::Delegate<engine::Scene&>::Bind<&SceneHelper::OnSceneUnloaded>(this);
}

engine::Task<> SceneHelper::Swap(std::string sceneName) {
    SceneHelper* helper = instance.Get();
    if (!helper) {
        Debug::LogError("[SceneHelper] no scene helper: " + sceneName + " is not loaded");
        co_return;
    }
    // Owned by the helper, so the swap goes on whoever asked for it (or stopped waiting).
    engine::Task<> swap = helper->StartCoroutine(helper->LoadScene(std::move(sceneName)));
    co_await swap;
}

engine::Task<> SceneHelper::DoLoadScene(std::string sceneName) { return Swap(std::move(sceneName)); }
engine::Task<> SceneHelper::DoLoadSceneAsync(std::string sceneName) { return Swap(std::move(sceneName)); }

engine::Task<> SceneHelper::LoadScene(std::string sceneName) {
    const uint64_t ticket = nextTicket_++;
    queue_.push_back(ticket);
    // Leaves the queue however the routine ends (done, or stopped with its owner).
    struct Leave {
        uint64_t ticket;
        ~Leave() {
            auto it = std::find(queue_.begin(), queue_.end(), ticket);
            if (it != queue_.end()) queue_.erase(it);
        }
    } leave{ticket};
    auto myTurn = [ticket] { return !queue_.empty() && queue_.front() == ticket; };
    if (!myTurn()) Debug::Log("[SceneHelper] " + sceneName + " waits for the swap before it");
    co_await engine::WaitUntil(myTurn);

    if (SceneManager::sceneCount() >= 2) {
        // Every pooled instance back in its pool first: one left in the scene that goes would be
        // destroyed with it, and its pool would make a new one for every later spawn (going home
        // from a battle in play leaves its whole wave there).
        if (ObjectPool::_instance) ObjectPool::RecycleAll();
        if (engine::Scene* content = SceneManager::GetSceneAt(1)) co_await SceneManager::UnloadSceneAsync(content);
    }
    co_await engine::NextFrame();
    engine::AsyncOperation load = SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive);
    if (!load.IsValid()) Debug::LogError("[SceneHelper] " + sceneName + " could not be loaded");
    co_await load;
    co_await engine::NextFrame();
    if (SceneManager::sceneCount() > 1) SceneManager::SetActiveScene(SceneManager::GetSceneAt(1));
}

engine::Task<> SceneHelper::MarkLoaded() {
    co_await engine::NextFrame();
    isLoaded = true;
}

void SceneHelper::OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode) {
    Debug::Log("loaded: " + scene.name());
    isLoaded = false;
    StartCoroutine(MarkLoaded());
}

void SceneHelper::OnSceneUnloaded(engine::Scene& scene) {
    Debug::Log("unloaded: " + scene.name());
    isLoaded = false;
}

}  // namespace game
