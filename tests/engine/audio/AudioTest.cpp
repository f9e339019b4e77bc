// Audio on the null output: playback time, pitch, pause, one-shots, listener, clip files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Frame counts in the audio tests convert through this step: 3 frames are 0.05 s, 6 are 0.1 s, 15
// are 0.25 s and 30 are half a second.
constexpr float kFrame = 1.0f / 60;

// A sine tone; length in seconds.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds, int rate = 44100, int channels = 1) {
    // The cast drops a fraction of a frame. A 0.25 s tone at 44100 Hz is exactly 11025 frames,
    // which in stereo means 22050 samples.
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    // Samples are interleaved, and the integer division i / channels yields the frame index. In
    // stereo, samples 0 and 1 both use frame 0 and samples 2 and 3 use frame 1, so both channels
    // carry the same wave.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(static_cast<float>(i / channels) * 0.05f);
    // Create takes channels before rate, the reverse of Tone's own parameters. Both are ints, so
    // swapping them would still compile.
    return AudioClip::Create(name, samples, channels, rate);
}

// Forces the null output for the length of one test. The switch is static and would outlast the
// fixture, so the destructor turns it off again; AudioFallbackTest needs it off to see the engine
// choose an output by itself.
class AudioTest : public test::EngineTest {
protected:
    AudioTest() { AudioModule::SetNullOutput(true); }
    ~AudioTest() override { AudioModule::SetNullOutput(false); }

    // Makes a new game object for each source and returns a reference to its component, valid only
    // while that component exists. The clip may be null, which gives a source that can only play
    // one-shots.
    AudioSource& NewSource(const std::shared_ptr<AudioClip>& clip, const char* name = "Speaker") {
        GameObject* go = GameObject::Create(name);
        auto* src = go->AddComponent<AudioSource>();
        // Play-on-awake is on by default. Turning it off before the clip is set means that a voice
        // starts only when the test asks for one, which the exact voice counts rely on.
        src->SetPlayOnAwake(false);
        src->SetClip(clip);
        return *src;
    }
    AudioModule& audio() { return engine().Module<AudioModule>(); }
};

struct PitchCase {
    // Only the pitch enters the expected time. The rate and channel count vary the clip to show
    // that they don't matter.
    float pitch;
    int rate;
    int channels;
};

class AudioPitchTest : public AudioTest, public ::testing::WithParamInterface<PitchCase> {};

// Half a second of frames moves `time` by half a second times the pitch, whatever the clip's
// rate and channels, and whatever the game's time scale.
TEST_P(AudioPitchTest, TimeAdvancesInRealTimeAtThePitch) {
    const PitchCase c = GetParam();
    // Three seconds leave room for the fastest case: at pitch 2, one second of frames reaches 2.0
    // s, so the source is still playing at the last check.
    AudioSource& src = NewSource(Tone("tone", 3.0f, c.rate, c.channels));
    src.SetPitch(c.pitch);
    // If playback followed scaled time, 30 frames would move a pitch 1 clip by 0.125 s instead of
    // 0.5 s, far outside the tolerance.
    Time::SetTimeScale(0.25f);
    EXPECT_FALSE(audio().hasDevice());
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    Run(30, kFrame);
    EXPECT_NEAR(src.time(), 0.5f * c.pitch, 0.01f);
    Run(30, kFrame);
    EXPECT_NEAR(src.time(), 1.0f * c.pitch, 0.01f);
    EXPECT_TRUE(src.isPlaying());
}

// Pitch 2 runs on both a 44100 Hz mono clip and a 22050 Hz stereo one, so an error that mixes up
// samples, frames and rates would show as a wrong time in one of them.
INSTANTIATE_TEST_SUITE_P(Rates, AudioPitchTest,
                         ::testing::Values(PitchCase{1.0f, 44100, 1}, PitchCase{2.0f, 44100, 1},
                                           PitchCase{2.0f, 22050, 2}, PitchCase{0.5f, 48000, 2}));

// Both sources share one clip object but keep their own position and loop setting, so one can end
// while the other wraps.
TEST_F(AudioTest, ClipEndsOrLoops) {
    auto clip = Tone("short", 0.25f);
    AudioSource& once = NewSource(clip, "Once");
    AudioSource& looped = NewSource(clip, "Looped");
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    Run(12, kFrame);  // 0.2 s
    EXPECT_TRUE(once.isPlaying());
    // Now 18 frames have run, 0.3 s against a clip of 0.25 s. The plain source has ended and reads
    // 0, while the looped one has wrapped to 0.3 - 0.25 = 0.05 s.
    Run(6, kFrame);  // 0.3 s
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(once.time(), 0.0f);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_NEAR(looped.time(), 0.05f, 0.01f);
    // A source that runs out gives up its voice without a call to Stop, so only the looped one is
    // counted.
    EXPECT_EQ(audio().activeVoices(), 1);
}

TEST_F(AudioTest, SeekPauseUnPauseStop) {
    AudioSource& src = NewSource(Tone("tone", 2.0f));
    src.SetTime(1.0f);  // where the next Play starts
    EXPECT_FLOAT_EQ(src.time(), 1.0f);
    src.Play();
    Run(6, kFrame);
    EXPECT_NEAR(src.time(), 1.1f, 0.005f);

    // Pausing keeps the position. The 30 frames that follow add nothing to 1.1 s, and after
    // UnPause six frames bring it to 1.2 s.
    src.Pause();
    EXPECT_FALSE(src.isPlaying());
    Run(30, kFrame);
    EXPECT_NEAR(src.time(), 1.1f, 0.005f);
    src.UnPause();
    EXPECT_TRUE(src.isPlaying());
    Run(6, kFrame);
    EXPECT_NEAR(src.time(), 1.2f, 0.005f);

    src.SetTime(0.5f);  // seeks while playing
    Run(6, kFrame);
    EXPECT_NEAR(src.time(), 0.6f, 0.005f);

    src.SetTime(99.0f);  // clamped to the clip, so it ends within the frame
    Run(1, kFrame);
    EXPECT_FALSE(src.isPlaying());

    // No frame runs between Play and Stop, so stopping has to take effect at once: the position is
    // back at 0 and the voice is gone before the next update.
    src.Play();
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.time(), 0.0f);
    EXPECT_EQ(audio().activeVoices(), 0);
}

// A source can hold several voices, one for its clip and one for each one-shot still sounding. The
// module's count covers both sorts.
TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
    auto music = Tone("music", 2.0f);
    auto hit = Tone("hit", 0.2f);
    AudioSource& src = NewSource(music);
    src.Play();
    Run(3, kFrame);
    src.PlayOneShot(hit);
    Run(3, kFrame);
    src.PlayOneShot(hit, 0.5f);
    EXPECT_EQ(audio().activeVoices(), 3);
    EXPECT_NEAR(src.time(), 0.1f, 0.005f);  // the clip goes on under them
    // Each hit lasts 12 frames. The first began at frame 3 and the second at frame 6, so at frame
    // 16 the first has had 13 frames and ended, while the second has had 10. The music and the
    // second hit remain.
    Run(10, kFrame);                         // first one-shot done, second still sounding
    EXPECT_EQ(audio().activeVoices(), 2);

    // One-shots alone keep the source playing, until the last ends.
    AudioSource& sfx = NewSource(nullptr, "Sfx");
    sfx.PlayOneShot(hit);
    sfx.PlayOneShot(hit);
    EXPECT_TRUE(sfx.isPlaying());
    // time() follows the source's clip and not its one-shots, so it stays 0 here even though the
    // source counts as playing.
    EXPECT_EQ(sfx.time(), 0.0f);
    Run(15, kFrame);
    EXPECT_FALSE(sfx.isPlaying());

    // Stop ends one-shots too.
    src.PlayOneShot(hit);
    // The music is still running at about 0.5 s of its 2 s, so Stop has both the clip's voice and
    // the new one-shot to end.
    src.Stop();
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioTest, ListenerPauseHoldsEverySource) {
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<AudioListener>();
    AudioSource& src = NewSource(Tone("tone", 2.0f));
    src.Play();
    Run(6, kFrame);
    // The pause is static and holds every source at once. Unlike AudioSource::Pause, it leaves
    // isPlaying() true, since the sources themselves were not paused.
    AudioListener::SetPause(true);
    AudioSource& late = NewSource(Tone("late", 2.0f), "Late");
    late.Play();  // waits for the listener too
    Run(30, kFrame);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.1f, 0.005f);
    EXPECT_NEAR(late.time(), 0.0f, 0.005f);
    // Both sources move on from where they were held: the first from 0.1 s to 0.2 s, and the late
    // one from 0 to 0.1 s because none of its clip passed during the pause.
    AudioListener::SetPause(false);
    Run(6, kFrame);
    EXPECT_NEAR(src.time(), 0.2f, 0.005f);
    EXPECT_NEAR(late.time(), 0.1f, 0.005f);
    // A negative volume is stored as 0.
    AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

TEST_F(AudioTest, NoClipOrDisabledSourceIsANoOp) {
    AudioSource& src = NewSource(nullptr);
    // Playing without a clip and playing a null one-shot are both accepted calls that start no
    // voice.
    src.Play();
    src.PlayOneShot(nullptr);
    Run(2, kFrame);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio().activeVoices(), 0);

    AudioSource& off = NewSource(Tone("tone", 1.0f), "Off");
    off.SetEnabled(false);
    // A disabled source refuses to play and says so in the log. The name in brackets is that of
    // its game object.
    off.Play();
    EXPECT_FALSE(off.isPlaying());
    EXPECT_TRUE(log.Contains("[AudioSource] Cannot play a disabled audio source (Off)"));
}

// playOnAwake (the default) starts the clip when the object becomes active, each time.
TEST_F(AudioTest, PlayOnAwakeStartsOnActivation) {
    GameObject* go = GameObject::Create("Jingle");
    // The object is made inactive before the source is added, so the clip is in place by the first
    // activation. On an active object the source would come alive before SetClip.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->SetClip(Tone("jingle", 1.0f));
    EXPECT_FALSE(src->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    Run(6, kFrame);
    // Playback had reached 0.1 s. Switching the object off and on starts the clip over instead of
    // resuming it, with no frame needed in between.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);  // from the start again
    EXPECT_TRUE(log.Messages(LogType::Warning).empty());
}

// Disabling, deactivating or destroying leaves no voice behind.
TEST_F(AudioTest, SourceLifeEndsItsVoices) {
    auto clip = Tone("tone", 2.0f);
    AudioSource& a = NewSource(clip, "A");
    AudioSource& b = NewSource(clip, "B");
    AudioSource& c = NewSource(clip, "C");
    // Each source gets a clip voice and a one-shot voice, so three sources make the six counted
    // below.
    for (AudioSource* s : {&a, &b, &c}) {
        s->Play();
        s->PlayOneShot(clip);
    }
    EXPECT_EQ(audio().activeVoices(), 6);
    a.SetEnabled(false);
    b.gameObject()->SetActive(false);
    Object::Destroy(c.gameObject());
    // One frame runs before the count, so the test asks only that the voices are gone by the end
    // of that frame, not at the moment of each call.
    Run(1, kFrame);
    EXPECT_EQ(audio().activeVoices(), 0);
}

TEST_F(AudioTest, PositionReachesTheOutputWithZForward) {
    AudioSource& src = NewSource(Tone("tone", 2.0f));
    src.SetSpatialBlend(1.0f);
    src.transform()->SetPosition({1, 2, 3});
    src.Play();
    // Play hands over the position at once, with no frame run. The coordinates arrive unchanged,
    // so z keeps its sign.
    EXPECT_EQ(audio().OutputPosition(src), Vector3(1, 2, 3));
    src.transform()->SetPosition({0, 0, 7});  // followed at the end of the frame
    Run(1, kFrame);
    EXPECT_EQ(audio().OutputPosition(src), Vector3(0, 0, 7));
}

// Without the null output forced, a machine with no sound device still plays on the null output.
TEST(AudioFallbackTest, NoDeviceFallsBackToTheNullOutput) {
    // This test builds its own engine instead of using AudioTest, whose constructor would force
    // the null output and hide the fallback.
    test::TempDir data("grimfield-audio-data");
    Paths::SetDataDirectory(data.path());
    // The guard resets the data directory on every way out, including the early return that
    // GTEST_SKIP makes. It is declared after the temporary directory and so runs before that one
    // is destroyed.
    struct Restore {
        ~Restore() { Paths::ResetDataDirectory(); }
    } restore;
    {
        // The log capture comes before the engine, so it sees what the modules write while they
        // are installed and outlives the engine.
        LogCapture log;
        Engine engine;
        InstallStandardModules(engine);
        AudioModule& audio = engine.Module<AudioModule>();
        if (audio.hasDevice()) GTEST_SKIP() << "this machine has a sound device";
        EXPECT_TRUE(log.Contains("[Audio] Null output (no sound device)"));
        GameObject* go = GameObject::Create("Speaker");
        auto* src = go->AddComponent<AudioSource>();
        src->SetPlayOnAwake(false);
        src->SetClip(Tone("tone", 1.0f));
        src->Play();
        engine.Run(30, kFrame);
        EXPECT_NEAR(src->time(), 0.5f, 0.01f);
    }
}

// A 16-bit PCM WAV written by hand, for layouts AudioClip cannot make itself.
void WriteWav(const std::filesystem::path& file, int channels, int rate, int frames) {
    std::ofstream out(file, std::ios::binary);
    // These write a value's bytes as they lie in memory. WAV fields are little-endian, so the file
    // comes out right on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes for each sample of each channel: 16 frames of 3 channels make 96 bytes.
    const auto bytes = static_cast<uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and
    // 8 for the data header, then the samples. With 96 data bytes it is 132.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk has 16 bytes in a fixed order: PCM tag 1, channels, rate, bytes per second,
    // bytes per frame, bits per sample. Three channels at 8000 Hz give 48000 bytes per second and
    // 6 per frame.
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // With zero frames the loop writes nothing, which leaves a complete header with an empty data
    // chunk.
    for (uint32_t i = 0; i < bytes / 2; ++i) u16(0);
}

class AudioFilesTest : public AudioTest {
protected:
    // The member directory is built before this body runs and destroyed after the destructor's
    // body, so the assets path never points at a removed folder.
    AudioFilesTest() { Paths::SetAssetsDirectory(assets.path()); }
    ~AudioFilesTest() override { Paths::ResetAssetsDirectory(); }
    test::TempDir assets{"grimfield-audio"};
};

// Each format and layout loads back with its rate, channels and length, by name and by folder.
TEST_F(AudioFilesTest, ClipsLoadByNameAndByFolder) {
    std::filesystem::create_directories(assets / "Sounds");
    ASSERT_TRUE(Tone("x", 0.5f, 22050, 1)->Save(assets / "Sounds/sfx_a.wav"));
    ASSERT_TRUE(Tone("x", 0.25f, 48000, 2)->Save(assets / "Sounds/sfx_b.flac"));
    ASSERT_TRUE(Tone("x", 1.0f, 44100, 2)->Save(assets / "Sounds/sfx_c.ogg"));
    // A file that isn't audio must not count towards the three clips that LoadAll returns.
    std::ofstream(assets / "Sounds/readme.txt") << "not a sound";

    // The path is relative to the assets directory and has no extension. The clip is named after
    // the file, not after the "x" given to Tone.
    auto a = Resources::Load<AudioClip>("Sounds/sfx_a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "sfx_a");
    EXPECT_EQ(a->frequency(), 22050);
    EXPECT_EQ(a->channels(), 1);
    EXPECT_NEAR(a->length(), 0.5f, 1e-3f);

    auto all = Resources::LoadAll<AudioClip>("Sounds");
    // This must be an assertion, because the lines below index into the list. They also rely on
    // the clips coming back in name order.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->name(), "sfx_b");
    EXPECT_EQ(all[1]->channels(), 2);
    EXPECT_EQ(all[1]->frequency(), 48000);
    EXPECT_NEAR(all[1]->length(), 0.25f, 1e-3f);
    EXPECT_EQ(all[2]->name(), "sfx_c");
    EXPECT_NEAR(all[2]->length(), 1.0f, 0.01f);  // Vorbis may pad a little

    // A loaded file plays like any clip.
    AudioSource& src = NewSource(a);
    src.Play();
    Run(15, kFrame);
    EXPECT_NEAR(src.time(), 0.25f, 0.01f);
}

TEST_F(AudioFilesTest, MissingOrUnreadableFileIsLoggedAndGivesNoClip) {
    std::filesystem::create_directories(assets / "Sounds");
    // The file starts with the right four letters, so it fails in decoding and not for want of a
    // known extension.
    std::ofstream(assets / "Sounds/broken.wav") << "RIFF nonsense";
    WriteWav(assets / "Sounds/surround.wav", 3, 8000, 16);
    WriteWav(assets / "Sounds/silence.wav", 1, 8000, 0);
    std::vector<float> four(4, 0.0f);

    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/nothing"), nullptr);
    EXPECT_TRUE(log.Contains("[Resources] Not found: Sounds/nothing"));
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/broken"), nullptr);
    bool logged = false;
    // Only the start of the message is compared, since the reason after the path is not fixed
    // here. rfind with position 0 can match only at the beginning.
    for (const auto& m : log.Messages(LogType::Error))
        logged = logged || m.rfind("[AudioClip] Cannot read " + (assets / "Sounds/broken.wav").string(), 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/surround"), nullptr);
    EXPECT_TRUE(log.Contains("[AudioClip] Cannot read " + (assets / "Sounds/surround.wav").string() +
                             ": 3 channels (mono or stereo only)"));
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/silence"), nullptr);
    EXPECT_TRUE(log.Contains("[AudioClip] Cannot read " + (assets / "Sounds/silence.wav").string() + ": no samples"));
    // Bad files are skipped; a good one beside them still loads.
    ASSERT_TRUE(Tone("x", 0.1f)->Save(assets / "Sounds/good.wav"));
    // Three unreadable files lie in the same folder, yet the list holds just the good clip, with
    // no null entries for the others.
    auto all = Resources::LoadAll<AudioClip>("Sounds");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name(), "good");
    EXPECT_TRUE(Resources::LoadAll<AudioClip>("NoSuchFolder").empty());
    EXPECT_EQ(AudioClip::Create("three", four, 3, 44100), nullptr);
}

}  // namespace
}  // namespace engine
