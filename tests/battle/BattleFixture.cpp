/*
 * Fills the global type tables with a small hand-made set of weapons, soldiers, vehicles and
 * teams, draws two test maps and stands up a two-sided battle. Rows are pushed in the order of the
 * header's enums, so an enum value is a position in its table. A test constructs the fixture, adds
 * teams to the rosters, calls Build to turn the rosters into battle records, and only then places
 * teams or reaches for their members and vehicles. Much of this state is global: the constructors
 * make their own units current and the destructors put the earlier ones back, while the type
 * tables are simply cleared.
 */
#include "BattleFixture.h"

#include <cstdio>
#include <cstring>

#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/units/BuildForces.h"
#include "battle/units/SightProbe.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/UnitMapHooks.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/CampaignRules.h"
#include "data/Nations.h"
#include "data/PointValues.h"
#include "rules/GameRandom.h"

namespace battletest {

namespace {

// Each ammo kind starts out absent, with -1 as its class and blast value; Kind and
// InstallFixtureBlastValues fill in the ones a weapon has.
WeaponTypeRecord MakeWeapon(const char* name, int cls) {
    WeaponTypeRecord w{};
    std::snprintf(w.name, sizeof w.name, "%s", name);
    w.weaponClass = cls;
    w.burstTime = 10;
    w.reloadTime = 30;
    w.aimTime = 10;
    w.roundsPerLoad = 1;
    w.roundsPerBurst = 1;
    w.reliability = 512;
    for (int k = 0; k < kAmmoKinds; ++k) {
        w.ammoClass[k] = -1;
        w.blastValue[k] = -1;
    }
    return w;
}

// Fills one ammo kind's column: the band is the first index and the kind the second, so limits
// {40, 80, 160, 320} for kind 0 go to bandLimit[0][0] through bandLimit[3][0]. Limits and values
// pair up by position, so the two lists must be equally long and fit the arrays.
void Kind(WeaponTypeRecord* w, int k, int ammoClass, int accuracy, std::initializer_list<int> bands,
          std::initializer_list<int> values) {
    w->ammoClass[k] = ammoClass;
    w->baseAccuracy[k] = static_cast<int16_t>(accuracy);
    int b = 0;
    for (int u : bands) w->bandLimit[b++][k] = static_cast<int16_t>(u);
    b = 0;
    for (int v : values) w->bandValue[b++][k] = static_cast<int16_t>(v);
}

// A position in the list is a weapon slot, and ammo uses the same slot number. An empty slot needs
// an explicit -1, since a slot left out stays 0, which is the melee row.
SoldierTypeRecord MakeSoldierType(int id, const char* name, std::initializer_list<int> weapons) {
    SoldierTypeRecord s{};
    s.id = static_cast<int16_t>(id);
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.baseValueA = s.baseValueB = 100;
    s.factorA = s.factorB = 64;
    s.baseLoad = 100;
    int i = 0;
    for (int w : weapons) s.weapon[i++] = static_cast<int16_t>(w);
    return s;
}

VehicleTypeRecord MakeVehicleType(const char* name, int cls, int nation, int mounts, int size) {
    VehicleTypeRecord v{};
    std::snprintf(v.name, sizeof v.name, "%s", name);
    v.vehicleClass = cls;
    v.nation = static_cast<uint8_t>(nation);
    v.mountCount = static_cast<uint8_t>(mounts);
    v.size = size;
    v.speed = 30;
    v.mobilityColumn = 3;
    v.bestMount = -1;
    v.bestGun = -1;
    // Gun places in all mounts, also those beyond mountCount, are set to -1, because a zeroed
    // place would name the melee weapon.
    for (VehicleMount& m : v.mount) {
        for (int16_t& g : m.gun) g = -1;
        m.traverseMode = 2;
    }
    return v;
}

void Armour(VehicleMount* m, int front, int side, int rear, int top) {
    // Five facings from front to rear, with the second and fourth halfway between their
    // neighbours: 80, 40, 20 gives 80, 60, 40, 30, 20, and the AT gun's 10, 0, 0 gives 10, 5, 0,
    // 0, 0.
    const int values[5] = {front, (front + side) / 2, side, (side + rear) / 2, rear};
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 3; ++k) m->armour[s][k] = static_cast<int16_t>(values[s]);
    for (int k = 0; k < 3; ++k) m->topArmour[k] = static_cast<int16_t>(top);
    // Depends on the facing alone, not on the armour: 200 at the front, rising by 20 to 280 at the
    // rear.
    for (int s = 0; s < 5; ++s) m->crewProtection[s] = static_cast<int16_t>(200 + 20 * s);
}

// Members are pairs of soldier type and role in slot order. The list must not exceed
// kTeamMemberSlots; its length becomes memberCount, and the slots after it keep -1 in both arrays.
TeamTypeRecord MakeTeamType(const char* name, int cls, int commandClass, int nation,
                        std::initializer_list<std::pair<int, int>> members, int vehicle) {
    TeamTypeRecord t{};
    std::snprintf(t.shortName, sizeof t.shortName, "%s", name);
    std::snprintf(t.secondName, sizeof t.secondName, "%s", name);
    std::snprintf(t.longName, sizeof t.longName, "%s", name);
    t.nation = static_cast<uint8_t>(nation);
    t.teamClass = cls;
    t.commandClass = static_cast<uint8_t>(commandClass);
    t.moraleLevel = 3;
    t.experienceLevel = 3;
    for (int k = 0; k < kTeamMemberSlots; ++k) {
        t.memberSoldierType[k] = -1;
        t.memberRole[k] = -1;
    }
    int k = 0;
    for (const auto& m : members) {
        t.memberSoldierType[k] = static_cast<int16_t>(m.first);
        t.memberRole[k] = static_cast<int16_t>(m.second);
        ++k;
    }
    t.memberCount = static_cast<int16_t>(k);
    for (int16_t& v : t.variant) v = -1;
    t.variant[0] = static_cast<int16_t>(vehicle);
    t.variantWeight[0] = vehicle == -1 ? 0 : 128;
    return t;
}

}  // namespace

void InstallFixtureTables() {
    TypeTables& tables = GameTypeTables();
    // Starting from empty tables keeps the enums valid: rows left from an earlier fixture would
    // shift every number.
    tables = TypeTables{};
    auto& w = tables.weapons;
    w.push_back(MakeWeapon("Melee", WEAP_TYPE_QV));
    Kind(&w.back(), 0, 0, 200, {2, 2, 2, 2}, {60, 60, 60, 60});
    w.push_back(MakeWeapon("Grenade", WEAP_TYPE_GRENADE));
    Kind(&w.back(), 1, 1, 160, {8, 16, 24, 32}, {90, 80, 70, 60});
    // This row and the two support weapons after it get no ammo kind here.
    // InstallFixtureBlastValues later gives the secondary explosion its kind 1.
    w.push_back(MakeWeapon("Secondary Explosion", WEAP_TYPE_GRENADE));
    w.push_back(MakeWeapon("Mortar Support", WEAP_TYPE_MORTAR));
    w.push_back(MakeWeapon("Artillery Support", WEAP_TYPE_GUN));
    w.push_back(MakeWeapon("Rifle", WEAP_TYPE_RIFLE));
    w.back().modeBits = 0x01;
    w.back().roundsPerLoad = 5;
    w.back().weaponWeight = 10;
    w.back().weightPerRound = 1;
    Kind(&w.back(), 0, 0, 240, {40, 80, 160, 320}, {60, 50, 40, 30});
    w.push_back(MakeWeapon("Machine Gun", WEAP_TYPE_MG));
    w.back().modeBits = 0x01;
    w.back().roundsPerLoad = 50;
    w.back().roundsPerBurst = 5;
    w.back().weaponWeight = 30;
    w.back().weightPerRound = 1;
    Kind(&w.back(), 0, 0, 200, {60, 120, 240, 480}, {80, 70, 60, 50});
    // Has kinds 0, 1 and 3, the same three the tank below carries rounds for. Kind 3 reaches as
    // far as the others but has a value of 0 in each band.
    w.push_back(MakeWeapon("Tank Gun", WEAP_TYPE_GUN));
    Kind(&w.back(), 0, 0, 220, {80, 160, 320, 640}, {120, 100, 80, 60});
    Kind(&w.back(), 1, 0, 200, {80, 160, 320, 640}, {90, 80, 70, 60});
    Kind(&w.back(), 3, 0, 200, {80, 160, 320, 640}, {0, 0, 0, 0});
    w.push_back(MakeWeapon("Pistol", WEAP_TYPE_PISTOL));
    w.back().modeBits = 0x01;
    w.back().roundsPerLoad = 8;
    Kind(&w.back(), 0, 0, 200, {8, 16, 24, 32}, {30, 20, 10, 5});
    w.push_back(MakeWeapon("Mortar", WEAP_TYPE_MORTAR));
    Kind(&w.back(), 1, 1, 180, {40, 120, 240, 400}, {100, 90, 80, 70});
    Kind(&w.back(), 3, 1, 180, {40, 120, 240, 400}, {0, 0, 0, 0});
    // Shares its bands and values with the machine gun; the class differs, and the mode bits and
    // weights stay 0.
    w.push_back(MakeWeapon("Hull MG", WEAP_TYPE_CREW_SERVED));
    w.back().roundsPerLoad = 50;
    w.back().roundsPerBurst = 5;
    Kind(&w.back(), 0, 0, 200, {60, 120, 240, 480}, {80, 70, 60, 50});

    auto& s = tables.soldiers;
    s.push_back(MakeSoldierType(0, "Rifleman", {kWRifle, -1, -1, kWGrenade, kWMelee}));
    // Indexed by weapon slot, then ammo kind: 6 for the rifle in slot 0, and 2 for the grenade in
    // slot 3, whose only kind is 1.
    s.back().ammo[0][0] = 6;
    s.back().ammo[3][1] = 2;
    s.push_back(MakeSoldierType(1, "Leader", {kWRifle, kWPistol, -1, kWGrenade, kWMelee}));
    s.back().ammo[0][0] = 4;
    s.back().ammo[1][0] = 2;
    s.back().ammo[3][1] = 1;
    // The gunner and the crewman have a grenade in slot 3 but no rounds for it.
    s.push_back(MakeSoldierType(2, "Gunner", {kWMachineGun, kWPistol, -1, kWGrenade, kWMelee}));
    s.back().ammo[0][0] = 4;
    s.back().ammo[1][0] = 1;
    s.push_back(MakeSoldierType(3, "Crewman", {kWPistol, -1, -1, kWGrenade, kWMelee}));
    s.back().ammo[0][0] = 2;

    auto& v = tables.vehicles;
    v.push_back(MakeVehicleType("Tank", 1, 0, 2, 2));
    v.back().mount[0].gun[0] = kWHullMG;
    v.back().mount[0].ammo[0][0] = 10;
    v.back().mount[1].gun[0] = kWTankGun;
    v.back().mount[1].ammo[0][0] = 20;
    v.back().mount[1].ammo[0][1] = 10;
    v.back().mount[1].ammo[0][3] = 4;
    v.back().mount[1].gun[1] = kWMachineGun;
    v.back().mount[1].ammo[1][0] = 10;
    Armour(&v.back().mount[0], 80, 40, 20, 12);
    Armour(&v.back().mount[1], 90, 50, 30, 15);
    // The main gun is on the second mount here and on the first in the assault gun, so a test can
    // tell whether code follows bestMount or assumes a fixed mount.
    v.back().bestMount = 1;
    v.back().bestGun = 0;
    v.push_back(MakeVehicleType("Halftrack", 5, 0, 1, 2));
    v.back().mount[0].gun[0] = kWMachineGun;
    v.back().mount[0].ammo[0][0] = 10;
    v.back().mount[0].gunFlag[0] = 1;
    Armour(&v.back().mount[0], 12, 8, 6, 0);
    v.back().bestMount = 0;
    v.back().bestGun = 0;
    v.back().passengers = 10;
    v.back().mobilityColumn = 2;
    // Keeps the -1 guns, the -1 best mount and zero armour, which makes it the vehicle without
    // weapons.
    v.push_back(MakeVehicleType("Truck", 5, 0, 1, 2));
    v.back().passengers = 12;
    v.back().mobilityColumn = 1;
    v.push_back(MakeVehicleType("AT Gun", 4, 0, 1, 1));
    v.back().mount[0].gun[0] = kWTankGun;
    v.back().mount[0].ammo[0][0] = 12;
    v.back().mount[0].gunFlag[0] = 1;
    Armour(&v.back().mount[0], 10, 0, 0, 0);
    v.back().bestMount = 0;
    v.back().bestGun = 0;
    v.back().speed = 0;
    v.back().towingValue = 10;
    v.back().mobilityColumn = 0;
    // The two aircraft differ in name and nation, one for each side. The other vehicles all have
    // nation 0 and serve the team types of both sides.
    v.push_back(MakeVehicleType("Fighter A", 6, 0, 1, 1));
    v.back().mount[0].gun[0] = kWMachineGun;
    v.push_back(MakeVehicleType("Fighter B", 6, 1, 1, 1));
    v.back().mount[0].gun[0] = kWMachineGun;
    v.push_back(MakeVehicleType("Assault Gun", 1, 0, 2, 2));
    v.back().mount[0].gun[0] = kWTankGun;
    v.back().mount[0].ammo[0][0] = 10;
    v.back().mount[1].gun[0] = kWMachineGun;
    v.back().mount[1].ammo[0][0] = 10;
    v.back().mount[1].traverseMode = 1;
    Armour(&v.back().mount[0], 100, 40, 20, 10);
    Armour(&v.back().mount[1], 20, 20, 20, 10);
    v.back().bestMount = 0;
    v.back().bestGun = 0;
    v.push_back(MakeVehicleType("Armoured Car", 1, 0, 1, 2));
    v.back().mount[0].gun[0] = kWMachineGun;
    v.back().mount[0].ammo[0][0] = 8;
    Armour(&v.back().mount[0], 20, 14, 10, 6);
    v.back().bestMount = 0;
    v.back().bestGun = 0;

    // Both sides get identical rows with the side number as nation, so a team type number means
    // the same on either side.
    for (int side = 0; side < 2; ++side) {
        auto& t = tables.teams[side];
        t.push_back(MakeTeamType("Rifle Squad", 0, 1, side,
                             {{kSLeader, 1}, {kSRifleman, 0}, {kSRifleman, 0}, {kSRifleman, 0}, {kSRifleman, 0}}, -1));
        t.push_back(MakeTeamType("Tank", 22, 8, side, {{kSCrewman, 5}, {kSCrewman, 2}, {kSCrewman, 2}, {kSCrewman, 2}}, kVTank));
        t.push_back(MakeTeamType("Halftrack", 23, 9, side, {{kSCrewman, 5}, {kSCrewman, 2}}, kVHalftrack));
        t.back().valueW = 16;
        t.push_back(MakeTeamType("Truck", 24, 9, side, {{kSCrewman, 5}, {kSCrewman, 2}}, kVTruck));
        t.push_back(MakeTeamType("AT Gun", 15, 15, side, {{kSLeader, 1}, {kSCrewman, 2}, {kSCrewman, 2}}, kVGun));
        t.push_back(MakeTeamType("Armoured Car", 33, 10, side, {{kSCrewman, 5}, {kSCrewman, 2}}, kVArmouredCar));
        t.push_back(MakeTeamType("MG Team", 11, 11, side, {{kSGunner, 2}, {kSRifleman, 2}, {kSRifleman, 2}}, -1));
        t.push_back(MakeTeamType("Assault Gun", 25, 8, side, {{kSCrewman, 5}, {kSCrewman, 2}, {kSCrewman, 2}}, kVAssaultGun));
        t.push_back(MakeTeamType("Engineers", 0, 1, side, {{kSLeader, 1}, {kSRifleman, 0}, {kSRifleman, 0}, {kSRifleman, 0}}, -1));
        t.back().clearingFlag = 1;
    }

    FillSoldierTuningTables();
    FillTeamTuningTables();
    // Derived values, in load order.
    for (int row = 0; row < WeaponTypeCount(); ++row)
        for (int k = 0; k < kAmmoKinds; ++k) tables.weapons[static_cast<size_t>(row)].rating[k] = RateWeaponType(row, k);
    // Weapons are rated first, then come vehicles, soldiers and teams, so each step finds the
    // earlier results already stored. A new derived value belongs after whatever it reads.
    for (int row = 0; row < VehicleTypeCount(); ++row) tables.vehicles[static_cast<size_t>(row)].pointValue = ComputeVehicleValue(row);
    for (int row = 0; row < SoldierTypeCount(); ++row) {
        tables.soldiers[static_cast<size_t>(row)].cost = ComputeSoldierTypeCost(row);
        tables.soldiers[static_cast<size_t>(row)].ammoValue = ComputeSoldierTypeAmmoValue(row);
    }
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < TeamTypeCount(side); ++row) {
            TeamTypeRecord& t = tables.teams[side][static_cast<size_t>(row)];
            t.value = GetTeamTypeValue(side, row);
            t.referenceFirepower = ComputeTeamTypeReferenceFirepower(side, row);
            t.category = GetTeamTypeCategory(side, row);
            t.mainSoldierType = GetTeamTypeMainSoldierType(side, row);
        }

    // Nation and side numbers coincide, matching the team types above, which pass their side as
    // the nation.
    gNations = NationTable{};
    gNations.count = 2;
    gNations.nations[0].side = 0;
    std::snprintf(gNations.nations[0].code, sizeof gNations.nations[0].code, "USA");
    gNations.nations[1].side = 1;
    std::snprintf(gNations.nations[1].code, sizeof gNations.nations[1].code, "GER");
}

// Rewrites rows in place: fields not named here keep their earlier values, while the flags are
// replaced whole. The crushed hedge and the cleared mine are only referred to; their own rows are
// not touched.
void InstallMixedGroundElements(maptest::MapTestSupport& map) {
    auto& e = map.map.elements;
    MapElementType& marsh = e[kGMarsh];
    marsh.valueD = 40;
    for (int& c : marsh.footCost) c = 25;
    for (int& c : marsh.classCost) c = 30;
    MapElementType& hedge = e[kGHedge];
    hedge.flags = kElemFlagCrushable;
    hedge.crushElement = kGHedgeCrushed;
    for (int& c : hedge.footCost) c = 20;
    for (int& c : hedge.classCost) c = 20;
    MapElementType& mine = e[kGMine];
    mine.flags = kElemFlagHazard;
    mine.crushElement = kGMineCleared;
}

void BuildMixedMap(maptest::MapTestSupport& map) {
    InstallMixedGroundElements(map);
    // Four elements to a tile, so 12 tiles give 48 rows. Only the river follows the map's height;
    // the rest is at fixed positions and needs at least 9 tiles across (column 32) and 11 down
    // (row 40).
    const int h = map.map.height * 4;
    for (int y = 0; y < h; ++y) {
        const bool bridge = y == 20 || y == 21;
        map.SetAt(30, y, bridge ? maptest::kDeck : maptest::kWater);
        map.SetAt(31, y, bridge ? maptest::kDeck : maptest::kWater);
        if (bridge) {
            map.SetAt(29, y, maptest::kEnd);
            map.SetAt(32, y, maptest::kEnd);
        }
    }
    // Columns 0 to 3 and 28 to 29 stay free on this row, so there is a way round the hedge.
    for (int x = 4; x <= 27; ++x) map.SetAt(x, 16, kGHedge);
    for (int y = 26; y <= 33; ++y)
        for (int x = 14; x <= 22; ++x) map.SetAt(x, y, kGMarsh);
    for (int y = 38; y <= 40; ++y)
        for (int x = 14; x <= 22; ++x) map.SetAt(x, y, kGMine);
    // Has to come after the last SetAt, so that the derived data matches the finished ground.
    map.Derive();
}

// Call it after InstallFixtureTables, whose rows it indexes and changes. The weapon ratings worked
// out there are not computed again, so they still belong to weapons without blast values.
void InstallFixtureBlastValues() {
    auto& w = GameTypeTables().weapons;
    const auto blast = [&](int row, int kind, int value, int radius, std::initializer_list<int> area) {
        WeaponTypeRecord& t = w[static_cast<size_t>(row)];
        t.blastValue[kind] = value;
        t.blastRadius[kind] = static_cast<int16_t>(radius);
        int b = 0;
        for (int a : area) t.areaEffect[b++][kind] = static_cast<int16_t>(a);
    };
    // Kind 1 gets value 30 and radius 4, and areaEffect[0][1] through areaEffect[3][1] become 90,
    // 60, 30 and 10.
    blast(kWGrenade, 1, 30, 4, {90, 60, 30, 10});
    blast(kWMortar, 1, 60, 6, {100, 70, 40, 10});
    blast(kWTankGun, 1, 50, 4, {100, 60, 30, 10});
    WeaponTypeRecord& sec = w[kWSecondary];
    // The row has no ammo kind until now, so kind 1 needs its class and bands as well as the blast
    // figures.
    Kind(&sec, 1, 1, 0, {4, 8, 12, 16}, {80, 60, 40, 20});
    blast(kWSecondary, 1, 80, 8, {100, 70, 40, 10});
}

// Needs a map of at least 11 by 11 tiles, since column 40 and row 43 are written whatever its
// size.
void BuildFirefightMap(maptest::MapTestSupport& map) {
    auto& e = map.map.elements;
    e[maptest::kHouse].flags |= 1u << 9;  // rounds enter the houses
    e[maptest::kHouse].hardness = 4;
    e[maptest::kWall].hardness = 6;
    MapElementType& drum = e[kGFuelDrum];
    drum.heightClass = 1;
    drum.blastResistance = 0;
    drum.damageForm = 1;
    drum.rubbleElement = kGFuelScorched;
    for (int& c : drum.footCost) c = 0;
    for (int& c : drum.classCost) c = 0;
    const auto block = [&](int x0, int x1, int y0, int y1, int id) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) map.SetAt(x, y, id);
    };
    block(8, 10, 6, 8, maptest::kHouse);
    block(8, 10, 36, 38, maptest::kHouse);
    block(38, 40, 10, 12, maptest::kHouse);
    block(38, 40, 30, 32, maptest::kHouse);
    // Rows 13 and 16 are wall, 14 and 15 open. Besides the two gaps, the wall can be passed only
    // on rows 0 to 3 and beyond row 43.
    for (int y = 4; y <= 43; ++y)
        if ((y < 14 || y > 15) && (y < 32 || y > 33)) map.SetAt(24, y, maptest::kWall);
    block(26, 31, 22, 29, maptest::kWoods);
    block(34, 35, 20, 21, kGFuelDrum);
    map.Derive();
}

SightProbeBattle::SightProbeBattle() {
    // The tables and the current units must be in place before BuildSightProbeBattle, which takes
    // no arguments. Its result stays in built for the test to check.
    InstallFixtureTables();
    previousUnits_ = SetCurrentBattleUnits(&units_);
    built = BuildSightProbeBattle();
}

SightProbeBattle::~SightProbeBattle() {
    SetCurrentBattleUnits(previousUnits_);
    // The tables are emptied, not restored, so this object must not live within the lifetime of
    // another fixture that still needs them.
    ClearTypeTables();
}

// The order matters: the control cells are sized from the map, and PrepareBattleState, which takes
// no argument, has to follow the call that makes this fixture's state current.
BattleFixture::BattleFixture(int width, int height, int seed) : map(width, height) {
    InstallFixtureTables();
    map.Derive();
    SizeControlCells(map.map);
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    InstallUnitMapHooks(map.map);
    previousUnits_ = SetCurrentBattleUnits(&units);
    previousState_ = SetCurrentBattleState(&state);
    PrepareBattleState();
    rosters[0].Reset(0);
    rosters[1].Reset(1);
    hooks.Install();
    SetRandomSeed(seed);
    GameStateHolder::CreateNew();
    units.battle.localSide = 0;
    units.battle.setupPhase = true;
    gCampaignRules.entryDirection[0] = 6;
    gCampaignRules.entryDirection[1] = 2;
}

BattleFixture::~BattleFixture() {
    // Must run while this fixture's state is still current; after the next line it would reach the
    // earlier state instead.
    ClearBattleState();
    SetCurrentBattleState(previousState_);
    SetCurrentBattleUnits(previousUnits_);
    GameStateHolder::Free();
    ClearTypeTables();
}

// Turns a team type into roster data: each member becomes a new soldier, whose roster index is
// stored in his slot. Call it before Build, which makes the battle records from the rosters.
int BattleFixture::AddTeam(int side, int teamType, int vehicleType) {
    Roster& r = rosters[side];
    const TeamTypeRecord& tt = TeamTypeAt(side, teamType);
    RosterTeamData d{};
    std::snprintf(d.name, sizeof d.name, "%s", tt.shortName);
    d.teamType = static_cast<int16_t>(teamType);
    for (int16_t& m : d.members) m = -1;
    d.vehicle = kNoVehicle;
    d.formationId = -1;
    d.slot = r.TeamCount();
    for (int k = 0; k < tt.memberCount && k < kTeamMemberSlots; ++k) {
        RosterSoldierData s = MakeBlankSoldierData();
        // The count is read before the soldier is added, so the leader of side 0's second rifle
        // squad, after five men, is "Soldier 0-5".
        std::snprintf(s.name, sizeof s.name, "Soldier %d-%d", side, r.SoldierCount());
        s.soldierType = tt.memberSoldierType[k];
        s.role = tt.memberRole[k];
        s.teamSlot = static_cast<uint8_t>(k);
        // Roles 1 and 5 get the leader's rank. The MG team has neither, so all three of its
        // soldiers get rank 1.
        s.rank = static_cast<uint8_t>(tt.memberRole[k] == 1 || tt.memberRole[k] == 5 ? 4 : 1);
        s.experience = 256;
        s.morale = 300;
        s.combinedRating = 200;
        s.attributeA = 400;
        s.health = 1;
        d.members[k] = static_cast<int16_t>(r.AddSoldier(static_cast<uint8_t>(side), s));
    }
    // A rifle squad's first variant is -1, so it ends with kNoVehicle whether -2 or -1 is passed.
    const int vehicle = vehicleType == -2 ? tt.variant[0] : vehicleType;
    if (vehicle != -1) d.vehicle = static_cast<uint8_t>(r.AddVehicle(static_cast<uint8_t>(side), MakeVehicleData(static_cast<int16_t>(vehicle))));
    return r.AddTeam(static_cast<uint8_t>(side), d);
}

void BattleFixture::Build(int threshold, bool airSupport0, bool airSupport1) {
    const int soldiers = rosters[0].SoldierCount() + rosters[1].SoldierCount();
    const int vehicles = rosters[0].VehicleCount() + rosters[1].VehicleCount();
    // Sized once for both sides together, before either is built, counting one aircraft for each
    // side with air support.
    ResetWeaponInstances(BattleWeaponTableSize(soldiers, vehicles, (airSupport0 ? 1 : 0) + (airSupport1 ? 1 : 0)));
    std::string why;
    BuildSideBattleForces(0, rosters[0], threshold, airSupport0, 0, "Side 0", &why);
    BuildSideBattleForces(1, rosters[1], threshold, airSupport1, 0, "Side 1", &why);
}

// The team must have been built. TileAt and ElementAt give the arguments: position (9, 20) on a
// 12-tile-wide map is tile 5 * 12 + 2 = 62, element 1.
int BattleFixture::Place(int side, int team, int tile, int element) { return PlaceTeamAt(&TeamAt(side, team), tile, element, false); }

BattleSoldier& BattleFixture::Member(int side, int team, int slot) { return *MemberAt(TeamAt(side, team), slot); }

// Only for a team that has a vehicle, as the pointer is dereferenced; Member likewise needs a
// filled slot.
BattleVehicle& BattleFixture::VehicleOf(int side, int team) { return *TeamVehicle(TeamAt(side, team)); }

void BattleFixture::SetDeployRectangle(int side, int firstColumn, int lastColumn, int firstRow, int lastRow) {
    GameState* gs = GameStateHolder::Current();
    // Entries 0 and 1 hold the two sides' columns, 2 and 3 their rows: side 1 with columns 8 to 11
    // and rows 0 to 5 sets entry 1 to {8, 11} and entry 3 to {0, 5}.
    gs->battle.entryRanges[side][0] = static_cast<int16_t>(firstColumn);
    gs->battle.entryRanges[side][1] = static_cast<int16_t>(lastColumn);
    gs->battle.entryRanges[2 + side][0] = static_cast<int16_t>(firstRow);
    gs->battle.entryRanges[2 + side][1] = static_cast<int16_t>(lastRow);
}

}  // namespace battletest
