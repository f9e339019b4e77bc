#pragma once
// Puts the ads together on one object: the manager with its link to the profile's owner, the
// three network adapters and, when the run asks for it (--ads=sim), the ad-network simulator
// with its settings. The core scene builder calls Build; CheckInstance falls back to the same
// recipe as a template.

#include <memory>
#include <optional>
#include <string_view>

#include "game/ads/AdNetworkSimulator.h"

namespace engine {
class GameObject;
class Template;
}  // namespace engine

namespace game {

class AdsManager;
class AdsDataLink;

struct AdsSetup {
    // The simulator's settings for this run; nullopt (the default) attaches nothing.
    static inline std::optional<AdSimulatorSettings> simulator;

    // Adds the components to `root` (the simulator when `simulator` is set); the manager takes
    // `dataLink` (none: the ads' own defaults).
    static AdsManager* Build(engine::GameObject& root, std::shared_ptr<AdsDataLink> dataLink = nullptr);
    // A template named "AdsManager" that builds the same, for AdsManager::managerTemplate.
    static std::shared_ptr<engine::Template> MakeTemplate(std::shared_ptr<AdsDataLink> dataLink = nullptr);
    // "watch", "close" or "click" (the headless player's choice); nullopt for anything else.
    static std::optional<SimPlayerChoice> ParsePlayerChoice(std::string_view text);
};

}  // namespace game
