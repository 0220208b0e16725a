#include "battle/view/controls/TargetModes.h"

void InstallTargetModes() {}

void BeginOrderTarget(OrderNode*, BattleTeam*, int, uint8_t, PointerCallback) {}
void BeginOverviewOrderTarget(OrderNode*, BattleTeam*, int, uint8_t, PointerCallback) {}
bool TrackOrderTarget() { return true; }
bool TrackOverviewOrderTarget() { return true; }
void FinishOrderTarget() {}
void FinishOverviewOrderTarget() {}
int SelectOrderTargetCursor() { return 0; }
int OrderTargetCursorFor(const OrderNode*, int, bool) { return 0; }

bool AddOrderWaypoint(int, int) { return false; }
void DrawOrderWaypoints() {}
void EndWaypointEntry(uint32_t) {}

int FacingDrag::Track(int, int) { return 0; }
int FacingDrag::Apply(const ViewPoint*) { return 0; }
void BeginFacingDrag(BattleTeam*, OrderNode*, uint8_t) {}
void EndFacingDrag(uint8_t, const ViewPoint*) {}

void BeginAirStrikeTarget() {}
void BeginMortarTarget() {}
void BeginArtilleryTarget() {}
void FinishAirStrikeTarget(int, int) {}
void FinishMortarTarget(int, int) {}
void FinishArtilleryTarget(int, int) {}
