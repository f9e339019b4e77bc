#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/async/MainThreadQueue.h"
#include "engine/async/Task.h"
#include "engine/core/EngineAccess.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/tween/Tween.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void Engine::AddResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

Engine::Engine() : internals_(std::make_unique<Internals>()) {
    if (current_) throw std::logic_error("Only one Engine can exist at a time");
    current_ = this;
    Time::state_ = Time::State{};
    Application::state_ = Application::State{};
    Application::state_.isPlaying = true;
    QualitySettings::vSyncCount_ = 1;
    // The standard modules exist from the start so that their order in a frame is fixed and
    // other threads can hand work to the main thread before anything else touched them.
    Module<CoroutineScheduler>();
    Module<TweenManager>();
    Module<MainThreadQueue>();
}

Engine::~Engine() {
    auto& I = *internals_;
    I.shuttingDown = true;
    ForModules([](EngineModule& m) { m.OnShutdown(); });
    // Everything still alive gets its disable and destroy calls, as on quitting the game.
    // Those calls may make new objects (a pickup that respawns); a few rounds give them their
    // calls too, then whatever is left is freed without any.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds && !I.objects.empty(); ++round) {
        std::vector<Scene*> scenes = I.loaded;
        if (I.dontDestroy) scenes.push_back(I.dontDestroy);
        for (Scene* s : scenes) EngineAccess::DestroyRoots(s);
        std::vector<Ref<GameObject>> rest(I.objects.size());
        for (size_t i = 0; i < I.objects.size(); ++i) rest[i] = I.objects[i].get();
        for (auto& r : rest)
            if (GameObject* go = r.get(); go && !go->transform()->parent()) EngineAccess::DestroyGameObjectNow(go);
    }
    if (!I.objects.empty()) {
        Debug::LogWarning("Objects were still being created while the game quit; freed " +
                          std::to_string(I.objects.size()) + " without their destroy calls.");
        I.constructionDepth = 0;
        for (auto& go : I.objects) {
            for (auto& c : go->components_) c->lifeToken()->alive = false;
            go->lifeToken()->alive = false;
            go->transform_->children_.clear();
        }
        I.objects.clear();
    }
    for (Scene* s : I.loaded) s->loaded_ = false;
    modules_.clear();
    for (auto& hook : ResetHooks()) hook();
    Time::state_ = Time::State{};
    Application::state_ = Application::State{};
    current_ = nullptr;
}

Engine& Engine::Current() {
    if (!current_) throw std::logic_error("No Engine is running");
    return *current_;
}

Engine* Engine::TryCurrent() { return current_; }

EngineModule& Engine::AddModule(std::type_index type, int order, std::unique_ptr<EngineModule> module) {
    auto it = std::upper_bound(modules_.begin(), modules_.end(), order,
                               [](int o, const ModuleEntry& e) { return o < e.order; });
    EngineModule& ref = *module;
    modules_.insert(it, ModuleEntry{type, order, std::move(module)});
    return ref;
}

template <class F>
void Engine::ForModules(F&& f) {
    for (size_t i = 0; i < modules_.size(); ++i) {
        EngineModule* m = modules_[i].module.get();
        size_t before = modules_.size();
        f(*m);
        if (modules_.size() != before) {
            // A module was added meanwhile; continue after the one that just ran.
            for (size_t j = 0; j < modules_.size(); ++j)
                if (modules_[j].module.get() == m) {
                    i = j;
                    break;
                }
        }
    }
}

namespace {

template <class F>
void ForUpdateList(Engine::Internals& I, F&& f) {
    // Behaviours enabled during this pass join from the next frame.
    size_t n = I.updateList.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = I.updateList[i];
        if (b) f(b);
    }
}

}  // namespace

void EngineAccess::RunStarts(Engine::Internals& I) {
    while (!I.pendingStart.empty()) {
        auto batch = std::move(I.pendingStart);
        I.pendingStart.clear();
        for (auto& ref : batch) {
            Behaviour* b = ref.get();
            if (!b) continue;
            b->startQueued_ = false;
            if (b->started_ || !b->enabledActive_) continue;
            b->started_ = true;
            EngineAccess::Call(b, "Start", [b] { b->Start(); });
        }
    }
}

void EngineAccess::CompactUpdateList(Engine::Internals& I) {
    if (I.removedFromUpdate == 0) return;
    auto& list = I.updateList;
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[w] = list[r];
        list[w]->updateIndex_ = static_cast<int>(w);
        ++w;
    }
    list.resize(w);
    I.removedFromUpdate = 0;
}

void EngineAccess::ProcessDestroyQueue(Engine::Internals& I) {
    for (;;) {
        double now = Time::state_.time;
        auto queue = std::move(I.destroyQueue);
        I.destroyQueue.clear();
        bool any = false;
        std::vector<Engine::Internals::DestroyRequest> later;
        for (auto& r : queue) {
            Object* obj = r.obj.get();
            if (!obj) continue;
            if (r.at >= 0 && now < r.at) {
                later.push_back(std::move(r));
                continue;
            }
            Object::DestroyImmediate(obj);
            any = true;
        }
        // Requests made by OnDestroy calls are in I.destroyQueue; keep the waiting ones too.
        I.destroyQueue.insert(I.destroyQueue.begin(), std::make_move_iterator(later.begin()),
                              std::make_move_iterator(later.end()));
        if (!any) return;
    }
}

void Engine::Step(float realDeltaSeconds) {
    auto& I = *internals_;
    auto& t = Time::state_;
    double real = (std::isfinite(realDeltaSeconds) && realDeltaSeconds > 0) ? realDeltaSeconds : 0.0;

    // 1. time
    t.frameCount++;
    t.realtime += real;
    double clamped = std::min(real, static_cast<double>(t.maximumDeltaTime));
    t.unscaledDeltaTime = clamped;
    t.unscaledTime += clamped;
    t.deltaTime = clamped * t.timeScale;
    t.time += t.deltaTime;

    // 2. input
    ForModules([](EngineModule& m) { m.OnInput(); });

    // 3. fixed steps, catching the fixed clock up with game time
    const double fixedStep = t.fixedDeltaTime;
    while (t.fixedTime + fixedStep <= t.time + 1e-9) {
        t.fixedTime += fixedStep;
        t.inFixedStep = true;
        ForUpdateList(I, [](Behaviour* b) {
            if (b->started_) EngineAccess::Call(b, "FixedUpdate", [b] { b->FixedUpdate(); });
        });
        ForModules([&](EngineModule& m) { m.OnFixedStep(static_cast<float>(fixedStep)); });
        t.inFixedStep = false;
    }

    // 4. Start, then Update
    EngineAccess::RunStarts(I);
    ForUpdateList(I, [](Behaviour* b) {
        if (b->started_) EngineAccess::Call(b, "Update", [b] { b->Update(); });
    });

    // 5. scene operations, then coroutines, tweens and queued actions
    EngineAccess::ProcessSceneOperations();
    ForModules([](EngineModule& m) { m.OnAfterUpdate(); });

    // 6. navigation and animation
    ForModules([](EngineModule& m) { m.OnAnimate(); });

    // 7. LateUpdate
    ForUpdateList(I, [](Behaviour* b) {
        if (b->started_) EngineAccess::Call(b, "LateUpdate", [b] { b->LateUpdate(); });
    });

    // 8. rendering, then end-of-frame waits
    ForModules([](EngineModule& m) { m.OnRender(); });
    ForModules([](EngineModule& m) { m.OnEndOfFrame(); });

    // 9. deferred destruction
    EngineAccess::ProcessDestroyQueue(I);
    EngineAccess::CompactUpdateList(I);
}

namespace {
// The behaviours are listed before any call, since handlers may add components and objects
// (a pause popup) or destroy them; each is checked again right before its call.
template <class F>
void ForAwakeBehavioursOnActiveObjects(F&& f) {
    std::vector<Ref<Behaviour>> targets;
    for (GameObject* root : AllRootObjects()) {
        root->VisitTree(
            [&](const GameObject& go) {
                for (auto& c : go.components())
                    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
                return true;
            },
            false);
    }
    for (auto& ref : targets)
        if (Behaviour* b = ref.get(); b && b->gameObject()->activeInHierarchy()) f(b);
}
}  // namespace

void Engine::SendApplicationPause(bool paused) {
    ForAwakeBehavioursOnActiveObjects([&](Behaviour* b) {
        if (static_cast<Component*>(b)->awoken_)
            EngineAccess::Call(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
    });
}

void Engine::SendApplicationFocus(bool focused) {
    Application::state_.isFocused = focused;
    ForAwakeBehavioursOnActiveObjects([&](Behaviour* b) {
        if (static_cast<Component*>(b)->awoken_)
            EngineAccess::Call(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(focused); });
    });
}

void Engine::SendApplicationQuit() {
    ForAwakeBehavioursOnActiveObjects([&](Behaviour* b) {
        if (static_cast<Component*>(b)->awoken_)
            EngineAccess::Call(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
    });
    Preferences::Save();
}

// ---- life cycle ----

void EngineAccess::BeginConstruction() { I().constructionDepth++; }

void EngineAccess::EndConstruction() {
    auto& in = I();
    if (--in.constructionDepth > 0) return;
    auto list = std::move(in.constructed);
    in.constructed.clear();
    for (auto& r : list)
        if (Component* c = r.get()) c->inConstruction_ = false;
    for (auto& r : list) {
        Component* c = r.get();
        if (!c || c->awoken_ || c->destroying_) continue;
        if (c->gameObject_->activeInHierarchy_) AwakeAndEnable(c);
    }
}

void EngineAccess::AwakeAndEnable(Component* c) {
    if (c->awoken_ || c->destroying_) return;
    c->awoken_ = true;
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b) return;
    auto life = b->lifeToken();  // Awake may destroy the behaviour or its object at once
    Call(b, "Awake", [b] { b->Awake(); });
    if (!life->alive) return;
    if (b->enabled_ && b->gameObject_->activeInHierarchy_ && !b->destroying_) EnableBehaviour(b);
}

void EngineAccess::EnableBehaviour(Behaviour* b) {
    if (b->enabledActive_ || b->destroying_) return;
    auto& in = I();
    b->enabledActive_ = true;
    b->updateIndex_ = static_cast<int>(in.updateList.size());
    in.updateList.push_back(b);
    if (!b->started_ && !b->startQueued_) {
        b->startQueued_ = true;
        in.pendingStart.emplace_back(b);
    }
    Call(b, "OnEnable", [b] { b->OnEnable(); });
}

void EngineAccess::DisableBehaviour(Behaviour* b) {
    if (!b->enabledActive_) return;
    auto& in = I();
    b->enabledActive_ = false;
    if (b->updateIndex_ >= 0 && static_cast<size_t>(b->updateIndex_) < in.updateList.size() &&
        in.updateList[static_cast<size_t>(b->updateIndex_)] == b) {
        in.updateList[static_cast<size_t>(b->updateIndex_)] = nullptr;
        in.removedFromUpdate++;
    }
    b->updateIndex_ = -1;
    Call(b, "OnDisable", [b] { b->OnDisable(); });
}

namespace {
void CollectBecomingActive(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) {
        GameObject* c = child->gameObject();
        if (c->activeSelf() && !c->activeInHierarchy()) CollectBecomingActive(c, out);
    }
}
void CollectBecomingInactive(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) {
        GameObject* c = child->gameObject();
        if (c->activeInHierarchy()) CollectBecomingInactive(c, out);
    }
}
}  // namespace

void EngineAccess::PropagateActivation(GameObject* go) {
    GameObject* parent = go->ParentObject();
    bool desired = go->activeSelf_ && (!parent || parent->activeInHierarchy_) && !go->destroying_;
    if (desired == go->activeInHierarchy_) return;
    // Flags first, for the whole subtree, so that every callback sees the final state; then
    // the calls, parent before children, skipping what a callback has flipped back meanwhile.
    std::vector<GameObject*> nodes;
    if (desired)
        CollectBecomingActive(go, nodes);
    else
        CollectBecomingInactive(go, nodes);
    for (GameObject* n : nodes) n->activeInHierarchy_ = desired;
    std::vector<Ref<GameObject>> refs(nodes.begin(), nodes.end());
    for (auto& ref : refs) {
        GameObject* n = ref.get();
        if (!n) continue;
        // Callbacks may add (woken at once by AddComponent) or remove components.
        std::vector<Ref<Component>> comps;
        comps.reserve(n->components_.size());
        for (auto& c : n->components_) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.get();
            if (!ref || n->activeInHierarchy_ != desired) break;  // destroyed or flipped back
            if (!c) continue;
            if (desired) {
                if (c->inConstruction_ || c->destroying_) continue;
                if (!c->awoken_)
                    AwakeAndEnable(c);
                else if (auto* b = dynamic_cast<Behaviour*>(c); b && b->enabled_)
                    EnableBehaviour(b);
            } else if (auto* b = dynamic_cast<Behaviour*>(c)) {
                if (b->enabledActive_) DisableBehaviour(b);
                if (cref) b->StopAllCoroutines();  // OnDisable may have destroyed it
            }
        }
    }
}

void EngineAccess::DetachFromParentOrScene(GameObject* go) {
    Transform* t = go->transform_;
    if (t->parent_) {
        auto& list = t->parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), t), list.end());
        t->parent_ = nullptr;
    } else if (go->scene_) {
        auto& roots = go->scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
}

void EngineAccess::SetSceneRecursive(GameObject* go, Scene* scene) {
    go->scene_ = scene;
    for (Transform* c : go->transform_->children_) SetSceneRecursive(c->gameObject(), scene);
}

Scene* EngineAccess::TargetSceneForNewObject() {
    auto& in = I();
    if (in.building) return in.building;
    if (in.active && in.active->loaded_) return in.active;
    // Objects made before any scene was loaded get a scene of their own, as the editor's
    // untitled scene.
    auto scene = std::make_unique<Scene>();
    scene->name_ = "Untitled";
    scene->handle_ = in.nextSceneHandle++;
    scene->loaded_ = true;
    Scene* raw = scene.get();
    in.allScenes.push_back(std::move(scene));
    in.loaded.push_back(raw);
    SetActiveSceneInternal(raw);
    return raw;
}

Scene* EngineAccess::DontDestroyScene() {
    auto& in = I();
    if (!in.dontDestroy) {
        auto scene = std::make_unique<Scene>();
        scene->name_ = "DontDestroyOnLoad";
        scene->handle_ = in.nextSceneHandle++;
        scene->loaded_ = true;
        in.dontDestroy = scene.get();
        in.allScenes.push_back(std::move(scene));
    }
    return in.dontDestroy;
}

namespace {
void CollectSubtree(GameObject* go, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(go);
    for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

void EngineAccess::DestroyRoots(Scene* scene) {
    // By handle: a root's OnDestroy may destroy another root at once.
    std::vector<Ref<GameObject>> roots(scene->roots_.begin(), scene->roots_.end());
    for (auto& r : roots)
        if (GameObject* go = r.get()) DestroyGameObjectNow(go);
}

void EngineAccess::FreeObject(GameObject* n) {
    auto& in = I();
    DetachFromParentOrScene(n);
    // Nothing should hang here any more; whatever does is put at the scene's root.
    auto orphans = std::move(n->transform_->children_);
    n->transform_->children_.clear();
    for (Transform* t : orphans) {
        t->parent_ = nullptr;
        if (n->scene_) n->scene_->roots_.push_back(t->gameObject());
    }
    for (auto& c : n->components_) {
        c->destroying_ = true;
        c->lifeToken()->alive = false;
    }
    n->lifeToken()->alive = false;
    size_t idx = n->storeIndex_;
    if (idx >= in.objects.size() || in.objects[idx].get() != n) return;
    std::unique_ptr<GameObject> doomed = std::move(in.objects[idx]);
    if (idx + 1 != in.objects.size()) {
        in.objects[idx] = std::move(in.objects.back());
        in.objects[idx]->storeIndex_ = idx;
    }
    in.objects.pop_back();
    doomed.reset();
}

void EngineAccess::DestroyGameObjectNow(GameObject* go) {
    if (!go || go->destroying_ || !go->IsAlive()) return;
    Ref<GameObject> root(go);
    // Deactivate first (OnDisable, coroutines stop), then OnDestroy for whatever woke up.
    go->destroying_ = true;  // also keeps PropagateActivation from switching it back on
    if (go->activeInHierarchy_) PropagateActivation(go);
    if (!root) return;  // a callback destroyed its parent, and this with it

    // The tree as it stands after the OnDisable calls goes down whole, wherever its parts are
    // moved by the OnDestroy calls.
    std::vector<Ref<GameObject>> doomed;
    CollectSubtree(go, doomed);
    for (auto& r : doomed) r->destroying_ = true;
    for (auto& r : doomed) {
        GameObject* n = r.get();
        if (!n) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : n->components_) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            auto* b = dynamic_cast<Behaviour*>(cref.get());
            if (!b) continue;
            b->StopAllCoroutines();
            if (b->awoken_ && !b->destroyCalled_) {
                b->destroyCalled_ = true;
                Call(b, "OnDestroy", [b] { b->OnDestroy(); });
            }
        }
    }
    // Objects moved under the dying ones meanwhile get their own calls before they go.
    for (bool found = true; found;) {
        found = false;
        for (auto& r : doomed) {
            GameObject* n = r.get();
            if (!n) continue;
            std::vector<Ref<GameObject>> children;
            for (Transform* t : n->transform_->children_)
                if (!t->gameObject()->destroying_) children.emplace_back(t->gameObject());
            for (auto& c : children)
                if (GameObject* child = c.get()) {
                    DestroyGameObjectNow(child);
                    found = true;
                }
        }
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (GameObject* n = it->get()) FreeObject(n);
}

void EngineAccess::DestroyComponentNow(Component* c) {
    if (!c || c->destroying_ || !c->IsAlive()) return;
    GameObject* go = c->gameObject_;
    if (c == go->transform_) {
        Debug::LogError("Can't destroy Transform component of '" + go->name() +
                        "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
        return;
    }
    Ref<Component> self(c);
    c->destroying_ = true;  // hidden from GetComponent, and its object's teardown leaves it be
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->enabledActive_) DisableBehaviour(b);
        if (!self) return;
        b->StopAllCoroutines();
        if (b->awoken_ && !b->destroyCalled_) {
            b->destroyCalled_ = true;
            Call(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
        if (!self) return;  // its OnDestroy took the whole object down
    }
    c->lifeToken()->alive = false;
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == c) {
            std::unique_ptr<Component> doomed = std::move(*it);
            comps.erase(it);
            doomed.reset();
            return;
        }
    }
}

}  // namespace engine
