// Callbacks that create, destroy, move or switch objects while the engine is in the middle of
// something: an activation, a destruction, a notification, a scene change, the final teardown.
// Several of these would crash under AddressSanitizer if the engine kept a raw pointer across
// a callback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Paths.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

// A recorder whose callbacks can also run a test's code. The code is copied before it runs,
// since it may destroy the behaviour (and with it the stored function) while running.
struct Hook : Recorder {
    using Fn = std::function<void(Hook&)>;
    Hook(Journal* j, std::string name, Fn awake = {}) : Recorder(j, std::move(name)), onAwake(std::move(awake)) {}
    Fn onAwake, onEnable, onDisable, onDestroy, onPause;

    static void Run(const Fn& fn, Hook& self) {
        if (!fn) return;
        Fn copy = fn;
        copy(self);
    }
    void Awake() override {
        Recorder::Awake();
        Run(onAwake, *this);
    }
    void OnEnable() override {
        Recorder::OnEnable();
        Run(onEnable, *this);
    }
    void OnDisable() override {
        Recorder::OnDisable();
        Run(onDisable, *this);
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        Run(onDestroy, *this);
    }
    void OnApplicationPause(bool) override { Run(onPause, *this); }
};

class Reentrancy : public EngineTest {
protected:
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(journal.lines.begin(), journal.lines.end(), line));
    }
};

// ---- immediate destruction from inside life-cycle calls ----

// A behaviour that destroys itself or its object at once from Awake, OnEnable or OnDisable:
// nothing of it may be touched after the call returns.
enum class SelfDestroyPath { ObjectInAwakeOnAdd, ComponentInAwakeOnAdd, ObjectInOnEnable, ObjectInOnDisable };

class ImmediateSelfDestruction : public Reentrancy, public ::testing::WithParamInterface<SelfDestroyPath> {};

TEST_P(ImmediateSelfDestruction, LeavesNothingDanglingBehind) {
    GameObject* go = GameObject::Create("doomed");
    Ref<GameObject> goRef(go);
    Ref<Hook> hookRef;
    // AddComponent's result may already be gone here, so the handle is taken inside Awake.
    auto destroyObject = [&](Hook& h) {
        hookRef = &h;
        Object::DestroyImmediate(h.gameObject());
    };
    switch (GetParam()) {
        case SelfDestroyPath::ObjectInAwakeOnAdd:
            go->AddComponent<Hook>(&journal, "h", destroyObject);
            break;
        case SelfDestroyPath::ComponentInAwakeOnAdd:
            go->AddComponent<Hook>(&journal, "h", [&](Hook& h) {
                hookRef = &h;
                Object::DestroyImmediate(&h);
            });
            break;
        case SelfDestroyPath::ObjectInOnEnable: {
            go->SetActive(false);
            Hook* h = go->AddComponent<Hook>(&journal, "h");
            hookRef = h;
            go->SetActive(true);
            go->SetActive(false);
            h->onEnable = destroyObject;
            go->SetActive(true);
            break;
        }
        case SelfDestroyPath::ObjectInOnDisable: {
            Hook* h = go->AddComponent<Hook>(&journal, "h");
            hookRef = h;
            h->onDisable = destroyObject;
            go->SetActive(false);
            break;
        }
    }
    EXPECT_FALSE(hookRef);
    if (GetParam() != SelfDestroyPath::ComponentInAwakeOnAdd) {
        EXPECT_FALSE(goRef);
    }
    Run(2);
    EXPECT_EQ(Count("h.Update"), 0);
}

INSTANTIATE_TEST_SUITE_P(Reentrancy, ImmediateSelfDestruction,
                         ::testing::Values(SelfDestroyPath::ObjectInAwakeOnAdd, SelfDestroyPath::ComponentInAwakeOnAdd,
                                           SelfDestroyPath::ObjectInOnEnable, SelfDestroyPath::ObjectInOnDisable),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SelfDestroyPath::ObjectInAwakeOnAdd: return "ObjectInAwakeOnAdd";
                                 case SelfDestroyPath::ComponentInAwakeOnAdd: return "ComponentInAwakeOnAdd";
                                 case SelfDestroyPath::ObjectInOnEnable: return "ObjectInOnEnable";
                                 case SelfDestroyPath::ObjectInOnDisable: return "ObjectInOnDisable";
                             }
                             return "Unknown";
                         });

// The OnDisable calls of a dying parent may free a child before the parent's teardown reaches it.
TEST_F(Reentrancy, OnDisableMayDestroyAChildImmediatelyWhileTheParentIsDestroyed) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    Ref<GameObject> parentRef(parent), childRef(child);
    parent->AddComponent<Hook>(&journal, "p")->onDisable = [child](Hook&) { Object::DestroyImmediate(child); };
    Object::Destroy(parent);
    Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
}

// A component whose OnDestroy takes its whole object down gets that OnDestroy once.
TEST_F(Reentrancy, AComponentWhoseOnDestroyRemovesItsObjectIsDestroyedOnce) {
    GameObject* go = GameObject::Create("holder");
    Ref<GameObject> goRef(go);
    Hook* h = go->AddComponent<Hook>(&journal, "h");
    h->onDestroy = [](Hook& self) { Object::DestroyImmediate(self.gameObject()); };
    Object::Destroy(h);
    Step();
    EXPECT_FALSE(goRef);
    EXPECT_EQ(Count("h.OnDestroy"), 1);
}

// Removing an earlier component during an activation must not make the activation skip one.
TEST_F(Reentrancy, RemovingAnEarlierComponentDuringActivationWakesAllTheOthers) {
    GameObject* go = GameObject::Create("go");
    go->SetActive(false);
    Hook* a = go->AddComponent<Hook>(&journal, "a");
    Hook* b = go->AddComponent<Hook>(&journal, "b");
    go->AddComponent<Hook>(&journal, "c");
    b->onAwake = [a](Hook&) { Object::DestroyImmediate(a); };
    go->SetActive(true);
    Step();
    EXPECT_EQ(Count("c.Awake"), 1);
    EXPECT_EQ(Count("c.Start"), 1);
    EXPECT_EQ(Count("c.Update"), 1);
}

// A child moved out in its parent's OnDestroy either goes with the parent or stays an ordinary
// object that can be switched and destroyed; it must never be left half-destroyed.
TEST_F(Reentrancy, AChildMovedOutInItsParentsOnDestroyIsAnOrdinaryObjectAfterwards) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    Ref<GameObject> childRef(child);
    parent->AddComponent<Hook>(&journal, "p")->onDestroy = [child](Hook&) { child->transform()->SetParent(nullptr); };
    Object::Destroy(parent);
    Step();
    if (childRef) {
        child->SetActive(false);
        child->SetActive(true);
        EXPECT_TRUE(child->activeInHierarchy()) << "a surviving child must be usable";
        Object::Destroy(child);
        Step();
        EXPECT_FALSE(childRef) << "a surviving child must be destroyable";
    }
    if (childRef) {
        // Hang it under a live object and destroy that, so that the fixture's teardown ends.
        GameObject* holder = GameObject::Create("holder");
        child->transform()->SetParent(holder->transform());
        Object::DestroyImmediate(holder);
    }
}

// An object moved under a dying parent in OnDestroy is not freed without its own OnDestroy.
TEST_F(Reentrancy, AnObjectMovedUnderADyingParentStillGetsItsOnDestroy) {
    GameObject* crate = GameObject::Create("crate");
    GameObject* loot = GameObject::Create("loot");
    loot->AddComponent<Recorder>(&journal, "loot");
    Ref<GameObject> lootRef(loot);
    crate->AddComponent<Hook>(&journal, "crate")->onDestroy = [loot](Hook& self) {
        loot->transform()->SetParent(self.transform());
    };
    Object::Destroy(crate);
    Step();
    EXPECT_TRUE(lootRef || Count("loot.OnDestroy") == 1) << "loot was freed after only its OnDisable";
}

// Application notifications while their handlers add components or sibling objects.
enum class PauseChange { AddsAComponent, AddsASibling };

class PauseNotification : public Reentrancy, public ::testing::WithParamInterface<PauseChange> {};

TEST_P(PauseNotification, HandlersMayAddComponentsAndObjects) {
    GameObject* canvas = GameObject::Create("canvas");
    GameObject* panel = GameObject::Create("panel", canvas->transform());
    GameObject::Create("footer", canvas->transform());
    Hook* h = panel->AddComponent<Hook>(&journal, "panel");
    panel->AddComponent<Recorder>(nullptr, "label");
    int calls = 0;
    h->onPause = [&, canvas](Hook& self) {
        ++calls;
        if (GetParam() == PauseChange::AddsAComponent)
            for (int i = 0; i < 4; ++i) self.gameObject()->AddComponent<Recorder>(nullptr, "extra");
        else
            for (int i = 0; i < 4; ++i) GameObject::Create("popup", canvas->transform());
    };
    engine().SendApplicationPause(true);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Reentrancy, PauseNotification,
                         ::testing::Values(PauseChange::AddsAComponent, PauseChange::AddsASibling),
                         [](const auto& info) {
                             return info.param == PauseChange::AddsAComponent ? "AddsAComponent" : "AddsASibling";
                         });

// ---- scenes ----

// An object made in an OnDestroy while the active scene unloads must land in a loaded scene,
// where searches find it, not in the one going away.
TEST_F(Reentrancy, AnObjectSpawnedInOnDestroyDuringASceneChangeIsNotOrphaned) {
    Ref<GameObject> debris;
    SceneManager::RegisterScene("A", [&](Scene&) {
        GameObject::Create("enemy")->AddComponent<Hook>(&journal, "enemy")->onDestroy = [&](Hook&) {
            debris = GameObject::Create("debris");
            debris->AddComponent<Recorder>(&journal, "debris");
        };
    });
    SceneManager::RegisterScene("B", [](Scene&) { GameObject::Create("b-root"); });
    SceneManager::LoadSceneImmediate("A");
    SceneManager::LoadSceneAsync("B");
    Run(3);
    ASSERT_EQ(Count("enemy.OnDestroy"), 1);
    EXPECT_TRUE(!debris || (debris->scene()->isLoaded() && GameObject::Find("debris") == debris.Get()))
        << "debris is alive in unloaded scene '" << (debris ? debris->scene()->name() : "") << "' and has run "
        << Count("debris.Update") << " updates";
}

// A root whose OnDestroy destroys a later root at once while their scene unloads.
TEST_F(Reentrancy, ARootMayDestroyAnotherRootImmediatelyWhileItsSceneUnloads) {
    SceneManager::RegisterScene("A", [&](Scene&) {
        GameObject* first = GameObject::Create("first");
        GameObject* second = GameObject::Create("second");
        first->AddComponent<Hook>(&journal, "first")->onDestroy = [second](Hook&) {
            Object::DestroyImmediate(second);
        };
    });
    SceneManager::RegisterScene("B", [](Scene&) { GameObject::Create("b-root"); });
    SceneManager::LoadSceneImmediate("A");
    SceneManager::LoadSceneAsync("B");
    Run(2);
    EXPECT_EQ(Count("first.OnDestroy"), 1);
    EXPECT_EQ(GameObject::Find("second"), nullptr);
}

// Callbacks of the unload phase of a Single load may register more scenes.
TEST_F(Reentrancy, ScenesRegisteredWhileASingleLoadUnloadsDoNotBreakTheLoad) {
    SceneManager::RegisterScene("A", [](Scene&) { GameObject::Create("a-root"); });
    SceneManager::RegisterScene("B", [](Scene&) { GameObject::Create("b-root"); });
    SceneManager::LoadSceneImmediate("A");
    SceneManager::sceneUnloaded += Delegate<Scene&>::From([](Scene&) {
        for (int i = 0; i < 16; ++i) SceneManager::RegisterScene("level" + std::to_string(i), [](Scene&) {});
    });
    SceneManager::LoadSceneImmediate("B");
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B");
    EXPECT_NE(GameObject::Find("b-root"), nullptr);
}

// ---- teardown ----

// Runs `scenario` on a fresh engine in a child process and expects the engine's teardown to
// finish; a teardown that spins is stopped by the alarm and fails the test.
void ExpectTeardownEnds(const std::function<void(Engine&)>& scenario) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(5);
            {
                TempDir dir("grimfield-review");
                Paths::SetDataDirectory(dir.path());
                {
                    Engine e;
                    scenario(e);
                }
                Paths::ResetDataDirectory();
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// An OnDestroy that spawns a replacement (a respawning pickup) must not keep the game from
// quitting.
struct Respawner : Behaviour {
    void OnDestroy() override { GameObject::Create("pickup")->AddComponent<Respawner>(); }
};

TEST(Teardown, QuittingEndsEvenWhenOnDestroyRespawns) {
    ExpectTeardownEnds([](Engine& e) {
        GameObject::Create("pickup")->AddComponent<Respawner>();
        e.Step(1.0f / 60);
    });
}

// Nor may a child moved out in its parent's OnDestroy.
TEST(Teardown, QuittingEndsAfterAChildWasMovedOutInItsParentsOnDestroy) {
    ExpectTeardownEnds([](Engine& e) {
        GameObject* parent = GameObject::Create("parent");
        GameObject* child = GameObject::Create("child", parent->transform());
        parent->AddComponent<Hook>(nullptr, "p")->onDestroy = [child](Hook&) { child->transform()->SetParent(nullptr); };
        Object::Destroy(parent);
        e.Step(1.0f / 60);
    });
}

}  // namespace
}  // namespace engine::test
