#pragma once
// Team alert and stress: how aware of the enemy a team is (its alert state
// 0..4, from its exposure and the threat of enemy teams that have sighted
// it) and the pressure on it (its stress 0..511: outnumbered, flanked,
// surprised, hit, fired on by vehicles, damaged, losing members, against the
// relief of outnumbering the enemy and of causing casualties). The status
// pass updates the alert of every team each pass and, in the rotating
// quarter, the team's situation with its stress (TeamSituationUpdate).
#include <cstdint>

class GameState;
struct BattleTeam;

// --- the counters of the team flags --------------------------------------------------------
// Each multi-bit group of the first flags word is a counter that the stress
// update lowers by 1 (the reaction level, bits 24..27, and the pinned level,
// bits 28..31, are kept by the morale reactions and the suppression check).
struct TeamCounter {
    int shift;
    uint32_t mask;  // the group's bits in place
};
inline constexpr TeamCounter kCounterFiredOnByGun{0, 0x3u};
inline constexpr TeamCounter kCounterSurprised{2, 0xCu};
inline constexpr TeamCounter kCounterOutnumbered{4, 0x70u};
inline constexpr TeamCounter kCounterOutnumbering{8, 0x700u};
inline constexpr TeamCounter kCounterFiredOnByVehicles{11, 0x3800u};
inline constexpr TeamCounter kCounterFlanked{14, 0xC000u};
inline constexpr TeamCounter kCounterSurprisedEnemy{16, 0x30000u};
inline constexpr TeamCounter kCounterExposed{18, 0xC0000u};
inline constexpr TeamCounter kCounterCasualties{20, 0x700000u};
// The second flags word (detach flags).
inline constexpr TeamCounter kCounterVehicleCasualtiesCaused{3, 0x38u};
inline constexpr TeamCounter kCounterCasualtiesCaused{6, 0xC0u};

inline int CounterValue(uint32_t word, TeamCounter c) { return static_cast<int>((word & c.mask) >> c.shift); }
inline void SetCounter(uint32_t* word, TeamCounter c, int value) {
    *word = (*word & ~c.mask) | ((static_cast<uint32_t>(value) << c.shift) & c.mask);
}

// Type classes 9, 11, 12, 13 and 19.
bool IsStrongVehicleClass(int teamClass);

// One alert update of the team (every team, every status pass).
void UpdateTeamAlert(BattleTeam& team);
// Every able member's alert level rises to the team's state code when lower.
void SpreadTeamAlertToMembers(BattleTeam& team);
// The team's state code becomes the highest alert level of its able members
// (0 without any); the new code.
int TeamAlertFromMembers(BattleTeam& team);

// The rotating per-team update of the status pass.
void TeamSituationUpdate(GameState* gameState, BattleTeam& team);
// The team's stress (nothing for a carried team).
void UpdateTeamStress(BattleTeam& team);
// How much the other team weighs in the balance around the team.
int TeamThreatValue(const BattleTeam& team, const BattleTeam& other);
