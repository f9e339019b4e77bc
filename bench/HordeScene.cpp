// The horde scene: level, figures in a block, the player's-eye camera.
#include "bench/HordeScene.h"

#include <cmath>

#include "app/Level.h"
#include "app/LevelScene.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/FigureRenderer.h"

namespace bench {

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

GameObject* Bone(const char* name, Transform* parent, Vector3 local) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    return go;
}

// A humanoid bone hierarchy: hips, spine, chest, neck, head; arms and legs of three bones.
HordeFigure MakeFigure(Vector3 at, float yaw, const engine::MaterialPtr& material) {
    HordeFigure f;
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetPosition(at);
    hips->transform()->SetEulerAngles({0, yaw, 0});
    f.hips = hips->transform();
    Transform* chest = Bone("Chest", Bone("Spine", f.hips, {0, 0.25f, 0})->transform(), {0, 0.25f, 0})->transform();
    Bone("Head", Bone("Neck", chest, {0, 0.2f, 0})->transform(), {0, 0.2f, 0});
    for (float side : {-1.0f, 1.0f}) {
        Transform* upper = Bone("UpperArm", chest, {0.22f * side, 0.15f, 0})->transform();
        Bone("Hand", Bone("LowerArm", upper, {0.05f * side, -0.3f, 0})->transform(), {0, -0.28f, 0});
        Transform* thigh = Bone("Thigh", f.hips, {0.12f * side, -0.05f, 0})->transform();
        Bone("Foot", Bone("Shin", thigh, {0, -0.42f, 0})->transform(), {0, -0.42f, 0.05f});
        f.swing.push_back(upper);
        f.swing.push_back(thigh);
    }
    auto* r = hips->AddComponent<engine::FigureRenderer>(material);
    r->SetRoot(f.hips);
    r->BuildFromHierarchy();
    return f;
}

// Spread that looks random and is the same every run.
float Jitter(int i, int salt) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    return static_cast<float>((h >> 8) & 0xFFFF) / 65535.0f - 0.5f;
}

}  // namespace

void Horde::Pose(float t) {
    for (size_t i = 0; i < figures.size(); ++i)
        for (size_t k = 0; k < figures[i].swing.size(); ++k) {
            // Arm and leg of a side swing against each other.
            const float phase = t * 6.0f + static_cast<float>(i) + (k % 2 ? 3.14159f : 0.0f) + (k >= 2 ? 3.14159f : 0.0f);
            figures[i].swing[k]->SetLocalEulerAngles({std::sin(phase) * 35.0f, 0, 0});
        }
}

Horde BuildHorde(int count, HordeView view) {
    const app::LevelDef level = app::LoadLevel(app::kBattleScene);
    app::BuildLevel(level);
    auto soldier = engine::Material::Create({0.3f, 0.38f, 0.25f, 1});
    soldier->name = "soldier";
    auto zombie = engine::Material::Create({0.45f, 0.55f, 0.4f, 1});
    zombie->name = "zombie";
    // The player starts at (0, 0, -28) looking along +Z; the horde comes at it from 6 m out,
    // in rows 1.5 m apart, turned towards it.
    const int columns = count > 500 ? 40 : 20;
    Horde horde;
    for (int i = 0; i < count; ++i) {
        const int col = i % columns, row = i / columns;
        const float x = (static_cast<float>(col) - static_cast<float>(columns - 1) * 0.5f) * 1.5f + Jitter(i, 1) * 0.8f;
        const float z = -22.0f + static_cast<float>(row) * 1.5f + Jitter(i, 2) * 0.8f;
        horde.figures.push_back(MakeFigure({x, 1.0f, z}, 180.0f + Jitter(i, 3) * 60.0f, i % 2 ? soldier : zombie));
    }
    GameObject* eye = GameObject::Create("Player Camera");
    eye->SetTag("MainCamera");
    if (view == HordeView::Eye) {
        eye->transform()->SetPosition({0, 1.7f, -28});
        eye->transform()->LookAt(Vector3{0, 1.0f, 0});
    } else {
        eye->transform()->SetPosition({0, 7.0f, -32});
        eye->transform()->LookAt(Vector3{0, 0, 0});
    }
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->SetFieldOfView(60);
    cam->SetFarClipPlane(600);
    cam->SetBackgroundColor(level.sky);
    return horde;
}

}  // namespace bench
