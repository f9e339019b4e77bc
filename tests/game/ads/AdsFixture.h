#pragma once
// A core scene with analytics up, the ads manager with its adapters, a profile and a
// configuration linked in, and toasts and saves recorded.

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsSetup.h"
#include "game/ads/NetworkAdapters.h"
#include "tests/game/analytics/AnalyticsFixture.h"

namespace game::test {

class AdsFixture : public AnalyticsFixture {
protected:
    AdsFixture() {
        ProfileLink::userData = [this] { return &profile; };
        AdsDataLink::gameConfig = [this] { return std::optional<AdsGameConfig>(config); };
        AdsDataLink::save = [this] { ++saves; };
        AdsUiLink::showNotice = [this](const std::string& text) { toasts.push_back(text); };
        profile.totalWin = 1;
    }
    ~AdsFixture() override {
        ProfileLink::userData = nullptr;
        AdsDataLink::gameConfig = nullptr;
        AdsDataLink::save = nullptr;
        AdsUiLink::showNotice = nullptr;
        AdsUiLink::bannerParentHeight = nullptr;
        AdsUiLink::removeAdsToggle.reset();
        AdsSetup::simulator.reset();
        AdsSettings::ResetCache();
    }

    // Analytics, then the manager object as the core scene holds it.
    void BuildCore(std::optional<AdSimulatorSettings> sim = std::nullopt) {
        InitServices();
        AdsSetup::simulator = sim;
        AdsSetup::Build(*engine::GameObject::Create("AdsManager"));
        Step();
    }

    struct Call {
        AdEvent event;
        AdType type;
    };
    AdCallback Record() {
        return [this](AdEvent e, AdType t) { calls.push_back({e, t}); };
    }

    FreshProfile profile;
    AdsGameConfig config;
    int saves = 0;
    std::vector<std::string> toasts;
    std::vector<Call> calls;
};

}  // namespace game::test
