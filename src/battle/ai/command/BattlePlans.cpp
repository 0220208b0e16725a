/*
 * Chooses a battle plan for a side and turns it into group missions. AIPersonality::Load rolls
 * which plans a side may use; ChangePlan scores those that fit the stance with PlanStanceValue and
 * PlanScore, and PickPlan takes the best. FormGroups sorts the side's teams into five groups, and
 * ApplyPlan gives these their missions, reserve marks and roles, then calls PlanMissions. A team
 * is free while its aiGroup is 255, and AddTeam is what takes it out of that pool. The shared
 * random sequence is drawn in a fixed order, so moving a draw changes everything that follows.
 */
#include "battle/ai/command/BattlePlans.h"

#include <algorithm>
#include <vector>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/sim/BattleState.h"
#include "battle/units/CommandTeams.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"

namespace {
bool IsSide(int s) { return s == 0 || s == 1; }
// Indexed by PlanFlagClass and compared with a draw of 0 to 9: with boldness 0, classes 0 and 1
// always pass, class 2 in 8 cases of 10 and class 3 in 4 of 10.
constexpr int kClassChance[4] = {16, 12, 8, 4};
constexpr int kNeutral = 2;  // the zone argument of the neutral and "all" forms

std::vector<CommandTeam*>& SideTeams(int side) { return CommandTeamsOf().side[side]; }
bool Unassigned(const CommandTeam* t) { return t->aiGroup == 255; }
}  // namespace

// The -1 must not be used as an index into kClassChance; Load asks only for plans 0 to 17, which
// all have a class.
int PlanFlagClass(int plan) {
    switch (plan) {
        case 0: case 8: return 0;
        case 1: case 2: case 9: case 10: case 11: return 1;
        case 3: case 4: case 5: case 12: case 13: case 14: return 2;
        case 6: case 7: case 15: case 16: case 17: return 3;
        default: return -1;
    }
}

// Rows are plans and columns are stances: plan 12 with stance 1 reads row 3, column 1 of the first
// table, which is 4; plan 4 with stance 3 reads row 3, column 0 of the second, also 4. Plans 0 and
// 8 have no row and give -1, but ChangePlan scores them without asking here.
int PlanStanceValue(int plan, int stance) {
    static const int8_t kOffensive[9][3] = {{3, 2, 3}, {2, 3, 5}, {2, 3, 4}, {3, 4, 5}, {4, 5, 3},
                                            {5, 5, 4}, {4, 2, 1}, {1, 1, 2}, {5, 4, 2}};
    static const int8_t kDefensive[7][2] = {{1, 1}, {2, 2}, {2, 2}, {4, 3}, {3, 4}, {3, 3}, {4, 4}};
    if (stance >= 0 && stance <= 2 && plan >= 9 && plan <= 17) return kOffensive[plan - 9][stance];
    if ((stance == 3 || stance == 4) && plan >= 1 && plan <= 7) return kDefensive[plan - 1][stance - 3];
    return -1;
}

// --- personality -------------------------------------------------------------------------

void AIPersonality::Load(int side) {
    // The file's order is stance bias, aggression, unused, boldness; the
    // profile takes the third, second, first and fourth value (reordered
    // here, once).
    for (int8_t& b : profile) b = 0;
    const GameState* gs = GameStateHolder::Current();
    if (gs != nullptr && IsSide(side)) {
        const BGROUP_data_class* g = gs->campaign.battleGroups.At(CurrentBattleAI().sides[side].commander.battleGroupIndex);
        // With a static battle group or no table entry the profile stays all zero; the draws below
        // take place all the same.
        const BGTableEntry* e = g != nullptr && !g->IsStatic() ? gBGTable.Entry(g->tableIndex) : nullptr;
        if (e != nullptr) {
            profile[0] = e->values[2];
            profile[1] = e->values[1];
            profile[2] = e->values[0];
            profile[3] = e->values[3];
        }
    }
    for (int i = 0; i < 18; ++i) {
        // draw: the plan flag of plan i (18 draws, plan 0 first)
        const int r = RandomNumber() % 10;
        // Boldness shifts every class alike. At -5, a class 3 plan has the limit 4 - 5 = -1 and
        // never passes, while plan 0 has 11 and always does.
        const int8_t limit = static_cast<int8_t>(kClassChance[PlanFlagClass(i)] + boldness());
        planFlags[i] = r < limit ? 1 : 0;
    }
}

// --- plans -------------------------------------------------------------------------------

int PickPlan(const int8_t scores[18]) {
    // A score of -1 or less bars a plan. If all are barred the answer is plan 0, without a draw.
    int best = -1, bestScore = -1;
    for (int i = 0; i < 18; ++i)
        if (scores[i] > -1 && scores[i] > bestScore) {
            best = i;
            bestScore = scores[i];
        }
    if (best < 0) return 0;
    int count = 0;
    for (int i = 0; i < 18; ++i)
        if (scores[i] == bestScore) ++count;
    if (count == 1) return best;
    // draw: the tie between the plans with the best score
    const int r = RandomNumber() % count;
    // Counts through the tied plans up to number r: with the best score at plans 2, 5 and 6, r = 1
    // gives plan 5.
    int seen = 0;
    for (int i = 0; i < 18; ++i)
        if (scores[i] == bestScore && seen++ == r) return i;
    return best;
}

// The opening plan is fixed by the stance and neither scored nor drawn: 9 for stances 0 to 2, 1
// for 3 and 4. Unlike ChangePlan, it applies the plan at once; with a bad stance or opponent the
// plan is 0 and the groups are left alone.
void BattleAI::FirstPlan(int s, int o, int stance) {
    if (!IsSide(s) || !IsSide(o)) {
        if (IsSide(s)) sides[s].plan = 0;
        return;
    }
    if (stance >= 0 && stance <= 2) sides[s].plan = 9;
    else if (stance == 3 || stance == 4) sides[s].plan = 1;
    else {
        sides[s].plan = 0;
        return;
    }
    ApplyPlan(s, o);
}

void BattleAI::ChangePlan(int s, int o, int stance) {
    if (!IsSide(s)) return;
    BattleAISide& side = sides[s];
    if (stance < 0 || stance > 4) {
        side.plan = 0;
        return;
    }
    // A plan of -1 reads as 255 and matches no index, so no plan gets the bonus and whichever is
    // picked counts as a change.
    const int old = static_cast<uint8_t>(side.plan);
    const AIPersonality& p = side.commander.personality;
    int8_t scores[18];
    for (int i = 0; i < 18; ++i) {
        // Stances 0 to 2 choose among plans 8 to 17, stances 3 and 4 among 0 to 7; a plan whose
        // flag was not rolled is out as well.
        if (p.planFlags[i] == 0 || (stance <= 2 && i <= 7) || (stance >= 3 && i >= 8)) {
            scores[i] = -1;
        } else if (i == 0 || i == 8) {
            // The fallback plans score a flat 0, so they win over plans with a negative sum and
            // tie with those at 0.
            scores[i] = 0;
        } else {
            // The current plan gets 5 to 10 extra points, which keeps a side from switching over a
            // small difference. The number is drawn only if that plan is still allowed and is
            // neither 0 nor 8.
            int sum = 0;
            // draw: the current plan's bonus
            if (i == old) sum += RandomNumber() % 6 + 5;
            sum += PlanStanceValue(i, stance) + PlanScore(s, o, i);
            scores[i] = static_cast<int8_t>(sum);  // 8-bit: wraps modulo 256
        }
    }
    const int plan = PickPlan(scores);
    side.plan = static_cast<int8_t>(plan);
    // Missions are reset only on a real change; the new plan is not applied to the groups here.
    if (plan != old) ResetGroupMissions(s);
}

// Groups in reserve or with mission 3 or 7 keep what they have. The others lose target and route,
// and get mission 10, the code that ApplyPlan's conversions look for; it is written after
// ClearMission, which would overwrite it with 255.
void BattleAI::ResetGroupMissions(int s) {
    if (!IsSide(s)) return;
    for (AIGroup& g : sides[s].groups)
        if (g.reserve == 0 && g.mission != 7 && g.mission != 3) {
            g.ClearMission();
            g.mission = 10;
        }
}

// --- situational scores ------------------------------------------------------------------

namespace {
// The sector evaluation's queries with the class mean (6) and the neutral /
// "all" zone argument.
struct Sectors {
    // In the names below, L asks the lateral form and D the depth form, while a closing N fixes
    // depth 0 and the neutral zone. No suffix means one lateral band at one depth in zone z.
    const SectorEvaluation& e;
    int Cells(int l, int d, int z) const { return e.CellCount(l, d, z); }
    int CellsN(int l) const { return e.CellCount(l, 0, kNeutral); }
    int CellsL(int l, int z) const { return e.CellCountLateral(l, z); }
    int CellsD(int d, int z) const { return e.CellCountDepth(d, z); }
    int CellsDN() const { return e.CellCountDepth(0, kNeutral); }
    int Exp(int l, int d, int z) const { return e.Exposure(l, d, z, 6); }
    int ExpN(int l) const { return e.Exposure(l, 0, kNeutral, 6); }
    int ExpL(int l, int z) const { return e.ExposureLateral(l, z, 6); }
    int ExpD(int d, int z) const { return e.ExposureDepth(d, z, 6); }
    int ExpDN() const { return e.ExposureDepth(0, kNeutral, 6); }
    int Cost(int l, int d, int z) const { return e.Cost(l, d, z, 6); }
    int CostN(int l) const { return e.Cost(l, 0, kNeutral, 6); }
    int CostL(int l, int z) const { return e.CostLateral(l, z, 6); }
    int CostD(int d, int z) const { return e.CostDepth(d, z, 6); }
    int CostDN() const { return e.CostDepth(0, kNeutral, 6); }
    int VL(int l, int d, int z) const { return e.VLValue(l, d, z); }
    int VLN(int l) const { return e.VLValue(l, 0, kNeutral); }
    int VLL(int l, int z) const { return e.VLValueLateral(l, z); }
    int VLD(int d, int z) const { return e.VLValueDepth(d, z); }
    int VLDN() const { return e.VLValueDepth(0, kNeutral); }
};

// The bounds are exclusive: 101 gives 3, 100 gives 1 and 0 gives -3.
int ThreeOneMinusThree(int v) { return v > 100 ? 3 : v > 0 ? 1 : -3; }

// Plans 12, 13, 15 and 16: one flank counter (band 0 the right, 2 the left);
// `exposedNeutral` selects the last term's test (> 50 for 12 and 16, < 50
// for 13 and 15).
int FlankCounter(const Sectors& q, int band, int s, int o, bool exposedNeutral) {
    // The neutral strip and the opponent's strip of the band are each judged only from 3 cells up,
    // and add at most 5 points each. A neutral strip with cost 60, value 80 and exposure 40 gives
    // 1 + 2 + 2 = 5.
    if (q.CellsL(band, o) + q.CellsN(band) < 3) return 0;
    int c = 0;
    if (q.CellsN(band) >= 3)
        c = (q.CostN(band) > 50) + 2 * (q.VLN(band) < 100) + 2 * (q.ExpN(band) < 50);
    if (q.CellsL(band, o) >= 3)
        c += (q.CostL(band, o) > 50) + 2 * (q.VLL(band, o) < 100) + 2 * (q.ExpL(band, o) < 50);
    // The last two points look at the side's own ground away from the attacked band: the opposite
    // flank if it has 3 cells, else the centre band. With neither, the sum so far stands.
    const int first = band == 0 ? 2 : 0;
    const int j = q.Cells(first, 0, s) >= 3 ? first : q.Cells(1, 0, s) >= 3 ? 1 : -1;
    if (j < 0) return c;
    if (q.Exp(j, 0, s) < 50) ++c;
    if (q.CellsN(j) >= 3 && (exposedNeutral ? q.ExpN(j) > 50 : q.ExpN(j) < 50)) ++c;
    return c;
}
}  // namespace

int BattleAI::PlanScore(int s, int o, int plan) const {
    // Bad sides give 0, the same as a plan with nothing for or against it.
    if (!IsSide(s) || !IsSide(o)) return 0;
    const Sectors q{SectorEvaluationOf()};
    int score = 0;
    switch (plan) {
        case 1: {
            if (q.CellsD(1, s) < 3 || q.CellsD(0, s) < 3 || q.CellsDN() < 3) return 0;
            // Neutral exposure 60 with 40 at depth 0 scores 3; with 40 in both the score is 0.
            // Only when depth 0 is above 50 does depth 1 decide: 30 there scores 3, 70 scores -3
            // and exactly 50 scores 0.
            const int K = q.ExpD(1, s), L = q.ExpD(0, s), e = q.ExpDN();
            if (e > 50 && L < 50) score = 3;
            else if (L <= 50) score = 0;
            else score = K < 50 ? 3 : K > 50 ? -3 : 0;
            break;
        }
        case 2:
            // One sector with low exposure and some value is enough, so both loops end at the
            // first hit.
            for (int m = 0; m < 3 && score == 0; ++m)
                for (int k = 0; k < 3 && q.Cells(k, m, s) >= 3; ++k)
                    if (q.Exp(k, m, s) < 25 && q.VL(k, m, s) > 0) {
                        score = 3;
                        break;
                    }
            break;
        case 3:
            for (int m = 0; m < 3; ++m)
                for (int k = 0; k < 3 && q.Cells(k, m, s) >= 3; ++k)
                    if (q.Exp(k, m, s) < 50 && q.VL(k, m, s) > 0) ++score;
            break;
        case 4:
            for (int k = 0; k < 3 && q.CellsL(k, s) >= 3; ++k)
                if (q.ExpL(k, s) < 50 && q.VLL(k, s) > 100) {
                    score = 3;
                    break;
                }
            break;
        case 5:
            // The limit is tested before each addition, so the score can pass 3 once: two sectors
            // worth 3 each end the loops at 6.
            for (int m = 0; m < 3 && score <= 3; ++m)
                for (int k = 0; k < 3 && q.Cells(k, m, s) >= 3 && score <= 3; ++k) {
                    if (q.Exp(k, m, s) >= 25) continue;
                    int t = 0;
                    // The value is summed from this depth through depth 2 of the same band, not
                    // for the sector alone.
                    for (int d = m; d < 3; ++d) t += q.VL(k, d, s);
                    score += t > 100 ? 3 : t > 0 ? 2 : 1;
                }
            break;
        case 6: {
            if (q.CellsD(2, s) < 3 || q.CellsD(1, s) < 3 || q.CellsD(0, s) < 3 || q.CellsDN() < 3) return 0;
            // The order of the branches matters. Exposures of 60 neutral, 70 at depth 0 and 40 at
            // depth 1 score by the value at depths 2 and 1, so 120 gives 3; with neutral at 40 the
            // second branch takes the same case and gives 0. Combinations that match no branch
            // also leave 0.
            const int h = q.ExpD(2, s), m = q.ExpD(1, s), r = q.ExpD(0, s), t = q.ExpDN();
            const int e = q.VLD(2, s), f = q.VLD(1, s);
            if (t > 50 && r > 50 && m < 50) score = ThreeOneMinusThree(e + f);
            else if (r > 50 && m <= 50) score = 0;
            else if (r > 50 && h < 50) score = ThreeOneMinusThree(e);
            else if (m > 50 && h > 50) score = -3;
            break;
        }
        case 7:
            // A band gives 1 point, or 2 if the neutral strip before it has exposure above 50. The
            // loop stops above 3, so two bands worth 2 end it at 4.
            for (int k = 0; k < 3 && q.CellsL(k, s) >= 3 && score <= 3; ++k)
                if (q.ExpL(k, s) < 50 && q.VLL(k, s) > 50) {
                    ++score;
                    if (q.ExpL(k, kNeutral) > 50) ++score;
                }
            break;
        case 9:
            if (q.CellsD(0, o) < 3) return 0;
            // Without value at the opponent's depth 0 the plan starts at -1, whatever the exposure
            // and cost there.
            score = q.VLD(0, o) > 0 ? (q.ExpD(0, o) > 50) + (q.CostD(0, o) > 50) : -1;
            if (q.CellsDN() >= 3) {
                score += q.VLDN() > 0 ? 2 : -1;
                if (q.ExpDN() < 50) ++score;
                if (q.CostDN() > 50) ++score;
            }
            break;
        case 10:
            if (q.Cells(1, 0, o) >= 3) {
                score = q.VL(1, 0, o) > 0 ? 2 * (q.Exp(1, 0, o) > 50) + (q.Cost(1, 0, o) > 50) : -1;
                if (q.Exp(0, 0, o) < 50) ++score;
                if (q.Exp(2, 0, o) < 50) ++score;
            }
            if (q.CellsN(1) < 3) {
                if (q.VLN(1) > 0) score += 2;
                if (q.ExpN(1) < 50) ++score;
                if (q.CostN(1) > 50) ++score;
                if (q.CellsN(0) >= 3 && q.ExpN(0) > 50) ++score;
                if (q.CellsN(2) >= 3 && q.ExpN(2) > 50) ++score;
            }
            break;
        case 11:
            if (q.Cells(1, 0, o) >= 3)
                score = q.VL(1, 0, o) > 0 ? 2 * (q.Exp(1, 0, o) > 50) + (q.Cost(1, 0, o) > 50) : -2;
            // Both flanks are added up here, unlike plans 12 and 13, which take the better one. A
            // flank brings up to 4 points from its neutral strip and 2 from the opponent's sector.
            for (int j : {0, 2}) {
                if (q.CellsN(j) >= 3) {
                    if (q.VLN(j) > 0) ++score;
                    if (q.ExpN(j) < 50) score += 2;
                    if (q.CostN(j) > 50) ++score;
                }
                if (q.Cells(j, 0, o) >= 3) {
                    if (q.Exp(j, 0, o) > 50) ++score;
                    if (q.Cost(j, 0, o) < 50) ++score;
                }
            }
            break;
        case 12:
        case 16:
            // The two flanks are judged apart and the better one counts, so a poor flank does not
            // pull the plan down.
            score = std::max(FlankCounter(q, 0, s, o, true), FlankCounter(q, 2, s, o, true));
            break;
        case 13:
        case 15:
            score = std::max(FlankCounter(q, 0, s, o, false), FlankCounter(q, 2, s, o, false));
            break;
        case 14: {
            // The two flank blocks give the same points, though the first is written out as a
            // choice: exposure 40 and value 80 give 2 in both, and cost 60 adds 1. Both flanks
            // count toward the sum.
            if (q.CellsL(0, o) + q.CellsN(0) >= 3) {
                if (q.CellsN(0) >= 3) {
                    score = q.ExpN(0) >= 50 ? (q.VLN(0) >= 100 ? -1 : 0) : (q.VLN(0) < 100 ? 2 : 1);
                    score += q.CostN(0) >= 51 ? 1 : -1;
                }
                if (q.CellsL(0, o) >= 3)
                    score += 1 + 2 * (q.ExpL(0, o) < 50) - (q.CostL(0, o) <= 50) - (q.VLL(0, o) >= 100);
            }
            if (q.CellsL(2, o) + q.CellsN(2) >= 3) {
                if (q.CellsN(2) >= 3) {
                    score += 2 * (q.ExpN(2) < 50) - (q.VLN(2) >= 100);
                    score += q.CostN(2) >= 51 ? 1 : -1;
                }
                if (q.CellsL(2, o) >= 3)
                    score += 1 + 2 * (q.ExpL(2, o) < 50) - (q.CostL(2, o) <= 50) - (q.VLL(2, o) >= 100);
            }
            if (q.Cells(1, 0, s) >= 3) {
                if (q.Exp(1, 0, s) < 50) ++score;
                if (q.CellsN(1) >= 3 && q.ExpN(1) > 50) ++score;
            }
            break;
        }
        case 17:
            if (q.CellsL(1, o) >= 3) {
                const int v = q.VLL(1, o);
                // The centre band as a whole brings from -3 (value 200 or more, exposure 50 or
                // more, low cost) to 6.
                score = v < 100 ? 3 : v < 200 ? 1 : -2;
                score += q.ExpL(1, o) < 50 ? 2 : -1;
                if (q.CostL(1, o) > 50) ++score;
            }
            if (q.CellsN(1) < 3) {
                score += q.VLN(1) < 100 ? 1 : -1;
                if (q.ExpN(1) < 50) ++score;
                if (q.CostN(1) > 50) ++score;
            }
            break;
        default:
            return 0;
    }
    return static_cast<int8_t>(score);
}

// --- group formation ---------------------------------------------------------------------

void SplitTeamsAmongGroups(int s, int r, int g, int targets[4]) {
    for (int i = 0; i < 4; ++i) targets[i] = 0;
    if (g < 1 || g > 3 || r < 0 || r > 10 * g || !IsSide(s)) return;
    int n = 0;
    for (const CommandTeam* t : SideTeams(s))
        if (IsSupportClass(t->commandClass) && t->aiGroup >= 1 && t->aiGroup <= 3) ++n;
    for (int i = 1; i <= g; ++i) {
        targets[i] = (r + n) / g + (i - 1 < (r + n) % g ? 1 : 0);
        // Ten is what a group can hold; a larger target would have the distribution call AddTeam
        // on a full group.
        if (targets[i] > 10) targets[i] = 10;
    }
}

namespace {
AIGroup& GroupOf(int s, int i) { return CurrentBattleAI().sides[s].groups[i]; }

// The unassigned team of the mobility class with the highest strength; on
// ties the later one (`laterOnTies`) or the first.
CommandTeam* StrongestOfMobility(int s, int mobility, bool laterOnTies) {
    CommandTeam* best = nullptr;
    for (CommandTeam* t : SideTeams(s)) {
        if (!Unassigned(t) || t->mobilityClass != mobility) continue;
        if (best == nullptr || t->strength > best->strength || (laterOnTies && t->strength == best->strength))
            best = t;
    }
    return best;
}
}  // namespace

int DistributeByMobility(int s, int r, int g) {
    int targets[4];
    SplitTeamsAmongGroups(s, r, g, targets);
    // SplitTeamsAmongGroups does not report bad arguments, so the same test is repeated here.
    if (g < 1 || g > 3 || r < 0 || r > 10 * g || !IsSide(s)) return 0;
    int placed = 0;
    // First pass: mobility classes 1..5, one team per group in turn.
    int mobility = 1, group = 1;
    while (placed < r && mobility <= 5) {
        int target = -1;
        // Looks for a group with room, starting at the one whose turn it is and wrapping round:
        // with g = 3 and group = 3 the order is 3, 1, 2.
        for (int k = 0; k < g; ++k) {
            const int i = (group - 1 + k) % g + 1;
            if (GroupOf(s, i).memberCount < targets[i]) {
                target = i;
                break;
            }
        }
        if (target < 0) break;
        CommandTeam* t = StrongestOfMobility(s, mobility, true);
        // The class has run out. The turn stays with the same group, so the next class goes on
        // where this one stopped.
        if (t == nullptr) {
            ++mobility;
            continue;
        }
        GroupOf(s, target).AddTeam(t);
        ++placed;
        group = target % g + 1;
    }
    // Second pass: class 0, the last unassigned one in list order, filling
    // each group to its target before the next.
    for (int i = 1; i <= g && placed < r; ++i) {
        // Foot teams go in after the vehicles are spread, so they only fill the places left up to
        // each target.
        while (placed < r && GroupOf(s, i).memberCount < targets[i]) {
            CommandTeam* last = nullptr;
            for (CommandTeam* t : SideTeams(s))
                if (Unassigned(t) && t->mobilityClass == 0) last = t;
            if (last == nullptr) return placed;
            GroupOf(s, i).AddTeam(last);
            ++placed;
        }
    }
    return placed;
}

int DistributeMixed(int s, int r, int g) {
    int targets[4];
    SplitTeamsAmongGroups(s, r, g, targets);
    if (g < 1 || g > 3 || r < 0 || r > 10 * g || !IsSide(s)) return 0;
    int placed = 0;
    for (int i = 1; i <= g; ++i) {
        // Unlike DistributeByMobility, this fills one group to its target before the next, so the
        // strongest teams of the lowest mobility classes from 1 up gather in group 1.
        while (placed < r && GroupOf(s, i).memberCount < targets[i]) {
            CommandTeam* t = nullptr;
            for (int mobility = 1; mobility <= 5 && t == nullptr; ++mobility)
                t = StrongestOfMobility(s, mobility, false);
            if (t == nullptr) {
                // draw: a random unassigned team once classes 1..5 ran out
                const int k = RandomNumber() % (r - placed);
                int seen = 0;
                for (CommandTeam* c : SideTeams(s))
                    if (Unassigned(c) && seen++ == k) {
                        t = c;
                        break;
                    }
            }
            if (t == nullptr) return placed;
            GroupOf(s, i).AddTeam(t);
            ++placed;
        }
    }
    return placed;
}

void BattleAI::FormGroups() {
    for (int s = 0; s < 2; ++s) {
        BattleAISide& side = sides[s];
        for (int i = 0; i < kAIGroupsPerSide; ++i) {
            // The index is set after Clear and before any AddTeam, which passes it on to the team.
            side.groups[i].Clear();
            side.groups[i].index = static_cast<int8_t>(i);
        }
        const SideForceStats& stats = side.commander.statsNow;
        const int t = stats.teamCount, u = stats.supportTeamCount;
        // Twelve teams with one support team give 3 groups, 1 hold place and a staticCount of 2.
        // The steps that follow run in order of precedence: each takes from the free teams, and
        // the last spreads the rest.
        const int groupsWanted = u >= 3 || t >= 11 ? 3 : u >= 2 || t >= 7 ? 2 : 1;
        const int holdCount = t >= 14 ? 2 : t >= 7 ? 1 : 0;
        const int staticCount = t >= 14 ? 3 : t >= 11 ? 2 : 1;
        // draw: the spread's choice (boldness as the personality holds it now)
        const int8_t choice = static_cast<int8_t>(RandomNumber() % 5 + side.commander.personality.boldness());
        std::vector<CommandTeam*>& teams = SideTeams(s);
        int placed = 0;
        // Support teams, the last unassigned one first, into groups 1..3.
        for (int i = 1; i <= std::min(u, 3); ++i) {
            CommandTeam* last = nullptr;
            for (CommandTeam* c : teams)
                if (Unassigned(c) && IsSupportClass(c->commandClass)) last = c;
            if (last == nullptr) break;
            side.groups[i].AddTeam(last);
            ++placed;
        }
        // The hold group: the weakest of each class in turn.
        static const int kHoldClasses[6] = {9, 10, 2, 0, 1, 3};
        // holdCount is the total over all six classes: the next class is asked only if the earlier
        // ones left a place open.
        for (int cls : kHoldClasses) {
            while (side.groups[0].memberCount < holdCount) {
                CommandTeam* weakest = nullptr;
                for (CommandTeam* c : teams)
                    if (Unassigned(c) && c->commandClass == cls && (weakest == nullptr || c->strength < weakest->strength))
                        weakest = c;
                if (weakest == nullptr) break;
                side.groups[0].AddTeam(weakest);
                weakest->flagsC |= kCmdPlanningFlagB;
                ++placed;
            }
        }
        // Group 4: the static and heavy classes up to 3, then 0, 4 and 1 up to staticCount.
        static const int kStaticClasses[9] = {16, 15, 14, 7, 20, 6, 0, 4, 1};
        for (int k = 0; k < 9; ++k) {
            // The limits apply to the group's whole size. If the first six classes already brought
            // 2 teams and staticCount is 1, classes 0, 4 and 1 add none.
            const int limit = k < 6 ? 3 : staticCount;
            while (side.groups[4].memberCount < limit) {
                CommandTeam* first = nullptr;
                for (CommandTeam* c : teams)
                    if (Unassigned(c) && c->commandClass == kStaticClasses[k]) {
                        first = c;
                        break;
                    }
                if (first == nullptr) break;
                side.groups[4].AddTeam(first);
                ++placed;
            }
        }
        const int remaining = t - placed;
        if (choice >= 0) DistributeByMobility(s, remaining, groupsWanted);
        else DistributeMixed(s, remaining, groupsWanted);
        side.committed = 0;
        for (uint8_t& c : side.commander.planCounters) c = 0;
    }
}

// --- a plan's group set-up ---------------------------------------------------------------

int GroupLayoutFor(bool aiSide, int v, int gameKind) {
    // Game kind 4 overrides the roll and puts groups 0 to 3 all in reserve.
    if (gameKind == 4) return 8;
    if (aiSide) {
        // For the computer's side, v = 2 gives layout 0, 4 gives 1, 6 gives 3 and 9 gives 7;
        // layouts 2 to 5 follow v directly from 5 to 8.
        if (v < 3) return 0;
        if (v <= 4) return 1;
        if (v <= 8) return v - 3;  // 5..8: P2..P5
        return 7;
    }
    // The other side reaches layout 0 only below -2: v = 0 gives layout 1, 3 gives 2, 6 gives 4
    // and 9 gives 7.
    if (v < -2) return 0;
    if (v <= 2) return 1;
    if (v <= 4) return 2;
    if (v <= 8) return v - 2;  // 5..8: P3..P6
    return 7;
}

namespace {
// Missions of groups 0..3 and the hold/advance/reserve counters per layout.
constexpr uint8_t kLayoutMissions[9][4] = {{7, 10, 10, 10}, {7, 10, 10, 11}, {7, 10, 11, 10},
                                           {7, 11, 10, 10}, {7, 10, 11, 11}, {7, 11, 10, 11},
                                           {7, 11, 11, 10}, {10, 11, 11, 11}, {11, 11, 11, 11}};
// Each row counts the 7s, 10s and 11s of the same row above; layout 4 with 7, 10, 11, 11 has 1, 1,
// 2. Change both tables together, as ApplyPlan uses the counts as numbers of conversions.
constexpr uint8_t kLayoutCounters[9][3] = {{1, 3, 0}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 1, 2},
                                           {1, 1, 2}, {1, 1, 2}, {0, 1, 3}, {0, 0, 4}};

void SetGroupMission(AIGroup& g, int mission) {
    // ClearMission goes first, since it sets the mission to 255. The reserve flag is not touched,
    // so callers that promote a reserve group clear it themselves.
    g.ClearMission();
    g.mission = static_cast<uint8_t>(mission);
}

// `times` times the first group holding `from` gets `to`.
void ConvertFirst(AIGroup* groups, int from, int to, int times) {
    // Each round searches from group 0 again and finds the next match because the last one has
    // changed; it stops early when none is left.
    for (int n = 0; n < times; ++n) {
        int i = 0;
        while (i < kAIGroupsPerSide && groups[i].mission != from) ++i;
        if (i == kAIGroupsPerSide) return;
        SetGroupMission(groups[i], to);
    }
}

int LastWithMission(const AIGroup* groups, int mission) {
    for (int i = kAIGroupsPerSide - 1; i >= 0; --i)
        if (groups[i].mission == mission) return i;
    return -1;
}
}  // namespace

void BattleAI::ApplyPlan(int s, int o) {
    if (!IsSide(s) || !IsSide(o)) return;
    BattleAISide& side = sides[s];
    AIGroup* groups = side.groups;
    uint8_t* counters = side.commander.planCounters;
    // 1. Group missions.
    SetGroupMission(groups[4], 3);
    // draw: the group layout's roll
    const int v = side.commander.personality.aggression() + RandomNumber() % 4;
    // The cast makes an aiSide of -1 into 255, which equals neither side, so both then use the
    // second set of thresholds.
    const int layout = GroupLayoutFor(s == static_cast<uint8_t>(aiSide), v, CurrentBattleState().gameKind);
    for (int i = 0; i < 4; ++i) {
        groups[i].mission = kLayoutMissions[layout][i];
        // Missions 10 and 11 are placeholders for advance and reserve until the plan replaces them
        // below. The reserve flag outlives that replacement, so ResetGroupMissions still knows
        // these groups.
        groups[i].reserve = kLayoutMissions[layout][i] == 11 ? 1 : 0;
    }
    for (int k = 0; k < 3; ++k) counters[k] = kLayoutCounters[layout][k];

    // 2. Advance and reserve groups by plan.
    const int plan = static_cast<uint8_t>(side.plan);
    int advanceTo = -1, reserveTo = -1;
    switch (plan) {
        // advanceTo replaces the 10s and reserveTo the 11s at the end of this part; -1 means leave
        // them. A plan outside 0 to 17 sets neither.
        case 5: advanceTo = 1; reserveTo = 1; break;
        case 7: advanceTo = 2; reserveTo = 1; break;
        case 8: case 9: case 10: case 11: advanceTo = 4; reserveTo = 0; break;
        case 12: advanceTo = 5; reserveTo = 0; break;
        case 0: case 1: case 2: case 3: case 4: case 6: advanceTo = 0; reserveTo = 1; break;
        case 13: case 15: case 16: case 17: {
            const int lead = plan == 13 ? 6 : plan == 16 ? 0 : 4;
            // These plans want a lead group and at least one more. With layout 4 (7, 10, 11, 11)
            // and plan 13, the last reserve, group 3, takes lead mission 6 and the counters become
            // 1, 2, 1. Group 1 then gets 5 and group 2 gets 0 from reserveTo, which ends in 7, 5,
            // 0, 6.
            if (counters[1] < 2) {
                const int i = LastWithMission(groups, 11);
                if (i >= 0) {
                    SetGroupMission(groups[i], lead);
                    groups[i].reserve = 0;
                    ++counters[1];
                    --counters[2];
                }
            } else {
                // With two or more advance groups no reserve is needed: the last of them leads,
                // and the line after the branch converts the others.
                const int i = LastWithMission(groups, 10);
                if (i >= 0) SetGroupMission(groups[i], lead);
            }
            ConvertFirst(groups, 10, plan == 17 ? 4 : 5, counters[1] - 1);
            reserveTo = 0;
            break;
        }
        case 14: {
            if (counters[1] < 2) {
                const int i = LastWithMission(groups, 11);
                // The counter still holds the number of 10s here; it goes up only when a reserve
                // group joins. Layout 4 ends in 7, 5, 0, 5.
                ConvertFirst(groups, 10, 5, counters[1]);
                if (i >= 0) {
                    SetGroupMission(groups[i], 5);
                    groups[i].reserve = 0;
                    ++counters[1];
                    --counters[2];
                }
            } else {
                // The count is only an upper bound, as ConvertFirst stops when no 10 is left.
                ConvertFirst(groups, 10, 5, kAIGroupsPerSide);
            }
            reserveTo = 0;
            break;
        }
        default: break;
    }
    // Plans 13 to 17 have converted their advance groups already and leave advanceTo at -1.
    if (advanceTo >= 0) ConvertFirst(groups, 10, advanceTo, counters[1]);
    if (reserveTo >= 0) ConvertFirst(groups, 11, reserveTo, counters[2]);

    // 3. Member roles; 4. mission targets.
    for (int i = 0; i < kAIGroupsPerSide; ++i) groups[i].AssignRoles();
    // Roles and targets come last because both depend on the final missions: AssignRoles gives
    // none to a group still holding 10 or 11.
    PlanMissions(s, o);
}
