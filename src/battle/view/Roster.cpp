#include "battle/view/Roster.h"

namespace {
RosterRow gRows[kRosterRows];
}  // namespace

const RosterRow* GetRosterRow(int k) { return k >= 0 && k < kRosterRows ? &gRows[k] : nullptr; }
int RosterRowCount() { return 0; }
void BuildRosterRows() {}
void FreeRosterRows() {
    for (RosterRow& r : gRows) r = RosterRow{};
}
bool UpdateRosterRows(bool) { return false; }
void DrawRosterRows() {}
bool UpdateAndDrawRoster(bool, bool) { return false; }
bool IsRosterShown() { return false; }
bool OnRosterClick(int, int, uint16_t) { return false; }
SpriteObject* RosterPointSprite(int, int) { return nullptr; }
void SelectNextTeam(int) {}
void DragRoster(int, int) {}
int RosterMoralePicture(int) { return -1; }
int RosterTextColour(int) { return 3; }
int GetTeamOrderIcon(const BattleTeam&) { return -1; }
int RosterStatusCode(const BattleTeam&) { return -1; }
