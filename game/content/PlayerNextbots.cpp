// Reading the player's nextbot pictures and their settings, and adding them to the catalog.
#include "game/content/PlayerNextbots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/assets/Json.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Sprite.h"
#include "game/content/GameContent.h"

namespace game {

namespace fs = std::filesystem;
using engine::Debug;

namespace {

// Turns PNG files from the player's own folder into catalog items with a picture and settings.
// Install calls Read once, appends the items to the catalog and keeps the bots in State, which
// Bots and Thumbnail search; until then both find nothing. Read tests each file in order of cost:
// the count, the file size, the signature, the header's dimensions, and only then a full decode. A
// picture that fails is logged and passed over, while bad settings only fall back to defaults and
// the bot stays.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The loop has no step of its own: NextUtf8 moves `i` past each character. Empty text passes, so a
// caller that needs some text must check for that itself.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();)
        if (!engine::NextUtf8(s, i)) return false;
    return true;
}

void Skip(const fs::path& file, const std::string& why) {
    Debug::LogWarning("[Nextbots] " + file.filename().string() + ": " + why + "; skipped");
}

// The caller must make sure that four bytes exist from `at`. Going through unsigned char keeps a
// byte such as 0x80 from being sign-extended over the higher ones; 00 00 02 00 reads as 512.
uint32_t BigEndian(const std::string& b, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The stem as it may stand in ids and addresses: lower-case letters, digits and underscores.
std::string Slug(std::string_view stem) {
    std::string out;
    for (char c : stem) {
        const auto u = static_cast<unsigned char>(c);
        // Works byte by byte: "My Bot-2" becomes "my_bot_2", and a letter of two UTF-8 bytes
        // becomes two underscores. Different stems can therefore give the same slug, which Read
        // checks for. The unsigned value is needed because isalnum is undefined for negative ones.
        out += std::isalnum(u) && u < 128 ? static_cast<char>(std::tolower(u)) : '_';
    }
    return out;
}

// A number in [lo, hi] under `key`, else the default with a log line.
float Number(const engine::Json& j, const char* key, float lo, float hi, float fallback, const fs::path& file) {
    // A missing key is normal and gives no log line. The test must also come first, since indexing
    // a const JSON object needs the key to exist.
    if (!j.contains(key)) return fallback;
    const engine::Json& v = j[key];
    if (v.is_number()) {
        const double d = v.get<double>();
        // Compared as a double before narrowing, so a value just outside the range cannot round
        // into it.
        if (std::isfinite(d) && d >= lo && d <= hi) return static_cast<float>(d);
    }
    char range[96];
    std::snprintf(range, sizeof range, "a number from %g to %g; using %g", static_cast<double>(lo),
                  static_cast<double>(hi), static_cast<double>(fallback));
    Debug::LogWarning("[Nextbots] " + file.filename().string() + ": \"" + key + "\" must be " + range);
    return fallback;
}

// Needs bot.item to be set already, with its fallback name, because a valid "name" overwrites that
// one and a bad one leaves it in place.
void ReadSettings(const fs::path& file, PlayerNextbot& bot) {
    std::error_code ec;
    // Settings are optional, so a picture without a file beside it is not logged.
    if (!fs::exists(file, ec)) return;
    std::string text, error;
    if (!engine::Files::ReadAll(file, text, error, PlayerNextbots::kMaxJsonBytes)) {
        Debug::LogWarning("[Nextbots] " + file.filename().string() + ": " + error + "; using the defaults");
        return;
    }
    auto json = engine::ParseJson(text, error);
    if (!json || !json->is_object()) {
        Debug::LogWarning("[Nextbots] " + file.filename().string() + ": not a JSON object; using the defaults");
        return;
    }
    static constexpr std::string_view kKeys[] = {"name", "speed", "health", "damage"};
    for (const auto& [key, value] : json->items())
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
            Debug::LogWarning("[Nextbots] " + file.filename().string() + ": unknown key \"" + key + "\" ignored");
    if (json->contains("name")) {
        const engine::Json& n = (*json)["name"];
        // The length is counted in bytes, not letters, so accented text reaches the limit sooner.
        const bool ok = n.is_string() && !n.get_ref<const std::string&>().empty() &&
                        n.get_ref<const std::string&>().size() <= PlayerNextbots::kMaxNameLength &&
                        ValidUtf8(n.get_ref<const std::string&>());
        if (ok)
            bot.item->name = n.get<std::string>();
        else
            Debug::LogWarning("[Nextbots] " + file.filename().string() + ": \"name\" must be text of 1 to " +
                              std::to_string(PlayerNextbots::kMaxNameLength) + " bytes; using \"" +
                              bot.item->name.value_or("") + "\"");
    }
    bot.speed = Number(*json, "speed", PlayerNextbots::kMinSpeed, PlayerNextbots::kMaxSpeed,
                       PlayerNextbots::kDefaultSpeed, file);
    bot.health = Number(*json, "health", PlayerNextbots::kMinHealth, PlayerNextbots::kMaxHealth,
                        PlayerNextbots::kDefaultHealth, file);
    bot.damage = Number(*json, "damage", PlayerNextbots::kMinDamage, PlayerNextbots::kMaxDamage,
                        PlayerNextbots::kDefaultDamage, file);
}

// `done` is kept apart from the list because a folder with no usable picture also counts as
// installed.
struct Installed {
    std::vector<PlayerNextbot> bots;
    bool done = false;
};
Installed& State() {
    static Installed s;
    return s;
}
// Clears both the bots and `done`, so the next Install reads the folder again.
engine::ResetHook resetInstalled{[] { State() = Installed{}; }};

}  // namespace

std::string PlayerNextbots::TemplateAddress(std::string_view stem) { return "Nextbots/Player_" + Slug(stem); }
std::string PlayerNextbots::ThumbnailAddress(std::string_view stem) { return "UI/Items/player_" + Slug(stem); }

// `firstIndex` is the number given to the first accepted picture; the caller passes the catalog's
// size so that the numbering runs on from it.
std::vector<PlayerNextbot> PlayerNextbots::Read(const fs::path& folder, int firstIndex,
                                                const std::shared_ptr<const WeaponSO>& spawner) {
    std::vector<PlayerNextbot> bots;
    // The error-code overloads report a failure here instead of throwing, so a missing folder
    // simply gives no bots.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return bots;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        // A .json file holds a picture's settings and is read along with it. Other extensions stay
        // in the list, as the content decides what is a PNG.
        if (p.extension() == ".json" || entry.is_directory(ec)) continue;
        files.push_back(p);
    }
    // Directory order is unspecified. Sorting keeps the numbering stable for the same files, and
    // also which file wins a shared slug or a place under the limit.
    std::sort(files.begin(), files.end());
    std::vector<std::string> slugs;
    for (const fs::path& file : files) {
        // Counts accepted bots, so skipped files do not use up places.
        if (static_cast<int>(bots.size()) >= kMaxBots) {
            Skip(file, "more than " + std::to_string(kMaxBots) + " nextbots");
            continue;
        }
        std::string bytes, error;
        const auto result = engine::Files::Read(file, kMaxBytes, bytes, error);
        if (result == engine::Files::ReadResult::TooLarge) {
            Skip(file, "larger than 8 MiB");
            continue;
        }
        if (result != engine::Files::ReadResult::Ok) {
            Skip(file, "cannot be read (" + error + ")");
            continue;
        }
        // A PNG has 8 signature bytes, then the header chunk's length and type at 4 bytes each, so
        // the width is at byte 16 and the height at 20. Both need at least 24 bytes.
        if (bytes.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin(),
                                             [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
            Skip(file, "not a PNG image");
            continue;
        }
        // The header's size, before anything is decoded.
        const uint32_t w = BigEndian(bytes, 16), h = BigEndian(bytes, 20);
        if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxSide) || h > static_cast<uint32_t>(kMaxSide)) {
            Skip(file, std::to_string(w) + " x " + std::to_string(h) + " pixels, not within 1 to " +
                           std::to_string(kMaxSide) + " a side");
            continue;
        }
        engine::TexturePtr texture = engine::ui::Textures::Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                  bytes.size(), file.filename().string());
        if (engine::ui::Textures::IsMissing(texture)) {
            Skip(file, "cannot be decoded");
            continue;
        }
        const std::string stem = file.stem().string();
        const std::string slug = Slug(stem);
        // Ids and addresses are built from the slug, so two equal ones could not be told apart. "a
        // b.png" and "a-b.png" both give "a_b", and the first in sorted order is kept.
        if (std::find(slugs.begin(), slugs.end(), slug) != slugs.end()) {
            Skip(file, "its name reads as another nextbot's (" + slug + ")");
            continue;
        }
        slugs.push_back(slug);
        // Clamping stops filtering at the border from blending in the opposite edge.
        texture->wrapMode = engine::TextureWrapMode::Clamp;
        PlayerNextbot bot;
        bot.stem = stem;
        // The picture's longer side is the figure's height.
        bot.face = engine::Sprite::Create(texture, static_cast<float>(std::max(w, h)) / 2.4f);
        bot.face->name = stem;
        // Numbered by accepted bots, so skipped files leave no gaps: with firstIndex 40 the third
        // bot gets 42. A stem that is not valid UTF-8 is shown as its slug.
        auto item = std::make_shared<ItemIngameData>(firstIndex + static_cast<int>(bots.size()), "nextbot_player_" + slug,
                                                     ValidUtf8(stem) ? stem : slug, "Your own nextbot.");
        item->unlockType = UnlockType::None;
        item->unlockPrice = 0;
        item->isUnlocked = true;
        item->category = ItemCategory::Nextbot;
        item->thumbnail = ThumbnailAddress(stem);
        item->templatePath = TemplateAddress(stem);
        item->weaponSO = spawner;
        item->weaponName = "weapons/spawner";
        bot.item = item;
        // Works on a copy of the path: "cat.png" looks for "cat.json" in the same folder.
        ReadSettings(fs::path(file).replace_extension(".json"), bot);
        bots.push_back(std::move(bot));
    }
    return bots;
}

const std::vector<PlayerNextbot>& PlayerNextbots::Install(ItemsInGameAsset& catalog) {
    Installed& s = State();
    if (s.done) return s.bots;
    // Set before reading, so the folder is read once however many bots it gives. A later call
    // returns the same bots and appends nothing, even to a different catalog.
    s.done = true;
    s.bots = Read(engine::Paths::Join(engine::Paths::DataDirectory(), kFolder), static_cast<int>(catalog.list.size()),
                  GameContent::Weapon("weapons/spawner"));
    // The catalog and the kept bots share each item object, so an unlock or selection made through
    // one shows in the other.
    for (const PlayerNextbot& bot : s.bots) catalog.list.push_back(bot.item);
    if (!s.bots.empty())
        Debug::Log("[Nextbots] " + std::to_string(s.bots.size()) + " of your own in the item menu");
    return s.bots;
}

const std::vector<PlayerNextbot>& PlayerNextbots::Bots() { return State().bots; }

// Null means the address is not one of the player's pictures, or that Install has not run yet.
engine::SpritePtr PlayerNextbots::Thumbnail(std::string_view address) {
    for (const PlayerNextbot& bot : State().bots)
        if (bot.item && bot.item->thumbnail == address) return bot.face;
    return nullptr;
}

}  // namespace game
