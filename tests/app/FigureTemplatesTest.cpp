// The figure templates behind the catalog: what every figure is built of, and how it moves.
#include "app/FigureTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/CoreScene.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Addressables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FigureRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ai/AnimationStateMachine.h"
#include "game/ai/FigurePoser.h"
#include "game/ai/ZombieController.h"
#include "game/content/GameContent.h"
#include "game/core/GameLayers.h"
#include "tests/support/EngineTest.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vector3;
using game::ItemCategory;

class FigureTemplatesTest : public engine::test::EngineTest {
protected:
    // The templates put each figure on a game layer, so the layers are installed before a test
    // builds one.
    FigureTemplatesTest() { game::GameLayers::Install(); }
};

// Looks a state up by name in the first layer only and gives null if it is not there. The pointer
// goes into the controller, which has to outlive it; at(0) throws for a controller without layers.
const engine::AnimatorState* StateOf(const engine::AnimatorController& c, std::string_view name) {
    for (const auto& s : c.layers.at(0).states)
        if (s.name == name) return &s;
    return nullptr;
}

TEST_F(FigureTemplatesTest, EveryCatalogFigureIsBuiltAsItsSideAndKindNeed) {
    // Registration comes first, because the loop asks the addressables whether each catalog path
    // has a template.
    RegisterFigureTemplates();
    int figures = 0;
    for (const auto& item : game::GameContent::Items()->list) {
        if (item->category != ItemCategory::Enemy && item->category != ItemCategory::Nextbot &&
            item->category != ItemCategory::Ally)
            continue;
        // Counted so that the total can be checked after the loop; a catalog with no figures would
        // otherwise pass without a single check.
        ++figures;
        SCOPED_TRACE(*item->id);
        ASSERT_TRUE(engine::Addressables::HasTemplate(*item->templatePath));
        const engine::TemplatePtr t = BuildFigureTemplate(*item->id);
        ASSERT_TRUE(t);
        GameObject* g = engine::Object::Instantiate(*t);
        // Both sides of the comparison are booleans: enemies and nextbots must carry the tag, and
        // allies must not.
        EXPECT_EQ(g->CompareTag("Enemy"), item->category != ItemCategory::Ally);
        EXPECT_EQ(g->layer(), game::GameLayers::kFigure);
        auto* z = g->GetComponent<game::ZombieController>();
        ASSERT_TRUE(z);
        ASSERT_TRUE(g->GetComponent<engine::NavMeshAgent>());
        EXPECT_EQ(z->Agent(), g->GetComponent<engine::NavMeshAgent>());
        ASSERT_TRUE(g->GetComponent<engine::Rigidbody>());
        // A kinematic body is not moved by forces, so physics does not pull against the agent that
        // walks the figure.
        EXPECT_TRUE(g->GetComponent<engine::Rigidbody>()->isKinematic());
        // Hits name the collider's own object: the root, where the controller is.
        ASSERT_TRUE(g->GetComponent<engine::BoxCollider>());
        // The controller keeps the height as a number of its own, which has to agree with the box
        // that hits are tested against.
        EXPECT_NEAR(z->sizeY, g->GetComponent<engine::BoxCollider>()->size().y, 1e-4f);
        ASSERT_TRUE(z->fxImmortal);
        EXPECT_EQ(z->fxImmortal->name(), "FX_Electricity_Red");
        // The effect is part of each figure from the start but switched off.
        EXPECT_FALSE(z->fxImmortal->activeSelf());

        engine::Animator* anim = z->Anim();
        // A nextbot is a flat picture that turns about the vertical axis to face the camera. It
        // has no animator or bones, so its branch ends with continue before the checks on those.
        if (item->category == ItemCategory::Nextbot) {
            EXPECT_EQ(anim, nullptr);
            ASSERT_TRUE(z->Spr());
            ASSERT_TRUE(z->Spr()->sprite());
            EXPECT_EQ(z->Spr()->billboard(), engine::Billboard::Vertical);
            // The shipped face, not the drawn stand-in.
            EXPECT_EQ(z->Spr()->sprite()->texture->name, "figures/faces/" + *item->id);
            continue;
        }
        ASSERT_TRUE(anim);
        EXPECT_TRUE(anim->isHuman());
        EXPECT_TRUE(z->tfHead);
        EXPECT_TRUE(z->tfHip);
        const auto& c = *anim->runtimeAnimatorController();
        for (const char* p : {"Idle", "Run", "Fight", "Death", "Attack", "IsKnocking"})
            EXPECT_TRUE(anim->HasParameter(engine::Animator::StringToHash(p))) << p;
        for (const char* s : {"Idle", "Run", "Hit1", "Hit2", "KnockDown", "Death"}) EXPECT_TRUE(StateOf(c, s)) << s;
        // Footsteps, blows and deaths are announced for the sounds; a blow where it lands.
        ASSERT_TRUE(StateOf(c, "Run"));
        EXPECT_EQ(std::count_if(StateOf(c, "Run")->events.begin(), StateOf(c, "Run")->events.end(),
                                [](const auto& e) { return e.name == "OnFootstep"; }),
                  2);
        for (int i = 0; i < 5; ++i) {
            const engine::AnimatorState* a = StateOf(c, "Attack" + std::to_string(i));
            ASSERT_TRUE(a);
            ASSERT_EQ(a->events.size(), 1u);
            EXPECT_EQ(a->events[0].name, "OnAttackHit");
            // The event's time divided by the state's length is the fraction of the attack at
            // which the blow lands, and it must agree with the controller's own value: a blow at
            // 0.5 s in a 1.25 s attack needs 0.4.
            EXPECT_NEAR(a->events[0].time / a->length, z->triggerForAttack, 1e-3f);
        }
        ASSERT_FALSE(StateOf(c, "Death")->events.empty());
        EXPECT_EQ(StateOf(c, "Death")->events[0].name, "OnDeathFall");
        auto resets = anim->GetBehaviours<game::ASMResetBool>();
        ASSERT_EQ(resets.size(), 1u);
        // The one reset behaviour clears the knock-down flag, so it does not stay set after the
        // figure has been knocked over.
        EXPECT_EQ(resets[0]->falseParams, std::vector<std::string>{"IsKnocking"});
        auto* figure = g->GetComponent<engine::FigureRenderer>();
        ASSERT_TRUE(figure);
        EXPECT_GT(figure->parts.size(), 10u);
    }
    // Enemies, nextbots and allies together; a figure added to the catalog changes this number.
    EXPECT_EQ(figures, 9);
}

// A zombie running swings its legs and holds its arms out; a dead one lies on the ground.
TEST_F(FigureTemplatesTest, ThePoserMovesTheLimbsByTheAnimationState) {
    GameObject* g = engine::Object::Instantiate(*BuildFigureTemplate("enemy_walker"));
    Step();
    auto* anim = g->GetComponent<engine::Animator>();
    auto* poser = g->GetComponent<game::FigurePoser>();
    ASSERT_TRUE(anim && poser);
    // Reads the bone's position afresh on each call, because every Pose moves the bones.
    auto bone = [&](engine::HumanBodyBones b) { return anim->GetBoneTransform(b)->position(); };
    using B = engine::HumanBodyBones;
    // Taken before the first Pose, as the measure for the fall at the end of the test.
    const float standing = bone(B::Hips).y;

    poser->Pose(engine::Animator::StringToHash("Run"), 0.2f, 0.25f, 1);
    // Copied as values, so the next Pose cannot change them. Forward is +z, so a positive
    // difference means that the left foot leads.
    const Vector3 leftFoot = bone(B::LeftFoot), rightFoot = bone(B::RightFoot);
    EXPECT_GT(leftFoot.z - rightFoot.z, 0.3f) << "one foot forward at a quarter stride";
    poser->Pose(engine::Animator::StringToHash("Run"), 0.6f, 0.75f, 1);
    // Half a stride later the sign has flipped, which shows that the legs swing and are not just
    // held apart.
    EXPECT_LT(bone(B::LeftFoot).z - bone(B::RightFoot).z, -0.3f) << "and the other at three quarters";
    // Measured from the upper arm to the hand, so the result is the arm's own reach wherever the
    // body stands.
    const Vector3 reach = bone(B::LeftHand) - bone(B::LeftUpperArm);
    EXPECT_GT(reach.z, 0.4f) << "arms held out in front";

    poser->Pose(engine::Animator::StringToHash("Death"), 1.5f, 1.0f, 1);
    // The limit scales with the figure: hips at 1.0 when standing must end below 0.4. The head is
    // checked as well, since low hips alone would also fit a figure that sits.
    EXPECT_LT(bone(B::Hips).y, standing * 0.4f);
    EXPECT_LT(bone(B::Head).y, 0.6f);
}

}  // namespace
}  // namespace app
