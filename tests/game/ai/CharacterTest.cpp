// Characters, the parameter tables, the attack table and the figure helpers, on real frames.
#include "game/ai/Character.h"

#include <gmock/gmock.h>

#include "engine/anim/AnimatorController.h"
#include "engine/physics/Collider.h"
#include "game/ai/AnimationHelper.h"
#include "game/core/AnimatorConstants.h"
#include "game/ai/AttackConfiguration.h"
#include "game/ai/OutfitController.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::Animator;
using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Checks the parts a fighting figure is made of, apart from its behaviour. Characters, the
// animation helper and the outfit controller are put on small hierarchies and run on real frames,
// while the attack table is parsed from text, loaded from files and rebuilt from its authoring
// inputs. The parts meet in the zombie's controller: the parameter hashes address it, and the
// lengths in the attack table must equal its clips. Character's lookups stay empty until
// EditorConfig has run. Bad input is judged by the log as well as by the values, so several tests
// count the captured messages.
struct Figure : Character {};

class CharacterTest : public engine::test::EngineTest {
protected:
    // Filters the captured log by level, so a test can ask for silence at one level and ignore the
    // others.
    std::vector<std::string> Warnings() const { return log.Messages(engine::LogType::Warning); }
    std::vector<std::string> Errors() const { return log.Messages(engine::LogType::Error); }
};

TEST_F(CharacterTest, EditorConfigFindsAnimatorAndBodyBelowTheFigure) {
    GameObject* root = GameObject::Create("Zed");
    GameObject* model = GameObject::Create("Model", root->transform());
    GameObject* hips = GameObject::Create("Hips", model->transform());
    auto* anim = model->AddComponent<Animator>(engine::AnimatorController::Load("animators/zombie"));
    hips->AddComponent<engine::CapsuleCollider>();
    auto* body = hips->AddComponent<engine::Rigidbody>();
    hips->SetActive(false);  // a ragdoll part switched off is still found
    auto* f = root->AddComponent<Figure>();
    // Adding the component finds nothing by itself; the references are filled by EditorConfig.
    EXPECT_EQ(f->Anim(), nullptr);
    EXPECT_EQ(f->Rigid(), nullptr);
    f->EditorConfig();
    EXPECT_EQ(f->Anim(), anim);
    EXPECT_EQ(f->Rigid(), body);

    // A flat figure has neither, and its setters do nothing.
    auto* flat = GameObject::Create("Nextbot")->AddComponent<Figure>();
    flat->EditorConfig();
    EXPECT_EQ(flat->Anim(), nullptr);
    EXPECT_EQ(flat->Rigid(), nullptr);
    // With no animator the setters have to return quietly, since a flat figure goes through the
    // same calls as an animated one.
    flat->TriggerAnimation(AnimatorConstants::runParam);
    flat->SetAnimationInt(AnimatorConstants::attackParam, 2);
    Step();
    EXPECT_THAT(Warnings(), IsEmpty());
    EXPECT_THAT(Errors(), IsEmpty());

    // Destroyed parts are not kept alive through the character.
    engine::Object::Destroy(model);
    Step();
    // The getters give null after the parts are gone, not a stale pointer, and the setter below
    // must cope with that too.
    EXPECT_EQ(f->Anim(), nullptr);
    EXPECT_EQ(f->Rigid(), nullptr);
    f->SetAnimationBool(AnimatorConstants::isKnocking, true);
}

TEST_F(CharacterTest, ParameterTablesHashTheNamesTheControllersUse) {
    // Pairs each constant with the literal name it must hash to. Some names occur in both tables,
    // such as "Speed" and "Attack", and then the two constants must be equal.
    struct Row {
        int hash;
        const char* name;
    };
    // Spelling slips here would silently address nothing on the controllers.
    for (Row r : {Row{AnimatorConstants::Rotation, "Rotation"},
                  Row{AnimatorConstants::MovementX, "MovementX"},
                  Row{AnimatorConstants::MovementZ, "MovementZ"},
                  Row{AnimatorConstants::MovementSpeed, "MovementSpeed"},
                  Row{AnimatorConstants::CrouchToStand, "CrouchToStand"},
                  Row{AnimatorConstants::Grounded, "Grounded"},
                  Row{AnimatorConstants::Jump, "Jump"},
                  Row{AnimatorConstants::FreeFall, "FreeFall"},
                  Row{AnimatorConstants::MotionSpeed, "MotionSpeed"},
                  Row{AnimatorConstants::WeaponType, "WeaponType"},
                  Row{AnimatorConstants::WeaponTypeFloat, "WeaponTypeFloat"},
                  Row{AnimatorConstants::IsAiming, "IsAiming"},
                  Row{AnimatorConstants::Attack, "Attack"},
                  Row{AnimatorConstants::AttackCancel, "AttackCancel"},
                  Row{AnimatorConstants::Combo, "Combo"},
                  Row{AnimatorConstants::Reload, "Reload"},
                  Row{AnimatorConstants::GetHit, "GetHit"},
                  Row{AnimatorConstants::GetHitAngle, "GetHitAngle"},
                  Row{AnimatorConstants::CancelGetHit, "CancelGetHit"},
                  Row{AnimatorConstants::speedParam, "Speed"},
                  Row{AnimatorConstants::isAttackingParam, "IsAttacking"},
                  Row{AnimatorConstants::isKnocking, "IsKnocking"},
                  Row{AnimatorConstants::idleParam, "Idle"},
                  Row{AnimatorConstants::fightParam, "Fight"},
                  Row{AnimatorConstants::runParam, "Run"},
                  Row{AnimatorConstants::deathParam, "Death"},
                  Row{AnimatorConstants::attackParam, "Attack"},
                  Row{AnimatorConstantsV1::speedParam, "Speed"},
                  Row{AnimatorConstantsV1::attackParam, "Attack"},
                  Row{AnimatorConstantsV1::attackCountParam, "AttackCount"},
                  Row{AnimatorConstantsV1::attackCancelParam, "AttackCancel"},
                  Row{AnimatorConstantsV1::weaponTypeParam, "WeaponType"},
                  Row{AnimatorConstantsV1::weaponTypeFloatParam, "WeaponTypeFloat"},
                  Row{AnimatorConstantsV1::hitParam, "Hit"},
                  Row{AnimatorConstantsV1::hitCancelParam, "HitCancel"},
                  Row{AnimatorConstantsV1::idleParam, "Idle"},
                  Row{AnimatorConstantsV1::walkParam, "Walking"},
                  Row{AnimatorConstantsV1::jumpParam, "Jump"},
                  Row{AnimatorConstantsV1::aimParam, "IsAiming"},
                  Row{AnimatorConstantsV1::standBackParam, "GetUpFromBack"},
                  Row{AnimatorConstantsV1::standBellyParam, "GetUpFromBelly"},
                  Row{AnimatorConstantsV1::appearParam, "Appear"},
                  Row{AnimatorConstantsV1::appearTypeParam, "AppearType"},
                  Row{AnimatorConstantsV1::victoryParam, "Victory"},
                  Row{AnimatorConstantsV1::victoryTypeParam, "VictoryType"},
                  Row{AnimatorConstantsV1::carGetIn, "CarGetIn"},
                  Row{AnimatorConstantsV1::carOpenDoor, "CarOpenDoor"},
                  Row{AnimatorConstantsV1::carRollDoor, "CarRollDoor"},
                  Row{AnimatorConstantsV1::carGetOut, "CarGetOut"},
                  Row{AnimatorConstantsV1::carCloseDoor, "CarCloseDoor"},
                  Row{AnimatorConstantsV1::carDrive, "CarDrive"},
                  Row{AnimatorConstantsV1::motoGetOn, "MotoGetOn"},
                  Row{AnimatorConstantsV1::motoGetOff, "MotoGetOff"},
                  Row{AnimatorConstantsV1::motoRide, "MotoRide"}})
        EXPECT_EQ(r.hash, Animator::StringToHash(r.name)) << r.name;

    // The zombie's controller has every parameter the zombie and the ragdoll drive, and the
    // setters reach them through the hashes.
    GameObject* go = GameObject::Create("Zed");
    // The shipped controller and not a made-up one, so a parameter renamed in the asset fails
    // here.
    auto* anim = go->AddComponent<Animator>(engine::AnimatorController::Load("animators/zombie"));
    auto* f = go->AddComponent<Figure>();
    f->EditorConfig();
    // Covers only what is driven on a zombie. The tables also hold names for vehicles and weapons,
    // which this controller is not asked to have.
    for (int p :
         {AnimatorConstants::idleParam, AnimatorConstants::runParam, AnimatorConstants::fightParam,
          AnimatorConstants::attackParam, AnimatorConstants::deathParam, AnimatorConstants::isKnocking,
          AnimatorConstants::speedParam, AnimatorConstantsV1::standBackParam, AnimatorConstantsV1::standBellyParam,
          AnimatorConstantsV1::victoryParam, AnimatorConstantsV1::victoryTypeParam})
        EXPECT_TRUE(anim->HasParameter(p)) << anim->runtimeAnimatorController()->NameOfHash(p);
    Step();
    f->SetAnimationInt(AnimatorConstants::attackParam, 3);
    f->SetAnimationBool(AnimatorConstants::isKnocking, true);
    // Written through the hash and read back by name, which proves that both reach the same
    // parameter.
    EXPECT_EQ(anim->GetInteger("Attack"), 3);
    EXPECT_TRUE(anim->GetBool("IsKnocking"));
    // Clears any waiting idle or run trigger first, so that only the run set on the next line can
    // start a transition.
    f->ResetTriggerAnimation({AnimatorConstants::idleParam, AnimatorConstants::runParam});
    f->TriggerAnimation(AnimatorConstants::runParam);
    Run(2);
    // After two frames the change may still be blending or may be complete, so Run is accepted as
    // the next or the current state.
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Run") || anim->GetCurrentAnimatorStateInfo(0).IsName("Run"));
}

TEST_F(CharacterTest, AttackDataTimesAreFractionsOfTheClip) {
    struct Case {
        float time, trigger, finish, timeTrigger, timeFinish;
    };
    // A clip of length 2 with fractions 0.3 and 0.35 triggers at 0.6 and finishes at 0.7. A length
    // of 0 gives 0 for both, as the times are products and nothing is divided.
    for (Case c : {Case{2, 0.3f, 0.35f, 0.6f, 0.7f}, Case{1.6f, 0.45f, 0.5f, 0.72f, 0.8f}, Case{0, 0.5f, 1, 0, 0},
                   Case{3, 0, 0.8f, 0, 2.4f}}) {
        AttackData d;
        d.time = c.time;
        d.percentTrigger = c.trigger;
        d.percentFinish = c.finish;
        EXPECT_FLOAT_EQ(d.timeTrigger(), c.timeTrigger) << c.time << " x " << c.trigger;
        EXPECT_FLOAT_EQ(d.timeFinish(), c.timeFinish) << c.time << " x " << c.finish;
    }
}

// Shared by every path that must fall back: a fresh table, unreadable text, a missing file and a
// path outside the assets. A changed default needs changing here only.
void ExpectDefaults(const AttackConfiguration& c) {
    EXPECT_TRUE(c.punchs.empty() && c.melees.empty() && c.throws.empty() && c.pistols.empty() && c.riffles.empty() &&
                c.swords.empty() && c.rpgs.empty());
    EXPECT_EQ(c.maxPunch, 4);
    EXPECT_EQ(c.rangePunch, 2);
    EXPECT_EQ(c.maxMelee, 3);
    EXPECT_EQ(c.rangeMelee, 4);
    EXPECT_EQ(c.rangeThrow, 6);
    EXPECT_EQ(c.rangePistol, 6);
    EXPECT_EQ(c.rangeRiffle, 6);
    EXPECT_EQ(c.rangeSword, 4);
    EXPECT_EQ(c.rangeRPG, 6);
}

TEST_F(CharacterTest, AttackConfigurationReadsWhatTheFileNamesAndKeepsTheRest) {
    ExpectDefaults(AttackConfiguration{});

    // Sets one whole number, one fraction and one list, so that the fields left out can be seen to
    // keep their values.
    AttackConfiguration c = AttackConfiguration::Parse(R"({
        "maxPunch": 6, "rangeSword": 2.5,
        "pistols": [{"name": "Shoot", "index": 0, "percentTrigger": 0.2, "percentFinish": 0.25, "time": 0.8,
                     "weaponType": "Pistol"},
                    {"name": "Shoot2", "weaponType": 101}]
    })",
                                                       "ai/test.json");
    EXPECT_EQ(c.maxPunch, 6);
    EXPECT_EQ(c.rangeSword, 2.5f);
    EXPECT_EQ(c.rangePunch, 2) << "missing fields keep their defaults";
    EXPECT_EQ(c.maxMelee, 3);
    ASSERT_EQ(c.pistols.size(), 2u);
    EXPECT_EQ(c.pistols[0].name, "Shoot");
    // 0.8 * 0.2 = 0.16.
    EXPECT_FLOAT_EQ(c.pistols[0].timeTrigger(), 0.16f);
    EXPECT_EQ(c.pistols[0].weaponType, WeaponType::Pistol);
    // The weapon type may be written as a name or as a number; 101 is read as Rifle.
    EXPECT_EQ(c.pistols[1].weaponType, WeaponType::Rifle);
    // The defaults also hold inside a list entry: the second pistol names no time and gets 0.
    EXPECT_EQ(c.pistols[1].time, 0);
    EXPECT_THAT(Warnings(), IsEmpty());

    // Fields of the wrong type are logged with the path and keep their defaults; the rest loads.
    c = AttackConfiguration::Parse(R"({
        "maxPunch": 2.5, "rangeMelee": "far", "rangeRPG": 9, "swords": {"name": "Slash"},
        "punchs": [{"name": "Jab", "time": "long", "weaponType": "Laser"}],
        "rangPunch": 3
    })",
                                   "ai/bad.json");
    // 2.5 is a number but not a whole one, so it is refused and not cut to 2.
    EXPECT_EQ(c.maxPunch, 4);
    EXPECT_EQ(c.rangeMelee, 4);
    EXPECT_EQ(c.rangeRPG, 9);
    // A single object where a list is expected is not taken as a list of one.
    EXPECT_TRUE(c.swords.empty());
    // The entry survives its bad fields: the name is kept, and only the time and the weapon type
    // fall back.
    ASSERT_EQ(c.punchs.size(), 1u);
    EXPECT_EQ(c.punchs[0].name, "Jab");
    EXPECT_EQ(c.punchs[0].time, 0);
    EXPECT_EQ(c.punchs[0].weaponType, WeaponType::None);
    EXPECT_EQ(c.rangePunch, 2);
    const auto w = Warnings();
    // Five fields of the wrong type or value and one unknown name, each logged once.
    EXPECT_EQ(w.size(), 6u);
    // A field inside a list is reported with its position, as in punchs[0].time, so the author can
    // find it in a long file.
    for (const char* key : {"\"maxPunch\"", "\"rangeMelee\"", "\"swords\"", "\"punchs[0].time\"",
                            "\"punchs[0].weaponType\"", "unknown field \"rangPunch\""}) {
        bool found = false;
        // The field and the file must be named in the same message; two separate lines would not
        // do.
        for (const std::string& line : w)
            found = found || (line.find(key) != std::string::npos && line.find("ai/bad.json") != std::string::npos);
        EXPECT_TRUE(found) << key;
    }

    // A file that is not an object gives the defaults, logged once with its path.
    for (const char* text : {"{\"maxPunch\": 7,", "[1, 2]", "", "null"}) {
        // Cleared for each text, so the count of one error belongs to that text alone.
        log.Clear();
        // The cut-off text does name maxPunch 7 before it breaks. Nothing of it may be kept: text
        // that cannot be parsed gives the defaults as a whole.
        ExpectDefaults(AttackConfiguration::Parse(text, "ai/broken.json"));
        ASSERT_EQ(Errors().size(), 1u) << text;
        EXPECT_THAT(Errors()[0], HasSubstr("ai/broken.json")) << text;
    }
}

TEST_F(CharacterTest, AttackConfigurationFilesMissingOrMalformedGiveDefaults) {
    engine::test::TempDir assets("grimfield-attack");
    // Points the loader at a folder holding one good and one broken file. It is reset at the end
    // because the directory is shared by the whole process.
    engine::Paths::SetAssetsDirectory(assets.path());
    assets.Write("ai/AttackConfiguration.json", R"({"rangeThrow": 8, "maxMelee": 5})");
    assets.Write("ai/Broken.json", R"({"rangeThrow": )");
    // Without an argument the loader reads ai/AttackConfiguration.json. Names are given without
    // the extension, as the calls below show.
    AttackConfiguration c = AttackConfiguration::Load();
    EXPECT_EQ(c.rangeThrow, 8);
    EXPECT_EQ(c.maxMelee, 5);
    EXPECT_EQ(c.maxPunch, 4);
    EXPECT_THAT(Errors(), IsEmpty());

    ExpectDefaults(AttackConfiguration::Load("ai/Broken"));
    ASSERT_EQ(Errors().size(), 1u);
    // The error carries the full path of the file, not just the short name that was asked for.
    EXPECT_THAT(Errors()[0], HasSubstr((assets / "ai/Broken.json").string()));

    // Drops the error of the broken file, which would otherwise pass for the message about the
    // missing one.
    log.Clear();
    ExpectDefaults(AttackConfiguration::Load("ai/Missing"));
    EXPECT_FALSE(log.Messages().empty()) << "a missing file is logged";
    // A name that climbs out of the assets folder gives the defaults like any other failed load.
    ExpectDefaults(AttackConfiguration::Load("../outside"));
    engine::Paths::ResetAssetsDirectory();
}

TEST_F(CharacterTest, EditorConfigurationBuildsEachListFromItsClips) {
    // The clip and trigger lists are authoring inputs, and the attack lists are built from them.
    // Several clips have no trigger of their own, and the old punches are there to be replaced.
    AttackConfiguration c = AttackConfiguration::Parse(R"({
        "punchs": [{"name": "Stale"}, {"name": "Stale2"}],
        "punchClips": [{"name": "Jab", "length": 2}, {"name": "Hook", "length": 1}, {"name": "Upper", "length": 1.5}],
        "punchTriggers": [0.3, 0.5],
        "meleeClips": [{"name": "Swing", "length": 2}, {"name": "Smash", "length": 3}],
        "meleeTriggers": [0.4],
        "throwClips": [{"name": "Toss", "length": 1}], "throwTriggers": [0.6],
        "pistolClips": [{"name": "Shoot", "length": 1}],
        "riffleClips": [{"name": "Burst", "length": 1}], "riffleTriggers": [0.1],
        "swordClips": [{"name": "Slash", "length": 1}], "swordTriggers": [0.2],
        "rpgClips": [{"name": "Fire", "length": 1}], "rpgTriggers": [0.7],
        "rangeRPG": 12
    })",
                                                       "ai/authoring.json");
    ASSERT_THAT(Warnings(), IsEmpty());
    // Rebuilds the table in place. Parsing alone leaves the attack lists as the file wrote them.
    c.EditorConfiguration();

    // Stale entries go; one per clip, in order, with its name, position and length.
    ASSERT_EQ(c.punchs.size(), 3u);
    // The row refers to the entry inside the table and does not copy it, so the table must not be
    // rebuilt while rows are in use.
    struct Row {
        const AttackData& d;
        const char* name;
        int index;
        float time, trigger, finish;
        WeaponType type;
    };
    // The finish is the trigger plus 0.05, so 0.3 gives 0.35. Where no trigger is given both stay
    // 0, and the finish does not become 0.05. Each list also stamps its own weapon type on its
    // entries.
    for (Row r : {Row{c.punchs[0], "Jab", 0, 2, 0.3f, 0.35f, WeaponType::Fist},
                  Row{c.punchs[1], "Hook", 1, 1, 0.5f, 0.55f, WeaponType::Fist},
                  Row{c.punchs[2], "Upper", 2, 1.5f, 0, 0, WeaponType::Fist},  // no trigger fraction
                  Row{c.melees[0], "Swing", 0, 2, 0.4f, 0.8f, WeaponType::Bat},
                  Row{c.melees[1], "Smash", 1, 3, 0, 0.8f, WeaponType::Bat},  // melee always ends at 0.8
                  Row{c.throws[0], "Toss", 0, 1, 0.6f, 0.65f, WeaponType::Grenade},
                  Row{c.pistols[0], "Shoot", 0, 1, 0, 0, WeaponType::Pistol},
                  Row{c.riffles[0], "Burst", 0, 1, 0.1f, 0.15f, WeaponType::Rifle},
                  Row{c.swords[0], "Slash", 0, 1, 0.2f, 0.25f, WeaponType::Sword},
                  Row{c.rpgs[0], "Fire", 0, 1, 0.7f, 0.75f, WeaponType::RPG}}) {
        EXPECT_EQ(r.d.name, r.name);
        EXPECT_EQ(r.d.index, r.index) << r.name;
        EXPECT_FLOAT_EQ(r.d.time, r.time) << r.name;
        EXPECT_FLOAT_EQ(r.d.percentTrigger, r.trigger) << r.name;
        EXPECT_FLOAT_EQ(r.d.percentFinish, r.finish) << r.name;
        EXPECT_EQ(r.d.weaponType, r.type) << r.name;
    }
    EXPECT_EQ(c.melees.size(), 2u);
    EXPECT_EQ(c.rangeRPG, 12) << "ranges are authored, not rebuilt";
    // 2 * 0.8 = 1.6.
    EXPECT_FLOAT_EQ(c.melees[0].timeFinish(), 1.6f);
}

// Guards the shipped file against drift in two directions: its lists must be what its own inputs
// would build, and its lengths must match the animation clips.
TEST_F(CharacterTest, ShippedAttackTableLoadsCleanAndMatchesItsClips) {
    AttackConfiguration shipped = AttackConfiguration::Load();
    // Nothing may be logged at any level, so an unknown field or a wrong type in the shipped file
    // fails here.
    EXPECT_THAT(log.Messages(), IsEmpty());
    ASSERT_FALSE(shipped.punchs.empty());
    // Rebuilds a copy, which leaves the loaded table untouched for the comparison.
    AttackConfiguration rebuilt = shipped;
    rebuilt.EditorConfiguration();
    // Stops the test on a mismatch, because the loop below reads both lists with one index.
    ASSERT_EQ(rebuilt.punchs.size(), shipped.punchs.size()) << "the lists were built from the inputs";
    auto controller = engine::AnimatorController::Load("animators/zombie");
    for (size_t i = 0; i < shipped.punchs.size(); ++i) {
        const AttackData &a = shipped.punchs[i], &b = rebuilt.punchs[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.index, b.index);
        EXPECT_FLOAT_EQ(a.time, b.time);
        EXPECT_FLOAT_EQ(a.percentTrigger, b.percentTrigger);
        EXPECT_FLOAT_EQ(a.percentFinish, b.percentFinish);
        EXPECT_EQ(a.weaponType, b.weaponType);
        // Each clip is a state of the zombie's controller with the same length.
        int layer = -1, state = -1;
        // The attack's name is also the name of the state it plays. On success the layer and state
        // indices are filled in, and the next line uses them.
        ASSERT_TRUE(controller->FindState(Animator::StringToHash(a.name), 0, layer, state)) << a.name;
        // Trigger and finish times are fractions of this length; a wrong one would shift the hit
        // away from the movement on screen.
        EXPECT_FLOAT_EQ(controller->layers[layer].states[state].length, a.time) << a.name;
    }
}

// The smallest controller that moves a figure: one looping state whose root travels 2 units a
// second along z.
constexpr const char* kWalker = R"({
  "layers": [{"states": [{"name": "Walk", "length": 1, "loop": true, "rootVelocity": [0, 0, 2]}]}]
})";

TEST_F(CharacterTest, AnimationHelperKeepsClipRootMotionFromMovingTheFigure) {
    auto controller = engine::AnimatorController::Parse(kWalker, "walker.json");
    // Root motion is switched on for each walker, so a figure that stands still can only be held
    // by its helper.
    auto makeWalker = [&](const char* name) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<Animator>(controller)->SetApplyRootMotion(true);
        return go;
    };
    GameObject* free = makeWalker("Free");
    GameObject* held = makeWalker("Held");
    auto* helper = held->AddComponent<AnimationHelper>();
    // The helper may come before the animator on a figure built in code.
    GameObject* late = GameObject::Create("Late");
    late->AddComponent<AnimationHelper>();
    late->AddComponent<Animator>(controller)->SetApplyRootMotion(true);
    Run(30);
    // The control case: without it, the zero positions below could also mean that the clip moves
    // nothing. Half a unit takes a quarter of a second at 2 units a second.
    EXPECT_GT(free->transform()->position().z, 0.5f) << "root motion moves a figure without a helper";
    // Compared exactly, because a held figure must not creep even by a rounding step.
    EXPECT_EQ(held->transform()->position(), engine::Vector3(0));
    // Here the helper was added first and had no animator to find yet, but it must still take hold
    // of the one added later.
    EXPECT_EQ(late->transform()->position(), engine::Vector3(0));
    // Called by hand, since this clip has no events. They only have to get through without an
    // error, which the last line of the test checks.
    helper->OnFootstep();
    helper->OnLand();

    // Disabled, the helper gives root motion back; enabled again, it takes it over again.
    helper->SetEnabled(false);
    Run(30);
    // The place the figure reached while free is kept as the mark for the next check.
    const float z = held->transform()->position().z;
    EXPECT_GT(z, 0.5f);
    helper->SetEnabled(true);
    Run(30);
    // Taking over again stops further movement and does not pull the figure back to where it was
    // held before.
    EXPECT_EQ(held->transform()->position().z, z);

    // Destroyed, it leaves nothing behind on the animator that outlives it.
    engine::Object::Destroy(helper);
    Run(30);
    EXPECT_GT(held->transform()->position().z, z);
    EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(CharacterTest, OutfitControllerFindsTheRigsAttachmentPoints) {
    GameObject* root = GameObject::Create("Soldier");
    auto child = [](GameObject* parent, const char* name) { return GameObject::Create(name, parent->transform()); };
    GameObject* hips = child(root, "mixamorig:Hips");
    GameObject* spine = child(hips, "mixamorig:Spine");
    // The attachment point is the end bone at the top of the head, not the head bone above it in
    // the tree.
    GameObject* head = child(child(spine, "mixamorig:Head"), "mixamorig:HeadTop_End");
    GameObject* right =
        child(child(child(spine, "mixamorig:RightShoulder"), "mixamorig:RightArm"), "mixamorig:RightHand");
    child(right, "mixamorig:RightHandIndex1");  // below the hand: the hand comes first
    GameObject* leftArm = child(spine, "mixamorig:LeftArm");
    GameObject* left = child(leftArm, "mixamorig:LeftHand");
    // Switches off the whole left arm, so the hand below it is inactive through its parent and
    // must still be found.
    leftArm->SetActive(false);
    auto* outfit = root->AddComponent<OutfitController>();
    outfit->EditorConfig();
    EXPECT_EQ(outfit->TfHead(), head->transform());
    EXPECT_EQ(outfit->TfRightHand(), right->transform());
    EXPECT_EQ(outfit->TfLeftHand(), left->transform()) << "inactive parts count";

    // A rig with other bone names has no attachment points.
    GameObject* other = GameObject::Create("Robot");
    // These names lack the "mixamorig:" prefix. The hand's name otherwise fits, so the search must
    // compare the prefix too.
    child(child(other, "Head"), "RightHand");
    auto* none = other->AddComponent<OutfitController>();
    none->EditorConfig();
    // All three stay null after a search without a match, so users of the points have to allow for
    // null.
    EXPECT_EQ(none->TfHead(), nullptr);
    EXPECT_EQ(none->TfRightHand(), nullptr);
    EXPECT_EQ(none->TfLeftHand(), nullptr);
}

}  // namespace
}  // namespace game
