#pragma once
// A soldier's choice of its next action. Every soldier has two timed action
// slots, the body slot (0) and the weapon slot (1); whenever one runs out the
// unit slice asks ChooseNextAction for the slot's next action. The behaviours
// are tried in a fixed order (out of play, captivity, morale, crew, weapon or
// movement) and every path ends with an action in the slot: REST (or COWER
// for a cowering soldier) is the fallback. A fatigue test follows every
// choice.
//
// Random draws, in this order: StartRestAction draws one GameRandom (the
// rest's length) every time it runs; TakeFatigueRest always draws one, even
// when the morale state then keeps the soldier going.
#include "battle/units/BattleRecords.h"

// The longest rest (tenths of a second), before the condition and the roll
// take off up to 51 and 19.
inline constexpr int kRestBaseDuration = 100;
// The scavenging search: fallen soldiers closer than this (half-element
// units, height included), and the ammunition level from which only a slot
// without rounds sends the soldier looking.
inline constexpr int kScavengeReach = 9;
inline constexpr int kScavengeAmmoLevel = 170;
// The AMMO action that follows a successful search.
inline constexpr int kScavengeDuration = 100;
inline constexpr int kStatusScavenging = 29;

// Starts the next action of the soldier's slot (0 body, 1 weapon). A slot
// other than 0 and 1 is ignored.
void ChooseNextAction(BattleSoldier& soldier, int slot);

// Called for the soldiers of a team whose team AI ran in this pass, before
// the slot is advanced: when the AI order changed against the copy of the
// ordered command taken at the run's start, an AIM, a mortar ranging (22) or
// an unobserved FIRE at another tile than the ordered command's becomes REST;
// a REST then ends in this pass.
void CancelActionsOnNewOrder(BattleTeam& team, BattleSoldier& soldier, int slot);

// Starts REST in the slot: 100 - condition / 10 - (GameRandom mod 20) tenths,
// at the soldier's own place; a REST that continues keeps its elapsed time
// and change counter. The weapon slot also selects its weapon anew (except
// under status codes 19, and 26 with a usable selection). A cowering soldier
// (suppression 4) starts COWER instead.
void StartRestAction(BattleSoldier& soldier, int slot);

// The soldier rests because it rides in another team's vehicle, is
// incapacitated or killed (first dropping prone in the body slot), or its
// team's vehicle is destroyed (team status 5 or more). True when it acted.
bool RestIfOutOfPlay(BattleSoldier& soldier, int slot);

// The fatigue test after every choice: one draw r (mod 50); the slot rests
// (the body slot also halts, move state 1) when 512 - fatigue < r + w, w the
// exertion of the slot's action times 8 when halted and 5 otherwise, unless
// the soldier flees, panics (morale state 2 or lower) or charges (7).
void TakeFatigueRest(BattleSoldier& soldier, int slot);

// The weapon slot's last resort before resting: rounds of the same weapon, or
// a weapon with its rounds, taken from fallen soldiers within reach. True
// when something was taken; the soldier then starts AMMO (status 29).
bool ScavengeAmmunition(BattleSoldier& soldier);
