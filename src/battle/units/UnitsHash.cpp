/*
 * Reduces the current battle's units to one 64-bit value by feeding their fields, in a fixed
 * order, into a StateHasher. HashBattleUnits walks the sides, then the weapons, the loose weapon
 * slots and the command teams, with one helper for each kind of record. Pointers go in as ids,
 * serials or presence flags, because addresses differ between runs with the same state. Adding,
 * dropping, reordering or resizing a field changes the result, so values can be compared only
 * between programs that hash the same list.
 */
#include "battle/units/UnitsHash.h"

#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "core/StateHasher.h"

namespace {
// Feeds each element as 16 bits whatever its own type is. The length is part of the array's type,
// so it need not be hashed.
template <typename T, size_t N>
void I16s(StateHasher& h, const T (&values)[N]) {
    for (const T& v : values) h.I16(static_cast<int16_t>(v));
}
template <size_t N>
void U8s(StateHasher& h, const uint8_t (&values)[N]) {
    h.Bytes(values, N);
}

// The roster part of a soldier, reached through the overload for BattleSoldier below.
void Soldier(StateHasher& h, const RosterSoldierData& d) {
    // The full buffer counts, not just the text up to its terminator. Two equal names with
    // different leftover bytes behind them hash differently.
    h.Bytes(reinterpret_cast<const uint8_t*>(d.name), sizeof d.name);
    h.I16(d.soldierType);
    h.U8(d.teamSlot);
    h.U8(d.rank);
    h.I16(d.combinedRating);
    h.I16(d.attributeA);
    h.I16(d.attributeB);
    h.I16(d.experience);
    h.I16(d.morale);
    h.I16(d.role);
    h.I16(d.servicePoints);
    U8s(h, d.awards);
    h.U8(d.wounds);
    h.U8(d.health);
    U8s(h, d.battleCounters);
    h.I32(d.roleCode);
}

// The change count is included, so an action started again with the same code and times still
// gives another value.
void Slot(StateHasher& h, const ActionSlot& a) {
    h.I32(a.code);
    h.I32(a.elapsed);
    h.I32(a.duration);
    h.I16(a.targetTile);
    h.U8(a.targetElement);
    h.U8(a.facing);
    h.I16(a.changeCount);
    h.I32(a.argument);
}

// The soldier's aiming and firing state. Fields that have a Kept twin are hashed along with it, so
// a difference in the held value shows even when the current ones agree.
void State(StateHasher& h, const WeaponState& w) {
    h.U8(w.selectedSlot);
    h.U8(w.selectedKind);
    h.I32(w.fireMode);
    h.I16(w.targetSoldier);
    h.I16(w.targetVehicle);
    h.I16(w.targetTeam);
    h.I8(w.targetSide);
    h.I16(w.targetTile);
    h.U8(w.targetElement);
    h.I16(w.rangedTile);
    h.U8(w.rangingStep);
    h.I16(w.lineObstruction);
    h.I16(w.targetDistance);
    h.U8(w.targetDirection);
    h.I32(w.halfStepState);
    I16s(h, w.targetProtection);
    h.I16(w.rangingCounter);
    h.U8(w.unobserved);
    h.I16(w.hitChance);
    h.I16(w.hitChanceKept);
    h.I16(w.valueAtRange);
    h.I16(w.valueAtRangeKept);
    h.I16(w.stateTailKept);
    h.U8(w.areaFire);
    I16s(h, w.laneTiles);
    h.I16(w.shotAccuracy);
    h.I16(w.shotCover);
    h.I16(w.shotArmour);
    h.I16(w.shotEffect);
}

// Goes through the battle state of one soldier, with the roster record, the two action slots and
// the weapon state nested at fixed points. A new field in BattleSoldier has no effect on the hash
// until it gets a line here.
void Soldier(StateHasher& h, const BattleSoldier& s) {
    h.I16(s.id);
    h.I8(s.side);
    h.U8(s.statusPassByte);
    h.I16(s.kind);
    h.I16(s.team);
    h.I8(s.teamSlot);
    // Picks the roster overload by argument type. The roster has its own health, morale and battle
    // counters, and the battle's values follow separately.
    Soldier(h, s.data);
    U8s(h, s.battleCounters);
    // The rows are fed one after another. Their sizes are fixed by type, so no separator is needed
    // between them.
    for (const auto& slot : s.stock) I16s(h, slot);
    I16s(h, s.weapons);
    h.I16(s.ammoLevel);
    h.I16(s.typeValueA);
    h.I16(s.typeValueB);
    h.I32(s.typeChanceA);
    h.I32(s.typeChanceB);
    h.U8(s.health);
    h.U8(s.suppression);
    h.U8(s.moraleState);
    h.U32(s.moraleEvents);
    h.I16(s.fatigue);
    h.I16(s.exertion);
    I16s(h, s.protectionA);
    I16s(h, s.protectionB);
    h.U8(s.posture);
    h.U8(s.postureKept);
    h.I16(s.tile);
    h.U8(s.element);
    h.U8(s.facing);
    h.I16(s.keptStepTile);
    h.U8(s.keptStepElement);
    h.U8(s.keptStepDirection);
    U8s(h, s.threatMask);
    h.I16(s.threatKept);
    h.I16(s.morale);
    h.I16(s.baseMorale);
    h.I16(s.alarm);
    // Both slots go in, in index order, so the same action in the other slot counts as a different
    // state.
    Slot(h, s.slots[0]);
    Slot(h, s.slots[1]);
    h.I16(s.waypointIndex);
    h.I16(s.stepTargetTile);
    h.U8(s.stepTargetElement);
    h.U8(s.noProgress);
    h.I16(s.spotChoice);
    h.I16(s.lastTile);
    h.U8(s.lastElement);
    h.I16(s.beforeTile);
    h.U8(s.beforeElement);
    h.U8(s.failedSteps);
    h.I16(s.stepDistance);
    h.I16(s.relocationLength);
    State(h, s.weaponState);
    h.I16(s.lastTargetTeam);
    h.I16(s.lastTargetTile);
    h.I32(s.moveState);
    h.I32(s.statusCode);
    h.I32(s.statusKept);
    h.U8(s.spotted);
    h.I16(s.readiness);
    h.I16(s.nearestEnemy);
    h.I16(s.baseLoad);
    I16s(h, s.load);
    h.U8(s.bounding);
    h.U8(s.closeEngagement);
    h.I16(s.assaultSoldier);
    h.I16(s.assaultVehicle);
    h.U8(s.teamAIMark);
    h.U8(s.stockFlag);
    h.U8(s.alternative);
    h.I16(s.homeTeam);
    h.U8(s.progressFlag);
    h.I16(s.aimValue);
    h.I8(s.shotCounter);
    h.I16(s.lastTargetSoldier);
    h.I16(s.shock);
    h.I32(s.mostStrenuous);
    h.U8(s.stunned);
    h.I8(s.locationsTaken);
    h.I16(s.shockEffect);
    h.I16(s.fatigueEffect);
    h.I16(s.moraleLoss);
    h.I16(s.moraleBeforeLeadership);
    h.U8(s.stateTimers);
}

// One team order. Team calls this for four of them: the current order, the AI's order, the ordered
// command and its copy. The serial keeps two otherwise equal orders apart.
void Order(StateHasher& h, const TeamOrder& o) {
    h.I32(o.kind);
    h.I16(o.tile);
    h.U8(o.element);
    h.I16(o.targetTeam);
    h.I8(o.targetSide);
    h.U32(o.serial);
    h.U8(o.flag);
}

// Goes through one battle team: its roster data, then its roles, position, alert state, orders,
// route and firepower tables. Members and roles are stored as numbers and go in directly; only the
// bound order and the command team are pointers and need replacing.
void Team(StateHasher& h, const BattleTeam& t) {
    h.I16(t.id);
    h.I8(t.side);
    h.Bytes(reinterpret_cast<const uint8_t*>(t.data.name), sizeof t.data.name);
    h.I16(t.data.teamType);
    I16s(h, t.data.members);
    h.U8(t.data.vehicle);
    h.U8(t.data.unused);
    h.I16(t.data.averageAdjustedMorale);
    h.I16(t.data.averageExperience);
    h.I16(t.data.pointValue);
    h.I16(t.data.averageMorale);
    h.I32(t.data.formationId);
    h.I32(t.data.value);
    h.I32(t.data.slot);
    h.I32(t.teamClass);
    h.Bytes(reinterpret_cast<const uint8_t*>(t.displayName), sizeof t.displayName);
    h.I32(t.status);
    h.I16(t.firepower);
    h.I16(t.memberCount);
    h.I16(t.commandInForce);
    h.I16(t.commandMark);
    h.U8(t.commandingRank);
    h.I16(t.ownCommand);
    h.I16(t.leader);
    h.I16(t.gunner);
    h.I16(t.loader);
    h.I16(t.fourthRole);
    h.I16(t.thirdRole);
    h.I32(t.facingState);
    h.U8(t.facing);
    h.U8(t.preferredFacing);
    h.I16(t.tile);
    h.U8(t.element);
    h.I16(t.destTile);
    h.U8(t.destElement);
    I16s(h, t.protectionA);
    I16s(h, t.protectionB);
    h.U8(t.alert);
    h.U8(t.threatened);
    h.U8(t.alertKept);
    h.I32(t.contactState);
    h.U8(t.threatenedDirections);
    h.I16(t.threatPressure);
    h.U8(t.spottedDirections);
    h.U8(t.inSightDirections);
    h.I16(t.averageExperience);
    h.I16(t.averageMorale);
    h.I16(t.averageFatigue);
    h.U8(t.postureClass);
    h.I16(t.teamMorale);
    h.U32(t.flags);
    h.U32(t.detachFlags);
    h.I16(t.moralePenalty);
    h.U8(t.suppressed);
    // Only whether an order is bound is recorded, since the address itself would differ from run
    // to run.
    h.Bool(t.boundOrder != nullptr);
    h.U8(t.orderSubPosition);
    h.U8(t.forcedOrder);
    Order(h, t.currentOrder);
    h.I16(t.waypointCount);
    h.I16(t.waypointIndex);
    // The loop covers the whole container and does not stop at waypointCount. The count and the
    // index are hashed just before it, so progress along an unchanged route shows too.
    for (const Waypoint& w : t.waypoints) {
        h.I16(w.tile);
        h.U8(w.element);
        h.U8(w.facing);
    }
    Order(h, t.aiOrder);
    Order(h, t.orderedCommand);
    Order(h, t.orderedCommandCopy);
    h.I32(t.stepClock);
    h.I16(t.stepCounter);
    // The command team is named by its serial, with -1 for none. Its contents are hashed once, in
    // the command team pass at the end.
    h.I16(t.commandTeam != nullptr ? t.commandTeam->serial : -1);
    h.U8(t.spotted);
    h.I16(t.originTeam);
    h.I16(t.lostVehicle);
    I16s(h, t.ridersAway);
    h.I16(t.bounding);
    I16s(h, t.firepowerBySoldiers);
    I16s(h, t.firepowerByArmour);
    h.U8(t.staticPosition);
    h.U8(t.canFireCopy);
    h.U8(t.lostVehicleFlag);
    I16s(h, t.rangedTiles);
    h.I32(t.actionTimeLeft);
    h.I16(t.lastSeenTile);
    h.U8(t.lastSeenElement);
    h.I32(t.lastSeenTime);
    h.U8(t.carried);
    h.I16(t.exposure);
    h.I16(t.stress);
    h.I8(t.reacting);
    h.U8(t.hazardMessage);
    h.I32(t.underFireClock);
    h.U8(t.engaged);
}

// Goes through one vehicle: its roster damage, mounts, crew seats, movement and threat state. The
// current, previous and next positions each go in down to the sub-position, so two vehicles on the
// same element at different points of a step differ.
void Vehicle(StateHasher& h, const BattleVehicle& v) {
    h.I16(v.index);
    h.I8(v.side);
    h.I16(v.data.vehicleType);
    U8s(h, v.data.gunDamage);
    h.U8(v.data.hullDamage);
    h.U8(v.data.stateDamage);
    h.I16(v.ownerTeam);
    // Each mount brings its weapons, rounds and facings together, so moving a round from one mount
    // to another changes the value.
    for (const VehicleMountState& m : v.mount) {
        I16s(h, m.weapons);
        for (const auto& place : m.rounds) I16s(h, place);
        h.I16(m.facing);
        h.I16(m.desiredFacing);
        h.I16(m.aimTarget);
    }
    I16s(h, v.seats);
    U8s(h, v.exposed);
    h.I32(v.groundState);
    h.U8(v.damage);
    I16s(h, v.protectionA);
    I16s(h, v.protectionB);
    h.I32(v.movementState);
    h.I16(v.speed);
    h.I16(v.tile);
    h.U8(v.element);
    h.U8(v.subX);
    h.U8(v.subY);
    h.I16(v.previousTile);
    h.U8(v.previousElement);
    h.U8(v.previousSubX);
    h.U8(v.previousSubY);
    h.I16(v.nextTile);
    h.U8(v.nextElement);
    h.U8(v.nextSubX);
    h.U8(v.nextSubY);
    h.I16(v.plannedFacing);
    h.I32(v.stepCost);
    h.U32(v.plannedSerial);
    h.I16(v.stuckCounter);
    h.U8(v.blocked);
    h.I16(v.driveTile);
    h.U8(v.driveElement);
    h.I16(v.placementResult);
    h.I16(v.lastTile);
    h.U8(v.lastElement);
    // Heights are signed bytes and are fed one at a time, because U8s takes only unsigned arrays.
    for (int8_t height : v.heights) h.I8(height);
    h.I16(v.giveUp);
    h.I16(v.aimFacing);
    h.U8(v.aimState);
    h.I16(v.threatFacing);
    h.I16(v.threatValue);
    h.U8(v.smokeFired);
    h.U8(v.threatTargets);
    U8s(h, v.threatMask);
    h.U8(v.alternative);
    h.I16(v.carriedTeam);
    h.I8(v.facingChanged);
}

// Holder and vehicle are each stored as a number with a side, so the links go in as they are. A
// weapon that changes hands alters the hash even if its rounds and wear stay the same.
void Weapon(StateHasher& h, const WeaponInstance& w) {
    h.I16(w.id);
    h.I16(w.weaponType);
    h.I16(w.holder);
    h.I8(w.holderSide);
    h.I16(w.tile);
    h.I16(w.crewLink);
    h.U8(w.looseSlot);
    h.I16(w.vehicle);
    h.I8(w.vehicleSide);
    h.U8(w.mount);
    h.U8(w.gun);
    h.U32(w.state);
    h.U8(w.loadedKind);
    h.U8(w.loadKind);
    h.I16(w.roundsLeft);
    h.I16(w.wear);
    h.U8(w.ammoOut);
}

// Goes through one command team. Its links to the battle team, the orders and the target teams are
// pointers, so each is replaced by a number or a flag.
void Command(StateHasher& h, const CommandTeam& c) {
    // The name varies in length, so its size goes first. Without it, the end of a longer name
    // could read the same as a shorter name followed by the next field.
    h.U32(static_cast<uint32_t>(c.name.size()));
    h.Bytes(reinterpret_cast<const uint8_t*>(c.name.data()), c.name.size());
    h.I8(c.side);
    h.U8(c.commandClass);
    h.I8(c.mobilityClass);
    h.U32(c.real);
    h.I32(c.controller);
    h.U32(c.reporting);
    h.U32(c.sightKind);
    h.I16(c.position.tileIndex);
    h.I8(c.position.cellColumn);
    h.I8(c.position.cellRow);
    h.I8(c.position.subPosition);
    h.I8(c.position.element);
    h.I16(c.serial);
    h.U8(c.facing);
    h.I16(c.strength);
    h.I16(c.baseStrength);
    h.I16(c.maxStrength);
    h.I16(c.maxBaseStrength);
    h.I16(c.morale);
    h.U16(c.firepower);
    h.U8(c.steady);
    h.I16(c.memberCount);
    h.I16(c.moving);
    h.I16(c.cellSpace);
    h.I16(c.moveRate);
    h.I16(c.initiativeDelay);
    h.I32(c.ownerLink);
    h.U8(c.aiGroup);
    h.U32(c.flagsA);
    h.U32(c.flagsB);
    h.U32(c.rangeWord);
    // The id and the side are both needed, because battle teams are looked up by side and number.
    // Without a battle team both are -1.
    h.I16(c.battleTeam != nullptr ? c.battleTeam->id : -1);
    h.I8(c.battleTeam != nullptr ? c.battleTeam->side : -1);
    h.U16(c.routeNode);
    h.I16(c.secondRouteNode);
    // The flag keeps a team with no current order apart from one whose order has type -1, which
    // the next value alone could not do.
    h.Bool(c.currentOrder != nullptr);
    h.I32(c.currentOrder ? c.currentOrder->type : -1);
    // Records only that something is queued; a second order added behind the first leaves this
    // value as it is.
    h.Bool(c.queuedOrder != nullptr);
    h.U32(c.flagsC);
    h.Bytes(c.layerBytes, sizeof c.layerBytes);
    h.I16(c.shootersAssigned);
    h.I16(c.savedSubPosition);
    h.I16(c.lastInitiativeCheck);
    h.I16(c.lastContactPeriod);
    h.U8(c.goalFacing);
    // Targets go in by serial. Following the pointers instead could loop forever if two teams
    // target each other.
    h.I16(c.assignedTarget != nullptr ? c.assignedTarget->serial : -1);
    h.I16(c.savedTarget != nullptr ? c.savedTarget->serial : -1);
    h.I16(c.typeOneOrders);
}
}  // namespace

// Adds the units to a hasher the caller supplies, so they can be combined with other state in one
// value. It only reads the units.
void HashBattleUnits(StateHasher& h) {
    const BattleUnits& u = CurrentBattleUnits();
    for (const SideUnits& side : u.sides) {
        // Each count goes in ahead of its elements, so records cannot shift from one list into the
        // next unnoticed: three soldiers and two teams never start like two soldiers and three
        // teams.
        h.U32(static_cast<uint32_t>(side.soldiers.size()));
        for (const BattleSoldier& s : side.soldiers) Soldier(h, s);
        h.U32(static_cast<uint32_t>(side.teams.size()));
        for (const BattleTeam& t : side.teams) Team(h, t);
        h.U32(static_cast<uint32_t>(side.vehicles.size()));
        for (const BattleVehicle& v : side.vehicles) Vehicle(h, v);
        h.I16(side.teamsInUse);
        h.I16(side.airSupportVehicle);
        h.I16(side.moraleBaseline);
    }
    h.U32(static_cast<uint32_t>(u.weapons.size()));
    for (const WeaponInstance& w : u.weapons) Weapon(h, w);
    // The rounds are hashed even for a slot that is not in use, so leftovers in a freed slot still
    // count.
    for (const LooseWeaponSlot& l : u.loose) {
        h.U8(l.inUse);
        I16s(h, l.rounds);
    }
    // The command team lists must exist by now, since the pointer is followed without a test.
    const CommandTeamLists& lists = *u.commandTeams;
    h.U32(static_cast<uint32_t>(lists.global.size()));
    for (const auto& c : lists.global) Command(h, *c);
    // Both counters go in because they shape later serials and names: two battles with equal teams
    // but different counters can still drift apart.
    h.I16(lists.serialCounter);
    h.I32(lists.nameCounter);
}

// Starts from a fresh hasher, so the result depends on the units alone.
uint64_t HashBattleUnits() {
    StateHasher h;
    HashBattleUnits(h);
    return h.Value();
}
