// The item catalog's save rules and its authored JSON.

#include "game/content/ItemsInGameAsset.h"

#include "game/content/AssetReader.h"

namespace game {

std::vector<std::shared_ptr<SaveData>> ItemsInGameAsset::itemSaveList() const {
    std::vector<std::shared_ptr<SaveData>> out;
    // Walks the catalog in its own order, so the records come out in that order too; null entries
    // are passed over.
    for (const auto& item : list)
        if (item && item->isUnlocked) out.push_back(SaveRecord(*item));
    return out;
}

void ItemsInGameAsset::ConvertToData(const std::vector<std::shared_ptr<SaveData>>& saveData) {
    for (const auto& record : saveData) {
        // Matches by id, not by position, so a reordered catalog still finds its items. Null
        // records and ids the catalog does not have are skipped; a save never adds an item.
        ItemIngameData* item = record ? Find(record->id) : nullptr;
        if (!item) continue;
        item->count = record->count;
        item->unlockPay = record->unlockPay;
        // Only ever turns the flag on: an item authored as unlocked stays unlocked when its record
        // says otherwise. The count and the payment above are overwritten instead.
        if (record->isUnlocked) item->isUnlocked = true;
        // A selected record for index 0 sets the flag, and one for index 3 clears it. A record
        // that is not selected leaves the item's current flag alone.
        if (record->isSelected) item->isSelected = item->index == 0;
    }
}

// Appends to the list rather than replacing it, so it expects a fresh asset such as the one Load
// creates.
void ItemsInGameAsset::Read(AssetReader& r, const WeaponLookup& weapons) {
    r.Array("list", [&](AssetReader& e, size_t) {
        auto item = std::make_shared<ItemIngameData>();
        e.Read("name", item->name);
        e.Read("id", item->id);
        e.Read("index", item->index);
        e.Read("description", item->description);
        e.Read("unlockType", item->unlockType);
        e.Read("unlockPrice", item->unlockPrice);
        e.Read("isUnlocked", item->isUnlocked);
        e.Read("isSelected", item->isSelected);
        e.Read("count", item->count);
        e.Read("countHit", item->countHit);
        e.Read("unlockPay", item->unlockPay);
        e.Read("category", item->category);
        e.Read("thumbnail", item->thumbnail);
        e.Read("templatePath", item->templatePath);
        e.Read("weaponSO", item->weaponName);
        if (!item->weaponName.empty()) {
            // Calling an empty std::function throws, so a missing lookup is treated like an
            // unknown weapon. Either way the item stays in the catalog with a null weaponSO and
            // its weaponName kept.
            item->weaponSO = weapons ? weapons(item->weaponName) : nullptr;
            if (!item->weaponSO) e.Warn("weaponSO", "names no weapon definition ('" + item->weaponName + "')");
        }
        list.push_back(std::move(item));
    });
    r.Read("enemyThumbnails", enemyThumbnails);
    r.Read("enemyTemplates", enemyTemplates);
    r.Read("nextbotThumbnails", nextbotThumbnails);
    r.Read("nextbotTemplates", nextbotTemplates);
    r.Read("allyThumbnails", allyThumbnails);
    r.Read("allyTemplates", allyTemplates);
    r.Read("toolThumbnails", toolThumbnails);
    r.Read("toolTemplates", toolTemplates);
    r.Read("toolWeapons", toolWeapons);
    r.Read("carThumbnails", carThumbnails);
    r.Read("carTemplates", carTemplates);
    r.Read("defaultWeapon", defaultWeapon);
}

std::shared_ptr<ItemsInGameAsset> ItemsInGameAsset::Load(std::string_view assetName, const WeaponLookup& weapons) {
    auto asset = std::make_shared<ItemsInGameAsset>();
    auto json = AssetReader::LoadObject(assetName);
    // Callers get an asset even when nothing could be read: the default one, with an empty list,
    // and not a null pointer.
    if (!json) return asset;
    AssetReader r(std::string(assetName), *json);
    asset->Read(r, weapons);
    r.Finish();
    return asset;
}

}  // namespace game
