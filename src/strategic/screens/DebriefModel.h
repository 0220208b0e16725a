#pragma once
// The debriefing's rules as plain values, which the screen draws and tests
// drive undrawn: the shares of the victory locations, the strengths, the two
// loss blocks, the share bar's spans and its difference text, the strength
// bars' colours, the campaign score mark, which buttons the entry shows, and
// where Continue leads. GatherDebriefFigures reads them from a game state.
#include <cstdint>
#include <string>

class GameState;
struct BattleStatsRecord;

inline constexpr int kDebriefLossFigures = 15;  // one block: three columns by five rows

// A side's share of the victory locations, in percent: its record's points x
// 100 / the points at stake; 0 when nothing is at stake.
int DebriefShare(int32_t sidePoints, int pointsAtStake);
// The campaign view's strength of a side: (sum of its BGs' strengths) x 100 /
// (count x 512), clamped to 0..100; 0 without BGs.
int CampaignStrengthPercent(int64_t strengthSum, int groups);
// The battle view's strength of a side: 0 when its current force value is 1
// or its starting one is 0 or less, else current x 100 / starting clamped to
// 1..100.
int BattleStrengthPercent(int current, int start);
// The palette colour of a strength bar: 28 below 30 %, 44 below 50 %, 60
// below 70 %, else 92.
int StrengthBarColour(int percent);
// The filled width of a bar of `width` pixels at `percent` (0 for none).
int BarFill(int width, int percent);

// One side's record as a block, row by row (three numbers a row): R10 R11
// R12 / R0 R1 R2 / R3 R4 R5 / R6 0 R7 / R8 0 R9.
void FillLossBlock(const BattleStatsRecord& record, int32_t out[kDebriefLossFigures]);
// The two blocks: with the side-placement flag clear the left block shows
// side 1's record (what side 1 did to side 0) and the right side 0's; set,
// the other way round.
struct DebriefLossBlocks {
    int leftSide = 1;
    int32_t left[kDebriefLossFigures] = {};
    int32_t right[kDebriefLossFigures] = {};
};
DebriefLossBlocks ArrangeLossBlocks(const BattleStatsRecord& side0, const BattleStatsRecord& side1,
                                    bool sidesSwapped);

// The share bar's two filled spans inside a bar `width` pixels wide: side 0
// from the left end (from the right with the side-placement flag), side 1
// from the other end. x is the span's left offset in the bar.
struct BarSpan {
    int x = 0;
    int width = 0;
};
void ShareBarSpans(int width, const int shares[2], bool sidesSwapped, BarSpan out[2]);
// The text over the share bar for the difference d (side 1's lost locations
// minus side 0's, positive favouring side 0 as the score code does): "" for
// 0, string 19600 for 1, 19601 for -1, 19599 with d above 1, 19602 with -d
// below -1 (d kept within +-1000000).
std::string DebriefDifferenceText(int difference);
// The campaign score mark's offset in a bar `width` wide: width x score /
// 100, kept 2 pixels inside the right end; false when it falls outside the bar.
bool CampaignScoreMarkX(int width, int score, int* x);

// What the entry shows (the page, its buttons and the campaign view), from
// the game kind, the campaign's end, the mode history and the campaign view's rule.
struct DebriefEntryInput {
    int gameKind = 1;
    bool campaignEnded = false;
    int previousMode = 10;     // the mode left for this one
    int modeBeforeThat = 0;    // the one before it
    bool pendingBattleLeft = false;
    int campaignId = 0;
    bool keepView = false;     // back from the soldier cards: the view stays
    int currentView = 0;
};
struct DebriefEntry {
    int view = 0;               // 0 battle, 1 campaign
    bool viewButton = true;     // gadget 4
    bool soldiersButton = true; // gadget 5
    bool saveButton = true;     // gadget 6
    bool campaignScore = false; // the score of interest is the campaign record's
    bool endBanner = false;     // string 31416
};
DebriefEntry ChooseDebriefEntry(const DebriefEntryInput& in);

// Where Continue leads.
enum class DebriefContinue : int {
    kLobby,         // a single battle of a network game: mode 6
    kSetup,         // a single battle: mode 8
    kWaitForPeer,   // network: done, the peer's code 16 continues it later
    kNetContinue,   // network: the peer was done first
    kTurnSequence,  // outside network games: CampaignTurn::ContinueAfterBattle
};
DebriefContinue ChooseDebriefContinue(int gameKind, bool networkGame, bool peerDone);

// Everything the screen shows of one view, from the game state.
struct DebriefFigures {
    int shares[2] = {0, 0};
    int strengths[2] = {0, 0};
    int difference = 0;
    int scoreCode = 0;
    DebriefLossBlocks losses;
};
// `campaignView` picks the campaign records and figures, else the battle's;
// `forces` and `startForces` are each side's current and starting force
// values (the battle view's strengths); `sidesSwapped` the side-placement flag.
DebriefFigures GatherDebriefFigures(const GameState& gs, bool campaignView, const int forces[2],
                                    const int startForces[2], bool sidesSwapped, int localSide);
