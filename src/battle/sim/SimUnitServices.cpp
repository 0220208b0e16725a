/*
 * Forwards the unit rules' calls to the simulation's free functions, or reads the contact grid
 * directly for the two contact queries. Most methods share their name with the function they
 * forward to, so the leading :: decides which one runs.
 */
#include "battle/sim/SimUnitServices.h"

#include "battle/sim/ContactGrid.h"
#include "battle/sim/Movement.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/TeamAlert.h"
#include "battle/units/BattleRecords.h"

// Without an entry `out` stays untouched; a null `out` just asks whether the entry exists.
bool SimUnitServices::GetContact(int side, int team, int enemy, ContactEntry* out) {
    const ContactGridEntry* e = GetContactEntry(side, team, enemy);
    if (e == nullptr) return false;
    if (out != nullptr) {
        out->seen = e->inSight != 0;
        out->distance = e->distance;
        out->lineOfSight = e->lineOfSight;
        out->inSight = e->inSight != 0;
        out->spotted = e->spotted != 0;
    }
    return true;
}

int SimUnitServices::FacedEnemy(int side, int team) {
    const ContactRowHead* row = GetContactRow(side, team);
    return row != nullptr ? row->nearest : -1;
}

void SimUnitServices::AddFireThreatToCell(int tile, int side, int amount) {
    ::AddFireThreatToCell(tile, amount, 1, 8, 0, side);
}

// Without the :: this would call itself without end.
void SimUnitServices::ClearContactGrid() { ::ClearContactGrid(); }

int SimUnitServices::GetTeamStateCode(const CommandTeam& team) { return ::GetTeamStateCode(team, nullptr); }

void SimUnitServices::SpreadTeamAlertToMembers(BattleTeam& team) { ::SpreadTeamAlertToMembers(team); }

// Built on the first call; later calls return the same object.
SimUnitServices& TheSimUnitServices() {
    static SimUnitServices services;
    return services;
}

// A carrier without a vehicle moves nothing.
void SimUnitServices::MoveHitchedGun(BattleTeam& carrier, BattleTeam& /*gun*/) {
    if (BattleVehicle* v = TeamVehicle(carrier)) ::MoveHitchedGun(carrier, *v);
}

void SimUnitServices::NotifyVehicleHit(const BattleVehicle& vehicle, int mount, int effect) {
    ::NotifyVehicleState(vehicle, mount, effect);
}
