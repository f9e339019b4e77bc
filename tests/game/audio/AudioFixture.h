#pragma once
// A scene for the audio room's tests: the null output, a temporary assets folder with short
// generated clips under Sounds/ and tracks/, the state machine, and the two managers as the
// core scene authors them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Controls.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameStateManager.h"
#include "game/ui/Settings.h"
#include "tests/support/EngineTest.h"

namespace game::test {

constexpr float kFrame = 1.0f / 60;

class AudioFixture : public engine::test::EngineTest {
protected:
    AudioFixture() {
        engine::AudioModule::SetNullOutput(true);
        engine::Paths::SetAssetsDirectory(assets.path());
        std::filesystem::create_directories(assets / "Sounds");
        std::filesystem::create_directories(assets / "tracks");
        engine::GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        engine::GameObject::Create("Ears")->AddComponent<engine::AudioListener>();
    }
    ~AudioFixture() override {
        engine::Paths::ResetAssetsDirectory();
        engine::AudioModule::SetNullOutput(false);
    }

    // A quiet tone of `seconds` written to assets/<name>.wav.
    void WriteClip(const std::string& name, float seconds) {
        const int frames = static_cast<int>(seconds * 22050);
        std::vector<float> samples(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) samples[static_cast<size_t>(i)] = 0.1f * std::sin(static_cast<float>(i) * 0.1f);
        ASSERT_TRUE(engine::AudioClip::Create("x", samples, 1, 22050)->Save(assets / (name + ".wav")));
    }

    // The music object as the core scene authors it: a source beside the manager, an optional toggle.
    MusicManager* MakeMusic(UIToggle* toggle = nullptr) {
        auto* go = engine::GameObject::Create("Music");
        go->SetActive(false);
        go->AddComponent<engine::AudioSource>();
        auto* m = go->AddComponent<MusicManager>();
        m->musicToggle = toggle;
        go->SetActive(true);
        return m;
    }
    SoundManager* MakeSounds(bool loadAll = true, UIToggle* toggle = nullptr) {
        auto* go = engine::GameObject::Create("Sounds");
        go->SetActive(false);
        auto* s = go->AddComponent<SoundManager>();
        s->loadAllSoundsAtStart = loadAll;
        s->soundToggle = toggle;
        go->SetActive(true);
        return s;
    }
    UIToggle* MakeToggle(const char* name, bool on) {
        auto* go = engine::GameObject::Create(name);
        go->SetActive(false);
        auto* t = go->AddComponent<UIToggle>();
        t->toggle = go->AddComponent<engine::ui::Toggle>();
        t->toggle->SetIsOnWithoutNotify(on);
        go->SetActive(true);
        return t;
    }
    // Runs frames until `done` holds, at most `limit`; true when it held.
    template <class F>
    bool RunUntil(F&& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) Step(kFrame);
        return done();
    }
    engine::AudioModule& audio() { return engine().Module<engine::AudioModule>(); }

    engine::test::TempDir assets{"grimfield-audio-assets"};
};

}  // namespace game::test
