#pragma once
// The command layer's reactions to contact and fire: when a team fires at
// another team or at a position, contact times are stamped, the two macro
// cells get directional marks, the engagement is counted, moves and plans
// that the contact makes pointless are dropped, moving teams near the fire
// are re-paced or stopped, and the first contact of the battle refreshes
// every team's orders once. Also the pace choice for moves, the cover test
// used after contact, the battle's contact-made flag and the report and
// burning-cell hooks.
//
// Lists: the reactions walk the command teams by serial id and look each
// one up again, so freeing marker teams (FreeTeamsNotAt) or cancelling and
// clearing chains while a walk runs never leaves a stale list entry behind.
// No caller may hold an iterator of the command-team lists across
// ReportTeamContact, WakeAIOnContact or RefreshTeamOrders.
struct BattleTeam;
class CommandTeam;

// --- the contact-made flag (one per battle; cleared with the command
// layer's reset) ---
bool HasContactBeenMade();
void ClearContactMade();

// --- entries of the layers below ---

// A team fired at a target team (null: at the tile). `mainWeapon`: the shot
// came from the team's gunner or the team has none.
void ReportTeamContact(BattleTeam& shooter, BattleTeam* target, int targetTile, bool mainWeapon);
// A side's contact row was refreshed: the battle AI's side refreshes the
// orders once, before any contact was made.
void WakeAIOnContact(int side);
// A soldier of the team reported with a code below 3. Returns the team's
// can-fire-smoke value (also stored in flags A bit 5).
int NoteTeamReport(CommandTeam& team);
// The macro cell of the tile starts or stops burning: its four fire marks
// are cleared (the top four bits of the first word stay) and its burning
// bit set to `burning`. A tile without a macro cell changes nothing.
void SetCellBurningFlag(int tile, bool burning);
// Whether the macro cell of the tile is marked burning (false off the grid).
bool IsCellBurning(int tile);

// --- the reactions ---

void ReactToFireAtTeam(CommandTeam* shooter, CommandTeam* target, bool mainWeapon);
void ReactToFireAtPosition(CommandTeam* shooter, int targetTile, bool mainWeapon);
// Sets the contact-made flag, refreshes the spotted teams, drops pauses and
// far plans of every real team and flags the computer's groups for a new plan.
void RefreshTeamOrders();

// The pace of a move: both modes are read and written.
void ChooseMovePace(CommandTeam* team, int arrivalKind, int* modeA, int* modeB);
// A computer foot team (class not 7) whose position covers it toward any
// direction by 64 or more.
bool PositionGivesCover(const CommandTeam* team);

// The engagement count of an order's flags (bits 13..20).
int OrderEngagementCount(unsigned flags);
// An engage-team order's count rises by one while below 50.
unsigned RaiseEngageTeamCount(unsigned flags);
// An engage-position order's count rises by one within its eight bits
// (255 becomes 0); no other bit changes.
unsigned RaiseEngagePositionCount(unsigned flags);

// The map's battle-AI hooks that are answered here (the burning cells and
// the order refresh of the bridge objectives): installed (true) or put back
// to their least forms (false). Called by InstallBattleAI / UninstallBattleAI.
void InstallContactReactionMapHooks(bool install);
