#pragma once
// A core scene with analytics up, the ads manager with its adapters, a 1920x1080 UI root with
// a toast, and a profile and a configuration linked in through the managers' link; saves are
// counted.

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Toasts.h"
#include "game/ui/UIAnimation.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AdsSetup.h"
#include "game/ads/NetworkAdapters.h"
#include "tests/game/analytics/AnalyticsFixture.h"
#include "tests/game/ui/TestToast.h"

namespace game::test {

class AdsFixture : public AnalyticsFixture {
protected:
    AdsFixture() { profile.totalWin = 1; }
    ~AdsFixture() override {
        AdsSetup::simulator.reset();
        AdsSettings::ResetCache();
    }

    // Analytics, then the manager object as the core scene holds it.
    void BuildCore(std::optional<AdSimulatorSettings> sim = std::nullopt) {
        engine::Screen::SetSize(1920, 1080);
        uiRoot = engine::GameObject::Create("UIRoot");
        uiRoot->AddComponent<engine::ui::Canvas>();
        uiRoot->AddComponent<UIAnimManager>();
        toast = BuildToast(uiRoot->transform());
        AddFirebase(false)->profileLink = link;
        InitServices();
        AdsSetup::simulator = sim;
        AdsSetup::Build(*engine::GameObject::Create("AdsManager"), link);
        Step();
    }

    // The toast's text once any cross-fade has finished.
    std::string ToastText() {
        Run(20, 1.0f / 60);
        return toast->message->text();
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
    // The profile's owner as the ads and analytics see it: this profile and configuration, with
    // the saves counted.
    struct Link final : AdsDataLink {
        AdsFixture& f;
        explicit Link(AdsFixture& fixture) : f(fixture) {}
        ProfileView* UserData() override { return &f.profile; }
        std::string GameConfigJson() override { return "{}"; }
        std::optional<AdsGameConfig> GameConfig() override { return f.config; }
        void Save() override { ++f.saves; }
    };
    std::shared_ptr<Link> link = std::make_shared<Link>(*this);
    engine::GameObject* uiRoot = nullptr;
    UIToast* toast = nullptr;
    std::vector<Call> calls;
};

}  // namespace game::test
