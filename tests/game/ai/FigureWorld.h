/*
 * Assembles a ready battle in the fixture's constructor, then lets a test add figures and trade
 * damage through the same event bus the game code uses. A test builds a template with
 * FigureTemplate and hands it to Spawn, which draws the object from ObjectPool, initialises it and
 * files it with the enemies or the allies. Hit posts a damage message, and the listeners
 * registered in the constructor copy what passes on the bus into hits and deaths, where the
 * assertions read it. The pool and the managers must exist before the first Spawn, which the
 * constructor ensures.
 */
#pragma once
// A small battle for the figures' tests: a 60 x 60 m floor with its navigation mesh, the layers,
// a player, the spawn managers, and figure templates (with an animator whose attacks last a known
// time, or flat without one). OnHit and OnDeath posts are recorded.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ai/SpawnManagers.h"
#include "game/ai/ZombieController.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameLayers.h"
#include "game/core/MessageDamage.h"
#include "game/core/ObjectPool.h"
#include "game/player/PlayerController.h"
#include "tests/support/EngineTest.h"

namespace game::test {

// Every attack animation lasts kAttackLength seconds; the fight, run and idle triggers and the
// attack number pick the states as the shipped controllers do.
inline constexpr float kAttackLength = 2.0f;
inline std::shared_ptr<const engine::AnimatorController> TestController() {
    std::string attacks, anyState;
    for (int i = 0; i < 5; ++i) {
        // The length is written out here and has to be kept equal to kAttackLength by hand, since
        // nothing links the two.
        attacks += R"({"name": "Attack)" + std::to_string(i) + R"(", "length": 2.0},)";
        // For i = 2 this yields a transition to Attack2 that needs the Fight trigger set and
        // Attack equal to 2, so the number must be in place when the trigger is acted on.
        anyState += R"({"to": "Attack)" + std::to_string(i) +
                    R"(", "duration": 0, "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Fight"},
                        {"mode": "Equals", "parameter": "Attack", "threshold": )" +
                    std::to_string(i) + "}]},";
    }
    // Each generated fragment ends in a comma, so attacks and anyState must both be followed by
    // another element; the Death state and the Death transition fill that place and keep the JSON
    // valid.
    const std::string json = R"({"name": "Test", "humanoid": true,
        "parameters": [{"name": "Idle", "type": "Trigger"}, {"name": "Run", "type": "Trigger"},
                       {"name": "Fight", "type": "Trigger"}, {"name": "Attack", "type": "Int"},
                       {"name": "Death", "type": "Trigger"}, {"name": "IsKnocking", "type": "Bool"}],
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
            {"name": "Idle", "length": 1, "loop": true}, {"name": "Run", "length": 1, "loop": true},)" +
                             attacks + R"( {"name": "Death", "length": 1}],
          "anyStateTransitions": [)" + anyState +
                             R"( {"to": "Death", "duration": 0, "conditions": [{"mode": "If", "parameter": "Death"}]},
            {"to": "Run", "duration": 0, "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Run"}]},
            {"to": "Idle", "duration": 0, "canTransitionToSelf": false, "conditions": [{"mode": "If", "parameter": "Idle"}]}]}]})";
    return engine::AnimatorController::Parse(json, "test-controller");
}

struct FigureSpec {
    bool enemy = true;
    bool animated = true;
    float range = 1.5f;
    float health = 20;
    float damage = 5;
    float speed = 4;
};

inline engine::TemplatePtr FigureTemplate(const std::string& name, FigureSpec spec = {}) {
    auto controller = spec.animated ? TestController() : nullptr;
    // The lambda holds the spec by value and shares ownership of the controller, so it stays
    // usable after this function returns, and the controller is parsed once per template.
    return std::make_shared<engine::Template>(name, [spec, controller](engine::GameObject& g) {
        if (spec.enemy) g.SetTag("Enemy");
        g.SetLayer(GameLayers::kFigure);
        auto* agent = g.AddComponent<engine::NavMeshAgent>();
        agent->SetRadius(0.4f);
        agent->SetHeight(1.8f);
        auto* body = g.AddComponent<engine::Rigidbody>();
        // Forces and gravity do not move a kinematic body, so physics does not compete with the
        // agent for the figure's position.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        auto* box = g.AddComponent<engine::BoxCollider>();
        box->SetSize({0.6f, 1.8f, 0.4f});
        // Half of the 1.8 height, so the box runs from y = 0 at the feet to y = 1.8, in line with
        // the agent's height and sizeY.
        box->SetCenter({0, 0.9f, 0});
        engine::SpriteRenderer* sprite = nullptr;
        // An animated figure gets an Animator and leaves sprite null; a flat one gets a sprite on
        // a child object and no Animator.
        if (controller) {
            g.AddComponent<engine::Animator>(controller);
        } else {
            auto* s = engine::GameObject::Create("Sprite", g.transform());
            s->transform()->SetLocalPosition({0, 1.2f, 0});
            sprite = s->AddComponent<engine::SpriteRenderer>();
        }
        auto* fx = engine::GameObject::Create("FX_Electricity_Red", g.transform());
        fx->SetActive(false);
        auto* z = g.AddComponent<ZombieController>();
        z->attackRange = spec.range;
        z->healthStart = spec.health;
        z->attackStart = spec.damage;
        z->maxSpeed = spec.speed;
        z->agent = agent;
        z->spr = sprite;
        z->fxImmortal = fx;
        z->sizeY = 1.8f;
        // Comes last, once the components and the fields above are in place for it to read.
        z->EditorConfig();
    });
}

class FigureWorld : public engine::test::EngineTest {
protected:
    FigureWorld() {
        GameLayers::Install();
        engine::GameObject::Create("ObjectPool")->AddComponent<ObjectPool>();
        // A box one metre thick centred at y = -0.5 has its top at y = 0, and x and z run from -30
        // to 30, so the player at z = -20 stands on it.
        engine::NavMesh::Build({engine::NavMeshBuildSource::Box({0, -0.5f, 0}, {60, 1, 60})});
        player = engine::GameObject::Create("Player");
        player->SetTag("Player");
        // Inactive while it is put together, so that by the time it is activated its controller is
        // already disabled and its position set.
        player->SetActive(false);
        player->AddComponent<PlayerController>()->SetEnabled(false);
        player->transform()->SetPosition({0, 0, -20});
        player->SetActive(true);
        enemies = engine::GameObject::Create("EnemiesManager")->AddComponent<EnemiesManager>();
        allies = engine::GameObject::Create("AlliesManager")->AddComponent<AlliesManager>();
        auto* bus = EventDispatcher::Instance();
        // The message is copied, so later changes to the posted object do not alter the record; a
        // payload that is no damage message is skipped.
        bus->RegisterListener(EventID::OnHit, EventCallback::FromLambda(nullptr, &hits, [this](const engine::Any& p) {
                                  if (const MessageDamage* m = AsMessageDamage(p)) hits.push_back(*m);
                              }));
        bus->RegisterListener(EventID::OnDeath, EventCallback::FromLambda(nullptr, &deaths, [this](const engine::Any& p) {
                                  if (const auto* go = engine::any_cast<engine::GameObject*>(&p)) deaths.push_back(*go);
                              }));
        // One frame passes before the test body begins.
        Step();
    }

    // A figure from the pool at `at`, restarted as a spawner does, in its side's list.
    ZombieController* Spawn(const engine::TemplatePtr& t, engine::Vector3 at) {
        ObjectPool::CreatePool(t, 0);
        engine::GameObject* go = ObjectPool::Spawn(t, at);
        auto* z = go->GetComponent<ZombieController>();
        z->Init();
        (z->IsEnemy() ? enemies->zombies : allies->soliders).Add(go);
        return z;
    }
    // The victim defaults to z itself; when another victim is given, z is not read.
    void Hit(ZombieController* z, float damage, engine::GameObject* victim = nullptr) {
        auto m = std::make_shared<MessageDamage>();
        m->victim = victim ? victim : z->gameObject();
        m->damage = damage;
        EventDispatcher::Instance()->PostEvent(EventID::OnHit, engine::Any(m));
    }
    // Hits on one object, posted by anyone.
    int HitsOn(const engine::GameObject* go) const {
        int n = 0;
        for (const MessageDamage& m : hits) n += m.victim.Get() == go;
        return n;
    }

    engine::GameObject* player = nullptr;
    EnemiesManager* enemies = nullptr;
    AlliesManager* allies = nullptr;
    // In posting order. The fixture does not empty these two lists, so a test that checks a later
    // phase alone has to clear them first.
    std::vector<MessageDamage> hits;
    std::vector<engine::GameObject*> deaths;
};

}  // namespace game::test
