/*
 * Walks a roster without changing it and reports the first broken cross-reference rule. Soldiers
 * and vehicles are checked first, because the team pass uses their counts as limits. That pass
 * enters the naming team for each soldier and vehicle in two owner tables, so an entry that is
 * already marked reveals a double claim.
 */
#include "state/RosterInvariants.h"

#include <vector>

#include "state/Roster.h"

namespace {
// Returns false in every case, so a check can store its reason and leave in one statement.
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}
}  // namespace

bool CheckRosterInvariants(const Roster& r, std::string* why) {
    const int S = r.SoldierCount(), V = r.VehicleCount();
    for (int i = 0; i < S; ++i) {
        if (!r.soldiers[i]) return Fail(why, "null soldier " + std::to_string(i));
        if (r.soldiers[i]->index != i) return Fail(why, "soldier index " + std::to_string(i));
    }
    if (V > kMaxRosterVehicles) return Fail(why, "more than 128 vehicles");
    for (int i = 0; i < V; ++i) {
        if (!r.vehicles[i]) return Fail(why, "null vehicle " + std::to_string(i));
        if (r.vehicles[i]->index != i) return Fail(why, "vehicle index " + std::to_string(i));
    }
    std::vector<int> soldierTeam(S, -1), vehicleTeam(V, -1);
    for (int t = 0; t < r.TeamCount(); ++t) {
        if (!r.teams[t]) return Fail(why, "null team " + std::to_string(t));
        const RosterTeam& team = *r.teams[t];
        if (team.index != t) return Fail(why, "team index " + std::to_string(t));
        for (int k = 0; k < kRosterMemberSlots; ++k) {
            int m = team.data.members[k];
            if (m == -1) continue;
            // Must precede the table lookup below, which uses m as an index.
            if (m < 0 || m >= S)
                return Fail(why, "team " + std::to_string(t) + " member " + std::to_string(k) + " out of range");
            if (soldierTeam[m] != -1)
                return Fail(why, "soldier " + std::to_string(m) + " listed twice (team " + std::to_string(t) + ")");
            soldierTeam[m] = t;
        }
        if (team.data.vehicle != kNoVehicle) {
            int v = team.data.vehicle;
            if (v >= V) return Fail(why, "team " + std::to_string(t) + " vehicle out of range");
            if (vehicleTeam[v] != -1) return Fail(why, "vehicle " + std::to_string(v) + " used by two teams");
            vehicleTeam[v] = t;
        }
        // The low byte is the team number: 0x300 fails and 0x301 passes.
        if (team.data.formationId != -1 && (team.data.formationId & 0xFF) == 0)
            return Fail(why, "team " + std::to_string(t) + " has no team number");
    }
    return true;
}
