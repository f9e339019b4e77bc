#pragma once
// Connects the ads to the data manager's configuration and save: AdsDataLink's configuration
// reads the ads fields of the live GameConfig, and its save writes the profile. Until the
// data manager has a configuration the ads keep their own defaults.

#include <optional>

#include "game/ads/AdsLinks.h"

namespace game {
class GameConfig;
}

namespace app {

// The ads fields of a configuration.
game::AdsGameConfig AdsFieldsOf(game::GameConfig& config);
// Installs AdsDataLink::gameConfig and ::save over the data manager.
void InstallAdsDataLink();

}  // namespace app
