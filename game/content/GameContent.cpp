// Loading the shipped data assets.

#include "game/content/GameContent.h"

#include <filesystem>

#include "engine/assets/Json.h"
#include "engine/assets/Resources.h"
#include "game/content/AssetReader.h"

namespace game {

// Loads each shipped asset the first time it is asked for and returns the kept copy afterwards.
// Items resolves its weapons through Weapon, which searches the map that Weapons fills, so asking
// for the catalog can load the weapon definitions as well.
std::shared_ptr<ConfigAsset> GameContent::Config() {
    if (!config_) config_ = std::make_shared<ConfigAsset>(ConfigAsset::Load(kConfigAsset));
    return config_;
}

bool GameContent::OverlayConfig(const std::string& where, std::string_view json, std::string& error) {
    // Parsing without exceptions: malformed text comes back as a discarded value, tested next.
    engine::Json object = engine::Json::parse(json, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        error = where + ": not a JSON object";
        return false;
    }
    // The overlay writes into the kept object, so everyone holding the configuration sees the new
    // values.
    std::shared_ptr<ConfigAsset> config = Config();
    AssetReader r(where, object);
    r.Record("gameConfig", [&](AssetReader& c) { config->gameConfig.Read(c); });
    r.Finish();
    return true;
}

const std::map<std::string, std::shared_ptr<const WeaponSO>, std::less<>>& GameContent::Weapons() {
    if (!weapons_) {
        // Created before the folder is listed, so an empty folder is not listed again on the next
        // call.
        weapons_ = std::make_unique<std::map<std::string, std::shared_ptr<const WeaponSO>, std::less<>>>();
        for (const std::string& file : engine::Resources::List(kWeaponsFolder)) {
            std::filesystem::path path(file);
            if (path.extension() != ".json") continue;
            // The key is the asset name without its extension: "weapons/pistol.json" becomes
            // "weapons/pistol".
            std::string name = (std::filesystem::path(kWeaponsFolder) / path.stem()).generic_string();
            if (auto weapon = WeaponSO::Load(name)) weapons_->emplace(name, std::move(weapon));
        }
    }
    return *weapons_;
}

std::shared_ptr<const WeaponSO> GameContent::Weapon(std::string_view name) {
    const auto& weapons = Weapons();
    auto it = weapons.find(name);
    return it == weapons.end() ? nullptr : it->second;
}

std::shared_ptr<ItemsInGameAsset> GameContent::Items() {
    if (!items_) items_ = ItemsInGameAsset::Load(kItemsAsset, [](std::string_view name) { return Weapon(name); });
    return items_;
}

std::shared_ptr<const FigureLooks> GameContent::Looks() {
    if (!looks_) looks_ = FigureLooks::Load(FigureLooks::kAsset);
    return looks_;
}

}  // namespace game
