// Switching a subtree on and off: the engine keeps a plan of a subtree after its first walk;
// whatever happened to the subtree since, a walk makes the calls a fresh walk would make.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

// Records its calls and can run a test's code from OnEnable.
struct Probe : Recorder {
    using Recorder::Recorder;
    std::function<void()> onEnable;
    void OnEnable() override {
        Recorder::OnEnable();
        if (onEnable) {
            auto fn = onEnable;  // it may destroy this behaviour
            fn();
        }
    }
};

class Activation : public EngineTest {
protected:
    // root(r, r2) -> a(a) -> a1(a1); b(b, switched off) -> b1(b1); c(c, c2 disabled)
    GameObject* Build() {
        GameObject* root = GameObject::Create("root");
        root->AddComponent<Probe>(&journal, "r");
        root->AddComponent<Probe>(&journal, "r2");
        GameObject* a = Child(root, "a");
        Child(a, "a1");
        GameObject* b = Child(root, "b");
        Child(b, "b1");
        b->SetActive(false);
        GameObject* c = Child(root, "c");
        c->AddComponent<Probe>(&journal, "c2")->SetEnabled(false);
        return root;
    }
    GameObject* Child(GameObject* parent, const std::string& name) {
        GameObject* go = GameObject::Create(name, parent->transform());
        go->AddComponent<Probe>(&journal, name);
        return go;
    }
    static GameObject* Named(GameObject* root, const std::string& name) {
        GameObject* found = nullptr;
        root->VisitTree([&](const GameObject& g) {
            if (g.name() == name) found = const_cast<GameObject*>(&g);
            return !found;
        });
        return found;
    }
    // What a walk must call: depth first, parents before children, components in order,
    // skipping switched-off objects and disabled behaviours.
    static void Expected(const GameObject* go, const char* call, std::vector<std::string>& out) {
        for (auto& c : go->components())
            if (auto* p = dynamic_cast<Probe*>(c.get()); p && p->enabled()) out.push_back(p->id + "." + call);
        for (Transform* t : go->transform()->children())
            if (t->gameObject()->activeSelf()) Expected(t->gameObject(), call, out);
    }
    // Switches the root off and on and checks both walks.
    void Toggle(GameObject* root, const std::string& what) {
        std::vector<std::string> off, on;
        Expected(root, "OnDisable", off);
        Expected(root, "OnEnable", on);
        journal.Clear();
        root->SetActive(false);
        EXPECT_EQ(journal.lines, off) << what;
        journal.Clear();
        root->SetActive(true);
        EXPECT_EQ(journal.lines, on) << what;
    }
};

TEST_F(Activation, AKeptPlanFollowsEveryChangeOfTheSubtree) {
    GameObject* root = Build();
    struct Case {
        const char* what;
        std::function<void(GameObject*)> edit;
    };
    const Case cases[] = {
        {"unchanged", [](GameObject*) {}},
        {"a child added deep down", [this](GameObject* r) { Child(Named(r, "a1"), "a2"); }},
        {"a child moved to another parent", [](GameObject* r) { Named(r, "b1")->transform()->SetParent(Named(r, "a")->transform()); }},
        {"siblings reordered", [](GameObject* r) { Named(r, "c")->transform()->SetAsFirstSibling(); }},
        {"a component added", [this](GameObject* r) { Named(r, "a")->AddComponent<Probe>(&journal, "a+"); }},
        {"a component destroyed", [](GameObject* r) { Object::DestroyImmediate(Named(r, "a")->GetComponent<Probe>()); }},
        {"an object destroyed", [](GameObject* r) { Object::DestroyImmediate(Named(r, "a1")); }},
        {"a switched-off child switched on", [](GameObject* r) { Named(r, "b")->SetActive(true); }},
        {"a child switched off", [](GameObject* r) { Named(r, "c")->SetActive(false); }},
        {"a behaviour enabled", [](GameObject* r) { Named(r, "c")->GetComponents<Probe>()[1]->SetEnabled(true); }},
        {"a child moved out of the subtree", [](GameObject* r) { Named(r, "b")->transform()->SetParent(nullptr); }},
        {"an object from elsewhere moved in",
         [this](GameObject* r) {
             GameObject* stray = GameObject::Create("stray");
             stray->AddComponent<Probe>(&journal, "stray");
             stray->transform()->SetParent(Named(r, "a")->transform());
         }},
    };
    for (const Case& c : cases) {
        c.edit(root);
        Toggle(root, c.what);
        Toggle(root, std::string(c.what) + ", again");
    }
}

TEST_F(Activation, CallbacksThatDestroyOrSwitchOffLaterObjectsActAsOnAFreshWalk) {
    // The same scene twice: one is walked without a plan (its shape changed since the last
    // walk), the other with one; both must make the same calls.
    auto scenario = [this](bool planned) {
        GameObject* root = GameObject::Create("root");
        Probe* x = Child(root, "x")->GetComponent<Probe>();
        Child(root, "y");
        GameObject* z = Child(root, "z");
        Child(z, "z1");
        Child(root, "w");
        root->SetActive(false);
        Object::DestroyImmediate(Child(root, "gone"));  // the kept plan no longer fits
        if (planned) {
            root->SetActive(true);
            root->SetActive(false);
        }
        x->onEnable = [root] {
            Object::DestroyImmediate(Named(root, "y"));
            Named(root, "z")->SetActive(false);
        };
        journal.Clear();
        root->SetActive(true);
        return journal.lines;
    };
    const auto fresh = scenario(false);
    EXPECT_THAT(fresh, ::testing::ElementsAre("x.OnEnable", "y.OnDestroy", "w.OnEnable"));
    EXPECT_EQ(scenario(true), fresh);
}

TEST_F(Activation, ACallbackMayReshapeWalkAgainAndDestroyTheSubtreeBeingWalked) {
    GameObject* root = Build();
    root->SetActive(false);
    root->SetActive(true);  // walked: it has a plan
    Ref<GameObject> alive(root);
    int calls = 0;
    Named(root, "a")->GetComponent<Probe>()->onEnable = [&] {
        if (calls++ > 0) return;
        Child(Named(root, "c"), "c1");  // the plan being read no longer fits
        root->SetActive(false);         // walks inside the walk
        root->SetActive(true);
        Object::DestroyImmediate(root);
    };
    root->SetActive(false);
    journal.Clear();
    root->SetActive(true);
    EXPECT_FALSE(alive);
    auto count = [&](const std::string& line) { return std::count(journal.lines.begin(), journal.lines.end(), line); };
    for (const char* id : {"r", "r2", "a", "a1", "c", "c1"}) {
        const std::string s = id;
        EXPECT_EQ(count(s + ".OnEnable"), count(s + ".OnDisable")) << id;
        EXPECT_EQ(count(s + ".OnDestroy"), 1) << id;
    }
    EXPECT_EQ(count("a1.OnEnable"), 1) << "called by the inner walk only";
    Run(2);
}

}  // namespace
}  // namespace engine::test
