// Draws small scenes off screen (Mesa's software GL, no display) and checks pixels.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Offscreen.h"

namespace engine {
namespace {

// Builds small scenes from game objects, steps the engine, copies the drawn image back to memory
// and compares single pixels or the renderer's counters with values worked out from the scene. The
// fixture opens the off-screen window and owns it for the length of a test. Frame fills the pixel
// buffer that At reads, so a Frame has to come before a look at a pixel. To check a world point, a
// test projects it through the camera and turns the result into a buffer row. Some tests push SDL
// events instead and watch behaviours or the debug overlay, and the last one runs with no window.
constexpr int kW = 160, kH = 96;

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

class GLRendererTest : public test::EngineTest {
protected:
    void SetUp() override {
        std::string why;
        window_ = engine::test::OpenOffscreen(kW, kH, why);
        if (!window_) GTEST_SKIP() << "off-screen GL is not available here: " << why;
        if (!RendererModule::Get().hasContext()) GTEST_SKIP() << "the GL backend did not start";
        RenderSettings::fog = false;
    }
    void TearDown() override { window_.reset(); }

    // The tag lets the tests find this camera again through Camera::main(). The position is set
    // before LookAt because the viewing direction depends on where the camera stands.
    Camera* MakeCamera(Vector3 position, Vector3 lookAt, Color sky = {0.2f, 0.4f, 0.8f, 1}) {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition(position);
        go->transform()->LookAt(lookAt);
        auto* cam = go->AddComponent<Camera>();
        cam->SetBackgroundColor(sky);
        return cam;
    }
    // The box is centred on its position with sides equal to the scale, so at z = 4 with scale 1
    // its near face is at z = 3.5.
    MeshRenderer* MakeBox(Vector3 position, MaterialPtr material, Vector3 scale = {1, 1, 1}) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition(position);
        go->transform()->SetLocalScale(scale);
        return go->AddComponent<MeshRenderer>(PrimitiveType::Box, std::move(material));
    }
    // Draws a frame and reads it back.
    void Frame() {
        // The step draws the frame, so the read back must follow it. ReadPixels also writes the
        // image size into w_ and h_. A failed ASSERT leaves only this helper, not the test that
        // called it.
        Step();
        pixels_ = RendererModule::Get().ReadPixels(w_, h_);
        ASSERT_EQ(w_, kW);
        ASSERT_EQ(h_, kH);
    }
    // x, y from the top-left.
    Rgb At(int x, int y) const {
        // Rows are stored top first with four bytes per pixel. At(40, 30) in a 160 wide image
        // starts at byte (30 * 160 + 40) * 4 = 19360. There is no range check, so a point
        // projected outside the image must not be passed in.
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb Centre() const { return At(kW / 2, kH / 2); }

    std::unique_ptr<Window> window_;
    std::vector<uint8_t> pixels_;
    int w_ = 0, h_ = 0;
};

// Colour channels run from 0 to 1 and pixels from 0 to 255: a sky of 0.2, 0.4, 0.8 is expected as
// 51, 102, 204. The tolerance leaves room for rounding.
void ExpectNear(Rgb got, Color want, int tolerance = 3) {
    EXPECT_NEAR(got.r, want.r * 255, tolerance);
    EXPECT_NEAR(got.g, want.g * 255, tolerance);
    EXPECT_NEAR(got.b, want.b * 255, tolerance);
}

TEST_F(GLRendererTest, RedBoxInFrontIsRedAtTheCentreWithSkyAbove) {
    const Color sky{0.2f, 0.4f, 0.8f, 1};
    MakeCamera({0, 0, 0}, {0, 0, 1}, sky);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>(LightType::Directional);
    MakeBox({0, 0, 4}, Material::Create(Color::Red()));
    Frame();
    Rgb c = Centre();
    EXPECT_GT(c.r, 120);
    EXPECT_LT(c.g, 20);
    EXPECT_LT(c.b, 20);
    ExpectNear(At(kW / 2, 1), sky);
    ExpectNear(At(1, kH / 2), sky);
    const RenderStats& stats = RendererModule::Get().stats();
    EXPECT_EQ(stats.drawCalls - stats.shadowDrawCalls, 1);
}

TEST_F(GLRendererTest, BoxBehindTheCameraIsCulledAndNotDrawn) {
    MakeCamera({0, 0, 0}, {0, 0, 1});
    MakeBox({0, 0, -4}, Material::Create(Color::Red()));
    Frame();
    // Both counters are checked: a box that was submitted but fell outside the picture would leave
    // the image just as empty.
    EXPECT_EQ(RendererModule::Get().stats().culled, 1);
    EXPECT_EQ(RendererModule::Get().stats().drawCalls, 0);
}

TEST_F(GLRendererTest, EmissionAndTextureTilingReachThePixels) {
    MakeCamera({0, 0, 0}, {0, 0, 1});
    RenderSettings::ambientLight = Color::Black();
    // No light at all: only emission shows.
    auto glow = Material::Create(Color::Black());
    glow->emission = {0, 1, 0, 1};
    MakeBox({-1, 0, 4}, glow);
    // A 2x1 texture, red left and blue right, tiled twice across a quad facing the camera.
    auto tex = Texture2D::Create(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    // Point filtering keeps each texel a flat colour. Blending between the two would give purple
    // near the borders and blur the quarters tested below.
    tex->filterMode = FilterMode::Point;
    auto tiled = Material::Create();
    tiled->lit = false;
    tiled->mainTexture = tex;
    tiled->mainTextureScale = {2, 1};
    GameObject* q = GameObject::Create("Quad");
    q->transform()->SetPosition({1.2f, 0, 4});
    q->AddComponent<MeshRenderer>(PrimitiveType::Quad, tiled);
    Frame();
    Camera* cam = Camera::main();
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        // Screen points count y from the bottom while At counts from the top, so the row is
        // flipped: a screen y of 60 becomes row 96 - 1 - 60 = 35.
        return At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
    };
    // Aims at the middle of the near face, at z = 4 - 0.5, since that is the surface the camera
    // sees.
    Rgb g = px({-1, 0, 3.5f});
    EXPECT_GT(g.g, 240);
    EXPECT_LT(g.r + g.b, 10);
    // Quarters of the quad: red, blue, red, blue.
    const float xs[4] = {0.825f, 1.075f, 1.325f, 1.575f};
    for (int i = 0; i < 4; ++i) {
        Rgb p = px({xs[i], 0, 4});
        EXPECT_GT(i % 2 == 0 ? p.r : p.b, 240) << "quarter " << i;
        EXPECT_LT(i % 2 == 0 ? p.b : p.r, 15) << "quarter " << i;
    }
}

TEST_F(GLRendererTest, FogDarkensAFarBoxMoreThanANearOne) {
    MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Black());
    auto white = Material::Create(Color::White());
    // Unlit white comes out as exactly 255 per channel without any light, so whatever is missing
    // from that is the work of the fog.
    white->lit = false;
    // Same size on screen: the far one is ten times as far and ten times as large.
    MakeBox({-0.6f, 0, 5}, white, {0.5f, 0.5f, 0.5f});
    // The ratios match the near box: 5 / 50 = 0.5 / 5 for the size, and 6 / 50 = 0.12 against -0.6
    // / 5 = -0.12 for the offset. The two boxes sit mirrored about the centre and do not overlap.
    MakeBox({6, 0, 50}, white, {5, 5, 5});
    Camera* cam = Camera::main();
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
    };
    RenderSettings::fogColor = {0.1f, 0.1f, 0.1f, 1};
    struct Case {
        bool fog;
        FogMode mode;
    };
    // The first case has fog off and is the baseline, where the mode plays no part. The others run
    // the same scene through each fog mode.
    for (Case c : {Case{false, FogMode::Linear}, Case{true, FogMode::Linear}, Case{true, FogMode::Exponential},
                   Case{true, FogMode::ExponentialSquared}}) {
        RenderSettings::fog = c.fog;
        RenderSettings::fogMode = c.mode;
        RenderSettings::fogStartDistance = 0;
        RenderSettings::fogEndDistance = 80;
        RenderSettings::fogDensity = 0.03f;
        Frame();
        // Both points lie on the near faces: 5 - 0.25 = 4.75 and 50 - 2.5 = 47.5.
        Rgb nearPx = px({-0.6f, 0, 4.75f}), farPx = px({6, 0, 47.5f});
        SCOPED_TRACE(testing::Message() << "fog " << c.fog << " mode " << static_cast<int>(c.mode));
        if (!c.fog) {
            // 765 is 3 * 255, pure white.
            EXPECT_EQ(nearPx.Sum(), 765);
            EXPECT_EQ(farPx.Sum(), 765);
        } else {
            EXPECT_LT(nearPx.Sum(), 765);
            EXPECT_LT(farPx.Sum() + 60, nearPx.Sum());
            // A fog channel is 0.1 * 255 = 25.5, which may be stored as 25 or 26. Taking 25 for
            // each of the three channels keeps the bound true either way.
            EXPECT_GE(farPx.Sum(), 3 * 25);  // never below the fog colour
        }
    }
}

TEST_F(GLRendererTest, BillboardSpriteFacesTheCameraFromBothSides) {
    // Left half red, right half blue: a sprite seen from behind without turning shows them swapped.
    auto tex = Texture2D::Create(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    tex->filterMode = FilterMode::Point;
    auto sprite = Sprite::Create(tex, 1.0f);  // 2 x 1 world units
    GameObject* go = GameObject::Create("Nextbot");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprite);
    Camera* cam = MakeCamera({0, 0, -3}, {0, 0, 0});
    struct Case {
        Billboard mode;
        Vector3 from;
        // Whether the red half is expected on the left of the picture.
        bool leftRed;
    };
    // The first case is the plain front view. The next three move the camera behind or beside the
    // sprite, where only turning keeps red on the left. The last does not turn, so from behind the
    // halves swap, which also shows that the back of a sprite is drawn.
    for (Case c : {Case{Billboard::Vertical, {0, 0, -3}, true}, Case{Billboard::Vertical, {0, 0, 3}, true},
                   Case{Billboard::Full, {0, 1, 3}, true}, Case{Billboard::Vertical, {3, 0.5f, 0}, true},
                   Case{Billboard::None, {0, 0, 3}, false}}) {
        sr->SetBillboard(c.mode);
        cam->transform()->SetPosition(c.from);
        cam->transform()->LookAt(Vector3{0, 0, 0});
        Frame();
        SCOPED_TRACE(testing::Message() << "billboard " << static_cast<int>(c.mode) << " from " << c.from.x << ","
                                        << c.from.y << "," << c.from.z);
        // Eight pixels to each side of the centre lands well inside one half, away from the border
        // between the colours.
        Rgb left = At(kW / 2 - 8, kH / 2), right = At(kW / 2 + 8, kH / 2);
        // Picks the sides by the expected layout, so the same four checks serve the swapped case
        // too.
        Rgb red = c.leftRed ? left : right, blue = c.leftRed ? right : left;
        EXPECT_GT(red.r, 240);
        EXPECT_LT(red.b, 15);
        EXPECT_GT(blue.b, 240);
        EXPECT_LT(blue.r, 15);
    }
}

TEST_F(GLRendererTest, DrawCallsFollowShapesAndMaterialsNotObjects) {
    MakeCamera({0, 10, -30}, {0, 0, 0});
    auto a = Material::Create(Color::Red()), b = Material::Create(Color::Green());
    // Twenty boxes to a row, ten rows deep, with the materials alternating: i = 45 gives x = 5 -
    // 10 = -5, z = 2 and material b. The integer division in i / 20 is what forms the rows.
    for (int i = 0; i < 200; ++i) MakeBox({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20)}, i % 2 ? a : b);
    // Figures share the batches of the same shape and material.
    auto skin = Material::Create(Color::White());
    auto buildFigure = [&](float x) {
        GameObject* hips = GameObject::Create("Hips");
        hips->transform()->SetPosition({x, 1, -5});
        GameObject* spine = GameObject::Create("Spine", hips->transform());
        spine->transform()->SetLocalPosition({0, 0.5f, 0});
        GameObject* head = GameObject::Create("Head", spine->transform());
        head->transform()->SetLocalPosition({0, 0.4f, 0});
        for (float side : {-1.0f, 1.0f}) {
            GameObject* leg = GameObject::Create("Leg", hips->transform());
            leg->transform()->SetLocalPosition({0.15f * side, -0.9f, 0});
        }
        auto* f = hips->AddComponent<FigureRenderer>(skin);
        // The root goes in first because the build walks the bones below it.
        f->SetRoot(hips->transform());
        f->BuildFromHierarchy();
        return f;
    };
    buildFigure(0);
    Frame();
    const int oneFigure = RendererModule::Get().stats().drawCalls;
    EXPECT_EQ(oneFigure, 2 + 2);  // boxes in two materials; capsule limbs and sphere joints
    // Places the other 49 figures from x = -11.5 to 12.5. The exact instance count below needs
    // every one of them, and all the boxes, inside the view, as culled objects are not drawn.
    for (int i = 1; i < 50; ++i) buildFigure(static_cast<float>(i) * 0.5f - 12);
    Frame();
    EXPECT_EQ(RendererModule::Get().stats().drawCalls, oneFigure);
    // Hips to spine, spine to head and hips to each leg make four limbs; the head and both legs
    // are the ends. In total that is 200 + 350 = 550 instances in four draw calls.
    EXPECT_EQ(RendererModule::Get().stats().instances, 200 + 50 * 7);  // 4 limbs, 3 end joints
}

TEST_F(GLRendererTest, FigurePartsFollowTheirBones) {
    MakeCamera({0, 1, -4}, {0, 1, 0}, Color::Black());
    auto red = Material::Create(Color::Red());
    red->lit = false;
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetPosition({0, 1, 0});
    GameObject* hand = GameObject::Create("Hand", hips->transform());
    // The offset is local, so the hand is at (0, 2, 0) in the world and the limb runs from y = 1
    // to y = 2.
    hand->transform()->SetLocalPosition({0, 1, 0});
    auto* f = hips->AddComponent<FigureRenderer>(red);
    f->SetRoot(hips->transform());
    f->BuildFromHierarchy(0.3f, 0.3f, PrimitiveType::Box);
    ASSERT_EQ(f->parts.size(), 2u);  // the limb and the hand
    Camera* cam = Camera::main();
    auto lit = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y)).r > 200;
    };
    Frame();
    EXPECT_TRUE(lit({0, 1.5f, 0}));
    EXPECT_FALSE(lit({1, 1, 0}));
    // The arm turns to point along +X: the limb moves with the bone.
    hips->transform()->SetRotation(Quaternions::FromToRotation(Vectors::up, Vectors::right));
    Frame();
    EXPECT_FALSE(lit({0, 1.6f, 0}));
    EXPECT_TRUE(lit({0.5f, 1, 0}));
    EXPECT_TRUE(lit({1, 1, 0}));
}

TEST_F(GLRendererTest, AnAnimatorsBonesPoseAFigure) {
    auto controller = AnimatorController::Load("animators/zombie.json");
    ASSERT_TRUE(controller && controller->IsValid());
    GameObject* zombie = GameObject::Create("Zombie");
    auto* animator = zombie->AddComponent<Animator>(controller);
    ASSERT_TRUE(animator->isHuman());
    auto red = Material::Create(Color::Red());
    red->lit = false;
    auto* figure = zombie->AddComponent<FigureRenderer>(red);
    figure->SetRoot(animator->GetBoneTransform(HumanBodyBones::Hips));
    figure->BuildFromHierarchy();
    // A lower bound rather than an exact count, so the skeleton may have more bones without
    // breaking the test.
    EXPECT_GE(figure->parts.size(), 14u);
    Camera* cam = MakeCamera({0, 1, -4}, {0, 1, 0}, Color::Black());
    auto redAt = [&](Vector3 world) {
        Vector3 sp = cam->WorldToScreenPoint(world);
        return At(static_cast<int>(sp.x), kH - 1 - static_cast<int>(sp.y)).r > 200;
    };
    Run(3);
    Frame();
    // Read after the frame, because the animation moves the bone during a step. The copy keeps the
    // old place, which must be dark once the figure has moved.
    Vector3 head = animator->GetBoneTransform(HumanBodyBones::Head)->position();
    EXPECT_TRUE(redAt(head));
    // The figure walks aside: its parts go with the bones.
    zombie->transform()->SetPosition({1.5f, 0, 0});
    Frame();
    EXPECT_FALSE(redAt(head));
    EXPECT_TRUE(redAt(animator->GetBoneTransform(HumanBodyBones::Head)->position()));
}

TEST_F(GLRendererTest, LinesParticlesAndPointLightsDraw) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    RenderSettings::ambientLight = Color::Black();
    Camera* cam = Camera::main();
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
    };
    // A line across the top, green.
    GameObject* beam = GameObject::Create("Beam");
    auto* line = beam->AddComponent<LineRenderer>();
    line->SetPositions(std::vector<Vector3>{{-2, 1, 0}, {2, 1, 0}});
    line->startWidth = line->endWidth = 0.3f;
    line->startColor = line->endColor = Color::Green();
    // A grey wall lit only by a point light on its left.
    auto grey = Material::Create({0.8f, 0.8f, 0.8f, 1});
    // The wall spans x from -3 to 3, and its near face is at z = 2 - 0.1 = 1.9, the depth used by
    // the checks below.
    MakeBox({0, -1, 2}, grey, {6, 1.5f, 0.2f});
    GameObject* flash = GameObject::Create("Flash");
    flash->transform()->SetPosition({-2, -1, 1});
    auto* pl = flash->AddComponent<Light>(LightType::Point);
    // The lit sample is 0.9 away from the light. The dark one is 4.5 to the side and 0.9 deeper,
    // about 4.6 away and so past the range of 3.
    pl->SetRange(3);
    pl->SetIntensity(2);
    // Particles, blue, from a burst in front of the right side.
    GameObject* fx = GameObject::Create("Sparks");
    fx->transform()->SetPosition({1.5f, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.startSpeed = 0;
    ps->main.startSize = 0.6f;
    ps->main.startColor = Color::Blue();
    // With no radius and no speed the five particles stay on the object's position, so the pixel
    // to test is known.
    ps->shape.radius = 0;
    ps->emission.enabled = false;
    ps->main.playOnAwake = false;
    ps->Emit(5);
    Frame();
    Rgb l = px({0, 1, 0});
    EXPECT_GT(l.g, 240);
    EXPECT_LT(l.r + l.b, 10);
    EXPECT_GT(px({-2, -1, 1.9f}).Sum(), 200);  // near the light
    // The sum can be exactly zero because the ambient light is black too.
    EXPECT_EQ(px({2.5f, -1, 1.9f}).Sum(), 0);  // beyond its range
    Rgb p = px({1.5f, 0, 0});
    EXPECT_GT(p.b, 240);
    EXPECT_LT(p.r + p.g, 10);
}

TEST_F(GLRendererTest, ScreenshotIsAPng) {
    MakeCamera({0, 0, 0}, {0, 0, 1});
    MakeBox({0, 0, 4}, Material::Create(Color::Red()));
    Step();
    std::string path = (dataDir().path() / "shot.png").string();
    ASSERT_TRUE(RendererModule::Get().SaveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    // Zeroed, so a file that could not be read fails the comparison instead of leaving it to
    // chance.
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a non-letter byte followed by the letters P, N, G. The length is
    // given because the buffer need not end in a zero.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST_F(GLRendererTest, FocusLossAndMinimiseReachBehaviours) {
    struct Listener : Behaviour {
        std::vector<std::string> calls;
        void OnApplicationFocus(bool f) override { calls.push_back(f ? "focus" : "blur"); }
        void OnApplicationPause(bool p) override { calls.push_back(p ? "pause" : "resume"); }
    };
    auto* l = GameObject::Create("L")->AddComponent<Listener>();
    auto push = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT_MINIMIZED);
    // The repeated event is deliberate: a window that is already minimised must not report a
    // second pause.
    push(SDL_WINDOWEVENT_MINIMIZED);
    push(SDL_WINDOWEVENT_RESTORED);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The callbacks run inside PollEvents, so the list can be checked without a step. Its true
    // result means no quit was asked for.
    EXPECT_TRUE(window_->PollEvents());
    EXPECT_EQ(l->calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_FALSE(window_->PollEvents());
}

TEST_F(GLRendererTest, F3ShowsTheDebugOverlayOverTheWorld) {
    const Color sky{0.2f, 0.4f, 0.8f, 1};
    MakeCamera({0, 0, 0}, {0, 0, 1}, sky);
    ASSERT_FALSE(DebugOverlay::visible());
    Frame();
    ExpectNear(At(40, 30), sky);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&key);
    window_->PollEvents();
    SDL_FlushEvent(SDL_KEYDOWN);  // the input module would take it
    EXPECT_TRUE(DebugOverlay::visible());
    DebugOverlay::stats().navAgents = 7;
    Frame();
    Frame();
    Rgb panel = At(40, 30);
    EXPECT_GT(std::abs(panel.b - static_cast<int>(sky.b * 255)), 40) << "the panel covers the sky";
    DebugOverlay::SetVisible(false);
    Frame();
    ExpectNear(At(40, 30), sky);
}

TEST_F(GLRendererTest, NavigationMeshViewDrawsTheSourcesEdges) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    int calls = 0;
    // One triangle in the plane z = 0, its left edge vertical at x = -1.
    DebugOverlay::SetNavMeshSource([&](std::vector<Vector3>& out) {
        ++calls;
        out.insert(out.end(), {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}});
    });
    auto edgeLit = [&] {
        // Projects a point on the left edge, slightly above the middle of the picture.
        Vector3 s = Camera::main()->WorldToScreenPoint({-1, 0.05f, 0});
        int x = static_cast<int>(std::lround(s.x)), y = kH - 1 - static_cast<int>(s.y);
        // The line is thin and rounding may put it one column aside, so both neighbours count as
        // well.
        for (int dx = -1; dx <= 1; ++dx)
            if (At(x + dx, y).g > 200) return true;
        return false;
    };
    Frame();
    EXPECT_FALSE(edgeLit());
    // With the view off, the source is not asked for triangles at all.
    EXPECT_EQ(calls, 0);
    DebugOverlay::SetNavMeshView(true);
    Frame();
    EXPECT_TRUE(edgeLit());
    Frame();
    EXPECT_EQ(calls, 1);  // not read again every frame
    DebugOverlay::SetNavMeshView(false);
    DebugOverlay::SetNavMeshSource(nullptr);
}

// The sun falls at 50 degrees; a unit box stands on a white floor below the camera. The
// floor just beyond the box, away from the sun, is in its shadow at the qualities that cast
// them and as bright as the sunny side at those that do not.
TEST_F(GLRendererTest, ABoxShadesTheFloorAwayFromTheSunOnlyWhereShadowsAreOn) {
    RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>(LightType::Directional);
    const Vector3 toward = sun->transform()->forward();  // where the light travels
    auto white = Material::Create(Color::White());
    MakeBox({0, -0.5f, 0}, white, {40, 1, 40});
    MakeBox({0, 0.5f, 0}, white);
    Camera* cam = MakeCamera({0, 6, 4}, {0, 0, 0});
    // Where the ray past the box's top centre meets the floor, and a point of the same floor
    // out of the box's way.
    Vector3 shaded = Vector3{0, 1, 0} + toward * (1.0f / -toward.y);
    shaded.y = 0;
    const Vector3 sunny = shaded + Vector3{2.5f, 0, 0};
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
    };
    for (int level = 0; level <= 3; ++level) {
        RendererModule::Get().SetQuality(RenderQuality::ForLevel(level));
        Frame();
        SCOPED_TRACE(testing::Message() << "quality " << level);
        const Rgb lit = px(sunny), dark = px(shaded);
        EXPECT_GT(lit.Sum(), 500);
        if (RenderQuality::ForLevel(level).shadows) {
            EXPECT_LT(dark.Sum(), lit.Sum() * 0.5) << "in the box's shadow";
            EXPECT_GT(RendererModule::Get().stats().shadowDrawCalls, 0);
        } else {
            EXPECT_NEAR(dark.Sum(), lit.Sum(), 12);
            EXPECT_EQ(RendererModule::Get().stats().shadowDrawCalls, 0);
        }
    }
    // Beyond the distance the shadows cover, the same box shades nothing.
    RenderQuality q = RenderQuality::ForLevel(2);
    q.shadowDistance = 1;
    q.shadowFarDistance = 0;
    RendererModule::Get().SetQuality(q);
    Frame();
    EXPECT_NEAR(px(shaded).Sum(), px(sunny).Sum(), 12);
}

// A figure of capsule limbs and sphere ends: in full near the camera, with fewer triangles
// farther, as one quad (in its own colour) farther still, and not at all beyond the draw
// distance; a change of level draws both levels, dithered, for the fade's length.
TEST_F(GLRendererTest, FiguresDropToReducedPartsAnImpostorQuadAndNothingWithDistance) {
    Camera* cam = MakeCamera({0, 1, -10}, {0, 1, 0}, Color::Black());
    RenderQuality q = RenderQuality::ForLevel(2);
    q.shadows = false;
    q.fullDetailDistance = 1.5f;
    q.reducedDetailDistance = 3;
    q.figureDrawDistance = 10;
    RendererModule::Get().SetQuality(q);
    // What one capsule and one sphere cost in full, from mesh renderers (always full).
    int capsuleTris = 0, sphereTris = 0;
    for (PrimitiveType shape : {PrimitiveType::Capsule, PrimitiveType::Sphere}) {
        MeshRenderer* m = MakeBox({0, 1, 0}, Material::Create());
        m->SetShape(shape);
        Frame();
        (shape == PrimitiveType::Capsule ? capsuleTris : sphereTris) = RendererModule::Get().stats().triangles;
        Object::Destroy(m->gameObject());
        Step();
    }
    auto red = Material::Create(Color::Red());
    red->lit = false;
    GameObject* hips = GameObject::Create("Hips");
    GameObject* chest = GameObject::Create("Chest", hips->transform());
    chest->transform()->SetLocalPosition({0, 0.5f, 0});
    GameObject::Create("Head", chest->transform())->transform()->SetLocalPosition({0, 0.3f, 0});
    for (float side : {-1.0f, 1.0f})
        GameObject::Create("Foot", hips->transform())->transform()->SetLocalPosition({0.15f * side, -0.9f, 0});
    auto* figure = hips->AddComponent<FigureRenderer>(red);
    figure->SetRoot(hips->transform());
    figure->BuildFromHierarchy(0.4f, 0.5f);
    ASSERT_EQ(figure->parts.size(), 7u);  // four capsule limbs, three sphere ends
    const int full = 4 * capsuleTris + 3 * sphereTris;

    auto placeAt = [&](float distance) {
        // Out of sight for a frame, so it takes its level at once instead of fading.
        hips->transform()->SetPosition({0, 1, -10 - 1000});
        Step();
        hips->transform()->SetPosition({0, 1, -10 + distance});
        Frame();
    };
    const RenderStats& stats = RendererModule::Get().stats();
    placeAt(1);
    EXPECT_EQ(figure->lod(), FigureLod::Full);
    EXPECT_EQ(stats.triangles, full);
    EXPECT_EQ(stats.figuresFull, 1);
    placeAt(2.2f);
    EXPECT_EQ(figure->lod(), FigureLod::Reduced);
    const int reduced = stats.triangles;
    EXPECT_LT(reduced, full / 2);
    EXPECT_GT(reduced, 7 * 8);
    placeAt(4.5f);
    EXPECT_EQ(figure->lod(), FigureLod::Impostor);
    EXPECT_EQ(stats.triangles, 2) << "one quad";
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.figuresImpostor, 1);
    EXPECT_EQ(stats.impostorsBaked, 1);
    // The quad shows the figure: red at its chest, dark beside it.
    Vector3 s = cam->WorldToScreenPoint({0, 1.25f, -5.5f});
    EXPECT_GT(At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y)).r, 200);
    s = cam->WorldToScreenPoint({1.0f, 1.25f, -5.5f});
    EXPECT_LT(At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y)).r, 30);
    placeAt(4.5f);
    EXPECT_EQ(stats.impostorsBaked, 0) << "its picture is kept";
    // Recoloured, it gets a new picture (within the few frames a look is measured in).
    red->color = Color::Green();
    Run(9);
    Frame();
    s = cam->WorldToScreenPoint({0, 1.25f, -5.5f});
    EXPECT_GT(At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y)).g, 200);
    placeAt(12);
    EXPECT_EQ(figure->lod(), FigureLod::Hidden);
    EXPECT_EQ(stats.triangles, 0);

    // Walking out past the full-detail distance: both levels draw while the fade lasts.
    placeAt(1.2f);
    hips->transform()->SetPosition({0, 1, -10 + 2});
    Frame();
    EXPECT_EQ(figure->lod(), FigureLod::Reduced);
    EXPECT_EQ(stats.triangles, full + reduced);
    Run(static_cast<int>(q.lodFadeSeconds * 60) + 1);
    Frame();
    EXPECT_EQ(stats.triangles, reduced);
    // Standing just inside the boundary it came across, it keeps its level.
    hips->transform()->SetPosition({0, 1, -10 + 1.45f});
    Frame();
    EXPECT_EQ(figure->lod(), FigureLod::Reduced);
    EXPECT_EQ(stats.triangles, reduced);
}

// Flat figures are one quad at every distance; beyond the draw distance they are not drawn,
// and they fade out over its last tenth.
TEST_F(GLRendererTest, FlatFiguresBeyondTheDrawDistanceAreNotDrawn) {
    MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Black());
    RenderQuality q = RenderQuality::ForLevel(0);
    q.figureDrawDistance = 10;
    RendererModule::Get().SetQuality(q);
    GameObject* go = GameObject::Create("Nextbot");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Create(Texture2D::Solid(4, 4, Color::Red()), 1.0f));
    sr->SetBillboard(Billboard::Vertical);
    struct Case {
        float z;
        int red;  // about
    };
    for (Case c : {Case{8, 255}, Case{9.5f, 128}, Case{12, 0}}) {
        go->transform()->SetPosition({0, 0, c.z});
        Frame();
        SCOPED_TRACE(testing::Message() << "at " << c.z << " m");
        EXPECT_NEAR(Centre().r, c.red, 6);
        EXPECT_EQ(RendererModule::Get().stats().triangles, c.z < 10 ? 2 : 0);
    }
}

// A narrower lens (aiming) keeps full detail farther out.
TEST_F(GLRendererTest, ANarrowLensKeepsFiguresInFullFartherOut) {
    Camera* cam = MakeCamera({0, 1, 0}, {0, 1, 1}, Color::Black());
    GameObject* hips = GameObject::Create("Hips");
    hips->transform()->SetPosition({0, 1, 15});
    GameObject::Create("Head", hips->transform())->transform()->SetLocalPosition({0, 0.6f, 0});
    auto* figure = hips->AddComponent<FigureRenderer>();
    figure->SetRoot(hips->transform());
    figure->BuildFromHierarchy();
    RendererModule::Get().SetQualityLevel(2);  // full detail nearer than 10 m at 60 degrees
    Frame();
    EXPECT_NE(figure->lod(), FigureLod::Full);
    cam->SetFieldOfView(20);
    hips->transform()->SetPosition({0, 1, -100});  // out of sight a frame: no fade
    Step();
    hips->transform()->SetPosition({0, 1, 15});
    Frame();
    EXPECT_EQ(figure->lod(), FigureLod::Full);
}

// Every copy of a template draws with the shared material; one that asks for its own draws
// its own.
TEST_F(GLRendererTest, ASharedMaterialRecoloursEveryCopyAndAnOwnCopyOnlyItself) {
    MakeCamera({0, 0, -4}, {0, 0, 0}, Color::Black());
    auto paint = Material::Create(Color::Green());
    paint->lit = false;
    Template crate("Crate", [paint](GameObject& g) { g.AddComponent<MeshRenderer>(PrimitiveType::Box, paint); });
    GameObject* left = Object::Instantiate(crate);
    left->transform()->SetPosition({-1, 0, 0});
    GameObject* right = Object::Instantiate(crate);
    right->transform()->SetPosition({1, 0, 0});
    Camera* cam = Camera::main();
    auto px = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), kH - 1 - static_cast<int>(s.y));
    };
    left->GetComponent<MeshRenderer>()->sharedMaterial()->color = Color::Red();
    Frame();
    EXPECT_GT(px({-1, 0, -0.5f}).r, 240);
    EXPECT_GT(px({1, 0, -0.5f}).r, 240);
    right->GetComponent<MeshRenderer>()->material()->color = Color::Blue();
    paint->color = Color::White();
    Frame();
    EXPECT_EQ(px({-1, 0, -0.5f}).Sum(), 765);
    Rgb r = px({1, 0, -0.5f});
    EXPECT_GT(r.b, 240);
    EXPECT_LT(r.r + r.g, 10);
}

// Uses no fixture, since that would open a window. The modules are installed before
// RendererModule::Get() is called. Drawing and reading back report failure through their results,
// and a full engine step still runs.
TEST(GLRendererHeadlessTest, WithoutAWindowNothingIsDrawn) {
    Engine engine;
    InstallStandardModules(engine);
    RendererModule& r = RendererModule::Get();
    EXPECT_FALSE(r.hasContext());
    EXPECT_FALSE(r.RenderFrame());
    int w = 0, h = 0;
    EXPECT_TRUE(r.ReadPixels(w, h).empty());
    engine.Step(1.0f / 60);
    EXPECT_EQ(r.stats().drawCalls, 0);
}

}  // namespace
}  // namespace engine
