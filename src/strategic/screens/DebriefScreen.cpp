/*
 * Shows the outcome of a battle or campaign and leads the player on from it. Enter builds the
 * gadgets, reads side, game kind and node owners from the game state and lets ChooseDebriefEntry
 * settle the view and buttons. Refresh then gathers the figures and fills the labels and texts,
 * and Draw paints maps, bars and result lines from those stored values. Commands flip the view or
 * the details and refresh again, or change the screen mode. Two file-level flags record which
 * machine of a network game is done, and the battle's data is held until the screen is left for
 * something other than the soldier cards.
 */
#include "strategic/screens/DebriefScreen.h"

#include <algorithm>
#include <cstdio>

#include "battle/sim/BattleConclusion.h"
#include "battle/sim/BattleEnd.h"
#include "battle/units/BattleData.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/ViewState.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/StratMapSections.h"
#include "strategic/CampaignTurn.h"
#include "strategic/ScreensNet.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/MapScreen.h"
#include "strategic/screens/SaveGameAs.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicScreen.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "platform/font.h"
#include "platform/process.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"

namespace {
constexpr int kTextDebriefCampaignEnded = 31416;
constexpr int kTextWaitingForPeer = 19456;
constexpr int kControlDebriefDone = 16;
constexpr uint32_t kStrengthTextColour = 0xFFBFD5BD;

// The built-in layout: {id, image set or text style, type, x, y, width, height}.
constexpr LayoutEntry DebriefLayoutEntry(int id, int set, int type, int x, int y, int w, int h) {
    return LayoutEntry{id, set, type, x, y, w, h, {}};
}
// Built at compile time and indexed by gadget id, so an entry's position and its id must stay
// equal. The loops derive the id from block, row and column.
struct DebriefBuiltInTable {
    LayoutEntry e[kDebriefLayoutCount];
    constexpr DebriefBuiltInTable() : e{} {
        e[0] = DebriefLayoutEntry(0, 42, kGadgetPicture, 0, 55, 1024, 478);
        e[1] = DebriefLayoutEntry(1, -1, kGadgetTextImage, 214, 60, 600, 446);
        e[2] = DebriefLayoutEntry(2, 45, kGadgetPicture, 401, 510, 237, 55);
        e[3] = DebriefLayoutEntry(3, 43, kGadgetPush, 116, 690, 123, 22);
        e[4] = DebriefLayoutEntry(4, 43, kGadgetPush, 240, 690, 123, 22);
        const int buttons[4] = {384, 540, 697, 856};
        for (int i = 0; i < 4; ++i) e[5 + i] = DebriefLayoutEntry(5 + i, 0, kGadgetPush, buttons[i], 700, 151, 46);
        e[9] = DebriefLayoutEntry(9, 23, kGadgetTextImage, 278, 16, 488, 33);
        e[10] = DebriefLayoutEntry(10, 18, kGadgetTextImage, 401, 519, 237, 15);
        e[11] = DebriefLayoutEntry(11, 14, kGadgetTextImage, 128, 543, 51, 12);
        e[12] = DebriefLayoutEntry(12, 14, kGadgetTextImage, 701, 544, 51, 12);
        // Column headers: per block (left, right) two rows of three.
        const int headerX[2][3] = {{198, 300, 402}, {598, 700, 802}};
        const int headerY[2] = {566, 620};
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) {
                    // Ids 13 to 24: the right block's first row, third column is 13 + 6 + 0 + 2 =
                    // 21.
                    const int id = 13 + b * 6 + r * 3 + c;
                    e[id] = DebriefLayoutEntry(id, 15, kGadgetTextImage, headerX[b][c], headerY[r], 99, 12);
                }
        // Row labels: per block five rows.
        const int labelX[2] = {123, 521};
        const int labelY[5] = {583, 599, 637, 653, 671};
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 5; ++r) {
                // Ids 25 to 34: the right block's last row is 25 + 5 + 4 = 34.
                const int id = 25 + b * 5 + r;
                e[id] = DebriefLayoutEntry(id, 25, kGadgetTextImage, labelX[b], labelY[r], 76, 12);
            }
        e[35] = DebriefLayoutEntry(35, -1, kGadgetTextImage, 408, 537, 218, 16);
        e[36] = DebriefLayoutEntry(36, -1, kGadgetTextImage, 185, 541, 144, 14);
        e[37] = DebriefLayoutEntry(37, -1, kGadgetTextImage, 757, 543, 144, 14);
        // The loss figures: per block five rows of three.
        const int figureX[2][3] = {{198, 301, 403}, {598, 701, 803}};
        const int figureY[5] = {583, 599, 637, 654, 669};
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c) {
                    // The same block, row and column order in which Refresh writes the figures, so
                    // the two must change together.
                    const int id = kDebriefFirstFigure + b * kDebriefLossFigures + r * 3 + c;
                    e[id] = DebriefLayoutEntry(id, 28, kGadgetTextImage, figureX[b][c], figureY[r], 98, 12);
                }
        e[68] = DebriefLayoutEntry(68, 44, kGadgetPicture, 116, 563, 797, 131);
    }
};
constexpr DebriefBuiltInTable kDebriefBuiltIn;

// Set by the constructor and cleared by the destructor; the object is not owned through this
// pointer.
DebriefScreen* gDebrief = nullptr;
// This machine has pressed Continue in a network campaign. Kept outside the class, like the peer's
// flag, so that PressDebriefContinue works without a screen.
bool gDebriefDone = false;
bool gPeerDone = false;

void ClearFlags() { gDebriefDone = gPeerDone = false; }

// The callback MakeGadgets gives to the gadgets. It forwards to OnCommand only while the
// debriefing is entered and current, so a late release during a screen change does nothing.
void DebriefGadgetReleased(Gadget* g, int inside) {
    if (inside && g != nullptr && gDebrief != nullptr && gDebrief->IsEntered() && GetCurrentScreen() == gDebrief)
        gDebrief->OnCommand(g->id, GetGadgetModifiers(g));
}

// Accepts null, so the result of Get can be passed without a check.
void ShowDebriefGadget(Gadget* g, bool shown) {
    if (g == nullptr) return;
    if (shown) ShowGadget(g, true);
    else HideGadget(g, true);
}

// The hook is optional: without it the answer is false and the values stay as the caller made
// them.
bool SetupValues(UiGameSetupValues* v) {
    return UiFrontEnd().readGameSetup != nullptr && UiFrontEnd().readGameSetup(v);
}
}  // namespace

DebriefScreen* GetDebriefScreen() { return gDebrief; }

bool IsDebriefDone() { return gDebriefDone; }
bool IsDebriefPeerDone() { return gPeerDone; }
void SetDebriefDone() { gDebriefDone = true; }
void SetDebriefPeerDone() { gPeerDone = true; }
void ClearDebriefDoneFlags() { ClearFlags(); }

DebriefScreen::DebriefScreen() : QVScreen(0) {
    FreeGadgets();
    gDebrief = this;
    // The built-in positions are copied into the object's own entries before LoadLayout works on
    // them. layout_ points into entries_, so both live as long as the screen.
    std::copy(std::begin(kDebriefBuiltIn.e), std::end(kDebriefBuiltIn.e), entries_);
    layout_.count = kDebriefLayoutCount;
    layout_.entries = entries_;
    texts_ = std::make_unique<ScreenTextTable>(kDebriefTextCount);
    LoadLayout("Debrief", &layout_, texts_.get());
    // The texts the screen writes itself start empty.
    for (int i = 5; i <= 35; ++i) texts_->SetText(static_cast<uint16_t>(i), "");
    int bad = -1;
    BuildStratMapTileLayout(gStratMapLayout.setupTileCoords, &tiles_, &bad);
    // -1 means no known owner; DrawCampaignTiles leaves such tiles out.
    std::fill(std::begin(owners_), std::end(owners_), -1);
    // ClearFlags touches nothing but the file-level flags, so the registered function stays valid
    // after this screen is destroyed.
    AddBeginFlagsClearer(ClearFlags);
}

DebriefScreen::~DebriefScreen() {
    // Returns early when the screen is not entered, which is why the overview is disposed of
    // separately below.
    Leave();
    DisposePortIfAny(overview_);
    overview_ = nullptr;
    // Compared first, so that destroying an older screen does not clear the pointer to a newer
    // one.
    if (gDebrief == this) gDebrief = nullptr;
}

Gadget* DebriefScreen::Get(int id) const { return GetGadget(gadgets, id); }

// A missing gadget gives an empty rectangle, whose zero width makes the bar drawing do nothing.
Rect DebriefScreen::GadgetRect(int id) const {
    const Gadget* g = Get(id);
    return g != nullptr ? g->rect : Rect{};
}

// Frees the old set first, so it can run on each entry. The set and the release callback are
// stored in the parameters once before the loop, which relies on Reset keeping them.
void DebriefScreen::MakeGadgets() {
    FreeGadgets();
    gadgets = NewGadgetSet(GetScreenPort(), kDebriefLayoutCount);
    GadgetParams params;
    params.set = gadgets;
    params.data2 = reinterpret_cast<void*>(&DebriefGadgetReleased);
    for (int i = 0; i < kDebriefLayoutCount; ++i) {
        params.Reset();
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    // The bars and the frame are drawn by the screen; they take no presses.
    for (int id : {kDebriefOverviewFrame, kDebriefShareBar, kDebriefLeftStrength, kDebriefRightStrength})
        SetGadgetEnabled(Get(id), false);
    SetRenderContext(GetScreenPort());
}

// The order matters: gadgets must exist before buttons are shown or hidden, the side, kind and map
// must be known before the entry is chosen, and Refresh comes last because it reads all of these.
void DebriefScreen::Enter() {
    // 1. The map screen object, entered once without switching to it, so
    // that its picture builder is ready.
    if (GetMapScreen() == nullptr) {
        if (QVScreen* map = MakeScreen(kMapScreenMode)) static_cast<MapScreen*>(map)->PrepareFor(GetScreenMode());
        // Clears the current screen after the map screen was prepared; this screen makes itself
        // current just below.
        SetCurrentScreen(nullptr);
    }
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    // Each visit starts with the rule that leaving frees the battle's data; the soldiers command
    // lifts it again.
    keepBattleData_ = false;
    const int previous = GetScreenModeHistory(1);
    // Coming straight from the battle clears the done flags, restores the display mode, closes the
    // details and starts the music. Returning from the soldier cards must do none of this.
    const bool fromBattle = previous == kScreenModeBattle;
    // 2. The background, then the gadgets.
    if (background_ != nullptr) ReleaseResource(background_);
    background_ = LoadPicture(kDebriefPicture);
    if (background_ != nullptr) SetScreenBackground(background_, PictureOf(background_)->bounds);
    Rect design{};
    GetScreenDesignRect(&design);
    if (background_ != nullptr) SetScreenBackground(background_, design);
    MakeGadgets();
    // 3. A new battle's debriefing: nobody is done with it yet.
    if (fromBattle) ClearFlags();

    // 5. The cursor shown; the local side and the game kind.
    ResetCursorShowCount();
    GameState* gs = GameStateHolder::Current();
    StrategicMap* strategic = GetStrategicMap();
    UiGameSetupValues setup;
    const bool haveSetup = SetupValues(&setup);
    // Every value other than 1 becomes side 0, so localSide_ can index the two-element record
    // arrays.
    localSide_ = gs != nullptr ? (gs->campaign.params.localSide == 1 ? 1 : 0) : (setup.side == 1 ? 1 : 0);
    // With neither a game nor set-up values the kind falls back to 1, the single battle, which
    // skips the strategic parts below.
    gameKind_ = gs != nullptr ? gs->campaign.params.gameKind : (haveSetup ? setup.gameKind : 1);
    swapped_ = StratMapSideLayoutFlag();
    const bool single = gameKind_ == 1;

    // 6. The shown map and the owners of the strategic map's nodes.
    std::fill(std::begin(owners_), std::end(owners_), -1);
    shownMap_ = -1;
    if (gs != nullptr) {
        if (single) {
            shownMap_ = GameState::NextCampaignMap(0);
        } else {
            // Control is brought up to date first, because the owners read below come from the
            // nodes.
            if (strategic != nullptr) strategic->UpdateAllControl(gs);
            // An index beyond the map slots becomes -1, which makes Draw skip the overview.
            shownMap_ = gs->battle.mapIndex < kMapSlots ? gs->battle.mapIndex : -1;
            // Maps without a node, and nodes with an owner above 2, end as -1.
            for (int m = 0; m < kDebriefMapTiles; ++m)
                if (const StrategicNode* node = strategic != nullptr ? strategic->FindNodeOfMap(m) : nullptr)
                    owners_[m] = node->owner <= 2 ? node->owner : -1;
        }
    }
    // 7. Back from a battle that had switched the display mode.
    if (fromBattle) {
        ApplyRequestedDisplayMode();
        // A fresh battle opens on the result panel, whatever was open at the last debriefing.
        details_ = false;
    }
    // 8. The chat button.
    if (UiFrontEnd().createChatButton) UiFrontEnd().createChatButton(20, 740);
    SetRenderContext(GetScreenPort());

    // 4 and 9 to 12: the view and the buttons.
    bool ended = false;
    if (!single && strategic != nullptr && gs != nullptr) {
        // The check runs before the question, so that the answer takes the battle just fought into
        // account.
        strategic->CheckCampaignEnd(gs);
        ended = strategic->IsCampaignOver();
    }
    DebriefEntryInput in;
    in.gameKind = gameKind_;
    in.campaignEnded = ended;
    in.previousMode = previous;
    in.modeBeforeThat = GetScreenModeHistory(2);
    in.pendingBattleLeft = strategic != nullptr && strategic->PendingCount() > 0;
    in.campaignId = gs != nullptr ? gs->campaignId : 0;
    // Back from the soldier cards (mode 15) the view_ of the last visit is passed on; otherwise
    // ChooseDebriefEntry ignores it.
    in.keepView = previous == 15;
    in.currentView = view_;
    const DebriefEntry entry = ChooseDebriefEntry(in);
    view_ = entry.view;
    campaignScore_ = entry.campaignScore;
    ShowDebriefGadget(Get(kDebriefView), entry.viewButton);
    ShowDebriefGadget(Get(kDebriefSoldiers), entry.soldiersButton);
    ShowDebriefGadget(Get(kDebriefSave), entry.saveButton);
    // 11. On the network host Continue waits for the joiner's debriefing.
    if (ScreensNet().IsHost()) SetGadgetEnabled(Get(kDebriefContinue), ScreensNet().PeerInDebrief());
    if (entry.endBanner) ShowStatusBanner(GetStringRef(kTextDebriefCampaignEnded));

    // 13. The debriefing's music after a battle.
    if (fromBattle && gs != nullptr) {
        const int score = campaignScore_ ? gs->campaign.statsB[localSide_].scoreCode
                                         : gs->campaign.statsA[localSide_].scoreCode;
        // A positive score favours side 0 and a negative one side 1, so 3 is a win for side 0 and
        // a loss for side 1, while 0 is a win for neither. won_ is kept because stopping the music
        // needs the same side and result.
        won_ = localSide_ == 0 ? score > 0 : score < 0;
        PlayDebriefMusic(localSide_, won_);
    }
    // 14. A new overview picture when drawn.
    DisposePortIfAny(overview_);
    overview_ = nullptr;
    // Allows one new attempt at the picture per entry.
    overviewTried_ = false;
    Refresh();
}

// May be called twice: entered_ is dropped first, so a second call, such as the destructor's,
// returns at once and gadget callbacks are ignored while the gadgets are freed.
void DebriefScreen::Leave() {
    if (!entered_) return;
    entered_ = false;
    LeaveScreenBackground(this, &background_);
    ClearCursorOffset();
    if (UiFrontEnd().freeChatButton) UiFrontEnd().freeChatButton();
    FreeGadgets();
    DisposePortIfAny(overview_);
    overview_ = nullptr;
    ReleasePointerCapture();
    // The battle's data serves the debriefing and the soldier cards opened
    // from it; leaving for anything else frees it, and the freed pages go
    // back to the system.
    if (!keepBattleData_) {
        ClearBattleData();
        ReturnFreeHeapToSystem();
    }
}

// Recomputes everything that depends on the view or the details and pushes it into gadgets and
// texts. Runs at the end of Enter and after each toggle; Draw relies on its results and gathers no
// figures itself.
void DebriefScreen::Refresh() {
    GameState* gs = GameStateHolder::Current();
    const bool campaign = view_ == 1;
    const BattleUnits& units = CurrentBattleUnits();
    int forces[2] = {0, 0}, start[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        // The current force value is taken from the live battle units, the starting one from the
        // game state. That is one reason the units must outlast a visit to the soldier cards.
        forces[side] = units.sides[side].moraleBaseline;
        start[side] = gs != nullptr ? gs->battle.startStrength[side] : 0;
    }
    figures_ = gs != nullptr ? GatherDebriefFigures(*gs, campaign, forces, start, swapped_, localSide_) : DebriefFigures{};
    // 1b. The score text.
    scoreText_.clear();
    if (gs != nullptr) AppendScoreText(&scoreText_, figures_.scoreCode);
    texts_->SetText(5, scoreText_.c_str());
    SetGadgetLabel(Get(kDebriefScoreText), scoreText_.c_str());
    // The loss blocks into texts 6..35 and their gadgets.
    for (int i = 0; i < 2 * kDebriefLossFigures; ++i) {
        // The left block fills the first 15 places and the right block the rest: i = 20 is
        // right[5], written to text 26 and to the gadget 20 after the first figure.
        const int32_t v = i < kDebriefLossFigures ? figures_.losses.left[i] : figures_.losses.right[i - kDebriefLossFigures];
        figureTexts_[i] = std::to_string(v);
        texts_->SetText(static_cast<uint16_t>(6 + i), figureTexts_[i].c_str());
        SetGadgetLabel(Get(kDebriefFirstFigure + i), figureTexts_[i].c_str());
    }
    // Details or the result panel.
    for (int id = kDebriefFirstHeader; id < kDebriefShareBar; ++id) ShowDebriefGadget(Get(id), details_);
    for (int i = 0; i < 2 * kDebriefLossFigures; ++i) ShowDebriefGadget(Get(kDebriefFirstFigure + i), details_);
    // The result panel and the loss table exclude each other; DrawResultTexts is called by the
    // same flag.
    ShowDebriefGadget(Get(kDebriefResultPanel), !details_);
    for (int id : {kDebriefResultPanel, kDebriefOverviewFrame, kDebriefStrategicMap}) SetGadgetEnabled(Get(id), false);
    // The two maps: the strategic map in the campaign view, the overview's frame in the battle view.
    if (Gadget* g = Get(kDebriefStrategicMap)) campaign ? ShowGadget(g, false) : HideGadget(g, true);
    if (Gadget* g = Get(kDebriefOverviewFrame)) campaign ? HideGadget(g, true) : ShowGadget(g, false);
    // The captions: gadget 3 by the details, gadget 4 by the view and kind,
    // the side captions by where each side's bar is.
    if (const char* t = texts_->At(details_ ? 1 : 0)) SetGadgetLabel(Get(kDebriefDetails), t);
    // A single battle has no view button to caption, since ChooseDebriefEntry hides it.
    if (gameKind_ != 1) {
        // The campaign view uses text 2; the battle view uses text 3 for game kind 2 and text 4
        // for the other kinds.
        const int caption = campaign ? 2 : (gameKind_ == 2 ? 3 : 4);
        if (const char* t = texts_->At(static_cast<uint16_t>(caption))) SetGadgetLabel(Get(kDebriefView), t);
    }
    for (int k = 0; k < 2; ++k) {
        // With the flag clear the left caption is side 0's, with it set side 1's, matching
        // DrawStrengthBars.
        const int side = (k == 0) != swapped_ ? 0 : 1;
        // Read from the layout entry and not from the gadget, so repeated refreshes do not swap
        // the captions back and forth.
        sideCaptions_[k] = entries_[kDebriefLeftCaption + side].label;
        SetGadgetLabel(Get(kDebriefLeftCaption + k), sideCaptions_[k].c_str());
    }
    // The result panel's texts.
    resultTexts_.clear();
    // Both views add three lines, using an empty one where there is nothing to say;
    // DrawResultTexts skips those. Without a game state the list stays empty.
    if (gs != nullptr) {
        if (campaign) {
            const CampaignResultTexts t = GetCampaignResultTexts(gs);
            resultTexts_.push_back(CampaignHeadlineText(t));
            resultTexts_.push_back(t.verdict != 0 ? GetStringRef(t.verdict) : "");
            resultTexts_.push_back("");
        } else {
            const BattleEndTexts t = GetBattleEndTexts(*gs);
            // A reason of 0 still gets a line, the unknown-reason text, whereas a missing outcome
            // or balance is left blank.
            resultTexts_.push_back(t.reason != 0 ? GetStringRef(t.reason) : kUnknownReasonText);
            resultTexts_.push_back(t.outcome != 0 ? GetStringRef(t.outcome) : "");
            resultTexts_.push_back(t.balance != 0 ? GetStringRef(t.balance) : "");
        }
    }
}

// --- commands ------------------------------------------------------------------------

void DebriefScreen::OnCommand(int32_t id, uint32_t) {
    // Commands can come from a gadget callback as well as from a press, so both the entered state
    // and the gadgets are checked.
    if (!entered_ || gadgets == nullptr) return;
    switch (id) {
        case kDebriefDetails:
            details_ = !details_;
            Refresh();
            return;
        case kDebriefView:
            view_ = view_ == 1 ? 0 : 1;
            Refresh();
            return;
        case kDebriefSoldiers:
            // Must be set before the mode changes, because Leave reads it to decide whether to
            // free the battle's data.
            keepBattleData_ = true;
            SetScreenMode(15);
            return;
        case kDebriefSave: SaveGameAs(); return;
        case kDebriefExit: Exit(); return;
        case kDebriefContinue: Continue(); return;
        default: return;
    }
}

// Abandons the debriefing for the lobby or the set-up without telling the peer or setting a done
// flag.
void DebriefScreen::Exit() {
    StopDebriefMusic(localSide_, won_);
    ClearBattleData();
    SetScreenMode(ScreensNet().IsNetworkGame() ? kScreenModeLobby : kScreenModeGameSetup);
}

// The Continue step without the screen: it returns the choice and leaves mode changes and banners
// to the caller. In a network campaign the machine that presses first finds gPeerDone false, sends
// its control message and waits; the one that presses second finds it true, sends the message too
// and continues the campaign.
DebriefContinue PressDebriefContinue(int gameKind) {
    ClearBattleData();
    StrategicScreensNet& net = ScreensNet();
    const DebriefContinue choice = ChooseDebriefContinue(gameKind, net.IsNetworkGame(), gPeerDone);
    if (choice == DebriefContinue::kWaitForPeer || choice == DebriefContinue::kNetContinue) {
        // Set before the message goes out and before the campaign continues, so whatever follows
        // already sees this machine as done.
        gDebriefDone = true;
        net.SendControl(kControlDebriefDone);
        if (choice == DebriefContinue::kNetContinue) net.ContinueCampaign();
    }
    return choice;
}

void DebriefScreen::Continue() {
    StopDebriefMusic(localSide_, won_);
    switch (PressDebriefContinue(gameKind_)) {
        case DebriefContinue::kLobby: SetScreenMode(kScreenModeLobby); return;
        case DebriefContinue::kSetup: SetScreenMode(kScreenModeGameSetup); return;
        // The screen stays open behind the banner; going on is left to the peer's message.
        case DebriefContinue::kWaitForPeer: ShowStatusBanner(GetStringRef(kTextWaitingForPeer)); return;
        // PressDebriefContinue has already continued the campaign, so no mode is set here.
        case DebriefContinue::kNetContinue: return;
        case DebriefContinue::kTurnSequence: {
            // Reload the game file, then the next battle, the next turn or the end.
            CampaignTurn turn;
            UiGameSetupValues setup;
            // The file is named before ContinueAfterBattle, which reloads it; without set-up
            // values the turn keeps its own default.
            if (SetupValues(&setup)) turn.SetGameFile(setup.fullPath);
            const CampaignStep step = turn.ContinueAfterBattle();
            // The strategic screen shows the step's log (a new turn's line).
            PassStepToStrategicScreen(step);
            // A next mode of 0 means no screen change. The step was handed over first, so the
            // strategic screen has it when it opens.
            if (step.nextMode != 0) SetScreenMode(step.nextMode);
            return;
        }
    }
}

// --- events --------------------------------------------------------------------------

void DebriefScreen::OnKey(InputEvent*) { HideStatusBanner(); }

// An open popup swallows the press: the click closes it and reaches no gadget.
void DebriefScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr || gadgets == nullptr) return;
    if (PopupBlocksInput()) {
        ClosePopup();
        return;
    }
    HideStatusBanner();
    // A negative id means that the press chose no command.
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    if (id >= 0) OnCommand(id, event->modifiers);
}

void DebriefScreen::OnMouseUp(InputEvent* event) {
    // The returned id is not used here; releases reach OnCommand through DebriefGadgetReleased.
    if (event != nullptr && gadgets != nullptr) GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease);
}

void DebriefScreen::Idle() {
    const bool chatOpen = UiFrontEnd().isChatWindowOpen != nullptr && UiFrontEnd().isChatWindowOpen();
    // Hover effects pause while this machine waits to begin or the chat window is open.
    if (!IsLocalWaitingToBegin() && !chatOpen) UpdateGadgetHover(gadgets);
    // Repeated from Enter because the joiner may reach its debriefing after the host, and the
    // button has to come alive then.
    if (ScreensNet().IsHost()) SetGadgetEnabled(Get(kDebriefContinue), ScreensNet().PeerInDebrief());
    if (UiFrontEnd().blinkChatButton) UiFrontEnd().blinkChatButton();
}

// --- drawing -------------------------------------------------------------------------

void DebriefScreen::Draw() {
    // No gadgets means the screen has been left, and the rectangles used below would be empty.
    if (gadgets == nullptr) return;
    // 1. The battle map's overview, made once for the frame.
    // (A map whose files do not read is not tried again every frame.)
    if (view_ == 0 && overview_ == nullptr && shownMap_ >= 0 && !overviewTried_) {
        overview_ = MakeOverviewPicture(GadgetRect(kDebriefOverviewFrame), shownMap_, false, true);
        // Set even when no picture came back, which is what stops the retries until the next
        // entry.
        overviewTried_ = true;
    }
    // 2. The gadgets; 3. the map of the view.
    DrawGadgetSet(gadgets);
    // The maps are drawn after the gadgets so that they lie on top of the frames.
    if (view_ == 1) {
        DrawCampaignTiles();
    } else if (overview_ != nullptr) {
        const Rect frame = GadgetRect(kDebriefOverviewFrame);
        const int w = RectWidth(overview_->portRect), h = RectHeight(overview_->portRect);
        // Centres the picture in its frame: 500 pixels in a 600-pixel frame start 50 from the left
        // edge.
        const int left = frame.left + (RectWidth(frame) - w) / 2, top = frame.top + (RectHeight(frame) - h) / 2;
        CopyPortBits(overview_, GetScreenPort(), overview_->portRect, Rect{left, top, left + w, top + h});
    }
    DrawShareBar();
    DrawStrengthBars();
    if (!details_) DrawResultTexts();
}

void DebriefScreen::DrawCampaignTiles() {
    const Rect origin = GadgetRect(kDebriefStrategicMap);
    for (const LayoutEntry& tile : tiles_) {
        const int map = tile.id;
        // The tile's id serves as a map number and indexes owners_, so it is checked against the
        // array's size first.
        if (map < 0 || map >= kDebriefMapTiles) continue;
        const int owner = owners_[map];
        // The owner doubles as the image frame, so it must also be below the number of frames in
        // the set.
        if (owner < 0 || owner >= GetGadgetFrameCount(tile.imageSet)) continue;
        DrawGadgetImage(GetScreenPort(), tile.imageSet, origin.left + tile.x, origin.top + tile.y, owner, true);
    }
}

// Painted from back to front: the bar's ground, the two shares, the difference text, then the
// score mark, which would be hidden if drawn earlier.
void DebriefScreen::DrawShareBar() {
    const Rect bar = GadgetRect(kDebriefShareBar);
    const int width = RectWidth(bar);
    if (width <= 0) return;
    FillRectPaletteColor(bar, 8);
    BarSpan spans[2];
    ShareBarSpans(width, figures_.shares, swapped_, spans);
    // Indexed by side, not by position, so a side keeps its colour when the placement is swapped.
    // Side 1 is painted second and covers side 0 where the spans meet.
    const int colours[2] = {92, 28};
    for (int side = 0; side < 2; ++side)
        if (spans[side].width > 0)
            FillRectPaletteColor(Rect{bar.left + spans[side].x, bar.top, bar.left + spans[side].x + spans[side].width,
                                      bar.bottom},
                                 static_cast<uint8_t>(colours[side]));
    const std::string difference = DebriefDifferenceText(figures_.difference);
    if (!difference.empty())
        DrawTextInRect(difference.c_str(), &bar, GetPaletteColor(249, 255), 10, 0, false, 1, nullptr);
    // The campaign's score target for the day and turn.
    const GameState* gs = GameStateHolder::Current();
    int x = 0;
    // The conditions run left to right, so x is used only after CampaignScoreMarkX has set it. The
    // 2-pixel mark fits because that function keeps x at least 2 below the width.
    if (gs != nullptr && gs->campaignId == 1 && CampaignScoreMarkX(width, CampaignScoreTarget(gs), &x))
        FillRectPaletteColor(Rect{bar.left + x, bar.top, bar.left + x + 2, bar.bottom}, 0);
}

void DebriefScreen::DrawStrengthBars() {
    for (int side = 0; side < 2; ++side) {
        // Side 0 takes the left bar unless the flag is set. Both bars fill from their left end,
        // unlike the share bar.
        const int id = (side == 0) != swapped_ ? kDebriefLeftStrength : kDebriefRightStrength;
        const Rect r = GadgetRect(id);
        const int percent = figures_.strengths[side];
        const int fill = BarFill(RectWidth(r), percent);
        if (fill > 0)
            FillRectPaletteColor(Rect{r.left, r.top, r.left + fill, r.bottom},
                                 static_cast<uint8_t>(StrengthBarColour(percent)));
        char text[16];
        // Padded to three digits, so 7 becomes "  7%" and 100 becomes "100%".
        std::snprintf(text, sizeof text, "%3d%%", percent);
        DrawTextInRect(text, &r, kStrengthTextColour, 10, 0, false, 1, nullptr);
    }
}

// Stacks the result lines downwards inside the panel, with a 4-pixel margin, each wrapped at word
// breaks.
void DebriefScreen::DrawResultTexts() {
    Rect panel = GadgetRect(kDebriefResultPanel);
    panel.left += 4;
    panel.top += 4;
    panel.right -= 4;
    panel.bottom -= 4;
    int top = panel.top;
    const uint32_t colour = GetPaletteColor(249, 255);
    for (const std::string& text : resultTexts_) {
        // Empty lines take up no space, and lines starting below the panel are dropped.
        if (text.empty() || top >= panel.bottom) continue;
        Rect r{panel.left, top, panel.right - 10, panel.bottom};
        DrawFontText(r, colour, text.c_str(), -1, 10, true, nullptr, false, kDtWordBreak);
        // Measured on a copy with the same font settings as the drawing, since the wrapped height
        // decides where the next line starts.
        Rect m = r;
        MeasureFontText(&m, text.c_str(), -1, 10, true, kDtWordBreak);
        // A line counts as at least 12 pixels high, followed by a 12-pixel gap: from top 64, a
        // measured bottom of 70 gives 76 + 12 = 88, and one of 100 gives 112.
        top = std::max(m.bottom, top + 12) + 12;
    }
}
