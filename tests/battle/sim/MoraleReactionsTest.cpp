// Team morale reactions, the crew's bail-out, the vehicle's threat and fire,
// and the presence table of the macro cells with their victory locations.
#include <gtest/gtest.h>

#include <string>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapPosition.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/MoraleReactions.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

using namespace battletest;

namespace {

int Tile(int x, int y) { return y * 12 + x; }

// Every team faces the enemy's first team (the surrender check asks for it).
struct FacingSim : UnitSimServices {
    int FacedEnemy(int, int) override { return 0; }
};

// A rifle squad a side (team 0) and a tank a side (team 1), set by hand on
// the map; the battle past deployment.
struct Forces {
    BattleFixture f;
    FacingSim sim;
    Forces() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTTank);
        f.Build();
        PrepareBattleState();
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        GameStateHolder::Current()->battleStatus = 1;
        Put(f.Team(0, 0), Tile(4, 4));
        Put(f.Team(1, 0), Tile(10, 10));
        Put(f.Team(0, 1), Tile(1, 10));
        Put(f.Team(1, 1), Tile(10, 1));
        UnitHookSet hooks;
        hooks.sim = &sim;
        InstallUnitHooks(hooks);
        ResetContactGrid();
    }
    static void Put(BattleTeam& t, int tile) {
        t.tile = static_cast<int16_t>(tile);
        t.element = 5;
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* s = MemberAt(t, k)) {
                s->tile = t.tile;
                s->element = static_cast<uint8_t>(k);
            }
        if (BattleVehicle* v = TeamVehicle(t)) {
            v->tile = t.tile;
            v->element = 5;
        }
    }
    // The team's contact target: the enemy's team 0 at a distance.
    void Contact(int side, int team, int distance) {
        SideContacts& s = CurrentBattleState().contact.sides[side];
        s.rows[static_cast<size_t>(team)].nearest = 0;
        s.entries[static_cast<size_t>(team * s.columns)].distance = static_cast<int16_t>(distance);
    }
    int Radio(const std::string& line) { return f.hooks.Count("radio " + line); }
};

}  // namespace

// --- presence ------------------------------------------------------------------------------

TEST(MoraleReactionsTest, PresenceTable) {
    constexpr int kNone = -1;  // no victory location in the cell
    struct Case {
        const char* what;
        int holder;          // the location's holder (255 nobody), or kNone
        bool enemyPresent;   // an enemy team in the cell with its presence byte set
        int wantOwn, wantEnemy, wantHolder, wantTally;
        const char* radio;   // "" none
        // The cell's side flags (side 0, side 1) after the update, having
        // started as the holder's, and the location's owner byte that the
        // flag on the map and the debriefing show (kNone: no location).
        int wantFlag0, wantFlag1, wantOwner;
    } cases[] = {
        {"no location, no enemy", kNone, false, 1, 0, kNone, 0, "", 0, 0, kNone},
        {"no location, an enemy", kNone, true, 1, 1, kNone, 0, "", 0, 0, kNone},
        {"the enemy's, an enemy: contested, still ours", 1, true, 0, 1, 0, 0, "0/0 channel 1 cue 37 #28768", 1, 1,
         2},
        {"the enemy's, no enemy: taken (the bytes wait for the next update)", 1, false, 0, 1, 0, 1,
         "0/0 channel 1 cue 38 #28767", 1, 0, 0},
        {"nobody's, an enemy: only our byte", 255, true, 1, 1, 255, 0, "", 0, 0, 255},
        {"nobody's, no enemy: taken", 255, false, 0, 1, 0, 1, "0/0 channel 1 cue 38 #28767", 1, 0, 0},
        {"ours, no enemy", 0, false, 1, 0, 0, 0, "", 1, 0, 0},
        {"ours, an enemy", 0, true, 1, 1, 0, 0, "", 1, 0, 0},
    };
    for (const Case& c : cases) {
        Forces x;
        BattleTeam& team = x.f.Team(0, 0);  // cell (1, 1)
        ControlCell* cell = ControlCellOfTile(team.tile);
        ASSERT_NE(cell, nullptr);
        GameState* gs = GameStateHolder::Current();
        const int32_t valueBefore = MapZoneValueTable[0][0];
        if (c.holder != kNone) {
            // The battle's map 0 with one location, zone 0 in cell (1, 1),
            // its owner byte and the cell's flags as the battle began.
            gs->battle.mapIndex = 0;
            gs->battle.zones[0].column = 1;
            gs->battle.zones[0].row = 1;
            gs->battle.zones[0].value = 100;
            MapZoneValueTable[0][0] = 100;
            gs->campaign.zoneOwner[0].emplace();
            gs->campaign.zoneOwner[0]->fill(255);
            (*gs->campaign.zoneOwner[0])[0] = static_cast<uint8_t>(c.holder);
            cell->sideFlag[0] = c.holder == 0 ? 1 : 0;
            cell->sideFlag[1] = c.holder == 1 ? 1 : 0;
            ASSERT_NE(AddVictoryLocation(static_cast<uint8_t>(c.holder), 1, 1, 100), nullptr);
        }
        cell->presence[1] = 1;  // the enemy's byte says one is here; a team is only when placed
        if (c.enemyPresent) Forces::Put(x.f.Team(1, 0), Tile(5, 5));
        UpdateCellPresence(team);
        MapZoneValueTable[0][0] = valueBefore;
        EXPECT_EQ(cell->presence[0], c.wantOwn) << c.what;
        EXPECT_EQ(cell->presence[1], c.wantEnemy) << c.what;
        EXPECT_EQ(cell->sideFlag[0], c.wantFlag0) << c.what;
        EXPECT_EQ(cell->sideFlag[1], c.wantFlag1) << c.what;
        if (c.holder != kNone) {
            MapPosition p;
            p.SetCell(1, 1);
            EXPECT_EQ(FindVictoryLocationNode(p)->holder, c.wantHolder) << c.what;
            EXPECT_EQ((*gs->campaign.zoneOwner[0])[0], c.wantOwner) << c.what;
        }
        EXPECT_EQ(x.f.Member(0, 0, 0).locationsTaken, c.wantTally) << c.what;
        EXPECT_EQ(x.f.hooks.Count("radio 0/0"), c.radio[0] == '\0' ? 0 : 1) << c.what;
        // The message is replaced by 28798 (cue 41) when the enemy has now
        // lost (by the points the recount stored).
        const bool enemyLost = SideHasLost(GameStateHolder::Current(), 1, false);
        if (c.radio[0] != '\0')
            EXPECT_EQ(x.Radio(enemyLost ? "0/0 channel 1 cue 41 #28798" : c.radio), 1) << c.what;
    }
}

TEST(MoraleReactionsTest, NoPresenceAtBattleStartOrForATeamNotReady) {
    Forces x;
    BattleTeam& team = x.f.Team(0, 0);
    ControlCell* cell = ControlCellOfTile(team.tile);
    x.f.units.battle.setupPhase = true;
    UpdateCellPresence(team);
    EXPECT_EQ(cell->presence[0], 0);
    x.f.units.battle.setupPhase = false;
    team.status = kTeamSurrendered;
    UpdateCellPresence(team);
    EXPECT_EQ(cell->presence[0], 0);
    team.status = kTeamInPlay;
    UpdateCellPresence(team);
    EXPECT_EQ(cell->presence[0], 1);
}

// --- morale reactions -------------------------------------------------------------------

namespace {
// A squad in trouble: high stress, a threatened flank, the enemy 10 away, and
// its members' morale as given (below 102 the surrender check may pass; with
// no experience and the side's morale baseline at 1 the team's morale falls
// so low, without a command value, that its check often comes out 6).
void Frighten(Forces& x, int ordered, int morale) {
    BattleTeam& team = x.f.Team(0, 0);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(team, k)) {
            s->morale = s->baseMorale = static_cast<int16_t>(morale);
            if (morale < 102) s->data.experience = 0;
        }
    if (morale < 102) {
        x.f.units.sides[0].moraleBaseline = 1;
        team.commandInForce = 0;
    }
    team.stress = 511;
    team.spotted = 2;
    team.threatenedDirections = 0x10;
    team.orderedCommand.kind = ordered;
    x.Contact(0, 0, 10);
}
}  // namespace

TEST(MoraleReactionsTest, CommandsTwoAndThreeNeverTakeCoverFallBackOrRoutButMaySurrender) {
    for (const int morale : {40, 200}) {
        for (const int ordered : {2, 3, 0}) {
            int reactions = 0, surrenders = 0;
            for (int seed = 1; seed <= 15; ++seed) {
                Forces x;
                Frighten(x, ordered, morale);
                BattleTeam& team = x.f.Team(0, 0);
                const uint32_t serial = team.aiOrder.serial;
                SetRandomSeed(seed);
                TeamMoraleReaction(team);
                const bool reacted = team.aiOrder.serial != serial || x.f.hooks.Count("order.route") > 0;
                if (team.status == kTeamSurrendered) ++surrenders;
                else if (reacted) ++reactions;
                if (ordered != 0) EXPECT_FALSE(reacted) << "command " << ordered << " seed " << seed;
            }
            if (morale == 40 && ordered != 0) EXPECT_GT(surrenders, 0) << "command " << ordered;
            if (morale == 200 && ordered == 0) EXPECT_GT(reactions, 0);
            if (morale == 200) EXPECT_EQ(surrenders, 0);
        }
    }
}

TEST(MoraleReactionsTest, ObeyClearsTheReactionWithoutADraw) {
    Forces x;
    BattleTeam& team = x.f.Team(0, 0);
    SetTeamSuppressionLevel(&team, kReactionFallBack);
    team.reacting = 1;
    CurrentBattleState().obey[0] = 1;
    EXPECT_EQ(DrawsOf([&] { TeamMoraleReaction(team); }), 0u);
    EXPECT_EQ(TeamSuppressionLevel(team), 0);
    EXPECT_EQ(team.reacting, 0);
}

TEST(MoraleReactionsTest, ACalmTeamAtItsDestinationLosesOneReactionLevel) {
    for (const bool threatened : {false, true}) {
        Forces x;
        BattleTeam& team = x.f.Team(0, 0);
        team.stress = 0;
        team.spotted = 1;
        team.threatenedDirections = threatened ? 0x01 : 0;
        team.destTile = team.tile;
        team.destElement = team.element;
        SetTeamSuppressionLevel(&team, kReactionTakeCover);
        const int command = team.commandInForce;
        team.commandInForce = 9;  // the first calming draw (mod 9) always passes
        TeamMoraleReaction(team);
        team.commandInForce = static_cast<int16_t>(command);
        EXPECT_EQ(TeamSuppressionLevel(team), threatened ? kReactionTakeCover : kReactionTakeCover - 1) << threatened;
    }
}

// --- crews and vehicles ----------------------------------------------------------------

TEST(MoraleReactionsTest, BailOutDrawFreeFirstThenTheCrewsNerve) {
    // Immobilised without an intact gun: abandoned without a draw.
    {
        Forces x;
        BattleVehicle& v = x.f.VehicleOf(0, 1);
        v.damage = kDamageImmobilised;
        for (auto& m : v.mount)
            for (int16_t w : m.weapons)
                if (WeaponInstance* i = FindWeaponInstance(w)) i->state |= kWeaponDestroyed;
        EXPECT_EQ(DrawsOf([&] { CrewBailOutCheck(x.f.Team(0, 1)); }), 0u);
        EXPECT_NE(v.damage & kDamageAbandoned, 0);
    }
    // Nothing destroyed or immobilised, or abandoned already: nothing, no draw.
    for (const uint8_t damage : {uint8_t{0}, uint8_t{kDamageGunDestroyed | kDamageAbandoned}}) {
        Forces x;
        x.f.VehicleOf(0, 1).damage = damage;
        EXPECT_EQ(DrawsOf([&] { CrewBailOutCheck(x.f.Team(0, 1)); }), 0u);
        EXPECT_EQ(x.f.VehicleOf(0, 1).damage, damage);
    }
    // Gun destroyed, no firepower: the check (four draws) decides; 6 abandons.
    for (const bool six : {true, false}) {
        Forces x;
        BattleTeam& team = x.f.Team(0, 1);
        BattleVehicle& v = x.f.VehicleOf(0, 1);
        v.damage = kDamageGunDestroyed;
        team.firepower = 0;
        team.teamMorale = 100;
        team.stress = 400;
        SeedWhere([&] { return (COM_CheckTrait(100, 400) == 6) == six; });
        EXPECT_EQ(DrawsOf([&] { CrewBailOutCheck(team); }), 4u);
        EXPECT_EQ((v.damage & kDamageAbandoned) != 0, six);
    }
}

TEST(MoraleReactionsTest, BurningVehicleDraws) {
    // Burning: the explosion's draw, then the burn-out's.
    {
        Forces x;
        BattleVehicle& v = x.f.VehicleOf(0, 1);
        v.damage = kDamageBurning;
        SeedWhere([] { return GameRandom() % 100 != 0 && GameRandom() % 10000 != 0; });
        EXPECT_EQ(DrawsOf([&] { UpdateVehicleThreat(x.f.Team(0, 1)); }), 2u);
        EXPECT_EQ(v.damage, kDamageBurning);
        SeedWhere([] { return GameRandom() % 100 != 0 && GameRandom() % 10000 == 0; });
        UpdateVehicleThreat(x.f.Team(0, 1));
        EXPECT_EQ(v.damage, 128);  // burnt out
    }
    // Knocked out and burning: only the burn-out draw. Not burning: none.
    for (const uint8_t damage : {uint8_t{kDamageKnockedOut | kDamageBurning}, uint8_t{kDamageImmobilised}}) {
        Forces x;
        x.f.VehicleOf(0, 1).damage = damage;
        EXPECT_EQ(DrawsOf([&] { UpdateVehicleThreat(x.f.Team(0, 1)); }), (damage & kDamageBurning) ? 1u : 0u);
    }
    // One in 100 explodes: bit 64, and a round bursts at the team's place (the
    // grenade, the tank gun having no kind-1 blast); no burn-out draw then.
    {
        Forces x;
        GameTypeTables().weapons[kWGrenade].blastValue[1] = 30;
        GameTypeTables().weapons[kWGrenade].blastRadius[1] = 4;
        BattleVehicle& v = x.f.VehicleOf(0, 1);
        v.damage = kDamageBurning;
        SeedWhere([] { return GameRandom() % 100 == 0; });
        UpdateVehicleThreat(x.f.Team(0, 1));
        EXPECT_NE(v.damage & 64, 0);
        EXPECT_NE(v.damage & kDamageBurning, 0);
        bool burst = false;
        for (int i = 0; i < MapDamageCount(); ++i)
            burst = burst || (GetMapDamageSlot(i)->tile == v.tile && GetMapDamageSlot(i)->fire == 30);
        EXPECT_TRUE(burst);
    }
}

TEST(MoraleReactionsTest, ThreatFacingFromTheMaskAndAimTargets) {
    for (const int ordered : {0, 14}) {
        Forces x;
        BattleTeam& team = x.f.Team(0, 1);
        BattleVehicle& v = x.f.VehicleOf(0, 1);
        team.threatenedDirections = 0x04;  // east
        team.orderedCommand.kind = ordered;
        v.facingChanged = 1;
        v.threatValue = 50;
        v.mount[1].aimTarget = 7;
        UpdateVehicleThreat(team);
        EXPECT_EQ(v.threatFacing, 32);
        EXPECT_EQ(v.threatValue, 0);
        EXPECT_EQ(v.facingChanged, 0);
        EXPECT_EQ(v.mount[1].aimTarget, ordered == 14 ? 7 : -1);
        // The same facing again keeps the mark.
        v.facingChanged = 1;
        UpdateVehicleThreat(team);
        EXPECT_EQ(v.facingChanged, 1);
    }
}

TEST(MoraleReactionsTest, AQuietTeamsNegativeThreatTiesWithoutADraw) {
    // A quiet rifle squad: stress 0, alert 0, experience 256, no contact
    // target (g 500), no threatened direction, command value 2. Its threat is
    // 0 + (500 - 500) / 8 - 256 / 4 (nothing to lower) - 100 - 50 = -150; the
    // check answers a tie (3) for a negative value without rolling, and a tie
    // takes the command value as the command mark.
    Forces x;
    BattleTeam& team = x.f.Team(0, 0);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(team, k)) s->data.experience = 256;
    team.stress = 0;
    team.spotted = 0;
    team.threatenedDirections = 0;
    team.commandInForce = 2;
    team.commandMark = 0;
    EXPECT_EQ(DrawsOf([&] { TeamMoraleReaction(team); }), 0u);
    EXPECT_EQ(team.commandMark, 2);
    EXPECT_EQ(TeamSuppressionLevel(team), 0);
    EXPECT_EQ(team.reacting, 0);
}
