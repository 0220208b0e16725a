/*
 * Runs one battle from loading to teardown. BeginBattle loads it, BattleScreenTick drives it and
 * calls RunBattlePass while the clock runs, and EndBattle concludes it, frees the view and picks
 * the next screen. The state of one battle sits in the BattleSession of the current battle state,
 * while the installed hooks and the peer-ended flag are file globals that outlive it. Requests to
 * accept, flee or end that arrive during the simulation step are only marked and are replayed
 * outside it. battleOver asks for the end, and abandoned makes the teardown skip the conclusion.
 */
#include "battle/sim/BattleSession.h"

#include <algorithm>
#include <cstdio>

#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleConclusion.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/BattleData.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/Fortifications.h"
#include "state/CampaignHooks.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/ResourceLibrary.h"
#include "core/StateHasher.h"
#include "data/EffectData.h"
#include "rules/GameRandom.h"
#include "ui/Popups.h"

namespace {


// The hooks in force behind a draw ban: every call into the view runs under
// GameRandomDrawBan, so a view that draws from the game generator stops a
// debug build at once.
class GuardedBattleView final : public BattleViewHooks {
public:
    // Set by BattleView() on each call, so it is null until then. A reference kept across an
    // InstallBattleViewHooks still forwards to the old hooks until BattleView() is called again.
    BattleViewHooks* inner = nullptr;
    void BeginLoading() override {
        // The ban is a local object, so it holds until the forwarded call has returned. A new hook
        // needs the same two steps here, or it reaches the view without the ban.
        GameRandomDrawBan ban;
        inner->BeginLoading();
    }
    void ShowBanner(int stringId) override {
        GameRandomDrawBan ban;
        inner->ShowBanner(stringId);
    }
    void LoadUnitGraphics() override {
        GameRandomDrawBan ban;
        inner->LoadUnitGraphics();
    }
    void LoadMapPicture() override {
        GameRandomDrawBan ban;
        inner->LoadMapPicture();
    }
    void PrepareBattleView() override {
        GameRandomDrawBan ban;
        inner->PrepareBattleView();
    }
    void BuildBattlePanels(bool bridgePanel, int panelSide, bool panelLocal) override {
        GameRandomDrawBan ban;
        inner->BuildBattlePanels(bridgePanel, panelSide, panelLocal);
    }
    void CreateEffects() override {
        GameRandomDrawBan ban;
        inner->CreateEffects();
    }
    void CenterViewOnOwnTeams() override {
        GameRandomDrawBan ban;
        inner->CenterViewOnOwnTeams();
    }
    void OpenLessonScript() override {
        GameRandomDrawBan ban;
        inner->OpenLessonScript();
    }
    void CloseLessonScript() override {
        GameRandomDrawBan ban;
        inner->CloseLessonScript();
    }
    void RestoreLessonOptions() override {
        GameRandomDrawBan ban;
        inner->RestoreLessonOptions();
    }
    void ApplyDisplaySettings() override {
        GameRandomDrawBan ban;
        inner->ApplyDisplaySettings();
    }
    void SwitchScreen(int mode) override {
        GameRandomDrawBan ban;
        inner->SwitchScreen(mode);
    }
    void OpenPopup(int kind, int stringId) override {
        GameRandomDrawBan ban;
        inner->OpenPopup(kind, stringId);
    }
    void StartLessonBattle() override {
        GameRandomDrawBan ban;
        inner->StartLessonBattle();
    }
    void StartRealTimeCount(uint32_t now) override {
        GameRandomDrawBan ban;
        inner->StartRealTimeCount(now);
    }
    bool IsPopupOpen() override {
        GameRandomDrawBan ban;
        // The answer is computed before the ban's destructor runs, so queries are covered just
        // like the calls without a result.
        return inner->IsPopupOpen();
    }
    bool IsBannerUp() override {
        GameRandomDrawBan ban;
        return inner->IsBannerUp();
    }
    void ClosePopup() override {
        GameRandomDrawBan ban;
        inner->ClosePopup();
    }
    int ScreenMode() override {
        GameRandomDrawBan ban;
        return inner->ScreenMode();
    }
    void RunBattleFrame() override {
        GameRandomDrawBan ban;
        inner->RunBattleFrame();
    }
    void RunUnitFrameIfDue(uint32_t now) override {
        GameRandomDrawBan ban;
        inner->RunUnitFrameIfDue(now);
    }
    void TrackPointerMode() override {
        GameRandomDrawBan ban;
        inner->TrackPointerMode();
    }
    void FinishPointerMode() override {
        GameRandomDrawBan ban;
        inner->FinishPointerMode();
    }
    void LessonFirstFrameStep() override {
        GameRandomDrawBan ban;
        inner->LessonFirstFrameStep();
    }
    void ReloadUnitGraphicsIfPending() override {
        GameRandomDrawBan ban;
        inner->ReloadUnitGraphicsIfPending();
    }
    void PostAmbientSoundCheck() override {
        GameRandomDrawBan ban;
        inner->PostAmbientSoundCheck();
    }
    void CompleteLessonStep() override {
        GameRandomDrawBan ban;
        inner->CompleteLessonStep();
    }
    void LogNotice(int nameId, int textId) override {
        GameRandomDrawBan ban;
        inner->LogNotice(nameId, textId);
    }
    void AirStrikeOrdered(int side, int x, int y, int heading) override {
        GameRandomDrawBan ban;
        inner->AirStrikeOrdered(side, x, y, heading);
    }
    void AirStrikeStruck(int side) override {
        GameRandomDrawBan ban;
        inner->AirStrikeStruck(side);
    }
    void PlayCue(int cue, int nationSide) override {
        GameRandomDrawBan ban;
        inner->PlayCue(cue, nationSide);
    }
    bool AskAbortBattle() override {
        GameRandomDrawBan ban;
        return inner->AskAbortBattle();
    }
    void DisableEndButton() override {
        GameRandomDrawBan ban;
        inner->DisableEndButton();
    }
    void SuspendSound() override {
        GameRandomDrawBan ban;
        inner->SuspendSound();
    }
    void BeginTeardown() override {
        GameRandomDrawBan ban;
        inner->BeginTeardown();
    }
    void FreeBattleView() override {
        GameRandomDrawBan ban;
        inner->FreeBattleView();
    }
    void ReportConclusionFailure(int code) override {
        GameRandomDrawBan ban;
        inner->ReportConclusionFailure(code);
    }
};

BattleViewHooks gLeastView;
BattleNetHooks gLeastNet;
// Points at the least hooks until others are installed, so the callers need no null test.
BattleViewHooks* gView = &gLeastView;
GuardedBattleView gGuardedView;
BattleNetHooks* gNet = &gLeastNet;
// Kept outside the battle state, so preparing a battle does not clear it; CheckPeerEndedBattle
// uses it up.
bool gPeerEnded = false;

// Looked up afresh at each call because the preparation resets the battle state; take the
// reference after PrepareBattle, not before.
BattleSession& Session() { return CurrentBattleState().session; }
UnitsBattleState& UnitsState() { return CurrentBattleUnits().battle; }
// Reads the copy of the game kind that PrepareBattle makes. Before that the campaign's parameters
// have to be asked, as BeginBattle does.
bool IsLesson() { return CurrentBattleState().gameKind == 4; }
bool IsNetworkGame() { return UnitsState().networkGame; }

// The strings of the end-request notices.
constexpr int kSideName[2] = {19406, 19405};
constexpr int kWithdrawName[2] = {19411, 19410};
// Indexed by the state that AnnounceEndBattleRequest receives, 0 to 2; state 3, the withdrawal,
// has its own text.
constexpr int kStateText[3] = {19407, 19408, 19409};
constexpr int kWithdrawText = 19412;
constexpr int kRequestCue = 81;    // 'Q'
constexpr int kWithdrawCue = 92;   // '\'

}  // namespace

// Only the pointer is kept, so the hooks must live as long as they are installed. Null goes back
// to the least hooks.
void InstallBattleViewHooks(BattleViewHooks* hooks) { gView = hooks != nullptr ? hooks : &gLeastView; }
void InstallBattleNetHooks(BattleNetHooks* hooks) { gNet = hooks != nullptr ? hooks : &gLeastNet; }
BattleViewHooks& BattleView() {
    gGuardedView.inner = gView;
    return gGuardedView;
}
BattleNetHooks& BattleNet() { return *gNet; }
// The bare hooks without the draw ban; calls into the view from the simulation belong on
// BattleView().
BattleViewHooks& BattleViewInForce() { return *gView; }

GameState* SessionGameState() { return GameStateHolder::Current(); }

void HashBattleSession(StateHasher& h, const BattleSession& s) {
    // The order of the fields is part of the hash. Time values and run flags such as lastPassTime,
    // clockRunning and battleOver are left out, so a difference in them alone does not show here.
    h.U8(s.deferredAccept);
    for (int side = 0; side < 2; ++side) {
        h.U8(s.deferredFlee[side]);
        h.U8(s.deferredEnd[side]);
    }
    h.U8(s.opponentAcceptsEnd);
    h.I16(s.moraleAtLoad);
    h.U8(s.battleOptions[0]);
    h.U8(s.battleOptions[1]);
    h.I16(s.passBudget);
    h.U32(s.passCounter);
}

// --- flags (the callers' names) ------------------------------------------------------------

bool IsBattleOver() { return Session().battleOver != 0; }
void SetBattleOver(bool over) { Session().battleOver = over ? 1 : 0; }
bool IsBattleAbandoned() { return Session().abandoned != 0; }
void SetBattleAbandoned(bool abandoned) { Session().abandoned = abandoned ? 1 : 0; }
bool IsBattleClockRunning() { return Session().clockRunning != 0; }
void SetBattleClockRunning(bool running) { Session().clockRunning = running ? 1 : 0; }
void StartBattleClock() { Session().clockRunning = 1; }
void ResumeBattleClock() { Session().clockRunning = 1; }

void StopBattleClock() {
    BattleSession& s = Session();
    s.clockRunning = 0;
    // The frame clock exists only between PrepareBattle and the teardown, hence the test. Clearing
    // the mark keeps a stopped clock from still counting as inside a pass.
    if (s.frameClock) s.frameClock->inPass = 0;
}

BattleClockState SaveBattleClockState() { return BattleClockState{Session().clockRunning, 0}; }
// Only the running flag comes back, as 0 or 1; the in-pass mark that StopBattleClock cleared stays
// cleared.
void RestoreBattleClockState(const BattleClockState& state) { Session().clockRunning = state.running != 0 ? 1 : 0; }

bool IsInBattle() { return Session().inBattle != 0; }

// Null before a battle is prepared and after its teardown. The session owns the clock, so the
// pointer must not be kept past either FreeBattleFrameClock or EndBattleSimulation.
BattleFrameClock* GetBattleFrameClock() { return Session().frameClock.get(); }
void FreeBattleFrameClock() { Session().frameClock.reset(); }

std::string FormatTenthsAsClock(int32_t tenths) {
    if (tenths < 0) tenths = 0;
    // An hour is 36000 tenths and a minute 600. For 37255: 1 hour leaves 1255, 2 minutes leave 55,
    // and 55 / 10 gives 5 seconds, so the text is 01:02:05. Hours are not wrapped at 24.
    const int32_t hours = tenths / 36000;
    const int32_t minutes = (tenths - hours * 36000) / 600;
    const int32_t seconds = (tenths - hours * 36000 - minutes * 600) / 10;
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                  static_cast<int>(seconds));
    return text;
}

void ShowBattleClockPopup() {
    BattleView().FinishPointerMode();
    // The pause popup (kind 2) saves the running clock and stops it.
    const int32_t clock = std::max<int32_t>(UnitsState().clock, 0);
    // Same split as FormatTenthsAsClock, done with remainders: 37255 / 600 is 62, and 62 % 60 is 2
    // minutes. The plain clock text stands in when the string is not there.
    const std::string text = HasStringRef(31213)
                                 ? FormatStringRef(31213, {clock / 36000, clock / 600 % 60, clock / 10 % 60})
                                 : FormatTenthsAsClock(clock);
    OpenPopup(text.c_str(), 0, kPausePopupKind);
    BattleView().SuspendSound();
}

// --- loading and beginning ----------------------------------------------------------------

void PrepareBattle(GameState* gs) {
    // Everything of one battle back to its start; only the game generator
    // carries over. The clock keeps its last value after a teardown (the
    // strategic layer reads it as the battle's length) and is reset here.
    // The entry-zone record chosen with the battle stays with it.
    const CampaignBattleSetup entry = CurrentBattleState().setup.entry;
    // From here on the old session is gone, so whatever must survive has to be copied out before,
    // as the entry record is here and the set-up's values are in LoadBattle.
    PrepareBattleState();
    CurrentBattleState().setup.entry = entry;
    FreeAllCommandTeams();  // the last battle's point into the team records rebuilt below
    CurrentLightSources().Clear();
    EnsureEffectTable();  // the effects' lights follow the kinds' chains
    BattleState& b = CurrentBattleState();
    if (gs != nullptr) {
        // Copied after the reset, which would wipe it; IsLesson() relies on this copy for the rest
        // of the battle.
        b.gameKind = gs->campaign.params.gameKind;
        b.obey[0] = gs->campaign.params.options.obey[0];
        b.obey[1] = gs->campaign.params.options.obey[1];
        // RunBattlePass ends the battle as soon as the status differs from this one, so the result
        // of the last battle must not remain.
        gs->battleStatus = kResultRunning;
    }
    UnitsState().clock = 0;
    SetFirstCallFlag(true);
    BeginBattleSimulation(gs);
    SetFirstCallFlag(false);  // the battle simulation has begun (also when it failed)
    BattleSession& s = Session();
    s.frameClock = std::make_unique<BattleFrameClock>(0, 10);
    // Due at once: the first pass finds a difference of 0 or more and runs without waiting for an
    // interval.
    s.frameClock->nextDue = BattleFrameClockNowMs();
    // A joiner's tables are the host's snapshot: the view's sprites are
    // made from them once it has come.
    if (BattleNet().IsNetworkJoiner()) BattleNet().WaitForSnapshot();
    BattleView().ShowBanner(19427);
    BattleView().PrepareBattleView();
    PlaceMapFortifications(gs);
    // A first value only. Outside a joiner, RunBattlePass counts it again before each tick.
    s.passBudget = static_cast<int16_t>(FullPassBudget());
    s.lastPassTime = 0;
    s.passCounter = 0;
}

void CopyGameSetupToUnits() {
    GameSetupValues setup;
    // Without a readable set-up the units' state keeps the values it has.
    if (!CampaignStateHooks().readGameSetup(&setup)) return;
    UnitsBattleState& b = UnitsState();
    // Any value other than 1 becomes side 0, so localSide can be used as an index for the two
    // sides.
    b.localSide = setup.localSide == 1 ? 1 : 0;
    b.networkGame = setup.networkGame;
    for (int side = 0; side < 2; ++side) {
        b.seeEnemy[side] = setup.seeEnemy[side] != 0;
        b.fullInfo[side] = setup.fullInfo[side] != 0;
    }
}

void LoadBattle(GameState* gs) {
    BattleViewHooks& view = BattleView();
    BattleNet().ClearSendMarks();
    view.BeginLoading();
    view.ShowBanner(271);
    view.LoadUnitGraphics();
    view.ShowBanner(272);
    view.ShowBanner(273);
    view.ShowBanner(274);
    view.ShowBanner(31211);
    // The wrecks are the set-up's list (BattleSetupState::wrecks, emptied
    // when the battle is chosen); the light-source list always exists.
    // The computer's sides are this battle's: the controllers' assignment
    // and --ai-both's deployment set them afresh.
    UnitsState().computerSide[0] = UnitsState().computerSide[1] = false;
    CopyGameSetupToUnits();
    // Comes after the set-up's copy, so the local side and the network flag are already in place
    // when the controllers are assigned.
    SimOrders().AssignTeamControllers();
    view.ShowBanner(275);
    view.LoadMapPicture();
    // The game set-up's values survive the preparation's reset of the battle state.
    BattleSession kept;
    kept.opponentAcceptsEnd = Session().opponentAcceptsEnd;
    kept.saveFileName = Session().saveFileName;
    PrepareBattle(gs);
    BattleSession& s = Session();
    // The kept values are the fallback; a set-up that can be read replaces them just below.
    s.opponentAcceptsEnd = kept.opponentAcceptsEnd;
    s.saveFileName = kept.saveFileName;
    GameSetupValues setup;
    if (CampaignStateHooks().readGameSetup(&setup)) {
        s.opponentAcceptsEnd = setup.opponentAcceptsEnd;
        s.saveFileName = setup.saveFileName;
    }
    // No request marked before or during loading may be replayed by the first pass.
    s.deferredAccept = 0;
    s.deferredFlee[0] = s.deferredFlee[1] = 0;
    s.deferredEnd[0] = s.deferredEnd[1] = 0;
    const int local = UnitsState().localSide;
    s.moraleAtLoad = local == 0 || local == 1 ? CurrentBattleUnits().sides[local].moraleBaseline : 0;
    s.battleOptions[0] = s.battleOptions[1] = 0;
    // The bridge demolition panel: only when the map's bridge names a
    // controlling side and a timer of 0 or more.
    if (gs != nullptr && gs->battle.mapIndex < kMapSlots) {
        const MapBridgeInfo bridge = MapServiceHooksInForce().strategic.getMapBridge(gs->battle.mapIndex);
        // Without a game state or with a map index outside the slots this is skipped, and the
        // panel stays as the reset left it, with exists 0 and side 255.
        MakeBridgePanel(bridge.side, bridge.timer);
    }
    const BridgePanelState& panel = CurrentBattleState().bridgePanel;
    // Without a panel its side is 255, which matches neither local side, so the view is told that
    // the panel is not the player's.
    view.BuildBattlePanels(panel.exists != 0, panel.side, panel.side == UnitsState().localSide);
    view.ShowBanner(277);
    view.CreateEffects();
    view.ShowBanner(276);
    view.CenterViewOnOwnTeams();
    // Set only when everything is loaded. Until then AcceptEndBattle and ConfirmAbortBattle do
    // nothing, and BattleScreenTick draws no battle frame.
    s.inBattle = 1;
    s.battleOver = 0;
    s.abandoned = 0;
    BattleNet().ReportLoadedBattle();
    if (IsLesson()) view.OpenLessonScript();
    s.lastPassTime = 0;
}

void BeginBattle(GameState* gs) {
    BattleViewHooks& view = BattleView();
    view.ApplyDisplaySettings();
    UnitsState().battlePhase = false;
    // Asks the campaign's parameters, since the battle state receives its copy of the game kind
    // only inside LoadBattle. A lesson goes straight into the running battle. The other kinds stop
    // at a popup with battlePhase false, until StartBattleProper is called.
    if (gs != nullptr && gs->campaign.params.gameKind == 4) {
        ChooseNextBattle(gs);
        LoadBattle(gs);
        view.SwitchScreen(10);
        view.StartLessonBattle();
        StartBattleProper();
        view.StartRealTimeCount(BattleFrameClockNowMs());
        return;
    }
    LoadBattle(gs);
    view.SwitchScreen(10);
    const int defending = gs != nullptr ? gs->battle.firstSide : 255;
    // A first side of 255, or no game state, selects 31218. Otherwise the text depends on the
    // player: first side 0 with local side 1 gives 31217. The local side is read after LoadBattle
    // because loading copies it from the set-up.
    const int text = defending == 255 ? 31218 : defending == UnitsState().localSide ? 31216 : 31217;
    view.OpenPopup(1, text);
    view.StartRealTimeCount(BattleFrameClockNowMs());
}

void StartBattleProper() {
    // Both are needed: the clock lets BattleScreenTick run passes, and battlePhase decides what is
    // drawn while the clock stands still.
    UnitsState().battlePhase = true;
    StartBattleClock();
}

// --- the pass -------------------------------------------------------------------------------

bool RunBattlePass(GameState* gs) {
    // False means that no pass was due or that there is no frame clock. True is also returned when
    // the pass breaks off early, so it does not prove that the simulation moved on.
    BattleSession& s = Session();
    const uint32_t now = BattleFrameClockNowMs();
    s.lastPassTime = now;
    // The signed difference survives the wrap of the millisecond counter: with nextDue 4294967291
    // and now 5 it is 10, so the pass is due, where a plain comparison would wait for weeks.
    // lastPassTime is written before this test, due or not.
    if (!s.frameClock || static_cast<int32_t>(now - s.frameClock->nextDue) < 0) return false;
    const bool host = BattleNet().IsNetworkHost();
    const bool joiner = BattleNet().IsNetworkJoiner();
    // Only a host pumps here; the others count as 1 so that the test below does not stop them.
    const int pumped = host ? BattleNet().Pump() : 1;
    SimOrders().ExecuteOrderNodes();
    // A host whose pump returns 0 has still executed its order nodes, but skips the tick, the
    // deferred requests and the pass counter.
    if (host && pumped == 0) return true;
    // Handles marks left from before this pass. One that ends the battle sets battleOver, and the
    // next line leaves before another tick changes the result.
    ProcessDeferredBattleRequests();
    if (s.battleOver) return true;
    if (!joiner) {
        // While this is set, RequestEndBattle, SurrenderSide and AcceptEndBattle only leave a
        // mark, so the commander's step and the tick do not have the battle ended under them.
        s.inStep = 1;
        s.frameClock->passStart = static_cast<int32_t>(now);
        s.frameClock->inPass = 1;
        SimOrders().CommandTick();
        // The budget from the live counts: teams made during the battle
        // (lost-vehicle records, detached soldiers) are handled too.
        s.passBudget = static_cast<int16_t>(FullPassBudget());
        BattleTick(gs, s.passBudget);
        // Tested again because the clock can be freed through FreeBattleFrameClock while the step
        // runs.
        if (s.frameClock) s.frameClock->EndPass();
        // Must be cleared before the second replay below. Otherwise the replayed request would
        // merely mark itself again, and ProcessDeferredBattleRequests would then clear that mark
        // and lose it.
        s.inStep = 0;
    } else {
        // A joiner runs neither the commander's step nor the tick; it only brings the light
        // sources and the revealed fortifications up to date.
        CurrentLightSources().Update(UnitsState().clock);
        if (gs != nullptr)
            if (auto* list = dynamic_cast<FortificationList*>(gs->battle.fortifications.get())) list->UpdateRevealed();
    }
    if (gs != nullptr && gs->battleStatus == kResultRunning) {
        SimOrders().PruneOrderNodes();
        if (!IsGameSuspended()) BattleView().PostAmbientSoundCheck();
    } else {
        // The tick has set a result, or there is no game state; either way the battle is over.
        s.battleOver = 1;
    }
    // Replays what the step has just marked. If the tick itself produced a result, the marks are
    // dropped, so a request cannot replace that result.
    ProcessDeferredBattleRequests();
    ++s.passCounter;
    if (host) {
        BattleNet().FlushBundle();
        // True at clock 9, 19, 29 and so on: 19 + 1 is 20, which leaves no remainder.
        if ((UnitsState().clock + 1) % 10 == 0) BattleNet().ResendTrackedTeams();
    }
    return true;
}

void BattleScreenTick() {
    BattleSession& s = Session();
    BattleViewHooks& view = BattleView();
    BattleNetHooks& net = BattleNet();
    const uint32_t now = BattleFrameClockNowMs();
    // A joiner pumps on each tick whether or not the clock runs, since RunBattlePass pumps for a
    // host only.
    if (net.IsNetworkJoiner()) net.Pump();
    if (s.clockRunning) {
        // An open popup holds the simulation back, while the battle frame below is still drawn.
        if (!view.IsPopupOpen()) RunBattlePass(SessionGameState());
        if (s.inBattle) view.RunBattleFrame();
        if (s.reminder) TickEndRequestReminder(now);
    } else {
        // With the clock stopped RunBattlePass is not reached, so the host has to take its
        // messages here.
        if (net.IsNetworkHost()) net.Pump();
        if (s.inBattle && view.ScreenMode() != 19) {
            // Before the battle phase the whole frame runs; in a stopped battle only the unit
            // frame does, and only when it is due.
            if (!UnitsState().battlePhase)
                view.RunBattleFrame();
            else
                view.RunUnitFrameIfDue(now);
        } else {
            if (!IsGameSuspended()) {
                view.TrackPointerMode();
                CheckPeerEndedBattle();
            }
            // Leaves early because the lesson step and the reload of the unit graphics below
            // belong to a battle on screen.
            return;
        }
    }
    // While suspended, the peer's departure is not handled either; its flag stays set until a
    // later tick.
    if (IsGameSuspended()) return;
    if (IsLesson() && !s.battleOver) view.LessonFirstFrameStep();
    view.ReloadUnitGraphicsIfPending();
    CheckPeerEndedBattle();
}

// --- requests -------------------------------------------------------------------------------

bool RequestEndBattle(int side) {
    // Switches the side's wish to end the battle: a second request takes the first one back. The
    // battle ends only when BothSidesRequestEnd agrees. True also covers a request that was merely
    // marked for later.
    if (side < 0 || side > 1) return false;
    BattleSession& s = Session();
    if (s.inStep) {
        s.deferredEnd[side] = 1;
        return true;
    }
    GameState* gs = SessionGameState();
    if (gs == nullptr) return false;
    if (IsLesson()) s.abandoned = 1;
    // 1 becomes 0 and any other value becomes 1.
    const uint8_t value = gs->endRequest[side] != 1 ? 1 : 0;
    gs->endRequest[side] = value;
    if (!IsNetworkGame()) {
        const int other = 1 - side;
        // Outside a network game the opponent answers at once, and anew at each request. The
        // choice of 1 or 0 applies to the whole condition, and WantsBattleEnd is asked only when
        // the set-up does not already accept.
        gs->endRequest[other] = s.opponentAcceptsEnd != 0 || SimOrders().WantsBattleEnd(other) ? 1 : 0;
    }
    if (value == 1) {
        int missing = 0;
        if (BothSidesRequestEnd(gs, &missing)) {
            s.battleOver = 1;
            s.abandoned = 0;
            // A result that is already set is kept; only a running battle becomes an agreed one.
            if (gs->battleStatus == kResultRunning) gs->battleStatus = kResultAgreed;
        } else {
            // The value that BothSidesRequestEnd put into missing picks the notice's text, and a
            // host passes the same value on to the joiner.
            AnnounceEndBattleRequest(side, missing);
            if (BattleNet().IsNetworkHost()) BattleNet().SendEndRequestState(side, missing);
        }
    } else {
        AnnounceEndBattleRequest(side, 3);
        if (BattleNet().IsNetworkHost()) BattleNet().SendEndRequestState(side, 3);
    }
    return true;
}

void AnnounceEndBattleRequest(int side, int state) {
    if (side < 0 || side > 1 || state < 0 || state > 3) return;
    BattleSession& s = Session();
    const bool local = side == UnitsState().localSide;
    if (state == 3) {
        BattleView().LogNotice(kWithdrawName[side], kWithdrawText);
        // The cue is given for the side that did not ask. As the asking side is not the local one
        // here, that is the player's own side.
        if (!local) BattleView().PlayCue(kWithdrawCue, 1 - side);
        s.reminder.reset();
        return;
    }
    BattleView().LogNotice(kSideName[side], kStateText[state]);
    // One reminder at a time: while one is running, a further request is logged but neither plays
    // the cue nor restarts the interval. State 0 sets no reminder.
    if ((state == 1 || state == 2) && !local && !s.reminder) {
        BattleView().PlayCue(kRequestCue, 1 - side);
        // Its time starts now: the first repeat comes a whole interval after the request.
        s.reminder = EndRequestReminder{static_cast<uint8_t>(side), kSideName[side], kStateText[state], kRequestCue,
                                        BattleFrameClockNowMs()};
    }
}

void TickEndRequestReminder(uint32_t now) {
    BattleSession& s = Session();
    if (!s.reminder) return;
    // Returns without touching lastTime, so a reminder that fell due behind a popup or banner
    // comes on the first free tick.
    if (BattleView().IsPopupOpen() || BattleView().IsBannerUp() || IsGameSuspended()) return;
    EndRequestReminder& r = *s.reminder;
    if (static_cast<int32_t>(now - r.lastTime) < static_cast<int32_t>(kReminderInterval)) return;
    BattleView().LogNotice(r.nameId, r.textId);
    // In a network game the notice is repeated in the log without its cue.
    if (!IsNetworkGame()) BattleView().PlayCue(r.cue, UnitsState().localSide);
    r.lastTime = now;
}

// Ends the battle at once with the side's surrender, without asking the other side. During the
// step the call only leaves a mark and still returns true.
bool SurrenderSide(int side) {
    if (side < 0 || side > 1) return false;
    BattleSession& s = Session();
    if (s.inStep) {
        s.deferredFlee[side] = 1;
        return true;
    }
    GameState* gs = SessionGameState();
    if (gs == nullptr) return false;
    gs->endRequest[0] = gs->endRequest[1] = 1;
    s.battleOver = 1;
    s.abandoned = 0;
    CountEffectiveSoldiers(gs, side, true);  // every able soldier surrenders; status 4 + side
    // Sent last, when the result status and both end requests are already set.
    if (BattleNet().IsNetworkHost()) BattleNet().SendBattleEnded();
    return true;
}

// Ends the battle by agreement on behalf of both sides. Unlike SurrenderSide it works only once
// the battle is loaded.
void AcceptEndBattle() {
    BattleSession& s = Session();
    if (!s.inBattle) return;
    if (s.inStep) {
        s.deferredAccept = 1;
        return;
    }
    GameState* gs = SessionGameState();
    if (gs == nullptr) return;
    gs->endRequest[0] = gs->endRequest[1] = 1;
    s.battleOver = 1;
    s.abandoned = 0;
    // Set whatever the status was, whereas RequestEndBattle keeps a result that is already there.
    gs->battleStatus = kResultAgreed;
    if (BattleNet().IsNetworkHost()) BattleNet().SendBattleEnded();
}

// The battle status is left alone. The abandoned flag is what makes EndBattleSimulation skip the
// conclusion and clear the battle's data.
void AbortBattle() {
    BattleSession& s = Session();
    s.battleOver = 1;
    s.abandoned = 1;
    BattleView().ClosePopup();
}

void ConfirmAbortBattle() {
    if (!IsInBattle()) return;
    if (!BattleView().AskAbortBattle()) return;
    AbortBattle();
    // Sent only after the player has confirmed and the local battle is marked as over.
    if (IsNetworkGame()) BattleNet().SendControlCode(15);
}

// Only raises the flag; the link and the battle are dealt with in CheckPeerEndedBattle, called
// from the screen's tick.
void SetPeerEndedBattle(bool ended) { gPeerEnded = ended; }
bool HasPeerEndedBattle() { return gPeerEnded; }

void CheckPeerEndedBattle() {
    if (!gPeerEnded) return;
    // Cleared first, so one departure is handled once. The link is reset even when no battle is
    // loaded.
    gPeerEnded = false;
    BattleNet().ResetLink();
    BattleSession& s = Session();
    if (!s.inBattle) return;
    // Makes EndBattle choose screen 6 for this abandoned battle.
    s.returnToLobby = 1;
    s.battleOver = 1;
    s.abandoned = 1;
    BattleView().ClosePopup();
}

void ProcessDeferredBattleRequests() {
    BattleSession& s = Session();
    const GameState* gs = SessionGameState();
    // Nothing once the battle is over with a result; checked again before
    // each replay, so a flight replayed first drops the requests after it.
    auto dropped = [&] { return (s.battleOver && !s.abandoned) || gs == nullptr || gs->battleStatus != kResultRunning; };
    // Expects inStep to be 0, since the calls below would otherwise only mark their requests
    // again.
    if (dropped()) return;
    if (s.deferredAccept) {
        AcceptEndBattle();
        s.deferredAccept = 0;
        // Acceptance goes before the other requests. Once it has set the agreed result, marks
        // still standing are ignored by the first test here, and LoadBattle clears them.
        return;
    }
    // A request dropped because an earlier replay ended the battle is cleared too.
    for (int side = 0; side < 2; ++side)
        if (s.deferredFlee[side]) {
            // With both sides marked, side 0 goes first: its surrender sets status 4, so the
            // flight of side 1 is dropped and its mark cleared.
            if (!dropped()) SurrenderSide(side);
            s.deferredFlee[side] = 0;
        }
    for (int side = 0; side < 2; ++side)
        if (s.deferredEnd[side]) {
            // Flights are replayed before this loop, so a surrender outranks a request to end from
            // the same step.
            if (!dropped()) RequestEndBattle(side);
            s.deferredEnd[side] = 0;
        }
}

// --- teardown -------------------------------------------------------------------------------

int EndBattleSimulation(GameState* gs, const char* saveFileName) {
    // Returns 1 when all went well, which includes battles that are not concluded at all:
    // abandoned ones and lessons.
    BattleSession& s = Session();
    s.frameClock.reset();
    s.clockRunning = 0;
    int result = 1;
    if (!s.abandoned && !IsLesson()) {
        UnitsState().battlePhase = false;
        const ConclusionResult r = ConcludeBattle(gs, saveFileName);
        // A failed write-back takes precedence over the save: writeBack 0 returns 0 whatever saved
        // is. With writeBack 1, a saved below 0 gives -1 and anything else gives 1.
        result = r.writeBack != 1 ? r.writeBack : (r.saved < 0 ? -1 : 1);
        if (IsNetworkGame()) {
            // The exchange follows the conclusion, so it runs only for a network battle that has a
            // concluded result.
            BattleNet().SyncBattleResult();
            BattleNet().AfterBattleExchange();
            BattleNet().SetAfterBattleMark(1);
        }
    }
    s.reminder.reset();
    // The light sources and the wrecks go with the battle (the clock keeps
    // its last value: the strategic layer reads it as the battle's length).
    CurrentLightSources().Clear();
    CurrentBattleState().setup.wreckCount = 0;
    s.inBattle = 0;
    // A concluded battle's data is not cleared here.
    if (s.abandoned || IsLesson()) ClearBattleData();
    return result;
}

void EndBattle() {
    BattleViewHooks& view = BattleView();
    view.BeginTeardown();
    view.FinishPointerMode();
    BattleNet().ResetBattleSession();
    GameState* gs = SessionGameState();
    // Both flags are read before the simulation is torn down, because that step may clear the
    // battle data they live in.
    const bool lesson = IsLesson();
    const bool abandoned = IsBattleAbandoned();
    const int concluded = EndBattleSimulation(gs, Session().saveFileName.empty() ? nullptr : Session().saveFileName.c_str());
    // A write-back or an autosave that failed is the player's to know (the previous save stays).
    if (concluded != 1) view.ReportConclusionFailure(concluded);
    // The lesson's arrows live in the view's pools: they go back before the
    // pools are freed.
    if (lesson) view.CloseLessonScript();
    view.FreeBattleView();
    if (lesson) view.RestoreLessonOptions();
    BattleSession& s = Session();
    if (lesson) {
        view.SwitchScreen(8);
    } else if (abandoned) {
        // An abandoned battle returns to screen 8 only outside network games and when the peer did
        // not end it. Otherwise it goes to screen 6, and the lobby flag is used up so that it does
        // not steer the next battle.
        if (!s.returnToLobby && !IsNetworkGame()) {
            view.SwitchScreen(8);
        } else {
            view.SwitchScreen(6);
            s.returnToLobby = 0;
        }
    } else {
        // Reached only by a battle that went through ConcludeBattle.
        view.SwitchScreen(11);
    }
}
