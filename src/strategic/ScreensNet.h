#pragma once
// What the strategic and campaign screens ask of a network game. The screens
// sit below the network layer, so they reach it through this one interface,
// which the network layer installs over the least form. The least form is
// single play: no network game, nothing waits, and every control the screens
// would send is kept in `sent` so tests can read it, as they set the other
// fields to play a host or a joiner.
//
// Each screen keeps its own calls in a section of its own below.
#include <cstdint>
#include <string>
#include <vector>

class StrategicScreensNet {
public:
    virtual ~StrategicScreensNet() = default;

    // Shared by every screen.
    virtual bool IsNetworkGame() const { return networkGame; }
    virtual bool IsHost() const { return networkGame && host; }
    virtual bool IsJoiner() const { return networkGame && !host; }
    // A control message to the peer (16 debriefing done, 17 and 18 the turn's).
    virtual void SendControl(int code) { sent.push_back(code); }

    // The strategic screen.
    // The other machine's end-of-turn order block has arrived and waits.
    virtual bool PeerOrdersWaiting() const { return peerOrdersWaiting; }
    // Both machines bring the campaign's save into step before the advance.
    virtual void SyncCampaignSave() { ++campaignSyncs; }
    // The host's wish for the turn button's enabled state.
    virtual bool HostTurnButtonEnabled() const { return hostTurnButton; }
    bool peerOrdersWaiting = false;
    int campaignSyncs = 0;
    bool hostTurnButton = true;

    // The battle-group screen and the debriefing.
    // The joiner's main BG of its side to the host (joiner message 30).
    virtual void SendBattleGroupUpdate(int bgIndex) { sentBattleGroups.push_back(bgIndex); }
    // The joiner asks the host to forget the teams it tracks (joiner message 29).
    virtual void ClearTrackedTeams() { ++trackedTeamClears; }
    // A team's new name to the host (joiner message 32).
    virtual void SendTeamName(int32_t forceId, const std::string& name) { sentTeamNames.push_back({forceId, name}); }
    // This machine is ready to begin the battle.
    virtual void SendReadyToBegin() { ++readySent; }
    // The host pumps the network game until the peer's signal arrives.
    virtual void WaitForPeerSignal() { ++peerSignalWaits; }
    // Marks network peer `peer` ready.
    virtual void MarkPeerReady(int peer) { peersMarkedReady.push_back(peer); }
    // The lobby screen's game-room flag (set while it holds a game-room record).
    virtual bool GetGameRoomFlag() const { return gameRoomFlag; }
    // The debriefing's Continue in a network game.
    virtual void ContinueCampaign() { ++campaignContinues; }
    // The screen mode the joiner last reported (0 none).
    virtual int PeerScreenMode() const { return peerScreenMode; }

    // The debriefing.
    // On the host: the joiner reported the debriefing (mode 11 or 12) and has
    // not reported the strategic screen (17) since; the host's Continue waits
    // for it.
    virtual bool PeerInDebrief() const { return peerInDebrief; }
    bool peerInDebrief = false;

    // Plain values of the least form, set and read by tests.
    bool networkGame = false;
    bool host = false;
    std::vector<int> sent;
    struct TeamName {
        int32_t forceId;
        std::string name;
    };
    std::vector<int> sentBattleGroups;
    int trackedTeamClears = 0;
    std::vector<TeamName> sentTeamNames;
    int readySent = 0;
    int peerSignalWaits = 0;
    std::vector<int> peersMarkedReady;
    bool gameRoomFlag = false;
    int campaignContinues = 0;
    int peerScreenMode = 0;
};

// The installed interface, or the least form when none is installed.
StrategicScreensNet& ScreensNet();
// Installs `net` (not owned; null puts the least form back).
void InstallScreensNet(StrategicScreensNet* net);
// The least form's values back to single play (tests).
void ResetScreensNetForTests();
