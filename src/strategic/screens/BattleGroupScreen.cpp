/*
 * Shows the battle-group model as gadgets and turns clicks, keys and the wheel into calls on it. A
 * gadget's press or release reaches OnCommand, which changes the model or leaves for another
 * screen mode; after a model change Refresh copies the model's state into the gadgets. Team rows,
 * slots, supply warnings and tooltips are painted directly from the model on each draw. Enter has
 * to load the picture, build the gadgets and enter the model, in that order, before the first
 * Refresh. The free functions at the end start the battle, with a handshake between the two
 * players in a network game, and take team names by formation id.
 */
#include "strategic/screens/BattleGroupScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/sim/BattleSetup.h"
#include "battle/units/RosterValues.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/UnitStructure.h"
#include "strategic/ScreensNet.h"
#include "strategic/screens/StrategicPanels.h"
#include "strategic/screens/StrategicLayout.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/clock.h"
#include "rules/RulesArithmetic.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/NamePrompts.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"

namespace {
constexpr int kRowGap = 4;
// The built-in row entry is 44 high, and with the gap of 4 that makes 48. DrawListRow scrolls by
// this step, so a change to the row height or the gap has to be matched here.
constexpr int kRowStep = 48;
constexpr int kSelectedOutline = 189;
constexpr uint32_t kTeamNameColour = 0xFFBFD5BD;
constexpr int kEmptySlotSet = 33;
constexpr int kWeaponIconSet = 139;

// The built-in layout: {id, image set or text style, type, x, y, width, height}.
const LayoutEntry kBGBuiltIn[kBattleGroupLayoutCount] = {
    {0, 3, kGadgetTextHotspot, 332, 633, 67, 18, {}},
    {1, 3, kGadgetTextHotspot, 332, 651, 67, 18, {}},
    {2, 0, kGadgetPush, 384, 691, 151, 46, {}},
    {3, 0, kGadgetPush, 541, 691, 151, 46, {}},
    {4, 0, kGadgetPush, 698, 691, 151, 46, {}},
    {5, 0, kGadgetPush, 857, 691, 151, 46, {}},
    {6, 0, kGadgetPush, 175, 691, 151, 46, {}},
    {7, 0, kGadgetPush, 18, 691, 151, 46, {}},
    {8, -1, kGadgetPicture, 38, 152, 212, 48, {}},
    {9, -1, kGadgetPicture, 256, 96, 210, 48, {}},
    {10, -1, kGadgetPicture, 472, 96, 210, 48, {}},
    {11, -1, kGadgetPicture, 256, 152, 210, 48, {}},
    {12, -1, kGadgetPicture, 472, 152, 210, 48, {}},
    {13, -1, kGadgetPicture, 256, 206, 210, 48, {}},
    {14, -1, kGadgetPicture, 472, 206, 210, 48, {}},
    {15, -1, kGadgetPicture, 38, 327, 212, 48, {}},
    {16, -1, kGadgetPicture, 256, 271, 210, 48, {}},
    {17, -1, kGadgetPicture, 472, 271, 210, 48, {}},
    {18, -1, kGadgetPicture, 256, 327, 210, 48, {}},
    {19, -1, kGadgetPicture, 472, 327, 210, 48, {}},
    {20, -1, kGadgetPicture, 256, 381, 210, 48, {}},
    {21, -1, kGadgetPicture, 472, 381, 210, 48, {}},
    {22, -1, kGadgetPicture, 38, 502, 212, 48, {}},
    {23, -1, kGadgetPicture, 256, 446, 210, 48, {}},
    {24, -1, kGadgetPicture, 472, 446, 210, 48, {}},
    {25, -1, kGadgetPicture, 256, 502, 210, 48, {}},
    {26, -1, kGadgetPicture, 472, 502, 210, 48, {}},
    {27, -1, kGadgetPicture, 256, 556, 210, 48, {}},
    {28, -1, kGadgetPicture, 472, 556, 210, 48, {}},
    {29, 29, kGadgetPicture, 30, 93, 676, 168, {}},
    {30, 29, kGadgetPicture, 30, 268, 676, 168, {}},
    {31, 29, kGadgetPicture, 30, 442, 676, 168, {}},
    {32, 30, kGadgetPush, 416, 37, 210, 45, {}},
    {33, 31, kGadgetPush, 12, 106, 209, 43, {}},
    {34, 31, kGadgetPush, 12, 280, 209, 43, {}},
    {35, 31, kGadgetPush, 12, 454, 209, 43, {}},
    {36, 26, kGadgetTextImage, 48, 629, 290, 16, {}},
    {37, 27, kGadgetTextImage, 48, 644, 290, 14, {}},
    {38, 27, kGadgetTextImage, 48, 659, 290, 14, {}},
    {39, 136, kGadgetPicture, 430, 635, 15, 12, {}},
    {40, 138, kGadgetPicture, 430, 654, 15, 12, {}},
    {41, 139, kGadgetPicture, 481, 635, 41, 12, {}},
    {42, 139, kGadgetPicture, 481, 654, 41, 12, {}},
    {43, 139, kGadgetPicture, 559, 635, 41, 12, {}},
    {44, 139, kGadgetPicture, 559, 654, 41, 12, {}},
    {45, 139, kGadgetPicture, 635, 635, 41, 12, {}},
    {46, 139, kGadgetPicture, 635, 654, 41, 12, {}},
    {47, 28, kGadgetTextImage, 448, 637, 15, 12, {}},
    {48, 28, kGadgetTextImage, 448, 656, 15, 12, {}},
    {49, 28, kGadgetTextImage, 525, 637, 15, 12, {}},
    {50, 28, kGadgetTextImage, 525, 656, 15, 12, {}},
    {51, 28, kGadgetTextImage, 603, 637, 15, 12, {}},
    {52, 28, kGadgetTextImage, 603, 656, 15, 12, {}},
    {53, 28, kGadgetTextImage, 679, 637, 15, 12, {}},
    {54, 28, kGadgetTextImage, 679, 656, 15, 12, {}},
    {55, 4, kGadgetAutoRepeat, 848, 54, 38, 31, {}},
    {56, 5, kGadgetAutoRepeat, 848, 613, 38, 31, {}},
    {57, 249, kGadgetPicture, 30, 6, 63, 65, {}},
    {58, 35, kGadgetTextImage, 30, 70, 360, 15, {}},
    {59, -1, kGadgetItemList, 728, 85, 278, 536, {}},
    {60, -1, kGadgetPicture, 0, 0, 275, 44, {}},
    {61, 110, kGadgetPicture, 0, 0, 37, 25, {}},
    {62, 32, kGadgetPicture, 0, 0, 48, 42, {}},
    {63, -1, kGadgetPicture, 0, 0, 212, 48, {}},
    {64, -1, kGadgetPicture, 94, 46, 200, 12, {}},
    {65, -1, kGadgetPicture, 94, 58, 200, 12, {}},
};

// The gadget and list callbacks are plain functions and reach the screen through this pointer. The
// constructor sets it and the destructor clears it; the screen does not own itself through it.
BattleGroupScreen* gBGScreen = nullptr;
// Copied into the model by Enter, so a change made while the screen is open takes effect at the
// next entry.
uint32_t gDoubleClickMs = 500;
// Made by the first constructor and shared by later screens, since it is not freed with the
// screen.
std::unique_ptr<ScreenTextTable> gBGTexts;

// A missing table or text gives an empty string, so callers can pass the result on without a null
// check.
const char* Text(int i) {
    const char* t = gBGTexts ? gBGTexts->At(static_cast<uint16_t>(i)) : nullptr;
    return t != nullptr ? t : "";
}

// A release counts if it ends inside the gadget while this screen is both entered and current.
// That keeps a late release from acting on a screen already left.
void BGGadgetReleased(Gadget* g, int inside) {
    if (inside && g != nullptr && gBGScreen != nullptr && gBGScreen->IsEntered() && GetCurrentScreen() == gBGScreen)
        gBGScreen->OnCommand(g->id, GetGadgetModifiers(g));
}
// Goes through OnCommand rather than straight to the model, so each repeated step of a held arrow
// is followed by a Refresh.
void ListUpRepeat(Gadget*) {
    if (gBGScreen != nullptr) gBGScreen->OnCommand(kBGListUp, 0);
}
void ListDownRepeat(Gadget*) {
    if (gBGScreen != nullptr) gBGScreen->OnCommand(kBGListDown, 0);
}

void ShowOrHide(Gadget* g, bool shown) {
    if (g == nullptr) return;
    if (shown) ShowGadget(g, true);
    else HideGadget(g, true);
}

// Gives 1 when the set-up can be read and names side 1, and 0 in every other case, so the result
// can index the two-element side arrays.
int SetupSide() {
    UiGameSetupValues v;
    return UiFrontEnd().readGameSetup(&v) && v.side == 1 ? 1 : 0;
}

// Null for a side or type outside the tables; callers then draw no icon. The pointer refers to the
// table's own record and must not be freed.
const TeamTypeRecord* TeamTypeOf(int side, int teamType) {
    if (side < 0 || side > 1 || teamType < 0 || teamType >= TeamTypeCount(side)) return nullptr;
    return &TeamTypeAt(side, teamType);
}

// The -1 for a type outside the table is what RefreshWeapons takes as "no weapon here".
int WeaponIconOf(int weaponType) {
    if (weaponType < 0 || weaponType >= WeaponTypeCount()) return -1;
    return WeaponTypeAt(weaponType).icon;
}

// The soldier icons of a roster team from (x, bottom) rightwards.
void DrawSoldierIcons(const Roster& roster, int team, int x, int bottom) {
    const RosterTeamData* t = roster.TeamEntry(team);
    if (t == nullptr) return;
    Rect first{};
    // One frame's width sets the spacing for the whole line, so the icons stand at even steps even
    // if their own widths differ.
    GetGadgetFrameRect(899, &first, 0);
    const int w = RectWidth(first);
    // A member without a soldier entry is skipped before x moves on, so the remaining icons close
    // up and leave no gap.
    for (int16_t member : t->members) {
        const RosterSoldierData* s = roster.SoldierEntry(member);
        if (s == nullptr) continue;
        const int set = RosterMemberImage(s->roleCode);
        Rect r{};
        GetGadgetFrameRect(set, &r, 0);
        // Subtracting each image's own height lines the icons up along their bottom edge.
        DrawGadgetImage(GetScreenPort(), set, x, bottom - RectHeight(r), 0, true);
        x += w + 1;
    }
}

void DrawTextAt(const char* text, const Rect& r, uint32_t colour, int size) {
    DrawTextInRect(text, &r, colour, size, 0, false, 1, nullptr);
}

// The item list's rows: only the rows of the shown window, moved up by the scroll.
void DrawListRow(ListItem* item, const Rect& rect) {
    if (gBGScreen == nullptr || item == nullptr) return;
    const BattleGroupModel& m = gBGScreen->Model();
    // The item carries nothing but the model row's index, written by RefreshList.
    const int row = item->user[0];
    // With firstRow 5 this lets rows 5 to 15 through. The RowCount test guards the index into rows
    // below, should the model have shrunk since the list was last rebuilt.
    if (row < m.firstRow || row >= m.firstRow + kBGVisibleRows || row >= m.RowCount()) return;
    Rect r = rect;
    // Turns a place in the whole list into a place in the window: with firstRow 5, row 7 moves up
    // 240 pixels from 336 to 96, the third place.
    OffsetRect(&r, 0, -kRowStep * m.firstRow);
    const BGListRow& entry = m.rows[static_cast<size_t>(row)];
    const FormationNode* n = entry.formation;
    const int side = m.shownSide;
    const uint32_t colour = kTeamNameColour;
    if (entry.kind == BGRowKind::kFormation && n != nullptr) {
        DrawTextAt(n->name, Rect{r.left + 6, r.top + 2, r.right - 4, r.top + 16}, colour, 10);
        int x = r.left + 6;
        // Captures x by reference, so a child's icons carry on where the previous formation's
        // stopped. An icon that would cross the right edge ends the line: in a row 275 wide seven
        // fit, the seventh running from 234 to 271.
        auto icons = [&](const FormationNode* f) {
            if (f == nullptr || !f->roster) return;
            for (int t = 0; t < f->roster->TeamCount() && x + 37 <= r.right; ++t)
                if (const TeamTypeRecord* tt = TeamTypeOf(side, f->roster->TeamTypeId(t))) {
                    DrawGadgetImageStretched(GetScreenPort(), 110, Rect{x, r.top + 17, x + 37, r.top + 42}, tt->icon);
                    x += 38;
                }
        };
        // The formation's own teams come first, then those of its direct children; deeper levels
        // are not visited.
        icons(n);
        for (const auto& child : n->children) icons(child.get());
    } else if (entry.kind == BGRowKind::kHeader && n != nullptr) {
        char head[80];
        std::snprintf(head, sizeof head, "[%s]", n->name);
        DrawTextAt(head, Rect{r.left + 6, r.top + 2, r.right - 4, r.top + 16}, colour, 10);
        if (m.listMode == 1) {
            int x = r.left + 6, y = r.top + 18;
            bool firstChild = true;
            for (const auto& child : n->children) {
                if (!child || child->Class() != 6) continue;
                char part[80];
                // The separator is part of the text, so its width is counted with the name, and a
                // name that wraps keeps its leading comma.
                std::snprintf(part, sizeof part, firstChild ? "%s" : ", %s", child->name);
                firstChild = false;
                // An estimate of 4 pixels a character, not a measurement: ", Able" counts as 24
                // pixels.
                const int w = static_cast<int>(std::strlen(part)) * 4;
                if (x + w > r.right) {
                    x = r.left + 6;
                    y += 8;
                }
                // In a row 44 high the lines start at 18, 26 and 34; a fourth at 42 would end at
                // 50, so the remaining names are dropped.
                if (y + 8 > r.bottom) break;
                DrawTextAt(part, Rect{x, y, r.right, y + 8}, colour, 6);
                x += w;
            }
        }
    } else if (entry.kind == BGRowKind::kTeam && n != nullptr && n->roster) {
        const Roster& roster = *n->roster;
        if (const TeamTypeRecord* tt = TeamTypeOf(side, roster.TeamTypeId(entry.teamRow)))
            DrawGadgetImageStretched(GetScreenPort(), 32, Rect{r.left + 2, r.top + 1, r.left + 50, r.top + 43}, tt->icon);
        if (const RosterTeamData* t = roster.TeamEntry(entry.teamRow))
            DrawTextAt(t->name, Rect{r.left + 54, r.top + 2, r.right - 2, r.top + 18}, colour, 13);
        DrawSoldierIcons(roster, entry.teamRow, r.left + 54, r.bottom - 3);
    }
    // A selected slot gets its outline in DrawSlots instead, so a row and a slot are not outlined
    // together.
    if (row == m.selectedRow && m.selectedSlot < 0) DrawRectOutline(r, kSelectedOutline, GetScreenPort());
}

// RowClicked refreshes the screen, which clears and refills this list, so the item must not be
// used after the call.
void ClickListRow(ListItem* item, const Rect&, int, int) {
    if (gBGScreen != nullptr && item != nullptr) gBGScreen->RowClicked(item->user[0]);
}
}  // namespace

void SetBattleGroupDoubleClickTime(uint32_t ms) { gDoubleClickMs = ms; }
// Null until a screen is constructed and again after the current one is destroyed.
BattleGroupScreen* GetBattleGroupScreen() { return gBGScreen; }

BattleGroupScreen::BattleGroupScreen() : QVScreen(0) {
    FreeGadgets();
    gBGScreen = this;
    // The layout works on this member copy, which leaves the built-in table as it is for the next
    // screen constructed.
    std::copy(std::begin(kBGBuiltIn), std::end(kBGBuiltIn), entries_);
    layout_.count = kBattleGroupLayoutCount;
    layout_.entries = entries_;
    if (!gBGTexts) gBGTexts = std::make_unique<ScreenTextTable>(kBattleGroupTextCount);
    // Has to follow the copy above, which supplies the entries it is given, and precede the loop
    // below, so that loaded texts cannot refill 30 to 37.
    LoadLayout("BattleGroup", &layout_, gBGTexts.get());
    // The texts the screen writes itself start empty.
    for (int i = 30; i <= 37; ++i) gBGTexts->SetText(static_cast<uint16_t>(i), "");
}

// Leave does nothing if the screen was already left, so destroying it is correct in either state.
BattleGroupScreen::~BattleGroupScreen() {
    Leave();
    // A screen constructed later may have taken over the pointer; that one must stay registered.
    if (gBGScreen == this) gBGScreen = nullptr;
}

Gadget* BattleGroupScreen::Get(int id) const { return GetGadget(gadgets, id); }

// Replaces the whole set, so gadget pointers fetched earlier are stale afterwards. Changes made to
// single gadgets, such as hiding one, have to be made again.
void BattleGroupScreen::MakeGadgets() {
    FreeGadgets();
    gadgets = NewGadgetSet(GetScreenPort(), kBattleGroupLayoutCount);
    GadgetParams params;
    params.set = gadgets;
    // The cast hides the callback's type from the compiler, so a change to the signature of
    // BGGadgetReleased will not be reported here.
    params.data2 = reinterpret_cast<void*>(&BGGadgetReleased);
    for (int i = 0; i < kBattleGroupLayoutCount; ++i) {
        // The list needs a row rectangle and a gap as well, so it is built on its own after the
        // loop.
        if (i == kBGList) continue;
        params.Reset();
        // Cleared on each pass so that an arrow's repeat callback is not carried over to the
        // gadgets after it.
        params.data = nullptr;
        if (i == kBGListUp) params.data = reinterpret_cast<void*>(&ListUpRepeat);
        if (i == kBGListDown) params.data = reinterpret_cast<void*>(&ListDownRepeat);
        // The totals' and weapons' icons answer anywhere in their rectangles.
        if (i >= kBGTotalIcon0 && i <= kBGFirstWeaponIcon + 5) params.shapeTest = 0;
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    for (int i = kBGRootCaption; i <= kBGFirstGroupButton + 2; ++i)
        if (Gadget* g = Get(i)) g->state |= kGadgetAltLabel;
    // The size entries describe the list's rows and icons; nothing of them is shown.
    for (int i = kBGRowSize; i <= kBGSupplyWarning1; ++i) HideGadget(Get(i), true);
    const LayoutEntry& list = entries_[kBGList];
    const LayoutEntry& rowSize = entries_[kBGRowSize];
    // Layout entries hold a position and a size, rectangles hold edges: x 728 with width 278 gives
    // a right edge of 1006.
    const Rect listRect{list.x, list.y, list.x + list.width, list.y + list.height};
    const Rect rowRect{0, 0, rowSize.width, rowSize.height};
    Gadget* g = NewItemListGadget(GetScreenPort(), listRect, &rowRect, kRowGap, true);
    // Filing the list under its layout id lets Get(kBGList) find it like the gadgets made in the
    // loop.
    GadgetSet::Put(g, gadgets, kBGList);
    SetRenderContext(GetScreenPort());
}

void BattleGroupScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    const int previous = GetScreenModeHistory(1);
    GameState* gs = GameStateHolder::Current();
    // 15 and 22 are the modes that OnCommand opens from the soldiers and map buttons. Coming back
    // from them is not a fresh entry, so the music is not started again.
    const bool keep = previous == 15 || previous == 22;
    if (!keep) PlayMusicEntryFrom2(SetupSide());
    UiFrontEnd().createChatButton(20, 740);
    // The design rectangle is centred by the background's size: the picture first.
    background_ = LoadPicture(kBattleGroupPicture);
    if (background_ != nullptr) SetScreenBackground(background_, PictureOf(background_)->bounds);
    Rect design{};
    GetScreenDesignRect(&design);
    if (background_ != nullptr) SetScreenBackground(background_, design);
    // The gadgets have to exist before the button below can be hidden and before Refresh, which
    // returns at once without a set.
    MakeGadgets();
    model_.doubleClickMs = gDoubleClickMs;
    model_.Enter(gs, previous, SetupSide(), ScreensNet().IsNetworkGame());
    // RefreshGadgets does not touch this button, so hiding it once lasts until the gadgets are
    // rebuilt.
    if (ScreensNet().IsNetworkGame()) HideGadget(Get(kBGOtherSide), true);
    Refresh();
}

// Both the screen change and the destructor may call this; the flag lets the teardown run once per
// entry.
void BattleGroupScreen::Leave() {
    if (!entered_) return;
    // Cleared before the gadgets go, so a callback fired during the teardown is ignored by
    // BGGadgetReleased and OnCommand.
    entered_ = false;
    LeaveScreenBackground(this, &background_);
    FreeGadgets();
    ReleasePointerCapture();
    ClearCursorOffset();
    UiFrontEnd().freeChatButton();
}

// Copies the model's state out to the gadgets and computes none of it, so it belongs after every
// model change. Without a gadget set it does nothing, which lets callers use it while the screen
// is closed.
void BattleGroupScreen::Refresh() {
    if (gadgets == nullptr) return;
    RefreshList();
    RefreshCaptions();
    RefreshGadgets();
    RefreshWeapons();
}

// Every model row gets an item, including those outside the window. An item holds just the row's
// index, so drawing and clicking read the current model instead of a copy.
void BattleGroupScreen::RefreshList() {
    Gadget* list = Get(kBGList);
    if (list == nullptr) return;
    ClearItemList(list);
    for (int i = 0; i < model_.RowCount(); ++i)
        if (ListItem* item = AddItemListItem(list, -1, nullptr, DrawListRow, nullptr, ClickListRow)) item->user[0] = i;
    SelectListItem(list, model_.firstRow);
}

void BattleGroupScreen::RefreshCaptions() {
    const BGROUP_data_class* b = model_.Shown();
    const FormationNode* root = b != nullptr ? b->GetForceRoot() : nullptr;
    const FormationNode* f0 = b != nullptr ? b->GetSlotFormation(0) : nullptr;
    const FormationNode* f1 = b != nullptr ? b->GetSlotFormation(1) : nullptr;
    SetGadgetLabel(Get(kBGRootCaption), root != nullptr ? root->name : "");
    SetGadgetLabel(Get(kBGFirstGroupButton), f0 != nullptr ? f0->name : "");
    // Built in a member, so the pointer handed to the label below stays valid after this method
    // returns.
    group2Caption_ = f1 != nullptr ? f1->name : "";
    // The parent's name goes on a second line when the first button does not already imply it. Two
    // formations under one parent show just their names; with different parents, or no first
    // formation, the second shows its parent too.
    if (f1 != nullptr && f1->parent != nullptr && (f0 == nullptr || f0->parent != f1->parent)) {
        group2Caption_ += "\n";
        group2Caption_ += f1->parent->name;
    }
    SetGadgetLabel(Get(kBGFirstGroupButton + 1), group2Caption_.c_str());
    SetGadgetLabel(Get(kBGFirstGroupButton + 2), "");
    // A mobile BG's insignia and name from its bgroups.txt row. A garrison's
    // table index is its staticbgs.txt row, which names it and has no
    // insignia: read in bgroups.txt it would name another group.
    const bool garrison = b != nullptr && b->IsStatic();
    const BGTableEntry* entry = b != nullptr && !garrison ? gBGTable.Entry(b->tableIndex) : nullptr;
    const StaticBGEntry* staticEntry = garrison ? gStaticBGTable.Entry(b->tableIndex) : nullptr;
    Gadget* insignia = Get(kBGInsignia);
    if (insignia != nullptr) {
        // The number is used as a frame index, so one outside the image set is treated as no
        // insignia. A garrison has no entry here and ends up the same way, which also clears an
        // insignia left from the other side.
        const bool has = entry != nullptr && entry->numberB >= 0 && entry->numberB < GetGadgetFrameCount(249);
        Gadget::SetImageSet(insignia, has ? 249 : -1);
        Gadget::SetFrame(insignia, has ? entry->numberB : 0);
    }
    SetGadgetLabel(Get(kBGName), entry != nullptr ? entry->name : staticEntry != nullptr ? staticEntry->name : "");
}

void BattleGroupScreen::RefreshGadgets() {
    for (int g = 0; g < 3; ++g) ShowOrHide(Get(kBGFirstPanel + g), model_.panelShown[g]);
    for (int s = 0; s < kBGSlots; ++s) {
        Gadget* g = Get(kBGFirstSlot + s);
        if (g == nullptr) continue;
        // The slot gadgets carry no image and serve as click areas; DrawSlots paints what is in
        // them.
        Gadget::SetImageSet(g, -1);
        ShowOrHide(g, model_.slotShown[s]);
    }
    SetGadgetEnabled(Get(kBGFirstGroupButton + 1), model_.group2Enabled);
    SetGadgetEnabled(Get(kBGListUp), model_.upEnabled);
    SetGadgetEnabled(Get(kBGListDown), model_.downEnabled);
    Gadget* apply = Get(kBGApply);
    ShowOrHide(apply, model_.applyShown);
    // Caption and enabled state matter just while the button is shown; they are set again whenever
    // it reappears.
    if (apply != nullptr && model_.applyShown) {
        SetGadgetLabel(apply, Text(model_.applyCaption));
        SetGadgetEnabled(apply, model_.applyEnabled);
    }
    SetGadgetEnabled(Get(kBGRename), model_.renameEnabled);
    SetGadgetEnabled(Get(kBGSoldiers), model_.soldiersEnabled);
    if (Gadget* list = Get(kBGList)) SelectListItem(list, model_.firstRow);
}

// Looks the selected team up afresh from the model's roster and row. With no team selected, the
// names, numbers and icons are blanked, so nothing stays behind from the previous selection.
void BattleGroupScreen::RefreshWeapons() {
    const Roster* roster = model_.selectedRoster;
    const int team = model_.selectedTeam;
    const RosterTeamData* t = roster != nullptr ? roster->TeamEntry(team) : nullptr;
    levelWords_.clear();
    if (t != nullptr) {
        SetGadgetLabel(Get(kBGTeamName), t->name);
        const TeamTypeRecord* tt = TeamTypeOf(model_.shownSide, t->teamType);
        SetGadgetLabel(Get(kBGTeamType), tt != nullptr ? tt->shortName : "");
        // The clamp keeps the string ids below within six entries each, 2035 to 2040 and 2025 to
        // 2030: a level of 7 becomes 5 and reads string 2040. The experience word is printed
        // before the morale word.
        const int second = std::clamp<int>(TraitValueToLevel(t->averageExperience), 0, 5);
        const int first = std::clamp<int>(TraitValueToLevel(t->averageAdjustedMorale), 0, 5);
        levelWords_ = std::string(GetStringRef(2035 + second)) + ", " + GetStringRef(2025 + first);
        SetGadgetLabel(Get(kBGLevels), levelWords_.c_str());
    } else {
        SetGadgetLabel(Get(kBGTeamName), "");
        SetGadgetLabel(Get(kBGTeamType), "");
        SetGadgetLabel(Get(kBGLevels), "");
    }
    TeamWeaponSummary summary;
    if (t != nullptr) SummariseTeamWeapons(team, *roster, &summary);
    const int totals[2] = {summary.grenades, summary.smokeGrenades};
    for (int k = 0; k < 2; ++k) {
        // numbers_ holds the two totals at 0 and 1 and the six weapon counts at 2 to 7, matching
        // texts 30 to 37. A total of zero still prints "0"; the field is empty only without a
        // team.
        numbers_[k] = t != nullptr ? std::to_string(totals[k]) : "";
        if (gBGTexts) gBGTexts->SetText(static_cast<uint16_t>(30 + k), numbers_[k].c_str());
        SetGadgetLabel(Get(kBGTotal0 + k), numbers_[k].c_str());
    }
    for (int k = 0; k < 6; ++k) {
        Gadget* icon = Get(kBGFirstWeaponIcon + k);
        // A negative frame stands for an unused place and blanks both the icon and its count.
        const int frame = t != nullptr ? WeaponIconOf(summary.weaponType[k]) : -1;
        numbers_[2 + k] = frame >= 0 ? std::to_string(summary.count[k]) : "";
        if (gBGTexts) gBGTexts->SetText(static_cast<uint16_t>(32 + k), numbers_[2 + k].c_str());
        if (icon != nullptr) {
            Gadget::SetImageSet(icon, frame >= 0 ? kWeaponIconSet : -1);
            Gadget::SetFrame(icon, frame >= 0 ? frame : 0);
        }
        SetGadgetLabel(Get(kBGFirstWeaponCount + k), numbers_[2 + k].c_str());
    }
}

// List clicks do not pass through OnCommand, so this does its own Refresh.
void BattleGroupScreen::RowClicked(int row) {
    model_.RowClick(row, PlatformTicksMs());
    Refresh();
}

// A case that may have changed the model breaks and reaches the Refresh at the end. A case that
// leaves the screen or just plays a sound returns and skips it, so a new case has to choose the
// right exit.
void BattleGroupScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_ || gadgets == nullptr) return;
    switch (id) {
        case kBGApply: model_.Apply(); break;
        case kBGRename: Rename(); break;
        case kBGMapOverview: SetScreenMode(22); return;
        case kBGSoldiers: SetScreenMode(15); return;
        case kBGBack:
            if (ScreensNet().IsNetworkGame()) {
                // Once the peer is ready to begin, going back is ignored, so this side does not
                // leave while the other is starting the battle.
                if (IsPeerReadyToBegin()) return;
                StopMusicEntryFrom2(model_.localSide);
                SetScreenMode(kScreenModeLobby);
                return;
            }
            StopMusicEntryFrom2(model_.localSide);
            if (model_.gs != nullptr && model_.gs->campaign.params.gameKind == 1) SetScreenMode(kScreenModeGameSetup);
            else SetScreenMode(kScreenModeStrategic);
            return;
        case kBGBegin: BeginBattle(); return;
        case kBGOtherSide: model_.ShowOtherSide(); break;
        case kBGReset: model_.Reset(); break;
        case kBGFirstPanel: case kBGFirstPanel + 1: case kBGFirstPanel + 2: PlaySoundEffect(kSoundRefuse); return;
        case kBGFirstGroupButton: case kBGFirstGroupButton + 1: case kBGFirstGroupButton + 2:
            // Counting from the root caption, not from the first button, makes the modes start at
            // 1 as long as the ids run on without a gap.
            model_.SetListMode(id - kBGRootCaption);
            break;
        case kBGTotalIcon0: case kBGTotalIcon1: PlaySoundEffect(1); return;
        case kBGListUp: model_.Scroll(-1); break;
        case kBGListDown: model_.Scroll(1); break;
        default:
            if (id >= kBGFirstSlot && id < kBGFirstSlot + kBGSlots) {
                model_.SlotClick(id - kBGFirstSlot, PlatformTicksMs());
                break;
            }
            if (id >= kBGFirstWeaponIcon && id < kBGFirstWeaponIcon + 6) {
                // The summary is not stored, so it is worked out again from the selection. An icon
                // without a weapon stays silent.
                const Roster* roster = model_.selectedRoster;
                if (roster == nullptr || roster->TeamEntry(model_.selectedTeam) == nullptr) return;
                TeamWeaponSummary summary;
                SummariseTeamWeapons(model_.selectedTeam, *roster, &summary);
                const int w = summary.weaponType[id - kBGFirstWeaponIcon];
                if (w >= 0 && w < WeaponTypeCount()) PlaySoundEffect(WeaponTypeAt(w).soundId);
            }
            return;
    }
    Refresh();
}

// Works from the selected slot, so a team selected in the candidate list is not renamed. The
// change is made by formation id, and a joiner also sends it to the peer under that id.
void BattleGroupScreen::Rename() {
    const int slot = model_.selectedSlot;
    BGROUP_data_class* b = model_.Shown();
    const int row = b != nullptr && slot >= 0 ? b->FindTeamBySlot(slot) : -1;
    RosterTeamData* t = row >= 0 ? b->roster.TeamEntry(row) : nullptr;
    if (t == nullptr) return;
    // The name array may be full with no terminator, so the length is bounded by the array's size.
    std::string name(t->name, strnlen(t->name, sizeof t->name));
    // Cancelling the prompt or entering nothing keeps the old name.
    if (!AskForName2(&name) || name.empty()) return;
    const int32_t forceId = t->formationId;
    b->SetTeamName(forceId, name.c_str());
    if (ScreensNet().IsJoiner()) ScreensNet().SendTeamName(forceId, name);
}

void BattleGroupScreen::BeginBattle() {
    // The battle is chosen (its map read, the groups' soldiers handed to the
    // battle) once the groups are final; nothing begins when it cannot be.
    const BeginPress press = PressBegin(GameStateHolder::Current(), model_.mainBG[model_.localSide]);
    battleChosen_ = press != BeginPress::kRefused;
    if (press == BeginPress::kRefused) PlaySoundEffect(kSoundRefuse);
    else if (press == BeginPress::kWaitForPeer) ShowStatusBanner(GetStringRef(kBGBeginWaitString));
}

// Choosing the battle comes first, so a refusal sends nothing to the peer and sets no waiting
// flag. A single-player game then begins directly; a network game begins when both sides are
// ready.
BeginPress PressBegin(GameState* gs, int localMainBG) {
    if (gs == nullptr || ChooseNextBattle(gs) != 1) return BeginPress::kRefused;
    StrategicScreensNet& net = ScreensNet();
    if (!net.IsNetworkGame()) {
        SetScreenMode(kScreenModeBeginBattle);
        return BeginPress::kBegun;
    }
    if (net.IsJoiner()) {
        // The joiner's groups are sent ahead of the ready signal, so that readiness is not
        // announced before the final groups.
        net.SendBattleGroupUpdate(localMainBG);
        net.ClearTrackedTeams();
    }
    net.SendReadyToBegin();
    SetLocalWaitingToBegin(true);
    // The side that presses first stops here and waits. The side that presses with the peer
    // already ready goes on at once.
    if (!IsPeerReadyToBegin()) return BeginPress::kWaitForPeer;
    GoToBeginBattle();
    return BeginPress::kBegun;
}

// Ends the waiting on this side: takes down the banner, clears the handshake and changes the mode.
// PressBegin calls it when the peer was ready first.
void GoToBeginBattle() {
    HideStatusBanner();
    StrategicScreensNet& net = ScreensNet();
    if (net.IsHost()) {
        net.WaitForPeerSignal();
        net.MarkPeerReady(0);
    }
    // Both flags are cleared before the mode changes, so the next battle's handshake starts with
    // neither side ready.
    SetLocalWaitingToBegin(false);
    SetPeerReadyToBegin(false);
    SetScreenMode(kScreenModeBeginBattle);
}

// `side` may be either side's group, whichever is on show. Returns false when no screen exists,
// the side is out of range, or the group has no team with that formation id.
bool SetShownBGTeamName(int side, int32_t forceId, const char* name) {
    BattleGroupScreen* screen = gBGScreen;
    if (screen == nullptr || name == nullptr || side < 0 || side > 1) return false;
    BGROUP_data_class* b = screen->Model().bg[side];
    if (b == nullptr || b->roster.FindTeamByFormationId(forceId) < 0) return false;
    // Room for 27 characters and the terminator: a name of 30 characters loses its last three.
    char cut[28];
    std::snprintf(cut, sizeof cut, "%s", name);
    const bool done = b->SetTeamName(forceId, cut);
    if (done) screen->Refresh();
    return done;
}


void BattleGroupScreen::OnKey(InputEvent*) {
    if (IsBriefingPopupOpen()) ClosePopup();
}

void BattleGroupScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr || gadgets == nullptr) return;
    // The click that closes the popup is used up, so it does not also press a gadget beneath it.
    if (IsBriefingPopupOpen()) {
        ClosePopup();
        return;
    }
    // A negative id means that the press gave no command. Releases are passed on separately by
    // OnMouseUp and can come back through BGGadgetReleased.
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    if (id >= 0) OnCommand(id, event->modifiers);
}

void BattleGroupScreen::OnMouseUp(InputEvent* event) {
    if (event != nullptr && gadgets != nullptr) GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
}

void BattleGroupScreen::OnWheel(InputEvent* event) {
    if (event == nullptr) return;
    // A wheel event carries its turn in the key field.
    model_.Wheel(event->key);
    Refresh();
}

void BattleGroupScreen::Idle() {
    // Hover stops while this side waits for the peer or the chat window is open; the chat button
    // goes on blinking.
    if (!IsLocalWaitingToBegin() && !UiFrontEnd().isChatWindowOpen()) UpdateGadgetHover(gadgets);
    UiFrontEnd().blinkChatButton();
}

// The order sets what lies on top: slot contents first, gadgets over them, then the warnings, and
// the tooltip last.
void BattleGroupScreen::Draw() {
    if (gadgets == nullptr) return;
    DrawSlots();
    DrawGadgetSet(gadgets);
    DrawWarnings();
    DrawTooltip();
}

void BattleGroupScreen::DrawSlots() {
    const BGROUP_data_class* b = model_.Shown();
    // Has to run before the second loop, which trusts slotFilled to tell the empty slots from the
    // filled ones.
    model_.UpdateFilledSlots();
    GraphicsPort* port = GetScreenPort();
    if (b != nullptr) {
        for (int t = 0; t < b->roster.TeamCount(); ++t) {
            // Walks the teams, not the slots, so a team whose slot lies outside 0 to 20 has no
            // gadget and is skipped.
            const int32_t slot = b->roster.TeamSlot(t);
            const TeamTypeRecord* tt = TeamTypeOf(b->side, b->roster.TeamTypeId(t));
            const Gadget* g = slot >= 0 && slot < kBGSlots ? Get(kBGFirstSlot + slot) : nullptr;
            if (tt == nullptr || g == nullptr) continue;
            const Rect r = g->rect;
            DrawGadgetImageStretched(port, 32, Rect{r.left + 4, r.top + 3, r.left + 52, r.top + 45}, tt->icon);
            if (slot == model_.selectedSlot)
                DrawRectOutline(Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kSelectedOutline, port);
            if (const RosterTeamData* d = b->roster.TeamEntry(t))
                DrawTextAt(d->name, Rect{r.left + 52, r.top + 3, r.right - 2, r.top + 20}, kTeamNameColour, 13);
            DrawSoldierIcons(b->roster, t, r.left + 52, r.bottom - 3);
        }
    }
    for (int s = 0; s < kBGSlots; ++s) {
        const Gadget* g = Get(kBGFirstSlot + s);
        // The empty-slot picture is for slots that are shown, enabled and unfilled; hidden ones
        // stay blank.
        if (g == nullptr || !Gadget::IsEnabled(g) || Gadget::IsHidden(g) || model_.slotFilled[s]) continue;
        const Rect r = g->rect;
        DrawGadgetImageStretched(port, kEmptySlotSet, Rect{r.left, r.top, r.left + 48, r.top + 42}, 0);
        const Rect caption{r.left + 50, r.top, r.right, r.bottom};
        // Slots 14 to 20, the last seven, have a caption of their own.
        DrawTextShadowed(Text(s >= 14 ? 38 : 39), &caption, kTeamNameColour, 10, 0, false, 1, nullptr);
    }
}

void BattleGroupScreen::DrawWarnings() {
    const BGROUP_data_class* b = model_.Shown();
    if (b == nullptr) return;
    const uint32_t colour = GetPaletteColor(24, 255);
    // The warning gadgets are hidden and serve as positions, so the design origin is added by
    // hand. With the origin at 100, 50, an entry at 94, 46 sized 200 by 12 becomes 194, 96 to 394,
    // 108.
    auto rectOf = [&](int id) {
        const LayoutEntry& e = entries_[id];
        int ox = 0, oy = 0;
        GetDesignOrigin(&ox, &oy);
        return Rect{ox + e.x, oy + e.y, ox + e.x + e.width, oy + e.y + e.height};
    };
    // A supplyB of 2 or more shows nothing, 1 shows text 40, and 0 or less shows text 41.
    if (b->supplyB < 2) {
        const Rect r = rectOf(kBGSupplyWarning0);
        DrawTextShadowed(Text(b->supplyB <= 0 ? 41 : 40), &r, colour, 10, 0, false, 1, nullptr);
    }
    if (b->supplyA < 2) {
        const Rect r = rectOf(kBGSupplyWarning1);
        // The graver text also appears when supplyB has run out: supplyA 1 with supplyB 0 gives
        // 43, not 42. With supplyA at 2 or more this line stays empty whatever supplyB is.
        DrawTextShadowed(Text(b->supplyA <= 0 || b->supplyB <= 0 ? 43 : 42), &r, colour, 10, 0, false, 1, nullptr);
    }
}

// Draws at most one tip, for the first visible icon under the cursor, from the icon ids that run
// on from the totals to the sixth weapon.
void BattleGroupScreen::DrawTooltip() {
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    for (int id = kBGTotalIcon0; id <= kBGFirstWeaponIcon + 5; ++id) {
        const Gadget* g = Get(id);
        if (g == nullptr || Gadget::IsHidden(g) || !RectContains(g->rect, x, y)) continue;
        std::string text;
        bool above = true;
        if (id == kBGTotalIcon0) {
            text = GetStringRef(4000);
        } else if (id == kBGTotalIcon1) {
            text = GetStringRef(4001);
            above = false;
        } else {
            const Roster* roster = model_.selectedRoster;
            if (roster == nullptr || roster->TeamEntry(model_.selectedTeam) == nullptr) return;
            TeamWeaponSummary summary;
            SummariseTeamWeapons(model_.selectedTeam, *roster, &summary);
            const int w = summary.weaponType[id - kBGFirstWeaponIcon];
            if (w < 0 || w >= WeaponTypeCount()) return;
            text = WeaponTypeAt(w).name;
            // Weapon icons alternate between the upper and lower row, so even ones put their tip
            // above and odd ones below, clear of the icon in the other row.
            above = (id - kBGFirstWeaponIcon) % 2 == 0;
        }
        // The box is 12 high and 2 away from the icon: an icon with its top at 635 gets a box from
        // 621 to 633.
        const Rect box = above ? Rect{g->rect.left, g->rect.top - 14, g->rect.left + 260, g->rect.top - 2}
                               : Rect{g->rect.left, g->rect.bottom + 2, g->rect.left + 260, g->rect.bottom + 14};
        DrawTextInRect(text.c_str(), &box, GetPaletteColor(0, 192), 10, 0, false, 1, nullptr);
        return;
    }
}
