#pragma once
// The background music: one source, the current track and the static operations the game flow
// calls: load a track from "tracks/", start it with a fade-in that waits until playback has
// really begun, pause, resume, stop with a fade (optionally slowing down as it fades), fade in
// and out, bend the pitch. Every volume and pitch change is a tween with the id
// "AudioSourceReal" on real time (slow motion does not drag the music), so a new playback
// request cancels every pending music tween at once.
//
// The music toggle of the settings is obeyed everywhere: while it is off (or until it is on
// again) the track runs at volume 0; without a toggle the music counts as on. The game flow
// starts the two tracks by id: PlayTrack(kHomeTrack) when the home screen shows,
// PlayTrack(kBattleTrack) when a battle starts playing (after the load has stopped the music),
// UnPause(1) when play resumes from the pause screen. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Delegate.h"
#include "game/core/Singletons.h"
#include "game/persistence/FileStatus.h"

namespace game {

class UIToggle;

class MusicManager : public Singleton<MusicManager> {
public:
    using Callback = std::function<void()>;
    using BoolCallback = std::function<void(bool)>;
    using FloatCallback = std::function<void(float)>;
    using LoadCallback = std::function<void(std::shared_ptr<engine::AudioClip>, FileStatus)>;

    static constexpr const char* kTweenId = "AudioSourceReal";
    static constexpr const char* kTracksFolder = "tracks/";
    // The shipped tracks (assets/tracks/): the home area's and the battle's loops.
    static constexpr const char* kHomeTrack = "bgm_home";
    static constexpr const char* kBattleTrack = "bgm_battle";
    // How long a start may take to report playing, and then to pass its start time.
    static constexpr float kStartTimeout = 5;
    // Real seconds a track load gives its worker before it waits for the decode to finish.
    static constexpr float kDecodeTime = 0.25f;
    // The output refuses a pitch of 0: a stop that slows the music down ends here.
    static constexpr float kMinPitch = 0.05f;

    // The music player; the audio source on the same object when not set.
    engine::Ref<engine::AudioSource> audioSourceReal;
    // Played when a track is requested with an empty id.
    std::shared_ptr<engine::AudioClip> defaultClip;
    // The settings switch; set it before the first frame, or later with SetMusicToggle.
    engine::Ref<UIToggle> musicToggle;
    float maxVolume = 0.75f;
    engine::Task<> WaitAudioPlayCoroutine;

    // The current clip: survives scene changes.
    static inline std::shared_ptr<engine::AudioClip> audioClip;
    // Extra playback time that must pass before a start counts as successful.
    static inline float latency = 0;
    // Raised with the new clip's name when the current clip changes.
    static inline engine::Event<const std::string&> OnClipChanged;

    // None without an instance.
    static engine::AudioSource* AudioSourceReal();
    // maxVolume, or 1 without an instance.
    static float MaxVolume();
    static const std::shared_ptr<engine::AudioClip>& AudioClip() { return audioClip; }
    // Same clip or same name: nothing. Otherwise it becomes current and OnClipChanged is raised.
    static void SetAudioClip(std::shared_ptr<engine::AudioClip> clip);
    static bool IsPlaying();
    // The toggle's state; true without a toggle.
    static bool IsOn();

    // Makes the track `fileId` current (empty: defaultClip, played). Already current: restarts it
    // when autoPlay and reports Success at once. Otherwise "tracks/" + fileId is decoded off the
    // main thread (kDecodeTime later it is there) and reported (clip, Success) once Init is done,
    // or (null, NotFound); it plays
    // when autoPlay and the game is Idle. fileUrl and downloadToPlay are not used.
    static engine::Task<> Load(LoadCallback callback, std::string fileId, std::string fileUrl = {},
                               bool autoPlay = true, bool downloadToPlay = false);
    // Loads the clip at resource path fileName and, when found, Init(callback, clip, autoPlay).
    static engine::Task<> DoPlay(std::string fileName, bool autoPlay, BoolCallback callback);
    // Makes `clip` current (fading out another one over 0.25 s first) and plays it when autoPlay.
    // fadeTime is not used: the fades inside are fixed.
    static void Init(BoolCallback callback, std::shared_ptr<engine::AudioClip> clip, bool autoPlay, float fadeTime = 0);
    // Starts the clip `time` seconds in, after `audioSourceRealDelay` seconds of real time
    // (cancelled by any later request), at volume 0, then watches the start.
    static void Play(BoolCallback callback, float time = 0, bool loop = true, float fadeTime = 0.5f,
                     float audioSourceRealDelay = 0);
    // Restarts the start-up watch: callback(true) once the source plays past time + latency
    // (then fades in to MaxVolume over fadeTime while the toggle is on), false after a time-out.
    static void WaitAudioPlay(BoolCallback callback, float time, float fadeTime);
    static void Pause();
    // Resumes; the volume rises to MaxVolume over fadeTime (from 0 when fadeTime > 0), or stays
    // at 0 while the toggle is off.
    static void UnPause(float fadeTime = 1);
    // Fades out over fadeTime and stops (with `pitch`, the pitch follows the volume down to
    // kMinPitch); afterwards pitch 1 and volume MaxVolume. Cancels the running music tweens, the
    // start-up watch and a track still loading. Without an instance the callback is not called.
    static void Stop(Callback callback = {}, bool pitch = false, float fadeTime = 0.5f);
    // Nothing while the toggle is off.
    static void FadeIn(Callback callback, float volume, float fadeTime);
    // The source keeps playing silently.
    static void FadeOut(Callback callback, float fadeTime);
    // At once when timeAnim <= 0 (no callback); else tweened on real time; onUpdate gets the
    // volume at each step while the toggle is on. Clamped to kMinPitch and above.
    static void SetPitch(float pitch, float timeAnim = 0, Callback callback = {}, FloatCallback onUpdate = {});

    // The game flow's entry: makes `trackId` current and plays it from the start with the
    // usual fade-in, in any game state. Already current and playing: nothing (done(true)).
    // A newer request (or Stop) cancels one still loading.
    static void PlayTrack(std::string_view trackId, BoolCallback done = {});
    static void PlayHomeTrack() { PlayTrack(kHomeTrack); }
    static void PlayBattleTrack() { PlayTrack(kBattleTrack); }

    // Listens to `toggle` (switching on fades in over 0.125 s, off fades out over 0.5 s).
    void SetMusicToggle(UIToggle* toggle);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::AudioSource* Source() const { return audioSourceReal.Get(); }
    void OnToggle(bool on);
    static engine::Task<> LoadTrack(LoadCallback callback, std::string fileId, bool autoPlay, bool onlyWhenIdle);
    static engine::Task<> WatchStart(BoolCallback callback, float time, float fadeTime);
    static void FadeVolume(engine::AudioSource* src, float to, float seconds, Callback done);

    engine::Task<> trackLoad_;
    bool listening_ = false;
    static inline engine::ResetHook reset_{[] {
        audioClip.reset();
        latency = 0;
        OnClipChanged.Clear();
    }};
};

}  // namespace game
