#pragma once
// What the joiner's requests and the host's control and event messages ask
// of the layers around the network. Calls down into the battle go straight to
// the battle's functions; these interfaces carry only the calls up (the front
// end's chat window and set-up record, the screens, the lobby screen, the
// application) and the calls into the parts of the protocol that push battle
// records and files (replication and transfers). Each default is the least
// behaviour: no screen, no chat window, nothing pushed.
#include <cstddef>
#include <cstdint>
#include <string>

struct BattleTeam;

// Calls up: screens, front end, lobby and application.
struct NetScreenHooks {
    virtual ~NetScreenHooks() = default;
    // The set-up record's local side (0 or 1); the joiner's side on the host
    // is the other one.
    virtual int LocalSide() { return 0; }
    // The local player's and the opponent's names of the set-up record.
    virtual std::string PlayerName() { return {}; }
    virtual std::string OpponentName() { return {}; }
    virtual void SetOpponentName(const std::string&) {}
    // The chat window: a line with its sender and style, the chat button's
    // blinking, the note of the opponent's screen.
    virtual void AddChatMessage(const std::string& /*sender*/, const std::string& /*text*/, int /*style*/) {}
    virtual void SetChatButtonBlink() {}
    virtual void ChatNoteOpponentScreen(int /*mode*/) {}
    // The lobby screen: current, its game-room flag, the ready flags of the
    // game-room record (side 0 or 1; answers whether the flag changed), its
    // panel state and its player names.
    virtual bool IsLobbyScreenCurrent() { return false; }
    virtual bool GameRoomFlag() { return false; }
    virtual bool SetGameRoomReady(int /*side*/, bool /*ready*/) { return false; }
    virtual void ApplyLobbyPanelState() {}
    virtual void RefreshLobbyPlayerNames() {}
    // The host's link-up is through: the lobby screen, when current, shows
    // its game room.
    virtual void SetLobbyInGame() {}
    // The game-room record that travels inside HM_GAME_SETUP: the host writes
    // its 636 bytes (left zero without a lobby screen); the joiner hands the
    // host's record to the screen (bounded as it is read), and once the set-up
    // is answered the screen shows the room with the set-up received.
    virtual void WriteGameRoomRecord(uint8_t* /*out636*/) {}
    virtual void OnGameRoomInfo(const uint8_t* /*record*/, size_t /*size*/) {}
    virtual void LobbySetupReceived() {}
    // A network game starts: the room's ready flags go back to 0.
    virtual void ResetLobbyRoomPanel() {}
    // A message box with a text and a caption (string ids; OK only).
    virtual void MessageBox(int /*textId*/, int /*captionId*/) {}
    // A warning box with a text.
    virtual void Warning(const std::string&) {}
    // A yes/no question about a request of the peer (the count of soldiers
    // able to fight in it); headless: no.
    virtual bool ConfirmPeerRequest(int /*count*/) { return false; }
    // The battle's gadget bank is loaded (a battle is on screen).
    virtual bool IsBattleBankLoaded() { return false; }
    virtual void SwitchScreen(int /*mode*/) {}
    // Closes the popup that is open.
    virtual void ClosePopup() {}
    // The peer-done flags of the debrief (16), the strategic screen (17) and
    // the battle-group hand-over (18): sets the peer's and answers whether
    // this machine is done too; the clear takes both flags of the code.
    virtual bool MarkPeerDone(int /*code*/) { return false; }
    // The peer-in-debrief and peer-on-strategic-screen flags the debrief and
    // the strategic screen read.
    virtual void SetPeerScreenFlags(bool /*inDebrief*/, bool /*onStrategic*/) {}
    virtual void ClearDoneFlags(int /*code*/) {}
    // The lifecycle's steps the control codes start (the start of the game
    // and the begin of the battle are the network game's own: NetPumpEffects).
    virtual void NetContinueCampaign() {}
    virtual void StrategicEndTurn() {}
    virtual void GoToBeginBattle() {}
    // The strategic map: the campaign has ended (code 8); the battle's
    // bridge demolished after an accepted ceasefire.
    virtual void SetCampaignOver() {}
    virtual void DemolishBattleBridge() {}
    // The battle-group screen: current, and a team name shown for a side.
    virtual bool IsBattleGroupScreenCurrent() { return false; }
    // `id` is the joiner's team force id, checked only as not negative: the
    // screen looks the team up by it and never indexes with it. The name is
    // bounded (27 characters) and terminated.
    virtual void SetShownBGTeamName(int /*side*/, int /*id*/, const std::string& /*name*/) {}
};

// Calls into the record pushes and file transfers of the protocol.
struct NetReplicationHooks {
    virtual ~NetReplicationHooks() = default;
    // The full state push to the joiner (honours the peer's keep-world bit).
    virtual void PushFullState() {}
    // The team by comparison (NetSendTeamChange).
    virtual void SendTeamChange(const BattleTeam&) {}
    // A placement's records: the team by the deployment rule, its vehicle,
    // each member by the deployment rule (HM_TEAM_PLACED is sent after them
    // by the caller): NetReplication::SendPlacementRecords, never
    // SendTeamPlacement, which sends HM_TEAM_PLACED too.
    virtual void SendPlacementRecords(const BattleTeam&) {}
    // Every team and then every soldier of a side again by comparison.
    virtual void SendSideByComparison(int /*side*/) {}
    // The set-up's saved game (control 6) or scenario (control 7), one
    // transfer at a time.
    virtual void SendSavedGame() {}
    virtual void SendScenarioFile() {}
    // Events that change replicated fields on the joiner: the host's images
    // take the same change when the event is sent.
    virtual void NoteSoldierHitSent(int /*side*/, int /*index*/, int /*health*/, int32_t /*displayState*/) {}
    virtual void NoteVehicleHitSent(int /*side*/, int /*index*/, int /*bits*/) {}
    virtual void NoteTeamFlagSent(int /*side*/, int /*team*/, int /*flag*/) {}
};
