/*
 * Keeps the roster panel: one row per team of the local side, with its name, morale and status,
 * and the clicks that select teams. BuildRosterRows lays the rows out from the panel's rectangle
 * and packs the teams into them; the other functions walk the shared array gRows and skip rows
 * without a team. UpdateRosterRows works out each row's values and stores them, and DrawRosterRows
 * paints from those stored values, so the update has to come first. DragRoster moves the panel and
 * rebuilds the rows, as their rectangles are screen positions.
 */
#include "battle/view/Roster.h"
#include "battle/view/ViewHooks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/StatusCodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/Hud.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Selection.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "core/InputState.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "platform/font.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"

namespace {

// Filled from the front, with the unused rows at the end holding a null team. The team pointers
// are borrowed, so the rows must be rebuilt or cleared when the teams go away.
RosterRow gRows[kRosterRows];


int LocalSide() { return CurrentBattleUnits().battle.localSide; }

// The local side's slots the roster and the wheel walk.
int SideSlotCount(int side) { return std::min(TeamsInUse(side), TeamSlotCount(side)); }

// A slot that holds a team.
BattleTeam* TeamInSlot(int side, int slot) {
    BattleTeam* team = FindTeam(side, slot);
    return team != nullptr && team->data.teamType >= 0 ? team : nullptr;
}

// Without a panel this is an empty rectangle at the origin.
Rect RosterPanelRect() {
    const BattlePanel* panel = GetBattlePanel(kPanelRoster);
    return panel != nullptr ? panel->outer : Rect{};
}

// `count` bytes of the text (-1: up to its end); nothing for an empty text.
void DrawPanelText(const Rect& rect, int colour, const char* text, int count, int size, bool bold) {
    if (text == nullptr || text[0] == '\0' || count == 0) return;
    // Placed by their ink: the row's two lines are only a little higher than their letters.
    DrawFontText(rect, GetPaletteColor(static_cast<uint8_t>(colour), 255), text, count, size, bold, nullptr, false,
                 kDtSingleLine | kDtInkBox);
}

// Status codes of a submitted order's kind (deployment).
int KindCode(int kind) {
    // -1 is a kind of its own here and has a code; only a kind not listed gives -1, which means no
    // picture.
    switch (kind) {
        case -1: return 41;
        case 0: return 18;
        case 1: return 49;
        case 2: return 51;
        case 3: return 5;
        case 4: return 35;
        case 5: return 43;
        case 6: return 15;
        default: return -1;
    }
}

// Status codes of a command type and its movement value (battle).
int CommandCode(int command, int move) {
    // For types 1 and 2 the movement value picks the code: 0 gives 49, 1 gives 18, 2 gives 51, and
    // another value gives none. Unlisted types share 42, which GetTeamOrderIcon also uses for a
    // team without an order.
    switch (command) {
        case 1:
        case 2: return move == 0 ? 49 : move == 1 ? 18 : move == 2 ? 51 : -1;
        case 3: return 60;
        case 5: return 15;
        case 6:
        case 7:
        case 12:
        case 14: return 7;
        case 8: return 5;
        case 11: return 43;
        case 13: return 16;
        case 15: return 35;
        default: return 42;
    }
}

void MoveRect(Rect* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

}  // namespace

const RosterRow* GetRosterRow(int k) { return k >= 0 && k < kRosterRows ? &gRows[k] : nullptr; }

int RosterRowCount() {
    int n = 0;
    for (const RosterRow& r : gRows) n += r.team != nullptr ? 1 : 0;
    return n;
}

// Gives every row a rectangle, then hands out the teams. Rows are reset completely, so remembered
// values and redraw marks are lost as well.
void BuildRosterRows() {
    Rect box{};
    GetGadgetFrameRect(kRosterRowPicture, &box, 0);
    const Rect panel = RosterPanelRect();
    const int height = RectHeight(box);
    for (int k = 0; k < kRosterRows; ++k) {
        gRows[k] = RosterRow{};
        // Rows are as large as the row picture. With a height of 30 and the panel top at 100, row
        // 2 covers y 160 to 189.
        gRows[k].rect = Rect{panel.left, panel.top + k * height, panel.left + RectWidth(box),
                             panel.top + (k + 1) * height};
    }
    const int side = LocalSide();
    // The limit applies to slot numbers, so a team in a slot past the row count is not listed even
    // if earlier slots are empty.
    const int slots = std::min(SideSlotCount(side), kRosterRows);
    int next = 0;
    for (int slot = 0; slot < slots; ++slot) {
        BattleTeam* team = TeamInSlot(side, slot);
        if (team == nullptr) continue;
        // Teams move up over empty slots: teams in slots 0 and 2 take rows 0 and 1, and the row
        // remembers slot 2.
        gRows[next].slot = static_cast<int16_t>(slot);
        gRows[next].team = team;
        ++next;
    }
}

void FreeRosterRows() {
    // Only forgets the teams; the rows do not own them. The rectangles are cleared too, so the
    // rows must be built again before use.
    for (RosterRow& r : gRows) r = RosterRow{};
}

// Higher morale gives a lower picture number: 161 gives none, 162 gives 18, 229 gives 17, 283
// gives 16 and 350 gives 15.
int RosterMoralePicture(int morale) {
    if (morale <= 161) return -1;
    if (morale <= 228) return 18;
    if (morale <= 282) return 17;
    if (morale <= 349) return 16;
    return 15;
}

// Returns a palette index that DrawPanelText looks up. The last case covers the lowest morale,
// which has no picture behind the name.
int RosterTextColour(int moralePicture) {
    if (moralePicture == 15) return 1;
    if (moralePicture >= 16 && moralePicture <= 18) return 255;
    return 3;
}

// Returns a status code, or -1 for none. A network joiner works from the shown order values kept
// in the team, while the other players' machines read the command team's current order.
int GetTeamOrderIcon(const BattleTeam& team) {
    const bool battle = CurrentBattleUnits().battle.battlePhase;
    const bool gone = team.status == kTeamEliminated;
    int code = -1;
    bool flag = false;
    if (ViewIsNetworkJoiner()) {
        if (!battle) {
            code = gone ? 61 : KindCode(SubmittedOrderKindOfTeam(&team));
        } else {
            code = CommandCode(team.shownOrderCommand, team.shownOrderMove);
            flag = team.shownOrderFlag != 0;
        }
    } else {
        const CommandTeam* commandTeam = GetCommandTeam(&team);
        // Without a command team there is no code at all, not even the one for an eliminated team,
        // which is set further down.
        if (commandTeam == nullptr) return -1;
        if (battle) {
            const CommandOrder* order = GetCommandTeamCurrentOrder(commandTeam);
            code = order != nullptr ? CommandCode(order->type, GetOrderModeB(order)) : 42;
            flag = order != nullptr && GetOrderAutoFlag(order) != 0;
        } else {
            code = KindCode(SubmittedOrderKindOfTeam(&team));
        }
        if (gone) code = 61;
    }
    // Must come before the offsets below, or -1 plus 1 would turn into the valid code 0.
    if (code < 0) return -1;
    // The alternate picture wins over the order flag: code 16 becomes 17 for such a team, and 18
    // only for a flagged order in battle without it.
    if (team.alternatePicture == 1) return code + 1;
    if (battle && flag && (code == 16 || code == 42 || code == 43)) return code + 2;
    return code;
}

int RosterStatusCode(const BattleTeam& team) {
    // Before the battle begins, the row's status line tells of the order given; afterwards it
    // tells what the team is doing.
    if (!CurrentBattleUnits().battle.battlePhase) return GetTeamOrderIcon(team);
    if (ViewIsNetworkJoiner()) return team.shownStatus;
    return TeamDisplayStatus(team);
}

// Marks rows whose visible values changed and returns whether any row still waits to be drawn.
// Marks are only added here and DrawRosterRows clears them, so the result stays true until the
// rows are painted.
bool UpdateRosterRows(bool force) {
    const BattleTeam* pointed = GetPointedTeam();
    const BattleTeam* selected = GetSelectedTeam();
    bool any = false;
    for (RosterRow& row : gRows) {
        if (row.team == nullptr) continue;
        const int status = row.team->status;
        const int code = RosterStatusCode(*row.team);
        const uint8_t isPointed = row.team == pointed ? 1 : 0;
        const uint8_t isSelected = row.team == selected ? 1 : 0;
        const int morale = RosterMoralePicture(row.team->teamMorale);
        if (force || status != row.lastStatus || code != row.lastCode || isPointed != row.lastPointed ||
            isSelected != row.lastSelected || morale != row.lastMoralePicture)
            row.redraw = 1;
        // Stored even when nothing changed or nothing will be drawn, since DrawRosterRows reads
        // the code, morale picture and outline state from here.
        row.lastStatus = status;
        row.lastCode = code;
        row.lastPointed = isPointed;
        row.lastSelected = isSelected;
        row.lastMoralePicture = morale;
        any = any || row.redraw != 0;
    }
    return any;
}

void DrawRosterRows() {
    Rect moraleBox{};
    GetGadgetFrameRect(kRosterMoralePictureBox, &moraleBox, 0);
    const int teamPictures = GetGadgetFrameCount(kTeamTypePictures);
    // Paints every filled row, not just the marked ones.
    for (RosterRow& row : gRows) {
        const BattleTeam* team = row.team;
        if (team == nullptr) continue;
        const Rect& r = row.rect;
        DrawGadgetImage(nullptr, kRosterRowPicture, r.left, r.top, 0, true);
        const int colour = RosterTextColour(row.lastMoralePicture);
        // The type must lie within its side's table before it is looked up, and the icon within
        // the picture's frames before it is drawn. A team failing either test is drawn without an
        // icon.
        if (team->data.teamType >= 0 && team->data.teamType < TeamTypeCount(team->side)) {
            const int frame = TeamTypeAt(team->side, team->data.teamType).icon;
            if (frame >= 0 && frame < teamPictures) DrawGadgetImage(nullptr, kTeamTypePictures, r.left + 2, r.top + 2, frame, true);
        }
        Rect box{r.left + 48, r.top + 2, r.left + 48 + RectWidth(moraleBox), r.top + 2 + RectHeight(moraleBox)};
        // Keeps the name and status from running past the row when the morale picture is wider
        // than the space left.
        box.right = std::min(box.right, r.right);
        if (row.lastMoralePicture >= 15 && row.lastMoralePicture <= 18)
            DrawGadgetImage(nullptr, row.lastMoralePicture, box.left, box.top, 0, true);
        const Rect nameBox{box.left + 2, box.top + 1, box.right - 2, box.bottom - 1};
        // The length is bounded by the array less one, so a name that fills it without a
        // terminator is not read past its end.
        DrawPanelText(nameBox, colour, team->data.name,
                      static_cast<int>(strnlen(team->data.name, sizeof team->data.name - 1)), 9, true);
        if (row.lastCode >= 0 && row.lastCode < kStatusCodeCount) {
            Rect statusBox = nameBox;
            // The second line sits one pixel below the first: with a box height of 12 it moves
            // down by 13.
            MoveRect(&statusBox, 0, RectHeight(box) + 1);
            const std::string status = StatusTextOf(row.lastCode, team);
            DrawPanelText(statusBox, StatusColourOf(row.lastCode), status.c_str(), -1, 8, true);
        }
        // Drawn last so that the outline lies over the pictures. A team both pointed at and
        // selected gets the pointed outline.
        if (row.lastPointed) DrawRectOutline(r, 0, nullptr);
        else if (row.lastSelected) DrawRectOutline(r, 189, nullptr);
        row.redraw = 0;
    }
}

bool IsRosterShown() { return IsBattlePanelShown(kPanelRoster); }

// Updates the rows even when nothing is painted. Marks made while the panel is hidden are kept, so
// each call goes on returning true until a draw takes place.
bool UpdateAndDrawRoster(bool draw, bool force) {
    const bool changed = UpdateRosterRows(force);
    if (draw && !IsFullOverviewOpen() && IsRosterShown()) DrawRosterRows();
    return changed;
}

// Returns whether the click was used. A click on the panel counts as used even between or below
// the rows, so it does not reach what lies behind.
bool OnRosterClick(int x, int y, uint16_t modifiers) {
    if (modifiers == kModRightButton || IsFullOverviewOpen() || !IsRosterShown()) return false;
    if (!RectContains(RosterPanelRect(), x, y)) return false;
    for (const RosterRow& row : gRows) {
        if (row.team == nullptr || !RectContains(row.rect, x, y)) continue;
        // Clicking the team already selected moves the view to it; otherwise the click goes to the
        // selection with its modifiers.
        if (row.team == GetSelectedTeam()) CentreViewOnTeam(row.team);
        else GetSelectionGroups().ClickTeam(row.team, modifiers, true);
        break;
    }
    return true;
}

SpriteObject* RosterPointSprite(int x, int y) {
    if (!IsRosterShown() || !RectContains(RosterPanelRect(), x, y)) return nullptr;
    for (const RosterRow& row : gRows) {
        if (row.team == nullptr || !RectContains(row.rect, x, y)) continue;
        const BattleTeam& team = *row.team;
        if (IsVehicleOnlyTeam(team)) return GetVehicleSprite(TeamVehicleIndex(team), team.side);
        // A team on foot is represented by its first filled member place; negative entries are
        // empty places.
        for (int16_t member : team.data.members)
            if (member >= 0) return GetSoldierSprite(member, team.side);
        return nullptr;
    }
    return nullptr;
}

void SelectNextTeam(int step) {
    if (IsFullOverviewOpen()) return;
    const int side = LocalSide();
    const int count = SideSlotCount(side);
    if (count <= 0) return;
    const BattleTeam* selected = GetSelectedTeam();
    int slot = 0;
    if (selected != nullptr && selected->side == side) {
        // Past either end it lands on the opposite end and not on a remainder: of 5 slots, slot 4
        // with step 1 goes to 0, and slot 0 with step -1 goes to 4. Without a selected local team
        // it starts at slot 0.
        slot = selected->id + step;
        if (slot >= count) slot = 0;
        else if (slot < 0) slot = count - 1;
    }
    BattleTeam* team = FindTeam(side, slot);
    if (team == nullptr) return;
    // The view moves only if the selection accepted the click.
    if (GetSelectionGroups().ClickTeam(team, 0, true)) CentreViewOnTeam(team);
}

void DragRoster(int dx, int dy) {
    BattlePanel* panel = GetBattlePanel(kPanelRoster);
    if (panel == nullptr || (dx == 0 && dy == 0)) return;
    Rect moved = panel->outer;
    MoveRect(&moved, dx, dy);
    Rect fitted{};
    if (!FitRectInside(GetViewState().viewScreen, moved, &fitted)) return;
    // The distance actually moved, after fitting the panel into the view: a drag of 50 with 20
    // pixels of room left moves it by 20.
    const int mx = fitted.left - panel->outer.left, my = fitted.top - panel->outer.top;
    if (mx == 0 && my == 0) return;
    // All four rectangles move by the same amount, or the close box and contents would drift away
    // from the frame.
    for (Rect* r : {&panel->outer, &panel->picture, &panel->closeBox, &panel->inner}) MoveRect(r, mx, my);
    BuildRosterRows();
}
