#pragma once
// Private to engine/core: the engine's object store and the life-cycle machinery that
// GameObject, Transform, Behaviour and SceneManager share. Not for modules or game code.

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// A stack of trivially copyable scratch entries with an inline push: nested calls push their
// own range above the caller's and drop it before returning.
template <class T>
class ScratchStack {
public:
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    void Push(const T& v) {
        if (size_ == capacity_) Grow();
        data_[size_++] = v;
    }
    void Truncate(size_t n) { size_ = n < size_ ? n : size_; }
    // Room for `n` more, so that a loop can push without checking.
    void Reserve(size_t n) {
        while (size_ + n > capacity_) Grow();
    }
    void PushReserved(const T& v) { data_[size_++] = v; }
    void AppendReserved(const T* v, size_t n) {
        for (size_t i = 0; i < n; ++i) data_[size_ + i] = v[i];
        size_ += n;
    }

private:
    void Grow() {
        size_t next = capacity_ ? capacity_ * 2 : 256;
        auto bigger = std::make_unique<T[]>(next);
        for (size_t i = 0; i < size_; ++i) bigger[i] = data_[i];
        data_ = std::move(bigger);
        capacity_ = next;
    }
    std::unique_ptr<T[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// An object listed by a walk that calls out, with the identity it had then. While nothing has
// been destroyed since the listing (ObjectSlots::releases unchanged) every listed pointer is
// good as it stands; only after a destruction is each one looked up again.
template <class T>
struct Listed {
    T* ptr = nullptr;
    ObjectId id;
    Listed() = default;
    explicit Listed(T* p) : ptr(p), id(p->Id()) {}
    Listed(T* p, ObjectId i) : ptr(p), id(i) {}
    T* Get() const { return id.IsAlive() ? ptr : nullptr; }
    explicit operator bool() const { return id.IsAlive(); }
};

// What an activation walk of an object visits, kept while the shape of its subtree stays the same
// (Transform::subtreeVersion_ unchanged): every object below it depth first, each with the end of
// its own subtree and its components. A pooled figure is switched on and off through this, with
// no recursion and no chasing of pointers from transform to transform. Whether an object is
// visited is still decided by its flags at the time; only the shape is remembered.
struct ActivationPlan {
    struct Node {
        Listed<GameObject> go;
        uint32_t subtreeEnd;       // index of the first node after this one's subtree
        uint32_t behavioursBegin;  // its behaviours in `behaviours`, up to the next node's
    };
    // Components without calls (waking is all they get), with the node they are on.
    struct Plain {
        uint32_t node;
        Listed<Component> component;
    };
    uint32_t version = 0;
    // Walks reading it now: it is neither rebuilt nor freed under them (a callback may change
    // the subtree, walk it again or destroy its object).
    uint16_t walking = 0;
    bool hasPlain = false;  // read with the rest of the first cache line
    std::vector<Node> nodes;
    std::vector<Listed<Behaviour>> behaviours;
    std::vector<Plain> plain;
};

// An object listed by an activation walk, with the end of its behaviours in behaviourScratch.
struct ListedActivation {
    Listed<GameObject> go;
    size_t behavioursEnd;
};

// Behaviours with one per-frame call, in enable order. Removal leaves a hole (the behaviour
// keeps its position); holes go once the frame is over, so a pass in progress is never shifted.
struct CallbackList {
    std::vector<Behaviour*> items;
    size_t holes = 0;
};

struct Engine::Internals {
    std::vector<std::unique_ptr<GameObject>> objects;  // swap-removed through storeIndex_
    std::vector<std::unique_ptr<Scene>> allScenes;
    std::vector<Scene*> loaded;  // position N in load order
    Scene* active = nullptr;
    Scene* dontDestroy = nullptr;
    Scene* building = nullptr;
    int nextSceneHandle = 1;
    std::vector<std::pair<std::string, SceneManager::Builder>> builders;

    CallbackList lists[3];  // Update, FixedUpdate, LateUpdate
    std::vector<Ref<Behaviour>> pendingStart;
    std::vector<Ref<Behaviour>> startBatch;  // the batch RunStarts walks; both keep their capacity

    struct DestroyRequest {
        Ref<Object> obj;
        double at;  // game time; negative = end of this frame
    };
    std::vector<DestroyRequest> destroyQueue;
    std::vector<DestroyRequest> destroyScratch;

    struct SceneOp {
        bool load;
        std::string name;
        LoadSceneMode mode;
        Scene* scene;
        AsyncOperation op;
        int requestedFrame;
    };
    std::deque<SceneOp> sceneOps;

    double frameRealStep = 0;  // the real step of the frame being run
    int constructionDepth = 0;
    std::vector<Ref<Component>> constructed;
    bool shuttingDown = false;

    // Scratch for activation and destruction, shared by nested calls: each call works on the
    // range it pushed and pops it when done, so a steady frame allocates nothing.
    ScratchStack<Listed<GameObject>> refScratch;
    ScratchStack<Listed<Behaviour>> behaviourScratch;
    ScratchStack<ListedActivation> activationScratch;
    ScratchStack<uint32_t> visitedScratch;  // plan nodes a walk visits
    // Plans whose objects went while a walk read them; freed when no walk reads any.
    std::vector<std::unique_ptr<ActivationPlan>> retiredPlans;
    uint32_t planWalks = 0;
};

struct EngineAccess {
    using Internals = Engine::Internals;
    static Engine::Internals& I() { return Engine::Current().internals(); }
    static Engine::Internals* TryI() {
        Engine* e = Engine::TryCurrent();
        return e ? &e->internals() : nullptr;
    }

    // Inlined: activation walks make one of these per behaviour.
    template <class F>
    [[gnu::always_inline]] static void Call(Component* c, const char* what, F&& fn) {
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
    static void EnableBehaviour(Behaviour* b) { EnableBehaviour(I(), b); }
    static void DisableBehaviour(Behaviour* b) { DisableBehaviour(I(), b); }
    // One behaviour of an activation walk's object going active: woken, or enabled again.
    [[gnu::always_inline]] static void WakeOrEnable(Engine::Internals& in, Behaviour* b) {
        if (b->inConstruction_ || b->destroying_) return;
        if (!b->awoken_)
            AwakeAndEnable(b);
        else if (b->enabled_)
            EnableBehaviour(in, b);
    }
    // Going inactive: disabled, then its coroutines and module state stop, unless its OnDisable
    // destroyed it.
    [[gnu::always_inline]] static void DisableAndStop(Engine& engine, Engine::Internals& in, Behaviour* b,
                                                      const Listed<Behaviour>& listed, uint64_t listedAt) {
        if (b->enabledActive_) DisableBehaviour(in, b);
        if ((NoneDestroyedSince(listedAt) || listed) && b->moduleMarks_ != 0) engine.NotifyBehaviourStopped(*b);
    }
    [[gnu::always_inline]] static void EnableBehaviour(Engine::Internals& in, Behaviour* b) {
        if (b->enabledActive_ || b->destroying_) return;
        b->enabledActive_ = true;
        if (b->started_) {
            AddToLists(in, b);
        } else if (!b->startQueued_) {
            b->startQueued_ = true;
            in.pendingStart.emplace_back(b);
        }
        Call(b, "OnEnable", [b] { b->OnEnable(); });
    }
    [[gnu::always_inline]] static void DisableBehaviour(Engine::Internals& in, Behaviour* b) {
        if (!b->enabledActive_) return;
        b->enabledActive_ = false;
        RemoveFromLists(in, b);
        Call(b, "OnDisable", [b] { b->OnDisable(); });
    }
    // Recomputes activeInHierarchy below `go` after its own flag or its parent changed.
    static void PropagateActivation(GameObject* go);
    // Coroutines and module state of the behaviour stop (deactivation, destruction).
    static void StopBehaviour(Behaviour* b) {
        if (b->moduleMarks_ != 0) Engine::Current().NotifyBehaviourStopped(*b);
    }
    // Whether nothing has been destroyed since `releases` was read.
    static bool NoneDestroyedSince(uint64_t releases) { return detail::ObjectSlots::releases == releases; }

    static void DestroyGameObjectNow(GameObject* go);
    // Destroys every root of the scene now, with their calls.
    static void DestroyRoots(Scene* scene);
    // Detaches and frees one object without any calls; its components go with it.
    static void FreeObject(GameObject* go);
    static void DestroyComponentNow(Component* c);
    static void SetActiveInHierarchy(GameObject* go, bool active) { go->activeInHierarchy_ = active; }
    // The shape below `t` changed (a child came or went, siblings moved, components came or
    // went): activation plans of `t` and everything above it are stale.
    static void TouchSubtree(Transform* t) {
        for (; t; t = t->parent_) ++t->subtreeVersion_;
    }
    static void BuildActivationPlan(GameObject* go);
    // An object going away hands over a plan that a walk is still reading.
    static void RetirePlan(std::unique_ptr<ActivationPlan> plan) {
        if (auto* in = TryI()) in->retiredPlans.push_back(std::move(plan));
    }
    static Behaviour* AsBehaviour(Component* c) { return c && c->isBehaviour_ ? static_cast<Behaviour*>(c) : nullptr; }
    // Most behaviours have no per-frame call, so these are mostly a flag.
    static void AddToLists(Engine::Internals& in, Behaviour* b) {
        if (b->listed_) return;
        b->listed_ = true;
        if (b->callbacks_ & Behaviour::kAllCallbacks) AppendToLists(in, b);
    }
    static void RemoveFromLists(Engine::Internals& in, Behaviour* b) {
        if (!b->listed_) return;
        b->listed_ = false;
        if (b->callbacks_ & Behaviour::kAllCallbacks) DropFromLists(in, b);
    }
    static void AppendToLists(Engine::Internals& in, Behaviour* b);
    static void DropFromLists(Engine::Internals& in, Behaviour* b);
    static bool Awoken(const Component* c) { return c->awoken_; }
    static void WakePlainComponent(Component* c) {
        if (!c->inConstruction_ && !c->destroying_) c->awoken_ = true;
    }

    static Scene* TargetSceneForNewObject();
    static Scene* DontDestroyScene();
    static void DetachFromParentOrScene(GameObject* go);
    static void SetSceneRecursive(GameObject* go, Scene* scene);
    static std::vector<std::unique_ptr<Component>>& Components(GameObject* go) { return go->components_; }
    static SlotList<GameObject, &SceneRootSlot>& SceneRoots(Scene* s) { return s->roots_; }

    static void RunStarts(Engine::Internals& I);
    static void CompactCallbackLists(Engine::Internals& I);
    static void ProcessDestroyQueue(Engine::Internals& I);

    static Scene* BuildScene(const std::string& name, LoadSceneMode mode);
    static void UnloadNow(Scene* scene);
    static void ProcessSceneOperations();
    static void SetActiveSceneInternal(Scene* scene);
};

}  // namespace engine
