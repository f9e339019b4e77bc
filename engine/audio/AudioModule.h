#pragma once
// The audio module: owns the sound output, the voices that sources play on, and the listener's
// place. The output is a sound device when one opens, else OpenAL Soft's loopback device, which
// this module renders (and discards) by the frames' real steps, so playback, `time` and
// `isPlaying` behave the same with or without sound. At the end of each frame it follows the
// objects' positions, retires finished voices and advances the null output. Main thread only.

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
    // Voices sounding at once, clips and one-shots together; a play beyond it is logged and dropped.
    static constexpr int kMaxVoices = 64;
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
