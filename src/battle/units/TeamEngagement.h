#pragma once
// The questions the fire rules, the command layer and the soldier AI ask the
// team layer: how much harm a team or soldier can do to a team at a
// distance, whether to attack it as armour, the nearest mutually engageable
// enemy, the team's weapon for a request, whether it can fire or is firing,
// and whether it overlooks the ground. Distances are element distances in
// half-element units. Smoke (kind 3) never counts as harm.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// Target kinds.
inline constexpr int kTargetSoft = 0;
inline constexpr int kTargetArmour = 1;
inline constexpr int kTargetNone = 2;

// The weapon state's target distance below which IsTeamAssaultingTarget
// counts a soldier's target. IsTeamFiring reads no distance: a member aiming
// or firing at any target counts (the distance bands end at band 5, so "band 6
// or nearer" holds every target; a target distance of 6 half-elements, less
// than a tile, would leave a team firing at 40 unseen by the enemy it hits).
inline constexpr int kAssaultTargetDistance = 20;

int GetSoldierAttackValue(const BattleSoldier& s, int distance, const BattleTeam* target, int targetKind,
                          int slotFilter, int kindFilter, int* outLofted);
int GetTargetKind(const BattleTeam& attacker, const BattleTeam* target);
int GetTeamAttackValue(const BattleTeam& attacker, const BattleSoldier* soldier, const BattleTeam& target, int distance,
                       bool netOfArmour, int slotFilter, bool towardAttacker, int* outRatio, int kindFilter);
int GetTeamFirepowerAgainst(const BattleTeam& team, int fromTile, const BattleTeam& target, int toTile);
BattleTeam* FindNearestEngageableEnemy(const BattleTeam& team, const BattleSoldier* soldier, int* outDistance);
bool GetTeamWeaponRange(const BattleTeam& team, int requestKind, int* outRange, int orderKind);
// The weapon of the team's able members that reaches furthest with the kind
// (class -1 any); null when none.
WeaponInstance* FindTeamWeapon(const BattleTeam& team, int weaponClass, int ammoKind);
bool CanTeamFireSmoke(const BattleTeam& team, int targetTile);
bool CanTeamFire(const BattleTeam& team);
bool IsTeamFiring(const BattleTeam& team);
bool IsTeamInViewRange(const BattleTeam& a, const BattleTeam& b);
bool IsTeamAssaultingTarget(const BattleTeam& team, const BattleSoldier* soldier, const BattleTeam* target, int distance);
void SetTeamUnderFireFlags(BattleTeam& shooter, const BattleSoldier* shooterSoldier, BattleTeam& target, int direction);
bool GetTeamHeightAdvantage(const BattleTeam& team);

// The element distance between two teams' positions (without height); 0
// when either is off the map.
int TeamElementDistance(const BattleTeam& a, const BattleTeam& b);
