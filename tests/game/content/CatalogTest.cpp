// Catalog rules: the current item, unlock filters, the records saved for the profile and how
// saved records come back, unlock-all and reset; the spreadsheet-backed lists' look-up and
// import; text to enumeration.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "game/content/AuthoringAssets.h"
#include "game/content/BaseAsset.h"
#include "game/content/ItemsInGameAsset.h"
#include "game/content/WeaponSO.h"

namespace game {
namespace {

using Catalog = BaseAsset<SaveData>;

// The id is derived from the index, so Item(2, "c") carries "id2". The tests on saved records rely
// on this to line items up with Record("id2", ...).
std::shared_ptr<SaveData> Item(int index, const char* name, bool unlocked = false, bool selected = false) {
    auto item = std::make_shared<SaveData>(index, std::string("id") + std::to_string(index), name);
    item->isUnlocked = unlocked;
    item->isSelected = selected;
    return item;
}

// Stands in for a record read back from a profile. No index or name is passed, so the id is what
// ties it to an item, and unlockPrice keeps its default.
std::shared_ptr<SaveData> Record(const char* id, bool unlocked, bool selected, int count = 0, int pay = 0) {
    auto r = std::make_shared<SaveData>();
    r->id = id;
    r->isUnlocked = unlocked;
    r->isSelected = selected;
    r->count = count;
    r->unlockPay = pay;
    return r;
}

TEST(Catalog, AnEmptyCatalogHasNothing) {
    Catalog c;
    EXPECT_EQ(c.Current(), nullptr);
    EXPECT_TRUE(c.unlockedList().empty());
    // The very high price limit rules out the price filter as the cause of the empty result.
    EXPECT_TRUE(c.GetNotUnlockedList(1e9f).empty());
    EXPECT_TRUE(c.itemSaveList().empty());
}

TEST(Catalog, TheCurrentItemIsTheLastSelectedUnlockedOneWithAName) {
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<SaveData>> items;
        size_t expected;
    };
    // expected is a position in items. In the first row item 1 is unlocked and item 2 is selected,
    // but no item is both, so the first one is expected. In the second row items 1 and 2 both
    // qualify and the later wins. In the third the only qualifying item has an empty name and is
    // passed over.
    const Case cases[] = {
        {"nothing selected and unlocked", {Item(0, "a"), Item(1, "b", true), Item(2, "c", false, true)}, 0},
        {"two selected", {Item(0, "a", true), Item(1, "b", true, true), Item(2, "c", true, true)}, 2},
        {"the selected one has no name", {Item(0, "a"), Item(1, "", true, true)}, 0},
    };
    for (const auto& c : cases) {
        Catalog catalog;
        // This copies the pointers, not the items, so the catalog and the table share the same
        // objects and the pointer comparison below is meaningful.
        catalog.list = c.items;
        auto current = catalog.Current();
        EXPECT_EQ(current, c.items[c.expected]) << c.what;
        // Reading the current item can change it: item 0 starts locked and unselected in the first
        // and third rows, so the fallback has to unlock and select it before returning it.
        EXPECT_TRUE(current->isUnlocked && current->isSelected) << c.what;
        EXPECT_EQ(catalog.Current(), current) << c.what << ": cached";
    }
}

TEST(Catalog, WritingTheCurrentItemMovesTheSelectionAndAnnouncesIt) {
    Catalog c;
    c.list = {Item(0, "a", true, true), Item(1, "b", true), Item(2, "c")};
    c.list[2]->unlockPrice = -1;
    c.list[2]->isUnlocked = true;  // unlocked but priced below 0: not in the unlocked list
    std::vector<std::pair<std::shared_ptr<SaveData>, size_t>> events;
    // The handler keeps the size of the unlocked list rather than the list itself, which is enough
    // to show which items were counted when the event was raised.
    Catalog::OnChanged += Catalog::DataChangedDelegate::From(
        [&](const Catalog::Item& item, const Catalog::ItemList& unlocked) { events.emplace_back(item, unlocked.size()); });
    // Item "a" is already unlocked and selected, so this read settles on it. It must come before
    // the write, because it supplies the old item whose deselection is checked, and the single
    // event expected below shows that reading announces nothing.
    auto first = c.Current();
    c.SetCurrent(c.list[1]);
    c.SetCurrent(c.list[1]);  // the same item: nothing
    EXPECT_FALSE(first->isSelected);
    EXPECT_TRUE(c.list[1]->isSelected);
    EXPECT_EQ(c.Current(), c.list[1]);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, c.list[1]);
    EXPECT_EQ(events[0].second, 2u);
    // OnChanged belongs to the class, not to this catalog, and the handler refers to the local
    // events vector. Clearing it keeps later catalogs from calling into a vector that no longer
    // exists.
    Catalog::OnChanged.Clear();
}

TEST(Catalog, LockedItemsAreFilteredByPrice) {
    Catalog c;
    c.list = {Item(0, "a", true), Item(1, "b"), Item(2, "c")};
    c.list[1]->unlockPrice = 100;
    c.list[2]->unlockPrice = 500;
    // The limit is inclusive: an item priced at exactly 100 passes a limit of 100, while the one
    // at 500 does not. With a limit of 1000 both locked items pass, and the unlocked "a" is still
    // left out.
    EXPECT_EQ(c.GetNotUnlockedList(100), (Catalog::ItemList{c.list[1]}));
    EXPECT_EQ(c.GetNotUnlockedList(1000).size(), 2u);
}

TEST(Catalog, SavedRecordsCarryOnlyTheItemStates) {
    Catalog base;
    ItemsInGameAsset items;
    for (int i = 0; i < 3; ++i) {
        // Only item 0 starts unlocked. Item 1 stays locked with nothing paid, so it is the one
        // that neither catalog may save.
        base.list.push_back(Item(i, "x", i == 0, i == 0));
        auto it = std::make_shared<ItemIngameData>(i, "id" + std::to_string(i), "x");
        it->isUnlocked = i == 0;
        items.list.push_back(it);
    }
    base.list[0]->count = 3;
    // A price other than the default is set here so that the check on the saved record can tell
    // whether prices are carried over.
    base.list[0]->unlockPrice = 70;
    base.list[2]->unlockPay = 40;  // partly paid
    items.list[2]->unlockPay = 40;
    auto saved = base.itemSaveList();
    // Item 0 qualifies by being unlocked and item 2 by its payment of 40, so saved[1] is the
    // record of item 2, not of item 1.
    ASSERT_EQ(saved.size(), 2u) << "unlocked or paid towards";
    EXPECT_EQ(*saved[0], *Record("id0", true, true, 3));
    // The item itself costs 70, yet its record shows 1: the price stays with the authored item and
    // is not part of the saved state.
    EXPECT_EQ(saved[0]->unlockPrice, 1);
    EXPECT_EQ(saved[1]->unlockPay, 40);
    auto savedItems = items.itemSaveList();
    ASSERT_EQ(savedItems.size(), 1u) << "the item catalog saves unlocked items only";
    EXPECT_EQ(savedItems[0]->id, "id0");
}

TEST(Catalog, SavedRecordsNeverLockAnItem) {
    Catalog base;
    ItemsInGameAsset items;
    for (int i = 0; i < 3; ++i) {
        base.list.push_back(Item(i, "x", i < 2, i == 1));
        auto it = std::make_shared<ItemIngameData>(i, "id" + std::to_string(i), "x");
        it->isUnlocked = i < 2;
        it->isSelected = i == 1;
        items.list.push_back(it);
    }
    // The records are out of catalog order, name an id that no item has and include a null
    // pointer, so matching has to go by id and skip what it cannot place. "id1" is the conflicting
    // one: its item is unlocked and selected, its record says neither.
    const std::vector<std::shared_ptr<SaveData>> records = {
        Record("id1", false, false, 5, 9), Record("id2", true, true, 1), Record("nobody", true, true), nullptr,
        Record("id0", false, true)};
    // The flags and the numbers merge differently. For item 1 the false flags do not undo the true
    // ones, while count and unlockPay take the record's 5 and 9.
    base.ConvertToData(records);
    EXPECT_TRUE(base.list[1]->isUnlocked);
    EXPECT_TRUE(base.list[1]->isSelected);
    EXPECT_EQ(base.list[1]->count, 5);
    EXPECT_EQ(base.list[1]->unlockPay, 9);
    EXPECT_TRUE(base.list[2]->isUnlocked && base.list[2]->isSelected);

    // The same records go into the item catalog, which is stricter about selection: "id2" and
    // "id0" both come in as selected, but only "id0" keeps it.
    items.ConvertToData(records);
    EXPECT_TRUE(items.list[1]->isUnlocked) << "a locked record leaves the item unlocked";
    EXPECT_TRUE(items.list[1]->isSelected) << "an unselected record leaves the selection";
    EXPECT_TRUE(items.list[2]->isUnlocked);
    EXPECT_FALSE(items.list[2]->isSelected) << "only the first item takes a saved selection";
    EXPECT_TRUE(items.list[0]->isSelected);
}

TEST(Catalog, UnlockAllAlternatesAndResetGoesBackToTheFirstRun) {
    Catalog c;
    c.list = {Item(0, "a"), Item(1, "b", true), Item(2, "c")};
    c.UnlockAll();
    for (const auto& item : c.list) EXPECT_TRUE(item->isUnlocked);
    // With everything unlocked, the second call locks all but the first item. Item "b" was
    // unlocked before either call and is locked too, so this is not a return to the starting
    // state.
    c.UnlockAll();
    EXPECT_TRUE(c.list[0]->isUnlocked);
    EXPECT_FALSE(c.list[1]->isUnlocked || c.list[2]->isUnlocked);

    c.list[2]->isUnlocked = true;
    c.list[2]->isSelected = true;
    c.list[2]->count = c.list[2]->countHit = c.list[2]->unlockPay = 4;
    // This read makes the catalog remember item 2. Without it the last check could not tell
    // whether the reset drops the remembered item, since there would be none.
    EXPECT_EQ(c.Current(), c.list[2]);
    c.ResetData();
    EXPECT_FALSE(c.list[2]->isUnlocked || c.list[2]->isSelected);
    EXPECT_EQ(c.list[2]->count + c.list[2]->countHit + c.list[2]->unlockPay, 0);
    EXPECT_EQ(c.Current(), c.list[0]) << "the cached item is forgotten";
}

TEST(SheetAssets, LookUpByIndexClampsAndAnEmptyListIsAnError) {
    GGDataAsset asset;
    // The inner handler checks the message and throws again, so that the outer macro still sees an
    // exception of the expected type.
    EXPECT_THROW(
        {
            try {
                bool max = false;
                asset.GetDataByIndex(0, max);
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "GGDataAsset: list is null or empty.");
                throw;
            }
        },
        std::out_of_range);
    asset.list.resize(3);
    for (size_t i = 0; i < 3; ++i) asset.list[i].name = "w" + std::to_string(i);
    // Each row holds the index, the expected name and whether the end was reached. With three
    // entries 7 is clamped to 2 and -2 to 0. The flag is true for the last entry, whether it was
    // asked for directly or reached by clamping.
    const std::tuple<int, const char*, bool> cases[] = {{7, "w2", true}, {2, "w2", true}, {1, "w1", false},
                                                         {-2, "w0", false}};
    for (auto [index, name, atEnd] : cases) {
        // The flag starts as the opposite of what is expected, so a look-up that never writes it
        // fails in either direction.
        bool max = !atEnd;
        EXPECT_EQ(asset.GetDataByIndex(index, max).name, name) << index;
        EXPECT_EQ(max, atEnd) << index;
    }
}

TEST(SheetAssets, ImportedRowsReplaceTheListUnlessThereAreNone) {
    GGDataAsset asset;
    asset.sheet = "weapons";
    asset.list.resize(1);
    asset.list[0].name = "kept";
    // An import without rows leaves the old list in place, so an empty sheet does not wipe the
    // entries already there.
    asset.ConvertData(R"({"rows": []})");
    ASSERT_EQ(asset.list.size(), 1u);
    EXPECT_EQ(asset.list[0].name, "kept");
    // Both rows are called "gun", so their names are told apart by a level suffix counted from 0.
    // The old "kept" entry is gone: rows replace the list and are not appended to it.
    asset.ConvertData(R"({"rows": [{"name": "gun", "damage": 4}, {"name": "gun", "guntype": "Spread"}]})");
    ASSERT_EQ(asset.list.size(), 2u);
    EXPECT_EQ(asset.list[0].name, "gun-lvl0");
    EXPECT_EQ(asset.list[1].name, "gun-lvl1");
    EXPECT_EQ(asset.list[0].damage, 4);
}

TEST(SheetAssets, RowConversionFallsBackToDefaultsAndLogs) {
    engine::LogCapture log;
    GGSWeaponRawData raw;
    raw.guntype = "Laser";
    raw.targetingtype = "Closest";
    // The flags arrive as text: "TRUE" reads as true, while "yes" is not accepted and gives false.
    raw.onaxis = "TRUE";
    raw.straightline = "yes";
    raw.range = 12.5;
    YWeaponData d = YWeaponDataExtend::Convert(raw);
    EXPECT_EQ(d.gunType, WhatIsThisGun::Single);
    EXPECT_TRUE(log.Contains("Cannot Parse 'Laser' to enum 'WhatIsThisGun'"));
    EXPECT_EQ(d.targetingType, TargetingType::Closest);
    EXPECT_TRUE(d.onAxis);
    EXPECT_FALSE(d.straightLine);
    // 12.5 has an exact binary form, so it survives the conversion to float and can be compared
    // without a tolerance.
    EXPECT_EQ(d.range, 12.5f);
}

TEST(SheetAssets, LevelIndexesFollowThePositions) {
    LevelAsset levels;
    levels.allLevels.resize(3);
    // An index that disagrees with its position shows that existing values are overwritten, not
    // merely filled in where absent.
    levels.allLevels[2].levelIndex = 40;
    levels.SetlevelIndex();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels.allLevels[static_cast<size_t>(i)].levelIndex, i);
}

TEST(StringExtendTest, TextToEnumeration) {
    engine::LogCapture log;
    EXPECT_EQ(StringExtend::ToEnum("Rifle", WeaponType::None), WeaponType::Rifle);
    // Digits are read as the enumerator's numeric value, so "101" and "Rifle" give the same
    // result.
    EXPECT_EQ(StringExtend::ToEnum("101", WeaponType::None), WeaponType::Rifle);
    EXPECT_EQ(StringExtend::ToEnum("7", WeaponType::None), static_cast<WeaponType>(7)) << "a number need not be named";
    EXPECT_EQ(StringExtend::ToEnum("", WeaponType::Bat), WeaponType::Bat);
    // Empty text takes the fallback silently. Only text that was given but cannot be read is
    // logged, as the next call shows.
    EXPECT_TRUE(log.Messages().empty());
    // Names are case-sensitive: "rifle" does not match Rifle, so the fallback Bat comes back.
    EXPECT_EQ(StringExtend::ToEnum("rifle", WeaponType::Bat), WeaponType::Bat);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Cannot Parse 'rifle' to enum 'WeaponType'"});
    EXPECT_TRUE(StringExtend::IsMelee(static_cast<int>(WeaponType::Fist)));
    EXPECT_TRUE(StringExtend::IsGun(static_cast<int>(WeaponType::RPG)));
    EXPECT_FALSE(StringExtend::IsGun(static_cast<int>(WeaponType::Grenade)));
    EXPECT_FALSE(StringExtend::IsMelee(static_cast<int>(WeaponType::None)));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(AuthoringAssets, ExercisesAreBuiltFromClipsAndUpgradeIntoTheNextOne) {
    ExercisesAsset asset;
    asset.spritesIconEx = {"UI/Ex/Push_Up", "UI/Ex/Squat"};
    // Four clips go in and the nameless one is dropped before numbering, so Squat gets index 2,
    // not 3. Curl has no matching picture in spritesIconEx and is still added.
    asset.AddAllExercises({{"Push_Up"}, {"Curl"}, {""}, {"Squat"}}, ExerciseType::Arm, 1.5f);
    ASSERT_EQ(asset.list.size(), 3u) << "the clip without a name is skipped";
    const auto& curl = asset.list[1];
    // The underscore becomes a space in the name, while the icon is still found under the clip's
    // original spelling.
    EXPECT_EQ(asset.list[0]->name, "Push Up");
    EXPECT_EQ(asset.list[0]->spIcon, "UI/Ex/Push_Up");
    EXPECT_TRUE(asset.list[0]->isUnlocked);
    EXPECT_FALSE(curl->isUnlocked);
    EXPECT_EQ(curl->priceUpgrate, 3000);  // 1000 x 2 x 1.5
    EXPECT_EQ(curl->health, 10);
    EXPECT_EQ(curl->income, 5);
    EXPECT_EQ(asset.list[2]->index, 2);

    auto first = asset.GetExerciseByIndex(0);
    // A new exercise starts at level 1, so four upgrades bring it to the maximum of 5 without
    // touching the next exercise.
    for (int i = 0; i < 4; ++i) asset.UpgradeLevel(first);
    EXPECT_EQ(first->level, 5);
    EXPECT_FALSE(curl->isUnlocked);
    asset.UpgradeLevel(first);  // at the maximum: the next locked one of the same type
    EXPECT_TRUE(curl->isUnlocked);
    // The upgrade does more than unlock the next exercise: it also makes it the current one.
    EXPECT_EQ(asset.Current(), curl);
    // Unlike the catalog reset tested above, which keeps the items and clears their state, this
    // one empties the list.
    asset.ResetData();
    EXPECT_TRUE(asset.list.empty());
}

TEST(AuthoringAssets, CharactersTakeTheirPosesInOrder) {
    CharacterSetting setting;
    setting.allSprites = {"a", "b", "c", "d", "e"};
    setting.totalPosePerCharacter = 2;
    // Five sprites at two per character fill two characters, and "e" is left over. Pose 1 of
    // character 1 takes sprite 1 x 2 + 1 = 3, which is "d", and pose indexes start again at 0 for
    // each character.
    setting.FillCharactersList();
    ASSERT_EQ(setting.characters.size(), 2u);
    EXPECT_EQ(setting.characters[1].poseDatas[1].sprite, "d");
    EXPECT_EQ(setting.characters[1].poseDatas[1].index, 1);
    // Zero poses per character cannot divide the sprites, so the result is an empty list, and the
    // two characters built before are removed as well.
    setting.totalPosePerCharacter = 0;
    setting.FillCharactersList();
    EXPECT_TRUE(setting.characters.empty());
}

}  // namespace
}  // namespace game
