#pragma once
// A sound emitter on an object: plays its clip (Play, Pause, UnPause, Stop, time, isPlaying)
// and one-shots that overlap it (PlayOneShot), at its object's position when 3D. Playback runs
// on the audio module's voices in real time, unaffected by Time::timeScale; it stops when the
// component is disabled, its object deactivated or destroyed. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioModule;

// A voice of the audio module: index plus generation, stale once the voice is reused.
struct AudioVoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: none
};

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    ~AudioSource() override;

    // Changing the clip stops the clip playing (not the one-shots).
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);

    // 0..1 (clamped), default 1. Applies at once to everything the source plays.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // Playback speed and pitch together, 0..3 (clamped), default 1: 2 plays twice as fast.
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // Silences the source without stopping it: time goes on.
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    // 0: 2D (no distance or direction), 1: 3D at the object's position. In between, 3D with
    // the distance attenuation scaled down by the blend.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    // 3D attenuation: full volume up to minDistance, then falling as minDistance / distance
    // until maxDistance, constant beyond. Defaults 1 and 500.
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float distance);
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float distance);
    // Who gives way when more sounds want to play than the audio module's voice limit: 0 (most
    // important: music) to 256 (least), clamped, default 128. Among equals, the one heard
    // quietest at the listener gives way.
    int priority() const { return priority_; }
    void SetPriority(int priority);
    // Plays the clip when the source becomes enabled on an active object. Default true.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

    // Seconds into the clip, in real time at the pitch (Time::timeScale does not apply). Set
    // while stopped, it is where the next Play starts; set while playing or paused, it seeks.
    // Clamped to the clip. Reads 0 once stopped or finished.
    float time() const;
    void SetTime(float seconds);
    // The clip or a one-shot is sounding. Paused by Pause reads false; a paused listener leaves
    // it true (the sound waits where it is).
    bool isPlaying() const;

    // Starts the clip from the start (or from the time set while stopped). No clip: nothing.
    void Play();
    void Pause();
    void UnPause();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Plays `clip` once on a voice of its own, over whatever this source plays; it follows the
    // source's volume (times `volumeScale`), pitch, mute, position, pause and stop. Null: nothing.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioModule;
    bool CanPlay(const char* what) const;
    void Changed();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    int priority_ = 128;
    bool paused_ = false;
    float startTime_ = 0.0f;  // where the next Play starts
    AudioVoiceId voice_;      // the clip's voice while it plays or is paused
};

}  // namespace engine
