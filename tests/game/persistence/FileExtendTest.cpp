// Loading shipped assets by name through FileExtend::DOGetRes.

#include "game/persistence/FileExtend.h"

#include <gtest/gtest.h>

#include "tests/support/EngineTest.h"

namespace game {
namespace {

struct Host : engine::Behaviour {};

class FileExtendTest : public engine::test::EngineTest {
protected:
    Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(FileExtendTest, ShippedAssetsLoadByNameOnTheNextFrame) {
    std::vector<std::pair<bool, FileStatus>> texts;
    std::optional<std::string> config;
    host->StartCoroutine(FileExtend::DOGetRes<std::string>(
        [&](std::optional<std::string> t, FileStatus s) {
            config = t;
            texts.emplace_back(t.has_value(), s);
        },
        "config"));
    host->StartCoroutine(FileExtend::DOGetRes<std::vector<uint8_t>>(
        [&](std::optional<std::vector<uint8_t>> b, FileStatus s) { texts.emplace_back(b && !b->empty(), s); },
        "weapons/pistol"));
    host->StartCoroutine(FileExtend::DOGetRes<std::string>(
        [&](std::optional<std::string> t, FileStatus s) { texts.emplace_back(t.has_value(), s); }, "no_such_asset"));
    EXPECT_TRUE(texts.empty());
    Step();
    Step();
    EXPECT_EQ(texts, (std::vector<std::pair<bool, FileStatus>>{
                         {true, FileStatus::Success}, {true, FileStatus::Success}, {false, FileStatus::NotFound}}));
    ASSERT_TRUE(config);
    EXPECT_NE(config->find("\"gameConfig\""), std::string::npos);
}

TEST_F(FileExtendTest, AKindWithoutALoaderFailsAtOnce) {
    std::optional<FileStatus> status;
    host->StartCoroutine(FileExtend::DOGetRes<int>([&](std::optional<int>, FileStatus s) { status = s; }, "config"));
    Step();
    EXPECT_EQ(status, FileStatus::Fail);
}

}  // namespace
}  // namespace game

#include "engine/ui/Sprite.h"

namespace game {
namespace {

TEST_F(FileExtendTest, ImagesLoadFromLocalFilesAndFailOtherwise) {
    auto picture = engine::Texture2D::Create(4, 2);
    const std::string path = (dataDir().path() / "shot.png").string();
    ASSERT_TRUE(engine::ui::Textures::SavePng(*picture, path));

    std::vector<std::pair<bool, FileStatus>> results;
    engine::SpritePtr sprite;
    auto record = [&](engine::TexturePtr t, FileStatus s) { results.emplace_back(t != nullptr, s); };
    host->StartCoroutine(FileExtend::DOLoadTexture(record, path));
    host->StartCoroutine(FileExtend::DOLoadTexture(record, "file://" + path));
    host->StartCoroutine(FileExtend::DOLoadTexture(record, path + ".missing"));
    host->StartCoroutine(FileExtend::DOLoadTexture(record, "https://example.invalid/shot.png"));
    host->StartCoroutine(FileExtend::DOLoadSprite([&](engine::SpritePtr s) { sprite = s; }, path));
    Run(3);
    EXPECT_EQ(results, (std::vector<std::pair<bool, FileStatus>>{{true, FileStatus::Success},
                                                                   {true, FileStatus::Success},
                                                                   {false, FileStatus::Fail},
                                                                   {false, FileStatus::Fail}}));
    EXPECT_TRUE(log.Contains("[FileHelper] DOLoadTexture:  " + path));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture->width(), 4);
    EXPECT_EQ(sprite->pivot, engine::Vector2(0, 0));
}

}  // namespace
}  // namespace game
