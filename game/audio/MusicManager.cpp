// MusicManager: track loads, the start-up watch, fades, pause and pitch on one music source.
#include "game/audio/MusicManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/core/GameStateManager.h"
#include "game/ui/Settings.h"

namespace game {

using engine::AudioSource;
using engine::Debug;
using engine::Tweens;

namespace {

// Keeps one music source on one current track and changes tracks with a fade. Loads hand their
// decoded clip to Init, which makes it current at once or after Stop has faded the old one out.
// Play starts the source silent, and WatchStart waits until the track is really advancing before
// it reports success and raises the volume. Fades and delayed starts share kTweenId, so a new Play
// or a Stop can cancel them.
double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

}  // namespace

engine::AudioSource* MusicManager::AudioSourceReal() {
    MusicManager* m = instance.Get();
    return m ? m->Source() : nullptr;
}

float MusicManager::MaxVolume() {
    MusicManager* m = instance.Get();
    return m ? m->maxVolume : 1.0f;
}

void MusicManager::SetAudioClip(std::shared_ptr<engine::AudioClip> clip) {
    // Clips count as the same by name too, so a second copy of the current track is ignored and
    // the first object stays.
    if (audioClip && clip && (audioClip == clip || audioClip->name() == clip->name())) return;
    // Catches the case the line above leaves out: both null, so clearing twice raises no second
    // event.
    if (audioClip == clip) return;
    audioClip = std::move(clip);
    OnClipChanged.Invoke(audioClip ? audioClip->name() : std::string());
}

bool MusicManager::IsPlaying() {
    AudioSource* src = AudioSourceReal();
    return src && src->isPlaying();
}

bool MusicManager::IsOn() {
    MusicManager* m = instance.Get();
    UIToggle* toggle = m ? m->musicToggle.Get() : nullptr;
    // Without a manager or a toggle the music counts as switched on.
    return !toggle || toggle->isOn();
}

// ---- loading ----

engine::Task<> MusicManager::Load(LoadCallback callback, std::string fileId, std::string, bool autoPlay, bool) {
    // The second string and the last flag are ignored. The final true lets a newly decoded track
    // start by itself only in the Idle game state.
    return LoadTrack(std::move(callback), std::move(fileId), autoPlay, true);
}

engine::Task<> MusicManager::LoadTrack(LoadCallback callback, std::string fileId, bool autoPlay, bool onlyWhenIdle) {
    MusicManager* m = instance.Get();
    if (!m) co_return;
    if (fileId.empty()) {
        // An empty id means the default clip, started whatever autoPlay and the game state say.
        Init(nullptr, m->defaultClip, true);
        co_return;
    }
    // The current track is not decoded again, but with autoPlay it restarts from the beginning.
    if (audioClip && audioClip->name() == fileId) {
        if (autoPlay) Play(nullptr, 0, true, 0.5f, 0);
        if (callback) callback(audioClip, FileStatus::Success);
        co_return;
    }
    // A whole track takes a while to decode: on a worker, given a fixed time so that the frame it
    // arrives in is the same on every machine (a slower decode is waited for then).
    std::shared_ptr<engine::AudioClipLoad> load = engine::AudioClip::LoadAsync(kTracksFolder + fileId);
    co_await engine::WaitForSecondsRealtime(kDecodeTime);
    std::shared_ptr<engine::AudioClip> clip = load->Wait();
    if (!clip) {
        if (callback) callback(nullptr, FileStatus::NotFound);
        co_return;
    }
    // The id becomes the clip's name because LoadTrack, PlayTrack and Init recognise the current
    // track by comparing names.
    clip->SetName(fileId);
    // The game state is read after the wait, so a change made during the decode counts.
    const bool play = autoPlay && (!onlyWhenIdle || GameStateManager::CurrentState() == GameState::Idle);
    Init(
        [callback, clip](bool ok) {
            // Success here means the file was found; a start that failed shows as a null clip,
            // which is why PlayTrack tests both.
            if (callback) callback(ok ? clip : nullptr, FileStatus::Success);
        },
        clip, play);
}

engine::Task<> MusicManager::DoPlay(std::string fileName, bool autoPlay, BoolCallback callback) {
    // The name is used as it stands, without kTracksFolder in front.
    std::shared_ptr<engine::AudioClipLoad> load = engine::AudioClip::LoadAsync(fileName);
    co_await engine::WaitForSecondsRealtime(kDecodeTime);
    if (std::shared_ptr<engine::AudioClip> clip = load->Wait()) Init(std::move(callback), std::move(clip), autoPlay);
}

void MusicManager::PlayTrack(std::string_view trackId, BoolCallback done) {
    MusicManager* m = instance.Get();
    if (!m) return;
    // The latest request wins: a load still under way is dropped even when the wanted track is
    // already playing, or it would replace that track on arrival.
    m->StopCoroutine(m->trackLoad_);
    AudioSource* src = m->Source();
    if (audioClip && audioClip->name() == trackId && src && src->isPlaying()) {
        if (done) done(true);
        return;
    }
    if (!m->gameObject()->activeInHierarchy()) return;
    // The last argument is false, so the track starts in any game state, unlike through Load.
    m->trackLoad_ = m->StartCoroutine(LoadTrack(
        [done](const std::shared_ptr<engine::AudioClip>& clip, FileStatus status) {
            if (done) done(clip && status == FileStatus::Success);
        },
        std::string(trackId), true, false));
}

// ---- playback ----

void MusicManager::Init(BoolCallback callback, std::shared_ptr<engine::AudioClip> clip, bool autoPlay, float) {
    MusicManager* m = instance.Get();
    AudioSource* src = m ? m->Source() : nullptr;
    if (!src) return;
    if (!clip) {
        Debug::LogWarning("[MusicManager] No clip to play");
        if (callback) callback(false);
        return;
    }
    auto start = [callback, autoPlay] {
        if (autoPlay)
            Play(callback, 0, true, 0.5f, 0);
        else if (callback)
            callback(true);
    };
    // May run only after the old track's fade, so the source is looked up again instead of being
    // captured.
    auto makeCurrent = [clip, start] {
        AudioSource* s = AudioSourceReal();
        if (!s) return;
        SetAudioClip(clip);
        // The old clip's samples go with the last reference to it.
        s->SetClip(audioClip);
        start();
    };
    if (!audioClip) {
        makeCurrent();
        return;
    }
    // A different track waits for Stop, which fades for a quarter of a second, or calls
    // makeCurrent at once when the source is silent or not playing.
    if (audioClip->name() != clip->name()) {
        Stop(makeCurrent, false, 0.25f);
        return;
    }
    // Same track: the newly loaded copy is discarded, and the source gets the current clip back if
    // it holds another.
    if (src->clip() != audioClip) src->SetClip(audioClip);
    // A track already playing is left to run on and reported as started.
    if (autoPlay && !src->isPlaying())
        Play(callback, 0, true, 0.5f, 0);
    else if (callback)
        callback(true);
}

void MusicManager::Play(BoolCallback callback, float time, bool loop, float fadeTime, float delay) {
    // Ends a fade or a delayed start left from before, which would otherwise act on the new
    // playback.
    Tweens::Kill(kTweenId);
    auto run = [callback, time, loop, fadeTime] {
        AudioSource* src = AudioSourceReal();
        if (!src) return;
        src->Stop();
        src->SetTime(time);
        src->SetLoop(loop);
        // Silent before Play, so nothing is heard until WatchStart fades it in. With the music
        // switched off it stays at 0 and the track runs on unheard.
        src->SetVolume(0);
        src->SetPitch(1);
        src->Play();
        WaitAudioPlay(callback, time, fadeTime);
    };
    // The delayed start carries kTweenId, so a Play or Stop during the delay cancels it.
    if (delay > 0)
        Tweens::DelayedCall(delay, run, true)->SetId(kTweenId)->SetTarget(AudioSourceReal());
    else
        run();
}

void MusicManager::WaitAudioPlay(BoolCallback callback, float time, float fadeTime) {
    MusicManager* m = instance.Get();
    if (!m || !m->gameObject()->activeInHierarchy()) return;
    // One watch at a time: the replaced one ends without calling its callback.
    m->StopCoroutine(m->WaitAudioPlayCoroutine);
    m->WaitAudioPlayCoroutine = m->StartCoroutine(WatchStart(std::move(callback), time, fadeTime));
}

engine::Task<> MusicManager::WatchStart(BoolCallback callback, float time, float fadeTime) {
    // Measured in real time, so the timeout does not depend on game time.
    double since = Now();
    for (;;) {
        AudioSource* src = AudioSourceReal();
        if (src && src->isPlaying()) break;
        if (Now() - since > kStartTimeout) {
            Debug::LogWarning("Play Music failed!");
            if (callback) callback(false);
            co_return;
        }
        co_await engine::NextFrame{};
    }
    // The clock restarts, so each of the two waits has the full kStartTimeout. This one ends once
    // the position passes time + latency: from time 10 with a latency of 0.2, at the first frame
    // beyond 10.2.
    since = Now();
    for (;;) {
        AudioSource* src = AudioSourceReal();
        if (src && src->time() > time + latency) break;
        if (Now() - since > kStartTimeout) {
            Debug::LogWarning("Play Music -> wait latency failed!");
            if (callback) callback(false);
            co_return;
        }
        co_await engine::NextFrame{};
    }
    // Success is reported before the fade, while the track is still silent.
    if (callback) callback(true);
    if (IsOn()) FadeVolume(AudioSourceReal(), MaxVolume(), fadeTime, nullptr);
}

void MusicManager::FadeVolume(AudioSource* src, float to, float seconds, Callback done) {
    if (!src) return;
    // The tween can outlive the source, so its functions hold a Ref and test it at each use.
    engine::Ref<AudioSource> ref(src);
    auto tween = Tweens::To<float>(
        [ref] { return ref ? ref->volume() : 0.0f; }, [ref](float v) {
            if (ref) ref->SetVolume(v);
        },
        to, std::max(seconds, 0.0f));
    tween->SetId(kTweenId)->SetTarget(src)->SetUpdate(true)->SetEase(engine::Ease::Linear);
    if (done) tween->OnComplete(std::move(done));
}

void MusicManager::Pause() {
    if (AudioSource* src = AudioSourceReal()) src->Pause();
}

void MusicManager::UnPause(float fadeTime) {
    AudioSource* src = AudioSourceReal();
    if (!src) return;
    // Back to silence first, so the fade rises from 0 and not from the volume left at the pause.
    if (fadeTime > 0) src->SetVolume(0);
    // With the music switched off the track goes on silent.
    FadeVolume(src, IsOn() ? MaxVolume() : 0.0f, fadeTime, nullptr);
    src->UnPause();
}

void MusicManager::Stop(Callback callback, bool pitch, float fadeTime) {
    MusicManager* m = instance.Get();
    AudioSource* src = m ? m->Source() : nullptr;
    if (!src) return;
    // A stop wins over whatever was still on its way: fades, a delayed start, the watch, a load.
    Tweens::Kill(kTweenId);
    Tweens::Kill(src);
    m->StopCoroutine(m->WaitAudioPlayCoroutine);
    m->StopCoroutine(m->trackLoad_);
    // Nothing to fade: the source stops and the callback runs before Stop returns, so callers must
    // be ready for it at once.
    if (fadeTime <= 0 || src->volume() <= 0) {
        src->Stop();
        if (callback) callback();
        return;
    }
    if (!src->isPlaying()) {
        if (callback) callback();
        return;
    }
    engine::Ref<AudioSource> ref(src);
    auto tween = Tweens::To<float>(
        [ref] { return ref ? ref->volume() : 0.0f; }, [ref](float v) {
            if (ref) ref->SetVolume(v);
        },
        0.0f, fadeTime);
    tween->SetId(kTweenId)->SetTarget(src)->SetUpdate(true)->SetEase(engine::Ease::Linear);
    if (pitch)
        tween->OnUpdate([ref] {
            // The pitch sinks with the volume, down to kMinPitch at the lowest: a volume of 0.6
            // gives a pitch of 0.6 if that floor is lower.
            if (ref) ref->SetPitch(std::max(ref->volume(), kMinPitch));
        });
    tween->OnComplete([ref, callback] {
        if (ref) {
            ref->SetPitch(1);
            ref->SetVolume(MaxVolume());
            ref->Stop();
        }
        // Called last, and even when the source is gone; Init relies on it to put the next track
        // on a stopped source.
        if (callback) callback();
    });
}

void MusicManager::FadeIn(Callback callback, float volume, float fadeTime) {
    AudioSource* src = AudioSourceReal();
    if (!src) return;
    // Kills by target, which covers a delayed start as well as fades. It comes before the IsOn
    // test, so a running fade ends even when the music is switched off.
    Tweens::Kill(src);
    if (!IsOn()) return;
    FadeVolume(src, std::clamp(volume, 0.0f, 1.0f), fadeTime, std::move(callback));
}

void MusicManager::FadeOut(Callback callback, float fadeTime) {
    AudioSource* src = AudioSourceReal();
    if (!src) return;
    Tweens::Kill(src);
    // Only the volume goes down; the track keeps running, and a later FadeIn joins it wherever it
    // has got to.
    FadeVolume(src, 0.0f, fadeTime, std::move(callback));
}

void MusicManager::SetPitch(float pitch, float timeAnim, Callback callback, FloatCallback onUpdate) {
    AudioSource* src = AudioSourceReal();
    if (!src) return;
    pitch = std::max(pitch, kMinPitch);
    if (timeAnim <= 0) {
        src->SetPitch(pitch);
        return;
    }
    // Volume fades on this source end here too, since they have the same target.
    Tweens::Kill(src);
    engine::Ref<AudioSource> ref(src);
    auto tween = Tweens::To<float>(
        [ref] { return ref ? ref->pitch() : 1.0f; }, [ref](float p) {
            if (ref) ref->SetPitch(std::max(p, kMinPitch));
        },
        pitch, timeAnim);
    tween->SetId(kTweenId)->SetTarget(src)->SetUpdate(true)->SetEase(engine::Ease::Linear);
    if (onUpdate)
        tween->OnUpdate([ref, onUpdate] {
            if (ref && IsOn()) onUpdate(ref->volume());
        });
    if (callback) tween->OnComplete(std::move(callback));
}

// ---- life cycle and the toggle ----

void MusicManager::Awake() {
    // A component that fails to register goes no further and leaves its audio source untouched.
    if (!RegisterInstance()) return;
    // A source assigned beforehand wins over the one on this object.
    if (!audioSourceReal) audioSourceReal = GetComponent<AudioSource>();
    if (AudioSource* src = Source()) {
        src->SetPlayOnAwake(false);
        src->SetLoop(true);
        // The music keeps its voice whatever the effects ask for.
        src->SetPriority(0);
    }
}

void MusicManager::Start() {
    if (UIToggle* toggle = musicToggle.Get()) {
        musicToggle.Reset();
        SetMusicToggle(toggle);
    }
}

void MusicManager::SetMusicToggle(UIToggle* toggle) {
    // Setting the same toggle again must not add a second listener, which would run OnToggle twice
    // per change.
    if (musicToggle.Get() == toggle && listening_) return;
    // The old toggle is let go first, or it would still switch the music.
    if (UIToggle* old = musicToggle.Get(); old && old->toggle && listening_)
        old->toggle->onValueChanged.RemoveListener(engine::ui::UIEvent<bool>::Listener::Bind<&MusicManager::OnToggle>(this));
    musicToggle = toggle;
    // Stays false for a null toggle or one without its inner toggle, so a later call with the same
    // object tries again.
    listening_ = false;
    if (toggle && toggle->toggle) {
        toggle->OnChangedAction(engine::ui::UIEvent<bool>::Listener::Bind<&MusicManager::OnToggle>(this));
        listening_ = true;
    }
}

void MusicManager::OnToggle(bool on) {
    if (on)
        FadeIn(nullptr, MaxVolume(), 0.125f);
    else
        FadeOut(nullptr, 0.5f);
}

void MusicManager::OnDestroy() {
    // Tweens aimed at the source end with the manager, together with their callbacks.
    if (AudioSource* src = Source()) Tweens::Kill(src);
}

}  // namespace game
