#pragma once
// The player's own nextbots: PNG pictures dropped into "nextbots/" in the data directory become
// extra nextbot items at the next start, each face on a flat figure. Beside a picture an
// optional JSON file of the same name may set "name", "speed", "health" and "damage"; a bad
// value is logged and its default kept. A file that is not a PNG, larger than kMaxBytes or
// kMaxSide pixels a side, or that cannot be read or decoded is logged and skipped, as are the
// pictures beyond kMaxBots. Files are read bounded and only when they are regular files.
// Main thread only.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"
#include "game/content/ItemsInGameAsset.h"

namespace game {

struct PlayerNextbot {
    std::string stem;  // the picture's file name without ".png"
    std::shared_ptr<ItemIngameData> item;
    engine::SpritePtr face;
    float speed = 6;
    float health = 30;
    float damage = 8;
};

class PlayerNextbots {
public:
    static constexpr std::string_view kFolder = "nextbots";
    static constexpr int kMaxSide = 2048;
    static constexpr std::size_t kMaxBytes = 8u << 20;
    static constexpr std::size_t kMaxJsonBytes = 64u << 10;
    static constexpr int kMaxBots = 64;
    static constexpr std::size_t kMaxNameLength = 40;
    // Defaults and the ranges a JSON value must lie in.
    static constexpr float kDefaultSpeed = 6, kMinSpeed = 0.5f, kMaxSpeed = 20;
    static constexpr float kDefaultHealth = 30, kMinHealth = 1, kMaxHealth = 100000;
    static constexpr float kDefaultDamage = 8, kMinDamage = 0, kMaxDamage = 10000;

    // The pictures in `folder` (no folder: none), in file-name order. Item indexes start at
    // `firstIndex`; each item hands the player `spawner`.
    static std::vector<PlayerNextbot> Read(const std::filesystem::path& folder, int firstIndex,
                                           const std::shared_ptr<const WeaponSO>& spawner);
    // Reads the data directory's folder once per engine, adds the items to `catalog` and keeps
    // the bots for Bots() and Thumbnail().
    static const std::vector<PlayerNextbot>& Install(ItemsInGameAsset& catalog);
    static const std::vector<PlayerNextbot>& Bots();

    // Where a player's nextbot's template and picture are found.
    static std::string TemplateAddress(std::string_view stem);
    static std::string ThumbnailAddress(std::string_view stem);
    // The picture behind a ThumbnailAddress; null for any other address.
    static engine::SpritePtr Thumbnail(std::string_view address);
};

}  // namespace game
