#include "strategic/screens/StrategicScreen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "battle/view/BattleViewSteps.h"
#include "battle/view/EffectManager.h"
#include "battle/view/EffectsArchive.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "state/StratMapSections.h"
#include "strategic/ScreensNet.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/MapScreen.h"
#include "strategic/screens/SaveGameAs.h"
#include "strategic/screens/StrategicPanels.h"
#include "strategic/screens/StrategicReplay.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "rules/RulesArithmetic.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/GrabScrollHook.h"
#include "ui/LineDrawing.h"
#include "ui/MessageBoxes.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"

namespace {
constexpr int kBackgroundPicture = 23;
constexpr int kLogRows = 945;
constexpr unsigned kLogLimit = 64;
constexpr int kMenuFrame = 908;
constexpr int kMenuRowSet = 947;
constexpr int kBGMenuText = 2200;
constexpr int kMapMenuText = 2220;
constexpr int kTextWaiting = 19456;
constexpr int kCaptionQuestion = 30014;
constexpr int kErrorPopupWidth = 128;
constexpr int kModeGameSetup = 8;
constexpr int kModeLobby = 6;
constexpr int kModeBattleGroups = 18;
constexpr int kModeDebrief = 11;
constexpr int kModeSoldiers = 15;
constexpr int kModeMapScreen = 22;
constexpr int kTextTurnLabel = 80;   // the turn button in the order phase
constexpr int kTextNextLabel = 79;   // and in the events and battles
constexpr int kTextStateTitle = 8;   // 8 + turn state: the title without a hovered map
constexpr int kGaugeTextColour = static_cast<int>(0xFFBFD5BD);
// The log's scroll bar: arrows 20 and 21, thumb 18, vertical.
constexpr int kStratLogUpSet = 20;
constexpr int kStratLogThumbSet = 18;
constexpr int kStratLogDownSet = 21;
// A left press on the map held still this long becomes grab scrolling.
constexpr uint32_t kGrabHoldMs = 750;
// The roster cell: the team picture, the experience picture, the name and the members.
constexpr int kTeamPictureSet = 110;
constexpr int kRosterCellSet = 251;
constexpr int kMemberWidthSet = 901;
constexpr int kRosterNameWidth = 78;
constexpr int kRosterNameStyle = 7;
constexpr int kTitleHoverStep = 10;
constexpr int kTitleTextStyle = 0;
constexpr int kTitleStateStyle = 10;
constexpr int kResultMarkerSet = 246;
// The overview's picture and the marker of the view on it.
constexpr int kOverviewPictureSet = 221;
constexpr int kOverviewMarkerSet = 222;

StrategicScreen* gStrategic = nullptr;
// The step of PassStepToStrategicScreen until the next entry.
CampaignStep gPassedStep;
bool gStepPassed = false;

void StratGadgetReleased(Gadget* g, int released) {
    if (released && g != nullptr && gStrategic != nullptr && gStrategic->IsEntered())
        gStrategic->OnCommand(g->id, GetGadgetModifiers(g));
}

bool StratRectHolds(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A group's static icon (its own picture or a garrison's, sets 833..898); a
// movable group's icon is a drag item of the same pictures.
bool IsBGIconPicture(const MapViewItem& icon) { return icon.imageSet >= 833 && icon.imageSet <= 898; }

void StratViewOrigin(int32_t* x, int32_t* y) { GetMapViewOrigin(x, y); }

// A BG's name: its bgroups.txt row's (static groups show none).
std::string StratBGName(const BGROUP_data_class& g) {
    if (g.IsStatic()) return {};
    const BGTableEntry* e = gBGTable.Entry(g.tableIndex);
    return e != nullptr ? std::string(e->name, strnlen(e->name, sizeof e->name)) : std::string();
}

// StratMap.txt's side-layout flag (the scenario editor's Allied layout line).
bool StratSideLayoutFlag() {
    const std::string& line = gStratMapLayout.editorAlliedLayout;
    return !line.empty() && std::atoi(line.c_str()) != 0;
}

// The overview's marker dragged: the view follows, keeping its size.
void StratOverviewDragged(void* user) {
    auto* view = static_cast<StrategicMapView*>(user);
    const Gadget* o = gStrategic != nullptr ? gStrategic->Get(kStratOverview) : nullptr;
    if (view != nullptr && o != nullptr && o->padParts != nullptr) view->MoveOrigin(o->padParts->x, o->padParts->y);
}

// A chosen log line's BG: selected, with the view centred on its map.
void StratSelectUnit(int unit) {
    if (gStrategic == nullptr || !gStrategic->IsEntered()) return;
    gStrategic->SelectBG(unit, true);
    gStrategic->View().CentreOnBG(GetStrategicMap(), unit);
}

// The withdrawal lines that came while the screen was not shown (the
// retreats a battle's conclusion forced): they go to the log at the next
// entry, after the log was emptied for a new turn.
struct AwayLine {
    int side, bg;
    std::string name, text;
};
std::vector<AwayLine> gAwayLines;

// A withdrawal line in the screen's log: the BG's name, then the text.
void StratWithdrawalLine(int side, int bg, int stringId) {
    if (gStrategic == nullptr) return;
    std::string name;
    if (const GameState* gs = GameStateHolder::Current())
        if (const BGROUP_data_class* g = gs->campaign.battleGroups.At(bg)) name = StratBGName(*g);
    if (!gStrategic->IsEntered()) {
        gAwayLines.push_back({side, bg, name, GetStringRef(stringId)});
        return;
    }
    if (gStrategic->Log() != nullptr) gStrategic->Log()->AddMessage(side, bg, name.c_str(), GetStringRef(stringId));
}
}  // namespace

// The model's observer while the screen is shown: the turn's events queue
// for the replay; the withdrawal lines go to the log (while the screen is
// not shown, through the sink the screen installs for as long as it exists).
class StrategicScreenObserver : public StrategicEventList {
public:
    explicit StrategicScreenObserver(StrategicScreen* screen, StrategicReplayHost* host)
        : StrategicEventList(host), screen_(screen) {}
    void WithdrawalLine(int side, int bg, int stringId) override {
        if (screen_ == gStrategic) StratWithdrawalLine(side, bg, stringId);
    }

private:
    StrategicScreen* screen_;
};

// What the replay asks of the screen.
class StrategicScreenReplayHost : public StrategicReplayHost {
public:
    explicit StrategicScreenReplayHost(StrategicScreen* screen) : s_(screen) {}
    void CentreOnMap(int map) override { s_->View().CentreOnMap(map); }
    void CentreOnBG(int bg) override { s_->View().CentreOnBG(GetStrategicMap(), bg); }
    void CentreOnPoint(int32_t x, int32_t y) override {
        s_->View().MoveOrigin(x - kStrategicViewWidth / 2, y - kStrategicViewHeight / 2);
    }
    void Announce(int side, int bg, const char* name, int textId) override {
        if (s_->Log() != nullptr) s_->Log()->AddMessage(side, bg, name, GetStringRef(textId));
    }
    void MoveBGIcon(int bg, int32_t x, int32_t y) override {
        const int icon = s_->IconOfBG(bg);
        if (icon < 0) return;
        const Rect r = s_->View().icons[static_cast<size_t>(icon)].rect;
        const int dx = x - (r.left + r.right) / 2, dy = y - (r.top + r.bottom) / 2;
        // The icon takes its firepower badge and support markers with it
        // (the result marker stays on the map).
        for (MapViewItem& i : s_->View().icons)
            if ((i.value == bg && i.imageSet != kResultMarkerSet) || (&i - s_->View().icons.data() == icon))
                i.rect = MovedRect(i.rect, dx, dy);
    }
    void PlayEffect(int32_t x, int32_t y) override {
        effects.push_back({x, y});
        s_->PlayStrikeEffect(x, y);
    }
    void PlaySound(int id) override { PlaySoundEffect(id); }
    bool IconPlace(int side, int map, int slot, int32_t* x, int32_t* y) const override {
        if (map < 0 || map >= kStrategicTileEntries) return false;
        const Rect r = StrategicIconRect(s_->Layout(), side == 1 ? kOffsetBGSide1 : kOffsetBGSide0, map, slot);
        *x = (r.left + r.right) / 2;
        *y = (r.top + r.bottom) / 2;
        return true;
    }
    bool ArrowCentre(int map, int toMap, int32_t* x, int32_t* y) const override {
        if (map < 0 || toMap < 0 || map >= kMaxMaps || toMap >= kMaxMaps) return false;
        const int c = gMaps.connectionOf[map][toMap];
        if (c < 0 || c >= static_cast<int>(s_->View().arrows.size())) return false;
        const Rect& r = s_->View().arrows[static_cast<size_t>(c)].rect;
        *x = (r.left + r.right) / 2;
        *y = (r.top + r.bottom) / 2;
        return true;
    }
    bool TileRect(int map, Rect* r) const override {
        if (map < 0 || map >= static_cast<int>(s_->View().tiles.size())) return false;
        *r = s_->View().tiles[static_cast<size_t>(map)].rect;
        return true;
    }
    bool IconRect(int bg, Rect* r) const override {
        const int icon = s_->IconOfBG(bg);
        if (icon < 0) return false;
        *r = s_->View().icons[static_cast<size_t>(icon)].rect;
        return true;
    }
    const char* MapName(int map) const override { return GetStrategicScreenText(map); }
    const char* BGName(int bg) const override {
        static std::string name;
        name.clear();
        if (const GameState* gs = GameStateHolder::Current())
            if (const BGROUP_data_class* g = gs->campaign.battleGroups.At(bg)) name = StratBGName(*g);
        return name.c_str();
    }
    int SideOfBG(int bg) const override {
        const GameState* gs = GameStateHolder::Current();
        const BGROUP_data_class* g = gs != nullptr ? gs->campaign.battleGroups.At(bg) : nullptr;
        return g != nullptr ? g->side : -1;
    }
    void ReplayDone() override {
        s_->RefreshStrategicTurnView(false);
        s_->RebuildStrategicIcons();
    }
    // The effects' points (map-picture pixels), for the effects' drawing.
    std::vector<std::array<int32_t, 2>> effects;

private:
    StrategicScreen* s_;
};

StrategicScreen* GetStrategicScreen() { return gStrategic; }

void PassStepToStrategicScreen(const CampaignStep& step) {
    gStepPassed = step.nextMode == kScreenModeStrategic;
    if (gStepPassed) gPassedStep = step;
}

std::string StrategicOverviewTitle(int) {
    const GameState* gs = GameStateHolder::Current();
    const StrategicMap* map = GetStrategicMap();
    const int m = map != nullptr ? map->CurrentBattleMap() : 255;
    // Outside a campaign battle (a single battle) the battle map's file name.
    if (gs == nullptr || m == 255) return BattleMapFileName(gs);
    return GetStrategicScreenText(m);
}

void RegisterStrategicScreen() {
    RegisterScreenMaker(kScreenModeStrategic, [] { return static_cast<QVScreen*>(new StrategicScreen()); });
    struct ViewHooks hooks;
    hooks.strategicViewOrigin = StratViewOrigin;
    hooks.strategicSelectUnit = StratSelectUnit;
    InstallViewHooks(hooks);
    InstallOverviewTitleHook(StrategicOverviewTitle);
    // The map screen entered from the mini-map shows the selected map.
    MapScreenHooks mapHooks = GetMapScreenHooks();
    mapHooks.strategicSelectedMap = [] { return gStrategic != nullptr ? gStrategic->SelectedMap() : -1; };
    InstallMapScreenHooks(mapHooks);
}

// --- construction -----------------------------------------------------------------------

StrategicScreen::StrategicScreen() : QVScreen(0), texts_(kStrategicScreenTexts) {
    FreeGadgets();
    BuildStrategicLayout(gStratMapLayout, gMaps, gCampaignRules, LoadedBankFrameSize, &layout_);
    ScreenLayout l = layout_.BuiltInLayout();
    LoadLayout("Strategic", &l, &texts_);
    std::fill(std::begin(arrivals_), std::end(arrivals_), -1);
    gStrategic = this;
    SetWithdrawalLogSink(&StratWithdrawalLine);
    button_.SetAfterEndTurn([this](const CampaignStep& step) { AfterEndTurn(step); });
    SetCurrentTurnButton(&button_);
}

StrategicScreen::~StrategicScreen() {
    Leave();
    log_.reset();
    if (gStrategic == this) {
        gStrategic = nullptr;
        SetWithdrawalLogSink(nullptr);
    }
    if (CurrentTurnButton() == &button_) SetCurrentTurnButton(nullptr);
    if (ActiveStrategicView() == &view_) SetActiveStrategicView(nullptr);
}

int StrategicScreen::LocalSide() const {
    const StrategicMap* map = GetStrategicMap();
    return map != nullptr ? map->LocalSide() & 1 : 0;
}

std::string StrategicScreen::TextAt(int i) const {
    const char* t = texts_.At(static_cast<uint16_t>(i));
    return t != nullptr ? t : "";
}

Gadget* StrategicScreen::Get(int id) const { return GetGadget(gadgets, id); }

int StrategicScreen::MenuRowHeight() const {
    const Gadget* menu = bgMenuOpen_ ? bgMenu_ : mapMenu_;
    return menu != nullptr ? ListRowHeight(static_cast<const ListData*>(menu->typeData)) : 0;
}

Gadget* StrategicScreen::NewMenu(int rows, int firstString, std::string* texts) {
    Rect place{};
    GetGadgetFrameRect(kMenuFrame, &place, 0);
    // The list draws no picture of its own: DrawMenu puts frame 908 under it.
    Gadget* menu = NewGadget(kGadgetPopupList, place, -1, nullptr);
    InitListGadget(menu, kMenuRowSet, rows, 0, 0, 0, nullptr, -1, nullptr);
    auto* list = static_cast<ListData*>(menu->typeData);
    if (list == nullptr) return menu;
    // A marked row shows its text after "* " (the list's "plain|marked" form).
    for (int r = 0; r < rows && r < kListMaxRows; ++r) {
        const std::string text = HasStringRef(firstString + r) ? GetStringRef(firstString + r) : "";
        texts[r] = text + "|* " + text;
        list->rowTexts[r] = texts[r].c_str();
    }
    list->selected = -1;
    return menu;
}

void StrategicScreen::FreeMenus() {
    for (Gadget** menu : {&bgMenu_, &mapMenu_})
        if (*menu != nullptr) {
            DeleteGadget(*menu);
            *menu = nullptr;
        }
    bgMenuOpen_ = mapMenuOpen_ = false;
}

// The open menu's rows as the model gives them, and its place: the anchor is
// its top-left corner, kept inside the design rectangle as the list shows it.
void StrategicScreen::PlaceMenu(Gadget* menu, int rows, int x, int y) {
    auto* list = static_cast<ListData*>(menu->typeData);
    if (list == nullptr) return;
    for (int r = 0; r < rows; ++r) {
        SetListRowEnabled(menu, r, menuRows_[r].enabled);
        SetTextListRowFlag(menu, r, menuRows_[r].marked);
    }
    list->selected = -1;
    list->shownRow = -1;
    const int w = RectWidth(list->frame), h = RectHeight(list->frame);
    Rect bounds{};
    GetScreenDesignRect(&bounds);
    Rect r{x, y, x + w, y + h};
    if (r.right > bounds.right) OffsetRect(&r, bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom) OffsetRect(&r, 0, bounds.bottom - r.bottom);
    if (r.left < bounds.left) OffsetRect(&r, bounds.left - r.left, 0);
    if (r.top < bounds.top) OffsetRect(&r, 0, bounds.top - r.top);
    menuRect_ = r;
}

StrategicViewTurn StrategicScreen::ViewTurn() {
    StrategicViewTurn t;
    t.turnState = button_.State();
    t.currentShown = ViewingCurrentTurn();
    t.localSide = LocalSide();
    if (!t.currentShown) {
        std::fill(std::begin(arrivals_), std::end(arrivals_), -1);
        if (StrategicMap* map = GetStrategicMap()) map->PreviewArrivals(shownDay_, shownTurn_, arrivals_);
        t.arrivals = arrivals_;
    }
    return t;
}

void StrategicScreen::BuildMainGadgets() {
    FreeGadgets();
    // The support drag items (15 to 20) are the kit's drag items; the
    // drawers are made by BuildDrawers.
    std::copy(std::begin(layout_.builtIn), std::end(layout_.builtIn), entries_);
    ScreenLayout l{kStrategicBuiltInEntries, entries_};
    gadgets = NewGadgetSet(GetScreenPort(), kStrategicBuiltInEntries);
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&StratGadgetReleased);
    for (int i = 0; i < kStrategicBuiltInEntries; ++i) {
        if (i == kStratOverview) {
            // The overview: a drag source whose marker (set 222) is the view.
            GadgetSet::Put(NewDragSourceGadget(&l, nullptr, i, kOverviewMarkerSet), gadgets, i);
            continue;
        }
        if (i == kStratLogScroll) {
            // The log's scroll bar in place of the picture.
            Gadget* bar = NewScrollBarGadget(&l, nullptr, i, kStratLogUpSet, kStratLogThumbSet, kStratLogDownSet, true);
            GadgetSet::Put(bar, gadgets, i);
            continue;
        }
        if (i >= kStratTopLeftDrawer && i <= kStratBottomDrawer) {
            GadgetSet::Put(NewDrawerGadget(&l, nullptr, i, nullptr), gadgets, i);
            continue;
        }
        if (i >= kSupportDragItemFirst && i < kSupportDragItemFirst + kSupportDragTypes) {
            // The support drag items: dropped through OnSupportDragRelease.
            Gadget* item = NewDragItemGadget(&l, nullptr, i);
            GadgetSet::Put(item, gadgets, i);
            InitDragItem(item, &StrategicScreen::OnSupportDragRelease, this, false);
            continue;
        }
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &l, i, true);
    }
    logCount_ = -1;
    for (int id = kStratTitle; id <= 7; ++id) MoveGadget(Get(id), 262, 7);
    // The drag items, the scroll bar, the status picture and the gauges stay
    // hidden until a panel shows them. The drawers' gadgets take no part in
    // the set's drawing and hit tests: the screen draws their pictures under
    // the other gadgets, and their buttons open and close them.
    for (int id : {14, 15, 16, 17, 18, 19, 20, 44, 53, 54, 55}) HideGadget(Get(id), true);
    for (int id = kStratFirstGauge; id <= 52; ++id) HideGadget(Get(id), true);
    SetGadgetEnabled(Get(kStratWeatherPicture), false);
    SetRenderContext(GetScreenPort());
    BuildDrawers();
}

namespace {
// What each drawer carries (ids first..last), its button, its picture and
// its slide direction: the top drawers close upward (kind 0: the carried
// gadgets keep their distance from the bottom edge), the bottom one
// downward (kind 1: from the top edge).
struct StratDrawer {
    int drawer, first, last, button, picture, kind;
};
constexpr StratDrawer kStratDrawers[3] = {
    {kStratTopLeftDrawer, kStratWeatherPicture, kStratTopLeftButton, kStratTopLeftButton, 252, 0},
    {kStratTopRightDrawer, kStratOverview, kStratTopRightButton, kStratTopRightButton, 253, 0},
    {kStratBottomDrawer, kStratBottomButton, kStratLogScroll, kStratBottomButton, 254, 1},
};
// The drawers' slide time, kept with each drawer; the drawer's own slide
// takes at most 100 ms whatever it holds.
constexpr int kStratDrawerSlideMs = 1000;
}  // namespace

// Each drawer is open over its picture's rectangle: frame 252 or 253 at the
// gadget's top-left; frame 254 at the gadget's left with its bottom on the
// gadget's bottom. Closed, it is the strip as high as its button along the
// edge it closes toward, and the button rides along its leading edge into
// that strip, so it stays there to open the drawer again.
void StrategicScreen::BuildDrawers() {
    for (int i = 0; i < 3; ++i) {
        const StratDrawer& d = kStratDrawers[i];
        Gadget* g = Get(d.drawer);
        auto* data = g != nullptr ? static_cast<DrawerData*>(g->typeData) : nullptr;
        if (data == nullptr) continue;
        Rect open = g->rect;
        const Rect frame = GetGadgetFrameRect(d.picture, nullptr, 0);
        if (RectWidth(frame) > 0 && RectHeight(frame) > 0) {
            open.right = open.left + RectWidth(frame);
            if (d.kind == 0) open.bottom = open.top + RectHeight(frame);
            else open.top = open.bottom - RectHeight(frame);
        }
        g->rect = g->originalRect = data->open = open;
        const Gadget* button = Get(d.button);
        const int strip = button != nullptr ? RectHeight(button->rect) : 0;
        const Rect closed = d.kind == 0 ? Rect{open.left, open.top, open.right, open.top + strip}
                                        : Rect{open.left, open.bottom - strip, open.right, open.bottom};
        GadgetSet* carried = NewGadgetSet(GetScreenPort(), kStrategicBuiltInEntries);
        for (int id = d.first; id <= d.last; ++id) GadgetSet::Put(Get(id), carried, id);
        InitDrawer(g, d.kind, drawerOpenAtLeave_[i] ? 2 : 0, closed, carried, kStratDrawerSlideMs);
        FollowDrawer(d.drawer);
    }
}

// --- enter and leave --------------------------------------------------------------------

void StrategicScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    if (UiFrontEnd().createChatButton) UiFrontEnd().createChatButton(20, 740);
    if (background_ != nullptr) ReleaseResource(static_cast<ResourceHandle>(background_));
    background_ = LoadPicture(kBackgroundPicture);
    // The design rectangle is the 1024 x 768 frame centred on the screen,
    // with picture 23 drawn in it.
    SetScreenBackground(static_cast<ResourceHandle>(background_), Rect{0, 0, kDesignWidth, kDesignHeight});
    Rect design{};
    GetScreenDesignRect(&design);
    SetScreenBackground(static_cast<ResourceHandle>(background_), design);
    BuildMainGadgets();
    FreeMenus();
    bgMenu_ = NewMenu(kBGMenuRows, kBGMenuText, bgMenuTexts_);
    mapMenu_ = NewMenu(kMapMenuRows, kMapMenuText, mapMenuTexts_);
    supportDrag_ = dragBG_ = -1;
    supportTargets_.clear();
    animationClock_ = 0;
    if (!effects_) {
        effects_ = std::make_unique<EffectManager>(SharedEffectsArchive());
        effects_->PreloadSequences();
    }
    impacts_ = ImpactVariantCounters{};
    if (miniMapPort_ == nullptr) {
        const LayoutEntry& m = layout_.builtIn[kStratMiniMap];
        miniMapPort_ = NewPortOfDepth(Rect{0, 0, std::max(1, m.width), std::max(1, m.height)}, 32);
    }
    miniMap_ = -1;
    miniMapLoaded_ = false;

    StrategicMap* map = GetStrategicMap();
    orders_ = std::make_unique<StrategicOrders>(map, &view_, LocalSide());
    orders_->showError = [](int id) { OpenTextPopup(GetStringRef(id), kErrorPopupWidth); };
    orders_->confirm = [](int textId) {
        return MessageBox10030(GetStringRef(kCaptionQuestion), GetStringRef(textId)) == kIdOk;
    };
    if (!log_) {
        const Rect row = GetGadgetFrameRect(kLogRows, nullptr, 0);
        const LayoutEntry& d = layout_.builtIn[kStratBottomDrawer];
        const int width = RectWidth(row) > 0 ? RectWidth(row) : d.width - 16;
        log_ = std::make_unique<MessageLog>(design.left + d.x + (d.width - width) / 2, design.top + d.y + 8, width,
                                            d.height - 16, kLogRows, kLogLimit);
    }
    if (!replayHost_) replayHost_ = std::make_unique<StrategicScreenReplayHost>(this);
    if (!observer_) observer_ = std::make_unique<StrategicScreenObserver>(this, replayHost_.get());
    if (map != nullptr) map->SetObserver(observer_.get());

    UiGameSetupValues setup;
    button_.Prepare(UiFrontEnd().readGameSetup != nullptr && UiFrontEnd().readGameSetup(&setup) ? setup.fullPath
                                                                                               : button_.Turn().GameFile());

    UpdateTurnTexts(true);
    const int previous = GetScreenModeHistory(1);
    // A game started or loaded: the lines of another game's battles go.
    if (previous == 6 || previous == 8) gAwayLines.clear();
    // The debriefing's Continue: its new turn's log first.
    if (gStepPassed && (previous == kModeDebrief || previous == 12)) ApplyStep(gPassedStep);
    gStepPassed = false;
    // A game started or loaded, or back from a battle's end: no handshake
    // goes on (the button's entry clears it). A visit to the soldier or map
    // screen keeps a wait for the peer (the switch took its banner down:
    // shown again).
    const CampaignStep step = button_.Enter(previous);
    ApplyStep(step);
    if (button_.waitingForPeer && !button_.peerReady) ShowStatusBanner(GetStringRef(kTextWaiting));
    // The map view.
    UpdateTurnTexts(true);
    view_.Build(layout_, map, ViewTurn(), design.left, design.top);
    SetActiveStrategicView(&view_);
    SetUpOverview();
    RefreshStrategicTurnView(true);
    if (UiFrontEnd().setChatWindowRect) {
        const Rect chat{50, 538, 990, 598};
        UiFrontEnd().setChatWindowRect(&chat);
    }
    LayoutEdgeScroll();
    if (ScreensNet().IsHost()) {
        hostButtonEnable = ScreensNet().HostTurnButtonEnabled();
        SetGadgetEnabled(Get(kStratTurnButton), hostButtonEnable);
    }
    UpdateInfoPanel(false);
    // The peer's readiness came while this player was away: the wait ends now.
    if (button_.waitingForPeer && button_.peerReady) PeerReadyArrived();
}

// The end of the turn button's wait for the peer: the order phase ends, or
// the due battle's screen follows.
void StrategicScreen::PeerReadyArrived() {
    if (button_.State() == kTurnOrders) {
        EndTurn();
        return;
    }
    button_.ClearFlags();
    HideStatusBanner();
    if (button_.State() == kTurnBattles) SetScreenMode(kModeBattleGroups);
}

// The overview's range is the view's travel over the map picture; its marker
// is scaled to the view's share of the picture.
void StrategicScreen::SetUpOverview() {
    Gadget* o = Get(kStratOverview);
    if (o == nullptr || o->padParts == nullptr) return;
    const int pw = std::max(1, view_.PictureWidth()), ph = std::max(1, view_.PictureHeight());
    const Rect picture = GetGadgetFrameRect(kOverviewPictureSet, nullptr, 0);
    const Rect marker = GetGadgetFrameRect(kOverviewMarkerSet, nullptr, 0);
    const float sx = RectWidth(marker) > 0 ? static_cast<float>(RectWidth(picture)) / static_cast<float>(pw) *
                                                 kStrategicViewWidth / static_cast<float>(RectWidth(marker))
                                           : 1.0f;
    const float sy = RectHeight(marker) > 0 ? static_cast<float>(RectHeight(picture)) / static_cast<float>(ph) *
                                                  kStrategicViewHeight / static_cast<float>(RectHeight(marker))
                                            : 1.0f;
    int32_t x = 0, y = 0;
    view_.GetViewOrigin(&x, &y);
    InitDragSource(o, 0, std::max(0, pw - kStrategicViewWidth), 0, std::max(0, ph - kStrategicViewHeight), x, y,
                   StratOverviewDragged, &view_, 0, sx, sy);
}

// Each frame the marker stands at the view's origin (unless it is being dragged).
void StrategicScreen::LayOutOverview() {
    Gadget* o = Get(kStratOverview);
    if (o == nullptr || o->padParts == nullptr || (o->state & kGadgetCaptured) != 0) return;
    int32_t x = 0, y = 0;
    view_.GetViewOrigin(&x, &y);
    o->padParts->x = x;
    o->padParts->y = y;
    LayoutDragSource(o);
}

void StrategicScreen::Leave() {
    if (!entered_) return;
    entered_ = false;
    button_.Leave();
    SetScreenBackground(nullptr, Rect{});
    if (background_ != nullptr) ReleaseResource(static_cast<ResourceHandle>(background_));
    background_ = nullptr;
    for (int i = 0; i < 3; ++i) drawerOpenAtLeave_[i] = DrawerOpen(kStratTopLeftDrawer + i);
    if (supportDrag_ != -1) EndSupportDrag();
    FreeGadgets();
    view_.Free();
    if (ActiveStrategicView() == &view_) SetActiveStrategicView(nullptr);
    ClearCursorOffset();
    if (UiFrontEnd().freeChatButton) UiFrontEnd().freeChatButton();
    if (StrategicMap* map = GetStrategicMap())
        if (map->Observer() == observer_.get()) map->SetObserver(nullptr);
    observer_.reset();
    replayHost_.reset();
    orders_.reset();
    effects_.reset();
    DisposePortIfAny(miniMapPort_);
    miniMapPort_ = nullptr;
    miniMap_ = -1;
    miniMapLoaded_ = false;
    if (GetPointerMode() == kPointerGrabScroll) EndGrabScroll();
    FreeMenus();
    dragBG_ = -1;
    ReleasePointerCapture();
}

// --- the turn ---------------------------------------------------------------------------

void StrategicScreen::AddLogText(int stringId) {
    if (!log_) return;
    std::string text;
    if (stringId == 32413 || stringId == 32414 || stringId == 32415)
        text = FormatStringRef(stringId, {FormatStrategicTurnCaption(texts_, currentDay_, currentTurn_)});
    else
        text = GetStringRef(stringId);
    log_->AddMessage(-1, -1, text.c_str(), "");
}

void StrategicScreen::ApplyStep(const CampaignStep& step) {
    if (step.clearLog && log_) log_->Clear();
    if (log_)
        for (const AwayLine& line : gAwayLines) log_->AddMessage(line.side, line.bg, line.name.c_str(), line.text.c_str());
    gAwayLines.clear();
    UpdateTurnTexts(true);
    for (int id : step.logTexts) AddLogText(id);
    if (step.clearSelections) {
        selectedMap_ = selectedBG_ = -1;
    }
    scoreCode_ = step.scoreCode;
    if (step.nextMode != 0 && step.nextMode != kScreenModeStrategic) SetScreenMode(step.nextMode);
}

void StrategicScreen::OnTurnButton() {
    if (GetStrategicMap() == nullptr) return;
    const int state = button_.State();
    if (state != kTurnOrders) {
        shownDay_ = currentDay_;
        shownTurn_ = currentTurn_;
        if (state == kTurnEvents) FinishReplay();
    }
    const TurnButtonModel::PressResult r = button_.PressButton();
    if (r.press == TurnButtonModel::Press::kWaitForPeer) {
        ShowStatusBanner(GetStringRef(kTextWaiting));
        return;
    }
    // The end of the order phase has shown itself (AfterEndTurn).
    if (r.press != TurnButtonModel::Press::kStep || state == kTurnOrders) return;
    if (state == kTurnEvents) {
        ApplyStep(r.step);
        ClearSelection();
        UpdateInfoPanel(false);
        RefreshStrategicTurnView(true);
        RebuildStrategicIcons();
        return;
    }
    // A due battle's handshake is over: its banner goes.
    if (r.step.kind == CampaignStep::kBattleDue && ScreensNet().IsNetworkGame()) HideStatusBanner();
    const bool begun = r.step.kind == CampaignStep::kTurnBegun;
    ApplyStep(r.step);
    if (begun) {
        RefreshStrategicTurnView(false);
        RebuildStrategicIcons();
    }
}

void StrategicScreen::EndTurn() { button_.EndTurn(); }

void StrategicScreen::AfterEndTurn(const CampaignStep& step) {
    HideStatusBanner();
    ApplyStep(step);
    shownDay_ = currentDay_;
    shownTurn_ = currentTurn_;
    ClearSelection();
    UpdateInfoPanel(false);
    // The icons before the moves stay (none movable now) until the replay's
    // end rebuilds them: each move event carries its BG's icon from where it stood.
    RefreshStrategicTurnView(false);
    if (observer_) {
        // Nothing of the order phase can be taken back now: no drags, no markers to cancel.
        for (MapViewItem& icon : view_.icons) {
            icon.movable = false;
            icon.badge = -1;
            if (icon.imageSet < 833 || icon.imageSet > 898) icon.enabled = false;
        }
        view_.RefreshMoveArrows(nullptr, LocalSide());
        observer_->Start();
    } else {
        RebuildStrategicIcons();
    }
}

bool StrategicScreen::ReplayRunning() const { return observer_ && !observer_->Done(); }

void StrategicScreen::FinishReplay() {
    if (ReplayRunning()) observer_->Finish();
}

StrategicEventList* StrategicScreen::Replay() { return observer_.get(); }

int StrategicScreen::ChooseFocusMap() const {
    const StrategicMap* map = GetStrategicMap();
    if (map == nullptr) return -1;
    const int side = LocalSide();
    if (button_.State() == kTurnBattles) {
        int m = -1, a = -1, b = -1;
        if (map->PeekPendingBattle(&m, &a, &b, 0)) return m;
    }
    for (const auto& node : map->Nodes())
        if (node->bg[side * 2] != -1) return node->mapIndex;
    for (const auto& node : map->Nodes())
        if (node->home == side || node->home == side + 3) return node->mapIndex;
    return -1;
}

void StrategicScreen::RefreshStrategicTurnView(bool centre) {
    if (ViewingCurrentTurn()) {
        const bool orders = button_.State() == kTurnOrders;
        if (Gadget* g = Get(kStratTurnButton)) {
            static std::string label;
            label = TextAt(orders ? kTextTurnLabel : kTextNextLabel);
            SetGadgetLabel(g, label.c_str());
        }
        if (!orders) {
            selectedMap_ = selectedBG_ = -1;
        } else if (selectedBG_ == -1 && selectedMap_ == -1) {
            // Nothing selected in the order phase: the focus map is.
            selectedMap_ = ChooseFocusMap();
        }
        UpdateTurnTexts(true);
    } else {
        if (selectedMap_ == -1) selectedBG_ = -1;
        UpdateTurnTexts(false);
    }
    if (centre) {
        const int focus = ChooseFocusMap();
        if (focus >= 0) view_.CentreOnMap(focus);
    }
    UpdateGauges();
    UpdateWeatherNote();
    ShowTitle(-1);
}

void StrategicScreen::RebuildStrategicIcons() {
    view_.RebuildIcons(GetStrategicMap(), ViewTurn());
    for (MapViewItem& icon : view_.icons) icon.highlighted = false;
}

// --- texts and panels -------------------------------------------------------------------

void StrategicScreen::UpdateTurnTexts(bool copyCurrent) {
    const StrategicCalendar c = CurrentStrategicCalendar();
    auto label = [&](int id, const std::string& text) {
        if (Gadget* g = Get(id)) {
            static std::string held[kStrategicBuiltInEntries];
            held[id] = text;
            SetGadgetLabel(g, held[id].c_str());
        }
    };
    label(25, StrategicDayName(texts_, c.firstDay));
    label(26, StrategicTurnName(texts_, c.firstTurn));
    label(28, StrategicDayName(texts_, c.lastDay));
    label(29, StrategicTurnName(texts_, c.lastTurn));
    const StrategicMap* map = GetStrategicMap();
    if (map != nullptr) {
        currentDay_ = map->Day();
        currentTurn_ = map->TurnOfDay() + (map->IsNightTurn() ? 0 : 1);
    }
    if (copyCurrent) {
        shownDay_ = currentDay_;
        shownTurn_ = currentTurn_;
    }
    label(kStratShownTurn, StrategicTurnName(texts_, shownTurn_));
    label(kStratShownDay, StrategicDayName(texts_, shownDay_));
    int w = map != nullptr ? map->WeatherForDay(-1) : 0;
    if (map != nullptr && map->IsNightTurn()) w = NightWeather(w);
    if (GameState* gs = GameStateHolder::Current(); gs != nullptr && map != nullptr)
        gs->campaign.weather = map->WeatherForDay(-1);
    w = std::clamp(w, 0, 7);
    Gadget::SetFrame(Get(kStratWeatherPicture), w);
    label(kStratWeatherText, TextAt(w));
    // The side's status value is not kept by the model: the picture stays hidden.
    HideGadget(Get(kStratStatus), true);
}

void StrategicScreen::UpdateWeatherNote() {
    const StrategicMap* map = GetStrategicMap();
    const int w = map != nullptr ? map->WeatherForDay(-1) : 0;
    if (Gadget* g = Get(kStratWeatherNote)) {
        static std::string note;
        note = TextAt(WeatherNoteText(w));
        SetGadgetLabel(g, note.c_str());
        // It lives in the top-left drawer.
        if (DrawerOpen(kStratTopLeftDrawer)) ShowGadget(g, false);
        else HideGadget(g, false);
    }
}

void StrategicScreen::UpdateGauges() {
    const BGROUP_data_class* g = SelectedGroup();
    // The gauges lie in the bottom drawer: shown only while it is open.
    const bool shown = g != nullptr && (!ScreensNet().IsNetworkGame() || g->side == LocalSide()) &&
                       DrawerOpen(kStratBottomDrawer);
    for (int id = kStratFirstGauge; id <= 52; ++id) HideGadget(Get(id), true);
    if (!shown) return;
    Gadget::SetFrame(Get(45), std::clamp(g->supplyB, 0, 3));
    Gadget::SetFrame(Get(47), std::clamp(g->supplyA, 0, 3));
    for (int id = 45; id <= 48; ++id) ShowGadget(Get(id), false);
    const CampaignRules& r = gCampaignRules;
    Gadget::SetFrame(Get(51), FatigueFrame(g->fatigue));
    if (r.movementFatiguePenalty + r.combatFatiguePenalty > 0)
        for (int id : {51, 52}) ShowGadget(Get(id), false);
    Gadget::SetFrame(Get(49), CohesionFrame(g->strength));
    if (r.movementCohesionPenalty + r.combatCohesionPenalty > 0)
        for (int id : {49, 50}) ShowGadget(Get(id), false);
}

void StrategicScreen::UpdateInfoPanel(bool openDrawer) {
    if (openDrawer && !DrawerOpen(kStratBottomDrawer)) ToggleDrawer(kStratBottomDrawer, false);
    if (selectedMap_ == -1 && selectedBG_ != -1) UpdateGauges();
    if (log_) log_->shown = DrawerOpen(kStratBottomDrawer);
}

bool StrategicScreen::DrawerOpen(int drawer) const {
    return drawer >= kStratTopLeftDrawer && drawer <= kStratBottomDrawer && IsDrawerOpen(Get(drawer));
}

// After a drawer opened or closed (the kit shows or hides everything it
// carries): its button stays to open it again, the weather picture stays
// disabled, and the weather note, the log and the gauges follow their rules.
void StrategicScreen::FollowDrawer(int drawer) {
    const int i = drawer - kStratTopLeftDrawer;
    if (i < 0 || i > 2) return;
    ShowGadget(Get(kStratDrawers[i].button), true);
    if (drawer == kStratTopLeftDrawer) {
        SetGadgetEnabled(Get(kStratWeatherPicture), false);
        UpdateWeatherNote();
    }
    if (drawer == kStratBottomDrawer) {
        if (log_) log_->shown = DrawerOpen(drawer);
        HideGadget(Get(kStratLogScroll), true);  // shown again with the log
        UpdateGauges();
    }
}

void StrategicScreen::ToggleDrawer(int drawer, bool pressSound) {
    if (drawer < kStratTopLeftDrawer || drawer > kStratBottomDrawer) return;
    SlideDrawer(Get(drawer), -1);
    if (pressSound) PlaySoundEffect(kSoundPress);
    FollowDrawer(drawer);
    LayoutEdgeScroll();
}

void StrategicScreen::LayoutEdgeScroll() {
    std::vector<Rect> excluded;
    const Gadget* a = Get(8);
    const Gadget* b = Get(11);
    if (a != nullptr && b != nullptr)
        excluded.push_back(Rect{std::min(a->rect.left, b->rect.left) - 1, std::min(a->rect.top, b->rect.top) - 1,
                                std::max(a->rect.right, b->rect.right) + 1, std::max(a->rect.bottom, b->rect.bottom) + 1});
    for (int d = kStratTopLeftDrawer; d <= kStratBottomDrawer; ++d)
        if (DrawerOpen(d))
            if (const Gadget* g = Get(d)) excluded.push_back(g->rect);
    view_.LayoutEdgeScroll(excluded);
}

// --- selection, menus and drags ---------------------------------------------------------

void StrategicScreen::ClearSelection() {
    selectedMap_ = selectedBG_ = -1;
    UpdateGauges();
}

void StrategicScreen::SelectMap(int map) {
    PlaySoundEffect(kSoundPickUp);
    selectedBG_ = -1;
    selectedMap_ = map;
    UpdateGauges();
}

void StrategicScreen::SelectBG(int bg, bool force) {
    if (selectedMap_ != -1 || force) selectedMap_ = -1;
    selectedBG_ = bg;
    UpdateInfoPanel(false);
}

bool StrategicScreen::InMapView(int x, int y) const { return StratRectHolds(view_.ScreenMapRect(), x, y); }

bool StrategicScreen::OverDrawerOrColumn(int x, int y) const {
    for (int d = kStratTopLeftDrawer; d <= kStratBottomDrawer; ++d)
        if (DrawerOpen(d))
            if (const Gadget* g = Get(d); g != nullptr && StratRectHolds(g->rect, x, y)) return true;
    // The drawer buttons and the panel buttons count with them.
    for (int id : {kStratBack, kStratTurnButton, kStratSave, kStratTopLeftButton, kStratTopRightButton,
                   kStratBottomButton})
        if (const Gadget* g = Get(id); g != nullptr && StratRectHolds(g->rect, x, y)) return true;
    const Gadget* a = Get(8);
    const Gadget* b = Get(13);
    if (a != nullptr && b != nullptr) {
        const Rect column{std::min(a->rect.left, b->rect.left), std::min(a->rect.top, b->rect.top),
                          std::max(a->rect.right, b->rect.right), std::max(a->rect.bottom, b->rect.bottom)};
        const Gadget* c = Get(11);
        Rect all = column;
        if (c != nullptr) all.bottom = std::max(all.bottom, c->rect.bottom);
        if (StratRectHolds(all, x, y)) return true;
    }
    return false;
}

void StrategicScreen::ScreenPointOfMapPoint(int32_t mapX, int32_t mapY, int* x, int* y) const {
    *x = view_.ScreenMapRect().left + mapX - view_.ViewRect().left;
    *y = view_.ScreenMapRect().top + mapY - view_.ViewRect().top;
}

int StrategicScreen::IconAt(int x, int y) const {
    int32_t mx = 0, my = 0;
    view_.MapPointOfScreenPoint(x, y, &mx, &my);
    // The last drawn lies on top.
    for (int i = static_cast<int>(view_.icons.size()) - 1; i >= 0; --i) {
        const MapViewItem& icon = view_.icons[static_cast<size_t>(i)];
        if (icon.shown && icon.enabled && StratRectHolds(icon.rect, mx, my)) return i;
    }
    return -1;
}

int StrategicScreen::IconOfBG(int bg) const {
    for (size_t i = 0; i < view_.icons.size(); ++i) {
        const MapViewItem& icon = view_.icons[i];
        if (icon.shown && icon.value == bg && IsBGIconPicture(icon))
            return static_cast<int>(i);
    }
    return -1;
}

int StrategicScreen::TileAtScreen(int x, int y) const {
    int32_t mx = 0, my = 0;
    view_.MapPointOfScreenPoint(x, y, &mx, &my);
    return view_.TileAt(mx, my);
}

void StrategicScreen::OpenBGMenu(int bg) {
    if (!orders_) return;
    StrategicMap* map = GetStrategicMap();
    if (map == nullptr || map->FindNodeOfBG(bg) == nullptr) return;
    selectedMap_ = -1;
    SelectBG(bg, true);
    orders_->BGMenuRows(bg, menuRows_);
    const int icon = IconOfBG(bg);
    int x = 0, y = 0;
    if (icon >= 0) {
        const Rect& r = view_.icons[static_cast<size_t>(icon)].rect;
        ScreenPointOfMapPoint(2 * r.right - r.left, r.bottom, &x, &y);
    }
    if (bgMenu_ == nullptr) return;
    PlaceMenu(bgMenu_, kBGMenuRows, x, y);
    menuTarget_ = bg;
    bgMenuOpen_ = true;
}

void StrategicScreen::OpenMapMenu(int map, int x, int y) {
    if (!orders_ || mapMenu_ == nullptr) return;
    orders_->MapMenuRows(map, menuRows_);
    PlaceMenu(mapMenu_, kMapMenuRows, x, y);
    menuTarget_ = map;
    mapMenuOpen_ = true;
}

int StrategicScreen::MenuRowAt(int x, int y) const {
    const int rows = bgMenuOpen_ ? kBGMenuRows : mapMenuOpen_ ? kMapMenuRows : 0;
    const int h = MenuRowHeight();
    if (rows == 0 || h <= 0 || x < menuRect_.left || x >= menuRect_.right || y < menuRect_.top) return -1;
    const int row = (y - menuRect_.top) / h;
    return row < rows ? row : -1;
}

void StrategicScreen::ChooseMenuRow(int row) {
    const bool bg = bgMenuOpen_;
    bgMenuOpen_ = mapMenuOpen_ = false;
    if (row < 0 || !orders_ || !menuRows_[row].enabled) return;
    PlaySoundEffect(kSoundRelease);
    if (bg) {
        if (orders_->ChooseBGMenuRow(menuTarget_, row)) {
            // A move from the menu: the icon follows the pointer until the next press.
            dragBG_ = menuTarget_;
            dragX_ = menuRect_.left;
            dragY_ = menuRect_.top;
            pressX_ = pressY_ = -1;
            HighlightMoveTargets(dragBG_);
        }
    } else {
        orders_->ChooseMapMenuRow(menuTarget_, row);
    }
    UpdateInfoPanel(false);
}

// A BG's drag: only its drop targets (the maps it may move to) are lit.
void StrategicScreen::HighlightMoveTargets(int bg) {
    for (MapViewItem& t : view_.tiles) t.highlighted = false;
    for (int m : orders_ ? orders_->MoveTargets(bg) : std::vector<int>{})
        if (m >= 0 && m < static_cast<int>(view_.tiles.size())) view_.tiles[static_cast<size_t>(m)].highlighted = true;
}

Gadget* StrategicScreen::SupportDragItem(int type) const {
    return type >= 0 && type < kSupportDragTypes ? Get(kSupportDragItemFirst + type) : nullptr;
}

void StrategicScreen::StartSupportDrag(int type, int x, int y) {
    Gadget* item = SupportDragItem(type);
    if (!orders_ || item == nullptr || !orders_->CanStartSupportDrag(type)) return;
    PlaySoundEffect(kSoundPress);
    supportDrag_ = type;
    if (Gadget* b = Get(kSupportButtonFirst + type)) b->state |= kGadgetPressed;
    ShowGadget(item, true);
    Gadget::Capture(item);
    SetUpSupportDropTargets(item, type);
    // The item is under the pointer from the press on.
    DragItemMouse(item, x, y, kMouseHold);
}

void StrategicScreen::SetUpSupportDropTargets(Gadget* item, int type) {
    if (item == nullptr || item->dragParts == nullptr || !orders_) return;
    FreeDropTargetList(item->dragParts);
    supportTargets_.clear();
    const std::vector<int> wanted = orders_->SupportDropTargets(type);
    const auto target = [](int id, const MapViewItem& m, uint32_t gadgetType, int frame) {
        Gadget g{};
        g.id = id;
        g.type = gadgetType;
        g.imageSet = m.imageSet;
        g.frame = frame;
        g.rect = g.originalRect = m.rect;
        g.shapeTest = 1;
        return g;
    };
    std::vector<std::pair<int, int>> offsets;  // each target's drop point from its top-left
    if (type >= 1 && type <= 3) {
        ClearSelection();  // the map and BG selections go (and the BG's gauges with them)
        // The side's BG icons in the icons' order: where two overlap, the
        // first listed takes the drop (and is the one lit); the drop point is
        // the icon's centre.
        for (size_t i = 0; i < view_.icons.size(); ++i) {
            const MapViewItem& icon = view_.icons[i];
            if (!icon.shown || !icon.enabled || (!icon.movable && !IsBGIconPicture(icon))) continue;
            if (std::find(wanted.begin(), wanted.end(), icon.value) == wanted.end()) continue;
            supportTargets_.push_back(target(static_cast<int>(i), icon, kGadgetPicture, icon.frame));
            offsets.emplace_back(RectWidth(icon.rect) / 2, RectHeight(icon.rect) / 2);
        }
    } else {
        // The tiles (tested on their frame-0 picture), with the drop point at
        // the map's centre plus the local side's BG offset.
        const LayoutEntry& e = layout_.offsets[LocalSide() == 1 ? 0 : 8];
        for (int m : wanted) {
            if (m < 0 || m >= static_cast<int>(view_.tiles.size()) || m >= kStrategicTileEntries) continue;
            const MapViewItem& tile = view_.tiles[static_cast<size_t>(m)];
            supportTargets_.push_back(target(m, tile, kGadgetImage16, 0));
            offsets.emplace_back(layout_.centres[m][0] + e.x - tile.rect.left, layout_.centres[m][1] + e.y - tile.rect.top);
        }
    }
    for (size_t i = 0; i < supportTargets_.size(); ++i)
        AddDropTarget(item, &supportTargets_[i], offsets[i].first, offsets[i].second);
}

int StrategicScreen::SupportTargetIndex(const DropTargetNode* node) const {
    if (node == nullptr || node->target == nullptr) return -1;
    const int i = node->target->id;
    const size_t count = supportDrag_ >= 1 && supportDrag_ <= 3 ? view_.icons.size() : view_.tiles.size();
    return i >= 0 && static_cast<size_t>(i) < count ? i : -1;
}

void StrategicScreen::OnSupportDragRelease(void* screen) {
    if (screen != nullptr) static_cast<StrategicScreen*>(screen)->SupportDragReleased();
}

void StrategicScreen::SupportDragReleased() {
    Gadget* item = SupportDragItem(supportDrag_);
    // A move of the item: nothing to do.
    if (item == nullptr || item->dragParts == nullptr || (item->state & kGadgetCaptured) != 0) return;
    const int type = supportDrag_;
    const int index = supportReleaseOutside_ ? -1 : SupportTargetIndex(item->dragParts->currentTarget);
    int target = -1;
    if (index >= 0) target = type >= 1 && type <= 3 ? view_.icons[static_cast<size_t>(index)].value : index;
    EndSupportDrag();
    if (target < 0 || !orders_) return;
    // The targets may have changed since the press (a turn ended by the
    // peer): only one that still takes the support is given it.
    const std::vector<int> wanted = orders_->SupportDropTargets(type);
    if (std::find(wanted.begin(), wanted.end(), target) == wanted.end()) return;
    orders_->DropSupport(type, target);
    UpdateInfoPanel(false);
}

void StrategicScreen::EndSupportDrag() {
    if (Gadget* b = Get(kSupportButtonFirst + supportDrag_)) b->state &= ~kGadgetPressed;
    if (Gadget* item = SupportDragItem(supportDrag_)) {
        item->state &= ~kGadgetCaptured;
        FreeDropTargetList(item->dragParts);
        PlaceDragItem(item);
        HideGadget(item, true);
    }
    supportTargets_.clear();
    supportDrag_ = -1;
}

void StrategicScreen::EndBGDrag(int x, int y) {
    const int bg = dragBG_;
    dragBG_ = -1;
    // The drop targets lose their highlight; the hovered one keeps it: the
    // drop target under the pointer or, with none, the BG's move target.
    const bool overMap = InMapView(x, y) && !OverDrawerOrColumn(x, y);
    const int target = overMap ? TileAtScreen(x, y) : -1;
    const std::vector<int> targets = orders_ ? orders_->MoveTargets(bg) : std::vector<int>{};
    const bool onTarget = target >= 0 && std::find(targets.begin(), targets.end(), target) != targets.end();
    const int lit = onTarget ? target : orders_ ? orders_->MoveTargetOf(bg) : -1;
    for (size_t i = 0; i < view_.tiles.size(); ++i) view_.tiles[i].highlighted = static_cast<int>(i) == lit;
    if (orders_) orders_->EndMovePreview();
    if (!onTarget) return;
    orders_->DropBGMove(bg, target);
    SetCursorOffset(0, 0);
}

// --- commands and events ----------------------------------------------------------------

void StrategicScreen::Browse(int gadget) {
    const StrategicCalendar c = CurrentStrategicCalendar();
    bool moved = false;
    switch (gadget) {
        case kStratPreviousDay: moved = BrowsePreviousDay(c, currentDay_, &shownDay_, &shownTurn_); break;
        case kStratNextDay: moved = BrowseNextDay(c, &shownDay_, &shownTurn_); break;
        case kStratPreviousTurn: moved = BrowsePreviousTurn(c, &shownDay_, &shownTurn_); break;
        case kStratNextTurn:
            moved = BrowseNextTurn(c, &shownDay_, &shownTurn_);
            if (!moved && shownDay_ >= c.lastDay) SetGadgetEnabled(Get(kStratNextTurn), false);
            break;
        default: return;
    }
    if (!moved) return;
    ClearSelection();
    UpdateInfoPanel(false);
    UpdateWeatherNote();
    RefreshStrategicTurnView(false);
    RebuildStrategicIcons();
}

void StrategicScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_) return;
    switch (id) {
        case kStratBack:
            if (!ScreensNet().IsNetworkGame()) SetScreenMode(kModeGameSetup);
            else if (!ScreensNet().PeerOrdersWaiting()) SetScreenMode(kModeLobby);
            return;
        case kStratTurnButton: OnTurnButton(); return;
        case kStratSave:
            SaveGameAs();
            return;
        case kStratPreviousDay: case kStratNextDay: case kStratPreviousTurn: case kStratNextTurn: Browse(id); return;
        case kStratTopLeftButton: ToggleDrawer(kStratTopLeftDrawer); return;
        case kStratTopRightButton: ToggleDrawer(kStratTopRightDrawer); return;
        case kStratBottomButton:
            ToggleDrawer(kStratBottomDrawer);
            UpdateInfoPanel(false);
            return;
        default: return;
    }
}

void StrategicScreen::OnKey(InputEvent* event) {
    if (event == nullptr) return;
    if (IsPopupOpen()) {
        ClosePopup();
        return;
    }
    if (event->key == 27) {
        if (ReplayRunning()) {
            FinishReplay();
            return;
        }
        if (bgMenuOpen_ || mapMenuOpen_) {
            bgMenuOpen_ = mapMenuOpen_ = false;
            return;
        }
        if (dragBG_ != -1 || supportDrag_ != -1) {
            if (supportDrag_ != -1) EndSupportDrag();
            if (dragBG_ != -1 && orders_) orders_->EndMovePreview();
            dragBG_ = -1;
        }
    }
}

void StrategicScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr || !entered_) return;
    const int x = event->x, y = event->y;
    const bool right = (event->modifiers & kModRightButton) != 0;
    if (IsPopupOpen()) {
        ClosePopup();
        return;
    }
    if (bgMenuOpen_ || mapMenuOpen_) {
        if (right) bgMenuOpen_ = mapMenuOpen_ = false;
        else ChooseMenuRow(MenuRowAt(x, y));
        return;
    }
    // A move chosen from the BG menu ends with the next press.
    if (dragBG_ != -1 && !right) {
        EndBGDrag(x, y);
        return;
    }
    const bool ordersOpen = button_.State() == kTurnOrders && ViewingCurrentTurn();
    if (right) {
        if (!InMapView(x, y) || OverDrawerOrColumn(x, y)) return;
        const int icon = IconAt(x, y);
        if (icon >= 0) {
            const MapViewItem& item = view_.icons[static_cast<size_t>(icon)];
            if (item.movable && ordersOpen) OpenBGMenu(item.value);
            return;
        }
        // The map is selected in every state; its menu opens only for orders.
        const int map = TileAtScreen(x, y);
        if (map >= 0) {
            SelectMap(map);
            if (ordersOpen && GetStrategicMap() != nullptr && GetStrategicMap()->FindNodeOfMap(map) != nullptr)
                OpenMapMenu(map, x, y);
        }
        return;
    }
    // The support buttons start their drags.
    for (int type = 0; type < kSupportDragTypes; ++type) {
        const Gadget* b = Get(kSupportButtonFirst + type);
        if (b != nullptr && GadgetHit(b, x, y)) {
            if (ordersOpen) StartSupportDrag(type, x, y);
            return;
        }
    }
    if (selectedMap_ >= 0 && selectedMap_ < 64 && DrawerOpen(kStratBottomDrawer))
        if (const Gadget* m = Get(kStratMiniMap); m != nullptr && GadgetHit(m, x, y)) {
            SetScreenMode(kModeMapScreen);
            return;
        }
    // A press on a closed drawer's strip beside its button slides it open
    // (the button itself opens it at once, below).
    for (const StratDrawer& d : kStratDrawers) {
        Gadget* g = Get(d.drawer);
        const Gadget* button = Get(d.button);
        if (g == nullptr || DrawerOpen(d.drawer) || (button != nullptr && GadgetHit(button, x, y))) continue;
        if (DrawerMouse(g, x, y, event->modifiers) == d.drawer) return;
    }
    if (OverDrawerOrColumn(x, y) || !InMapView(x, y)) {
        // A press on one of the selected BG's roster cells chooses that team
        // for the soldier screen; a press elsewhere goes on to the gadgets.
        if (selectedBG_ != -1 && DrawerOpen(kStratBottomDrawer) && log_ && !log_->shown) {
            const int team = RosterCellAt(x, y);
            if (team >= 0) {
                chosenTeam_ = team;
                SetScreenMode(kModeSoldiers);
                return;
            }
        }
        const Gadget* logGadget = Get(kStratLog);
        if (log_ && log_->shown && logGadget != nullptr && StratRectHolds(log_->rect, x, y) &&
            event->modifiers == 0) {
            log_->ClickRow(x, y, 0);
            return;
        }
        const int id = GadgetSetHandleMouse(gadgets, x, y, event->modifiers);
        if (id >= 0 && id != kStratTurnButton && id != kStratBack && id != kStratSave) OnCommand(id, event->modifiers);
        return;
    }
    const int icon = IconAt(x, y);
    if (icon >= 0) {
        MapViewItem& item = view_.icons[static_cast<size_t>(icon)];
        if (item.movable && ordersOpen) {
            // A drag of the BG's icon: selected now, ordered on the release.
            SelectBG(item.value, true);
            dragBG_ = item.value;
            dragX_ = pressX_ = x;
            dragY_ = pressY_ = y;
            if (orders_) orders_->moveAltFlag = false;
            HighlightMoveTargets(item.value);
            return;
        }
        if (IsBGIconPicture(item)) {
            SelectBG(item.value, true);
            return;
        }
        if (orders_ && orders_->ClickMarker(icon)) return;
    }
    const int map = TileAtScreen(x, y);
    if (map >= 0) SelectMap(map);
    if (GetPointerMode() != 0) return;
    if ((event->modifiers & kModShift) != 0) BeginGrabScroll(x, y, event->modifiers, PlatformTicksMs());
    else BeginPendingPress(x, y, event->modifiers, PlatformTicksMs(), nullptr, nullptr);
}

void StrategicScreen::OnMouseUp(InputEvent* event) {
    if (event == nullptr || !entered_) return;
    const int x = event->x, y = event->y;
    if (GetPointerMode() == kPointerPendingPress || GetPointerMode() == kPointerGrabScroll)
        OnPointerModeRelease(x, y, event->modifiers);
    if (GetPointerMode() == kPointerPendingPress) ClearPointerMode();
    if (supportDrag_ != -1) {
        // The release goes to the drag item at the map point, or at (0, 0)
        // over a drawer or outside the map view (where nothing is ordered).
        supportReleaseOutside_ = !InMapView(x, y) || OverDrawerOrColumn(x, y);
        int32_t mx = 0, my = 0;
        if (!supportReleaseOutside_) view_.MapPointOfScreenPoint(x, y, &mx, &my);
        Gadget* item = SupportDragItem(supportDrag_);
        const bool took = item != nullptr && DragItemMouse(item, mx, my, kMouseRelease) == item->id;
        supportReleaseOutside_ = false;
        if (!took) EndSupportDrag();
        return;
    }
    if (dragBG_ != -1) {
        // A press and release in place leaves the icon selected, not dragged.
        if (pressX_ < 0 || std::abs(x - pressX_) + std::abs(y - pressY_) > 2) EndBGDrag(x, y);
        else {
            dragBG_ = -1;
            for (MapViewItem& t : view_.tiles) t.highlighted = false;
            if (orders_) orders_->EndMovePreview();
        }
        return;
    }
    GadgetSetHandleMouse(gadgets, x, y, kMouseRelease);
}

void StrategicScreen::ShowTitle(int map) {
    Gadget* title = Get(kStratTitle);
    if (title == nullptr) return;
    static std::string text;
    hoveredMap_ = map;
    // The title sits at its home while a map's name shows and 10 pixels
    // below it while the turn state's title shows.
    if (titleHomeY_ == -1) titleHomeY_ = title->rect.top;
    const bool atHome = title->rect.top == titleHomeY_;
    if (map >= 0) {
        if (!atHome) MoveGadget(title, 0, -kTitleHoverStep);
        title->imageSet = kTitleTextStyle;
        text = GetStrategicScreenText(map);
        SetGadgetLabel(title, text.c_str());
        ShowGadget(title, false);
        const StrategicMap* m = GetStrategicMap();
        const StrategicNode* node = m != nullptr ? m->FindNodeOfMap(map) : nullptr;
        static std::string names[4];
        const GameState* gs = GameStateHolder::Current();
        StrategicViewTurn t = ViewTurn();
        for (int slot = 0; slot < 2; ++slot) {
            int shown[2] = {-1, -1};
            if (node != nullptr) ListNodeBGsForShownTurn(*node, t, slot, shown);
            for (int side = 0; side < 2; ++side) {
                const bool first = (side == 1) == (StratSideLayoutFlag());
                const int id = kStratFirstName + (first ? 0 : 2) + slot;
                const BGROUP_data_class* g = gs != nullptr && shown[side] != -1 ? gs->campaign.battleGroups.At(shown[side]) : nullptr;
                names[id - kStratFirstName] = g != nullptr ? StratBGName(*g) : "";
                if (names[id - kStratFirstName].empty()) HideGadget(Get(id), true);
                else {
                    SetGadgetLabel(Get(id), names[id - kStratFirstName].c_str());
                    ShowGadget(Get(id), false);
                }
            }
        }
        return;
    }
    if (atHome) MoveGadget(title, 0, kTitleHoverStep);
    title->imageSet = kTitleStateStyle;
    text = TextAt(kTextStateTitle + std::clamp(button_.State(), 0, 2));
    SetGadgetLabel(title, text.c_str());
    for (int id = kStratFirstName; id < kStratFirstName + 4; ++id) HideGadget(Get(id), true);
}

void StrategicScreen::TrackPointer(int x, int y) {
    if (GetPointerMode() == kPointerPendingPress) {
        // Held still 750 ms the press becomes grab scrolling; a released button ends it.
        if (IsPressHeldStill(x, y, kGrabHoldMs)) BeginGrabScrollFromPress();
        else if (!IsPrimaryButtonDown()) ClearPointerMode();
        return;
    }
    if (GetPointerMode() != kPointerGrabScroll) return;
    // The machine's grab scrolling, moving this screen's view.
    const ScopedGrabScrollHook lend(ScrollStrategicView);
    TrackGrabScroll();
}

void StrategicScreen::Idle() {
    if (!entered_) return;
    const StrategicCalendar c = CurrentStrategicCalendar();
    const bool afterCurrent = shownDay_ > currentDay_;
    const bool beforeLast = shownDay_ < c.lastDay;
    // The browser's buttons: in a closed drawer they stay disabled.
    if (DrawerOpen(kStratTopLeftDrawer)) {
        SetGadgetEnabled(Get(kStratPreviousDay), afterCurrent);
        SetGadgetEnabled(Get(kStratNextDay), beforeLast);
        SetGadgetEnabled(Get(kStratPreviousTurn), shownTurn_ > 0 || afterCurrent);
        SetGadgetEnabled(Get(kStratNextTurn), shownTurn_ < c.turnsPerDay || beforeLast);
    }
    const bool chat = UiFrontEnd().isChatWindowOpen != nullptr && UiFrontEnd().isChatWindowOpen();
    animationClock_ = static_cast<int32_t>(PlatformTicksMs() % 100);
    // The chat button's blink, the host's wish for the turn button and the
    // replay go on while the pointer is not read.
    const auto blinkAndStep = [this] {
        if (UiFrontEnd().blinkChatButton) UiFrontEnd().blinkChatButton();
        if (ReplayRunning()) observer_->Step();
        if (ScreensNet().IsHost()) {
            hostButtonEnable = ScreensNet().HostTurnButtonEnabled();
            if (Gadget* b = Get(kStratTurnButton); b != nullptr && Gadget::IsEnabled(b) != hostButtonEnable)
                SetGadgetEnabled(b, hostButtonEnable);
        }
    };
    if (IsLocalWaitingToBegin() || button_.waitingForPeer || chat || IsBriefingPopupOpen()) {
        blinkAndStep();
        return;
    }
    int x = 0, y = 0;
    PlatformCursorPos(&x, &y);
    const int mode = GetPointerMode();
    if (mode == kPointerPendingPress || mode == kPointerGrabScroll) {
        TrackPointer(x, y);
        if (GetPointerMode() == kPointerGrabScroll) {
            if (ReplayRunning()) observer_->Step();
            return;
        }
    }
    if (const Gadget* o = Get(kStratOverview); o != nullptr && (o->state & kGadgetCaptured) != 0) {
        // The overview's marker is dragged: it takes the pointer, wherever it is.
        GadgetSetHover(gadgets, x, y);
        if (ReplayRunning()) observer_->Step();
        return;
    }
    if (dragBG_ != -1) {
        dragX_ = x;
        dragY_ = y;
    }
    if (OverDrawerOrColumn(x, y) || !HasWindowFocus()) view_.Zones().Reset();
    else view_.EdgeScroll(x, y);
    if (!InMapView(x, y) || OverDrawerOrColumn(x, y)) {
        if (hoveredMap_ != -1) ShowTitle(-1);
        for (MapViewItem& t : view_.tiles)
            if (dragBG_ == -1) t.highlighted = false;
        GadgetSetHover(gadgets, x, y);
    } else {
        const int tile = TileAtScreen(x, y);
        if (tile != hoveredMap_) ShowTitle(tile);
        for (MapViewItem& icon : view_.icons) icon.highlighted = false;
        if (supportDrag_ >= 1 && supportDrag_ <= 3) {
            // A BG support drag lights only the drop target under the pointer.
            for (MapViewItem& t : view_.tiles) t.highlighted = false;
            int32_t mx = 0, my = 0;
            view_.MapPointOfScreenPoint(x, y, &mx, &my);
            const int icon = SupportTargetIndex(FindDropTarget(SupportDragItem(supportDrag_), mx, my));
            if (icon >= 0 && view_.icons[static_cast<size_t>(icon)].enabled)
                view_.icons[static_cast<size_t>(icon)].highlighted = true;
        } else if (dragBG_ == -1) {
            for (size_t i = 0; i < view_.tiles.size(); ++i) view_.tiles[i].highlighted = static_cast<int>(i) == tile;
        }
        // A support drag's item follows the pointer.
        if (supportDrag_ != -1) GadgetSetHover(gadgets, x, y);
    }
    if (dragBG_ != -1 && orders_) {
        // The arrow toward the drop target under the pointer previews the move
        // (off every target, toward the BG's move target).
        int hovered = -1;
        if (InMapView(x, y) && !OverDrawerOrColumn(x, y)) {
            const int tile = TileAtScreen(x, y);
            const std::vector<int> targets = orders_->MoveTargets(dragBG_);
            if (std::find(targets.begin(), targets.end(), tile) != targets.end()) hovered = tile;
        }
        orders_->PreviewMove(dragBG_, hovered);
    }
    blinkAndStep();
}

// --- drawing ----------------------------------------------------------------------------

void StrategicScreen::Draw() {
    if (!entered_) return;
    GraphicsPort* port = GetScreenPort();
    miniMapDrawn_ = -1;
    view_.UpdateBGStateBadges(GetStrategicMap());
    // The selected BG's icon is drawn marked (the highlight tint and a bevel);
    // a dragged BG's icon is drawn at the pointer, not in its place.
    const int selectedIcon = selectedBG_ != -1 ? IconOfBG(selectedBG_) : -1;
    const int draggedIcon = dragBG_ != -1 ? IconOfBG(dragBG_) : -1;
    bool wasHighlighted = false;
    if (selectedIcon >= 0) {
        wasHighlighted = view_.icons[static_cast<size_t>(selectedIcon)].highlighted;
        view_.icons[static_cast<size_t>(selectedIcon)].highlighted = true;
    }
    if (draggedIcon >= 0) view_.icons[static_cast<size_t>(draggedIcon)].shown = false;
    view_.Draw(GetStrategicMap(), LocalSide(), port);
    if (draggedIcon >= 0) view_.icons[static_cast<size_t>(draggedIcon)].shown = true;
    if (selectedIcon >= 0) view_.icons[static_cast<size_t>(selectedIcon)].highlighted = wasHighlighted;
    DrawPanels();
    LayOutOverview();
    // A support drag's item is drawn last, over the panels.
    Gadget* dragItem = SupportDragItem(supportDrag_);
    if (dragItem != nullptr) dragItem->state |= kGadgetHidden;
    DrawGadgetSet(gadgets);
    if (dragItem != nullptr) dragItem->state &= ~kGadgetHidden;
    if (DrawerOpen(kStratTopRightDrawer)) DrawOverview();
    DrawSupportAllowances();
    if (DrawerOpen(kStratBottomDrawer)) {
        const BGROUP_data_class* g = SelectedGroup();
        const bool ownInfo = g != nullptr && (!ScreensNet().IsNetworkGame() || g->side == LocalSide());
        if (!ownInfo) {
            if (log_) log_->shown = true;
            DrawLog();
            DrawMiniMap();
        } else {
            if (log_) log_->shown = false;
            DrawBGInfo();
        }
    }
    UpdateLogScrollBar();
    view_.DrawSpaceHeldArrows(LocalSide(), port);
    DrawEffects();
    // A BG dragged: its icon follows the pointer.
    if (draggedIcon >= 0) {
        const MapViewItem& item = view_.icons[static_cast<size_t>(draggedIcon)];
        DrawGadgetImage(port, item.imageSet, dragX_ - RectWidth(item.rect) / 2, dragY_ - RectHeight(item.rect) / 2,
                        item.frame, true);
    }
    if (dragItem != nullptr) DrawDragItem(dragItem);
    DrawMenu();
}

int StrategicScreen::LogOffset() const {
    if (!log_) return 0;
    const int rows = log_->Count();
    const int position = GetScrollPosition(Get(kStratLogScroll));
    return position < 0 ? 0 : std::max(0, rows - position - 1);
}

void StrategicScreen::UpdateLogScrollBar() {
    Gadget* bar = Get(kStratLogScroll);
    if (bar == nullptr || !log_) return;
    const bool shown = DrawerOpen(kStratBottomDrawer) && log_->shown;
    if (!shown) {
        if (!Gadget::IsHidden(bar)) HideGadget(bar, true);
        return;
    }
    // One pixel right of the log's top-right corner.
    const int dx = log_->rect.right + 1 - bar->rect.left, dy = log_->rect.top - bar->rect.top;
    if (dx != 0 || dy != 0) MoveGadget(bar, dx, dy);
    const int rows = log_->Count();
    if (rows != logCount_) {
        // A new line brings the newest lines back into view; the range is rows - 1.
        logCount_ = rows;
        const int last = std::max(0, rows - 1);
        InitScrollBar(bar, 0, last, last, nullptr, nullptr, 100, 1, std::min(2, std::max(1, last)));
    }
    if (Gadget::IsHidden(bar)) ShowGadget(bar, true);
}

void StrategicScreen::DrawLog() {
    if (!log_ || !log_->shown || log_->Count() == 0) return;
    log_->Draw(LogOffset());
}

void StrategicScreen::DrawMiniMap() {
    const Gadget* g = Get(kStratMiniMap);
    if (g == nullptr || miniMapPort_ == nullptr || selectedMap_ < 0 || selectedMap_ >= kStrategicTileEntries) return;
    if (selectedMap_ != miniMap_ || !miniMapLoaded_) {
        // Loaded only when the selected map changes.
        miniMap_ = selectedMap_;
        Rect r = g->rect;
        int x = 0, y = 0;
        float scale = 1.0f;
        miniMapLoaded_ = LoadMinimapFitted(miniMapPort_, miniMap_, &r, &x, &y, &scale);
        ++miniMapLoads_;
        miniMapRect_ = Rect{x, y, x + static_cast<int>(RectWidth(miniMapPort_->portRect) * scale),
                            y + static_cast<int>(RectHeight(miniMapPort_->portRect) * scale)};
    }
    if (!miniMapLoaded_) return;
    DrawPortShaded(miniMapPort_, miniMapRect_, 3);
    miniMapDrawn_ = miniMap_;
}

void StrategicScreen::PlayStrikeEffect(int32_t x, int32_t y) {
    if (!effects_) return;
    const int kind = NextImpactVariant(impacts_, 0);
    if (kind >= 0) effects_->Spawn(kind, x, y, 0, -1);
}

void StrategicScreen::DrawEffects() {
    if (!effects_ || effects_->LiveCount() == 0) return;
    // The effects place map points through the battle view's mapping: for
    // the frame it stands for this view (screen = map point - view origin
    // + the view's place on the screen), then it is put back.
    ViewState& v = GetViewState();
    const Rect saved = v.viewMap;
    int32_t ox = 0, oy = 0;
    ViewStrategicOrigin(&ox, &oy);
    const Rect& view = view_.ViewRect();
    const Rect& screen = view_.ScreenMapRect();
    v.viewMap.left = ox + view.left - screen.left;
    v.viewMap.top = oy + view.top - screen.top;
    BeginViewFrame();
    effects_->DrawAll(animationClock_);
    v.viewMap = saved;
}

void StrategicScreen::DrawPanels() {
    GraphicsPort* port = GetScreenPort();
    for (int d = kStratTopLeftDrawer; d <= kStratBottomDrawer; ++d) {
        Gadget* g = Get(d);
        if (g == nullptr) continue;
        // Open, the picture alone: the main set draws what the drawer carries.
        if (DrawerOpen(d)) {
            DrawGadgetImage(port, g->imageSet, g->rect.left, g->rect.top, 0, true);
            continue;
        }
        // Closed (the strip: frame 1 and the label) or sliding open: the
        // kit's drawing, which opens the drawer when its slide is done.
        DrawDrawer(g);
        if (DrawerOpen(d)) {
            // The main set routes the presses: the drawer keeps no capture.
            g->state &= ~kGadgetCaptured;
            FollowDrawer(d);
            LayoutEdgeScroll();
        }
    }
}

void StrategicScreen::DrawSupportAllowances() {
    if (!orders_) return;
    const bool open = ViewingCurrentTurn() && button_.State() == kTurnOrders;
    for (int type = 0; type < kSupportDragTypes; ++type) {
        Gadget* b = Get(kSupportButtonFirst + type);
        if (b == nullptr) continue;
        const int a = orders_->Allowance(type);
        SetGadgetEnabled(b, a != -1 && open && a > 0);
    }
    if (!open) return;
    GraphicsPort* port = GetScreenPort();
    // The counts on buttons 8 (air re-supply), 12 (air support), 10 (mortar), 13 (naval/artillery).
    for (int type : {0, 4, 2, 5}) {
        const Gadget* b = Get(kSupportButtonFirst + type);
        const int a = orders_->Allowance(type);
        if (b == nullptr || a < 0) continue;
        const Rect bubble = GetGadgetFrameRect(218, nullptr, 0);
        const int x = b->rect.right - RectWidth(bubble), y = b->rect.bottom - RectHeight(bubble);
        DrawGadgetImage(port, a > 0 ? 218 : 219, x, y, 0, true);
        const std::string n = std::to_string(a);
        const Rect where{x, y, x + RectWidth(bubble), y + RectHeight(bubble)};
        SetPortTextStyle(1000, 10, 1);
        DrawTextInRect(n.c_str(), &where, GetPaletteColor(249, 255), 10, 1, false, 2, nullptr);
    }
}

void StrategicScreen::DrawOverview() {
    const Gadget* o = Get(kStratOverview);
    const StrategicMap* map = GetStrategicMap();
    if (o == nullptr || map == nullptr || Gadget::IsHidden(o)) return;
    GraphicsPort* port = GetScreenPort();
    const int w = RectWidth(o->rect), h = RectHeight(o->rect);
    const int pw = std::max(1, view_.PictureWidth()), ph = std::max(1, view_.PictureHeight());
    StrategicViewTurn t = ViewTurn();
    for (const auto& node : map->Nodes()) {
        const int m = node->mapIndex;
        if (m >= kStrategicTileEntries) continue;
        int shown[2] = {-1, -1};
        ListNodeBGsForShownTurn(*node, t, 0, shown);
        const int px = o->rect.left + 2 + layout_.centres[m][0] * (w - 4) / pw;
        const int py = o->rect.top + 2 + layout_.centres[m][1] * (h - 4) / ph;
        const bool both = shown[0] != -1 && shown[1] != -1;
        const int left1 = StratSideLayoutFlag() ? -2 : 2;
        if (shown[1] != -1) DrawGadgetImage(port, 224, px - 3 + (both ? left1 : 0), py - 3, 0, true);
        if (shown[0] != -1) DrawGadgetImage(port, 223, px - 3 - (both ? left1 : 0), py - 3, 0, true);
    }
}

const BGROUP_data_class* StrategicScreen::SelectedGroup() const {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr && selectedBG_ != -1 ? gs->campaign.battleGroups.At(selectedBG_) : nullptr;
}

void StrategicScreen::DrawBGInfo() {
    const BGROUP_data_class* g = SelectedGroup();
    if (g == nullptr) return;
    auto gauge = [&](int id, int value, int maximum, int textId) {
        const Gadget* at = Get(id);
        if (at == nullptr || Gadget::IsHidden(at)) return;
        Rect r = at->rect;
        DrawRectOutline(r, 3, GetScreenPort());
        r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        const int colour = GaugeColourIndex(value, maximum);
        const int fill = GaugeFillWidth(value, maximum, RectWidth(r));
        if (colour >= 0 && fill > 0)
            FillSurfaceRectPaletteColor(Rect{r.left, r.top, r.left + fill, r.bottom}, static_cast<uint8_t>(colour),
                                        GetScreenPort());
        DrawTextShadowed(GetStringRef(textId), &r, static_cast<uint32_t>(kGaugeTextColour), 10, 0, false, 0, nullptr);
    };
    gauge(46, g->supplyB, 3, g->supplyB == 0 ? 2231 : 2230);
    gauge(48, g->supplyA, 3, g->supplyA == 0 ? 2233 : 2232);
    // The re-supply state over both supply gauges: none, half or full. The
    // field holds the supply pass's state (0..2) on the map and the
    // scenario's level (1..3, 3 full) off it and after a load; both read as
    // the resupply reads them: 0 none, 1 half, 2 or more full.
    const bool resupplied = g->supplyLevel >= 1;
    const char* state = g->supplyLevel == 1 ? "+" : g->supplyLevel >= 2 ? "++" : "X";
    const uint32_t stateColour = GetPaletteColor(resupplied ? 92 : 255, 255);
    for (int id : {46, 48})
        if (const Gadget* at = Get(id); at != nullptr && !Gadget::IsHidden(at)) {
            const Rect r{at->rect.left + 1, at->rect.top + 1, at->rect.right - 1, at->rect.bottom - 1};
            DrawTextInRect(state, &r, stateColour, 8, 0, false, 2, nullptr);
        }
    gauge(50, g->strength, 512, 2234);
    gauge(52, 512 - g->fatigue, 512, 2235);
    // The roster's teams in their cells (at most 21): 7 columns by 3 rows.
    const int teams = std::min<int>(static_cast<int>(g->roster.teams.size()), kRosterCells);
    for (int i = 0; i < teams; ++i) {
        const Rect at = RosterCellRect(i);
        if (RectWidth(at) <= 0) return;
        DrawRosterCell(*g, i, at);
    }
}

void StrategicScreen::DrawRosterCell(const BGROUP_data_class& g, int team, const Rect& cell) {
    GraphicsPort* port = GetScreenPort();
    const RosterTeamData* t = g.roster.TeamEntry(team);
    if (t == nullptr) return;
    const int cx = cell.left, cy = cell.top;
    DrawGadgetImage(port, kRosterCellSet, cx, cy, 0, true);
    // The team type's picture of the roster's side.
    const int side = g.roster.side;
    if (side >= 0 && side <= 1 && t->teamType >= 0 && t->teamType < TeamTypeCount(side))
        DrawGadgetImage(port, kTeamPictureSet, cx + 3, cy + 3, TeamTypeAt(side, t->teamType).icon, true);
    // The experience level's picture and the name's colour.
    const RosterExperiencePicture level = RosterExperienceOf(TraitValueToLevel(t->averageExperience));
    if (level.imageSet >= 0) DrawGadgetImage(port, level.imageSet, cx + 41, cy + 3, 0, true);
    // The name in text style 7 (its size from the 16-pixel line: 10), fitted to 77 pixels.
    const GadgetTextStyle style = TextStyleForCode(kRosterNameStyle);
    const int size = style.size > 0 ? style.size : 10;
    std::string name(t->name, strnlen(t->name, sizeof t->name));
    FitTextToWidth(&name, size, false, kRosterNameWidth, true);
    const Rect nameRect{cx + 44, cy, cx + 44 + kRosterNameWidth - 1, cy + 16};
    DrawTextShadowed(name.c_str(), &nameRect, GetPaletteColor(static_cast<uint8_t>(level.textColour), 255), size, 0,
                     false, style.alignment, nullptr);
    // One picture per member slot in use, left to right.
    const int step = RectWidth(GetGadgetFrameRect(kMemberWidthSet, nullptr, 0)) + 1;
    int x = cx + 52 - step;
    for (int16_t member : t->members) {
        if (member < 0) continue;
        const RosterSoldierData* s = g.roster.SoldierEntry(member);
        if (s == nullptr) continue;
        DrawGadgetImage(port, RosterMemberImage(s->roleCode), x, cy + 17, 0, true);
        x += step;
    }
}

Rect StrategicScreen::RosterCellRect(int i) const {
    const Gadget* d = Get(kStratBottomDrawer);
    if (d == nullptr || i < 0 || i >= kRosterCells) return Rect{};
    const Rect cell = GetGadgetFrameRect(251, nullptr, 0);
    const int cw = std::max(1, RectWidth(cell)), ch = std::max(1, RectHeight(cell));
    const int cx = d->rect.left + 2 + (i % 7) * cw, cy = d->rect.top + 2 + (i / 7) * ch;
    return Rect{cx, cy, cx + cw, cy + ch};
}

int StrategicScreen::RosterCellAt(int x, int y) const {
    const BGROUP_data_class* g = SelectedGroup();
    if (g == nullptr) return -1;
    const int teams = std::min<int>(static_cast<int>(g->roster.teams.size()), kRosterCells);
    for (int i = 0; i < teams; ++i)
        if (StratRectHolds(RosterCellRect(i), x, y)) return i;
    return -1;
}

void StrategicScreen::DrawMenu() {
    Gadget* menu = bgMenuOpen_ ? bgMenu_ : mapMenuOpen_ ? mapMenu_ : nullptr;
    if (menu == nullptr) return;
    int px = 0, py = 0;
    PlatformCursorPos(&px, &py);
    Rect bounds{};
    GetScreenDesignRect(&bounds);
    // Frame 908 is the BG menu's nine rows high: each menu shows the part of
    // it under its own rows (the map menu's three rows leave the rest out).
    const Rect part{0, 0, RectWidth(menuRect_), RectHeight(menuRect_)};
    DrawGadgetImagePart(GetScreenPort(), kMenuFrame, part, menuRect_.left, menuRect_.top, 0, true);
    // The list centres itself on the point: the centre of its placed rectangle.
    ShowPopupList(menu, GetScreenPort(), bounds, menuRect_.left + RectWidth(menuRect_) / 2,
                  menuRect_.top + RectHeight(menuRect_) / 2, px, py);
}

void StrategicScreen::GetViewOrigin(int32_t* x, int32_t* y) const { view_.GetViewOrigin(x, y); }
