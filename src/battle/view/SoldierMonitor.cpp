#include "battle/view/SoldierMonitor.h"

namespace {
SoldierMonitor gMonitor;
}  // namespace

SoldierMonitor& GetSoldierMonitor() { return gMonitor; }
void InitSoldierMonitor() {}
void FreeSoldierMonitor() { gMonitor = SoldierMonitor{}; }
void ClearSoldierMonitorArea() { gMonitor.lastDrawn = Rect{}; }
void LayoutSoldierMonitor() {}
void PlaceSoldierMonitor(int, int) {}
void CentreSoldierMonitorDrag() {}
void FillSoldierMonitor(BattleTeam*) {}
void RefreshSoldierMonitor() {}
void DrawSoldierMonitor(bool) {}
bool OnSoldierMonitorPress(int, int, uint16_t) { return false; }
void DragSoldierMonitor(int, int) {}
void DrawVehicleHeaderRow(const BattleVehicle&, int, int, bool) {}
void DrawSoldierRow(const BattleSoldier&, int, int, bool) {}
void DrawSoldierNameRow(const BattleSoldier&, int, int, bool) {}
bool GetSoldierWeaponDisplay(const BattleTeam*, const BattleSoldier&, WeaponDisplay*) { return false; }
int GetSoldierRoundsLeft(const BattleSoldier&) { return 0; }
int GetVehicleWeaponStates(const BattleVehicle&, int*) { return 3; }
int SoldierPortraitFrame(const BattleSoldier&) { return -1; }
int StateColourOf(int) { return 93; }
int RankStringId(const BattleSoldier&) { return -1; }
