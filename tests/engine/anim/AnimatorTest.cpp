// Animator controllers and the Animator component, driven by real frames.
#include "engine/anim/Animator.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/anim/AnimatorModule.h"
#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The state graph most tests below run on. Idle comes first and is the starting state. Run and
// Death have no way out of their own, Attack returns to Idle at its end, and Walk waits for Ready
// or a negative Speed. The lengths, durations and thresholds are the source of the expected times
// in the tests, so changing one means working those out again.
constexpr const char* kController = R"({
  "name": "Figure", "humanoid": true,
  "parameters": [
    {"name": "Run", "type": "Trigger"}, {"name": "Death", "type": "Trigger"},
    {"name": "Speed", "type": "Float"}, {"name": "Attack", "type": "Int", "default": -1},
    {"name": "Ready", "type": "Bool"}, {"name": "MotionSpeed", "type": "Float", "default": 1}
  ],
  "layers": [{
    "states": [
      {"name": "Idle", "length": 2, "loop": true, "transitions": [
        {"to": "Run", "duration": 0, "conditions": [{"mode": "If", "parameter": "Run"}]},
        {"to": "Walk", "duration": 0.5, "interruptionSource": "Destination",
         "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.5}]}]},
      {"name": "Run", "length": 1, "loop": true, "speedParameter": "MotionSpeed", "rootVelocity": [0, 0, 3]},
      {"name": "Attack", "length": 2, "transitions": [
        {"to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1}]},
      {"name": "Death", "length": 1.5},
      {"name": "Walk", "length": 1, "loop": true, "rootVelocity": [0, 0, 1], "transitions": [
        {"to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 0.5,
         "conditions": [{"mode": "If", "parameter": "Ready"}]},
        {"to": "Run", "duration": 0, "conditions": [{"mode": "Less", "parameter": "Speed", "threshold": 0}]}]}
    ],
    "anyStateTransitions": [
      {"to": "Death", "duration": 0, "canTransitionToSelf": false,
       "conditions": [{"mode": "If", "parameter": "Death"}]},
      {"to": "Attack", "duration": 0, "canTransitionToSelf": false,
       "conditions": [{"mode": "Equals", "parameter": "Attack", "threshold": 2}]}
    ]
  }]
})";

// Writes "<what> <state> <normalised time>" for every call on the states it is attached to.
struct Tracer : StateMachineBehaviour {
    // The list is borrowed, not owned, and must outlive the animator that holds this behaviour.
    // Several tracers may share one list, which then shows the order of calls across states.
    Tracer(std::vector<std::string>* out, std::string state) : out(out), state(std::move(state)) {}
    std::vector<std::string>* out;
    std::string state;
    void Add(const char* what, const AnimatorStateInfo& info) {
        char t[16];
        // Two decimals hide the float error of summed frame steps, so the lines can be compared as
        // exact text.
        std::snprintf(t, sizeof t, "%.2f", info.normalizedTime);
        out->push_back(std::string(what) + " " + state + " " + t);
    }
    void OnStateEnter(Animator&, const AnimatorStateInfo& i, int) override { Add("enter", i); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& i, int) override { Add("update", i); }
    void OnStateExit(Animator&, const AnimatorStateInfo& i, int) override { Add("exit", i); }
};

// Fixture for animator tests. Make builds a figure from JSON, a test sets parameters or calls
// Play, steps frames to let them take effect, then reads the state through In or the lines that
// Tracers wrote to calls.
class AnimatorTest : public test::EngineTest {
protected:
    // Points go at the new figure and lets go of the previous one without destroying it, so a test
    // that calls this in a loop has to destroy the old figure itself.
    Animator* Make(const char* json = kController) {
        go = GameObject::Create("Figure");
        // The path given here is not read as a file; it names the controller in log messages,
        // which tests below compare.
        return go->AddComponent<Animator>(AnimatorController::Parse(json, "test/figure.json"));
    }
    // Looks at the current state alone. During a blend that is still the state being left; the one
    // being entered is reported by GetNextAnimatorStateInfo.
    static bool In(const Animator& a, const char* state, int layer = 0) {
        return a.GetCurrentAnimatorStateInfo(layer).IsName(state);
    }
    static constexpr float kDt = 0.1f;
    GameObject* go = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AnimatorTest, NameHashesAreStableAndMatchStateInfo) {
    // The hash is part of the data (constants computed once); it must never change.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(0x811c9dc5u));
    // The constants are above the largest int, so the hashes come out negative; the casts bring
    // both sides to the same signed value.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int>(0xbf9cf968u));
    // Checked at compile time, which also needs StringToHash to stay constexpr. Names differing in
    // case are different names.
    static_assert(Animator::StringToHash("Idle") != Animator::StringToHash("idle"));
    Animator* a = Make();
    // Read before any frame has run: the animator already reports its default state.
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Idle"));
    // The layer has no name in the JSON, so it gets "Base Layer", and the full path puts that
    // before the state's name.
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Run"));
    EXPECT_FALSE(a->GetNextAnimatorStateInfo(0).IsName("Idle"));  // no blend: empty info
    // A layer that does not exist gives info that matches no name, rather than an error.
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(3).IsName("Idle"));
}

TEST_F(AnimatorTest, TriggerFiresOnceAndStaysSetUntilATransitionUsesIt) {
    Animator* a = Make();
    Step(kDt);
    a->SetTrigger("Run");
    a->ResetTrigger("Run");  // reset before the frame: nothing happens
    Step(kDt);
    EXPECT_TRUE(In(*a, "Idle"));

    a->SetTrigger(Animator::StringToHash("Run"));
    Step(kDt);
    EXPECT_TRUE(In(*a, "Run"));
    a->Play("Idle");
    Run(3, kDt);
    EXPECT_TRUE(In(*a, "Idle")) << "the trigger was consumed by the first transition";

    // Set while in a state that does not test it: kept until Idle can use it.
    a->Play("Attack");
    // This step enters Attack at time 0. The eight steps after it add 2 s, which brings it to its
    // exit time in the last one; Idle then uses the waiting trigger in the frame after that.
    Step(0.25f);
    a->SetTrigger("Run");
    Run(8, 0.25f);  // Attack is 2 s long and leaves to Idle at its end
    EXPECT_TRUE(In(*a, "Idle"));
    Step(0.25f);
    EXPECT_TRUE(In(*a, "Run"));
}

TEST_F(AnimatorTest, StateLengthAndUnwrappedNormalisedTime) {
    Animator* a = Make();
    Step(kDt);  // enters Idle at time 0
    // Ten frames make 1 s of a 2 s state, so the normalised time is 0.5. Forty more make 5 s in
    // all, which is 2.5 loops.
    Run(10, kDt);
    AnimatorStateInfo idle = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(idle.length, 2.0f);
    EXPECT_TRUE(idle.loop);
    EXPECT_NEAR(idle.normalizedTime, 0.5f, 1e-4f);
    Run(40, kDt);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f, 1e-4f) << "not wrapped";

    // The speed parameter shortens the state; the animator's speed slows time, not the length.
    a->SetFloat("MotionSpeed", 2.0f);
    a->Play("Run");
    Step(kDt);
    Run(5, kDt);
    AnimatorStateInfo run = a->GetCurrentAnimatorStateInfo(0);
    // A clip of 1 s at a speed parameter of 2 lasts 0.5 s, so five frames of 0.1 s play it exactly
    // once.
    EXPECT_FLOAT_EQ(run.length, 0.5f);
    EXPECT_FLOAT_EQ(run.speedMultiplier, 2.0f);
    EXPECT_NEAR(run.normalizedTime, 1.0f, 1e-4f);
    // Half the animator speed over the same five frames adds 0.5 * 0.1 * 2 * 5 = 0.5 loops, taking
    // 1.0 to 1.5, while the reported length stays at 0.5.
    a->SetSpeed(0.5f);
    Run(5, kDt);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0.5f);

    // A non-looping state keeps counting past its end.
    a->SetSpeed(1.0f);
    a->Play("Death");
    Step(kDt);
    Run(30, kDt);
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).loop);
    // Thirty frames are 3 s of a 1.5 s clip, so the time stands at 2 although the state does not
    // loop.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f, 1e-4f);

    // Speed 0: the state never ends.
    a->SetFloat("MotionSpeed", 0.0f);
    a->Play("Run");
    Step(kDt);
    // The length is the clip's length divided by its speed, so a speed of 0 makes it infinite.
    EXPECT_TRUE(std::isinf(a->GetCurrentAnimatorStateInfo(0).length));
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryStateAndRespectSelfTransition) {
    Animator* a = Make();
    a->AddStateBehaviour<Tracer>("Death", &calls, "Death");
    for (const char* from : {"Idle", "Run", "Walk"}) {
        // Play takes effect in the next frame, hence the step before the check. Walk stays put
        // because Speed is 0, which is not below its threshold of 0, and Ready is not set.
        a->Play(from, 0, 0.0f);
        Step(kDt);
        ASSERT_TRUE(In(*a, from));
        a->SetTrigger("Death");
        Step(kDt);
        EXPECT_TRUE(In(*a, "Death")) << "from " << from;
    }
    calls.clear();
    a->SetTrigger("Death");  // already dying and no self-transition: stays, trigger kept
    Run(3, kDt);
    // A frame adds 0.1 / 1.5 = 0.067 to the time. The absence of an exit or enter line shows that
    // Death was not started afresh.
    EXPECT_THAT(calls, ElementsAre("update Death 0.07", "update Death 0.13", "update Death 0.20"));

    // The kept trigger fires as soon as another state plays.
    a->Play("Idle");
    // Two frames leave room for Play to take effect and for the kept trigger to be used after it.
    Run(2, kDt);
    EXPECT_TRUE(In(*a, "Death"));

    // Equals on an int parameter.
    a->Play("Idle");
    a->SetInteger("Attack", 1);
    Run(2, kDt);
    EXPECT_TRUE(In(*a, "Idle"));
    a->SetInteger("Attack", 2);
    Step(kDt);
    EXPECT_TRUE(In(*a, "Attack"));
    // Unlike a trigger, an int is not used up by the transition it allows. Attack's transition
    // would hold again in the next frame, were it not for canTransitionToSelf being false.
    EXPECT_EQ(a->GetInteger("Attack"), 2);
}

TEST_F(AnimatorTest, ExitTimeTransitions) {
    Animator* a = Make();
    // Attack (2 s) leaves to Idle when its normalised time reaches 1: after 8 steps of 0.25 s.
    a->Play("Attack");
    Step(0.25f);
    // Seven steps bring Attack to 1.75 s, a normalised 0.875, which is still short of its exit
    // time.
    Run(7, 0.25f);
    EXPECT_TRUE(In(*a, "Attack"));
    Step(0.25f);
    EXPECT_TRUE(In(*a, "Idle"));

    // Walk (1 s, looping) leaves at 0.5 of a loop once Ready holds: Ready set at 0.7 waits for 1.5.
    a->Play("Walk");
    Step(kDt);
    Run(7, kDt);
    a->SetBool("Ready", true);
    Run(7, kDt);
    // Ready has held since 0.7, past the 0.5 mark of that loop. An exit time below 1 on a looping
    // state is met when the time crosses it, once a loop, and not whenever the time is beyond it;
    // otherwise Walk would have left at 0.8.
    EXPECT_TRUE(In(*a, "Walk"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.4f, 1e-4f);
    Step(kDt);
    EXPECT_TRUE(In(*a, "Idle"));
}

TEST_F(AnimatorTest, CrossFadeBlendsBothStatesAndRootVelocity) {
    Animator* a = Make();
    a->AddStateBehaviour<Tracer>("Idle", &calls, "Idle");
    a->AddStateBehaviour<Tracer>("Run", &calls, "Run");
    // Root velocity is given in the figure's own space. The turn maps its forward +Z to world +X,
    // so Run's speed of 3 shows up in x.
    go->transform()->SetEulerAngles({0, 90, 0});  // facing +X
    a->SetApplyRootMotion(true);
    Step(kDt);
    // The arguments are a fade of 0.4 s, -1 for no particular layer, and a start offset of 0.5 s.
    a->CrossFadeInFixedTime("Run", 0.4f, -1, 0.5f);  // starts half-way into Run's 1 s clip
    EXPECT_FALSE(a->IsInTransition(0)) << "takes effect at the next frame";
    Step(kDt);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(In(*a, "Idle"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Run"));
    // The frame that starts the blend enters Run without advancing it, so it still stands at its
    // offset.
    EXPECT_FLOAT_EQ(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.5f);
    Run(2, kDt);  // half-way through the blend
    // Idle has no root velocity and Run has 3, so equal weights give 1.5.
    EXPECT_NEAR(a->velocity().x, 1.5f, 1e-4f);
    EXPECT_NEAR(a->velocity().z, 0.0f, 1e-4f);
    Run(2, kDt);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(In(*a, "Run"));
    // Run entered at 0.5 and has advanced for four frames of 0.1 s since the blend began. Its time
    // carries on when it becomes the current state.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9f, 1e-4f);
    EXPECT_NEAR(a->velocity().x, 3.0f, 1e-4f);
    // Both states played side by side during the blend, each in enter, update, exit order.
    EXPECT_THAT(calls, ElementsAre("enter Idle 0.00", "enter Run 0.50", "update Idle 0.05", "update Idle 0.10",
                                   "update Run 0.60", "update Idle 0.15", "update Run 0.70", "update Idle 0.20",
                                   "update Run 0.80", "exit Idle 0.25", "update Run 0.90"));
    // Root motion moved the object: 0.75 + 1.5 + 2.25 + 3 (per-second speeds) over 0.1 s frames.
    EXPECT_NEAR(go->transform()->position().x, 0.75f, 1e-3f);

    // A root-motion handler takes the motion over.
    int handled = 0;
    // Adds one for a frame whose motion points along +X. The handler does not apply that motion,
    // so the figure has to stay where it is.
    a->SetRootMotionHandler([&](Animator& an) { handled += an.deltaPosition().x > 0; });
    Vector3 before = go->transform()->position();
    Run(3, kDt);
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(go->transform()->position(), before);
}

TEST_F(AnimatorTest, TransitionsWithDurationCanBeInterruptedByTheirDestination) {
    Animator* a = Make();
    a->AddStateBehaviour<Tracer>("Walk", &calls, "Walk");
    Step(kDt);
    // Above the threshold of 0.5 on Idle's transition to Walk, which starts the blend in the next
    // frame.
    a->SetFloat("Speed", 1.0f);
    Step(kDt);  // Idle -> Walk over 0.5 s
    ASSERT_TRUE(a->IsInTransition(0));
    a->SetFloat("Speed", -1.0f);  // Walk -> Run may cut the blend short
    // The transition names Destination as its interruption source, so Walk's own list is tested
    // while Walk is still fading in. Speed -1 is below 0 and the change to Run takes no time, so
    // the blend ends at once.
    Step(kDt);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(In(*a, "Run"));
    // Walk was entered, so it gets its exit call although it never became the current state; by
    // then it had played 0.1 s of its 1 s.
    EXPECT_THAT(calls, ElementsAre("enter Walk 0.00", "exit Walk 0.10"));
}

TEST_F(AnimatorTest, SourceInterruptionsFollowTheListOrderAndAnyStateAlwaysInterrupts) {
    // S blends to Y over 1 s; what may cut that blend short?
    constexpr const char* kBlend = R"({
      "parameters": [{"name": "A", "type": "Bool"}, {"name": "B", "type": "Bool"}, {"name": "C", "type": "Bool"},
                     {"name": "Die", "type": "Trigger"}],
      "layers": [{"states": [
        {"name": "S", "length": 1, "loop": true, "transitions": [
          {"to": "X", "duration": 0, "conditions": [{"mode": "If", "parameter": "A"}]},
          {"to": "Y", "duration": 1, "interruptionSource": "Source", "orderedInterruption": ORDERED,
           "conditions": [{"mode": "If", "parameter": "B"}]},
          {"to": "Z", "duration": 0, "conditions": [{"mode": "If", "parameter": "C"}]}]},
        {"name": "X"}, {"name": "Y"}, {"name": "Z"}, {"name": "Dead"}],
       "anyStateTransitions": [{"to": "Dead", "duration": 0, "conditions": [{"mode": "If", "parameter": "Die"}]}]}]
    })";
    // One way of disturbing the blend from S to Y, with the current state and the blend flag
    // expected one frame later.
    struct Case {
        bool ordered;
        const char* set;  // parameter set during the blend
        const char* after;
        bool blending;
    };
    // The transition to X stands before the running one in S's list and Z after it. With ordered
    // interruption X may cut in but Z may not; unordered, Z may as well. The any-state transition
    // cuts in even when ordered.
    for (Case c : {Case{true, "C", "S", true}, Case{true, "A", "X", false}, Case{false, "C", "Z", false},
                   Case{true, "Die", "Dead", false}}) {
        SCOPED_TRACE(std::string(c.set) + (c.ordered ? " ordered" : " unordered"));
        std::string json = kBlend;
        // The placeholder is not valid JSON and must be replaced before parsing. The search
        // respects case, so it passes over the key "orderedInterruption"; 7 is the length of the
        // word.
        json.replace(json.find("ORDERED"), 7, c.ordered ? "true" : "false");
        Animator* a = Make(json.c_str());
        calls.clear();
        a->AddStateBehaviour<Tracer>("Y", &calls, "Y");
        Step(kDt);
        // Starts the blend to Y in the next frame, and B stays set. The blend lasts 1 s, so it is
        // still running when the case's own parameter is set.
        a->SetBool("B", true);
        Step(kDt);
        ASSERT_TRUE(a->IsInTransition(0));
        if (std::string(c.set) == "Die")
            a->SetTrigger("Die");
        else
            a->SetBool(c.set, true);
        Step(kDt);
        EXPECT_TRUE(In(*a, c.after));
        EXPECT_EQ(a->IsInTransition(0), c.blending);
        if (!c.blending) {
            EXPECT_THAT(calls, ElementsAre("enter Y 0.00", "exit Y 0.10")) << "the dropped destination leaves";
        }
        // In the first case Y is still fading in, so a figure left alive would go on writing to
        // the shared list during the next case.
        Object::DestroyImmediate(go);
    }
}

TEST_F(AnimatorTest, StateBehavioursGetEnterUpdatesExitInOrderAndMayDriveTheAnimator) {
    struct Starter : StateMachineBehaviour {
        // Sets a trigger from inside the enter call, which happens in the middle of the animator's
        // own update.
        void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetTrigger("Run"); }
    };
    struct Thrower : StateMachineBehaviour {
        void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { throw std::runtime_error("boom"); }
    };
    Animator* a = Make();
    // A state can be named by its full path, here, or by its short name, as in the next line.
    a->AddStateBehaviour<Tracer>("Base Layer.Idle", &calls, "Idle");
    a->AddStateBehaviour<Starter>("Idle");
    ASSERT_NE(a->AddStateBehaviour<Thrower>("Run"), nullptr);
    // Added after the throwing behaviour on the same state, so its lines show that the calls go on
    // after a throw.
    a->AddStateBehaviour<Tracer>("Run", &calls, "Run");
    // An unknown state gives null and a logged message naming the controller and the object, and
    // nothing is attached.
    EXPECT_EQ(a->AddStateBehaviour<Tracer>("Nowhere", &calls, "x"), nullptr);
    EXPECT_TRUE(log.Contains("[Animator] State 'Nowhere' could not be found on test/figure.json (Figure)"));
    Run(3, kDt);
    // Idle's enter sets the trigger, which its transitions see in the same frame.
    EXPECT_THAT(calls, ElementsAre("enter Idle 0.00", "exit Idle 0.00", "enter Run 0.00", "update Run 0.10",
                                   "update Run 0.20"));
    // The throwing behaviour is logged each time and does not stop the one after it.
    EXPECT_EQ(log.Count("StateMachineBehaviour.OnStateUpdate: boom"), 2);
    EXPECT_NE(a->GetBehaviour<Starter>(), nullptr);
    // The tracers on Idle and Run; the one meant for the unknown state was not kept.
    EXPECT_EQ(a->GetBehaviours<Tracer>().size(), 2u);
}

TEST_F(AnimatorTest, DisablingResetsUnlessKeepStateOnDisable) {
    Animator* a = Make();
    a->AddStateBehaviour<Tracer>("Run", &calls, "Run");
    a->SetFloat("MotionSpeed", 3.0f);
    a->Play("Run");
    Run(3, kDt);
    a->SetEnabled(false);
    Run(3, kDt);
    // While disabled, the animator already reports the default state and the default parameter
    // values, not what it last played.
    EXPECT_TRUE(In(*a, "Idle"));
    EXPECT_FLOAT_EQ(a->GetFloat("MotionSpeed"), 1.0f);
    EXPECT_EQ(a->GetInteger("Attack"), -1);
    a->SetEnabled(true);
    Step(kDt);
    EXPECT_TRUE(In(*a, "Idle"));
    // The first frame after enabling enters the default state afresh at time 0.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    // Enabling again must not register the animator with the module a second time, or it would
    // advance twice a frame.
    EXPECT_EQ(engine().Module<AnimatorModule>().count(), 1);

    a->SetKeepAnimatorStateOnDisable(true);
    a->Play("Run");
    // The first frame enters Run at 0 and the other two bring it to 0.2. The disabled frames add
    // nothing, so the step after enabling gives 0.3.
    Run(3, kDt);
    calls.clear();
    a->SetEnabled(false);
    Run(3, kDt);
    a->SetEnabled(true);
    Step(kDt);
    EXPECT_TRUE(In(*a, "Run"));
    EXPECT_FLOAT_EQ(a->GetFloat("MotionSpeed"), 1.0f);
    EXPECT_THAT(calls, ElementsAre("update Run 0.30")) << "resumed where it stopped, without a new entry";
    EXPECT_EQ(engine().Module<AnimatorModule>().count(), 1);
    Object::DestroyImmediate(go);
    EXPECT_EQ(engine().Module<AnimatorModule>().count(), 0);
}

TEST_F(AnimatorTest, DampedFloatApproachesAndParametersAreTyped) {
    Animator* a = Make();
    // The last two arguments are the damping time and the time passed. From 0, the value covers 1
    // - exp(-0.1 / 0.1), about 0.63, of the way to the target.
    a->SetFloat("Speed", 1.0f, 0.1f, 0.1f);
    EXPECT_NEAR(a->GetFloat("Speed"), 1.0f - std::exp(-1.0f), 1e-5f);
    a->SetFloat("Speed", 1.0f, 0.1f, 0.0f);  // no time passed
    EXPECT_NEAR(a->GetFloat("Speed"), 1.0f - std::exp(-1.0f), 1e-5f);
    // With no damping time the value jumps straight to the target.
    a->SetFloat("Speed", 4.0f, 0.0f, 0.1f);  // no damping
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 4.0f);

    // Unknown names and wrong types are ignored and warned about once.
    a->SetFloat("Nope", 1.0f);
    // The second use of the same unknown name must not log again, which the count of 1 below
    // checks.
    a->SetFloat("Nope", 2.0f);
    a->SetFloat("Attack", 2.0f);
    a->SetBool("Ready", true);
    EXPECT_TRUE(a->GetBool("Ready"));
    // An unknown parameter is reported by its hash, since there is no entry to take a name from.
    // The wrong-type message below can give the name.
    EXPECT_EQ(log.Count("[Animator] Parameter 'Hash " + std::to_string(Animator::StringToHash("Nope")) +
                        "' does not exist on test/figure.json (Figure)"),
              1);
    EXPECT_EQ(log.Count("[Animator] Parameter 'Attack' is a Int, not a Float, on test/figure.json (Figure)"), 1);
    // The refused float call left the int at its default.
    EXPECT_EQ(a->GetInteger("Attack"), -1);
    EXPECT_TRUE(a->HasParameter(Animator::StringToHash("Speed")));
    EXPECT_FALSE(a->HasParameter(Animator::StringToHash("Nope")));
}

TEST_F(AnimatorTest, HumanoidBonesAreChildTransforms) {
    Animator* a = Make();
    // Away from the origin, so that the bone positions checked below are seen to be world
    // positions that follow the figure.
    go->transform()->SetPosition({10, 0, 0});
    ASSERT_TRUE(a->isHuman());
    Transform* hips = a->GetBoneTransform(HumanBodyBones::Hips);
    Transform* head = a->GetBoneTransform(HumanBodyBones::Head);
    Transform* leftHand = a->GetBoneTransform(HumanBodyBones::LeftHand);
    Transform* rightToes = a->GetBoneTransform(HumanBodyBones::RightToes);
    ASSERT_TRUE(hips && head && leftHand && rightToes);
    EXPECT_EQ(hips->parent(), go->transform());
    EXPECT_TRUE(head->IsChildOf(hips));
    EXPECT_TRUE(rightToes->IsChildOf(a->GetBoneTransform(HumanBodyBones::RightFoot)));
    EXPECT_GT(head->position().y, hips->position().y);
    // The figure stands at x = 10 and faces +Z, so its left is the side of smaller x.
    EXPECT_LT(leftHand->position().x, 10.0f);
    EXPECT_GT(rightToes->position().z, a->GetBoneTransform(HumanBodyBones::RightFoot)->position().z);
    // The value that closes the list of bones is not a bone itself and gives null.
    EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::LastBone), nullptr);
    // Standing upright, the hips face forward (level), as a figure getting up expects.
    EXPECT_NEAR(hips->forward().y, 0.0f, 1e-6f);

    // A controller for a prop (a weapon) has no bones.
    GameObject* prop = GameObject::Create("Gun");
    // Without "humanoid" in the JSON the controller counts as not human, and no child transforms
    // are made for bones.
    auto* gun = prop->AddComponent<Animator>(
        AnimatorController::Parse(R"({"layers": [{"states": [{"name": "Unholster", "length": 0.5}]}]})", "gun.json"));
    EXPECT_FALSE(gun->isHuman());
    EXPECT_EQ(gun->GetBoneTransform(HumanBodyBones::Head), nullptr);
    EXPECT_EQ(prop->transform()->childCount(), 0);
}

// A walk cycle of one second with footsteps, and a swing that plays once.
constexpr const char* kWalker = R"({
  "name": "Walker",
  "parameters": [{"name": "Swing", "type": "Trigger"}],
  "layers": [{
    "states": [
      {"name": "Walk", "length": 1, "loop": true, "events": [
        {"name": "Footstep", "time": 0.75, "string": "right"},
        {"name": "Start", "time": 0},
        {"name": "Footstep", "time": 0.25, "string": "left"}]},
      {"name": "Swing", "length": 0.5, "events": [{"name": "Hit", "time": 0.3, "int": 7, "float": 2.5}],
       "transitions": [{"to": "Walk", "duration": 0, "hasExitTime": true, "exitTime": 1}]}
    ],
    "anyStateTransitions": [{"to": "Swing", "duration": 0, "conditions": [{"mode": "If", "parameter": "Swing"}]}]
  }]
})";

// Writes "<name>[ <string>]" for every event it hears, keeping the last one whole.
struct EventLog : Behaviour {
    // Borrowed like the Tracer's list. It must be set before the first event arrives, since the
    // handler writes through it unchecked.
    std::vector<std::string>* out = nullptr;
    // An owned copy of the event's text, so that a test can compare it after the call without
    // depending on what the kept event refers to.
    std::string lastString;
    AnimationEvent last;
    bool destroyOnEvent = false, throwOnEvent = false;
    void OnAnimationEvent(const AnimationEvent& e) override {
        std::string line(e.functionName);
        if (!e.stringParameter.empty()) line.append(" ").append(e.stringParameter);
        out->push_back(line);
        last = e;
        lastString = std::string(e.stringParameter);
        // The event is recorded before the throw or the destruction, so that a test can still see
        // it arrived. Destroying comes last because this component goes with its object, and
        // nothing here may touch its fields afterwards.
        if (throwOnEvent) throw std::runtime_error("bad event");
        if (destroyOnEvent) Object::DestroyImmediate(gameObject());
    }
};

class AnimationEventTest : public AnimatorTest {
protected:
    // Tests below use frames of up to 3 s. A lower limit on the frame time would shorten them and
    // shift the expected events.
    AnimationEventTest() { Time::SetMaximumDeltaTime(10); }
    // Sets the list on the listener before any frame can run, and keeps the listener in events so
    // that tests can read the last event or change its flags.
    Animator* MakeWalker() {
        Animator* a = Make(kWalker);
        events = go->AddComponent<EventLog>();
        events->out = &calls;
        return a;
    }
    EventLog* events = nullptr;
};

TEST_F(AnimationEventTest, EachPassOfAnEventIsDeliveredOnceWhateverTheFrameStep) {
    // 4.5 s of walking: the start of five loops, five left steps and four right ones, in order.
    const std::vector<std::string> expected = {"Start", "Footstep left", "Footstep right", "Start", "Footstep left",
                                               "Footstep right", "Start", "Footstep left", "Footstep right", "Start",
                                               "Footstep left", "Footstep right", "Start", "Footstep left"};
    for (float dt : {0.1f, 0.3f, 0.9f, 1.5f}) {
        SCOPED_TRACE(dt);
        calls.clear();
        MakeWalker();
        // The steps divide 4.5 s into 45, 15, 5 and 3 frames; rounding removes the float error of
        // the division.
        const int frames = static_cast<int>(std::lround(4.5f / dt));
        Run(frames + 1, dt);  // the first frame enters the state; time counts from the next
        // The controller lists the events out of order, the right step first, yet they must arrive
        // in order of time. At 1.5 s a frame, a single frame also runs past the end of a loop, and
        // the events on both sides of it must come in sequence.
        EXPECT_EQ(calls, expected);
        // The old walker has to go, or it would add its own steps to the list of the next round.
        Object::DestroyImmediate(go);
    }
}

TEST_F(AnimationEventTest, AnEventCarriesItsValuesAndTheStateThatPassedIt) {
    Animator* a = MakeWalker();
    Run(4, 0.1f);  // to 0.3 s
    ASSERT_EQ(calls, (std::vector<std::string>{"Start", "Footstep left"}));
    EXPECT_EQ(events->lastString, "left");
    // The event gives its own place in the clip, 0.25 s, while the state info below gives the 0.3
    // that the frame had reached.
    EXPECT_FLOAT_EQ(events->last.time, 0.25f);
    EXPECT_TRUE(events->last.animatorStateInfo.IsName("Walk"));
    EXPECT_NEAR(events->last.animatorStateInfo.normalizedTime, 0.3f, 1e-4f);
    EXPECT_EQ(events->last.layerIndex, 0);
    EXPECT_EQ(events->last.animator, a);

    // A clip that plays once passes its event once a play, also in one long frame.
    calls.clear();
    a->SetTrigger("Swing");
    // One frame enters Swing, five play its 0.5 s and end back in Walk at time 0, and the last
    // four bring Walk to 0.4 s, short of the right step at 0.75.
    Run(10, 0.1f);
    a->SetTrigger("Swing");
    Step(0.1f);
    // Six times the length of the clip in one frame. It does not loop, so the hit still comes
    // once.
    Step(3.0f);
    const auto hits = std::count(calls.begin(), calls.end(), std::string("Hit"));
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(calls.back(), "Hit");  // the walk it went back to counts from the next frame
    EXPECT_EQ(events->last.intParameter, 7);
    EXPECT_FLOAT_EQ(events->last.floatParameter, 2.5f);
    // The info belongs to the state whose clip passed the event, although the animator has gone
    // back to Walk by now.
    EXPECT_TRUE(events->last.animatorStateInfo.IsName("Swing"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("Footstep right")), 0) << "the swing cut the walk short";
}

TEST_F(AnimationEventTest, BothStatesOfABlendDeliverAndOnlyTheAnimatorsObjectHears) {
    Animator* a = MakeWalker();
    GameObject* child = GameObject::Create("Hand", go->transform());
    std::vector<std::string> childCalls;
    child->AddComponent<EventLog>()->out = &childCalls;
    Run(2, 0.1f);  // Start
    calls.clear();
    a->CrossFadeInFixedTime("Swing", 1.0f);
    // The first frame starts the blend with Swing at 0, and the other five bring it to 0.5 s. Walk
    // goes on from 0.1 s to 0.7 s, so both marks are passed inside the 1 s blend.
    Run(6, 0.1f);  // the walk passes 0.25 while the swing passes 0.3 s
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Footstep left"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Hit"), calls.end());
    // The child has a listener of its own and hears nothing: events go to the components on the
    // animator's object, not down the hierarchy.
    EXPECT_TRUE(childCalls.empty());

    // Disabled, it passes nothing.
    calls.clear();
    a->SetEnabled(false);
    // Two seconds, which would be two full walk loops were the animator enabled.
    Run(20, 0.1f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AnimationEventTest, AThrowIsLoggedAndADestroyedFigureHearsNoMore) {
    MakeWalker();
    events->throwOnEvent = true;
    // A second listener on the same object, added after the one that throws, to show that it still
    // gets both events.
    std::vector<std::string> second;
    go->AddComponent<EventLog>()->out = &second;
    Run(4, 0.1f);
    EXPECT_EQ(log.Count("OnAnimationEvent: bad event"), 2);
    EXPECT_EQ(second, (std::vector<std::string>{"Start", "Footstep left"}));

    // One frame passes two events; the first call destroys the figure.
    calls.clear();
    events->throwOnEvent = false;
    events->destroyOnEvent = true;
    Step(0.6f);
    EXPECT_EQ(calls, std::vector<std::string>{"Footstep right"});
    EXPECT_EQ(GameObject::Find("Figure"), nullptr);
    // Further frames after the figure is gone check that nothing still tries to advance it.
    Run(3, 0.1f);
}

class AnimatorFileTest : public AnimatorTest {
protected:
    // Controllers are looked up under the assets directory, so the tests can write their own files
    // into a temporary one.
    AnimatorFileTest() { Paths::SetAssetsDirectory(assets.path()); }
    // The body of the destructor runs before the members go, so the path is put back while the
    // temporary directory still exists.
    ~AnimatorFileTest() override { Paths::ResetAssetsDirectory(); }
    test::TempDir assets{"grimfield-anim"};
};

TEST_F(AnimatorFileTest, MalformedFilesAreLoggedWithTheirPathAndGiveAnInertAnimator) {
    struct Case {
        const char* file;
        const char* text;
        const char* reason;
    };
    // A row holds a file name, its text and a part of the message expected for it. Most messages
    // lead with the place in the JSON, such as layers[0].states[0], so that whoever edits the file
    // can find the mistake.
    const Case cases[] = {
        {"broken.json", R"({"layers": [)", "parse error"},
        {"notobject.json", R"([1, 2])", "file: expected an object"},
        {"nolayers.json", R"({"layers": []})", "file: no layers"},
        {"badtype.json", R"({"layers": [{"states": [{"name": "A", "length": "long"}]}]})",
         "layers[0].states[0].length: expected a number"},
        {"zerolength.json", R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})",
         "layers[0].states[0] \"A\": length must be above 0"},
        {"nodest.json",
         R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "hasExitTime": true}]}]}]})",
         "layers[0].states[0].transitions[0]: no state \"B\" in layer \"Base Layer\""},
        {"noparam.json",
         R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "X"}]}]}]}]})",
         "layers[0].states[0].transitions[0]: no parameter \"X\""},
        {"modetype.json",
         R"({"parameters": [{"name": "S", "type": "Float"}], "layers": [{"states": [{"name": "A",
             "transitions": [{"to": "A", "conditions": [{"mode": "If", "parameter": "S"}]}]}]}]})",
         "condition on \"S\" does not fit its type"},
        {"badmode.json",
         R"({"parameters": [{"name": "S", "type": "Float"}], "layers": [{"states": [{"name": "A",
             "transitions": [{"to": "A", "conditions": [{"mode": "Bigger", "parameter": "S"}]}]}]}]})",
         "unknown value \"Bigger\""},
        {"nocondition.json", R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
         "needs a condition or an exit time"},
        {"latevent.json", R"({"layers": [{"states": [{"name": "A", "length": 1, "events": [{"name": "Hit", "time": 1.5}]}]}]})",
         "layers[0].states[0].events[0] \"Hit\": time 1.500000 is outside the clip (0..1.000000)"},
        {"namelessevent.json", R"({"layers": [{"states": [{"name": "A", "events": [{"time": 0.5}]}]}]})",
         "layers[0].states[0].events[0]: missing name"},
        {"badeventint.json", R"({"layers": [{"states": [{"name": "A", "events": [{"name": "E", "int": 0.5}]}]}]})",
         "layers[0].states[0].events[0].int: expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        assets.Write(std::string("animators/") + c.file, c.text);
        // Cleared for each case, since the counts below are meant for this file alone.
        log.Clear();
        std::string name = std::string("animators/") + c.file;
        auto controller = AnimatorController::Load(name);
        // A file that cannot be used still gives a controller object, marked invalid, so callers
        // do not need a null check.
        ASSERT_NE(controller, nullptr);
        EXPECT_FALSE(controller->IsValid());
        auto errors = log.Messages(LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        std::string path = (assets.path() / "animators" / c.file).string();
        EXPECT_THAT(errors[0], HasSubstr("[Animator] Malformed animator controller " + path + ": "));
        EXPECT_THAT(errors[0], HasSubstr(c.reason));
        // The second load returns the same object without reading the file again; failures are
        // remembered as well, so a broken file does not fill the log.
        EXPECT_EQ(AnimatorController::Load(name), controller) << "read and logged once";
        EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);

        // The animator ignores every call, silently.
        GameObject* obj = GameObject::Create("Broken");
        auto* a = obj->AddComponent<Animator>(controller);
        a->SetTrigger("Run");
        a->SetFloat("Speed", 1.0f);
        a->Play("Idle");
        a->CrossFadeInFixedTime("Idle", 0.2f);
        // On an invalid controller this gives null without a message, unlike an unknown state on a
        // valid one.
        EXPECT_EQ(a->AddStateBehaviour<Tracer>("Idle", &calls, "Idle"), nullptr);
        Run(2, kDt);
        EXPECT_FALSE(a->IsValid());
        EXPECT_EQ(a->GetFloat("Speed"), 0.0f);
        EXPECT_EQ(a->layerCount(), 0);
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
        EXPECT_FALSE(a->IsInTransition(0));
        EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Hips), nullptr);
        // The single entry is the load error from above, so none of the calls on the animator
        // logged anything.
        EXPECT_EQ(log.Entries().size(), 1u);
        Object::DestroyImmediate(obj);
    }
    log.Clear();
    // A name without an extension gets ".json", as the path in the message shows.
    EXPECT_FALSE(AnimatorController::Load("animators/missing")->IsValid());
    EXPECT_TRUE(log.Contains("[Animator] Cannot read animator controller " +
                             (assets.path() / "animators/missing.json").string()));
}

TEST_F(AnimatorFileTest, AFileReadsIntoTheRecordWithDefaultsForMissingFields) {
    // State A leaves out all optional fields, B is the default although listed second, and the
    // first layer has no name, so the checks below cover the fallback values.
    assets.Write("animators/small.json", R"({
      "parameters": [{"name": "Go", "type": "Bool", "default": true}, {"name": "N", "type": "Int", "default": 3}],
      "layers": [{"defaultState": "B", "states": [{"name": "A"},
                 {"name": "B", "transitions": [{"to": "A", "conditions": [{"mode": "IfNot", "parameter": "Go"}]}]}]},
                 {"name": "Upper", "weight": 0.5, "states": [{"name": "Aim", "length": 0.5}]}]
    })");
    auto c = AnimatorController::Load("animators/small");
    ASSERT_TRUE(c->IsValid());
    // The JSON gives no name, so the controller takes the file's name without its extension.
    EXPECT_EQ(c->name, "small");
    EXPECT_FALSE(c->humanoid);
    const AnimatorState& a = c->layers[0].states[0];
    EXPECT_EQ(a.length, 1.0f);
    EXPECT_FALSE(a.loop);
    EXPECT_EQ(a.speed, 1.0f);
    const AnimatorStateTransition& t = c->layers[0].states[1].transitions[0];
    EXPECT_FLOAT_EQ(t.duration, 0.25f);
    EXPECT_FALSE(t.hasExitTime);
    EXPECT_EQ(t.interruptionSource, TransitionInterruptionSource::None);
    EXPECT_EQ(c->layers[1].name, "Upper");

    auto* anim = GameObject::Create("Figure")->AddComponent<Animator>(c);
    // A new animator starts from the parameter defaults in the file before any frame has run.
    EXPECT_TRUE(anim->GetBool("Go"));
    EXPECT_EQ(anim->GetInteger("N"), 3);
    EXPECT_EQ(anim->layerCount(), 2);
    EXPECT_EQ(anim->GetLayerIndex("Upper"), 1);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 0.5f);
    Step(kDt);
    EXPECT_TRUE(In(*anim, "B"));
    // In a named layer the full path begins with that layer's name instead of "Base Layer".
    EXPECT_TRUE(In(*anim, "Upper.Aim", 1));
    anim->SetBool("Go", false);
    Step(kDt);
    // The default blend of 0.25 s is longer than one step of 0.1 s, so it is still running here.
    EXPECT_TRUE(anim->IsInTransition(0));
}

TEST(ShippedAnimators, EveryControllerUnderAssetsLoadsCleanly) {
    test::TempDir data("grimfield-anim-data");
    Paths::SetDataDirectory(data.path());
    {
        // The inner block ends the engine and the log capture before the data directory is reset
        // and the temporary one removed.
        Engine e;
        LogCapture log;
        auto files = Resources::List("animators");
        // An empty list would let the loop below pass without having checked anything.
        ASSERT_FALSE(files.empty());
        for (const auto& f : files) {
            SCOPED_TRACE(f);
            EXPECT_TRUE(AnimatorController::Load(f)->IsValid());
        }
        // Also catches an error that was logged while the controller still counted as valid.
        EXPECT_TRUE(log.Messages(LogType::Error).empty());
    }
    Paths::ResetDataDirectory();
}

}  // namespace
}  // namespace engine
