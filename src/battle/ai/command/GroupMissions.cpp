/*
 * Turns a side's battle plan into sectors, anchor cells and missions for its groups, and carries
 * single groups through their missions. PlanMissions runs the chain: MainEffort fills slot 5 of a
 * PlanSectors, GroupSectors reads it and fills slots 0 to 4, and GroupAnchors turns those into
 * cells. Targets come from FindVictoryTarget first and SearchTargetCell second, both for the whole
 * plan and for a single group in ChooseGroupMission. AIGroup::Step moves a group from phase to
 * phase and raises replanRequest when its hold is over, which leads the commander's step back to
 * ChooseGroupMission. Random draws are taken along the way, so moving a draw or making it
 * conditional changes each later one.
 */
#include "battle/ai/command/GroupMissions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamEngagement.h"
#include "data/UnitClassRules.h"
#include "rules/GameRandom.h"

namespace {

// The zone index that follows the two sides 0 and 1 in the sector queries.
constexpr int kNeutral = 2;
constexpr int kClassMean = 6;

int16_t CurrentPeriod() { return CommandLayer().commandPeriod; }
// The unsigned cast makes negative codes count as above 8 too: a signed phase of -1 reads as 255,
// which Step treats as a mission not yet started.
bool Above8(int code) { return static_cast<uint8_t>(code) > 8; }
bool ValidSide(int s) { return s == 0 || s == 1; }
// An invalid side gives 255, which fails upper-bound tests such as the stance check for mission 7
// in Step, but would pass the "st > 1" tests of the plans. The plan functions therefore return on
// an invalid side first.
int StanceOf(const BattleAI& ai, int s) { return ValidSide(s) ? static_cast<uint8_t>(ai.sides[s].stance) : 255; }

const SectorEvaluation& Eval() { return SectorEvaluationOf(); }
int Cells(int l, int d, int z) { return Eval().CellCount(l, d, z); }
int CellsL(int l, int z) { return Eval().CellCountLateral(l, z); }
int CellsD(int d, int z) { return Eval().CellCountDepth(d, z); }
int Exp(int l, int d, int z) { return Eval().Exposure(l, d, z, kClassMean); }
int ExpL(int l, int z) { return Eval().ExposureLateral(l, z, kClassMean); }
int ExpD(int d, int z) { return Eval().ExposureDepth(d, z, kClassMean); }
int VLCount(int l, int d, int z) { return Eval().VLCount(l, d, z); }
int VLCountL(int l, int z) { return Eval().VLCountLateral(l, z); }
int VL(int l, int d, int z) { return Eval().VLValue(l, d, z); }
int VLD(int d, int z) { return Eval().VLValueDepth(d, z); }
// The neutral forms ignore the depth band.
int NCells(int l) { return Cells(l, 0, kNeutral); }
int NExp(int l) { return Exp(l, 0, kNeutral); }
int NVLCount(int l) { return VLCount(l, 0, kNeutral); }
int NVL(int l) { return VL(l, 0, kNeutral); }

// Depth 0, 1 or 2 for the first with at least 3 cells, else at least 1, else 1.
template <typename CountFn>
int FirstOfDepths(CountFn count) {
    // The pass for 3 cells covers all three depths before the pass for 1 begins. Counts of 1, 0
    // and 4 give depth 2, not depth 0.
    for (int need : {3, 1})
        for (int d = 0; d < 3; ++d)
            if (count(d) >= need) return d;
    return 1;
}

int RandomFlank() {
    // draw: a random flank
    return RandomFlankCode();
}

// A plan that settles no single band or zone stores 255 in that field. Plan 1, for instance, picks
// a depth but leaves the lateral band at 255 for GroupSectors to fill in.
void SetSector(PlanSectors& p, int slot, int l, int d, int z) {
    p.lateral[slot] = static_cast<uint8_t>(l);
    p.depth[slot] = static_cast<uint8_t>(d);
    p.zone[slot] = static_cast<uint8_t>(z);
}

// The fall-back of plans 10..13 for lateral band e.
void FallBackSector(PlanSectors& p, int e, int o) {
    // The neutral zone comes first if band e has 3 cells there. Otherwise depth 0 of side o is
    // taken if it has 3, depth 2 only if depth 1 is short of 3 while depth 2 is not, and depth 1
    // in the remaining cases, even when it is empty. Counts of 2, 2 and 5 give depth 2; 2, 3 and 5
    // give depth 1.
    if (NCells(e) >= 3) {
        SetSector(p, 5, e, 255, 255);
        return;
    }
    int d = 1;
    if (Cells(e, 0, o) >= 3)
        d = 0;
    else if (Cells(e, 1, o) <= 2 && Cells(e, 2, o) >= 3)
        d = 2;
    SetSector(p, 5, e, d, o);
}

// 0 when x0 is lower, 2 when x2 is lower, 1 on a tie.
int LowerFlank(int x0, int x2) { return x0 < x2 ? 0 : x2 < x0 ? 2 : 1; }

// Clock and end time of the battle.
bool EndTimeNear() {
    // An end time of 0 stands for no limit. The 3000 clock units are 30 command periods, and once
    // the clock has passed the end the difference is negative, so the answer stays true.
    const int32_t end = CurrentBattleState().tick.endTime;
    return end != 0 && end - CurrentBattleUnits().battle.clock <= 3000;
}

bool SameCellOf(const MapPosition& a, const MapPosition& b) {
    return a.cellColumn == b.cellColumn && a.cellRow == b.cellRow;
}

MapPosition CellPosition(int column, int row) {
    MapPosition p;
    p.Set(column, row, -1, 5, nullptr);
    return p;
}

// Added to an anchor candidate's score for its distance in cells to another group's centre: 3
// cells cost 97, and from 7 cells on there is no penalty.
int SpacingPenalty(int distance) {
    static const int kPenalty[7] = {256, 256, 128, 97, 64, 33, 13};
    return distance >= 0 && distance <= 6 ? kPenalty[distance] : 0;
}

}  // namespace

// An invalid side counts as urgent. ChooseMission relies on this: it returns on urgency before it
// indexes sides[s].
bool GroupMissionsUrgent(const BattleAI& ai, int s) {
    if (!ValidSide(s)) return true;
    if (ai.objectiveScore.points[s] <= 0) return true;
    return EndTimeNear();
}

// --- plan missions -----------------------------------------------------------------------

void MainEffort(const BattleAI& ai, int s, int o, PlanSectors& p) {
    // An invalid side or a plan above 17 leaves the sectors as the caller passed them in.
    if (!ValidSide(s)) return;
    const int st = StanceOf(ai, s);
    const int plan = static_cast<uint8_t>(ai.sides[s].plan);
    switch (plan) {
        case 1:
        case 7:
            SetSector(p, 5, 255, FirstOfDepths([&](int d) { return CellsD(d, s); }), s);
            break;
        case 2:
        case 3:
        case 5: {
            // The lowest score wins: 5 per depth band, a tenth of the exposure, and 2 off for each
            // victory location. Depth 1 with exposure 40 and one location scores 5 + 4 - 2 = 7. A
            // sector must score below the starting 100 to be taken; if none does, the middle
            // sector (1, 1) is used.
            int best = 100, bl = -1, bd = -1;
            for (int d = 0; d < 3; ++d) {
                for (int l = 0; l < 3; ++l) {
                    if (Cells(l, d, s) < 3) continue;
                    int vl = VLCount(l, d, s);
                    // Plan 5 also credits a sector with the locations in the deeper bands behind
                    // it in the same lateral band, so a shallow sector that covers several
                    // locations gains.
                    if (plan == 5)
                        for (int dd = d + 1; dd < 3; ++dd) vl += VLCount(l, dd, s);
                    const int v = 5 * d + Exp(l, d, s) / 10 - 2 * vl;
                    if (v < best) {
                        best = v;
                        bl = l;
                        bd = d;
                    }
                }
            }
            if (bl < 0)
                SetSector(p, 5, 1, 1, s);
            else
                SetSector(p, 5, bl, bd, s);
            break;
        }
        case 4: {
            // Band 1 stands when no lateral band has 3 cells. The found flag lets the first usable
            // band in whatever its score, and the strict comparison keeps the lower band on a tie.
            int e = 1;
            bool found = false;
            int best = 0;
            for (int l = 0; l < 3; ++l) {
                if (CellsL(l, s) < 3) continue;
                const int v = ExpL(l, s) / 10 - 2 * VLCountL(l, s);
                if (!found || v < best) {
                    found = true;
                    best = v;
                    e = l;
                }
            }
            SetSector(p, 5, e, FirstOfDepths([&](int d) { return Cells(e, d, s); }), s);
            break;
        }
        case 6: {
            // Depth 2 is the default. Depth 1 replaces it when depth 2 has few cells and little
            // value, or when exposure climbs faster from depth 1 to 2 than from 0 to 1. Exposures
            // of 10, 20 and 60 give steps of 1 and 4, hence depth 1. Equal steps go to depth 1 if
            // it holds any victory value.
            int d = 2;
            const int stepNear = (ExpD(1, s) - ExpD(0, s)) / 10;
            const int stepFar = (ExpD(2, s) - ExpD(1, s)) / 10;
            if ((CellsD(2, s) < 3 && VLD(2, s) < 100) || stepNear < stepFar || (stepNear == stepFar && VLD(1, s) > 0))
                d = 1;
            SetSector(p, 5, 255, d, s);
            break;
        }
        case 9:
            if (CellsD(0, kNeutral) >= 3 && st > 1 && VLD(0, kNeutral) > 100) {
                SetSector(p, 5, 255, 255, 255);
            } else {
                // Depth 0 of side o is taken when it is worth it and the stance is above 0, and
                // also when depth 1 has fewer than 3 cells to aim at.
                const bool near = CellsD(0, o) >= 3 && st > 0 && VLD(0, o) > 100;
                SetSector(p, 5, 255, CellsD(1, o) >= 3 && !near ? 1 : 0, o);
            }
            break;
        case 10:
        case 11:
            // The stance limits how far the effort reaches. Stance 2 or more may stop in the
            // neutral zone, stance 1 or more at depth 0 of side o, and stance 0 alone may pick
            // depth 1 for its value. What passes none of these tests goes to the fall-back.
            if (NCells(1) >= 3 && st > 1 && NVL(1) > 50)
                SetSector(p, 5, 1, 255, 255);
            else if (Cells(1, 0, o) >= 3 && st > 0 && VL(1, 0, o) > 50)
                SetSector(p, 5, 1, 0, o);
            else if (Cells(1, 1, o) >= 3 && st == 0 && VL(1, 1, o) > 50)
                SetSector(p, 5, 1, 1, o);
            else
                FallBackSector(p, 1, o);
            break;
        case 12:
        case 13: {
            auto flank = [&](int j) {
                // A score of 100 marks a flank that cannot be used. If both flanks score 100,
                // LowerFlank sees a tie and returns the middle band.
                if (NCells(j) < 1 || CellsL(j, o) < 3) return 100;
                return 2 * VLCountL(j, o) + ExpL(j, o) / 10 + 2 * NVLCount(j) + NExp(j) / 10;
            };
            const int e = LowerFlank(flank(0), flank(2));
            if (NCells(e) >= 3 && st > 1 && NVL(e) > 50)
                SetSector(p, 5, e, 255, 255);
            else if (Cells(e, 0, o) >= 3 && st > 0 && VL(e, 0, o) > 50)
                SetSector(p, 5, e, 0, o);
            else if (Cells(e, 1, o) >= 3 && st >= 0 && VL(e, 1, o) > 50)
                SetSector(p, 5, e, 1, o);
            else
                FallBackSector(p, e, o);
            break;
        }
        case 14:
        case 15:
        case 16: {
            // Compared with plans 12 and 13 the neutral zone does not count here, neither as a
            // requirement nor in the score.
            auto flank = [&](int j) { return CellsL(j, o) < 3 ? 100 : 2 * VLCountL(j, o) + ExpL(j, o) / 10; };
            const int e = LowerFlank(flank(0), flank(2));
            int d;
            if (Cells(e, 0, o) >= 3 && st > 1 && VL(e, 0, o) > 0)
                d = 0;
            else if (Cells(e, 1, o) >= 3 && st > 0 && VL(e, 1, o) > 50)
                d = 1;
            else if (Cells(e, 2, o) >= 3 && st >= 0 && VL(e, 2, o) > 50)
                d = 2;
            else
                d = FirstOfDepths([&](int dd) { return Cells(e, dd, o); });
            SetSector(p, 5, e, d, o);
            break;
        }
        case 17: {
            int d;
            // At stance 0 none of the three value tests passes, so the depth then follows from the
            // cell counts alone.
            if (Cells(1, 0, o) >= 3 && st > 1 && VL(1, 0, o) > 0)
                d = 0;
            else if (Cells(1, 1, o) >= 3 && st > 0 && VL(1, 1, o) > 50)
                d = 1;
            else if (Cells(1, 2, o) >= 3 && st > 0 && VL(1, 2, o) > 50)
                d = 2;
            else
                d = FirstOfDepths([&](int dd) { return Cells(1, dd, o); });
            SetSector(p, 5, 1, d, o);
            break;
        }
        case 0:
        case 8:
            SetSector(p, 5, 1, 1, s);
            break;
        default:
            break;
    }
}

namespace {

// The band score B(l, d): exposure / 10 - 2 x victory-location count, as a signed byte.
int BandScore(int l, int d, int s) { return static_cast<int8_t>(Exp(l, d, s) / 10 - 2 * VLCount(l, d, s)); }

// The flank choice.
void ChooseFlanks(int x0, int x2, int* f1, int* f2) {
    // 100 marks an unusable flank, which is not handed out as second choice: scores of 4 and 100
    // give flanks 0 and 1. Only a tie between usable flanks draws a random number; when both are
    // unusable both results are the middle band and the random sequence does not advance.
    if (x0 < x2) {
        *f1 = 0;
        *f2 = x2 == 100 ? 1 : 2;
    } else if (x2 < x0) {
        *f1 = 2;
        *f2 = x0 == 100 ? 1 : 0;
    } else if (x0 != 100) {
        *f1 = RandomFlank();
        *f2 = ReverseBand(*f1);
    } else {
        *f1 = *f2 = 1;
    }
}

// The n-th entry of a list whose last entry repeats.
int Nth(std::initializer_list<int> list, int n) {
    // An index past the end gives the last entry, so Nth({f1, f2, 1}, 5) is 1. The list must not
    // be empty.
    const int size = static_cast<int>(list.size());
    return *(list.begin() + std::min(n, size - 1));
}

}  // namespace

void GroupSectors(const BattleAI& ai, int s, PlanSectors& p) {
    if (!ValidSide(s)) return;
    const AIGroup* groups = ai.sides[s].groups;
    const int plan = static_cast<uint8_t>(ai.sides[s].plan);
    // Slot 5 is the main effort, so MainEffort must have filled p for this plan before. Either
    // value may be 255 where the plan left it open.
    const int ML = p.lateral[5], MD = p.depth[5];
    // In the plans that read it, H moves group 0 towards depth 0: one band in plans 2 to 5,
    // straight to depth 0 in plans 1, 6, 7, 9, 12 and 14.
    const bool H = ai.sides[s].commander.planCounters[0] > 0;
    const bool aiSide = s == ai.aiSide;
    // F is the depth for the advancing groups, 0 if the middle band has any cell there. R is the
    // depth for the reserves; it becomes 2 only for the side the computer does not play, when the
    // middle band is empty at depth 0 but not at depth 2.
    const int F = Cells(1, 0, s) >= 1 ? 0 : 1;
    int R = 1;
    if (!aiSide && Cells(1, 0, s) < 1 && Cells(1, 2, s) >= 1) R = 2;
    auto set = [&](int g, int l, int d) {
        p.lateral[g] = static_cast<uint8_t>(l);
        p.depth[g] = static_cast<uint8_t>(d);
    };
    for (int g = 0; g < 5; ++g) p.zone[g] = static_cast<uint8_t>(s);
    // Groups 1..3 in order, the advancing ones (no reserve mark) and the reserve ones.
    auto forAdvancing = [&](auto fn) {
        // The counter goes to the callback by reference and the callback advances it. A callback
        // that places a group without touching n leaves that entry of its list to the next group.
        int n = 0;
        for (int g = 1; g <= 3; ++g)
            if (groups[g].reserve == 0) fn(g, n);
    };
    auto forReserve = [&](auto fn) {
        int n = 0;
        for (int g = 1; g <= 3; ++g)
            if (groups[g].reserve != 0) fn(g, n);
    };
    // Neighbouring depths are held within 0 to 2. They mean something only where the plan's main
    // effort has a real depth, not 255.
    const int MDnext = std::min(static_cast<int>(MD) + 1, 2);
    const int MDback = std::max(static_cast<int>(MD) - 1, 0);

    switch (plan) {
        case 1:
        case 6:
        case 7:
        case 9: {
            // Plan 9 aims its main effort outside the side's own zone, so MD says nothing about
            // own sectors and the depths are fixed at 0 and 1.
            const int c = plan == 9 ? 0 : MD;
            const int d = plan == 9 ? 1 : MDnext;
            std::vector<int> bands;
            // Bands with at least 3 cells are collected first, and thinner ones only if there is
            // no such band.
            for (int need : {3, 1}) {
                for (int l = 0; l < 3; ++l)
                    if (Cells(l, c, s) >= need) bands.push_back(l);
                if (!bands.empty()) break;
            }
            // A score above 100 counts as 99.
            auto score = [&](int l) {
                const int v = BandScore(l, c, s);
                return v > 100 ? 99 : v;
            };
            // The stable sort keeps the lower lateral band first when scores are equal, so the
            // result does not depend on the library.
            std::stable_sort(bands.begin(), bands.end(), [&](int a, int b) { return score(a) < score(b); });
            const int h = bands.empty() ? 1 : bands[0];
            const int g2 = bands.size() >= 2 ? bands[1] : h;
            // The band numbers 0, 1 and 2 add up to 3, so the third band is what remains: h = 0
            // and g2 = 2 give t = 1. With a single usable band all three are the same.
            const int t = h != g2 ? 3 - h - g2 : h;
            if (H)
                set(0, 1, 0);
            else
                set(0, h, c);
            forAdvancing([&](int g, int& n) { set(g, Nth({h, g2, t, h}, n++), c); });
            forReserve([&](int g, int& n) { set(g, Nth({t, g2, h}, n++), d); });
            set(4, h, d);
            // MainEffort left the lateral band of these plans at 255; the best band found here
            // completes the main effort.
            p.lateral[5] = static_cast<uint8_t>(h);
            break;
        }
        case 2:
        case 5: {
            const int e = ML == 0 || ML == 2 ? ML : 1;
            int pp, q;
            if (ML == 0) {
                pp = 1;
                q = 2;
            } else if (ML == 2) {
                pp = 1;
                q = 0;
            } else {
                // The draw happens only for a main effort in the middle, where neither flank is
                // preferred. With the effort on a flank, the first reserve group takes the middle
                // and the second the far flank.
                q = RandomFlank();
                pp = ReverseBand(q);
            }
            const int m = aiSide ? 1 : MDnext;
            set(0, e, H ? MDback : MD);
            forAdvancing([&](int g, int&) { set(g, e, MD); });
            forReserve([&](int g, int& n) { set(g, Nth({pp, q, e}, n++), m); });
            set(4, e, m);
            break;
        }
        case 3: {
            struct Sector {
                int l, d, v;
            };
            // Every own sector with at least 3 cells is ranked, lowest first, with 5 added per
            // depth. Missing places are filled with the best sector, or with (1, 1) when nothing
            // qualifies.
            std::vector<Sector> ranked;
            for (int d = 0; d < 3; ++d)
                for (int l = 0; l < 3; ++l)
                    if (Cells(l, d, s) >= 3) ranked.push_back({l, d, 5 * d + BandScore(l, d, s)});
            std::stable_sort(ranked.begin(), ranked.end(), [](const Sector& a, const Sector& b) { return a.v < b.v; });
            const Sector none{1, 1, 0};
            Sector slot[3];
            slot[0] = ranked.empty() ? none : ranked[0];
            slot[1] = ranked.size() >= 2 ? ranked[1] : slot[0];
            slot[2] = ranked.size() >= 3 ? ranked[2] : slot[0];
            // The two swaps bring the smallest depth of the three to slot 0, and P, A and B then
            // run from shallow to deep. Depths 2, 0, 1 become 0, 2, 1 after the first swap, giving
            // P at 0, A at 1 and B at 2.
            if (slot[1].d < slot[0].d) std::swap(slot[0], slot[1]);
            if (slot[2].d < slot[0].d) std::swap(slot[0], slot[2]);
            const Sector P = slot[0];
            const Sector A = slot[2].d < slot[1].d ? slot[2] : slot[1];
            const Sector B = slot[2].d < slot[1].d ? slot[1] : slot[2];
            set(0, P.l, H ? std::max(P.d - 1, 0) : P.d);
            // This counter is shared by both walks and the walk's own one is ignored, so the
            // reserve groups carry on in the list where the advancing groups stopped. Without H,
            // group 0 already holds P and the others start at A; with H, group 0 is moved forward
            // and the others start at P.
            int n = 0;
            auto take = [&](int g, int&) {
                const Sector& x = H ? (n == 0 ? P : n == 1 ? A : n == 2 ? B : P) : (n == 0 ? A : n == 1 ? B : P);
                set(g, x.l, x.d);
                ++n;
            };
            forAdvancing(take);
            forReserve(take);
            set(4, P.l, std::min(P.d + 1, 2));
            break;
        }
        case 4: {
            const int e = ML;
            const int gp = aiSide ? 1 : MDnext;
            const int lp = aiSide ? 1 : 2;
            // The first reserve group is kept off the main effort's band: on a random flank when
            // the effort is in the middle, otherwise in the middle. The draw is taken even if the
            // side has no reserve group.
            const int m = ML == 1 ? RandomFlank() : 1;
            set(0, e, H ? MDback : MD);
            // The second advancing group goes to depth gp, while the first and third stay at the
            // main effort's depth.
            forAdvancing([&](int g, int& n) { set(g, e, n++ == 1 ? gp : MD); });
            forReserve([&](int g, int& n) {
                if (n++ == 0)
                    set(g, m, gp);
                else
                    set(g, e, lp);
            });
            set(4, e, gp);
            break;
        }
        case 10: {
            const int x0 = Cells(0, F, s) >= 1 ? BandScore(0, F, s) : 100;
            const int x2 = Cells(2, F, s) >= 1 ? BandScore(2, F, s) : 100;
            int f1, f2;
            ChooseFlanks(x0, x2, &f1, &f2);
            set(0, 1, F);
            // A group with mission 4 holds the middle and does not use up a list entry, so the
            // next group still gets the first flank.
            forAdvancing([&](int g, int& n) {
                if (groups[g].mission == 4)
                    set(g, 1, F);
                else
                    set(g, Nth({f1, f2, 1}, n++), F);
            });
            forReserve([&](int g, int& n) { set(g, Nth({f1, f2, 1}, n++), R); });
            set(4, 1, R);
            break;
        }
        case 11: {
            auto flank = [&](int j, int need) {
                if (Cells(j, F, s) < need) return 100;
                int x = 2 * VLCount(j, F, s) + Exp(j, F, s) / 10;
                if (NCells(j) >= need) x += 2 * NVLCount(j) + NExp(j) / 10;
                return x;
            };
            int f1, f2;
            ChooseFlanks(flank(0, 1), flank(2, 3), &f1, &f2);
            set(0, f2, F);
            // Mission 4 groups go to the lower-scoring flank f1. The others start at f2 and reach
            // f1 last.
            forAdvancing([&](int g, int& n) {
                if (groups[g].mission == 4)
                    set(g, f1, F);
                else
                    set(g, Nth({f2, 1, f1}, n++), F);
            });
            forReserve([&](int g, int& n) { set(g, Nth({1, f2, f1, 1}, n++), R); });
            set(4, 1, R);
            break;
        }
        case 12:
        case 14: {
            const int e = ML;
            // Plans 12 and 14 share the layout but swap two bands: plan 12 puts the bulk in
            // ReverseBand(e) and the remainder in the middle, plan 14 the other way round.
            const int g12 = plan == 12 ? ReverseBand(e) : 1;
            const int f = plan == 12 ? 1 : ReverseBand(e);
            if (H)
                set(0, e, 0);
            else
                set(0, g12, F);
            int fives = 0;
            // Mission 5 groups go to the main effort's band e. In plan 14 the second of them goes
            // to f instead; the short-circuit keeps plan 12 from counting at all.
            forAdvancing([&](int g, int& n) {
                if (groups[g].mission == 5)
                    set(g, plan == 14 && fives++ == 1 ? f : e, F);
                else
                    set(g, Nth({g12, f, e}, n++), F);
            });
            forReserve([&](int g, int& n) { set(g, Nth({g12, f, e, f}, n++), R); });
            set(4, f, R);
            break;
        }
        case 13:
        case 15:
        case 16: {
            const int e = ML;
            const int f = ReverseBand(e);
            // The same rule as for F and R, measured on the main effort's band e instead of the
            // middle.
            const int F2 = Cells(e, 0, s) >= 1 ? 0 : 1;
            int R2 = 1;
            if (!aiSide && Cells(e, 0, s) < 1 && Cells(e, 2, s) >= 1) R2 = 2;
            set(0, f, 0);
            forAdvancing([&](int g, int&) { set(g, groups[g].mission == 5 ? e : f, F2); });
            forReserve([&](int g, int& n) { set(g, Nth({e, f, 1}, n++), R2); });
            set(4, e, R2);
            break;
        }
        case 17: {
            const int a = RandomFlank();
            const int b = ReverseBand(a);
            set(0, 1, 0);
            forAdvancing([&](int g, int&) { set(g, 1, F); });
            // The first reserve group joins the advancing ones in the middle at depth F. The flank
            // list starts with the second, hence the index n - 1.
            forReserve([&](int g, int& n) {
                if (n == 0)
                    set(g, 1, F);
                else
                    set(g, Nth({a, b, 1}, n - 1), R);
                ++n;
            });
            set(4, 1, R);
            break;
        }
        default:
            break;
    }
    // A group whose sector holds none of the side's cells moves to the middle
    // lateral band or the middle depth.
    for (int g = 0; g < 5; ++g) {
        int L = p.lateral[g], D = p.depth[g];
        if (Cells(L, D, s) >= 1) continue;
        // e is the count after moving to the middle band, f the count after moving to depth 1. The
        // larger one wins, and a tie keeps the depth. Sector (0, 2) with e = 2 and f = 5 becomes
        // (0, 1). If both are empty the group ends at (1, 1), whether or not that holds any cells.
        const int e = Cells(1, D, s), f = Cells(L, 1, s);
        if (f < 1) {
            L = 1;
            if (e < 1) D = 1;
        } else if (e >= f) {
            L = 1;
        } else {
            D = 1;
        }
        p.lateral[g] = static_cast<uint8_t>(L);
        p.depth[g] = static_cast<uint8_t>(D);
    }
}

// Gives each of the five groups the lowest-scoring cell among those the side holds. Terms that are
// added repel and terms that are subtracted attract. A group keeps its old anchor when the side
// holds no cell.
void GroupAnchors(BattleAI& ai, int s, const PlanSectors& p) {
    if (!ValidSide(s)) return;
    BattleAISide& side = ai.sides[s];
    const MapPosition& R = side.sidePosition;
    const int dir = side.enemyDirection;
    const int columns = CellColumns(), rows = CellRows();
    for (int gi = 0; gi < 5; ++gi) {
        AIGroup& g = side.groups[gi];
        // 1.
        const int w = Above8(g.mission) ? 0 : g.mission;
        // A band left open (above 2) is read as the middle one.
        int a = p.lateral[gi] > 2 ? 1 : p.lateral[gi];
        int b = p.depth[gi] > 2 ? 1 : p.depth[gi];
        // Stricter than the check in GroupSectors: a sector of 3 cells or fewer is given up for
        // the better filled of its two neighbours. On a tie the lateral band is kept and the depth
        // becomes 1; GroupSectors decides a tie the other way.
        if (Cells(a, b, s) <= 3) {
            const int h = Cells(1, b, s), l = Cells(a, 1, s);
            if (h <= 3 && l <= 3) {
                a = b = 1;
            } else if (l >= h) {
                b = 1;
            } else {
                a = 1;
            }
        }
        // 2.
        const bool byCost = g.classPresent[1] || g.classPresent[2] || g.classPresent[3] || g.classPresent[4];
        // 3.
        bool found = false;
        int64_t best = 0;
        MapPosition bestCell;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const int index = row * columns + column;
                // This test comes before the score, so the cost and exposure queries are spent on
                // the side's own cells only.
                if (SectorCellHolder(index) != s) continue;
                const MapPosition cell = CellPosition(column, row);
                const int t = cell.SideOfAxis(R, dir);
                const int u = cell.AheadOrBehind(R, dir);
                int64_t v = byCost ? GetCellMoveCost(cell) : GetAreaExposure(cell);
                // Lying outside the sector costs 128 but does not exclude a cell, so a much better
                // cell elsewhere can still win and a sector without cells still yields an anchor.
                if (t != a || u != b) v += 128;
                const int enemy = SectorCellEnemyDistance(index);
                switch (w) {
                    case 0:
                        v += -2 * cell.ZoneValueWithin(1) + SectorCellSightValue(index, 0, -1, -1);
                        break;
                    case 1:
                        v += -(cell.ZoneValueBehind(dir) + cell.ZoneValueWithin(1)) + SectorCellSightValue(index, 0, 1, 1);
                        break;
                    case 2:
                        v += -2 * cell.ZoneValueBehind(dir) + SectorCellSightValue(index, 0, -1, 0);
                        break;
                    case 3:
                        v += SectorCellSightValue(index, -1, -1, -1);
                        break;
                    case 5: {
                        // Multiplied by 5, the distance to the edge draws the group outwards. The
                        // middle band has no edge of its own and gets columns + rows: on a map of
                        // 40 by 30 cells that adds 350.
                        const int E = t == 1 ? columns + rows : cell.CellsToEdge(dir, t);
                        v += 5 * enemy + 5 * E + SectorCellSightValue(index, 0, -1, -1);
                        break;
                    }
                    case 6:
                    case 7:
                        v += 10 * enemy + SectorCellSightValue(index, 0, -1, -1);
                        break;
                    default:
                        v += 5 * enemy + SectorCellSightValue(index, 0, -1, -1);
                        break;
                }
                // 4.
                if (gi >= 1 && gi <= 3) {
                    // Groups 1 to 3 are kept apart from the lower-numbered groups. The distance is
                    // taken to the other group's current centre, not to the anchor it was just
                    // given, so the anchors themselves may still lie close together.
                    for (int k = 0; k < gi; ++k) {
                        const AIGroup& other = side.groups[k];
                        if (other.mission == 7 || other.mission == 3 || !IsCellOnGrid(other.centre)) continue;
                        v += SpacingPenalty(cell.CellDistance(other.centre));
                    }
                }
                // The strict comparison keeps the first of equal cells in row order.
                if (!found || v < best) {
                    found = true;
                    best = v;
                    bestCell = cell;
                }
            }
        }
        // 5.
        if (found) g.SetAnchor(bestCell);
    }
}

void BattleAI::PlanMissions(int s, int o) {
    if (!ValidSide(s)) return;
    PlanSectors p;
    // The order matters: GroupSectors reads the main effort from slot 5, and GroupAnchors reads
    // the sectors of slots 0 to 4.
    MainEffort(*this, s, o, p);
    GroupSectors(*this, s, p);
    GroupAnchors(*this, s, p);
    // Group 4 gets a sector and an anchor above but no mission here.
    for (int gi = 0; gi < 4; ++gi) {
        AIGroup& g = sides[s].groups[gi];
        // A placeholder (above 8) keeps its code for the commander's step to
        // turn into a mission; SetMission would drop it.
        if (!g.HasSteadyMember() || g.mission == 3 || g.mission == 7 || Above8(g.mission)) continue;
        const int m = g.mission;
        // The mission code stays as it is and only the target is renewed. If neither search finds
        // a cell, the group's own centre becomes the target, so SetMission has a position in every
        // case.
        std::optional<MapPosition> target = FindVictoryTarget(s, gi, m);
        if (!target) target = SearchTargetCell(s, gi, m);
        if (!target) target.emplace(g.centre);
        g.SetMission(m, *target);
    }
}

// --- mission choice ----------------------------------------------------------------------

int BattleAI::ChooseMission(int s, int gi) {
    if (gi < 0 || gi >= kAIGroupsPerSide) return 255;
    const int m = ValidSide(s) ? sides[s].groups[gi].mission : 255;
    // Under urgency the answer is fixed and no number is drawn: codes 0 to 3 become 6, all others
    // 4. This includes the 255 of an invalid side, which must not get past this line.
    if (GroupMissionsUrgent(*this, s)) return m <= 3 ? 6 : 4;
    const AIGroup& g = sides[s].groups[gi];
    const int st = StanceOf(*this, s);
    const int p = sides[s].commander.personality.stanceBias();
    auto draw = [] {
        // draw: the group's mission choice
        return RandomNumber();
    };
    switch (m) {
        case 0:
        case 2:
        case 8: {
            // A higher stance favours mission 0, a higher stance bias mission 6. At stance 1 and
            // bias 0 the sum is 3 to 10, so draws with remainder 3 to 7 give mission 0 and the
            // rest 6.
            const int x = draw() % 8 - p + 3 * st;
            return x > 5 ? 0 : 6;
        }
        case 1: {
            // The draw is taken before the members are looked at, so the random sequence does not
            // depend on whether one of them is known.
            const int x = 3 * st - p + draw() % 8;
            if (x <= 0) return 6;
            return g.AnyMemberKnown() ? 0 : 1;
        }
        case 4:
        case 5: {
            // At stance 0 only a remainder of 3 gives mission 6; from stance 3 on the answer is 6
            // for every draw.
            const int x = draw() % 4 + st;
            return x > 2 ? 6 : 4;
        }
        case 6: {
            // At stance 0 remainders 0 and 1 give mission 4, and 2 and 3 keep 6. At stance 2 the
            // sum is 2 to 5, and only 5 gives mission 0.
            const int x = st + draw() % 4;
            if (x <= 1) return 4;
            return x <= 4 ? 6 : 0;
        }
        case 10:
        case 12: {
            // Turns the placeholder codes 10 and 12 into real missions. With stance 1 and bias 2
            // the sum is 1 to 8, so the mission is 6 for every draw.
            const int x = 3 * st - p + draw() % 8;
            if (x <= 0) return 4;
            return x <= 10 ? 6 : 0;
        }
        default:
            // 255 means no choice: ChooseGroupMission then returns before it changes the group.
            return 255;
    }
}

bool BattleAI::ChooseGroupMission(int s, int gi) {
    // The choice must come before ClearMission, since ChooseMission decides from the group's old
    // mission code.
    const int b = ChooseMission(s, gi);
    if (b > 8 || !ValidSide(s)) return false;
    AIGroup& g = sides[s].groups[gi];
    g.ClearMission();
    g.ClearStep();
    std::optional<MapPosition> target = FindVictoryTarget(s, gi, b);
    if (!target) target = SearchTargetCell(s, gi, b);
    if (target)
        g.SetMission(b, *target);
    else
        g.mission = static_cast<uint8_t>(b);
    return !(b == 2 || b == 3 || b == 5 || b == 7 || b == 8);
}

// --- targets -----------------------------------------------------------------------------

std::optional<MapPosition> BattleAI::FindVictoryTarget(int s, int gi, int m) {
    if (!ValidSide(s) || gi < 0 || gi >= kAIGroupsPerSide) return std::nullopt;
    // The other missions have no victory target; the callers then go on to SearchTargetCell.
    if (m != 4 && m != 5 && m != 6 && m != 8) return std::nullopt;
    const int o = 1 - s;
    const AIGroup& g = sides[s].groups[gi];
    const MapPosition c = g.centre;
    int d = sides[s].enemyDirection;
    // Directions run from 0 to 7. Anything above means none is known and is passed on as -1.
    const int searchDir = d > 7 ? -1 : d;
    // 1.
    const VictoryLocation* A = FindVictoryLocation(c, s, searchDir, -1);
    const VictoryLocation* B = FindVictoryLocation(c, o, searchDir, -1);
    // 2.
    if (B == nullptr) {
        // With nothing of the other side's in the enemy direction, the search for B is repeated
        // without a direction. A is then looked up again towards the B found, so that both lie on
        // the same way. The side's stored enemy direction is not changed.
        B = FindVictoryLocation(c, o, -1, -1);
        if (B != nullptr) {
            d = c.DirectionTo(B->position);
            A = FindVictoryLocation(c, s, d > 7 ? -1 : d, -1);
        }
    }
    if (A == nullptr && B == nullptr) return std::nullopt;
    // 3.
    MapPosition result;
    if (B == nullptr) {
        result = A->position;
    } else if (A == nullptr) {
        result = B->position;
    } else {
        const int da = c.DirectionTo(A->position), db = c.DirectionTo(B->position);
        const int ca = c.CellDistance(A->position), cb = c.CellDistance(B->position);
        // The own location is preferred only as a stage on the way: in about the same direction as
        // B, more than 2 cells off and nearer than B. With A at 5 cells and B at 12 in one
        // direction the target is A; with A at 2 cells it is B.
        if (IsNearDirection(da, -1, db, -1) && ca > 2 && ca < cb)
            result = A->position;
        else
            result = B->position;
    }
    // 4.
    bool taken = false;
    for (int k = 1; k <= 3; ++k) {
        const AIGroup& other = sides[s].groups[k];
        if (k != gi && other.HasSteadyMember() && other.target && SameCellOf(*other.target, result)) taken = true;
    }
    if (taken) {
        const int kind = g.DominantMobilityKind();
        int best = -100;
        std::optional<MapPosition> replacement;
        for (int dir = 0; dir < 8; ++dir) {
            const int column = result.cellColumn + DirectionSteps[dir].dx;
            const int row = result.cellRow + DirectionSteps[dir].dy;
            if (column < 0 || row < 0 || column >= CellColumns() || row >= CellRows()) continue;
            const MapPosition cell = CellPosition(column, row);
            const int v = TargetCellScore(s, gi, kind, c, cell, m);
            if (v > best) {
                best = v;
                replacement.emplace(cell);
            }
        }
        if (replacement) result = *replacement;
    }
    return result;
}

// Rates a cell as a target for group gi; SearchTargetCell takes the lowest value. Terrain,
// distance and other groups' targets add to the score, zone values of either side lower it, and
// the position term depends on where the cell lies relative to the group and the enemy direction.
int32_t BattleAI::TargetCellScore(int s, int gi, int kind, const MapPosition& centre, const MapPosition& cell,
                                  int m) const {
    if (!ValidSide(s) || m < 0 || m > 8) return 0;
    const bool urgent = GroupMissionsUrgent(*this, s);
    const bool near = m <= 3;
    const int d = sides[s].enemyDirection;
    const bool footKind = kind == 0 || kind == 5;
    // Kinds 0 and 5 are rated by exposure, the others by movement cost. Missions 0 to 3 weigh
    // exposure twice as much as the rest do and movement cost half as much: an exposure of 60
    // counts 12 there and 6 otherwise.
    int32_t terrain = footKind ? GetAreaExposure(cell) / (near ? 5 : 10) : GetCellMoveCost(cell) / (near ? 10 : 5);
    int A, U;
    if (near) {
        A = urgent ? 3 : 5;
        U = 20;
    } else {
        const int toCell = centre.DirectionTo(cell);
        // A and U divide the zone values, so a large divisor mutes them. Off the enemy direction
        // an own zone value of 100 counts 100 / 500 = 0 instead of 20, which keeps the group from
        // turning aside for ground its side already has.
        A = urgent ? 5 : (d <= 7 && toCell <= 7 && IsNearDirection(toCell, -1, d, -1) ? 5 : 500);
        U = urgent ? 1 : 5;
    }
    int32_t position;
    if (SameCellOf(centre, cell))
        position = near ? -25 : 100;
    else if (centre.IsAhead(cell, d))
        position = near ? 0 : 25;
    else if (centre.IsBehind(cell, d))
        position = near ? 10 : -10;
    else
        position = near ? 1 : 5;
    // For the missions from 4 on, a cell the side does not hold is worth 10 points more than one
    // it does.
    if (!near && !IsCellHeldBySide(cell.cellColumn, cell.cellRow, s)) position -= 10;
    int32_t score = terrain + centre.CellDistance(cell) - cell.SideZoneValueWithin(1, s) / A -
                    cell.SideZoneValueWithin(1, 1 - s) / U + position;
    // A penalty rather than a ban: a cell already targeted by another group can still win if the
    // alternatives are over 100 worse.
    for (int k = 1; k <= 3; ++k) {
        const AIGroup& other = sides[s].groups[k];
        if (k != gi && other.target && SameCellOf(*other.target, cell)) score += 100;
    }
    return score;
}

std::optional<MapPosition> BattleAI::SearchTargetCell(int s, int gi, int m) {
    if (!ValidSide(s) || gi < 0 || gi >= kAIGroupsPerSide) return std::nullopt;
    int radius, bonus;
    // Missions 0 to 2 look within 6 cells, the others within 16 and with a bonus for firing
    // positions. Missions 3 and 7 have no target search.
    if (m >= 0 && m <= 2) {
        radius = 6;
        bonus = 0;
    } else if ((m >= 4 && m <= 6) || m == 8) {
        radius = 16;
        bonus = 10;
    } else {
        return std::nullopt;
    }
    const AIGroup& g = sides[s].groups[gi];
    const MapPosition c = g.centre;
    if (!IsCellOnGrid(c)) return std::nullopt;
    const int kind = g.DominantMobilityKind();
    const int o = 1 - s;
    int32_t best = 500000;
    int bestColumn = -1, bestRow = -1;
    const int c0 = std::max(0, c.cellColumn - radius), c1 = std::min(CellColumns() - 1, c.cellColumn + radius);
    const int r0 = std::max(0, c.cellRow - radius), r1 = std::min(CellRows() - 1, c.cellRow + radius);
    for (int column = c0; column <= c1; ++column) {
        for (int row = r0; row <= r1; ++row) {
            const MapPosition cell = CellPosition(column, row);
            // Cells closed to the group's main mobility kind are dropped before scoring.
            if (cell.IsCellClosedToClass(kind)) continue;
            int32_t u = TargetCellScore(s, gi, kind, c, cell, m);
            if (bonus != 0 && (s == 0 || s == 1)) {
                bool threat = false;
                for (const CommandTeam* e : CommandTeamsOf().side[o]) {
                    // Leaves out teams that are not steady, and real teams that are not placed. A
                    // team whose real field is 0 counts without the placed flag.
                    if (e->steady == 0 || ((e->flagsA & kCmdPlaced) == 0 && e->real != 0)) continue;
                    for (int i = 0; i < g.memberCount && i < kAIGroupMembers && !threat; ++i) {
                        const CommandTeam* mt = g.members[i];
                        if (mt == nullptr || mt->battleTeam == nullptr || e->battleTeam == nullptr) continue;
                        if (!CellsVisible(cell, e->position, static_cast<int>(mt->sightKind),
                                          static_cast<int>(e->sightKind)))
                            continue;
                        // The attack value takes its range in finer units, 24 to a cell: 5 cells
                        // are 120.
                        const int range = cell.CellDistance(e->position) * 24;
                        if (GetTeamAttackValue(*mt->battleTeam, nullptr, *e->battleTeam, range, false, 255, false,
                                               nullptr, -1) != 0)
                            threat = true;
                    }
                    if (threat) break;
                }
                // The bonus is given once, however many enemy teams could be attacked from the
                // cell; both loops stop at the first hit to save the costly sight checks.
                if (threat) u -= bonus;
            }
            if (u < best) {
                best = u;
                bestColumn = column;
                bestRow = row;
            }
        }
    }
    // The group's own cell is no target. PlanMissions then falls back to the centre, while
    // ChooseGroupMission sets the bare mission code.
    if (bestColumn < 0 || (bestColumn == c.cellColumn && bestRow == c.cellRow)) return std::nullopt;
    const CellAnalysis* a = CellAnalysisAt(bestColumn, bestRow);
    if (a == nullptr || kind < 0 || kind >= kCellClassColumns) return std::nullopt;
    // Position -1 is a valid choice and is stored at index 0, so -2 marks that nothing has been
    // found yet.
    int bestSub = -2;
    int32_t bestValue = 0;
    for (int sub = -1; sub <= 7; ++sub) {
        const int32_t cost = a->ownCost[sub + 1][kind];
        if (cost == kCellClosedCost) continue;
        int32_t v = cost;
        // Kinds 1 to 4 go by cost alone, and doubling it does not change the order. The others add
        // exposure: cost 10 with exposure 30 gives 40 and loses to cost 20 with exposure 5, which
        // gives 25.
        if (kind >= 1 && kind <= 4)
            v *= 2;
        else
            v += a->exposure[sub + 1][kind];
        if (bestSub == -2 || v < bestValue) {
            bestSub = sub;
            bestValue = v;
        }
    }
    if (bestSub == -2) return std::nullopt;
    MapPosition result;
    result.Set(bestColumn, bestRow, bestSub, 5, nullptr);
    return result;
}

// --- the group step ----------------------------------------------------------------------

bool AIGroup::Step(int q) {
    BattleAI& ai = CurrentBattleAI();
    const int side = ai.aiSide;
    // Reset on each call, so a step that sets no wait leaves -1 and not the value of an earlier
    // phase.
    waitPeriods = -1;
    if (Above8(mission)) return false;
    const bool pending = ValidSide(side) && SideHasPendingTeam(1 - side);
    auto roll = [] {
        // draw: the group's wait
        return RandomNumber() % 6;
    };
    auto wait = [&](int value, int low, int cap) {
        // The cap is lifted while the other side has a pending team. Mission 4 with q = 4 and a
        // roll of 3 gives 7, cut to 1 normally and left at 7 while a team is pending. The roll is
        // drawn by the caller even when the cap then decides the result.
        int w = std::max(value, low);
        if (cap >= 0 && !pending) w = std::min(w, cap);
        waitPeriods = static_cast<int16_t>(w);
    };
    const int m = mission;
    // The phase is still unset, so the mission starts here: with a target the group sets out along
    // its waypoints, without one it goes straight to its holding phase.
    if (Above8(phase)) {
        switch (m) {
            case 0:
            case 1:
                if (target) {
                    phase = 4;
                    AdvanceWaypoint();
                } else {
                    phase = static_cast<int8_t>(m);
                    wait(3 * (q + 8) - roll(), 0, -1);
                }
                break;
            case 2:
            case 3:
            case 7:
                phase = static_cast<int8_t>(m);
                break;
            case 4:
            case 5:
            case 6:
                if (target) {
                    phase = static_cast<int8_t>(m);
                    AdvanceWaypoint();
                } else {
                    phase = 0;
                    wait((m == 6 ? 2 * q + 12 : q + 6) - roll(), 0, 1);
                }
                break;
            default:  // 8
                if (target) {
                    phase = 4;
                    AdvanceWaypoint();
                } else {
                    phase = 0;
                    wait(4 * (q + 6) - roll(), 0, -1);
                }
                break;
        }
    } else {
        switch (m) {
            case 0:
            case 1:
                // Phase m is the hold at the end of these missions. A step that finds the group
                // there means the hold is over, and StepSide reacts to the request in the same
                // pass.
                if (phase == m) {
                    replanRequest = 1;
                } else if (target) {
                    AdvanceWaypoint();
                } else {
                    phase = static_cast<int8_t>(m);
                    wait(3 * (q + 8) - roll(), 0, -1);
                }
                break;
            case 2:
            case 4:
            case 5:
                // Phase 0 is the closing hold for these missions. The group reaches it once it has
                // no target left, and the next step asks for a new mission.
                if (phase == 0) {
                    replanRequest = 1;
                } else if (target) {
                    AdvanceWaypoint();
                } else {
                    phase = 0;
                    wait((m == 2 ? 4 * q + 24 : q + 6) - roll(), 0, 1);
                }
                break;
            case 3:
                phase = 3;
                break;
            case 6:
                if (phase == 0) {
                    replanRequest = 1;
                } else if (AnyMemberRecentlyEngaged() || AllSteadyMembersDone()) {
                    phase = 0;
                    wait(q + 6 - roll(), 1, 3);
                } else {
                    AdvanceWaypoint();
                }
                break;
            case 7:
                // Orders are renewed only before first contact and at stance 0 to 2; the phase
                // stays 7, so no new mission is requested from here.
                if (AllSteadyMembersDone() && !HasContactBeenMade() && StanceOf(ai, side) <= 2) RefreshTeamOrders();
                phase = 7;
                break;
            default:  // 8
                if (phase == 0) {
                    replanRequest = 1;
                } else if ((AnyMemberRecentlyEngaged() && phase == 4) || phase == 8) {
                    // The group turns back: the anchor becomes the new target, and the old route
                    // and waypoint must go so that the next step does not follow them further out.
                    phase = 2;
                    target.emplace(anchor);
                    ClearRoute();
                    waypoint.reset();
                } else if (target) {
                    AdvanceWaypoint();
                } else if (phase == 4) {
                    // The outward leg is over. Phase 8 lasts one step, after which the branch
                    // above sends the group back to its anchor.
                    phase = 8;
                } else {
                    // Remembered before the phase is overwritten: only a group back from its
                    // return leg in phase 2 gets the closing wait.
                    const bool fromHold = phase == 2;
                    phase = 0;
                    if (fromHold) wait(4 * (q + 6) - roll(), 0, 2);
                }
                break;
        }
        // StepSide steps a running group while stepDone is set, so both marks are cleared here or
        // the group would step again on the next pass without having finished anything.
        stepDone = 0;
        ClearDoneFlags();
    }
    stepStamp = CurrentPeriod();
    return true;
}
