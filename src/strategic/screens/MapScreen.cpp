/*
 * Shows one battle map's overview in a frame, with a name, a back button and an inset that can be
 * switched on. Enter and PrepareFor both build the gadgets and then call PreparePicture, which
 * picks the map for the calling mode, has MakeOverviewPicture render it and sets the rectangles
 * that Draw uses. The gadgets must exist before that, because the frame's and the button's
 * rectangles fix where things go. Button presses arrive through the mouse handlers or the release
 * callback and end in OnCommand, which acts only between Enter and Leave.
 */
#include "strategic/screens/MapScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/map/BattleSetupData.h"
#include "battle/view/MapPictures.h"
#include "battle/view/ViewState.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/StrategicLayout.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "gfx/Surfaces.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"
#include "core/InputState.h"

namespace {
// The built-in layout: {id, image set or text style, type, x, y, width, height}.
const LayoutEntry kMapBuiltIn[kMapLayoutCount] = {
    {0, 0, kGadgetPush, 706, 694, 151, 46, {}},
    {1, 0, kGadgetPush, 865, 694, 151, 46, {}},
    {2, 17, kGadgetTextImage, 430, 10, 202, 36, {}},
    {3, -1, kGadgetPicture, 42, 76, 944, 594, {}},
};

// Both functions start out empty, so each is tested before it is called.
MapScreenHooks gMapHooks;
MapScreen* gMapScreen = nullptr;

// The gadgets hold a plain function pointer, so the callback finds its object through gMapScreen.
// A release outside the gadget, or while another screen is current, is ignored.
void MapGadgetReleased(Gadget* g, int inside) {
    if (inside && g != nullptr && gMapScreen != nullptr && GetCurrentScreen() == gMapScreen)
        gMapScreen->OnCommand(g->id, GetGadgetModifiers(g));
}

// Falls back to side 0 when the set-up cannot be read.
int LocalSideOfSetup() {
    GameSetupValues v;
    return CampaignStateHooks().readGameSetup(&v) ? v.localSide : 0;
}

// The first frame of an icon set as A8R8G8B8 rows (32-bit sets only).
bool IconPixels(int set, int* width, int* height, const uint32_t** pixels) {
    GadgetFrameInfo info;
    // The 32-bit test must precede the cast below, since other frames do not hold one word per
    // pixel.
    if (!GetGadgetFrame(set, 0, &info) || !info.is32 || info.pixels == nullptr) return false;
    *width = static_cast<int>(info.width);
    *height = static_cast<int>(info.height);
    *pixels = reinterpret_cast<const uint32_t*>(info.pixels);
    return true;
}
}  // namespace

// Replaces both hooks at once; an empty function in `hooks` removes the one set before.
void InstallMapScreenHooks(const MapScreenHooks& hooks) {
    gMapHooks.setupSelectedMap = hooks.setupSelectedMap;
    gMapHooks.strategicSelectedMap = hooks.strategicSelectedMap;
}

const MapScreenHooks& GetMapScreenHooks() { return gMapHooks; }

// Only hands out the pointer the constructor stored; it is null again once that object is
// destroyed.
MapScreen* GetMapScreen() { return gMapScreen; }

// The caller owns the returned port and must dispose of it. The full-size overview is only a
// source here and is disposed of on each path after it has loaded.
GraphicsPort* MakeOverviewPicture(const Rect& frame, int map, bool translucentMarks, bool controlOverlay,
                                  bool mapOwnData) {
    if (map < 0 || map >= kMapSlots) return nullptr;
    const char* name = CampaignMapName(map);
    if (name == nullptr) return nullptr;
    BattleMapInfo info;
    if (!ReadBattleMapInfo(mapOwnData ? nullptr : GameStateHolder::Current(), &info, map)) return nullptr;
    GraphicsPort* overview = LoadOverviewPicture(name);
    if (overview == nullptr) return nullptr;
    OverviewInput in;
    in.frameWidth = RectWidth(frame);
    in.frameHeight = RectHeight(frame);
    in.pictureWidth = RectWidth(overview->portRect);
    in.pictureHeight = RectHeight(overview->portRect);
    in.mapWidth = info.header.width;
    in.mapHeight = info.header.height;
    // The input only points at the grid, so `info` has to outlive the PlanOverview call.
    in.grid = info.grid;
    for (int i = 0; i < kOverviewLocations; ++i)
        in.locations[i] = OverviewLocation{info.zones[i].value, info.zones[i].column, info.zones[i].row};
    in.localSide = LocalSideOfSetup();
    in.translucentMarks = translucentMarks;
    in.controlOverlay = controlOverlay;
    OverviewPlan plan;
    GraphicsPort* port = nullptr;
    // Planning comes first because the port takes its size from the plan.
    if (PlanOverview(in, &plan) && NewOffscreenPort(&port, Rect{0, 0, plan.width, plan.height}, 32) == 0 &&
        port != nullptr) {
        const Rect source = overview->portRect;
        Rect whole{0, 0, plan.width, plan.height};
        // The picture is scaled before the marks are laid on, so icons keep their pixel size and
        // cell edges match the plan.
        BlitSurface(&port->surface, &whole, &overview->surface, &source);
        GlueSurface& surface = PortSurface(port);
        // If the pixels cannot be reached, the port is still returned, showing the scaled picture
        // without shades or icons.
        if (LockSurface(&surface) && surface.bits != nullptr) {
            // The surface's pitch is in bytes while ComposeOverview counts 32-bit words, hence the
            // division by 4.
            ComposeOverview(plan, static_cast<uint32_t*>(surface.bits), surface.pitch / 4, IconPixels);
            UnlockSurface(&surface);
        }
    } else {
        port = nullptr;
    }
    DisposePort(overview);
    return port;
}

// A line "120,45" gives x = 120 and y = 45; the zeroed pair stands for a map without a line.
void MapScreenInsetPoint(int map, int* x, int* y) {
    int32_t v[2] = {0, 0};
    const auto& lines = gStratMapLayout.overviewCoords;
    if (map >= 0 && map < static_cast<int>(lines.size())) ScanCommaInts(lines[static_cast<size_t>(map)].c_str(), 2, v);
    *x = v[0];
    *y = v[1];
}

MapScreen::MapScreen() : QVScreen(0) {
    FreeGadgets();
    gMapScreen = this;
    // The defaults are copied into the object so that LoadLayout works on this screen's own
    // entries and the constant table stays as it is.
    std::copy(std::begin(kMapBuiltIn), std::end(kMapBuiltIn), entries_);
    layout_.count = kMapLayoutCount;
    layout_.entries = entries_;
    LoadLayout("Map", &layout_, nullptr);
}

MapScreen::~MapScreen() {
    Leave();
    // Cleared only if it still points here, as a later constructed screen may have taken the
    // pointer over.
    if (gMapScreen == this) gMapScreen = nullptr;
}

Gadget* MapScreen::Get(int id) const { return GetGadget(gadgets, id); }

void MapScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    map_ = -1;
    name_[0] = '\0';
    UiFrontEnd().createChatButton(20, 740);
    // The design rectangle is centred by the background's size: the picture first.
    background_ = LoadPicture(kMapScreenPicture);
    if (background_ != nullptr) SetScreenBackground(background_, PictureOf(background_)->bounds);
    Rect design{};
    GetScreenDesignRect(&design);
    if (background_ != nullptr) SetScreenBackground(background_, design);
    // Gadgets left from PrepareFor are dropped here, so the set is built afresh against the
    // current screen port.
    FreeGadgets();
    gadgets = NewGadgetSet(GetScreenPort(), kMapLayoutCount);
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&MapGadgetReleased);
    for (int i = 0; i < kMapLayoutCount; ++i) {
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    SetRenderContext(GetScreenPort());
    // The history's newest entry may already be this screen's own mode; the mode it was entered
    // from is then one step further back.
    const int mode = GetScreenModeHistory(0) == kMapScreenMode ? GetScreenModeHistory(1) : GetScreenModeHistory(0);
    PreparePicture(mode);
    SetGadgetEnabled(Get(kMapInsetButton), GetScreenMode() == kMapScreenMode);
    inset_ = false;
}

// Gadgets that already exist are reused. entered_ is not set here, so after this call alone
// OnCommand ignores presses and Leave does nothing.
void MapScreen::PrepareFor(int mode) {
    // Made ready for the debriefing: its picture builder and map, nothing shown.
    if (gadgets == nullptr) {
        gadgets = NewGadgetSet(GetScreenPort(), kMapLayoutCount);
        GadgetParams params;
        params.set = gadgets;
        params.data2 = reinterpret_cast<void*>(&MapGadgetReleased);
        for (int i = 0; i < kMapLayoutCount; ++i) {
            params.SetEntryIndex(i);
            CreateGadgetFromLayout(&params, &layout_, i, true);
        }
    }
    PreparePicture(mode);
    SetGadgetEnabled(Get(kMapInsetButton), false);
    inset_ = false;
}

// Rebuilds everything that depends on the map. Only the source belonging to `mode` is filled in;
// the others keep their -1 and so lead to no map.
void MapScreen::PreparePicture(int mode) {
    MapScreenSources sources;
    sources.mapCount = gMaps.count;
    if (mode == kScreenModeGameSetup && gMapHooks.setupSelectedMap) sources.setupSelectedMap = gMapHooks.setupSelectedMap();
    if (mode == kScreenModeStrategic && gMapHooks.strategicSelectedMap)
        sources.strategicSelectedMap = gMapHooks.strategicSelectedMap();
    if (mode == 11 || mode == 12 || mode == 18) {
        if (const GameState* gs = GameStateHolder::Current()) {
            sources.singleBattle = gs->campaign.params.gameKind == 1;
            if (sources.singleBattle) {
                sources.firstCampaignMap = GameState::NextCampaignMap(0);
            } else if (const StrategicMap* strategic = GetStrategicMap()) {
                // A display never changes the turn: the pending battle is looked at, not taken.
                int map = 255, own = -1, other = -1;
                // The map number is taken over only when the peek succeeds; ChooseMapScreenMap
                // then rejects one outside the campaign's maps.
                if (strategic->PeekPendingBattle(&map, &own, &other, 0)) sources.pendingBattleMap = map;
            }
        }
    }
    map_ = ChooseMapScreenMap(mode, sources);
    // The old picture and name go before the early return below, so a mode without a map shows an
    // empty frame and not the last map.
    DisposePortIfAny(picture_);
    picture_ = nullptr;
    pictureRect_ = Rect{};
    name_[0] = '\0';
    SetGadgetLabel(Get(kMapName), name_);
    Gadget* frame = Get(kMapFrame);
    if (map_ < 0 || frame == nullptr) return;
    // Only the set-up mode reads the map's own files; the other modes take the description from
    // the current game state.
    picture_ = MakeOverviewPicture(frame->rect, map_, false, true, mode == kScreenModeGameSetup);
    if (picture_ != nullptr) {
        const int w = RectWidth(picture_->portRect), h = RectHeight(picture_->portRect);
        // Centres the picture in the frame. In the built-in frame, 944 wide starting at x = 42, a
        // 594-wide picture starts at 42 + 175 = 217.
        const int left = frame->rect.left + (RectWidth(frame->rect) - w) / 2;
        const int top = frame->rect.top + (RectHeight(frame->rect) - h) / 2;
        pictureRect_ = Rect{left, top, left + w, top + h};
    }
    Rect inset{};
    GetGadgetFrameRect(kMapInsetSet, &inset, 0);
    if (const Gadget* button = Get(kMapInsetButton)) {
        const int w = RectWidth(inset), h = RectHeight(inset);
        const int left = (button->rect.left + button->rect.right) / 2 - w / 2;
        // The inset is centred over its button and ends 2 pixels above it: a button top of 694
        // puts the inset's bottom at 692.
        insetRect_ = Rect{left, button->rect.top - 2 - h, left + w, button->rect.top - 2};
    }
    // Longer names are cut to 63 characters plus the terminator.
    std::snprintf(name_, sizeof name_, "%s", GetStrategicScreenText(map_));
    SetGadgetLabel(Get(kMapName), name_);
}

void MapScreen::Leave() {
    // The destructor calls Leave as well, so a second call has to do nothing.
    if (!entered_) return;
    entered_ = false;
    LeaveScreenBackground(this, &background_);
    FreeGadgets();
    DisposePortIfAny(picture_);
    picture_ = nullptr;
    ClearCursorOffset();
    UiFrontEnd().freeChatButton();
    ReleasePointerCapture();
}

// The order sets the layers: picture, then gadgets, then the inset over both, with its marker
// last.
void MapScreen::Draw() {
    if (picture_ != nullptr) CopyPortBits(picture_, GetScreenPort(), picture_->portRect, pictureRect_);
    if (gadgets != nullptr) DrawGadgetSet(gadgets);
    if (!inset_ || map_ < 0) return;
    DrawGadgetImage(GetScreenPort(), kMapInsetSet, insetRect_.left, insetRect_.top, 0, true);
    Rect marker{};
    GetGadgetFrameRect(kMapInsetMarkerSet, &marker, 0);
    int x = 0, y = 0;
    MapScreenInsetPoint(map_, &x, &y);
    // Half the marker's size is taken off so that its centre, not its corner, lies on the map's
    // point. With the inset at 700, x = 40 and a marker 10 wide, it is drawn from 735.
    DrawGadgetImage(GetScreenPort(), kMapInsetMarkerSet, insetRect_.left + x - RectWidth(marker) / 2,
                    insetRect_.top + y - RectHeight(marker) / 2, 0, true);
}

void MapScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_) return;
    if (id == kMapInsetButton) {
        inset_ = !inset_;
    } else if (id == kMapBack) {
        // The inset is closed before leaving, so it does not stay open on this object.
        inset_ = false;
        ReturnToPreviousScreen();
    }
}

void MapScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr || gadgets == nullptr) return;
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    // Only the two buttons lead to a command; hits on the name or the frame are dropped.
    if (id == kMapInsetButton || id == kMapBack) OnCommand(id, event->modifiers);
}

void MapScreen::OnMouseUp(InputEvent* event) {
    // kMouseRelease is passed in place of the event's modifiers, which tells the gadget set that
    // this is a release and not a press.
    if (event != nullptr && gadgets != nullptr) GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
}

void MapScreen::Idle() {
    // Hover feedback stops while the local player waits to begin or the chat window is open; the
    // chat button goes on blinking either way.
    if (!IsLocalWaitingToBegin() && !UiFrontEnd().isChatWindowOpen()) UpdateGadgetHover(gadgets);
    UiFrontEnd().blinkChatButton();
}
