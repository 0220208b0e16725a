#pragma once
// The turn sequence of an operation or a campaign, without drawing: the order
// phase, the end of the turn and its events, the battles of the turn one by
// one, the advance to the next turn and the campaign's end, as the strategic
// screen's turn button and the debriefing's Continue drive them. The screens
// and campaign_tool play share this one object; each step reports what it did
// (the screens' log lines and next screen, the runner's output).
//
// Network steps that wait for the peer (both machines ready before the turn
// ends, both ready before a battle, the host's advance and the campaign sync
// before the advance, the peer's Continue) stay in the screens; the only one
// reaching in here is the hook run before the advance.
//
// The game file is the save the battles' conclusion writes (the set-up
// record's full path in the game); Continue reloads it through the
// all-or-nothing load, as the debriefing does.
#include <functional>
#include <string>
#include <vector>

class GameState;
class StrategicMap;

// The three turn states: 0 the order phase, 1 the end-of-turn events, 2 the
// battles of the turn.
enum CampaignTurnState : int { kTurnOrders = 0, kTurnEvents = 1, kTurnBattles = 2 };

// What one step did.
struct CampaignStep {
    enum Kind : int {
        kNone,            // nothing done (no map or game, or a step of another state)
        kEntered,         // the screen entered (the return table)
        kOrdersEnded,     // StrategicMap::EndTurn ran; state 1
        kBattlesOpened,   // state 1 to 2
        kBattleDue,       // a battle is due (map, groups): the battle-group screen
        kAdvanceRefused,  // AdvanceTurn answered false; still state 2
        kTurnBegun,       // the turn advanced and the next begun; state 0
        kCampaignEnded,   // the campaign is over (victory points computed): the debriefing
        kReloadFailed,    // Continue: the game file did not load (the running game stays)
        kLeft,            // Continue: the campaign is over; back to the set-up
    };
    Kind kind = kNone;
    int state = kTurnOrders;      // the turn state after the step
    std::vector<int> logTexts;    // string ids of the lines the log gets, in order
    int nextMode = 0;             // the screen mode to switch to (0: stay)
    bool clearSelections = false; // the screen's selected map and BG cleared
    bool clearLog = false;        // the message log emptied first
    bool endTurnAnswer = true;    // StrategicMap::EndTurn's answer (false: a network exchange failed)
    bool reloaded = false;        // Continue reloaded the game file
    bool advancedAtOnce = false;  // AdvanceTurn answered at once (the autosave had advanced the turn)
    int map = -1;                 // kBattleDue: the battle's map
    int group[2] = {-1, -1};      // kBattleDue: each side's BG
    int scoreCode = 0;            // kCampaignEnded: ComputeVictoryPoints' code
};

class CampaignTurn {
public:
    // `map` null: the game's current map (GetStrategicMap) at each step.
    explicit CampaignTurn(StrategicMap* map = nullptr);

    int State() const { return state_; }
    void SetState(int state) { state_ = state; }

    // The game file Continue reloads.
    void SetGameFile(std::string path) { gameFile_ = std::move(path); }
    const std::string& GameFile() const { return gameFile_; }
    // The reload (default: the all-or-nothing load of the game file); true when loaded.
    void SetReload(std::function<bool()> reload) { reload_ = std::move(reload); }
    // Run in state 2 before the advance when no battle is left (a network
    // host's advance and campaign sync); default none.
    void SetBeforeAdvance(std::function<void()> hook) { beforeAdvance_ = std::move(hook); }
    // The advance (default: StrategicMap::AdvanceTurn on the map's game
    // state, which always answers true today); a refusal leaves state 2 and
    // nothing else done.
    void SetAdvance(std::function<bool()> advance) { advance_ = std::move(advance); }

    // Entry to the strategic screen from `previousMode`: from 6 or 8 the log
    // emptied and a turn-start line (32413 on the campaign's first turn, else
    // 32415); from
    // 6, 8, 11, 12 or 24 state 0 when the turn-done flag is set, else state 2
    // with line 32420; from those and from 18 the selections are cleared.
    CampaignStep Enter(int previousMode);
    // The order phase ends (the screen's EndTurn, also the network's call):
    // the observer's event list cleared, StrategicMap::EndTurn, state 1, line 32419.
    CampaignStep EndOrderPhase();
    // The turn button: state 0 ends the order phase; state 1 opens the
    // battles (state 2, line 32420); state 2 sets the day's weather and takes
    // the next pending battle, or with none advances the turn (nothing more
    // when that answers false), checks the campaign's end and either ends it
    // (ComputeVictoryPoints, line 32414, mode 11) or begins the next turn
    // (the log cleared, line 32415, state 0).
    CampaignStep TurnButton();
    // The debriefing's Continue outside network games, after a battle: the
    // battle's data is cleared (ClearBattleData); then a campaign that is over goes to the set-up (mode 8; tested first, since a
    // battle that ends the campaign stays on the pending list); with another
    // battle pending the game file is reloaded (state 2); else it is
    // reloaded, the turn advanced (at once when the autosave advanced it)
    // and the next begun (state 0). A reload that fails changes nothing.
    CampaignStep ContinueAfterBattle();

private:
    StrategicMap* Map() const;
    CampaignStep OpenBattles();
    CampaignStep NextBattleOrAdvance();
    CampaignStep AdvanceAndBegin(CampaignStep step);
    bool Reload();

    StrategicMap* map_;
    int state_ = kTurnOrders;
    std::string gameFile_;
    std::function<bool()> reload_;
    std::function<void()> beforeAdvance_;
    std::function<bool()> advance_;
};

// The step of a turn begun outside the turn sequence (the network game's
// Continue after the turn's last battle): the strategic screen next, its log
// emptied and the turn-start line, as the sequence's own advance gives.
CampaignStep TurnBegunStep();
