/*
 * Registers scene builders, loads and unloads scenes, and tells listeners about it. Asynchronous
 * requests go into a queue that is worked off on a later frame, while immediate loads run the same
 * build step at once. Building a scene creates it, unloads the others in single mode, runs the
 * builder, makes the scene active where needed and then announces it. The loaded list, the active
 * scene and the scene being built are shared engine state, and the order in which they change
 * decides what callbacks see.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/internal/EngineAccess.h"
#include "engine/core/Time.h"

namespace engine {

Event<Scene&, LoadSceneMode> SceneManager::sceneLoaded;
Event<Scene&> SceneManager::sceneUnloaded;
Event<Scene*, Scene*> SceneManager::activeSceneChanged;

namespace {
// Drops the subscribers on reset, because these events are static and would otherwise keep
// handlers from an earlier engine.
ResetHook g_resetSceneEvents{[] {
    SceneManager::sceneLoaded.Clear();
    SceneManager::sceneUnloaded.Clear();
    SceneManager::activeSceneChanged.Clear();
}};

// Keeps a throwing listener from cutting short the load or unload that called it. Exceptions not
// derived from std::exception still pass through.
template <class F>
void Notify(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(what, e);
    }
}
}  // namespace

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    // A callback added after completion runs right away, so callers need not care whether the
    // operation has already finished.
    if (state_->done) {
        fn(*this);
        return;
    }
    state_->completed.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (state_->done) return;
    state_->done = true;
    state_->progress = 1.0f;
    // The list is moved out before the calls, and done is already set, so a callback that
    // registers another one has it run at once and does not change the list being walked.
    auto callbacks = std::move(state_->completed);
    state_->completed.clear();
    for (auto& cb : callbacks) Notify("AsyncOperation completed", [&] { cb(*this); });
}

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
    auto& I = EngineAccess::I();
    for (auto& [n, b] : I.builders)
        if (n == name) {
            // Replacing in place keeps the entry's position, which BuildScene uses as the scene's
            // build index.
            b = std::move(builder);
            return;
        }
    I.builders.emplace_back(name, std::move(builder));
}

bool SceneManager::HasScene(const std::string& name) {
    auto& I = EngineAccess::I();
    return std::any_of(I.builders.begin(), I.builders.end(), [&](auto& e) { return e.first == name; });
}

int SceneManager::sceneCount() { return static_cast<int>(EngineAccess::I().loaded.size()); }

Scene* SceneManager::GetSceneAt(int index) {
    auto& I = EngineAccess::I();
    if (index < 0 || index >= static_cast<int>(I.loaded.size())) {
        Debug::LogError("Index " + std::to_string(index) + " is out of range of loaded scenes");
        return nullptr;
    }
    return I.loaded[static_cast<size_t>(index)];
}

// The same scene can be loaded more than once additively; the one earliest in the loaded list is
// returned.
Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (Scene* s : EngineAccess::I().loaded)
        if (s->name() == name) return s;
    return nullptr;
}

Scene* SceneManager::GetActiveScene() { return EngineAccess::I().active; }

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded() || scene == EngineAccess::I().dontDestroy) return false;
    EngineAccess::SetActiveSceneInternal(scene);
    return true;
}

void EngineAccess::SetActiveSceneInternal(Scene* scene) {
    auto& in = I();
    if (in.active == scene) return;
    Scene* previous = in.active;
    // The new scene is stored before listeners run, so they already see it as active. Either scene
    // passed to them may be null.
    in.active = scene;
    Notify("activeSceneChanged", [&] { SceneManager::activeSceneChanged.Invoke(previous, scene); });
}

Scene* EngineAccess::BuildScene(const std::string& name, LoadSceneMode mode) {
    auto& in = I();
    auto it = std::find_if(in.builders.begin(), in.builders.end(), [&](auto& e) { return e.first == name; });
    if (it == in.builders.end()) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered.");
        return nullptr;
    }
    // Copies: callbacks during the build may register more scenes.
    const int buildIndex = static_cast<int>(it - in.builders.begin());
    SceneManager::Builder builder = it->second;

    auto scene = std::make_unique<Scene>();
    scene->name_ = name;
    scene->handle_ = in.nextSceneHandle++;
    scene->buildIndex_ = buildIndex;
    Scene* s = scene.get();
    in.allScenes.push_back(std::move(scene));

    // Saved and restored because a builder or callback may load another scene in the middle of
    // this build.
    Scene* previousBuilding = in.building;
    in.building = s;  // objects made while the old scenes go (or during the build) land here
    if (mode == LoadSceneMode::Single) {
        // Loops over a copy, since UnloadNow erases from the real list.
        auto loaded = in.loaded;
        for (Scene* old : loaded) UnloadNow(old);
    }
    // Added after the old scenes are gone, so unloading them cannot pick the half-built scene as
    // active. With A active and B also loaded, a single load moves the active scene from A to B,
    // then to null, then to the new one.
    in.loaded.push_back(s);
    {
        ConstructionScope scope;
        try {
            builder(*s);
        } catch (const std::exception& e) {
            Debug::LogException("Building scene '" + name + "'", e);
        }
        in.building = previousBuilding;
        // A builder that threw has only been logged, so the scene still counts as loaded with what
        // it managed to create.
        s->loaded_ = true;
        // Done while the construction scope is still open, so components woken at its end find
        // their scene loaded and active. An additive load becomes active only if no loaded scene
        // is.
        if (mode == LoadSceneMode::Single || !in.active || !in.active->loaded_) SetActiveSceneInternal(s);
        if (mode == LoadSceneMode::Single) Time::state_.levelLoadTime = Time::state_.time;
    }
    Notify("sceneLoaded", [&] { SceneManager::sceneLoaded.Invoke(*s, mode); });
    return s;
}

// Does nothing for a scene already unloaded, so a repeated request is harmless. Destroying roots
// may create more, hence the limit of four rounds, after which leftovers are freed directly. The
// Scene itself stays in allScenes, so the reference given to sceneUnloaded remains valid.
void EngineAccess::UnloadNow(Scene* scene) {
    auto& in = I();
    if (!scene || !scene->loaded_) return;
    // Out of the loaded list first: nothing made by the destroy calls may land in it.
    scene->loaded_ = false;
    in.loaded.erase(std::remove(in.loaded.begin(), in.loaded.end(), scene), in.loaded.end());
    if (in.active == scene) SetActiveSceneInternal(in.loaded.empty() ? nullptr : in.loaded.front());
    // Objects moved into it by those calls go too, for a few rounds.
    for (int round = 0; round < 4 && !scene->roots_.Empty(); ++round) DestroyRoots(scene);
    while (!scene->roots_.Empty()) FreeObject(scene->roots_.Items().back());
    Notify("sceneUnloaded", [&] { SceneManager::sceneUnloaded.Invoke(*scene); });
}

Scene* SceneManager::LoadSceneImmediate(const std::string& name, LoadSceneMode mode) {
    return EngineAccess::BuildScene(name, mode);
}

// Returns an operation that is already complete but not valid, so a callback attached to it runs
// immediately and no caller waits forever.
AsyncOperation SceneManager::Refused() {
    AsyncOperation op;
    op.state_->valid = false;
    op.Complete();
    return op;
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been registered.");
        return Refused();
    }
    AsyncOperation op;
    // The queued copy and the returned one share their state, which is how completing the first
    // reaches the caller.
    EngineAccess::I().sceneOps.push_back({true, name, mode, nullptr, op, Time::frameCount()});
    return op;
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene* scene) {
    auto& I = EngineAccess::I();
    if (!scene || !scene->isLoaded() || scene == I.dontDestroy) {
        Debug::LogError("Scene to unload is invalid");
        return Refused();
    }
    // Counts the scenes left once pending unloads are done; pending loads are not added. With
    // three loaded and one unload queued, two remain and another unload is accepted; the next
    // finds one and is refused.
    int remaining = static_cast<int>(I.loaded.size());
    for (auto& pending : I.sceneOps)
        if (!pending.load) --remaining;
    if (remaining <= 1) {
        Debug::LogWarning("Unloading the last loaded scene " + scene->name() +
                          ", is not supported. Please load another scene instead.");
        return Refused();
    }
    AsyncOperation op;
    I.sceneOps.push_back({false, scene->name(), LoadSceneMode::Additive, scene, op, Time::frameCount()});
    return op;
}

AsyncOperation SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* s = GetSceneByName(name);
    if (!s) {
        Debug::LogError("Scene to unload is invalid");
        return Refused();
    }
    return UnloadSceneAsync(s);
}

void EngineAccess::ProcessSceneOperations() {
    auto& in = I();
    // Requests complete on a later frame than the one that made them, in request order.
    while (!in.sceneOps.empty() && in.sceneOps.front().requestedFrame < Time::frameCount()) {
        auto op = std::move(in.sceneOps.front());
        // Taken off the queue before it runs, because callbacks may append requests. Those carry
        // the current frame number, so the loop stops at them: a request made in frame 10 runs in
        // frame 11 at the earliest.
        in.sceneOps.pop_front();
        if (op.load) {
            // Validity is settled before Complete, so completion callbacks can rely on it.
            if (!BuildScene(op.name, op.mode)) op.op.state_->valid = false;
        } else {
            UnloadNow(op.scene);
        }
        op.op.Complete();
    }
}

}  // namespace engine
