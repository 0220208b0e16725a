/*
 * Carries the campaign screens' requests to the running network game, and the peer's control codes
 * back to the screens. Each interface method asks the getter for the game again, so a game that
 * starts or ends later needs no new wiring. The free functions go the other way and reach the
 * screens through their global accessors. Codes 16, 17 and 18 are handshakes: one flag for this
 * machine and one for the peer, marked in either order and cleared together.
 */
#include "net/NetCampaignScreens.h"

#include <algorithm>

#include "state/BattleGroups.h"
#include "state/GameStateHolder.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/TurnButtonModel.h"
#include "net/JoinerMessages.h"
#include "net/NetworkGame.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

// ---- what the screens ask ----

NetScreensInterface::NetScreensInterface(NetworkGameGetter game) : game_(std::move(game)) {}

bool NetScreensInterface::IsNetworkGame() const {
    NetworkGame* g = Game();
    return g != nullptr && g->IsNetworkGame();
}
// The short circuit guards the dereference: IsNetworkGame is false when the getter gives null.
bool NetScreensInterface::IsHost() const { return IsNetworkGame() && Game()->IsHost(); }
bool NetScreensInterface::IsJoiner() const { return IsNetworkGame() && Game()->IsJoiner(); }

void NetScreensInterface::SendControl(int code) {
    NetworkGame* g = Game();
    if (g == nullptr || !g->IsNetworkGame()) return;
    // This machine's flag is set before the code goes out, so a peer's 16 handled after it finds
    // this side done and NetMarkPeerDone(16) answers true.
    if (code == 16) SetDebriefDone();
    g->Control().SendControl(code);
}

bool NetScreensInterface::PeerOrdersWaiting() const {
    NetworkGame* g = Game();
    return g != nullptr && g->Session().HasReceivedTurnOrders();
}

void NetScreensInterface::SyncCampaignSave() {
    if (NetworkGame* g = Game(); g != nullptr && g->IsNetworkGame()) g->Pump().NetSyncCampaignSave();
}

void NetScreensInterface::SendBattleGroupUpdate(int bgIndex) {
    NetworkGame* g = Game();
    GameState* gs = GameStateHolder::Current();
    if (g == nullptr || !IsJoiner() || gs == nullptr) return;
    const BGROUP_data_class* group = gs->campaign.battleGroups.At(bgIndex);
    if (group == nullptr) return;
    BGSlotChoice record;
    group->ExportSlotChoice(&record);
    // Set after the export, so that the record carries the index asked for whatever the export
    // left in this field.
    record.position = bgIndex;
    NetSendBattleGroupUpdate(g->Session(), record);
}

void NetScreensInterface::ClearTrackedTeams() {
    if (NetworkGame* g = Game(); g != nullptr && IsJoiner()) NetClearTrackedTeams(g->Session());
}

void NetScreensInterface::SendTeamName(int32_t forceId, const std::string& name) {
    if (NetworkGame* g = Game(); g != nullptr && IsJoiner())
        NetSendBattleGroupScreenData(g->Session(), forceId, name.c_str());
}

void NetScreensInterface::SendReadyToBegin() {
    if (NetworkGame* g = Game(); g != nullptr && IsNetworkGame()) g->Control().NetSendReadyToBegin();
}

void NetScreensInterface::WaitForPeerSignal() {
    if (NetworkGame* g = Game(); g != nullptr && IsHost()) g->Pump().WaitForPeerSignal();
}

void NetScreensInterface::MarkPeerReady(int) {
    if (NetworkGame* g = Game(); g != nullptr && IsHost()) g->Session().MarkPeerReady();
}

// Needs only a game object, not a running network game, unlike most methods here.
bool NetScreensInterface::GetGameRoomFlag() const {
    NetworkGame* g = Game();
    return g != nullptr && g->Hooks().GameRoomFlag();
}

void NetScreensInterface::ContinueCampaign() {
    if (NetworkGame* g = Game(); g != nullptr && IsNetworkGame()) g->NetContinueCampaign();
}

int NetScreensInterface::PeerScreenMode() const {
    NetworkGame* g = Game();
    return g != nullptr ? g->Session().PeerScreenMode() : 0;
}

bool NetScreensInterface::PeerInDebrief() const { return IsHost() && Game()->Session().PeerInDebrief(); }

// Only a host is held back. With no network game, or as joiner, the first test is already true and
// the session is not asked.
bool NetScreensInterface::HostTurnButtonEnabled() const { return !IsHost() || Game()->Session().PeerOnStrategic(); }

// ---- the strategic map's network ----

NetStrategicNetwork::NetStrategicNetwork(NetworkGameGetter game) : game_(std::move(game)) {}

bool NetStrategicNetwork::ExchangeTurnOrders(OrderBlockBytes& block) {
    NetworkGame* g = game_ ? game_() : nullptr;
    if (g == nullptr || !g->IsNetworkGame()) return false;
    return g->Pump().NetExchangeTurnOrders(block);
}

bool NetStrategicNetwork::HandOverSharedRandomTable(int16_t table[kOrderBlockSharedNumbers], bool host) {
    NetworkGame* g = game_ ? game_() : nullptr;
    // On every false return the table is left untouched, so the caller's own numbers stay in use.
    if (host || g == nullptr || !g->IsNetworkGame()) return false;
    const SharedRandomTable* waiting = g->Pump().PendingSharedRandomTable();
    if (waiting == nullptr) return false;
    // Copies without taking the waiting table away. The parameter is a plain pointer, so the
    // caller must give room for all the waiting numbers.
    std::copy(waiting->numbers.begin(), waiting->numbers.end(), table);
    return true;
}

// ---- the screens' side of the peer's control codes ----

bool NetMarkPeerDone(int code) {
    // The answer depends on who finishes first. If the peer's 16 comes before this player is done,
    // its flag is kept and the answer is false; if this player was done already, it is true. Codes
    // 17 and 18 share the turn button's flags, and without a button nothing is marked.
    switch (code) {
        case 16:
            SetDebriefPeerDone();
            return IsDebriefDone();
        case 17:
        case 18: {
            // Marked also while this player looks at the soldier or map
            // screen: the strategic screen finishes the handshake when it is
            // entered again, or at once when its turn button is pressed.
            TurnButtonModel* button = CurrentTurnButton();
            return button != nullptr && button->PeerDone();
        }
        default: return false;
    }
}

void NetClearDoneFlags(int code) {
    if (code == 16) {
        ClearDebriefDoneFlags();
        return;
    }
    // Every code other than 16 ends here, and the flags are cleared only while the button is
    // shown.
    if (TurnButtonModel* button = CurrentTurnButton(); button != nullptr && button->Shown()) button->ClearFlags();
}


void NetStrategicEndTurn() {
    // The turn ends from here only while the button is shown, because the peer's code can also
    // arrive when another screen is up.
    if (TurnButtonModel* button = CurrentTurnButton(); button != nullptr && button->Shown()) button->EndTurn();
}

void NetSetCampaignOver() {
    // Without a strategic map the call is dropped and nothing is kept for a later one.
    if (StrategicMap* map = GetStrategicMap()) map->SetCampaignOver();
}

void NetDemolishBattleBridge() {
    if (StrategicMap* map = GetStrategicMap()) map->DemolishBattleBridge();
}

bool NetIsBattleGroupScreenCurrent() {
    const BattleGroupScreen* screen = GetBattleGroupScreen();
    // The object's existence is not enough: the screen must have been entered and the current mode
    // must be its own.
    return screen != nullptr && screen->IsEntered() && GetScreenMode() == kBattleGroupMode;
}

void NetGoToBeginBattle() { GoToBeginBattle(); }

void NetSetShownBGTeamName(int side, int id, const std::string& name) {
    SetShownBGTeamName(side, id, name.c_str());
}
