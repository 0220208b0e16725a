/*
 * Turns a hot key, a menu choice, a marker click or a press on a team into an order node and
 * submits it. A starter fills the node and keeps it in gHeld while a pointer mode lets the player
 * choose a point or a facing. For a chosen point, the target callback takes the node out, writes
 * the target, submits it and passes the order on to the selected group. Halt has no pointer stage.
 * One node is held at a time, and none is made while a pointer mode is active, so callers must end
 * a running mode first.
 */
#include "battle/view/controls/OrderEntry.h"

// Ahead of the units' headers: their hook accessor shares the view hook record's name.
#include "battle/view/ViewHooks.h"

#include <utility>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/PanelBitmap.h"
#include "battle/view/Picking.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "battle/view/controls/PointerModes.h"
#include "battle/view/controls/TargetModes.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "data/DataTables.h"
#include "platform/window.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/GadgetBank.h"
#include "ui/PointerMode.h"
#include "ui/TextStyles.h"

namespace {

// Row r holds kind r, so an order's kind can serve as a row number, as OnOrderMarkerClick does.
// SwapMoveAndFireTarget writes the Move and Fire values by hand, so a change to rows 0 or 3 has to
// be made there too.
constexpr OrderTableRow kTable[kOrderRows] = {
    {0, 2, 3, 1, 83, 900},  {1, 2, 3, 0, 84, 901},  {2, 2, 3, 2, 85, 902},  {3, 14, 3, 3, 88, 903},
    {4, 15, 3, 3, 90, 904}, {5, 11, 3, 3, 89, 905}, {6, 13, 3, 3, 89, 906}, {7, 4, 3, 0, 89, 907},
};

constexpr int kMenuListSet = 37;
constexpr int kMenuRowSet = 90;
constexpr int kMenuListExtraHeight = 24;
constexpr int kFirstMarkerPicture = 83;
constexpr int kCanExitString = 19074;
constexpr int kCanExitStyle = 3;
// The order path's moving object: line style, colour and kind.
constexpr int kPathLineStyle = 0;
constexpr int kPathColour = 56;
constexpr int kPathKind = kMovingKindOrderPath;

// Owns the order being entered. The pointer mode works with a plain pointer to the same node, so
// the node must not be freed while a mode still uses it.
std::unique_ptr<OrderNode> gHeld;
bool gTeamPressLeft = true;
// Tells whether a press time has been recorded; the time alone cannot, because 0 is a valid clock
// value.
bool gMarkerPressSet = false;
uint32_t gMarkerPressTime = 0;
Gadget* gMenu = nullptr;

const UnitsBattleState& Battle() { return CurrentBattleUnits().battle; }
bool InBattlePhase() { return Battle().battlePhase; }
bool IsLessonGame() { return CurrentBattleState().gameKind == 4; }

// Whether the team's vehicle cannot move by the given column of its type.
bool VehicleImmobile(const BattleVehicle& v) { return (v.damage & kDamageImmobilised) != 0; }

// A new node of the row's kind, command, marker and movement values for the
// team, held here. Null (and nothing made) without a team or while a pointer
// mode is active.
OrderNode* MakeHeldNode(BattleTeam* team, int row) {
    if (team == nullptr || GetPointerMode() != kPointerNone) return nullptr;
    const OrderTableRow& r = OrderTableEntry(row);
    // Assigning here frees a node left over from an earlier entry, so plain pointers to that one
    // become invalid.
    gHeld = NewOrderNode();
    OrderNode* n = gHeld.get();
    n->kind = r.kind;
    SetOrderNodeCommand(n, r.command);
    AttachOrderNodeTeam(n, team);
    SetOrderNodeIcon(n, r.marker);
    SetOrderNodeModeA(n, r.modeA);
    // Move fast and Sneak take their movement values when the target is chosen.
    if (row != kOrderMoveFast && row != kOrderSneak) SetOrderNodeModeB(n, r.modeB);
    return n;
}

void BeginTarget(OrderNode* n, BattleTeam* team, int kind, uint8_t dragTarget, uint8_t overview,
                 PointerCallback callback) {
    if (overview != 0) BeginOverviewOrderTarget(n, team, kind, dragTarget, callback);
    else BeginOrderTarget(n, team, kind, dragTarget, callback);
    // A target mode that did not start leaves nothing to complete the node.
    if (GetPointerMode() == kPointerNone) gHeld.reset();
}

void StartTargetedOrder(BattleTeam* team, int row, int kind, uint8_t dragTarget, uint8_t overview,
                        PointerCallback callback) {
    // Cleared before the node is made, so a setting left by an earlier team press does not carry
    // over even when this start is refused.
    GetPointerState().autoSwitch = 0;
    OrderNode* n = MakeHeldNode(team, row);
    if (n == nullptr) return;
    BeginTarget(n, team, kind, dragTarget, overview, callback);
}

void StartFacingOrder(BattleTeam* team, int row, uint8_t immediate) {
    GetPointerState().autoSwitch = 0;
    OrderNode* n = MakeHeldNode(team, row);
    if (n == nullptr) return;
    BeginFacingDrag(team, n, immediate != 0 ? 0 : 1);
    // If the drag did not start, nothing would take up the node, so it is freed here.
    if (GetPointerMode() != kPointerFacingDrag) {
        gHeld.reset();
        return;
    }
    // An immediate order ends its drag successfully within the same call, without waiting for the
    // player to choose a facing.
    if (immediate != 0) EndFacingDrag(1, nullptr);
}

void PointOfTeam(const BattleTeam& team, int* x, int* y) {
    *x = 0;
    *y = 0;
    // A team off the map gives the point 0, 0. Elements run from 0 to 15, so a larger stored value
    // is replaced by 5 to get a point inside the tile.
    if (IsTileOnMap(team.tile)) TileElementToPoint(team.tile, team.element > 15 ? 5 : team.element, x, y);
}

// The move kinds' completion: the ride test, the target, the movement values
// (Move fast, Sneak), the submission and the copies.
void FinishMoveKind(uint8_t success, int row) {
    // The node leaves gHeld before the success test, so a cancelled choice frees it on return and
    // gHeld is empty for the next order.
    std::unique_ptr<OrderNode> node = std::move(gHeld);
    if (success == 0 || !node) return;
    // Read now, because node is empty after it is moved into SubmitOrderNode and the team is
    // needed for the copies.
    BattleTeam* team = node->team;
    const int x = GetOrderTargetX(), y = GetOrderTargetY();
    // A ride on the team under the pointer first; the chosen point is the
    // target in either case.
    TryRideTarget(node.get());
    SetOrderNodeTarget(node.get(), x, y);
    bool exitFlag = false;
    if (row != kOrderMove) {
        SetOrderNodeModeA(node.get(), OrderTableEntry(row).modeA);
        SetOrderNodeModeB(node.get(), OrderTableEntry(row).modeB);
        // Reports the exit before submission, so the message appears even if the order is then
        // refused. Move asks after submission and stays silent when refused.
        exitFlag = team != nullptr && ReportTeamCanExit(*team, x, y);
    }
    // Ownership passes on in the next call, but the copies still read the node through this
    // pointer. That relies on the new owner keeping an accepted node alive until they are made.
    const OrderNode* submitted = node.get();
    if (!SubmitOrderNode(std::move(node))) return;
    if (row == kOrderMove) exitFlag = team != nullptr && ReportTeamCanExit(*team, x, y);
    if (ViewIsNetworkJoiner()) PlaySoundEffect('M');
    GetSelectionGroups().CopyOrderToSelection(team, submitted, exitFlag);
}

}  // namespace

// A row outside the table falls back to row 0, Move, so the reference is valid for whatever number
// is passed.
const OrderTableRow& OrderTableEntry(int row) { return kTable[(row >= 0 && row < kOrderRows) ? row : 0]; }

// --- queries ------------------------------------------------------------------------------

bool HasIndirectFire(const BattleTeam& team) {
    // The gunner is tested first, so a team without one has no indirect fire and its weapon range
    // is not asked.
    return team.gunner != -1 && GetTeamWeaponRange(team, 2, nullptr, 0);
}
int FireTargetKind(const BattleTeam& team) {
    return HasIndirectFire(team) ? kTargetIndirectFire : kTargetDirectFire;
}
// Unlike HasIndirectFire this makes no gunner test; the weapon range answer alone chooses the
// kind.
int SmokeTargetKind(const BattleTeam& team) {
    return GetTeamWeaponRange(team, 7, nullptr, 0) ? kTargetIndirectFire : kTargetDirectFire;
}

bool ReportTeamCanExit(BattleTeam& team, int x, int y) {
    const BattleMap& map = CurrentBattleMap();
    // Negative coordinates must be refused before the division, which rounds towards zero: -10 /
    // 64 is 0 and would pass as the first column.
    if (x < 0 || y < 0 || map.width <= 0) return false;
    // Tiles are 64 points wide and numbered row by row. On a map 40 tiles wide, the point 130, 70
    // lies in column 2 of row 1, which is tile 42.
    const int tile = (y / 64) * map.width + x / 64;
    // The column needs its own test: with width 40, x = 2560 gives column 40, whose tile number is
    // a valid one at the start of the next row.
    if (x / 64 >= map.width || !IsTileOnMap(tile) || !CanTeamExitAt(team, tile)) return false;
    AddTeamLogMessage(team, HasStringRef(kCanExitString) ? GetStringRef(kCanExitString) : "", kCanExitStyle);
    return true;
}

// --- starters -----------------------------------------------------------------------------

void StartMoveOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview) {
    StartTargetedOrder(team, kOrderMove, kTargetMove, dragTarget, overview, OnMoveTargetChosen);
}
void StartMoveFastOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview) {
    StartTargetedOrder(team, kOrderMoveFast, kTargetMoveFast, dragTarget, overview, OnMoveFastTargetChosen);
}
void StartSneakOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview) {
    StartTargetedOrder(team, kOrderSneak, kTargetSneak, dragTarget, overview, OnSneakTargetChosen);
}
void StartFireOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview) {
    GetPointerState().autoSwitch = 0;
    OrderNode* n = MakeHeldNode(team, kOrderFire);
    if (n == nullptr) return;
    // The icon depends on the team's weapons, so it replaces the table's marker. The team needs no
    // test here, since MakeHeldNode returns null without one.
    SetOrderNodeIcon(n, HasIndirectFire(*team) ? kMarkerFireIndirect : kMarkerFireDirect);
    BeginFireTarget(n, dragTarget, overview, OnOrderTargetChosen);
}
void StartSmokeOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview) {
    // Tested here because SmokeTargetKind reads the team before MakeHeldNode could refuse a null
    // one.
    if (team == nullptr) return;
    StartTargetedOrder(team, kOrderSmoke, SmokeTargetKind(*team), dragTarget, overview, OnPlainTargetChosen);
}
void StartDefendOrder(BattleTeam* team, uint8_t immediate) { StartFacingOrder(team, kOrderDefend, immediate); }
void StartHideOrder(BattleTeam* team, uint8_t immediate) { StartFacingOrder(team, kOrderHide, immediate); }

void StartHaltOrder(BattleTeam* team) {
    if (team == nullptr) return;
    if (!InBattlePhase()) {
        // During deployment Halt takes the team out of its vehicle.
        if (ViewIsNetworkJoiner()) ViewNet().RequestDismount(team->side, team->id);
        else DismountTeam(*team);
        return;
    }
    GetPointerState().autoSwitch = 0;
    // Refused while a pointer mode is active, so a caller has to end the mode before it halts a
    // team.
    if (MakeHeldNode(team, kOrderHalt) == nullptr) return;
    if (SubmitOrderNode(std::move(gHeld)) && ViewIsNetworkJoiner()) PlaySoundEffect('M');
}

void StartOrderFromMenu(BattleTeam* team, int row, uint8_t dragTarget, uint8_t overview) {
    GetPointerState().autoSwitch = 0;
    // Menu and press come through here, so teams with a status above 1 or without an id are
    // stopped before a node is made. The hot keys call the starters directly and rely on their own
    // tests.
    if (team == nullptr || team->status > 1 || team->id == -1) return;
    switch (row) {
        case kOrderMove: StartMoveOrder(team, dragTarget, overview); break;
        case kOrderMoveFast: StartMoveFastOrder(team, dragTarget, overview); break;
        case kOrderSneak: StartSneakOrder(team, dragTarget, overview); break;
        case kOrderFire: StartFireOrder(team, dragTarget, overview); break;
        case kOrderSmoke: StartSmokeOrder(team, dragTarget, overview); break;
        case kOrderDefend: StartDefendOrder(team, 1); break;
        case kOrderHide: StartHideOrder(team, 1); break;
        case kOrderHalt: StartHaltOrder(team); break;
        default: break;
    }
}

void BeginFireTarget(OrderNode* node, uint8_t dragTarget, uint8_t overview, PointerCallback callback) {
    if (node == nullptr || node->team == nullptr) return;
    // The target kind is worked out from the node's team at this moment, by the same test that
    // chose the icon in StartFireOrder.
    BeginTarget(node, node->team, FireTargetKind(*node->team), dragTarget, overview, callback);
}

// --- target callbacks ---------------------------------------------------------------------

void OnMoveTargetChosen(uint8_t success) { FinishMoveKind(success, kOrderMove); }
void OnMoveFastTargetChosen(uint8_t success) { FinishMoveKind(success, kOrderMoveFast); }
void OnSneakTargetChosen(uint8_t success) { FinishMoveKind(success, kOrderSneak); }

void OnOrderTargetChosen(uint8_t success) {
    // Taken out first, as in FinishMoveKind: a failed choice then frees the node on return.
    std::unique_ptr<OrderNode> node = std::move(gHeld);
    if (success == 0 || !node) return;
    BattleTeam* team = node->team;
    SetOrderNodeTarget(node.get(), GetOrderTargetX(), GetOrderTargetY());
    BattleTeam* enemy = GetPointedEnemyTeam();
    // The order is tied to the enemy team under the pointer only for direct fire. A team with
    // indirect fire keeps the chosen point as its sole target and its marker unchanged.
    if (enemy != nullptr && team != nullptr && enemy->side != team->side && !HasIndirectFire(*team)) {
        AttachOrderNodeTargetTeam(node.get(), enemy);
        SetOrderNodeIcon(node.get(), kMarkerFireAttached);
    }
    const OrderNode* submitted = node.get();
    if (!SubmitOrderNode(std::move(node))) return;
    if (ViewIsNetworkJoiner()) PlaySoundEffect('M');
    GetSelectionGroups().CopyOrderToSelection(team, submitted, false);
}

// Completes orders aimed at a plain point, such as Smoke: a team under the pointer is neither
// attached nor ridden with.
void OnPlainTargetChosen(uint8_t success) {
    std::unique_ptr<OrderNode> node = std::move(gHeld);
    if (success == 0 || !node) return;
    BattleTeam* team = node->team;
    SetOrderNodeTarget(node.get(), GetOrderTargetX(), GetOrderTargetY());
    const OrderNode* submitted = node.get();
    if (!SubmitOrderNode(std::move(node))) return;
    if (ViewIsNetworkJoiner()) PlaySoundEffect('M');
    GetSelectionGroups().CopyOrderToSelection(team, submitted, false);
}

// Rewrites the node in place into a ride order when the team under the pointer can carry the
// node's team, and otherwise leaves it untouched. The carrier's point is set as target here, but
// FinishMoveKind replaces it with the chosen point.
void TryRideTarget(OrderNode* node) {
    if (node == nullptr || node->team == nullptr) return;
    BattleTeam* carrier = GetPointedTeam();
    if (carrier == nullptr || !CanTeamRideWith(*node->team, *carrier)) return;
    node->kind = kOrderRideKind;
    SetOrderNodeCommand(node, kOrderRideCommand);
    AttachOrderNodeTargetTeam(node, carrier);
    int x = 0, y = 0;
    PointOfTeam(*carrier, &x, &y);
    SetOrderNodeTarget(node, x, y);
}

// Changes the order while its target mode keeps running, so the player need not start again.
// Orders other than Move and Fire are left as they are.
void SwapMoveAndFireTarget() {
    PointerState& st = GetPointerState();
    OrderNode* n = st.order;
    if (n == nullptr || n->team == nullptr) return;
    if (n->kind == kOrderFire) {
        SetOrderNodeCommand(n, 2);
        SetOrderNodeModeA(n, 3);
        SetOrderNodeModeB(n, 1);
        SetOrderNodeIcon(n, 83);
        n->kind = kOrderMove;
        st.targetKind = kTargetMove;
        // The callback has to change together with the kind, or the chosen point would be
        // completed by the other order's rules.
        st.callback = OnMoveTargetChosen;
    } else if (n->kind == kOrderMove) {
        const bool indirect = HasIndirectFire(*n->team);
        SetOrderNodeCommand(n, 14);
        SetOrderNodeModeA(n, 3);
        SetOrderNodeModeB(n, 3);
        SetOrderNodeIcon(n, indirect ? kMarkerFireIndirect : kMarkerFireDirect);
        // Uses the same answer as the icon above, so the marker and the target mode agree on
        // direct or indirect fire.
        st.targetKind = indirect ? kTargetIndirectFire : kTargetDirectFire;
        n->kind = kOrderFire;
        st.callback = OnOrderTargetChosen;
    }
}

// --- the held node ------------------------------------------------------------------------

OrderNode* HeldOrderNode() { return gHeld.get(); }
std::unique_ptr<OrderNode> TakeHeldOrderNode(OrderNode* node) {
    // Ownership is given up only for the very node held here. With another pointer the caller gets
    // null and the held order stays in place.
    if (node == nullptr || node != gHeld.get()) return nullptr;
    return std::move(gHeld);
}
void FreeHeldOrderNode() { gHeld.reset(); }

// Submits a finished node supplied by the caller, who passes ownership in either case. On false
// nothing has been copied to the selection and no sound was played.
bool SubmitEnteredOrder(std::unique_ptr<OrderNode> node, bool exitFlag) {
    if (!node) return false;
    BattleTeam* team = node->team;
    const OrderNode* submitted = node.get();
    if (!SubmitOrderNode(std::move(node))) return false;
    if (ViewIsNetworkJoiner()) PlaySoundEffect('M');
    GetSelectionGroups().CopyOrderToSelection(team, submitted, exitFlag);
    return true;
}

// --- the order menu ---------------------------------------------------------------------

void EnableOrderMenuRows(BattleTeam* team) {
    if (gMenu == nullptr || team == nullptr) return;
    const ListData* list = static_cast<const ListData*>(gMenu->typeData);
    uint8_t rows[kOrderRows] = {};
    // With a group selected, the group fills in the rows and the single team's abilities are not
    // looked at.
    if (const TeamGroup* selection = GetSelectionGroups().Current()) {
        selection->GetMenuRows(rows);
    } else {
        // Defend, Hide and Halt keep their present state in the list. The Move rows, Fire and
        // Smoke are set afresh below, so a former team's limits do not stick to them.
        for (int r = 0; r < kOrderRows; ++r) rows[r] = (list->rowFlags[r] & kGadgetDisabled) == 0 ? 1 : 0;
        rows[kOrderMove] = rows[kOrderMoveFast] = rows[kOrderSneak] = 1;
        // A network joiner skips the vehicle test and keeps the three movement rows enabled.
        if (!Battle().networkGame || ViewIsNetworkHost()) {
            const BattleVehicle* v = TeamVehicle(*team);
            const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
            if (v != nullptr && (VehicleImmobile(*v) || (type != nullptr && VehicleMobility(*type) == 0)))
                rows[kOrderMove] = rows[kOrderMoveFast] = rows[kOrderSneak] = 0;
        }
        if (ViewIsNetworkJoiner()) {
            // The joiner does not test the weapons either and offers both rows.
            rows[kOrderFire] = rows[kOrderSmoke] = 1;
        } else {
            rows[kOrderFire] = CanTeamFire(*team) ? 1 : 0;
            rows[kOrderSmoke] = CanTeamFireSmoke(*team, -1) ? 1 : 0;
        }
    }
    if (IsLessonGame()) {
        uint8_t bits = 0;
        // Row r becomes bit r for the lesson filter and is unpacked the same way afterwards: rows
        // 0, 3 and 7 enabled give 1 + 8 + 128 = 137.
        for (int r = 0; r < kOrderRows; ++r)
            if (rows[r] != 0) bits = static_cast<uint8_t>(bits | (1u << r));
        bits = LessonFilterOrderMenu(team, bits);
        for (int r = 0; r < kOrderRows; ++r) rows[r] = (bits >> r) & 1u;
    }
    for (int r = 0; r < kOrderRows; ++r) SetListRowEnabled(gMenu, r, rows[r] != 0);
}

void CreateOrderMenuList() {
    // Frees an existing list first, so calling this twice does not leave the former gadget behind.
    FreeOrderMenuList();
    Rect place{};
    GetGadgetFrameRect(kMenuListSet, &place, 0);
    place.bottom += kMenuListExtraHeight;
    gMenu = NewGadget(kGadgetPopupList, place, kMenuListSet, nullptr);
    InitListGadget(gMenu, kMenuRowSet, kOrderRows, 0, 0, 0, nullptr, -1, DrawOrderMenuRow);
    // The labels: a missing text leaves its row empty rather than ending the game.
    if (auto* list = static_cast<ListData*>(gMenu->typeData)) {
        for (int r = 0; r < kOrderRows; ++r) {
            const int id = OrderTableEntry(r).labelString;
            list->rowTexts[r] = HasStringRef(id) ? GetStringRef(id) : nullptr;
        }
    }
    SetListSelection(gMenu, 0);
}

void FreeOrderMenuList() {
    if (gMenu == nullptr) return;
    DeleteGadget(gMenu);
    // The null pointer makes a second call harmless and lets EnableOrderMenuRows skip its work
    // while there is no list.
    gMenu = nullptr;
}

Gadget* OrderMenuList() { return gMenu; }

int OrderMenuRowIcon(int row) {
    // Rows 0 to 3 use the consecutive pictures 83 to 86 and row 4 uses 90. The remaining rows have
    // no icon and return -1.
    if (row >= 0 && row <= 3) return kFirstMarkerPicture + row;
    return row == 4 ? 90 : -1;
}

uint32_t OrderMenuRowColour(uint32_t flags) {
    // Disabled is tested before highlighted, so a disabled row under the pointer keeps its
    // disabled colour.
    if ((flags & kGadgetDisabled) != 0) return kOrderRowDisabledColour;
    if ((flags & kGadgetHighlighted) != 0) return kOrderRowHighlightColour;
    return kOrderRowColour;
}

void DrawOrderMenuRow(int row, const char* text, uint32_t* flags, const Rect& rect) {
    const uint32_t f = flags != nullptr ? *flags : 0;
    const PanelBitmap* icons = OrderMarkerBitmap();
    const int iconWidth = icons != nullptr ? icons->cellWidth : 0;
    // The bitmap's cells count from picture 83, so row 2 draws cell 2 and row 4 draws cell 90 - 83
    // = 7.
    const int icon = OrderMenuRowIcon(row);
    if (icon >= 0 && icons != nullptr)
        icons->DrawCell(rect.left + 2 + iconWidth / 2, (rect.top + rect.bottom) / 2, icon - kFirstMarkerPicture,
                        nullptr);
    if (text == nullptr) return;
    Rect label = rect;
    // The icon's width is reserved in rows without an icon too, so the labels line up. With cells
    // 16 wide and a row starting at 100, the icon is centred at 110 and the text starts at 128.
    label.left = rect.left + 2 + iconWidth + 10;
    DrawTextInRect(text, &label, OrderMenuRowColour(f), 8, 1, false, 0, nullptr);
}

// --- the team click and action; order markers ------------------------------------------------

namespace {
// The probe has no order node, so its end leaves nothing to complete; the target mode still needs
// a callback.
void EndLineOfSightProbe(uint8_t) {}
}  // namespace

void OnTeamClick(BattleTeam* team, SpriteObject* sprite, int x, int y, uint16_t modifiers) {
    if (team == nullptr) return;
    // Stored before anything else happens, because OnTeamAction reads it to choose between a
    // direct order and the menu.
    gTeamPressLeft = (modifiers & kModRightButton) == 0;
    SelectTeam(team);
    if (gTeamPressLeft) {
        if (!InBattlePhase() && (modifiers & kModAlt) != 0) {
            // Alt with a left press during deployment opens a direct-fire target mode without a
            // node, so the player can look along a line without giving an order.
            BeginOrderTarget(nullptr, team, kTargetDirectFire, 0, EndLineOfSightProbe);
            return;
        }
        BeginPendingPress(x, y, modifiers, GetTimeMs(), sprite, team);
    }
    // In a lesson game the lesson sees the selection first; when it returns true, neither the
    // current order nor the menu follows.
    if (IsLessonGame() && LessonCheckSelectOrScroll(kLessonEventSelectTeam, team)) return;
    if (gTeamPressLeft) ShowTeamCurrentOrder(team);
    else OnTeamAction(team, sprite, x, y);
}

void OnTeamAction(BattleTeam* team, SpriteObject* sprite, int x, int y) {
    if (team == nullptr) return;
    // A joiner is let through without a command team; in other games a team that lacks one cannot
    // be given orders here.
    if (!ViewIsNetworkJoiner() && team->commandTeam == nullptr) return;
    if (!IsTeamInPlay(*team) || team->side != Battle().localSide) return;
    const uint8_t overview = IsFullOverviewOpen() ? 1 : 0;
    // A left press in battle goes straight to targeting. In a lesson it falls through to the menu,
    // where LessonFilterOrderMenu can limit the choice.
    if (InBattlePhase() && gTeamPressLeft && !IsLessonGame()) {
        const BattleVehicle* v = IsVehicleTeam(*team) ? TeamVehicle(*team) : nullptr;
        const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
        const bool cannotMove =
            v != nullptr && (VehicleImmobile(*v) || (type != nullptr && VehicleMobility(*type) == 0));
        if (cannotMove) {
            // A team that cannot move gets Fire in place of Move, since a move target would be
            // useless to it.
            StartOrderFromMenu(team, kOrderFire, 0, overview);
        } else {
            StartOrderFromMenu(team, kOrderMove, 0, overview);
            // Set after the start, because the starters clear the flag, and only if a target mode
            // really began.
            if (GetPointerMode() != kPointerNone) GetPointerState().autoSwitch = 1;
        }
        return;
    }
    if (!InBattlePhase() && gTeamPressLeft) {
        if (overview != 0) BeginOverviewDeployment(team, x, y, nullptr);
        else BeginDeploymentDrag(team, sprite, x, y, nullptr);
        return;
    }
    // The rows are brought up to date before the menu opens, as the one list serves whichever team
    // was pressed last.
    EnableOrderMenuRows(team);
    BeginOrderMenu(team, x, y, 0, OnOrderMenuChoice);
}

void OnOrderMenuChoice(uint8_t confirmed) {
    if (confirmed == 0) return;
    // The targeted starters make no node during a pointer mode, so the menu must have closed its
    // own by the time it calls back.
    StartOrderFromMenu(GetPointerTeam(), GetOrderMenuChoice(), 0, IsFullOverviewOpen() ? 1 : 0);
}

bool WasTeamPressLeft() { return gTeamPressLeft; }
void SetTeamPressLeft(bool left) { gTeamPressLeft = left; }

void OnOrderMarkerClick(OrderNode* order, int, int, uint16_t) {
    if (order == nullptr || order->team == nullptr) return;
    BattleTeam* team = order->team;
    const int kind = order->kind;
    // These orders have a facing instead of a target point, so a click on their marker starts the
    // facing drag again.
    if (kind == kOrderDefend || kind == kOrderHide) {
        SelectTeam(team);
        StartFacingOrder(team, kind, 0);
        return;
    }
    const uint32_t now = GetTimeMs();
    // With the button still down the marker is being dragged, so the same order starts again with
    // its drag flag set. Otherwise the click is over and shows the path or centres the view.
    if (IsMouseButtonDown()) {
        SelectTeam(team);
        switch (kind) {
            case kOrderMove: StartMoveOrder(team, 1, 0); break;
            case kOrderMoveFast: StartMoveFastOrder(team, 1, 0); break;
            case kOrderSneak: StartSneakOrder(team, 1, 0); break;
            case kOrderFire: StartFireOrder(team, 1, 0); break;
            case kOrderSmoke: StartSmokeOrder(team, 1, 0); break;
            default: break;
        }
    } else {
        SelectTeam(team);
        // The unsigned difference stays right when the millisecond clock wraps: a press at
        // 4294967200 followed by one at 100 gives 196.
        if (gMarkerPressSet && now - gMarkerPressTime <= PlatformDoubleClickTimeMs()) {
            PlaySoundEffect('J');
            CentreViewOnTeam(team);
        } else {
            int x = 0, y = 0;
            PointOfTeam(*team, &x, &y);
            // Runs from the order's target to the team, the opposite way to ShowTeamCurrentOrder.
            NewMovingObject(order->targetX, order->targetY, x, y, kPathLineStyle, kPathColour, kPathKind);
        }
    }
    // Recorded after a drag start as well as after a click, but not for Defend and Hide, which
    // have returned by now.
    gMarkerPressSet = true;
    gMarkerPressTime = now;
}

void ShowTeamCurrentOrder(BattleTeam* team) {
    if (team == nullptr) return;
    const OrderNode* order = nullptr;
    if (ViewIsNetworkJoiner()) {
        // A joiner finds the order by side and team id, while other games go through the command
        // team's current order.
        order = FindOrderNode(GetActiveOrderList(), team->side, team->id);
    } else if (const CommandTeam* ct = GetCommandTeam(team)) {
        if (ct->currentOrder) order = FindOrderNodeOfCommandOrder(GetActiveOrderList(), ct->currentOrder.get());
    }
    // Defend and Hide have no target point to run a path to, so nothing is drawn for them.
    if (order == nullptr || order->kind == kOrderDefend || order->kind == kOrderHide) return;
    int x = 0, y = 0;
    PointOfTeam(*team, &x, &y);
    NewMovingObject(x, y, order->targetX, order->targetY, kPathLineStyle, kPathColour, kPathKind);
}

// --- start-up -----------------------------------------------------------------------------

namespace {
class ViewOrderNodeServices : public OrderNodeServices {
public:
    // The leading :: is required: inside the class the bare name means this member, which would
    // call itself without end.
    BattleTeam* GetPointedTeam() override { return ::GetPointedTeam(); }
    OrderNode* GetTargetedOrder() override { return ::GetTargetedOrder(); }
    void PlaySoundEffect(char sound) override { ::PlaySoundEffect(static_cast<unsigned char>(sound)); }
};
ViewOrderNodeServices gServices;
}  // namespace

// Passes the address of a static object, so the installed services stay valid after this function
// returns.
void InstallOrderEntry() { InstallOrderNodeServices(&gServices); }

// Drops the order being entered and forgets earlier presses, so the next marker click cannot count
// as the second half of a double click. The menu list is left alone; FreeOrderMenuList removes it.
void ResetOrderEntry() {
    gHeld.reset();
    gMarkerPressSet = false;
    gMarkerPressTime = 0;
    gTeamPressLeft = true;
}
