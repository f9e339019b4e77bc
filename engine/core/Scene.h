#pragma once
// Scenes are built by named builders, loaded and unloaded additively and asynchronously
// (completing on a later frame). Scene objects stay valid for the engine's life; an unloaded
// scene just reads isLoaded() false.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/SlotList.h"

namespace engine {

class GameObject;
// Where a root keeps its position in its scene's root list (its transform's list slot).
int& SceneRootSlot(GameObject* go);

class Scene {
public:
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    // Position of the scene's builder in registration order; -1 for built-in scenes.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    bool IsValid() const { return handle_ != 0; }
    int rootCount() const { return roots_.Count(); }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_.Items(); }

private:
    friend class Engine;
    friend class SceneManager;
    friend class Transform;
    friend struct EngineAccess;
    std::string name_;
    int handle_ = 0;
    int buildIndex_ = -1;
    bool loaded_ = false;
    SlotList<GameObject, &SceneRootSlot> roots_;
};

enum class LoadSceneMode { Single, Additive };

// Progress of a scene load or unload. Copies share one state.
class AsyncOperation {
public:
    AsyncOperation() : state_(std::make_shared<State>()) {}
    bool isDone() const { return state_->done; }
    float progress() const { return state_->done ? 1.0f : state_->progress; }
    // False when the request was refused (unknown scene, last scene); it is also done at once.
    bool IsValid() const { return state_->valid; }
    // Runs when the operation completes (at once when it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

private:
    friend class Engine;
    friend class SceneManager;
    friend struct EngineAccess;
    struct State {
        bool done = false;
        bool valid = true;
        float progress = 0.0f;
        std::vector<std::function<void(AsyncOperation&)>> completed;
    };
    void Complete();
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Builders are registered by the app (and by tests) for the engine's life.
    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);

    // Loaded scenes in load order (the kept-alive objects are not counted).
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(const std::string& name);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);

    // Builds the scene now: used for the first scene at start-up.
    static Scene* LoadSceneImmediate(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation UnloadSceneAsync(Scene* scene);
    static AsyncOperation UnloadSceneAsync(const std::string& name);

    static Event<Scene&, LoadSceneMode> sceneLoaded;
    static Event<Scene&> sceneUnloaded;
    static Event<Scene*, Scene*> activeSceneChanged;

private:
    static AsyncOperation Refused();
};

// A scene object template: a named factory. Instantiating it runs the builder on a fresh root
// object (named after the template with "(Clone)"), whose life-cycle calls run only once the
// whole tree is built.
class Template {
public:
    using Builder = std::function<void(GameObject& root)>;
    Template(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& name() const { return name_; }
    // The authored active state of the root; instances start that way.
    bool activeSelf() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    const Builder& builder() const { return builder_; }

private:
    std::string name_;
    Builder builder_;
    bool active_ = true;
};

using TemplatePtr = std::shared_ptr<Template>;

}  // namespace engine
