#pragma once
// Fire allocation: a side's known enemies shared out among its teams. Every
// shooter gets a list of candidate enemies, each valued by the fire the
// shooter could bring on it plus the pairing bonus of the two classes; the
// shooters with the fewest candidates choose first, and each choice makes the
// chosen enemy less attractive (its assigned count rises by the shooter's
// strength weight). Nothing survives a request: every run rebuilds the
// counts, targets, candidate lists and eligibility bits from scratch.
//
// The teams' own fields used here: planningPosition (the allocation cell, a
// whole position), savedSubPosition (the allocation facing, -2 for a planned
// goal), shootersAssigned (the assigned count), assignedTarget (the fire
// target), savedTarget (kept during a what-if evaluation), candidateList
// (the head of the team's candidate list in the run's arena) and flags C
// kCmdFireTarget (may be chosen in the current run).
#include <cstdint>

class CommandTeam;
class MapPosition;

// One candidate enemy of a shooter (the newest at the front of the list).
struct FireCandidate {
    CommandTeam* enemy = nullptr;
    int32_t value = 0;
    FireCandidate* next = nullptr;
};

// One run for the team's side: the side's real teams shoot, only real
// enemies are candidates, the covering test applies. The team's fire target
// (null: none).
CommandTeam* GetFireTarget(CommandTeam* team);

// A full run for `side`; with a team, its fire target (see the serial rule).
CommandTeam* RunFireAllocation(CommandTeam* team, int side, bool knownShooters, bool realTargetsOnly,
                               bool plannedPositions);
void AllocateSideFire(bool knownShooters, int side, bool realTargetsOnly);
// Puts the team's candidates at the front of its list; their number.
int BuildFireCandidates(CommandTeam* team, bool realTargetsOnly, bool skipCoveringTest);
// The team's choice from its candidate list (nothing without candidates).
void PickFireTarget(CommandTeam* team);
// The team's candidate list (front first), null for none.
const FireCandidate* FireCandidatesOf(const CommandTeam* team);

// (7 x max + 3 x min) x 3 / 7 of the allocation cells' column and row differences.
int FireDistance(const CommandTeam* a, const CommandTeam* b);
// Whether a friendly team stands in the way of the team's fire at the cell, or too close.
bool FriendCoversLine(const CommandTeam* team, const MapPosition& cell);
// 2 when the team's strength is at least half its maximum, else 1.
int StrengthWeight(const CommandTeam* team);
// The bonus of a shooter class against a target class.
int FirePairingBonus(int shooterClass, int targetClass);

// The enemy the team would choose standing at `position`, with the
// strengths and counts under fire that follow; every fire target is put back
// before it returns (the assigned counts are left as they are).
CommandTeam* EvaluateFireAt(CommandTeam* team, const MapPosition& position, int32_t* otherTargetedStrength,
                            int32_t* ownTargetedStrength, int* ownTargetedCount, int* otherTargetedCount);
// A run for the side from the planned positions, then one for the other side
// as the enemy sees it; the totals.
void SideFireReference(int side, int32_t* otherTargetedStrength, int32_t* ownTargetedStrength, int* ownTargetedCount,
                       int* otherTargetedCount);
int32_t TargetedStrength(int side);
void CountTargetedTeams(int side, int* own, int* other);
