#include "battle/view/BattleScreen.h"

#include <array>

#include "battle/units/BattleRecords.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "core/InputState.h"
#include "core/Settings.h"

namespace {

struct ScreenState {
    std::array<BattlePanel, kBattlePanelRecords>* records = nullptr;
    int count = 0;
    bool hidden = false;
    bool firstFrameDone = false;
    BattleTeam* selected = nullptr;
    BattleSoldier* pointed = nullptr;
    BattleWarnings warnings;
    ScrollState scroll;
};
ScreenState gScreen;

}  // namespace

// --- panels -------------------------------------------------------------------------------

void InitBattlePanels() {}
void FreeBattlePanels() {
    gScreen.selected = nullptr;
    gScreen.pointed = nullptr;
}
BattlePanel* CreateBattlePanel(int, const Rect&, int, const Rect*, bool, int) { return nullptr; }
BattlePanel* GetBattlePanel(int) { return nullptr; }
BattlePanel* GetBattlePanelRecord(int) { return nullptr; }
int GetBattlePanelCount() { return gScreen.count; }
bool IsBattlePanelShown(int) { return false; }
void ShowBattlePanel(int, bool) {}
bool AreBattlePanelsHidden() { return gScreen.hidden; }
void ToggleHudPanels() {}
void SetRosterExpanded(bool) {}
void SetBattlePhase(uint8_t flag) { CurrentBattleUnits().battle.battlePhase = flag != 0; }

// --- selected team and pointed soldier ------------------------------------------------------

BattleTeam* GetSelectedTeam() { return gScreen.selected; }
BattleSoldier* GetPointedSoldier() { return gScreen.pointed; }
void SetPointedSoldier(BattleSoldier* soldier) { gScreen.pointed = soldier; }
void SelectTeam(BattleTeam* team) {
    if (team != nullptr) gScreen.selected = team;
}
void DeselectTeam() { gScreen.selected = nullptr; }
int GetTeamMarkerTile(const BattleTeam*, int*, int*, int) { return -1; }

// --- the frame ------------------------------------------------------------------------------

void UpdateBattleScene() {}
void DrawBattleScene() {}
void DrawBattleScreen() {}
void DrawScene() {}
void DrawViewOverlays() {}
void BattleUiFrameStep() { gScreen.firstFrameDone = true; }
void ForgetFallenPointedSoldier() {}
void TrackPointerMode() {}
BattleWarnings& GetBattleWarnings() { return gScreen.warnings; }
bool IsFirstUiFrameDone() { return gScreen.firstFrameDone; }

// --- scrolling ------------------------------------------------------------------------------

ScrollState& GetScrollState() { return gScreen.scroll; }
int ScrollSpeed(int, int) { return 1; }
int GetEdgeScrollDirection() { return 0; }
void ScrollViewInDirection(int) {}
void ScrollViewAtScreenEdge() {}
void ScrollViewByKey(uint32_t) {}

// --- drawing and colour helpers --------------------------------------------------------------

void DrawTeamRangeCircles() {}
int RangeCircleColour(int) { return 88; }
bool IsHideFogOn() { return GetSettingBool(kSetHideFog); }
int StatusLevelColourIndex(int, int*) { return 6; }
int TraitLevel(int) { return 0; }
int RowChecksum(const int32_t*, int) { return 0; }

// --- centring -------------------------------------------------------------------------------

void CentreViewOnPoint(int, int) {}
void CentreViewOnTeam(const BattleTeam*) {}
bool GetTeamCentre(const BattleTeam*, ViewPoint*) { return false; }

// --- presses --------------------------------------------------------------------------------

bool RouteBattleMouseDown(const InputEvent&) { return false; }
void OnBattleMouseDown(InputEvent* event) {
    if (event != nullptr) RouteBattleMouseDown(*event);
}
void OnBattleMouseUp(InputEvent*) {}
bool OnMapClick(int, int, uint16_t) { return false; }
