// What the renderer will walk: enabled components on active objects, meshes batched by shape
// and material, and the line renderer's points and material.
#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

class RenderWorldTest : public EngineTest {
protected:
    RenderWorld& world() { return RenderWorld::Get(); }
    // Renderers per non-empty batch, keyed by (shape, material).
    int BatchSize(PrimitiveType shape, const MaterialPtr& m) {
        for (const MeshBatch& b : world().meshBatches())
            if (b.material == m && b.shape == shape) return static_cast<int>(b.renderers.size());
        return 0;
    }
    int NonEmptyBatches() {
        return static_cast<int>(std::count_if(world().meshBatches().begin(), world().meshBatches().end(),
                                              [](const MeshBatch& b) { return b.material != nullptr; }));
    }
};

TEST_F(RenderWorldTest, MeshesAreBatchedByShapeAndMaterialWhileEnabledAndActive) {
    MaterialPtr brick = Material::Create({0.6f, 0.3f, 0.2f});
    MaterialPtr grass = Material::Create(Color::Green());
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.push_back(GameObject::Create("box")->AddComponent<MeshRenderer>(PrimitiveType::Box, brick));
    auto* sphere = GameObject::Create("ball")->AddComponent<MeshRenderer>(PrimitiveType::Sphere, brick);
    auto* ground = GameObject::Create("ground")->AddComponent<MeshRenderer>(PrimitiveType::Plane, grass);
    EXPECT_EQ(BatchSize(PrimitiveType::Box, brick), 3);
    EXPECT_EQ(BatchSize(PrimitiveType::Sphere, brick), 1);
    EXPECT_EQ(BatchSize(PrimitiveType::Plane, grass), 1);
    EXPECT_EQ(world().meshCount(), 5);

    // Disabled, deactivated and destroyed renderers leave; re-enabled ones come back.
    boxes[0]->SetEnabled(false);
    boxes[1]->gameObject()->SetActive(false);
    Object::Destroy(boxes[2]->gameObject());
    Step();
    EXPECT_EQ(BatchSize(PrimitiveType::Box, brick), 0);
    EXPECT_EQ(world().meshCount(), 2);
    boxes[0]->SetEnabled(true);
    EXPECT_EQ(BatchSize(PrimitiveType::Box, brick), 1);

    // A new shape or material moves the renderer to that batch; a disabled one stays out.
    sphere->SetSharedMaterial(grass);
    ground->SetShape(PrimitiveType::Sphere);
    EXPECT_EQ(BatchSize(PrimitiveType::Sphere, grass), 2);
    EXPECT_EQ(BatchSize(PrimitiveType::Sphere, brick), 0);
    EXPECT_EQ(NonEmptyBatches(), 2);
    boxes[0]->SetEnabled(false);
    boxes[0]->SetShape(PrimitiveType::Capsule);
    EXPECT_EQ(BatchSize(PrimitiveType::Capsule, brick), 0);
    EXPECT_EQ(world().meshCount(), 2);

    // Emptied batches are reused rather than grown.
    size_t slots = world().meshBatches().size();
    GameObject::Create("quad")->AddComponent<MeshRenderer>(PrimitiveType::Quad);
    EXPECT_EQ(world().meshBatches().size(), slots);
    // Each renderer without a material gets its own white one.
    auto* plain = GameObject::Create("plain")->AddComponent<MeshRenderer>();
    ASSERT_NE(plain->material(), nullptr);
    EXPECT_EQ(plain->material()->color, Color::White());
}

TEST_F(RenderWorldTest, OtherRenderersAndLightsAreListedWhileEnabled) {
    GameObject* go = GameObject::Create("figure");
    auto* sprite = go->AddComponent<SpriteRenderer>();
    auto* text = go->AddComponent<TextMesh>();
    auto* light = go->AddComponent<Light>(LightType::Point);
    auto* line = go->AddComponent<LineRenderer>();
    EXPECT_EQ(world().sprites().Count(), 1);
    EXPECT_EQ(world().texts().Count(), 1);
    EXPECT_EQ(world().lights().Count(), 1);
    EXPECT_EQ(world().lines().Count(), 1);
    sprite->SetEnabled(false);
    light->SetEnabled(false);
    EXPECT_EQ(world().sprites().Count(), 0);
    EXPECT_EQ(world().lights().Count(), 0);
    go->SetActive(false);
    EXPECT_EQ(world().texts().Count(), 0);
    EXPECT_EQ(world().lines().Count(), 0);
    go->SetActive(true);
    EXPECT_EQ(world().texts().Count(), 1);
    EXPECT_EQ(world().sprites().Count(), 0) << "still disabled";
    (void)text;
    (void)line;
}

TEST_F(RenderWorldTest, LineRendererPointsAndItsSharedMaterial) {
    MaterialPtr beam = Material::CreateUnlitTransparent();
    auto* a = GameObject::Create("beam a")->AddComponent<LineRenderer>(beam);
    auto* b = GameObject::Create("beam b")->AddComponent<LineRenderer>(beam);
    EXPECT_EQ(a->positionCount(), 0);

    // A beam: exactly two points and a width.
    a->SetPositionCount(2);
    const Vector3 ends[] = {{0, 1, 0}, {0, 1, 9}};
    a->SetPositions(ends);
    a->SetWidthMultiplier(0.5f);
    EXPECT_EQ(a->positionCount(), 2);
    EXPECT_EQ(a->GetPosition(1), Vector3(0, 1, 9));
    EXPECT_FLOAT_EQ(a->Length(), 9);
    EXPECT_FLOAT_EQ(a->widthMultiplier(), 0.5f);

    // Growing repeats the last point; shrinking keeps the first ones; out of range is refused.
    a->SetPositionCount(4);
    EXPECT_EQ(a->GetPosition(3), Vector3(0, 1, 9));
    a->SetPosition(2, {3, 1, 9});
    EXPECT_FLOAT_EQ(a->Length(), 15);
    a->SetPosition(4, {100, 100, 100});
    a->SetPosition(-1, {100, 100, 100});
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition: index 4 is out of bounds (4 points)"));
    EXPECT_EQ(a->GetPosition(7), Vectors::zero);
    a->SetPositionCount(1);
    EXPECT_EQ(a->GetPosition(0), Vector3(0, 1, 0));
    a->SetPositionCount(-3);
    EXPECT_EQ(a->positionCount(), 0);

    // Tiling and offset live on the material, so every copy of the beam scrolls together.
    a->sharedMaterial()->mainTextureScale = {3, 1};
    a->sharedMaterial()->mainTextureOffset.x -= 0.25f;
    EXPECT_EQ(b->sharedMaterial()->mainTextureScale, Vector2(3, 1));
    EXPECT_FLOAT_EQ(b->sharedMaterial()->mainTextureOffset.x, -0.25f);
}

// Every copy of a template that captured one material shares it; a renderer that asks for
// material() gets a copy of its own, once, and leaves the shared batch.
TEST_F(RenderWorldTest, TemplateCopiesShareAMaterialUntilOneAsksForItsOwn) {
    MaterialPtr skin = Material::Create(Color::Green());
    skin->name = "Skin";
    Template crate("Crate", [skin](GameObject& g) {
        g.AddComponent<MeshRenderer>(PrimitiveType::Box, skin);
        g.AddComponent<LineRenderer>(skin);
    });
    std::vector<GameObject*> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(Object::Instantiate(crate));
    auto mesh = [&](int i) { return copies[static_cast<size_t>(i)]->GetComponent<MeshRenderer>(); };
    auto line = [&](int i) { return copies[static_cast<size_t>(i)]->GetComponent<LineRenderer>(); };
    EXPECT_EQ(BatchSize(PrimitiveType::Box, skin), 3);

    // A change through any copy's shared material reaches them all.
    mesh(0)->sharedMaterial()->color = Color::Red();
    line(2)->sharedMaterial()->mainTextureOffset.x = -0.5f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh(i)->sharedMaterial()->color, Color::Red());
        EXPECT_FLOAT_EQ(line(i)->sharedMaterial()->mainTextureOffset.x, -0.5f);
    }

    // The second copy asks for its own: it starts as the shared one was and goes its own way.
    Material* own = mesh(1)->material();
    EXPECT_EQ(own, mesh(1)->material()) << "copied once";
    EXPECT_NE(own, skin.get());
    EXPECT_EQ(own->name, "Skin (Instance)");
    EXPECT_EQ(own->color, Color::Red());
    own->color = Color::Blue();
    skin->color = Color::White();
    EXPECT_EQ(mesh(0)->sharedMaterial()->color, Color::White());
    EXPECT_EQ(mesh(1)->sharedMaterial()->color, Color::Blue()) << "its own is now what it draws";
    EXPECT_EQ(BatchSize(PrimitiveType::Box, skin), 2);
    EXPECT_EQ(BatchSize(PrimitiveType::Box, mesh(1)->sharedMaterial()), 1);
    line(0)->material()->mainTextureOffset.x = 3;
    EXPECT_FLOAT_EQ(line(1)->sharedMaterial()->mainTextureOffset.x, -0.5f);

    // Handing a renderer the shared material again puts it back in the shared batch.
    mesh(1)->SetSharedMaterial(skin);
    EXPECT_EQ(BatchSize(PrimitiveType::Box, skin), 3);
    EXPECT_NE(mesh(1)->material(), skin.get()) << "asking again copies again";
}

// Each quality level keeps at least the detail of the one below; out-of-range levels clamp.
TEST_F(RenderWorldTest, QualityLevelsOrderTheirDetailAndShadowsComeAtHigh) {
    for (int level = 1; level <= 3; ++level) {
        const RenderQuality lo = RenderQuality::ForLevel(level - 1), hi = RenderQuality::ForLevel(level);
        SCOPED_TRACE(testing::Message() << "level " << level);
        EXPECT_GE(hi.fullDetailDistance, lo.fullDetailDistance);
        EXPECT_GE(hi.reducedDetailDistance, lo.reducedDetailDistance);
        EXPECT_GE(hi.figureDrawDistance, lo.figureDrawDistance);
        EXPECT_LT(hi.fullDetailDistance, hi.reducedDetailDistance);
        EXPECT_LT(hi.reducedDetailDistance, hi.figureDrawDistance);
        EXPECT_GE(hi.shadows, lo.shadows);
    }
    EXPECT_FALSE(RenderQuality::ForLevel(0).shadows);
    EXPECT_TRUE(RenderQuality::ForLevel(2).shadows);
    EXPECT_EQ(RenderQuality::ForLevel(-1).level, 0);
    EXPECT_EQ(RenderQuality::ForLevel(7).level, 3);
}

// A figure's parts are in its own units: a figure built at one size and grown keeps its limbs
// reaching from bone to bone, at any size it was built at.
TEST_F(RenderWorldTest, AFiguresPartsGrowWithTheFigure) {
    for (float built : {1.0f, 1.5f}) {
        GameObject* root = GameObject::Create("Figure");
        root->transform()->SetLocalScale(Vector3(built));
        GameObject* hips = GameObject::Create("Hips", root->transform());
        hips->transform()->SetLocalPosition({0, 1, 0});
        GameObject* knee = GameObject::Create("Knee", hips->transform());
        knee->transform()->SetLocalPosition({0, -0.5f, 0});
        auto* f = root->AddComponent<FigureRenderer>();
        f->SetRoot(hips->transform());
        f->BuildFromHierarchy(0.1f, 0.2f, PrimitiveType::Box);
        ASSERT_EQ(f->parts.size(), 2u);  // the limb and the knee's joint
        for (float grown : {1.0f, 2.0f}) {
            root->transform()->SetLocalScale(Vector3(built * grown));
            const Matrix4x4 limb = FigureRenderer::PartMatrix(f->parts[0]);
            // The limb's box runs from the hips down to the knee, whatever the scale.
            const Vector3 from = Vector3(limb * Vector4(0, -0.5f, 0, 1)), to = Vector3(limb * Vector4(0, 0.5f, 0, 1));
            EXPECT_NEAR(glm::distance(from, hips->transform()->position()), 0, 1e-4f) << built << " " << grown;
            EXPECT_NEAR(glm::distance(to, knee->transform()->position()), 0, 1e-4f) << built << " " << grown;
            EXPECT_NEAR(glm::length(Vector3(limb[0])), 0.1f * built * grown, 1e-4f) << "thickness grows too";
        }
    }
}

}  // namespace
}  // namespace engine::test
