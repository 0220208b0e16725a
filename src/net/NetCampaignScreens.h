#pragma once
// The campaign screens' network interface over the running network game:
// what the strategic screen, the battle-group screen and the debriefing ask
// of the network (StrategicScreensNet), the strategic map's turn-order
// exchange and shared-table hand-over (StrategicNetwork), and the screens'
// side of the control codes 16, 17 and 18 that the peer sends. src/app
// installs them at start; each answers the least form while no network game
// runs.
#include <functional>
#include <string>

#include "strategic/OrderBlock.h"
#include "strategic/ScreensNet.h"

class NetworkGame;

// The game the interfaces act on (null: none runs).
using NetworkGameGetter = std::function<NetworkGame*()>;

class NetScreensInterface : public StrategicScreensNet {
public:
    explicit NetScreensInterface(NetworkGameGetter game);

    bool IsNetworkGame() const override;
    bool IsHost() const override;
    bool IsJoiner() const override;
    void SendControl(int code) override;
    bool PeerOrdersWaiting() const override;
    void SyncCampaignSave() override;
    void SendBattleGroupUpdate(int bgIndex) override;
    void ClearTrackedTeams() override;
    void SendTeamName(int32_t forceId, const std::string& name) override;
    void SendReadyToBegin() override;
    void WaitForPeerSignal() override;
    void MarkPeerReady(int peer) override;
    bool GetGameRoomFlag() const override;
    void ContinueCampaign() override;
    int PeerScreenMode() const override;
    // The host's debriefing Continue waits for the joiner's debriefing, its
    // turn button for the joiner's strategic screen (the joiner's reported
    // screen modes); a joiner and single play wait for neither.
    bool PeerInDebrief() const override;
    bool HostTurnButtonEnabled() const override;

private:
    NetworkGame* Game() const { return game_ ? game_() : nullptr; }
    NetworkGameGetter game_;
};

class NetStrategicNetwork : public StrategicNetwork {
public:
    explicit NetStrategicNetwork(NetworkGameGetter game);
    bool ExchangeTurnOrders(OrderBlockBytes& block) override;
    // The host sends its table with the campaign's save and start; the
    // joiner takes the host's table when one has come (it stays waiting for
    // the set after the load).
    bool HandOverSharedRandomTable(int16_t table[kOrderBlockSharedNumbers], bool host) override;

private:
    NetworkGameGetter game_;
};

// The screens' side of the control codes the peer sends (the network
// game's NetScreenHooks forward to these).
// 16: the peer finished the debrief; 17: the peer ended its turn on the
// strategic screen; 18: the peer left the strategic screen for the
// battle-group screen. Sets the peer's flag; true when this machine is done
// (waiting) too.
bool NetMarkPeerDone(int code);
// Clears this machine's and the peer's flag of the code.
void NetClearDoneFlags(int code);
// Code 16's two flags are the debriefing's own (IsDebriefDone,
// IsDebriefPeerDone): its Continue reads them.
// The strategic screen ends its turn (the peer's 17 found this machine waiting).
void NetStrategicEndTurn();
// The joiner's strategic map learns that the campaign has ended (code 8).
void NetSetCampaignOver();
// The battle's bridge demolished on the strategic map (an accepted ceasefire).
void NetDemolishBattleBridge();
// The battle-group screen: current, the go to the battle, a team's new name.
bool NetIsBattleGroupScreenCurrent();
void NetGoToBeginBattle();
void NetSetShownBGTeamName(int side, int id, const std::string& name);
