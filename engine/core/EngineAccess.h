#pragma once
// Internal to engine/core: the engine's object store and the life-cycle machinery that
// GameObject, Transform, Behaviour and SceneManager share. Not for game code.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

struct Engine::Internals {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<Scene>> allScenes;
    std::vector<Scene*> loaded;  // position N in load order
    Scene* active = nullptr;
    Scene* dontDestroy = nullptr;
    Scene* building = nullptr;
    int nextSceneHandle = 1;
    std::vector<std::pair<std::string, SceneManager::Builder>> builders;

    std::vector<Behaviour*> updateList;  // enabled behaviours in enable order; null = removed
    size_t removedFromUpdate = 0;
    std::vector<Ref<Behaviour>> pendingStart;

    struct DestroyRequest {
        Ref<Object> obj;
        double at;  // game time; negative = end of this frame
    };
    std::vector<DestroyRequest> destroyQueue;

    struct SceneOp {
        bool load;
        std::string name;
        LoadSceneMode mode;
        Scene* scene;
        AsyncOperation op;
        int requestedFrame;
    };
    std::deque<SceneOp> sceneOps;

    int constructionDepth = 0;
    std::vector<Ref<Component>> constructed;
    bool shuttingDown = false;
};

struct EngineAccess {
    static Engine::Internals& I() { return Engine::Current().internals(); }

    template <class F>
    static void Call(Component* c, const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogException(std::string(what) + " of '" + c->name() + "'", e);
        } catch (...) {
            Debug::LogError(std::string(what) + " of '" + c->name() + "': unknown exception");
        }
    }

    // Template and scene builds: life-cycle calls wait until the outermost build finishes.
    static void BeginConstruction();
    static void EndConstruction();
    struct ConstructionScope {
        ConstructionScope() { BeginConstruction(); }
        ~ConstructionScope() { EndConstruction(); }
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;
    };

    static void AwakeAndEnable(Component* c);
    static void EnableBehaviour(Behaviour* b);
    static void DisableBehaviour(Behaviour* b);
    // Recomputes activeInHierarchy below `go` after its own flag or its parent changed.
    static void PropagateActivation(GameObject* go);

    static void DestroyGameObjectNow(GameObject* go);
    // Destroys every root of the scene now, with their calls.
    static void DestroyRoots(Scene* scene);
    // Detaches and frees one object without any calls; its components go with it.
    static void FreeObject(GameObject* go);
    static void DestroyComponentNow(Component* c);

    static Scene* TargetSceneForNewObject();
    static Scene* DontDestroyScene();
    static void DetachFromParentOrScene(GameObject* go);
    static void SetSceneRecursive(GameObject* go, Scene* scene);
    static std::vector<std::unique_ptr<Component>>& Components(GameObject* go) { return go->components_; }
    static std::vector<GameObject*>& SceneRoots(Scene* s) { return s->roots_; }

    static void RunStarts(Engine::Internals& I);
    static void CompactUpdateList(Engine::Internals& I);
    static void ProcessDestroyQueue(Engine::Internals& I);

    static Scene* BuildScene(const std::string& name, LoadSceneMode mode);
    static void UnloadNow(Scene* scene);
    static void ProcessSceneOperations();
    static void SetActiveSceneInternal(Scene* scene);
};

}  // namespace engine
