/*
 * Runs the game setup screen, where the player picks a scenario, a saved game or a lesson, sets
 * the options and starts. Enter builds the gadgets and file lists and chooses the first tab. Mouse
 * presses, button releases and the Delete key all end in OnCommand, which changes the shared setup
 * state (list kind, first row, selected entry) or the setup record and then refreshes the gadgets.
 * Start fills the record through PrepareSelection, then either starts the game or, for a network
 * host, returns to the lobby. The lists are freed when the screen is left, so the two list
 * functions at the end rebuild them before using an entry.
 */
#include "frontend/CommandScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "battle/view/FrontEndServices.h"
#include "state/CampaignFiles.h"
#include "state/GameState.h"
#include "state/SaveGame.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicLayout.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "frontend/ChatWindow.h"
#include "frontend/FileLists.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "frontend/LessonStart.h"
#include "frontend/LobbyListState.h"
#include "frontend/LobbyRoom.h"
#include "frontend/SetupState.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "net/NetworkSession.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/MessageBoxes.h"
#include "ui/NamePrompts.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

namespace {
constexpr int kListRowGap = 0;
constexpr int kSliderThumbSet = 15;
constexpr int kTimeListRowSet = 17;
constexpr int kBalanceImageSet = 9;
constexpr int kWheelStep = 120;

// The built-in layout: {id, image set or text style, type, x, y, width, height}.
const LayoutEntry kBuiltIn[kCommandLayoutCount] = {
    {0, 6, kGadgetPicture, 496, 0, 528, 483, {}},
    {1, 0, kGadgetPush, 539, 695, 151, 46, {}},
    {2, 0, kGadgetPush, 698, 695, 151, 46, {}},
    {3, 0, kGadgetPush, 857, 695, 151, 46, {}},
    {4, 1, kGadgetPush, 13, 221, 209, 45, {}},
    {5, 1, kGadgetPush, 13, 282, 209, 45, {}},
    {6, 1, kGadgetPush, 13, 345, 209, 45, {}},
    {7, 1, kGadgetPush, 13, 406, 209, 45, {}},
    {8, 1, kGadgetPush, 13, 467, 209, 45, {}},
    {9, 1, kGadgetPush, 13, 529, 209, 45, {}},
    {10, 2, kGadgetTextHotspot, 246, 640, 96, 36, {}},
    {11, 2, kGadgetTextHotspot, 480, 640, 96, 36, {}},
    {12, 1, kGadgetTextImage, 720, 344, 148, 20, {}},
    {13, 7, kGadgetPush, 735, 365, 124, 30, {}},
    {14, 8, kGadgetPicture, 639, 400, 55, 46, {}},
    {15, 8, kGadgetPicture, 892, 400, 55, 46, {}},
    {16, 9, kGadgetPicture, 690, 409, 203, 21, {}},
    {17, -1, kGadgetPicture, 611, 478, 144, 144, {}},
    {18, 36, kGadgetTextImage, 761, 446, 218, 190, {}},
    {19, 11, kGadgetPush, 596, 644, 169, 33, {}},
    {20, 32, kGadgetTextImage, 639, 444, 142, 14, {}},
    {21, 33, kGadgetTextImage, 639, 473, 47, 12, {}},
    {22, 34, kGadgetTextImage, 734, 473, 47, 12, {}},
    {23, 12, kGadgetSlider, 639, 460, 142, 13, {}},
    {24, 33, kGadgetTextImage, 686, 473, 48, 12, {}},
    {25, 34, kGadgetTextImage, 781, 444, 16, 14, {}},
    {26, 32, kGadgetTextImage, 800, 444, 142, 14, {}},
    {27, 33, kGadgetTextImage, 800, 473, 47, 12, {}},
    {28, 34, kGadgetTextImage, 895, 473, 47, 12, {}},
    {29, 12, kGadgetSlider, 800, 460, 142, 13, {}},
    {30, 33, kGadgetTextImage, 847, 473, 48, 12, {}},
    {31, 34, kGadgetTextImage, 942, 444, 16, 14, {}},
    {32, 1, kGadgetTextImage, 662, 494, 256, 16, {}},
    {33, 10, kGadgetOption, 662, 511, 11, 11, {}},
    {34, 33, kGadgetTextImage, 674, 509, 225, 14, {}},
    {35, 10, kGadgetOption, 907, 511, 11, 11, {}},
    {36, 10, kGadgetOption, 662, 525, 11, 11, {}},
    {37, 33, kGadgetTextImage, 674, 523, 225, 14, {}},
    {38, 10, kGadgetOption, 907, 525, 11, 11, {}},
    {39, 10, kGadgetOption, 662, 539, 11, 11, {}},
    {40, 33, kGadgetTextImage, 674, 537, 225, 14, {}},
    {41, 10, kGadgetOption, 907, 539, 11, 11, {}},
    {42, 10, kGadgetOption, 662, 553, 11, 11, {}},
    {43, 33, kGadgetTextImage, 674, 551, 225, 14, {}},
    {44, 10, kGadgetOption, 907, 553, 11, 11, {}},
    {45, 5, kGadgetTextImage, 662, 568, 256, 16, {}},
    {46, 10, kGadgetOption, 662, 585, 11, 11, {}},
    {47, 32, kGadgetTextImage, 690, 583, 118, 14, {}},
    {48, 10, kGadgetOption, 662, 598, 11, 11, {}},
    {49, 32, kGadgetTextImage, 690, 596, 118, 14, {}},
    {50, 10, kGadgetOption, 662, 610, 11, 11, {}},
    {51, 32, kGadgetTextImage, 690, 608, 118, 14, {}},
    {52, 10, kGadgetOption, 662, 623, 11, 11, {}},
    {53, 32, kGadgetTextImage, 690, 621, 118, 14, {}},
    {54, 13, kGadgetPressRelease, 810, 599, 11, 11, {}},
    {55, 16, kGadgetTextList, 824, 597, 95, 13, {}},
    {56, 4, kGadgetAutoRepeat, 395, 101, 38, 31, {}},
    {57, 2, kGadgetItemList, 245, 135, 336, 510, {}},
    {58, 5, kGadgetAutoRepeat, 395, 646, 38, 31, {}},
};

// The screen's state (frontend/SetupState.h).
SetupState& gSetup = TheSetupState();
// The screen the state names.
CommandScreen* Screen() { return static_cast<CommandScreen*>(gSetup.screen); }
// The screen's ten texts from GUI.TXT: made once and kept.
std::unique_ptr<ScreenTextTable> gTexts;
std::vector<LayoutEntry> gTileLayout;

// The methods fetch the setup record here at each use and count on getting the same one, since one
// method stores options that another reads.
GameSetup* Record() { return CreateGameSetup(); }

// Index of the side whose options stand in the left column. Callers take the right column as 1
// minus this, so a side's array index must never be assumed from its place on the screen.
int LeftSide() { return SetupSideLayoutFlag() ? 1 : 0; }

// Copies at most size - 1 characters and always ends the result, so 10 characters into 8 bytes
// keep the first 7. A null text gives an empty name. The size must be at least 1, because the end
// mark is written in every case.
void CopyNameBounded(char* out, size_t size, const char* text) {
    size_t n = 0;
    while (text != nullptr && n + 1 < size && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

// The repeat callbacks of the scroll buttons.
void ScrollUpRepeat(Gadget*) {
    // A scroll button repeats while held, so the callback checks that a screen is still named by
    // the state before using it.
    if (gSetup.screen != nullptr) Screen()->ScrollList(-1);
}
void ScrollDownRepeat(Gadget*) {
    if (gSetup.screen != nullptr) Screen()->ScrollList(1);
}

// Push and option buttons act on their release inside.
void CommandGadgetReleased(Gadget* g, int inside) {
    // The IsEntered test drops a release that arrives after the screen was left, when the lists
    // and gadgets behind the command are gone.
    if (inside && g != nullptr && gSetup.screen != nullptr && Screen()->IsEntered())
        Screen()->OnCommand(g->id, GetGadgetModifiers(g));
}

void EnableGadget(Gadget* g, bool on) {
    if (g != nullptr) SetGadgetEnabled(g, on);
}

void ShowOrHide(Gadget* g, bool shown) {
    if (g == nullptr) return;
    if (shown) ShowGadget(g, true);
    else HideGadget(g, true);
}

// Returns the new value, so that one expression can flip an option in the record and hand the
// result to SetSetting. Any value other than 0 becomes 0.
uint8_t Toggle(uint8_t* value) {
    *value = *value != 0 ? 0 : 1;
    return *value;
}

// Reads typeData as ListData, so it may be asked only about text list gadgets.
bool IsListOpen(const Gadget* g) {
    return g != nullptr && g->typeData != nullptr && static_cast<const ListData*>(g->typeData)->open != 0;
}
}  // namespace

// --- values ---

int TimeLimitRow(int32_t timerValue) {
    // Picks the first row whose limit is not below the value, which needs the table to rise from
    // row to row. The timer counts 600 units a minute, so a row of 10 minutes takes values up to
    // 6000 and 6001 goes to the next. A value above the last limit gives the last row.
    for (int r = 0; r < 5; ++r)
        if (kTimeLimitMinutes[r] * 600 >= timerValue) return r;
    return 4;
}

// --- the screen ---

CommandScreen::CommandScreen() : QVScreen(0) {
    // The gadgets are made by Enter and deleted by Leave.
    FreeGadgets();
    // The whole state is replaced, so the screen pointer has to be set after the reset and not
    // before it.
    gSetup = SetupState{};
    gSetup.screen = this;
    // The screen works on its own copy of the table, so that LoadLayout can be given entries to
    // change while kBuiltIn stays constant.
    std::copy(std::begin(kBuiltIn), std::end(kBuiltIn), entries_);
    layout_.count = kCommandLayoutCount;
    layout_.entries = entries_;
    if (!gTexts) gTexts = std::make_unique<ScreenTextTable>(kCommandTextCount);
    LoadLayout("Command", &layout_, gTexts.get());
    int bad = -1;
    BuildStratMapTileLayout(gStratMapLayout.setupTileCoords, &gTileLayout, &bad);
}

CommandScreen::~CommandScreen() {
    // Leave has to run first, as it still uses the shared state to let go of the lists. The state
    // is then cleared only if it names this screen, so that a screen made in the meantime keeps
    // its own.
    Leave();
    if (gSetup.screen == this) gSetup = SetupState{};
}

Gadget* CommandScreen::Get(int id) const { return GetGadget(gadgets, id); }

void CommandScreen::MakeGadgets() {
    // The options are reloaded first, so the record holds the player's stored choices before the
    // gadgets are filled from it.
    Record()->ReloadOptions();
    gadgets = NewGadgetSet(GetScreenPort(), kCommandLayoutCount);
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&CommandGadgetReleased);
    for (int i = 0; i < kCommandLayoutCount; ++i) {
        // The item list is not made from its layout entry like the others: it needs the size of a
        // row image, so it is built after the loop and put into the set under its own id.
        if (i == kCmdList) continue;
        // The same params serve every gadget, so a callback set here stays in place for the
        // entries that follow. The auto-repeat buttons stand at the very end of the table, and the
        // second one replaces the callback of the first.
        if (i == kCmdScrollUp) params.data = reinterpret_cast<void*>(&ScrollUpRepeat);
        if (i == kCmdScrollDown) params.data = reinterpret_cast<void*>(&ScrollDownRepeat);
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    const LayoutEntry& il = entries_[kCmdList];
    const Rect listRect{il.x, il.y, il.x + il.width, il.y + il.height};
    Rect rowRect{};
    GetGadgetFrameRect(kRowImageSet, &rowRect, 0);
    Gadget* list = NewItemListGadget(GetScreenPort(), listRect, &rowRect, kListRowGap, true);
    GadgetSet::Put(list, gadgets, kCmdList);
    SetRenderContext(GetScreenPort());
    EnableGadget(Get(kCmdSidePicture), false);
    EnableGadget(Get(kCmdLeftEmblem), false);
    EnableGadget(Get(kCmdRightEmblem), false);
    // Both sliders run over the five positions 0 to 4, which stand for the strengths in reverse
    // order (see OnCommand).
    SetupSlider(Get(kCmdLeftSlider), 0, 4, 0, kSliderThumbSet);
    SetupSlider(Get(kCmdRightSlider), 0, 4, 0, kSliderThumbSet);
    InitListGadget(Get(kCmdTimeList), kTimeListRowSet, 5, 0, 0, 0, gTexts.get(), -1, nullptr);
    // The preview is drawn into a port of its own, so its rectangle starts at 0,0 and takes only
    // the size of the layout entry.
    const Rect previewRect{0, 0, entries_[kCmdPreview].width, entries_[kCmdPreview].height};
    preview_ = NewPortOfDepth(previewRect, 24);
    // No map is loaded yet; these two values make the first DrawPreview load one.
    previewMap_ = -1;
    previewLoaded_ = false;
    BuildGameFileLists();
}

void CommandScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    CreateChatButton(20, 740);
    background_ = LoadPicture(kSetupBackgroundPicture);
    if (background_ != nullptr) {
        SetScreenBackground(background_, PictureOf(background_)->bounds);
        Rect design{};
        GetScreenDesignRect(&design);
        SetScreenBackground(background_, design);
    }
    // Wheel movement and a pending load left from an earlier visit must not act on the new one.
    gSetup.wheelRest = 0;
    gSetup.pendingLoad = false;
    // The gadgets and file lists must exist before SelectListKind, which looks up the list and
    // fills the rows.
    if (gadgets == nullptr) MakeGadgets();
    SelectListKind(0);
    // The lesson tab is hidden in a network game and greyed for side 1. The side swap in OnCommand
    // keeps the second rule when the side changes.
    if (IsNetworkGameSetup()) HideGadget(Get(kCmdBootCampTab), true);
    else if (Record()->side == 1) EnableGadget(Get(kCmdBootCampTab), false);
    PlayMusicEntry0();
}

void CommandScreen::Leave() {
    // Leave is called from Idle as well as from the destructor, so a second call must do nothing.
    if (!entered_) return;
    entered_ = false;
    // The screen lets go of the background before the picture is released, so that it never draws
    // from a freed resource.
    SetScreenBackground(nullptr, Rect{});
    if (background_ != nullptr) ReleaseResource(background_);
    background_ = nullptr;
    if (gadgets != nullptr) {
        // The shown list belongs to the lists freed below, so the pointer is cleared first. The
        // remembered selection is left alone, because RestoreSetupListSelection can be called
        // after the screen has been left.
        gSetup.shownList = nullptr;
        gSetup.listKind = -1;
        gSetup.selected = 0;
        FreeGameFileLists();
        FreeGadgets();
    }
    DisposePortIfAny(preview_);
    preview_ = nullptr;
    ReleasePointerCapture();
    FreeChatButton();
}

void CommandScreen::Idle() {
    // On quitting the screen is left at once, and the return matters: the gadgets are gone and
    // must not be hovered.
    if (FrontEndApp().isQuitting()) {
        Leave();
        return;
    }
    UpdateGadgetHover(gadgets);
    BlinkChatButton();
}

void CommandScreen::Draw() {
    if (gadgets == nullptr) return;
    // The tab of the shown list is highlighted for this one drawing only. The flag is taken back
    // afterwards unless it was set before, so the tab's own press state is not lost.
    Gadget* tab = Get(kCmdFirstTab + gSetup.listKind);
    const bool wasHighlighted = tab != nullptr && (tab->state & kGadgetHighlighted);
    if (tab != nullptr) tab->state |= kGadgetHighlighted;
    DrawGadgetSet(gadgets);
    if (tab != nullptr && !wasHighlighted) tab->state &= ~kGadgetHighlighted;
    Gadget* name = Get(kCmdSideName);
    if (name != nullptr && !Gadget::IsHidden(name)) DrawRectOutline(name->rect, 255, GetScreenPort());
    DrawPreview();
    DrawBalanceBar();
}

void CommandScreen::DrawPreview() {
    // The preview gadget's enabled state tells whether the preview panel is up; with the option
    // panel in its place nothing is drawn here.
    Gadget* area = Get(kCmdPreview);
    if (area == nullptr || !Gadget::IsEnabled(area) || preview_ == nullptr || gSetup.shownList == nullptr ||
        gSetup.selected < 0)
        return;
    const int map = gSetup.shownList->GetFirstCampaignMap(gSetup.selected);
    // The minimap is loaded only when the selected entry has another map than the last one, not at
    // every frame. A load that failed is tried again at the next drawing.
    if (map != previewMap_ || !previewLoaded_) {
        previewMap_ = map;
        // A copy of the rectangle is passed, so the fitting cannot move the gadget itself.
        Rect r = area->rect;
        previewLoaded_ = LoadMinimapFitted(preview_, map, &r, &previewX_, &previewY_, &previewScale_);
    }
    if (!previewLoaded_) return;
    // The drawn size is the port's size times the scale, cut to whole pixels: a port 145 wide at
    // scale 0.5 covers 72.
    const Rect where{previewX_, previewY_, previewX_ + static_cast<int>(RectWidth(preview_->portRect) * previewScale_),
                     previewY_ + static_cast<int>(RectHeight(preview_->portRect) * previewScale_)};
    DrawPortShaded(preview_, where, 3);
}

void CommandScreen::DrawBalanceBar() {
    Gadget* place = Get(kCmdBalance);
    if (place == nullptr || gSetup.shownList == nullptr || gSetup.selected < 0) return;
    const GameSetup* s = Record();
    // Lessons have no odds of their own and always show level 10. For the other lists the level
    // comes from the entry's odds class and both strengths, so moving a slider also moves the bar.
    const int level = gSetup.listKind == 5 ? 10
                                           : SetupBalanceLevel(gSetup.shownList->GetOddsClass(gSetup.selected),
                                                               s->options.strength[0], s->options.strength[1]);
    DrawBalanceBarAt(place->rect, level);
}

// Cuts the bar at the level into a left and a right part and draws each from a different frame of
// the image set. When the sides are swapped on the screen the frames swap too, so a side keeps its
// frame on either end. The right part is drawn at its own offset so that it meets the left one.
void DrawBalanceBarAt(const Rect& place, int level) {
    Rect frame{};
    GetGadgetFrameRect(kBalanceImageSet, &frame, 0);
    Rect left{}, right{};
    BalanceBarParts(RectWidth(frame), RectHeight(frame), level, &left, &right);
    const bool flag = SetupSideLayoutFlag();
    const int x = place.left + frame.left, y = place.top + frame.top;
    DrawGadgetImagePart(GetScreenPort(), kBalanceImageSet, left, x, y, flag ? 1 : 0, true);
    DrawGadgetImagePart(GetScreenPort(), kBalanceImageSet, right, x + right.left, y, flag ? 0 : 1, true);
}

void CommandScreen::OnMouseDown(InputEvent* event) {
    // A negative id means that no gadget took the press.
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    if (id >= 0) OnCommand(id, event->modifiers);
}

void CommandScreen::OnMouseUp(InputEvent* event) {
    // Ids other than the sliders are dropped here, because buttons report their release through
    // CommandGadgetReleased and would otherwise act twice.
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
    // A slider dragged by its thumb takes its value on the release.
    if (id == kCmdLeftSlider || id == kCmdRightSlider) OnCommand(id, kMouseRelease);
}

void CommandScreen::OnKey(InputEvent* event) {
    // While the chat window is open its keys belong to the text being typed, so Delete must not
    // reach the list.
    if (event == nullptr || IsChatWindowOpen()) return;
    Gadget* del = Get(kCmdDelete);
    // Key 46 is the Delete key of Windows. It works only while the delete button is shown and
    // enabled, so the key can do no more than the button.
    if (event->kind == kInputKeyDown && event->key == 46 && del != nullptr && !Gadget::IsHidden(del) &&
        Gadget::IsEnabled(del))
        OnCommand(kCmdDelete, 0);
}

void CommandScreen::OnWheel(InputEvent* event) {
    if (event == nullptr) return;
    // For a wheel event the key field holds the distance turned. It is added up because a movement
    // may be smaller than a step: a sum of 250 scrolls two rows and leaves 10 for the next event.
    gSetup.wheelRest += event->key;
    while (gSetup.wheelRest > kWheelStep) {
        gSetup.wheelRest -= kWheelStep;
        ScrollList(1);
    }
    while (gSetup.wheelRest < -kWheelStep) {
        gSetup.wheelRest += kWheelStep;
        ScrollList(-1);
    }
}

void CommandScreen::ScrollList(int step) {
    // The last allowed first row is the one that still fills the view: with 5 rows more than fit
    // it is 5, and with fewer rows than fit it is 0, so the list cannot scroll.
    const int last = std::max(0, gSetup.rowCount - kSetupVisibleRows);
    const int row = std::clamp(gSetup.firstRow + step, 0, last);
    gSetup.firstRow = static_cast<int16_t>(row);
    FillList();
}

void CommandScreen::OnCommand(int32_t id, uint32_t) {
    // Commands may still arrive from callbacks after Leave has freed the gadgets.
    if (!entered_ || gadgets == nullptr) return;
    GameSetup* s = Record();
    GameOptionBlock& o = s->options;
    const int left = LeftSide(), right = 1 - left;
    switch (id) {
        case kCmdQuit: FrontEndApp().confirmQuit(); return;
        case kCmdBack:
            if (IsNetworkGameSetup()) {
                // Going back drops what was only browsed: the choice remembered from the last
                // start is put into the record again before the lobby shows it.
                RestoreSetupListSelection();
                SetScreenMode(kScreenModeLobby);
            } else {
                StopMusicEntry0();
                SetScreenMode(kScreenModeMainMenu);
            }
            return;
        case kCmdStart: Start(); return;
        // The tab ids follow the list kinds in order, so id 7 chooses kind 3.
        case 4: case 5: case 6: case 7: case 8: case 9: SelectListKind(id - kCmdFirstTab); return;
        case kCmdDelete: {
            if ((gSetup.listKind != 3 && gSetup.listKind != 4) || gSetup.shownList == nullptr || gSetup.selected < 0)
                return;
            if (!AskYesNo(GetStringRef(19453))) return;
            if (!gSetup.shownList->DeleteEntry(gSetup.selected)) return;
            // The list is now one entry shorter, so the view moves up a row and does not run past
            // the end.
            if (gSetup.firstRow > 0) --gSetup.firstRow;
            FillList();
            return;
        }
        case kCmdImport: {
            if (gSetup.listKind != 4 || gSetup.shownList == nullptr || gSetup.selected < 0) return;
            // SelectListKind goes back to the first row, so the place is kept here and the list
            // filled a second time from it. The lists are rebuilt first, so that the imported
            // entry is read anew.
            const int16_t before = gSetup.firstRow;
            if (!gSetup.shownList->ImportEntry(gSetup.selected)) return;
            BuildGameFileLists();
            SelectListKind(gSetup.listKind);
            gSetup.firstRow = before;
            FillList();
            return;
        }
        case kCmdSwapSide:
            // The side is stored first because the lines below read it back. UpdateSelection is
            // needed as well, since the briefing depends on the side.
            s->StoreOptions(static_cast<int8_t>(s->side == 1 ? 0 : 1), 0);
            EnableGadget(Get(kCmdBootCampTab), s->side == 0);
            RefreshOptionGadgets();
            UpdateSelection();
            return;
        // The switch asks for the panel that is not up now.
        case kCmdPanelSwitch: ShowPreviewPanel(!Gadget::IsEnabled(Get(kCmdPreview))); return;
        case kCmdPreview:
            // A press on the shown map preview opens the map screen on that map.
            // (The lists are freed when the screen is left: the map is taken first.)
            if (gSetup.listKind != 5 && gSetup.shownList != nullptr && gSetup.selected >= 0 &&
                gSetup.selected < gSetup.shownList->Count() && Gadget::IsEnabled(Get(kCmdPreview)) &&
                !Gadget::IsHidden(Get(kCmdPreview))) {
                gSetup.overviewMap = gSetup.shownList->GetFirstCampaignMap(gSetup.selected);
                SetScreenMode(22);
            }
            return;
        case kCmdLeftSlider:
        case kCmdRightSlider: {
            // The slider belongs to a column, not to a side, so the side is looked up through the
            // layout flag.
            const int side = id == kCmdLeftSlider ? left : right;
            // The slider runs against the strength: position 0 is strength 4 and position 3 is
            // strength 1. RefreshOptionGadgets uses the same reversal to place the thumb.
            o.strength[side] = 4 - GetSliderValue(Get(id));
            SetSetting(side == 0 ? kSetStrengthO : kSetStrengthP, o.strength[side]);
            break;
        }
        // The lower id of each pair is the left box and the one 2 higher the right box. With side
        // 1 on the left, id 33 flips seeEnemy[1] and saves it under the P setting. The next three
        // pairs work alike.
        case 33: case 35: SetSetting(id == 33 ? (left == 0 ? kSetSeeEnemyO : kSetSeeEnemyP) : (right == 0 ? kSetSeeEnemyO : kSetSeeEnemyP),
                                     Toggle(&o.seeEnemy[id == 33 ? left : right])); break;
        case 36: case 38: SetSetting(id == 36 ? (left == 0 ? kSetInitiativeO : kSetInitiativeP) : (right == 0 ? kSetInitiativeO : kSetInitiativeP),
                                     Toggle(&o.initiative[id == 36 ? left : right])); break;
        case 39: case 41: SetSetting(id == 39 ? (left == 0 ? kSetFullInfoO : kSetFullInfoP) : (right == 0 ? kSetFullInfoO : kSetFullInfoP),
                                     Toggle(&o.fullInfo[id == 39 ? left : right])); break;
        case 42: case 44: SetSetting(id == 42 ? (left == 0 ? kSetObeyO : kSetObeyP) : (right == 0 ? kSetObeyO : kSetObeyP),
                                     Toggle(&o.obey[id == 42 ? left : right])); break;
        case kCmdEndMorale: SetSetting(kSetEndBatMor, Toggle(&o.endMorale)); break;
        case kCmdEndTimer: SetSetting(kSetEndTimer, Toggle(&o.endTimer)); break;
        case kCmdSuddenDeath: SetSetting(kSetEndSDeath, Toggle(&o.endSuddenDeath)); break;
        case kCmdSuddenDeathWarn: SetSetting(kSetEndSDWarn, Toggle(&o.endSuddenDeathWarn)); break;
        case kCmdTimeButton: ToggleListOpen(Get(kCmdTimeList)); return;
        case kCmdTimeList: {
            Gadget* list = Get(kCmdTimeList);
            if (IsListOpen(list)) return;  // opened by this press; a row is chosen by the next
            // The clamp keeps the table index valid even if the list reports no selected row.
            const int r = std::clamp(GetTextListSelection(list), 0, 4);
            o.timerValue = kTimeLimitMinutes[r] * 600;
            SetSetting(kSetTimerVal, o.timerValue);
            break;
        }
        case kCmdScrollUp: ScrollList(-1); return;
        case kCmdScrollDown: ScrollList(1); return;
        case kCmdList:
            UpdateSelection();
            // Both marks are cleared before Start, so a start that is cancelled or fails does not
            // repeat itself at the next press on the list.
            if (gSetup.pendingLoad || HasListDoubleClick()) {
                gSetup.pendingLoad = false;
                SetListDoubleClick(-1);
                Start();
            }
            return;
        default: return;
    }
    // The cases that changed an option break to here, so the gadgets show it and it is stored.
    // Cases that return have done their own refresh or need none.
    RefreshOptionGadgets();
}

void CommandScreen::SelectListKind(int kind) {
    if (kind < 0 || kind > 5) return;
    // A network host cannot choose the lessons. The request is ignored and the present list stays,
    // which RefreshSetupListsOnActivate has to allow for.
    if (kind == 5 && IsNetworkHost()) return;
    gSetup.listKind = kind;
    gSetup.firstRow = 0;
    gSetup.selected = 0;
    gSetup.shownList = GetGameFileList(kind);
    // The buttons are shown or hidden before FillList, which enables only the ones that are not
    // hidden.
    ShowOrHide(Get(kCmdDelete), kind == 3 || kind == 4);
    ShowOrHide(Get(kCmdImport), kind == 4);
    FillList();
}

void CommandScreen::RefreshScrollButtons() {
    // With one row more than fits, only the down button works at row 0 and only the up button at
    // row 1.
    const bool many = gSetup.rowCount >= kSetupVisibleRows + 1;
    EnableGadget(Get(kCmdScrollUp), many && gSetup.firstRow > 0);
    EnableGadget(Get(kCmdScrollDown), many && gSetup.rowCount - gSetup.firstRow > kSetupVisibleRows);
}

void CommandScreen::FillList() {
    Gadget* list = Get(kCmdList);
    if (list == nullptr) return;
    ClearItemList(list);
    gSetup.rowCount = 0;
    if (gSetup.shownList != nullptr) {
        gSetup.shownList->FillList(list, gSetup.firstRow, &gSetup.rowCount, kSetupVisibleRows, kRowImageSet);
    } else {
        // Without a list the view is still filled with empty rows.
        for (int i = 0; i < kSetupVisibleRows; ++i)
            AddItemListItem(list, kRowImageSet, nullptr, DrawScenarioRow, nullptr, ClickScenarioRow);
    }
    const bool any = gSetup.rowCount > 0;
    if (any) {
        // Each refill moves the selection to entry 0 and loads its options and briefing. A caller
        // that wants another entry must set it again afterwards, as RestoreSetupListSelection
        // does.
        gSetup.selected = 0;
        UpdateSelection();
        // Lessons have no options to set, so the player cannot switch away from the preview.
        EnableGadget(Get(kCmdPanelSwitch), gSetup.listKind != 5);
    } else {
        // With nothing to choose the selection is -1, which Start, the delete and import commands
        // and the drawing methods test for.
        gSetup.selected = -1;
        SetGadgetLabel(Get(kCmdDescription), "");
        EnableGadget(Get(kCmdPanelSwitch), false);
    }
    ShowPreviewPanel(true);
    Gadget* del = Get(kCmdDelete);
    if (del != nullptr && !Gadget::IsHidden(del)) EnableGadget(del, any);
    Gadget* imp = Get(kCmdImport);
    if (imp != nullptr && !Gadget::IsHidden(imp)) EnableGadget(imp, any);
    EnableGadget(Get(kCmdStart), any);
    RefreshScrollButtons();
}

void CommandScreen::ShowPreviewPanel(bool preview) {
    ShowOrHide(Get(kCmdPreview), preview);
    ShowOrHide(Get(kCmdDescription), preview);
    // Ids 20 to 55 are the option gadgets; they take the same place as the preview and
    // description, so one group is hidden whenever the other is shown.
    for (int id = 20; id <= 55; ++id) ShowOrHide(Get(id), !preview);
    if (preview && IsListOpen(Get(kCmdTimeList))) ToggleListOpen(Get(kCmdTimeList));
    // The loop above treats the whole range alike. The refresh then hides the sudden death warning
    // again where it does not apply and disables what a locked list must not change.
    RefreshOptionGadgets();
}

void CommandScreen::UpdateSelection() {
    GameSetup* s = Record();
    GameFileList* list = gSetup.shownList;
    const int e = gSetup.selected;
    const bool valid = list != nullptr && e >= 0 && e < list->Count();
    bool imported = false;
    if (gSetup.listKind == 4 && valid) {
        GameParams params;
        ScenarioData scenario;
        // A saved game brings its own options, so they are read from its header into the record
        // and shown in place of the player's.
        if (ReadSaveGameHeader(list->GetFullPath(e), &params, &scenario) == 1) {
            s->ImportParams(&params);
            imported = true;
        }
    }
    // For the other lists, and for a save whose header cannot be read, the stored options are
    // loaded again. This also removes what an earlier selected save had put into the record.
    if (!imported) s->ReloadOptions();
    const char* briefing = valid ? list->GetBriefing(e, s->side == 1 ? 1 : 0) : nullptr;
    SetGadgetLabel(Get(kCmdDescription), briefing != nullptr ? briefing : "");
    RefreshOptionGadgets();
}

void CommandScreen::RefreshOptionGadgets() {
    if (gadgets == nullptr) return;
    GameSetup* s = Record();
    const GameOptionBlock& o = s->options;
    const int kind = gSetup.listKind;
    // The options of saved games and lessons can be looked at but not changed.
    const bool locked = kind == 4 || kind == 5;
    const int side = s->side == 1 ? 1 : 0;
    const int left = LeftSide(), right = 1 - left;
    const bool optionsShown = !Gadget::IsHidden(Get(kCmdLeftSlider));
    // The whole range is set first and the exceptions follow below, so this loop has to stay ahead
    // of them.
    if (optionsShown)
        for (int id = 20; id <= 55; ++id) EnableGadget(Get(id), !locked);
    if (Gadget* picture = Get(kCmdSidePicture)) Gadget::SetFrame(picture, kind == 5 ? 0 : side);
    SetGadgetLabel(Get(kCmdSideName), gTexts ? gTexts->At(static_cast<uint16_t>(5 + side)) : nullptr);
    SetSliderValue(Get(kCmdLeftSlider), 4 - o.strength[left]);
    SetSliderValue(Get(kCmdRightSlider), 4 - o.strength[right]);
    // Each row names its left box; the right box is 2 ids higher, as in OnCommand.
    const struct {
        int leftId;
        const uint8_t* values;
    } checks[] = {{33, o.seeEnemy}, {36, o.initiative}, {39, o.fullInfo}, {42, o.obey}};
    for (const auto& c : checks) {
        SetGadgetOn(Get(c.leftId), c.values[left] != 0);
        SetGadgetOn(Get(c.leftId + 2), c.values[right] != 0);
    }
    SetGadgetOn(Get(kCmdEndMorale), o.endMorale != 0);
    SetGadgetOn(Get(kCmdEndTimer), o.endTimer != 0);
    SetGadgetOn(Get(kCmdSuddenDeath), o.endSuddenDeath != 0);
    SetGadgetOn(Get(kCmdSuddenDeathWarn), o.endSuddenDeathWarn != 0);
    // The warning box has a meaning only with sudden death on, and must stay hidden while the
    // preview panel is up.
    const bool warnShown = o.endSuddenDeath != 0 && !Gadget::IsEnabled(Get(kCmdPreview));
    ShowOrHide(Get(kCmdSuddenDeathWarn), warnShown);
    ShowOrHide(Get(kCmdSuddenDeathWarnLabel), warnShown);
    // The two gadgets were just shown again, so a locked list has to disable them once more.
    if (warnShown && locked) {
        EnableGadget(Get(kCmdSuddenDeathWarn), false);
        EnableGadget(Get(kCmdSuddenDeathWarnLabel), false);
    }
    // The time button and list follow the timer option: they are enabled only if it is on, the
    // option panel is up and the list is not locked.
    if (o.endTimer != 0) {
        SetTextListSelection(Get(kCmdTimeList), TimeLimitRow(o.timerValue));
        if (optionsShown && !locked) {
            EnableGadget(Get(kCmdTimeButton), true);
            EnableGadget(Get(kCmdTimeList), true);
        }
    } else {
        EnableGadget(Get(kCmdTimeButton), false);
        EnableGadget(Get(kCmdTimeList), false);
    }
    // For a locked list the record may hold the options of a save; not storing them keeps the
    // player's own from being overwritten.
    if (!locked) s->StoreOptions(static_cast<int8_t>(side), 1);
}

// Asks for the name of a new campaign's save until it is free or the player agrees to replace the
// old file. Returns false when the dialog is cancelled or the name is not valid, and the record's
// name then stays as it was.
bool CommandScreen::AskSaveName() {
    GameSetup* s = Record();
    std::string proposal = gSetup.shownList != nullptr ? gSetup.shownList->GetFileName(gSetup.selected) : "";
    for (;;) {
        std::string name, extra;
        if (ShowNameEntryDialog(&name, &extra, proposal, true) != 1) return false;
        if (!ValidateName(&name)) return false;
        // The file layer finds an existing save whatever the case of its name.
        FileRecord* record = nullptr;
        bool exists = false;
        // If no record can be made for the name, it counts as not existing and is accepted without
        // a question.
        if (NewFileRecord(GetGameFolderRef(kGameFolderSavedGames), name.c_str(), 1, &record) == kFileOk)
            CheckFileRecordExists(record, &exists);
        FreeFileRecord(record);
        if (exists && !ConfirmFileAction(false)) {
            // A refused name comes back as the proposal, so the player can edit it instead of
            // typing it again.
            proposal = name;
            continue;
        }
        CopyNameBounded(s->fileName, sizeof s->fileName, name.c_str());
        return true;
    }
}

// Fills the record from the selected entry, as StartGame needs it. Returns false when nothing
// valid is selected, the save name was not given or the path cannot be resolved; the caller must
// not start then.
bool CommandScreen::PrepareSelection() {
    GameSetup* s = Record();
    s->sideOptionsB[0] = s->sideOptionsB[1] = 0;
    s->loadSaved = gSetup.listKind == 4 ? 1 : 0;
    s->userScenario = gSetup.listKind == 3 ? 1 : 0;
    if (gSetup.shownList == nullptr) SelectListKind(0);
    GameFileList* list = gSetup.shownList;
    if (list == nullptr || gSetup.selected < 0 || gSetup.selected >= list->Count()) return false;
    s->gameKind = list->GetGameKind(gSetup.selected);
    // A battle (kind 1) or a saved game uses the entry's own file name. A new campaign needs a
    // name from the player, because StartGame saves it at once.
    if (s->gameKind == 1 || s->loadSaved != 0) {
        CopyNameBounded(s->fileName, sizeof s->fileName, list->GetFileName(gSetup.selected));
    } else if (!AskSaveName()) {
        return false;
    }
    // Comes last, since the path is worked out from the name and flags set above.
    return s->ResolveGameFilePath() != 0;
}

void CommandScreen::Start() {
    if (gSetup.selected < 0) return;
    // A lesson needs neither a save name nor a resolved path, so it goes around PrepareSelection.
    if (gSetup.listKind == 5) {
        StopMusicEntry0();
        StartLesson(gSetup.selected);
        return;
    }
    if (!PrepareSelection()) return;
    if (!IsNetworkHost()) {
        ShowStatusBanner(GetStringRef(kLoadingBannerString));
        // A frame is drawn now, because loading holds up the screen and the banner would otherwise
        // not be seen.
        RenderFrame();
        StartGame();
        return;
    }
    RefreshLobbyIfOpen();
    StopMusicEntry0();
    // A host does not start here but returns to the lobby with its choice. The choice is copied
    // before the mode changes, as Leave clears the kind and the selection.
    gSetup.remembered.valid = true;
    gSetup.remembered.listKind = gSetup.listKind;
    gSetup.remembered.selected = gSetup.selected;
    gSetup.remembered.firstRow = gSetup.firstRow;
    SetScreenMode(kScreenModeLobby);
}

// Loads the saved game or makes a new one from the record, which PrepareSelection must have
// filled. On failure the banner is taken down and the player stays on this screen with the music
// still playing.
bool CommandScreen::StartGame() {
    GameSetup* s = Record();
    if (s->loadSaved != 0) {
        if (LoadGameIntoHolder(s->fullPath, true) != 1) {
            HideStatusBanner();
            return false;
        }
        // The loaded game decides the options, so the record takes them over from it.
        s->ImportParams(&GameStateHolder::Current()->campaign.params);
    } else {
        GameParams params;
        s->ExportParams(&params);
        const bool battle = s->gameKind == 1;
        if (StartNewGameIntoHolder(s->StartFilePath(), battle ? 1 : s->gameKind, &params) != 1) {
            HideStatusBanner();
            return false;
        }
        GameState* gs = GameStateHolder::Current();
        // The strategic map is set up for the new campaign before the first save is written.
        if (StrategicMap* map = GetStrategicMap()) map->NewCampaign(gs);
        // A new campaign is saved right away under the chosen name, and does not begin if that
        // fails. A single battle gets no such save.
        if (!battle && SaveGame(gs, s->fullPath) != 1) {
            HideStatusBanner();
            WarningBox(GetStringRef(31483));
            return false;
        }
    }
    StopMusicEntry0();
    GoToGame();
    return true;
}

void CommandScreen::GoToGame() {
    HideStatusBanner();
    if (Record()->gameKind == 1) {
        SetScreenMode(18);
        return;
    }
    StrategicMap* map = GetStrategicMap();
    // A loaded campaign may already be over; it then goes to mode 12 and no further turn is begun.
    if (map != nullptr && map->IsCampaignOver()) {
        SetScreenMode(12);
        return;
    }
    if (map != nullptr) map->BeginTurn();
    SetScreenMode(kScreenModeStrategic);
}

// --- the lists on re-activation and after the lobby ---

void RefreshSetupListsOnActivate() {
    CommandScreen* screen = Screen();
    // Does nothing unless the setup screen is the one in use, since its lists exist only while it
    // is entered.
    if (screen == nullptr || GetScreenMode() != kScreenModeGameSetup || !screen->IsEntered()) return;
    BuildGameFileLists();
    // The old lists are gone: point at the rebuilt one before choosing again,
    // since a kind the screen may no longer choose leaves the list as it is.
    gSetup.shownList = GetGameFileList(gSetup.listKind);
    screen->SelectListKind(gSetup.listKind);
    // A kind the screen may no longer choose keeps its place; its rows named
    // the old list's entries, so they are filled again from the rebuilt one.
    if (gSetup.listKind == 5 && IsNetworkHost()) screen->FillList();
}

// Brings back the selection remembered by Start and prepares the record for it, whether or not the
// screen is entered. The gadgets are touched only when it is, as they do not exist otherwise.
void RestoreSetupListSelection() {
    CommandScreen* screen = Screen();
    BuildGameFileLists();
    gSetup.shownList = GetGameFileList(gSetup.listKind);
    // The shown rows named the old lists' entries: with nothing remembered
    // they are filled again from the rebuilt list in place.
    if (screen != nullptr && !gSetup.remembered.valid && screen->IsEntered()) screen->FillList();
    if (screen != nullptr && gSetup.remembered.valid) {
        const auto r = gSetup.remembered;
        // A remembered lesson is replaced by the first list, because a host may not choose
        // lessons.
        const int kind = r.listKind == 5 ? 0 : r.listKind;
        gSetup.listKind = kind;
        gSetup.shownList = GetGameFileList(kind);
        gSetup.firstRow = r.firstRow;
        gSetup.selected = r.selected;
        if (screen->IsEntered()) {
            screen->FillList();
            // FillList has moved the selection to entry 0, so the remembered one is set again.
            gSetup.selected = r.selected;
        }
        // The remembered entry is prepared again as for a start.
        if (gSetup.shownList != nullptr && gSetup.selected >= 0 && gSetup.selected < gSetup.shownList->Count()) {
            // Needed after the selection was put back: the refill loaded the options and briefing
            // of entry 0.
            if (screen->IsEntered()) screen->UpdateSelection();
            GameSetup* s = Record();
            s->loadSaved = kind == 4 ? 1 : 0;
            s->userScenario = kind == 3 ? 1 : 0;
            s->gameKind = gSetup.shownList->GetGameKind(gSetup.selected);
            // A new campaign keeps the save name already in the record, so the player is not asked
            // for it a second time.
            if (s->gameKind == 1 || s->loadSaved != 0)
                CopyNameBounded(s->fileName, sizeof s->fileName, gSetup.shownList->GetFileName(gSetup.selected));
            s->ResolveGameFilePath();
        }
    }
    // The peer is told only while it waits in the lobby, and only after the record has been
    // prepared again, so that it gets the restored choice.
    if (GetNetworkLinkStatus() == 4 && GetPeerScreenMode() == kScreenModeLobby) {
        NetScreenResetGameList();
        NetSendGameSetup();
    }
}

// Only a maker is registered here; the screen itself is created when the maker is called, and the
// caller receives the new object.
void RegisterCommandScreen() {
    RegisterScreenMaker(kScreenModeGameSetup, [] { return static_cast<QVScreen*>(new CommandScreen()); });
}
