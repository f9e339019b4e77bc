// Voices on OpenAL Soft sources, the sound device or the loopback null output, and the listener.
#include "engine/audio/AudioModule.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Read when the output is opened, so a change after that has no effect on a module that has
// already tried.
bool gNullOutput = false;
// Identifies the output that made a clip's buffer; 0 when no output is open.
uint64_t gNextDeviceSerial = 1;
// Together with gLiveModule this lets a dying clip, which knows no module, find out whether its
// buffer still exists.
uint64_t gLiveDeviceSerial = 0;
AudioModule* gLiveModule = nullptr;

// The engine is left-handed (Z forward), OpenAL right-handed: flip Z both ways.
Vector3 ToAl(const Vector3& v) { return {v.x, v.y, -v.z}; }
// The flip is its own inverse, so (1, 2, 3) becomes (1, 2, -3) and comes back as (1, 2, 3).
Vector3 FromAl(const Vector3& v) { return {v.x, v.y, -v.z}; }

bool NullRequested() {
    if (gNullOutput) return true;
    const char* env = std::getenv("GRIMFIELD_AUDIO");
    return env && std::strcmp(env, "null") == 0;
}

constexpr ALCsizei kRenderChunk = 4096;  // frames per alcRenderSamplesSOFT call

}  // namespace

// One slot per OpenAL source, reused for many sounds. The generation tells the sounds apart: an id
// holds the slot's index and the generation it was started with, and Retire moves the generation
// on.
struct Voice {
    ALuint source = 0;
    uint32_t generation = 1;
    bool active = false;
    bool oneShot = false;
    bool paused = false;  // by its source (the listener's pause is separate)
    float volumeScale = 1.0f;
    uint64_t startSeq = 0;  // order of starting, for the voice limit's ties
    Ref<AudioSource> owner;
    const AudioSource* ownerKey = nullptr;  // identity only, never dereferenced
    std::shared_ptr<AudioClip> clip;        // keeps the buffer alive while the source holds it
};

// Holds the output, its voices and everything made on it. OpenAL objects belong to one opened
// output, so sources and buffers are created after Open and must be gone before the context is
// destroyed.
struct AudioModule::Impl {
    bool tried = false;
    bool open = false;
    bool loopback = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    uint64_t serial = 0;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<int16_t> scratch;
    double lastRealtime = 0;
    double pendingFrames = 0;
    std::array<Voice, kMaxVoices> voices{};
    // ReleaseClipBuffer removes an entry when its clip dies first; whatever is left is deleted in
    // Close.
    std::vector<ALuint> buffers;  // made on this output, deleted with it
    std::vector<Ref<AudioListener>> listeners;
    Vector3 listenerPosition{0, 0, 0};
    int voiceLimit = kDefaultVoiceLimit;
    int stolen = 0;
    int refused = 0;
    uint64_t nextStartSeq = 1;
    float outputRms = 0;
    float outputPeak = 0;

    Voice* Find(AudioVoiceId id) {
        // Generation 0 is never given to a voice, so an id carrying it matches nothing.
        if (id.generation == 0 || id.index >= voices.size()) return nullptr;
        Voice& v = voices[id.index];
        return v.active && v.generation == id.generation ? &v : nullptr;
    }
    const Voice* Find(AudioVoiceId id) const { return const_cast<Impl*>(this)->Find(id); }

    ALint State(const Voice& v) const {
        // Starts as stopped, so a query that fails leaves the voice looking finished.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }
    bool Running(const Voice& v) const { return !v.paused && !AudioListener::pause(); }

    // What a sound with these settings gives at the listener, before the master volume.
    float Heard(const Vector3& position, float gain, float minDistance, float maxDistance, float blend) const {
        // The blend is passed as the rolloff, just as Apply sets it on the source. With gain 0.8,
        // distances 1 to 10 and blend 1, a sound 4 away has a distance gain of 0.25 and is heard
        // at 0.2.
        if (blend > 0.0f)
            gain *= DistanceGain(glm::length(position - listenerPosition), minDistance, maxDistance, blend);
        return std::clamp(gain, 0.0f, 1.0f);  // the output caps a source's gain at 1
    }
    // A voice whose source is gone counts as silent, so it gives way first.
    float Heard(const Voice& v) const {
        const AudioSource* o = v.owner.Get();
        // Lies below the 0 of a muted voice, so at equal priority the ownerless one goes first.
        if (!o) return -1.0f;
        if (o->mute()) return 0.0f;
        return Heard(o->transform()->position(), o->volume() * v.volumeScale, o->minDistance(), o->maxDistance(),
                     o->spatialBlend());
    }
    int Priority(const Voice& v) const {
        const AudioSource* o = v.owner.Get();
        // A larger number gives way sooner, so 257 puts an ownerless voice behind sources with
        // smaller numbers.
        return o ? o->priority() : 257;
    }
    // The voice that gives way first: the highest priority number, then the quietest, then the oldest.
    Voice* Weakest() {
        // Stays null only when no voice is active. Given priority 128 heard at 0.1, priority 200
        // at 0.9 and priority 200 at 0.3, the third is chosen: priority decides before loudness,
        // so the quiet 128 is kept.
        Voice* weakest = nullptr;
        int weakestPriority = 0;
        float weakestHeard = 0;
        for (Voice& v : voices) {
            if (!v.active) continue;
            const int p = Priority(v);
            const float h = Heard(v);
            if (!weakest || p > weakestPriority || (p == weakestPriority && (h < weakestHeard ||
                                                                             (h == weakestHeard && v.startSeq < weakest->startSeq)))) {
                weakest = &v;
                weakestPriority = p;
                weakestHeard = h;
            }
        }
        return weakest;
    }
    int Active() const {
        return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.active; }));
    }

    // Copies the owner's current settings to the OpenAL source. It runs at the start, on Refresh
    // and on each frame end, so a moving source is followed without telling the module. It leaves
    // the play state and offset alone.
    void Apply(Voice& v) {
        const AudioSource* o = v.owner.Get();
        if (!o) return;
        const ALuint s = v.source;
        alSourcef(s, AL_GAIN, o->mute() ? 0.0f : o->volume() * v.volumeScale);
        // A zero pitch would stall the resampler's bookkeeping; the smallest step stands in.
        alSourcef(s, AL_PITCH, std::max(o->pitch(), 1e-3f));
        // A one-shot never loops, even on a looping source; otherwise it would not reach the
        // stopped state that frees its slot.
        alSourcei(s, AL_LOOPING, !v.oneShot && o->loop() ? AL_TRUE : AL_FALSE);
        if (o->spatialBlend() <= 0.0f) {
            // Position zero relative to the listener is at the ears, so a 2D sound stays centred
            // wherever the listener goes. The rolloff of 0 switches distance off.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        } else {
            const Vector3 p = ToAl(o->transform()->position());
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(s, AL_POSITION, p.x, p.y, p.z);
            alSourcef(s, AL_REFERENCE_DISTANCE, o->minDistance());
            alSourcef(s, AL_MAX_DISTANCE, o->maxDistance());
            // A partial blend weakens the distance falloff but not the direction: the source is
            // still placed at its full position.
            alSourcef(s, AL_ROLLOFF_FACTOR, o->spatialBlend());
        }
    }

    // Frees a slot for reuse and makes all ids given out for it stale. The order matters: the
    // source is stopped and lets go of its buffer before the clip reference is dropped, since that
    // may destroy the clip, and OpenAL refuses to delete a buffer that is still attached to a
    // source.
    void Retire(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.active = false;
        v.paused = false;
        v.clip.reset();
        v.owner.Reset();
        v.ownerKey = nullptr;
        // Skips 0 on wraparound, because Find treats 0 as no voice.
        if (++v.generation == 0) v.generation = 1;
    }

    // Uploads a clip once per output and shares the buffer between all voices playing it. A clip
    // left from an earlier output has another serial and is uploaded again. Returns 0 on failure
    // and leaves the clip unmarked, so a later play tries again.
    ALuint BufferFor(const AudioClip& clip) {
        if (clip.bufferDevice_ == serial && clip.buffer_ != 0) return clip.buffer_;
        ALuint buffer = 0;
        // Clears any older error, which would otherwise be blamed on this upload.
        alGetError();
        alGenBuffers(1, &buffer);
        const auto data = clip.data();
        alBufferData(buffer, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.data(),
                     static_cast<ALsizei>(data.size_bytes()), clip.frequency());
        if (ALenum err = alGetError(); err != AL_NO_ERROR) {
            Debug::LogError("[Audio] Cannot upload clip " + clip.name() + ": " + alGetString(err));
            if (buffer != 0) alDeleteBuffers(1, &buffer);
            return 0;
        }
        clip.bufferDevice_ = serial;
        clip.buffer_ = buffer;
        buffers.push_back(buffer);
        return buffer;
    }

    void ApplyListener() {
        alListenerf(AL_GAIN, AudioListener::volume());
        // Goes backwards to reach the listener enabled last, skipping destroyed ones. If none is
        // left, neither listenerPosition nor OpenAL's listener is touched, which keeps the ears in
        // place.
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
            const AudioListener* l = it->Get();
            if (!l) continue;
            const Transform* t = l->transform();
            listenerPosition = t->position();
            const Vector3 p = ToAl(listenerPosition);
            const Vector3 f = ToAl(t->forward());
            const Vector3 u = ToAl(t->up());
            const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
            alListener3f(AL_POSITION, p.x, p.y, p.z);
            alListenerfv(AL_ORIENTATION, orientation);
            break;
        }
    }

    // Pauses or resumes each voice to match its source's and the listener's pause.
    void ApplyPause(Voice& v) {
        // Only a paused source is resumed and only a playing one paused. A voice that has reached
        // its end stays stopped, so unpausing cannot replay it before OnFrameEnd retires it.
        const ALint state = State(v);
        if (Running(v)) {
            if (state == AL_PAUSED) alSourcePlay(v.source);
        } else if (state == AL_PLAYING) {
            alSourcePause(v.source);
        }
    }

    // Advances the loopback output by the elapsed time and measures the mix. On a real sound
    // device `render` is null and this does nothing, as the device pulls its own samples.
    void Render(double seconds) {
        if (!render || seconds <= 0) return;
        pendingFrames += seconds * kNullOutputRate;
        // The fraction is carried over, so short frames do not make the sound run slow: with 800.4
        // frames due, 800 are mixed and 0.4 waits for the next call.
        auto frames = static_cast<int64_t>(pendingFrames);
        pendingFrames -= static_cast<double>(frames);
        if (frames <= 0) return;
        double sumSquares = 0;
        int peak = 0;
        const int64_t samples = frames * 2;
        // Works in pieces that fit the scratch buffer: 10000 frames are mixed as 4096, 4096 and
        // 1808. The levels cover all pieces together.
        while (frames > 0) {
            const auto n = static_cast<ALCsizei>(std::min<int64_t>(frames, kRenderChunk));
            render(device, scratch.data(), n);
            for (size_t i = 0; i < static_cast<size_t>(n) * 2; ++i) {
                const int v = scratch[i];
                sumSquares += static_cast<double>(v) * v;
                peak = std::max(peak, v < 0 ? -v : v);
            }
            frames -= n;
        }
        outputRms = static_cast<float>(std::sqrt(sumSquares / static_cast<double>(samples)) / 32768.0);
        // Full scale is 32768, so a peak of 16384 reads 0.5. The most negative sample reads
        // exactly 1, as it is negated as an int.
        outputPeak = static_cast<float>(peak) / 32768.0f;
    }

    // Tears down in order of use: voices, sources, buffers, context, device. Repeated calls do
    // nothing, so shutdown followed by the destructor is fine. `tried` stays set, so the module
    // does not open again.
    void Close() {
        if (!open) return;
        for (Voice& v : voices) {
            // May destroy a clip whose last reference was the voice; that clip then takes its
            // buffer out of `buffers`, so the deletion below does not name it twice.
            if (v.active) Retire(v);
            if (v.source != 0) alDeleteSources(1, &v.source);
            v.source = 0;
        }
        if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        buffers.clear();
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        render = nullptr;
        open = false;
        if (gLiveDeviceSerial == serial) gLiveDeviceSerial = 0;
    }
};

void AudioModule::SetNullOutput(bool value) { gNullOutput = value; }
bool AudioModule::nullOutput() { return gNullOutput; }

AudioModule::AudioModule() : impl_(std::make_unique<Impl>()) {
    impl_->lastRealtime = Time::realtimeSinceStartupAsDouble();
    gLiveModule = this;
}

AudioModule::~AudioModule() {
    impl_->Close();
    if (gLiveModule == this) gLiveModule = nullptr;
}

// Opens the output on first need and tries only once; later calls repeat the first result. It
// prefers the default sound device, then the loopback output, and with neither audio stays off and
// StartVoice returns empty ids.
bool AudioModule::Open() {
    Impl& I = *impl_;
    if (I.open || I.tried) return I.open;
    I.tried = true;

    std::string why;
    if (NullRequested()) {
        why = "null output requested";
    } else if ((I.device = alcOpenDevice(nullptr)) != nullptr) {
        I.context = alcCreateContext(I.device, nullptr);
        if (!I.context || !alcMakeContextCurrent(I.context)) {
            why = "no context on the sound device";
            if (I.context) alcDestroyContext(I.context);
            // Leaves `device` null again, which is what sends the code on to the loopback branch.
            alcCloseDevice(I.device);
            I.context = nullptr;
            I.device = nullptr;
        }
    } else {
        why = "no sound device";
    }

    if (!I.device) {
        // The loopback device mixes exactly like a real one; this module pulls its samples.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        I.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        // A device is opened only when all three functions were found, so `supported` can be
        // called below once `device` is set.
        if (openLoopback && supported && I.render) I.device = openLoopback(nullptr);
        if (I.device && supported(I.device, kNullOutputRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
            // Pairs of key and value, ended by 0. The format must match what Render reads: two
            // 16-bit values per frame.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                    ALC_FREQUENCY, kNullOutputRate, 0};
            I.context = alcCreateContext(I.device, attrs);
        }
        // Also reached with no loopback device or an unsupported format, as the context is still
        // null then.
        if (!I.context || !alcMakeContextCurrent(I.context)) {
            Debug::LogError("[Audio] No sound output (" + why + ", and no null output): audio is off");
            if (I.context) alcDestroyContext(I.context);
            if (I.device) alcCloseDevice(I.device);
            I.context = nullptr;
            I.device = nullptr;
            I.render = nullptr;
            return false;
        }
        I.loopback = true;
        I.scratch.assign(static_cast<size_t>(kRenderChunk) * 2, 0);
        Debug::Log("[Audio] Null output (" + why + ")");
    } else {
        const ALCchar* name = alcGetString(I.device, ALC_DEVICE_SPECIFIER);
        Debug::Log(std::string("[Audio] Sound device: ") + (name ? name : "default"));
    }

    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    for (Voice& v : I.voices) {
        alGenSources(1, &v.source);
        // The output may offer fewer sources than kMaxVoices. The remaining slots keep source 0,
        // and StartVoice passes over them.
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            break;
        }
    }
    I.serial = gNextDeviceSerial++;
    gLiveDeviceSerial = I.serial;
    I.open = true;
    // Brings in the volume and listeners set before opening, which ListenerChanged had skipped.
    I.ApplyListener();
    return true;
}

// Opens the output as a side effect if that has not been tried yet.
bool AudioModule::hasDevice() { return Open() && !impl_->loopback; }

int AudioModule::activeVoices() const { return impl_->Active(); }

int AudioModule::voiceLimit() const { return impl_->voiceLimit; }
// Stops nothing that is already playing; the limit is looked at when the next voice starts.
void AudioModule::SetVoiceLimit(int limit) { impl_->voiceLimit = std::clamp(limit, 1, kMaxVoices); }
int AudioModule::stolenVoices() const { return impl_->stolen; }
int AudioModule::refusedVoices() const { return impl_->refused; }

float AudioModule::DistanceGain(float distance, float minDistance, float maxDistance, float rolloff) {
    // As OpenAL Soft computes it for AL_INVERSE_DISTANCE_CLAMPED.
    if (!(minDistance > 0.0f) || !(rolloff > 0.0f) || maxDistance < minDistance) return 1.0f;
    // An infinite or NaN distance counts as the far end. Beyond maxDistance the gain stays at its
    // value there and does not fall to silence.
    const float d = std::clamp(std::isfinite(distance) ? distance : maxDistance, minDistance, maxDistance);
    const float scaled = minDistance + rolloff * (d - minDistance);
    // With minDistance 2 and rolloff 1, a distance of 10 gives 2 / (2 + 8) = 0.2; with rolloff 0.5
    // it gives 2 / (2 + 4), about 0.33. At minDistance or closer the result is 1.
    return scaled > 0.0f ? minDistance / scaled : 1.0f;
}

Vector3 AudioModule::listenerPosition() const { return impl_->listenerPosition; }

// The loudest of the source's voices, not their sum. Paused voices count too, and the master
// volume is left out.
float AudioModule::Audibility(const AudioSource& source) const {
    float loudest = 0.0f;
    for (const Voice& v : impl_->voices)
        if (v.active && v.ownerKey == &source) loudest = std::max(loudest, impl_->Heard(v));
    return loudest;
}

float AudioModule::AudibilityAt(const Vector3& position, float volume, float minDistance, float maxDistance,
                                float spatialBlend) const {
    return impl_->Heard(position, volume, minDistance, maxDistance, spatialBlend);
}

float AudioModule::outputRms() const { return impl_->loopback ? impl_->outputRms : 0.0f; }
float AudioModule::outputPeak() const { return impl_->loopback ? impl_->outputPeak : 0.0f; }

// Reads back what OpenAL holds, for the source's own voice first and otherwise for the first
// active voice it owns, such as a one-shot. Without a voice the result is zero, the same as for a
// 2D sound.
Vector3 AudioModule::OutputPosition(const AudioSource& source) const {
    const Voice* found = impl_->Find(source.voice_);
    if (!found)
        for (const Voice& v : impl_->voices)
            if (v.active && v.ownerKey == &source) {
                found = &v;
                break;
            }
    if (!found) return {0, 0, 0};
    Vector3 p{0, 0, 0};
    alGetSource3f(found->source, AL_POSITION, &p.x, &p.y, &p.z);
    return FromAl(p);
}

// Makes room if needed, takes a free slot, uploads the clip and starts it. An empty id means
// nothing was started. `owner` is kept as a weak reference plus its address, while the clip is
// held until Retire.
AudioVoiceId AudioModule::StartVoice(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, bool oneShot,
                                     float volumeScale, float offset) {
    if (!clip || !Open()) return {};
    Impl& I = *impl_;
    if (I.Active() >= I.voiceLimit) {
        // Full: the new sound takes the weakest voice only if it matters more or is heard louder.
        Voice* weakest = I.Weakest();
        const float heard = owner.mute() ? 0.0f
                                         : I.Heard(owner.transform()->position(), owner.volume() * std::max(volumeScale, 0.0f),
                                                   owner.minDistance(), owner.maxDistance(), owner.spatialBlend());
        const int weakestPriority = weakest ? I.Priority(*weakest) : 0;
        // A smaller priority number wins even when quieter: 100 displaces 128. At equal priority
        // the new sound must be strictly louder, so a tie keeps the voice that is already playing.
        const bool wins = weakest && (owner.priority() < weakestPriority ||
                                      (owner.priority() == weakestPriority && heard > I.Heard(*weakest)));
        if (!wins) {
            ++I.refused;
            return {};
        }
        I.Retire(*weakest);
        ++I.stolen;
    }
    Voice* v = nullptr;
    uint32_t index = 0;
    for (; index < I.voices.size(); ++index)
        if (!I.voices[index].active && I.voices[index].source != 0) {
            v = &I.voices[index];
            break;
        }
    if (!v) {
        Debug::LogWarning("[Audio] All " + std::to_string(kMaxVoices) + " voices are busy; " + clip->name() +
                          " is not played");
        return {};
    }
    // Done before the slot is filled in, so a failed upload leaves the slot free.
    const ALuint buffer = I.BufferFor(*clip);
    if (buffer == 0) return {};

    v->active = true;
    v->oneShot = oneShot;
    v->paused = false;
    v->volumeScale = std::max(volumeScale, 0.0f);
    v->startSeq = I.nextStartSeq++;
    v->owner = Ref<AudioSource>(owner);
    v->ownerKey = &owner;
    v->clip = clip;
    // Returns the source to its initial state, since OpenAL does not accept a new buffer on a
    // playing or paused source.
    alSourceRewind(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    I.Apply(*v);
    // Set before playing, so the start of the clip is not heard first.
    if (offset > 0) alSourcef(v->source, AL_SEC_OFFSET, offset);
    alSourcePlay(v->source);
    // Playing first and then pausing puts the source in the paused state, the only one ApplyPause
    // resumes from. A source that was never played would stay silent after unpausing.
    if (!I.Running(*v)) alSourcePause(v->source);
    return {index, v->generation};
}

// A stale id finds nothing, so a sound that has since taken the same slot is not stopped by
// mistake.
void AudioModule::StopVoice(AudioVoiceId id) {
    if (Voice* v = impl_->Find(id)) impl_->Retire(*v);
}

void AudioModule::StopAll(const AudioSource& owner) {
    for (Voice& v : impl_->voices)
        if (v.active && v.ownerKey == &owner) impl_->Retire(v);
}

// The flag is kept per voice because the listener's pause is separate: lifting one must not resume
// a voice the other still holds.
void AudioModule::PauseAll(const AudioSource& owner, bool paused) {
    for (Voice& v : impl_->voices)
        if (v.active && v.ownerKey == &owner) {
            v.paused = paused;
            impl_->ApplyPause(v);
        }
}

bool AudioModule::VoiceAlive(AudioVoiceId id) const { return impl_->Find(id) != nullptr; }

// A voice held by the listener's pause still counts, since its state is paused and not stopped;
// one paused by its own source does not.
bool AudioModule::AnyPlaying(const AudioSource& owner) const {
    for (const Voice& v : impl_->voices)
        if (v.active && v.ownerKey == &owner && !v.paused && impl_->State(v) != AL_STOPPED) return true;
    return false;
}

float AudioModule::VoiceTime(AudioVoiceId id) const {
    const Voice* v = impl_->Find(id);
    // A voice that has ended but is not yet retired also reports 0.
    if (!v || impl_->State(*v) == AL_STOPPED) return 0.0f;
    ALfloat seconds = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void AudioModule::SeekVoice(AudioVoiceId id, float seconds) {
    if (Voice* v = impl_->Find(id)) alSourcef(v->source, AL_SEC_OFFSET, seconds);
}

// Makes changed settings heard at once instead of at the next frame end.
void AudioModule::Refresh(const AudioSource& owner) {
    for (Voice& v : impl_->voices)
        if (v.active && v.ownerKey == &owner) impl_->Apply(v);
}

void AudioModule::ListenerChanged() {
    if (!impl_->open) return;
    impl_->ApplyListener();
    for (Voice& v : impl_->voices)
        if (v.active) impl_->ApplyPause(v);
}

void AudioModule::AddListener(AudioListener& listener) {
    // Enabling a listener again moves it to the end of the list, where ApplyListener looks first.
    RemoveListener(listener);
    impl_->listeners.emplace_back(listener);
    ListenerChanged();
}

// Also drops entries whose listener was destroyed. The ears move to the remaining listener enabled
// last when ApplyListener next runs.
void AudioModule::RemoveListener(AudioListener& listener) {
    auto& list = impl_->listeners;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<AudioListener>& r) { return !r || r.Get() == &listener; }),
               list.end());
}

// Once per frame: drops orphans, pushes source and listener settings, mixes, then frees finished
// voices. Settings go first so that the mix uses this frame's positions.
void AudioModule::OnFrameEnd() {
    Impl& I = *impl_;
    const double now = Time::realtimeSinceStartupAsDouble();
    const double step = now - I.lastRealtime;
    // Updated even while no output is open; otherwise the first mix after opening would cover all
    // the time since the module was made.
    I.lastRealtime = now;
    if (!I.open) return;

    for (Voice& v : I.voices) {
        if (!v.active) continue;
        if (!v.owner) {
            I.Retire(v);  // destroyed without stopping
            continue;
        }
        I.Apply(v);
    }
    I.ApplyListener();
    // Silence needs no mixing: with no voice there is nothing to advance (the null output's
    // mix runs on this thread).
    if (I.Active() > 0) {
        I.Render(step);
    } else {
        // Drops the carried fraction, so a sound started later does not begin with leftover time,
        // and clears the levels of the last mix.
        I.pendingFrames = 0;
        I.outputRms = I.outputPeak = 0;
    }
    // Comes after mixing, so a sound that ended during this step gives its slot back in the same
    // frame.
    for (Voice& v : I.voices)
        if (v.active && I.State(v) == AL_STOPPED) I.Retire(v);
}

void AudioModule::OnShutdown() { impl_->Close(); }

// Called when a clip is destroyed. No voice can still be using the buffer, because an active voice
// holds a reference to its clip.
void AudioModule::ReleaseClipBuffer(uint64_t device, uint32_t buffer) {
    // Buffer names are only meaningful on the output that made them: the same number on a newer
    // output could belong to another clip. Buffers of a closed output were already deleted by
    // Close.
    if (device == 0 || device != gLiveDeviceSerial || !gLiveModule) return;
    auto& buffers = gLiveModule->impl_->buffers;
    auto it = std::find(buffers.begin(), buffers.end(), buffer);
    if (it == buffers.end()) return;
    buffers.erase(it);
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
}

}  // namespace engine
