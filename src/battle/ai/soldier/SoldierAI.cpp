/*
 * Chooses what a soldier does next in either of two slots, body and weapon. ChooseNextAction hands
 * the slot to its own ladder of behaviours, where the first one that acts ends the search and a
 * rest is the last resort. Being out of play comes first, then captivity, and a fatigue test at
 * the end can still replace the choice with a rest. The slots are linked: the body ladder reads
 * whether the weapon slot is firing. Rests and fatigue tests draw from the game's generator, so
 * the order of calls affects later draws.
 */
#include "battle/ai/soldier/SoldierAI.h"

#include "battle/ai/soldier/CrewAI.h"
#include "battle/ai/soldier/FiringCycle.h"
#include "battle/ai/soldier/SoldierMorale.h"
#include "battle/ai/soldier/SoldierMovement.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/Actions.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

// A null team counts as false here and in ActsAsVehicle, so a soldier without a team takes the
// foot soldier's path through both ladders.
bool VehicleOnly(const BattleTeam* team) { return team != nullptr && IsVehicleOnlyTeam(*team); }
bool ActsAsVehicle(const BattleTeam* team) { return team != nullptr && IsVehicleTeam(*team); }

// A weapon instance that is damaged or destroyed (badly jammed or broken).
bool WeaponBroken(const WeaponInstance& w) { return (w.state & (kWeaponBadlyJammed | kWeaponDestroyed)) != 0; }

// The weapon slot's choice of weapon after a rest.
void SelectWeaponAfterRest(BattleSoldier& s, const BattleTeam* team) {
    const uint8_t selected = s.weaponState.selectedSlot;
    const bool selectionUsable = selected < kWeaponSlots && s.weapons[selected] != -1;
    // Status 19 keeps the selection whatever it is; status 26 keeps it only while the selected
    // slot still holds a weapon.
    if (s.statusCode == 19 || (selectionUsable && s.statusCode == 26)) return;
    // Slot 4 is the fallback when nothing else matches. Slot 3 is judged by its stock, not by a
    // weapon index as slots 0 to 2 are.
    int slot = 4;
    if (s.weapons[0] != -1) slot = 0;
    else if (s.weapons[1] != -1) slot = 1;
    else if (s.weapons[2] != -1 && !VehicleOnly(team)) slot = 2;
    else if (s.stock[3][1] > 0 && !VehicleOnly(team)) slot = 3;
    else if (ActsAsVehicle(team)) slot = 255;
    WeaponState& w = s.weaponState;
    w.selectedSlot = static_cast<uint8_t>(slot);
    // With 255 nothing is selected, and the loaded kind and targets keep their old values.
    if (slot == 255) return;
    const WeaponInstance* weapon = FindWeaponInstance(s.weapons[slot]);
    w.selectedKind = weapon != nullptr ? weapon->loadedKind : 255;
    w.unobserved = 0;
    w.targetSoldier = -1;
    w.targetVehicle = -1;
}

// The weapon type of the soldier's selected weapon, null without one.
const WeaponTypeRecord* SelectedWeaponType(const BattleSoldier& s) {
    const uint8_t slot = s.weaponState.selectedSlot;
    if (slot >= kWeaponSlots) return nullptr;
    const WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
    // The type index is checked against the table before WeaponTypeAt reads it; a bad index counts
    // as no weapon.
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

void ChooseBodyAction(BattleSoldier& s, BattleTeam* team) {
    if (VehicleOnly(team)) return;  // the vehicle acts for its crew
    // The chain stops at the first behaviour that returns true, so the later ones neither run nor
    // change the slot.
    const bool acted = RestIfOutOfPlay(s, kBodySlot) || RunCaptiveBehaviour(s, kBodySlot) ||
                       RunMoraleBehaviour(s, kBodySlot);
    if (ActsAsVehicle(team)) return;  // a gun crew: no fatigue test
    if (!acted) {
        const WeaponTypeRecord* weapon = SelectedWeaponType(s);
        const bool firing = s.slots[kWeaponActionSlot].code == SOL_ACT_FIRE;
        // While the weapon slot fires, the body may move only if the weapon type has flag 1;
        // otherwise it rests until the firing is over.
        if (firing && (weapon == nullptr || (weapon->flagByte & 0x01) == 0)) StartRestAction(s, kBodySlot);
        else if (!ChooseMoveAction(s)) StartRestAction(s, kBodySlot);
    }
    TakeFatigueRest(s, kBodySlot);
}

void ChooseWeaponSlotAction(BattleSoldier& s, BattleTeam* team) {
    bool acted = RestIfOutOfPlay(s, kWeaponActionSlot) || RunCaptiveBehaviour(s, kWeaponActionSlot);
    if (!acted && team != nullptr && TeamVehicle(*team) != nullptr) {
        // A crew's own action comes before the morale behaviour, the reverse of a foot soldier's
        // order of concerns. The exposure is refreshed whether or not the crew acted.
        acted = ChooseCrewAction(s);
        UpdateCrewExposure(s);
    }
    if (!acted) acted = RunMoraleBehaviour(s, kWeaponActionSlot);
    if (!acted) {
        const bool started = ChooseWeaponAction(s);
        // An AIM or FIRE in the slot turns the soldier, whether or not the
        // choice started it.
        const ActionSlot& a = s.slots[kWeaponActionSlot];
        if (a.code == SOL_ACT_AIM || a.code == SOL_ACT_FIRE) s.facing = a.facing;
        // Scavenging is tried only when no weapon action started, and the rest only when
        // scavenging moved nothing.
        if (!started && !ScavengeAmmunition(s)) StartRestAction(s, kWeaponActionSlot);
    }
    TakeFatigueRest(s, kWeaponActionSlot);
}

// --- scavenging ------------------------------------------------------------------------

// What a weapon slot 0..3 needs: 0 no weapon, 1 a broken or empty one, else
// 1 + the rounds of every kind in stock.
int SlotNeed(const BattleSoldier& s, int slot) {
    const WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
    if (w == nullptr) return 0;
    int rounds = 0;
    for (int k = 0; k < kKinds; ++k) rounds += s.stock[slot][k] > 0 ? s.stock[slot][k] : 0;
    if (WeaponBroken(*w) || rounds == 0) return 1;
    return 1 + rounds;
}

// The rounds of the kind the soldier's type carries for the slot.
int TypeCarries(const BattleSoldier& s, int slot, int kind) {
    const int type = s.data.soldierType;
    if (type < 0 || type >= SoldierTypeCount()) return 0;
    return SoldierTypeAt(type).ammo[slot][kind];
}

// The tile tests come before the distance, which is taken only between two places on the map.
bool FallenQualifies(const BattleSoldier& f, const BattleSoldier& s) {
    if (f.health != kHealthIncapacitated && f.health != kHealthKilled) return false;
    if (f.kind >= kKindSurrendered || f.team == -1 || f.ammoLevel <= 0) return false;
    if (!IsTileOnMap(f.tile) || !IsTileOnMap(s.tile)) return false;
    return GetElementDistance(s.tile, s.element, f.tile, f.element, true) < kScavengeReach;
}

// Takes the fallen soldier's weapon in a slot with its rounds; the taker's
// own (broken or empty) weapon of that slot goes to the fallen soldier, so
// that no weapon is left with a holder that does not carry it. Whether
// rounds came with it.
bool TakeWeapon(BattleSoldier& s, BattleSoldier& f, int slot) {
    bool hadRounds = false;
    for (int k = 0; k < kKinds; ++k) {
        if (f.stock[slot][k] > 0) hadRounds = true;
        s.stock[slot][k] = f.stock[slot][k] > 0 ? f.stock[slot][k] : 0;
        f.stock[slot][k] = 0;
    }
    if (!hadRounds) return false;
    // Both instances are looked up before either soldier's slot is overwritten; once the fallen
    // soldier's entry is replaced, it no longer leads to the weapon being taken.
    WeaponInstance* taken = FindWeaponInstance(f.weapons[slot]);
    WeaponInstance* own = FindWeaponInstance(s.weapons[slot]);
    f.weapons[slot] = own != nullptr ? own->id : -1;
    if (own != nullptr) {
        own->holder = f.id;
        own->holderSide = f.side;
    }
    s.weapons[slot] = taken != nullptr ? taken->id : -1;
    if (taken != nullptr) {
        taken->holder = s.id;
        taken->holderSide = s.side;
    }
    UpdateSoldierLoad(s);
    UpdateSoldierLoad(f);
    return true;
}

}  // namespace

void ChooseNextAction(BattleSoldier& soldier, int slot) {
    BattleTeam* team = SoldierTeam(soldier);
    if (slot == kBodySlot) ChooseBodyAction(soldier, team);
    else if (slot == kWeaponActionSlot) ChooseWeaponSlotAction(soldier, team);
}

// An aim, or a fire at an unobserved target, is dropped when the AI order's kind or tile has
// changed and the action points at another tile than the ordered one. Any rest, old or just made
// here, then has its elapsed time set to its duration, so no waiting remains before the new order.
void CancelActionsOnNewOrder(BattleTeam& team, BattleSoldier& soldier, int slot) {
    if (slot != kBodySlot && slot != kWeaponActionSlot) return;
    ActionSlot& a = soldier.slots[slot];
    const TeamOrder& ai = team.aiOrder;
    const TeamOrder& copy = team.orderedCommandCopy;
    if (ai.kind != copy.kind || ai.tile != copy.tile) {
        const bool aimed = a.code == SOL_ACT_AIM || a.code == kActAimPrepare ||
                           (a.code == SOL_ACT_FIRE && soldier.weaponState.unobserved != 0);
        if (aimed && a.targetTile != team.orderedCommand.tile) a.code = SOL_ACT_REST;
    }
    if (a.code == SOL_ACT_REST) a.elapsed = a.duration;
}

void StartRestAction(BattleSoldier& s, int slot) {
    if (slot != kBodySlot && slot != kWeaponActionSlot) return;
    ActionSlot& a = s.slots[slot];
    // A rest that follows a rest keeps its elapsed time and change count, though its duration is
    // drawn anew.
    if (a.code != SOL_ACT_REST) {
        ++a.changeCount;
        a.elapsed = 0;
    }
    a.code = SOL_ACT_REST;
    const int r = GameRandom() % 20;  // draw: the rest's length
    // With attributeA 57 the division gives 5, so the rest lasts the base less 5 to 24.
    a.duration = kRestBaseDuration - s.data.attributeA / 10 - r;
    a.targetTile = s.tile;
    a.targetElement = s.element;
    a.facing = s.facing;
    if (slot == kWeaponActionSlot) SelectWeaponAfterRest(s, SoldierTeam(s));
    // Cowering is set last and so keeps the rest's duration, target and facing.
    if (s.suppression == 4) a.code = SOL_ACT_COWER;
}

bool RestIfOutOfPlay(BattleSoldier& s, int slot) {
    // A rider's home team; an index outside the side's teams counts as none.
    if (s.homeTeam != -1 && FindTeam(s.side, s.homeTeam) != nullptr) {
        StartRestAction(s, slot);
        return true;
    }
    if (s.health >= kHealthIncapacitated) {
        // An incapacitated soldier first goes prone through the body slot; if that change cannot
        // start, it rests as it is.
        if (slot == kBodySlot && s.posture != kPostureProne && StartPostureChange(s, kPostureProne)) return true;
        StartRestAction(s, slot);
        return true;
    }
    const BattleTeam* team = SoldierTeam(s);
    if (team != nullptr && team->status >= kTeamDestroyed) {
        StartRestAction(s, slot);
        return true;
    }
    return false;
}

void TakeFatigueRest(BattleSoldier& s, int slot) {
    if (slot != kBodySlot && slot != kWeaponActionSlot) return;
    // Drawn before the morale test, so the generator advances even for a soldier that cannot rest
    // here.
    const int r = GameRandom() % 50;  // draw: the fatigue roll
    const int w = ActionExertion(s.slots[slot].code) * (s.moveState == 1 ? 8 : 5);
    // At fatigue 480 there are 32 points left. An exertion of 3 weighs 24 in move state 1, so
    // rolls of 9 or more bring a rest; in other states it weighs 15 and the roll must reach 18.
    if (512 - s.fatigue >= r + w) return;
    if (s.moraleState <= 2 || s.moraleState == 7) return;
    if (slot == kBodySlot) s.moveState = 1;
    StartRestAction(s, slot);
}

bool ScavengeAmmunition(BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    if (ActsAsVehicle(team)) return false;
    int need[kCarriedWeaponSlots];
    for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) need[slot] = SlotNeed(s, slot);
    // A need of 1, a broken or empty weapon, starts the search even with ample ammunition; a need
    // of 0, no weapon at all, does not.
    if (s.ammoLevel >= kScavengeAmmoLevel && need[0] != 1 && need[1] != 1 && need[2] != 1) return false;
    const bool mayTakeSlot0 = s.kind == kKindCrewman && team != nullptr && team->loader != s.id &&
                              team->thirdRole != s.id;
    bool moved = false;
    for (int side = 0; side < kSides; ++side) {
        const bool enemy = side != s.side;
        const int count = SoldierCount(side);
        for (int i = 0; i < count; ++i) {
            // Enemy fallen are searched only while no slot has a working weapon with rounds. The
            // test is repeated for each one because a top-up raises a need to 2.
            if (enemy && (need[0] > 1 || need[1] > 1 || need[2] > 1)) break;
            BattleSoldier& f = SoldierAt(side, i);
            if (&f == &s || !FallenQualifies(f, s)) continue;
            for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
                if (enemy && slot != 1) continue;
                const WeaponInstance* theirs = FindWeaponInstance(f.weapons[slot]);
                if (theirs == nullptr) continue;
                const WeaponInstance* mine = FindWeaponInstance(s.weapons[slot]);
                if (need[slot] > 0 && mine != nullptr && mine->weaponType == theirs->weaponType) {
                    for (int k = 0; k < kKinds; ++k) {
                        const int carries = TypeCarries(s, slot, k);
                        // Rounds move one at a time up to the load of the soldier's type: with 25
                        // of 40 carried and 30 on the fallen soldier, 15 move and 15 stay.
                        while (f.stock[slot][k] > 0 && s.stock[slot][k] < carries) {
                            --f.stock[slot][k];
                            ++s.stock[slot][k];
                            moved = true;
                        }
                    }
                    need[slot] = 2;
                }
                // Once anything has moved, no weapon changes hands for the rest of the search, but
                // matching weapons can still be topped up from other fallen soldiers.
                if (moved || WeaponBroken(*theirs) || need[slot] > 1) continue;
                if (slot == 0 && !(mayTakeSlot0 && s.load[1] < 100 && f.load[1] < 100)) continue;
                // The needs were worked out once, above; only moved rounds
                // change one (to 2).
                if (TakeWeapon(s, f, slot)) moved = true;
            }
            if (moved)
                if (BattleTeam* fallenTeam = FindTeam(f.side, f.team)) UpdateTeamMorale(*fallenTeam);
        }
    }
    // Without a gain the slot is left untouched, and the caller starts a rest instead.
    if (!moved) return false;
    ActionSlot& a = s.slots[kWeaponActionSlot];
    ++a.changeCount;
    a.code = SOL_ACT_AMMO;
    a.elapsed = 0;
    a.duration = kScavengeDuration;
    s.statusCode = kStatusScavenging;
    return true;
}
