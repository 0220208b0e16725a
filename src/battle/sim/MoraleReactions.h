#pragma once
// Team morale reactions, vehicle threat and cell presence.
//
// Within the status pass's team update a team tests its morale against the
// threat it faces and may go to ground, take cover, fall back, rout or
// surrender on its own, through its AI order block (each new AI order raises
// the order serial by 1); a vehicle crew may bail out of a damaged vehicle; a
// vehicle team tracks the greatest threat to its vehicle and a burning
// vehicle may explode; and every team marks its presence in its macro cell
// and takes, contests or holds the victory location there. Every draw comes
// from GameRandom in the order marked at each draw site.
#include <cstdint>

struct BattleTeam;

// Reaction levels (four bits of the team flags).
inline constexpr int kReactionGoToGround = 3;
inline constexpr int kReactionTakeCover = 5;
inline constexpr int kReactionFallBack = 7;
inline constexpr int kReactionRout = 15;

// AI order kinds the reactions set.
inline constexpr int kAIOrderRout = 3;
inline constexpr int kAIOrderHoldCover = 4;
inline constexpr int kAIOrderHoldCoverVehicle = 5;
inline constexpr int kAIOrderStay = 11;
inline constexpr int kAIOrderFallBack = 13;

// The team's contact target: the nearest enemy team of its contact-grid row
// (-1 none), with the contact distance to it in `distance` (500 without one).
int TeamContactTarget(const BattleTeam& team, int* distance);

// The team's morale against the threat it faces, and what it does about it
// (nothing for a carried team; with the side's Obey option only the reaction
// level is cleared).
void TeamMoraleReaction(BattleTeam& team);

// A vehicle team inside its vehicle whose gun is destroyed or which is
// immobilised may abandon the vehicle.
void CrewBailOutCheck(BattleTeam& team);

// A vehicle team with its vehicle: the greatest threat to the vehicle and its
// facing, the vehicle's threat masks and aim targets, and a burning vehicle
// exploding (one in 100) or burning out (one in 10000).
void UpdateVehicleThreat(BattleTeam& team);

// Updates the team's presence in its macro cell and its hold on a victory
// location there (not at battle start, only for a combat-ready team).
void UpdateCellPresence(BattleTeam& team);
