#pragma once
// The data manager as the rooms that may not know it see it: the live profile, the
// configuration and saving for the ads and analytics (one AdsDataLink, which is also their
// ProfileLink), the run-time catalog for the template preloader (TemplateCatalog), and the UI
// manager's build number for the data manager (BuildInfo). Until the
// data manager has a profile or a configuration the ads keep their own defaults.

#include <memory>

#include "game/ads/AdsLinks.h"
#include "game/core/AddressableHelper.h"
#include "game/core/BuildInfo.h"

namespace game {
class GameConfig;
}

namespace app {

// The ads fields of a configuration.
game::AdsGameConfig AdsFieldsOf(game::GameConfig& config);
// The data manager's profile, configuration and save, one for the run.
std::shared_ptr<game::AdsDataLink> DataManagerLink();
// The data manager's run-time item catalog as the preloader reads it.
std::shared_ptr<const game::TemplateCatalog> DataManagerCatalog();
// The UI manager's BundleVersion, or the data manager's default without a UI manager.
std::shared_ptr<const game::BuildInfo> UIManagerBuildInfo();

}  // namespace app
