#pragma once
// A fresh engine per test, with the per-user data directory in a temporary folder so tests
// never touch the real one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/runtime/StandardModules.h"
#include "tests/engine/platform/TempDir.h"

namespace engine::test {

// Appends "<id>.<Call>" for every life-cycle call to a shared journal.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    void Clear() { lines.clear(); }
};

struct Recorder : Behaviour {
    Recorder(Journal* j, std::string name) : journal(j), id(std::move(name)) {}
    Journal* journal = nullptr;
    std::string id;
    void Rec(const char* what) {
        if (journal) journal->Add(id + "." + what);
    }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : dataDir_("grimfield-engine") {
        Paths::SetDataDirectory(dataDir_.path());
        engine_ = std::make_unique<Engine>();
        InstallStandardModules(*engine_);
    }
    ~EngineTest() override {
        engine_.reset();
        Paths::ResetDataDirectory();
    }

    Engine& engine() { return *engine_; }
    void Step(float dt = 1.0f / 60) { engine_->Step(dt); }
    void Run(int frames, float dt = 1.0f / 60) { engine_->Run(frames, dt); }
    const TempDir& dataDir() const { return dataDir_; }

    LogCapture log;
    // Declared before the engine so that behaviours writing to it during the engine's
    // teardown still find it alive.
    Journal journal;

private:
    TempDir dataDir_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace engine::test
