// AudioSource and AudioListener: component state, with playback handed to the audio module.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Gives null only when no engine is current. Otherwise the module is made on demand, so just the
// calls that start a sound or register a listener come through here.
AudioModule* RunningModule() {
    Engine* e = Engine::TryCurrent();
    return e ? &e->Module<AudioModule>() : nullptr;
}
// Without creating it: teardown paths must not make a module.
AudioModule* ExistingModule() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindModule<AudioModule>() : nullptr;
}

// std::clamp lets NaN through, because both of its comparisons are false. The setters pass the
// present value as the fallback, so a NaN or infinite argument changes nothing.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

AudioSource::~AudioSource() {
    if (AudioModule* m = ExistingModule()) m->StopAll(*this);
}

// Setting the clip already held returns early and leaves it playing. For another clip the voice id
// is cleared, so time() falls back to startTime_, which is 0 again.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    if (AudioModule* m = ExistingModule()) m->StopVoice(voice_);
    voice_ = {};
    clip_ = std::move(clip);
    startTime_ = 0;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(Finite(volume, volume_), 0.0f, 1.0f);
    Changed();
}
void AudioSource::SetPitch(float pitch) {
    pitch_ = std::clamp(Finite(pitch, pitch_), 0.0f, 3.0f);
    Changed();
}
void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    Changed();
}
void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    Changed();
}
void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(Finite(blend, spatialBlend_), 0.0f, 1.0f);
    Changed();
}
void AudioSource::SetMinDistance(float distance) {
    minDistance_ = std::max(Finite(distance, minDistance_), 0.0f);
    Changed();
}
void AudioSource::SetMaxDistance(float distance) {
    // A maximum below the minimum is raised to it: with minDistance_ at 5, asking for 2 stores 5.
    maxDistance_ = std::max(Finite(distance, maxDistance_), minDistance_);
    Changed();
}

void AudioSource::SetPriority(int priority) { priority_ = std::clamp(priority, 0, 256); }

// Without a module there are no voices to update, and the new value simply waits in its member
// until a play hands this source to StartVoice.
void AudioSource::Changed() {
    if (AudioModule* m = ExistingModule()) m->Refresh(*this);
}

// The voice is asked while it lives. After that startTime_ answers, and Play has set it to 0, so a
// finished clip reads 0.
float AudioSource::time() const {
    AudioModule* m = ExistingModule();
    if (m && m->VoiceAlive(voice_)) return m->VoiceTime(voice_);
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    const float length = clip_ ? clip_->length() : 0.0f;
    // OpenAL refuses an offset at or past the end.
    const float last = clip_ ? std::max(0.0f, length - 1.0f / static_cast<float>(clip_->frequency())) : 0.0f;
    // A non-finite time becomes 0 here instead of keeping the old place. A 2-second clip at 100 Hz
    // is limited to 1.99, and with no clip the result is 0.
    const float t = std::clamp(Finite(seconds, 0.0f), 0.0f, last);
    AudioModule* m = ExistingModule();
    if (m && m->VoiceAlive(voice_)) {
        m->SeekVoice(voice_, t);
        return;
    }
    startTime_ = t;
}

bool AudioSource::isPlaying() const {
    AudioModule* m = ExistingModule();
    return m && m->AnyPlaying(*this);
}

// `what` completes the warning's sentence, "Cannot ... a disabled audio source".
bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning("[AudioSource] Cannot " + std::string(what) + " a disabled audio source (" + name() + ")");
    return false;
}

void AudioSource::Play() {
    if (!clip_ || !CanPlay("play")) return;
    AudioModule* m = RunningModule();
    if (!m) return;
    // Only the clip's own voice is stopped, so a repeated Play restarts the clip while one-shots
    // carry on.
    m->StopVoice(voice_);
    // Play resumes a paused source's one-shots too.
    paused_ = false;
    m->PauseAll(*this, false);
    // The start time is used up by this call even when no voice is granted; the next Play begins
    // at 0 unless SetTime is called again.
    voice_ = m->StartVoice(*this, clip_, false, 1.0f, startTime_);
    startTime_ = 0;
}

// The flag is kept even when nothing sounds, because PlayOneShot reads it to hold back one-shots
// started during the pause.
void AudioSource::Pause() {
    paused_ = true;
    if (AudioModule* m = ExistingModule()) m->PauseAll(*this, true);
}

void AudioSource::UnPause() {
    paused_ = false;
    if (AudioModule* m = ExistingModule()) m->PauseAll(*this, false);
}

void AudioSource::Stop() {
    paused_ = false;
    startTime_ = 0;
    if (AudioModule* m = ExistingModule()) m->StopAll(*this);
    voice_ = {};
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !CanPlay("play a one-shot on")) return;
    AudioModule* m = RunningModule();
    if (!m) return;
    const AudioVoiceId id = m->StartVoice(*this, clip, true, Finite(volumeScale, 1.0f), 0.0f);
    // A one-shot started on a paused source has to wait with the rest. Generation 0 means no voice
    // was given, so there is nothing to pause.
    if (paused_ && id.generation != 0) m->PauseAll(*this, true);
}

// This runs at each enabling, and OnDisable has stopped everything before, so switching a source
// off and on restarts its clip from the beginning.
void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

struct AudioListener::State {
    float volume = 1.0f;
    bool pause = false;
};

// One state serves all listeners. The hook puts the defaults back, so a volume or pause set in one
// run does not carry into the next.
AudioListener::State& AudioListener::state() {
    static State state;
    static ResetHook reset{[] { state = State{}; }};
    return state;
}

float AudioListener::volume() { return state().volume; }

void AudioListener::SetVolume(float volume) {
    // Only the lower end is limited, so unlike a source's volume this one may exceed 1. A
    // non-finite value keeps the old volume.
    state().volume = std::isfinite(volume) ? std::max(volume, 0.0f) : state().volume;
    if (AudioModule* m = ExistingModule()) m->ListenerChanged();
}

bool AudioListener::pause() { return state().pause; }

void AudioListener::SetPause(bool paused) {
    state().pause = paused;
    if (AudioModule* m = ExistingModule()) m->ListenerChanged();
}

// A listener creates the module when it is enabled, but OnDisable only looks for an existing one,
// so teardown does not bring it back.
void AudioListener::OnEnable() {
    if (AudioModule* m = RunningModule()) m->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (AudioModule* m = ExistingModule()) m->RemoveListener(*this);
}

}  // namespace engine
