#pragma once
// The state of one network game on this machine: its role, the host's
// record of the joining machine (NetPeer), the begin and pause state both
// machines keep in step, the game speed, and the version check made when
// the game link comes up. Messages go out through the game transport.
//
// What the state machine does to the rest of the program (the battle clock,
// the pause popup, the status banner, the chat log, a warning box, string
// texts) goes through NetSessionEffects, so the machine is tested alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameTransport;

// Pause reasons (bits of both masks).
enum NetPauseReason : uint8_t {
    kPauseCommand = 1,    // the pause command; shared by both machines
    kPauseInactive = 2,   // the application lost activation
    kPauseOptions = 4,    // the options dialog is open
    kPauseConfirm = 8,    // a yes/no question is open
};

// The version text both machines compare at link-up.
inline constexpr const char* kNetVersionText = "6.0.0.2 2015.05.05.01 ";
inline constexpr size_t kNetVersionOptionWords = 6;
// The status banner of a wait for the other player.
inline constexpr int kTextPeerWait = 2101;

// The host's record of the joining machine.
struct NetPeer {
    int32_t index = 0;
    bool link = false;  // a game link is up; every host sender tests it first
    uint32_t flags = 0;  // kPeer* bits
    std::string name = "Bozo";
    bool transferOpen = false;
    uint16_t chunkCounter = 0;
    uint8_t pauseCode = 0;
    uint8_t selectedSide = 255;
    int16_t selectedTeam = -1;
    uint8_t pointedSide = 255;
    int16_t pointedTeam = -1;
    int32_t unacknowledgedTicks = 0;
    int32_t barType = 0;
    int32_t outlineType = 0;
    int32_t notExpanded = 0;
    int32_t destination = 0;
    int32_t battleLoaded = 0;
    // Full state pushes made for the joiner in this battle (a bounded number).
    int32_t statePushes = 0;
    // The joiner's requests that make the host send much for a few bytes:
    // the game set-ups and scenario files sent on request over this link,
    // and the saved-game requests the host still answers (one each time it
    // makes the saved game ready: the game's start, the save after a battle
    // of an operation or a campaign, a campaign turn's save).
    int32_t setupAnswers = 0;
    int32_t scenarioAnswers = 0;
    int32_t savedGameOffers = 0;
    // The last-sent caches and the bundle buffer (allocated by the state push).
    std::array<std::vector<uint8_t>, 2> vehicleCaches;
    std::array<std::vector<std::unique_ptr<std::array<uint8_t, 204>>>, 2> teamCaches;
    std::array<std::vector<uint8_t>, 2> soldierCaches;
    std::vector<uint8_t> weaponCache;
    std::vector<uint8_t> bundle;
    int32_t bundleFill = 0;
};

enum NetPeerFlag : uint32_t {
    kPeerReady = 1,
    kPeerStatePushed = 2,
    kPeerBegan = 4,
    kPeerKeepWorld = 8,
};

// What the session does to the program around it. The defaults do nothing;
// the application installs the real ones, tests record them.
struct NetSessionEffects {
    virtual ~NetSessionEffects() = default;
    // The game set-up record: a network game, and its battle phase flag
    // (clear during deployment).
    virtual bool IsNetworkGame() { return false; }
    virtual bool IsBattlePhase() { return false; }
    // The GameSpeed setting (0, 1, 2; others leave the speed alone).
    virtual int GameSpeedSetting() { return 0; }
    // The override folder given on the command line (empty without one).
    virtual std::string OverrideFolder() { return {}; }
    virtual void StartBattleClock() {}
    virtual void StopBattleClock() {}
    virtual void ShowPausePopup() {}
    virtual void ClosePausePopup() {}
    virtual void ShowBanner(const std::string&) {}
    virtual void HideBanner() {}
    virtual void EndPointerMode() {}
    // The speed factor changed on the peer's word: the battle's pacing
    // follows it.
    virtual void GameSpeedChanged() {}
    // A note in the chat log with a style and no sender.
    virtual void ChatNote(const std::string&, int) {}
    virtual void WarningBox(const std::string&) {}
    // A resource string; `args` fill its format.
    virtual std::string Text(int id, const std::vector<std::string>& args = {}) {
        (void)args;
        return "#" + std::to_string(id);
    }
};

class NetSession {
public:
    explicit NetSession(NetSessionEffects* effects = nullptr);

    void SetEffects(NetSessionEffects* effects);
    NetSessionEffects& Effects() const { return *effects_; }
    void SetTransport(GameTransport* transport) { transport_ = transport; }
    GameTransport* Transport() const { return transport_; }

    // Program start: link status 1, no transfers, began flags clear, speed
    // factor from the GameSpeed setting, the pause masks 0xFF, last pointed
    // team none.
    void Init();

    bool IsHost() const;
    bool IsJoiner() const;
    void SetHost(bool host) { host_ = host; }
    // 1 without a transport or not logged in, 2 logged in, 4 game link up.
    int LinkStatus() const;

    // Sends a message to the peer: the joiner to the host, the host to the
    // peer's destination. `size` negative: from the message table. False
    // without a transport, with a size of 0, or when the send failed.
    bool SendToPeer(const uint8_t* message, int size);

    // ---- the peer ----
    void InitNetPeer(int32_t index, bool link, int32_t destination);
    void ClearNetPeerLink(int32_t index);
    void FreeNetPeerCaches(int32_t index);
    void MarkPeerReady() { peer_.flags |= kPeerReady; }
    // Host: the saved game is ready for the joiner, which asks for it next
    // (control 6); one request is answered.
    void OfferSavedGame() { peer_.savedGameOffers = 1; }
    bool IsPeerNotReady() const;
    NetPeer& Peer() { return peer_; }
    const NetPeer& Peer() const { return peer_; }

    // ---- speed ----
    // The battle speed factor; on the host a changed GameSpeed setting is
    // announced to the joiner (HM_GAME_SPEED) and noted in the chat log.
    float GameSpeed();
    // HM_GAME_SPEED with the speed code (the host's announcement).
    bool SendGameSpeedCode(int32_t code);
    // The joiner's handler of HM_GAME_SPEED.
    void ApplyGameSpeedCode(int32_t code);
    float SpeedFactor() const { return speedFactor_; }

    // ---- pause ----
    void SetPauseCode(int code, bool showAbortBanner);
    void ApplyPeerPauseCode(int code);
    uint8_t LocalPauseMask() const { return localPause_; }
    uint8_t PeerPauseMask() const { return peerPause_; }
    void SetLocalBegan(bool began) { localBegan_ = began; }
    void SetPeerBegan(bool began) { peerBegan_ = began; }
    bool LocalBegan() const { return localBegan_; }
    bool PeerBegan() const { return peerBegan_; }
    void SetPauseMasks(uint8_t local, uint8_t peer) {
        localPause_ = local;
        peerPause_ = peer;
    }

    // ---- version ----
    // The local text: the version, then up to 7 characters of the override folder.
    std::string VersionText() const;
    void SendVersion();
    // The handlers of HM_VERSION and JM_VERSION: the first of a link is
    // stored and its options checked; repeats are ignored.
    void OnPeerVersion(const uint8_t* message, size_t length);
    bool CheckPeerVersion();
    void CheckPeerOptions(const std::array<uint32_t, kNetVersionOptionWords>& options);
    bool VersionReceived() const { return versionReceived_; }
    const std::string& PeerVersionText() const { return peerVersion_; }
    // A new link-up forgets the previous peer's version.
    void ClearPeerVersion();

    // ---- small state ----
    void RememberPlacedCell(int x, int y, int mapWidthTiles);
    uint16_t PlacedCellTile() const { return placedTile_; }
    uint8_t PlacedCellElement() const { return placedElement_; }
    int PeerScreenMode() const { return peerScreenMode_; }
    void SetPeerScreenMode(int mode) { peerScreenMode_ = mode; }
    // The peer-in-debrief and peer-on-strategic-screen flags (the peer's
    // screen modes 11 or 12, and 17): the host's debriefing Continue and its
    // turn button wait for them.
    void SetPeerScreenFlags(bool inDebrief, bool onStrategic) {
        peerInDebrief_ = inDebrief;
        peerOnStrategic_ = onStrategic;
    }
    bool PeerInDebrief() const { return peerInDebrief_; }
    bool PeerOnStrategic() const { return peerOnStrategic_; }
    // The after-battle mark the battle's end sets once the result has been
    // exchanged (the mark's value kept with it).
    void SetAfterBattleMark(int value) {
        afterBattle_ = true;
        afterBattleValue_ = value;
    }
    bool AfterBattleMark() const { return afterBattle_; }
    int AfterBattleMarkValue() const { return afterBattleValue_; }
    bool HasCampaignBattleSetup() const { return battleSetupReceived_; }
    void SetCampaignBattleSetupFlag(bool flag) { battleSetupReceived_ = flag; }
    const std::array<uint8_t, 20>& ReceivedCampaignBattleSetup() const { return battleSetup_; }
    void StoreCampaignBattleSetup(const uint8_t* bytes, size_t size);
    void SetCampaignSendReady(bool flag) { campaignSendReady_ = flag; }
    bool CampaignSendReady() const { return campaignSendReady_; }
    void SetCampaignDataDone(bool flag) { campaignDataDone_ = flag; }
    bool CampaignDataDone() const { return campaignDataDone_; }
    void CountRecordApplied() { ++recordsApplied_; }
    void ResetRecordsApplied() { recordsApplied_ = 0; }
    int32_t RecordsApplied() const { return recordsApplied_; }
    bool Acknowledged() const { return acknowledged_; }
    void SetAcknowledged(bool flag) { acknowledged_ = flag; }
    bool WorldResetSent() const { return worldResetSent_; }
    void SetWorldResetSent(bool flag) { worldResetSent_ = flag; }
    bool ResultReceived() const { return resultReceived_; }
    void SetResultReceived(bool flag) { resultReceived_ = flag; }
    bool PeerSignal() const { return peerSignal_; }
    void SetPeerSignal(bool flag) { peerSignal_ = flag; }
    int LastLinkStatus() const { return lastLinkStatus_; }
    void SetLastLinkStatus(int status) { lastLinkStatus_ = status; }
    bool PauseBannerShown() const { return pauseBannerShown_; }
    void SetPauseBannerShown(bool shown) { pauseBannerShown_ = shown; }
    // Both sides' morale values last sent in HM_BATTLE_STATUS.
    std::array<uint16_t, 2>& MoraleSent() { return moraleSent_; }
    // The joiner's last JM_POINTED_TEAM: side, team, clock.
    uint8_t lastPointedSide = 255;
    int16_t lastPointedTeam = -1;
    int32_t lastPointedClock = 0;
    std::vector<uint8_t>& ReceivedTurnOrders() { return turnOrders_; }
    bool HasReceivedTurnOrders() const { return hasTurnOrders_; }
    void SetReceivedTurnOrders(const uint8_t* block, size_t size);
    void DropReceivedTurnOrders();
    int32_t hostTransferState = 0;
    int32_t joinerTransferState = 0;
    // Joiner: the wait state (1, 2, 4) of the file this machine has asked
    // for and not yet received, 0 when it awaits none. A transfer of any
    // other kind is ignored.
    int32_t joinerAwaitedTransfer = 0;

    // The battle reset's share of the session state.
    void ResetBattleState();

private:
    NetSessionEffects& E() const { return *effects_; }
    NetSessionEffects* effects_;
    GameTransport* transport_ = nullptr;
    NetPeer peer_;
    bool host_ = false;
    int lastLinkStatus_ = 1;
    bool acknowledged_ = false;
    bool localBegan_ = false;
    bool peerBegan_ = false;
    bool worldResetSent_ = false;
    float speedFactor_ = 1.0f;
    float announcedSpeed_ = 1.0f;
    uint8_t localPause_ = 0xFF;
    uint8_t peerPause_ = 0xFF;
    bool pauseBannerShown_ = false;
    bool versionReceived_ = false;
    std::string peerVersion_;
    bool campaignDataDone_ = false;
    bool campaignSendReady_ = false;
    bool battleSetupReceived_ = false;
    std::array<uint8_t, 20> battleSetup_{};
    bool resultReceived_ = false;
    bool peerSignal_ = false;
    int32_t recordsApplied_ = 0;
    std::vector<uint8_t> turnOrders_;
    bool hasTurnOrders_ = false;
    int peerScreenMode_ = 6;
    bool peerInDebrief_ = false;
    bool peerOnStrategic_ = false;
    bool afterBattle_ = false;
    int afterBattleValue_ = 0;
    uint16_t placedTile_ = 0;
    uint8_t placedElement_ = 0;
    std::array<uint16_t, 2> moraleSent_{65535, 65535};
};
