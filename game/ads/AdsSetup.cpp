/*
 * Assembles the advertising components on one game object and parses the simulator's player
 * choice. Build is the single recipe; MakeTemplate wraps it so that a manager created later gets
 * the same parts.
 */
#include "game/ads/AdsSetup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ads/AdsManager.h"
#include "game/ads/NetworkAdapters.h"

namespace game {

AdsManager* AdsSetup::Build(engine::GameObject& root) {
    auto* manager = root.AddComponent<AdsManager>();
    root.AddComponent<IronHelper>();
    root.AddComponent<MaxHelper>();
    root.AddComponent<AdmobHelper>();
    if (simulator) root.AddComponent<AdNetworkSimulator>()->Configure(*simulator);
    return manager;
}

std::shared_ptr<engine::Template> AdsSetup::MakeTemplate() {
    // The lambda calls Build when the template is run, so the simulator setting is read at that
    // moment and not here.
    return std::make_shared<engine::Template>("AdsManager", [](engine::GameObject& root) { Build(root); });
}

// The match is exact and case-sensitive: "Watch" gives nullopt.
std::optional<SimPlayerChoice> AdsSetup::ParsePlayerChoice(std::string_view text) {
    if (text == "watch") return SimPlayerChoice::Watch;
    if (text == "close") return SimPlayerChoice::Close;
    if (text == "click") return SimPlayerChoice::Click;
    return std::nullopt;
}

}  // namespace game
