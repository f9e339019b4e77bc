#pragma once
// Small physics scenes for the tests: an engine with one fixed step per frame and helpers that
// place boxes, spheres and bodies.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

namespace engine::test {

inline constexpr float kStep = 0.02f;

// Counts trigger calls, naming the other object.
struct TriggerLog : Behaviour {
    std::vector<std::string>* lines = nullptr;
    void OnTriggerEnter(Collider& other) override { lines->push_back(gameObject()->name() + " enter " + other.gameObject()->name()); }
    void OnTriggerExit(Collider& other) override { lines->push_back(gameObject()->name() + " exit " + other.gameObject()->name()); }
};

class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() { Time::SetFixedDeltaTime(kStep); }

    // One frame holding exactly one fixed step.
    void Tick(int frames = 1) { Run(frames, kStep); }

    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, int layer = 0,
                    bool trigger = false) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return go;
    }
    GameObject* Ball(const std::string& name, const Vector3& pos, float radius, bool gravity = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        go->AddComponent<Rigidbody>()->SetUseGravity(gravity);
        return go;
    }
    // Floor whose top is at y = top.
    GameObject* Floor(float top = 0, const Vector3& centre = {0, 0, 0}, const Vector3& size = {40, 1, 40}) {
        return Box("Floor", {centre.x, top - size.y / 2, centre.z}, size);
    }
};

}  // namespace engine::test
