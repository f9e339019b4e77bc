/*
 * Gives animator parameter names as compile-time integer ids, in two tables that hold no state and
 * need no instance. The string literal decides the id and the member name plays no part, so a
 * literal that differs by one letter from the name in the animator still compiles but addresses
 * another parameter. A name that occurs in both tables, such as "Speed" or "WeaponType", gives the
 * same id in both. Members that look alike can still hash different literals, so compare the
 * literals before exchanging one table for the other.
 */
#pragma once
// Hashes of the animator parameter names the figures use. Characters address parameters only
// through these, never by string. The hash is stable across runs and builds, so the tables are
// compile-time constants.

#include "engine/anim/Animator.h"

namespace game {

// Member names come in two styles here, some equal to their literal and some in lower case with a
// Param ending. Renaming a member changes no id, while editing a literal does.
struct AnimatorConstants {
    static constexpr int Rotation = engine::Animator::StringToHash("Rotation");
    static constexpr int MovementX = engine::Animator::StringToHash("MovementX");
    static constexpr int MovementZ = engine::Animator::StringToHash("MovementZ");
    static constexpr int MovementSpeed = engine::Animator::StringToHash("MovementSpeed");
    static constexpr int CrouchToStand = engine::Animator::StringToHash("CrouchToStand");
    static constexpr int Grounded = engine::Animator::StringToHash("Grounded");
    static constexpr int Jump = engine::Animator::StringToHash("Jump");
    static constexpr int FreeFall = engine::Animator::StringToHash("FreeFall");
    static constexpr int MotionSpeed = engine::Animator::StringToHash("MotionSpeed");
    static constexpr int WeaponType = engine::Animator::StringToHash("WeaponType");
    static constexpr int WeaponTypeFloat = engine::Animator::StringToHash("WeaponTypeFloat");
    static constexpr int IsAiming = engine::Animator::StringToHash("IsAiming");
    static constexpr int Attack = engine::Animator::StringToHash("Attack");
    static constexpr int AttackCancel = engine::Animator::StringToHash("AttackCancel");
    static constexpr int Combo = engine::Animator::StringToHash("Combo");
    static constexpr int Reload = engine::Animator::StringToHash("Reload");
    // "GetHit" is not the "Hit" of AnimatorConstantsV1::hitParam, so the two address different
    // parameters.
    static constexpr int GetHit = engine::Animator::StringToHash("GetHit");
    static constexpr int GetHitAngle = engine::Animator::StringToHash("GetHitAngle");
    static constexpr int CancelGetHit = engine::Animator::StringToHash("CancelGetHit");
    // Hashes plain "Speed", a separate parameter from "MovementSpeed" and "MotionSpeed" above.
    static constexpr int speedParam = engine::Animator::StringToHash("Speed");
    static constexpr int isAttackingParam = engine::Animator::StringToHash("IsAttacking");
    static constexpr int isKnocking = engine::Animator::StringToHash("IsKnocking");
    static constexpr int idleParam = engine::Animator::StringToHash("Idle");
    static constexpr int fightParam = engine::Animator::StringToHash("Fight");
    static constexpr int runParam = engine::Animator::StringToHash("Run");
    static constexpr int deathParam = engine::Animator::StringToHash("Death");
    // The same parameter as Attack.
    static constexpr int attackParam = engine::Animator::StringToHash("Attack");
};

// Shares "Speed", "Attack", "AttackCancel", "WeaponType", "WeaponTypeFloat", "Idle", "Jump" and
// "IsAiming" with AnimatorConstants. Its other literals occur only here, so an animator used with
// this table must have them under exactly these names.
struct AnimatorConstantsV1 {
    static constexpr int speedParam = engine::Animator::StringToHash("Speed");
    static constexpr int attackParam = engine::Animator::StringToHash("Attack");
    // A separate name from "Combo" in the other table, although both stand beside an attack
    // parameter.
    static constexpr int attackCountParam = engine::Animator::StringToHash("AttackCount");
    static constexpr int attackCancelParam = engine::Animator::StringToHash("AttackCancel");
    static constexpr int weaponTypeParam = engine::Animator::StringToHash("WeaponType");
    static constexpr int weaponTypeFloatParam = engine::Animator::StringToHash("WeaponTypeFloat");
    static constexpr int hitParam = engine::Animator::StringToHash("Hit");
    // The words are the other way round from "CancelGetHit" in AnimatorConstants, so the ids
    // cannot stand in for each other.
    static constexpr int hitCancelParam = engine::Animator::StringToHash("HitCancel");
    static constexpr int idleParam = engine::Animator::StringToHash("Idle");
    // The literal is "Walking", not "Walk" as the member name suggests.
    static constexpr int walkParam = engine::Animator::StringToHash("Walking");
    static constexpr int jumpParam = engine::Animator::StringToHash("Jump");
    static constexpr int aimParam = engine::Animator::StringToHash("IsAiming");
    // This and the next literal begin with "GetUpFrom", while the members say stand. Search for
    // the literal when looking for the parameter in an animator.
    static constexpr int standBackParam = engine::Animator::StringToHash("GetUpFromBack");
    static constexpr int standBellyParam = engine::Animator::StringToHash("GetUpFromBelly");
    static constexpr int appearParam = engine::Animator::StringToHash("Appear");
    static constexpr int appearTypeParam = engine::Animator::StringToHash("AppearType");
    static constexpr int victoryParam = engine::Animator::StringToHash("Victory");
    static constexpr int victoryTypeParam = engine::Animator::StringToHash("VictoryType");
    static constexpr int carGetIn = engine::Animator::StringToHash("CarGetIn");
    static constexpr int carOpenDoor = engine::Animator::StringToHash("CarOpenDoor");
    static constexpr int carRollDoor = engine::Animator::StringToHash("CarRollDoor");
    static constexpr int carGetOut = engine::Animator::StringToHash("CarGetOut");
    static constexpr int carCloseDoor = engine::Animator::StringToHash("CarCloseDoor");
    static constexpr int carDrive = engine::Animator::StringToHash("CarDrive");
    static constexpr int motoGetOn = engine::Animator::StringToHash("MotoGetOn");
    static constexpr int motoGetOff = engine::Animator::StringToHash("MotoGetOff");
    static constexpr int motoRide = engine::Animator::StringToHash("MotoRide");
};

}  // namespace game
