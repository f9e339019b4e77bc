#pragma once
// The weapon controller's trigger and ammunition: the trigger by shooting method, the fire-rate
// cooldowns, what one trigger spends and starts (one shooting per fire point, the rest of a
// burst one shot per timeBetweenShots), the reload and the end of a selection. Every wait is a
// GameTimer polled in the controller's LateUpdate, due in the frames the routines they replace
// resumed in; the waits live in storage kept from shot to shot, so firing allocates nothing.
// Internal to the weapon room. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/GameTimer.h"

namespace game {

class WeaponController;
class WeaponIdentification;
class WeaponSO;

class WeaponTrigger {
public:
    explicit WeaponTrigger(WeaponController& controller);

    // The frame's trigger by shooting method, for a weapon that may fire.
    void Pull(float dt);
    // Shoots once by the definition's style (the cooldown starts whatever happens).
    void Shoot();
    // Starts a reload of the weapon in hand.
    void StartReload();
    // Ends a running reload without refilling.
    void CancelReload();
    // The selection ends kSelectTime after the weapon is unholstered (a new one restarts it).
    void StartSelection();
    // Runs every wait that is due, in the order they began.
    void LateUpdate();
    // Drops every wait (the controller's object stops).
    void Stop();

private:
    enum class Kind { Cooldown, Selection, Reload, Burst };
    struct Wait {
        Kind kind = Kind::Cooldown;
        GameTimer timer;
        unsigned seq = 0;
        bool live = false;
        // A burst: the weapon it belongs to, and its shots fired and due.
        std::shared_ptr<const WeaponSO> so;
        engine::Ref<WeaponIdentification> id;
        int fired = 0, shots = 0;
    };

    Wait& Add(Kind kind, float seconds);
    void Drop(Kind kind);
    void Fire(bool melee);
    // One shot of a shooting: the ray, then what the player sees and feels.
    void ShotOf(const WeaponSO& so, WeaponIdentification* id);
    void SpawnerShot();
    void Finish(size_t index);

    WeaponController& c_;
    std::vector<Wait> waits_;
    std::vector<size_t> due_;
    unsigned nextSeq_ = 0;
};

}  // namespace game
