// The game state object: construction, copies, the start of a new game and
// the holder of the current state.
#include "state/GameState.h"

#include <algorithm>
#include <cstring>

#include "core/ResourceLibrary.h"
#include "rules/GameRandom.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignHooks.h"
#include "state/DataLineFields.h"
#include "state/ForcePoolTable.h"
#include "state/Recruits.h"
#include "state/SaveGame.h"
#include "state/TypeTableQueries.h"
#include "state/UnitStructure.h"

int32_t MapZoneValueTable[kMapSlots][kMapZones] = {};

namespace {
std::unique_ptr<GameState> gCurrent;
// Lives outside GameState, so replacing the current state leaves it as it was; StartNew sets it
// anew.
int32_t gBattleWeather = 0;
}  // namespace

int32_t CurrentBattleWeather() { return gBattleWeather; }
void SetCurrentBattleWeather(int32_t weather) { gBattleWeather = weather; }

// --- records -------------------------------------------------------------------------

void ScenarioHeader::SetDefaults(ScenarioData* sd) {
    if (!sd) return;
    sd->header = ScenarioHeader{};
    CopyBounded(sd->header.name, sizeof sd->header.name, "Default");
    CopyBounded(sd->header.description, sizeof sd->header.description, kDefaultScenarioDescription);
    sd->header.kind = 1;
    sd->header.stamp = SAVE_VERSION_STAMP;
    sd->days = 1;
    sd->weatherSetting = 0;
    sd->campaignMapCount = 0;
    std::memset(sd->briefing, 0, sizeof sd->briefing);
    CopyBounded(sd->briefing[0], kBriefingBytes, "Allied briefing.");
    CopyBounded(sd->briefing[1], kBriefingBytes, "Axis briefing.");
    sd->supportFlags[0] = sd->supportFlags[1] = 0;
    FreeArrivalLists(sd);
    sd->supplyLevel[0] = sd->supplyLevel[1] = 3;
    // An owner of 255 marks a map that is not part of the campaign, so the defaults describe a
    // scenario without maps, and FirstCampaignMapOf returns the map count for it.
    std::memset(sd->mapOwner, 255, sizeof sd->mapOwner);
    std::memset(sd->mapFlag, 255, sizeof sd->mapFlag);
    sd->startDay = 0;
    sd->startTurn = 0;
    // Reads days, so it has to follow the assignment above: one day gives day index 0 and the last
    // turn of that day.
    sd->lastTurn = CampaignTurnIndex(sd->days - 1, gCampaignRules.turnsPerDay - 1, 0);
    sd->garrisons = 0;
}

void ScenarioHeader::FreeArrivalLists(ScenarioData* sd) {
    if (!sd) return;
    sd->arrivals[0].clear();
    sd->arrivals[1].clear();
}

void RecomputeScenarioDays(ScenarioData* sd) {
    int32_t first = 0, last = 0;
    CampaignTurnToDay(sd->startTurn, &first, nullptr, nullptr);
    CampaignTurnToDay(sd->lastTurn, &last, nullptr, nullptr);
    sd->startDay = first;
    // Both end days count: from day 2 to day 4 gives 3. The cast keeps eight bits, so the span has
    // to stay within 255 days.
    sd->days = static_cast<uint8_t>(last - first + 1);
}

GameParams::GameParams() { std::memset(battleGrid, 2, sizeof battleGrid); }

BattleDescription::BattleDescription() {
    for (MapZone& z : zones) {
        std::memset(&z, 0, sizeof z);
        z.column = z.row = z.lastValue = 255;
    }
}

CampaignState::CampaignState() {
    std::fill(std::begin(changeCount), std::end(changeCount), static_cast<int16_t>(-1));
    std::memset(controlGrid, 2, sizeof controlGrid);
    // The list points into this same object, so a plain byte copy of a CampaignState would leave
    // it aimed at the source's forces.
    battleGroups.forces = &forces;
}

CampaignState& CampaignState::operator=(const CampaignState& o) {
    if (&o == this) return *this;
    // The copy is written out member by member, so a field added to the class has to be added here
    // too or copies lose it. The forces come before the battle groups that refer to them.
    params = o.params;
    std::memcpy(scenarioFileName, o.scenarioFileName, sizeof scenarioFileName);
    std::copy(std::begin(o.statsA), std::end(o.statsA), statsA);
    std::copy(std::begin(o.statsB), std::end(o.statsB), statsB);
    stamp = o.stamp;
    std::copy(std::begin(o.changeCount), std::end(o.changeCount), changeCount);
    for (int m = 0; m < kMapSlots; ++m) {
        changeLog[m] = o.changeLog[m];
        zoneOwner[m] = o.zoneOwner[m];
    }
    forces.Assign(o.forces);
    battleGroups = o.battleGroups;
    weather = o.weather;
    std::memcpy(controlGrid, o.controlGrid, sizeof controlGrid);
    return *this;
}

GameState::GameState() { campaign.battleGroups.owner = this; }

GameState::~GameState() {
    // A strategic part read for this state and never adopted goes with it.
    if (StrategicLayer* layer = InstalledStrategicLayer()) layer->DiscardStaged(this);
    FreeOwnedArrays();
}

GameState& GameState::operator=(const GameState& o) {
    // The self test has to come first: freeing this state's arrays would otherwise empty the
    // source before it is copied.
    if (&o == this) return *this;
    FreeOwnedArrays();
    scenario = o.scenario;
    campaign = o.campaign;
    battleStatus = o.battleStatus;
    battleResult = o.battleResult;
    std::copy(std::begin(o.endRequest), std::end(o.endRequest), endRequest);
    std::copy(std::begin(o.battleFlagA), std::end(o.battleFlagA), battleFlagA);
    battleFlagB = o.battleFlagB;
    battleValue = o.battleValue;
    battle = o.battle;
    campaignId = o.campaignId;
    return *this;
}

// Leaves a state that can be filled again, with the change counts at -1 as the constructor sets
// them. The destructor, assignment and StartNew all go through here. The battle groups go before
// the forces they point at.
void GameState::FreeOwnedArrays() {
    ScenarioHeader::FreeArrivalLists(&scenario);
    for (int m = 0; m < kMapSlots; ++m) {
        campaign.changeCount[m] = -1;
        campaign.changeLog[m].clear();
        campaign.zoneOwner[m].reset();
    }
    campaign.battleGroups.Free();
    campaign.forces.Clear();
    battle.fortifications.reset();
}

// --- maps ---------------------------------------------------------------------------------

int GameState::FirstCampaignMap(const GameState* gs) {
    if (!gs) return std::min(gMaps.count, kMapSlots);
    return FirstCampaignMapOf(gs->scenario);
}

int GameState::FirstCampaignMapOf(const ScenarioData& scenario) {
    const int count = std::min(gMaps.count, kMapSlots);
    for (int m = 0; m < count; ++m)
        if (scenario.mapOwner[m] != 255) return m;
    return count;
}

int GameState::NextCampaignMap(int start) {
    const GameState* gs = GameStateHolder::Current();
    const int count = std::min(gMaps.count, kMapSlots);
    if (!gs) return count;
    // start itself is tested, so a loop has to pass the last map plus one. With maps 1 and 4 in
    // the campaign, start 2 gives 4. The owners come from the current state, not from one the
    // caller may be working on.
    for (int m = std::max(start, 0); m < count; ++m)
        if (gs->scenario.mapOwner[m] != 255) return m;
    return count;
}

void FillMapZoneValues(GameState* gs) {
    // Cleared first, so maps outside the campaign and maps whose data cannot be read hold zeros
    // instead of a previous game's values.
    std::memset(MapZoneValueTable, 0, sizeof MapZoneValueTable);
    if (!gs) return;
    const int count = std::min(gMaps.count, kMapSlots);
    for (int m = 0; m < count; ++m) {
        if (gs->scenario.mapOwner[m] == 255) continue;
        MapZone zones[kMapZones];
        if (ReadMapBattleData(m, nullptr, nullptr, zones, nullptr, nullptr, nullptr) == 1)
            for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[m][z] = zones[z].value;
    }
}

void ReapplyMapOwners(GameState* gs) {
    if (!gs) return;
    const int count = std::min(gMaps.count, kMapSlots);
    for (int m = 0; m < count; ++m) {
        const uint8_t owner = gs->scenario.mapOwner[m];
        if (owner <= 2 && gs->campaign.zoneOwner[m]) CampaignStateHooks().setMapOwner(gs, m, owner);
    }
}

// --- a new game ------------------------------------------------------------------------------------

namespace {
// Every index the scenario hands to a table: arrival rows, their force pools
// and maps (outside input: scenarios also come from the network peer).
bool ScenarioIndexesValid(const ScenarioData& sd) {
    const int maps = std::min(gMaps.count, kMapSlots);
    for (int side = 0; side < 2; ++side) {
        for (const BGArrival& a : sd.arrivals[side]) {
            // StartNew later dereferences this entry without a test and uses a.map as an index
            // into mapOwner, so one bad arrival rejects the whole scenario.
            const BGTableEntry* e = gBGTable.Entry(a.bgIndex);
            if (!e || e->forcePool < 0 || e->forcePool >= gForcePoolTable.Count()) return false;
            if (a.map >= maps) return false;
        }
    }
    return true;
}

int32_t StartWeather(const GameState& gs, int32_t gameKind) {
    if (gameKind == 4) return 0;
    // An operation's or a campaign's days (and their weather draws) are set up
    // by the strategic map after the start, which gives the weather at each
    // battle phase and day; until then there is none. The map's days at this
    // point are the previous game's, so a start must not read them.
    if (gs.scenario.header.kind != 1) return 0;
    // The weather already in the state is kept when the setting is none of 0, 1 and 2.
    int32_t w = gs.campaign.weather;
    switch (gs.scenario.weatherSetting) {
        case 0: {
            const int32_t d = gs.scenario.startDay;
            w = d >= 0 && d < kCampaignMaxDays ? gCampaignRules.dayWeather[d] : 0;
            break;
        }
        case 1: w = GameRandom() % 5; break;
        case 2: w = 0; break;
        default: break;
    }
    int32_t day = 0, turnOfDay = 0;
    uint8_t night = 0;
    if (CampaignTurnToDay(gs.scenario.startTurn, &day, &turnOfDay, &night)) {
        // Night leaves only two values: 3 becomes 7 and the others become 6. By day, 4 lasts only
        // on the first turn of the day: a drawn 4 with turnOfDay 2 ends as 0.
        if (night) w = w == 3 ? 7 : 6;
        else if (turnOfDay != 0 && w == 4) w = 0;
    }
    return w;
}
}  // namespace

int GameState::StartNew(GameState* gs, const char* fileName, int32_t gameKind, const GameParams* params) {
    if (!gs || !fileName) return 0;
    ScenarioData sd;
    // The file is read into a local and checked before anything is changed, so a failed start
    // returns 0 and leaves the game in gs as it was.
    if (ReadScenarioFile(fileName, &sd) != 1 || !ScenarioIndexesValid(sd)) return 0;
    ClearUsedNames();
    ResetPerGameGlobals();
    gs->FreeOwnedArrays();
    gs->scenario = sd;
    CampaignState& c = gs->campaign;
    // Null params keep what the state already had; either way the game kind, the battle grid and
    // the day counters are set again below.
    if (params) c.params = *params;
    c.params.gameKind = gameKind;
    gs->campaignId = 0;
    // For kind 3 the scenario's name is compared with four consecutive strings, and a match at k
    // gives id k + 1, so the second string gives 2. Without a match, or for other kinds, the id
    // stays 0.
    if (gameKind == 3)
        for (int k = 0; k < 4; ++k)
            if (std::strcmp(gs->scenario.header.name, GetStringRef(19461 + k)) == 0) gs->campaignId = static_cast<uint8_t>(k + 1);
    std::memset(c.params.battleGrid, 2, sizeof c.params.battleGrid);
    int32_t turnOfDay = 0;
    CampaignTurnToDay(gs->scenario.startTurn, nullptr, &turnOfDay, nullptr);
    c.params.turnOfDay = turnOfDay;
    c.params.daysElapsed = 0;
    c.params.dayCount = gs->scenario.days;
    CopyBounded(c.scenarioFileName, sizeof c.scenarioFileName, fileName);
    FillMapZoneValues(gs);
    c.stamp = SAVE_VERSION_STAMP;
    const int maps = std::min(gMaps.count, kMapSlots);
    for (int m = 0; m < maps; ++m) {
        const uint8_t owner = gs->scenario.mapOwner[m];
        if (owner == 255) continue;
        // The presence of this block marks a map as in play: ReapplyMapOwners and SetZoneOwner
        // pass over maps without one.
        c.zoneOwner[m].emplace();
        c.zoneOwner[m]->fill(255);  // zones without a value have no holder
        CampaignStateHooks().setMapOwner(gs, m, owner);
    }
    CampaignStateHooks().resetBattleStats(gs, &c.statsA[0], &c.statsA[1]);
    CampaignStateHooks().resetBattleStats(gs, &c.statsB[0], &c.statsB[1]);
    for (int side = 0; side < 2; ++side) {
        const auto& arrivals = gs->scenario.arrivals[side];
        // Two passes: this one makes a single force per pool, the next ties the groups to those
        // forces by index. Arrivals from pools 3, 3 and 5 give two forces and three groups.
        for (const BGArrival& a : arrivals) {
            const int16_t pool = gBGTable.Entry(a.bgIndex)->forcePool;
            if (!c.forces.HasPool(pool)) c.forces.AddFromPool(pool, c.params.options.strength[side], gs->scenario.startTurn);
        }
        for (const BGArrival& a : arrivals) {
            const int16_t pool = gBGTable.Entry(a.bgIndex)->forcePool;
            c.battleGroups.AddBG(a.bgIndex, c.forces.IndexOfPool(pool), a.turn, a.value,
                                 gs->scenario.mapOwner[a.map] == side);
        }
    }
    if (gs->scenario.garrisons)
        for (int side = 0; side < 2; ++side)
            for (int m = 0; m < maps; ++m) {
                // Garrisons go only on maps the side owns in the scenario, and a map without an
                // entry in the static table gets none.
                if (gs->scenario.mapOwner[m] != side) continue;
                const int entry = gStaticBGTable.FindBySideAndMap(static_cast<uint8_t>(side), static_cast<int16_t>(m));
                if (entry >= 0) c.battleGroups.AddStaticBG(entry, 0, 1);
            }
    if (gs->scenario.header.kind == 1) c.battleGroups.RebuildAll();
    ReapplyMapOwners(gs);
    c.weather = StartWeather(*gs, gameKind);
    SetCurrentBattleWeather(c.weather);
    gs->battleResult = 0;
    gs->battleValue = 0;
    gs->battleFlagA[0] = gs->battleFlagA[1] = 1;
    gs->battleStatus = 0;
    gs->endRequest[0] = gs->endRequest[1] = 0;
    gs->battleFlagB = 0;
    return 1;
}

// --- per-game globals ------------------------------------------------------------------------------

PerGameGlobals CapturePerGameGlobals() {
    PerGameGlobals g;
    if (gUnitStructureTable) g.nextFormationId = gUnitStructureTable->nextFormationId;
    // The marks are stored by position in the force pool table, not by id, so they fit only a
    // table in the same order.
    for (const ForcePoolEntry& e : gForcePoolTable.entries) {
        std::vector<int16_t> done;
        for (const ForcePoolChange& c : e.changes) done.push_back(c.done);
        g.changeDone.push_back(std::move(done));
    }
    return g;
}

void RestorePerGameGlobals(const PerGameGlobals& g) {
    if (gUnitStructureTable) gUnitStructureTable->nextFormationId = g.nextFormationId;
    // Both sizes bound the loops, so table entries without a captured mark keep the one they have.
    for (size_t i = 0; i < gForcePoolTable.entries.size() && i < g.changeDone.size(); ++i) {
        auto& changes = gForcePoolTable.entries[i].changes;
        for (size_t k = 0; k < changes.size() && k < g.changeDone[i].size(); ++k) changes[k].done = g.changeDone[i][k];
    }
}

void ResetPerGameGlobals() {
    // 256 is the lowest id with anything left once the low eight bits, which SameFormation
    // ignores, are masked off.
    if (gUnitStructureTable) gUnitStructureTable->nextFormationId = 256;
    for (ForcePoolEntry& e : gForcePoolTable.entries)
        for (ForcePoolChange& c : e.changes) c.done = 0;
}

namespace {
// Marks the names of the roster's team members as given, each for the nation
// of its team's type.
void MarkRosterNamesGiven(const Roster* roster) {
    if (roster == nullptr) return;
    for (const auto& team : roster->teams) {
        TeamTypeInfo info;
        // The nation comes from the team type, so a team of unknown type is passed over. Below,
        // member numbers under 0 or past the soldier list are skipped too.
        if (!team || !GetTeamTypeInfo(roster->side, team->data.teamType, &info)) continue;
        for (int16_t m : team->data.members)
            if (m >= 0 && m < roster->SoldierCount())
                MarkSoldierNameGiven(static_cast<int8_t>(info.nation), roster->soldiers[static_cast<size_t>(m)]->data.name);
    }
}

void MarkFormationNamesGiven(const FormationNode& node) {
    // Reserves and inactive children count as well: Refit can bring their soldiers back into
    // formations, so their names are taken.
    MarkRosterNamesGiven(node.roster.get());
    MarkRosterNamesGiven(node.reserve.get());
    for (const auto& child : node.children)
        if (child) MarkFormationNamesGiven(*child);
    for (const auto& child : node.inactiveChildren)
        if (child) MarkFormationNamesGiven(*child);
}
}  // namespace

void RestorePerGameGlobalsFrom(const GameState& gs) {
    // The names given so far are not saved: they are those of the soldiers
    // the loaded game holds (its forces' formations and its battle groups),
    // whatever the process played before.
    ClearUsedNames();
    // A force's available and detached formations lie in its trees.
    for (int f = 0; f < gs.campaign.forces.Count(); ++f)
        for (const auto& tree : gs.campaign.forces.At(f)->trees)
            if (tree) MarkFormationNamesGiven(*tree);
    for (int g = 0; g < gs.campaign.battleGroups.Count(); ++g)
        MarkRosterNamesGiven(&gs.campaign.battleGroups.At(g)->roster);
    if (gUnitStructureTable) gUnitStructureTable->nextFormationId = 256;
    // Restarting at 256 and then reserving past the largest id in the loaded forces keeps new
    // formations from taking an id already in use.
    ReserveFormationIdsAbove(gs.campaign.forces.LargestFormationId());
    const int32_t now = gs.CurrentTurn();
    for (int p = 0; p < gForcePoolTable.Count(); ++p) {
        ForcePoolEntry& e = gForcePoolTable.Entry(p);
        const CampaignForce* force = gs.campaign.forces.At(gs.campaign.forces.IndexOfPool(e.id));
        for (ForcePoolChange& c : e.changes) {
            // A change starts out open, and stays so if its pool has no force in this game or its
            // turn is still ahead.
            c.done = 0;
            if (!force || c.turn > now) continue;
            const UnitStructure* t = gUnitStructureTable ? gUnitStructureTable->At(c.templateNumber) : nullptr;
            bool present = false;
            for (const auto& tree : force->trees)
                if (tree && tree->templ == t && std::strcmp(tree->name, c.name) == 0) present = true;
            // The mark is inferred from the loaded trees. With now at turn 8, an addition is done
            // if its formation is there and a removal if it is gone. A change of turn 7 that is
            // not optional counts as done either way; an optional one, or one due on turn 8
            // itself, stays open while its effect is not seen.
            if ((c.add && present) || (!c.add && !present) || (c.turn < now && !c.optional)) c.done = 1;
        }
    }
}

// --- holder -------------------------------------------------------------------------------------------

GameState* GameStateHolder::Current() { return gCurrent.get(); }

GameState* GameStateHolder::CreateNew() {
    // The old state is destroyed before the new one is built, so pointers obtained earlier from
    // Current() dangle from here on.
    gCurrent.reset();
    gCurrent = std::make_unique<GameState>();
    gCurrent->battleStatus = 0;
    gCurrent->battleResult = 0;
    return gCurrent.get();
}

void GameStateHolder::Free() { gCurrent.reset(); }

void GameStateHolder::Adopt(std::unique_ptr<GameState> state) {
    // A previous state's destructor runs here and discards what was staged for that state; only
    // then is the new state's part adopted, looked up by its address. A null argument just empties
    // the holder.
    gCurrent = std::move(state);
    // A loaded game's strategic part, read aside for this state, becomes the map's.
    if (StrategicLayer* layer = InstalledStrategicLayer(); layer && gCurrent) layer->AdoptStaged(gCurrent.get());
}

void GameStateHolder::SetBattleStatus(uint8_t status) {
    if (gCurrent) gCurrent->battleStatus = status;
}

void GameStateHolder::SetBattleResult(int32_t value) {
    if (gCurrent) gCurrent->battleResult = value;
}

void GameStateHolder::SetZoneOwner(int8_t zone, uint8_t side, int8_t map) {
    // Numbers out of range are ignored without a report, as is a map that has no zone block. Both
    // are signed, so they are tested below zero before they serve as indexes.
    if (!gCurrent || zone < 0 || zone >= kZoneOwnerBytes || map < 0 || map >= kMapSlots) return;
    auto& block = gCurrent->campaign.zoneOwner[map];
    if (block) (*block)[zone] = side;
}
