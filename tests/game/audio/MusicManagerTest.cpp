// The music manager on the null output: track loads from tracks/, the start-up watch, fades
// tagged "AudioSourceReal", pause and resume, the music toggle, the pitch drop of a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "tests/game/audio/AudioFixture.h"

namespace game {
namespace {

using engine::Tweens;

class MusicManagerTest : public test::AudioFixture {
protected:
    MusicManagerTest() {
        WriteClip("tracks/bgm_home", 4.0f);
        WriteClip("tracks/bgm_battle", 4.0f);
    }
    engine::AudioSource& source() { return *MusicManager::AudioSourceReal(); }
    // Starts `id` with the game flow's entry and waits until it has faded in.
    void StartTrack(const char* id) {
        std::optional<bool> done;
        MusicManager::PlayTrack(id, [&](bool ok) { done = ok; });
        ASSERT_TRUE(RunUntil([&] { return done.has_value(); }));
        ASSERT_TRUE(*done);
        Run(40, test::kFrame);
    }
};

TEST_F(MusicManagerTest, LoadReadsTracksAndReportsItsStatus) {
    MusicManager* m = MakeMusic();
    Step(test::kFrame);
    GameStateManager::Idle();
    std::vector<std::string> changed;
    MusicManager::OnClipChanged += engine::Delegate<const std::string&>::From([&](const std::string& n) { changed.push_back(n); });

    std::optional<FileStatus> status;
    std::shared_ptr<engine::AudioClip> clip;
    auto report = [&](std::shared_ptr<engine::AudioClip> c, FileStatus s) {
        clip = std::move(c);
        status = s;
    };
    m->StartCoroutine(MusicManager::Load(report, "no_such_track"));
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, FileStatus::NotFound);
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(MusicManager::AudioClip(), nullptr);
    EXPECT_TRUE(log.Contains("[Resources] Not found: tracks/no_such_track"));

    status.reset();
    m->StartCoroutine(MusicManager::Load(report, "bgm_home"));
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, FileStatus::Success);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "bgm_home");
    EXPECT_EQ(MusicManager::AudioClip(), clip);
    EXPECT_EQ(changed, std::vector<std::string>{"bgm_home"});
    EXPECT_TRUE(MusicManager::IsPlaying());  // autoPlay while Idle
    Run(60, test::kFrame);
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);

    // The current track again: restarted from 0 with its fade-in, Success at once.
    status.reset();
    m->StartCoroutine(MusicManager::Load(report, "bgm_home"));
    EXPECT_EQ(status, FileStatus::Success);
    EXPECT_EQ(source().volume(), 0.0f);
    EXPECT_LT(source().time(), 0.05f);
    EXPECT_EQ(changed.size(), 1u);

    // Load plays only while Idle; the game flow's PlayTrack plays in any state.
    GameStateManager::Play();
    status.reset();
    m->StartCoroutine(MusicManager::Load(report, "bgm_battle"));
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(MusicManager::AudioClip()->name(), "bgm_battle");
    EXPECT_FALSE(MusicManager::IsPlaying());
    StartTrack(MusicManager::kBattleTrack);
    EXPECT_TRUE(MusicManager::IsPlaying());
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);
}

// Every music tween carries the id; a new request kills the pending ones (a fade-in does not
// fight a stop, a delayed start is cancelled by a later one).
TEST_F(MusicManagerTest, ANewRequestKillsThePendingMusicTweens) {
    MakeMusic();
    StartTrack(MusicManager::kHomeTrack);
    MusicManager::Stop(nullptr, false, 0);
    MusicManager::Play(nullptr, 0, true, 1.0f, 0);
    Run(3, test::kFrame);  // the watch has seen it play: fading in over 1 s
    EXPECT_TRUE(Tweens::IsTweening(MusicManager::kTweenId));
    const float early = source().volume();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.2f);
    bool stopped = false;
    MusicManager::Stop([&] { stopped = true; }, false, 0.5f);
    float last = source().volume();
    for (int i = 0; i < 29; ++i) {  // only ever falls: the fade-in is gone
        Step(test::kFrame);
        EXPECT_LE(source().volume(), last + 1e-6f);
        last = source().volume();
    }
    Run(3, test::kFrame);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(MusicManager::IsPlaying());
    EXPECT_FALSE(Tweens::IsTweening(MusicManager::kTweenId));

    // Two delayed starts: the later one cancels the earlier.
    int starts = 0;
    MusicManager::Play([&](bool) { ++starts; }, 0, true, 0.5f, 0.5f);
    Run(10, test::kFrame);
    MusicManager::Play([&](bool) { ++starts; }, 0, true, 0.5f, 0.5f);
    EXPECT_FALSE(MusicManager::IsPlaying());
    Run(60, test::kFrame);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(MusicManager::IsPlaying());
}

TEST_F(MusicManagerTest, StopWithPitchSlowsDownToAPositivePitch) {
    MakeMusic();
    StartTrack(MusicManager::kHomeTrack);
    ASSERT_NEAR(source().volume(), 0.75f, 1e-4f);
    int calls = 0;
    MusicManager::Stop([&] { ++calls; }, true, 1.5f);
    float lowest = 1;
    bool followed = true;
    for (int i = 0; i < 100 && calls == 0; ++i) {
        Step(test::kFrame);
        if (calls) break;
        lowest = std::min(lowest, source().pitch());
        followed = followed && std::abs(source().pitch() - std::max(source().volume(), MusicManager::kMinPitch)) < 1e-5f;
    }
    EXPECT_TRUE(followed);
    EXPECT_EQ(lowest, MusicManager::kMinPitch);  // never 0, which the output refuses
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(MusicManager::IsPlaying());
    EXPECT_EQ(source().pitch(), 1.0f);
    EXPECT_NEAR(source().volume(), 0.75f, 1e-6f);

    // A pitch bend to 0 stops at the same floor.
    MusicManager::SetPitch(0);
    EXPECT_EQ(source().pitch(), MusicManager::kMinPitch);

    // No fade: stopped and called at once. No instance: nothing, not even the callback.
    StartTrack(MusicManager::kHomeTrack);
    MusicManager::Stop([&] { ++calls; }, true, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(MusicManager::IsPlaying());
    engine::Object::Destroy(MusicManager::instance->gameObject());
    Step(test::kFrame);
    MusicManager::Stop([&] { ++calls; }, false, 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(MusicManagerTest, PauseAndResumeFadeBackIn) {
    MakeMusic();
    StartTrack(MusicManager::kBattleTrack);
    MusicManager::Pause();
    const float at = source().time();
    Run(30, test::kFrame);
    EXPECT_FALSE(MusicManager::IsPlaying());
    EXPECT_NEAR(source().time(), at, 0.01f);
    MusicManager::UnPause(1);
    EXPECT_TRUE(MusicManager::IsPlaying());
    EXPECT_EQ(source().volume(), 0.0f);
    Run(30, test::kFrame);
    EXPECT_NEAR(source().volume(), 0.375f, 0.02f);
    Run(32, test::kFrame);
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);
    EXPECT_NEAR(source().time(), at + 62 * test::kFrame, 0.02f);
}

// With the music switched off nothing is heard: a start, a resume and a fade-in all keep the
// volume at 0; switching it on fades the track in, off fades it out without stopping it.
TEST_F(MusicManagerTest, TheMusicToggleIsObeyed) {
    UIToggle* toggle = MakeToggle("MusicToggle", false);
    MakeMusic(toggle);
    Step(test::kFrame);
    EXPECT_FALSE(MusicManager::IsOn());
    StartTrack(MusicManager::kHomeTrack);
    EXPECT_TRUE(MusicManager::IsPlaying());
    EXPECT_EQ(source().volume(), 0.0f);
    MusicManager::Pause();
    MusicManager::UnPause(1);
    Run(70, test::kFrame);
    EXPECT_EQ(source().volume(), 0.0f);
    MusicManager::FadeIn(nullptr, 0.75f, 0.1f);
    Run(10, test::kFrame);
    EXPECT_EQ(source().volume(), 0.0f);

    toggle->SetIsOn(true);
    Run(9, test::kFrame);  // 0.125 s
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);
    toggle->SetIsOn(false);
    Run(31, test::kFrame);
    EXPECT_EQ(source().volume(), 0.0f);
    EXPECT_TRUE(MusicManager::IsPlaying());

    // A toggle handed over after the start works the same.
    UIToggle* later = MakeToggle("OtherToggle", true);
    MusicManager::instance->SetMusicToggle(later);
    EXPECT_TRUE(MusicManager::IsOn());
    later->SetIsOn(false);
    later->SetIsOn(true);
    Run(9, test::kFrame);
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);
    toggle->SetIsOn(false);  // the old one no longer counts
    Run(31, test::kFrame);
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);
}

TEST_F(MusicManagerTest, TheWatchWaitsForLatencyAndTimesOut) {
    MakeMusic();
    StartTrack(MusicManager::kHomeTrack);
    MusicManager::latency = 0.2f;
    std::optional<bool> ok;
    float reportedAt = 0;
    MusicManager::Play([&](bool v) {
        ok = v;
        reportedAt = source().time();
    });
    ASSERT_TRUE(RunUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    EXPECT_GT(reportedAt, 0.2f);
    EXPECT_LT(reportedAt, 0.25f);

    // Past the clip's end it can never get: the watch gives up after 5 s.
    MusicManager::latency = 10;
    ok.reset();
    MusicManager::Play([&](bool v) { ok = v; });
    Run(295, test::kFrame);
    EXPECT_FALSE(ok.has_value());
    Run(10, test::kFrame);
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(log.Contains("Play Music -> wait latency failed!"));

    // Nothing to play at all: it never reports playing.
    MusicManager::latency = 0;
    source().SetClip(nullptr);
    ok.reset();
    MusicManager::Play([&](bool v) { ok = v; });
    Run(305, test::kFrame);
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(log.Contains("Play Music failed!"));
}

// The game flow's entry: another track fades the current one out over 0.25 s first; the
// current one playing is left alone; the last request wins over one still loading.
TEST_F(MusicManagerTest, PlayTrackSwapsTracksAndKeepsAPlayingOne) {
    MakeMusic();
    StartTrack(MusicManager::kHomeTrack);
    const float at = source().time();
    std::optional<bool> again;
    MusicManager::PlayTrack(MusicManager::kHomeTrack, [&](bool ok) { again = ok; });
    EXPECT_EQ(again, true);
    EXPECT_GE(source().time(), at);

    std::optional<bool> swapped;
    MusicManager::PlayTrack(MusicManager::kBattleTrack, [&](bool ok) { swapped = ok; });
    ASSERT_TRUE(RunUntil([&] { return MusicManager::AudioClip()->name() == "bgm_battle"; }));
    EXPECT_TRUE(MusicManager::IsPlaying());
    EXPECT_LT(source().time(), 0.05f);
    EXPECT_TRUE(RunUntil([&] { return swapped.has_value(); }));

    // Home asked for, then battle before home has loaded: battle stays.
    MusicManager::Stop(nullptr, false, 0);
    MusicManager::PlayTrack(MusicManager::kHomeTrack);
    MusicManager::PlayTrack(MusicManager::kBattleTrack);
    Run(60, test::kFrame);
    EXPECT_EQ(MusicManager::AudioClip()->name(), "bgm_battle");
    EXPECT_TRUE(MusicManager::IsPlaying());
    // A stop cancels a track still loading.
    MusicManager::Stop(nullptr, false, 0);
    MusicManager::PlayTrack(MusicManager::kHomeTrack);
    MusicManager::Stop(nullptr, false, 0.25f);
    Run(60, test::kFrame);
    EXPECT_FALSE(MusicManager::IsPlaying());
}

// The cues as the game flow gives them, one battle from home and back: each step hears the
// track it should, and nothing is heard with the music switched off.
TEST_F(MusicManagerTest, OneBattleOfCues) {
    UIToggle* toggle = MakeToggle("MusicToggle", true);
    MakeMusic(toggle);
    Step(test::kFrame);
    auto heard = [&]() -> std::string {
        if (!MusicManager::IsPlaying() || source().volume() < 0.01f) return "silence";
        return MusicManager::AudioClip()->name();
    };
    StartTrack(MusicManager::kHomeTrack);                      // Idle: the home screen
    EXPECT_EQ(heard(), "bgm_home");
    MusicManager::Stop(nullptr, false, 0.25f);                 // LoadGame: the battle loads
    Run(20, test::kFrame);
    EXPECT_EQ(heard(), "silence");
    StartTrack(MusicManager::kBattleTrack);                    // PlayGame
    EXPECT_EQ(heard(), "bgm_battle");
    MusicManager::Pause();                                     // PauseGame
    EXPECT_EQ(heard(), "silence");
    MusicManager::UnPause(1);                                  // ResumeGame
    Run(61, test::kFrame);
    EXPECT_EQ(heard(), "bgm_battle");
    EXPECT_NEAR(source().volume(), 0.75f, 1e-4f);
    toggle->SetIsOn(false);                                    // switched off in the pause screen
    Run(31, test::kFrame);
    MusicManager::Pause();
    MusicManager::UnPause(1);
    Run(61, test::kFrame);
    EXPECT_EQ(heard(), "silence");
    toggle->SetIsOn(true);
    Run(10, test::kFrame);
    MusicManager::Stop(nullptr, true, 1.5f);                   // WaitGameOver
    Run(100, test::kFrame);
    EXPECT_EQ(heard(), "silence");
    StartTrack(MusicManager::kBattleTrack);                    // revived: PlayGame again
    EXPECT_EQ(heard(), "bgm_battle");
    EXPECT_EQ(source().pitch(), 1.0f);
    StartTrack(MusicManager::kHomeTrack);                      // Idle again
    EXPECT_EQ(heard(), "bgm_home");
    EXPECT_FALSE(log.Contains("Play Music failed!"));
    EXPECT_FALSE(log.Contains("Play Music -> wait latency failed!"));
}

}  // namespace
}  // namespace game
