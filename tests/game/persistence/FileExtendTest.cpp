// FileExtend loaders: shipped assets by name, and images from files and network addresses.
#include "game/persistence/FileExtend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/ui/Sprite.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackHttpServer.h"

namespace game {
namespace {

// An empty component whose sole use is to run the loader coroutines, which need a behaviour to
// start them.
struct Host : engine::Behaviour {};

class FileExtendTest : public engine::test::EngineTest {
protected:
    Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(FileExtendTest, ShippedAssetsLoadByNameOnTheNextFrame) {
    // All three callbacks append here, so the order of entries shows the order in which the loads
    // finish.
    std::vector<std::pair<bool, FileStatus>> texts;
    std::optional<std::string> config;
    // The type argument selects how the asset is delivered: as text here, as raw bytes in the next
    // call.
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
    // Starting the coroutines must not call back at once. Results arrive only while frames are
    // stepped.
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
    // The asset "config" does exist, as the previous test shows, so the failure comes from the
    // type int and not from a missing name. The status is Fail, not NotFound.
    host->StartCoroutine(FileExtend::DOGetRes<int>([&](std::optional<int>, FileStatus s) { status = s; }, "config"));
    Step();
    EXPECT_EQ(status, FileStatus::Fail);
}

TEST_F(FileExtendTest, ImagesLoadFromLocalFilesAndFailOtherwise) {
    auto picture = engine::Texture2D::Create(4, 2);
    const std::string path = (dataDir().path() / "shot.png").string();
    ASSERT_TRUE(engine::ui::Textures::SavePng(*picture, path));

    std::vector<std::pair<bool, FileStatus>> results;
    engine::SpritePtr sprite;
    // Captures by reference, so the coroutines have to finish within this test. The frames run
    // below see to that before the results are compared.
    auto record = [&](engine::TexturePtr t, FileStatus s) { results.emplace_back(t != nullptr, s); };
    host->StartCoroutine(FileExtend::DOLoadTexture(record, path));
    // A plain path and the same path with the file prefix must both reach the picture.
    host->StartCoroutine(FileExtend::DOLoadTexture(record, "file://" + path));
    host->StartCoroutine(FileExtend::DOLoadTexture(record, path + ".missing"));
    // An ftp address is not fetched. It ends as a file that cannot be opened, with the message
    // checked below.
    host->StartCoroutine(FileExtend::DOLoadTexture(record, "ftp://example.invalid/shot.png"));
    host->StartCoroutine(FileExtend::DOLoadSprite([&](engine::SpritePtr s) { sprite = s; }, path));
    Run(3);
    // One entry per texture load in the order they were started: two successes, then the missing
    // file and the ftp address. The sprite load reports through its own callback and adds none.
    EXPECT_EQ(results, (std::vector<std::pair<bool, FileStatus>>{{true, FileStatus::Success},
                                                                   {true, FileStatus::Success},
                                                                   {false, FileStatus::Fail},
                                                                   {false, FileStatus::Fail}}));
    EXPECT_TRUE(log.Contains("[FileHelper] DOLoadTexture:  " + path));
    EXPECT_TRUE(log.Contains("[FileHelper] DOLoadTexture: ftp://example.invalid/shot.png Cannot open the file"));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture->width(), 4);
    EXPECT_EQ(sprite->pivot, engine::Vector2(0, 0));
}

using engine::test::LoopbackHttpServer;

// Gets the encoded picture by saving it to a scratch file and reading that back in binary mode,
// since SavePng is given a path to write to. The scratch file stays in the directory the caller
// chose.
std::string PngBytes(int w, int h, const std::filesystem::path& scratch) {
    auto picture = engine::Texture2D::Create(w, h);
    EXPECT_TRUE(engine::ui::Textures::SavePng(*picture, scratch.string()));
    std::ifstream in(scratch, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(FileExtendTest, ImagesFromNetworkAddressesArriveFailOrTimeOut) {
    LoopbackHttpServer picture({200, PngBytes(3, 5, dataDir().path() / "net.png")});
    LoopbackHttpServer missing({404, "no such picture"});
    // Holds its answer back for 60 seconds, far longer than the five-second limit, so the timeout
    // comes first.
    LoopbackHttpServer stalled({200, "", std::chrono::milliseconds(60000)});

    std::map<std::string, std::pair<int, FileStatus>> got;  // url -> (texture width or -1, status)
    auto load = [&](const std::string& url) {
        host->StartCoroutine(FileExtend::DOLoadTexture(
            [&got, url](engine::TexturePtr t, FileStatus s) { got[url] = {t ? t->width() : -1, s}; }, url));
    };
    const std::string good = picture.Url("/shot.png"), bad = missing.Url("/shot.png"), slow = stalled.Url("/shot.png");
    load(good);
    load(bad);
    // The two answered ones arrive within real time; frames go on meanwhile.
    for (int i = 0; i < 400 && got.size() < 2; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The width of 3 is that of the picture served above, which shows that the received bytes were
    // decoded.
    EXPECT_EQ(got[good], std::make_pair(3, FileStatus::Success));
    EXPECT_EQ(got[bad], std::make_pair(-1, FileStatus::Fail));
    EXPECT_TRUE(log.Contains("[FileHelper] DOLoadTexture:  " + good));
    EXPECT_TRUE(log.Contains("HTTP 404"));

    // A server that never answers: five seconds of frames without progress.
    load(slow);
    Run(299);
    // Uses count because indexing the map would insert an entry for an address that has not
    // reported yet.
    EXPECT_EQ(got.count(slow), 0u) << "still waiting just before five seconds";
    // At a sixtieth of a second per frame, 299 frames are about 4.98 s and these three bring the
    // wait to about 5.03 s, past the limit.
    Run(3);
    EXPECT_EQ(got[slow], std::make_pair(-1, FileStatus::TimeOut));
    EXPECT_TRUE(log.Contains("[FileHelper] DOLoadTexture: " + slow + " TimeOut"));
}

}  // namespace
}  // namespace game
