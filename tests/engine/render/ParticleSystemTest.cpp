// Particle systems driven by real frames: emission, lifetime, capacity, gravity, stopping and
// the stop notification.
#include <deque>
#include <functional>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

// Steps particle systems through frames of fixed length and checks counts and states that follow
// from rate, lifetime and duration. A stop can be seen in two ways, and the tests count both: this
// behaviour receives the callback, and CountStops listens to the system's event. The optional hook
// lets a test act in the middle of a notification. MakeSystem applies the settings before
// activation, because a system may start playing the moment its object becomes active.
struct StopReceiver : Behaviour, ParticleSystemStoppedReceiver {
    int calls = 0;
    std::function<void()> onStop;
    void OnParticleSystemStopped() override {
        ++calls;
        if (onStop) onStop();
    }
};

class ParticleSystemTest : public EngineTest {
protected:
    // Configured while inactive, so playOnAwake plays with these settings on activation.
    ParticleSystem* MakeSystem(const std::function<void(ParticleSystem&)>& configure, bool activate = true) {
        GameObject* go = GameObject::Create("effect");
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        // With no shape and no speed, particles stay where they are born. These defaults come
        // before configure, so a test can override them.
        ps->shape.enabled = false;
        ps->main.startSpeed = 0;
        configure(*ps);
        if (activate) go->SetActive(true);
        return ps;
    }
    // Counts the `stopped` event.
    int& CountStops(ParticleSystem* ps) {
        auto& n = stopCounts_.emplace_back(0);
        int* counter = &n;
        ps->stopped += Delegate<ParticleSystem&>::From([counter](ParticleSystem&) { ++*counter; });
        return n;
    }

private:
    // A deque, because adding at the end leaves references to earlier elements valid. A vector
    // could move its elements and break the pointers held by the handlers.
    std::deque<int> stopCounts_;
};

TEST_F(ParticleSystemTest, EmitsAtTheRateOverTimeAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.emission.rateOverTime = 10;
        // Lies between two frame times, so rounding in the summed steps cannot decide the result.
        // With births 0.1 s apart the living ages are 0 to 0.5, six particles, and the one at 0.6
        // is gone.
        p.main.startLifetime = 0.55f;
    });
    Run(3, 0.1f);
    EXPECT_EQ(ps->particleCount(), 3);
    // One born per 0.1 s, each living 0.55 s: six alive at any time once it has settled.
    Run(20, 0.1f);
    EXPECT_EQ(ps->particleCount(), 6);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());

    // Game time: a time scale of 0 freezes the system.
    Time::SetTimeScale(0);
    Run(10, 0.1f);
    EXPECT_EQ(ps->particleCount(), 6);
    // The time scale is static, so it is restored for whatever runs next.
    Time::SetTimeScale(1);
}

TEST_F(ParticleSystemTest, EmitIsCappedByMaxParticlesAndParticlesFlyAndFall) {
    ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
        p.main.playOnAwake = false;
        p.main.maxParticles = 20;
        p.main.startLifetime = 10;
        p.main.startSpeed = 2;
        p.main.gravityModifier = 1;
        // In world space the particle positions include the object's own place, hence 5 + 2 * 1 =
        // 7 for x below.
        p.main.simulationSpace = ParticleSystemSimulationSpace::World;
        p.main.startColor = {1, 0.5f, 0, 0.8f};
        p.fadeOut = true;
    });
    ps->transform()->SetPosition({5, 0, 0});
    ps->transform()->SetRotation(Quaternions::Euler(0, 90, 0));  // forward is +X
    EXPECT_TRUE(ps->isStopped());
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 20);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting()) << "a burst is not an emission cycle";

    Run(10, 0.1f);
    const ParticleSystem::Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.x, 7.0f, 1e-3f) << "2 units/s along the object's forward for 1 s";
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // The exact fall after 1 s is 9.81 / 2 = 4.9. Ten steps give about 4.4 or 5.4, depending on
    // whether position or velocity is advanced first, and the bound holds for both.
    EXPECT_LT(p.position.y, -4.0f);
    EXPECT_NEAR(p.color.a, 0.8f * 0.9f, 1e-4f) << "a tenth of its life gone";
    EXPECT_EQ(p.color.g, 0.5f);
    EXPECT_EQ(ps->particleCount(), 20) << "nothing more is emitted";
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsOnceItsLastParticleDiesAndReportsItOnce) {
    StopReceiver* receiver = nullptr;
    StopReceiver* disabledReceiver = nullptr;
    ParticleSystem* ps = MakeSystem([&](ParticleSystem& p) {
        p.main.loop = false;
        p.main.duration = 0.5f;
        p.main.startLifetime = 0.3f;
        p.main.stopAction = ParticleSystemStopAction::Callback;
        p.emission.rateOverTime = 10;
        receiver = p.gameObject()->AddComponent<StopReceiver>();
        disabledReceiver = p.gameObject()->AddComponent<StopReceiver>();
        // Both receivers sit on the system's object; the disabled one shows that the callback
        // passes over components that are switched off.
        disabledReceiver->SetEnabled(false);
    });
    int& stops = CountStops(ps);
    // At 0.6 s the cycle of 0.5 s has ended, but a particle born near its end lives until about
    // 0.8 s. The next four frames reach 1.0 s, past that.
    Run(6, 0.1f);
    EXPECT_FALSE(ps->isEmitting()) << "the cycle of 0.5 s is over";
    EXPECT_TRUE(ps->isPlaying()) << "its particles still live";
    EXPECT_FALSE(ps->isStopped());
    EXPECT_EQ(stops, 0);
    Run(4, 0.1f);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);
    // Ten idle frames more, to show that the stop is reported once and not on each frame spent
    // stopped.
    Run(10, 0.1f);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(disabledReceiver->calls, 0);

    // Played again, it stops and reports again.
    ps->Play();
    // 1.2 s covers the 0.5 s cycle and the 0.3 s lifetime once more.
    Run(12, 0.1f);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(receiver->calls, 2);
}

TEST_F(ParticleSystemTest, StopLetsParticlesFinishOrClearsThem) {
    struct Case {
        ParticleSystemStopBehavior behavior;
        int framesUntilStopped;  // after the Stop call, at 0.1 s per frame
    };
    // With a lifetime of 0.45 s the newest particle is about 0 s old at Stop, still alive at 0.4 s
    // and dead at 0.5 s, the fifth frame. Clearing leaves nothing to wait for, so the loop below
    // does not run.
    for (Case c : {Case{ParticleSystemStopBehavior::StopEmitting, 5},
                   Case{ParticleSystemStopBehavior::StopEmittingAndClear, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.behavior));
        ParticleSystem* ps = MakeSystem([](ParticleSystem& p) {
            p.emission.rateOverTime = 10;
            p.main.startLifetime = 0.45f;
        });
        int& stops = CountStops(ps);
        Run(10, 0.1f);
        ASSERT_GT(ps->particleCount(), 0);
        ps->Stop(true, c.behavior);
        EXPECT_FALSE(ps->isEmitting());
        EXPECT_EQ(ps->isStopped(), c.framesUntilStopped == 0);
        EXPECT_EQ(stops, 0) << "reported on the frame's particle step, not inside Stop";
        int frames = 0;
        // The limit of 100 frames turns a system that does not stop into a failed check rather
        // than an endless loop.
        while (!ps->isStopped() && frames < 100) {
            int before = ps->particleCount();
            Step(0.1f);
            EXPECT_LE(ps->particleCount(), before) << "nothing is emitted after Stop";
            ++frames;
        }
        EXPECT_EQ(frames, c.framesUntilStopped);
        Run(3, 0.1f);
        EXPECT_EQ(stops, 1);
        Object::Destroy(ps->gameObject());
        // The step lets the requested destruction happen before the next case builds its own
        // system.
        Step();
    }
}

TEST_F(ParticleSystemTest, StopActionsDisableOrDestroyTheObjectAndDeactivationEndsQuietly) {
    auto shortBurst = [](ParticleSystemStopAction action) {
        // The action is captured by value because the returned function outlives this call.
        return [action](ParticleSystem& p) {
            p.main.loop = false;
            p.main.duration = 0.1f;
            p.main.startLifetime = 0.1f;
            p.main.stopAction = action;
            p.emission.rateOverTime = 50;
        };
    };
    ParticleSystem* disabling = MakeSystem(shortBurst(ParticleSystemStopAction::Disable));
    // A Ref turns false when its object is destroyed, which is what gets tested. The other system
    // is only deactivated, so a plain pointer to it stays valid.
    Ref<ParticleSystem> destroying = MakeSystem(shortBurst(ParticleSystemStopAction::Destroy));
    Run(10, 0.1f);
    EXPECT_FALSE(disabling->gameObject()->activeSelf());
    EXPECT_FALSE(destroying) << "its object was destroyed";
    EXPECT_EQ(RenderWorld::Get().particleSystems().Count(), 0);

    // The pool cycle: activation plays again from the start.
    disabling->gameObject()->SetActive(true);
    EXPECT_TRUE(disabling->isPlaying());
    // Half of the 0.1 s cycle: at 50 per second some particles are born, and the system is still
    // playing when it is deactivated.
    Step(0.05f);
    EXPECT_GT(disabling->particleCount(), 0);
    int& stops = CountStops(disabling);
    disabling->gameObject()->SetActive(false);
    EXPECT_EQ(disabling->particleCount(), 0);
    EXPECT_TRUE(disabling->isStopped());
    Run(5, 0.1f);
    EXPECT_EQ(stops, 0) << "deactivation is not a stop";
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsAndRepeatedPlayKeepsTheCycle) {
    ParticleSystem* parent = MakeSystem([](ParticleSystem& p) { p.main.playOnAwake = false; });
    GameObject* childObject = GameObject::Create("sparks", parent->transform());
    // The parent is already active, so the child is switched off first; otherwise it could start
    // playing before its settings are made.
    childObject->SetActive(false);
    auto* child = childObject->AddComponent<ParticleSystem>();
    child->main.playOnAwake = false;
    childObject->SetActive(true);
    ASSERT_FALSE(child->isPlaying());
    parent->Play();
    EXPECT_TRUE(child->isEmitting());
    Run(5, 0.1f);
    // Played every frame, as speed lines are while the player runs: the cycle goes on.
    for (int i = 0; i < 5; ++i) {
        parent->Play();
        Step(0.1f);
    }
    // Five frames plus five with Play make 10 * 0.1 = 1.0 s. Had Play restarted the cycle, the
    // time would be about 0.1.
    EXPECT_NEAR(parent->time(), 1.0f, 1e-4f);
    parent->Stop(false);
    EXPECT_FALSE(parent->isEmitting());
    EXPECT_TRUE(child->isEmitting()) << "only the parent was asked";
    // The parent has already stopped emitting, yet the call still has to reach the child and clear
    // its particles.
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isStopped());
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(ParticleSystemTest, AStopCallbackMayDestroyAnotherSystemThatStoppedOnTheSameFrame) {
    auto burst = [](ParticleSystem& p) {
        p.main.playOnAwake = false;
        // One particle each with the same lifetime, so both systems end on the same frame.
        p.main.startLifetime = 0.1f;
        p.main.stopAction = ParticleSystemStopAction::Callback;
    };
    ParticleSystem* a = MakeSystem(burst);
    ParticleSystem* b = MakeSystem(burst);
    auto* ra = a->gameObject()->AddComponent<StopReceiver>();
    auto* rb = b->gameObject()->AddComponent<StopReceiver>();
    // Whichever goes first takes the other's object down at once.
    ra->onStop = [b] { Object::DestroyImmediate(b->gameObject()); };
    rb->onStop = [a] { Object::DestroyImmediate(a->gameObject()); };
    // Either receiver may be gone after the run, so they are reached through Refs from here on.
    Ref<StopReceiver> refA(ra), refB(rb);
    a->Emit(1);
    b->Emit(1);
    Run(3, 0.1f);
    // Exactly one of them was told; the other's object went before its turn.
    EXPECT_NE(static_cast<bool>(refA), static_cast<bool>(refB));
    // Reads the count only from a receiver that still exists; the destroyed one adds zero.
    int told = (refA ? refA->calls : 0) + (refB ? refB->calls : 0);
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace engine::test
