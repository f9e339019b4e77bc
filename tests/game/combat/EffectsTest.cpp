// Effects, the ragdoll and the kill zone, on real frames.
#include <gmock/gmock.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/combat/EffectManager.h"
#include "game/combat/InteractiveForDeath.h"
#include "game/core/MessageDamage.h"
#include "game/combat/RagdollController.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventID.h"
#include "game/core/ObjectPool.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::GameObject;
using engine::TemplatePtr;
using engine::Vector3;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Steps frames of a fixed length and reads the scene back to check pooled combat effects, a
// ragdoll and a kill zone. EffectsTest gives an EffectManager its templates and follows objects
// out of their pools and back; RagdollTest puts bodies on a humanoid's bones and moves it between
// animated, ragdolled and blending; KillZoneTest sends two characters through a trigger and
// records the hits posted on the event bus. The fixtures keep an object inactive until the
// references it needs at activation are set.
constexpr float kDt = 1.0f / 60;

// The builder adds nothing, since these effects are told apart by template alone. Six templates
// share the name "Start" and six "End", yet each has its own pool count, so the pointer is the key
// and not the name.
TemplatePtr Plain(const char* name) {
    return std::make_shared<engine::Template>(name, [](GameObject&) {});
}

TEST(FormatDamageTest, WholeNumbersWithoutDecimalsEverythingElseWithOne) {
    // Rounding is to one decimal, so 7.26 becomes "7.3". Zero is the exception among whole numbers
    // and keeps its decimal, while 99999, the kill zone's damage, has none.
    const std::pair<float, const char*> cases[] = {
        {7, "7"}, {12, "12"}, {12.5f, "12.5"}, {7.26f, "7.3"}, {0.4f, "0.4"}, {0, "0.0"}, {99999, "99999"},
    };
    for (auto [damage, text] : cases) EXPECT_EQ(FormatDamage(damage), text) << damage;
}

class EffectsTest : public engine::test::EngineTest {
protected:
    EffectsTest() {
        lineMaterial = engine::Material::CreateUnlitTransparent();
        for (int i = 0; i < 6; ++i) {
            // A local copy that the builder can capture by value, without holding on to the
            // fixture. It copies the pointer and not the material, so what a beam does to the
            // texture scale and offset can be read through lineMaterial.
            auto mat = lineMaterial;
            lines.push_back(std::make_shared<engine::Template>(
                "Line" + std::to_string(i), [mat](GameObject& g) { g.AddComponent<engine::LineRenderer>(mat); }));
            starts.push_back(Plain("Start"));
            ends.push_back(Plain("End"));
        }
        // Numbers chosen for easy halves: over 0.5 s the text rises 2 units and grows from 0 to 1
        // in a straight line, so after 0.25 s it should be 1 unit up at scale 0.5.
        damage = std::make_shared<engine::Template>("Damage", [](GameObject& g) {
            auto* pivot = GameObject::Create("Pivot", g.transform());
            auto* text = GameObject::Create("Text", pivot->transform());
            auto* efx = g.AddComponent<EfxDamage>();
            efx->pivot = pivot->transform();
            efx->txtContent = text->AddComponent<engine::TextMesh>();
            efx->time = 0.5f;
            efx->height = 2;
            efx->scaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        });
        auto* go = GameObject::Create("EffectManager");
        // Inactive while the templates are assigned, because the pools are filled from them on
        // activation, before any frame is stepped. Adding the manager to an active object would
        // have it start with empty fields.
        go->SetActive(false);
        manager = go->AddComponent<EffectManager>();
        manager->grassImpact = grass;
        manager->metalImpact = metal;
        manager->mudImpact = mud;
        manager->woodImpact = wood;
        manager->enemyImpact = enemy;
        manager->damageEfx = damage;
        manager->healthBuff = buff;
        manager->beanLines = lines;
        manager->beanStarts = starts;
        manager->beanEnds = ends;
        go->SetActive(true);
    }

    // These initializers run before the constructor's body, which hands the templates to the
    // manager. The damage template starts null and is built in that body, before it is assigned.
    TemplatePtr grass = Plain("Grass"), metal = Plain("Metal"), mud = Plain("Mud"), wood = Plain("Wood"),
                enemy = Plain("Enemy"), buff = Plain("Buff"), damage;
    // Parallel arrays: one beam number picks the line, the start and the end at the same index.
    std::vector<TemplatePtr> lines, starts, ends;
    engine::MaterialPtr lineMaterial;
    EffectManager* manager = nullptr;
};

TEST_F(EffectsTest, PoolsArePrewarmedAndImpactsFollowTheSurfaceLayer) {
    for (const TemplatePtr& t : {grass, metal, mud, wood, enemy, damage}) EXPECT_EQ(ObjectPool::CountPooled(t), 5);
    EXPECT_EQ(ObjectPool::CountPooled(buff), 10);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ObjectPool::CountPooled(lines[i]), 2);
        EXPECT_EQ(ObjectPool::CountPooled(starts[i]), 2);
        EXPECT_EQ(ObjectPool::CountPooled(ends[i]), 2);
    }

    const std::pair<int, TemplatePtr> layers[] = {{10, grass}, {11, metal}, {12, mud}, {13, wood}};
    for (const auto& [layer, t] : layers) {
        EffectManager::SpawnImpact(layer, {1, 2, 3}, {0, 0, -1});
        ASSERT_EQ(ObjectPool::CountSpawned(t), 1) << layer;
        GameObject* fx = ObjectPool::GetSpawned(t)[0];
        EXPECT_EQ(fx->transform()->parent(), manager->transform());
        EXPECT_NEAR(glm::distance(fx->transform()->position(), Vector3(1, 2, 3)), 0, 1e-5f);
        EXPECT_NEAR(fx->transform()->forward().z, -1, 1e-5f) << "turned along the normal";
    }
    // Taking an object from a pool would change this total, so an equal count shows that neither
    // layer spawned anything from any pool.
    const int before = ObjectPool::CountAllPooled();
    EffectManager::SpawnImpact(14, {0, 0, 0}, {0, 1, 0});
    EffectManager::SpawnImpact(0, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(ObjectPool::CountAllPooled(), before) << "other layers show nothing";
    EffectManager::SpawnImpactEnemy({0, 1, 0}, {0, 0, 0});  // a zero normal stays finite
    EXPECT_EQ(ObjectPool::CountSpawned(enemy), 1);

    EffectManager::SpawnHealthBuff({0, 0, 0}, 2.5f);
    ASSERT_EQ(ObjectPool::CountSpawned(buff), 1);
    EXPECT_EQ(ObjectPool::GetSpawned(buff)[0]->transform()->localScale(), Vector3(2.5f));
}

TEST_F(EffectsTest, BeamDrawsForItsTimeThenAllThreePartsReturnTogether) {
    // A beam 6 units long along z: number 3, start scale 2, width 0.5, alive for 0.25 s.
    EffectManager::SpawnBean({0, 0, 0}, {0, 0, 6}, 3, 2, 0.5f, 0.25f);
    ASSERT_EQ(ObjectPool::CountSpawned(lines[3]), 1);
    GameObject* line = ObjectPool::GetSpawned(lines[3])[0];
    GameObject* start = ObjectPool::GetSpawned(starts[3])[0];
    GameObject* end = ObjectPool::GetSpawned(ends[3])[0];
    auto* lr = line->GetComponent<engine::LineRenderer>();
    ASSERT_EQ(lr->positionCount(), 2);
    EXPECT_EQ(lr->GetPosition(1), Vector3(0, 0, 6));
    EXPECT_FLOAT_EQ(lr->widthMultiplier(), 0.5f);
    EXPECT_FLOAT_EQ(lineMaterial->mainTextureScale.x, 2.0f);  // 6 / textureLengthScale 3
    EXPECT_EQ(start->transform()->localScale(), Vector3(2));
    EXPECT_EQ(end->transform()->localScale(), Vector3(1));
    // The two ends look at each other: the start along the beam, the end back toward the start.
    EXPECT_NEAR(start->transform()->forward().z, 1, 1e-5f);
    EXPECT_NEAR(end->transform()->forward().z, -1, 1e-5f);

    int visible = 0;
    float lastOffset = lineMaterial->mainTextureOffset.x;
    // The cap of 100 frames turns a beam that stays out into a failed check instead of an endless
    // loop.
    while (ObjectPool::IsSpawned(line) && visible < 100) {
        Step(kDt);
        // The step itself may send the beam back. That frame is not counted, and its parts are not
        // expected to be spawned or scrolling any more.
        if (!ObjectPool::IsSpawned(line)) break;
        ++visible;
        EXPECT_LT(lineMaterial->mainTextureOffset.x, lastOffset) << "scrolls from start to end";
        lastOffset = lineMaterial->mainTextureOffset.x;
        EXPECT_TRUE(ObjectPool::IsSpawned(start) && ObjectPool::IsSpawned(end));
    }
    // 0.25 s is 15 frames of 1/60 s; two frames either way are allowed for where the timer starts
    // and ends.
    EXPECT_NEAR(visible * kDt, 0.25f, 2 * kDt);
    EXPECT_FALSE(ObjectPool::IsSpawned(start));
    EXPECT_FALSE(ObjectPool::IsSpawned(end));
    EXPECT_EQ(manager->ActiveBeams(), 0);

    // No time alive: back at once.
    EffectManager::SpawnBean({0, 0, 0}, {0, 0, 1}, 0, 1, 1, 0);
    // Checked without a step, so the parts must be back by the time the call returns.
    EXPECT_EQ(ObjectPool::CountSpawned(lines[0]) + ObjectPool::CountSpawned(starts[0]) +
                  ObjectPool::CountSpawned(ends[0]),
              0);
    EXPECT_THAT(log.Messages(engine::LogType::Warning), IsEmpty());
}

TEST_F(EffectsTest, BeamNumbersOutsideTheAuthoredArraysAreRefusedWithAWarning) {
    // With four ends against six lines and starts, beams 4 and 5 have two of their three parts.
    // The shortest array therefore sets the limit.
    manager->beanEnds.resize(4);     // one array shorter than the others
    manager->beanStarts[2] = nullptr;  // a hole
    const int before = ObjectPool::CountAllPooled();
    // One case each for below zero, the first index past the short array, the last index of the
    // longer ones, past all three, and the hole. A refusal must come before any part is taken, or
    // the total below would change.
    for (int beam : {-1, 4, 5, 6, 2}) EffectManager::SpawnBean({0, 0, 0}, {0, 0, 1}, beam, 1, 1, 1);
    EXPECT_EQ(ObjectPool::CountAllPooled(), before);
    EXPECT_EQ(manager->ActiveBeams(), 0);
    auto warnings = log.Messages(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 5u);
    // Warnings come in the order of the calls, so the second belongs to beam 4.
    EXPECT_THAT(warnings[1], HasSubstr("no beam 4"));
    EffectManager::SpawnBean({0, 0, 0}, {0, 0, 1}, 1, 1, 1, 1);
    EXPECT_EQ(manager->ActiveBeams(), 1) << "the beams that exist still draw";
}

TEST_F(EffectsTest, DamageNumberRisesFacesThePlayerAndGoesBackWhenItsGrowthEnds) {
    auto* player = GameObject::Create("Viewer");
    // The viewer stands 9 units above the number, so a plain look-at would tilt it; the checks on
    // forward y below would catch that.
    player->transform()->SetPosition({5, 10, 3});
    // Spawned and initialised by hand so that the test can choose the viewer, which SpawnDamage
    // takes no argument for.
    GameObject* fx = ObjectPool::Spawn(damage, Vector3(3, 1, 3));
    auto* efx = fx->GetComponent<EfxDamage>();
    efx->Init(FormatDamage(7.26f), {3, 1, 3}, player->transform());
    auto* text = efx->txtContent.Get();
    EXPECT_EQ(text->text(), "7.3");
    // The growth curve starts at 0, so the text has no size yet although it is fully opaque.
    EXPECT_EQ(text->transform()->localScale(), Vector3(0));
    EXPECT_FLOAT_EQ(text->color().a, 1);

    // 15 frames are 0.25 s: half of the 2 units of height and half of the full scale, with a
    // tolerance of 0.1 for a frame more or less.
    Run(15, kDt);  // half of its time
    EXPECT_NEAR(efx->pivot->localPosition().y, 1, 0.1f);
    EXPECT_NEAR(text->transform()->localScale().x, 0.5f, 0.1f);
    EXPECT_LT(text->color().a, 1);
    // Turned toward the viewer about the vertical axis only.
    EXPECT_NEAR(fx->transform()->forward().x, 1, 1e-4f);
    EXPECT_NEAR(fx->transform()->forward().y, 0, 1e-4f);
    // Now straight behind the number along z and 5 units below it: forward must swing to -z and
    // still stay level.
    player->transform()->SetPosition({3, -4, -2});
    Step(kDt);
    EXPECT_NEAR(fx->transform()->forward().z, -1, 1e-4f);
    EXPECT_NEAR(fx->transform()->forward().y, 0, 1e-4f);

    // With the 16 frames already stepped this makes 36, or 0.6 s, which is past the 0.5 s the
    // number lives.
    Run(20, kDt);
    EXPECT_FALSE(ObjectPool::IsSpawned(fx));
    EXPECT_FALSE(fx->activeSelf());

    // Through the manager: a fresh number starts again from the bottom.
    EffectManager::SpawnDamage({0, 0, 0}, 12);
    ASSERT_EQ(ObjectPool::CountSpawned(damage), 1);
    auto* again = ObjectPool::GetSpawned(damage)[0]->GetComponent<EfxDamage>();
    EXPECT_EQ(again->txtContent->text(), "12");
    // The pool can hand out the object that has just finished its rise, so the pivot has to be put
    // back to 0 for each use.
    EXPECT_EQ(again->pivot->localPosition(), Vector3(0));
}

// Lies until a get-up trigger picks the side it gets up from.
constexpr const char* kGetUp = R"({"name": "GetUp", "humanoid": true,
  "parameters": [{"name": "GetUpFromBack", "type": "Trigger"}, {"name": "GetUpFromBelly", "type": "Trigger"}],
  "layers": [{"name": "Base Layer", "defaultState": "Lying",
    "states": [{"name": "Lying", "loop": true}, {"name": "Back"}, {"name": "Belly"}],
    "anyStateTransitions": [
      {"to": "Back", "duration": 0, "conditions": [{"mode": "If", "parameter": "GetUpFromBack"}]},
      {"to": "Belly", "duration": 0, "conditions": [{"mode": "If", "parameter": "GetUpFromBelly"}]}]}]})";

// A humanoid figure with ragdoll bodies on its bones.
class RagdollTest : public engine::test::EngineTest {
protected:
    // Puts bodies on the hips and then on the bones numbered from 1 up, filling rigids and cols in
    // step so that one index means one bone in both. It returns void because ASSERT_TRUE can leave
    // the function early.
    void Build(int bodies) {
        root = GameObject::Create("Zed");
        // Kept inactive so that the ragdoll has its animator when it wakes; the bones are looked
        // up once the figure is active.
        root->SetActive(false);
        auto* model = GameObject::Create("Model", root->transform());
        anim = model->AddComponent<engine::Animator>(engine::AnimatorController::Parse(kGetUp, "getup.json"));
        ragdoll = root->AddComponent<RagdollController>();
        ragdoll->anim = anim;
        root->SetActive(true);
        ASSERT_TRUE(anim->isHuman());
        hips = anim->GetBoneTransform(engine::HumanBodyBones::Hips);
        for (int i = 0; i < bodies; ++i) {
            engine::Transform* bone = i == 0 ? hips : anim->GetBoneTransform(static_cast<engine::HumanBodyBones>(i));
            auto* col = bone->gameObject()->AddComponent<engine::SphereCollider>();
            col->SetRadius(0.05f);
            // The resting state of an animated figure: collider off and body kinematic, so physics
            // leaves the bones to the animator. DoRagdoll(true) reverses both, and going back
            // restores them.
            col->SetEnabled(false);
            auto* rb = bone->gameObject()->AddComponent<engine::Rigidbody>();
            rb->SetIsKinematic(true);
            rb->SetUseGravity(false);
            ragdoll->rigids.push_back(rb);
            ragdoll->cols.push_back(col);
        }
    }
    GameObject* root = nullptr;
    engine::Animator* anim = nullptr;
    engine::Transform* hips = nullptr;
    RagdollController* ragdoll = nullptr;
};

TEST_F(RagdollTest, OnPushesTheNinthBodyAndOnlyFromAnimated) {
    Build(9);
    // There is no ragdoll to leave, so the call must not start a blend or touch the animator.
    ragdoll->DoRagdoll(false, {0, 0, 1});  // animated: nothing
    EXPECT_EQ(ragdoll->ragdollState, RagdollState::animated);
    EXPECT_TRUE(anim->enabled());

    ragdoll->DoRagdoll(true, {0, 0, 1});
    EXPECT_EQ(ragdoll->ragdollState, RagdollState::ragdolled);
    EXPECT_FALSE(anim->enabled());
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_FALSE(ragdoll->rigids[i]->isKinematic());
        EXPECT_TRUE(ragdoll->cols[i]->enabled());
        // The push is the given direction times 50 and goes to index 8 alone. Velocities are read
        // before any step, so no simulation has altered the others.
        EXPECT_EQ(ragdoll->rigids[i]->velocity(), i == 8 ? Vector3(0, 0, 50) : Vector3(0)) << i;
    }
    // A push along x, so a second one would show up as a changed velocity.
    ragdoll->DoRagdoll(true, {1, 0, 0});  // already ragdolled: nothing
    EXPECT_EQ(ragdoll->rigids[8]->velocity(), Vector3(0, 0, 50));
    EXPECT_THAT(log.Messages(engine::LogType::Warning), IsEmpty());
}

TEST_F(RagdollTest, ARagdollWithoutANinthBodyFallsUnpushedWithAWarning) {
    // Five bodies end at index 4, so the one to push is absent. The fall must still happen, with
    // one warning.
    Build(5);
    ragdoll->DoRagdoll(true, {0, 0, 1});
    EXPECT_EQ(ragdoll->ragdollState, RagdollState::ragdolled);
    for (auto& r : ragdoll->rigids) EXPECT_FALSE(r->isKinematic());
    auto warnings = log.Messages(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("5 rigid bodies, no body 8"));
}

TEST_F(RagdollTest, BlendBackGetsUpTheWayItLayAndIsAnimatedAfterTheBlend) {
    // The way the hips face picks the trigger: a pitch of -90 points their forward up and gives
    // "Back", 90 points it at the ground and gives "Belly".
    const std::pair<float, const char*> poses[] = {{-90, "Back"}, {90, "Belly"}};
    for (auto [pitch, state] : poses) {
        Build(9);
        ragdoll->DoRagdoll(true, {0, 0, 0});
        hips->SetRotation(engine::Quaternions::Euler(pitch, 0, 0));  // forward up: on its back
        ragdoll->DoRagdoll(false, {0, 0, 0});
        EXPECT_EQ(ragdoll->ragdollState, RagdollState::blendToAnim);
        EXPECT_TRUE(anim->enabled());
        // The animator needs a frame to act on the trigger; one is enough because both transitions
        // last 0 s.
        Step(kDt);
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName(state)) << state;
        EXPECT_EQ(ragdoll->storedRotations.size(), 9u);
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_TRUE(ragdoll->rigids[i]->isKinematic());
            EXPECT_FALSE(ragdoll->cols[i]->enabled());
        }
        // The figure goes before the next pass builds its own, and root and the other pointers are
        // then set anew by Build.
        engine::Object::Destroy(root);
        Step(kDt);
    }

    Build(9);
    ragdoll->DoRagdoll(true, {0, 0, 0});
    ragdoll->DoRagdoll(false, {0, 0, 0});
    // The blend is timed from this moment, which the controller notes when the ragdoll is switched
    // off.
    const float began = ragdoll->ragdollingEndTime;
    int frames = 0;
    while (ragdoll->ragdollState == RagdollState::blendToAnim && frames < 200) {
        Step(kDt);
        ++frames;
    }
    EXPECT_EQ(ragdoll->ragdollState, RagdollState::animated);
    // 0.55 s is 33 frames, give or take two. The limit of 200 above leaves ample room and ends the
    // loop if the blend does not.
    EXPECT_NEAR(engine::Time::time() - began, 0.55f, 2 * kDt);
    EXPECT_GE(root->transform()->position().y, 0) << "re-seated, never below 0";
}

class KillZoneTest : public engine::test::EngineTest {};

TEST_F(KillZoneTest, PostsOneKillForThePlayerAndNothingForOthers) {
    struct Hits {
        std::vector<MessageDamage> list;
        void On(const engine::Any& p) {
            // A payload that holds no MessageDamage gives null and is passed over, so the list
            // counts damage records alone.
            if (const MessageDamage* m = AsMessageDamage(p)) list.push_back(*m);
        }
    } recorder;
    EventDispatcher::Instance()->RegisterListener(EventID::OnHit, EventCallback::Bind<&Hits::On>(&recorder));
    auto& hits = recorder.list;

    auto* zone = GameObject::Create("KillZone");
    // The box is 2 high around y -5, so it spans -6 to -4. At 20 wide it takes in both walkers, at
    // x 0 and x 4.
    zone->transform()->SetPosition({0, -5, 0});
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->SetSize({20, 2, 20});
    box->SetIsTrigger(true);
    zone->AddComponent<InteractiveForDeath>();

    // The walkers differ in tag and x alone, so a hit for one and not the other comes down to the
    // tag. The 4 units between them keep them from touching on the way down.
    const auto walker = [](const char* tag, float x) {
        auto* go = GameObject::Create(tag);
        go->SetTag(tag);
        go->transform()->SetPosition({x, 0, 0});
        return go->AddComponent<engine::CharacterController>();
    };
    auto* player = walker("Player", 0);
    auto* other = walker("Untagged", 4);
    // 40 moves of 0.25 go down 10 units, from above the box to well below it. Each walker spends
    // several frames inside, which is what makes a single hit worth checking.
    for (int i = 0; i < 40; ++i) {  // down through the zone and out below it
        player->Move({0, -0.25f, 0});
        other->Move({0, -0.25f, 0});
        Step(kDt);
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].victim.Get(), player->gameObject());
    EXPECT_FLOAT_EQ(hits[0].damage, 99999);
    // A negative y marks a record without a world point, as in the default of (0, -1, 0) checked
    // below.
    EXPECT_LT(hits[0].attackPosition.y, 0) << "no world point";
}

TEST(MessageDamageTest, NewRecordHasNoWorldPoint) {
    // A sender that fills in just some fields relies on these defaults, so changing one changes
    // what such hits mean.
    MessageDamage m;
    EXPECT_EQ(m.attackPosition, Vector3(0, -1, 0));
    EXPECT_EQ(m.victimTeam, Team::Enemy);
    EXPECT_FLOAT_EQ(m.offsetY, 1);
}

}  // namespace
}  // namespace game
