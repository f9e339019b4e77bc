/*
 * Assembles the advertising object, either at once on a given root or later through a template
 * that runs the same recipe, so both ways yield the same set of components.
 */
#include "game/ads/AdsSetup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ads/AdsManager.h"
#include "game/ads/NetworkAdapters.h"

namespace game {

AdsManager* AdsSetup::Build(engine::GameObject& root, std::shared_ptr<AdsDataLink> dataLink) {
    auto* manager = root.AddComponent<AdsManager>();
    manager->dataLink = std::move(dataLink);
    root.AddComponent<IronHelper>();
    root.AddComponent<MaxHelper>();
    root.AddComponent<AdmobHelper>();
    if (simulator) root.AddComponent<AdNetworkSimulator>()->Configure(*simulator);
    return manager;
}

std::shared_ptr<engine::Template> AdsSetup::MakeTemplate(std::shared_ptr<AdsDataLink> dataLink) {
    // The lambda keeps its own reference to the link, so the link lives at least as long as the
    // template. Whether a simulator is added is decided when the template is instantiated, not
    // here.
    return std::make_shared<engine::Template>("AdsManager",
                                              [dataLink](engine::GameObject& root) { Build(root, dataLink); });
}

std::optional<SimPlayerChoice> AdsSetup::ParsePlayerChoice(std::string_view text) {
    // The match is exact and case-sensitive: "Watch" gives nullopt.
    if (text == "watch") return SimPlayerChoice::Watch;
    if (text == "close") return SimPlayerChoice::Close;
    if (text == "click") return SimPlayerChoice::Click;
    return std::nullopt;
}

}  // namespace game
