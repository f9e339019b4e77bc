#pragma once
// The weapon controller's trigger and ammunition: the trigger by shooting method, the fire-rate
// cooldowns, what one trigger spends and starts (one shooting per fire point, the rest of a
// burst one shot per timeBetweenShots), the reload and the end of a selection. Every wait is a
// GameTimer polled in the controller's LateUpdate, due in the frames the routines they replace
// resumed in; the waits live in storage kept from shot to shot, so firing allocates nothing.
// The fire-rate cooldown is the exception: it is polled before the trigger in the same Update,
// so a shot comes in the first frame the cooldown allows, and a held trigger carries the part
// of a frame it waited into the next cooldown, so held fire keeps the fire rate on average at
// any frame rate (one trigger a frame at most: a cooldown shorter than a frame fires every frame).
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

    // Ends the fire-rate cooldown when it is due (before the trigger of the frame).
    void EndCooldown();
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
    enum class Kind { Selection, Reload, Burst };
    struct Wait {
        Kind kind = Kind::Selection;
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

    void StartCooldown(float seconds);

    WeaponController& c_;
    GameTimer cooldown_;
    // The frame the last cooldown ended in and how far past its end that frame came.
    int cooldownEndedFrame_ = -1;
    double cooldownLate_ = 0;
    std::vector<Wait> waits_;
    std::vector<size_t> due_;
    unsigned nextSeq_ = 0;
};

}  // namespace game
