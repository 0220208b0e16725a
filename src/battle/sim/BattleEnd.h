#pragma once
// The ways a battle ends besides the tick's own tests: a side surrendering
// when it flees, the demolition of the battle map's bridge (which ends the
// battle 100 clock units later), the texts that explain a result in the
// debriefing, and the strength a result costs each battle group.
//
// The bridge demolition panel's state is the simulation's: its side, the
// clock of the next allowed attempt and its active flag live in the battle's
// state. The step that makes it ready at its time (and tells the computer
// commander) runs in the battle tick, so a battle with and without a view
// gives the computer the same information; the view only draws the panel.
#include <cstdint>

class GameState;
class StateHasher;

struct BridgePanelState {
    uint8_t exists = 0;         // the battle's map has a bridge with a timer
    uint8_t side = 255;         // the side that controls the bridge
    int32_t nextAttempt = 0;    // clock from which the next attempt is allowed
    uint8_t active = 0;         // attempts may still be made
    uint8_t ready = 0;          // the time has come (set by the tick)
};
void HashBridgePanelState(StateHasher& hasher, const BridgePanelState& panel);

// Makes the panel at battle load when the map's bridge names a controlling
// side (0 or 1) and a timer of at least 0; otherwise there is no panel.
void MakeBridgePanel(int side, int timer);
// The tick's step: an active panel whose time has come becomes ready and,
// outside network games, the computer commander of its side is told
// (SetAIDemolitionReady(side, 1)).
void UpdateBridgePanel();

// The side's able soldiers (a soldier type, health below 3, kind not 6, 7 or
// 8); 0 while the battle tick's pre-battle flag is set. With `surrender`
// they all surrender (kind 6, no captor, a vehicle team's status 2) and
// the battle status becomes 4 + side, also when none was counted. A side
// outside 0..1 counts 0 and changes nothing.
int16_t CountEffectiveSoldiers(GameState* gs, int side, bool surrender);

// The demolition attempt of `side` on the battle map's bridge: accepted only
// from the panel's side while the panel is active and its time has come.
// A joiner forwards it (nothing here); without a strategic map (a game that
// is neither an operation nor a campaign) nothing happens. On success both
// sides' first teams are told (28930), the panel goes inactive, a host
// sends the panel to the joiner (else the computer of the panel's side is
// told it is no longer ready) and the end is scheduled 100 units ahead with
// result 14 + side; on failure the bridge's timer allows the next attempt
// from clock + timer (28931), or -1 ends the attempts (28932), and a host
// whose local side is not the panel's sends the panel to the joiner. True
// when the attempt was made.
bool RequestBridgeDemolition(int side);

// The three debriefing texts of a result. reason is a string id, or 0 for
// the literal kUnknownReasonText (a status without a text).
struct BattleEndTexts {
    int reason = 0;
    int outcome = 0;
    int balance = 0;
};
inline constexpr const char* kUnknownReasonText = "ERROR:  Unknown Reason";
BattleEndTexts GetBattleEndTexts(const GameState& gs);
// The reason's text id of a status (0: the literal).
int BattleEndReasonId(int status);
// The outcome's text id from both score codes and the game state's score
// code k; a k without a text of its own counts as 0.
int BattleEndOutcomeId(int s0, int s1, int k);

// The strength loss of a side in percent: 100 when its current morale
// baseline is 1 or its starting baseline is 0 (or less), else
// 100 - current x 100 / start; a losing side adds 100 before clock 1800, 50
// before 3000.
int BattleStrengthLoss(int currentBaseline, int startBaseline, bool loser, int32_t clock);
// Whether the status makes the side a loser (2, 4, 9, 12 side 0; 3, 5, 10,
// 13 side 1; 11 both).
bool IsLosingStatus(int status, int side);
// The strength penalty of one side on the 512 scale: base x factor / 100,
// factor = forceLoss x loss / 100 + 100 (+100 at night).
int BattleStrengthPenalty(int base, int forceLossPercent, int loss, bool night);
// Lowers both battle groups' strength after a campaign battle (nothing when
// the campaign rules' penalty base is 0).
void ApplyBattleStrengthLoss(GameState* gs);

// The campaign rules the end reads (our reading of the campaign file's
// values): the strength penalty base (the combat cohesion penalty), the
// scheduled-end switch (the battle-outcome flag) and the map-control rule
// (the conclusion flag).
int32_t StrengthPenaltyBase();
bool ScheduledEndRuleOn();
bool MapControlRuleOn();
