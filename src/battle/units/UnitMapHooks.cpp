/*
 * Connects the battle map to the unit records by installing callbacks on the map and in the
 * process-wide map service hooks. The map passes plain numbers (side, team, soldier, vehicle), and
 * the helpers look up the records in the current battle units at each call. Queries return small
 * copies, while the setters do nothing when a record is not found.
 */
#include "battle/units/UnitMapHooks.h"

#include "battle/map/BattleMap.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Fortifications.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleDamage.h"
#include "battle/units/VehicleGround.h"

namespace {
// Undoes VehicleHookId: 1007 gives side 1, index 7. A negative id means no vehicle.
BattleVehicle* VehicleOfHookId(int id) {
    if (id < 0) return nullptr;
    return FindVehicle(id / kVehicleHookSideStride, id % kVehicleHookSideStride);
}

std::vector<SoldierOnTile> SoldiersOnTile(int side, int tile) {
    std::vector<SoldierOnTile> out;
    if (side != 0 && side != 1) return out;
    for (const BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers) {
        if (s.tile != tile || !IsSoldierAble(s)) continue;
        const BattleTeam* team = SoldierTeam(s);
        SoldierOnTile o;
        o.team = s.team;
        o.soldier = s.id;
        // The vehicle slot is filled in only for a soldier whose team is a vehicle-only team; for
        // others it stays -1.
        o.teamVehicleSlot = team != nullptr && IsVehicleOnlyTeam(*team) ? TeamVehicleIndex(*team) : -1;
        out.push_back(o);
    }
    return out;
}

std::vector<VehicleOnTile> VehiclesOnTile(int side, int tile) {
    std::vector<VehicleOnTile> out;
    if (side != 0 && side != 1) return out;
    // Type -1 marks a record without a vehicle. Vehicles knocked out or worse are left out as
    // well.
    for (const BattleVehicle& v : CurrentBattleUnits().sides[side].vehicles)
        if (v.tile == tile && v.data.vehicleType != -1 && v.damage < kDamageKnockedOut) out.push_back({v.index, v.ownerTeam});
    return out;
}

void SetCasualty(int side, int team, int soldier, int state, int flag) {
    BattleTeam* t = FindTeam(side, team);
    BattleSoldier* s = FindSoldier(side, soldier);
    // Both records must exist, since the casualty rule changes the soldier and the team together.
    if (t != nullptr && s != nullptr) SetSoldierCasualtyState(*t, *s, state, flag);
}

void SetSoldierState(int side, int soldier, int state) {
    if (BattleSoldier* s = FindSoldier(side, soldier)) s->kind = static_cast<int16_t>(state);
}

void ApplyDamage(int side, int vehicle, int mount, int effect, int flag) {
    if (BattleVehicle* v = FindVehicle(side, vehicle)) ApplyVehicleDamage(*v, mount, effect, flag != 0);
}

void SetTeamStatus(int side, int team, int status) {
    if (BattleTeam* t = FindTeam(side, team)) t->status = status;
}
}  // namespace

void InstallUnitMapHooks(BattleMap& map) {
    map.hooks.canVehicleStandAt = [](int vehicle, int tile, int element, int direction) {
        BattleVehicle* v = VehicleOfHookId(vehicle);
        // With no vehicle to test, the place counts as free.
        if (v == nullptr) return true;
        // The mask folds the direction into 0 to 7, so 9 becomes 1 and -1 becomes 7.
        return CanWreckLieAt(*v, tile, element, direction & 7);
    };
    map.hooks.fortificationElementAt = [](int tile, int element) {
        const FortificationList* list = CurrentFortificationList();
        if (list != nullptr) return list->ElementAt(tile, element);
        // Without a fortification list the map's own element id is the answer, or -1 off the map.
        return IsTileOnMap(tile) ? static_cast<int>(MapTileAt(tile).elementId[ElementOrCentre(element)]) : -1;
    };
    // A size callback that is already set on the map is kept.
    if (!map.hooks.vehicleTypeSize) map.hooks.vehicleTypeSize = VehicleTypeSizeOf;
    // Starts from a copy of the hooks in force, so that installing the set again keeps the entries
    // not assigned here.
    MapServiceHooks hooks = MapServiceHooksInForce();
    hooks.units.soldiersOnTile = SoldiersOnTile;
    hooks.units.vehiclesOnTile = VehiclesOnTile;
    hooks.units.setSoldierCasualtyState = SetCasualty;
    hooks.units.setSoldierState = SetSoldierState;
    hooks.units.applyVehicleDamage = ApplyDamage;
    hooks.units.setTeamStatus = SetTeamStatus;
    InstallMapServiceHooks(hooks);
}
