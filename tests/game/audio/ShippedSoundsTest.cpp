// Every sound and track the game names is shipped, decodes, and plays: the flow's and the
// screens' names, the toasts', the weapons' definitions, the impacts' surfaces, the figures'
// animation events and the two music loops.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "game/audio/AnimationSounds.h"
#include "game/audio/ImpactSoundPresenter.h"
#include "game/audio/MusicManager.h"
#include "game/audio/WeaponSoundPresenter.h"
#include "game/content/WeaponSO.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

// Collects sound names from a fixed list, the weapon definitions on disk and the defaults of the
// audio components into one set, then loads each name as a clip and bounds its length. The two
// music tracks take the asynchronous loader instead and have limits of their own. The log is read
// last, so a warning or error from any earlier load fails the test as well.
class ShippedSoundsTest : public engine::test::EngineTest {};

TEST_F(ShippedSoundsTest, EveryNamedSoundIsShipped) {
    std::set<std::string> names = {"sfx_intro", "sfx_click", "sfx_type", "sfx_timer_0", "sfx_timer_1",
                                   "sfx_score_count", "sfx_score_loop", "sfx_score_stop", "sfx_score_complete",
                                   "sfx_score_best", "sfx_toast_notification", "sfx_toast_error",
                                   "sfx_toast_unlock", "sfx_coins"};
    for (int n = 1; n <= 3; ++n) {
        names.insert("sfx_crowd_oohs_0" + std::to_string(n));
        names.insert("sfx_crowd_applause_0" + std::to_string(n));
    }
    int weapons = 0;
    // The folder is listed rather than the weapons named, so a new definition is covered without a
    // change here.
    for (const std::string& file : engine::Resources::List("weapons")) {
        auto so = WeaponSO::Load("weapons/" + engine::Resources::BaseName(file));
        ASSERT_NE(so, nullptr) << file;
        ++weapons;
        // A weapon may have no sound for a kind; an empty name is skipped, since it would be
        // looked up as a bare "Sounds/" and fail.
        for (auto kind : {WeaponSoundKind::Firing, WeaponSoundKind::Holster, WeaponSoundKind::Unholster,
                          WeaponSoundKind::Reload, WeaponSoundKind::EmptyMag})
            if (const std::string& s = WeaponSoundPresenter::SoundOf(*so, kind); !s.empty())
                names.insert(std::string(WeaponSoundPresenter::ClipName(s)));
    }
    // Without this floor an empty folder would skip the loop and pass unnoticed.
    EXPECT_GE(weapons, 10);
    auto& impacts = *engine::GameObject::Create("Impacts")->AddComponent<ImpactSoundPresenter>();
    for (int layer : {0, 10, 11, 12, 13}) names.insert(impacts.SoundForLayer(layer));
    names.insert(impacts.fleshSound);
    for (const auto& e : AnimationSounds::DefaultEntries()) names.insert(e.sounds.begin(), e.sounds.end());

    for (const std::string& name : names) {
        auto clip = engine::Resources::Load<engine::AudioClip>("Sounds/" + name);
        // Stops here with the name, because the next lines read the clip.
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.03f) << name;
        EXPECT_LT(clip->length(), 5.0f) << name;
    }
    EXPECT_GE(names.size(), 50u);
    for (const char* track : {MusicManager::kHomeTrack, MusicManager::kBattleTrack}) {
        // Waiting on the request yields the clip at once, with no frames to step.
        auto clip = engine::AudioClip::LoadAsync(std::string(MusicManager::kTracksFolder) + track)->Wait();
        ASSERT_NE(clip, nullptr) << track;
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_GE(clip->length(), 30.0f);
        EXPECT_LE(clip->length(), 90.0f);
    }
    EXPECT_TRUE(log.Messages(engine::LogType::Warning).empty());
    EXPECT_TRUE(log.Messages(engine::LogType::Error).empty());
}

}  // namespace
}  // namespace game
