/*
 * Turns game events into weapon changes and runs the weapon in hand each frame. Going from Ready
 * to Play rebuilds the inventory from initialWeapons, a pickup fills or replenishes a slot, and
 * the player's death and rebirth hide and show the holder. New weapons come into hand through
 * SelectWeapon, which sets the definition, instance and fire points that the trigger, shot and
 * presentation parts share. Update works only while a definition is selected: presentation first,
 * then the trigger, then the reload check. A selection is refused while reloading_ is set, so
 * StartGame and PickUp cancel a reload first.
 */
#include "game/weapons/WeaponController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/VirtualCamera.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameStateManager.h"
#include "game/core/ObjectPayload.h"
#include "game/player/InputManager.h"
namespace game {


WeaponUpdateView ToWeaponUpdateView(const MessageWeapon& m) {
    WeaponUpdateView v;
    v.slot = m.slot;
    v.isInUse = m.isInUse;
    v.reloading = m.reloading;
    if (m.so) {
        v.infiniteBullets = m.so->infiniteBullets;
        // Pictures are looked up through the instance's assets, so the icon needs a live instance
        // as well as a definition that names one; otherwise the view keeps its default icon.
        if (const WeaponIdentification* id = m.id.Get(); id && id->assets && !m.so->icon.empty())
            v.icon = id->assets->Sprite(m.so->icon);
    }
    if (auto* id = m.id.Get()) {
        v.magazineSize = id->magazineSize;
        v.bulletsLeftInMagazine = id->bulletsLeftInMagazine;
        v.totalBullets = id->totalBullets;
        v.instance = id->gameObject();
    }
    return v;
}

std::optional<WeaponUpdateView> ReadWeaponUpdate(const engine::Any& payload) {
    if (const auto* m = engine::any_cast<MessageWeapon>(&payload)) return ToWeaponUpdateView(*m);
    if (const auto* v = engine::any_cast<WeaponUpdateView>(&payload)) return *v;
    return std::nullopt;
}

// Narrower than ReadWeaponUpdate: a posted WeaponUpdateView gives nullopt here.
std::optional<WeaponUpdateView> WeaponController::ReadUpdate(const engine::Any& payload) const {
    if (const auto* m = engine::any_cast<MessageWeapon>(&payload)) return ToWeaponUpdateView(*m);
    return std::nullopt;
}

MessageWeapon WeaponController::currentMessageWeapon() const {
    return MessageWeapon{weaponSO_, weaponID_, true, currentWeaponIndex, reloading_};
}

std::optional<float> WeaponController::MovementSpeedWhileAiming() const {
    if (weaponSO_ && weaponSO_->setMovementSpeedWhileAiming) return weaponSO_->movementSpeedWhileAiming;
    return std::nullopt;
}

float WeaponController::DistanceFactor(const game::WeaponSO& so, float distance) {
    if (!so.applyDamageReductionBasedOnDistance || distance <= so.minimumDistanceToApplyDamageReduction) return 1;
    return so.minimumDistanceToApplyDamageReduction / distance * so.damageReductionMultiplier;
}

// The result points into the definition and is valid only as long as that lives. The address it
// points to may be empty.
const std::string* WeaponController::ImpactMarkFor(const game::WeaponSO& so, int layer) {
    const auto& b = so.bulletHoleImpact;
    switch (layer) {
        case 7:
        case 10: return &b.grassImpact;
        case 11: return &b.metalImpact;
        case 12: return &b.mudImpact;
        case 13: return &b.woodImpact;
        default: return nullptr;
    }
}

// Negative counts are taken as zero. With a magazine size of 30, 10 rounds loaded and 50 in
// reserve, 60 are pooled: 30 are loaded and limited magazines leave 30. With 5 loaded and 10 in
// reserve, the magazine gets 15 and the reserve 0.
std::pair<int, int> WeaponController::Reloaded(const game::WeaponSO& so, int magazineSize, int magazine, int reserve) {
    // Counts are kept apart from any sum that could pass 32 bits.
    const int64_t pooled = static_cast<int64_t>(std::max(0, magazine)) + std::max(0, reserve);
    const int mag = static_cast<int>(std::min<int64_t>(pooled, std::max(0, magazineSize)));
    if (!so.limitedMagazines) return {mag, std::max(0, reserve)};  // the spare magazines never run out
    return {mag, static_cast<int>(std::min<int64_t>(pooled - mag, INT32_MAX))};
}

void WeaponController::Start() {
    canShoot_ = true;
    if (mainCM) mainCM->lens.fieldOfView = kDefaultFOV;
    // Remembers the authored mask before any weapon overrides it; ChangeWeapon goes back to it for
    // weapons without an override.
    defaultHitLayer = hitLayer;
}

void WeaponController::OnEnable() {
    auto* bus = EventDispatcher::Instance();
    bus->RegisterListener(EventID::OnWeaponPickup, EventCallback::Bind<&WeaponController::OnWeaponPickup>(this));
    bus->RegisterListener(EventID::OnDeath, EventCallback::Bind<&WeaponController::OnDeath>(this));
    bus->RegisterListener(EventID::OnReborn, EventCallback::Bind<&WeaponController::OnReborn>(this));
    GameStateManager::OnStateChanged.Add(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&WeaponController::OnStateChanged>(this));
}

void WeaponController::OnDisable() {
    // The bus is allowed to be gone by now. The state delegate is static and does not depend on
    // it, so it is removed either way.
    if (auto* bus = EventDispatcher::Current()) {
        bus->RemoveListener(EventID::OnWeaponPickup, EventCallback::Bind<&WeaponController::OnWeaponPickup>(this));
        bus->RemoveListener(EventID::OnDeath, EventCallback::Bind<&WeaponController::OnDeath>(this));
        bus->RemoveListener(EventID::OnReborn, EventCallback::Bind<&WeaponController::OnReborn>(this));
    }
    GameStateManager::OnStateChanged.Remove(
        decltype(GameStateManager::OnStateChanged)::DelegateType::Bind<&WeaponController::OnStateChanged>(this));
    // Waits stop with the object; nothing may be left half done.
    trigger_.Stop();
    // A reloading_ left set would make SelectWeapon refuse after the next enable, and a set
    // selectingWeapon or an unset canShoot_ would keep Update from pulling the trigger.
    reloading_ = false;
    selectingWeapon = false;
    canShoot_ = true;
}

void WeaponController::OnStateChanged(GameState current, GameState last, const engine::Any&) {
    // Entering Play from any other state keeps the inventory and its ammunition.
    if (current == GameState::Play && last == GameState::Ready) StartGame();
}

void WeaponController::OnDeath(const engine::Any& payload) {
    auto* go = ObjectOfPayload(payload);
    // Hiding the holder hides the instances under it without touching the inventory, the selection
    // or the counts.
    if (go && go->CompareTag("Player") && weaponHolder) weaponHolder->gameObject()->SetActive(false);
}

void WeaponController::OnReborn(const engine::Any& payload) {
    // The weapon put away at the death comes back with a revived player.
    auto* go = ObjectOfPayload(payload);
    if (go && go->CompareTag("Player") && weaponHolder) weaponHolder->gameObject()->SetActive(true);
}

void WeaponController::OnWeaponPickup(const engine::Any& payload) {
    // The payload holds the slot first, PickUp takes it last.
    if (const auto* p = engine::any_cast<WeaponPickup>(&payload)) PickUp(p->second, p->first);
}

WeaponIdentification* WeaponController::CreateInstance(const std::shared_ptr<const game::WeaponSO>& so) {
    engine::Transform* parent = weaponHolder ? weaponHolder.Get() : transform();
    engine::TemplatePtr tmpl = assets ? assets->Template(so->weaponObject) : nullptr;
    engine::GameObject* go = nullptr;
    if (tmpl) {
        go = engine::Object::Instantiate(*tmpl, parent);
    } else {
        engine::Debug::LogWarning("[WeaponController] no weapon template \"" + so->weaponObject + "\"");
        go = engine::GameObject::Create(so->weaponObject.empty() ? "Weapon" : so->weaponObject, parent);
    }
    auto* id = go->GetComponentInChildren<WeaponIdentification>(true);
    if (!id) id = go->AddComponent<WeaponIdentification>();
    // A definition authored on the template is kept; the requested one only fills a gap.
    if (!id->weapon) id->weapon = so;
    // Must be set before InitAmmo, which takes the pickup picture from these assets; the callers
    // run InitAmmo after this returns.
    id->assets = assets;
    return id;
}

void WeaponController::StartGame() {
    trigger_.CancelReload();
    if (weaponHolder) weaponHolder->gameObject()->SetActive(true);
    std::vector<engine::Ref<WeaponIdentification>> previous = std::move(inventory);
    inventory.clear();
    if (initialWeapons.empty()) return;
    for (const auto& so : initialWeapons) {
        // A null entry takes no slot, so later weapons move up: A, null, B fill slots 0 and 1.
        if (!so) continue;
        WeaponIdentification* id = nullptr;
        for (auto& old : previous)
            if (old && old->weapon && old->weapon->weaponObject == so->weaponObject) {
                id = old.Get();
                // Each old instance is claimed once. Clearing the reference keeps it from the
                // destroying loop below and makes a second entry with the same weaponObject get an
                // instance of its own.
                old = nullptr;
                break;
            }
        if (!id) id = CreateInstance(so);
        inventory.emplace_back(id);
        id->InitAmmo();
        presentation_.WarmPools(*so, static_cast<int>(id->FirePoint.size()));
    }
    // Picked-up weapons live until the next game start.
    for (auto& old : previous)
        if (old) engine::Object::Destroy(old->gameObject());
    // With the old index still at 0, SelectWeapon(0) would return as if nothing had changed. A
    // negative index also leaves out the holster sound.
    currentWeaponIndex = -1;
    SelectWeapon(0);
}

void WeaponController::SelectWeapon(int index) {
    if (reloading_ || index < 0 || index >= static_cast<int>(inventory.size()) || index == currentWeaponIndex) return;
    // Posted before weaponSO_ is cleared, as the sound message carries the old definition.
    if (weaponSO_ && currentWeaponIndex >= 0) PostSound(WeaponSoundKind::Holster, weaponSO_);
    weaponSO_ = nullptr;
    // Unholster sets canShoot_ again within this same call, so selectingWeapon is what holds the
    // trigger back in Update until FinishedSelection clears it.
    canShoot_ = false;
    selectingWeapon = true;
    currentWeaponIndex = index;
    for (int i = 0; i < static_cast<int>(inventory.size()); ++i) {
        WeaponIdentification* id = inventory[static_cast<size_t>(i)].Get();
        if (!id) continue;
        // Every live instance is switched off first and only the chosen one comes back on through
        // Unholster.
        id->gameObject()->SetActive(false);
        if (id->anim) id->anim->SetEnabled(false);
        if (i == index) {
            ChangeWeapon(i);
            Unholster(id);
        }
        // One update goes out for each live slot, so listeners learn which weapon is in hand and
        // which are not.
        PostUpdate(MessageWeapon{id->weapon, id, i == index, i});
    }
}

// The slot must be in range and hold a live instance; SelectWeapon checks both.
void WeaponController::ChangeWeapon(int slot) {
    WeaponIdentification* id = inventory[static_cast<size_t>(slot)].Get();
    weaponSO_ = id->weapon;
    weaponID_ = id;
    hitLayer = weaponSO_ && weaponSO_->isOverrideHitLayer ? weaponSO_->overrideHitLayer : defaultHitLayer;
    EventDispatcherExtension::PostEvent(this, EventID::OnWeaponChange, weaponSO_);
}

void WeaponController::Unholster(WeaponIdentification* instance) {
    canShoot_ = true;
    // Replaces the whole list, so shells and flashes leave from this weapon and not from the one
    // before.
    firePoint = instance->FirePoint;
    instance->gameObject()->SetActive(true);
    if (instance->anim) instance->anim->SetEnabled(true);
    instance->PlayAnim("Unholster");
    PostSound(WeaponSoundKind::Unholster, instance->weapon);
    trigger_.StartSelection();
}

void WeaponController::PickUp(const std::shared_ptr<const game::WeaponSO>& definition, int slot) {
    if (!definition || slot < 0) return;
    // A selection cannot be made during a reload: end it first.
    trigger_.CancelReload();
    // A slot past the end becomes the next free one, so no gaps arise: with two weapons held, slot
    // 5 becomes slot 2.
    if (slot >= static_cast<int>(inventory.size())) {
        slot = static_cast<int>(inventory.size());
        inventory.emplace_back();
    }
    auto& held = inventory[static_cast<size_t>(slot)];
    if (!held || held->weapon != definition) {
        if (held) engine::Object::Destroy(held->gameObject());
        WeaponIdentification* id = CreateInstance(definition);
        held = id;
        weaponID_ = id;
        Unholster(id);
        // Ammunition is set before SelectWeapon so that the update it posts already shows the full
        // counts.
        id->InitAmmo();
        presentation_.WarmPools(*definition, static_cast<int>(id->FirePoint.size()));
        // Lets SelectWeapon accept the slot even when it was already the current one, as when the
        // weapon in hand is replaced.
        currentWeaponIndex = -1;
        SelectWeapon(slot);
        return;
    }
    WeaponIdentification* id = held.Get();
    // The same weapon again adds its magazines to the reserve: a size of 30 and 3 magazines credit
    // 90 rounds and leave the loaded magazine alone. Spawner and Booster weapons are reset to
    // their starting counts below instead, so their pickups do not add up.
    if (definition->shootStyle != ShootStyle::Spawner && definition->shootStyle != ShootStyle::Booster) {
        // Credit the slot's own instance, which need not be the one in hand.
        id->AddReserve(static_cast<int64_t>(definition->magazineSize) * definition->totalMagazines);
        PostUpdate(MessageWeapon{id->weapon, id, slot == currentWeaponIndex, slot});
        return;
    }
    Unholster(id);
    id->InitAmmo();
}

void WeaponController::PickUpDev(int n) {
    if (n >= 0 && n < static_cast<int>(allWeapons.size())) PickUp(allWeapons[static_cast<size_t>(n)], 1);
}

void WeaponController::PostUpdate(const MessageWeapon& m) {
    EventDispatcherExtension::PostEvent(this, EventID::OnUIWeaponUpdate, m);
}

void WeaponController::PostSound(WeaponSoundKind kind, const std::shared_ptr<const game::WeaponSO>& so) {
    // The player's own weapon: heard at the ears.
    if (so) EventDispatcherExtension::PostEvent(this, EventID::OnWeaponSound, MessageWeaponSound{kind, so});
}

void WeaponController::Update() {
    if (!weaponSO_) return;
    const float dt = engine::Time::deltaTime();
    presentation_.Update(dt);
    // Cleared before the trigger is pulled, so a release is already seen in this frame.
    if (!InputManager::shooting) holding = false;
    // Runs before canShoot_ is tested, so whatever it changes there counts in this same frame.
    trigger_.EndCooldown();
    if (canShoot_ && !reloading_ && !selectingWeapon) trigger_.Pull(dt);
    if (!weaponSO_ || weaponSO_->shootStyle == ShootStyle::Melee) return;

    WeaponIdentification* id = weaponID_.Get();
    // An empty reserve has nothing to load, so neither an empty magazine nor the reload button
    // starts a reload.
    if (!id || id->totalBullets <= 0 || reloading_) return;
    // Empty: the magazine cannot pay for another trigger.
    const bool empty = AutoReloads() && id->bulletsLeftInMagazine < std::max(1, weaponSO_->ammoCostPerFire);
    const bool asked = InputManager::reloading && id->bulletsLeftInMagazine < id->magazineSize;
    // With a cost of 3, two rounds left count as empty; a cost of 0 is taken as 1, so the magazine
    // must then reach zero. The button does nothing on a full magazine.
    if (empty || asked) trigger_.StartReload();
}

void WeaponController::LateUpdate() { trigger_.LateUpdate(); }

}  // namespace game
