#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/DateTime.h"
#include "engine/core/Time.h"
#include "engine/core/internal/EngineAccess.h"

namespace engine {

// Claimed by compare-and-swap in the constructor and cleared as the destructor's last step, so a
// second Engine cannot start while the first is still shutting down.
std::atomic<Engine*> Engine::current_{nullptr};

namespace {
// A function-local static is built on first use, so a hook registered during static initialisation
// of another file still finds a constructed vector. The list outlives an Engine, and its hooks run
// again each time one is destroyed.
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// Drops a scratch range on the way out, whatever happens inside.
template <class V>
struct ScratchMark {
    // Ranges must nest: an inner user pushes above the outer one's entries and truncates back to
    // its own base, leaving the outer range as it was.
    V& v;
    size_t base;
    explicit ScratchMark(V& vec) : v(vec), base(vec.size()) {}
    ~ScratchMark() { v.Truncate(base); }
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;
};
}  // namespace

// Ids count up from 0 and serve as indices into byType_, so they belong to the process and not to
// one Engine.
int detail::NextModuleTypeId() {
    static std::atomic<int> next{0};
    return next++;
}

void Engine::AddResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

// The claim comes before the static state is reset, so a refused second Engine leaves the running
// one's clock and settings alone. The throw also means the destructor does not run, so current_
// keeps pointing at the first.
Engine::Engine() : internals_(std::make_unique<Internals>()) {
    Engine* none = nullptr;
    if (!current_.compare_exchange_strong(none, this)) throw std::logic_error("Only one Engine can exist at a time");
    Time::state_ = Time::State{};
    Application::state_ = Application::State{};
    Application::state_.isPlaying = true;
    QualitySettings::vSyncCount_ = 1;
}

Engine::~Engine() {
    auto& I = *internals_;
    I.shuttingDown = true;
    ForHook(EngineHook::Shutdown, [](EngineModule& m) { m.OnShutdown(); });
    // Everything still alive gets its disable and destroy calls, as on quitting the game.
    // Those calls may make new objects (a pickup that respawns); a few rounds give them their
    // calls too, then whatever is left is freed without any.
    constexpr int kRounds = 4;
    // The scene list is copied because destroy callbacks may change it. After the roots are gone,
    // the handles in rest catch objects that no scene root led to; they are copied first since
    // freeing reorders I.objects. Objects with a parent are passed over, as they go down with it.
    for (int round = 0; round < kRounds && !I.objects.empty(); ++round) {
        std::vector<Scene*> scenes = I.loaded;
        if (I.dontDestroy) scenes.push_back(I.dontDestroy);
        for (Scene* s : scenes) EngineAccess::DestroyRoots(s);
        std::vector<Ref<GameObject>> rest(I.objects.size());
        for (size_t i = 0; i < I.objects.size(); ++i) rest[i] = I.objects[i].get();
        for (auto& r : rest)
            if (GameObject* go = r.Get(); go && !go->transform()->parent()) EngineAccess::DestroyGameObjectNow(go);
    }
    if (!I.objects.empty()) {
        Debug::LogWarning("Objects were still being created while the game quit; freed " +
                          std::to_string(I.objects.size()) + " without their destroy calls.");
        I.constructionDepth = 0;
        // Each object is reported and killed before the first one is freed, and the child lists
        // are emptied so that no transform still points at objects freed earlier in the clear
        // below.
        for (auto& go : I.objects) {
            for (auto& c : go->components_) {
                NotifyObjectDestroyed(*c);
                c->Kill();
            }
            NotifyObjectDestroyed(*go);
            go->Kill();
            go->transform_->children_.Clear();
        }
        I.objects.clear();
    }
    for (Scene* s : I.loaded) s->loaded_ = false;
    // Modules go newest first, after every object.
    for (auto& list : byHook_) list.clear();
    // byHook_ and byType_ hold raw pointers, so both are emptied before the modules they point to
    // are freed. Popping from the back gives the newest-first order, which clearing a vector does
    // not promise.
    byType_.clear();
    while (!owned_.empty()) owned_.pop_back();
    // The hooks run with the modules already gone but current_ still set.
    for (auto& hook : ResetHooks()) hook();
    Time::state_ = Time::State{};
    Application::state_ = Application::State{};
    current_.store(nullptr, std::memory_order_release);
}

void Engine::ThrowNoEngine() { throw std::logic_error("No Engine is running"); }

// Each marking module has a bit of its own in the object's mask, so modules do not disturb each
// other's marks and marking twice changes nothing.
void EngineModule::MarkObject(Object& o) const { o.moduleMarks_ |= markBit_; }
void EngineModule::UnmarkObject(Object& o) const { o.moduleMarks_ &= ~markBit_; }
bool EngineModule::IsMarked(const Object& o) const { return (o.moduleMarks_ & markBit_) != 0; }

EngineModule& Engine::AddModule(int typeId, int order, HookMask hooks, std::unique_ptr<EngineModule> module) {
    EngineModule& ref = *module;
    // Modules without per-object hooks use up no bit. The limit is checked before the module is
    // stored anywhere, so a throw here leaves the tables unchanged.
    if (hooks & Hooks(EngineHook::BehaviourStopped, EngineHook::ObjectDestroyed)) {
        if (markingModules_ >= EngineModule::kMaxMarkingModules)
            throw std::logic_error("Too many engine modules with per-object hooks");
        ref.markBit_ = uint32_t{1} << markingModules_++;
    }
    owned_.push_back(std::move(module));
    // Ids can arrive with gaps: with two slots and id 5 the table grows to six, and slots 2 to 4
    // stay null until their modules are added.
    if (byType_.size() <= static_cast<size_t>(typeId)) byType_.resize(static_cast<size_t>(typeId) + 1, nullptr);
    byType_[static_cast<size_t>(typeId)] = &ref;
    for (size_t h = 0; h < static_cast<size_t>(EngineHook::Count); ++h) {
        if (!(hooks & (HookMask{1} << h))) continue;
        auto& list = byHook_[h];
        // upper_bound places a module after those of equal order, so ties run in the order they
        // were added. Adding order 0 to a list with orders 0 and 10 puts it between them.
        auto it = std::upper_bound(list.begin(), list.end(), order,
                                   [](int o, const ModuleEntry& e) { return o < e.order; });
        list.insert(it, ModuleEntry{order, &ref});
    }
    return ref;
}

// Walks by index because a hook may add a module, and inserting into the vector can invalidate
// iterators.
template <class F>
void Engine::ForHook(EngineHook hook, F&& fn) {
    auto& list = byHook_[static_cast<size_t>(hook)];
    for (size_t i = 0; i < list.size(); ++i) {
        EngineModule* m = list[i].module;
        // A changed size shows that entries have shifted. If A runs from [A, B] and adds Z in
        // front, the list is [Z, A, B]; A is found again at 1 and B comes next, so A does not run
        // twice. Z waits for the next walk, while a module inserted behind A still runs in this
        // one.
        size_t before = list.size();
        fn(*m);
        if (list.size() != before) {
            // A module was added meanwhile; continue after the one that just ran.
            for (size_t j = 0; j < list.size(); ++j)
                if (list[j].module == m) {
                    i = j;
                    break;
                }
        }
    }
}

// The marks are copied up front, so a handler that marks or unmarks the behaviour does not change
// who hears of this stop. An unmarked behaviour costs no walk over the modules.
void Engine::NotifyBehaviourStopped(Behaviour& b) {
    const uint32_t marks = b.moduleMarks_;
    if (marks == 0) return;
    ForHook(EngineHook::BehaviourStopped, [&](EngineModule& m) {
        if (marks & m.markBit_) m.OnBehaviourStopped(b);
    });
}

// Callers send this before Kill, so a module can still use the object to look up and drop its own
// records.
void Engine::NotifyObjectDestroyed(Object& o) {
    const uint32_t marks = o.moduleMarks_;
    if (marks == 0) return;
    ForHook(EngineHook::ObjectDestroyed, [&](EngineModule& m) {
        if (marks & m.markBit_) m.OnObjectDestroyed(o);
    });
}

namespace {

// These indices also give the bit in callbacks_ and the entry in listSlot_: list k takes
// behaviours with bit k set.
constexpr size_t kUpdateList = 0, kFixedList = 1, kLateList = 2;

// Behaviours enabled during this pass join from the next frame; disabled ones leave a hole.
template <class F>
void RunPass(CallbackList& list, const char* what, F&& call) {
    // The length is fixed at the start, but each entry is read at its turn, so a behaviour
    // disabled earlier in the pass is already null. Indexing also survives the vector growing
    // during a call.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list.items[i];
        if (b) EngineAccess::Call(b, what, [&] { call(b); });
    }
}

}  // namespace

void EngineAccess::RunStarts(Engine::Internals& I) {
    // Repeats until the queue stays empty, so a behaviour enabled by another's Start gets its own
    // Start in the same phase. Swapping the batch out keeps new entries from growing the vector
    // being walked.
    while (!I.pendingStart.empty()) {
        auto& batch = I.startBatch;
        batch.clear();
        batch.swap(I.pendingStart);
        for (auto& ref : batch) {
            Behaviour* b = ref.Get();
            if (!b) continue;
            // Cleared even when the behaviour is skipped as disabled, since otherwise
            // EnableBehaviour would never queue it again.
            b->startQueued_ = false;
            if (b->started_ || !b->enabledActive_) continue;
            // Set before the call: if Start disables and re-enables the behaviour, EnableBehaviour
            // then lists it directly and does not queue a second Start. The AddToLists below finds
            // it listed and does nothing.
            b->started_ = true;
            EngineAccess::Call(b, "Start", [b] { b->Start(); });
            // The per-frame lists hold started behaviours only, so a pass checks nothing.
            if (ref && b->enabledActive_) AddToLists(I, b);
        }
    }
}

void EngineAccess::CompactCallbackLists(Engine::Internals& I) {
    for (size_t k = 0; k < 3; ++k) {
        auto& list = I.lists[k];
        if (list.holes == 0) continue;
        // Closes the gaps in place and keeps the call order. [A, null, C] becomes [A, C] and C's
        // slot changes from 2 to 1; RemoveFromLists needs that new slot to find it.
        size_t w = 0;
        for (size_t r = 0; r < list.items.size(); ++r) {
            Behaviour* b = list.items[r];
            if (!b) continue;
            b->listSlot_[k] = static_cast<int>(w);
            list.items[w++] = b;
        }
        list.items.resize(w);
        list.holes = 0;
    }
}

void EngineAccess::ProcessDestroyQueue(Engine::Internals& I) {
    // Goes round again as long as something was destroyed, so objects that an OnDestroy queues
    // without a delay go in the same phase.
    for (;;) {
        const double now = Time::state_.time;
        // Requests made by the OnDestroy calls below land in destroyQueue; the current ones
        // are walked from the scratch list.
        auto& queue = I.destroyScratch;
        queue.swap(I.destroyQueue);
        bool any = false;
        size_t waiting = 0;
        for (size_t i = 0; i < queue.size(); ++i) {
            Object* obj = queue[i].obj.Get();
            if (!obj) continue;
            // A negative time means destroy now; otherwise the entry waits for game time to reach
            // it. At time 10, an entry for 12 is moved to the front of the list and kept.
            if (queue[i].at >= 0 && now < queue[i].at) {
                queue[waiting++] = std::move(queue[i]);
                continue;
            }
            Object::DestroyImmediate(obj);
            any = true;
        }
        // Entries still waiting stay ahead of those queued during this round. The swap below
        // leaves the scratch list empty for the next one.
        queue.resize(waiting);
        queue.insert(queue.end(), std::make_move_iterator(I.destroyQueue.begin()),
                     std::make_move_iterator(I.destroyQueue.end()));
        I.destroyQueue.clear();
        queue.swap(I.destroyQueue);
        if (!any) return;
    }
}

void Engine::Step(float realDeltaSeconds) {
    auto& I = *internals_;
    // A negative, zero, infinite or NaN step becomes 0: the frame still runs all its phases, but
    // the clocks stand still.
    I.frameRealStep = (std::isfinite(realDeltaSeconds) && realDeltaSeconds > 0) ? realDeltaSeconds : 0.0;
    for (FramePhase phase : kFrameOrder) RunPhase(phase);
}

void Engine::RunPhase(FramePhase phase) {
    auto& I = *internals_;
    auto& t = Time::state_;
    switch (phase) {
        case FramePhase::Time: {
            const double real = I.frameRealStep;
            t.frameCount++;
            t.realtime += real;
            double clamped = std::min(real, static_cast<double>(t.maximumDeltaTime));
            t.unscaledDeltaTime = clamped;
            t.unscaledTime += clamped;
            t.deltaTime = clamped * t.timeScale;
            t.time += t.deltaTime;
            Clock::OnFrameTime(t.realtime);
            break;
        }
        case FramePhase::Input: ForHook(EngineHook::Input, [](EngineModule& m) { m.OnInput(); }); break;
        case FramePhase::FixedSteps: {
            // Catches the fixed clock up with game time. Behaviours new since the last frame
            // start first, so their first FixedUpdate is not skipped.
            const double fixedStep = t.fixedDeltaTime;
            bool first = true;
            while (t.fixedTime + fixedStep <= t.time + 1e-9) {
                if (first) EngineAccess::RunStarts(I);
                first = false;
                t.fixedTime += fixedStep;
                t.inFixedStep = true;
                RunPass(I.lists[kFixedList], "FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
                ForHook(EngineHook::FixedStep, [&](EngineModule& m) { m.OnFixedStep(static_cast<float>(fixedStep)); });
                t.inFixedStep = false;
            }
            break;
        }
        case FramePhase::Start: EngineAccess::RunStarts(I); break;
        case FramePhase::Update: RunPass(I.lists[kUpdateList], "Update", [](Behaviour* b) { b->Update(); }); break;
        case FramePhase::SceneOperations: EngineAccess::ProcessSceneOperations(); break;
        case FramePhase::AfterUpdate: ForHook(EngineHook::AfterUpdate, [](EngineModule& m) { m.OnAfterUpdate(); }); break;
        case FramePhase::Animate: ForHook(EngineHook::Animate, [](EngineModule& m) { m.OnAnimate(); }); break;
        case FramePhase::LateUpdate:
            RunPass(I.lists[kLateList], "LateUpdate", [](Behaviour* b) { b->LateUpdate(); });
            break;
        case FramePhase::Render: ForHook(EngineHook::Render, [](EngineModule& m) { m.OnRender(); }); break;
        case FramePhase::EndOfFrame: ForHook(EngineHook::EndOfFrame, [](EngineModule& m) { m.OnEndOfFrame(); }); break;
        case FramePhase::Destruction:
            EngineAccess::ProcessDestroyQueue(I);
            EngineAccess::CompactCallbackLists(I);
            for (Scene* s : I.loaded) s->roots_.Compact();
            if (I.dontDestroy) I.dontDestroy->roots_.Compact();
            break;
        case FramePhase::FrameEnd: ForHook(EngineHook::FrameEnd, [](EngineModule& m) { m.OnFrameEnd(); }); break;
    }
}

namespace {
// The behaviours are listed before any call, since handlers may add components and objects
// (a pause popup) or destroy them; each is checked again right before its call.
template <class F>
void ForAwakeBehavioursOnActiveObjects(F&& f) {
    // Handles, so that an entry destroyed by an earlier handler reads back as null.
    std::vector<Ref<Behaviour>> targets;
    for (GameObject* root : AllRootObjects()) {
        root->VisitTree(
            [&](const GameObject& go) {
                for (auto& c : go.components())
                    if (auto* b = EngineAccess::AsBehaviour(c.get())) targets.emplace_back(b);
                return true;
            },
            false);
    }
    for (auto& ref : targets)
        if (Behaviour* b = ref.Get(); b && b->gameObject()->activeInHierarchy() && EngineAccess::Awoken(b)) f(b);
}
}  // namespace

void Engine::SendApplicationPause(bool paused) {
    ForAwakeBehavioursOnActiveObjects(
        [&](Behaviour* b) { EngineAccess::Call(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); }); });
    ForHook(EngineHook::ApplicationPause, [&](EngineModule& m) { m.OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
    // Set before any handler runs, so a handler that reads isFocused sees the new value.
    Application::state_.isFocused = focused;
    ForAwakeBehavioursOnActiveObjects(
        [&](Behaviour* b) { EngineAccess::Call(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(focused); }); });
    ForHook(EngineHook::ApplicationFocus, [&](EngineModule& m) { m.OnApplicationFocus(focused); });
}

void Engine::SendApplicationQuit() {
    ForAwakeBehavioursOnActiveObjects(
        [&](Behaviour* b) { EngineAccess::Call(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); }); });
    // Modules after the game, so what the game stores on quit is saved with them.
    ForHook(EngineHook::ApplicationQuit, [](EngineModule& m) { m.OnApplicationQuit(); });
}

// ---- life cycle ----

void EngineAccess::BeginConstruction() { I().constructionDepth++; }

void EngineAccess::EndConstruction() {
    auto& in = I();
    // Builds can nest, and only the outermost end wakes the components: a drop from 2 to 1 returns
    // here.
    if (--in.constructionDepth > 0) return;
    // Moved out because an Awake below may build more objects, which add to in.constructed.
    auto list = std::move(in.constructed);
    in.constructed.clear();
    // Cleared for the whole batch before the first Awake, since PropagateActivation skips
    // components still in construction and an Awake may activate another object of the batch.
    for (auto& r : list)
        if (Component* c = r.Get()) c->inConstruction_ = false;
    for (auto& r : list) {
        Component* c = r.Get();
        if (!c || c->awoken_ || c->destroying_) continue;
        // Components on inactive objects stay asleep until PropagateActivation first switches
        // their object on.
        if (c->gameObject_->activeInHierarchy_) AwakeAndEnable(c);
    }
    // Keep the buffer for the next build.
    list.clear();
    // Skipped when new entries have arrived, because the swap would move them into the local list
    // and lose them.
    if (in.constructed.empty()) in.constructed.swap(list);
}

void EngineAccess::AwakeAndEnable(Component* c) {
    if (c->awoken_ || c->destroying_) return;
    // Set before the call, so an Awake that switches its own object off and on does not run a
    // second time.
    c->awoken_ = true;
    auto* b = AsBehaviour(c);
    if (!b) return;
    Ref<Behaviour> self(b);  // Awake may destroy the behaviour or its object at once
    Call(b, "Awake", [b] { b->Awake(); });
    if (!self) return;
    // Read after Awake, which may have disabled the behaviour or deactivated its object.
    if (b->enabled_ && b->gameObject_->activeInHierarchy_ && !b->destroying_) EnableBehaviour(b);
}

void EngineAccess::AppendToLists(Engine::Internals& in, Behaviour* b) {
    for (size_t k = 0; k < 3; ++k) {
        if (!(b->callbacks_ & (1u << k))) continue;
        b->listSlot_[k] = static_cast<int>(in.lists[k].items.size());
        in.lists[k].items.push_back(b);
    }
}

void EngineAccess::DropFromLists(Engine::Internals& in, Behaviour* b) {
    for (size_t k = 0; k < 3; ++k) {
        int slot = b->listSlot_[k];
        auto& items = in.lists[k].items;
        if (slot >= 0 && static_cast<size_t>(slot) < items.size() && items[static_cast<size_t>(slot)] == b) {
            items[static_cast<size_t>(slot)] = nullptr;
            in.lists[k].holes++;
        }
        b->listSlot_[k] = -1;
    }
}

namespace {

// A walk of this many objects or more keeps a plan of its subtree for the next one.
constexpr size_t kPlanMinObjects = 2;

// Lists one object for the calls of an activation walk, with its behaviours: callbacks may add
// or remove components, so they are listed before any call. Other components have no calls and
// wake here. The Transform comes first and is awake from the start, so it is left out.
inline void ListComponent(EngineAccess::Internals& in, Component* c, ObjectId id, bool active) {
    if (Behaviour* b = EngineAccess::AsBehaviour(c))
        in.behaviourScratch.PushReserved(Listed<Behaviour>(b, id));
    else if (active && !EngineAccess::Awoken(c))
        EngineAccess::WakePlainComponent(c);
}

// Lists the subtree whose activeInHierarchy changes and sets the new value on each, so every
// callback afterwards sees the final state.
void CollectBecoming(GameObject* go, bool active, EngineAccess::Internals& in) {
    EngineAccess::SetActiveInHierarchy(go, active);
    const auto& comps = EngineAccess::Components(go);
    in.behaviourScratch.Reserve(comps.size());
    for (size_t k = 1; k < comps.size(); ++k) ListComponent(in, comps[k].get(), comps[k]->Id(), active);
    in.activationScratch.Push({Listed<GameObject>(go), in.behaviourScratch.size()});
    for (Transform* child : go->transform()->children()) {
        GameObject* c = child->gameObject();
        if (active ? (c->activeSelf() && !c->activeInHierarchy()) : c->activeInHierarchy()) CollectBecoming(c, active, in);
    }
}

// The same from a plan whose shape still holds: the same objects in the same order, chosen by
// the same flags; the walk's calls read the plan's behaviours in place.
void CollectFromPlan(const ActivationPlan& plan, bool active, EngineAccess::Internals& in) {
    const auto& nodes = plan.nodes;
    const size_t count = nodes.size();
    in.visitedScratch.Reserve(count);
    for (size_t i = 0; i < count;) {
        GameObject* n = nodes[i].go.ptr;
        if (i > 0 && !(active ? (n->activeSelf() && !n->activeInHierarchy()) : n->activeInHierarchy())) {
            i = nodes[i].subtreeEnd;
            continue;
        }
        EngineAccess::SetActiveInHierarchy(n, active);
        in.visitedScratch.PushReserved(static_cast<uint32_t>(i));
        ++i;
    }
    if (!active || !plan.hasPlain) return;
    for (const ActivationPlan::Plain& p : plan.plain)
        if (nodes[p.node].go.ptr->activeInHierarchy() && !EngineAccess::Awoken(p.component.ptr))
            EngineAccess::WakePlainComponent(p.component.ptr);
}

void PlanSubtree(GameObject* go, ActivationPlan& plan) {
    const auto index = static_cast<uint32_t>(plan.nodes.size());
    plan.nodes.push_back({Listed<GameObject>(go), 0, static_cast<uint32_t>(plan.behaviours.size())});
    const auto& comps = EngineAccess::Components(go);
    for (size_t k = 1; k < comps.size(); ++k) {
        Component* c = comps[k].get();
        if (Behaviour* b = EngineAccess::AsBehaviour(c))
            plan.behaviours.emplace_back(b);
        else
            plan.plain.push_back({index, Listed<Component>(c)});
    }
    for (Transform* child : go->transform()->children()) PlanSubtree(child->gameObject(), plan);
    plan.nodes[index].subtreeEnd = static_cast<uint32_t>(plan.nodes.size());
}

}  // namespace

void EngineAccess::BuildActivationPlan(GameObject* go) {
    if (!go->plan_) go->plan_ = std::make_unique<ActivationPlan>();
    if (go->plan_->walking > 0) return;  // an outer walk still reads it; it stays stale meanwhile
    ActivationPlan& plan = *go->plan_;
    plan.nodes.clear();
    plan.behaviours.clear();
    plan.plain.clear();
    PlanSubtree(go, plan);
    plan.hasPlain = !plan.plain.empty();
    plan.version = go->transform_->subtreeVersion_;
}

void GameObject::PrepareActivation() {
    if (destroying_ || static_cast<size_t>(transform_->childCount()) + 1 < kPlanMinObjects) return;
    if (plan_ && plan_->version == transform_->subtreeVersion_) return;
    EngineAccess::BuildActivationPlan(this);
}

namespace {

// The calls of an activation walk, one version each way, over the listed objects: each with its
// behaviours, a callback's changes checked before every call. A pool spawns and recycles whole
// figures through here: while no callback destroys anything, nothing needs a liveness look-up.
template <bool desired, class Objects>
void CallListed(Engine& engine, EngineAccess::Internals& in, const Objects& objects) {
    const uint64_t listedAt = detail::ObjectSlots::releases;
    const size_t count = objects.Count();
    for (size_t i = 0; i < count; ++i) {
        const Listed<GameObject>& go = objects.Object(i);
        GameObject* n = go.ptr;
        const auto [begin, end] = objects.Behaviours(i);
        for (size_t j = begin; j < end; ++j) {
            const bool clean = EngineAccess::NoneDestroyedSince(listedAt);
            // Destroyed or flipped back meanwhile: nothing more for it.
            if ((!clean && !go) || n->activeInHierarchy() != desired) break;
            const Listed<Behaviour>& listed = objects.BehaviourAt(j);
            if (!clean && !listed) continue;
            if constexpr (desired)
                EngineAccess::WakeOrEnable(in, listed.ptr);
            else
                EngineAccess::DisableAndStop(engine, in, listed.ptr, listed, listedAt);
        }
    }
}

// What a walk without a plan listed in the scratch stacks.
struct ScratchObjects {
    EngineAccess::Internals& in;
    size_t objectsBegin, behavioursBegin;
    size_t Count() const { return in.activationScratch.size() - objectsBegin; }
    const Listed<GameObject>& Object(size_t i) const { return in.activationScratch[objectsBegin + i].go; }
    std::pair<size_t, size_t> Behaviours(size_t i) const {
        return {i == 0 ? behavioursBegin : in.activationScratch[objectsBegin + i - 1].behavioursEnd,
                in.activationScratch[objectsBegin + i].behavioursEnd};
    }
    const Listed<engine::Behaviour>& BehaviourAt(size_t j) const { return in.behaviourScratch[j]; }
};

// The plan's nodes a walk visited.
struct PlannedObjects {
    EngineAccess::Internals& in;
    const ActivationPlan& plan;
    size_t visitedBegin;
    size_t Count() const { return in.visitedScratch.size() - visitedBegin; }
    const Listed<GameObject>& Object(size_t i) const { return plan.nodes[in.visitedScratch[visitedBegin + i]].go; }
    std::pair<size_t, size_t> Behaviours(size_t i) const {
        const uint32_t k = in.visitedScratch[visitedBegin + i];
        return {plan.nodes[k].behavioursBegin,
                k + 1 < plan.nodes.size() ? plan.nodes[k + 1].behavioursBegin : plan.behaviours.size()};
    }
    const Listed<engine::Behaviour>& BehaviourAt(size_t j) const { return plan.behaviours[j]; }
};

}  // namespace

void EngineAccess::PropagateActivation(GameObject* go) {
    GameObject* parent = go->ParentObject();
    bool desired = go->activeSelf_ && (!parent || parent->activeInHierarchy_) && !go->destroying_;
    if (desired == go->activeInHierarchy_) return;
    Engine& engine = Engine::Current();
    auto& in = engine.internals();
    // Flags first, for the whole subtree; then the calls, parent before children, skipping what
    // a callback has flipped back meanwhile.
    ActivationPlan* plan = go->plan_.get();
    if (plan && plan->version == go->transform_->subtreeVersion_) {
        ScratchMark visitedMark(in.visitedScratch);
        ++plan->walking;
        ++in.planWalks;
        CollectFromPlan(*plan, desired, in);
        const PlannedObjects objects{in, *plan, visitedMark.base};
        if (desired)
            CallListed<true>(engine, in, objects);
        else
            CallListed<false>(engine, in, objects);
        --plan->walking;
        if (--in.planWalks == 0 && !in.retiredPlans.empty()) in.retiredPlans.clear();
        return;
    }
    ScratchMark objectsMark(in.activationScratch);
    ScratchMark behavioursMark(in.behaviourScratch);
    CollectBecoming(go, desired, in);
    const uint64_t listedAt = detail::ObjectSlots::releases;
    const ScratchObjects objects{in, objectsMark.base, behavioursMark.base};
    if (desired)
        CallListed<true>(engine, in, objects);
    else
        CallListed<false>(engine, in, objects);
    if (objects.Count() >= kPlanMinObjects && (NoneDestroyedSince(listedAt) || objects.Object(0)) && !go->destroying_)
        BuildActivationPlan(go);
}

void EngineAccess::DetachFromParentOrScene(GameObject* go) {
    Transform* t = go->transform_;
    if (t->parent_) {
        t->parent_->children_.Remove(t);
        TouchSubtree(t->parent_);
        t->parent_ = nullptr;
    } else if (go->scene_) {
        go->scene_->roots_.Remove(go);
    }
}

void EngineAccess::SetSceneRecursive(GameObject* go, Scene* scene) {
    go->scene_ = scene;
    for (Transform* c : go->transform_->children_.Items()) SetSceneRecursive(c->gameObject(), scene);
}

Scene* EngineAccess::TargetSceneForNewObject() {
    auto& in = I();
    // A scene under construction takes new objects before the active scene does.
    if (in.building) return in.building;
    if (in.active && in.active->loaded_) return in.active;
    // Objects made before any scene was loaded get a scene of their own, as the editor's
    // untitled scene.
    auto scene = std::make_unique<Scene>();
    scene->name_ = "Untitled";
    scene->handle_ = in.nextSceneHandle++;
    scene->loaded_ = true;
    Scene* raw = scene.get();
    // allScenes owns the scene; loaded and the returned pointer merely refer to it.
    in.allScenes.push_back(std::move(scene));
    in.loaded.push_back(raw);
    SetActiveSceneInternal(raw);
    return raw;
}

Scene* EngineAccess::DontDestroyScene() {
    auto& in = I();
    // Made on first request and kept out of in.loaded, which is why shutdown and the Destruction
    // phase handle it separately.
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
void CollectSubtree(GameObject* go, ScratchStack<Listed<GameObject>>& out) {
    out.Push(Listed<GameObject>(go));
    for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

void EngineAccess::DestroyRoots(Scene* scene) {
    // By handle: a root's OnDestroy may destroy another root at once.
    const auto& items = scene->roots_.Items();
    std::vector<Ref<GameObject>> roots(items.begin(), items.end());
    for (auto& r : roots)
        if (GameObject* go = r.Get()) DestroyGameObjectNow(go);
}

void EngineAccess::FreeObject(GameObject* n) {
    auto& in = I();
    DetachFromParentOrScene(n);
    // Nothing should hang here any more; whatever does is put at the scene's root.
    if (!n->transform_->children_.Empty()) {
        auto orphans = n->transform_->children_.Items();
        n->transform_->children_.Clear();
        for (Transform* t : orphans) {
            t->parent_ = nullptr;
            if (n->scene_) n->scene_->roots_.Add(t->gameObject());
        }
    }
    Engine& engine = Engine::Current();
    for (auto& c : n->components_) {
        c->destroying_ = true;
        // Something already killed is not reported to the modules a second time.
        if (c->IsAlive()) engine.NotifyObjectDestroyed(*c);
        c->Kill();
    }
    if (n->IsAlive()) engine.NotifyObjectDestroyed(*n);
    n->Kill();
    size_t idx = n->storeIndex_;
    if (idx >= in.objects.size() || in.objects[idx].get() != n) return;
    // The last object fills the gap, so removal does not shift the rest: freeing index 1 of four
    // moves the object at 3 to 1 and updates its storeIndex_. The doomed object is held aside so
    // that it is destroyed once the store is consistent again.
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
    auto& in = I();
    Ref<GameObject> root(go);
    // Deactivate first (OnDisable, coroutines stop), then OnDestroy for whatever woke up.
    go->destroying_ = true;  // also keeps PropagateActivation from switching it back on
    if (go->activeInHierarchy_) PropagateActivation(go);
    if (!root) return;  // a callback destroyed its parent, and this with it

    // The tree as it stands after the OnDisable calls goes down whole, wherever its parts are
    // moved by the OnDestroy calls.
    ScratchMark doomedMark(in.refScratch);
    CollectSubtree(go, in.refScratch);
    const size_t begin = doomedMark.base, end = in.refScratch.size();
    for (size_t i = begin; i < end; ++i) in.refScratch[i].ptr->destroying_ = true;
    for (size_t i = begin; i < end; ++i) {
        GameObject* n = in.refScratch[i].Get();
        if (!n) continue;
        ScratchMark behavioursMark(in.behaviourScratch);
        for (auto& c : n->components_)
            if (Behaviour* b = AsBehaviour(c.get())) in.behaviourScratch.Push(Listed<Behaviour>(b));
        const size_t end = in.behaviourScratch.size();
        for (size_t j = behavioursMark.base; j < end; ++j) {
            Behaviour* b = in.behaviourScratch[j].Get();
            if (!b) continue;
            StopBehaviour(b);
            if (in.behaviourScratch[j] && b->awoken_ && !b->destroyCalled_) {
                b->destroyCalled_ = true;
                Call(b, "OnDestroy", [b] { b->OnDestroy(); });
            }
        }
    }
    // Objects moved under the dying ones meanwhile get their own calls before they go.
    for (bool found = true; found;) {
        found = false;
        for (size_t i = begin; i < end; ++i) {
            GameObject* n = in.refScratch[i].Get();
            if (!n) continue;
            ScratchMark childMark(in.refScratch);
            for (Transform* t : n->transform_->children_.Items())
                if (!t->gameObject()->destroying_) in.refScratch.Push(Listed<GameObject>(t->gameObject()));
            const size_t childEnd = in.refScratch.size();
            for (size_t k = childMark.base; k < childEnd; ++k)
                if (GameObject* child = in.refScratch[k].Get()) {
                    DestroyGameObjectNow(child);
                    found = true;
                }
        }
    }
    for (size_t i = end; i-- > begin;)
        if (GameObject* n = in.refScratch[i].Get()) FreeObject(n);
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
    if (auto* b = AsBehaviour(c)) {
        if (b->enabledActive_) DisableBehaviour(b);
        if (!self) return;
        StopBehaviour(b);
        if (!self) return;
        if (b->awoken_ && !b->destroyCalled_) {
            b->destroyCalled_ = true;
            Call(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
        if (!self) return;  // its OnDestroy took the whole object down
    }
    Engine::Current().NotifyObjectDestroyed(*c);
    c->Kill();
    TouchSubtree(go->transform_);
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
