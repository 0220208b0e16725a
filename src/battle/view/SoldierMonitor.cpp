/*
 * Builds, places and paints the panel that lists the selected team's vehicle and soldiers. One
 * gMonitor object holds the dock mode, the rectangle and the row items. LayoutSoldierMonitor sizes
 * the rectangle, places it by the dock mode, fills the items and passes the rectangle to the panel
 * table; DrawSoldierMonitor then walks the items from top to bottom. Items point straight at
 * soldier and vehicle records, so they have to be filled again when the selection changes and
 * dropped before those records go. On a network joiner the soldier rows show values stored in the
 * record instead of computing them.
 */
#include "battle/view/SoldierMonitor.h"
#include "battle/view/ViewHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/map/MapServiceHooks.h"
#include "battle/sim/StatusCodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRounds.h"
#include "battle/units/SoldierRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/Hud.h"
#include "battle/view/InsetMap.h"
#include "battle/view/OverviewPanel.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "platform/font.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"

namespace {

SoldierMonitor gMonitor;

// Texts the rows pick by code: first id and the number of codes.
constexpr int kStateTextBase = 390;
constexpr int kStateCodes = 17;     // 390..406
constexpr int kAmmoTextBase = 410;
constexpr int kAmmoCodes = 7;       // 410..416
constexpr int kMobilityTextBase = 430;
constexpr int kRankTextBase = 600;
constexpr int kRankCodes = 12;      // 600..611
constexpr int kRankSide1Private = 612;


Rect FrameBox(int set) {
    Rect r{};
    GetGadgetFrameRect(set, &r, 0);
    return r;
}

Rect ViewRect() { return GetViewState().viewScreen; }

// `count` bytes of the text (-1: up to its end); nothing for no text.
void DrawText(int x, int y, int width, int height, int colour, const char* text, int count, int size, bool bold,
              unsigned format = 0) {
    // CodeText's null and an empty name's count of 0 both end here, so the rows pass their results
    // on without a test.
    if (text == nullptr || text[0] == '\0' || count == 0) return;
    // Placed by their ink: the rows' texts stand only a little apart.
    DrawFontText(Rect{x, y, x + width, y + height}, GetPaletteColor(static_cast<uint8_t>(colour), 255), text, count,
                 size, bold, nullptr, false, format | kDtSingleLine | kDtInkBox);
}
void DrawText(int x, int y, int width, int height, int colour, const std::string& text, int size, bool bold) {
    DrawText(x, y, width, height, colour, text.c_str(), -1, size, bold);
}

// The text of a code when it lies inside its table (ids first..first + count - 1); null otherwise.
const char* CodeText(int first, int code, int count) {
    // The code is held against its own table first: ammunition code 7 would otherwise read text
    // 417, outside the ammunition texts, and -1 would read 409.
    if (code < 0 || code >= count || !HasStringRef(first + code)) return nullptr;
    return GetStringRef(first + code);
}

const WeaponTypeRecord* WeaponTypeOf(const WeaponInstance* w) {
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

const WeaponInstance* SelectedWeapon(const BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot;
    if (slot >= kWeaponSlots || s.weapons[slot] < 0) return nullptr;
    return FindWeaponInstance(s.weapons[slot]);
}

// 0 intact, 1 damaged, 2 lost of a weapon instance; 3 for none.
int InstanceState(int index) {
    const WeaponInstance* w = index >= 0 ? FindWeaponInstance(index) : nullptr;
    if (w == nullptr) return 3;
    // Lost is tested before damaged, so a state with both bits set (0x06) reports 2.
    if (w->state & 0x04) return 2;
    if (w->state & 0x02) return 1;
    return 0;
}

const VehicleTypeRecord* VehicleTypeOf(const BattleVehicle& v) {
    const int type = v.data.vehicleType;
    return type >= 0 && type < VehicleTypeCount() ? &VehicleTypeAt(type) : nullptr;
}

void SetMonitorPanel(const Rect& rect, bool shown) {
    if (BattlePanel* panel = GetBattlePanel(kPanelMonitor)) {
        panel->outer = rect;
        panel->inner = rect;
    }
    ShowBattlePanel(kPanelMonitor, shown);
}

// Occupied member and rider slots of a team.
int SoldierSlots(const BattleTeam& team) {
    int n = 0;
    for (int16_t m : team.data.members) n += m >= 0 ? 1 : 0;
    for (int16_t r : team.ridersAway) n += r >= 0 ? 1 : 0;
    return n;
}

}  // namespace

SoldierMonitor& GetSoldierMonitor() { return gMonitor; }

void InitSoldierMonitor() {
    gMonitor = SoldierMonitor{};
    gMonitor.side = CurrentBattleUnits().battle.localSide;
    gMonitor.dock = kDockAboveHud;
    gMonitor.height = 16 * (RectHeight(FrameBox(kMonitorSoldierRow)) + 1) + RectHeight(FrameBox(kMonitorHeaderDrawn)) + 1;
    // Reserved after the reset above, which replaces the vector. One header and two groups of
    // kMemberSlots fit, and as clear() keeps the capacity, later fills of that size do not
    // allocate.
    gMonitor.items.reserve(1 + 2 * kMemberSlots);
}

void FreeSoldierMonitor() { gMonitor = SoldierMonitor{}; }

void ClearSoldierMonitorArea() { gMonitor.lastDrawn = Rect{}; }

void LayoutSoldierMonitor() {
    BattleTeam* team = GetSelectedTeam();
    if (team == nullptr) return;
    const int rows = SoldierSlots(*team);
    if (rows == 0) {
        gMonitor.shown = false;
        ClearSoldierMonitorArea();
        SetMonitorPanel(gMonitor.rect, false);
        return;
    }
    const Rect row = FrameBox(kMonitorSoldierRow);
    int height = rows * RectHeight(row);
    if (TeamVehicle(*team) != nullptr) height += RectHeight(FrameBox(kMonitorHeaderMeasured));
    // The 6 is a border of 3 pixels on each side and matches the offset of 3 in
    // DrawSoldierMonitor. Five rows of 24 pixels without a vehicle would give a height of 5 x 24 +
    // 6 = 126.
    PlaceSoldierMonitor(RectWidth(row) + 6, height + 6);
    // Must follow the placing, as it reads the new size from gMonitor.rect.
    CentreSoldierMonitorDrag();
    gMonitor.shown = true;
    FillSoldierMonitor(team);
    SetMonitorPanel(gMonitor.rect, true);
}

void PlaceSoldierMonitor(int width, int height) {
    const Rect view = ViewRect();
    Rect& r = gMonitor.rect;
    // A free monitor keeps its top-left corner and takes only the new size. Should it now reach
    // below the view, it turns into a bottom-docked one: with the view ending at 600, a top of 500
    // and a height of 126, it would end at 626, so it moves up to 474 and keeps its left edge.
    if (gMonitor.dock == kDockFree) {
        r = Rect{r.left, r.top, r.left + width, r.top + height};
        if (r.bottom > view.bottom) gMonitor.dock = kDockViewBottom;
        else return;
    }
    // Docked: the monitor ends at the view's bottom edge, raised further
    // above the inset map or the HUD bar.
    int left = r.left;
    int bottom = view.bottom;
    if (gMonitor.dock == kDockAboveInset) {
        left = view.left + 5;
        if (const InsetMapPanel* inset = TheInsetMap()) bottom -= RectHeight(inset->PanelRect());
    } else if (gMonitor.dock == kDockAboveHud) {
        left = view.right - 5 - width;
        if (const BattlePanel* hud = GetBattlePanel(kPanelHud)) bottom -= RectHeight(hud->outer);
    }
    r = Rect{left, bottom - height, left + width, bottom};
}

void CentreSoldierMonitorDrag() {
    const int w = RectWidth(gMonitor.rect), h = RectHeight(gMonitor.rect);
    // Right and bottom are built from left and top plus the size, so an odd size loses nothing to
    // the halving: a width of 167 runs from -83 to 84.
    gMonitor.dragRect = Rect{-w / 2, -h / 2, -w / 2 + w, -h / 2 + h};
}

void FillSoldierMonitor(BattleTeam* team) {
    // For another side's team the earlier items stay; DrawSoldierMonitor makes the same side test,
    // so they are not drawn for that team.
    if (team == nullptr || team->side != gMonitor.side) return;
    gMonitor.items.clear();
    if (BattleVehicle* v = TeamVehicle(*team)) {
        MonitorItem item;
        item.frame = kMonitorHeaderDrawn;
        item.vehicle = v;
        gMonitor.items.push_back(item);
    }
    auto add = [](int side, int16_t index) {
        BattleSoldier* s = index >= 0 ? FindSoldier(side, index) : nullptr;
        if (s == nullptr) return;
        MonitorItem item;
        item.frame = kMonitorSoldierRow;
        item.soldier = s;
        gMonitor.items.push_back(item);
    };
    for (int16_t m : team->data.members) add(team->side, m);
    for (int16_t r : team->ridersAway) add(team->side, r);
}

void RefreshSoldierMonitor() {
    BattleTeam* team = GetSelectedTeam();
    if (team == nullptr) return;
    // Filled even while the overview is open, so the items already fit the selection when drawing
    // resumes.
    FillSoldierMonitor(team);
    if (!IsFullOverviewOpen()) DrawSoldierMonitor(true);
}

bool IsMonitorRowShown(const BattleSoldier& soldier) {
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    if (soldier.side == b.localSide) return true;
    return b.localSide < kSides && b.fullInfo[b.localSide];
}

void DrawSoldierMonitor(bool force) {
    const BattleTeam* team = GetSelectedTeam();
    // The panel's own flag counts too: F2 hides the panels (ToggleHudPanels).
    if (team == nullptr || team->side != gMonitor.side || !gMonitor.shown || !IsBattlePanelShown(kPanelMonitor)) return;
    const int x = gMonitor.rect.left + 3;
    int y = gMonitor.rect.top + 3;
    const int top = y;
    const int rowHeight = RectHeight(FrameBox(kMonitorSoldierRow));
    const int headerHeight = RectHeight(FrameBox(kMonitorHeaderDrawn));
    const int width = RectWidth(FrameBox(kMonitorSoldierRow));
    for (MonitorItem& item : gMonitor.items) {
        const int height = item.vehicle != nullptr ? headerHeight : rowHeight;
        // Set for rows that stay empty as well, and y moves on for them too, so a hidden soldier
        // keeps his place in the list.
        item.rect = Rect{x, y, x + width, y + height};
        if (item.vehicle != nullptr) {
            DrawVehicleHeaderRow(*item.vehicle, x, y, force);
        } else if (item.soldier != nullptr && IsMonitorRowShown(*item.soldier)) {
            // The row picture is painted here under force, so the name row has to come second or
            // the picture would cover the name.
            DrawSoldierRow(*item.soldier, x, y, force);
            DrawSoldierNameRow(*item.soldier, x, y, force);
        }
        y += height;
    }
    gMonitor.lastDrawn = Rect{x, top, x + width, y};
    // Only the mode changes here; the rectangle moves at the next placing. A top of 480 with 120
    // pixels of rows reaches 600, so in a view ending at 600 the monitor becomes bottom-docked.
    if (gMonitor.rect.top + RectHeight(gMonitor.lastDrawn) >= ViewRect().bottom) gMonitor.dock = kDockViewBottom;
}

bool OnSoldierMonitorPress(int x, int y, uint16_t modifiers) {
    if ((modifiers & kModRightButton) == 0 || !GetSettingBool(kSetSoldierMon) || GetSelectedTeam() == nullptr) return false;
    if (!gMonitor.shown || !IsBattlePanelShown(kPanelMonitor) || !RectContains(gMonitor.rect, x, y)) return false;
    // Remembering the press point keeps a first drag step at the same spot from moving the
    // monitor.
    gMonitor.lastPointer = ViewPoint{x, y};
    return true;
}

void DragSoldierMonitor(int x, int y) {
    // Set before the movement test, so even a step without movement ends the docking.
    gMonitor.dock = kDockFree;
    if (gMonitor.lastPointer == ViewPoint{x, y}) return;
    gMonitor.lastPointer = ViewPoint{x, y};
    // dragRect is centred on (0, 0), so the monitor centres itself on the pointer: 170 x 126 at
    // pointer (400, 300) spans 315 to 485 and 237 to 363.
    Rect placed = gMonitor.dragRect;
    placed.left += x;
    placed.right += x;
    placed.top += y;
    placed.bottom += y;
    Rect fitted{};
    if (!FitRectInside(ViewRect(), placed, &fitted)) return;
    gMonitor.rect = fitted;
    SetMonitorPanel(fitted, gMonitor.shown);
}

// --- rows ---------------------------------------------------------------------------------

void DrawVehicleHeaderRow(const BattleVehicle& vehicle, int x, int y, bool force) {
    if (force) DrawGadgetImage(nullptr, kMonitorHeaderDrawn, x, y, 0, true);
    // The damage value is graded as a number here and read as bits below: 3 gives frame 1, 8 and
    // above give frame 2.
    const int damageFrame = vehicle.damage == 0 ? 0 : vehicle.damage < 8 ? 1 : 2;
    DrawGadgetImage(nullptr, kVehicleDamagePicture, x + 2, y + 1, damageFrame, true);
    const VehicleTypeRecord* type = VehicleTypeOf(vehicle);
    if (type != nullptr && type->speed > 0) {
        const bool immobilised = (vehicle.damage & kDamageImmobilised) != 0;
        int d = 6, size = 8, colour = 93;
        bool bold = true;
        // Immobilised is tested before the plain ground states, so it decides the text whatever
        // groundState says: 440 for state 3, else 439. State 1 also shows 439, told apart by
        // colour 56 instead of 24.
        if (immobilised && vehicle.groundState == 3) d = 10, colour = 24;
        else if (immobilised) d = 9, size = 6, bold = false, colour = 24;
        else if (vehicle.groundState == 1) d = 9, size = 6, bold = false, colour = 56;
        else if (vehicle.groundState == 2) d = 8, colour = 40;
        DrawText(x + 46, y + 1, 116, 11, colour, GetStringRef(kMobilityTextBase + d), -1, size, bold);
    }
    static constexpr int kGunText[3] = {441, 442, 443};
    static constexpr int kGunColour[3] = {93, 56, 24};
    // Without a main gun the result is 3, which lies outside both tables and draws no text. Null
    // leaves out the scan of the mounts.
    const int gun = GetVehicleWeaponStates(vehicle, nullptr);
    if (gun >= 0 && gun <= 2) DrawText(x + 46, y + 12, 116, 11, kGunColour[gun], GetStringRef(kGunText[gun]), -1, 8, true);
}

void DrawSoldierRow(const BattleSoldier& soldier, int x, int y, bool force) {
    if (force) DrawGadgetImage(nullptr, kMonitorSoldierRow, x, y, 0, true);
    const int rank = RankStringId(soldier);
    if (rank >= 0) DrawText(x + 68, y + 1, 42, 10, 1, GetStringRef(rank), -1, 6, false);
    const bool joiner = ViewIsNetworkJoiner();
    if (soldier.kind != kKindSurrendered) {
        WeaponDisplay weapon;
        if (GetSoldierWeaponDisplay(GetSelectedTeam(), soldier, &weapon)) {
            if (weapon.picture >= 0 && weapon.picture < GetGadgetFrameCount(kWeaponPictures))
                DrawGadgetImage(nullptr, kWeaponPictures, x + 85, y + 12, weapon.picture, true);
            DrawText(x + 125, y + 13, 36, 10, 1, CodeText(kAmmoTextBase, weapon.ammoCode, kAmmoCodes), -1, 7, false);
        }
    }
    const int status = joiner ? soldier.shownStatus : SoldierDisplayStatus(soldier, GetSelectedTeam());
    DrawText(x + 2, y + 13, 82, 10, StatusColourOf(status), StatusTextOf(status, GetSelectedTeam()), 7, false);
    const int state = joiner ? soldier.shownState : GetSoldierDisplayState(soldier);
    DrawText(x + 112, y + 1, 50, 10, StateColourOf(state), CodeText(kStateTextBase, state, kStateCodes), -1, 6,
             false);
}

void DrawSoldierNameRow(const BattleSoldier& soldier, int x, int y, bool force) {
    // The length is capped at one byte less than the field, so a name that fills it without a
    // terminator is not read past its end.
    if (force)
        DrawText(x + 2, y + 1, 64, 11, 1, soldier.data.name,
                 static_cast<int>(strnlen(soldier.data.name, sizeof soldier.data.name - 1)), 8, false);
    if (&soldier == GetPointedSoldier()) {
        const Rect box = FrameBox(kMonitorSoldierRow);
        DrawRectOutline(Rect{x + 1, y + 1, x + RectWidth(box) - 1, y + RectHeight(box) - 1}, 189, nullptr);
    }
    const int rounds = ViewIsNetworkJoiner() ? soldier.shownRounds : GetSoldierRoundsLeft(soldier);
    char text[16];
    std::snprintf(text, sizeof text, "%d", rounds);
    DrawText(x + 140, y + 13, 22, 10, 1, text, -1, 7, false, kDtRight);
}

// --- values -------------------------------------------------------------------------------

bool GetSoldierWeaponDisplay(const BattleTeam*, const BattleSoldier& soldier, WeaponDisplay* out) {
    const WeaponInstance* w = SelectedWeapon(soldier);
    const WeaponTypeRecord* type = WeaponTypeOf(w);
    if (type == nullptr) return false;
    WeaponDisplay d;
    // For side 1 the grenade uses the frame after the type's icon: icon 10 becomes 11.
    d.picture = type->icon + (soldier.weapons[soldier.weaponState.selectedSlot] == kGrenadeInstance && soldier.side == 1 ? 1 : 0);
    d.jammed = (w->state & kWeaponJammed) != 0;
    int code = ViewIsNetworkJoiner() ? soldier.shownAmmoCode : soldier.weaponState.selectedKind;
    // 255 stands for no code and becomes -1, for which CodeText gives no text.
    if (!ViewIsNetworkJoiner() && code == 255) code = -1;
    // The type's flags swap two texts: code 3 becomes 5 (text 413 becomes 415) and code 4 becomes
    // 6 (414 becomes 416). A joiner's stored code goes through the same swap.
    if (code == 3 && (type->flagByte & 0x08)) code = 5;
    else if (code == 4 && (type->flagByte & 0x40)) code = 6;
    d.ammoCode = code;
    if (out != nullptr) *out = d;
    return true;
}

int GetVehicleWeaponStates(const BattleVehicle& vehicle, int classStates[3]) {
    if (classStates != nullptr)
        for (int c = 0; c < 3; ++c) classStates[c] = 3;
    const VehicleTypeRecord* type = VehicleTypeOf(vehicle);
    if (type == nullptr) return 3;
    if (classStates != nullptr)
        for (int m = 0; m < kMounts; ++m)
            for (int g = 0; g < kGunPlaces; ++g) {
                const WeaponInstance* w = FindWeaponInstance(vehicle.mount[m].weapons[g]);
                const WeaponTypeRecord* wt = vehicle.mount[m].weapons[g] >= 0 ? WeaponTypeOf(w) : nullptr;
                if (wt != nullptr && wt->weaponClass >= 1 && wt->weaponClass <= 3)
                    classStates[wt->weaponClass - 1] = InstanceState(vehicle.mount[m].weapons[g]);
            }
    if (!VehicleHasMainGun(*type)) return 3;
    return InstanceState(vehicle.mount[type->bestMount].weapons[type->bestGun]);
}

int SoldierPortraitFrame(const BattleSoldier& soldier) {
    const BattleTeam* team = SoldierTeam(soldier);
    if (team == nullptr || team->data.teamType < 0 || team->data.teamType >= TeamTypeCount(team->side)) return -1;
    const TeamTypeRecord& t = TeamTypeAt(team->side, team->data.teamType);
    // Each nation takes four frames from 48 on: style 2 of nation 3 gives 2 + 12 + 48 = 62.
    return t.style + 4 * t.nation + 48;
}

int StateColourOf(int state) {
    switch (state) {
        case 2:
        case 3:
        case 6:
        case 8:
        case 10: return 24;
        case 4:
        case 5:
        case 16: return 56;
        case 11: return 93;
        // Within 1 to 16 this leaves 1, 7, 9 and 12 to 15 for colour 40; 0 and codes past 16 get
        // 93.
        default: return state >= 1 && state <= 16 ? 40 : 93;
    }
}

int RankStringId(const BattleSoldier& soldier) {
    // Read as signed, so a stored 255 becomes -1 and gives no text.
    const int rank = static_cast<int8_t>(soldier.data.rank);
    if (rank < 0 || rank >= kRankCodes) return -1;
    if (soldier.side == 1 && rank == 0) return kRankSide1Private;
    return kRankTextBase + rank;
}
