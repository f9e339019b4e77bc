// The player's own nextbots: pictures in the data directory's "nextbots/" folder become nextbot
// items, their settings read and checked; what is not a readable PNG of a sane size is skipped.
#include "game/content/PlayerNextbots.h"

#include <gmock/gmock.h>

#include <fstream>

#include "engine/platform/Paths.h"
#include "engine/ui/Sprite.h"
#include "game/content/GameContent.h"
#include "tests/support/EngineTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// The fixture writes its files into the test's data directory under kFolder. Read is handed that
// folder, while Install gets just the catalog, so the pictures have to lie exactly there for it to
// find them.
class PlayerNextbotsTest : public engine::test::EngineTest {
protected:
    // The folder is made on first use; create_directories does nothing when it already exists, so
    // the helpers below can be called in whatever order a test needs.
    fs::path Folder() {
        const fs::path f = dataDir().path() / std::string(PlayerNextbots::kFolder);
        fs::create_directories(f);
        return f;
    }
    // Returns void because ASSERT_TRUE needs a void function. A failed save ends this helper but
    // not the test that called it.
    void Png(const std::string& name, int w, int h) {
        ASSERT_TRUE(engine::ui::Textures::SavePng(*engine::Texture2D::Solid(w, h, engine::Color(1, 0, 0)),
                                                  (Folder() / name).string()));
    }
    // Binary mode keeps line-end bytes as given. The stream is a temporary, closed at the end of
    // the statement, so the file is complete before Read looks at it; writing a name again
    // replaces its old text.
    void Text(const std::string& name, const std::string& text) { std::ofstream(Folder() / name, std::ios::binary) << text; }
    std::vector<std::string> Warnings() const { return log.Messages(engine::LogType::Warning); }
};

TEST_F(PlayerNextbotsTest, PicturesBecomeNextbotItemsWithTheirSettings) {
    Png("Grumpy Cat.png", 64, 32);
    Text("Grumpy Cat.json", R"({"name": "Grumpy", "speed": 9, "health": 250, "damage": 3})");
    Png("blob.png", 16, 16);
    auto spawner = std::make_shared<WeaponSO>();
    auto bots = PlayerNextbots::Read(Folder(), 17, spawner);
    ASSERT_EQ(bots.size(), 2u);
    // "Grumpy Cat" comes before "blob" because names compare by character code, where a capital G
    // is lower than a small b. An order that ignored case would swap the two.
    const PlayerNextbot& g = bots[0];  // in file-name order
    EXPECT_EQ(g.item->name, "Grumpy");
    // The id is built from the file name, lower-cased and with the space turned into an
    // underscore, not from the "name" setting. A new display name therefore leaves the id alone.
    EXPECT_EQ(g.item->id, "nextbot_player_grumpy_cat");
    EXPECT_EQ(g.item->index, 17);
    EXPECT_EQ(g.item->category, ItemCategory::Nextbot);
    EXPECT_TRUE(g.item->isUnlocked);
    EXPECT_EQ(g.item->templatePath, "Nextbots/Player_grumpy_cat");
    EXPECT_EQ(g.item->weaponSO, spawner);
    EXPECT_FLOAT_EQ(g.speed, 9);
    EXPECT_FLOAT_EQ(g.health, 250);
    EXPECT_FLOAT_EQ(g.damage, 3);
    ASSERT_TRUE(g.face);
    EXPECT_EQ(g.face->texture->width(), 64);
    // 64 x 32 pixels must give a world size twice as wide as high: the face keeps the picture's
    // proportions.
    EXPECT_NEAR(g.face->WorldSize().x / g.face->WorldSize().y, 2, 1e-4f);
    // Without settings: its file name and the defaults.
    EXPECT_EQ(bots[1].item->name, "blob");
    EXPECT_FLOAT_EQ(bots[1].speed, PlayerNextbots::kDefaultSpeed);
    // A picture without a settings file is a normal case, so blob.png must not cause a warning.
    EXPECT_THAT(Warnings(), ::testing::IsEmpty());
}

TEST_F(PlayerNextbotsTest, BadSettingsAreLoggedAndDefaulted) {
    Png("odd.png", 8, 8);
    // Five different faults in one file: an empty name, a value of the wrong type, a negative
    // number, one far too large and a key that is not known. They cost the settings, not the bot,
    // which is still read.
    Text("odd.json", R"({"name": "", "speed": "fast", "health": -5, "damage": 1e30, "colour": "red"})");
    auto bots = PlayerNextbots::Read(Folder(), 0, nullptr);
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_EQ(bots[0].item->name, "odd");
    EXPECT_FLOAT_EQ(bots[0].speed, PlayerNextbots::kDefaultSpeed);
    EXPECT_FLOAT_EQ(bots[0].health, PlayerNextbots::kDefaultHealth);
    EXPECT_FLOAT_EQ(bots[0].damage, PlayerNextbots::kDefaultDamage);
    for (const char* key : {"\"name\"", "\"speed\"", "\"health\"", "\"damage\"", "unknown key \"colour\""})
        EXPECT_THAT(Warnings(), Contains(HasSubstr(key))) << key;

    // Settings that are not JSON at all: every default.
    Text("odd.json", "speed = 4");
    // The log still holds the warnings of the first read, so the check below compares one whole
    // message that the first read had no cause to write.
    bots = PlayerNextbots::Read(Folder(), 0, nullptr);
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_THAT(Warnings(), Contains("[Nextbots] odd.json: not a JSON object; using the defaults"));
}

TEST_F(PlayerNextbotsTest, WhatIsNotASanePngIsSkippedWithALogLine) {
    // One pixel over the limit on one side is enough to be refused, however small the other side
    // is.
    Png("wide.png", 2049, 4);
    Png("fine.png", 4, 4);
    Text("photo.jpg", "\xff\xd8\xff\xe0 not a png");
    // The pieces with zero bytes are given their lengths, since a plain literal would end at its
    // first zero. The file starts like a PNG, so it gets past the check that stops photo.jpg and
    // fails in the decoder instead.
    Text("broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(8, '\0') + std::string("\0\0\0\x10\0\0\0\x10", 8) +
                           "garbage");
    // One byte over the limit. The content is no PNG either, so the message about the size shows
    // that the size is checked first.
    Text("huge.png", std::string(PlayerNextbots::kMaxBytes + 1, 'x'));
    // A directory whose name ends in .png must not become a bot.
    fs::create_directories(Folder() / "sub.png");
    auto bots = PlayerNextbots::Read(Folder(), 0, nullptr);
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_EQ(bots[0].stem, "fine");
    EXPECT_THAT(Warnings(), Contains("[Nextbots] wide.png: 2049 x 4 pixels, not within 1 to 2048 a side; skipped"));
    EXPECT_THAT(Warnings(), Contains("[Nextbots] photo.jpg: not a PNG image; skipped"));
    EXPECT_THAT(Warnings(), Contains("[Nextbots] broken.png: cannot be decoded; skipped"));
    EXPECT_THAT(Warnings(), Contains("[Nextbots] huge.png: larger than 8 MiB; skipped"));
}

TEST_F(PlayerNextbotsTest, InstallAddsThemToTheCatalogOncePerRun) {
    Png("mine.png", 8, 8);
    auto catalog = GameContent::Items();
    // The catalog may already hold the game's own items, so the test counts the difference: two
    // calls to Install, one new item.
    const size_t before = catalog->list.size();
    PlayerNextbots::Install(*catalog);
    PlayerNextbots::Install(*catalog);
    ASSERT_EQ(catalog->list.size(), before + 1);
    EXPECT_EQ(catalog->list.back()->id, "nextbot_player_mine");
    EXPECT_EQ(catalog->list.back()->weaponSO, GameContent::Weapon("weapons/spawner"));
    // The item's thumbnail string leads back to the very face sprite of the bot; a string that
    // belongs to no player bot gives null.
    EXPECT_EQ(PlayerNextbots::Thumbnail(catalog->list.back()->thumbnail), PlayerNextbots::Bots()[0].face);
    EXPECT_EQ(PlayerNextbots::Thumbnail("UI/Items/enemy_walker"), nullptr);
}

}  // namespace
}  // namespace game
