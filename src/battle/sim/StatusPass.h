#pragma once
// The status pass and the soldier's state: contact, alert, stress, morale,
// suppression, jams and fatigue once per battle second, and every fifth
// time, instead, the decay of the cells' fire threat, the fires burning down
// and the armour balance.
//
// The battle tick runs the pass once 10 clock units have passed since its
// last run, and once at battle start. Its own values (rotation indices, the
// clock of the last slow step, the two message clocks) live in the battle's
// state (BattleState::statusPass) and join the state hash. Every draw comes
// from GameRandom in the order marked at each draw site; the frames yielded
// to the view draw nothing (a debug check holds the draw counter).
#include <cstdint>

class GameState;
class StateHasher;
struct BattleSoldier;

// The status pass's own values for one battle.
struct StatusPassState {
    int16_t teamRotation[2] = {0, 0};     // per side: the next team of the rotating quarter
    int16_t soldierRotation[2] = {0, 0};  // per side: the next soldier of the rotating quarter
    int32_t lastSlowStep = 0;             // battle clock of the last slow step
    int32_t pinnedMessageClock = 0;       // last pinned message (28010, 28421)
    int32_t moraleMessageClock = 0;       // last morale-break message (28431, 28432)
};

void HashStatusPassState(StateHasher& hasher, const StatusPassState& state);

// The slow step's cadence: fewer than this many clock units since the last
// slow step run the fast branch.
inline constexpr int32_t kSlowStepInterval = 50;
// A rate-limited message goes out only when more than this many clock units
// have passed since its clock.
inline constexpr int32_t kMessageInterval = 100;

// The battle states the pass answers.
inline constexpr int kBattleRunning = 1;
inline constexpr int kSide0HasNoTeams = 2;
inline constexpr int kSide1HasNoTeams = 3;

// One status pass. Returns the battle state (1 running, 2 side 0 has no team
// in play, 3 side 1 has none; always 1 in a boot-camp lesson) and stores it
// in the game state's battle status (when a game state is given). With a
// clock step of 0 (paused) it answers 1 at once and stores nothing.
int StatusPass(GameState* gameState);

// 2 when side 0 has no team in play, else 3 when side 1 has none (both
// without: 3), else 1.
int SideWithoutTeams();

// The per-soldier update of the rotating quarter (able soldiers only).
void SoldierStatus(GameState* gameState, BattleSoldier& soldier);
void UpdateSoldierMorale(BattleSoldier& soldier);
// The soldier's suppression check after shock; with copyTeamStress the
// soldier's shock first takes its team's stress.
void SoldierSuppressionCheck(BattleSoldier& soldier, bool copyTeamStress);
void SoldierMoraleStateCheck(BattleSoldier& soldier);
void WeaponJamCheck(BattleSoldier& soldier);
// The morale term d of the jam check: 0 from morale state 4 up; below it
// 4 - state without a team loader, else (8 - the loader's state when that is
// below 4, else 4) - state. The loader himself and a fallen loader count as
// the team's loader.
int WeaponJamStrain(const BattleSoldier& soldier);
void UpdateFatigue(BattleSoldier& soldier);

// The soldier's two state timers (the low and high nibble of its timers byte).
int SuppressionTimer(const BattleSoldier& soldier);
int MoraleTimer(const BattleSoldier& soldier);
void SetSuppressionTimer(BattleSoldier& soldier, int value);
void SetMoraleTimer(BattleSoldier& soldier, int value);

// The soldier's courage: the roster value that resists shock.
int16_t SoldierCourage(const BattleSoldier& soldier);

// The team's pinned level (the top nibble of its flags, 0..15).
struct BattleTeam;
int TeamPinnedLevel(const BattleTeam& team);
void SetTeamPinnedLevel(BattleTeam& team, int level);

// The soldier's morale-break and inspired-moment counts (the seventh and
// sixth battle counters).
inline constexpr int kBreakCounter = 6;
inline constexpr int kInspiredCounter = 5;
