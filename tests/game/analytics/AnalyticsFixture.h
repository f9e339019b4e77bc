#pragma once
// A core scene with the analytics manager, the local services behind it, and readers for the
// analytics file.

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Network.h"
#include "engine/services/RemoteConfig.h"
#include "game/analytics/FirebaseManager.h"
#include "tests/support/EngineTest.h"

namespace game::test {

class AnalyticsFixture : public engine::test::EngineTest {
protected:
    AnalyticsFixture() {
        // Tests decide reachability themselves; the machine's interfaces do not matter.
        engine::Network::SetForced(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~AnalyticsFixture() override {
        engine::Network::SetForced(std::nullopt);
        engine::AnalyticsSink::SetOptedOut(false);
    }

    FirebaseManager* AddFirebase(bool initAtStart = true) {
        auto* go = engine::GameObject::Create("FirebaseManager");
        auto* manager = go->AddComponent<FirebaseManager>();
        manager->initAtStart = initAtStart;
        return manager;
    }

    // Steps frames of `dt` until `done` holds, waiting a little real time between frames so
    // worker threads can answer.
    template <class F>
    bool StepUntil(F done, float dt = 1.0f / 60, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    // Brings analytics up through the status check (with these remote defaults).
    void InitServices(std::optional<FirebaseManager::RemoteDefaults> defaults = std::nullopt) {
        if (!FirebaseManager::instance) AddFirebase(false);
        Step();
        FirebaseManager::instance->StartCoroutine(FirebaseManager::DoCheckStatus(std::move(defaults), 2.5f));
        ASSERT_TRUE(StepUntil([] { return FirebaseManager::MessageStatus() != FirebaseStatus::Initialing; }));
        ASSERT_EQ(FirebaseManager::AnalyticStatus(), FirebaseStatus::Initialized);
    }

    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(dataDir().Read(engine::AnalyticsSink::kFileName));
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (auto& l : AnalyticsLines())
            if (l["kind"] == "event") names.push_back(l["name"]);
        return names;
    }
    // The parameters of the last event named `name`, as (name, type, value text).
    nlohmann::json LastParams(const std::string& name) const {
        nlohmann::json found;
        for (auto& l : AnalyticsLines())
            if (l["kind"] == "event" && l["name"] == name) found = l["params"];
        return found;
    }
};

}  // namespace game::test
