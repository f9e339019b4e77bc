#pragma once
// Puts the ads together on one object: the manager, the three network adapters and, when the
// run asks for it (--ads=sim), the ad-network simulator with its settings. The core scene
// builder calls Build; CheckInstance falls back to the same recipe as a template.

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

struct AdsSetup {
    // The simulator's settings for this run; nullopt (the default) attaches nothing.
    static inline std::optional<AdSimulatorSettings> simulator;

    // Adds the components to `root` (the simulator when `simulator` is set).
    static AdsManager* Build(engine::GameObject& root);
    // A template named "AdsManager" that builds the same, for AdsManager::managerTemplate.
    static std::shared_ptr<engine::Template> MakeTemplate();
    // "watch", "close" or "click" (the headless player's choice); nullopt for anything else.
    static std::optional<SimPlayerChoice> ParsePlayerChoice(std::string_view text);
};

}  // namespace game
