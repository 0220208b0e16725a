/*
 * Plans one side's strategic turn: it gathers the side's BGs, picks a stance, scores maps for them
 * and turns the best ones into move and support orders. TakeTurn runs the stages in a fixed order,
 * because they read arrays filled by earlier ones: BG values feed the stance, map values feed the
 * candidate scores, and sorted candidates feed the targets. That working state is cleared by
 * Reset. The enemy memory and the terrain weights outlive a turn; NoteEnemies and ForgetStale
 * update the memory, Write and Read store it, and FillTerrainWeights sets the weights.
 */
#include "strategic/StrategicAI.h"

#include <algorithm>

#include "state/BattleGroups.h"
#include "state/BinaryFields.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "rules/GameRandom.h"

// A side other than 1 becomes 0, so side_ and 1 - side_ are valid side indexes throughout. The
// terrain weights are cleared here because Reset leaves them alone.
StrategicAI::StrategicAI(int side) : side_(side == 1 ? 1 : 0) {
    std::fill(terrainWeights_, terrainWeights_ + kAIMaps, 0.0f);
    Reset();
}

// Map slots empty to 255 and BG slots to -1, since 0 is a real index for both. Stance 2 is what
// remains when UpdateStance finds no matching rule. The memory and terrain weights must not be
// cleared here, as TakeTurn calls this at the start of each turn.
void StrategicAI::Reset() {
    std::fill(own_, own_ + kAIBGs, -1);
    ownCount_ = 0;
    stance_ = 2;
    std::fill(airResupplied_, airResupplied_ + kAIBGs, uint8_t{0});
    std::fill(airSupported_, airSupported_ + kAIBGs, uint8_t{0});
    std::fill(mortarSupported_, mortarSupported_ + kAIBGs, uint8_t{0});
    std::fill(navalSupported_, navalSupported_ + kAIBGs, uint8_t{0});
    std::fill(struck_, struck_ + kAIMaps, uint8_t{0});
    for (auto& row : crowding_) std::fill(row, row + kAIBGs, uint8_t{0});
    std::fill(mapValues_, mapValues_ + kAIMaps, 0.0f);
    std::fill(targets_, targets_ + kAIBGs, uint8_t{255});
    for (auto& list : candidates_) std::fill(list, list + kAIMaps, AICandidate{});
    std::fill(bgValues_, bgValues_ + kAIBGs, 0);
    ownTotal_ = enemyTotal_ = 0;
    conflictRounds_ = 0;
}

float StrategicAI::KindWeight(int kind) {
    static constexpr float kWeights[kAIKinds] = {3.0f, 2.0f, 6.0f, 5.0f, 4.0f, 1.0f, 7.0f, 15.0f};
    // A kind outside the table takes kind 0's weight, 3, instead of reading past the array.
    return kWeights[kind >= 0 && kind < kAIKinds ? kind : 0];
}

float StrategicAI::TerrainWeight(int map) const { return map >= 0 && map < kAIMaps ? terrainWeights_[map] : 0.0f; }

namespace {
// The owner byte of the node of a map; 255 without a node.
uint8_t OwnerOfMap(const StrategicMap& map, int m) {
    // 255 marks no map in targets and first steps, so callers may pass those in unchecked and get
    // 255 back.
    const StrategicNode* n = m >= 0 && m < 255 ? map.FindNodeOfMap(m) : nullptr;
    return n ? n->owner : 255;
}

const BGROUP_data_class* GroupOf(const StrategicMap& map, int bg) {
    const GameState* gs = map.State();
    return gs ? gs->campaign.battleGroups.At(bg) : nullptr;
}

// A kind that may index the weights: 0..7 as it stands, anything else -1.
int ValidKind(int32_t kind) { return kind >= 0 && kind < kAIKinds ? kind : -1; }

int32_t KindOfBG(const StrategicMap& map, int bg) {
    const GameState* gs = map.State();
    return gs ? gs->campaign.battleGroups.KindOf(bg) : -1;
}
}  // namespace

void StrategicAI::FillTerrainWeights(const StrategicMap& map) {
    std::fill(terrainWeights_, terrainWeights_ + kAIMaps, 0.0f);
    // Only maps with a node are ever scored, so only their battle data is read.
    for (const auto& n : map.Nodes()) {
        if (n->mapIndex >= map.MapCount() || n->mapIndex >= kAIMaps) continue;
        const int terrain = map.TerrainClass(n->mapIndex);
        // ScoreTargets compares these weights with ==, which works because only the exact values
        // 0, 1 and 2 are stored.
        terrainWeights_[n->mapIndex] = terrain == 0 ? 2.0f : terrain == 2 ? 1.0f : 0.0f;
    }
}

void StrategicAI::TakeTurn(StrategicMap& map) {
    Reset();
    Collect(map);
    UpdateStance(map);
    ComputeMapValues(map);
    ScoreDistances(map);
    ScoreTargets(map);
    AssignTargets(map);
    IssueMoveOrders(map);
    IssueSupportOrders(map);
}

int StrategicAI::TargetOfBG(int bgIndex) const {
    if (!ValidIndex(bgIndex)) return -1;
    // Reads the first step of the BG's head candidate, not targets_, so changes made by
    // AvoidOwnMaps and YieldToStronger do not show here.
    const uint8_t step = candidates_[bgIndex][0].firstStep;
    return step == 255 ? -1 : step;
}

// --- collect and stance ----------------------------------------------------------------------------

void StrategicAI::Collect(const StrategicMap& map) {
    const GameState* gs = map.State();
    if (!gs) return;
    const BattleGroupList& list = gs->campaign.battleGroups;
    bool seen[kAIBGs] = {};
    // The enemy is read too: UpdateStance needs its total and BestStrikeMap the values of its
    // single BGs. Only the own side's BGs enter own_.
    for (int s : {side_, 1 - side_}) {
        int64_t total = 0;
        // A scenario may name one BG twice: it counts once.
        for (const BGArrival& r : gs->scenario.arrivals[s]) {
            const int bg = list.FindByTableIndex(r.bgIndex);
            const BGROUP_data_class* g = list.At(bg);
            // The BG must still belong to the side whose arrival list names it and must stand on a
            // node, so reinforcements not yet on the map add nothing to the totals.
            if (!g || !ValidIndex(bg) || g->side != s || seen[bg] || !map.FindNodeOfBG(bg)) continue;
            if (s == side_ && ownCount_ >= kAIBGs) continue;
            seen[bg] = true;
            bgValues_[bg] = g->TotalTeamValue();
            total += bgValues_[bg];
            if (s == side_) own_[ownCount_++] = bg;
        }
        // The sum is kept in 64 bits and clamped, so a huge total cannot wrap to a negative one
        // and pass for no enemy in UpdateStance.
        const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
        (s == side_ ? ownTotal_ : enemyTotal_) = clamped;
    }
}

void StrategicAI::UpdateStance(const StrategicMap& map) {
    // Without enemy value there is nothing to divide by, and the boldest stance applies.
    if (enemyTotal_ <= 0) {
        stance_ = 4;
        return;
    }
    // Own strength as a percentage of the enemy's, multiplied in 64 bits to avoid overflow. Own
    // 300 against 200 gives 150 and stance 2; 100 against 200 gives 50 and stance 1. From 51 to
    // 149 the strengths are too close, and the score code decides.
    const int64_t r = static_cast<int64_t>(ownTotal_) * 100 / enemyTotal_;
    if (r > 299) stance_ = 4;
    else if (r >= 200) stance_ = 3;
    else if (r >= 150) stance_ = 2;
    else if (r <= 50) stance_ = 1;
    else {
        const GameState* gs = map.State();
        if (!gs) return;
        // The score as side 0 sees it: side 1's scores are mirrored.
        const int32_t raw = gs->campaign.statsA[side_].scoreCode;
        // For side 1 a raw code of 3 becomes -3 and gives stance 0, while side 0 gets stance 4
        // from the same code. A code beyond 4 either way leaves the stance from Reset.
        const int32_t s = side_ == 0 ? raw : -raw;
        if (raw == 0) stance_ = 2;
        else if (s == 1 || s == 2) stance_ = 3;
        else if (s == 3 || s == 4) stance_ = 4;
        else if (s == -1 || s == -2) stance_ = 1;
        else if (s == -3 || s == -4) stance_ = 0;
    }
}

// --- map values --------------------------------------------------------------------------------------

namespace {
// The node borders a map of another owner than its own.
bool HasEnemyNeighbour(const StrategicNode& n) {
    for (const StrategicNode* q : n.neighbours)
        if (q && q->owner != n.owner) return true;
    return false;
}

float BridgeValue(const StrategicNode& n, int side) {
    if (!n.bridge) return 0.0f;
    const StrategicBridge& b = *n.bridge;
    int v;
    // The order of the tests matters when several flags are set: flag 2 wins, but only for the
    // holder, then 1, then 4. A bridge held by `side` with flag 2 and kind 2 is worth 20 * 2 = 40;
    // with no flag and kind 2 it is worth -2.
    if (b.holder == side && (b.flags & 2)) v = 20;
    else if (b.flags & 1) v = 15;
    else if (b.flags & 4) v = 10;
    else v = b.holder == side ? -1 : 5;
    if (b.kind == 2) v *= 2;
    return static_cast<float>(v);
}

float HomeValue(const StrategicMap& map, const StrategicNode& n, int side) {
    if (n.home != 0 && n.home != 1 && n.home != 3 && n.home != 4) return 0.0f;
    // Home values 3 and 4 never equal a side number, so such maps are scored here for both sides,
    // like the opponent's home.
    if (n.home != side) return n.owner == side ? 3.0f : 2.0f;
    if (n.owner == 1 - side) return 1.0f;
    // Tested before the enemy's presence, so on the day's last turn the own home scores -5 even
    // with an enemy BG in its first slot.
    if (map.TurnOfDay() == gCampaignRules.turnsPerDay - 1) return -5.0f;
    if (n.bg[(1 - side) * 2] != -1) return 15.0f;
    return -1.0f;
}
}  // namespace

void StrategicAI::ComputeMapValues(const StrategicMap& map) {
    for (const auto& node : map.Nodes()) {
        const StrategicNode& n = *node;
        if (n.mapIndex >= kAIMaps) continue;
        // A map the side owns costs 6 points, or 300 once the opponent's side counter is 0, which
        // pushes its own maps far down the lists.
        float v = n.owner != side_ ? 7.0f : -6.0f * (map.SideCounter(1 - side_) != 0 ? 1.0f : 50.0f);
        const bool front = HasEnemyNeighbour(n);
        for (const StrategicNode* q : n.neighbours) {
            if (!q) continue;
            v += 1.0f;
            // An enemy map with three neighbours, two of them the side's own and one not, gets 7 +
            // 3 for the neighbours + 1 + 1 + 5 = 17 before bridge and home are added.
            if (front) v += q->owner == side_ ? 1.0f : 5.0f;
        }
        v += BridgeValue(n, side_);
        v += HomeValue(map, n, side_);
        mapValues_[n.mapIndex] = v;
    }
}

// --- candidates --------------------------------------------------------------------------------------

void StrategicAI::ScoreDistances(StrategicMap& map) {
    for (auto& list : candidates_) std::fill(list, list + kAIMaps, AICandidate{});
    const int count = std::min(map.MapCount(), kAIMaps);
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        const StrategicNode* q = map.FindNodeOfBG(b);
        if (!q) continue;
        for (int j = 0; j < count; ++j) {
            AICandidate& c = candidates_[b][j];
            // Entry j holds map j until AssignTargets sorts the lists. ScoreTargets relies on that
            // when it adds to candidates_[b][j], so it has to run before the sort. This line sets
            // the score outright and therefore has to come before ScoreTargets.
            c.score = mapValues_[j] - static_cast<float>(map.RouteDistance(q->mapIndex, j, -1));
            c.map = static_cast<uint8_t>(j);
        }
    }
}

// Gives a flat 10 points when the map suits both the stance and the BG's kind. Low stances reward
// staying put; higher ones send heavier kinds at maps the side does not own. Kind 0 weighs 3, so
// it is drawn to own maps in stances 2 and 3 and away from them in stance 4, where the limit drops
// from 4 to 3.
float StrategicAI::StanceBonus(const StrategicMap& map, int b, int k, const StrategicNode& n) const {
    (void)map;
    const bool on = n.SlotOfBG(b) >= 0;
    const float w = KindWeight(k);
    const bool own = n.owner == side_, enemy = n.owner == 1 - side_;
    bool bonus = false;
    switch (stance_) {
        case 0: bonus = on && k != 2; break;
        case 1: bonus = k == 1 ? enemy : on; break;
        case 2: bonus = (w < 4.0f && own) || (w >= 4.0f && enemy); break;
        case 3: bonus = (k == 1 && enemy) || (w < 4.0f && own) || (w >= 4.0f && !own); break;
        case 4: bonus = (w < 3.0f && own) || (w >= 3.0f && !own); break;
        default: break;
    }
    return bonus ? 10.0f : 0.0f;
}

// Measures how worn a BG is, from fatigue, strength and team value. The result is positive for the
// map it stands on and negative for others, so a worn BG prefers to stay. Fatigue 200, strength
// 300 and value 500 give 2 + 1 + 0: +3 at home, -3 elsewhere. IssueMoveOrders passes a null node
// to get the plain positive figure.
float StrategicAI::BGNeed(const StrategicMap& map, int b, const StrategicNode* n) const {
    if (!ValidIndex(b)) return 0.0f;
    const BGROUP_data_class* g = GroupOf(map, b);
    if (!g) return 0.0f;
    const int sign = n && n->SlotOfBG(b) < 0 ? -1 : 1;
    int c = g->fatigue > 340 ? 9 : g->fatigue > 170 ? 2 : 0;
    if (g->strength < 170) c += 8;
    else if (g->strength < 340) c += 1;
    const int32_t value = bgValues_[b];
    if (value < 63) c += 9;
    else if (value < 210) c += 7;
    else if (value < 420) c += 2;
    return static_cast<float>(sign * c);
}

void StrategicAI::ScoreTargets(const StrategicMap& map) {
    const int count = std::min(map.MapCount(), kAIMaps);
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        const int kindRead = KindOfBG(map, b);
        // An unreadable kind is scored as kind 0, the same fallback KindWeight has.
        const int k = ValidKind(kindRead) < 0 ? 0 : kindRead;
        for (int j = 0; j < count; ++j) {
            const StrategicNode* n = map.FindNodeOfMap(j);
            if (!n) continue;
            float c = 0.0f;
            // Starting with the BG's own kind makes the weight difference below zero when no enemy
            // is remembered.
            int e = k;
            const EnemyMemory& m = memory[j];
            const int remembered = ValidKind(m.kind);
            if (remembered >= 0 && n->owner != side_) {
                // A sighting from today or yesterday adds 1 point plus the weight difference: kind
                // 2 against a remembered kind 0 gets 1 + 6 - 3 = 4. One up to three days old
                // counts for kind 1 only, without the extra point.
                if (m.day >= map.Day() - 1) {
                    c = 1.0f;
                    e = remembered;
                } else if (m.day >= map.Day() - 3 && k == 1) {
                    e = remembered;
                }
            }
            c += KindWeight(k) - KindWeight(e);
            c += StanceBonus(map, b, k, *n) + BGNeed(map, b, n);
            const float t = terrainWeights_[j];
            if (k == 0 || k == 4 || k == 5) {
                if (t == 1.0f) c += 1.0f;
                else if (t == 2.0f) c -= 2.0f;
            } else if (k == 1) {
                if (t == 1.0f) c += 1.0f;
                else if (t == 2.0f) c += 2.0f;
            } else if (k == 2 || k == 3) {
                if (t == 1.0f) c -= 1.0f;
                else if (t == 2.0f) c += 2.0f;
            }
            // For a BG already facing an enemy on its map, the adjustments double in either
            // direction. The map value and distance are in the stored score and stay as they are.
            if (n->SlotOfBG(b) >= 0 && n->bg[(1 - side_) * 2] != -1) c *= 2.0f;
            candidates_[b][j].score += c;
        }
    }
}

// --- targets -----------------------------------------------------------------------------------------

void StrategicAI::SetNextHops(StrategicMap& map) {
    // First steps are set for the whole list, not just the head, because ResolveConflict and
    // AvoidOwnMaps later promote lower candidates.
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        const StrategicNode* q = map.FindNodeOfBG(b);
        if (!q) continue;
        int options[kMaxNeighbours];
        // The clamp keeps the loop below inside `options` whatever count comes back.
        const int count = std::clamp(map.ListEntryOptionsOfBG(b, options), 0, kMaxNeighbours);
        for (AICandidate& c : candidates_[b]) {
            if (c.map == 255) continue;
            // The BG's own map as candidate means staying, so the first step is the map itself.
            if (c.map == q->mapIndex) {
                c.firstStep = q->mapIndex;
                continue;
            }
            int best = 255, bestDistance = 0;
            for (int o = 0; o < count; ++o) {
                const int d = map.RouteDistance(options[o], c.map, -1);
                // The entry option nearest to the candidate wins, and on equal distance the one
                // listed first. With no options `best` stays 255, which means no way to move.
                if (best == 255 || d < bestDistance) {
                    best = options[o];
                    bestDistance = d;
                }
            }
            c.firstStep = static_cast<uint8_t>(best);
        }
    }
}

int StrategicAI::FindConflict(const StrategicMap& map) {
    for (int x = 0; x < ownCount_; ++x) {
        const int i = own_[x];
        const uint8_t step = candidates_[i][0].firstStep;
        if (step == 255) continue;
        const StrategicNode* target = map.FindNodeOfMap(step);
        // Several BGs may head for the same map as long as none of the side's BGs stands there;
        // only an occupied map counts as crowded.
        if (!target || target->CountSideBGs(side_) == 0) continue;
        bool shared = false;
        for (int y = 0; y < ownCount_; ++y) {
            const int j = own_[y];
            if (candidates_[j][0].firstStep != step) continue;
            crowding_[i][j] = 1;
            if (j != i) shared = true;
        }
        // One conflict is reported at a time, since solving it can change the first steps of the
        // BGs not yet looked at.
        if (shared) return i;
    }
    return -1;
}

void StrategicAI::ResolveConflict(const StrategicMap& map, int a) {
    // The keeper: the fewest distinct enemy-held first steps among the
    // second to tenth candidates; ties to the lower value, then a coin.
    int keeper = -1, keeperCount = 0;
    for (int y = 0; y < ownCount_; ++y) {
        const int j = own_[y];
        if (!crowding_[a][j]) continue;
        uint8_t counted[kAIMaps] = {};
        int distinct = 0;
        for (int k = 1; k < 10; ++k) {
            const uint8_t step = candidates_[j][k].firstStep;
            // Counts how many different enemy maps the BG could turn to instead. The BG with the
            // fewest alternatives keeps the contested step, because the others can be redirected
            // more easily.
            if (step == 255 || step >= kAIMaps || counted[step] || OwnerOfMap(map, step) != 1 - side_) continue;
            counted[step] = 1;
            ++distinct;
        }
        bool take = keeper == -1 || distinct < keeperCount;
        if (!take && distinct == keeperCount) {
            if (bgValues_[j] < bgValues_[keeper]) take = true;
            else if (bgValues_[j] == bgValues_[keeper]) take = GameRandom() % 2 == 0;  // draw: tie-break only
        }
        if (take) {
            keeper = j;
            keeperCount = distinct;
        }
    }
    // FindConflict pairs `a` with itself, so a keeper is always found among
    // the paired BGs; the fallback of no keeper (the highest best score of
    // all the side's BGs) cannot be reached and is not kept.
    if (keeper == -1) return;
    // Copied before the lists change, as the removal below compares against it.
    const uint8_t kept = candidates_[keeper][0].firstStep;
    for (int y = 0; y < ownCount_; ++y) {
        const int j = own_[y];
        if (j == keeper || !crowding_[a][j]) continue;
        AICandidate* list = candidates_[j];
        // Drops each candidate that would lead through the contested map, whatever its final map,
        // and blanks the freed tail so no stale entries remain.
        AICandidate* end = std::remove_if(list, list + kAIMaps, [kept](const AICandidate& c) { return c.firstStep == kept; });
        std::fill(end, list + kAIMaps, AICandidate{});
        AICandidate* away = std::find_if(list, list + kAIMaps, [&](const AICandidate& c) {
            const uint8_t owner = OwnerOfMap(map, c.firstStep);
            return c.firstStep != 255 && map.FindNodeOfMap(c.firstStep) != nullptr && owner != side_;
        });
        // With nothing left that leads off the side's own maps, the BG loses its step. Otherwise
        // that candidate moves to the front and the rest keep their order: from index 3, the list
        // becomes 3, 0, 1, 2, 4.
        if (away == list + kAIMaps) list[0].firstStep = 255;
        else std::rotate(list, away, away + 1);
    }
}

void StrategicAI::AssignTargets(StrategicMap& map) {
    const int count = std::min(map.MapCount(), kAIMaps);
    // Only the first `count` entries are sorted, so the blank ones stay at the back. The stable
    // sort leaves equal scores in map order, which keeps the result repeatable.
    for (auto& list : candidates_)
        std::stable_sort(list, list + count, [](const AICandidate& x, const AICandidate& y) { return x.score > y.score; });
    SetNextHops(map);

    ResolveCrowding(map);
    // Targets are taken only after crowding is settled. The two calls below then change targets_
    // and leave the candidate lists alone.
    for (int i = 0; i < ownCount_; ++i) targets_[own_[i]] = candidates_[own_[i]][0].firstStep;
    AvoidOwnMaps(map);
    YieldToStronger(map);
}

void StrategicAI::ResolveCrowding(const StrategicMap& map) {
    // Pairs are cleared once, before the rounds, and not between them.
    for (auto& row : crowding_) std::fill(row, row + kAIBGs, uint8_t{0});
    conflictRounds_ = 0;
    // Redirecting a BG can crowd another map, so the rounds might never settle; the cap guarantees
    // an end.
    while (conflictRounds_ < kAIConflictRounds) {
        const int a = FindConflict(map);
        if (a == -1) break;
        ResolveConflict(map, a);
        ++conflictRounds_;
    }
}

void StrategicAI::AvoidOwnMaps(const StrategicMap& map) {
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        // Both a missing target and a target on the side's own map lead to a search for something
        // better. If none is found, the target stays as it was.
        if (targets_[b] != 255 && OwnerOfMap(map, targets_[b]) != side_) continue;
        for (int k = 1; k < kAIMaps; ++k) {
            const AICandidate& c = candidates_[b][k];
            if (c.firstStep == 255) {
                map.Context().DiagnosticLine("Exhausted list trying to find better region\n");
                break;
            }
            // The candidate's final map is tested here, not its first step, so the new target may
            // be one of the side's own maps on the way to the front.
            const StrategicNode* n = c.map != 255 ? map.FindNodeOfMap(c.map) : nullptr;
            if (n && n->owner != side_) {
                targets_[b] = c.firstStep;
                break;
            }
        }
    }
}

void StrategicAI::YieldToStronger(const StrategicMap& map) {
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        const StrategicNode* n = targets_[b] != 255 ? map.FindNodeOfMap(targets_[b]) : nullptr;
        if (!n || !n->SideSlotsFull(side_)) continue;
        const int first = n->bg[side_ * 2], second = n->bg[side_ * 2 + 1];
        if (!ValidIndex(first) || !ValidIndex(second)) continue;
        const int weaker = bgValues_[second] < bgValues_[first] ? second : first;
        // The newcomer must be worth more than five quarters of the weaker occupant: against 100,
        // 126 passes and 125 does not. The product is taken in 64 bits so large values cannot
        // overflow.
        if (static_cast<int64_t>(bgValues_[b]) > static_cast<int64_t>(bgValues_[weaker]) * 5 / 4)
            targets_[weaker] = n->mapIndex;
    }
}

// --- orders ------------------------------------------------------------------------------------------

void StrategicAI::IssueMoveOrders(StrategicMap& map) {
    const bool night = map.IsNightTurn();
    for (int b : own_) {
        if (!ValidIndex(b)) continue;
        // A BG whose move is accepted is finished here; the need check below is for those that got
        // no move.
        if (targets_[b] != 255 && map.OrderMove(b, targets_[b])) continue;
        const float n = BGNeed(map, b, nullptr);
        // The more cautious the stance, the lower the need that triggers this: 9 suffices in any
        // stance, 7 below stance 4, and 4 in stance 0 or on a night turn.
        if (n >= 9.0f || (stance_ < 4 && n >= 7.0f) || (n >= 4.0f && (stance_ == 0 || night))) map.MarkBGState3(b);
    }

    // A group: a BG with a move order, the side's BGs standing on its target
    // without a move order or hold, and the side's BGs on the target's
    // neighbours that move there too. Its strongest moves in the
    // alternative form.
    auto moveTargetOf = [&map](int bg) -> int {
        const StrategicNode* n = map.FindNodeOfBG(bg);
        const int side = n ? n->SideOfBG(bg) : -1;
        return side >= 0 ? n->moveTarget[side * 2 + n->SlotOfBG(bg)] : 255;
    };
    bool grouped[kAIBGs] = {};
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        const int target = moveTargetOf(b);
        if (target == 255 || grouped[b]) continue;
        int group[kAIBGs];
        int size = 0;
        auto add = [&](int bg) {
            // A BG joins one group at most, which also keeps `group` within its kAIBGs entries.
            if (!ValidIndex(bg) || grouped[bg]) return;
            grouped[bg] = true;
            group[size++] = bg;
        };
        add(b);
        const StrategicNode* t = map.FindNodeOfMap(target);
        if (t) {
            for (int k = 0; k < 2; ++k) {
                const int g = t->bg[side_ * 2 + k];
                if (g != -1 && moveTargetOf(g) == 255 && map.TurnState(g) != 3) add(g);
            }
            for (const StrategicNode* q : t->neighbours) {
                if (!q) continue;
                for (int k = 0; k < 2; ++k) {
                    const int g = q->bg[side_ * 2 + k];
                    if (g != -1 && moveTargetOf(g) == target) add(g);
                }
            }
        }
        int strongest = group[0];
        // On equal value the earlier member stays, so the BG that opened the group wins ties.
        for (int k = 1; k < size; ++k)
            if (bgValues_[group[k]] > bgValues_[strongest]) strongest = group[k];
        const int towards = moveTargetOf(strongest);
        // The strongest may be a BG already standing on the target without a move order; then the
        // group gets no alternative move.
        if (towards == 255) continue;
        // The target was read into `towards` before this reset, so the new order does not depend
        // on what the reset leaves behind.
        map.ResetBGTurnState(strongest);
        map.OrderMoveAlt(strongest, towards);
    }
}

bool StrategicAI::OnFront(const StrategicMap& map, int bg) const {
    const StrategicNode* n = map.FindNodeOfBG(bg);
    return n && HasEnemyNeighbour(*n);
}

// Finds the front map where enemy value most outweighs the side's own, or 255 if none reaches 210.
// Enemies worth 300 and 150 against an own BG worth 200 give 250 and qualify; against one worth
// 250 they give 200 and do not. Maps already in struck_ are passed over, so one turn's strikes
// spread out.
int StrategicAI::BestStrikeMap(const StrategicMap& map) const {
    int best = 255;
    int64_t bestSum = 0;
    for (const auto& node : map.Nodes()) {
        const StrategicNode& n = *node;
        if (n.mapIndex >= kAIMaps || struck_[n.mapIndex] || !HasEnemyNeighbour(n)) continue;
        int64_t sum = 0;
        for (int k = 0; k < 2; ++k) {
            const int e = n.bg[(1 - side_) * 2 + k];
            if (ValidIndex(e)) sum += bgValues_[e];
        }
        for (int k = 0; k < 2; ++k) {
            const int o = n.bg[side_ * 2 + k];
            if (ValidIndex(o)) sum -= bgValues_[o];
        }
        if (sum >= 210 && (best == 255 || sum > bestSum)) {
            best = n.mapIndex;
            bestSum = sum;
        }
    }
    return best;
}

int StrategicAI::FrontBG(const StrategicMap& map, const uint8_t* flags, bool strongest) const {
    for (int pass = 0; pass < 2; ++pass) {
        int found = -1;
        for (int i = 0; i < ownCount_; ++i) {
            const int b = own_[i];
            if (flags[b] || !OnFront(map, b)) continue;
            // The first pass takes only BGs in turn state 0. The second also accepts a BG in the
            // first slot of its node whatever its state, so support is not left over while such a
            // BG stands at the front. OnFront has already proved that the node exists.
            const bool qualifies = map.TurnState(b) == 0 || (pass == 1 && map.FindNodeOfBG(b)->SlotOfBG(b) == 0);
            if (!qualifies) continue;
            if (found == -1 || (strongest ? bgValues_[b] > bgValues_[found] : bgValues_[b] < bgValues_[found])) found = b;
        }
        if (found != -1) return found;
    }
    return -1;
}

int StrategicAI::NeediestSupplyBG(const StrategicMap& map) const {
    // Starting at 6 makes only BGs with a combined supply of 5 or less eligible; on a tie the
    // first one found stays.
    int found = -1, lowest = 6;
    for (int i = 0; i < ownCount_; ++i) {
        const int b = own_[i];
        if (airResupplied_[b]) continue;
        const StrategicNode* n = map.FindNodeOfBG(b);
        const BGROUP_data_class* g = GroupOf(map, b);
        // A BG on a node with supply for its side needs no drop, however low its own stock is.
        if (!n || !g || n->supply[side_] != 0) continue;
        const int64_t sum = static_cast<int64_t>(g->supplyA) + g->supplyB;
        if (sum < lowest) {
            found = b;
            lowest = static_cast<int>(sum);
        }
    }
    return found;
}

void StrategicAI::IssueSupportOrders(StrategicMap& map) {
    // struck_ is not cleared here, because Reset did it at the start of the turn and air strikes
    // and bombardments share it: a map struck from the air is not chosen for bombardment later in
    // the same turn.
    std::fill(airResupplied_, airResupplied_ + kAIBGs, uint8_t{0});
    std::fill(airSupported_, airSupported_ + kAIBGs, uint8_t{0});
    std::fill(mortarSupported_, mortarSupported_ + kAIBGs, uint8_t{0});
    std::fill(navalSupported_, navalSupported_ + kAIBGs, uint8_t{0});
    const SideOrders& o = map.Orders(side_);
    // The allowance is passed by value, so the number of steps stays fixed even if the orders
    // change `o` along the way.
    if (o.airSupportAllowance > 0) AirOrders(map, o.airSupportAllowance);
    if (o.airResupplyAllowance > 0) AirResupplyOrders(map, o.airResupplyAllowance);
    if (o.navalAllowance > 0) NavalOrders(map, o.navalAllowance);
    if (o.mortarAllowance > 0) MortarOrders(map, o.mortarAllowance);
}

void StrategicAI::AirOrders(StrategicMap& map, int n) {
    for (int step = 0; step < n; ++step) {
        // The first half of the allowance goes to strikes, rounded down: with 5, steps 0 and 1
        // look for a strike map and steps 2 to 4 give support. A strike step that finds no map or
        // is refused falls through to support.
        if (step < n / 2) {
            const int m = BestStrikeMap(map);
            if (m != 255) {
                // Marked before the order is tried, so a refused map is not picked again by the
                // next step.
                struck_[m] = 1;
                if (map.OrderAirStrike(side_, m)) continue;
            }
        }
        const int b = FrontBG(map, airSupported_, false);
        if (b == -1) break;
        if (map.AssignAirSupport(b)) airSupported_[b] = 1;
    }
}

void StrategicAI::AirResupplyOrders(StrategicMap& map, int n) {
    for (int step = 0; step < n; ++step) {
        const int b = NeediestSupplyBG(map);
        if (b == -1) break;
        // NeediestSupplyBG returns only BGs that have a node, so this pointer is not null.
        const StrategicNode* node = map.FindNodeOfBG(b);
        if (map.OrderAirResupply(side_, node->mapIndex)) airResupplied_[b] = 1;
    }
}

void StrategicAI::NavalOrders(StrategicMap& map, int n) {
    // Fixed before n starts to drop, so at most half the allowance goes to bombardment: of 5, up
    // to 2, leaving at least 3 for naval support.
    const int steps = n / 2;
    for (int step = 0; step < steps && n > 0; ++step) {
        const int m = BestStrikeMap(map);
        if (m == 255 || !IsNavalMap(static_cast<int8_t>(side_), static_cast<int8_t>(m))) continue;
        if (map.OrderBombardment(side_, m)) {
            struck_[m] = 1;
            --n;
        }
    }
    for (int pass = 0; pass < 2 && n > 0; ++pass) {
        for (int i = 0; i < ownCount_ && n > 0; ++i) {
            const int b = own_[i];
            if (navalSupported_[b]) continue;
            const StrategicNode* at = map.FindNodeOfBG(b);
            if (!at) continue;
            const int slot = at->SlotOfBG(b);
            const int moveTarget = at->moveTarget[side_ * 2 + slot];
            int m = -1;
            // In the first pass only BGs on the move are supported, at the map they are heading
            // for. The second adds those staying in the first slot, supported where they stand.
            if (moveTarget != 255 && map.TurnState(b) == 0) m = moveTarget;
            else if (pass == 1 && moveTarget == 255 && slot == 0) m = at->mapIndex;
            if (m < 0 || !IsNavalMap(static_cast<int8_t>(side_), static_cast<int8_t>(m))) continue;
            if (map.AssignNavalSupport(b, m)) {
                navalSupported_[b] = 1;
                // Only accepted orders use up the allowance, so a refusal leaves the point for the
                // next BG or pass.
                --n;
            }
        }
    }
}

void StrategicAI::MortarOrders(StrategicMap& map, int n) {
    for (int step = 0; step < n; ++step) {
        // Mortars go to the strongest front BG, whereas AirOrders asks FrontBG for the weakest.
        const int b = FrontBG(map, mortarSupported_, true);
        if (b == -1) break;
        if (map.AssignMortarSupport(b)) mortarSupported_[b] = 1;
    }
}

// --- memory ------------------------------------------------------------------------------------------

void StrategicAI::NoteEnemies(const StrategicMap& map) {
    for (const auto& node : map.Nodes()) {
        const StrategicNode& n = *node;
        if (n.mapIndex >= kEnemyMemoryMaps) continue;
        EnemyMemory& m = memory[n.mapIndex];
        for (int slot = 0; slot < 2; ++slot) {
            const int bg = n.GetOpponentBGIfKnown(side_, slot);
            if (bg == -1) continue;
            // A kind outside 0..7 would index past the weights: not stored.
            const int kind = ValidKind(KindOfBG(map, bg));
            if (kind < 0) continue;
            // One entry per map keeps the heaviest kind seen. A sighting of equal or lower weight
            // changes nothing, not even the stored day, which ScoreTargets uses to judge age.
            if (ValidKind(m.kind) < 0 || KindWeight(kind) > KindWeight(m.kind))
                m = EnemyMemory{map.TurnOfDay(), map.Day(), kind};
        }
    }
}

void StrategicAI::ForgetStale(const StrategicMap& map) {
    for (const auto& node : map.Nodes()) {
        const StrategicNode& n = *node;
        if (n.mapIndex >= kEnemyMemoryMaps) continue;
        EnemyMemory& m = memory[n.mapIndex];
        bool seen = false;
        for (int slot = 0; slot < 2; ++slot) {
            const int bg = n.GetOpponentBGIfKnown(side_, slot);
            // An entry survives only while a known enemy BG of the remembered kind is still on
            // that map.
            if (bg != -1 && KindOfBG(map, bg) == m.kind) seen = true;
        }
        if (!seen) m = EnemyMemory{};
    }
}

void StrategicAI::ForgetAll() {
    for (EnemyMemory& m : memory) m = EnemyMemory{};
}

bool StrategicAI::Write(FILE* file) const {
    bool ok = file != nullptr;
    // Each map is three 32-bit values in the order turn of day, day, kind; Read depends on that
    // order. After a first failure the short-circuit stops further writes, and a null file gives
    // false.
    for (const EnemyMemory& m : memory)
        ok = ok && WriteI32(file, m.turnOfDay) && WriteI32(file, m.day) && WriteI32(file, m.kind);
    return ok;
}

bool StrategicAI::Read(FILE* file) {
    // The values go into a local copy first, so a truncated or invalid file never leaves the
    // memory half replaced.
    EnemyMemory read[kEnemyMemoryMaps];
    bool ok = file != nullptr;
    for (EnemyMemory& m : read) {
        // Kind -1 is accepted as an empty entry; other values outside 0 to 7 reject the whole
        // file, as a stored kind is expected to index the weights.
        ok = ok && ReadI32(file, &m.turnOfDay) && ReadI32(file, &m.day) && ReadI32(file, &m.kind) && m.kind >= -1 &&
             m.kind <= 7;
    }
    if (!ok) {
        // A failed read also drops what was remembered before, so the old memory does not carry
        // over into the loaded game.
        ForgetAll();
        return false;
    }
    for (int i = 0; i < kEnemyMemoryMaps; ++i) memory[i] = read[i];
    return true;
}
