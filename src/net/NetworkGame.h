#pragma once
// The network game on this machine: one object that owns the session state,
// the pump, the record services (records, replication, transfers) and the
// handlers of both message tables, and that answers the battle's network
// hooks (BattleNetHooks, the units' network hooks and the network half of the
// events sink, the order nodes' relays). It runs the lifecycle of a network
// game: the link-up, the game set-up (HM_GAME_SETUP), the start of the game
// (NetStartGame), the battle-group hand-over, the battle's load, begin and
// end, and the session reset.
//
// What it needs from above (the set-up record of the front end, drawing a
// frame, Escape, screens) goes through NetworkGameHooks, whose defaults are
// the headless ones; src/app installs the game's and battle_tool its own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "state/GameState.h"
#include "net/GameTransport.h"
#include "net/HostEvents.h"
#include "net/JoinerMessages.h"
#include "net/NetCampaign.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"
#include "net/NetRecordServices.h"

class BattleEvents;
class BattleNetHooks;
class OrderNodeServices;
class UnitNetworkHooks;

// The game set-up's values that travel in HM_GAME_SETUP.
struct NetGameSetupValues {
    int side = 0;        // the host's side (the joiner takes the other)
    int gameKind = 1;    // 1 single battle, 2 operation, 3 campaign
    int difficulty = 3;  // 0..6
    GameOptionBlock options;
    std::array<uint8_t, 4> flags{};  // each 0 or 1
    std::string fileName;  // a plain base name
};
inline constexpr int kMaxNetDifficulty = 6;

// Writes and reads HM_GAME_SETUP (944 bytes, zero-filled). The reader refuses
// (false) a host side other than 0 and 1, a game kind outside 1..3, a
// difficulty outside 0..6 and a file name that is not a plain base name
// (empty, "." or "..", a separator, over 64 bytes); `gameRoomName` takes the
// name at offset 260 of the game-room record, cut the same way (empty when
// it is not plain).
void WriteGameSetupMessage(const NetGameSetupValues& values, uint8_t* message);
bool ReadGameSetupMessage(const uint8_t* message, size_t length, NetGameSetupValues* values,
                          std::string* gameRoomName);

// The game kind code others see of a set-up: 0 single battle (3 with the
// fourth option flag), 1 operation (4 with it), 2 campaign, -1 otherwise.
int NetGameKindCode(int gameKind, bool fourthFlag);

// The message a transport hands in when the opponent has left: an 8-byte
// control 14, typed JM_CONTROL on the host and HM_CONTROL on the joiner.
// Answers its size (0 when it does not fit).
size_t NetSynthesizePeerLeft(bool host, uint8_t* buffer, size_t capacity);

// The calls up: the set-up record (front end), the screens and the window.
struct NetworkGameHooks : NetScreenHooks {
    // ---- the set-up record ----
    // The host's set-up as HM_GAME_SETUP carries it; false without one.
    virtual bool ReadGameSetup(NetGameSetupValues*) { return false; }
    // The joiner's handler: stores the host's set-up as this machine's, with
    // the other side, and resolves the file's path.
    virtual void StoreGameSetup(const NetGameSetupValues&) {}
    // The set-up record's network flag, its battle phase flag, whether it
    // loads a saved game, the file the game starts from (the single battle,
    // the saved game, or the scenario of a new operation or campaign), and
    // the path its saved game is kept under (set and read).
    virtual bool IsNetworkGame() { return false; }
    virtual void SetNetworkGame(bool) {}
    virtual bool LoadsSavedGame() { return false; }
    virtual std::string SetupFilePath() { return {}; }
    virtual std::string SavedGamePath() { return {}; }
    virtual void SetSavedGamePath(const std::string&) {}
    virtual bool SetupIsUserScenario() { return false; }
    // The scenario file the set-up's game starts from, where the set-up
    // found it (empty for a saved game, or none).
    virtual std::string ScenarioFilePath() { return {}; }
    // Export into (and import from) game parameters.
    virtual void ExportParams(GameParams*) {}
    virtual void ImportParams(const GameParams&) {}
    // The front end's begin flags (waiting to begin, the peer ready) cleared.
    virtual void ResetBeginFlags() {}
    // ---- the window ----
    virtual bool IsEscapeDown() { return false; }
    virtual void DrawFrameAndPumpMessages() {}
    virtual int ScreenMode() { return 0; }
    virtual void PlaySound(char) {}
    virtual void ShowBanner(const std::string&) {}
    virtual void HideBanner() {}
    // The status banner's text while it shows (empty: hidden).
    virtual std::string BannerText() { return {}; }
    virtual void ShowPausePopup() {}
    virtual void ClosePausePopup() {}
    virtual void ChatNote(const std::string&, int) {}
    virtual void BeginTransferProgress(int, int) {}
    virtual void ShowTransferProgress(int) {}
    virtual void HideChatWindow() {}
    // The start of a network game leaves the menus: the menu music stops,
    // the game file lists are freed and any pointer mode ends.
    virtual void LeaveMenusForGame() {}
    // The debrief's continue flags (both machines') cleared.
    virtual void ClearDebriefFlags() {}
    // A resource string with its arguments ("#id" without the resource file).
    virtual std::string Text(int id, const std::vector<std::string>& args = {});
    virtual int GameSpeedSetting() { return 0; }
    virtual std::string OverrideFolder() { return {}; }
};

class NetworkGame : public NetPumpEffects {
public:
    // `hooks` stays the caller's (null: the headless least form).
    NetworkGame(NetworkGameHooks* hooks, TransferFolders folders);
    ~NetworkGame() override;
    NetworkGame(const NetworkGame&) = delete;
    NetworkGame& operator=(const NetworkGame&) = delete;

    // Takes the transport of the game link and this machine's role. The
    // link comes up at the next pump (NetGameLinkUp, then the link-up).
    void Attach(std::unique_ptr<GameTransport> transport, bool host);
    GameTransport* Transport() { return transport_.get(); }
    bool IsHost() const { return host_; }
    bool IsJoiner() const { return transport_ != nullptr && !host_; }
    NetworkGameHooks& Hooks() { return *hooks_; }

    NetSession& Session() { return session_; }
    NetPump& Pump() { return pump_; }
    NetRecordServices& Services() { return services_; }
    NetReplication& Replication() { return services_.Replication(); }
    NetTransfer& Transfer() { return services_.Transfer(); }
    JoinerMessageHandlers& JoinerMessages() { return joinerMessages_; }
    HostEventHandlers& HostEvents() { return hostEvents_; }
    NetControl& Control() { return control_; }
    // The host's pushes and images the joiner-message handlers call.
    NetReplicationHooks& ReplicationHooks();

    // ---- lifecycle ----
    // The game link is up: the peer record (host) and the link-up's version
    // exchange at the next pump.
    void NetGameLinkUp();
    // The host's game set-up to the joiner (HM_GAME_SETUP).
    bool NetSendGameSetup();
    void OnGameSetup(const uint8_t* m, size_t n);
    // Host: tells the joiner to start (HM_START_GAME) and starts the game.
    bool NetSendStartGame();
    // Starts the network game from the set-up's files: the host starts the
    // scenario (or loads the saved game) and saves it under "Saved Games";
    // the joiner asks for that file, loads it and, for a single battle,
    // deletes it. False when the game could not be started.
    bool NetStartGame() override;
    bool GameStarted() const { return gameStarted_; }
    void ClearGameStarted() { gameStarted_ = false; }
    // The battle-group screen's hand-over to the battle: the joiner sends
    // JM_CLEAR_TRACKED; the host waits for it and marks the peer ready.
    bool GoToBeginBattle();
    // The local player ends deployment.
    void NetBeginBattle() override;
    // The end of a network battle: the battle status byte.
    int NetSyncBattleResult();
    void NetResetBattleSession();
    void NetResetLink();
    void LeaveNetworkGame();
    // Both players finished the debrief of a campaign battle: the next battle
    // of the turn, or the next turn, or the lobby when the campaign is over.
    // Both machines load the set-up's saved game; the host sends its shared
    // random table after its load and the joiner sets it after its own, so
    // both draw alike from then on. False when the game could not be loaded
    // or the host's table did not come.
    bool NetContinueCampaign();
    // This player leaves the game link: control 14 to the peer.
    void NetNotifyLeaving();
    // The exchange after a network battle's result (the battle's teardown):
    // the host sends the campaign data, runs the campaign end test and tells
    // the joiner when the campaign has ended (control 8); the joiner receives
    // the data and, in an operation or campaign, fetches the host's saved
    // game and writes its own side into it.
    void AfterBattleExchange();
    NetCampaignData& CampaignData() { return campaign_; }
    // The battle set-up record of a campaign battle (the map services'
    // network hooks): the host sends it; the joiner takes the one that came
    // (the arrival is cleared) and waits for it one round at a time (false
    // when the wait must end: Escape, the game left, the link down).
    bool SendCampaignBattleSetup(const uint8_t* record, size_t size);
    bool TakeReceivedBattleSetup(uint8_t* out, size_t size);
    bool BattleSetupWaitStep();
    // A chat line to the peer.
    bool SendChatLine(const char* text, int colour);

    // The replicated-state hash taken at the start of the last battle's
    // teardown (the session reset: the host's images before they are freed,
    // the joiner's records before its conclusion), and whether one was taken.
    uint64_t LastBattleHash() const { return lastHash_; }
    bool HasLastBattleHash() const { return hasHash_; }

    // ---- the battle's hooks ----
    // Installs this game's battle hooks (network hooks of the battle session,
    // the units and the order nodes; the events sink in front of the one in
    // force), and takes them out again.
    void InstallBattleHooks();
    void RemoveBattleHooks();

    // ---- NetPumpEffects ----
    bool IsNetworkGame() override;
    bool IsBattlePhase() override;
    int GameSpeedSetting() override { return hooks_->GameSpeedSetting(); }
    std::string OverrideFolder() override { return hooks_->OverrideFolder(); }
    void StartBattleClock() override;
    void StopBattleClock() override;
    void EndPointerMode() override;
    void GameSpeedChanged() override;
    // The peer's pause stops this machine's clock under the pause popup
    // (a machine without one stops it all the same).
    void ShowPausePopup() override {
        hooks_->ShowPausePopup();
        StopBattleClock();
    }
    void ClosePausePopup() override { hooks_->ClosePausePopup(); }
    void ShowBanner(const std::string& text) override { hooks_->ShowBanner(text); }
    void HideBanner() override { hooks_->HideBanner(); }
    void ChatNote(const std::string& text, int style) override { hooks_->ChatNote(text, style); }
    void WarningBox(const std::string& text) override { hooks_->Warning(text); }
    std::string Text(int id, const std::vector<std::string>& args = {}) override { return hooks_->Text(id, args); }
    bool IsEscapeDown() override { return hooks_->IsEscapeDown(); }
    bool HasPeerEndedBattle() override;
    void SetPeerEndedBattle() override;
    void DrawFrameAndPumpMessages() override { hooks_->DrawFrameAndPumpMessages(); }
    void RunBattleFrame() override;
    void PlaySound(char sound) override { hooks_->PlaySound(sound); }
    int ScreenMode() override { return hooks_->ScreenMode(); }
    bool IsInBattle() override;
    bool IsBattleClockRunning() override;
    int32_t BattleClock() override;
    void SetBattleClock(int32_t clock) override;
    std::array<uint16_t, 2> MoraleValues() override;
    void SetMoraleValues(uint16_t side0, uint16_t side1) override;
    int BattleStatus() override;
    int32_t BattleResult() override;
    void UpdateLobbyPlayerNames() override { hooks_->RefreshLobbyPlayerNames(); }
    void SetLobbyInGame() override { hooks_->SetLobbyInGame(); }
    void SendGameSetup() override { NetSendGameSetup(); }
    void ClearNetworkGame() override { hooks_->SetNetworkGame(false); }
    void StepOutgoingTransfer() override { Transfer().StepOutgoing(); }
    void HostTransferCompletionStep(int state) override { Transfer().CompletionStep(state); }
    void JoinerTransferProgressStep(int state) override { Transfer().ProgressStep(state); }
    void BeginTransferProgress(int id, int range) override { hooks_->BeginTransferProgress(id, range); }
    void HideChatWindow() override { hooks_->HideChatWindow(); }
    void ShowTransferProgress(int value) override { hooks_->ShowTransferProgress(value); }
    bool SaveGameToSetupPath() override;
    bool LoadReceivedGame() override;
    bool ReadSharedRandomTable(SharedRandomTable& table) override;
    void SetSharedRandomTable(const SharedRandomTable& table) override;

private:
    class BattleHooks;
    class Events;
    class UnitHooks;
    class NodeRelays;
    class ViewHooks;
    class Replicator;
    class TransferEffects;
    class RecordEffects;
    void InstallHandlers();
    // After a load of the campaign: the host sends its shared random table,
    // the joiner waits for it and sets it.
    bool ShareTableAfterLoad();

    NetworkGameHooks* hooks_;
    std::unique_ptr<TransferEffects> transferEffects_;
    std::unique_ptr<RecordEffects> recordEffects_;
    std::unique_ptr<GameTransport> transport_;
    bool host_ = false;
    NetSession session_;
    NetPump pump_;
    NetRecordServices services_;
    std::unique_ptr<Replicator> replicator_;
    JoinerMessageHandlers joinerMessages_;
    HostEventHandlers hostEvents_;
    NetControl control_;
    NetCampaignData campaign_;
    std::unique_ptr<BattleHooks> battleHooks_;
    std::unique_ptr<Events> events_;
    std::unique_ptr<UnitHooks> unitHooks_;
    std::unique_ptr<NodeRelays> nodeRelays_;
    std::unique_ptr<ViewHooks> viewHooks_;
    bool hooksInstalled_ = false;
    bool gameStarted_ = false;
    uint64_t lastHash_ = 0;
    bool hasHash_ = false;
};
