/*
 * Drives coroutines frame by frame and checks when they resume, what stops them and how results
 * and errors reach an awaiting routine. A routine started on a behaviour runs at once to its first
 * unfinished wait; each Step then runs Update before the waits that have fallen due. Tests record
 * progress in the shared journal or in captured locals, often with the frame number, so order and
 * timing can be compared exactly. Routine lambdas are kept in named locals because a coroutine
 * reaches its captures through the closure object, which must outlive every resumption.
 */
#include "engine/async/Task.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <thread>

#include "engine/async/MainThreadQueue.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// The journal is optional: until NewHost sets it, Update does nothing.
struct Host : Behaviour {
    Journal* journal = nullptr;
    void Update() override {
        if (journal) journal->Add("Update");
    }
};

class Coroutines : public EngineTest {
protected:
    Host* NewHost(const char* name = "host") {
        auto* h = GameObject::Create(name)->AddComponent<Host>();
        h->journal = &journal;
        return h;
    }
    // Appends the current frame, so a routine that resumes in frame 1 leaves a line such as
    // "next@1".
    void Note(const std::string& what) { journal.Add(what + "@" + std::to_string(Time::frameCount())); }
};

TEST_F(Coroutines, WaitsResumeAfterUpdateOfALaterFrame) {
    Host* h = NewHost();
    auto routine = [&]() -> Task<> {
        Note("begin");
        co_await NextFrame();
        Note("next");
        co_await WaitForEndOfFrame();
        Note("end-of-frame");
    };
    h->StartCoroutine(routine());
    // Frame 1 logs "Update", then the routine passes both of its waits in that same frame. The
    // second Step adds only another "Update".
    Step();
    Step();
    EXPECT_THAT(journal.lines, ElementsAre("begin@0", "Update", "next@1", "end-of-frame@1", "Update"))
        << "runs at once to its first wait; a frame wait resumes after Update of the next frame";
}

TEST_F(Coroutines, GameTimeStopsAtTimeScaleZeroWhileRealTimeGoesOn) {
    Host* h = NewHost();
    // The arguments are copied into the coroutine's own frame, so they remain valid after the call
    // returns.
    auto wait = [&](bool real, float seconds) -> Task<> {
        if (real)
            co_await WaitForSecondsRealtime(seconds);
        else
            co_await WaitForSeconds(seconds);
        Note(real ? "real" : "game");
    };
    Time::SetTimeScale(0);
    h->StartCoroutine(wait(false, 0.5f));
    h->StartCoroutine(wait(true, 0.5f));
    journal.Clear();
    Run(60, 0.1f);
    auto notes = journal.lines;
    // Sixty frames leave sixty "Update" lines, which would bury the one note that matters here.
    notes.erase(std::remove(notes.begin(), notes.end(), "Update"), notes.end());
    EXPECT_THAT(notes, ElementsAre("real@5")) << "five frames of 0.1 s make 0.5 s";

    journal.Clear();
    Time::SetTimeScale(2);
    Run(3, 0.1f);
    notes = journal.lines;
    notes.erase(std::remove(notes.begin(), notes.end(), "Update"), notes.end());
    // Sixty frames have passed at scale 0. At scale 2 each 0.1 s frame adds 0.2 s of game time,
    // giving 0.2, 0.4 and 0.6, so 0.5 is passed in the third, frame 63.
    EXPECT_THAT(notes, ElementsAre("game@63")) << "at double speed 0.5 s of game time take three 0.1 s frames";
}

TEST_F(Coroutines, RoutinesStopWithTheirOwnersObjectNotWithTheBehaviour) {
    Host* h = NewHost();
    int ticks = 0;
    auto ticker = [&]() -> Task<> {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    Task<> t = h->StartCoroutine(ticker());
    Run(2);
    // One tick inside StartCoroutine plus one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    h->SetEnabled(false);
    Run(2);
    EXPECT_EQ(ticks, 5) << "disabling the behaviour leaves its routines running";
    h->gameObject()->SetActive(false);
    Run(2);
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(t.IsCancelled());

    // Reactivating the object does not revive the routine stopped above. The count goes from 5 to
    // 6 through the first tick of `again` alone.
    h->gameObject()->SetActive(true);
    Task<> again = h->StartCoroutine(ticker());
    h->StopCoroutine(again);
    Run(1);
    EXPECT_EQ(ticks, 6);

    Task<> last = h->StartCoroutine(ticker());
    // Destroy is deferred, so the routine still ticks in the next frame: 6 + 1 at the start + 1
    // makes 8.
    Object::Destroy(h->gameObject());
    Run(2);
    EXPECT_TRUE(last.IsCancelled());
    EXPECT_EQ(ticks, 8) << "one tick at start, one in the frame of the destroy";

    GameObject* off = GameObject::Create("off");
    auto* offHost = off->AddComponent<Host>();
    off->SetActive(false);
    // The caller gets a task that never left Created, neither faulted nor cancelled, so a refused
    // start has to be recognised by that status or by the log.
    Task<> refused = offHost->StartCoroutine(ticker());
    EXPECT_EQ(refused.Status(), TaskStatus::Created);
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the game object 'off' is inactive!"));
}

TEST_F(Coroutines, AwaitingRoutinesReturnsTheirValuesAndWhenAllRunsSideBySide) {
    Host* h = NewHost();
    // Suspends once per requested frame, so with 0 it would return its value without waiting.
    auto delayed = [&](int value, int frames) -> Task<int> {
        for (int i = 0; i < frames; ++i) co_await NextFrame();
        co_return value;
    };
    int sum = 0;
    int doneAt = -1;
    auto parent = [&]() -> Task<> {
        sum += co_await delayed(1, 2);
        // The first child ends in frame 2. Awaited together, these two end at 2 + 3 = 5; one after
        // the other they would take until 8. Naming the tasks keeps their results readable after
        // WhenAll.
        Task<int> a = delayed(10, 3), b = delayed(100, 3);
        co_await WhenAll(a, b);
        sum += a.Result() + b.Result();
        doneAt = Time::frameCount();
    };
    Task<> p = h->StartCoroutine(parent());
    Run(10);
    EXPECT_EQ(sum, 111);
    EXPECT_EQ(doneAt, 5) << "the two children waited their three frames together";
    EXPECT_TRUE(p.IsCompleted());
}

TEST_F(Coroutines, StoppingAParentStopsTheChildItAwaits) {
    Host* h = NewHost();
    bool childFinished = false;
    auto child = [&]() -> Task<> {
        co_await WaitForSeconds(10);
        childFinished = true;
    };
    // Held outside the parent so that the child's state can still be read once the parent has been
    // stopped.
    Task<> c;
    auto parent = [&]() -> Task<> {
        c = child();
        co_await c;
    };
    Task<> p = h->StartCoroutine(parent());
    Step();
    p.Stop();
    // Checked without another Step: stopping the parent cancels the awaited child within the call.
    EXPECT_TRUE(c.IsCancelled());
    // The 10 s wait would fall due within 700 frames at any step of 1/70 s or longer, so a child
    // left running would show.
    Run(700);
    EXPECT_FALSE(childFinished);
}

TEST_F(Coroutines, AnExceptionEndsOnlyThatRoutine) {
    Host* h = NewHost();
    bool parentWentOn = false;
    auto failing = [&]() -> Task<int> {
        co_await NextFrame();
        throw std::runtime_error("broken routine");
    };
    Task<int> f;
    auto parent = [&]() -> Task<> {
        f = failing();
        // Awaiting a faulted task does not rethrow; it yields 0 and the parent carries on. A
        // caller who must tell that from a real 0 has to ask IsFaulted.
        int v = co_await f;
        parentWentOn = v == 0;
    };
    h->StartCoroutine(parent());
    Run(2);
    EXPECT_TRUE(f.IsFaulted());
    EXPECT_TRUE(parentWentOn);
    EXPECT_TRUE(log.Contains("Coroutine: broken routine"));
}

TEST_F(Coroutines, ARoutineMayDeactivateItsOwnObject) {
    Host* h = NewHost();
    bool pastWait = false;
    auto selfStop = [&]() -> Task<> {
        co_await NextFrame();
        h->gameObject()->SetActive(false);  // stops this very routine at its next wait
        co_await NextFrame();
        pastWait = true;
    };
    Task<> t = h->StartCoroutine(selfStop());
    Run(3);
    // The routine is suspended at its second wait when it is cancelled, so it never reaches the
    // line after it.
    EXPECT_TRUE(t.IsCancelled());
    EXPECT_FALSE(pastWait);
}

TEST_F(Coroutines, WaitUntilGoesOnAtOnceWhenAlreadyTrue) {
    Host* h = NewHost();
    bool flag = true;
    int stage = 0;
    auto raised = [&] { return flag; };
    auto r = [&]() -> Task<> {
        co_await WaitUntil(raised);
        stage = 1;
        flag = false;
        co_await WaitUntil(raised);
        stage = 2;
    };
    // Temporaries are refused at compile time (g++ 12 would release their captures twice).
    static_assert(!std::is_constructible_v<WaitUntil, decltype([] { return true; })>);
    static_assert(std::is_constructible_v<WaitUntil, decltype(raised)&>);
    // The flag is already up, so stage 1 is reached inside this call, before a frame has passed.
    // The routine then lowers the flag itself and really has to wait.
    h->StartCoroutine(r());
    EXPECT_EQ(stage, 1);
    Run(3);
    EXPECT_EQ(stage, 1);
    flag = true;
    Step();
    EXPECT_EQ(stage, 2);

    int busyFrames = 0;
    // Counts its own checks and returns true, true, false, so the result depends on exactly how
    // often the wait asks.
    auto busy = [&] { return ++busyFrames < 3; };
    bool idle = false;
    auto waitIdle = [&]() -> Task<> {
        co_await WaitWhile(busy);
        idle = true;
    };
    h->StartCoroutine(waitIdle());
    Step();
    EXPECT_FALSE(idle);
    Step();
    EXPECT_TRUE(idle) << "checked at the start and once per frame: false on the third check";
}

// A condition wait begun during Update resumes in a later frame, like every other wait, even
// when the condition turns true later in the same frame.
TEST_F(Coroutines, AConditionWaitBegunInUpdateResumesInALaterFrame) {
    struct Starter : Behaviour {
        std::function<void()> onUpdate;
        void Update() override {
            // The function is taken out before it is called, so it runs in one Update only, and it
            // may set a new onUpdate without having it wiped afterwards.
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
    };
    auto* starter = GameObject::Create("starter")->AddComponent<Starter>();
    bool flag = false;
    int resumedAt = -1;
    auto raised = [&] { return flag; };
    auto waiter = [&]() -> Task<> {
        co_await WaitUntil(raised);
        resumedAt = Time::frameCount();
    };
    // Raises the flag after Update of frame 2, before the waits are looked at.
    auto raiser = [&]() -> Task<> {
        co_await NextFrame();
        flag = true;
    };
    // Moves to frame 1, so `raiser`, started next, resumes in frame 2. There Update starts
    // `waiter` first, with the flag still down, and the flag goes up afterwards.
    Step();
    starter->StartCoroutine(raiser());
    starter->onUpdate = [&] { starter->StartCoroutine(waiter()); };
    Step();
    ASSERT_TRUE(flag);
    EXPECT_EQ(resumedAt, -1) << "began waiting in this frame's Update";
    Step();
    EXPECT_EQ(resumedAt, 3);
}

TEST_F(Coroutines, AnActionQueuedFromAnotherThreadRunsInTheNextFrame) {
    engine().Module<MainThreadQueue>();
    // A default thread id stands for no thread, so the comparison below cannot succeed unless the
    // action has run.
    std::thread::id ranOn;
    std::thread worker([&] { MainThreadQueue::Post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes certain that the post has happened, so the count of 1 does not depend on
    // thread timing.
    worker.join();
    EXPECT_EQ(MainThreadQueue::PendingCount(), 1);
    Step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(MainThreadQueue::PendingCount(), 0);
}

// A routine awaiting one whose wait condition throws sees it faulted, not cancelled.
TEST_F(Coroutines, ARoutineAwaitingOneWhoseConditionThrowsSeesItFaulted) {
    auto* host = GameObject::Create("host")->AddComponent<Recorder>(nullptr, "host");
    int checks = 0;
    auto sensor = [&]() -> bool {
        // The first check, made at the start, returns false so that the wait really begins. The
        // throw therefore comes from a later check made between frames, not from the body of the
        // routine.
        if (++checks > 1) throw std::runtime_error("sensor gone");
        return false;
    };
    auto child = [&]() -> Task<> { co_await WaitUntil(sensor); };
    bool sawFaulted = false, sawCancelled = false, resumed = false;
    auto parent = [&]() -> Task<> {
        // Kept in a variable so that its state can be asked for after the await.
        Task<> c = child();
        co_await c;
        resumed = true;
        sawFaulted = c.IsFaulted();
        sawCancelled = c.IsCancelled();
    };
    host->StartCoroutine(parent());
    Run(2);
    ASSERT_TRUE(resumed);
    EXPECT_TRUE(sawFaulted);
    EXPECT_FALSE(sawCancelled);
    auto messages = log.Messages(LogType::Error);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("sensor gone") != std::string::npos; }));
}

// A condition whose work deactivates the routine's own object stops the routine without
// freeing the condition while it still runs.
TEST_F(Coroutines, AWaitConditionMayDeactivateItsOwnObject) {
    auto* runner = GameObject::Create("runner")->AddComponent<Recorder>(nullptr, "runner");
    int checks = 0;
    bool finished = false;
    // Three captures: too big for std::function's inline buffer, so the closure is on the heap.
    auto crossed = [runner, &checks, &finished] {
        if (++checks < 2) return false;
        runner->gameObject()->SetActive(false);  // past the finish line the runner leaves
        // Written through a capture after SetActive has already stopped the routine, which is just
        // when a closure freed too early would be touched.
        finished = true;
        return true;
    };
    auto race = [&]() -> Task<> { co_await WaitUntil(crossed); };
    runner->StartCoroutine(race());
    Run(2);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(runner->gameObject()->activeSelf());
}

// A condition's captures are released once. (g++ 12 destroys a lambda made inside a co_await
// expression twice, which is why conditions are taken only as named objects.)
TEST_F(Coroutines, AWaitConditionsCapturesAreReleasedOnce) {
    auto* host = GameObject::Create("host")->AddComponent<Recorder>(nullptr, "host");
    Ref<GameObject> target = GameObject::Create("target");
    auto sentinel = std::make_shared<int>(0);
    bool went = false;
    auto present = [target, sentinel] { return target && *sentinel == 0; };
    auto watch = [&]() -> Task<> {
        co_await WaitUntil(present);
        went = true;
    };
    host->StartCoroutine(watch());
    // The condition holds from the start, so the routine has finished inside StartCoroutine and no
    // Step is needed.
    ASSERT_TRUE(went);
    // Left: `sentinel` and the copy in `present`.
    EXPECT_EQ(sentinel.use_count(), 2);
}

}  // namespace
TEST_F(Coroutines, StoppedLongWaitsDoNotPileUpInTheTimerQueue) {
    Host* h = NewHost();
    // The name is taken by value so that it lives in the coroutine's frame. A reference would
    // dangle, since the string made from the literal is gone long before the wait ends.
    auto sleeper = [&](float seconds, std::string name) -> Task<> {
        co_await WaitForSeconds(seconds);
        Note(name);
    };
    // Started before the flood, so its entry sits in the queue through every sweep and must
    // survive them.
    h->StartCoroutine(sleeper(0.5f, "short"));
    // A spawner that starts an hour-long wait and stops it, many times over.
    for (int i = 0; i < 5000; ++i) {
        auto t = h->StartCoroutine(sleeper(3600.0f, "long"));
        h->StopCoroutine(t);
    }
    auto& scheduler = Engine::Current().Module<CoroutineScheduler>();
    // Without sweeping, each stopped wait would leave its entry for an hour of game time, about
    // 5000 in all.
    EXPECT_LT(scheduler.TimerEntryCount(), 200u) << "stale entries are swept as the queue grows";
    // 40 steps of 0.02 s make 0.8 s, past the 0.5 s wait and nowhere near the 3600 s ones.
    for (int i = 0; i < 40; ++i) Step(0.02f);
    // Matches the start of the line only, because Note adds a frame number after the "@" that this
    // test does not pin down.
    auto count = [&](const std::string& prefix) {
        return std::count_if(journal.lines.begin(), journal.lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("short@"), 1) << "the live wait still falls due";
    EXPECT_EQ(count("long@"), 0);
}

}  // namespace engine::test
