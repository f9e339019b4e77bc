// Plain timelines played from the first frame of play, and the report line.
#include "app/ScriptedRun.h"


#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/core/MessageGSReady.h"
#include "game/persistence/DataManager.h"
#include "game/ui/UIAnimation.h"
#include "game/ai/Character.h"
#include "game/ai/SpawnManagers.h"
#include "game/core/AddressableHelper.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPool.h"
#include "game/player/PlayerController.h"
#include "game/hud/UIController.h"
#include "game/player/WeaponLink.h"
#include "game/weapons/WeaponController.h"
#include "game/world/VehicleController.h"
#include "game/world/VehicleEntry.h"
#include "engine/vehicles/VehicleBehaviour.h"

namespace app {

namespace {

// A JSON string, or null for none (ids may come from the names of files the player dropped in).
std::string Str(const std::optional<std::string>& v) {
    // The JSON library adds the quotes and escapes, and the replace handler swaps invalid UTF-8
    // for U+FFFD where dump would otherwise throw, so an id with odd bytes still gives a line.
    return v ? nlohmann::json(*v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : "null";
}

// Three fixed decimals, so 1.5 prints as 1.500. The result is a bare JSON number, and callers add
// no quotes.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
    return b;
}

}  // namespace

namespace {

// Waits for the first frame of play, then plays the timeline.
class FirstPlayTimeline : public engine::Behaviour {
public:
    engine::InputScript timeline;
    bool home = false;
    void Update() override {
        const game::GameState state = game::GameStateManager::CurrentState();
        // The home area counts as playing when the state is Idle and the player's transform
        // exists, since Idle alone does not show that there is a player to move. A battle needs
        // the Play state and nothing else.
        const bool playing = home ? state == game::GameState::Idle && game::PlayerController::Tf()
                                  : state == game::GameState::Play;
        if (!playing) return;
        engine::Input::PlayScript(timeline);
        // Disabling itself makes this a one-shot. If it stayed enabled, each later Update would
        // start the script again from its beginning.
        SetEnabled(false);
    }
};

}  // namespace

void PlayFromFirstPlay(const engine::InputScript& timeline, bool home) {
    // The component sits on an object of its own and holds a copy of the timeline, so the caller's
    // script need not outlive this call.
    auto* start = engine::GameObject::Create("FirstPlayTimeline")->AddComponent<FirstPlayTimeline>();
    start->timeline = timeline;
    start->home = home;
}

// Takes at most one choice per Update, in list order and not in frame order. With frames 10 and 5,
// the first is applied at 10 and the second on the next Update after it.
void ItemChoices::Update() {
    if (next_ >= choices.size() || game::GameStateManager::CurrentState() != game::GameState::Play) return;
    // Frames count from the battle's first frame of play, as a plain timeline's do.
    if (firstPlayFrame_ < 0) firstPlayFrame_ = engine::Time::frameCount();
    const Options::ItemChoice& c = choices[next_];
    // The wait is relative: with a first play frame of 200 and a choice at 30, nothing happens
    // until frame 230. A frame already past counts as due, so time spent outside Play delays a
    // choice but does not lose it.
    if (engine::Time::frameCount() - firstPlayFrame_ < c.frame) return;
    // Moves on before the lookup, so an unknown id is logged a single time and does not hold up
    // the choices behind it. The reference c stays valid, as the list itself is not changed.
    ++next_;
    // Stays null when the catalog is absent or has no such id, and both end in the error below.
    // The loop does not stop at a match, so the last of several equal ids wins.
    std::shared_ptr<game::ItemIngameData> item;
    if (const auto& catalog = game::DataManager::ItemsInGameAsset)
        for (const auto& i : catalog->list)
            if (i && i->id == c.id) item = i;
    if (!item) {
        engine::Debug::LogError("[Battle] --item: the catalog has no item \"" + c.id + "\"");
        return;
    }
    item->isUnlocked = true;
    game::DataManager::SetCurrentItem(item);
    // An item without a weapon still becomes the current one, but no pickup is posted and the
    // slots are left as they are.
    if (item->weaponSO)
        game::EventDispatcherExtension::PostEvent(this, game::EventID::OnWeaponPickup,
                                                  game::WeaponPickup(0, item->weaponSO));
    engine::Debug::Log("[Battle] current item: " + c.id);
}

// Builds the JSON by hand, each field after the first bringing its own leading comma. Both sides
// of every branch write the same keys, with null where there is no value, so a reader finds the
// same fields in each line.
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
    // A dynamic_cast of null gives null, so a missing manager, weapon or controller falls through
    // to the null fields without further tests. A weapon that is not a WeaponController still
    // reports its slot, but no counts.
    auto* controller = dynamic_cast<game::WeaponController*>(weapon);
    const game::WeaponIdentification* held = controller ? controller->WeaponID() : nullptr;
    if (held)
        s += ",\"magazine\":" + std::to_string(held->bulletsLeftInMagazine) +
             ",\"reserve\":" + std::to_string(held->totalBullets);
    else s += ",\"magazine\":null,\"reserve\":null";
    s += ",\"weapon\":" + Str(held && held->weapon ? held->weapon->_name : std::nullopt);
    // Which ammo warning the controls panel shows: "out", "low" or null.
    auto shown = [](const engine::ui::Text* t) { return t && t->gameObject()->activeSelf(); };
    // The labels are judged by their own active flag, not by whether their parents show. "out" is
    // tested first and wins if both are on.
    const game::UIController* panel = game::UIController::instance.Get();
    if (panel && shown(panel->txtOut)) s += ",\"ammoLabel\":\"out\"";
    else if (panel && shown(panel->txtLow)) s += ",\"ammoLabel\":\"low\"";
    else s += ",\"ammoLabel\":null";
    // The item menu's current item (its weapon is the one the menu put in slot 0).
    const auto item = game::DataManager::CurrentItem();
    s += ",\"item\":" + Str(item ? item->id : std::nullopt);

    // Counts Character components that are enabled on active objects, while the enemies and allies
    // below are the plain sizes of their managers' lists, so the numbers need not add up.
    int figures = 0;
    for (game::Character* c : engine::Object::FindObjectsOfType<game::Character>())
        if (c->isActiveAndEnabled()) ++figures;
    s += ",\"figures\":" + std::to_string(figures);
    s += ",\"enemies\":" + std::to_string(game::EnemiesManager::Zombies().size());
    s += ",\"allies\":" + std::to_string(game::AlliesManager::Soliders().size());
    s += ",\"pooled\":" + std::to_string(game::ObjectPool::_instance ? game::ObjectPool::CountAllPooled() : 0);
    s += ",\"spawned\":" + std::to_string(game::AddressableHelper::CountSpawned());

    // The vehicle driven, the one whose zone the player stands in, and where the first of them is.
    const game::VehicleEntry* entry = game::VehicleEntry::instance.Get();
    const game::VehicleController* driven = entry ? entry->Driving() : nullptr;
    const game::VehicleController* near = entry ? entry->Nearby() : nullptr;
    auto name = [](const game::VehicleController* v) {
        return v ? "\"" + v->gameObject()->name() + "\"" : std::string("null");
    };
    s += ",\"vehicle\":" + name(driven) + ",\"nearVehicle\":" + name(near);
    // The driven vehicle goes before the nearby one. The position is read from its kit, which the
    // vehicle templates put on a child object and not on the controller's own.
    const game::VehicleController* located = driven ? driven : near;
    if (const engine::VehicleBehaviour* kit = located ? located->Vehicle() : nullptr) {
        const engine::Vector3 p = kit->transform()->position();
        s += ",\"vehiclePosition\":[" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + "]";
    } else {
        s += ",\"vehiclePosition\":null";
    }
    s += "}";
    return s;
}

}  // namespace app
