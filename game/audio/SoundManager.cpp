// SoundManager: the effect cache, the 2D and 3D sound object pools, temporary sound objects.
#include "game/audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/audio/MusicManager.h"
#include "game/core/EventDispatcher.h"
#include "game/ui/Settings.h"

namespace game {

using engine::AudioClip;
using engine::AudioSource;
using engine::Debug;

namespace {

// A sound and its numbered variants ("sfx_groan_01", "sfx_groan_02") count as one sound.
std::string_view Family(std::string_view name) {
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    // The digits are dropped only when an underscore precedes them: "sfx_groan_02" gives
    // "sfx_groan", while "gun2" and "123" stay whole. The result is a view into the argument, so
    // it must not outlive that name.
    if (end < name.size() && end > 0 && name[end - 1] == '_') return name.substr(0, end - 1);
    return name;
}

engine::AudioModule* Audio() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? &e->Module<engine::AudioModule>() : nullptr;
}

}  // namespace

SoundManager::SoundObj::SoundObj(const std::string& name, engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    obj = go;
    AudioSource* src = go->AddComponent<AudioSource>();
    // The source stays silent until one of the play methods gives it a clip, so filling the pools
    // makes no noise.
    src->SetPlayOnAwake(false);
    aSource = src;
}

std::string SoundManager::TAG() { return instance ? "[" + engine::TypeNameOf<SoundManager>() + "] " : ""; }

bool SoundManager::IsOn() {
    SoundManager* m = instance.Get();
    UIToggle* toggle = m ? m->soundToggle.Get() : nullptr;
    return !toggle || toggle->isOn();
}

// The lists are static and can outlast the scene objects they refer to. Entries whose source is
// gone must leave before a pool is searched, because the searches dereference aSource unchecked.
// It also has to run before a pointer into the list is taken, since erasing shifts the elements.
void SoundManager::Prune(std::vector<SoundObj>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const SoundObj& o) { return !o.aSource; }), list.end());
}

// ---- the cache ----

void SoundManager::LoadAllSounds(std::string_view path) {
    SoundManager* m = instance.Get();
    std::string folder(path.empty() && m ? std::string_view(m->soundPath) : path);
    if (engine::Resources::List(folder).empty()) {
        Debug::LogError("[LoadAllSounds] " + folder + " is not correct!?");
        return;
    }
    // A name already cached keeps its clip, so loading a second folder does not replace clips that
    // sources may be compared against.
    for (auto& clip : engine::Resources::LoadAll<AudioClip>(folder))
        if (!allSounds.contains(clip->name())) allSounds.emplace(clip->name(), std::move(clip));
}

// A hit is returned from the cache; a miss is loaded from soundPath, so "sfx_click" is looked up
// as "Sounds/sfx_click" with the default path. A failed load is not remembered: each later request
// for that name tries again and warns again.
std::shared_ptr<AudioClip> SoundManager::Clip(std::string_view fileName) {
    SoundManager* m = instance.Get();
    if (!m || fileName.empty()) return nullptr;
    if (auto it = allSounds.find(fileName); it != allSounds.end()) return it->second;
    if (auto clip = engine::Resources::Load<AudioClip>(m->soundPath + "/" + std::string(fileName))) {
        // The clip takes the requested name so that its name equals its cache key; PlayAt groups
        // variants by the clip's name.
        clip->SetName(std::string(fileName));
        return allSounds.emplace(std::string(fileName), std::move(clip)).first->second;
    }
    Debug::LogWarning(TAG() + " There is no sound file with the name [" + std::string(fileName) +
                      "] in any of the Resources folders.\n Check that the spelling of the fileName (without the "
                      "extension) is correct or if the file exists in under a Resources folder");
    return nullptr;
}

// ---- 2D effects ----

void SoundManager::Play(std::string_view fileName) { Play(fileName, 1, 1); }

void SoundManager::Play(std::string_view fileName, float volumeScale, float pitch) {
    if (!instance || fileName.empty() || !IsOn()) return;
    if (auto clip = Clip(fileName)) PlayTemp(clip, false, {0, 0, 0}, volumeScale, pitch);
}

// Picks an idle pooled object in two passes, then falls back to a temporary one, so a 2D effect is
// not dropped because the pool is busy. The sound toggle is not checked here or in PlayClipAt;
// callers do that first.
void SoundManager::PlayTemp(const std::shared_ptr<AudioClip>& clip, bool setPos, const engine::Vector3& pos,
                            float volumeScale, float pitch) {
    SoundManager* m = instance.Get();
    if (!m || !clip) return;
    Prune(soundObjList);
    SoundObj* chosen = nullptr;
    // An idle object that already holds this clip is preferred over other idle ones.
    for (SoundObj& o : soundObjList)
        if (o.aSource->clip() == clip && !o.aSource->isPlaying()) {
            chosen = &o;
            break;
        }
    if (!chosen)
        for (SoundObj& o : soundObjList)
            if (!o.aSource->isPlaying()) {
                chosen = &o;
                break;
            }
    if (!chosen) return PlayClipAt(clip, setPos, pos, volumeScale, pitch);
    AudioSource* src = chosen->aSource.Get();
    if (setPos) chosen->obj->transform()->SetPosition(pos);
    src->SetVolume(m->soundVolume);
    src->SetPitch(pitch);
    // PlayOneShot receives the clip itself; storing it on the source as well is what lets the
    // first pass above recognise the object next time.
    src->SetClip(clip);
    src->PlayOneShot(clip, volumeScale);
}

void SoundManager::PlayClipAt(const std::shared_ptr<AudioClip>& clip, bool setPos, const engine::Vector3& pos,
                              float volumeScale, float pitch) {
    SoundManager* m = instance.Get();
    if (!m || !clip) return;
    SoundObj temp("TempAudio - " + clip->name(), m->parrentTransform);
    AudioSource* src = temp.aSource.Get();
    src->SetPriority(kPriority2D);
    if (setPos) temp.obj->transform()->SetPosition(pos);
    src->SetVolume(m->soundVolume);
    src->SetPitch(pitch);
    src->PlayOneShot(clip, volumeScale);
    // The lifetime is the clip's length at the played speed: 2 s at pitch 0.5 lasts 4 s. The floor
    // of 0.05 avoids dividing by zero and also covers negative pitches.
    engine::Object::Destroy(temp.obj.Get(), clip->length() / std::max(pitch, 0.05f));
}

void SoundManager::InitSoundObjTempList() {
    for (int i = 0; i < soundObjTempList; ++i) {
        // The reference is valid only until the next emplace_back, which may move the whole
        // vector.
        SoundObj& o = soundObjList.emplace_back("SoundObj", parrentTransform);
        o.aSource->SetPriority(kPriority2D);
    }
}

// ---- positioned effects ----

void SoundManager::InitSoundObj3DList() {
    for (int i = 0; i < soundObj3DCount; ++i) {
        SoundObj& o = soundObj3DList.emplace_back("SoundObj3D", parrentTransform);
        AudioSource* src = o.aSource.Get();
        src->SetPriority(kPriority3D);
        src->SetSpatialBlend(1);
        src->SetMinDistance(minDistance3D);
        src->SetMaxDistance(maxDistance3D);
    }
}

// Rejects cheaply first (toggle, position, range), then loads the clip, then compares how loud the
// new sound would be with what the pool is playing. It either takes one voice or returns false
// without touching a source.
bool SoundManager::PlayAt(std::string_view fileName, const engine::Vector3& position, float volumeScale, float pitch,
                          float range) {
    SoundManager* m = instance.Get();
    engine::AudioModule* audio = Audio();
    if (!m || !audio || fileName.empty() || !IsOn()) return false;
    // A NaN distance would compare false against the range below and slip through, so bad
    // coordinates are refused explicitly.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
    const float reach = range > 0 ? range : m->maxDistance3D;
    if (glm::length(position - audio->listenerPosition()) > reach) return false;
    // Fetched only after the range test, so a sound too far away does not cause a load.
    std::shared_ptr<AudioClip> clip = Clip(fileName);
    if (!clip) return false;
    Prune(soundObj3DList);
    // Uses the same volume, near distance and range that the source is given below, so the
    // estimate is comparable with the Audibility of voices already playing.
    const float heard = audio->AudibilityAt(position, m->soundVolume * volumeScale, m->minDistance3D, reach, 1.0f);
    const std::string_view family = Family(clip->name());

    // The voice it may take: the quietest of its own sound when that sound is at its cap, else
    // a free object, else the quietest of all.
    SoundObj* free = nullptr;
    SoundObj* quietestSame = nullptr;
    SoundObj* quietest = nullptr;
    float quietestSameHeard = 0, quietestHeard = 0;
    int same = 0;
    for (SoundObj& o : soundObj3DList) {
        AudioSource* src = o.aSource.Get();
        if (!src->isPlaying()) {
            if (!free) free = &o;
            continue;
        }
        const float h = audio->Audibility(*src);
        // Only playing voices reach this point, so idle objects that still hold a clip of the
        // family do not count towards the cap.
        if (src->clip() && Family(src->clip()->name()) == family) {
            ++same;
            if (!quietestSame || h < quietestSameHeard) quietestSame = &o, quietestSameHeard = h;
        }
        if (!quietest || h < quietestHeard) quietest = &o, quietestHeard = h;
    }
    SoundObj* chosen = free;
    // At the cap, a voice of the same family is replaced even if a free object exists, which keeps
    // the count from growing. With a cap of 4 and four groans heard at 0.1, 0.2, 0.4 and 0.5, a
    // new one at 0.3 replaces the 0.1 voice, while one at 0.1 is refused because ties keep the old
    // sound.
    if (same >= m->maxInstancesPerSound) {
        chosen = quietestSame;
        if (quietestSameHeard >= heard) return false;
    } else if (!chosen) {
        chosen = quietest;
        if (!chosen || quietestHeard >= heard) return false;
    }
    // Reached with null when the cap is 0 or less: no voice of the family was found to replace.
    if (!chosen) return false;
    AudioSource* src = chosen->aSource.Get();
    // The chosen object may still be sounding, so its old effect ends before the object is moved.
    src->Stop();
    chosen->obj->transform()->SetPosition(position);
    src->SetMinDistance(m->minDistance3D);
    // Set on every play, because the previous use may have asked for a different range.
    src->SetMaxDistance(reach);
    src->SetVolume(m->soundVolume);
    src->SetPitch(pitch);
    // The stored clip is what the family count reads on later calls.
    src->SetClip(clip);
    src->PlayOneShot(clip, volumeScale);
    // The voice limit may still have refused it.
    return src->isPlaying();
}

void SoundManager::TestComboSound() {
    // Each name is already a key, so Clip finds it and adds nothing; an insertion here could
    // rehash the map and invalidate the loop.
    for (const auto& [name, clip] : allSounds) Play(name);
}

// ---- life cycle, the toggle and the bus ----

void SoundManager::Awake() {
    // The pools are static, so an object that fails to register must not add its own sound objects
    // to them.
    if (!RegisterInstance()) return;
    parrentTransform = transform();
    InitSoundObjTempList();
    InitSoundObj3DList();
}

void SoundManager::Start() {
    if (loadAllSoundsAtStart) LoadAllSounds();
    if (UIToggle* toggle = soundToggle.Get()) {
        soundToggle.Reset();
        SetSoundToggle(toggle);
    } else {
        Debug::LogWarning(TAG() + " soundToggle NULL");
    }
    // The intro needs both switches on, sound and music. It comes after the toggle is connected
    // and the clips are loaded.
    if (!soundIntro.empty() && IsOn() && MusicManager::IsOn()) Play(soundIntro);
}

void SoundManager::SetSoundToggle(UIToggle* toggle) {
    if (soundToggle.Get() == toggle && listening_) return;
    // The old toggle is released with a delegate bound exactly like the one that was added.
    // Without this, switching a replaced toggle would still play the click.
    if (UIToggle* old = soundToggle.Get(); old && old->toggle && listening_)
        old->toggle->onValueChanged.RemoveListener(engine::ui::UIEvent<bool>::Listener::Bind<&SoundManager::OnToggle>(this));
    soundToggle = toggle;
    listening_ = false;
    if (toggle && toggle->toggle) {
        toggle->OnChangedAction(engine::ui::UIEvent<bool>::Listener::Bind<&SoundManager::OnToggle>(this));
        listening_ = true;
    }
}

void SoundManager::OnToggle(bool on) {
    // Switching off needs no work here, since Play and PlayAt ask IsOn() for each new effect; one
    // already sounding runs on.
    if (on) Play("sfx_click");
}

void SoundManager::OnEnable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RegisterListener(EventID::OnUISound, EventCallback::Bind<&SoundManager::OnUISound>(this));
}

void SoundManager::OnDisable() {
    if (auto* bus = EventDispatcher::Current())
        bus->RemoveListener(EventID::OnUISound, EventCallback::Bind<&SoundManager::OnUISound>(this));
}

void SoundManager::OnUISound(const engine::Any& payload) {
    // Only a std::string payload is accepted; another type, a string literal included, is ignored.
    if (const auto* name = engine::any_cast<std::string>(&payload)) Play(*name);
}

}  // namespace game
