/*
 * Steps a tween manager by hand, passing a game-time delta and a real-time delta to each Update,
 * so results can be worked out on paper. The fixture makes its own manager the current one, which
 * is how the static Tweens calls inside callbacks reach the same tweens that the test advances.
 * Tweens read and write local variables through captured references, and counters in the callbacks
 * record what ran and how often. The later tests change the set of tweens while an update is still
 * walking it, or end tweens whose object or manager has gone.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    // Static Tweens calls go to the current manager, so it is set before a test body runs. The
    // destructor clears it while the member still exists, leaving no dangling pointer for the next
    // test.
    TweenTest() { TweenManager::SetCurrentForTesting(&manager); }
    ~TweenTest() override { TweenManager::SetCurrentForTesting(nullptr); }

    // Linear, so values can be checked by hand.
    static TweenHandle FloatTo(float& v, float end, float duration) {
        // Both lambdas hold a reference to v, so v must outlive the tween's last update. Setting
        // the ease matters: the default OutQuad would give 0.75 of the way at half time, not 0.5.
        return Tweens::To<float>([&v] { return v; }, [&v](float x) { v = x; }, end, duration)->SetEase(Ease::Linear);
    }

    TweenManager manager;
};

TEST_F(TweenTest, FloatTweenReadsItsStartAfterTheDelayAndEndsExactly) {
    float v = 0;
    int starts = 0, completes = 0;
    auto t = FloatTo(v, 10, 1)->SetDelay(0.5f)->OnStart([&] { ++starts; })->OnComplete([&] { ++completes; });

    manager.Update(0.25f, 0.25f);  // in the delay: untouched
    EXPECT_EQ(v, 0);
    EXPECT_EQ(starts, 0);
    v = 2;  // changed before the tween starts: this is the start value

    // The first of these updates brings the total to 0.5 s, which uses up the delay exactly and
    // leaves v at its start of 2. Each later quarter second adds a quarter of 10 - 2, which is 2.
    const float expected[] = {2, 4, 6, 8, 10};
    for (float e : expected) {
        manager.Update(0.25f, 0.25f);
        EXPECT_FLOAT_EQ(v, e);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(manager.TotalPlaying(), 0);

    // A finished tween must ignore further time, or OnComplete would fire again.
    manager.Update(0.25f, 0.25f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, TimePastTheDelayCountsAndZeroDurationJumpsToTheEnd) {
    float a = 0, b = 0;
    FloatTo(a, 10, 1)->SetDelay(0.5f);
    int done = 0;
    FloatTo(b, 3, 0)->OnComplete([&] { ++done; });

    manager.Update(0.3f, 0.3f);
    EXPECT_EQ(b, 3);  // first update, even with no delay and no time
    EXPECT_EQ(done, 1);
    // The updates total 0.6 s. The 0.1 s beyond the delay is a tenth of the duration, so a reaches
    // 1 instead of losing the remainder of the frame.
    manager.Update(0.3f, 0.3f);  // 0.1 s past the delay
    EXPECT_NEAR(a, 1.0f, 1e-5f);
}

TEST_F(TweenTest, GameTimeStopsAtZeroScaleWhileRealTimeRuns) {
    float game = 0, real = 0;
    int gameCalls = 0, realCalls = 0;
    auto g = FloatTo(game, 10, 1);
    auto r = FloatTo(real, 10, 1)->SetUpdate(true);
    Tweens::DelayedCall(0.5f, [&] { ++gameCalls; });
    Tweens::DelayedCall(0.5f, [&] { ++realCalls; }, true);

    // Zero game time with half a second of real time is what a frame looks like at time scale 0.
    // The tween and the call marked for real time advance, and the other two stand still.
    manager.Update(0.0f, 0.5f);
    EXPECT_EQ(game, 0);
    EXPECT_FLOAT_EQ(real, 5);
    EXPECT_EQ(gameCalls, 0);
    EXPECT_EQ(realCalls, 1);

    manager.Update(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(real, 10);
    EXPECT_FALSE(r->IsActive());
    EXPECT_TRUE(g->IsActive());
    EXPECT_EQ(g->Elapsed(), 0);

    manager.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(game, 5);
    EXPECT_EQ(gameCalls, 1);
    EXPECT_EQ(realCalls, 1);
}

// The game's slow motion: time scale 1 -> 0.25 over 0.5 s of game time, each frame advanced
// by that frame's scaled delta, so the tween slows as it lowers the scale.
TEST_F(TweenTest, TimeScaleTweenSlowsItself) {
    // The time scale is global, so it is set to 1 here and put back at the end to keep other tests
    // unaffected.
    Time::SetTimeScale(1.0f);
    auto t = Tweens::To<float>([] { return Time::timeScale(); }, [](float s) { Time::SetTimeScale(s); }, 0.25f, 0.5f)
                 ->SetEase(Ease::Linear);
    const float dt = 0.1f;
    // The scale is read before Update runs, so a frame's delta uses the scale that the previous
    // frame left behind.
    auto frame = [&] { manager.Update(dt * Time::timeScale(), dt); };

    // A fifth of the 0.5 s has passed, so the scale is 1 - 0.75 * 0.2 = 0.85.
    frame();  // game time 0.1
    EXPECT_NEAR(Time::timeScale(), 0.85f, 1e-5f);
    frame();  // + 0.1 * 0.85 = 0.185
    EXPECT_NEAR(Time::timeScale(), 0.7225f, 1e-5f);
    frame(), frame(), frame();
    EXPECT_TRUE(t->IsActive());  // 0.5 s of real time is not 0.5 s of game time
    EXPECT_GT(Time::timeScale(), 0.25f);

    // Five frames have already run above, and the loop limit stops a tween that stalls from
    // hanging the test.
    int frames = 5;
    while (t->IsActive() && frames < 100) frame(), ++frames;
    EXPECT_EQ(Time::timeScale(), 0.25f);
    EXPECT_EQ(frames, 9);  // by hand: game time 0.1, 0.185, 0.257, 0.319, 0.371, 0.415, 0.453, 0.485, 0.512
    Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, KillMatchesIdOrTargetAndCompletesOnlyWhenAsked) {
    int x = 0, y = 0;
    struct Case {
        const char* name;
        TweenKey key;
        bool complete;
        // Position i refers to tween i, counted in order of creation.
        std::vector<bool> killed;  // which of the five tweens below
    };
    // A key matches an id or a target. The literal and the std::string must select the same
    // tweens, so ids compare by text. x and y hold equal values, so only their addresses can tell
    // the pointer cases apart.
    const std::vector<Case> cases = {
        {"string id", "ui", false, {true, true, false, false, false}},
        {"string id, complete", std::string("ui"), true, {true, true, false, false, false}},
        {"target pointer", &x, true, {true, false, true, false, false}},
        {"pointer as id or target", &y, false, {false, true, false, true, false}},
        {"int id", 7, true, {false, false, true, false, false}},
        {"no such id", "none", true, {false, false, false, false, false}},
        {"empty key matches nothing", nullptr, true, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager per case keeps survivors of one kill out of the next case's counts.
        TweenManager m;
        TweenManager::SetCurrentForTesting(&m);
        std::vector<float> values(5, 0.0f);
        std::vector<int> completes(5, 0), kills(5, 0);
        std::vector<TweenHandle> tweens;
        for (int i = 0; i < 5; ++i) {
            // The index is captured by value because the callbacks run after this loop has ended.
            tweens.push_back(FloatTo(values[i], 10, 1)
                                 ->OnComplete([&completes, i] { ++completes[i]; })
                                 ->OnKill([&kills, i] { ++kills[i]; }));
        }
        tweens[0]->SetId("ui")->SetTarget(&x);
        tweens[1]->SetId("ui")->SetTarget(&y);
        tweens[2]->SetId(7)->SetTarget(&x);
        // This tween has a pointer as its id and no target, while tween 1 has the same pointer as
        // its target, so the key &y must find both. Tween 4 gets neither, which lets the null key
        // show that it does not match unset fields.
        tweens[3]->SetId(&y);
        // Half the duration puts all five at 5. A plain kill leaves that value, and a completing
        // kill moves it to 10.
        m.Update(0.5f, 0.5f);

        int expectedCount = 0;
        for (bool k : c.killed) expectedCount += k;
        EXPECT_EQ(m.IsTweening(c.key), expectedCount > 0);
        EXPECT_EQ(m.Kill(c.key, c.complete), expectedCount);
        EXPECT_FALSE(m.IsTweening(c.key));
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const bool killed = c.killed[i];
            EXPECT_EQ(tweens[i]->IsActive(), !killed);
            EXPECT_EQ(kills[i], killed ? 1 : 0);
            EXPECT_EQ(completes[i], killed && c.complete ? 1 : 0);
            EXPECT_FLOAT_EQ(values[i], killed && c.complete ? 10.0f : 5.0f);
        }
        EXPECT_EQ(m.TotalPlaying(), 5 - expectedCount);
        // The fixture's manager becomes current again before m is destroyed at the end of this
        // pass.
        TweenManager::SetCurrentForTesting(&manager);
    }
}

TEST_F(TweenTest, CompletingDuringTheDelayStartsThenEnds) {
    float v = 3;
    std::vector<std::string> events;
    auto t = FloatTo(v, 10, 1)
                 ->SetDelay(5)
                 ->SetRelative()
                 ->OnStart([&] { events.push_back("start " + std::to_string(int(v))); })
                 ->OnUpdate([&] { events.push_back("update " + std::to_string(int(v))); })
                 ->OnComplete([&] { events.push_back("complete"); })
                 ->OnKill([&] { events.push_back("kill"); });
    manager.Update(1, 1);
    // Only 1 s of the 5 s delay has passed, so the tween has not read its start yet. Completing
    // must start it first: it reads 3, adds the relative 10, writes 13 and then reports the
    // update, the completion and the kill in that order.
    t->Complete();
    EXPECT_EQ(v, 13);  // the relative end needs the start value
    EXPECT_EQ(events, (std::vector<std::string>{"start 3", "update 13", "complete", "kill"}));
    // Ending an inactive tween again does nothing, so the event list keeps its four entries.
    t->Complete();
    t->Kill();
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TweenTest, KillingTheRunningTweensGroupFromItsOnUpdateIsSafe) {
    float a = 0, b = 0, c = 0;
    int completes = 0, kills = 0, updatesA = 0, killed = 0;
    // Returns the same handle it was given, so the counters can be added around a chain of
    // settings.
    auto count = [&](TweenHandle t) { return t->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; }); };
    auto ta = count(FloatTo(a, 10, 1)->SetId("group"));
    count(FloatTo(b, 10, 1)->SetId("group"));
    auto tc = FloatTo(c, 10, 1);
    // Completing runs OnUpdate again, so this kill also runs from inside the first one.
    ta->OnUpdate([&] {
        ++updatesA;
        // The right side of += is evaluated first, so what the nested call adds to killed is not
        // lost when the outer call adds its own count.
        killed += Tweens::Kill("group", true);
    });

    // The update moves a to 5 and calls OnUpdate, whose kill completes the group. Completing a
    // writes 10 and calls OnUpdate a second time, and that nested kill must not complete a again.
    // Hence two updates of a, but one completion and one kill per tween.
    manager.Update(0.5f, 0.5f);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(killed, 2);  // each tween counted once across both calls
    EXPECT_EQ(updatesA, 2);
    EXPECT_EQ(Tweens::Complete("group"), 0);
    EXPECT_FLOAT_EQ(c, 5);  // the others keep going
    EXPECT_EQ(manager.TotalPlaying(), 1);
}

TEST_F(TweenTest, KillsFromOnCompleteNeverCompleteTwice) {
    float a = 0, b = 0;
    int completesA = 0, completesB = 0, killsA = 0, killsB = 0;
    auto ta = FloatTo(a, 10, 0.5f)->SetId("g")->OnKill([&] { ++killsA; });
    auto tb = FloatTo(b, 10, 1)->SetId("g")->OnKill([&] { ++killsB; })->OnComplete([&] { ++completesB; });
    // Attached after creation because the callback uses ta itself. It captures the local handle by
    // reference, so the tween does not own a handle to itself.
    ta->OnComplete([&] {
        ++completesA;
        ta->Complete();         // itself, while completing
        Tweens::Kill("g");      // its group, which holds a later tween not yet advanced
        Tweens::KillAll(true);  // nothing left to complete
    });

    manager.Update(0.5f, 0.5f);
    EXPECT_EQ(completesA, 1);
    EXPECT_EQ(killsA, 1);
    EXPECT_EQ(completesB, 0);
    EXPECT_EQ(killsB, 1);
    EXPECT_EQ(b, 0);  // killed before its turn this frame
    EXPECT_EQ(manager.TotalPlaying(), 0);
}

TEST_F(TweenTest, KillAllFromACallbackStopsEveryone) {
    float a = 0, b = 0;
    int killed = 0;
    FloatTo(a, 10, 1)->OnUpdate([&] { killed = Tweens::KillAll(); });
    FloatTo(b, 10, 1);
    manager.Update(0.5f, 0.5f);
    // The count includes the tween whose callback made the call, as well as the one that had not
    // had its turn.
    EXPECT_EQ(killed, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(manager.TotalPlaying(), 0);
}

TEST_F(TweenTest, TweensCreatedInACallbackStartOnTheNextUpdate) {
    float a = 0, b = 0;
    TweenHandle second;
    int delayed = 0;
    FloatTo(a, 1, 0.5f)->OnComplete([&] {
        second = FloatTo(b, 10, 1);
        Tweens::DelayedCall(0, [&] { ++delayed; });
    });

    // New tweens join while the manager is in the middle of its pass. They wait for the next one,
    // even the call with no delay, so the two that count as playing are both new.
    manager.Update(0.5f, 0.5f);
    // Stops the test here if the callback did not run, since the lines below dereference the
    // handle.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->HasStarted());
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(manager.TotalPlaying(), 2);

    manager.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b, 5);
    EXPECT_EQ(delayed, 1);
}

TEST_F(TweenTest, LinkedTweenDiesWithItsObjectWithoutCompleting) {
    // An object's identity, without an engine to make the object.
    ObjectId life{detail::ObjectSlots::Acquire(), 0};
    // Slots are reused, so an identity is a slot plus the generation it had when taken. Releasing
    // the slot makes this pair stale, which is how a linked tween learns that its object is gone.
    life.generation = detail::ObjectSlots::table[life.slot].generation;
    float a = 0, b = 0;
    int completes = 0, kills = 0;
    auto ta = FloatTo(a, 10, 1)->SetLink(life)->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    auto tb = FloatTo(b, 10, 1)->SetLink(life)->SetId("b")->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    manager.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(a, 5);

    detail::ObjectSlots::Release(life.slot);
    // Completing must not write into the dead object either.
    EXPECT_EQ(Tweens::Complete("b"), 1);
    // The tween is counted as found, but b stays at 5 rather than jumping to 10, and it ends
    // through OnKill alone. The other tween is dropped by the next Update.
    EXPECT_FLOAT_EQ(b, 5);
    manager.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(a, 5);
    EXPECT_FALSE(ta->IsActive());
    EXPECT_FALSE(tb->IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 2);
}

TEST_F(TweenTest, ThrowingCallbackEndsOnlyItsOwnTween) {
    // Must exist before the first update so that it sees the errors logged from the callbacks.
    LogCapture log;
    float a = 0, b = 0;
    int killsA = 0;
    auto ta = FloatTo(a, 10, 1)->OnUpdate([] { throw std::runtime_error("boom"); })->OnKill([&] { ++killsA; });
    auto tb = FloatTo(b, 10, 1);
    auto tc = FloatTo(b, 10, 1)->SetId("c")->OnComplete([] { throw std::runtime_error("bad end"); });

    manager.Update(0.25f, 0.25f);
    EXPECT_EQ(log.Count("Tween: boom"), 1);
    EXPECT_FALSE(ta->IsActive());
    EXPECT_EQ(killsA, 1);
    EXPECT_TRUE(tb->IsActive());

    // The exception is logged inside the manager and does not reach the caller, and the tween
    // still counts as completed.
    EXPECT_NO_THROW(EXPECT_EQ(Tweens::Complete("c"), 1));
    EXPECT_EQ(log.Count("Tween: bad end"), 1);
    EXPECT_FALSE(tc->IsActive());

    manager.Update(0.25f, 0.25f);
    // Two tweens write to b. Completing the other one took it to 10, but this one works from the
    // start it read on its first update, so at half its time it writes 5.
    EXPECT_FLOAT_EQ(b, 5);
    EXPECT_EQ(manager.TotalPlaying(), 1);
}

TEST_F(TweenTest, PausedTweensHoldButStillCountAsTweening) {
    float v = 0;
    int target = 0;
    auto t = FloatTo(v, 10, 1)->SetTarget(&target);
    manager.Update(0.5f, 0.5f);
    t->Pause();
    manager.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(v, 5);
    EXPECT_FALSE(t->IsPlaying());
    // The two queries differ on purpose here: a paused tween is not playing, yet its target is
    // still being tweened.
    EXPECT_EQ(Tweens::TotalPlaying(), 0);
    EXPECT_TRUE(Tweens::IsTweening(&target));
    t->Play();
    // The quarter second spent paused is not made up: 0.5 + 0.25 s of running time gives 7.5.
    manager.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(v, 7.5f);
}

TEST_F(TweenTest, ValueTypesEasesAndCurves) {
    Quaternion q = Quaternions::identity;
    Vector3 p{1, 2, 3};
    Color c = Color::Black();
    float back = 0, punch = 0;
    Tweens::To<Quaternion>([&] { return q; }, [&](Quaternion v) { q = v; },
                           glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)), 1)
        ->SetEase(Ease::Linear);
    Tweens::To([&] { return p; }, [&](Vector3 v) { p = v; }, Vector3(10, 0, 0), 1)->SetRelative()->SetEase(Ease::Linear);
    Tweens::To<Color>([&] { return c; }, [&](Color v) { c = v; }, Color::White(), 1)->SetEase(Ease::Linear);
    FloatTo(back, 10, 1)->SetEase(Ease::OutBack);
    // Out and back: the curve, not the end value, decides where it finishes.
    FloatTo(punch, 10, 1)->SetEase(AnimationCurve{{0, 0}, {0.5f, 1}, {1, 0}});

    // A quarter of the way is halfway up the curve's first leg, so the value is half of 10.
    manager.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(punch, 5);
    manager.Update(0.25f, 0.25f);
    const Quaternion half = glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0));
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(q, half)), 1.0f, 1e-6f);
    // The relative end is (1, 2, 3) + (10, 0, 0), so x runs from 1 to 11 and is 6 at half time.
    EXPECT_NEAR(p.x, 6, 1e-5f);
    EXPECT_NEAR(p.z, 3, 1e-5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    // OutBack gives 1.0876975 at half time, and the overshoot has to reach the value without being
    // clamped to the end.
    EXPECT_NEAR(back, 10.876975f, 1e-4f);  // past the end
    EXPECT_FLOAT_EQ(punch, 10);

    manager.Update(0.5f, 0.5f);
    EXPECT_EQ(back, 10);
    EXPECT_EQ(punch, 0);
    EXPECT_EQ(p, Vector3(11, 2, 3));
}

TEST_F(TweenTest, HandlesOutliveTheirTweensAndTheManager) {
    std::weak_ptr<Tween> weak;
    float v = 0;
    {
        auto t = FloatTo(v, 1, 0.1f);
        // A callback holding its own handle must not keep the tween alive forever.
        t->OnComplete([t] {});
        // Watches the tween without owning it. The tween owns the callback and the callback owns a
        // handle, a cycle that would leak unless finishing the tween releases the callback.
        weak = t;
    }
    manager.Update(0.1f, 0.1f);
    EXPECT_TRUE(weak.expired());

    TweenHandle orphan;
    v = 0;
    {
        // Created on this manager directly rather than through the current one, so the tween loses
        // its manager at the closing brace while the handle lives on.
        TweenManager local;
        orphan = local.To<float>([&] { return v; }, [&](float x) { v = x; }, 1, 1);
    }
    EXPECT_FALSE(orphan->IsActive());
    // Asking for completion must not run the setter once the manager is gone, so v keeps its 0.
    orphan->Kill(true);
    EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace engine
