// The sound manager on the null output: the cache and its warnings, the one-shot pool and the
// temporary objects, the toggle and the intro, positioned effects with their caps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Transform.h"
#include "game/core/EventDispatcher.h"
#include "tests/game/audio/AudioFixture.h"

namespace game {
namespace {

using engine::GameObject;

const std::string kMissing =
    "[SoundManager]  There is no sound file with the name [sfx_nothing] in any of the Resources folders.\n Check "
    "that the spelling of the fileName (without the extension) is correct or if the file exists in under a "
    "Resources folder";

class SoundManagerTest : public test::AudioFixture {
protected:
    SoundManagerTest() {
        WriteClip("Sounds/sfx_intro", 0.5f);
        WriteClip("Sounds/sfx_click", 0.1f);
        WriteClip("Sounds/sfx_hit", 0.2f);
        WriteClip("Sounds/sfx_groan_01", 1.0f);
        WriteClip("Sounds/sfx_groan_02", 1.0f);
    }
    int Sounding(const std::vector<SoundManager::SoundObj>& list) {
        int n = 0;
        for (const auto& o : list) n += o.aSource && o.aSource->isPlaying() ? 1 : 0;
        return n;
    }
    int TempObjects() {
        int n = 0;
        for (engine::Transform* child : SoundManager::instance->transform()->children())
            n += child->gameObject()->name().rfind("TempAudio - ", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(SoundManagerTest, StartLoadsTheFolderWarnsOfNoToggleAndPlaysTheIntro) {
    WriteClip("Sounds/sfx_intro_extra", 0.1f);
    SoundManager* s = MakeSounds();
    Step(test::kFrame);
    EXPECT_EQ(SoundManager::allSounds.size(), 6u);
    EXPECT_EQ(SoundManager::allSounds.at("sfx_hit")->name(), "sfx_hit");
    EXPECT_TRUE(log.Contains("[SoundManager]  soundToggle NULL"));
    EXPECT_EQ(Sounding(SoundManager::soundObjList), 1);  // the intro
    EXPECT_EQ(SoundManager::soundObjList.size(), 10u);
    EXPECT_EQ(SoundManager::soundObj3DList.size(), 24u);
    for (const auto& o : SoundManager::soundObjList) EXPECT_EQ(o.obj->transform()->parent(), s->transform());

    // A name loaded twice keeps its first clip; an unreadable folder is an error.
    auto first = SoundManager::allSounds.at("sfx_hit");
    SoundManager::LoadAllSounds();
    EXPECT_EQ(SoundManager::allSounds.at("sfx_hit"), first);
    SoundManager::LoadAllSounds("NoSuchFolder");
    EXPECT_TRUE(log.Contains("[LoadAllSounds] NoSuchFolder is not correct!?"));
}

TEST_F(SoundManagerTest, AMissingSoundIsWarnedAndANewOneLoadedOnce) {
    MakeSounds(false)->soundIntro.clear();
    Step(test::kFrame);
    EXPECT_TRUE(SoundManager::allSounds.empty());
    SoundManager::Play("sfx_nothing");
    EXPECT_EQ(log.Count(kMissing), 1);
    EXPECT_EQ(Sounding(SoundManager::soundObjList), 0);

    // Not preloaded: loaded on first use and cached; the second play uses the cache.
    SoundManager::Play("sfx_hit");
    ASSERT_EQ(SoundManager::allSounds.count("sfx_hit"), 1u);
    auto cached = SoundManager::allSounds.at("sfx_hit");
    std::filesystem::remove(assets / "Sounds/sfx_hit.wav");
    SoundManager::Play("sfx_hit");
    EXPECT_EQ(SoundManager::allSounds.at("sfx_hit"), cached);
    EXPECT_EQ(Sounding(SoundManager::soundObjList), 2);

    // A name that would leave the sound folder is refused, not read.
    SoundManager::Play("../tracks/bgm_home");
    EXPECT_TRUE(log.Contains("[Resources] Refused name \"Sounds/../tracks/bgm_home\": contains \"..\""));
}

// One-shots go to free pooled objects (two at once both sound); with the pool taken, each
// effect gets a temporary object that goes once its clip is over.
TEST_F(SoundManagerTest, ThePoolThenTemporaryObjects) {
    SoundManager* s = MakeSounds();
    s->soundIntro.clear();
    s->soundObjTempList = 2;
    SoundManager::soundObjList.clear();
    s->InitSoundObjTempList();
    Step(test::kFrame);
    SoundManager::Play("sfx_hit");
    SoundManager::Play("sfx_hit");
    EXPECT_EQ(Sounding(SoundManager::soundObjList), 2);
    EXPECT_NEAR(SoundManager::soundObjList[0].aSource->volume(), 0.65f, 1e-6f);
    SoundManager::Play("sfx_groan_01");
    SoundManager::Play("sfx_click");
    EXPECT_EQ(TempObjects(), 2);
    EXPECT_EQ(audio().activeVoices(), 4);
    Run(8, test::kFrame);  // the click (0.1 s) is over: its object goes
    EXPECT_EQ(TempObjects(), 1);
    Run(55, test::kFrame);
    EXPECT_EQ(TempObjects(), 0);
    EXPECT_EQ(audio().activeVoices(), 0);
    // Free again: the pool serves.
    SoundManager::Play("sfx_click");
    EXPECT_EQ(Sounding(SoundManager::soundObjList), 1);
    EXPECT_EQ(TempObjects(), 0);
}

// Off: nothing plays, nothing is logged. Switching on plays the click; the intro waits for both
// toggles; UI elements' requests on the bus play too.
TEST_F(SoundManagerTest, TheToggleSilencesEverything) {
    UIToggle* toggle = MakeToggle("SoundToggle", false);
    MakeSounds(true, toggle);
    Step(test::kFrame);
    EXPECT_EQ(audio().activeVoices(), 0);  // no intro while off
    log.Clear();
    SoundManager::Play("sfx_hit");
    SoundManager::Play("sfx_nothing");
    EXPECT_FALSE(SoundManager::PlayAt("sfx_hit", {0, 0, 3}));
    EventDispatcher::Instance()->PostEvent(EventID::OnUISound, std::string("sfx_hit"));
    EXPECT_EQ(audio().activeVoices(), 0);
    EXPECT_TRUE(log.Messages().empty());

    toggle->SetIsOn(true);
    ASSERT_EQ(Sounding(SoundManager::soundObjList), 1);
    EXPECT_EQ(SoundManager::soundObjList[0].aSource->clip()->name(), "sfx_click");
    EventDispatcher::Instance()->PostEvent(EventID::OnUISound, std::string("sfx_hit"));
    EXPECT_EQ(Sounding(SoundManager::soundObjList), 2);
}

TEST_F(SoundManagerTest, TheIntroWaitsForTheMusicToggleToo) {
    UIToggle* music = MakeToggle("MusicToggle", false);
    MakeMusic(music);
    MakeSounds();
    Step(test::kFrame);
    EXPECT_EQ(audio().activeVoices(), 0);
}

// Positioned: heard with distance fall-off, never beyond the range, at most four of one sound
// (with its numbered variants) at once, the farthest giving way to a nearer one.
TEST_F(SoundManagerTest, PositionedEffectsKeepTheNearestOfASound) {
    SoundManager* s = MakeSounds();
    s->soundIntro.clear();
    Step(test::kFrame);
    EXPECT_FALSE(SoundManager::PlayAt("sfx_hit", {0, 0, 61}));  // past 60 m
    EXPECT_FALSE(SoundManager::PlayAt("sfx_hit", {0, std::nanf(""), 3}));  // nowhere
    EXPECT_FALSE(SoundManager::PlayAt("sfx_hit", {0, 0, 30}, 1, 1, 20));  // past its own 20 m
    ASSERT_TRUE(SoundManager::PlayAt("sfx_hit", {0, 0, 10}));
    engine::AudioSource* hit = nullptr;
    for (auto& o : SoundManager::soundObj3DList)
        if (o.aSource->isPlaying()) hit = o.aSource.Get();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->transform()->position(), engine::Vector3(0, 0, 10));
    EXPECT_NEAR(audio().Audibility(*hit), 0.65f * 2 / 10, 1e-5f);

    for (float z : {20.0f, 30.0f, 40.0f, 50.0f})
        EXPECT_TRUE(SoundManager::PlayAt(z < 35 ? "sfx_groan_01" : "sfx_groan_02", {0, 0, z}));
    EXPECT_FALSE(SoundManager::PlayAt("sfx_groan_01", {0, 0, 55}));  // the fifth groan, farther than all
    EXPECT_TRUE(SoundManager::PlayAt("sfx_groan_02", {0, 0, 5}));    // nearer: the one at 50 m goes
    EXPECT_EQ(Sounding(SoundManager::soundObj3DList), 5);
    for (auto& o : SoundManager::soundObj3DList)
        if (o.aSource->isPlaying()) {
            EXPECT_NE(o.obj->transform()->position().z, 50.0f);
        }

    // A full pool: the new sound takes the place of the quietest only when heard louder.
    s->maxInstancesPerSound = 100;
    for (int i = 0; i < 19; ++i) ASSERT_TRUE(SoundManager::PlayAt("sfx_hit", {0, 0, 2.0f + static_cast<float>(i)}));
    EXPECT_EQ(Sounding(SoundManager::soundObj3DList), 24);
    EXPECT_FALSE(SoundManager::PlayAt("sfx_hit", {0, 0, 45}));
    EXPECT_TRUE(SoundManager::PlayAt("sfx_hit", {0, 0, 1}));
    for (auto& o : SoundManager::soundObj3DList)
        if (o.aSource->isPlaying()) {
            EXPECT_LT(o.obj->transform()->position().z, 40.0f);
        }
}

}  // namespace
}  // namespace game
