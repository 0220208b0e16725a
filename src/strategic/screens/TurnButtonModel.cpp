/*
 * Turns a press of the turn button into a step of the turn sequence and, in a network game, holds
 * that step back until both machines have announced it. A press sets waitingForPeer and sends a
 * control, then goes on at once only if peerReady is already set. Otherwise the press ends there,
 * and PeerDone tells its caller when the peer's control completes the pair. ClearFlags resets both
 * marks between handshakes, so a readiness from one step does not count for the next.
 */
#include "strategic/screens/TurnButtonModel.h"

#include "strategic/ScreensNet.h"
#include "strategic/StrategicMap.h"
#include "ui/ScreenManager.h"

namespace {
constexpr int kControlTurnReady = 17;
constexpr int kControlBattleReady = 18;

TurnButtonModel* gCurrentTurnButton = nullptr;

// A game's start and a battle's begin clear the handshake too.
void ClearCurrentTurnButtonFlags() {
    if (gCurrentTurnButton != nullptr) gCurrentTurnButton->ClearFlags();
}
}  // namespace

TurnButtonModel* CurrentTurnButton() { return gCurrentTurnButton; }

void SetCurrentTurnButton(TurnButtonModel* button) {
    gCurrentTurnButton = button;
    // The clearer looks the pointer up when it runs, so it follows a later replacement and does
    // nothing once the pointer is null.
    AddBeginFlagsClearer(ClearCurrentTurnButtonFlags);
}

void TurnButtonModel::Prepare(const std::string& gameFile) {
    turn_.SetGameFile(gameFile);
    turn_.SetBeforeAdvance([] {
        StrategicScreensNet& net = ScreensNet();
        if (!net.IsNetworkGame()) return;
        if (net.IsHost())
            if (StrategicMap* m = GetStrategicMap()) m->AdvanceTurn(m->State());
        // Both machines take part in the save exchange, but the host comes here only after its own
        // map has advanced.
        net.SyncCampaignSave();
    });
}

CampaignStep TurnButtonModel::Enter(int previousMode) {
    const CampaignStep step = turn_.Enter(previousMode);
    shown_ = true;
    if (previousMode == 6 || previousMode == 8 || previousMode == 11 || previousMode == 12 || previousMode == 24)
        ClearFlags();
    return step;
}

bool TurnButtonModel::ButtonEnabled() {
    StrategicScreensNet& net = ScreensNet();
    return !net.IsHost() || net.HostTurnButtonEnabled();
}

TurnButtonModel::PressResult TurnButtonModel::PressButton() {
    PressResult r;
    StrategicMap* map = GetStrategicMap();
    if (map == nullptr) return r;
    StrategicScreensNet& net = ScreensNet();
    switch (turn_.State()) {
        case kTurnOrders:
            if (net.IsNetworkGame()) {
                {
                    // The answer is not needed; the host's empty record may be.
                    int m = -1, a = -1, b = -1;
                    map->NextPendingBattle(&m, &a, &b, 0);
                }
                // Marked before the control goes out, so PeerDone already sees the wait when the
                // peer's answer comes in.
                waitingForPeer = true;
                net.SendControl(kControlTurnReady);
                if (!peerReady) {
                    r.press = Press::kWaitForPeer;
                    return r;
                }
            }
            r.press = Press::kStep;
            r.step = EndTurn();
            return r;
        case kTurnEvents:
            r.press = Press::kStep;
            r.step = turn_.TurnButton();
            return r;
        default:
            // The step runs first because only its result tells whether a battle is due; it stays
            // in r.step even when the press then answers kWaitForPeer.
            r.step = turn_.TurnButton();
            r.press = Press::kStep;
            if (r.step.kind == CampaignStep::kBattleDue && net.IsNetworkGame()) {
                waitingForPeer = true;
                net.SendControl(kControlBattleReady);
                if (!peerReady) {
                    r.press = Press::kWaitForPeer;
                    return r;
                }
                ClearFlags();
            }
            return r;
    }
}

CampaignStep TurnButtonModel::EndTurn() {
    // Cleared before the phase ends, so a readiness marked while the calls below run is kept for
    // the next handshake.
    ClearFlags();
    // Stored before the callback, which may read it through LastEndTurn.
    lastEndTurn_ = turn_.EndOrderPhase();
    if (afterEndTurn_) afterEndTurn_(lastEndTurn_);
    return lastEndTurn_;
}

bool TurnButtonModel::PeerDone() {
    // The mark stays even when the answer is false, so a later press here goes on without waiting.
    peerReady = true;
    return shown_ && waitingForPeer;
}
