#pragma once
// Concluding a battle: each side's losses counted into the battle statistics
// (each record counts what its side inflicted), the victory locations scored,
// the score code banded, the battle groups' strength lowered, each soldier's
// deeds turned into experience and decorations, the survivors written back
// into the rosters and the outcome handed to the strategic map; then the
// campaign is saved.
//
// The rosters are written back in a working copy of the game state; the copy
// is what the autosave stores, and the live state keeps its battle records
// for the debriefing. A write-back that fails stops, is reported and nothing
// is saved; a save that fails is reported. Either way the previous saved
// game stays as it was (the save itself replaces the file only when whole).
#include <cstdint>
#include <string>

#include "battle/sim/BattleOutcome.h"

class GameState;
struct BattleSoldier;
struct BattleStatsRecord;
struct MapZone;

// The score code from the two shares (percent): 0 when equal; else by the
// difference d: 1 below 26, 2 below 76, 3 below 100, 4 at 100; positive
// when side 0's share is larger.
int BandScoreCode(int share0, int share1);
// The score code from victory value points; 0 when the total is 0.
int ScoreCodeFromPoints(int points0, int points1, int total);
// A campaign value of a location as victory value points (200: 3, 100: 2,
// 50: 1, otherwise 0).
int VictoryValuePoints(int32_t value);

// The counters, both point values and the score code (victory value points too).
void ClearBattleStatsCounts(BattleStatsRecord* stats);
// Adds the 13 counters of `source` into `target`.
void AddBattleStatsCounts(BattleStatsRecord* target, const BattleStatsRecord& source);

// Both battle records' counters recounted from the battle (side 0, then
// side 1: vehicles, then soldiers), then the battle map's locations scored.
void CountBattleStats(GameState* gs, bool final, bool write);
void CountCasualtiesIntoStats(int side, GameState* gs, bool final);
void CountVehicleLossesIntoStats(int side, GameState* gs, bool final);

// ScoreVictoryLocations (BattleOutcome.h) scores the map's locations of
// positive campaign value with their cell on the grid: the holder (by the
// status, else the battle's control cells when the map is the battle's and
// they exist, else the campaign control grid) earns 10, a contested location
// 5 to each side. With `write` the owner bytes and both battle records'
// current points are set. Side 0's points. It takes the zone cells of the
// battle's description; this form takes the map's zones (a map other than
// the battle's, such as every campaign map at a new game).
int ScoreVictoryLocationsOfZones(GameState* gs, int map, const MapZone* zones, bool write, int* points0,
                                 int* points1);

// The battle score: victory value points of the battle map's locations by
// their owners into both battle records, the banded code into both; outside
// single battles the counters are added into the campaign records and
// ComputeVictoryPoints runs. The code.
int ComputeBattleScore(GameState* gs);
// The same over every campaign map taking part, into the campaign records.
int ComputeVictoryPoints(GameState* gs);

// Whether the side owns none of the battle map's locations of positive value.
bool SideHoldsNoValuedLocation(const GameState* gs, int side);

// Whether the soldier's team saw action (a member, or the rider away in an
// empty slot, with a count in one of the first six battle counters or a
// health other than 1).
bool TeamSawAction(const BattleSoldier& soldier);
// Experience, decorations, morale and career counters of one soldier after
// the battle, with its side's bonus; the soldier's data is then stored in
// the side's after-battle table (flag 2 when captured, else 1).
void AwardSoldierBattleResults(GameState* gs, BattleSoldier& soldier, int sideBonus);

// Writes both sides' units back into the rosters of `target` (the working
// copy): riders back, vehicles, then teams and soldiers, unassigned entries
// purged, teams sorted and their averages recomputed. Stops at the first
// failure (a side's battle group missing): its code (-1), else 1.
int WriteBackSideUnits(GameState* target);

// --- the debriefing of an operation or a campaign ---------------------------------------

// The campaign debriefing's texts as string ids (0: no text). While the
// campaign goes on the headline is three parts: `headline`, a space, the
// days left, a space and `headlineTail`. The third text of the debriefing is
// always empty.
struct CampaignResultTexts {
    bool campaignEnded = false;
    // The campaign's end code: 1 when side 0's campaign score code is -4,
    // 2 when it is 4, else 3; 0 while the campaign goes on.
    int endCode = 0;
    int headline = 0;
    int daysLeft = 0;
    int headlineTail = 0;
    int verdict = 0;
};
// Runs the strategic map's campaign-end test first. b = GetObjectiveOutcome
// in objective mode, else 0; c = side 0's campaign score code (read before
// anything is recomputed). Ended: ComputeVictoryPoints; headline 28800 /
// 28801 / 28799 for c = -4 / 4 / other (28813 / 28814 / 28812 in objective
// mode); verdict in objective mode 28815 / 28816 / 28817 for b > 0 / < 0 /
// 0, else 28818 when c favours the local side, 28819 the other, 28820
// neither. Goes on: headline 28821 (objective mode), 28802 (operation) or
// 28828 (campaign), the days left (the scenario's days minus the days
// elapsed) and 28803; verdict in objective mode none while a battle is
// pending, else 28825 / 28826 / 28827 (local side 0) or 28822 / 28823 /
// 28824 (local side 1) for b > 0 / < 0 / 0; outside it 28809 / 28810 /
// 28811 (operation) or 28829 / 28830 / 28831 (campaign) for c < 0 / > 0 / 0.
// Objective mode is the campaign of id 1, the one whose campaign rules give
// a score target per day and turn (our reading of the game state's
// objective mode byte).
CampaignResultTexts GetCampaignResultTexts(GameState* gs);
// The headline as one text.
std::string CampaignHeadlineText(const CampaignResultTexts& texts);
// The local side's share of the victory value points over every campaign
// map taking part (into both campaign records' victory value points)
// against its target for the current day and turn of day: T for side 1,
// 100 - T for side 0, T the campaign rules' campaign score (day and turn
// clamped into the table). 1 above, 0 equal, -1 below; without valued
// locations both shares are 0.
int GetObjectiveOutcome(GameState* gs);
// The campaign rules' campaign score (0..100, side 1's target share) for the
// current day and turn of day, both clamped into the campaign's table.
int CampaignScoreTarget(const GameState* gs);
// The victory value points there are to hold: over every campaign map taking
// part (`campaign`), else over the battle map's locations. 0 without a state.
int VictoryValuePointsAtStake(const GameState* gs, bool campaign);
// The text of a score code: 28043 + (code + 4) for -4..-1, 28047 + code
// for 0..4; 0 (no text) outside -4..4.
int ScoreTextId(int code);
// Appends the score code's text (nothing for a code outside -4..4).
void AppendScoreText(std::string* text, int code);

// What a conclusion did.
struct ConclusionResult {
    bool campaignEnded = false;   // always true for a single battle
    int writeBack = 1;            // 1, or the failing write-back's code
    int saved = 0;                // 1 saved, -1 the save failed, 0 no save due
};
// Concludes the battle (see above). saveFileName may be null (no autosave).
// Map control after a strength decision and the strength loss, then
// ConcludeStrategicStep with the fought battle's own steps.
ConclusionResult ConcludeBattle(GameState* gs, const char* saveFileName);

// The battle's own steps of a conclusion, which the strategic step runs
// between its calls. The base is a battle with nothing of its own to count:
// the working copy is the live state as it stands (campaign_tool's stub
// battle, which sets the result, clock, strengths and zone holders itself).
class ConclusionBattleSteps {
public:
    virtual ~ConclusionBattleSteps() = default;
    // After the strategic defeat: map control, the statistics, the score and
    // the awards (a fought battle).
    virtual void AfterDefeat(GameState* /*gs*/) {}
    // After the support lists: `copy` made from gs (a fought battle first
    // records the defender's fortifications and then writes the rosters back
    // in the copy); the write-back's code, 1 when whole.
    virtual int MakeCopy(GameState* gs, GameState* copy);
};

// The strategic step of a conclusion, one sequence for every battle of an
// operation or a campaign (gameKind 2 or 3; 1 a single battle, where only the
// defeat, the campaign-end answer and the node's control are asked). What it
// takes from the battle is in the game state: the status (gs->battleStatus),
// each side's group (battle.battleValues), the per-kind spent-support flags
// (battle.support: a kind is spent when its time is 0 and it has not
// arrived), and, through the copy, whether each side holds a valued location
// of the battle map (the owner bytes). In order: the score code k cleared;
// the strategic defeat (ApplyDefeat; status 4 + side unless 14 + side);
// steps.AfterDefeat; DropBGSupport per side; steps.MakeCopy;
// ApplyBattleOutcome on the copy; a side with status 2/3 or without a valued
// location withdraws (RetreatSideFromBattleNode on the copy, then on gs; both
// score codes of both states -4 or 4); CheckCampaignEnd;
// UpdateBattleNodeControl; while the campaign goes on, AfterBattle on the
// copy and the autosave of the copy (not on a joiner, not after a failed
// write-back).
ConclusionResult ConcludeStrategicStep(GameState* gs, int gameKind, ConclusionBattleSteps& steps,
                                       const char* saveFileName);
