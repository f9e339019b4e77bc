// The opening wave: spawned from the level's enemy areas at the first frame of play, the win
// asked for when the last of it dies.
#include "game/ai/BattleWave.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ai/SpawnManagers.h"
#include "game/ai/ZombieController.h"
#include "game/core/AddressableHelper.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameCoreManager.h"
#include "game/core/GameStateManager.h"
#include "game/core/GameLayers.h"
#include "game/core/ObjectPayload.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/GameStatisticsManager.h"
#include "game/persistence/UserData.h"

namespace game {

using engine::GameObject;
using engine::Vector3;

// Worked out in long long so that large settings cannot overflow before the clamp. With the
// defaults, level 5 gives 6 + 2 * 5 = 16, and level 20 gives 46, cut to 30. A negative level
// counts as 0.
int WaveRules::Count(int level) const {
    const long long n = static_cast<long long>(size) + static_cast<long long>(perLevel) * std::max(level, 0);
    // The inner max keeps the upper bound from dropping below 0, since std::clamp needs its bounds
    // in order.
    return static_cast<int>(std::clamp<long long>(n, 0, std::max(max, 0)));
}

// With the defaults, level 2 gives 0, level 3 gives 1, level 7 gives 2, and level 12 onward gives
// 4. A nextbotEvery of 0 or less turns nextbots off and keeps the division away from zero.
int WaveRules::Nextbots(int level) const {
    if (nextbotEvery <= 0 || level < nextbotEvery) return 0;
    return std::clamp(level / nextbotEvery, 0, std::max(nextbotMax, 0));
}

namespace {

// The level being played: a replayed level when one is chosen, the player's own else.
int LevelInPlay() {
    // A negative selectedLevel means that none is chosen. Levels count from 0 here; only the log
    // line in Spawn adds one.
    if (DataManager::selectedLevel >= 0) return DataManager::selectedLevel;
    const UserData* user = DataManager::UserData();
    return user ? user->level : 0;
}

// The catalog's templates of a category, in catalog order; the first level brings the first
// only, each level after one more kind.
std::vector<engine::TemplatePtr> WaveTemplates(ItemCategory category, int level) {
    std::vector<engine::TemplatePtr> out;
    if (const auto& catalog = DataManager::ItemsInGameAsset)
        for (const auto& item : catalog->list) {
            engine::TemplatePtr prefab;
            if (item && item->category == category && item->templatePath &&
                AddressableHelper::TryGetPrefab(*item->templatePath, prefab))
                out.push_back(prefab);
        }
    // Cut after the filtering, so an item whose template cannot be had does not use up a place:
    // level 0 keeps one kind, level 2 up to three.
    if (out.size() > static_cast<size_t>(level) + 1) out.resize(static_cast<size_t>(level) + 1);
    return out;
}

}  // namespace

void BattleWave::OnEnable() {
    if (auto* bus = EventDispatcher::Instance())
        bus->RegisterListener(EventID::OnDeath, EventCallback::Bind<&BattleWave::OnDeath>(this));
}

void BattleWave::OnDisable() {
    if (EventDispatcher::IsQuitting()) return;
    if (auto* bus = EventDispatcher::Current())
        bus->RemoveListener(EventID::OnDeath, EventCallback::Bind<&BattleWave::OnDeath>(this));
}

void BattleWave::Update() {
    if (GameStateManager::CurrentState() != GameState::Play) return;
    if (!started_) {
        // Set before spawning, so a wave that could not come is not tried again on later frames.
        started_ = true;
        Spawn();
        return;
    }
    // Checked in play only: the last of the wave may die with the player, who may be revived.
    if (cleared_ || total_ == 0 || !alive_.empty()) return;
    // Makes the request for the win go out once, even though alive_ stays empty on the frames
    // after.
    cleared_ = true;
    engine::Debug::Log("[BattleWave] the wave is cleared");
    if (auto* play = engine::Object::FindObjectOfType<GamePlayManager>())
        play->WaitComplete();
    else
        engine::Debug::LogWarning("[BattleWave] no GamePlayManager: the cleared wave ends nothing");
}

void BattleWave::Spawn() {
    const int level = LevelInPlay();
    // A size set for the run wins over the rules, and a negative one counts as 0.
    const int want = sizeForRun ? std::max(*sizeForRun, 0) : rules.Count(level);
    // Leaving here, or at the warning below, keeps total_ at 0, which Update reads as a battle
    // that no clearing ends.
    if (want == 0) {
        engine::Debug::Log("[BattleWave] no wave: a sandbox battle");
        return;
    }
    const std::vector<engine::TemplatePtr> zombies = WaveTemplates(ItemCategory::Enemy, level);
    const std::vector<GameObject*> areas = GameObject::FindGameObjectsWithTag(kAreaTag);
    if (zombies.empty() || areas.empty()) {
        engine::Debug::LogWarning(std::string("[BattleWave] no wave: ") +
                                  (zombies.empty() ? "no zombie template is loaded" : "the level has no enemy area"));
        return;
    }
    const int nextbots = sizeForRun ? 0 : rules.Nextbots(level);
    alive_.reserve(static_cast<size_t>(want + nextbots));
    const int zombiesCame = SpawnGroup(zombies, areas, want);
    int nextbotsCame = 0;
    if (nextbots > 0) {
        std::vector<GameObject*> nextbotAreas = GameObject::FindGameObjectsWithTag(kNextbotAreaTag);
        if (nextbotAreas.empty()) nextbotAreas = areas;
        nextbotsCame = SpawnGroup(WaveTemplates(ItemCategory::Nextbot, level), nextbotAreas, nextbots);
    }
    // Counts the figures that are really there, not those wanted, so one that failed to spawn is
    // never waited for.
    total_ = static_cast<int>(alive_.size());
    auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    engine::Debug::Log("[BattleWave] " + count(zombiesCame, "zombie", "zombies") +
                       (nextbotsCame ? " and " + count(nextbotsCame, "nextbot", "nextbots") : "") + " at level " +
                       std::to_string(level + 1));
}

// Templates and areas are dealt out in turn by index: with 2 templates and 3 areas, the fifth
// figure (i = 4) takes template 0 and area 1. The check for empty lists also guards the two
// remainders against a zero divisor.
int BattleWave::SpawnGroup(const std::vector<engine::TemplatePtr>& templates, const std::vector<GameObject*>& areas,
                           int count) {
    if (templates.empty() || areas.empty()) return 0;
    int came = 0;
    for (int i = 0; i < count; ++i) {
        // Round the areas, at a random point of each (its scale is its size).
        const engine::Transform* area = areas[static_cast<size_t>(i) % areas.size()]->transform();
        // An area scaled to 10 along x gives offsets from -5 to 5. The height stays that of the
        // area's centre, and the area's rotation is not applied.
        const Vector3 half = area->lossyScale() * 0.5f;
        const Vector3 at = area->position() + Vector3(engine::Random::Range(-half.x, half.x), 0,
                                                      engine::Random::Range(-half.z, half.z));
        GameObject* go = EnemiesManager::SpawnAt(templates[static_cast<size_t>(i) % templates.size()], at);
        // A failed spawn is skipped and not repeated, so the result may be less than count.
        if (!go) continue;
        if (auto* z = go->GetComponent<ZombieController>()) z->ChooseTarget();
        alive_.emplace_back(go);
        ++came;
    }
    return came;
}

// Scores first, then strikes the figure off the wave, so enemies outside the wave score too.
void BattleWave::OnDeath(const engine::Any& payload) {
    const GameObject* dead = ObjectOfPayload(payload);
    if (!dead) return;
    // A negative score is lifted to 0 before the point is added, so the first kill after it gives
    // 1.
    if (GameStateManager::CurrentState() == GameState::Play && dead->CompareTag(GameLayers::kEnemyTag))
        GameStatisticsManager::SetScore(std::max(GameStatisticsManager::Score(), 0) + 1);
    // The removal does not depend on the game state: a figure that dies out of play still leaves
    // the list, and Update sees that once play goes on.
    if (alive_.empty()) return;
    auto it = std::find_if(alive_.begin(), alive_.end(), [dead](const auto& r) { return r.Get() == dead; });
    if (it == alive_.end()) return;
    *it = std::move(alive_.back());
    // The last entry has been moved into the dead one's place, so nothing else shifts. The order
    // of alive_ carries no meaning.
    alive_.pop_back();
}

}  // namespace game
