/*
 * Draws the soldier screen and passes the player's input to its SoldierModel. Enter loads the
 * background, builds the gadgets and fills the model from the battle-group and strategic screens;
 * Refresh then copies the model's captions, teams and cards into the gadgets. List items hold only
 * indices, which the draw and click callbacks look up in the model through gSoldierScreen. After a
 * model change Refresh must run again, or the lists keep items for the old contents. Leave
 * releases what Enter took and does nothing when the screen is not entered.
 */
#include "strategic/screens/SoldierScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "state/GameStateHolder.h"
#include "strategic/ScreensNet.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/SoldierCards.h"
#include "strategic/screens/StrategicScreen.h"
#include "strategic/screens/StrategicLayout.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"

namespace {
constexpr int kCardGap = 8;
constexpr int kTeamIconGap = 2;
constexpr int kSelectedTeamOutline = 189;
constexpr uint32_t kAwardNumberColour = 0xFFBFD5BD;
constexpr uint32_t kRoleColour = 0xFFFFEF99;
constexpr int kDeedNumberPalette = 24;
// Splits the name box in two: of the built-in 34 pixels of height the upper 19 hold the name and
// the lower 15 the role.
constexpr int kRoleLineOffset = 19;

// The built-in layout: {id, image set or text style, type, x, y, width,
// height}. Entries 16..23 are sizes; 17..23 lie relative to a card's corner.
const LayoutEntry kSoldierBuiltIn[kSoldierLayoutCount] = {
    {0, 0, kGadgetPush, 854, 693, 151, 46, {}},
    {1, 0, kGadgetPush, 18, 693, 151, 46, {}},
    {2, 24, kGadgetTextImage, 348, 61, 90, 10, {}},
    {3, 24, kGadgetTextImage, 369, 70, 90, 10, {}},
    {4, 24, kGadgetTextImage, 390, 80, 90, 10, {}},
    {5, 24, kGadgetTextImage, 411, 90, 90, 10, {}},
    {6, 24, kGadgetTextImage, 432, 99, 90, 10, {}},
    {7, 24, kGadgetTextImage, 453, 109, 90, 10, {}},
    {8, 15, kGadgetTextImage, 370, 18, 340, 36, {}},
    {9, 14, kGadgetTextImage, 146, 660, 154, 20, {}},
    {10, 14, kGadgetTextImage, 436, 660, 154, 20, {}},
    {11, 14, kGadgetTextImage, 720, 660, 154, 20, {}},
    {12, -1, kGadgetItemList, 48, 116, 934, 476, {}},
    {13, -1, kGadgetItemList, 93, 623, 272, 26, {}},
    {14, -1, kGadgetItemList, 377, 623, 272, 26, {}},
    {15, -1, kGadgetItemList, 662, 623, 272, 26, {}},
    {16, -1, kGadgetPicture, 0, 0, 934, 40, {}},
    {17, 174, kGadgetPicture, 0, 0, 42, 38, {}},
    {18, 139, kGadgetPicture, 0, 26, 41, 12, {}},
    {19, 155, kGadgetPicture, 258, 4, 26, 32, {}},
    {20, 17, kGadgetTextImage, 53, 2, 280, 34, {}},
    {21, 168, kGadgetPicture, 298, 3, 19, 34, {}},
    {22, 17, kGadgetTextImage, 438, 5, 232, 30, {}},
    {23, 164, kGadgetPicture, 684, 6, 47, 28, {}},
};

// The gadget and list callbacks are plain functions with no screen argument, so they reach the
// screen through this pointer. The constructor sets it and the destructor clears it; the callbacks
// test it for null.
SoldierScreen* gSoldierScreen = nullptr;

void SoldierGadgetReleased(Gadget* g, int inside) {
    // A release counts only when the pointer is still inside the gadget and this screen is both
    // entered and current, so a late callback cannot act on a screen that has been left.
    if (inside && g != nullptr && gSoldierScreen != nullptr && gSoldierScreen->IsEntered() &&
        GetCurrentScreen() == gSoldierScreen)
        gSoldierScreen->OnCommand(g->id, GetGadgetModifiers(g));
}

// A set's frame drawn only when the bank holds it.
void DrawCardImage(int set, int frame, int x, int y) {
    // The model's -1 for "draw nothing" ends here, so callers may pass a level or face without
    // testing it first.
    if (set < 0 || frame < 0 || frame >= GetGadgetFrameCount(set)) return;
    DrawGadgetImage(GetScreenPort(), set, x, y, frame, true);
}

// Measures frame 0 of the set; the fallback covers a set whose frame has no width.
int FrameWidth(int set, int fallback) {
    Rect r{};
    GetGadgetFrameRect(set, &r, 0);
    return RectWidth(r) > 0 ? RectWidth(r) : fallback;
}

// Moves a box entry, which is relative to the card's corner, to the screen: an entry at x 258 on a
// card whose left edge is 48 starts at 306.
Rect CardBox(const LayoutEntry& e, const Rect& card) {
    return Rect{card.left + e.x, card.top + e.y, card.left + e.x + e.width, card.top + e.y + e.height};
}

void DrawCard(ListItem* item, const Rect& rect) {
    if (gSoldierScreen == nullptr || item == nullptr) return;
    const SoldierModel& m = gSoldierScreen->Model();
    const int index = item->user[0];
    // The item carries an index and not a pointer, because SelectTeam and Load rebuild the card
    // vector. An index past the new end draws nothing.
    if (index < 0 || index >= static_cast<int>(m.cards.size())) return;
    const SoldierCard& c = m.cards[static_cast<size_t>(index)];
    const auto box = [&](int id) { return CardBox(gSoldierScreen->Entry(id), rect); };
    // 1. The portrait.
    if (c.nation >= 0 && c.uniform >= 0) {
        const Rect p = box(kSoldierPortraitBox);
        // Each nation has four consecutive sets, one per uniform, and the face is the frame:
        // nation 2 with uniform 3 uses the set 11 above the first.
        DrawCardImage(kSoldierPortraitSet + 4 * c.nation + c.uniform, c.face, p.left, p.top);
    }
    // 2. The weapon.
    if (c.weaponType >= 0 && c.weaponType < WeaponTypeCount()) {
        const Rect w = box(kSoldierWeaponBox);
        DrawCardImage(kSoldierWeaponSet, WeaponTypeAt(c.weaponType).icon, w.left, w.top);
    }
    // 3. The awards, the first at the right and each next one further left.
    if (c.nation >= 0) {
        const Rect a = box(kSoldierAwardBox);
        const int step = RectWidth(a) + 2;
        int x = a.left;
        for (int j = 0; j < kSoldierAwards; ++j) {
            // Skipping before x moves leaves no gap for a missing award. With a box 26 wide the
            // step is 28, so counts of 0, 2, 0, 1 put the second award at the box and the fourth
            // 28 pixels to its left.
            if (c.awards[j] <= 0) continue;
            DrawCardImage(kSoldierAwardSet + c.nation, j, x, a.top);
            // The picture depends on the count shown, but the number is the total. After a battle
            // a soldier who gained one award and now has three gets the picture with a 3, and a
            // single award gets no number.
            if (c.awardTotals[j] > 1) {
                const std::string n = std::to_string(c.awardTotals[j]);
                const Rect t{x, a.top, x + RectWidth(a), a.bottom};
                DrawTextShadowed(n.c_str(), &t, kAwardNumberColour, 10, 0, false, 0, nullptr);
            }
            x -= step;
        }
    }
    // 4. The name and, lower, the role.
    {
        const Rect n = box(kSoldierNameBox);
        const GadgetTextStyle style = TextStyleForCode(gSoldierScreen->Entry(kSoldierNameBox).imageSet);
        const Rect name{n.left, n.top, n.right, n.top + kRoleLineOffset};
        DrawTextShadowed(c.name.c_str(), &name, style.colour, 12, 0, false, 1, nullptr);
        const Rect role{n.left, n.top + kRoleLineOffset, n.right, n.bottom};
        DrawTextShadowed(GetStringRef(c.roleString), &role, kRoleColour, 10, 0, false, 1, nullptr);
    }
    // 5. The status, then the five attributes rightwards with their arrows.
    {
        const Rect s = box(kSoldierStatusBox);
        const int step = RectWidth(s) + 2;
        if (c.status >= 0 && c.status <= 4) DrawCardImage(kSoldierStatusSet, c.status, s.left, s.top);
        for (int k = 0; k < kSoldierAttributes; ++k) {
            // The status takes the first place, so attribute k stands k + 1 steps to the right;
            // with a box 19 wide the first attribute is 21 pixels along.
            const int x = s.left + (k + 1) * step;
            DrawCardImage(kSoldierLevelSet, c.levels[k], x, s.top);
            // The arrow is drawn after the level at the same corner, so it lies on top; the
            // reverse order would let the level picture cover it. Without a battle record the
            // differences are 0 and no arrow appears.
            if (c.differences[k] > 0) DrawCardImage(kSoldierUpArrowSet, 0, x, s.top);
            else if (c.differences[k] < 0) DrawCardImage(kSoldierDownArrowSet, 0, x, s.top);
        }
    }
    // 6. The two counter lines.
    {
        const Rect b = box(kSoldierCounterBox);
        const GadgetTextStyle style = TextStyleForCode(gSoldierScreen->Entry(kSoldierCounterBox).imageSet);
        const int half = RectHeight(b) / 2;
        for (int k = 0; k < kSoldierCounters; ++k) {
            const int value = c.counters[k];
            if (value <= 0) continue;
            // Each counter has two neighbouring strings, the first for a count of one and the next
            // for more: the first counter uses 31398 for 1 and 31399 for 2.
            const int id = (k == 0 ? 31398 : 31400) + (value > 1 ? 1 : 0);
            char line[128];
            std::snprintf(line, sizeof line, "%d %s", value, GetStringRef(id));
            // Each counter keeps its own half of the box, so the second stays on the lower line
            // even when the first is zero and skipped.
            const Rect r{b.left, b.top + k * half, b.right, b.top + (k + 1) * half};
            DrawTextShadowed(line, &r, style.colour, 10, 0, false, 1, nullptr);
        }
    }
    // 7. The deed counters: icon and half the count.
    {
        const Rect d = box(kSoldierDeedBox);
        const int step = RectWidth(d) + 5;
        const uint32_t colour = GetPaletteColor(kDeedNumberPalette, 255);
        for (int k = 0; k < kSoldierDeeds; ++k) {
            const std::string text = SoldierDeedText(c.deeds[k]);
            if (text.empty()) continue;
            // The place depends on k, so each deed keeps its column and an empty one leaves a gap,
            // unlike the awards. A box 47 wide gives a step of 52.
            const int x = d.left + k * step;
            DrawCardImage(kSoldierDeedSets[k], 0, x, d.top);
            // The text starts where the icon ends. Limiting the icon to the box's width keeps the
            // text rectangle from having its left edge past its right; a set with no frame width
            // gives 0, and the text starts at the box's edge.
            const int icon = std::min(FrameWidth(kSoldierDeedSets[k], 0), RectWidth(d));
            const Rect t{x + icon, d.top, x + RectWidth(d), d.bottom};
            DrawTextShadowed(text.c_str(), &t, colour, 12, 0, false, 1, nullptr);
        }
    }
}

// Passes on the card's index and the pointer position; CardClicked works out the card's rectangle
// itself, so the one given here is not needed.
void ClickCard(ListItem* item, const Rect& rect, int x, int y) {
    if (gSoldierScreen != nullptr && item != nullptr) {
        (void)rect;
        gSoldierScreen->CardClicked(item->user[0], x, y);
    }
}

void DrawTeamIcon(ListItem* item, const Rect& rect) {
    if (gSoldierScreen == nullptr || item == nullptr) return;
    const SoldierModel& m = gSoldierScreen->Model();
    const int side = m.GroupSide();
    const int teamType = item->user[1];
    // The type indexes the side's table, so it is checked against that side's count; without a
    // usable side there is no table to choose.
    if (side < 0 || teamType < 0 || teamType >= TeamTypeCount(side)) return;
    DrawCardImage(kSoldierTeamIconSet, TeamTypeAt(side, teamType).icon, rect.left, rect.top);
    if (item->user[0] == m.selectedTeam) {
        // Two outlines, one and two pixels outside the icon, make a frame two pixels thick that
        // leaves the picture uncovered.
        DrawRectOutline(Rect{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}, kSelectedTeamOutline,
                        GetScreenPort());
        DrawRectOutline(Rect{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2}, kSelectedTeamOutline,
                        GetScreenPort());
    }
}

void ClickTeamIcon(ListItem* item, const Rect&, int, int) {
    if (gSoldierScreen != nullptr && item != nullptr) gSoldierScreen->TeamClicked(item->user[0]);
}
}  // namespace

const LayoutEntry* SoldierBuiltInLayout() { return kSoldierBuiltIn; }
SoldierScreen* GetSoldierScreen() { return gSoldierScreen; }

// The built-in entries are copied into the object before LoadLayout is called, because layout_
// points at that copy and the built-in table is constant. The gadgets themselves are made in
// Enter.
SoldierScreen::SoldierScreen() : QVScreen(0) {
    FreeGadgets();
    gSoldierScreen = this;
    std::copy(std::begin(kSoldierBuiltIn), std::end(kSoldierBuiltIn), entries_);
    layout_.count = kSoldierLayoutCount;
    layout_.entries = entries_;
    LoadLayout("Soldier", &layout_, nullptr);
}

// Leave comes first, while gSoldierScreen still points here. The pointer is cleared only if it is
// this screen's, so a newer screen that has taken it over keeps it.
SoldierScreen::~SoldierScreen() {
    Leave();
    if (gSoldierScreen == this) gSoldierScreen = nullptr;
}

Gadget* SoldierScreen::Get(int id) const { return GetGadget(gadgets, id); }

// Builds the set anew from the layout entries. The card list and the three team lists are left out
// of the loop, since they need an item size and a gap, and are put in under their own ids
// afterwards.
void SoldierScreen::MakeGadgets() {
    FreeGadgets();
    gadgets = NewGadgetSet(GetScreenPort(), kSoldierLayoutCount);
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&SoldierGadgetReleased);
    for (int i = 0; i < kSoldierLayoutCount; ++i) {
        if (i >= kSoldierCards && i <= kSoldierFirstTeamList + 2) continue;
        params.Reset();
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    // The size entries describe a card and its boxes; nothing of them is shown.
    for (int i = kSoldierCardSize; i < kSoldierLayoutCount; ++i) HideGadget(Get(i), true);
    const LayoutEntry& cards = entries_[kSoldierCards];
    const LayoutEntry& size = entries_[kSoldierCardSize];
    const Rect cardRect{0, 0, size.width, size.height};
    GadgetSet::Put(NewItemListGadget(GetScreenPort(), Rect{cards.x, cards.y, cards.x + cards.width, cards.y + cards.height},
                                     &cardRect, kCardGap, true),
                   gadgets, kSoldierCards);
    Rect icon{};
    // The team lists take their cell size from frame 0 of the icon set, and TeamIconRect measures
    // the same frame; both must change together.
    GetGadgetFrameRect(kSoldierTeamIconSet, &icon, 0);
    const Rect iconRect{0, 0, RectWidth(icon), RectHeight(icon)};
    for (int g = 0; g < kSoldierTeamGroups; ++g) {
        const LayoutEntry& e = entries_[kSoldierFirstTeamList + g];
        GadgetSet::Put(NewItemListGadget(GetScreenPort(), Rect{e.x, e.y, e.x + e.width, e.y + e.height}, &iconRect,
                                         kTeamIconGap, false),
                       gadgets, kSoldierFirstTeamList + g);
    }
    SetRenderContext(GetScreenPort());
}

// Collects the choices of both screens regardless of which one came before; Load uses those its
// mode needs. A screen that doesn't exist leaves the defaults, where -1 stands for no group or
// team.
SoldierSources SoldierScreen::Sources() const {
    SoldierSources s;
    // Every battle starts from the battle-group screen, whose local side is
    // the set-up's.
    if (const BattleGroupScreen* b = GetBattleGroupScreen()) {
        const BattleGroupModel& m = b->Model();
        s.localSide = m.localSide;
        s.groupShownSide = m.shownSide;
        for (int side = 0; side < 2; ++side) {
            s.groupMainBG[side] = m.mainBG[side];
            s.groupLastTeam[side] = m.lastSelectedTeam[side];
        }
    }
    if (const StrategicScreen* st = GetStrategicScreen()) {
        s.strategicBG = st->SelectedBG();
        s.strategicTeam = st->ChosenTeam();
    }
    return s;
}

void SoldierScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    // Kept for the whole visit, because FlipSide loads again by the mode the screen was entered
    // from.
    previousMode_ = GetScreenModeHistory(1);
    UiFrontEnd().createChatButton(20, 740);
    // The design rectangle is centred by the background's size: the picture first.
    background_ = LoadPicture(kSoldierScreenPicture);
    if (background_ != nullptr) SetScreenBackground(background_, PictureOf(background_)->bounds);
    Rect design{};
    GetScreenDesignRect(&design);
    if (background_ != nullptr) SetScreenBackground(background_, design);
    MakeGadgets();
    // The gadgets exist by now and the model is filled before Refresh, which copies from one into
    // the other.
    model_.Enter(GameStateHolder::Current(), ScreensNet().IsNetworkGame(), previousMode_, Sources());
    Refresh();
}

void SoldierScreen::Leave() {
    // The destructor calls this too, so a second call must not free the background, the pointer
    // capture or the chat button again.
    if (!entered_) return;
    entered_ = false;
    LeaveScreenBackground(this, &background_);
    FreeGadgets();
    ReleasePointerCapture();
    UiFrontEnd().freeChatButton();
}

// Empties each list and fills it again, so that the items' indices match the model's present
// vectors. Does nothing before the gadgets are made.
void SoldierScreen::Refresh() {
    if (gadgets == nullptr) return;
    Gadget* other = Get(kSoldierOtherSide);
    if (other != nullptr) {
        if (model_.otherSideShown) ShowGadget(other, true);
        else HideGadget(other, true);
    }
    SetGadgetLabel(Get(kSoldierRootName), model_.rootName.c_str());
    SetGadgetLabel(Get(kSoldierFirstGroupName), model_.slotNames[0].c_str());
    SetGadgetLabel(Get(kSoldierFirstGroupName + 1), model_.slotNames[1].c_str());
    for (int g = 0; g < kSoldierTeamGroups; ++g) {
        Gadget* list = Get(kSoldierFirstTeamList + g);
        if (list == nullptr) continue;
        ClearItemList(list);
        for (const SoldierTeamIcon& t : model_.teams[g])
            if (ListItem* item = AddItemListItem(list, -1, nullptr, DrawTeamIcon, nullptr, ClickTeamIcon)) {
                // Field 0 is the roster team, used for selecting and for the outline; field 1 is
                // the type that picks the icon.
                item->user[0] = t.team;
                item->user[1] = t.teamType;
            }
    }
    if (Gadget* list = Get(kSoldierCards)) {
        ClearItemList(list);
        for (size_t i = 0; i < model_.cards.size(); ++i)
            if (ListItem* item = AddItemListItem(list, -1, nullptr, DrawCard, nullptr, ClickCard))
                item->user[0] = static_cast<int32_t>(i);
    }
}

// Works out where a box of a card lies on the screen. Cards are stacked at the card height plus
// the gap: with a height of 40 and a gap of 8, card 2 starts 96 pixels below the list's top. An
// unknown box or a missing list gives an empty rectangle.
Rect SoldierScreen::CardBoxRect(int card, int box) const {
    const Gadget* list = Get(kSoldierCards);
    if (list == nullptr || box < kSoldierPortraitBox || box >= kSoldierLayoutCount) return Rect{};
    const int top = list->rect.top + card * (entries_[kSoldierCardSize].height + kCardGap);
    return CardBox(entries_[box], Rect{list->rect.left, top, list->rect.left + entries_[kSoldierCardSize].width,
                                      top + entries_[kSoldierCardSize].height});
}

Rect SoldierScreen::TeamIconRect(int group, int index) const {
    const Gadget* list = group >= 0 && group < kSoldierTeamGroups ? Get(kSoldierFirstTeamList + group) : nullptr;
    if (list == nullptr) return Rect{};
    Rect icon{};
    GetGadgetFrameRect(kSoldierTeamIconSet, &icon, 0);
    const int left = list->rect.left + index * (RectWidth(icon) + kTeamIconGap);
    return Rect{left, list->rect.top, left + RectWidth(icon), list->rect.top + RectHeight(icon)};
}

// Selecting refills only the model's cards; Refresh then brings the list gadgets into line with
// them.
void SoldierScreen::TeamClicked(int team) {
    model_.SelectTeam(team);
    Refresh();
}

void SoldierScreen::CardClicked(int card, int x, int y) {
    if (card < 0 || card >= static_cast<int>(model_.cards.size())) return;
    // Only the weapon picture answers a click, by playing that weapon's sound; the rest of the
    // card is ignored.
    if (!RectContains(CardBoxRect(card, kSoldierWeaponBox), x, y)) return;
    const int w = model_.cards[static_cast<size_t>(card)].weaponType;
    if (w >= 0 && w < WeaponTypeCount()) PlaySoundEffect(WeaponTypeAt(w).soundId);
}

// Both the release callback and OnMouseDown come here, so the entered state is tested again before
// an id is acted on.
void SoldierScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_ || gadgets == nullptr) return;
    switch (id) {
        case kSoldierBack: ReturnToPreviousScreen(); return;
        case kSoldierOtherSide:
            // The sources are read anew, and the mode saved at entry sends Load down the same path
            // as before, now with the other side.
            model_.FlipSide(previousMode_, Sources());
            Refresh();
            return;
        default: return;
    }
}

void SoldierScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr || gadgets == nullptr) return;
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    // A negative id means there is no command to carry out.
    if (id >= 0) OnCommand(id, event->modifiers);
}

void SoldierScreen::OnMouseUp(InputEvent* event) {
    if (event != nullptr && gadgets != nullptr) GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
}

void SoldierScreen::Idle() {
    // Hover is left alone while the local player waits to begin or the chat window is open; the
    // chat button is told to blink in either case.
    if (!IsLocalWaitingToBegin() && !UiFrontEnd().isChatWindowOpen()) UpdateGadgetHover(gadgets);
    UiFrontEnd().blinkChatButton();
}

void SoldierScreen::Draw() {
    if (gadgets != nullptr) DrawGadgetSet(gadgets);
}
