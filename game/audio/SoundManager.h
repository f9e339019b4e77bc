#pragma once
// Sound effects by name. Clips are cached by name in `allSounds`, filled from the "Sounds"
// folder at start (or one at a time on first use). An effect plays as a one-shot on a small set
// of reusable 2D sound objects, or on a temporary object that goes when the clip has finished.
// Positioned effects (shots of others, impacts, footsteps, groans) play at their place on a
// pool of 3D sound objects: they fall off with distance, are not played beyond their range, at
// most maxInstancesPerSound of one sound (a name and its numbered variants, "sfx_groan_01",
// "sfx_groan_02") sound at once, and when the pool is full the new sound
// takes the place of the one heard quietest only if it is heard louder. The sound toggle of
// the settings silences every effect; UI elements ask for sounds on the bus (OnUISound).
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Any.h"
#include "engine/core/Math.h"
#include "game/core/Singletons.h"

namespace game {

class UIToggle;

class SoundManager : public Singleton<SoundManager> {
public:
    // A reusable sound object: its scene object, made for it under `parent`, and its source.
    struct SoundObj {
        engine::Ref<engine::GameObject> obj;
        engine::Ref<engine::AudioSource> aSource;
        SoundObj(const std::string& name, engine::Transform* parent);
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using SoundCache = std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>, NameHash, std::equal_to<>>;

    bool loadAllSoundsAtStart = true;
    std::string soundPath = "Sounds";
    std::string soundIntro = "sfx_intro";
    float soundVolume = 0.65f;
    // The settings switch; set it before the first frame, or later with SetSoundToggle.
    engine::Ref<UIToggle> soundToggle;
    int soundObjTempList = 10;
    // Positioned effects: how many 3D sound objects, heard in full up to minDistance3D, falling
    // off beyond it, not played past the range a play asks for (maxDistance3D unless given).
    int soundObj3DCount = 24;
    float minDistance3D = 2;
    float maxDistance3D = 60;
    int maxInstancesPerSound = 4;

    // This manager's own transform: the parent of every sound object.
    engine::Transform* parrentTransform = nullptr;

    static inline SoundCache allSounds;
    static inline std::vector<SoundObj> soundObjList;
    static inline std::vector<SoundObj> soundObj3DList;

    // "[SoundManager] " with an instance, else empty.
    static std::string TAG();
    // The sound toggle's state; true without a toggle.
    static bool IsOn();

    static void Play(std::string_view fileName);
    // The same, at volumeScale times soundVolume and the given pitch.
    static void Play(std::string_view fileName, float volumeScale, float pitch);
    void UIPlay(std::string fileName) { Play(fileName); }
    // Plays the effect at `position`; false when it is not played (toggle off, missing, beyond
    // `range` metres (maxDistance3D when 0 or less), or quieter than what the pool plays).
    static bool PlayAt(std::string_view fileName, const engine::Vector3& position, float volumeScale = 1,
                       float pitch = 1, float range = 0);
    // Every clip of the folder (empty: soundPath) into allSounds; a name already there keeps its clip.
    static void LoadAllSounds(std::string_view path = {});
    // The cached clip, or the one loaded from soundPath on first use; null with the warning
    // about a missing sound.
    static std::shared_ptr<engine::AudioClip> Clip(std::string_view fileName);
    static void PlayTemp(const std::shared_ptr<engine::AudioClip>& clip, bool setPos, const engine::Vector3& pos,
                         float volumeScale = 1, float pitch = 1);
    static void PlayClipAt(const std::shared_ptr<engine::AudioClip>& clip, bool setPos, const engine::Vector3& pos,
                           float volumeScale = 1, float pitch = 1);
    void InitSoundObjTempList();
    void InitSoundObj3DList();
    // Plays every cached effect once.
    void TestComboSound();

    // Listens to `toggle` (switching it on plays "sfx_click").
    void SetSoundToggle(UIToggle* toggle);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // 2D effects rank above positioned ones when voices run short; music ranks above both.
    static constexpr int kPriority2D = 64;
    static constexpr int kPriority3D = 128;

private:
    void OnToggle(bool on);
    void OnUISound(const engine::Any& payload);
    static void Prune(std::vector<SoundObj>& list);

    bool listening_ = false;
    static inline engine::ResetHook reset_{[] {
        allSounds.clear();
        soundObjList.clear();
        soundObj3DList.clear();
    }};
};

}  // namespace game
