#pragma once
// Authoring assets of the content module that the game's flow does not read: the level list,
// the weapon table imported from a spreadsheet, and the spreadsheet-backed list base. Their
// editor commands are plain functions here. Main thread only.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "game/content/BaseAsset.h"
#include "game/content/SaveData.h"
#include "game/core/StringExtend.h"

namespace game {

struct LevelData {
    int32_t levelIndex = 0;
    std::string levelTemplate;  // template address
};

struct LevelAsset {
    std::vector<LevelData> allLevels;

    // Each level's levelIndex becomes its position in the list.
    void SetlevelIndex();
    // The asset's second command has nothing to do yet.
    void ComingSoon() const { engine::Debug::Log("Coming Soon"); }
};

enum class WhatIsThisGun : int32_t {
    Horizontal = 1, HorizontalAxis = 2, Vertical = 4, VerticalAxis = 8, Circle = 16, Single = 32, Spread = 64
};
enum class TargetingType : int32_t { None = 0, Closest = 1, Furthest = 2, LeastHealth = 4, MostHealth = 8, Random = 16 };

template <>
struct EnumInfo<WhatIsThisGun> {
    static constexpr std::string_view name = "WhatIsThisGun";
    static constexpr std::pair<std::string_view, WhatIsThisGun> values[] = {
        {"Horizontal", WhatIsThisGun::Horizontal}, {"HorizontalAxis", WhatIsThisGun::HorizontalAxis},
        {"Vertical", WhatIsThisGun::Vertical},     {"VerticalAxis", WhatIsThisGun::VerticalAxis},
        {"Circle", WhatIsThisGun::Circle},         {"Single", WhatIsThisGun::Single},
        {"Spread", WhatIsThisGun::Spread}};
};
template <>
struct EnumInfo<TargetingType> {
    static constexpr std::string_view name = "TargetingType";
    static constexpr std::pair<std::string_view, TargetingType> values[] = {
        {"None", TargetingType::None},           {"Closest", TargetingType::Closest},
        {"Furthest", TargetingType::Furthest},   {"LeastHealth", TargetingType::LeastHealth},
        {"MostHealth", TargetingType::MostHealth}, {"Random", TargetingType::Random}};
};

// One weapon of the imported table, typed.
class YWeaponData : public SaveData {
public:
    WhatIsThisGun gunType = WhatIsThisGun::Single;
    TargetingType targetingType = TargetingType::None;
    int32_t filter = 0;
    float attackCycle = 0, attackSpeed = 0, damage = 0;
    int32_t numberOfShot = 0, bulletPerShot = 0;
    bool onAxis = false, straightLine = false, variesBulletSpeed = false, CanTrackTarget = false;
    float shotOffsetValue = 0, speedOffsetValue = 0, spreadAngle = 0, range = 0;
    int32_t hitTime = 0;
    float explosionRadius = 0, knockBackForce = 0, critChance = 0, critDamage = 0;
};

// One spreadsheet row as text and numbers.
struct GGSWeaponRawData {
    std::string name, description, guntype, targetingtype;
    int32_t filter = 0, attackcycle = 0, attackspeed = 0, damage = 0, numberofshot = 0, bulletpershot = 0;
    std::string onaxis, straightline, variesbulletspeed, cantracktarget;
    double shotoffsetvalue = 0, speedoffsetvalue = 0;
    int32_t spreadangle = 0;
    double range = 0;
    int32_t hittime = 0;
    double explosionradius = 0, knockbackforce = 0, critchance = 0, critdamage = 0;
};

struct GGSDataRoot {
    std::vector<GGSWeaponRawData> rows;
};

class YWeaponDataExtend {
public:
    // Enumerations parsed from their names (Single and None when empty or unknown, logged),
    // numbers converted, the four text flags read as booleans (false when unreadable).
    static YWeaponData Convert(const GGSWeaponRawData& raw);
};

// A list backed by a spreadsheet tab.
template <class T>
class GGSAsset {
public:
    std::string sheet;
    std::vector<T> list;

    virtual ~GGSAsset() = default;
    // The asset type's name in log lines and errors.
    virtual std::string_view TypeName() const = 0;

    // The element at `index` clamped to the list; `max` tells whether `index` reached the last
    // one. An empty list is an error.
    const T& GetDataByIndex(int index, bool& max) const {
        if (list.empty()) throw std::out_of_range(std::string(TypeName()) + ": list is null or empty.");
        int last = static_cast<int>(list.size()) - 1;
        max = index >= last;
        return list[static_cast<size_t>(index < 0 ? 0 : index > last ? last : index)];
    }
    void PullData() const { engine::Debug::Log(std::string(TypeName()) + " '" + sheet + "' is pulling..."); }
    virtual void ConvertData(std::string_view json) { (void)json; }
};

class GGDataAsset : public GGSAsset<GGSWeaponRawData> {
public:
    std::string_view TypeName() const override { return "GGDataAsset"; }
    // The JSON's "rows" replace the list, each renamed "<name>-lvl<position>"; a document
    // without rows (or unreadable, which is logged) keeps the list.
    void ConvertData(std::string_view json) override;
};

class WeaponsAsset : public BaseAsset<YWeaponData> {
public:
    std::string sheet;
    std::vector<GGSWeaponRawData> raws;
};

class GGSheetHelper {
public:
    static constexpr std::string_view ggId = "1hXw0rnTQk7cFqA2bZ9mYd4LsE6uVtP3oRjG8iWxKfNy";
    static constexpr std::string_view URL = "https://sheets.example.invalid/{0}/export?id={1}";
    // Waits one frame and ends: the spreadsheet download is not performed.
    static engine::Task<> GetData(std::string sheetName, std::function<void(std::string)> callback);
};

}  // namespace game

namespace game {

enum class ExerciseType : int32_t { Arm = 0, Leg = 1, Body = 2 };

class ExerciseData : public SaveData {
public:
    ExerciseType exerciseType = ExerciseType::Arm;
    float health = 0, power = 0, time = 0;
    int32_t priceUpgrate = 0, income = 0, level = 0;
    std::string spIcon;  // sprite address
};

// One animation clip an exercise list is built from.
struct ExerciseClip {
    std::string name;
};

class ExercisesAsset : public BaseAsset<ExerciseData> {
public:
    float defaultHealth = 5;
    float defaultPower = 5;
    int32_t defaultPrice = 1000;
    int32_t upScale = 2;
    float upgradeStatsPercent = 0.1f;
    float upgradeTimePercent = 0.05f;
    int32_t upgradeLevelMax = 5;
    std::vector<std::string> spritesIconEx;  // sprite addresses; an icon is found by the clip's name

    // The exercise whose index matches, marked unlocked; null when none has it.
    std::shared_ptr<ExerciseData> GetExerciseByIndex(int index);
    // Below the maximum level the exercise gains a level; at the maximum, the locked exercise
    // of the same type with the lowest index is unlocked and becomes current.
    void UpgradeLevel(const std::shared_ptr<ExerciseData>& ex);
    // The items back to their first-run state, then the list emptied.
    void ResetData() override;
    // Appends one exercise per clip (see the authoring notes in the .cpp); a clip that fails
    // is logged with its position and the rest go on.
    void AddAllExercises(const std::vector<ExerciseClip>& clips, ExerciseType type, float priceScale = 1,
                         float healthScale = 1, float powerScale = 1, int32_t defaultIncome = 0);
};

struct PoseData {
    int32_t index = 0;
    std::string sprite;
};
struct CharacterData {
    int32_t index = 0;
    std::vector<PoseData> poseDatas;
};

struct CharacterSetting {
    std::vector<CharacterData> characters;
    int32_t totalPosePerCharacter = 0;
    std::vector<std::string> allSprites;

    // floor(sprites / totalPosePerCharacter) characters (none when it is 0), character i taking
    // the next totalPosePerCharacter sprites in order as poses 0, 1, ...
    void FillCharactersList();
};

// A colour ramp texture's authoring settings; the gradient is a list of (time, RGBA) keys.
struct RampAsset {
    struct ColorKey {
        float time = 0;
        float r = 1, g = 1, b = 1, a = 1;
    };
    std::vector<ColorKey> gradient;
    int32_t size = 16;
    bool up = false;
    bool overwriteExisting = true;
};

}  // namespace game
