#pragma once
// The one-line state a panel shows for a soldier or a team: a status code
// 0..62 whose text is string 500 + code. Derived on demand from the records
// (first match wins); nothing is changed and nothing drawn.
struct BattleSoldier;
struct BattleTeam;

inline constexpr int kStatusTextBase = 500;
inline constexpr int kStatusCodeCount = 63;

// A soldier's code as the panel of `panelTeam` shows it (null: no panel team).
int SoldierDisplayStatus(const BattleSoldier& soldier, const BattleTeam* panelTeam);
// A team's code; a gun or crew team may show its gunner's code instead.
int TeamDisplayStatus(const BattleTeam& team);
// The code for a hold-fire reason left by the weapon AI (the soldier's
// status code field), given the soldier's weapon action, that action's
// duration and whether it has rounds left for its selected weapon and kind.
int HoldFireStatus(int reason, int weaponAction, int weaponDuration, bool hasRounds);
