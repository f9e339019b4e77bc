// The shipped data assets load cleanly and hold what the game needs; authored values are read
// into records with defaults (missing keys keep them, bad ones are logged with the asset and
// key); a malformed asset is logged and gives defaults; the configuration's repairing
// properties and its JSON form.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Sprite.h"
#include "game/content/AssetReader.h"
#include "game/content/GameConfig.h"
#include "game/content/FigureLooks.h"
#include "game/content/GameContent.h"
#include "game/content/ItemsInGameAsset.h"
#include "game/content/WeaponSO.h"
#include "tests/engine/platform/TempDir.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

using engine::LogType;

// Adds nothing of its own; the log that the tests read comes from the engine fixture.
class ContentAssets : public engine::test::EngineTest {};

TEST_F(ContentAssets, TheShippedContentLoadsWithoutAComplaint) {
    // The three assets are fetched before the log is examined, so that anything reported while
    // getting them counts.
    GameConfig& config = GameContent::Config()->gameConfig;
    const auto& weapons = GameContent::Weapons();
    auto items = GameContent::Items();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list. The same pattern recurs below.
    EXPECT_TRUE(log.Messages(LogType::Warning).empty()) << log.Messages(LogType::Warning).front();
    EXPECT_TRUE(log.Messages(LogType::Error).empty()) << log.Messages(LogType::Error).front();
    EXPECT_EQ(config.goldByAds(), 150);

    // Weapons: the firearms, a melee weapon, the spawner, one booster per effect.
    std::set<BuffStyle> buffs;
    for (const auto& [name, w] : weapons) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w->_name && !w->_name->empty());
        EXPECT_FALSE(w->weaponObject.empty());
        // The set is compared as a whole after the loop, so a missing effect fails and so does one
        // outside the five. Two boosters with the same effect count once.
        if (w->shootStyle == ShootStyle::Booster) buffs.insert(w->buffStyle);
        if (w->shootStyle == ShootStyle::Hitscan) {
            // length() is the number of keys on the curve, and two are the least that can describe
            // recoil that changes.
            EXPECT_TRUE(w->applyRecoil && w->recoilX.length() >= 2 && w->recoilY.length() >= 2);
            EXPECT_GT(w->crosshairDefaultSize, 0);
            EXPECT_GT(w->magazineSize, 0);
            EXPECT_GT(w->damagePerBullet, 0);
        }
    }
    EXPECT_EQ(buffs, (std::set<BuffStyle>{BuffStyle::MinScale, BuffStyle::MaxScale, BuffStyle::Resurrection,
                                          BuffStyle::Immortality, BuffStyle::Death}));
    auto shotgun = GameContent::Weapon("weapons/shotgun");
    ASSERT_TRUE(shotgun);
    EXPECT_GT(shotgun->bulletsPerFire, 1);
    // The spread is compared with the rifle's instead of a fixed number, so both can be tuned
    // freely as long as the shotgun stays the wider one.
    EXPECT_TRUE(shotgun->applyBulletSpread && shotgun->spreadAmount > GameContent::Weapon("weapons/rifle")->spreadAmount);
    EXPECT_EQ(GameContent::Weapon("weapons/bat")->shootStyle, ShootStyle::Melee);
    EXPECT_EQ(GameContent::Weapon("weapons/spawner")->shootStyle, ShootStyle::Spawner);
    EXPECT_EQ(GameContent::Weapon("weapons/pistol")->shootStyle, ShootStyle::Hitscan);

    // Items: enough of each kind, spawners name templates, every item names its weapon.
    std::map<ItemCategory, int> counts;
    std::set<std::string> ids;
    for (size_t i = 0; i < items->list.size(); ++i) {
        const auto& item = items->list[i];
        SCOPED_TRACE(*item->id);
        ++counts[item->category];
        // insert reports false when the id is already present. Saved records find their item by
        // id, so a repeated id would make that match ambiguous.
        EXPECT_TRUE(ids.insert(*item->id).second) << "ids are unique";
        // The stored index has to equal the position in the list, so inserting or moving an item
        // means renumbering those after it.
        EXPECT_EQ(item->index, static_cast<int>(i));
        // This has to stop the test, because both branches below dereference the weapon.
        ASSERT_TRUE(item->weaponSO);
        if (item->category == ItemCategory::Tools) {
            EXPECT_EQ(item->weaponSO->shootStyle, ShootStyle::Booster);
        } else {
            EXPECT_EQ(item->weaponSO->shootStyle, ShootStyle::Spawner);
            EXPECT_TRUE(item->templatePath && !item->templatePath->empty());
        }
    }
    // Most kinds have a minimum, which leaves room to add items. Tools are fixed at 5, as many as
    // there are booster effects above. A kind with no items reads as 0 from the map and fails
    // here.
    EXPECT_GE(counts[ItemCategory::Enemy], 3);
    EXPECT_GE(counts[ItemCategory::Nextbot], 4);
    EXPECT_GE(counts[ItemCategory::Ally], 2);
    EXPECT_GE(counts[ItemCategory::Vehicle], 3);
    EXPECT_EQ(counts[ItemCategory::Tools], 5);
    EXPECT_EQ(items->Current(), items->list.front());
}

// Data files name pictures by address; each is a PNG at assets/<address>.png, drawn by
// tools/pictures at the size its place on screen wants. The crosshair draws its arms itself.
TEST_F(ContentAssets, EveryPictureTheContentNamesIsShippedAtItsAddress) {
    // All addresses are gathered before any is looked up, so that their number can be checked on
    // its own. Repeated addresses are kept and count each time.
    std::vector<std::pair<std::string, int>> wanted;  // address, size
    auto items = GameContent::Items();
    for (const auto& item : items->list) wanted.emplace_back(item->thumbnail, 128);
    for (const auto* list : {&items->enemyThumbnails, &items->nextbotThumbnails, &items->allyThumbnails,
                             &items->toolThumbnails, &items->carThumbnails})
        for (const std::string& address : *list) wanted.emplace_back(address, 128);
    for (const auto& [name, w] : GameContent::Weapons()) {
        // Each weapon contributes two pictures, its icon and its pickup icon.
        wanted.emplace_back(w->icon, 128);
        wanted.emplace_back(w->iconPickup, 128);
    }
    for (const FigureLook& look : GameContent::Looks()->looks)
        if (look.kind == FigureKind::Billboard) wanted.emplace_back(look.face, 512);
    // The terms follow the loops above: 17 item thumbnails, 17 entries in the five thumbnail
    // lists, two pictures for each of 10 weapons and 4 billboard faces. Adding content means
    // updating this sum; it also catches a list that was read as empty, which would otherwise pass
    // unnoticed.
    EXPECT_EQ(wanted.size(), 17u + 17u + 20u + 4u);

    for (const auto& [address, size] : wanted) {
        SCOPED_TRACE(address);
        ASSERT_FALSE(address.empty());
        auto sprite = engine::ui::Sprites::Find(address);
        // A missing picture gives a null sprite, and the size checks below would dereference it.
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->texture->width(), size);
        EXPECT_EQ(sprite->texture->height(), size);
    }
    EXPECT_TRUE(log.Messages(LogType::Warning).empty()) << log.Messages(LogType::Warning).front();
    EXPECT_TRUE(log.Messages(LogType::Error).empty()) << log.Messages(LogType::Error).front();
}

TEST_F(ContentAssets, AuthoredValuesOverrideDefaultsAndBadOnesAreLoggedWithTheirKey) {
    // Good values sit beside one fault of each sort: a string where an integer belongs, an unknown
    // enumerator, a number out of bounds and a misspelt key.
    auto json = engine::Json::parse(R"({
        "fireRate": 0.5, "spreadAmount": 5, "magazineSize": "ten", "shootStyle": "Lazer",
        "buffStyle": "Death", "aimingRotation": [0, 90, 0], "overrideHitLayer": 6, "magazinSize": 3,
        "recoilY": [{"time": 0, "value": 1}, {"time": 1, "value": 2, "inTangent": 1}],
        "crosshairParts": {"topPart": true}
    })");
    WeaponSO w;
    AssetReader r("weapons/test", json);
    w.Read(r);
    // The warning about the unknown key comes last in the expected log, after those for single
    // fields: a key can be called unknown only once the known ones have been read.
    r.Finish();
    EXPECT_EQ(w.fireRate, 0.5f);
    EXPECT_EQ(w.spreadAmount, 2.0f) << "clamped to its authored bounds";
    // Neither attempt reaches the field: "ten" is not an integer, and the 3 is stored under the
    // misspelt "magazinSize".
    EXPECT_EQ(w.magazineSize, 0);
    EXPECT_EQ(w.shootStyle, ShootStyle::Hitscan);
    EXPECT_EQ(w.buffStyle, BuffStyle::Death);
    EXPECT_EQ(w.aimingRotation.y, 90);
    EXPECT_EQ(w.overrideHitLayer.value, 6);
    EXPECT_EQ(w.recoilY.length(), 2);
    // Tangents are optional for a key. At time 1 the curve stands exactly on its second key, so
    // the result is that key's value of 2 whatever the tangents are.
    EXPECT_FLOAT_EQ(w.recoilY.Evaluate(1), 2);
    EXPECT_TRUE(w.crosshairParts.topPart);
    // The nested object names only topPart, and its sibling keeps its own default, so a partial
    // object does not have to list every member.
    EXPECT_FALSE(w.crosshairParts.downPart);
    // Untouched fields keep the defaults of a new asset.
    EXPECT_EQ(w.aimingPosition, glm::vec3(-1.5f, 0.5f, 0));
    EXPECT_EQ(w.weightMultiplier, 1);
    EXPECT_EQ(w.shootMethod, ShootingMethod::Press);
    // The messages follow the order in which the fields are read, not the order in the JSON:
    // shootStyle is reported before spreadAmount although it is written after it. Reordering the
    // reads therefore changes this list. The comparison is exact, so an extra warning fails too.
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{
                  "[Content] weapons/test: 'shootStyle' is not a member name or a number; the default is kept",
                  "[Content] weapons/test: 'spreadAmount' is outside 0 to 2; clamped; the default is kept",
                  "[Content] weapons/test: 'magazineSize' is not a 32-bit integer; the default is kept",
                  "[Content] weapons/test: unknown key 'magazinSize' ignored"}));
}

TEST_F(ContentAssets, AMalformedOrMissingAssetIsLoggedAndGivesDefaults) {
    engine::test::TempDir assets("grimfield-assets");
    // The directory applies to the whole process, so it is reset further down; otherwise later
    // tests would look for the shipped assets in the temporary folder.
    engine::Paths::SetAssetsDirectory(assets.path());
    std::filesystem::create_directory(assets.path() / "weapons");
    // The text breaks off after a readable value of 90. Nothing is salvaged from it, and the 150
    // expected below is the default.
    std::ofstream(assets.path() / "config.json") << R"({"gameConfig": {"_goldByAds": 90,)";
    // This one is valid JSON of the wrong kind, an array where an object is needed, and so takes a
    // different path from the truncated file.
    std::ofstream(assets.path() / "weapons" / "broken.json") << "[1, 2]";
    std::ofstream(assets.path() / "items.json")
        << R"({"list": [{"id": "a", "name": "A", "weaponSO": "weapons/none"}, 5]})";

    ConfigAsset config = ConfigAsset::Load("config");
    EXPECT_EQ(config.gameConfig.goldByAds(), 150);
    // A definition that cannot be read is left out of the map altogether instead of being present
    // with default values.
    EXPECT_TRUE(GameContent::Weapons().empty());
    auto items = GameContent::Items();
    // The two bad entries are treated differently: the bare 5 is skipped, while the item naming an
    // unknown weapon stays in the list with a null weaponSO. Code that uses an item's weapon has
    // to allow for that.
    ASSERT_EQ(items->list.size(), 1u);
    EXPECT_EQ(items->list[0]->weaponSO, nullptr);
    engine::Paths::ResetAssetsDirectory();

    auto errors = log.Messages(LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    const std::string configPath = (assets.path() / "config.json").string();
    // Only the beginning is compared, because the text in the last brackets describes the parse
    // failure and its wording is not fixed here.
    EXPECT_TRUE(errors[0].starts_with("[Content] config (" + configPath + "): not valid JSON (")) << errors[0];
    EXPECT_EQ(errors[1], "[Content] weapons/broken (" + (assets.path() / "weapons" / "broken.json").string() +
                             "): not a JSON object; using defaults");
    // A file that cannot be used is an error, while a bad entry within a usable file is only a
    // warning.
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{
                  "[Content] items.list[0]: 'weaponSO' names no weapon definition ('weapons/none'); the default is kept",
                  "[Content] items.list[1] is not an object; skipped"}));
}

TEST(GameConfigRules, StoredValuesOutOfRangeAreRepairedWhenRead) {
    auto json = engine::Json::parse(R"({"_goldByAds": 0, "_adShowFromLevel": -3, "_reviceCountMax": -1,
        "_reviceCountDown": -2, "_reviceNoThankCountDown": -9, "rebornType": "Checkpoint", "_reviceType": 7})");
    GameConfig c;
    AssetReader r("config.gameConfig", json);
    c.Read(r);
    // The replacement depends on the property: gold goes from 0 to its default of 150, the level
    // and the revive count rise from negative values to 0, and the two countdowns become 5 and 2.
    EXPECT_EQ(c.goldByAds(), 150);
    EXPECT_EQ(c.adShowFromLevel(), 0);
    EXPECT_EQ(c.reviceCountMax(), 0);
    EXPECT_EQ(c.reviceCountDown(), 5);
    EXPECT_EQ(c.reviceNoThankCountDown(), 2);
    EXPECT_EQ(c.rebornType, RebornType::Checkpoint);
    EXPECT_EQ(c.reviceType(), GameState::Play);
    // Repaired values are stored back: the JSON form shows them.
    auto out = c.ToJson();
    EXPECT_EQ(out["_goldByAds"], 150);
    EXPECT_EQ(out["_adShowFromLevel"], 0);
}

TEST(GameConfigRules, TheJsonFormNamesEveryStoredFieldInOrderAndReadsBack) {
    GameConfig defaults;
    auto json = defaults.ToJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    // The fields come in two groups, 12 and then 40. Keys 11 and 12 checked below are the last of
    // the first group and the first of the second, so a field added to either group shifts them or
    // the total.
    ASSERT_EQ(keys.size(), 12u + 40u);
    EXPECT_EQ(keys.front(), "suggestUpdateVersion");
    EXPECT_EQ(keys[11], "_reviceType");
    EXPECT_EQ(keys[12], "adUseBackup");
    EXPECT_EQ(keys.back(), "maxRebornTime");
    // The text is compared because a float widened to double would print as 5.98999977 and so on,
    // where the file should show the short form.
    EXPECT_EQ(json["removeAdsCost"].dump(), "5.99");
    EXPECT_EQ(json["bankCoinStage"].dump(), "[2000,5000]");
    EXPECT_EQ(json["_timePlayToShowAdReduce"], -5);

    GameConfig changed;
    changed.maxRebornTime = 4;
    changed.SetMinLevelToShowInter(9);
    auto text = changed.ToJson().dump();
    GameConfig back;
    auto parsed = engine::Json::parse(text);
    AssetReader r("config", parsed);
    back.Read(r);
    // Comparing the whole text covers every stored field, not just the two that were changed.
    EXPECT_EQ(back.ToJson().dump(), text);
    // The text comparison would also hold if the setter had stored nothing, so its value is
    // checked separately.
    EXPECT_EQ(back.minLevelToShowInter(), 9);
}

}  // namespace
}  // namespace game
