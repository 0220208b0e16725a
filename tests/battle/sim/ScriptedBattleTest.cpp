// Scripted battles on the mixed map, with the scripted action driver in place
// of the soldier AI: a rifle squad crosses the hedge line and the bridge and
// fires, an engineer team crawls through the minefield, a tank drives through
// the hedges, the marsh and the minefield. The same seed gives the same
// battle: the recorded events, positions, ground states, the map's change log
// and the state hash; the null events sink ends in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../ActionScript.h"
#include "../BattleFixture.h"
#include "battle/map/MapStateHash.h"
#include "battle/sim/Actions.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/UnitsHash.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/MapChangeEntry.h"

using namespace battletest;

namespace {

constexpr int kSeed = 1944;

struct Outcome {
    std::vector<std::string> events;
    std::vector<int> positions;     // soldiers, then vehicles (tile, element, facing)
    std::vector<int> groundStates;  // vehicles
    std::vector<std::string> changeLog;
    std::vector<int> ground;        // element ids: the hedge on the tank's way, the engineers' row
    int tankTile = -1, tankElement = -1;
    uint64_t unitsHash = 0;
    uint64_t mapHash = 0;
    int blockedSteps = 0;
    int ticks = 0;
};

// Runs the scripted battle with the fixture's recording sink, or with the
// null sink when `nullSink` is set.
Outcome RunScriptedBattle(bool nullSink) {
    BattleFixture f(12, 12, kSeed);
    BuildMixedMap(f.map);
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 0;
    gs->campaign.changeCount[0] = -1;
    gs->campaign.changeLog[0].clear();

    f.AddTeam(0, kTRifleSquad);  // team 0
    f.AddTeam(0, kTEngineers);   // team 1
    f.AddTeam(0, kTTank);        // team 2
    f.AddTeam(1, kTRifleSquad);  // the squad's target
    f.Build();
    EXPECT_EQ(f.Place(0, 0, TileAt(6, 8), ElementAt(6, 8)), 1);
    EXPECT_EQ(f.Place(0, 1, TileAt(9, 39), ElementAt(9, 39)), 1);
    EXPECT_EQ(f.Place(0, 2, TileAt(18, 4), ElementAt(18, 4)), 1);
    EXPECT_EQ(f.Place(1, 0, TileAt(42, 6), ElementAt(42, 6)), 1);
    f.units.battle.setupPhase = false;
    f.units.battle.battlePhase = true;

    BattleEvents nullEvents;
    if (nullSink) {
        UnitHookSet set;
        set.events = &nullEvents;
        InstallUnitHooks(set);
    }
    f.hooks.log.clear();

    ActionScript script;
    // The rifle squad: over the hedge line to the bridge, across, and on.
    BattleTeam& squad = f.Team(0, 0);
    const BattleTeam& enemy = f.Team(1, 0);
    for (int m = 0; m < squad.memberCount; ++m) {
        BattleSoldier& s = f.Member(0, 0, m);
        const int row = 20 + m % 2;
        const int code = m == 0 ? SOL_ACT_MOVE_AVG : (m % 2 != 0 ? SOL_ACT_MOVE_FAST : SOL_ACT_MOVE_SLOW);
        script.Add(0, s.id, kBodySlot,
                   {Act(SOL_ACT_STAND, 8), Walk(code, TileAt(24 + m, row), ElementAt(24 + m, row)),
                    Walk(code, TileAt(38 + m, row), ElementAt(38 + m, row)), Act(SOL_ACT_PRONE, 12)});
        s.weaponState.targetTeam = enemy.id;
        s.weaponState.targetSide = 1;
        s.weaponState.targetTile = enemy.tile;
        s.weaponState.targetElement = enemy.element;
        script.Add(0, s.id, kWeaponActionSlot,
                   {Act(SOL_ACT_AIM, 20), Act(SOL_ACT_FIRE, 30, 2), Act(SOL_ACT_LOAD, 12), Act(SOL_ACT_FIRE, 30, 2),
                    Act(SOL_ACT_RELOAD, 40), Act(kActAimPrepare, 15), Act(SOL_ACT_FIRE, 30, 2)});
    }
    // The engineers crawl east through the minefield.
    for (int m = 0; m < f.Team(0, 1).memberCount; ++m) {
        const BattleSoldier& s = f.Member(0, 1, m);
        const int row = 38 + m % 3, end = 26 + m / 3;
        script.Add(0, s.id, kBodySlot,
                   {Walk(SOL_ACT_MOVE_AVG, TileAt(12, row), ElementAt(12, row)), Act(SOL_ACT_PRONE, 10),
                    Walk(SOL_ACT_MOVE_SLOW, TileAt(end, row), ElementAt(end, row)), Act(SOL_ACT_CROUCH, 10)});
    }
    // The tank drives south through the hedge, the marsh and the minefield.
    BattleVehicle& tank = f.VehicleOf(0, 2);
    tank.mount[0].facing = tank.mount[0].desiredFacing = 64;
    tank.movementState = 4;
    const int driver = tank.seats[kSeatDriver];
    EXPECT_NE(driver, -1);
    script.Add(0, driver, kWeaponActionSlot, {Drive(TileAt(18, 44), ElementAt(18, 44))});

    Outcome out;
    out.ticks = script.Run(8000);
    out.blockedSteps = script.blockedSteps;
    out.events = f.hooks.log;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SoldierCount(side); ++i) {
            const BattleSoldier& s = SoldierAt(side, i);
            out.positions.insert(out.positions.end(), {s.tile, s.element, s.facing});
        }
        for (int i = 0; i < VehicleCount(side); ++i) {
            const BattleVehicle& v = VehicleAt(side, i);
            out.positions.insert(out.positions.end(), {v.tile, v.element, v.mount[0].facing});
            out.groundStates.push_back(v.groundState);
        }
    }
    for (const MapChangeEntry& e : gs->campaign.changeLog[0])
        out.changeLog.push_back(std::to_string(e.Tile()) + "/" + std::to_string(e.Element()) + "/" +
                                std::to_string(e.Bits()) + "/" + std::to_string(e.Value1()) + "/" +
                                std::to_string(e.Value2()));
    const auto idAt = [&](int x, int y) { return static_cast<int>(f.map.map.tiles[TileAt(x, y)].elementId[ElementAt(x, y)]); };
    out.ground = {idAt(18, 16), idAt(15, 16)};
    for (int x = 14; x <= 22; ++x) out.ground.push_back(idAt(x, 39));
    out.tankTile = tank.tile;
    out.tankElement = tank.element;
    out.unitsHash = HashBattleUnits();
    out.mapHash = BattleMapStateHash(gs);
    return out;
}

TEST(ScriptedBattleTest, TheSameSeedGivesTheSameBattle) {
    const Outcome a = RunScriptedBattle(false);
    const Outcome b = RunScriptedBattle(false);
    EXPECT_LT(a.ticks, 8000);  // every script ran out
    EXPECT_FALSE(a.events.empty());
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.groundStates, b.groundStates);
    EXPECT_EQ(a.changeLog, b.changeLog);
    EXPECT_EQ(a.unitsHash, b.unitsHash);
    EXPECT_EQ(a.mapHash, b.mapHash);
    EXPECT_EQ(a.blockedSteps, b.blockedSteps);
    EXPECT_EQ(a.ground, b.ground);

    // What the battle did: the tank crossed the hedge line, crushing the
    // hedge under it (logged with its hull direction, south) and drove on
    // through the marsh and the minefield to its end; the crawling engineers
    // cleared their row of the minefield.
    EXPECT_EQ(a.tankTile, TileAt(18, 44));
    EXPECT_EQ(a.tankElement, ElementAt(18, 44));
    EXPECT_EQ(a.ground[0], kGHedgeCrushed);
    EXPECT_EQ(a.ground[1], kGHedge);
    const std::string hedgeCrush = std::to_string(TileAt(18, 16)) + "/" + std::to_string(ElementAt(18, 16)) + "/";
    int crushes = 0;
    for (const std::string& e : a.changeLog)
        if (e.rfind(hedgeCrush, 0) == 0) {
            ++crushes;
            EXPECT_EQ(e.substr(e.rfind('/') + 1), "4") << e;
        }
    EXPECT_EQ(crushes, 1);
    for (size_t i = 2; i < a.ground.size(); ++i) EXPECT_EQ(a.ground[i], kGMineCleared) << "x " << 12 + i;
}

TEST(ScriptedBattleTest, TheNullSinkEndsInTheSameState) {
    const Outcome recorded = RunScriptedBattle(false);
    const Outcome silent = RunScriptedBattle(true);
    EXPECT_LT(silent.events.size(), recorded.events.size());  // the events went nowhere
    EXPECT_EQ(recorded.positions, silent.positions);
    EXPECT_EQ(recorded.groundStates, silent.groundStates);
    EXPECT_EQ(recorded.changeLog, silent.changeLog);
    EXPECT_EQ(recorded.unitsHash, silent.unitsHash);
    EXPECT_EQ(recorded.mapHash, silent.mapHash);
}

// The driver itself: the overshoot carried into the next action (elapsed =
// overshoot - 1) and a direct-fire FIRE performed when it starts.
TEST(ActionScriptTest, CarriesTheOvershootAndFiresDirectFireAtTheStart) {
    BattleFixture f(12, 12, kSeed);
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.Place(0, 0, TileAt(6, 8), ElementAt(6, 8));
    f.units.battle.setupPhase = false;
    BattleSoldier& s = f.Member(0, 0, 1);
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    WeaponInstance& rifle = WeaponInstanceAt(s.weapons[0]);
    rifle.roundsLeft = 4;
    rifle.loadedKind = 0;
    s.facing = 0;
    ActionScript script;
    script.Add(0, s.id, kBodySlot, {Act(SOL_ACT_TURN, 10, 5), Act(SOL_ACT_CROUCH, 6)});
    script.Add(0, s.id, kWeaponActionSlot, {Act(SOL_ACT_FIRE, 30, 5)});
    // The slots start as REST with duration 0: the first tick of 4 ends it
    // with an overshoot of 4, so TURN starts with elapsed 3.
    script.Tick(4);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_TURN);
    EXPECT_EQ(s.slots[kBodySlot].elapsed, 3);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_FIRE);
    EXPECT_EQ(rifle.roundsLeft, 4);  // a burst of 1: the chambered round and the rest kept
    EXPECT_EQ(s.facing, 5);          // the shot turned the soldier at once
    // 3 + 4 = 7, then 11: TURN (10) ends with an overshoot of 1 and CROUCH starts at 0.
    script.Tick(4);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_TURN);
    script.Tick(4);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_CROUCH);
    EXPECT_EQ(s.slots[kBodySlot].elapsed, 0);
    EXPECT_EQ(s.facing, 5);
}

}  // namespace
