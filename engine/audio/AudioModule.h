#pragma once
// The audio module: owns the sound output, the voices that sources play on, and the listener's
// place. The output is a sound device when one opens, else OpenAL Soft's loopback device, which
// this module renders (and discards) by the frames' real steps, so playback, `time` and
// `isPlaying` behave the same with or without sound. At the end of each frame it follows the
// objects' positions, retires finished voices and advances the null output.
//
// 3D sources fall off with distance by OpenAL's clamped inverse model (DistanceGain), the same
// on a device and on the null output. At most voiceLimit() voices sound at once: a play beyond
// it takes the voice of the least important sound (the highest priority number, then the one
// heard quietest at the listener, then the oldest) when the new sound matters more or is
// heard louder; otherwise the new sound is not played. So in a crowd the nearest and loudest
// are heard. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class AudioClip;
class AudioSource;
class AudioListener;
struct AudioVoiceId;

class AudioModule : public EngineModule {
public:
    static constexpr int kOrder = 700;
    static constexpr HookMask kHooks = Hooks(EngineHook::FrameEnd, EngineHook::Shutdown);
    // The output's sources: the most voices a limit may allow.
    static constexpr int kMaxVoices = 64;
    // Voices sounding at once, clips and one-shots together, unless SetVoiceLimit says otherwise.
    static constexpr int kDefaultVoiceLimit = 32;
    // Sample rate of the null output.
    static constexpr int kNullOutputRate = 44100;

    AudioModule();
    ~AudioModule() override;

    // Use the null output even where a device would open: silent, and playback follows the
    // frames' real steps exactly (tests, servers). Class-wide; read when the output opens (on the
    // first play). The environment variable GRIMFIELD_AUDIO=null does the same.
    static void SetNullOutput(bool value);
    static bool nullOutput();

    // Opens the output if needed; false when no sound device plays (the null output, or nothing
    // opened at all, which is logged and leaves every play a no-op).
    bool hasDevice();
    // Voices in use (clips and one-shots that have not finished).
    int activeVoices() const;
    // 1..kMaxVoices (clamped). Lowering it stops nothing; while more voices sound than it allows,
    // each new play takes a weaker voice or is refused.
    int voiceLimit() const;
    void SetVoiceLimit(int limit);
    // Since the module started: voices taken from a weaker sound, and plays refused at the limit.
    int stolenVoices() const;
    int refusedVoices() const;

    // The distance gain of a 3D sound: 1 up to minDistance, then
    // minDistance / (minDistance + rolloff * (distance - minDistance)) up to maxDistance,
    // constant beyond. rolloff is the source's spatialBlend (0: no fall-off).
    static float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff);
    // Where 3D sources are heard from: the listener's last place, engine space.
    Vector3 listenerPosition() const;
    // How loud the source reaches the listener, 0..1: its volume (0 muted), times the voice's
    // one-shot scale, times the distance gain; the loudest of its voices, 0 when it plays nothing.
    float Audibility(const AudioSource& source) const;
    // The same for a sound not yet playing: `volume` at `position` with a source's settings.
    float AudibilityAt(const Vector3& position, float volume, float minDistance, float maxDistance,
                       float spatialBlend) const;

    // The null output's mix over the last frame, both channels: root mean square and peak,
    // 0..1 of full scale. 0 on a sound device, whose mix is not read back.
    float outputRms() const;
    float outputPeak() const;
    // Where the output hears the source's clip (or its first one-shot), read back from the
    // backend and turned into engine space; (0, 0, 0) when it plays nothing.
    Vector3 OutputPosition(const AudioSource& source) const;

    void OnFrameEnd() override;
    void OnShutdown() override;

    // Called by ~AudioClip: frees the output's copy of a clip if that output still exists.
    static void ReleaseClipBuffer(uint64_t device, uint32_t buffer);

private:
    friend class AudioSource;
    friend class AudioListener;
    struct Impl;

    bool Open();
    AudioVoiceId StartVoice(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, bool oneShot,
                            float volumeScale, float offset);
    void StopVoice(AudioVoiceId id);
    void StopAll(const AudioSource& owner);
    void PauseAll(const AudioSource& owner, bool paused);
    bool AnyPlaying(const AudioSource& owner) const;
    bool VoiceAlive(AudioVoiceId id) const;
    float VoiceTime(AudioVoiceId id) const;
    void SeekVoice(AudioVoiceId id, float seconds);
    // The source's settings changed: applied to every voice it plays.
    void Refresh(const AudioSource& owner);
    void ListenerChanged();
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
