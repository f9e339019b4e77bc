// The battle level drawn off screen at 1280 x 720 (Mesa's software GL) with 50, 200 and 500
// posed figures, 15 primitives each. Counters:
//   draw_calls   GL draw calls per frame (target: the same at 500 figures as at 50)
//   build_ms     CPU time walking the world into instance lists
//   submit_ms    CPU time issuing the frame's GL calls
//   bare_ms      the same GL calls issued again from the built lists, in the same run
//   ratio        (build + submit) / bare
//   frame_ms     wall time of a whole frame until the rasteriser is done (engine step included)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Level.h"
#include "app/LevelScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/runtime/StandardModules.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

GameObject* Bone(const char* name, Transform* parent, Vector3 local) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(local);
    return go;
}

// A humanoid bone hierarchy: hips, spine, chest, neck, head; arms and legs of three bones.
struct Figure {
    Transform* hips;
    std::vector<Transform*> swing;  // limbs turned each frame
};

Figure MakeFigure(Vector3 at, const engine::MaterialPtr& material) {
    Figure f;
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetPosition(at);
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

void BM_RenderBattleFigures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine engine;
    engine::InstallStandardModules(engine);
    engine::WindowDef def;
    def.offscreen = true;
    std::string why;
    auto window = engine::Window::Open(def, &why);
    if (!window) {
        state.SkipWithError(("no off-screen GL: " + why).c_str());
        return;
    }
    app::BuildLevel(app::LoadLevel(app::kBattleScene));
    // Soldiers and zombies, spread over the open ground in view.
    auto soldier = engine::Material::Create({0.3f, 0.38f, 0.25f, 1});
    auto zombie = engine::Material::Create({0.45f, 0.55f, 0.4f, 1});
    std::vector<Figure> figures;
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(i % 25) * 2.4f - 29.0f, z = static_cast<float>(i / 25) * 2.6f - 30.0f;
        figures.push_back(MakeFigure({x, 1.0f, z}, i % 2 ? soldier : zombie));
    }
    engine::RendererModule& renderer = engine::RendererModule::Get();
    auto pose = [&](float t) {
        for (size_t i = 0; i < figures.size(); ++i)
            for (size_t k = 0; k < figures[i].swing.size(); ++k) {
                float a = std::sin(t * 6.0f + static_cast<float>(i) + static_cast<float>(k) * 1.6f) * 35.0f;
                figures[i].swing[k]->SetLocalEulerAngles({a, 0, 0});
            }
    };
    float t = 0;
    for (int i = 0; i < 5; ++i) engine.Step(1.0f / 60);  // warm caches, textures, shaders
    double build = 0, submit = 0, bare = 0, frame = 0;
    int drawCalls = 0;
    for (auto _ : state) {
        auto f0 = Clock::now();
        pose(t += 1.0f / 60);
        engine.Step(1.0f / 60);
        renderer.Finish();
        frame += Ms(Clock::now() - f0);
        build += renderer.lastBuildMilliseconds();
        submit += renderer.lastSubmitMilliseconds();
        drawCalls = renderer.stats().drawCalls;
        bare += renderer.ReplayLastFrame();
        renderer.Finish();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = drawCalls;
    state.counters["build_ms"] = build / n;
    state.counters["submit_ms"] = submit / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = (build + submit) / std::max(bare, 1e-9);
    state.counters["frame_ms"] = frame / n;
}
BENCHMARK(BM_RenderBattleFigures)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
