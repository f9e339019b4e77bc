// The characters' state machine, its states and the animation-state reports, on real frames.
#include "game/ai/FiniteStateMachine.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <set>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "game/ai/AnimationStateMachine.h"
#include "game/ai/CharacterFinitState.h"
#include "game/core/EventDispatcher.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::Animator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A state that writes every call to a journal; `onUpdate` lets a test act from inside DoUpdate.
struct Probe : FiniteState {
    // A null character and machine suffice, because the overrides only write to the journal and
    // run the hooks; the journal must outlive the probe.
    Probe(std::vector<std::string>* out, std::string id) : FiniteState(nullptr, nullptr), out(out), id(std::move(id)) {}
    std::vector<std::string>* out;
    std::string id;
    std::function<void()> onInput, onUpdate;
    void Enter(const engine::Any& data) override {
        // Data must hold an int when present: ChangeState(&b, 7) is written as "B.Enter:7", and a
        // change without data as "B.Enter".
        out->push_back(id + ".Enter" + (data.has_value() ? ":" + std::to_string(engine::any_cast<int>(data)) : ""));
    }
    void HandleInput() override {
        out->push_back(id + ".HandleInput");
        if (onInput) onInput();
    }
    void DoUpdate() override {
        out->push_back(id + ".DoUpdate");
        if (onUpdate) onUpdate();
    }
    void DoLateUpdate() override { out->push_back(id + ".DoLateUpdate"); }
    void DoFixedUpdate() override { out->push_back(id + ".DoFixedUpdate"); }
    void Exit() override { out->push_back(id + ".Exit"); }
};

// A figure whose machine tests can reach.
struct Figure : Character {
    FiniteStateMachine& Fsm() { return *fsm; }
    void SetAnim(Animator* a) { anim = a; }
};

// Timer with its protected clock reachable.
struct OpenTimer : TimerFiniteState {
    using TimerFiniteState::TimerFiniteState;
    // Puts the clock at a chosen point, such as 5 s into a 2 s timer, without running frames.
    void SetElapsed(float e) { elapsedTime = e; }
};

// All transitions take no time, so no blend blurs the moment a state is left. Swing and Quick wait
// for the Leave trigger, KnockDown leaves by itself at the end of its 0.5 s, and Victory can be
// reached from any state.
constexpr const char* kFigureController = R"({
  "parameters": [{"name": "Victory", "type": "Trigger"}, {"name": "VictoryType", "type": "Float"},
                 {"name": "IsKnocking", "type": "Bool"}, {"name": "Grounded", "type": "Bool"},
                 {"name": "Speed", "type": "Float"}, {"name": "Leave", "type": "Trigger"}],
  "layers": [{"states": [
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Swing", "length": 1, "loop": true, "transitions": [
      {"to": "Idle", "duration": 0, "conditions": [{"mode": "If", "parameter": "Leave"}]}]},
    {"name": "Quick", "length": 1, "transitions": [
      {"to": "Idle", "duration": 0, "conditions": [{"mode": "If", "parameter": "Leave"}]}]},
    {"name": "KnockDown", "length": 0.5, "transitions": [
      {"to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1}]},
    {"name": "Victory", "length": 3, "loop": true}],
   "anyStateTransitions": [{"to": "Victory", "duration": 0, "canTransitionToSelf": false,
                            "conditions": [{"mode": "If", "parameter": "Victory"}]}]}]
})";

// Turns what the state code posts on the bus into lines of text in one list, so a single
// ElementsAre checks content and order together.
class FsmTest : public engine::test::EngineTest {
protected:
    FsmTest() {
        auto* bus = EventDispatcher::Instance();
        for (EventID id :
             {EventID::OnFSMStateEnter, EventID::OnFSMStateUpdate, EventID::OnFSMStateExit, EventID::OnAnimatorTrigger})
            bus->RegisterListener(id, EventCallback::From([this, id](const engine::Any& p) { Record(id, p); }));
    }

    // With an animator, the fixture's animator member is pointed at the new one; without, the
    // member keeps its earlier value. EditorConfig runs only after the Animator is added, and from
    // then on Anim() returns it.
    Figure* MakeFigure(bool withAnimator) {
        engine::GameObject* go = engine::GameObject::Create("Zed");
        Figure* f = go->AddComponent<Figure>();
        if (withAnimator) {
            animator = go->AddComponent<Animator>(engine::AnimatorController::Parse(kFigureController, "figure.json"));
            f->EditorConfig();
        }
        return f;
    }

    // Each ID has its own payload type, and the cast in its case must name exactly that type: a
    // raw state pointer for enter and exit, a shared message for the other two.
    void Record(EventID id, const engine::Any& p) {
        char line[96];
        switch (id) {
            case EventID::OnFSMStateEnter:
            case EventID::OnFSMStateExit: {
                FiniteState* s = engine::any_cast<FiniteState*>(p);
                // A test sets watched before it enters the state; any other state shows up as
                // "other" and breaks the expected list.
                bus.push_back(std::string(id == EventID::OnFSMStateEnter ? "enter " : "exit ") +
                              (s == watched ? "watched" : "other"));
                break;
            }
            case EventID::OnFSMStateUpdate: {
                auto m = engine::any_cast<std::shared_ptr<MessageFSMUpdate>>(p);
                // Process, elapsed and total with two decimals: half a second into a 2 s timer
                // reads "update 0.25 0.50 2.00".
                std::snprintf(line, sizeof line, "update %.2f %.2f %.2f%s", m->process, m->elapsed, m->total,
                              m->state == watched ? "" : " other");
                bus.push_back(line);
                break;
            }
            case EventID::OnAnimatorTrigger: {
                auto m = engine::any_cast<std::shared_ptr<MessageAnimator>>(p);
                // Indexed by the numeric value of the animation state, so the order here must
                // follow that enum.
                static const char* names[] = {"Enter", "Exit", "TriggerStart", "TriggerEnd"};
                bus.push_back(m->triggerId + " " + names[static_cast<int>(m->state)] +
                              (m->source.Get() == animator->gameObject() ? "" : " (wrong source)"));
                // Keeps addresses, so a message object that is posted again and again counts once.
                messages.insert(m.get());
                break;
            }
            default: break;
        }
    }

    // The first list is the journal handed to the probes, the second holds the lines made from bus
    // events.
    std::vector<std::string> calls, bus;
    std::set<const MessageAnimator*> messages;
    FiniteState* watched = nullptr;
    Animator* animator = nullptr;
};

TEST_F(FsmTest, ChangeStateExitsEntersAndNamesTheState) {
    FiniteStateMachine fsm;
    Probe a(&calls, "A"), b(&calls, "B");
    fsm.Initialize(nullptr);  // nothing
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    EXPECT_EQ(fsm.currentStateName(), "");

    fsm.Initialize(&a);
    fsm.ChangeState(&b, 7);
    fsm.ChangeState(&b);  // the current state again: exit and re-enter
    EXPECT_THAT(calls, ElementsAre("A.Enter", "A.Exit", "B.Enter:7", "B.Exit", "B.Enter"));
    EXPECT_EQ(fsm.CurrentState(), &b);
    EXPECT_EQ(fsm.currentStateName(), "Probe");

    calls.clear();
    fsm.Initialize(&a);  // replaces B without its Exit
    EXPECT_THAT(calls, ElementsAre("A.Enter"));
    // Changing to null leaves the name "null", while a machine that was cleared or never given a
    // state has an empty name; the two cases can be told apart.
    fsm.ChangeState(nullptr, 1);
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    EXPECT_EQ(fsm.currentStateName(), "null");
    fsm.ChangeState(&b);
    calls.clear();
    fsm.Clear();
    EXPECT_THAT(calls, IsEmpty()) << "Clear calls no Exit";
    EXPECT_EQ(fsm.currentStateName(), "");

    Figure* f = MakeFigure(false);
    // The name is that of the object's actual type, not of TimerFiniteState, from which it
    // derives.
    OpenTimer timer(f, &fsm, 1);
    fsm.Initialize(&timer);
    EXPECT_EQ(fsm.currentStateName(), "OpenTimer");
}

TEST_F(FsmTest, UnitForwardsFrameCallsToWhateverStateIsCurrent) {
    Figure* f = MakeFigure(false);
    Probe a(&calls, "A"), b(&calls, "B");
    Step();  // Start
    calls.clear();
    Step();
    EXPECT_THAT(calls, IsEmpty()) << "no state: nothing to forward";

    f->Fsm().Initialize(&a);
    // HandleInput swaps the state in mid-frame. A gets its Exit and B its Enter at once, and the
    // same frame's DoUpdate and DoLateUpdate then go to B, so the current state has to be looked
    // up again for each call.
    a.onInput = [&] { f->Fsm().ChangeState(&b); };  // the update goes to the new state
    calls.clear();
    // With the fixed step equal to the frame time, each frame below contains one DoFixedUpdate,
    // which comes ahead of the input.
    engine::Time::SetFixedDeltaTime(1.0f / 60);
    Step(1.0f / 60);
    EXPECT_THAT(calls,
                ElementsAre("A.DoFixedUpdate", "A.HandleInput", "A.Exit", "B.Enter", "B.DoUpdate", "B.DoLateUpdate"));
    // The swap comes after this frame's HandleInput, so A's onInput hook is not run and A sees
    // only Enter and DoLateUpdate.
    b.onUpdate = [&] { f->Fsm().ChangeState(&a); };  // takes effect before the late update
    calls.clear();
    Step(1.0f / 60);
    EXPECT_THAT(calls,
                ElementsAre("B.DoFixedUpdate", "B.HandleInput", "B.DoUpdate", "B.Exit", "A.Enter", "A.DoLateUpdate"));

    a.onInput = nullptr;
    f->Fsm().ChangeState(nullptr);
    calls.clear();
    Run(3, 1.0f / 60);
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(FsmTest, TimerReportsProgressThenTimesOutOnce) {
    Figure* f = MakeFigure(false);
    TimerFiniteState timer(f, &f->Fsm(), 2.0f);
    watched = &timer;
    int done = 0, entered = 0;
    timer.OnDone = [&] { ++done; };
    // Writes to the same list as the bus events, which shows that the enter event is posted before
    // the callback runs.
    timer.OnEnter = [&] {
        ++entered;
        bus.push_back("OnEnter");
    };
    EXPECT_EQ(timer.source(), f->gameObject());
    engine::Time::SetMaximumDeltaTime(1);  // half-second frames, unclamped
    Step();
    f->Fsm().Initialize(&timer);
    // Reports show the time before the frame's own delta is added: four updates report 0, 0.5, 1
    // and 1.5 s. The clock then stands at 2 s, so the remaining three frames give one OnDone and
    // no further report.
    Run(7, 0.5f);
    EXPECT_THAT(bus, ElementsAre("enter watched", "OnEnter", "update 0.00 0.00 2.00", "update 0.25 0.50 2.00",
                                 "update 0.50 1.00 2.00", "update 0.75 1.50 2.00"));
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(timer.process(), 1.0f);

    // Entered again, it runs again from the start.
    bus.clear();
    // The timer is still the current state, so this exits and re-enters it, and Enter puts the
    // clock back to 0.
    f->Fsm().ChangeState(&timer);
    Step(0.5f);
    EXPECT_THAT(bus, ElementsAre("exit watched", "enter watched", "OnEnter", "update 0.00 0.00 2.00"));
    EXPECT_EQ(entered, 2);

    // No time at all: times out on its first update, without a report.
    bus.clear();
    // A clock at 0 has already reached a total of 0, and the timeout is tested ahead of the
    // report.
    timer.totalTime = 0;
    f->Fsm().ChangeState(&timer);
    Step(0.5f);
    EXPECT_THAT(bus, ElementsAre("exit watched", "enter watched", "OnEnter"));
    EXPECT_EQ(done, 2);

    // A cleared callback is not raised (and does not throw).
    timer.OnDone = nullptr;
    f->Fsm().ChangeState(&timer);
    Step(0.5f);
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());
}

TEST_F(FsmTest, WithNobodyListeningTheTimerKeepsTimeAndReportsOnceSomeoneDoes) {
    Figure* f = MakeFigure(false);
    TimerFiniteState timer(f, &f->Fsm(), 1.0f);
    watched = &timer;
    int done = 0;
    timer.OnDone = [&] { ++done; };
    // Removes the fixture's own listeners as well, so the enter event below goes unrecorded.
    EventDispatcher::Instance()->ClearAllListener();
    engine::Time::SetMaximumDeltaTime(1);
    Step();
    f->Fsm().Initialize(&timer);
    Run(2, 0.25f);
    EXPECT_TRUE(bus.empty());
    EXPECT_EQ(done, 0);
    EventDispatcher::Instance()->RegisterListener(
        EventID::OnFSMStateUpdate,
        EventCallback::From([this](const engine::Any& p) { Record(EventID::OnFSMStateUpdate, p); }));
    // Two silent frames of 0.25 s have brought the clock to 0.50. The next two report 0.50 and
    // 0.75, and the third finds the full second reached and calls OnDone instead of reporting.
    Run(3, 0.25f);
    EXPECT_THAT(bus, ElementsAre("update 0.50 0.50 1.00", "update 0.75 0.75 1.00"));
    EXPECT_EQ(done, 1) << "the unreported frames counted all the same";
}

TEST_F(FsmTest, TimerProcessStaysWithinZeroAndOne) {
    Figure* f = MakeFigure(false);
    struct Case {
        float total, elapsed, process;
    };
    // With a positive total the result is elapsed / total held between 0 and 1: 5 of 2 gives 1,
    // and -1 of 2 gives 0. With a total of zero or less there is no division by it; the elapsed
    // seconds themselves are clamped, so 0.25 stays 0.25 and 4 becomes 1.
    for (Case c : {Case{2, 0, 0}, Case{2, 1, 0.5f}, Case{2, 5, 1}, Case{0, 0.25f, 0.25f}, Case{-3, 0.5f, 0.5f},
                   Case{0, 4, 1}, Case{2, -1, 0}}) {
        // The timer is never entered here, so it needs no machine.
        OpenTimer t(f, nullptr, c.total);
        t.SetElapsed(c.elapsed);
        EXPECT_FLOAT_EQ(t.process(), c.process) << c.total << " " << c.elapsed;
    }
}

TEST_F(FsmTest, VictoryPicksOneOfTwelveAnimationsAndFiresItsTrigger) {
    Figure* f = MakeFigure(true);
    VictoryFiniteState victory(f, &f->Fsm());
    watched = &victory;
    Step();
    std::set<float> seen;
    // If the twelve values are equally likely, the chance that 400 draws miss one of them is far
    // below one in a trillion, so the count of 12 does not make the test flaky.
    for (int i = 0; i < 400; ++i) {
        f->Fsm().ChangeState(&victory);
        float type = animator->GetFloat("VictoryType");
        // The parameter is a float but has to carry a whole number, here 0 to 11. It is read
        // straight after the entry, with no frame between.
        EXPECT_EQ(type, std::floor(type));
        EXPECT_GE(type, 0.0f);
        EXPECT_LE(type, 11.0f);
        seen.insert(type);
    }
    EXPECT_EQ(seen.size(), 12u);
    Step();  // the trigger set by the last entry plays the victory
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Victory"));

    // Leaving resets the trigger of an entry the animator has not acted on yet.
    animator->Play("Idle");
    Step();
    f->Fsm().ChangeState(&victory);
    bus.clear();
    f->Fsm().ChangeState(nullptr);
    EXPECT_THAT(bus, ElementsAre("exit watched"));
    // Had the exit left the trigger set, these frames would take the any-state transition into
    // Victory.
    Run(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    // Without an animator the state still reports and ignores the parameters.
    Figure* sprite = MakeFigure(false);
    VictoryFiniteState flat(sprite, &sprite->Fsm());
    sprite->Fsm().Initialize(&flat);
    sprite->Fsm().ChangeState(nullptr);
    EXPECT_TRUE(log.Messages(engine::LogType::Warning).empty());
}

TEST_F(FsmTest, AnimationStateMachineReportsEachPlayOnce) {
    Figure* f = MakeFigure(true);
    // The last two arguments are the points at which TriggerStart and TriggerEnd are due. With 0
    // and 0 both follow the entry at once; Swing has them at 0.3 and 0.6.
    auto* instant = animator->AddStateBehaviour<AnimationStateMachine>("Quick", "quick", 0.0f, 0.0f);
    auto* timed = animator->AddStateBehaviour<AnimationStateMachine>("Swing", "swing", 0.3f, 0.6f);
    ASSERT_TRUE(instant && timed);
    EXPECT_TRUE(timed->isTriggerStart && timed->isTriggerEnd) << "both true before the first entry";
    Step(0.1f);

    // Both times 0: enter, start and end on entry; only exit on leaving.
    animator->Play("Quick");
    Step(0.1f);
    EXPECT_THAT(bus, ElementsAre("quick Enter", "quick TriggerStart", "quick TriggerEnd"));
    bus.clear();
    // More frames in the same state must add nothing, so the list checked next holds only the
    // exit.
    Run(3, 0.1f);
    animator->SetTrigger("Leave");
    Step(0.1f);
    EXPECT_THAT(bus, ElementsAre("quick Exit"));

    // A looping state reports each point once per entry, however many loops it plays.
    bus.clear();
    animator->Play("Swing");
    Step(0.1f);
    // Counted from the entry frame, two steps reach 0.2, which is short of the start point; the
    // single step after them reaches 0.3, and three more reach 0.6.
    Run(2, 0.1f);
    EXPECT_THAT(bus, ElementsAre("swing Enter"));
    Step(0.1f);
    EXPECT_THAT(bus, ElementsAre("swing Enter", "swing TriggerStart"));
    Run(3, 0.1f);
    EXPECT_THAT(bus, ElementsAre("swing Enter", "swing TriggerStart", "swing TriggerEnd"));
    // Two more seconds take the one-second state through two further loops, and the count stays at
    // three.
    Run(20, 0.1f);
    EXPECT_EQ(bus.size(), 3u);
    animator->SetTrigger("Leave");
    Step(0.1f);
    EXPECT_THAT(bus, ElementsAre("swing Enter", "swing TriggerStart", "swing TriggerEnd", "swing Exit"));

    // Left early: the end is still reported, just before the exit; the start is not.
    bus.clear();
    animator->Play("Swing");
    Step(0.1f);
    Step(0.1f);
    // Swing is left before 0.3, so neither point was reached. Code that listens can count on an
    // end for each entry, but not on a start before it.
    animator->SetTrigger("Leave");
    Step(0.1f);
    EXPECT_THAT(bus, ElementsAre("swing Enter", "swing TriggerEnd", "swing Exit"));

    // The same four records serve every play, each naming the figure.
    EXPECT_EQ(messages.size(), 8u);
    EXPECT_EQ(timed->source.Get(), f->gameObject());
    EXPECT_EQ(timed->enterMsg->state, AnimationState::Enter);
    EXPECT_EQ(timed->exitMsg->state, AnimationState::Exit);
    EXPECT_EQ(timed->triggerStartMsg->triggerId, "swing");
}

TEST_F(FsmTest, ASMResetBoolSetsTrueThenFalseWhenItsStateIsLeft) {
    MakeFigure(true);
    // The first list names the bools set to true on leaving, the second those set to false.
    // IsKnocking stands in both to show that the false list is applied last.
    animator->AddStateBehaviour<ASMResetBool>("KnockDown", std::vector<std::string>{"Grounded", "IsKnocking"},
                                              std::vector<std::string>{"IsKnocking"});
    Step(0.1f);
    animator->SetBool("IsKnocking", true);
    animator->CrossFadeInFixedTime("KnockDown", 0.2f);
    // After 0.3 s KnockDown is still playing. Grounded is still false, so entering the state
    // writes nothing.
    Run(3, 0.1f);
    EXPECT_TRUE(animator->GetBool("IsKnocking")) << "still knocked down";
    EXPECT_FALSE(animator->GetBool("Grounded"));
    // Makes 0.8 s in all, past the 0.5 s clip, so the exit-time transition to Idle has been taken
    // and the behaviour has run.
    Run(5, 0.1f);  // KnockDown (0.5 s) has ended
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(animator->GetBool("IsKnocking")) << "listed in both: false wins";
    EXPECT_TRUE(animator->GetBool("Grounded"));
}

TEST_F(FsmTest, CharacterSettersNeedAnAnimatorAndDampFloatsUnlessForced) {
    const int speed = Animator::StringToHash("Speed");
    Figure* flat = MakeFigure(false);
    // Without an animator each setter must return quietly, so it does not matter that this hash
    // belongs to a float parameter.
    flat->SetAnimationBool(speed, true);
    flat->SetAnimationInt(speed, 1);
    flat->SetAnimationFloat(speed, 1.0f, true);
    flat->TriggerAnimation(speed);
    flat->ResetTriggerAnimation({speed, speed});
    EXPECT_TRUE(log.Messages(engine::LogType::Warning).empty());
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());

    Figure* f = MakeFigure(true);
    ASSERT_EQ(f->Anim(), animator);
    Step(0.1f);  // the frame's delta time drives the damping
    f->SetAnimationFloat(speed, 1.0f, false);
    float once = animator->GetFloat(speed);
    EXPECT_GT(once, 0.0f);
    EXPECT_LT(once, 1.0f);
    // Damping covers part of the remaining distance on each call, so a second call in the same
    // frame moves the value nearer to 1.
    f->SetAnimationFloat(speed, 1.0f, false);
    EXPECT_GT(animator->GetFloat(speed), once);
    f->SetAnimationFloat(speed, 3.0f, true);
    EXPECT_FLOAT_EQ(animator->GetFloat(speed), 3.0f);
    // Leaving out the last argument acts like forcing: the value lands on 2 at once.
    f->SetAnimationFloat(speed, 2);
    EXPECT_FLOAT_EQ(animator->GetFloat(speed), 2.0f);

    // Init posts OnInit with the character.
    Character* initialised = nullptr;
    EventDispatcher::Instance()->RegisterListener(EventID::OnInit, EventCallback::From([&](const engine::Any& p) {
                                                      // The cast names Character, not Figure, because an
                                                      // any gives its content back only as the exact type
                                                      // stored.
                                                      initialised = engine::any_cast<Character*>(p);
                                                  }));
    f->Init();
    EXPECT_EQ(initialised, f);
}

}  // namespace
}  // namespace game
