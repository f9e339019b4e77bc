// What the game's actions sound like: weapons by their definitions' fields, impacts by surface,
// figures by their animation events.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/AnimationSounds.h"
#include "game/audio/ImpactSoundPresenter.h"
#include "game/audio/WeaponSoundPresenter.h"
#include "game/core/EventDispatcher.h"
#include "game/core/MessageDamage.h"
#include "game/core/MessageImpact.h"
#include "tests/game/audio/AudioFixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;

// The tests here raise weapon, impact and animation events and check which clips end up sounding,
// read from the two static lists of SoundManager. The constructor writes the clips and starts the
// manager; each test then adds the component it examines. A test posts a message, calls the
// component directly or steps frames, and compares what is playing with the expected names. Those
// lists are shared by all sounds of a test, so StopAll has to run between cases or an earlier clip
// would be counted again.
class GameSoundsTest : public test::AudioFixture {
protected:
    GameSoundsTest() {
        // The clips must be on disk before MakeSounds, which has the manager load everything at
        // its start. Each lasts 0.3 s, about 18 frames, so a sound is still playing when it is
        // inspected a frame or two later.
        for (const char* name : {"rifle_fire", "holster", "unholster", "rifle_reload", "sfx_impact_default",
                                 "sfx_impact_grass", "sfx_impact_metal", "sfx_impact_mud", "sfx_impact_wood",
                                 "sfx_impact_flesh", "sfx_footstep_01", "sfx_footstep_02", "sfx_footstep_03",
                                 "sfx_footstep_04", "sfx_zombie_groan_01", "sfx_zombie_groan_02",
                                 "sfx_zombie_groan_03", "sfx_zombie_groan_04"})
            WriteClip(std::string("Sounds/") + name, 0.3f);
        sounds = MakeSounds();
        sounds->soundIntro.clear();
        Step(test::kFrame);
    }
    // What plays now: "<clip> 2d" for the one-shot pool, "<clip> @z" for positioned sounds.
    std::multiset<std::string> Playing() {
        // A multiset keeps duplicates, so a clip started twice shows up as two entries and fails
        // the comparison.
        std::multiset<std::string> out;
        for (auto& o : SoundManager::soundObjList)
            if (o.aSource->isPlaying()) out.insert(o.aSource->clip()->name() + " 2d");
        for (auto& o : SoundManager::soundObj3DList)
            if (o.aSource->isPlaying())
                out.insert(o.aSource->clip()->name() + " @" + std::to_string(static_cast<int>(o.obj->transform()->position().z)));
        return out;
    }
    void StopAll() {
        // Stopped sources stay in the lists, which is why readers filter by isPlaying.
        for (auto* list : {&SoundManager::soundObjList, &SoundManager::soundObj3DList})
            for (auto& o : *list) o.aSource->Stop();
    }
    SoundManager* sounds = nullptr;
};

TEST_F(GameSoundsTest, WeaponSoundsComeFromTheDefinitionsFields) {
    auto* presenter = GameObject::Create("WeaponSounds")->AddComponent<WeaponSoundPresenter>();
    auto rifle = std::make_shared<WeaponSO>();
    // The paths carry the folder while the expected names below do not: the presenter cuts them
    // down to the bare clip name.
    rifle->audioSFX = {"Sounds/rifle_fire", "Sounds/holster", "Sounds/unholster", "Sounds/rifle_reload", ""};
    rifle->pitchVariationFiringSFX = 0.1f;
    struct Case {
        WeaponSoundKind kind;
        const char* played;  // empty: nothing
    };
    const Case cases[] = {{WeaponSoundKind::Firing, "rifle_fire 2d"},
                          {WeaponSoundKind::Holster, "holster 2d"},
                          {WeaponSoundKind::Unholster, "unholster 2d"},
                          {WeaponSoundKind::Reload, "rifle_reload 2d"},
                          {WeaponSoundKind::EmptyMag, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        StopAll();
        // Posting through the dispatcher covers the subscription as well as the choice of clip;
        // the later direct calls to Present are used for their result.
        EventDispatcher::Instance()->PostEvent(EventID::OnWeaponSound, MessageWeaponSound{c.kind, rifle});
        const auto now = Playing();
        if (*c.played)
            EXPECT_EQ(now, std::multiset<std::string>{c.played});
        else
            EXPECT_TRUE(now.empty());
    }
    // The firing pitch varies within the definition's bounds; the others keep pitch 1.
    std::set<float> pitches;
    // Exact float values go into the set, so a fixed pitch would leave one entry after twenty
    // shots. With a variation of 0.1 the range is 1 - 0.1 to 1 + 0.1.
    for (int i = 0; i < 20; ++i) {
        StopAll();
        ASSERT_TRUE(presenter->Present({WeaponSoundKind::Firing, rifle}));
        for (auto& o : SoundManager::soundObjList)
            if (o.aSource->isPlaying()) pitches.insert(o.aSource->pitch());
    }
    EXPECT_GT(pitches.size(), 10u);
    EXPECT_GE(*pitches.begin(), 0.9f);
    EXPECT_LE(*pitches.rbegin(), 1.1f);
    StopAll();
    presenter->Present({WeaponSoundKind::Reload, rifle});
    for (auto& o : SoundManager::soundObjList)
        if (o.aSource->isPlaying()) {
            // The shots above left varied pitches behind, so a source that is used again must be
            // back at exactly 1.
            EXPECT_EQ(o.aSource->pitch(), 1.0f);
        }

    // Another's weapon sounds at its place; a disabled presenter hears nothing.
    StopAll();
    // The flag and the position move the sound from the 2d list to the positioned one, hence
    // "@12".
    EXPECT_TRUE(presenter->Present({WeaponSoundKind::Reload, rifle, true, {0, 0, 12}}));
    EXPECT_EQ(Playing(), std::multiset<std::string>{"rifle_reload @12"});
    StopAll();
    presenter->SetEnabled(false);
    EventDispatcher::Instance()->PostEvent(EventID::OnWeaponSound, MessageWeaponSound{WeaponSoundKind::Firing, rifle});
    EXPECT_TRUE(Playing().empty());
    EXPECT_EQ(WeaponSoundPresenter::ClipName("Sounds/rifle_fire.ogg"), "rifle_fire");
}

TEST_F(GameSoundsTest, ImpactsSoundBySurfaceOncePerSpot) {
    GameObject::Create("ImpactSounds")->AddComponent<ImpactSoundPresenter>();
    auto* bus = EventDispatcher::Instance();
    // Layers 10 to 13 stand for grass, metal, mud and wood here, and layer 0 gets the default
    // clip.
    bus->PostEvent(EventID::OnImpact, MessageImpact{10, {0, 0, 5}, {0, 1, 0}});
    bus->PostEvent(EventID::OnImpact, MessageImpact{11, {0, 0, 6}, {0, 1, 0}});
    bus->PostEvent(EventID::OnImpact, MessageImpact{12, {0, 0, 7}, {0, 1, 0}});
    bus->PostEvent(EventID::OnImpact, MessageImpact{13, {0, 0, 8}, {0, 1, 0}});
    bus->PostEvent(EventID::OnImpact, MessageImpact{0, {0, 0, 9}, {0, 1, 0}});
    bus->PostEvent(EventID::OnImpact, MessageImpact{9, {0, 0, 25}, {0, 1, 0}});  // a figure's layer
    // Eight pellets into one patch of grass: one sound.
    for (int i = 0; i < 8; ++i)
        bus->PostEvent(EventID::OnImpact, MessageImpact{10, {0.05f * static_cast<float>(i), 0, 15}, {0, 1, 0}});
    // A shot into a figure: its surface impact, then the hit at the same point, is flesh.
    GameObject* zombie = GameObject::Create("Zombie");
    zombie->SetTag("Enemy");
    // On its own this layer 0 impact would give the default clip. The hit that follows at the same
    // point turns it into flesh, which is possible because nothing is played until the frame ends.
    bus->PostEvent(EventID::OnImpact, MessageImpact{0, {0, 1, 20}, {0, 0, -1}});
    auto hit = std::make_shared<MessageDamage>();
    hit->victim = zombie;
    hit->attackPosition = {0, 1, 20};
    bus->PostEvent(EventID::OnHit, hit);
    // A hit without a world point, or on the player, is no impact.
    GameObject* player = GameObject::Create("Player");
    player->SetTag("Player");
    auto other = std::make_shared<MessageDamage>();
    other->victim = player;
    // This hit does have a point, so the missing "@3" below comes from who the victim is.
    other->attackPosition = {0, 1, 3};
    bus->PostEvent(EventID::OnHit, other);
    EXPECT_TRUE(Playing().empty());  // played at the end of the frame's updates
    Step(test::kFrame);
    // Fifteen impacts and two hits come down to eight sounds: the eight pellets at z 15 count
    // once, and so do the impact and hit at z 20.
    EXPECT_EQ(Playing(), (std::multiset<std::string>{"sfx_impact_grass @5", "sfx_impact_metal @6", "sfx_impact_mud @7",
                                                     "sfx_impact_wood @8", "sfx_impact_default @9",
                                                     "sfx_impact_grass @15", "sfx_impact_flesh @20",
                                                     "sfx_impact_flesh @25"}));
    // The clips outlast this second frame, so a replay would push the count above eight.
    Step(test::kFrame);
    EXPECT_EQ(Playing().size(), 8u);  // nothing played twice
}

constexpr const char* kZombie = R"({
  "name": "Shambler",
  "layers": [{"states": [
    {"name": "Walk", "length": 1, "loop": true, "events": [
      {"name": "OnFootstep", "time": 0.25}, {"name": "OnFootstep", "time": 0.75}, {"name": "OnGroan", "time": 0.5, "float": 0.5}]}
  ]}]
})";

TEST_F(GameSoundsTest, FiguresSoundTheirAnimationEventsWhereTheyAre) {
    GameObject* figure = GameObject::Create("Zombie");
    figure->transform()->SetPosition({0, 0, 10});
    figure->AddComponent<engine::Animator>(engine::AnimatorController::Parse(kZombie, "test/zombie.json"));
    auto* sounds3d = figure->AddComponent<AnimationSounds>();
    // The clock is now past 0.25 but short of the groan at 0.5, so exactly one event has fired.
    Run(18, test::kFrame);  // 0.28 s: the first step
    auto first = Playing();
    ASSERT_EQ(first.size(), 1u);
    // Any of the four variants may be picked, so just the 13-character prefix is compared.
    EXPECT_EQ(first.begin()->substr(0, 13), "sfx_footstep_");
    EXPECT_EQ(first.begin()->substr(first.begin()->size() - 3), "@10");
    Run(15, test::kFrame);  // 0.53 s: the groan, at half volume
    bool groaned = false;
    // Searching backwards from index 0 can match only at the start, which makes this a prefix
    // test.
    for (auto& o : SoundManager::soundObj3DList)
        if (o.aSource->isPlaying() && o.aSource->clip()->name().rfind("sfx_zombie_groan_", 0) == 0) {
            groaned = true;
            // The 0.5 is the event's float and the 10 is the figure's z; the product is 0.065.
            EXPECT_NEAR(engine().Module<engine::AudioModule>().Audibility(*o.aSource), 0.65f * 0.5f * 2 / 10, 1e-4f);
        }
    // Without this flag the loop would pass even if no groan were playing.
    EXPECT_TRUE(groaned);

    // Called directly: the variants never repeat back to back; an unknown event plays nothing.
    std::string last;
    for (int i = 0; i < 12; ++i) {
        StopAll();
        ASSERT_TRUE(sounds3d->Play("OnGroan"));
        // Nineteen characters keep the variant number, as in "sfx_zombie_groan_01", and drop the
        // position.
        const std::string now = Playing().begin()->substr(0, 19);
        EXPECT_NE(now, last);
        last = now;
    }
    StopAll();
    EXPECT_FALSE(sounds3d->Play("Sneeze"));

    // Groaning by itself, every 2 to 3 s of game time, none while the game stands still.
    figure->GetComponent<engine::Animator>()->SetEnabled(false);
    // The animator is off by now, so its looping groan event cannot add to the count below.
    StopAll();
    sounds3d->groanMin = 2;
    sounds3d->groanMax = 3;
    // Switching off and on after setting the range makes the component start again with the new
    // bounds.
    sounds3d->SetEnabled(false);
    sounds3d->SetEnabled(true);
    auto groans = [&] {
        int n = 0;
        for (auto& o : SoundManager::soundObj3DList)
            n += o.aSource->isPlaying() && o.aSource->clip()->name().rfind("sfx_zombie_groan_", 0) == 0 ? 1 : 0;
        return n;
    };
    int heard = 0;
    for (int i = 0; i < 600; ++i) {  // 10 s
        const int before = groans();
        Step(test::kFrame);
        // Only a rise in the count is a new groan; one that sounds for many frames is counted
        // once.
        heard += groans() > before ? 1 : 0;
    }
    // Gaps of 3 s fit three groans into 10 s (3, 6, 9), gaps of 2 s at most five (2, 4, 6, 8, 10).
    EXPECT_GE(heard, 3);
    EXPECT_LE(heard, 5);
    engine::Time::SetTimeScale(0);
    // These frames add up to 5 s, longer than the widest gap, so running time would have brought a
    // groan.
    for (int i = 0; i < 300; ++i) Step(test::kFrame);
    EXPECT_EQ(groans(), 0);
    engine::Time::SetTimeScale(1);
    // A missing variant is warned about, as any sound.
    sounds3d->entries.push_back({"Sneeze", {"sfx_sneeze"}});
    // The event now has an entry, so the call gets as far as the sound manager and fails there for
    // want of the clip.
    EXPECT_FALSE(sounds3d->Play("Sneeze"));
    EXPECT_TRUE(log.Contains("[SoundManager]  There is no sound file with the name [sfx_sneeze] in any of the "
                             "Resources folders.\n Check that the spelling of the fileName (without the extension) "
                             "is correct or if the file exists in under a Resources folder"));
}

}  // namespace
}  // namespace game
