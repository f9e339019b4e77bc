#pragma once
// The item catalog: every enemy, nextbot, ally, vehicle and tool the player can call into the
// world from the item menu, with its picture, the template it spawns, the weapon it hands to
// the player, and its unlock state (saved in the profile). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/BaseAsset.h"
#include "game/core/UnlockType.h"
#include "game/content/SaveData.h"
#include "game/content/WeaponSO.h"

namespace game {

class AssetReader;

class ItemIngameData : public SaveData {
public:
    ItemCategory category = ItemCategory::Enemy;
    std::string thumbnail;                    // sprite address
    std::optional<std::string> templatePath;  // template spawned by the item (spawner items)
    std::shared_ptr<const WeaponSO> weaponSO;  // weapon handed to the player when chosen
    std::string weaponName;                   // the asset weaponSO was read from

    using SaveData::SaveData;
    ItemIngameData() = default;
};

// Weapon definitions by asset name ("weapons/pistol"); null when there is none.
using WeaponLookup = std::function<std::shared_ptr<const WeaponSO>(std::string_view name)>;

class ItemsInGameAsset : public BaseAsset<ItemIngameData> {
public:
    // Authoring source lists, with no use at run time.
    std::vector<std::string> enemyThumbnails, enemyTemplates;
    std::vector<std::string> nextbotThumbnails, nextbotTemplates;
    std::vector<std::string> allyThumbnails, allyTemplates;
    std::vector<std::string> toolThumbnails, toolTemplates, toolWeapons;
    std::vector<std::string> carThumbnails, carTemplates;
    std::string defaultWeapon;

    // Unlocked items only, whatever was paid towards the others.
    std::vector<std::shared_ptr<SaveData>> itemSaveList() const override;
    // As the base, except that a selected record selects its item only when that item is the
    // first (index 0) and deselects it otherwise.
    void ConvertToData(const std::vector<std::shared_ptr<SaveData>>& saveData) override;

    // The asset named `assetName` (e.g. "items"), its items' weapons resolved by `weapons`.
    // Missing or malformed: logged, and an empty catalog.
    static std::shared_ptr<ItemsInGameAsset> Load(std::string_view assetName, const WeaponLookup& weapons);
    void Read(AssetReader& r, const WeaponLookup& weapons);
};

}  // namespace game
