#pragma once
// The strategic screen's turn button without drawing: the turn sequence
// (CampaignTurn) and, in a network game, the handshake with the other
// machine that ends the order phase (control 17) and opens each battle of
// the turn (control 18), with the two flags the peer's controls set. The
// strategic screen owns one and draws around its steps; battle_tool's
// network runs own one and press it as a player does, so both machines of a
// pair take the game's steps in the game's order whichever program runs them.
//
// The peer's controls reach the button in force (`CurrentTurnButton`): the
// strategic screen's, once the screen is made, or a headless runner's.
#include <functional>
#include <string>

#include "strategic/CampaignTurn.h"

class TurnButtonModel {
public:
    CampaignTurn& Turn() { return turn_; }
    const CampaignTurn& Turn() const { return turn_; }
    int State() const { return turn_.State(); }

    // The game file the turn reloads after a battle; in a network game the
    // host's advance and both machines' campaign save brought into step
    // before the advance of a turn whose battles are done.
    void Prepare(const std::string& gameFile);

    // The screen entered from `previousMode` (the turn's own entry): from a
    // game started or loaded (6, 8), a battle's debriefing (11, 12) or a movie
    // (24) no handshake goes on, so both flags are cleared. A visit to the
    // soldier or map screen keeps a wait for the peer.
    CampaignStep Enter(int previousMode);
    // The screen left: the peer's controls are only marked until it is
    // entered again.
    void Leave() { shown_ = false; }
    bool Shown() const { return shown_; }

    // On a network host the turn button is enabled once the joiner has
    // reported its strategic screen (and has not left it for a debriefing
    // since): until then a control 17 could reach the joiner before its
    // screen is up, which clears it on entry. Always on elsewhere.
    static bool ButtonEnabled();

    // What a press of the turn button leads to.
    enum class Press {
        kNone,         // nothing (no map)
        kStep,         // `step` ran (the end of the order phase, the events, a
                       // due battle, the next turn or the campaign's end)
        kWaitForPeer,  // this machine waits for the peer's readiness (the screen's banner)
    };
    struct PressResult {
        Press press = Press::kNone;
        CampaignStep step;
    };
    // The turn button. State 0: single play ends the order phase (EndTurn);
    // a network game asks for the next pending battle (only a host's empty
    // set-up record may follow), waits for the peer, sends control 17 and
    // ends the order phase when the peer's is here already. State 1 opens the battles. State 2 takes the
    // next battle or the advance; a battle due in a network game waits for
    // the peer and sends control 18, and the battle-group screen follows at
    // once when the peer's is here already (both flags cleared).
    PressResult PressButton();
    // The end of the order phase (the press, or the peer's control 17 while
    // this machine waits): both flags cleared, the order phase ended (the
    // order exchange of a network game); the owner's after-step runs with it.
    CampaignStep EndTurn();
    // The peer's control 17 or 18: marked; true when this machine waits for
    // it on its shown screen, so the handshake ends now.
    bool PeerDone();
    void ClearFlags() { peerReady = waitingForPeer = false; }
    // What the owner does after the order phase has ended (the screen's
    // replay of the events).
    void SetAfterEndTurn(std::function<void(const CampaignStep&)> after) { afterEndTurn_ = std::move(after); }
    // The last end of the order phase (false `endTurnAnswer`: the exchange failed).
    const CampaignStep& LastEndTurn() const { return lastEndTurn_; }

    // The peer's readiness came (`peerReady`); this machine pressed and
    // waits for it (`waitingForPeer`).
    bool peerReady = false;
    bool waitingForPeer = false;

private:
    CampaignTurn turn_;
    bool shown_ = false;
    std::function<void(const CampaignStep&)> afterEndTurn_;
    CampaignStep lastEndTurn_;
};

// The button the peer's controls reach (null: none made).
TurnButtonModel* CurrentTurnButton();
// Makes `button` the one in force (not owned); null when its owner goes.
void SetCurrentTurnButton(TurnButtonModel* button);
