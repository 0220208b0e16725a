/*
 * Keeps the strategic layer of a campaign: a graph of map nodes, both sides' daily support
 * allowances and orders, per-BG turn states, weather, supply and routes. NewCampaign resets the
 * turn tables, builds the nodes, fills the random table and then derives weather, support tables,
 * allowances and supply in that order, since later steps read earlier results. Order methods
 * change the lists and states, answer with a bool and leave the reason for a refusal in
 * lastError_. In a network game Random reads a shared table, so the sequence of draws is part of
 * the game's rules. One global object is created and freed by the functions at the end, which also
 * connect it to the hooks.
 */
#include "strategic/StrategicMap.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "battle/map/MapServiceHooks.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {
// Owned here: set by CreateStrategicMap, deleted and nulled by FreeStrategicMap, and null outside
// that span.
StrategicMap* gStrategicMap = nullptr;

// False means the hook supplied no set-up values; the callers then fall back on the campaign's own
// parameters.
bool ReadSetup(GameSetupValues* out) { return CampaignStateHooks().readGameSetup(out); }

// T is deduced from both the array and the value, so the two types must match exactly. That is why
// byte arrays are filled with uint8_t{255}: a plain 255 is an int and would not compile.
template <typename T, size_t N>
void Fill(T (&a)[N], T v) {
    std::fill(a, a + N, v);
}

// Bounds the per-BG arrays. The getters answer with a default for an index outside them and the
// setters ignore it, so an empty slot's -1 can be passed on unchecked.
bool ValidBG(int bgIndex) { return bgIndex >= 0 && bgIndex < kPerBGEntries; }
}  // namespace

// A free BG entry is -1 and a free map entry is 255. The allowances start at -1, which every order
// check treats like 0, so nothing can be ordered until SetDailyAllowances has put figures in.
void SideOrders::Clear() {
    Fill(airSupportBGs, -1);
    Fill(mortarSupportBGs, -1);
    Fill(navalSupportBGs, -1);
    Fill(airResupplyMaps, uint8_t{255});
    Fill(airStrikeMaps, uint8_t{255});
    Fill(bombardmentMaps, uint8_t{255});
    Fill(spare, uint8_t{255});
    airResupplyAllowance = airSupportAllowance = mortarAllowance = navalAllowance = -1;
}

// --- context ----------------------------------------------------------------------------------

GameState* StrategicContext::State() const { return GameStateHolder::Current(); }

// The set-up hook outranks the campaign parameters. With neither at hand the answer is 255, which
// StrategicMap::LocalSide turns into side 0.
int StrategicContext::LocalSide() const {
    GameSetupValues setup;
    if (ReadSetup(&setup)) return setup.localSide;
    const GameState* gs = State();
    return gs ? gs->campaign.params.localSide : 255;
}

// Without set-up values and game state this counts as a local game, so Random uses the generator
// and not the shared table.
bool StrategicContext::IsNetworkGame() const {
    GameSetupValues setup;
    if (ReadSetup(&setup)) return setup.networkGame;
    const GameState* gs = State();
    return gs && gs->campaign.params.network != 0;
}

void StrategicContext::DiagnosticLine(const std::string&) const {}

bool StrategicContext::IsHost() const { return MapServiceHooksInForce().net.isNetworkHost(); }
bool StrategicContext::IsJoiner() const { return MapServiceHooksInForce().net.isNetworkJoiner(); }

// --- lifetime ---------------------------------------------------------------------------------

StrategicMap::StrategicMap(std::shared_ptr<StrategicContext> context)
    : context_(context ? std::move(context) : std::make_shared<StrategicContext>()) {
    // The initialiser above replaces a null context with a default one, so context_ is used
    // elsewhere without a null check.
    ResetTurnTables();
    Fill(fought_, -1);
    Fill(pending_, -1);
    setup_ = CampaignBattleSetup{};
}

StrategicMap::~StrategicMap() { Clear(); }

// Runs twice when the map goes through FreeStrategicMap, once called there and once from the
// destructor; the second run finds empty containers and null pointers.
void StrategicMap::Clear() {
    ReleaseNodes();
    // The opponent goes with the campaign; the event log and a second
    // opponent, which others own, are let go so that nothing is left
    // pointing at them.
    opponent_.reset();
    second_ = nullptr;
    observer_ = nullptr;
}

// The route tables must go with the nodes: RouteTable takes an empty vector as "not built yet", so
// a table left filled would keep giving distances of the old graph. currentBattleNode_ points into
// nodes_ and would dangle.
void StrategicMap::ReleaseNodes() {
    nodes_.clear();
    currentBattleNode_ = nullptr;
    for (auto& byHome : routeTables_)
        for (auto& t : byHome) t.clear();
}

// Leaves nodes, calendar, weather and the random table alone. A BG begins with rest flag 1 and
// turn state -1, meaning no order; OrderMove sets the flag to 0 and ResetBGTurnState puts it back.
void StrategicMap::ResetTurnTables() {
    orders_[0].Clear();
    orders_[1].Clear();
    sideCount_[0] = sideCount_[1] = 0;
    turnDone_ = 1;
    Fill(rest_, uint8_t{1});
    Fill(turnStates_, -1);
    Fill(turnValues_, -1);
    Fill(pending_, -1);
    Fill(fought_, -1);
    turnOpened_ = 0;
    currentBattleNode_ = nullptr;
    lastError_ = -1;
    pendingCount_ = 0;
    startRecon_ = 0;
    currentBattleMap_ = 255;
    currentBattleBG_ = -1;
    setup_ = CampaignBattleSetup{};
    campaignEnded_ = 0;
}

// Whatever is not 1 counts as side 0, so the result can index two-entry tables and 1 - LocalSide()
// is a valid opposing side.
int StrategicMap::LocalSide() const {
    const int side = context_->LocalSide();
    return side == 1 ? 1 : 0;
}

// An installed reader takes precedence over the battle data. Without one the map number is
// narrowed to int8_t for the call.
bool StrategicMap::ReadZones(int map, MapZone zones[kMapZones]) const {
    if (zoneReader_) return zoneReader_(map, zones);
    return HasMapBattleData(zones, static_cast<int8_t>(map));
}

int StrategicMap::TerrainClass(int map) const {
    if (terrainReader_) return terrainReader_(map);
    // Zones given from memory (a test's map): no battle data file to read.
    if (zoneReader_) return -1;
    // Stays -1, the answer for an unknown class, unless the read reports exactly 1.
    int32_t value = -1;
    return ReadMapBattleData(map, &value, nullptr, nullptr, nullptr, nullptr, nullptr) == 1 ? value : -1;
}

// Nodes are created in loops bounded by this value, so the clamp also keeps each mapIndex inside
// the vectors that RouteTable sizes with kMaxMapsOnStrategicMap.
int StrategicMap::MapCount() const { return std::clamp(gMaps.count, 0, kMaxMapsOnStrategicMap); }

// Null is an ordinary answer: maps whose scenario owner is 255 get no node.
StrategicNode* StrategicMap::FindNodeOfMap(int map) const {
    for (const auto& n : nodes_)
        if (n->mapIndex == map) return n.get();
    return nullptr;
}

StrategicNode* StrategicMap::FindNodeOfBG(int bgIndex) const {
    // An empty slot holds -1, so without this test a search for BG -1 could match the first node
    // with a free slot.
    if (bgIndex < 0) return nullptr;
    for (const auto& n : nodes_)
        if (n->SlotOfBG(bgIndex) >= 0) return n.get();
    return nullptr;
}

// Looks at each node's garrison entry and not at its slots, so it also finds a garrison that
// FindNodeOfBG misses because it stands in no slot.
StrategicNode* StrategicMap::FindNodeOfGarrison(int bgIndex) const {
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return nullptr;
    for (const auto& n : nodes_)
        if (n->GarrisonOfSide(side) == bgIndex) return n.get();
    return nullptr;
}

ConditionalMapLink* StrategicMap::LinkAt(int index) {
    return index >= 0 && index < kMaxConditionalLinks ? &links_[index] : nullptr;
}
const ConditionalMapLink* StrategicMap::LinkAt(int index) const {
    return index >= 0 && index < kMaxConditionalLinks ? &links_[index] : nullptr;
}

// --- per-BG tables ------------------------------------------------------------------------------

int32_t StrategicMap::TurnState(int bgIndex) const { return ValidBG(bgIndex) ? turnStates_[bgIndex] : -1; }
// States used in this code: -1 no order, 0 and 1 a move order, 3 and 4 set by the MarkBGState
// calls, 5 withdrawal.
void StrategicMap::SetTurnState(int bgIndex, int32_t state) {
    if (ValidBG(bgIndex)) turnStates_[bgIndex] = state;
}
int32_t StrategicMap::TurnValue(int bgIndex) const { return ValidBG(bgIndex) ? turnValues_[bgIndex] : -1; }
void StrategicMap::SetTurnValue(int bgIndex, int32_t value) {
    if (ValidBG(bgIndex)) turnValues_[bgIndex] = value;
}
// An index out of range reads as 0, unlike a fresh entry, which is 1.
uint8_t StrategicMap::RestFlag(int bgIndex) const { return ValidBG(bgIndex) ? rest_[bgIndex] : 0; }
void StrategicMap::SetRestFlag(int bgIndex, uint8_t value) {
    if (ValidBG(bgIndex)) rest_[bgIndex] = value;
}

namespace {
// Days before or after the calendar read as 0, so the callers need no range check of their own.
int32_t DayValue(const int32_t (&table)[kCampaignMaxDays], int day) {
    return day >= 0 && day < kCampaignMaxDays ? table[day] : 0;
}
}  // namespace

int32_t StrategicMap::DayWeatherTable(int day) const { return DayValue(dayWeather_, day); }
// The mask keeps an odd side value inside the two rows; 255, for instance, reads row 1.
int32_t StrategicMap::AirSupportTable(int side, int day) const { return DayValue(airSupport_[side & 1], day); }
int32_t StrategicMap::AirResupplyTable(int side, int day) const { return DayValue(airResupply_[side & 1], day); }
int32_t StrategicMap::MortarTable(int side, int day) const { return DayValue(mortar_[side & 1], day); }
int32_t StrategicMap::NavalTable(int side, int day) const { return DayValue(naval_[side & 1], day); }

// Gives -1 when there is no game state, no group at the index, or a side above 1. The support
// methods use that answer as their test for a usable BG.
int StrategicMap::SideOfBGIndex(int bgIndex) const {
    const GameState* gs = State();
    const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
    return g && g->side <= 1 ? g->side : -1;
}

// --- random -------------------------------------------------------------------------------------

int StrategicMap::Random(int n) {
    // A local game draws from the running generator. In a network game both computers read the
    // same table, so they get equal results only while they make the same calls in the same order;
    // an added or dropped call shifts all later results.
    if (!IsNetworkGame()) {
        if (n < 1) return COM_RollDice();  // draw: one dice roll (two GameRandom)
        return GameRandom() % n;           // draw: one GameRandom
    }
    // Wraps before reading, as the previous call may have left the index one past the end.
    if (randomIndex_ >= kSharedRandomNumbers || randomIndex_ < 0) randomIndex_ = 0;
    const int a = randomTable_[randomIndex_++];
    if (n <= 0) return a;
    // The second factor is looked at but not consumed, so it becomes the first factor of the next
    // call. With entries 7 and 9 and n = 5 the result is 63 % 5 = 3, and the next call starts at
    // the 9. After the last entry it comes from entry 0.
    const int b = randomTable_[randomIndex_ >= kSharedRandomNumbers ? 0 : randomIndex_];
    return (a * b) % n;
}

// Rewinds the index as well, because an equal table helps only if both sides start reading it at
// the same place.
void StrategicMap::SetSharedRandomTable(const int16_t table[kSharedRandomNumbers]) {
    std::copy(table, table + kSharedRandomNumbers, randomTable_);
    randomIndex_ = 0;
}

// --- set-up -------------------------------------------------------------------------------------

bool StrategicMap::NewCampaign(GameState* gs) {
    // With a null gs the map ends up without nodes but still with its links and, in a local game,
    // its opponent, and the result is true. A node that fails to initialise ends the set-up before
    // weather, allowances and supply are worked out.
    ResetTurnTables();
    turnOfDay_ = 0;
    day_ = 0;
    if (gs) {
        turnOfDay_ = gs->campaign.params.turnOfDay;
        // The calendar index counts from the calendar's start and not from the scenario's: start
        // day 3 with 2 days elapsed gives day 5.
        day_ = gs->scenario.startDay + gs->campaign.params.daysElapsed;
    }
    // On a day with a night turn, the night comes first: turn 0 is the night itself, and a later
    // turn means it is already over. The range test must precede the array access.
    if (day_ >= 0 && day_ < kCampaignMaxDays && gCampaignRules.nightTurn[day_]) {
        nightTurn_ = turnOfDay_ == 0;
        nightDone_ = turnOfDay_ != 0;
    } else {
        nightTurn_ = nightDone_ = 0;
    }
    // Stays 0 through a night turn; SetDailyAllowances copies the crossing rule in on a day turn.
    linkPermission_[0] = linkPermission_[1] = 0;
    ReleaseNodes();
    // The computer opponent, new with every campaign; none in a network game.
    opponent_.reset();
    if (!IsNetworkGame()) opponent_ = std::make_unique<StrategicAI>(1 - LocalSide());
    ResetLinks();

    if (gs) {
        // Owner 255 marks a map that takes no part in the scenario.
        for (int map = 0; map < MapCount(); ++map)
            if (gs->scenario.mapOwner[map] != 255) nodes_.push_back(std::make_unique<StrategicNode>(this, map));
        // A second pass, so that Initialise runs with the node list complete and FindNodeOfMap can
        // find the scenario's other maps.
        for (auto& n : nodes_)
            if (!n->Initialise(gs)) return false;

        randomIndex_ = 0;
        for (int16_t& v : randomTable_) v = COM_RollDice();  // draw: 32 dice rolls
        HandOverSharedRandomTable();  // a joiner takes the host's table before the draws below
        // Weather must come before the support tables, which read dayWeather_ unless the setting
        // is 0, and both must be in place before the allowances are taken from them.
        GenerateWeather(gs->scenario.weatherSetting);
        LoadSupportTables(gs->scenario.weatherSetting);
        SetDailyAllowances();
        RunSupply(gs, kSupplyNewCampaign, nullptr);
    }
    if (opponent_) opponent_->FillTerrainWeights(*this);
    return true;
}

void StrategicMap::ResetLinks() {
    for (int i = 0; i < kMaxConditionalLinks; ++i) {
        // The reset comes first so that links past the scenario's count hold no leftovers, and
        // state is zeroed after the copy so that it starts at 0 whatever the rules' record
        // carries.
        ConditionalMapLinkReset(&links_[i]);
        if (i < gCampaignRules.conditionalLinkCount) ConditionalMapLinkCopyFrom(&links_[i], gCampaignRules.conditionalLinks[i]);
        links_[i].state = 0;
    }
}

// Sets up nodes and links from the scenario data alone; calendar, weather, allowances and opponent
// are not set here. ValidateNodes and the route queries can then work on the graph.
bool StrategicMap::BuildScenarioNodes(const ScenarioData& sd) {
    ReleaseNodes();
    ResetLinks();
    for (int map = 0; map < MapCount(); ++map)
        if (sd.mapOwner[map] != 255) nodes_.push_back(std::make_unique<StrategicNode>(this, map));
    for (auto& n : nodes_)
        if (!n->InitialiseFromScenario(sd)) return false;
    return true;
}

// Leaves 7 in lastError_ when a side has no home map and 6 when a map cannot be reached from the
// first node. Home values 0 and 3 count for side 0, 1 and 4 for side 1. A single map passes
// without a home.
bool StrategicMap::ValidateNodes() {
    lastError_ = -1;
    bool home[2] = {false, false};
    for (const auto& n : nodes_) {
        if (n->home == 0 || n->home == 3) home[0] = true;
        if (n->home == 1 || n->home == 4) home[1] = true;
    }
    if (nodes_.size() == 1) return true;
    if (!home[0] || !home[1]) {
        lastError_ = 7;
        return false;
    }
    // front() has an element here: an empty list has no home map and has already left with error
    // 7.
    const int first = nodes_.front()->mapIndex;
    for (const auto& n : nodes_) {
        if (!CanReach(first, n->mapIndex)) {
            lastError_ = 6;
            return false;
        }
    }
    return true;
}

// Mode 0 copies the rules' calendar, mode 1 draws the weather, and with other modes each day keeps
// code 0.
void StrategicMap::GenerateWeather(int mode) {
    Fill(dayWeather_, 0);
    if (mode == 0) {
        std::copy(gCampaignRules.dayWeather, gCampaignRules.dayWeather + kCampaignMaxDays, dayWeather_);
        return;
    }
    if (mode != 1) return;
    dayWeather_[0] = Random(5);  // draw: day 0's code
    int streak = 0;
    for (int d = 1; d < kCampaignMaxDays; ++d) {
        int r = Random(100);  // draw: every later day, also inside a streak
        const int previous = dayWeather_[d - 1];
        // The day before shifts the roll. A roll of 80 becomes 86 after code 0 and gives 0 again,
        // but becomes 75 after code 1 and gives 4.
        if (previous == 0 || previous == 4) r += 6;
        else if (previous == 1) r -= 5;
        else if (previous == 2) r -= 3;
        else if (previous == 3) {
            // Code 3 holds for three more days. If day 5 draws a 3, days 6, 7 and 8 are set to 3
            // and day 9 is decided by its unshifted roll, which may begin a new run.
            if (streak < 3) {
                ++streak;
                dayWeather_[d] = 3;
                continue;
            }
            streak = 0;
        }
        // Of the unshifted rolls 0 to 99, 25 give code 1, 26 give code 2, 13 give code 3, 19 give
        // code 4 and 17 give code 0. Shifted rolls below 0 or above 99 fall into the outer bands,
        // codes 1 and 0.
        dayWeather_[d] = r <= 24 ? 1 : r <= 50 ? 2 : r <= 63 ? 3 : r <= 82 ? 4 : 0;
    }
}

// Naval and mortar figures come straight from the rules for the side's difficulty. The air figures
// do so only in mode 0; otherwise they are drawn to suit each day's weather, so dayWeather_ must
// be filled already.
void StrategicMap::LoadSupportTables(int mode) {
    const GameState* gs = State();
    for (int s = 0; s < 2; ++s) {
        // Without a game state level 2 is used, which is also the reference level below, so the
        // difficulty correction is then zero.
        const int d = gs ? std::clamp<int>(gs->campaign.params.options.strength[s], 0, kDifficultyLevels - 1) : 2;
        std::copy(gCampaignRules.navalByDifficulty[s][d], gCampaignRules.navalByDifficulty[s][d] + kCampaignMaxDays,
                  naval_[s]);
        std::copy(gCampaignRules.mortarByDifficulty[s][d],
                  gCampaignRules.mortarByDifficulty[s][d] + kCampaignMaxDays, mortar_[s]);
        if (mode == 0) {
            std::copy(gCampaignRules.airResupplyByDifficulty[s][d],
                      gCampaignRules.airResupplyByDifficulty[s][d] + kCampaignMaxDays, airResupply_[s]);
            std::copy(gCampaignRules.airByDifficulty[s][d], gCampaignRules.airByDifficulty[s][d] + kCampaignMaxDays,
                      airSupport_[s]);
            continue;
        }
        for (int day = 0; day < kCampaignMaxDays; ++day) {
            const int w = dayWeather_[day];
            int airRange = 0, airBase = 0, supplyRange = 0, supplyBase = 0;
            // Codes 0 and 4 share the first column, codes 1 and 2 have their own air support
            // column but no re-supply, and code 3 gives neither. Code 4 gets figures although it
            // grounds aircraft: SetDailyAllowances withholds them, and ClearGroundedWeather can
            // then still load them.
            if (w == 0 || w == 4) {
                airRange = gCampaignRules.airStrikeMax[s][0];
                airBase = gCampaignRules.airStrikeMin[s][0];
                supplyRange = gCampaignRules.airResupplyMax[s];
                supplyBase = gCampaignRules.airResupplyMin[s];
            } else if (w == 1 || w == 2) {
                airRange = gCampaignRules.airStrikeMax[s][w];
                airBase = gCampaignRules.airStrikeMin[s][w];
            }
            // The base moves by the difference between the side's level and level 2 on that day: 5
            // in its own table against 3 at level 2 adds 2.
            airBase += gCampaignRules.airByDifficulty[s][d][day] - gCampaignRules.airByDifficulty[s][2][day];
            supplyBase += gCampaignRules.airResupplyByDifficulty[s][d][day] -
                          gCampaignRules.airResupplyByDifficulty[s][2][day];
            // The range is a width: base 2 and range 3 give 2 to 4. A zero range must skip the
            // call, since Random(0) returns a raw number and uses up a draw.
            const int air = airRange > 0 ? airBase + Random(airRange) : 0;  // draw: air support, ranged days only
            const int resupply = supplyRange > 0 ? supplyBase + Random(supplyRange) : 0;  // draw: re-supply likewise
            // A negative difficulty correction can push the sum below 0, hence the lower bound.
            airSupport_[s][day] = std::clamp(air, 0, 10);
            airResupply_[s][day] = std::clamp(resupply, 0, 10);
        }
    }
}

// Loads the day's figures, grounds aircraft under weather 4, scales by arrivals and then removes
// support the scenario does not grant.
void StrategicMap::SetDailyAllowances() {
    // A night turn after day 0 stops only the air allowances; the order lists and the mortar and
    // naval figures stay. On a night turn of day 0 the lists are cleared and the allowances remain
    // at -1, so no support can be ordered.
    if (nightTurn_ && day_ > 0) {
        for (auto& o : orders_) o.airResupplyAllowance = o.airSupportAllowance = 0;
        return;
    }
    orders_[0].Clear();
    orders_[1].Clear();
    if (nightTurn_) return;
    for (int s = 0; s < 2; ++s) {
        SideOrders& o = orders_[s];
        const bool grounded = DayWeatherTable(day_) == 4;
        o.airResupplyAllowance = grounded ? 0 : AirResupplyTable(s, day_);
        o.airSupportAllowance = grounded ? 0 : AirSupportTable(s, day_);
        o.mortarAllowance = MortarTable(s, day_);
        o.navalAllowance = NavalTable(s, day_);
        linkPermission_[s] = gCampaignRules.assaultCrossing[s];
    }
    ScaleAllowances();
    const GameState* gs = State();
    for (int s = 0; s < 2; ++s) {
        // Bit 0 grants air support, bit 1 mortar and bit 2 naval support; air re-supply has no
        // bit. Without a game state the flags are 0 and those three allowances go to zero.
        const int32_t flags = gs ? gs->scenario.supportFlags[s] : 0;
        if (!(flags & 1)) orders_[s].airSupportAllowance = 0;
        if (!(flags & 2)) orders_[s].mortarAllowance = 0;
        if (!(flags & 4)) orders_[s].navalAllowance = 0;
    }
}

namespace {
// A day's allowance scaled by the number of the side's arrival records.
int32_t ScaledAllowance(int32_t a, size_t records) {
    // Adding 0.5 before the cast rounds to the nearest whole number. An allowance of 5 becomes 1
    // with fewer than two records, 3 with two to four, 4 with five to twelve, and stays 5 above
    // that.
    if (records < 2) return a >= 1 ? 1 : 0;
    if (records <= 4) return static_cast<int32_t>(a * 0.5 + 0.5);
    if (records <= 12) return static_cast<int32_t>(a * 0.75 + 0.5);
    return a;
}
}  // namespace

// Changes the allowances in place, so it belongs right after they are loaded, once per loading.
// Without a game state the record count is 0 and each allowance is at most 1.
void StrategicMap::ScaleAllowances() {
    const GameState* gs = State();
    for (int s = 0; s < 2; ++s) {
        const size_t n = gs ? gs->scenario.arrivals[s].size() : 0;
        SideOrders& o = orders_[s];
        for (int32_t* a : {&o.airResupplyAllowance, &o.airSupportAllowance, &o.mortarAllowance, &o.navalAllowance})
            *a = ScaledAllowance(*a, n);
    }
}

// The grounded day clears: only the two air allowances are loaded again, scaled
// and masked as at the day's start. The mortar and naval/artillery allowances
// keep what is left of the day's (scaling them a second time would cut them
// again), and a side without air support in the scenario gets none.
void StrategicMap::ClearGroundedWeather() {
    // Changes the stored code too, so WeatherForDay reports the new weather and a later
    // SetDailyAllowances for this day no longer grounds aircraft.
    if (day_ >= 0 && day_ < kCampaignMaxDays) dayWeather_[day_] = 0;
    const GameState* gs = State();
    for (int s = 0; s < 2; ++s) {
        const size_t n = gs ? gs->scenario.arrivals[s].size() : 0;
        const int32_t flags = gs ? gs->scenario.supportFlags[s] : 0;
        // The full figure is still there because grounding zeroed only the allowance and left the
        // day's table alone.
        orders_[s].airResupplyAllowance = ScaledAllowance(AirResupplyTable(s, day_), n);
        orders_[s].airSupportAllowance = flags & 1 ? ScaledAllowance(AirSupportTable(s, day_), n) : 0;
    }
}

// --- queries ------------------------------------------------------------------------------------

unsigned StrategicMap::GetAIStance() const { return opponent_ ? static_cast<unsigned>(opponent_->Stance()) : 2u; }

// The pointer is borrowed, so its owner must keep it alive until it is replaced or Clear runs. The
// weights are filled from the map as it stands, and NewCampaign refills only its own opponent's,
// so set this once the nodes are built.
void StrategicMap::SetSecondOpponent(StrategicAI* second) {
    second_ = second;
    if (second_) second_->FillTerrainWeights(*this);
}

// The map's own opponent is asked first and wins if both play the same side.
StrategicAI* StrategicMap::OpponentOfSide(int side) const {
    if (opponent_ && opponent_->Side() == side) return opponent_.get();
    if (second_ && second_->Side() == side) return second_;
    return nullptr;
}

int32_t StrategicMap::WeatherForDay(int32_t day) const {
    // -1 stands for the current day.
    if (day == -1) day = day_;
    const int32_t code = DayWeatherTable(day);
    // During a night turn the answer is a night code for whichever day is asked: 7 if that day's
    // code is 3, otherwise 6.
    if (nightTurn_) return code == 3 ? 7 : 6;
    return code;
}

uint8_t StrategicMap::GetNodeSideByte(int map, int side) const {
    const StrategicNode* n = FindNodeOfMap(map);
    return n && side >= 0 && side <= 1 ? n->sight[side] : 0;
}

// Searches the node-wide slots because zoneChoice is indexed by side * 2 + slot, while SlotOfBG
// gives only the slot within the side.
int StrategicMap::GetBGSlotByte(int bgIndex) const {
    const StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n) return -1;
    for (int i = 0; i < kNodeSlots; ++i)
        if (n->bg[i] == bgIndex) return n->zoneChoice[i];
    return -1;
}

// Answers which end of the connection, 0 or 1, the side holds while the other end is not its own.
// If it holds both ends or neither, or an end has no node, the answer is -1.
int StrategicMap::ConnectionHolder(int connection, int side) const {
    if (connection < 0 || connection >= gMaps.connectionCount || connection >= kMaxConnections) return -1;
    const StrategicNode* a = FindNodeOfMap(gMaps.connections[connection][0]);
    const StrategicNode* b = FindNodeOfMap(gMaps.connections[connection][1]);
    if (!a || !b) return -1;
    const bool holdsA = a->owner == side, holdsB = b->owner == side;
    if (holdsA && !holdsB) return 0;
    if (holdsB && !holdsA) return 1;
    return -1;
}

// -1 covers both an index outside 0 to 63 and a BG standing in no slot, which includes a garrison
// known only by its node's garrison entry.
int StrategicMap::ListEntryOptionsOfBG(int bgIndex, int maps[kMaxNeighbours]) const {
    if (bgIndex < 0 || bgIndex > 63) return -1;
    const StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n) return -1;
    const int slot = n->SlotOfBG(bgIndex);
    return n->ListEntryOptions(n->SideOfBG(bgIndex), slot, maps, false);
}

// --- support orders -----------------------------------------------------------------------------

namespace {
// Looks through the whole list because cancelled orders leave gaps; a free entry does not mark the
// end. Pass a real map number, as 255 would match a free entry.
bool InMapList(const uint8_t* list, int map) {
    for (int i = 0; i < kSupportEntries; ++i)
        if (list[i] == map) return true;
    return false;
}
bool InBGList(const int32_t* list, int bgIndex) {
    for (int i = 0; i < kSupportEntries; ++i)
        if (list[i] == bgIndex) return true;
    return false;
}
}  // namespace

// Sets lastError_ even though it is only a question. The listed test comes before the allowance
// test in all six of these checks, so an order that used the last unit still reports its own code
// and not 12; the Has queries depend on that.
bool StrategicMap::CanAirResupplyMap(int side, int map) {
    lastError_ = -1;
    const SideOrders& o = Orders(side);
    if (InMapList(o.airResupplyMaps, map)) lastError_ = 5;
    else if (o.airResupplyAllowance < 1) lastError_ = 12;
    return lastError_ == -1;
}
bool StrategicMap::CanAirStrikeMap(int side, int map) {
    lastError_ = -1;
    const SideOrders& o = Orders(side);
    if (InMapList(o.airStrikeMaps, map)) lastError_ = 3;
    else if (o.airSupportAllowance < 1) lastError_ = 12;
    return lastError_ == -1;
}
bool StrategicMap::CanBombardMap(int side, int map) {
    lastError_ = -1;
    const SideOrders& o = Orders(side);
    if (InMapList(o.bombardmentMaps, map)) lastError_ = 10;
    else if (o.navalAllowance < 1) lastError_ = 12;
    return lastError_ == -1;
}
bool StrategicMap::CanGiveAirSupport(int bgIndex) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    // A BG without a valid side gets true and no error, unlike in AssignAirSupport, and
    // HasAirSupport therefore answers false for it.
    if (side < 0) return true;
    const SideOrders& o = Orders(side);
    if (InBGList(o.airSupportBGs, bgIndex)) lastError_ = 3;
    else if (o.airSupportAllowance < 1) lastError_ = 12;
    return lastError_ == -1;
}
bool StrategicMap::CanGiveMortarSupport(int bgIndex) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return true;
    const SideOrders& o = Orders(side);
    if (InBGList(o.mortarSupportBGs, bgIndex)) lastError_ = 4;
    else if (o.mortarAllowance < 1) lastError_ = 12;
    return lastError_ == -1;
}
bool StrategicMap::CanGiveNavalSupport(int bgIndex) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return true;
    const SideOrders& o = Orders(side);
    if (InBGList(o.navalSupportBGs, bgIndex)) lastError_ = 10;
    else if (o.navalAllowance < 1) lastError_ = 12;
    return lastError_ == -1;
}

// With ten entries taken the order is refused with error 12 (nothing listed,
// the allowance kept), so that no caller shows an order that does not exist.
bool StrategicMap::AddMapToList(uint8_t* list, int, int map, int errorListed, int32_t* allowance) {
    lastError_ = -1;
    // Here the allowance is tested first, so a map already listed reports 12 once the allowance is
    // used up. The first free entry is taken, including one left by a cancelled order.
    if (*allowance <= 0) lastError_ = 12;
    else if (InMapList(list, map)) lastError_ = errorListed;
    if (lastError_ != -1) return false;
    for (int i = 0; i < kSupportEntries; ++i) {
        if (list[i] == 255) {
            list[i] = static_cast<uint8_t>(map);
            --*allowance;
            return true;
        }
    }
    lastError_ = 12;
    return false;
}

// Does not clear lastError_: the caller must have set it to -1, and a code already there makes the
// call fail.
bool StrategicMap::AddBGToList(int32_t* list, int bgIndex, int errorListed, int32_t* allowance) {
    // The exchanged order block names BGs 0..63 only: a BG past them (a
    // garrison of a long group list) takes no support order, or the peer
    // would refuse the whole block.
    if (*allowance <= 0 || !ValidBG(bgIndex)) lastError_ = 12;
    else if (InBGList(list, bgIndex)) lastError_ = errorListed;
    if (lastError_ != -1) return false;
    for (int i = 0; i < kSupportEntries; ++i) {
        if (list[i] == -1) {
            list[i] = bgIndex;
            --*allowance;
            return true;
        }
    }
    lastError_ = 12;
    return false;
}

// A unit comes back only if the map was listed, so cancelling twice does not raise the allowance.
void StrategicMap::RemoveMapFromList(uint8_t* list, int map, int32_t* allowance) {
    for (int i = 0; i < kSupportEntries; ++i) {
        if (list[i] == map) {
            list[i] = 255;
            ++*allowance;
            return;
        }
    }
}

// With giveBack the first match is freed, one unit returned and the search ends. Without it each
// matching entry is freed and the units stay spent.
void StrategicMap::RemoveBGFromList(int32_t* list, int bgIndex, int32_t* allowance, bool giveBack) {
    for (int i = 0; i < kSupportEntries; ++i) {
        if (list[i] == bgIndex) {
            list[i] = -1;
            if (giveBack) ++*allowance;
            if (giveBack) return;
        }
    }
}

bool StrategicMap::OrderAirResupply(int side, int map) {
    SideOrders& o = Orders(side);
    return AddMapToList(o.airResupplyMaps, side, map, 5, &o.airResupplyAllowance);
}
// Air strikes on maps and air support for BGs draw on one allowance: with 2 units, one strike
// leaves one BG assignment.
bool StrategicMap::OrderAirStrike(int side, int map) {
    SideOrders& o = Orders(side);
    return AddMapToList(o.airStrikeMaps, side, map, 3, &o.airSupportAllowance);
}
// Bombardment uses the naval allowance, which AssignNavalSupport also spends.
bool StrategicMap::OrderBombardment(int side, int map) {
    SideOrders& o = Orders(side);
    return AddMapToList(o.bombardmentMaps, side, map, 10, &o.navalAllowance);
}
// A BG with no valid side is refused with lastError_ still at -1, so callers should go by the
// result and not by the code alone.
bool StrategicMap::AssignAirSupport(int bgIndex) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return false;
    SideOrders& o = Orders(side);
    return AddBGToList(o.airSupportBGs, bgIndex, 3, &o.airSupportAllowance);
}
bool StrategicMap::AssignMortarSupport(int bgIndex) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return false;
    SideOrders& o = Orders(side);
    return AddBGToList(o.mortarSupportBGs, bgIndex, 4, &o.mortarAllowance);
}

// Tests the map where the BG will be and not only the one given. The checks are ranked: 11 for a
// map without naval support, 12 for no allowance, 20 for missing supply, 10 for a BG already
// listed.
bool StrategicMap::AssignNavalSupport(int bgIndex, int map) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return false;
    SideOrders& o = Orders(side);
    // Noted without returning, because the map test further down may still replace it with 11.
    if (o.navalAllowance <= 0) lastError_ = 12;
    // A garrison standing in none of its map's slots is on that map all the
    // same (the strategic screen shows it in the empty first slot), with no
    // move of its own.
    const StrategicNode* n = FindNodeOfBG(bgIndex);
    // moveTarget is indexed across both sides, two slots each: slot 1 of side 1 is entry 3. -1
    // means the BG has no slot and so no move order to look up.
    const int slot = n != nullptr ? side * 2 + n->SlotOfBG(bgIndex) : -1;
    if (!n) n = FindNodeOfGarrison(bgIndex);
    if (!n) {
        lastError_ = 11;
    } else {
        // 255 means no move order. A BG on map 4 with orders for map 9 is tested against map 9.
        const int target = slot >= 0 && n->moveTarget[slot] != 255 ? n->moveTarget[slot] : map;
        const GameState* gs = State();
        // Needed for the supply rule: a group that is not static, on a map where its side's supply
        // is below 2, must have a supplied neighbour.
        const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
        // Only 11 takes the place of an exhausted allowance's 12.
        if (!IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(target))) lastError_ = 11;
        else if (lastError_ == 12) {
        } else if (n->supply[side] < 2 && g && !g->IsStatic() && !n->HasSuppliedNeighbour(side)) lastError_ = 20;
        else if (InBGList(o.navalSupportBGs, bgIndex)) lastError_ = 10;
    }
    // Listed only when no error is left, so the allowance never drops below 0.
    if (lastError_ != -1) return false;
    // Allowance and duplicates are settled by now, so this can fail only with 12, for an index
    // past the per-BG tables or a full list.
    return AddBGToList(o.navalSupportBGs, bgIndex, 10, &o.navalAllowance);
}

void StrategicMap::CancelAirResupply(int side, int map) {
    SideOrders& o = Orders(side);
    RemoveMapFromList(o.airResupplyMaps, map, &o.airResupplyAllowance);
}
void StrategicMap::CancelAirStrike(int side, int map) {
    SideOrders& o = Orders(side);
    RemoveMapFromList(o.airStrikeMaps, map, &o.airSupportAllowance);
}
void StrategicMap::CancelBombardment(int side, int map) {
    SideOrders& o = Orders(side);
    RemoveMapFromList(o.bombardmentMaps, map, &o.navalAllowance);
}
void StrategicMap::RemoveAirSupport(int bgIndex) {
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return;
    RemoveBGFromList(Orders(side).airSupportBGs, bgIndex, &Orders(side).airSupportAllowance, true);
}
void StrategicMap::RemoveMortarSupport(int bgIndex) {
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return;
    RemoveBGFromList(Orders(side).mortarSupportBGs, bgIndex, &Orders(side).mortarAllowance, true);
}
void StrategicMap::RemoveNavalSupport(int bgIndex) {
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return;
    RemoveBGFromList(Orders(side).navalSupportBGs, bgIndex, &Orders(side).navalAllowance, true);
}

// These queries go through the Can checks and so overwrite lastError_; read the code of an earlier
// order before calling them.
bool StrategicMap::HasAirStrike(int side, int map) { return !CanAirStrikeMap(side, map) && lastError_ == 3; }
bool StrategicMap::HasBombardment(int side, int map) { return !CanBombardMap(side, map) && lastError_ == 10; }
bool StrategicMap::HasAirSupport(int bgIndex) { return !CanGiveAirSupport(bgIndex) && lastError_ == 3; }
bool StrategicMap::HasMortarSupport(int bgIndex) { return !CanGiveMortarSupport(bgIndex) && lastError_ == 4; }
bool StrategicMap::HasNavalSupport(int bgIndex) { return !CanGiveNavalSupport(bgIndex) && lastError_ == 10; }

void StrategicMap::RemoveAllSupport(int bgIndex) {
    RemoveAirSupport(bgIndex);
    RemoveMortarSupport(bgIndex);
    RemoveNavalSupport(bgIndex);
}

// A true flag drops the entry without returning its unit. With silentAir alone set, the air unit
// stays spent while mortar and naval units go back to the side.
void StrategicMap::DropBGSupport(int bgIndex, bool silentAir, bool silentMortar, bool silentNaval) {
    const int side = SideOfBGIndex(bgIndex);
    if (side < 0) return;
    SideOrders& o = Orders(side);
    RemoveBGFromList(o.airSupportBGs, bgIndex, &o.airSupportAllowance, !silentAir);
    RemoveBGFromList(o.mortarSupportBGs, bgIndex, &o.mortarAllowance, !silentMortar);
    RemoveBGFromList(o.navalSupportBGs, bgIndex, &o.navalAllowance, !silentNaval);
}

// Takes back assignments to BGs and re-supply orders, one unit for each. Only as many leading
// entries are looked at as the day's table allows: a figure of 3 covers entries 0 to 2. The clamp
// keeps the loops inside the lists.
void StrategicMap::ReturnUnusedSupport() {
    for (int s = 0; s < 2; ++s) {
        SideOrders& o = orders_[s];
        const int kAir = std::clamp(AirSupportTable(s, day_), 0, kSupportEntries);
        const int kMortar = std::clamp(MortarTable(s, day_), 0, kSupportEntries);
        const int kNaval = std::clamp(NavalTable(s, day_), 0, kSupportEntries);
        const int kResupply = std::clamp(AirResupplyTable(s, day_), 0, kSupportEntries);
        for (int i = 0; i < kAir; ++i)
            if (o.airSupportBGs[i] != -1) {
                o.airSupportBGs[i] = -1;
                ++o.airSupportAllowance;
            }
        for (int i = 0; i < kMortar; ++i)
            if (o.mortarSupportBGs[i] != -1) {
                o.mortarSupportBGs[i] = -1;
                ++o.mortarAllowance;
            }
        for (int i = 0; i < kNaval; ++i)
            if (o.navalSupportBGs[i] != -1) {
                o.navalSupportBGs[i] = -1;
                ++o.navalAllowance;
            }
        for (int i = 0; i < kResupply; ++i)
            if (o.airResupplyMaps[i] != 255) {
                o.airResupplyMaps[i] = 255;
                ++o.airResupplyAllowance;
            }
        // Strike and bombardment targets are wiped without returning units to the air and naval
        // allowances.
        Fill(o.airStrikeMaps, uint8_t{255});
        Fill(o.bombardmentMaps, uint8_t{255});
    }
}

// --- BG orders ----------------------------------------------------------------------------------

bool StrategicMap::IsSideFrozen(int side) const {
    // A sideShort of -1 means the side is not held up. Otherwise it is frozen only in the turn
    // whose index equals that value, and only if the campaign has not yet completed a turn.
    if (side < 0 || side > 1 || gCampaignRules.sideShort[side] == -1) return false;
    const GameState* gs = State();
    if (!gs || gs->campaign.params.turnsElapsed != 0) return false;
    return CampaignTurnIndex(day_, turnOfDay_, nightTurn_) == gCampaignRules.sideShort[side];
}

// Refuses with 2 for a frozen side, 13 for a BG of kind 1 to 3 whose supplyB is 0, or the node's
// own code. A BG in no slot is refused with lastError_ at -1. Rest flag, turn state and screen
// value change only after the node has accepted the move.
bool StrategicMap::OrderMove(int bgIndex, int map) {
    lastError_ = -1;
    const int side = SideOfBGIndex(bgIndex);
    if (side >= 0 && IsSideFrozen(side)) {
        lastError_ = 2;
        return false;
    }
    const GameState* gs = State();
    const BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr;
    if (g && g->supplyB == 0) {
        const int32_t kind = gs->campaign.battleGroups.KindOf(bgIndex);
        if (kind >= 1 && kind <= 3) {
            lastError_ = 13;
            return false;
        }
    }
    StrategicNode* n = FindNodeOfBG(bgIndex);
    if (!n) return false;
    if (!n->OrderMove(bgIndex, map)) {
        lastError_ = n->lastError;
        return false;
    }
    SetRestFlag(bgIndex, 0);
    const int32_t saved = TurnState(bgIndex);
    if (saved == 4) {
        // The merge partner's state goes with the reset; the move order stays.
        const int s = n->SideOfBG(bgIndex);
        // State 4 belongs to the side's pair of slots, so both are reset. An empty slot's -1 is
        // ignored by SetTurnState.
        for (int k = 0; k < 2; ++k) SetTurnState(n->bg[s * 2 + k], -1);
    }
    SetTurnState(bgIndex, 1);
    if (BGROUP_data_class* mg = State()->campaign.battleGroups.At(bgIndex)) mg->screenValueA = 0;
    return true;
}

// The same move, but left in state 0 until PromoteMoveState raises it to 1.
bool StrategicMap::OrderMoveAlt(int bgIndex, int map) {
    if (!OrderMove(bgIndex, map)) return false;
    SetTurnState(bgIndex, 0);
    return true;
}

// Undoes what the present state implies: a move order is cleared in the node and the rest flag
// restored, and state 4 is lifted from both slots of the side. Other states just return to -1.
// Support orders are not touched.
void StrategicMap::ResetBGTurnState(int bgIndex) {
    const int32_t state = TurnState(bgIndex);
    StrategicNode* n = FindNodeOfBG(bgIndex);
    GameState* gs = State();
    if ((state == 0 || state == 1) && n) {
        const int side = n->SideOfBG(bgIndex);
        n->ClearMoveOrder(side, n->SlotOfBG(bgIndex));
        SetRestFlag(bgIndex, 1);
        if (BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(bgIndex) : nullptr) g->screenValueA = 1;
    } else if (state == 4 && n) {
        const int side = n->SideOfBG(bgIndex);
        for (int k = 0; k < 2; ++k) SetTurnState(n->bg[side * 2 + k], -1);
    }
    SetTurnState(bgIndex, -1);
}

// Resetting first keeps an earlier move order in the node from surviving beside the new state; the
// two methods below do the same.
void StrategicMap::MarkBGState3(int bgIndex) {
    ResetBGTurnState(bgIndex);
    SetTurnState(bgIndex, 3);
}
void StrategicMap::MarkBGState4(int bgIndex) {
    ResetBGTurnState(bgIndex);
    SetTurnState(bgIndex, 4);
}
// Only records the state; the BG keeps its slot until WithdrawBG has the node remove it.
void StrategicMap::OrderWithdraw(int bgIndex) {
    ResetBGTurnState(bgIndex);
    SetTurnState(bgIndex, 5);
}

// Only state 0 is raised; a BG already in state 1, or in another state, gives false and stays as
// it is.
bool StrategicMap::PromoteMoveState(int bgIndex) {
    if (!ValidBG(bgIndex) || turnStates_[bgIndex] != 0) return false;
    turnStates_[bgIndex] = 1;
    return true;
}

// --- routes -------------------------------------------------------------------------------------

// Neighbours and homes never change within a campaign, so each (home filter,
// target) table is built once by a breadth-first search backwards from the
// target, over nodes whose home passes the filter.
const std::vector<int>& StrategicMap::RouteTable(int to, int homeSide) {
    // Filters -1, 0 and 1 become rows 0, 1 and 2. RouteDistance checks the arguments beforehand.
    // The returned reference is good until ReleaseNodes empties the table.
    std::vector<int>& table = routeTables_[homeSide + 1][to];
    // A finished table is never empty, even if no map can reach the target, so an unreachable
    // target is not searched again.
    if (!table.empty()) return table;
    table.assign(kMaxMapsOnStrategicMap, kUnreachable);
    const StrategicNode* target = FindNodeOfMap(to);
    auto passes = [homeSide](const StrategicNode* n) { return homeSide == -1 || n->home == homeSide; };
    if (!target || !passes(target)) return table;
    // Each map's own battle data names its neighbours, so a connection may
    // run one way only: q reaches n when q lists n, which is not always the
    // other way round. The search walks those lists backwards.
    std::vector<std::vector<const StrategicNode*>> before(kMaxMapsOnStrategicMap);
    for (const auto& q : nodes_)
        for (int i = 0; i < q->neighbourCount; ++i)
            if (const StrategicNode* r = q->neighbours[i]) before[static_cast<size_t>(r->mapIndex)].push_back(q.get());
    table[to] = 0;
    std::deque<const StrategicNode*> queue{target};
    while (!queue.empty()) {
        const StrategicNode* n = queue.front();
        queue.pop_front();
        for (const StrategicNode* q : before[static_cast<size_t>(n->mapIndex)]) {
            // A map with a distance has been visited; breadth-first order makes its first distance
            // the shortest.
            if (table[q->mapIndex] != kUnreachable) continue;
            // A map that fails the filter still gets a distance but is not expanded, so a route
            // may start there but not pass through. With filter 0 and a chain A, B, C to target C,
            // where only A has another home, B gets 1 and A gets 2, but maps behind A gain nothing
            // through it.
            table[q->mapIndex] = table[n->mapIndex] + 1;
            if (passes(q)) queue.push_back(q);
        }
    }
    return table;
}

// Distances are directed, since a connection may run one way only. Bad arguments, a start without
// a node, or a target failing the home filter give kUnreachable.
int StrategicMap::RouteDistance(int from, int to, int homeSide) {
    if (from < 0 || from >= kMaxMapsOnStrategicMap || to < 0 || to >= kMaxMapsOnStrategicMap) return kUnreachable;
    if (homeSide < -1 || homeSide > 1) return kUnreachable;
    if (!FindNodeOfMap(from)) return kUnreachable;
    return RouteTable(to, homeSide)[from];
}

bool StrategicMap::CanReach(int from, int to) { return RouteDistance(from, to, -1) != kUnreachable; }

// --- supply -------------------------------------------------------------------------------------

void StrategicMap::UpdateSupply(GameState* gs, int mode) { RunSupply(gs ? gs : State(), mode, nullptr); }

// With a node given only that one is supplied; otherwise all are, in list order, which is
// ascending map order.
void StrategicMap::RunSupply(GameState* gs, int mode, StrategicNode* only) {
    if (only) {
        only->ApplySupply(gs, mode);
        return;
    }
    for (auto& n : nodes_) n->ApplySupply(gs, mode);
}

// --- the layer's calendar hooks -----------------------------------------------------------------

void StrategicMap::UpdateForcesForTurn(GameState* gs) {
    if (!gs) return;
    // Worked out once, so all groups are updated for the same turn index.
    const int32_t t = CampaignTurnIndex(day_, turnOfDay_, nightTurn_);
    for (auto& n : nodes_) {
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 2; ++k) {
                BGROUP_data_class* g = gs->campaign.battleGroups.At(n->bg[s * 2 + k]);
                // Slots fill from the first, so an empty one ends the loop for this side only; the
                // other side is still handled.
                if (n->bg[s * 2 + k] == -1) break;
                if (g) g->UpdateForce(gs, gs->campaign.params.options.strength[s], t, n->supply[s]);
            }
        }
    }
}

bool StrategicMap::WithdrawBG(int index, int mode, GameState* gs) {
    if (!gs) gs = State();
    StrategicNode* n = FindNodeOfBG(index);
    if (!n) return false;
    // Read before the withdrawal, because the node can tell the side only while the BG is in one
    // of its slots.
    const int side = n->SideOfBG(index);
    if (!n->WithdrawBG(index, mode != 0, gs)) {
        lastError_ = n->lastError;
        return false;
    }
    // The side's count drops only after the node has accepted the withdrawal; a refusal passes on
    // the node's code and leaves the count alone.
    AddSideCounter(side, -1);
    return true;
}

void StrategicMap::UpdateAllControl(GameState* gs) {
    for (auto& n : nodes_) n->UpdateControl(gs);
}

// --- the game's one object ----------------------------------------------------------------------

StrategicMap* GetStrategicMap() { return gStrategicMap; }

namespace {
// Kept apart from the map object, so an installed sink survives FreeStrategicMap and the next
// CreateStrategicMap. Null means none is set.
WithdrawalLogSink gWithdrawalLogSink = nullptr;
}  // namespace

void SetWithdrawalLogSink(WithdrawalLogSink sink) { gWithdrawalLogSink = sink; }
WithdrawalLogSink GetWithdrawalLogSink() { return gWithdrawalLogSink; }

// A repeated call keeps the existing object and its campaign and installs the hooks again.
void CreateStrategicMap() {
    if (gStrategicMap == nullptr) gStrategicMap = new StrategicMap();
    InstallStrategicLayer(gStrategicMap);
    InstallStrategicBattleHooks(gStrategicMap);
    InstallBridgeViewHooks();
}

// The layer and battle hooks are taken out before the object is deleted, so that they are not left
// pointing at freed memory. Without an object the call does nothing.
void FreeStrategicMap() {
    if (gStrategicMap == nullptr) return;
    InstallStrategicLayer(nullptr);
    UninstallStrategicBattleHooks();
    gStrategicMap->Clear();
    delete gStrategicMap;
    gStrategicMap = nullptr;
}
