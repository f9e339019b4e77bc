// Tweens and delayed calls driven by the frame loop itself.
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/support/EngineTest.h"

namespace engine::test {
namespace {

class TweenEngineTest : public EngineTest {};

TEST_F(TweenEngineTest, ATimeScaleTweenOnGameTimeSlowsItselfDown) {
    // The slow motion before a game over: 1 -> 0.25 over 0.5 s after 0.25 s, then back to 1.
    bool done = false;
    int frames = 0;
    Tweens::To<float>([] { return Time::timeScale(); }, [](float s) { Time::SetTimeScale(s); }, 0.25f, 0.5f)
        ->SetDelay(0.25f)
        ->SetEase(Ease::Linear)
        ->OnComplete([&] {
            done = true;
            Time::SetTimeScale(1.0f);
        });
    while (!done && frames < 1000) {
        Step(0.01f);
        ++frames;
    }
    ASSERT_TRUE(done);
    // 0.25 s of delay at full speed, then 0.5 s of game time while the scale falls towards
    // 0.25: well over 0.75 s of real time.
    EXPECT_GT(frames, 100);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TweenEngineTest, DelayedCallsFollowGameOrRealTimeAndDieWithTheirLink) {
    int game = 0, real = 0, linked = 0;
    Tweens::DelayedCall(0.5f, [&] { ++game; });
    Tweens::DelayedCall(0.5f, [&] { ++real; }, true);
    GameObject* owner = GameObject::Create("owner");
    Tweens::DelayedCall(0.5f, [&] { ++linked; })->SetLink(owner);
    Time::SetTimeScale(0);
    Object::Destroy(owner);
    Run(60, 0.1f);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    Run(6, 0.1f);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(linked, 0) << "its owner was destroyed first";
}

}  // namespace
}  // namespace engine::test
