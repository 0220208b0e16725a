/*
 * Runs the multiplayer lobby: log-in, the users' list, the forum with its posts, challenges and
 * the game room of two linked players. panelState_ decides what is usable; SetPanelState prepares
 * the content and ApplyPanelState enables gadgets and sets the shaded area. List changes can be
 * put off through flags that Idle acts on, and Idle also polls the lobby client, at most once per
 * drawing. The room's values live in room_, filled from the set-up record on the host and from
 * received data on the joiner. Static gadget callbacks reach the screen through gScreen.
 */
#include "frontend/NetScreen.h"

#include <algorithm>
#include <cstring>

#include "battle/view/FrontEndServices.h"
#include "core/CheckedFormat.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/ChatWindow.h"
#include "frontend/CommandScreen.h"
#include "frontend/FileLists.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "frontend/LobbyListState.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "platform/clock.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/LobbyDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/Notices.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/TextStyles.h"

namespace {
// Image sets of the screens bank: the scroll bars' track, arrows and thumb
// (the arrows and thumb are the chat window's).
constexpr int kScrollTrackSet = 121;
constexpr int kScrollUpSet = 136;
constexpr int kScrollDownSet = 137;
constexpr int kScrollThumbSet = 138;

constexpr int kStringLeaveRoomQuestion = 2117;
constexpr int kStringLeaveHostQuestion = 2119;
constexpr int kStringLeaveJoinQuestion = 2120;
constexpr int kStringEndOnMorale = 2136;
constexpr int kStringTimer = 2137;
constexpr int kStringSuddenDeath = 2138;
constexpr int kStringSuddenDeathWarning = 2139;
constexpr int kStringInRoom = 2141;
constexpr int kStringHostChallenge = 2142;
constexpr int kStringJoinChallenge = 2143;
constexpr int kStringHostDeclined = 2144;
constexpr int kStringJoinDeclined = 2145;
constexpr int kStringConnecting = 2146;
constexpr int kStringStrength = 2149;
constexpr int kStringUnknownOpponent = 30565;
constexpr int kStringCaption = 30628;
constexpr const char* kPlaceholderPath = "poiuyhukijujkl";

constexpr uint32_t kRowColour = 0xFFBFD5BD;
constexpr int kOutlineColour = 189;
constexpr uint32_t kDotsStepMs = 250;

// The built-in layout: {id, image set or text style, type, x, y, width, height}.
const LayoutEntry kBuiltIn[kLobbyBuiltInCount] = {
    {0, 0, kGadgetPush, 857, 695, 151, 46, {}},
    {1, 0, kGadgetPush, 700, 520, 151, 46, {}},
    {2, 0, kGadgetPush, 859, 520, 151, 46, {}},
    {3, 0, kGadgetPush, 700, 462, 151, 46, {}},
    {4, 0, kGadgetPush, 859, 462, 151, 46, {}},
    {5, 7, kGadgetPush, 16, 652, 124, 30, {}},
    {6, 7, kGadgetPush, 163, 652, 124, 30, {}},
    {7, 7, kGadgetPush, 340, 628, 124, 30, {}},
    {8, 7, kGadgetPush, 480, 628, 124, 30, {}},
    {9, 0, kGadgetPush, 698, 695, 151, 46, {}},
    {10, 122, kGadgetPicture, 700, 56, 310, 36, {}},
    {11, 9, kGadgetPicture, 755, 150, 203, 21, {}},
    {12, 8, kGadgetPicture, 700, 138, 55, 46, {}},
    {13, 8, kGadgetPicture, 958, 138, 55, 46, {}},
    {14, 17, kGadgetTextImage, 700, 104, 310, 22, {}},
    {15, 17, kGadgetTextImage, 700, 196, 310, 18, {}},
    {16, 15, kGadgetTextImage, 700, 216, 150, 18, {}},
    {17, 15, kGadgetTextImage, 860, 216, 150, 18, {}},
    {18, 17, kGadgetTextImage, 700, 240, 310, 18, {}},
    {19, 15, kGadgetTextImage, 700, 260, 150, 18, {}},
    {20, 15, kGadgetTextImage, 860, 260, 150, 18, {}},
    {21, 17, kGadgetTextImage, 700, 284, 310, 18, {}},
    {22, 15, kGadgetTextImage, 700, 304, 150, 18, {}},
    {23, 15, kGadgetTextImage, 860, 304, 150, 18, {}},
    {24, 12, kGadgetTextImage, 700, 332, 310, 16, {}},
    {25, 15, kGadgetTextImage, 700, 352, 150, 16, {}},
    {26, 15, kGadgetTextImage, 860, 352, 150, 16, {}},
    {27, 15, kGadgetTextImage, 700, 372, 310, 16, {}},
    {28, 17, kGadgetTextImage, 16, 62, 287, 22, {}},
    {29, 17, kGadgetTextImage, 340, 62, 331, 22, {}},
    {30, 31, kGadgetTextImage, 700, 400, 310, 18, {}},
    {31, -1, kGadgetItemList, 16, 90, 287, 552, {}},
    {32, -1, kGadgetItemList, 340, 90, 331, 288, {}},
    {33, -1, kGadgetItemList, 340, 400, 331, 216, {}},
    {34, kScrollTrackSet, kGadgetScrollBar, 305, 90, 16, 552, {}},
    {35, kScrollTrackSet, kGadgetScrollBar, 673, 90, 16, 288, {}},
    {36, kScrollTrackSet, kGadgetScrollBar, 673, 400, 16, 216, {}},
    // The rows of lists 31, 32 and 33.
    {37, -1, kGadgetNone, 0, 0, 287, 24, {}},
    {38, -1, kGadgetNone, 0, 0, 331, 32, {}},
    {39, -1, kGadgetNone, 0, 0, 331, 24, {}},
};

// Set by the constructor and cleared by the destructor; gadget and list callbacks are static and
// have no other way to the screen, so each tests it for null.
NetScreen* gScreen = nullptr;
LobbyScreenServices gServices;
// The screen's seven texts from GUI.TXT: made once and kept.
std::unique_ptr<ScreenTextTable> gTexts;

void GadgetReleased(Gadget* g, int inside) {
    if (inside && g != nullptr && gScreen != nullptr && gScreen->IsEntered())
        gScreen->OnCommand(g->id, GetGadgetModifiers(g));
}

void Enable(Gadget* g, bool on) {
    if (g != nullptr) SetGadgetEnabled(g, on);
}

std::string ScreenText(int item) {
    const char* t = gTexts ? gTexts->At(static_cast<uint16_t>(item)) : nullptr;
    return t != nullptr ? t : "";
}

// A resource text with one name filled in.
std::string WithName(int id, const char* name) { return FormatText(GetStringRef(id), {name != nullptr ? name : ""}); }

// The three lists and their scroll bars, by list index 0..2.
constexpr int kListGadget[3] = {kLobbyUserList, kLobbyForumList, kLobbyPostList};
constexpr int kScrollGadget[3] = {kLobbyUserScroll, kLobbyForumScroll, kLobbyPostScroll};

LobbyClient* Client() { return TheLobbyClient(); }
}  // namespace

void InstallLobbyScreenServices(const LobbyScreenServices& services) { gServices = services; }
const LobbyScreenServices& LobbyScreenServicesInForce() { return gServices; }

NetScreen* GetNetScreen() { return gScreen; }

bool IsLobbyScreenCurrent() { return gScreen != nullptr && GetCurrentScreen() == gScreen && gScreen->IsEntered(); }

bool GetGameRoomFlag() { return gScreen != nullptr && gScreen->GameRoomFlag(); }

NetScreen::NetScreen() : QVScreen(0) {
    FreeGadgets();
    std::copy(std::begin(kBuiltIn), std::end(kBuiltIn), entries_);
    // Only the first 37 entries belong to the layout that LoadLayout fills; the three row sizes
    // after them are read straight from kBuiltIn.
    layout_.count = kLobbyLayoutCount;
    layout_.entries = entries_;
    if (!gTexts) gTexts = std::make_unique<ScreenTextTable>(kLobbyTextCount);
    LoadLayout("Multiplayer", &layout_, gTexts.get());
    gScreen = this;
    SetOpenLobbyLists(&lists_);
    InstallLobbyScreenHooks(this);
    // The start of a network game clears the set-up received: back in the
    // lobby after the game, the joiner asks for the host's set-up again.
    AddBeginFlagsClearer([] {
        // gScreen is looked up when the clearer runs, and this is not captured, because the
        // registered function may outlive the screen.
        if (gScreen != nullptr) gScreen->SetSetupReceived(false);
    });
}

NetScreen::~NetScreen() {
    Leave();
    InstallLobbyScreenHooks(nullptr);
    if (gScreen == this) {
        gScreen = nullptr;
        SetOpenLobbyLists(nullptr);
    }
}

Gadget* NetScreen::Get(int id) const { return GetGadget(gadgets, id); }

// Rows that fit completely: the list height may come from the loaded layout, the row height is
// fixed in kBuiltIn. With the built-in sizes the users' list gives 552 / 24 = 23 rows, the forum
// 288 / 32 = 9 and the posts 216 / 24 = 9. An unknown list gives 0.
int NetScreen::VisibleRows(int list) const {
    if (list < 0 || list > 2) return 0;
    const LayoutEntry& l = entries_[kListGadget[list]];
    const LayoutEntry& row = kBuiltIn[kLobbyLayoutCount + list];
    return row.height > 0 ? std::max(l.height, 0) / row.height : 0;
}

int NetScreen::LocalSide() const {
    const GameSetup* s = GetGameSetup();
    return s != nullptr && s->side == 1 ? 1 : 0;
}

// Gadget i belongs in slot i of the set, since Get, the enable mask and the text tables use layout
// ids as indexes. Item lists and scroll bars need their own constructors; the other types are made
// from the layout entry alone. The caller frees the old gadgets first, as the new set overwrites
// the pointer.
void NetScreen::MakeGadgets() {
    gadgets = NewGadgetSet(GetScreenPort(), kLobbyLayoutCount);
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&GadgetReleased);
    for (int i = 0; i < kLobbyLayoutCount; ++i) {
        const LayoutEntry& e = entries_[i];
        if (e.type == kGadgetItemList) {
            const Rect rect{e.x, e.y, e.x + e.width, e.y + e.height};
            // List gadgets 31, 32 and 33 take their row sizes from entries 37, 38 and 39: 37 + (32
            // - 31) = 38 is the forum row.
            const LayoutEntry& row = kBuiltIn[kLobbyLayoutCount + (i - kLobbyUserList)];
            const Rect rowRect{0, 0, row.width, row.height};
            Gadget* list = NewItemListGadget(GetScreenPort(), rect, &rowRect, 0, true);
            list->id = i;
            GadgetSet::Put(list, gadgets, i);
            continue;
        }
        if (e.type == kGadgetScrollBar) {
            Gadget* bar = NewScrollBarGadget(&layout_, nullptr, i, kScrollUpSet, kScrollThumbSet, kScrollDownSet, true);
            GadgetSet::Put(bar, gadgets, i);
            // The list number 0 to 2 is passed to ScrollMoved as a pointer value; it is never
            // dereferenced, only cast back.
            const int list = i - kLobbyUserScroll;
            InitScrollBar(bar, 0, 0, 0, &NetScreen::ScrollMoved, reinterpret_cast<void*>(static_cast<intptr_t>(list)),
                          100, 1, VisibleRows(list));
            continue;
        }
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    SetRenderContext(GetScreenPort());
}

// Enter can follow an earlier Enter without a Leave between, so the old background and gadgets are
// freed before new ones are made. The panel then depends on the lobby client: a player in a game
// goes back to the game room, anyone else to the lobby with both lists marked as loading.
void NetScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    userLoading_ = forumLoading_ = lists_.userRebuild = lists_.forumRebuild = false;
    CreateChatButton(20, 740);
    StopAllSounds();
    panelState_ = kPanelNone;
    shade_ = Rect{};
    if (background_ != nullptr) ReleaseResource(background_);
    background_ = LoadPicture(kLobbyBackgroundPicture);
    if (background_ != nullptr) {
        // The design rectangle is the background's size centred on the screen.
        SetScreenBackground(background_, PictureOf(background_)->bounds);
        GetScreenDesignRect(&design_);
        SetScreenBackground(background_, design_);
    } else {
        GetScreenDesignRect(&design_);
    }
    FreeGadgets();
    MakeGadgets();
    if (Client() == nullptr && gServices.ensureLobbyClient != nullptr) gServices.ensureLobbyClient();
    LobbyClient* client = Client();
    if (client != nullptr && client->IsInGame()) {
        // The player was put into the lobby before the game room was made.
        greeted_ = true;
        // greeted_ is true here, so Idle does not run the first log-in's greeting, which would
        // switch the panel back to the lobby.
        panelState_ = kPanelRoom;
        // A host back from choosing the game shows the game it chose and
        // sends it to the joiner (the set-up screen's Start returns here).
        if (IsNetworkHost()) {
            const GameSetup* s = GetGameSetup();
            if (s != nullptr && s->fileName[0] != 0) RefreshGameRoomFromSetup();
            else RefreshRoomRecordFromSetup();
        }
    } else {
        if (client != nullptr && client->IsLoggedIn()) client->Relogin();
        panelState_ = kPanelLobby;
        userLoading_ = forumLoading_ = true;
        greeted_ = false;
    }
    // Readiness does not survive a change of screen: both flags are cleared on this machine, so
    // the host's Start stays disabled until both are set again.
    room_.ready[0] = room_.ready[1] = 0;
    // Hides the room's values first; in a game, ApplyPanelState shows them again through
    // FillRoomTexts(true).
    FillRoomTexts(false);
    ApplyPanelState();
    drawnSincePoll_ = false;
    if (IsNetworkJoiner() && !setupReceived_) NetSendJoinerControl(13);
}

void NetScreen::Leave() {
    // The flag lets Leave run again from the destructor after Idle has already called it. It also
    // falls before the gadgets go, so commands and releases that come in meanwhile are refused.
    if (!entered_) return;
    entered_ = false;
    SetScreenBackground(nullptr, Rect{});
    if (background_ != nullptr) ReleaseResource(background_);
    background_ = nullptr;
    FreeGadgets();
    ReleasePointerCapture();
    FreeChatButton();
}

// ---- panels ----

void NetScreen::SetPanelState(int state) {
    // The content is prepared first and the state stored afterwards, because ApplyPanelState reads
    // panelState_ for the gadgets and the shade. The waiting state changes no content, so the
    // lists keep their rows under the shading.
    switch (state) {
        case kPanelNone:
            ClearList(0);
            ClearList(1);
            ClearList(2);
            break;
        case kPanelLobby: RebuildLists(); break;
        case kPanelRoom:
            if (StatusBannerExists()) HideStatusBanner();
            ClearLists();
            UpdatePlayerNames();
            FillRoomTexts(true);
            break;
        default: break;
    }
    panelState_ = state;
    ApplyPanelState();
}

void NetScreen::ApplyPanelState() {
    if (gadgets == nullptr) return;
    LobbyPanelInputs in;
    in.state = panelState_;
    in.host = IsNetworkHost();
    in.setupReceived = setupReceived_;
    in.peerScreen = GetPeerScreenMode();
    in.ready[0] = room_.ready[0];
    in.ready[1] = room_.ready[1];
    const LobbyPanelGadgets p = LobbyPanelGadgetsFor(in);
    // Each gadget is set on every call, so nothing remains enabled from the former panel. The room
    // captions and challenge buttons have no bits in the mask and come out disabled here; the
    // calls at the end of this method enable them where they belong, so those must follow the
    // loop.
    for (int id = 0; id < kLobbyLayoutCount; ++id) Enable(Get(id), p.Enabled(id));
    Gadget* scroll = Get(kLobbyForumScroll);
    Gadget* choose = Get(kLobbyChooseGame);
    shade_ = LobbyShadeRect(panelState_, design_, scroll != nullptr ? scroll->rect : Rect{},
                            choose != nullptr ? choose->rect : Rect{});
    if (p.linkKindHidden) HideGadget(Get(kLobbyLinkKind), true);
    if (p.readyOff) SetGadgetOn(Get(kLobbyReady), false);
    if (panelState_ == kPanelRoom) FillRoomTexts(true);
    UpdateChallengeButtons();
}

// Collects the strings, lets BuildLobbyRoomTexts decide on text and visibility, and copies the
// result to the gadgets. With shown false the values are hidden and only the link kind keeps its
// text.
void NetScreen::FillRoomTexts(bool shown) {
    LobbyRoomStrings s;
    s.endOnMorale = GetStringRef(kStringEndOnMorale);
    s.timerLabel = GetStringRef(kStringTimer);
    s.suddenDeath = GetStringRef(kStringSuddenDeath);
    s.suddenDeathWarning = GetStringRef(kStringSuddenDeathWarning);
    for (int i = 0; i < 5; ++i) s.strength[static_cast<size_t>(i)] = GetStringRef(kStringStrength + i);
    for (int i = 0; i < kLobbyTextCount; ++i) s.screen[static_cast<size_t>(i)] = ScreenText(i);
    const LobbyClient* client = Client();
    const bool direct = client != nullptr && client->IsDirectConnection();
    const LobbyRoomTexts t = BuildLobbyRoomTexts(room_, LocalSide(), SetupSideLayoutFlag(), direct, shown, s);
    Gadget::SetFrame(Get(kLobbyFlagLeft), t.flagFrame[0]);
    Gadget::SetFrame(Get(kLobbyFlagRight), t.flagFrame[1]);
    if (shown) Gadget::SetFrame(Get(kLobbyRoomHeader), t.headerFrame);
    static constexpr int kValueGadgets[] = {kLobbyRoomHeader,  kLobbyBalance,      kLobbyFileName,    kLobbyNameLeft,
                                            kLobbyNameRight,   kLobbyStrengthLeft, kLobbyStrengthRight,
                                            kLobbyHandicapLeft, kLobbyHandicapRight, kLobbyEndMorale,  kLobbyTimerLabel,
                                            kLobbyTimerValue,  kLobbyEndKind,      kLobbyLinkKind};
    for (int id : kValueGadgets) {
        Gadget* g = Get(id);
        // Kept in a member because t ends with this call, while the pointer given to
        // SetGadgetLabel then still refers to live text.
        roomText_[id] = t.text[static_cast<size_t>(id)];
        if (g == nullptr) continue;
        if (g->type == kGadgetTextImage) SetGadgetLabel(g, roomText_[id].c_str());
        if (t.shown[static_cast<size_t>(id)]) ShowGadget(g, shown);
        else HideGadget(g, false);
    }
    if (shown)
        for (int id : {kLobbyCaptionPlayers, kLobbyCaptionStrength, kLobbyCaptionHandicap}) Enable(Get(id), true);
}

// ---- lists ----

void NetScreen::ClearList(int list) {
    // Empties the rows, the stored position and the scroll bar together; leaving one out would
    // make them disagree about the first row shown.
    Gadget* g = Get(kListGadget[list]);
    if (g != nullptr) ClearItemList(g);
    if (list == 0) lists_.users = LobbyListPosition{};
    if (list == 1) lists_.forum = LobbyListPosition{};
    if (list == 2) lists_.postTop = 0;
    if (Gadget* bar = Get(kScrollGadget[list]))
        InitScrollBar(bar, 0, 0, 0, &NetScreen::ScrollMoved, reinterpret_cast<void*>(static_cast<intptr_t>(list)), 100,
                      1, VisibleRows(list));
}

void NetScreen::ClearLists() {
    for (int list = 0; list < 3; ++list) ClearList(list);
}

void NetScreen::RebuildLists() {
    RebuildUserList();
    RebuildForumLists();
}

void NetScreen::RebuildUserList() {
    const LobbyClient* client = Client();
    const int count = client != nullptr ? client->UserCount() : 0;
    const int visible = VisibleRows(0);
    // Clamped before use: if users left, the old top could lie past the end. With 25 users and 23
    // visible rows the largest top is 2.
    ClampListPosition(&lists_.users, count, visible);
    Gadget* list = Get(kLobbyUserList);
    if (list != nullptr) {
        ClearItemList(list);
        // The items carry no data of their own. DrawUserItem adds the item's index to the current
        // top row and asks the client for that user, so scrolling needs no rebuild.
        for (int i = 0; i < std::min(count, kItemListCapacity); ++i)
            AddItemListItem(list, -1, nullptr, &NetScreen::DrawUserItem, nullptr, &NetScreen::ClickUserItem);
    }
    // The null argument is list number 0 for ScrollMoved.
    if (Gadget* bar = Get(kLobbyUserScroll))
        InitScrollBar(bar, 0, ListScrollRange(count, visible), lists_.users.top, &NetScreen::ScrollMoved, nullptr, 100,
                      1, visible);
}

void NetScreen::RebuildForumLists() {
    LobbyClient* client = Client();
    const int count = client != nullptr ? client->ForumRowCount() : 0;
    const int visible = VisibleRows(1);
    ClampListPosition(&lists_.forum, count, visible);
    if (Gadget* list = Get(kLobbyForumList)) {
        ClearItemList(list);
        for (int i = 0; i < std::min(count, kItemListCapacity); ++i)
            AddItemListItem(list, -1, nullptr, &NetScreen::DrawForumItem, nullptr, &NetScreen::ClickForumItem);
    }
    if (Gadget* bar = Get(kLobbyForumScroll))
        InitScrollBar(bar, 0, ListScrollRange(count, visible), lists_.forum.top, &NetScreen::ScrollMoved,
                      reinterpret_cast<void*>(intptr_t{1}), 100, 1, visible);
    // Posts belong to the topic selected in the client, so both lists are rebuilt together; 12
    // posts with 9 visible rows allow a first row of 0 to 3.
    const int posts = client != nullptr ? client->TopicPostCount() : 0;
    const int postVisible = VisibleRows(2);
    lists_.postTop = std::clamp(lists_.postTop, 0, ListScrollRange(posts, postVisible));
    if (Gadget* list = Get(kLobbyPostList)) {
        ClearItemList(list);
        for (int i = 0; i < std::min(posts, kItemListCapacity); ++i)
            AddItemListItem(list, -1, nullptr, &NetScreen::DrawPostItem, nullptr, nullptr);
    }
    if (Gadget* bar = Get(kLobbyPostScroll))
        InitScrollBar(bar, 0, ListScrollRange(posts, postVisible), lists_.postTop, &NetScreen::ScrollMoved,
                      reinterpret_cast<void*>(intptr_t{2}), 100, 1, postVisible);
}

void NetScreen::ScrollMoved(void* which) {
    if (gScreen == nullptr) return;
    const int list = static_cast<int>(reinterpret_cast<intptr_t>(which));
    Gadget* bar = gScreen->Get(kScrollGadget[std::clamp(list, 0, 2)]);
    const int position = bar != nullptr ? GetScrollPosition(bar) : 0;
    if (list == 0) gScreen->lists_.users.top = position;
    else if (list == 1) gScreen->lists_.forum.top = position;
    else gScreen->lists_.postTop = position;
}

void NetScreen::UpdateChallengeButtons() {
    const LobbyClient* client = Client();
    const int count = client != nullptr ? client->UserCount() : 0;
    // A true rowSelected also proves that client is set, because count is 0 without one; the next
    // line relies on that. While the list is loading no row counts as selected.
    const bool rowSelected = !userLoading_ && lists_.users.selected >= 0 && lists_.users.selected < count;
    const int32_t id = rowSelected ? client->UserIdAtIndex(lists_.users.selected) : 0;
    const bool on = ChallengeButtonsEnabled(panelState_, rowSelected, id, client != nullptr ? client->OwnUserId() : 0);
    Enable(Get(kLobbyChallengeHost), on);
    Enable(Get(kLobbyChallengeJoin), on);
}

// Has two uses: deferred false empties the list and turns the loading dots on, while deferred true
// ends the loading and leaves the rebuild to the next Idle.
void NetScreen::RefreshUserList(int row, bool deferred) {
    ShowListRow(&lists_.users, row, VisibleRows(0));
    if (deferred) {
        userLoading_ = false;
        lists_.userRebuild = true;
    } else {
        if (Gadget* list = Get(kLobbyUserList)) ClearItemList(list);
        userLoading_ = true;
    }
}

void NetScreen::RefreshForumList(int row, bool deferred) {
    ShowListRow(&lists_.forum, row, VisibleRows(1));
    if (deferred) {
        forumLoading_ = false;
        lists_.forumRebuild = true;
    } else {
        if (Gadget* list = Get(kLobbyForumList)) ClearItemList(list);
        if (Gadget* list = Get(kLobbyPostList)) ClearItemList(list);
        lists_.postTop = 0;
        forumLoading_ = true;
    }
}

void NetScreen::ClickUserRow(int row) {
    if (userLoading_ || row < 0) return;
    const LobbyClient* client = Client();
    if (client == nullptr || row >= client->UserCount()) return;
    lists_.users.selected = row;
    UpdateChallengeButtons();
}

void NetScreen::ClickForumRow(int row) {
    if (forumLoading_ || row < 0) return;
    LobbyClient* client = Client();
    if (client == nullptr || row >= client->ForumRowCount()) return;
    lists_.forum.selected = row;
    client->SelectForumRow(row);
    // A rebuild empties the item list, so it waits for Idle instead of running inside that list's
    // own click callback. It is needed because the selected row decides which posts show.
    lists_.forumRebuild = true;
}

void NetScreen::ClickUserItem(ListItem* item, const Rect&, int, int) {
    // An item's index counts from the first visible row: item 2 with top row 5 is user row 7.
    if (gScreen != nullptr && item != nullptr) gScreen->ClickUserRow(item->index + gScreen->lists_.users.top);
}

void NetScreen::ClickForumItem(ListItem* item, const Rect&, int, int) {
    if (gScreen != nullptr && item != nullptr) gScreen->ClickForumRow(item->index + gScreen->lists_.forum.top);
}

void NetScreen::DrawUserItem(ListItem* item, const Rect& rect) {
    // There may be more items than visible rows; the surplus ones draw nothing.
    if (gScreen == nullptr || item == nullptr || item->index >= gScreen->VisibleRows(0)) return;
    const LobbyClient* client = Client();
    const int row = item->index + gScreen->lists_.users.top;
    const LobbyUser* user = client != nullptr ? client->FindUserByIndex(row) : nullptr;
    // The client's list can shrink between a rebuild and this drawing; a row without a user stays
    // empty.
    if (user == nullptr) return;
    const Rect r{rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 1};
    const TextStyle& name = TextStyleAt(12);
    DrawTextShadowed(user->name, &r, kRowColour, name.size, (name.faceBits & 1) != 0 ? 1 : 0, false, 1, nullptr);
    if (user->roomMark != 0) {
        const TextStyle& mark = TextStyleAt(10);
        const std::string text = GetStringRef(kStringInRoom);
        DrawTextShadowed(text.c_str(), &r, kRowColour, mark.size, (mark.faceBits & 1) != 0 ? 1 : 0, false, 2, nullptr);
    }
    if (row == gScreen->lists_.users.selected) DrawRectOutline(rect, kOutlineColour, GetScreenPort());
}

void NetScreen::DrawForumItem(ListItem* item, const Rect& rect) {
    if (gScreen == nullptr || item == nullptr || item->index >= gScreen->VisibleRows(1)) return;
    LobbyClient* client = Client();
    const int row = item->index + gScreen->lists_.forum.top;
    // A result of 0 also skips the outline below, so the selection frame is not drawn for such a
    // row.
    if (client == nullptr || client->DrawForumRow(row, rect) == 0) return;
    if (row == gScreen->lists_.forum.selected) DrawRectOutline(rect, kOutlineColour, GetScreenPort());
}

void NetScreen::DrawPostItem(ListItem* item, const Rect& rect) {
    if (gScreen == nullptr || item == nullptr || item->index >= gScreen->VisibleRows(2)) return;
    if (LobbyClient* client = Client()) client->DrawTopicRow(item->index + gScreen->lists_.postTop, rect);
}

// ---- the lobby client's calls ----

bool NetScreen::ConfirmChallenge(const LobbyUser& from, bool asHost) {
    // asHost tells the role the challenger wants, so this machine takes the other: accepting a
    // challenge with asHost true makes it the joiner. Only answer 6 accepts; any other leaves role
    // and panel unchanged.
    const std::string text = WithName(asHost ? kStringHostChallenge : kStringJoinChallenge, from.name);
    if (GameMessageBox(text, GetStringRef(kStringCaption), 36) != 6) return false;
    SetHosting(!asHost);
    return true;
}

void NetScreen::ShowChallengeAnswer(const LobbyUser& user, bool hostChallengeDeclined) {
    if (StatusBannerExists()) HideStatusBanner();
    const std::string text = WithName(hostChallengeDeclined ? kStringHostDeclined : kStringJoinDeclined, user.name);
    GameMessageBox(text, GetStringRef(kStringCaption), 64);
    RebuildLists();
    SetPanelState(kPanelLobby);
}

void NetScreen::SetInGame(bool inGame) {
    if (inGame) {
        // A joiner without the host's set-up has no game to show yet: its
        // room shows the names and the link, the values hidden (a record of
        // zeros would read "Very strong" and "0%").
        if (IsNetworkJoiner() && !setupReceived_) {
            room_ = GameRoomRecord{};
            room_.strength[0] = room_.strength[1] = -1;
            room_.handicap[0] = room_.handicap[1] = -1;
        }
        if (panelState_ != kPanelRoom) {
            if (StatusBannerExists()) HideStatusBanner();
            ClearLists();
            UpdatePlayerNames();
            FillRoomTexts(true);
            SetPanelState(kPanelRoom);
        }
        const LobbyClient* client = Client();
        // Only the host is warned, and only while the link is not direct and the setting allows
        // it; a missing client counts as not direct.
        if (GetSetting(kSetLobbyConnectionWarn) != 0 && IsNetworkHost() &&
            !(client != nullptr && client->IsDirectConnection()))
            ShowConnectionWarning();
        return;
    }
    // Ending the game resets role and network flag only when the panel had left the lobby, so a
    // repeated call changes nothing.
    if (panelState_ == kPanelLobby) return;
    if (StatusBannerExists()) HideStatusBanner();
    if (gServices.setNetworkRole != nullptr) gServices.setNetworkRole(-1);
    if (GameSetup* s = GetGameSetup()) s->networkGame = 0;
    RebuildLists();
    SetPanelState(kPanelLobby);
}

// ---- the game room ----

void NetScreen::SetHosting(bool host) {
    // The role must be set before the room is filled, since FillRoomFromSetup returns at once for
    // a joiner. Role 1 is the host, 0 the joiner and -1 no network game.
    if (gServices.setNetworkRole != nullptr) gServices.setNetworkRole(host ? 1 : 0);
    if (GameSetup* s = GetGameSetup()) s->networkGame = 1;
    if (host) FillRoomFromSetup(true);
    SetPanelState(kPanelWaiting);
}

void NetScreen::FillRoomFromSetup(bool placeholderPath) {
    // The joiner's record comes from the host, so its own set-up must not overwrite it.
    if (IsNetworkJoiner()) return;
    GameSetup* s = CreateGameSetup();
    if (placeholderPath) {
        // The path names nothing until the chosen game's transfer sets it.
        CopyGameRoomText(s->fullPath, sizeof s->fullPath, kPlaceholderPath);
        RefreshSetupListsOnActivate();
    }
    const int local = LocalSide();
    CopyGameRoomText(room_.fileName, sizeof room_.fileName, s->fileName);
    CopyGameRoomText(room_.path, sizeof room_.path, s->fullPath);
    room_.hostSide = static_cast<uint8_t>(local);
    room_.otherSide = static_cast<uint8_t>(1 - local);
    // Strength, handicap and ready are indexed by side, not by host and joiner, so both machines
    // read the same entries. Clearing ready means that a newly chosen game has to be confirmed
    // again.
    for (int side = 0; side < 2; ++side) {
        room_.strength[side] = s->options.strength[side];
        room_.handicap[side] = s->HandicapScore(static_cast<int8_t>(side));
        room_.ready[side] = 0;
    }
    CopyGameRoomText(room_.playerName[local], kGameRoomNameBytes, s->playerName);
    CopyGameRoomText(room_.playerName[1 - local], kGameRoomNameBytes, "");
    room_.gameKind = SetupGameKindCode();
    const GameOptionBlock& o = s->options;
    // Sudden death with warning gives 2 and without it 1, either one before the timer; a timer
    // alone gives 3 and neither of them 0. Only 1 and 2 have a text in the room.
    room_.endKind = o.endSuddenDeath != 0 ? (o.endSuddenDeathWarn != 0 ? 2 : 1) : (o.endTimer != 0 ? 3 : 0);
    room_.timerValue = o.endTimer != 0 ? o.timerValue : 0;
    room_.endOnMorale = o.endMorale;
    room_.balance = SetupShownList() != nullptr && SetupSelectedEntry() >= 0
                        ? SetupShownList()->GetOddsClass(SetupSelectedEntry())
                        : 10;
    roomFlag_ = true;
    // The opponent's lobby name (string 30565 while unknown).
    const LobbyClient* client = Client();
    const char* opponent = client != nullptr ? client->OpponentName() : nullptr;
    CopyGameRoomText(s->opponentName, sizeof s->opponentName,
                     opponent != nullptr ? opponent : GetStringRef(kStringUnknownOpponent));
}

void NetScreen::RefreshGameRoomFromSetup() {
    RefreshRoomRecordFromSetup();
    // Without link status 4 nothing is sent, and the record is refreshed on this machine only.
    if (GetNetworkLinkStatus() == 4) NetSendGameSetup();
}

void NetScreen::RefreshRoomRecordFromSetup() {
    FillRoomFromSetup(false);
    UpdatePlayerNames();
}

void NetScreen::UpdatePlayerNames() {
    LobbyClient* client = Client();
    if (client == nullptr) return;
    GameSetup* s = CreateGameSetup();
    const LobbyUser* own = client->FindUserById(client->OwnUserId());
    // The opponent's name stays known after its entry left the list.
    const char* opponent = client->OpponentName();
    if (own != nullptr) s->SetPlayerName(own->name);
    CopyGameRoomText(s->opponentName, sizeof s->opponentName, opponent != nullptr ? opponent : "");
    // The names in the record follow the side: a local side of 1 puts the own name at index 1 and
    // the opponent's at 0.
    const int local = LocalSide();
    CopyGameRoomText(room_.playerName[local], kGameRoomNameBytes, s->playerName);
    CopyGameRoomText(room_.playerName[1 - local], kGameRoomNameBytes, s->opponentName);
}

void NetScreen::OnGameRoomInfo(const uint8_t* data, size_t size) {
    // Stored even when another screen is up, so the next visit to the lobby has the values; sound
    // and drawing are left for the current lobby screen.
    room_ = ReadGameRoomRecord(data, size);
    if (!IsLobbyScreenCurrent()) return;
    PlaySoundEffect('O');
    FillRoomTexts(panelState_ == kPanelRoom);
}

void NetScreen::OnSetupReceived() {
    // Away from the lobby the arrival is not recorded, so a setupReceived_ that is still false
    // makes the next Enter send joiner control 13.
    if (!IsLobbyScreenCurrent()) return;
    setupReceived_ = true;
    if (StatusBannerExists()) HideStatusBanner();
    ClearLists();
    UpdatePlayerNames();
    FillRoomTexts(true);
    SetPanelState(kPanelRoom);
}

void NetScreen::ResetRoomPanel() {
    room_.ready[0] = room_.ready[1] = 0;
    roomFlag_ = false;
    if (panelState_ == kPanelRoom) FillRoomTexts(true);
}

bool NetScreen::SetRoomReady(int side, bool ready) {
    if (side < 0 || side > 1) return false;
    const int32_t v = ready ? 1 : 0;
    // The result tells whether the flag changed, which lets a caller skip work for a repeated
    // message. The buttons are not updated here; they follow at the next ApplyPanelState.
    if (room_.ready[side] == v) return false;
    room_.ready[side] = v;
    return true;
}

// ---- idle, drawing, input ----

void NetScreen::Idle() {
    if (FrontEndApp().isQuitting()) {
        Leave();
        return;
    }
    if (!entered_) return;
    if (lists_.userRebuild) {
        // Lowered before the rebuild, so a request raised during the rebuild is kept for the next
        // step.
        lists_.userRebuild = false;
        lists_.users.selected = 0;
        RebuildUserList();
        UpdateChallengeButtons();
    }
    if (lists_.forumRebuild) {
        lists_.forumRebuild = false;
        RebuildForumLists();
    }
    LobbyClient* client = Client();
    // One poll for each drawing at most: Draw sets the flag and it is taken back here, so changes
    // from one poll can show before the next one.
    if (client != nullptr && drawnSincePoll_) {
        drawnSincePoll_ = false;
        if (client->IsLoggedIn()) {
            // The first such step after the log-in: the player's lobby name goes into the set-up,
            // the lists fill and the lobby panel opens. greeted_ stops this from repeating until
            // Enter clears it.
            if (!greeted_) {
                const LobbyUser* own = client->FindUserById(client->OwnUserId());
                if (own != nullptr)
                    if (GameSetup* s = GetGameSetup()) s->SetPlayerName(own->name);
                greeted_ = true;
                RebuildLists();
                SetPanelState(kPanelLobby);
                if (GetSetting(kSetLobbyHelp) != 0) ShowLobbyHelpTip();
            }
        } else if (client->LoginStep() == 0) {
            OnCommand(kLobbyLeave, 0);
            return;
        }
        // The client is fetched again, because the calls above may have changed it since the
        // pointer was read.
        if (Client() != nullptr) Client()->Poll();
    }
    // Poll can lead to calls that leave the screen; its gadgets are then freed and must not be
    // used below.
    if (!entered_) return;
    if (!IsChatWindowOpen()) UpdateGadgetHover(gadgets);
    BlinkChatButton();
}

void NetScreen::DrawLoading(int list) {
    Gadget* g = Get(kListGadget[list]);
    if (g == nullptr) return;
    DrawPortShaded(nullptr, g->rect, 0);
    static const char* const kDots[] = {"", ".", "..", "..."};
    // The dots move on every 250 ms and start over after a second: at 1600 ms, 1600 / 250 = 6 and
    // 6 % 4 = 2, which gives two dots.
    const char* dots = kDots[(PlatformTicksMs() / kDotsStepMs) % 4];
    const GadgetTextStyle style = TextStyleForCode(18);
    DrawTextShadowed(dots, &g->rect, style.colour, style.size, 0, false, 1, nullptr);
}

void NetScreen::Draw() {
    // Set even when there are no gadgets, or Idle would stop polling the client.
    drawnSincePoll_ = true;
    if (gadgets == nullptr) return;
    DrawGadgetSet(gadgets);
    Gadget* bar = Get(kLobbyBalance);
    if (bar != nullptr && !Gadget::IsHidden(bar)) DrawBalanceBarAt(bar->rect, GameRoomBalanceLevel(room_));
    if (userLoading_) DrawLoading(0);
    if (forumLoading_) DrawLoading(1);
    // Shading comes after the gadgets so it covers them; the panel without a shade has an empty
    // rectangle and skips it.
    if (RectWidth(shade_) > 0 && RectHeight(shade_) > 0) {
        DrawPortShaded(nullptr, shade_, 0);
        // The buttons still usable over the dimmed part are drawn again.
        for (int id : {kLobbyLeave, kLobbyChat}) {
            Gadget* g = Get(id);
            if (g != nullptr && Gadget::IsEnabled(g) && !Gadget::IsHidden(g)) DrawGadget(g);
        }
    }
}

void NetScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr) return;
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    if (id >= 0) OnCommand(id, event->modifiers);
}

// True only while a challenge sent from here waits for its answer, so presses can still reach the
// screen while the banner is up; Leave is the one gadget the panel's mask enables then.
bool NetScreen::TakesPressesUnderBanner() {
    const LobbyClient* client = Client();
    return entered_ && panelState_ == kPanelWaiting && client != nullptr &&
           (client->State() == LOBBY_CHALLENGE_HOST_SENT || client->State() == LOBBY_CHALLENGE_JOIN_SENT);
}

void NetScreen::OnMouseUp(InputEvent* event) {
    if (event != nullptr) GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
}

void NetScreen::OnKey(InputEvent* event) {
    // Escape while the log-in waits for the service ends it, as Leave does.
    const LobbyClient* client = Client();
    // Only before the log-in is complete; afterwards Escape does nothing here.
    if (event != nullptr && event->kind == kInputChar && event->key == 27 && client != nullptr &&
        !client->IsLoggedIn())
        OnCommand(kLobbyLeave, 0);
}

void NetScreen::Challenge(bool host) {
    LobbyClient* client = Client();
    // The button state is tested as well as the click, and the user id once more below, since the
    // list may have changed after the button was enabled.
    if (client == nullptr || !Gadget::IsEnabled(Get(host ? kLobbyChallengeHost : kLobbyChallengeJoin))) return;
    const int32_t id = client->UserIdAtIndex(lists_.users.selected);
    if (id < 1 || id == client->OwnUserId()) return;
    if (StatusBannerExists()) ShowStatusBanner(GetStringRef(kStringConnecting));
    // A challenge that cannot be sent leaves role, network flag and panel as they were.
    if (!client->SendChallenge(id, host)) {
        if (StatusBannerExists()) HideStatusBanner();
        return;
    }
    // A challenger that hosts also fills the room from its set-up through SetHosting; a joining
    // challenger only takes role 0 and waits for the host's data.
    if (host) {
        SetHosting(true);
        return;
    }
    if (gServices.setNetworkRole != nullptr) gServices.setNetworkRole(0);
    if (GameSetup* s = GetGameSetup()) s->networkGame = 1;
    SetPanelState(kPanelWaiting);
}

void NetScreen::Compose(bool reply) {
    LobbyClient* client = Client();
    if (client == nullptr) return;
    MessageComposerRecord record;
    record.mode = reply ? 1 : 0;
    // A reply starts with the current topic's text as subject, but only its body is posted.
    if (reply) CopyGameRoomText(record.subject, sizeof record.subject, client->CurrentTopicText());
    if (!ShowMessageComposer(&record)) return;
    const int code = reply ? client->PostReply(record.body) : client->PostNewTopic(record.subject, record.body);
    if (code == 0) lists_.forumRebuild = true;
}

void NetScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_ || gadgets == nullptr) return;
    LobbyClient* client = Client();
    switch (id) {
        case kLobbyLeave: {
            // A refusal returns before role, network flag or client are touched, so the game goes
            // on.
            if (client != nullptr && client->IsInGame() && !AskYesNo(GetStringRef(kStringLeaveRoomQuestion))) return;
            if (gServices.setNetworkRole != nullptr) gServices.setNetworkRole(-1);
            if (GameSetup* s = GetGameSetup()) s->networkGame = 0;
            if (client != nullptr) client->LeaveLobby();
            // A challenge left unanswered took its banner along.
            if (StatusBannerExists()) HideStatusBanner();
            SetScreenMode(kScreenModeMainMenu);
            return;
        }
        case kLobbyStart:
            // Clears the begin flags before the start; the clearer added in the constructor is
            // there to drop setupReceived_ at this point.
            ResetBeginFlags();
            if (gServices.startNetworkGame != nullptr) gServices.startNetworkGame();
            return;
        case kLobbyLeaveRoom:
            if (!AskYesNo(GetStringRef(IsNetworkHost() ? kStringLeaveHostQuestion : kStringLeaveJoinQuestion))) return;
            // Only the link is ended here; role and panel are reset by SetInGame(false).
            if (client != nullptr) client->EndGameLink();
            return;
        case kLobbyChooseGame: SetScreenMode(kScreenModeGameSetup); return;
        case kLobbyReady: {
            if (client == nullptr || !client->IsInGame()) return;
            const int local = LocalSide();
            room_.ready[local] = room_.ready[local] != 0 ? 0 : 1;
            // Control 5 announces ready and 4 not ready, read after the toggle: a flag going from
            // 0 to 1 sends 5.
            const int code = room_.ready[local] != 0 ? 5 : 4;
            if (IsNetworkHost()) NetSendHostControl(code);
            else NetSendJoinerControl(code);
            PlaySoundEffect('O');
            ApplyPanelState();
            return;
        }
        case kLobbyChallengeHost: Challenge(true); return;
        case kLobbyChallengeJoin: Challenge(false); return;
        case kLobbyNewTopic: Compose(false); return;
        case kLobbyReply: Compose(true); return;
        case kLobbyChat: ShowChatWindow(!IsChatWindowOpen()); return;
        default: return;
    }
}

void RegisterNetScreen() {
    RegisterScreenMaker(kScreenModeLobby, [] { return static_cast<QVScreen*>(new NetScreen()); });
}
