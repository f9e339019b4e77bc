#pragma once
// The shipped data assets, read from assets/ on first use and kept for the run: the game
// configuration ("config"), every weapon definition under "weapons/", the item catalog
// ("items"), whose items name their weapons by asset name, and the figures' looks
// ("figures/looks"). A missing or malformed asset is
// logged with its name and leaves defaults (an empty catalog, no such weapon). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "game/content/FigureLooks.h"
#include "game/content/GameConfig.h"
#include "game/content/ItemsInGameAsset.h"
#include "game/content/WeaponSO.h"

namespace game {

class GameContent {
public:
    static constexpr std::string_view kConfigAsset = "config";
    static constexpr std::string_view kWeaponsFolder = "weapons";
    static constexpr std::string_view kItemsAsset = "items";

    static std::shared_ptr<ConfigAsset> Config();
    // Lays `json` (shaped as the config asset: {"gameConfig": {...}}) over the configuration
    // for this run: the keys it has replace the shipped values, a bad value or unknown key is
    // logged with `where` and skipped. False, with `error`, when the text is not a JSON object.
    static bool OverlayConfig(const std::string& where, std::string_view json, std::string& error);
    // By asset name, "weapons/pistol"; null when there is no such definition.
    static std::shared_ptr<const WeaponSO> Weapon(std::string_view name);
    static const std::map<std::string, std::shared_ptr<const WeaponSO>, std::less<>>& Weapons();
    // The authored item catalog.
    static std::shared_ptr<ItemsInGameAsset> Items();
    // How the catalog's figures look, by item id.
    static std::shared_ptr<const FigureLooks> Looks();

private:
    static inline std::shared_ptr<ConfigAsset> config_;
    static inline std::shared_ptr<ItemsInGameAsset> items_;
    static inline std::unique_ptr<std::map<std::string, std::shared_ptr<const WeaponSO>, std::less<>>> weapons_;
    static inline std::shared_ptr<const FigureLooks> looks_;

    static inline engine::ResetHook reset_{[] {
        config_.reset();
        items_.reset();
        weapons_.reset();
        looks_.reset();
    }};
};

}  // namespace game
