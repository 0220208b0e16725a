#pragma once
// What the battle session calls in the battle view and the network game,
// which are built above it. Every view, panel, banner, sound and asset step
// of loading, the per-frame step and teardown goes through BattleViewHooks;
// every network step through BattleNetHooks. The base classes are the least
// behaviour (the headless battle: nothing drawn, nothing sent, single play);
// the view and the network derive from them and install their own at
// start-up. No rule may depend on anything that happens only here: the
// session's simulation steps run the same with or without a view.
#include <cstdint>

class BattleViewHooks {
public:
    virtual ~BattleViewHooks() = default;

    // --- loading (LoadBattle), in the session's order ---
    // The view's start: archives, view, gadget bank, colours, panels, log.
    virtual void BeginLoading() {}
    // The status banner with a string id, then one rendered frame.
    virtual void ShowBanner(int /*stringId*/) {}
    // Soldier and terrain sprites, unit texture cache (after banner 271).
    virtual void LoadUnitGraphics() {}
    // The map picture (after banner 275, before the simulation is prepared).
    virtual void LoadMapPicture() {}
    // The view's part of preparing the battle: scroll limits, sprites, roofs,
    // flags, overlays, map-damage marks, wrecks and fortification entries.
    virtual void PrepareBattleView() {}
    // Selection groups, inset map, roster rows, monitor, overview, HUD
    // buttons, markers, and the bridge demolition panel when the battle has
    // one (side, whether it is the local side).
    virtual void BuildBattlePanels(bool /*bridgePanel*/, int /*panelSide*/, bool /*panelLocal*/) {}
    // The effect manager with its sequences; the roster-expanded setting.
    virtual void CreateEffects() {}
    // Centres the view on the local side's teams (average of their tiles).
    virtual void CenterViewOnOwnTeams() {}
    // A boot-camp lesson's script (opened at load, closed at teardown).
    virtual void OpenLessonScript() {}
    virtual void CloseLessonScript() {}
    // The options and tables set aside by the lesson's start, put back.
    virtual void RestoreLessonOptions() {}

    // --- beginning (BeginBattle) ---
    virtual void ApplyDisplaySettings() {}
    // Switches the screen mode (10 battle, 11 debriefing, 8 game setup, 6 lobby).
    virtual void SwitchScreen(int /*mode*/) {}
    // A popup of a kind with a text id (the opening text) or a text.
    virtual void OpenPopup(int /*kind*/, int /*stringId*/) {}
    // A lesson starts from deployment at once.
    virtual void StartLessonBattle() {}
    // The start of the battle's real-time count (the pacing clock's reading),
    // which the view shows. Least: nothing.
    virtual void StartRealTimeCount(uint32_t /*now*/) {}

    // --- the per-frame step ---
    virtual bool IsPopupOpen() { return false; }
    virtual bool IsBannerUp() { return false; }
    virtual void ClosePopup() {}
    virtual int ScreenMode() { return 10; }
    virtual void RunBattleFrame() {}
    virtual void RunUnitFrameIfDue(uint32_t /*now*/) {}
    virtual void TrackPointerMode() {}
    virtual void FinishPointerMode() {}
    virtual void LessonFirstFrameStep() {}
    virtual void ReloadUnitGraphicsIfPending() {}
    virtual void PostAmbientSoundCheck() {}
    // Lesson: the repeat time was reached (a lesson's support request fired
    // 50 tenths ago); the step is done.
    virtual void CompleteLessonStep() {}

    // --- off-map support ---
    // A day air strike was accepted for the side and its timer runs: the
    // target point in map pixels and the run's heading 0..127 (every strike,
    // whoever asked for it). Least: nothing.
    virtual void AirStrikeOrdered(int /*side*/, int /*x*/, int /*y*/, int /*heading*/) {}
    // The side's strike ran: its timer fired. Least: nothing.
    virtual void AirStrikeStruck(int /*side*/) {}

    // --- texts and cues ---
    // A battle-log notice made of a name string and a state string.
    virtual void LogNotice(int /*nameId*/, int /*textId*/) {}
    // A voice cue for the local side in the nationality of `nationSide`'s first team.
    virtual void PlayCue(int /*cue*/, int /*nationSide*/) {}
    // The end-battle question; true on Yes. Least: No.
    virtual bool AskAbortBattle() { return false; }
    virtual void DisableEndButton() {}
    virtual void SuspendSound() {}

    // --- teardown (EndBattle) ---
    // Shade, banner 31226 and one frame.
    virtual void BeginTeardown() {}
    // Everything the view made for the battle, freed.
    virtual void FreeBattleView() {}
    // The conclusion failed (EndBattleSimulation's code: a write-back's
    // failing code, or -1 when the autosave failed); the previous save stays.
    // Least: nothing shown.
    virtual void ReportConclusionFailure(int /*code*/) {}
};

class BattleNetHooks {
public:
    virtual ~BattleNetHooks() = default;
    virtual bool IsNetworkHost() { return false; }
    virtual bool IsNetworkJoiner() { return false; }
    // Pumps the network game; 0 when more than 10 tick messages wait for the
    // joiner's acknowledgement (the host then runs no simulation). Least: 1.
    virtual int Pump() { return 1; }
    virtual void ClearSendMarks() {}
    virtual void ReportLoadedBattle() {}
    virtual void WaitForSnapshot() {}
    // An end-request state (1..3) for the joiner.
    virtual void SendEndRequestState(int /*side*/, int /*state*/) {}
    // The battle has ended (flight, both agreed).
    virtual void SendBattleEnded() {}
    virtual void SendControlCode(int /*code*/) {}
    virtual void FlushBundle() {}
    virtual void ResendTrackedTeams() {}
    virtual void ResetLink() {}
    virtual void ResetBattleSession() {}
    // The conclusion's exchange of the final status and score, and what
    // follows it; the after-battle mark.
    virtual void SyncBattleResult() {}
    virtual void AfterBattleExchange() {}
    virtual void SetAfterBattleMark(int /*mark*/) {}
    // The host's sends of battle state the joiner shows. The bridge
    // demolition panel after an attempt: the clock of the next allowed
    // attempt, whether attempts may still be made and whether this one
    // blew the bridge.
    virtual void SendBridgePanelState(int32_t /*nextAttempt*/, bool /*active*/, bool /*success*/) {}
    // A side's off-map support flags, after one of its kinds arrived.
    virtual void SendSupportFlags(int /*side*/) {}
    // On a joiner: the local side's bridge demolition asked of the host,
    // which makes the attempt and answers with the panel's state; false
    // when nothing was sent.
    virtual bool RequestBridgeDemolition() { return false; }
};

// Installs the hooks (the caller keeps them alive); null puts the least
// behaviour back. BattleView() gives the hooks in force behind a draw ban:
// the view never draws from the game generator (a debug build stops on it).
// A new entry of BattleViewHooks must also be forwarded by that guard
// (GuardedBattleView in BattleSession.cpp), or the view's own form is skipped.
void InstallBattleViewHooks(BattleViewHooks* hooks);
void InstallBattleNetHooks(BattleNetHooks* hooks);
BattleViewHooks& BattleView();
// The hooks installed, without the draw ban's guard (the start-up's hook check).
BattleViewHooks& BattleViewInForce();
BattleNetHooks& BattleNet();
