// 3D sound on the null output: distance fall-off measured on the mixed samples, and the voice
// limit that keeps the nearest and loudest sounds of a crowd.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;

// 600 Hz fills a 60th of a second at 44.1 kHz with whole periods, so one frame's RMS is exact.
std::shared_ptr<AudioClip> Hum(float amplitude = 0.2f, float seconds = 2.0f) {
    const int frames = static_cast<int>(seconds * 44100);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = amplitude * std::sin(2 * std::numbers::pi_v<float> * 600.0f * static_cast<float>(i) / 44100.0f);
    return AudioClip::Create("hum", samples, 1, 44100);
}

class Audio3DTest : public test::EngineTest {
protected:
    Audio3DTest() {
        AudioModule::SetNullOutput(true);
        GameObject::Create("Ears")->AddComponent<AudioListener>();  // at the origin, facing +Z
    }
    ~Audio3DTest() override { AudioModule::SetNullOutput(false); }

    AudioSource& At(float z, float blend = 1.0f, const char* name = "Emitter") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 0, z});
        auto* src = go->AddComponent<AudioSource>();
        src->SetPlayOnAwake(false);
        src->SetSpatialBlend(blend);
        src->SetMinDistance(1.0f);
        src->SetMaxDistance(20.0f);
        return *src;
    }
    // The output's level once the sound has settled.
    float Level(AudioSource& src) {
        src.SetClip(hum);
        src.SetLoop(true);
        src.Play();
        Run(4, kFrame);
        const float rms = audio().outputRms();
        src.Stop();
        Run(2, kFrame);
        return rms;
    }
    AudioModule& audio() { return engine().Module<AudioModule>(); }
    std::shared_ptr<AudioClip> hum = Hum();
};

struct FallOffCase {
    float distance;
    float blend;
    float gain;  // expected, relative to the sound at 1 m
};

// What the mixer outputs follows the clamped inverse model, and Audibility predicts it.
TEST_F(Audio3DTest, LevelFallsOffWithDistanceAsPredicted) {
    const float reference = Level(At(1.0f));
    ASSERT_GT(reference, 0.05f);
    const FallOffCase cases[] = {
        {0.5f, 1.0f, 1.0f},         // inside minDistance: full level
        {2.0f, 1.0f, 0.5f},         // minDistance / distance
        {4.0f, 1.0f, 0.25f},
        {10.0f, 1.0f, 0.1f},
        {40.0f, 1.0f, 0.05f},       // beyond maxDistance (20 m): held at the level there
        {4.0f, 0.5f, 1 / 2.5f},     // half the blend: half the roll-off, 1 / (1 + 0.5 * 3)
        {16.0f, 0.0f, 1.0f},        // 2D: no fall-off at all
    };
    for (const FallOffCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", blend " << c.blend);
        AudioSource& src = At(c.distance, c.blend);
        EXPECT_NEAR(AudioModule::DistanceGain(c.distance, 1.0f, 20.0f, c.blend), c.gain, 1e-5f);
        src.SetClip(hum);
        src.SetLoop(true);
        src.Play();
        EXPECT_NEAR(audio().Audibility(src), c.gain, 1e-5f);
        src.Stop();
        EXPECT_NEAR(Level(src) / reference, c.gain, 0.02f * c.gain + 0.002f);
    }
    // Volume scales the same way, and a muted source is not heard.
    AudioSource& soft = At(2.0f);
    soft.SetVolume(0.5f);
    EXPECT_NEAR(Level(soft) / reference, 0.25f, 0.01f);
    EXPECT_NEAR(audio().AudibilityAt({0, 0, 2}, 0.5f, 1.0f, 20.0f, 1.0f), 0.25f, 1e-5f);
    soft.SetMute(true);
    EXPECT_LT(Level(soft), 0.001f);
}

// The listener carries the ears: moving it changes what a source is heard at.
TEST_F(Audio3DTest, TheListenerPlaceCounts) {
    AudioSource& src = At(4.0f);
    const float far = Level(src);
    GameObject* ears = GameObject::Find("Ears");
    ASSERT_NE(ears, nullptr);
    ears->transform()->SetPosition({0, 0, 3});
    Run(1, kFrame);
    EXPECT_EQ(audio().listenerPosition(), Vector3(0, 0, 3));
    EXPECT_NEAR(Level(src) / far, 4.0f, 0.1f);  // now 1 m away instead of 4
}

class VoiceLimitTest : public Audio3DTest {
protected:
    VoiceLimitTest() { audio().SetVoiceLimit(4); }
    AudioSource& Sounding(float z, float volume = 1.0f, int priority = 128) {
        AudioSource& src = At(z);
        src.SetVolume(volume);
        src.SetPriority(priority);
        src.SetClip(hum);
        src.SetLoop(true);
        src.Play();
        return src;
    }
};

TEST_F(VoiceLimitTest, ANewSoundTakesTheVoiceOfTheQuietestOnlyWhenLouder) {
    AudioSource& a = Sounding(2);
    AudioSource& b = Sounding(4);
    AudioSource& c = Sounding(6);
    AudioSource& d = Sounding(8);
    EXPECT_EQ(audio().activeVoices(), 4);

    AudioSource& farther = Sounding(10);  // quieter than all four: not played
    EXPECT_FALSE(farther.isPlaying());
    EXPECT_EQ(audio().refusedVoices(), 1);

    AudioSource& nearer = Sounding(3);  // takes the farthest one's voice
    EXPECT_TRUE(nearer.isPlaying());
    EXPECT_FALSE(d.isPlaying());
    EXPECT_EQ(audio().stolenVoices(), 1);

    // Far but loud against near but soft: what reaches the ears decides.
    c.SetVolume(0.1f);  // 0.1 / 6 at the listener
    AudioSource& loudFar = Sounding(12);  // 1 / 12
    EXPECT_TRUE(loudFar.isPlaying());
    EXPECT_FALSE(c.isPlaying());
    EXPECT_TRUE(a.isPlaying() && b.isPlaying());
    EXPECT_EQ(audio().activeVoices(), 4);
}

TEST_F(VoiceLimitTest, PriorityComesBeforeLoudness) {
    // Music: 2D, important, silent while its toggle is off; effects never take its voice.
    GameObject* go = GameObject::Create("Music");
    auto* music = go->AddComponent<AudioSource>();
    music->SetPlayOnAwake(false);
    music->SetPriority(0);
    music->SetVolume(0);
    music->SetClip(hum);
    music->SetLoop(true);
    music->Play();
    AudioSource& first = Sounding(5);
    Sounding(5);
    Sounding(5);
    Sounding(1);  // full, nearest: still not the music's voice
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(first.isPlaying());  // among equals the oldest gave way

    // An important sound takes a voice even from louder but lesser ones.
    AudioSource& alarm = Sounding(15, 0.2f, 10);
    EXPECT_TRUE(alarm.isPlaying());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(audio().activeVoices(), 4);
}

// A horde starting its groans in one frame ends up with the nearest ones sounding.
TEST_F(VoiceLimitTest, AHordeKeepsItsNearest) {
    audio().SetVoiceLimit(8);
    std::vector<AudioSource*> horde;
    for (int i = 0; i < 40; ++i) horde.push_back(&At(1.0f + static_cast<float>((i * 17) % 40) * 0.5f));
    for (AudioSource* s : horde) s->PlayOneShot(hum);
    EXPECT_EQ(audio().activeVoices(), 8);
    std::vector<float> sounding;
    for (AudioSource* s : horde)
        if (s->isPlaying()) sounding.push_back(s->transform()->position().z);
    std::sort(sounding.begin(), sounding.end());
    EXPECT_EQ(sounding, (std::vector<float>{1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f}));
    EXPECT_EQ(audio().stolenVoices() + audio().refusedVoices(), 32);
}

}  // namespace
}  // namespace engine
