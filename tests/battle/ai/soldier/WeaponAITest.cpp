// The weapon AI: the hold-fire reasons, the choice between equal slots, the
// armour-piercing rule, the starters' durations, the firing cycle's
// suppression draw and the loader's cut, pointing a mounted gun, the
// screening smoke, the target soldier's team, the tile occupancy and a whole
// aim, fire and reload cycle. Every world installs the fixture's tables
// afresh, so a case may change them.
#include <gtest/gtest.h>

#include <functional>

#include "../../BattleFixture.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/soldier/FiringCycle.h"
#include "battle/ai/soldier/WeaponChoice.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/Actions.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

using battletest::BattleFixture;
using battletest::DrawsOf;
using battletest::SeedWhere;

constexpr int kClock = 1000;

// Side 0: a rifle squad at tile (2, 2), a tank at (6, 2) and an anti-tank gun
// at (9, 5); side 1: a rifle squad at (2, 9), 7 tiles (56 units) south of the
// squad of side 0. The battle runs (clock 1000), the contact grid is sized.
struct WeaponWorld {
    BattleFixture f;
    WeaponWorld() {
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(0, battletest::kTTank);
        f.AddTeam(0, battletest::kTGun);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, 2 * 12 + 2);
        f.Place(0, 1, 2 * 12 + 6);
        f.Place(0, 2, 5 * 12 + 9);
        f.Place(1, 0, 9 * 12 + 2);
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        f.units.battle.clock = kClock;
        ResetContactGrid();
        SetContact(56);
        for (int m = 0; m < kMemberSlots; ++m)
            if (BattleSoldier* e = MemberAt(Enemy(), m)) e->spotted = 1;
    }
    BattleTeam& Squad() { return f.Team(0, 0); }
    BattleTeam& Tank() { return f.Team(0, 1); }
    BattleTeam& Gun() { return f.Team(0, 2); }
    BattleTeam& Enemy() { return f.Team(1, 0); }
    BattleSoldier& Rifleman() { return f.Member(0, 0, 1); }
    // What the squad knows of the enemy squad.
    void SetContact(int distance) {
        SideContacts& c = CurrentBattleState().contact.sides[0];
        ContactGridEntry& e = c.entries[static_cast<size_t>(Squad().id * c.columns + Enemy().id)];
        e.distance = static_cast<int16_t>(distance);
        e.direction = 4;
        e.inSight = e.lineOfSight = e.spotted = 1;
    }
    // The squad's ordered command names the enemy squad.
    void OrderOnEnemy() {
        Squad().orderedCommand.kind = 11;
        Squad().orderedCommand.targetTeam = Enemy().id;
        Squad().orderedCommand.targetSide = 1;
    }
    // The tank's crewman holding the turret's main gun.
    BattleSoldier* TurretGunner() {
        for (int m = 0; m < kMemberSlots; ++m) {
            BattleSoldier* s = MemberAt(Tank(), m);
            const WeaponInstance* w = s != nullptr ? SlotWeapon(*s, 0) : nullptr;
            if (w != nullptr && w->mount == 1 && w->gun == 0) return s;
        }
        return nullptr;
    }
};

WeaponTypeRecord& Weapon(int row) { return GameTypeTables().weapons[static_cast<size_t>(row)]; }

// The seed whose next draw gives `roll` modulo `n`.
int32_t SeedForRoll(int n, int roll) {
    return SeedWhere([&] { return GameRandom() % n == roll; });
}

// --- hold-fire reasons -------------------------------------------------------------------

enum Entry { kMayFire, kChoose, kChooseMovingFast, kCycle };

struct ReasonCase {
    const char* what;
    int expected;
    Entry entry;
    std::function<void(WeaponWorld&)> setup;
};

TEST(WeaponAITest, HoldFireReasonsLeaveTheirCodes) {
    const ReasonCase cases[] = {
        {"area fire at the team's own tile", 9, kChoose,
         [](WeaponWorld& w) {
             w.Enemy().status = kTeamEliminated;
             w.Squad().orderedCommand.kind = 14;
             w.Squad().orderedCommand.tile = w.Squad().tile;
             w.Squad().orderedCommand.element = 5;
         }},
        {"no enemy and no area order", 10, kMayFire, [](WeaponWorld& w) { w.Enemy().status = kTeamEliminated; }},
        {"a fire order without an enemy or a tile", 10, kMayFire,
         [](WeaponWorld& w) {
             w.Enemy().status = kTeamEliminated;
             w.Squad().orderedCommand.kind = 14;
             w.Squad().orderedCommand.targetTeam = -1;
             w.Squad().orderedCommand.tile = -1;
         }},
        {"crawling", 11, kMayFire,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             w.Rifleman().posture = 0;
         }},
        {"the team flees", 12, kMayFire,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             w.Squad().orderedCommand.kind = 2;
         }},
        {"suppressed, the draw mod 4 is 1", 13, kMayFire,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             w.Rifleman().suppression = 3;
             w.Rifleman().nearestEnemy = 5;
             SeedForRoll(4, 1);
         }},
        {"defending beyond 80", 14, kMayFire,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             w.Squad().orderedCommand.kind = 5;
             w.Squad().spotted = 1;
             w.SetContact(100);
         }},
        {"a busy, well-covered enemy is not provoked", 16, kMayFire,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             w.Squad().spotted = 1;
             w.SetContact(200);
             w.Enemy().orderedCommand.kind = 6;
             w.Enemy().orderedCommand.targetTeam = 0;
             for (int d = 0; d < kDirections; ++d) w.Enemy().protectionA[d] = w.Enemy().protectionB[d] = 512;
         }},
        {"moving fast with weapons that need a halt", 17, kChooseMovingFast, [](WeaponWorld& w) { w.OrderOnEnemy(); }},
        {"indirect fire from a building beyond 40", 18, kChoose,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             BattleSoldier& s = w.Rifleman();
             WeaponInstanceAt(s.weapons[0]).weaponType = battletest::kWMortar;
             Weapon(battletest::kWMortar).modeBits = 0x04;  // area fire: worth something against soldiers
             s.stock[0][1] = 4;
             s.weapons[3] = -1;
             MapTileAt(s.tile).buildingCode = 256;
         }},
        {"saving the last rounds beyond the second band", 23, kCycle,
         [](WeaponWorld& w) {
             BattleSoldier& s = w.Rifleman();
             WeaponInstance& rifle = WeaponInstanceAt(s.weapons[0]);
             rifle.state = kWeaponSetUp | kWeaponChambered;
             rifle.loadedKind = 0;
             rifle.roundsLeft = 0;
             s.stock[0][0] = 0;
             WeaponState& st = s.weaponState;
             st.selectedSlot = 0;
             st.selectedKind = 0;
             st.fireMode = 0;
             st.targetTeam = w.Enemy().id;
             st.targetSide = 1;
             st.targetTile = w.Enemy().tile;
             st.targetDistance = 100;
             st.unobserved = 1;
             // draws: the suppression draw (mod 1), then a dice roll below experience 256
             SeedWhere([] {
                 GameRandom();
                 return COM_RollDice() < 256;
             });
         }},
        // Only kind 0, which cannot fire inside its minimum range: no target
        // (10); the minimum-range reason (24) needs a "no suitable ammunition".
        {"the target inside the minimum range", 10, kChoose,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             Weapon(battletest::kWRifle).minRange[0] = 80;
             w.Rifleman().weapons[3] = -1;
             w.Rifleman().posture = 2;  // a prone soldier keeps 16
         }},
        {"the vehicle is out of action", 25, kMayFire, [](WeaponWorld&) {}},
        {"out of rounds with the kind still loaded last", 16, kChoose,
         [](WeaponWorld& w) {
             w.OrderOnEnemy();
             BattleSoldier& s = w.Rifleman();
             WeaponInstance& rifle = WeaponInstanceAt(s.weapons[0]);
             rifle.state = kWeaponSetUp;
             rifle.loadedKind = 0;
             rifle.roundsLeft = 0;
             s.stock[0][0] = 0;
             s.weapons[3] = -1;
             s.weaponState.selectedSlot = 0;
             s.weaponState.selectedKind = 0;
         }},
        {"the tank stands tilted", 28, kMayFire, [](WeaponWorld&) {}},
    };
    for (const ReasonCase& c : cases) {
        WeaponWorld w;  // the fixture's tables afresh
        SetRandomSeed(5);
        BattleSoldier* s = &w.Rifleman();
        BattleTeam* team = &w.Squad();
        if (c.expected == 25 || c.expected == 28) {
            team = &w.Tank();
            s = w.TurretGunner();
            ASSERT_NE(s, nullptr);
            BattleVehicle& v = w.f.VehicleOf(0, 1);
            if (c.expected == 25) v.damage = 8;
            if (c.expected == 28) {
                v.mount[0].facing = v.mount[1].facing = 0;
                v.heights[0] = v.heights[3] = v.heights[6] = 10;
            }
        }
        c.setup(w);
        s->statusCode = 0;
        WeaponState state = s->weaponState;
        switch (c.entry) {
        case kMayFire:
            EXPECT_FALSE(MayFire(*team, *s, c.expected == 11 ? 1 : 0)) << c.what;
            break;
        case kChoose:
            EXPECT_FALSE(ChooseWeaponAndTarget(*team, *s, 0, state)) << c.what;
            break;
        case kChooseMovingFast:
            EXPECT_FALSE(ChooseWeaponAndTarget(*team, *s, 2, state)) << c.what;
            break;
        case kCycle:
            EXPECT_FALSE(FireCycleStep(*s)) << c.what;
            break;
        }
        EXPECT_EQ(s->statusCode, c.expected) << c.what;
    }
}

// --- the choice between slots ------------------------------------------------------------

// The leader's pistol becomes a second rifle with the same rounds; the squad
// fires at an open tile under an area fire order. Both slots are worth the
// same; the only draw is the second slot's margin.
TEST(WeaponAITest, EqualSlotsTheLaterWinsUnlessTheMarginDrawIsZero) {
    struct Case {
        int draw, selected;
    } cases[] = {{0, 0}, {1, 1}};
    for (const Case& c : cases) {
        WeaponWorld w;
        w.Enemy().status = kTeamEliminated;
        BattleSoldier& s = w.f.Member(0, 0, 0);
        WeaponInstance& first = WeaponInstanceAt(s.weapons[0]);
        WeaponInstance& second = WeaponInstanceAt(s.weapons[1]);
        second.weaponType = battletest::kWRifle;
        second.state = first.state;
        second.loadedKind = first.loadedKind;
        second.roundsLeft = first.roundsLeft;
        for (int k = 0; k < kKinds; ++k) s.stock[1][k] = s.stock[0][k];
        s.weapons[3] = -1;
        w.Squad().orderedCommand.kind = 14;
        w.Squad().orderedCommand.tile = 8 * 12 + 8;
        w.Squad().orderedCommand.element = 5;
        w.Squad().stepClock = kClock;  // a fresh order: ready without draws
        SeedWhere([&] { return GameRandom() == c.draw; });  // draw: the margin, exactly c.draw
        WeaponState state = s.weaponState;
        uint64_t draws = 0;
        EXPECT_EQ(draws = DrawsOf([&] { EXPECT_TRUE(ChooseWeaponAndTarget(w.Squad(), s, 0, state)); }), 1u);
        EXPECT_EQ(state.selectedSlot, c.selected) << "draw " << c.draw;
        EXPECT_EQ(state.targetTile, 8 * 12 + 8);
        EXPECT_EQ(s.statusCode, kStatusFiringObserved);
    }
}

// The tank's main gun with armour-piercing rounds only, at a soldier of the
// enemy squad: refused on open ground, taken when the soldier's tile holds a
// building element.
TEST(WeaponAITest, ArmourPiercingIsSparedForInfantryInTheOpen) {
    for (const bool building : {false, true}) {
        WeaponWorld w;
        Weapon(battletest::kWTankGun).ammoClass[1] = -1;
        Weapon(battletest::kWTankGun).modeBits = 0x04;  // area effect: worth something against soldiers
        BattleSoldier* gunner = w.TurretGunner();
        ASSERT_NE(gunner, nullptr);
        w.Tank().stepClock = kClock;  // a fresh order: ready without draws
        BattleSoldier& target = w.f.Member(1, 0, 1);
        if (building) w.f.map.SetElement(target.tile, 0, maptest::kHouse);
        WeaponState state = gunner->weaponState;
        state.selectedSlot = 0;
        state.targetTeam = w.Enemy().id;
        state.targetSide = 1;
        state.targetSoldier = target.id;
        state.targetTile = target.tile;
        state.targetElement = target.element;
        ComputeTargetGeometry(*gunner, state);
        int status = -1;
        // draws: a poor shot's dice roll, at least the experience (256), keeps it
        SeedWhere([] { return COM_RollDice() >= 256; });
        const int code = ChooseAmmoKind(w.Tank(), *gunner, state, &status);
        if (building) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(state.selectedKind, 0);
            EXPECT_EQ(state.targetSoldier, target.id);
        } else {
            EXPECT_EQ(code, kStatusArmourPiercingWasted);
            EXPECT_EQ(status, kStatusArmourPiercingWasted);
            EXPECT_EQ(state.targetSoldier, -1);
            EXPECT_EQ(state.targetTile, -1);
        }
    }
}

// --- starters ----------------------------------------------------------------------------

TEST(WeaponAITest, SetUpIsCappedAfterAShortMove) {
    WeaponWorld w;
    BattleSoldier& s = w.Rifleman();  // experience 256: + 2
    WeaponTypeRecord& mg = Weapon(battletest::kWMachineGun);
    mg.setUpTime = 300;
    struct Case {
        int initialDistance, roll, duration;
    } cases[] = {{3, 1, 150}, {20, 0, 302}, {20, 1, 303}, {9999, 1, 303}, {0, 1, 0}};
    for (const Case& c : cases) {
        s.relocationLength = static_cast<int16_t>(c.initialDistance);
        SeedForRoll(2, c.roll);  // draw: GameRandom mod 2 == roll
        EXPECT_EQ(DrawsOf([&] { StartSetUpAction(s, mg); }), 1u);
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_SETTING_UP);
        EXPECT_EQ(s.slots[kWeaponActionSlot].duration, c.duration) << "initial distance " << c.initialDistance;
        EXPECT_EQ(s.statusCode, kStatusSettingUp);
    }
    // A rifle is never capped.
    s.relocationLength = 3;
    Weapon(battletest::kWRifle).setUpTime = 300;
    SeedForRoll(2, 0);
    StartSetUpAction(s, Weapon(battletest::kWRifle));
    EXPECT_EQ(s.slots[kWeaponActionSlot].duration, 302);
}

TEST(WeaponAITest, RepairLoadAndAimDurations) {
    WeaponWorld w;
    BattleSoldier& s = w.Rifleman();
    ActionSlot& a = s.slots[kWeaponActionSlot];
    // Repair: roll + (512 - 256) / 32 + 50; the slot is selected.
    a.changeCount = 0;
    SeedForRoll(10, 3);
    StartRepairAction(s, 2);
    EXPECT_EQ(a.code, SOL_ACT_REPAIR);
    EXPECT_EQ(a.duration, 61);
    EXPECT_EQ(a.elapsed, 0);
    EXPECT_EQ(a.changeCount, 1);
    EXPECT_EQ(s.weaponState.selectedSlot, 2);
    EXPECT_EQ(s.statusCode, kStatusRepairing);
    // Load: the burst time 10 (the reload time 30 for smoke) + roll + 2.
    WeaponInstance& rifle = WeaponInstanceAt(s.weapons[0]);
    rifle.roundsLeft = 3;
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 0;
    SeedForRoll(2, 1);
    StartLoadAction(s, Weapon(battletest::kWRifle));
    EXPECT_EQ(a.code, SOL_ACT_LOAD);
    EXPECT_EQ(a.duration, 13);
    EXPECT_EQ(s.statusCode, kStatusLoading);
    s.weaponState.selectedKind = kSmokeKind;
    SeedForRoll(2, 0);
    StartLoadAction(s, Weapon(battletest::kWRifle));
    EXPECT_EQ(a.duration, 32);
    // An empty load rests instead.
    rifle.roundsLeft = 0;
    StartLoadAction(s, Weapon(battletest::kWRifle));
    EXPECT_EQ(a.code, SOL_ACT_REST);
    // Aim: roll + (512 - physical) / 64 + 20, at a distance the kind reaches.
    s.weaponState.selectedKind = 0;
    s.weaponState.fireMode = 0;
    s.weaponState.targetDistance = 56;
    struct Case {
        int physical, roll, duration;
    } cases[] = {{512, 0, 20}, {512, 1, 21}, {0, 1, 29}, {256, 0, 24}};
    for (const Case& c : cases) {
        s.data.attributeA = static_cast<int16_t>(c.physical);
        SeedForRoll(2, c.roll);
        EXPECT_EQ(DrawsOf([&] { StartAimAction(s); }), 1u);
        EXPECT_EQ(a.code, SOL_ACT_AIM);
        EXPECT_EQ(a.duration, c.duration) << "physical " << c.physical;
        EXPECT_EQ(s.statusCode, kStatusAiming);
    }
    // Beyond the rifle's last band (320) the aim rests instead.
    s.weaponState.targetDistance = 400;
    StartAimAction(s);
    EXPECT_EQ(a.code, SOL_ACT_REST);
}

// R = 30 + roll + (512 - 256) / 64 = 34 with roll 0.
TEST(WeaponAITest, ReloadDurationsByTeam) {
    struct Case {
        const char* what;
        int expected;
        std::function<BattleSoldier&(WeaponWorld&)> setup;
    } cases[] = {
        {"a rifle squad", 34, [](WeaponWorld& w) -> BattleSoldier& { return w.Rifleman(); }},
        {"class 5 without a serving loader: doubled", 68,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.Squad().teamClass = 5;
             return w.Rifleman();
         }},
        {"class 5 with a serving loader", 34,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.Squad().teamClass = 5;
             w.Squad().loader = w.f.Member(0, 0, 2).id;
             w.f.Member(0, 0, 2).slots[kWeaponActionSlot].code = SOL_ACT_LOADER;
             return w.Rifleman();
         }},
        {"class 5 anti-tank weapon without a serving loader", 34,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.Squad().teamClass = 5;
             Weapon(battletest::kWRifle).weaponClass = WEAP_TYPE_ANTI_TANK;
             return w.Rifleman();
         }},
        {"class 5 anti-tank weapon with a serving loader: two thirds", 22,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.Squad().teamClass = 5;
             Weapon(battletest::kWRifle).weaponClass = WEAP_TYPE_ANTI_TANK;
             w.Squad().loader = w.f.Member(0, 0, 2).id;
             w.f.Member(0, 0, 2).slots[kWeaponActionSlot].code = SOL_ACT_LOADER;
             return w.Rifleman();
         }},
        {"a tank gunner without a loader: 3R", 102,
         [](WeaponWorld& w) -> BattleSoldier& {
             BattleSoldier& g = *w.TurretGunner();
             w.Tank().gunner = g.id;
             w.Tank().loader = -1;
             return g;
         }},
        {"a tank gunner with a loader: 1.5R", 51,
         [](WeaponWorld& w) -> BattleSoldier& {
             BattleSoldier& g = *w.TurretGunner();
             w.Tank().gunner = g.id;
             for (int m = 0; m < kMemberSlots; ++m) {
                 BattleSoldier* o = MemberAt(w.Tank(), m);
                 if (o != nullptr && o->id != g.id) w.Tank().loader = o->id;
             }
             return g;
         }},
        {"another tank crewman: 2R", 68,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.Tank().gunner = -1;
             return *w.TurretGunner();
         }},
        {"a gun crew of 3 of 5: R + 2R x 3 / 5", 74,
         [](WeaponWorld& w) -> BattleSoldier& {
             GameTypeTables().teams[0][battletest::kTGun].memberCount = 5;
             w.Gun().memberCount = 3;
             return w.f.Member(0, 2, 1);
         }},
        {"a gun crew above full strength reloads as a full one", 34,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.Gun().memberCount = 4;
             return w.f.Member(0, 2, 1);
         }},
        {"a gun team type of no members: full strength counts as 1, R + 1 x R x 3 / 1", 136,
         [](WeaponWorld& w) -> BattleSoldier& {
             GameTypeTables().teams[0][battletest::kTGun].memberCount = 0;
             w.Gun().memberCount = 0;
             return w.f.Member(0, 2, 1);
         }},
        {"the first 30 clock units, another kind than the loaded one", 2,
         [](WeaponWorld& w) -> BattleSoldier& {
             w.f.units.battle.clock = 29;
             BattleSoldier& s = w.Rifleman();
             WeaponInstanceAt(s.weapons[0]).loadedKind = 1;
             return s;
         }},
    };
    for (const auto& c : cases) {
        WeaponWorld w;
        BattleSoldier& s = c.setup(w);
        s.weaponState.selectedSlot = 0;
        s.weaponState.selectedKind = 0;
        WeaponInstance* weapon = SlotWeapon(s, 0);
        ASSERT_NE(weapon, nullptr) << c.what;
        if (w.f.units.battle.clock >= 30) weapon->loadedKind = 0;
        const WeaponTypeRecord& type = WeaponTypeAt(weapon->weaponType);
        // Every weapon reloads in 30 for this table.
        Weapon(weapon->weaponType).reloadTime = 30;
        SeedForRoll(5, 0);
        EXPECT_EQ(DrawsOf([&] { StartReloadAction(s, type); }), 1u) << c.what;
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_RELOAD) << c.what;
        EXPECT_EQ(s.slots[kWeaponActionSlot].duration, c.expected) << c.what;
        EXPECT_EQ(s.statusCode, kStatusLoading) << c.what;
    }
}

// --- the firing cycle --------------------------------------------------------------------

// A steady rifleman, loaded, resting, at the enemy squad; unobserved so that
// it does not aim first, under a fresh order so that it is ready without
// draws: the cycle's only draw is the suppression draw.
void ReadyToShoot(WeaponWorld& w, BattleSoldier& s) {
    WeaponInstance& rifle = WeaponInstanceAt(s.weapons[0]);
    rifle.state = kWeaponSetUp | kWeaponChambered;
    rifle.loadedKind = 0;
    WeaponState& st = s.weaponState;
    st.selectedSlot = 0;
    st.selectedKind = 0;
    st.fireMode = 0;
    st.targetTeam = w.Enemy().id;
    st.targetSide = 1;
    st.targetTile = w.Enemy().tile;
    st.targetElement = 5;
    st.targetDistance = 56;
    st.unobserved = 1;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
    w.Squad().stepClock = kClock;
}

TEST(WeaponAITest, TheCycleFiresOnlyWhenTheDrawModSuppressionIsZero) {
    struct Case {
        int suppression, modulus, roll;
        bool fires;
    } cases[] = {{3, 3, 0, true}, {3, 3, 1, false}, {3, 3, 2, false}, {2, 2, 1, false}, {1, 1, 0, true},
                 {0, 1, 0, true}};  // a record of 0 counts as 1
    for (const Case& c : cases) {
        WeaponWorld w;
        BattleSoldier& s = w.Rifleman();
        ReadyToShoot(w, s);
        s.suppression = static_cast<uint8_t>(c.suppression);
        SeedForRoll(c.modulus, c.roll);  // draw: GameRandom mod the suppression state
        bool started = false;
        EXPECT_EQ(DrawsOf([&] { started = FireCycleStep(s); }), 1u);
        EXPECT_EQ(started, c.fires) << "suppression " << c.suppression << " roll " << c.roll;
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, c.fires ? SOL_ACT_FIRE : SOL_ACT_REST);
        if (c.fires) {
            EXPECT_EQ(s.statusCode, kStatusFiringAtTeam);
        }
    }
}

TEST(WeaponAITest, AServingLoaderCutsAQuarterOffACrewWeaponsAction) {
    for (const bool serving : {false, true}) {
        WeaponWorld w;
        BattleSoldier& s = w.Rifleman();
        ReadyToShoot(w, s);
        Weapon(battletest::kWRifle).aimTime = 30;
        WeaponInstanceAt(s.weapons[0]).crewLink = w.Squad().id;
        BattleSoldier& loader = w.f.Member(0, 0, 2);
        w.Squad().loader = loader.id;
        loader.slots[kWeaponActionSlot].code = serving ? SOL_ACT_LOADER : SOL_ACT_REST;
        SetRandomSeed(3);
        EXPECT_TRUE(FireCycleStep(s));
        EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_FIRE);
        EXPECT_EQ(s.slots[kWeaponActionSlot].duration, serving ? 30 - 30 / 4 : 30);
    }
}

TEST(WeaponAITest, AJammedWeaponIsRepairedFirstADestroyedOneNever) {
    for (const bool destroyed : {false, true}) {
        WeaponWorld w;
        w.OrderOnEnemy();
        BattleSoldier& s = w.Rifleman();
        s.weapons[3] = -1;
        s.weaponState.selectedSlot = 0;
        s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
        WeaponInstanceAt(s.weapons[0]).state |= destroyed ? kWeaponDestroyed : kWeaponJammed;
        SetRandomSeed(11);
        const bool started = ChooseWeaponAction(s);
        if (destroyed) {
            EXPECT_FALSE(started);
            EXPECT_NE(s.slots[kWeaponActionSlot].code, SOL_ACT_REPAIR);
            EXPECT_EQ(s.statusCode, kStatusOutOfAction);
        } else {
            EXPECT_TRUE(started);
            EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REPAIR);
            EXPECT_EQ(s.weaponState.selectedSlot, 0);
            EXPECT_EQ(s.statusCode, kStatusRepairing);
        }
    }
}

// With the weapon selected before the choice jammed, the choice still
// becomes the soldier's weapon state (its new target team, side and soldier)
// and the repair starts on it.
TEST(WeaponAITest, AChoiceBeforeARepairIsTheSoldiersWeaponState) {
    WeaponWorld w;
    w.OrderOnEnemy();
    BattleSoldier& s = w.Rifleman();
    s.weapons[3] = -1;
    s.weaponState.selectedSlot = 0;
    s.weaponState.targetTeam = -1;
    s.weaponState.targetSide = 255;
    s.weaponState.targetSoldier = -1;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
    WeaponInstanceAt(s.weapons[0]).state |= kWeaponJammed;
    SetRandomSeed(11);
    const bool started = ChooseWeaponAction(s);
    EXPECT_TRUE(started);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REPAIR);
    EXPECT_EQ(s.statusCode, kStatusRepairing);
    EXPECT_EQ(s.weaponState.selectedSlot, 0);
    EXPECT_EQ(s.weaponState.targetTeam, w.Enemy().id);
    EXPECT_EQ(s.weaponState.targetSide, 1);
    EXPECT_EQ(s.weaponState.targetSoldier, w.f.Member(1, 0, 2).id);  // the roll's pick on this seed
}

TEST(WeaponAITest, AMortarSkipsRangingOnATileItRangedBefore) {
    WeaponWorld w;
    BattleSoldier& s = w.Rifleman();
    WeaponState& st = s.weaponState;
    st.selectedSlot = 0;
    st.selectedKind = 0;
    st.fireMode = 0;
    st.targetDistance = 56;
    st.targetTile = w.Enemy().tile;
    st.rangingStep = 0;
    st.rangingCounter = 0;
    w.Squad().rangedTiles[1] = w.Enemy().tile;
    s.data.attributeA = 512;
    SeedForRoll(2, 1);  // draw: the aim's roll
    EXPECT_TRUE(RangeMortar(w.Squad(), s));
    EXPECT_EQ(st.rangingStep, 4);
    EXPECT_EQ(st.rangedTile, w.Enemy().tile);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_AIM);
    EXPECT_EQ(s.slots[kWeaponActionSlot].duration, 21 + 30);
    // A tile not ranged before: the long ranging aim (code 22), B = (256 - 0) / 4 + 200 = 264,
    // + 264 / 16 without a third role = 280, halved for observed fire = 140.
    WeaponWorld w2;
    BattleSoldier& m = w2.Rifleman();
    m.weaponState = st;
    m.weaponState.rangingStep = 0;
    m.weaponState.rangingCounter = 0;
    m.weaponState.unobserved = 0;
    m.data.attributeA = 512;
    w2.Squad().averageExperience = 0;
    w2.Squad().thirdRole = -1;
    SeedWhere([] { return GameRandom() % 2 == 0 && GameRandom() % 2 == 1; });  // draws: the aim 0, then 1
    EXPECT_TRUE(RangeMortar(w2.Squad(), m));
    EXPECT_EQ(m.slots[kWeaponActionSlot].code, kActAimPrepare);
    EXPECT_EQ(m.slots[kWeaponActionSlot].duration, 140 + 21);
    EXPECT_EQ(m.weaponState.rangingCounter, 1);
}

// --- mounted guns ------------------------------------------------------------------------

TEST(WeaponAITest, AMountIsPointedWhenTheTargetIsInItsTurnedArc) {
    WeaponWorld w;
    BattleSoldier* g = w.TurretGunner();
    ASSERT_NE(g, nullptr);
    const WeaponInstance& gun = *SlotWeapon(*g, 0);
    BattleVehicle& v = w.f.VehicleOf(0, 1);
    uint8_t& mask = GameTypeTables().vehicles[battletest::kVTank].mount[1].arcMask[0];
    struct Case {
        int mask, mountFacing, targetFacing;
        bool pointed;
    } cases[] = {
        {0x01, 32, 32, true},   // ahead only, turned to the east
        {0x01, 32, 0, false},
        {0x01, 0, 0, true},
        {0x03, 32, 48, true},   // ahead and one octant clockwise, turned by 2
        {0x03, 32, 16, false},
        {0x80, 0, 112, true},   // the octant left of ahead
        {0x80, 96, 80, true},   // turned by 6: wraps to octant 5
        {0, 10, 13, true},      // a fixed gun: within 3 facing units
        {0, 10, 14, false},
        {0, 126, 1, true},      // the shorter way round
        {0, 125, 1, false},
    };
    for (const Case& c : cases) {
        mask = static_cast<uint8_t>(c.mask);
        v.mount[1].facing = static_cast<int16_t>(c.mountFacing);
        EXPECT_EQ(IsMountPointedAt(v, gun, c.targetFacing), c.pointed)
            << "mask " << c.mask << " facing " << c.mountFacing << " target " << c.targetFacing;
    }
    v.mount[1].facing = -1;
    EXPECT_FALSE(IsMountPointedAt(v, gun, 0));  // a mount without a facing is not pointed
}

TEST(WeaponAITest, ScreeningSmokeStopsAtTheMapEdge) {
    WeaponWorld w;
    BattleSoldier* g = w.TurretGunner();
    ASSERT_NE(g, nullptr);
    WeaponInstance& gun = *SlotWeapon(*g, 0);
    Weapon(battletest::kWTankGun).minRange[kSmokeKind] = 24;
    BattleVehicle& v = w.f.VehicleOf(0, 1);
    // From (6, 2) westward: (3, 2) lies 24 away, (2, 2) beyond it.
    EXPECT_EQ(ScreeningSmokeTile(v, 6, 24), 2 * 12 + 2);
    EXPECT_EQ(ScreeningSmokeTile(v, 0, 24), -1);  // north: the map ends at row 0
    EXPECT_EQ(ScreeningSmokeTile(v, 8, 24), -1);
    w.Tank().orderedCommand.kind = 11;  // not holding (4)
    for (const bool edge : {false, true}) {
        gun.state = kWeaponSetUp | kWeaponChambered;
        gun.loadedKind = kSmokeKind;
        v.smokeFired = 0;
        v.threatFacing = edge ? 0 : 96;  // north toward the edge, or west
        v.threatTargets = 1;
        g->slots[kWeaponActionSlot].code = SOL_ACT_REST;
        WeaponState state = g->weaponState;
        const bool started = ServiceWeapons(w.Tank(), *g, state, 0);
        EXPECT_EQ(started, !edge);
        EXPECT_EQ(v.smokeFired, edge ? 0 : 1);
        if (!edge) {
            EXPECT_EQ(g->slots[kWeaponActionSlot].code, SOL_ACT_FIRE);
            EXPECT_EQ(g->weaponState.selectedKind, kSmokeKind);
            EXPECT_EQ(g->weaponState.targetTile, 2 * 12 + 2);
        }
    }
}

// --- targets -----------------------------------------------------------------------------

// A rider from another team in the target team's slots is weighed like the
// members (one draw); only a roll landing on him picks no one. The enemy
// squad's five men in the open, beyond 100, weigh 512 - 22 (their protection
// toward the rifleman) = 490 each, 2450 in all; slots 0 and 1 are riders.
TEST(WeaponAITest, ARiderFromAnotherTeamIsWeighedButNotTaken) {
    struct Case {
        int riders;  // slots 0..riders-1 belong to another team
        int roll;    // GameRandom mod 2450
        int picked;  // member slot, -1 none
    } cases[] = {
        {2, 0, -1},
        {2, 979, -1},
        {2, 980, 2},
        {2, 2449, 4},
        {0, 0, 0},
        {0, 980, 2},
    };
    for (const Case& c : cases) {
        WeaponWorld w;
        BattleSoldier& s = w.Rifleman();
        for (int m = 0; m < c.riders; ++m) w.f.Member(1, 0, m).team = 99;
        WeaponState state = s.weaponState;
        state.targetTeam = w.Enemy().id;
        state.targetSide = 1;
        state.targetSoldier = -1;
        SeedWhere([&] { return GameRandom() % 2450 == c.roll; });
        bool picked = false;
        EXPECT_EQ(DrawsOf([&] { picked = ChooseTargetSoldier(s, state); }), 1u) << c.roll;
        EXPECT_EQ(picked, c.picked >= 0) << c.riders << " " << c.roll;
        EXPECT_EQ(state.targetSoldier, c.picked >= 0 ? w.f.Member(1, 0, c.picked).id : -1) << c.riders << " " << c.roll;
    }
    // Riders alone: their weights still make the roll, which picks no one.
    WeaponWorld w;
    BattleSoldier& s = w.Rifleman();
    for (int m = 0; m < kMemberSlots; ++m)
        if (BattleSoldier* e = MemberAt(w.Enemy(), m)) e->team = 99;
    WeaponState state = s.weaponState;
    state.targetTeam = w.Enemy().id;
    state.targetSide = 1;
    EXPECT_EQ(DrawsOf([&] { EXPECT_FALSE(ChooseTargetSoldier(s, state)); }), 1u);
    EXPECT_EQ(state.targetSoldier, -1);
}

TEST(WeaponAITest, TileOccupancyReadsBothSoldierMasks) {
    WeaponWorld w;
    const int tile = 11 * 12 + 11;
    MapTile& t = MapTileAt(tile);
    t.soldierCountLow = t.soldierCountHigh = t.sideMask = 0;
    EXPECT_FALSE(TileHoldsSideSoldiers(tile, 0));
    EXPECT_FALSE(TileHoldsSideSoldiers(tile, 1));
    t.soldierCountHigh = 1u << 5;  // only the second mask
    t.sideMask = 1u << 5;
    EXPECT_FALSE(TileHoldsSideSoldiers(tile, 0));
    EXPECT_TRUE(TileHoldsSideSoldiers(tile, 1));
    t.soldierCountHigh = 0;
    t.soldierCountLow = 1u << 9;  // only the first, side bit clear
    EXPECT_TRUE(TileHoldsSideSoldiers(tile, 0));
    EXPECT_FALSE(TileHoldsSideSoldiers(tile, 1));
    EXPECT_FALSE(TileHoldsSideSoldiers(-1, 0));
    EXPECT_FALSE(TileHoldsSideSoldiers(tile, 2));
}


// The whole weapon slot's choice at the enemy squad, pass after pass: the
// rifleman aims, fires, and reloads when its load is spent.
TEST(WeaponAITest, ARiflemanAtAVisibleEnemyAimsFiresAndReloads) {
    WeaponWorld w;
    w.OrderOnEnemy();
    BattleSoldier& s = w.Rifleman();
    s.weapons[3] = -1;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
    SetRandomSeed(21);
    bool aimed = false, fired = false, reloaded = false;
    for (int pass = 0; pass < 60; ++pass) {
        ActionSlot& a = s.slots[kWeaponActionSlot];
        a.elapsed = 0;
        if (!ChooseWeaponAction(s)) AIServices().StartRestAction(s, kWeaponActionSlot);
        aimed = aimed || a.code == SOL_ACT_AIM;
        reloaded = reloaded || a.code == SOL_ACT_RELOAD;
        if (a.code == SOL_ACT_FIRE) {
            fired = true;
            EXPECT_EQ(s.statusCode, kStatusFiringAtTeam);
            EXPECT_EQ(s.weaponState.targetSide, 1);
        }
        // The slots' actions end: a turn of the body, the weapon's action.
        if (s.slots[kBodySlot].code != SOL_ACT_REST) {
            PerformAction(s, kBodySlot);
            AIServices().StartRestAction(s, kBodySlot);
        }
        PerformAction(s, kWeaponActionSlot);
    }
    EXPECT_TRUE(aimed);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(reloaded);
}


// Record values from outside (a joiner's records, a damaged save) that the
// weapon AI follows: every index out of range counts as none.
TEST(WeaponAITest, IndicesOutOfRangeCountAsNone) {
    struct Bad {
        uint8_t slot, kind;
        int16_t team, soldier, vehicle, tile;
        int8_t side;
        uint8_t mount, gun;
        int16_t gunner, loader, thirdRole;
    } cases[] = {
        {200, 200, 999, 999, 999, 30000, 5, 9, 9, 999, 999, 999},
        {4, 4, -5, -5, -5, -5, -1, 2, 3, -7, -7, -7},
        {255, 255, 0, 0, 0, 0, 1, 255, 255, 0, 0, 0},
    };
    for (const Bad& b : cases) {
        WeaponWorld w;
        for (BattleSoldier* s : {&w.Rifleman(), w.TurretGunner()}) {
            BattleTeam& team = *SoldierTeam(*s);
            WeaponState& st = s->weaponState;
            st.selectedSlot = b.slot;
            st.selectedKind = b.kind;
            st.targetTeam = b.team;
            st.targetSoldier = b.soldier;
            st.targetVehicle = b.vehicle;
            st.targetTile = b.tile;
            st.targetSide = b.side;
            team.gunner = b.gunner;
            team.loader = b.loader;
            team.thirdRole = b.thirdRole;
            team.orderedCommand.targetTeam = b.team;
            team.orderedCommand.targetSide = b.side;
            if (WeaponInstance* weapon = SlotWeapon(*s, 0); weapon != nullptr && IsMounted(*weapon)) {
                weapon->mount = b.mount;
                weapon->gun = b.gun;
                EXPECT_FALSE(IsMountPointedAt(w.f.VehicleOf(0, 1), *weapon, 0));
            }
            s->slots[kWeaponActionSlot].code = SOL_ACT_AIM;  // a finished aim goes straight to the cycle
            s->slots[kWeaponActionSlot].elapsed = 0;
            ChooseWeaponAction(*s);
            ChooseWeaponAction(*s);
            FireCycleStep(*s);
            AimAtTarget(*s);
            WeaponState copy = st;
            ServiceWeapons(team, *s, copy, 0);
            const int code = s->slots[kWeaponActionSlot].code;
            EXPECT_TRUE(code >= 1 && code <= 22) << code;
        }
    }
}

// A charging soldier that reaches hand to hand ends its charge (morale state
// 6) and clears its team's count of charging soldiers, started or not.
TEST(WeaponAITest, HandToHandEndsACharge) {
    WeaponWorld w;
    BattleSoldier& s = w.Rifleman();
    BattleSoldier& enemy = w.f.Member(1, 0, 1);
    s.moraleState = 7;
    w.Squad().detachFlags = 0x15;  // a count of 5 beside another bit
    WeaponState& st = s.weaponState;
    st.selectedSlot = kHandToHandSlot;
    st.selectedKind = 0;
    st.targetSoldier = enemy.id;
    st.targetSide = 1;
    st.targetTeam = w.Enemy().id;
    st.targetTile = enemy.tile;
    st.targetElement = enemy.element;
    EXPECT_TRUE(AimAtTarget(s));
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_FIRE);
    EXPECT_EQ(s.moraleState, 6);
    EXPECT_EQ(w.Squad().detachFlags, 0x10u);
}

// A target team none of whose soldiers the side can see: the target is the
// team's tile; the soldier trace is never made, the tile trace over open
// ground is clear, so the area shot is observed (code 5, unobserved 0).
TEST(WeaponAITest, AnAreaShotByAClearTileTraceIsObserved) {
    WeaponWorld w;
    w.OrderOnEnemy();
    for (int m = 0; m < kMemberSlots; ++m)
        if (BattleSoldier* e = MemberAt(w.Enemy(), m)) e->spotted = 0;
    BattleSoldier& s = w.Rifleman();
    w.Squad().stepClock = kClock;  // a fresh order: ready without draws
    WeaponState state = s.weaponState;
    state.selectedSlot = 0;
    state.unobserved = 1;
    // draws: none wanted; a poor shot's dice roll at least the experience keeps it
    SeedWhere([] { return COM_RollDice() >= 256; });
    EXPECT_EQ(ChooseTarget(w.Squad(), s, state), kStatusFiringObserved);
    EXPECT_EQ(state.targetTile, w.Enemy().tile);
    EXPECT_EQ(state.targetSoldier, -1);
    EXPECT_EQ(state.unobserved, 0);
}

// A crew member's duty reads the nearest enemy team the team is engaged with
// (the contact row's nearest spotted team), not the nearest known one. The
// machine-gun team's loader (a rifle in slot 1) serves against a team 100
// away; against one 20 away that it can fire at itself it does not.
TEST(WeaponAITest, CrewDutyReadsTheNearestEngagedEnemy) {
    struct Case {
        bool spottedIsNear;
        bool duty;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, battletest::kTMGTeam);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, 2 * 12 + 2);
        f.Place(1, 0, 4 * 12 + 2);
        f.Place(1, 1, 11 * 12 + 2);
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        f.units.battle.clock = kClock;
        ResetContactGrid();
        BattleTeam& mg = f.Team(0, 0);
        BattleSoldier* gunner = FindSoldier(0, mg.gunner);
        ASSERT_NE(gunner, nullptr);
        gunner->weaponState.selectedSlot = 0;
        BattleSoldier* loader = nullptr;
        for (int m = 0; m < kMemberSlots && loader == nullptr; ++m)
            if (BattleSoldier* x = MemberAt(mg, m); x != nullptr && x->id != gunner->id) loader = x;
        ASSERT_NE(loader, nullptr);
        mg.loader = loader->id;
        loader->kind = kKindCrewman;
        loader->weapons[1] = loader->weapons[0];
        for (int k = 0; k < kKinds; ++k) loader->stock[1][k] = loader->stock[0][k];
        loader->weapons[0] = -1;
        SideContacts& side = CurrentBattleState().contact.sides[0];
        const int16_t nearA = f.Team(1, 0).id, farB = f.Team(1, 1).id;
        side.entries[static_cast<size_t>(mg.id * side.columns + nearA)].distance = 20;
        side.entries[static_cast<size_t>(mg.id * side.columns + farB)].distance = 100;
        ContactRowHead& row = side.rows[static_cast<size_t>(mg.id)];
        row.nearest = c.spottedIsNear ? farB : nearA;
        row.nearestSpotted = c.spottedIsNear ? nearA : farB;
        EXPECT_EQ(HasCrewRoleDuty(mg, *loader, 0), c.duty) << "engaged team near: " << c.spottedIsNear;
    }
}

// A mounted gun with its load spent reloads only with the body resting, as a
// carried one: otherwise status 17 and the weapon slot rests.
TEST(WeaponAITest, AMountedReloadWaitsForTheBodyToRest) {
    for (const bool resting : {true, false}) {
        WeaponWorld w;
        BattleSoldier* gunner = w.TurretGunner();
        ASSERT_NE(gunner, nullptr);
        WeaponInstance& gun = WeaponInstanceAt(gunner->weapons[0]);
        gun.state = kWeaponSetUp;
        gun.roundsLeft = 0;
        gun.loadedKind = 0;
        w.f.VehicleOf(0, 1).mount[gun.mount].rounds[gun.gun][0] = 5;
        WeaponState& st = gunner->weaponState;
        st.selectedSlot = 0;
        st.selectedKind = 0;
        st.targetTile = w.Enemy().tile;
        st.targetDistance = 56;
        gunner->slots[kBodySlot].code = resting ? SOL_ACT_REST : SOL_ACT_TURN;
        gunner->slots[kWeaponActionSlot].code = SOL_ACT_REST;
        gunner->statusCode = 0;
        SetRandomSeed(7);
        EXPECT_TRUE(FireCycleStep(*gunner));
        EXPECT_EQ(gunner->slots[kWeaponActionSlot].code, resting ? SOL_ACT_RELOAD : SOL_ACT_REST);
        EXPECT_EQ(gunner->statusCode, resting ? kStatusLoading : kStatusNotReady);
    }
}

}  // namespace

namespace {

// The enemy squad's members all on the element 5 elements (10 half-element
// units) south of the rifleman, behind a wall: no line of fire to any.
void BehindAWall(WeaponWorld& w) {
    BattleSoldier& s = w.Rifleman();
    const int ex = (s.tile % 12) * 4 + s.element % 4, ey = (s.tile / 12) * 4 + s.element / 4;
    for (int x = ex - 3; x <= ex + 3; ++x) w.f.map.SetAt(x, ey + 2, maptest::kWall);
    for (int m = 0; m < kMemberSlots; ++m)
        if (BattleSoldier* e = MemberAt(w.Enemy(), m)) {
            e->tile = static_cast<int16_t>(battletest::TileAt(ex, ey + 5));
            e->element = static_cast<uint8_t>(battletest::ElementAt(ex, ey + 5));
        }
}

}  // namespace

// The member weights are worked in turn: 0 without a line of fire, then
// + 500 / (distance + 1) nearer than 100, x 4 for the current target, + rank
// x 30 for a class-4 shooter. Members 10 away behind a wall weigh 45 each, the
// current target 180; the roll picks the first member whose running sum
// exceeds it.
TEST(WeaponAITest, TargetSoldierWeightsWithoutALineOfFire) {
    struct Case {
        int currentSlot;  // the member already targeted (-1 none)
        int total, roll;
        int picked;  // member slot
    } cases[] = {
        {-1, 5 * 45, 100, 2},  // 45, 90, 135 > 100
        {-1, 5 * 45, 44, 0},
        {-1, 5 * 45, 224, 4},
        {0, 180 + 4 * 45, 100, 0},  // 180 > 100
        {3, 4 * 45 + 180, 135, 3},  // 45, 90, 135, 315 > 135
    };
    for (const Case& c : cases) {
        WeaponWorld w;
        BehindAWall(w);
        BattleSoldier& s = w.Rifleman();
        const BattleSoldier& first = w.f.Member(1, 0, 0);
        ASSERT_EQ(GetElementDistance(s.tile, s.element, first.tile, first.element, true), 10);
        WeaponState state = s.weaponState;
        state.targetTeam = w.Enemy().id;
        state.targetSide = 1;
        state.targetSoldier = c.currentSlot >= 0 ? w.f.Member(1, 0, c.currentSlot).id : -1;
        SeedWhere([&] { return GameRandom() % c.total == c.roll; });
        EXPECT_EQ(DrawsOf([&] { EXPECT_TRUE(ChooseTargetSoldier(s, state)); }), 1u) << c.roll;
        EXPECT_EQ(state.targetSoldier, w.f.Member(1, 0, c.picked).id) << c.currentSlot << " " << c.roll;
        EXPECT_EQ(state.targetTeam, w.Enemy().id);
    }
}

// The ammunition choice's codes: a kind that cannot reach the target leaves
// 10 (no target) as it is; it only turns an earlier 26 (out of ammunition,
// best still 0) into 16 (no suitable ammunition).
TEST(WeaponAITest, AnAmmunitionKindOutOfRangeLeavesNoTarget) {
    struct Case {
        const char* what;
        int distance;
        bool secondKind;  // the rifle also carries kind 1, reaching 4
        int stock;        // of kind 0 (none loaded)
        int code;
    } cases[] = {
        {"beyond the rifle's reach", 400, false, 6, 10},
        {"beyond reach, no rounds", 400, false, 0, 26},
        {"kind 0 empty, kind 1 out of reach", 56, true, 0, 16},
        {"kind 0 empty alone", 56, false, 0, 26},
    };
    for (const Case& c : cases) {
        WeaponWorld w;
        WeaponTypeRecord& rifle = Weapon(battletest::kWRifle);
        BattleSoldier& s = w.Rifleman();
        WeaponInstance& r = WeaponInstanceAt(s.weapons[0]);
        r.state &= ~kWeaponChambered;
        r.roundsLeft = 0;
        for (int k = 0; k < kKinds; ++k) s.stock[0][k] = 0;
        s.stock[0][0] = static_cast<int16_t>(c.stock);
        if (c.secondKind) {
            rifle.ammoClass[1] = 0;
            rifle.baseAccuracy[1] = 240;
            for (int b = 0; b < 4; ++b) {
                rifle.bandLimit[b][1] = static_cast<int16_t>(b + 1);
                rifle.bandValue[b][1] = 50;
            }
            s.stock[0][1] = 3;
        }
        WeaponState state = s.weaponState;
        state.selectedSlot = 0;
        state.targetTeam = w.Enemy().id;
        state.targetSide = 1;
        state.targetDistance = static_cast<int16_t>(c.distance);
        int status = -1;
        EXPECT_EQ(ChooseAmmoKind(w.Squad(), s, state, &status), c.code) << c.what;
        EXPECT_EQ(status, c.code) << c.what;
    }
}

// After a choice, the friendly-fire check works on the chosen weapon state:
// it clears the target tile, soldier and vehicle, and keeps the new target
// team for the next search.
TEST(WeaponAITest, TheFriendlyFireCheckKeepsTheChosenTargetTeam) {
    WeaponWorld w;
    w.OrderOnEnemy();
    BattleSoldier& s = w.Rifleman();
    s.weapons[3] = -1;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
    // The gun team stands where the enemy squad is.
    w.Gun().tile = w.Enemy().tile;
    w.Gun().element = w.Enemy().element;
    SetRandomSeed(21);
    // Pass after pass (as in the whole cycle above) until the check refuses.
    bool refused = false;
    for (int pass = 0; pass < 60 && !refused; ++pass) {
        s.weaponState.targetTeam = -1;
        s.weaponState.targetSide = 255;
        ActionSlot& a = s.slots[kWeaponActionSlot];
        a.elapsed = 0;
        const bool started = ChooseWeaponAction(s);
        refused = s.statusCode == kStatusTooClose;
        EXPECT_FALSE(refused && started);
        if (!started) AIServices().StartRestAction(s, kWeaponActionSlot);
        if (s.slots[kBodySlot].code != SOL_ACT_REST) {
            PerformAction(s, kBodySlot);
            AIServices().StartRestAction(s, kBodySlot);
        }
        PerformAction(s, kWeaponActionSlot);
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(s.weaponState.targetTeam, w.Enemy().id);
    EXPECT_EQ(s.weaponState.targetSide, 1);
    EXPECT_EQ(s.weaponState.targetTile, -1);
    EXPECT_EQ(s.weaponState.targetElement, 255);
    EXPECT_EQ(s.weaponState.targetSoldier, -1);
    EXPECT_EQ(s.weaponState.targetVehicle, -1);
    EXPECT_EQ(s.weaponState.selectedSlot, 0);
}
