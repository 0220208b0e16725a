// Force replacements, resupply and losses: the replacement pool with its
// saved form and delivery, the listing of needs, the resupply, the day
// availability losses, attrition, refit and the difficulty factors.
#include <algorithm>
#include <cmath>
#include <new>

#include "rules/GameRandom.h"
#include "state/RosterServices.h"
#include "data/WeaponQueries.h"
#include "state/BinaryFields.h"
#include "state/ForcePoolTable.h"
#include "state/Forces.h"
#include "state/GameState.h"
#include "state/TypeTableQueries.h"

namespace {
// Units of one saved pool: needs times counts (keeps a delivery bounded).
constexpr int64_t kMaxSavedNeedUnits = 65535;

// Stops at 65535, since wrapping to 0 would lose the whole need.
uint16_t Bump(uint16_t c) { return c == 65535 ? c : static_cast<uint16_t>(c + 1); }

// The negated comparison also turns a NaN into 0.
float Clamp01(float v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; }
}  // namespace

// --- replacement pool ---------------------------------------------------------------

bool ReplacementPool::AddSoldierNeed(int16_t soldierType, int32_t teamClass, int16_t role, uint8_t nation) {
    // -1 means no type, so nothing is listed.
    if (soldierType == -1) return false;
    for (size_t i = 0; i < soldierNeeds.size(); ++i) {
        const SoldierNeed& n = soldierNeeds[i];
        // Needs that agree in all four fields share one record. The count sits at the same index
        // in the parallel vector, so the two vectors must grow and shrink together.
        if (n.soldierType == soldierType && n.teamClass == teamClass && n.role == role && n.nation == nation) {
            soldierNeedCounts[i] = Bump(soldierNeedCounts[i]);
            return true;
        }
    }
    soldierNeeds.push_back({soldierType, teamClass, role, nation});
    soldierNeedCounts.push_back(1);
    return true;
}

bool ReplacementPool::AddVehicleNeed(int16_t vehicleType) {
    if (vehicleType == -1) return false;
    for (size_t i = 0; i < vehicleNeeds.size(); ++i) {
        if (vehicleNeeds[i] == vehicleType) {
            vehicleNeedCounts[i] = Bump(vehicleNeedCounts[i]);
            return true;
        }
    }
    vehicleNeeds.push_back(vehicleType);
    vehicleNeedCounts.push_back(1);
    return true;
}

void ReplacementPool::Clear() {
    soldierNeeds.clear();
    soldierNeedCounts.clear();
    vehicleNeeds.clear();
    vehicleNeedCounts.clear();
}

void ReplacementPool::Assign(const ReplacementPool& other) {
    if (&other == this) return;
    vehicleNeeds = other.vehicleNeeds;
    vehicleNeedCounts = other.vehicleNeedCounts;
    soldierNeeds = other.soldierNeeds;
    soldierNeedCounts = other.soldierNeedCounts;
}

// Returns the lowest team type of the side that lists the vehicle among its variants, or -1. A
// variant list ends at its first -1.
int FindTeamTypeForVehicle(int side, int16_t vehicleType) {
    if (vehicleType == -1) return -1;
    for (int t = 0; t < TeamTypeCount(side); ++t) {
        TeamTypeInfo info;
        if (!GetTeamTypeInfo(side, t, &info)) continue;
        for (int16_t v : info.variant) {
            if (v == -1) break;
            if (v == vehicleType) return t;
        }
    }
    return -1;
}

int32_t ChanceInThousand(float chance) {
    // The product stays a float: 0.005f widened to double first and times
    // 1000 truncates to 4, and a fifth of the replacements would be lost.
    return SaturateToInt32(chance * 1000.0f);
}

ResupplyChances GetResupplyChances(uint8_t side, int32_t level, bool bonus) {
    ResupplyChances c;
    if (side > 1) return c;
    float supply = bonus ? 1.2f : 1.0f;
    // Only level 1 halves the supply; higher levels all give the full amount. With the bonus,
    // level 1 gives 1.2 / 2 = 0.6, so at a difficulty factor of 1.0 a repair rate of 0.4 becomes
    // 0.24 and a replacement rate of 0.005 becomes 0.003.
    if (level == 1) supply /= 2.0f;
    const float factor = gForcePoolTable.DifficultyFactorForSide(side) * supply;
    c.vehicle = gForcePoolTable.repairRate[side] * factor;
    c.soldier = gForcePoolTable.replacementRate[side] * factor;
    return c;
}

// Rolls once for each unit needed and puts what arrives into the given roster. It works only on
// that roster; CampaignForce::Resupply hands the contents on to the formations.
bool ReplacementPool::Deliver(Roster& roster, float soldierChance, float vehicleChance) {
    const int32_t vehicleThreshold = ChanceInThousand(vehicleChance);
    const int32_t soldierThreshold = ChanceInThousand(soldierChance);
    for (size_t i = 0; i < vehicleNeeds.size(); ++i) {
        for (int k = 0; k < vehicleNeedCounts[i]; ++k) {
            // A chance of 0.4 gives the threshold 400, so remainders 0 to 399 deliver the vehicle
            // and 400 to 999 do not.
            if (GameRandom() % 1000 >= vehicleThreshold) continue;
            if (AddRosterVehicle(vehicleNeeds[i], &roster) < 0) continue;
            const int teamType = FindTeamTypeForVehicle(roster.side, vehicleNeeds[i]);
            TeamTypeInfo info;
            // The vehicle is already in the roster here, so one without a matching team type
            // arrives without a crew.
            if (teamType < 0 || !GetTeamTypeInfo(roster.side, teamType, &info)) continue;
            // The member count is capped so that the loop never goes beyond kTeamTypeSlots.
            for (int slot = 0; slot < std::min(info.memberCount, kTeamTypeSlots); ++slot)
                CreateRosterSoldier(info.teamClass, &roster, info.slotSoldierType[slot], info.slotRole[slot], info.nation,
                                    1, 1, false);
        }
    }
    for (size_t i = 0; i < soldierNeeds.size(); ++i) {
        const SoldierNeed& n = soldierNeeds[i];
        for (int k = 0; k < soldierNeedCounts[i]; ++k)
            if (GameRandom() % 1000 < soldierThreshold)
                CreateRosterSoldier(n.teamClass, &roster, n.soldierType, n.role, n.nation, 1, 1, false);
    }
    // Needs whose roll failed are dropped as well, so the caller has to list the needs again
    // afterwards.
    Clear();
    return true;
}

bool ReplacementPool::Write(FILE* file) const {
    // Read applies the same limits, so a list too long to be loaded again is never written.
    if (!file || vehicleNeeds.size() > kMaxSavedNeeds || soldierNeeds.size() > kMaxSavedNeeds) return false;
    bool ok = WriteU16(file, static_cast<uint16_t>(vehicleNeeds.size()));
    for (size_t i = 0; i < vehicleNeeds.size(); ++i)
        ok = ok && WriteI16(file, vehicleNeeds[i]) && WriteU16(file, vehicleNeedCounts[i]);
    ok = ok && WriteU16(file, static_cast<uint16_t>(soldierNeeds.size()));
    for (size_t i = 0; i < soldierNeeds.size(); ++i) {
        const SoldierNeed& n = soldierNeeds[i];
        // The two zeros are filler that Read takes in and ignores. They keep their place in the
        // record, so the order and widths here must match Read exactly.
        ok = ok && WriteI16(file, n.soldierType) && WriteU16(file, 0) && WriteI32(file, n.teamClass) &&
             WriteI16(file, n.role) && WriteU8(file, n.nation) && WriteU8(file, 0) && WriteU16(file, soldierNeedCounts[i]);
    }
    return ok;
}

bool ReplacementPool::Read(FILE* file) {
    Clear();
    // Every failure empties the pool, so a caller never sees half of a saved one.
    auto fail = [this]() {
        Clear();
        return false;
    };
    // Summed in 64 bits, so the counts of both lists can be added without overflow.
    int64_t units = 0;
    uint16_t count = 0;
    if (!file || !ReadU16(file, &count) || count > kMaxSavedNeeds) return fail();
    for (int i = 0; i < count; ++i) {
        int16_t type = 0;
        uint16_t n = 0;
        if (!ReadI16(file, &type) || !ReadU16(file, &n) || type == -1) return fail();
        units += n;
        vehicleNeeds.push_back(type);
        vehicleNeedCounts.push_back(n);
    }
    if (!ReadU16(file, &count) || count > kMaxSavedNeeds) return fail();
    for (int i = 0; i < count; ++i) {
        SoldierNeed need;
        uint16_t unused16 = 0, n = 0;
        uint8_t unused8 = 0;
        if (!ReadI16(file, &need.soldierType) || !ReadU16(file, &unused16) || !ReadI32(file, &need.teamClass) ||
            !ReadI16(file, &need.role) || !ReadU8(file, &need.nation) || !ReadU8(file, &unused8) || !ReadU16(file, &n) ||
            need.soldierType == -1)
            return fail();
        units += n;
        soldierNeeds.push_back(need);
        soldierNeedCounts.push_back(n);
    }
    // Deliver loops once per unit, so the total over both lists is limited to 131070. Three needs
    // of 50000 each make 150000 and are refused, although each count is valid by itself.
    if (units > 2 * kMaxSavedNeedUnits) return fail();
    return true;
}

// --- force operations -------------------------------------------------------------------

namespace {
// Visits the inactive children, then the active ones, each from last to first, and the node itself
// at the end. This fixes the order in which needs reach the sink.
void CollectNodeNeeds(const FormationNode& node, RosterNeedsSink& sink) {
    for (auto it = node.inactiveChildren.rbegin(); it != node.inactiveChildren.rend(); ++it)
        if (*it) CollectNodeNeeds(**it, sink);
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        if (*it) CollectNodeNeeds(**it, sink);
    // A node without roster or template lists nothing itself, but its children have been visited
    // by now.
    if (!node.roster || !node.templ) return;
    std::vector<int16_t> types;
    // The head team's type has to precede the template's other team types, and only when the node
    // has such a team.
    if (node.hasHeadTeam) types.push_back(node.templ->headTeamType);
    types.insert(types.end(), node.templ->teamTypes.begin(), node.templ->teamTypes.end());
    node.roster->CollectNeeds(sink, types);
}
}  // namespace

bool CampaignForce::CollectReplacements() {
    // An existing pool is kept and added to. Callers that want a fresh listing must reset or empty
    // it first, as Resupply does.
    if (!replacementPool) {
        replacementPool.reset(new (std::nothrow) ReplacementPool);
        if (!replacementPool) return true;  // nothing can be listed: taken as nothing needed
    }
    ReplacementPoolSink sink(*replacementPool);
    for (const auto& t : trees)
        if (t) CollectNodeNeeds(*t, sink);
    // A null pool stands for "nothing needed"; Resupply and the saved form both test the pointer.
    if (replacementPool->IsEmpty()) replacementPool.reset();
    return true;
}

bool CampaignForce::Resupply(int32_t level, bool bonus) {
    // Without supply the force and its listed needs stay as they are.
    if (level <= 0) return false;
    // A force whose last listing found nothing has no pool: what it has lost
    // since is listed now, or it would never be replaced.
    if (!replacementPool) CollectReplacements();
    if (!replacementPool) return true;
    if (trees.empty()) return false;
    const uint8_t side = Side();
    const ResupplyChances chances = GetResupplyChances(side, level, bonus);
    const float vehicleChance = chances.vehicle, soldierChance = chances.soldier;
    // Deliveries are gathered in a roster of their own first, so that they can be shared out among
    // the trees in a chosen order.
    Roster temporary(side);
    replacementPool->Deliver(temporary, soldierChance, vehicleChance);
    // Repairs use the same roster and come before the test for emptiness, so the refit below also
    // runs when no replacement arrived.
    for (auto& t : trees)
        if (t) t->RepairReserve(temporary, vehicleChance);
    if (temporary.IsEmpty()) {
        // Deliver emptied the pool: the needs are listed again, or the force
        // would never ask for replacements until a reserve vehicle is repaired.
        return CollectReplacements();
    }
    std::vector<std::pair<int32_t, size_t>> order;
    // The weakest tree is served first, and equal strengths keep their order: strengths 30, 10, 10
    // give the order 1, 2, 0.
    for (size_t i = 0; i < trees.size(); ++i) order.push_back({trees[i]->Strength(false), i});
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    FormationList sorted;
    // Only the owning pointers move. The nodes keep their addresses, so root and the formation
    // lists stay valid.
    for (const auto& o : order) sorted.push_back(std::move(trees[o.second]));
    trees = std::move(sorted);
    // The first pass refits trees whose class is in the force's class list, the second pass the
    // others, which get what is left.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& t : trees) {
            const bool ofClass = std::find(classes.begin(), classes.end(), t->Class()) != classes.end();
            if (ofClass == (pass == 0)) t->Refit(temporary);
        }
    // The pool is dropped so that the final CollectReplacements lists only what is still lacking
    // after the refit.
    replacementPool.reset();
    RebuildAvailable();
    RebuildDetached(true);
    return CollectReplacements();
}

void CampaignForce::ApplyDayAvailability(const ForcePoolEntry& entry, int32_t day, int32_t strengthSetting) {
    if (day < 0 || day >= gCampaignRules.days || day >= kCampaignMaxDays) day = 0;
    const float a = gForcePoolTable.DifficultyFactor(strengthSetting);
    // With a difficulty factor of 1.2, a day factor of 0.5 gives 0.6 and thus a loss of 0.4; a day
    // factor of 1.0 gives 1.2, is cut to 1.0 and costs nothing.
    const float personnel = Clamp01(a * entry.factorA[day]);
    const float special = Clamp01(a * entry.factorB[day]);
    if (personnel == 1.0f && special == 1.0f) return;
    const float soldierLoss = 1.0f - personnel, specialLoss = 1.0f - special;
    // The personnel loss also serves as the general vehicle loss; only class one vehicles use the
    // second factor.
    for (auto& t : trees)
        if (t) t->Attrition(soldierLoss, soldierLoss, specialLoss);
    // Runs once all trees have taken their losses. The formation lists are not rebuilt here;
    // BuildFromPool does that after its later steps.
    for (auto& t : trees)
        if (t) t->RefitFromReserve();
}

bool CampaignForce::Attrition(float soldierLoss, float vehicleLoss, float classOneVehicleLoss) {
    // Leaves the available and detached lists as they were, although formations may have lost
    // their teams; RefitAll rebuilds them.
    for (auto& t : trees)
        if (t) t->Attrition(soldierLoss, vehicleLoss, classOneVehicleLoss);
    return true;
}

bool CampaignForce::RefitAll() {
    bool any = false;
    for (auto& t : trees)
        if (t && t->RefitFromReserve()) any = true;
    // The lists are rebuilt even if no tree was refitted, because earlier losses may have changed
    // which formations have teams.
    RebuildAvailable();
    RebuildDetached(false);
    return any;
}

// --- difficulty factors -------------------------------------------------------------------------

float ForcePoolTable::DifficultyFactor(int i) const {
    if (i < 0 || i >= 5) return 1.0f;
    // Modifier 2 is the reference level: with 0.8 at index 0 and 1.0 at index 2, setting 0 gives
    // 0.8, and setting 2 gives 1.0.
    const float f = difficultyModifiers[i] / difficultyModifiers[2];
    return std::isfinite(f) ? f : 1.0f;
}

float ForcePoolTable::DifficultyFactorForSide(int side) const {
    const GameState* gs = GameStateHolder::Current();
    if (!gs || side < 0 || side > 1) return 1.0f;
    const int32_t setting = gs->campaign.params.options.strength[side];
    if (setting < 0 || setting > 4) return 1.0f;
    return DifficultyFactor(setting);
}
