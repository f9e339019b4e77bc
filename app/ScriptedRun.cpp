#include "app/ScriptedRun.h"

#include "app/StartupFlow.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/core/MessageGSReady.h"
#include "game/persistence/DataManager.h"
#include "game/ai/Character.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/player/PlayerController.h"
#include "game/hud/UIController.h"
#include "game/player/WeaponLink.h"
#include "game/weapons/WeaponController.h"

namespace app {

int LineOfEntry(std::string_view json, int entry) {
    int line = 1, depth = 0, seen = 0;
    bool inString = false, escaped = false, expectEntry = false;
    for (char c : json) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (expectEntry && depth == 1 && c != ']') {
            expectEntry = false;
            if (++seen == entry) return line;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth == 1) expectEntry = true;
        } else if (c == ']' || c == '}') --depth;
        else if (c == ',' && depth == 1) expectEntry = true;
    }
    return 0;
}

std::optional<engine::InputScript> LoadTimeline(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot read the input timeline";
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    std::string why;
    std::optional<engine::InputScript> script = engine::InputScript::Parse(text, why);
    if (script) return script;

    // Name the line: entry errors carry the entry number, JSON errors their own line.
    int line = 0;
    std::smatch m;
    if (std::regex_search(why, m, std::regex(R"(^entry (\d+):)"))) line = LineOfEntry(text, std::stoi(m[1]));
    else if (std::regex_search(why, m, std::regex(R"(line (\d+))"))) line = std::stoi(m[1]);
    error = path.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": bad input timeline: " + why;
    return std::nullopt;
}

namespace {

std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
    return b;
}

}  // namespace

void ScriptedBattle::Start() { StartCoroutine(Begin()); }

engine::Task<> ScriptedBattle::Begin() {
    using game::GameStateManager;
    // As the bot does: start-up loads the profile and reaches the services first.
    auto startedUp = [] { return StartupFlow::Done() || !engine::Object::FindObjectOfType<StartupFlow>(); };
    co_await engine::WaitUntil(startedUp);
    if (!game::DataManager::UserData()) co_await game::DataManager::DoLoad();
    GameStateManager::LoadMain();
    GameStateManager::Idle();
    GameStateManager::LoadGame();
    GameStateManager::Init();
    GameStateManager::Ready(std::make_shared<game::MessageGSReady>());
    GameStateManager::Play();
}

void ScriptedBattle::Update() {
    using game::GameState;
    const bool waiting = game::GameStateManager::CurrentState() == GameState::WaitGameOver;
    if (waiting && !waiting_) waitSince_ = engine::Time::time();
    waiting_ = waiting;
    if (waiting && engine::Time::time() - waitSince_ >= kGameOverDelay) {
        waiting_ = false;
        game::GameStateManager::GameOver();
    }
}

std::string ReportLine(int frame) {
    std::string s = "{\"frame\":" + std::to_string(frame);
    s += ",\"state\":\"" + std::string(game::ToString(game::GameStateManager::CurrentState())) + "\"";
    auto* manager = engine::Object::FindObjectOfType<game::PlayerManager>();
    auto* player = manager ? manager->player : nullptr;
    if (player) {
        engine::Vector3 p = player->transform()->position();
        s += ",\"position\":[" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + "]";
        s += ",\"yaw\":" + Num(player->transform()->eulerAngles().y);
        s += ",\"pitch\":" + Num(player->pitch());
        s += ",\"grounded\":" + std::string(player->Grounded ? "true" : "false");
    } else {
        s += ",\"position\":null,\"yaw\":null,\"pitch\":null,\"grounded\":null";
    }
    if (manager) s += ",\"health\":" + Num(manager->heathCurrent) + ",\"shield\":" + Num(manager->shieldCurrent);
    else s += ",\"health\":null,\"shield\":null";

    // The slot fields stay null without a weapon controller, the counts without a weapon in hand.
    auto* weapon = manager ? dynamic_cast<game::IPlayerWeapon*>(manager->weapon) : nullptr;
    if (weapon) s += ",\"slot\":" + std::to_string(weapon->CurrentWeaponIndex());
    else s += ",\"slot\":null";
    auto* controller = dynamic_cast<game::WeaponController*>(weapon);
    const game::WeaponIdentification* held = controller ? controller->WeaponID() : nullptr;
    if (held)
        s += ",\"magazine\":" + std::to_string(held->bulletsLeftInMagazine) +
             ",\"reserve\":" + std::to_string(held->totalBullets);
    else s += ",\"magazine\":null,\"reserve\":null";
    // Which ammo warning the controls panel shows: "out", "low" or null.
    auto shown = [](const engine::ui::Text* t) { return t && t->gameObject()->activeSelf(); };
    const game::UIController* panel = game::UIController::instance.Get();
    if (panel && shown(panel->txtOut)) s += ",\"ammoLabel\":\"out\"";
    else if (panel && shown(panel->txtLow)) s += ",\"ammoLabel\":\"low\"";
    else s += ",\"ammoLabel\":null";

    int figures = 0;
    for (game::Character* c : engine::Object::FindObjectsOfType<game::Character>())
        if (c->isActiveAndEnabled()) ++figures;
    s += ",\"figures\":" + std::to_string(figures);
    s += ",\"pooled\":" + std::to_string(game::ObjectPool::_instance ? game::ObjectPool::CountAllPooled() : 0);
    s += "}";
    return s;
}

}  // namespace app
