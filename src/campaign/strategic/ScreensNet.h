#pragma once
// What the strategic and campaign screens ask of a network game. The screens
// sit below the network layer, so they reach it through this one interface,
// which the network layer installs over the least form. The least form is
// single play: no network game, nothing waits, and every control the screens
// would send is kept in `sent` so tests can read it, as they set the other
// fields to play a host or a joiner.
//
// Each screen keeps its own calls in a section of its own below.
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

    // Plain values of the least form, set and read by tests.
    bool networkGame = false;
    bool host = false;
    std::vector<int> sent;
};

// The installed interface, or the least form when none is installed.
StrategicScreensNet& ScreensNet();
// Installs `net` (not owned; null puts the least form back).
void InstallScreensNet(StrategicScreensNet* net);
// The least form's values back to single play (tests).
void ResetScreensNetForTests();
