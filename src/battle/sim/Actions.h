#pragma once
// What a soldier's finished action does: the two action slots (body and
// weapon, ActionSlot in BattleRecords.h, keywords in ActionKeywords.h), the
// fixed exertion and exposure tables, performing an action, clearing a weapon
// malfunction, the bookkeeping after every action and one turning step of a
// vehicle mount.
//
// Random draws: RepairMalfunction makes one COM_CheckTrait (four draws) on a
// jammed weapon and none otherwise; PerformAction draws only through the
// steps it calls (the move and drive steps, RepairMalfunction).
//
// Impossible bookkeeping (loading an empty weapon, reloading without stock,
// an unknown code) leaves a note in the rules message buffer
// (RulesMessageBuffer) and changes nothing else; the action still counts as
// performed.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// How tiring an action is per tenth of its duration, and how much attention
// it draws; 0 for a code outside 0..22.
int ActionExertion(int code);
int ActionExposure(int code);

// The acting weapon of the soldier: the instance of the selected weapon slot,
// or of slot 0 when no slot is selected or the selected one is empty; null
// without either.
WeaponInstance* ActingWeapon(BattleSoldier& soldier);

// FIRE's own bookkeeping on the acting weapon: the rounds fired (0 without an
// acting weapon). The fixed grenade row throws 1, taking one from the stock
// of the selected slot and kind when there is one; hand to hand strikes 1;
// any other weapon fires min(burst, rounds left + 1), unchambers, turns the
// soldier to the slot's facing, wears and empties its load as it goes.
int TakeFireRounds(BattleSoldier& soldier, int slot);

// Whether the slot's action is a FIRE that the unit slice performs when it
// starts rather than when it ends: the selected weapon slot holds a weapon
// whose type fires directly (WeaponFiresAtActionStart).
bool PerformsAtActionStart(const BattleSoldier& soldier, int slot);

// Performs the finished action of the soldier's slot (0 body, 1 weapon).
void PerformAction(BattleSoldier& soldier, int slot);

// One clearing roll on the weapon in the soldier's weapon slot 0..4: a badly
// jammed weapon may become merely jammed (or broken), a jammed one clear (or
// badly jammed). Nothing for a slot without a weapon or an unjammed weapon.
void RepairMalfunction(BattleSoldier& soldier, int weaponSlot);

// The bookkeeping after every performed action: the team's progress on its
// order step, the re-plan flag for a target out of play, a detached soldier
// rejoining its team, exposure, and a soldier arriving at its spot.
void UpdateAfterAction(BattleSoldier& soldier, int slot);

// One turning step (code 18) of the vehicle's turret (for its commander,
// gunner or loader, when the type has two mounts) or hull: at most 8 facing
// units toward the mount's desired facing. A hull of a crew-inside vehicle
// team with more than 20 units still to turn crushes the element under it
// and stops.
void RotateVehicleMountStep(BattleVehicle& vehicle, BattleSoldier& soldier);

// Drops the soldier's aim (aim value, shot counter, last target soldier) and
// that of its team's gunner when the gunner is another soldier.
void DropSoldierAim(BattleSoldier& soldier, BattleTeam* team);
