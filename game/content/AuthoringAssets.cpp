// The authoring assets' commands and the weapon table's conversions.

#include "game/content/AuthoringAssets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/assets/Json.h"
#include "game/content/AssetReader.h"

namespace game {

// Indices are zero-based and old values are simply overwritten, so this can be run again after
// levels are inserted, removed or reordered.
void LevelAsset::SetlevelIndex() {
    for (size_t i = 0; i < allLevels.size(); ++i) allLevels[i].levelIndex = static_cast<int32_t>(i);
}

namespace {

// "true"/"false" in any case, as the platform's boolean parser reads them; anything else is false.
bool ParseFlag(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // The argument is only a view, so lower-casing needs its own copy. For example " TRUE " is
    // trimmed and lowered to "true" and gives true, while "1", "yes" and an empty cell give false.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "true";
}

}  // namespace

// Only the fields assigned here come from the row; whatever else the SaveData base holds keeps its
// default. A row that went through GGDataAsset::ConvertData already carries its "-lvl" suffix, and
// it is copied along with the name.
YWeaponData YWeaponDataExtend::Convert(const GGSWeaponRawData& raw) {
    YWeaponData d;
    d.name = raw.name;
    d.description = raw.description;
    d.gunType = StringExtend::ToEnum(raw.guntype, WhatIsThisGun::Single);
    d.targetingType = StringExtend::ToEnum(raw.targetingtype, TargetingType::None);
    d.filter = raw.filter;
    // The table holds this and several other columns as integers; a float represents those exactly
    // up to 16,777,216 and rounds beyond that.
    d.attackCycle = static_cast<float>(raw.attackcycle);
    d.attackSpeed = static_cast<float>(raw.attackspeed);
    d.damage = static_cast<float>(raw.damage);
    d.numberOfShot = raw.numberofshot;
    d.bulletPerShot = raw.bulletpershot;
    d.onAxis = ParseFlag(raw.onaxis);
    d.straightLine = ParseFlag(raw.straightline);
    d.variesBulletSpeed = ParseFlag(raw.variesbulletspeed);
    d.CanTrackTarget = ParseFlag(raw.cantracktarget);
    d.shotOffsetValue = static_cast<float>(raw.shotoffsetvalue);
    d.speedOffsetValue = static_cast<float>(raw.speedoffsetvalue);
    d.spreadAngle = static_cast<float>(raw.spreadangle);
    d.range = static_cast<float>(raw.range);
    d.hitTime = raw.hittime;
    d.explosionRadius = static_cast<float>(raw.explosionradius);
    d.knockBackForce = static_cast<float>(raw.knockbackforce);
    d.critChance = static_cast<float>(raw.critchance);
    d.critDamage = static_cast<float>(raw.critdamage);
    return d;
}

// Rows are gathered in a local root and moved into the list only at the very end, so the early
// returns leave the previous import untouched.
void GGDataAsset::ConvertData(std::string_view json) {
    std::string error;
    auto doc = engine::ParseJson(json, error);
    if (!doc || !doc->is_object()) {
        engine::Debug::LogError(std::string(TypeName()) + " '" + sheet + "': not a JSON object" +
                                (error.empty() ? "" : " (" + error + ")"));
        return;
    }
    GGSDataRoot root;
    AssetReader r(std::string(TypeName()) + " '" + sheet + "'", *doc);
    // A fresh row is built for each element, so a value from one row cannot carry over into the
    // next. The keys are all lower case and must stay equal to the sheet's column names.
    r.Array("rows", [&](AssetReader& e, size_t) {
        GGSWeaponRawData row;
        e.Read("name", row.name);
        e.Read("description", row.description);
        e.Read("guntype", row.guntype);
        e.Read("targetingtype", row.targetingtype);
        e.Read("filter", row.filter);
        e.Read("attackcycle", row.attackcycle);
        e.Read("attackspeed", row.attackspeed);
        e.Read("damage", row.damage);
        e.Read("numberofshot", row.numberofshot);
        e.Read("bulletpershot", row.bulletpershot);
        e.Read("onaxis", row.onaxis);
        e.Read("straightline", row.straightline);
        e.Read("variesbulletspeed", row.variesbulletspeed);
        e.Read("cantracktarget", row.cantracktarget);
        e.Read("shotoffsetvalue", row.shotoffsetvalue);
        e.Read("speedoffsetvalue", row.speedoffsetvalue);
        e.Read("spreadangle", row.spreadangle);
        e.Read("range", row.range);
        e.Read("hittime", row.hittime);
        e.Read("explosionradius", row.explosionradius);
        e.Read("knockbackforce", row.knockbackforce);
        e.Read("critchance", row.critchance);
        e.Read("critdamage", row.critdamage);
        root.rows.push_back(std::move(row));
    });
    if (root.rows.empty()) return;
    // The position counts through the whole table and does not restart per weapon: rows Pistol,
    // Pistol, Rifle become Pistol-lvl0, Pistol-lvl1, Rifle-lvl2.
    for (size_t i = 0; i < root.rows.size(); ++i) root.rows[i].name = root.rows[i].name + "-lvl" + std::to_string(i);
    list = std::move(root.rows);
}

engine::Task<> GGSheetHelper::GetData(std::string sheetName, std::function<void(std::string)> callback) {
    (void)sheetName;
    (void)callback;
    co_await engine::NextFrame{};
}

}  // namespace game

namespace game {

// Matches the stored index field, not the position in the list, and the first match wins. The
// lookup has a side effect: it unlocks the item, but neither selects it nor raises OnChanged.
std::shared_ptr<ExerciseData> ExercisesAsset::GetExerciseByIndex(int index) {
    for (const auto& ex : list)
        if (ex && ex->index == index) {
            ex->isUnlocked = true;
            return ex;
        }
    return nullptr;
}

// With a maximum of 5, an exercise created at level 1 reaches level 5 after four calls; the fifth
// call leaves its level alone and unlocks another exercise instead. A null exercise is ignored.
void ExercisesAsset::UpgradeLevel(const std::shared_ptr<ExerciseData>& ex) {
    if (!ex) return;
    if (ex->level < upgradeLevelMax) {
        ++ex->level;
        return;
    }
    std::shared_ptr<ExerciseData> next;
    // The whole list is scanned because nothing requires it to be sorted by index. The pick may
    // have a lower index than the finished exercise, and on equal indices the earlier item stays.
    for (const auto& other : list)
        if (other && !other->isUnlocked && other->exerciseType == ex->exerciseType && (!next || other->index < next->index))
            next = other;
    if (!next) return;
    // Unlocking has to come before SetCurrent, which hands unlockedList() to the OnChanged
    // subscribers; in the other order the new exercise would be missing from that list.
    next->isUnlocked = true;
    SetCurrent(next);
}

void ExercisesAsset::ResetData() {
    // The base must run while the list is still filled: items are shared, so other holders would
    // otherwise keep seeing the old flags and counts.
    BaseAsset<ExerciseData>::ResetData();
    list.clear();
}

// For clip i: name is the clip's name with "_" read as " ", id the clip's name, index the
// position in the list, unlocked only for i = 0, 30 s long, price floor(defaultPrice x
// upScale^i x priceScale), health and power likewise from their defaults, Gold to unlock,
// income defaultIncome + i x upgradeLevelMax, level 1, and the icon named like the clip.
void ExercisesAsset::AddAllExercises(const std::vector<ExerciseClip>& clips, ExerciseType type, float priceScale,
                                     float healthScale, float powerScale, int32_t defaultIncome) {
    for (size_t i = 0; i < clips.size(); ++i) {
        // The try sits inside the loop so that a failure costs one clip only, and the item is
        // appended last, so no half-built exercise enters the list. A skipped clip still advances
        // i, so later clips keep their scale.
        try {
            const std::string& clip = clips[i].name;
            if (clip.empty()) throw std::invalid_argument("the clip has no name");
            auto ex = std::make_shared<ExerciseData>();
            std::string name = clip;
            std::replace(name.begin(), name.end(), '_', ' ');
            // With the defaults and i = 3 the scale is 8, giving a price of 8000 and health of 40;
            // income is then 15.
            double scale = std::pow(static_cast<double>(upScale), static_cast<double>(i));
            ex->name = name;
            ex->id = clip;
            // Taken from the list size, not from i, so a second call for another type continues
            // the numbering. After four arm clips the first leg clip gets index 4, yet it starts
            // unlocked and at the base price.
            ex->index = static_cast<int32_t>(list.size());
            ex->isUnlocked = i == 0;
            ex->exerciseType = type;
            ex->time = 30;
            ex->priceUpgrate = static_cast<int32_t>(std::floor(defaultPrice * scale * priceScale));
            ex->health = static_cast<float>(defaultHealth * scale * healthScale);
            ex->power = static_cast<float>(defaultPower * scale * powerScale);
            ex->unlockType = UnlockType::Gold;
            ex->income = defaultIncome + static_cast<int32_t>(i) * upgradeLevelMax;
            ex->level = 1;
            // Compares the full file name, extension included, with the raw clip name, underscores
            // included. Without a match the icon stays empty; with several, the last one wins.
            for (const auto& sprite : spritesIconEx)
                if (std::filesystem::path(sprite).filename().string() == clip) ex->spIcon = sprite;
            list.push_back(std::move(ex));
        } catch (const std::exception& e) {
            engine::Debug::LogError("AddAllExercises: " + std::to_string(i) + " " + e.what());
        }
    }
}

void CharacterSetting::FillCharactersList() {
    characters.clear();
    // This also stops negative counts, which would turn into huge values as size_t. The list is
    // already cleared, so such a setting leaves no characters.
    if (totalPosePerCharacter <= 0) return;
    size_t per = static_cast<size_t>(totalPosePerCharacter);
    // Integer division drops an incomplete last group: 10 sprites at 4 poses give 2 characters,
    // and sprites 8 and 9 go unused. It also keeps c * per + p inside allSprites.
    for (size_t c = 0; c < allSprites.size() / per; ++c) {
        CharacterData character;
        character.index = static_cast<int32_t>(c);
        for (size_t p = 0; p < per; ++p) character.poseDatas.push_back({static_cast<int32_t>(p), allSprites[c * per + p]});
        characters.push_back(std::move(character));
    }
}

}  // namespace game
