#include "battle/view/Hud.h"

#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "core/ResourceLibrary.h"

namespace {
SupportTargetModeStarter gSupportStarter = nullptr;
}  // namespace

// --- the buttons (least forms until the panels are wired) -------------------------------

void BuildHudButtons() {}
Gadget* GetHudButton(int) { return nullptr; }
bool DrawHud(bool, bool force) { return force; }
void DrawHudBar() {}
bool HudBarHit(int, int, uint16_t) { return false; }
void EnableHudEndButton(bool) {}
void ShowPanelToggle() {}
void HidePanelToggle() {}

void AirSupportButton(Gadget*, int) {}
void MortarButton(Gadget*, int) {}
void ArtilleryButton(Gadget*, int) {}
void ToggleOverviewMap(Gadget*, int) {}
void EndBattleButton(Gadget*, int) {}
void StartBattleFromDeployment(Gadget*, int) {}

void InstallSupportTargetModeStarter(SupportTargetModeStarter starter) { gSupportStarter = starter; }
void StartSupportTargetMode(int mode) {
    if (gSupportStarter != nullptr) gSupportStarter(mode);
}

// --- the unit info panel (least forms) ----------------------------------------------------

const BattleTeam* GetInfoTeam() { return nullptr; }
bool PickInfoTeam(bool force) { return force; }
bool UpdateInfoPanel(const BattleTeam&) { return false; }
void DrawInfoPanel(int, int) {}
void DrawInfoBars(int, int) {}
void DrawInfoMemberIcons(int, int) {}
void ResetInfoPanel() {}

// --- codes ---------------------------------------------------------------------------------

int SoldierFigureIcon(const BattleSoldier& soldier) {
    static constexpr int kByHealth[4] = {80, 85, 81, 83};  // fit, wounded, incapacitated, killed
    const int state = GetSoldierDisplayState(soldier);
    const int health = soldier.health;
    if (state >= 0 && state <= 3) return kByHealth[state];
    if (health < kHealthFit || health > kHealthKilled) return -1;
    if (state == 4 || state == 5 || (state >= 11 && state <= 16)) return kByHealth[health - 1];
    if (state >= 6 && state <= 10) return health <= kHealthWounded ? 82 : kByHealth[health - 1];
    return -1;
}

std::string StatusTextOf(int code, const BattleTeam*) {
    if (code < 0 || code > 62) return {};
    return GetStringRef(500 + code);
}

int StatusColourOf(int code) {
    switch (code) {
        case 0: case 1: case 2: case 3: case 13: case 27: case 38: case 39: case 44: case 45: case 46: case 47:
        case 48: case 50: case 52: case 53: case 54: case 58: case 59:
            return 24;
        case 8: case 9: case 10: case 14: case 17: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        case 26: case 29: case 30: case 40: case 57:
            return 56;
        case 41: case 42:
            return 1;
        default:
            return 93;
    }
}

int MoraleBand(int value) {
    if (value < 162) return 0;
    if (value < 229) return 1;
    if (value <= 282) return 2;
    if (value < 350) return 3;
    return 4;
}
