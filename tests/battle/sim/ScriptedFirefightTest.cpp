// A scripted firefight on the firefight map (houses, a wall line, woods and a
// fuel dump): two rifle squads, an MG team and a tank a side fire at each
// other for 600 clock units while a squad a side and one tank move, with the
// status pass every 10 clock units, the delayed explosions and the timed
// queues run each tick as the battle tick runs them. The scripted action
// driver stands in for the soldier AI and the test aims for it. Soldiers are
// hit, pinned and shaken. The same seed gives the same
// recorded events and the same battle state hash, and the null events sink
// ends in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../ActionScript.h"
#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/StatusPass.h"
#include "battle/sim/TimedQueues.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"

using namespace battletest;

namespace {

constexpr int kSeed = 1944;
constexpr int kClockUnits = 600;

// Roster teams of each side.
enum : int { kSquadA = 0, kSquadB = 1, kMG = 2, kTank = 3 };

struct Outcome {
    std::vector<std::string> events;
    uint64_t hash = 0;
    int casualties = 0;          // soldiers wounded or killed at the end
    int killed = 0;
    int everSuppressed = 0;      // soldiers seen with suppression 2 or more after a status pass
    int everPinned = 0;          // ... with suppression 3 or more
    int everShaken = 0;          // ... with a morale state below 4
    int statusPasses = 0;
    int fuelDrumsLeft = 0;
    std::vector<int> health;     // every soldier's, side 0 first
    std::vector<int> vehicleDamage;
};

// Where the test's AI sends a soldier's fire.
struct Aim {
    enum Kind { kTeam, kVehicle, kPoint } kind = kTeam;
    int side = 1, team = 0;      // the target team (kTeam, kVehicle)
    int tile = -1, element = 5;  // the point (kPoint)
};

void FillLine(BattleSoldier& s, int tile, int element, int posture, bool vehicle) {
    WeaponState& ws = s.weaponState;
    ws.targetTile = static_cast<int16_t>(tile);
    ws.targetElement = static_cast<uint8_t>(element);
    ws.targetDistance = static_cast<int16_t>(GetElementDistance(s.tile, s.element, tile, element, true));
    int state = -1;
    const int direction = GetDirectionBetween(s.tile, s.element, tile, element, &state);
    ws.targetDirection = static_cast<uint8_t>(direction < 0 || direction > 7 ? 8 : direction);
    int obstruction = 0, blockTile = -1, blockElement = -1, endTile = -1, endElement = -1;
    TraceLineOfSight(s.tile, s.element, s.posture, 0, 0, tile, element, posture, 0, vehicle ? 1 : 0, &obstruction,
                     &blockTile, &blockElement, &endTile, &endElement, nullptr);
    ws.lineObstruction = static_cast<int16_t>(obstruction);
}

// Points the soldier's weapon state at its aim, as the soldier AI would: the
// first able member of the target team, the team's vehicle, or the point.
// Nothing left to shoot at clears the target (the FIRE then does nothing).
void AimSoldier(BattleSoldier& s, const Aim& aim) {
    WeaponState& ws = s.weaponState;
    ws.targetSoldier = -1;
    ws.targetVehicle = -1;
    ws.targetTeam = -1;
    ws.targetTile = -1;
    if (aim.kind == Aim::kPoint) {
        FillLine(s, aim.tile, aim.element, 2, false);
        return;
    }
    const BattleTeam& target = TeamAt(aim.side, aim.team);
    if (aim.kind == Aim::kVehicle) {
        const BattleVehicle* v = TeamVehicle(target);
        if (v == nullptr || target.status != kTeamInPlay) return;
        ws.targetVehicle = v->index;
        ws.targetTeam = v->ownerTeam;
        ws.targetSide = static_cast<int8_t>(aim.side);
        FillLine(s, v->tile, v->element, 2, true);
        return;
    }
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* t = MemberAt(target, k);
        if (t == nullptr || !IsSoldierAble(*t)) continue;
        ws.targetSoldier = t->id;
        ws.targetTeam = target.id;
        ws.targetSide = static_cast<int8_t>(aim.side);
        FillLine(s, t->tile, t->element, t->posture, false);
        return;
    }
}

// The crewman holding the tank's main gun, with the gun selected and the kind loaded.
BattleSoldier* MainGunner(BattleFixture& f, int side, int kind) {
    const BattleTeam& team = f.Team(side, kTank);
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr) continue;
        for (int slot = 0; slot < kWeaponSlots; ++slot) {
            const WeaponInstance* w = FindWeaponInstance(s->weapons[slot]);
            if (w == nullptr || w->weaponType != kWTankGun) continue;
            s->weaponState.selectedSlot = static_cast<uint8_t>(slot);
            s->weaponState.selectedKind = static_cast<uint8_t>(kind);
            s->weaponState.fireMode = 0;
            // The round in the breech is of the kind chosen (the other back in the rack).
            BattleVehicle* v = FindVehicle(w->vehicleSide, w->vehicle);
            WeaponInstance* gun = FindWeaponInstance(s->weapons[slot]);
            if (v != nullptr && gun->loadedKind != kind && gun->loadedKind < kAmmoKinds &&
                v->mount[w->mount].rounds[w->gun][kind] > 0) {
                ++v->mount[w->mount].rounds[w->gun][gun->loadedKind];
                --v->mount[w->mount].rounds[w->gun][kind];
                gun->loadedKind = gun->loadKind = static_cast<uint8_t>(kind);
            }
            return s;
        }
    }
    return nullptr;
}

// A weapon lane that keeps firing for the whole run: a first aim staggered
// by `offset`, then `cycle` over and over.
void AddFireLane(ActionScript& script, const BattleSoldier& s, int offset, const std::vector<ScriptedAction>& cycle) {
    script.Add(s.side, s.id, kWeaponActionSlot, Act(SOL_ACT_AIM, 10 + offset));
    int total = 10 + offset;
    while (total < kClockUnits + 100)
        for (const ScriptedAction& a : cycle) {
            script.Add(s.side, s.id, kWeaponActionSlot, a);
            total += a.duration;
        }
}

Outcome RunFirefight(bool nullSink) {
    BattleFixture f(12, 12, kSeed);
    BuildFirefightMap(f.map);
    InstallFixtureBlastValues();
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 0;
    gs->campaign.changeCount[0] = -1;
    gs->campaign.changeLog[0].clear();

    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(f.AddTeam(side, kTRifleSquad), kSquadA);
        EXPECT_EQ(f.AddTeam(side, kTRifleSquad), kSquadB);
        EXPECT_EQ(f.AddTeam(side, kTMGTeam), kMG);
        EXPECT_EQ(f.AddTeam(side, kTTank), kTank);
    }
    f.Build();
    // West: a squad south of the northern house, one by the southern house,
    // the MG team at the northern house, the tank in the middle. East: the
    // squads by their houses, the MG team beside the fuel dump, the tank
    // behind the woods.
    const std::pair<int, int> at[2][4] = {
        {{9, 12}, {9, 33}, {11, 7}, {5, 24}},
        {{39, 14}, {39, 34}, {36, 23}, {43, 25}},
    };
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < 4; ++t) {
            const auto [x, y] = at[side][t];
            EXPECT_EQ(f.Place(side, t, TileAt(x, y), ElementAt(x, y)), 1) << side << " " << t;
        }
    for (int side = 0; side < 2; ++side) {
        BattleVehicle& tank = f.VehicleOf(side, kTank);
        tank.mount[0].facing = tank.mount[0].desiredFacing = side == 0 ? 32 : 96;
        tank.mount[1].facing = tank.mount[1].desiredFacing = side == 0 ? 32 : 96;
        tank.movementState = 2;
    }

    BattleEvents nullEvents;
    if (nullSink) {
        UnitHookSet set;
        set.events = &nullEvents;
        InstallUnitHooks(set);
    }
    f.hooks.log.clear();

    // The battle starts: the status pass's battle-start branch, then the battle phase.
    f.units.battle.setupPhase = true;
    EXPECT_EQ(StatusPass(gs), kBattleRunning);
    f.units.battle.setupPhase = false;
    f.units.battle.battlePhase = true;

    ActionScript script;
    std::vector<std::pair<BattleSoldier*, Aim>> shooters;
    const std::vector<ScriptedAction> rifle = {Act(SOL_ACT_FIRE, 30, 2), Act(SOL_ACT_FIRE, 30, 2), Act(SOL_ACT_RELOAD, 40),
                                               Act(SOL_ACT_AIM, 15)};
    const std::vector<ScriptedAction> mg = {Act(SOL_ACT_FIRE, 30, 2), Act(SOL_ACT_FIRE, 30, 2), Act(SOL_ACT_FIRE, 30, 2),
                                            Act(SOL_ACT_RELOAD, 50), Act(SOL_ACT_AIM, 20)};
    const std::vector<ScriptedAction> gun = {Act(SOL_ACT_FIRE, 30, 2), Act(SOL_ACT_LOAD, 40), Act(SOL_ACT_AIM, 20)};
    for (int side = 0; side < 2; ++side) {
        const int enemy = 1 - side;
        // Squad A fires at the enemy's squad A, squad B at the enemy's MG team.
        for (int team : {kSquadA, kSquadB}) {
            const BattleTeam& t = f.Team(side, team);
            for (int m = 0; m < t.memberCount; ++m) {
                BattleSoldier& s = f.Member(side, team, m);
                Aim aim;
                aim.side = enemy;
                aim.team = team == kSquadA ? kSquadA : kMG;
                shooters.emplace_back(&s, aim);
                AddFireLane(script, s, 3 * m + 7 * side, rifle);
            }
        }
        // The MG gunner sweeps the enemy's squad B.
        BattleSoldier& gunner = f.Member(side, kMG, 0);
        Aim mgAim;
        mgAim.side = enemy;
        mgAim.team = kSquadB;
        shooters.emplace_back(&gunner, mgAim);
        AddFireLane(script, gunner, 5 + side, mg);
    }
    // The west tank shells the fuel dump with high explosive; the east tank
    // fires armour-piercing rounds at the west tank.
    BattleSoldier* westGunner = MainGunner(f, 0, 1);
    BattleSoldier* eastGunner = MainGunner(f, 1, 0);
    EXPECT_NE(westGunner, nullptr);
    EXPECT_NE(eastGunner, nullptr);
    if (westGunner != nullptr) {
        Aim dump;
        dump.kind = Aim::kPoint;
        dump.tile = TileAt(34, 20);
        dump.element = ElementAt(34, 20);
        shooters.emplace_back(westGunner, dump);
        AddFireLane(script, *westGunner, 0, gun);
    }
    if (eastGunner != nullptr) {
        Aim tank;
        tank.kind = Aim::kVehicle;
        tank.side = 0;
        tank.team = kTank;
        shooters.emplace_back(eastGunner, tank);
        AddFireLane(script, *eastGunner, 200, gun);
    }
    // Moves: the west's squad B runs up to the wall's southern gap, the
    // east's squad B into the woods, the west tank drives east.
    for (int side = 0; side < 2; ++side) {
        const BattleTeam& t = f.Team(side, kSquadB);
        for (int m = 0; m < t.memberCount; ++m) {
            const BattleSoldier& s = f.Member(side, kSquadB, m);
            const int x = side == 0 ? 22 : 28 + m % 3, y = side == 0 ? 30 + m : 24 + m;
            script.Add(side, s.id, kBodySlot,
                       {Act(SOL_ACT_STAND, 5 + m), Walk(m % 2 == 0 ? SOL_ACT_MOVE_FAST : SOL_ACT_MOVE_AVG, TileAt(x, y),
                                                        ElementAt(x, y)),
                        Act(SOL_ACT_PRONE, 12)});
        }
    }
    const int driver = f.VehicleOf(0, kTank).seats[kSeatDriver];
    EXPECT_NE(driver, -1);
    script.Add(0, driver, kWeaponActionSlot, {Act(SOL_ACT_REST, 60), Drive(TileAt(15, 24), ElementAt(15, 24))});

    Outcome out;
    std::set<std::pair<int, int>> suppressed, pinned, shaken;
    script.afterClock = [&](int32_t clock) {
        if (clock % 10 == 0) {
            StatusPass(gs);
            ++out.statusPasses;
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < SoldierCount(side); ++i) {
                    const BattleSoldier& s = SoldierAt(side, i);
                    if (s.suppression >= 2) suppressed.insert({side, i});
                    if (s.suppression >= 3) pinned.insert({side, i});
                    if (s.moraleState < 4) shaken.insert({side, i});
                }
        }
        FireDueExplosions(clock);
        DrainDelayedHits(clock);
        DrainDelayedSounds(clock);
        for (auto& [s, aim] : shooters)
            if (IsSoldierAble(*s)) AimSoldier(*s, aim);
    };
    for (int c = 0; c < kClockUnits; ++c) script.Tick(1);

    out.events = f.hooks.log;
    out.hash = HashBattleState(gs);
    out.everSuppressed = static_cast<int>(suppressed.size());
    out.everPinned = static_cast<int>(pinned.size());
    out.everShaken = static_cast<int>(shaken.size());
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SoldierCount(side); ++i) {
            const BattleSoldier& s = SoldierAt(side, i);
            out.health.push_back(s.health);
            if (s.health >= 2) ++out.casualties;
            if (s.health >= 4) ++out.killed;
        }
        for (int i = 0; i < VehicleCount(side); ++i) out.vehicleDamage.push_back(static_cast<int>(VehicleAt(side, i).damage));
    }
    for (int y = 20; y <= 21; ++y)
        for (int x = 34; x <= 35; ++x)
            if (f.map.map.tiles[static_cast<size_t>(TileAt(x, y))].elementId[ElementAt(x, y)] == kGFuelDrum) ++out.fuelDrumsLeft;
    return out;
}

TEST(ScriptedFirefightTest, TheSameSeedGivesTheSameFirefight) {
    const Outcome a = RunFirefight(false);
    const Outcome b = RunFirefight(false);
    EXPECT_EQ(a.statusPasses, kClockUnits / 10);
    ASSERT_FALSE(a.events.empty());
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.health, b.health);

    // What this seed's firefight did (a change in the rules' draws or their
    // order shows here first).
    EXPECT_EQ(a.casualties, 1);
    EXPECT_EQ(a.killed, 0);
    EXPECT_EQ(a.everSuppressed, 10);
    EXPECT_EQ(a.everPinned, 6);
    EXPECT_EQ(a.everShaken, 1);
    EXPECT_EQ(a.fuelDrumsLeft, 4);
    EXPECT_EQ(a.vehicleDamage, (std::vector<int>{44, 0}));  // the west tank hit, its crew out
}

TEST(ScriptedFirefightTest, TheNullSinkEndsInTheSameState) {
    const Outcome recorded = RunFirefight(false);
    const Outcome silent = RunFirefight(true);
    EXPECT_LT(silent.events.size(), recorded.events.size());  // the events went nowhere
    EXPECT_EQ(recorded.hash, silent.hash);
    EXPECT_EQ(recorded.health, silent.health);
}

}  // namespace
