/*
 * Chooses where each side's command teams and start markers stand when a battle begins, using the
 * scores in the sector grid. StartDeployment draws the scores, places the teams of side 0 and then
 * side 1, draws the scores afresh and places the markers. FindBestCellForTeam makes the choice,
 * and placements write back into the same grid, so every team placed shifts what later ones find
 * and the order of the passes matters. SetSideDirections supplies the main direction that the
 * group plan bonuses and the sight probes are measured along. StartCommandLayer runs the
 * commander's start before the deployment, then records the result in the cell analysis flags and
 * refreshes the marks.
 */
#include "battle/ai/command/StartDeployment.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/team/Spotting.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/TileTerrain.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamSight.h"
#include "core/ResourceLibrary.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {
bool IsSide(int s) { return s == 0 || s == 1; }

MapPosition CellPosition(int column, int row) {
    MapPosition p;
    p.SetCell(column, row);
    return p;
}

// Folds a cell outside the grid and any holder other than 0 or 1 into 255, so callers need one
// comparison and may use At() unguarded once a real side came back.
int HolderAt(int column, int row) {
    const SectorCell* c = SectorCellGridOf().At(column, row);
    return c == nullptr ? 255 : c->holder == 0 || c->holder == 1 ? c->holder : 255;
}

// Cells with 1 to 3 building tiles give 18, with 4 to 6 give 15; both an open cell and one with
// more than 6 give 12.
int BuildingPenalty(const MapPosition& cell) {
    MapPosition centre;
    centre.Set(cell.cellColumn, cell.cellRow, -1, 5, nullptr);
    const int b = centre.CountCellBuildingTiles(nullptr);
    return b >= 1 && b <= 3 ? 18 : b >= 4 && b <= 6 ? 15 : 12;
}

// Remainders 0 to 9 give 0, 10 to 59 give 1, 60 to 89 give 2 and 90 to 99 give 3. Exactly one
// random number is used per call, so another draw here would shift all later ones.
int AllowanceRoll() {
    const int r = RandomNumber() % 100;  // draw: a side's building allowance
    return r < 10 ? 0 : r < 60 ? 1 : r < 90 ? 2 : 3;
}

// Turns a direction by eighths of a circle; 7 steps is one step back, and Turn(6, 4) is 2. A
// direction outside 0..7 becomes 255, so an unknown direction stays unknown through further turns.
int Turn(int d, int steps) { return d >= 0 && d <= 7 ? ((d + steps) % 8 + 8) % 8 : 255; }
// The range test is needed because Turn(255, 1) is 255 too: without it two unknown directions
// would count as neighbours. The ring closes, so 0 and 7 are neighbours.
bool Neighbour(int a, int b) { return a <= 7 && b <= 7 && (Turn(a, 1) == b || Turn(a, 7) == b); }
}  // namespace

// --- marker names ----------------------------------------------------------------------------

std::string StartMarkerName(const std::string& text, char letter) {
    // The letter always lands in the fourth character: "AB" with 'C' becomes "AB C", while a
    // longer text keeps its length and loses only its own fourth character.
    std::string name = text;
    if (name.size() < 4) name.resize(4, ' ');
    name[3] = letter;
    return name;
}

std::string StartMarkerNameOfSide(int side, char letter) {
    // With a bad side, no loaded library or no such string the text stays empty, and the name
    // becomes three spaces and the letter.
    std::string text;
    if (IsSide(side) && IsResourceLibraryLoaded() && HasStringRef(kStartMarkerNameString[side]))
        text = GetStringRef(kStartMarkerNameString[side]);
    return StartMarkerName(text, letter);
}

// --- directions ------------------------------------------------------------------------------

void SetSideDirections() {
    // The cells' holders and both side positions must be set before this runs. Each held cell
    // votes for the direction to its nearest enemy cell, and the votes give the side's main
    // direction; the enemy direction comes from the side positions instead.
    SectorCellGrid& g = SectorCellGridOf();
    BattleAI& ai = CurrentBattleAI();
    // 1.
    int counts[2][8] = {};
    for (int row = 0; row < g.rows; ++row)
        for (int column = 0; column < g.columns; ++column) {
            SectorCell& c = *g.At(column, row);
            const int h = HolderAt(column, row);
            if (h == 255) {
                c.enemyDistance = 0;
                continue;
            }
            const MapPosition cell = CellPosition(column, row);
            MapPosition nearest;
            c.enemyDistance = static_cast<int16_t>(NearestCellOfHolder(cell, &nearest, 1 - h));
            // Without an enemy cell there is no direction to count, so the cell keeps its stored
            // distance but casts no vote.
            if (!nearest.IsCellInGrid()) continue;
            const int d = cell.DirectionTo(nearest);
            if (d >= 0 && d <= 7) ++counts[h][d];
        }
    // 2.
    for (int s = 0; s < 2; ++s) {
        // A strict comparison gives ties to the lowest direction; a side without votes keeps 255.
        int best = 255, bestCount = 0;
        for (int d = 0; d < 8; ++d)
            if (counts[s][d] > bestCount) {
                best = d;
                bestCount = counts[s][d];
            }
        // The main direction is kept even. An odd winner moves to the neighbour with more votes,
        // counterclockwise on a tie: if 3 wins while 2 has one vote and 4 has two, the result is
        // 4.
        if (best != 255 && (best & 1)) {
            const int ccw = Turn(best, 7), cw = Turn(best, 1);
            best = counts[s][cw] > counts[s][ccw] ? cw : ccw;
        }
        ai.SetMainDirection(s, best);
    }
    // 3.
    for (int s = 0; s < 2; ++s) {
        const MapPosition& own = ai.sides[s].sidePosition;
        const MapPosition& other = ai.sides[1 - s].sidePosition;
        int d = own.IsCellInGrid() && other.IsCellInGrid() ? own.DirectionTo(other) : 255;
        // Falls back to the main direction when either side position is off the grid or gives no
        // direction. Unlike the main direction, the value from the positions may be odd, and the
        // fallback can itself be 255.
        if (d < 0 || d > 7) d = ai.sides[s].mainDirection;
        ai.SetEnemyDirection(s, d);
    }
}

// --- the cell choice ---------------------------------------------------------------------------

int RelativePositionBonus(int d, int mission, int role, const MapPosition& r, const MapPosition& cell, bool crowded) {
    // The tests are made on R, toward the cell: R.IsAhead(cell, d) is "the
    // cell lies ahead of R". The half-plane tests read tiles: both positions
    // need theirs (a cell position is taken at its centre tile).
    // 1.
    if (mission > 8 || mission < 0) return 0;
    // R is read only after the mission test, so a team without a mission (255) gets 0 even when R
    // was never set.
    const int e = r.CellDistance(cell);
    // 2.
    if (mission == 3) {
        // Mission 3 favours cells that are not ahead of R: 20 up to distance 2, 10 at 3 or 4 and 0
        // beyond, against -20, -30 and -50 for cells ahead.
        const bool ahead = r.IsAhead(cell, d);
        if (e <= 2) return ahead ? -20 : 20;
        if (e > 4) return ahead ? -50 : 0;
        return ahead ? -30 : 10;
    }
    // 3.
    if (mission == 7) {
        // Mission 7 rewards cells level with R, but beyond distance 4 every cell gets -40, level
        // or not.
        const bool level = r.IsLevelWith(cell, d);
        if (e <= 2) return level ? 20 : -10;
        if (e > 4) return -40;
        return level ? 10 : -20;
    }
    // 4.
    if (crowded) return e == 0 ? 50 : e == 1 ? 40 : -100;
    // 5.
    const int broken = e > 2 ? -100 : 0;
    // Roles 0, 2, 3 and 4 share one pattern: 0 on R's own cell, 50 on the role's one-step offset,
    // then 20 up to distance 2 and 10 at 3 along the role's line. Anything else gets `broken`, so
    // a cell off the line costs nothing at distance 2 and 100 at distance 3. Role 1 looks at
    // distance alone.
    switch (role) {
    case 0:
        if (e == 0) return 0;
        if (r.IsAtBackOffset(cell, d, 1)) return 50;
        if (r.IsOnAxis(cell, d) && r.IsAhead(cell, d)) return e <= 2 ? 20 : e <= 3 ? 10 : broken;
        return broken;
    case 1: return e == 0 ? 50 : e == 1 ? 20 : e == 2 ? -10 : -100;
    case 2:
        if (e == 0) return 0;
        if (r.IsAtRightOffset(cell, d, 1)) return 50;
        if (r.IsLevelWith(cell, d) && r.IsLeftOf(cell, d)) return e <= 2 ? 20 : e <= 3 ? 10 : broken;
        return broken;
    case 3:
        if (e == 0) return 0;
        if (r.IsAtLeftOffset(cell, d, 1)) return 50;
        if (r.IsLevelWith(cell, d) && r.IsRightOf(cell, d)) return e <= 2 ? 20 : e <= 3 ? 10 : broken;
        return broken;
    case 4:
        if (e == 0) return 0;
        if (r.IsAtFrontOffset(cell, d, 1)) return 50;
        if (r.IsOnAxis(cell, d) && r.IsBehind(cell, d)) return e <= 2 ? 20 : e <= 3 ? 10 : broken;
        return broken;
    default: return 0;
    }
}

// Scores the nine sub-positions, -1 for the centre and 0..7 around it, and returns the highest; on
// a tie the earlier one wins. The start value of -1001 lets a position with a single -1000 still
// be chosen, while a centre both closed and occupied scores -2000 and is not. If nothing beats the
// start value, the centre is returned.
int ChooseSubCell(const MapPosition& cell, int side, int cls, int m, int d, int mission, int role,
                  const MapPosition& r, bool crowded) {
    (void)mission;
    (void)crowded;
    // 1.
    int best = -1001, chosen = 255;
    // 2.
    int p = 255;
    // Inside R's own cell there is no direction toward R, so the role picks the edge: with d = 2,
    // role 0 prefers 2, role 2 prefers 0, role 3 prefers 4 and role 4 prefers 6.
    if (cell.cellColumn == r.cellColumn && cell.cellRow == r.cellRow) {
        switch (role) {
        case 0: p = Turn(d, 0); break;
        case 2: p = Turn(d, 6); break;
        case 3: p = Turn(d, 2); break;
        case 4: p = Turn(d, 4); break;
        default: p = 255; break;
        }
    } else {
        // The cell at its centre sub-position, so with its centre tile: the
        // direction is the tile-based one whenever R has a tile too.
        MapPosition c;
        c.Set(cell.cellColumn, cell.cellRow, -1, 5, nullptr);
        p = c.DirectionTo(r);
        if (p < 0 || p > 7) p = 255;
    }
    const int opposite = Turn(d, 4);
    const CellAnalysis* rec = CellAnalysisAt(cell.cellColumn, cell.cellRow);
    // Classes 0 to 6 and 17 may take a building tile below; for the others it costs 1000.
    const bool infantry = (cls < 8 || cls == 17) && cls != 7;
    // 3.
    for (int s = -1; s <= 7; ++s) {
        int v = 0;
        // The centre gets no direction points. The preferred edge is tested before the rear, so a
        // sub-position that is both keeps its bonus. With p = 0 and d = 0, edge 0 gets 50, edges 1
        // and 7 get 25, edges 3 to 5 lose 25, and 2 and 6 stay at 0.
        if (s >= 0) {
            if (p != 255 && s == p) v = 50;
            else if (p != 255 && Neighbour(p, s)) v = 25;
            else if (opposite != 255 && (s == opposite || Neighbour(opposite, s))) v = -25;
        }
        MapPosition at;
        at.Set(cell.cellColumn, cell.cellRow, s, 5, nullptr);
        // The analysis arrays hold the centre at index 0, hence s + 1. Column m must be checked
        // first because a call without a team passes -1.
        const bool closed = rec != nullptr && m >= 0 && m < kCellClassColumns && rec->ownCost[s + 1][m] == kCellClosedCost;
        if (closed || (rec != nullptr && rec->hinderTiles[s + 1])) {
            v += -1000;
        } else if (at.GetBuildingLevel() != -1) {
            if (infantry) {
                v += 15;
                // A building edge outweighs any direction bonus: even on a rear edge it reaches 15
                // + 200 - 25 = 190, while open ground at exposure 0 on the preferred edge reaches
                // 50 + 18 = 68.
                if (WalkBuildingEdge(at.tileIndex, d) == 1) v += 200;
            } else {
                v += -1000;
            }
        } else {
            // Less exposure scores higher: 0 gives 18, 128 gives 0, and larger values turn
            // negative. A missing record or class column counts as exposure 0.
            const int exposure = rec != nullptr && m >= 0 && m < kCellClassColumns ? rec->exposure[s + 1][m] : 0;
            v += (128 - exposure) / 7;
        }
        // A sub-position already taken by a team of this side loses 1000 once, however many teams
        // stand there.
        if (IsSide(side))
            for (const CommandTeam* t : CommandTeamsOf().side[side])
                if (t->position.cellColumn == cell.cellColumn && t->position.cellRow == cell.cellRow &&
                    t->position.subPosition == s) {
                    v += -1000;
                    break;
                }
        if (v > best) {
            best = v;
            chosen = s;
        }
    }
    // 4.
    return chosen >= -1 && chosen <= 7 ? chosen : -1;
}

// Returns the first sub-position, in the order of kOrder, whose tile is in a building or in the
// open as the class wants. The centre comes first, then the even edges, then the odd ones; the
// centre is also the answer when no sub-position fits or the cell has no buildings.
int ChooseStaticSubCell(const MapPosition& cell, int cls) {
    MapPosition centre;
    centre.Set(cell.cellColumn, cell.cellRow, -1, 5, nullptr);
    if (centre.CountCellBuildingTiles(nullptr) == 0) return -1;
    const bool wantsOpen = (cls >= 7 && cls <= 13) || cls == 15 || cls == 16 || (cls >= 18 && cls <= 20);
    static const int kOrder[9] = {-1, 0, 4, 2, 6, 1, 3, 5, 7};
    for (int s : kOrder) {
        const bool building = centre.SubCellBuildingLevel(s) != -1;
        if (building != wantsOpen) return s;
    }
    return -1;
}

// Picks the side's highest scoring cell for the class, then a sub-position in it. This is more
// than a query: a successful choice usually changes the grid's scores, so calling it twice can
// give two different cells. It returns false when the class has no score slot or no permitted cell
// scores above -1000.
bool FindBestCellForTeam(CommandTeam* t, int cls, int side, MapPosition* out, bool groupPlan, int spread) {
    if (out == nullptr) return false;
    SectorCellGrid& g = SectorCellGridOf();
    BattleAI& ai = CurrentBattleAI();
    // 1.
    out->Invalidate();
    int best = -1000, bestColumn = -1, bestRow = -1;
    // 2.
    int mission = 255, role = 255, d = 255;
    MapPosition r;
    bool crowded = false;
    if (groupPlan) {
        const int group = t != nullptr ? t->aiGroup : 255;
        mission = ai.GroupMissionOf(side, group);
        role = ai.GetTeamRole(t);
        if (IsSide(side)) {
            d = ai.sides[side].mainDirection;
            // Only groups up to 4 with a target supply R; otherwise it stays unset.
            if (t != nullptr && group <= 4 && ai.sides[side].groups[group].target)
                r = *ai.sides[side].groups[group].target;
        }
        // A side with few zone cells gathers its teams round R instead of keeping formation. With
        // 17 cells it is crowded on mission 5, where the limit is 20, but not on mission 2, where
        // it is 15.
        const int held = IsSide(side) ? SectorEvaluationOf().zoneCells[side] : 0;
        crowded = !IsSide(side) || held < 15 || (mission >= 4 && mission <= 8 && held < 20);
    }
    // 3.
    const int slot = SectorScoreSlotOfClass(cls);
    if (slot >= 0)
        for (int row = 0; row < g.rows; ++row)
            for (int column = 0; column < g.columns; ++column) {
                if (HolderAt(column, row) != side) continue;
                // Start markers come without a team, so this permission test does not apply to
                // them.
                if (t != nullptr && !IsPositionAllowedForTeam(column, row, t->battleTeam, false)) continue;
                int value = g.At(column, row)->scores[slot];
                if (groupPlan) {
                    MapPosition cell;
                    cell.Set(column, row, -1, 5, nullptr);
                    value += RelativePositionBonus(d, mission, role, r, cell, crowded);
                }
                // Equal values keep the first cell found, rows outer and columns inner.
                if (value > best) {
                    best = value;
                    bestColumn = column;
                    bestRow = row;
                }
            }
    // 4.
    if (bestColumn < 0) {
        out->SetTileIndex(0, 5, nullptr);
        return false;
    }
    out->Set(bestColumn, bestRow, -1, 5, nullptr);
    SectorCell& chosen = *g.At(bestColumn, bestRow);
    // 5.
    const bool staticChoice = !groupPlan || mission == 3 || mission == 7;
    if (staticChoice) {
        PenaliseChosenCell(*out, chosen);
        // The nested squares make the change strongest near the cell. With spread 2 and level 2, c
        // is 2: squares of radius 1 and 2 each subtract 1, pushing later teams away. A negative c
        // adds points instead and draws them closer, and 0 changes nothing. The flag stops a
        // second choice of the same cell from repeating this.
        if (!groupPlan && !(chosen.flags & kSectorStaticDeployed)) {
            const int c = spread + (IsSide(side) ? g.deploymentLevel[side] : 0) - 2;
            const int v = c > 0 ? -1 : 1;
            for (int k = 1; k <= std::abs(c); ++k) AddSectorScoreSquare(*out, v, 22, side, k, true);
            chosen.flags |= kSectorStaticDeployed;
        }
    } else if (!crowded) {
        // In a crowded group plan the chosen cell is not penalised, so further teams can gather in
        // it.
        PenaliseChosenCell(*out, chosen);
    }
    // 6.
    const int sub = staticChoice ? ChooseStaticSubCell(*out, cls)
                                 : ChooseSubCell(*out, side, cls, t != nullptr ? t->mobilityClass : -1, d, mission,
                                                 role, r, crowded);
    out->SetSubCell(sub);
    return true;
}

// --- placing the teams -------------------------------------------------------------------------

bool TryPlaceStaticTeam(CommandTeam* t, int side, const MapPosition& cell) {
    // Puts the team on the map as a trial, counts how many cells ahead it can see and takes it off
    // again whatever the result. Only success changes t->position, which then holds the tile where
    // the team actually stood.
    if (t == nullptr || t->battleTeam == nullptr || !IsSide(side)) return false;
    BattleTeam& bt = *t->battleTeam;
    // 1.
    if (PlaceTeamAt(&bt, cell.tileIndex, 5, false) <= 0) return false;
    // Must be read before RemoveTeamFromMap, while the placement still holds.
    const int tile = bt.tile;
    // 2.
    const int d = CurrentBattleAI().sides[side].mainDirection;
    // The probes lie 2, 4 and 6 cells ahead, plus 2 cells left and right of the ones at 2 and 4.
    MapPosition probes[7];
    for (MapPosition& p : probes) p.SetCellFrom(cell);
    probes[0].ShiftCellsForward(d, 2);
    probes[1].ShiftCellsForward(d, 4);
    probes[2].ShiftCellsForward(d, 6);
    probes[3].ShiftCellsForward(d, 2);
    probes[3].ShiftCellsLeft(d, 2);
    probes[4].ShiftCellsForward(d, 2);
    probes[4].ShiftCellsRight(d, 2);
    probes[5].ShiftCellsForward(d, 4);
    probes[5].ShiftCellsLeft(d, 2);
    probes[6].ShiftCellsForward(d, 4);
    probes[6].ShiftCellsRight(d, 2);
    // At least four different cells must be seen with blocking below 300. Probes off the grid or
    // repeating a cell are skipped but the threshold stays, so with three of them off the map all
    // the other four must be clear.
    int clear = 0;
    std::vector<int> seen;
    for (const MapPosition& p : probes) {
        if (!p.IsCellInGrid()) continue;
        const int index = p.CellIndex();
        if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
        seen.push_back(index);
        MapPosition target;
        target.Set(p.cellColumn, p.cellRow, -1, 5, nullptr);
        TeamSightResult sight;
        TeamLineOfSight(bt, nullptr, nullptr, false, false, target.tileIndex, 5, &sight);
        if (sight.blocking < 300) ++clear;
    }
    // 3.
    RemoveTeamFromMap(bt);
    // 4.
    if (clear < 4) return false;
    t->position.SetTileIndex(tile, 5, nullptr);
    return true;
}

// Takes back the class 6 bonus that DeployStaticTeam lays round a team, once a team stands within
// 2 cells of it. Value, class, radius and the excluded centre must mirror that call, and clearing
// the flag bit keeps the bonus from being subtracted twice.
void ReleaseStaticSupportBonus(CommandTeam* t) {
    if (t == nullptr || !IsSide(t->side)) return;
    for (CommandTeam* s : CommandTeamsOf().sideReal[t->side]) {
        if (s->commandClass < 14 || s->commandClass > 16 || !(s->flagsC & 0x800000u)) continue;
        if (!s->position.IsCellInGrid() || !t->position.IsWithinCells(s->position, 2)) continue;
        AddSectorScoreSquare(s->position, -2, 6, t->side, 2, false);
        s->flagsC &= ~0x800000u;
    }
}

namespace {
// Raises the class 17 scores round a team, more widely the lower its command and morale level.
// Command 1 adds squares of radius 1 to 2 and level 1 adds radius 1 to 4, so the team's own cell
// gains 6. Without a battle team both count as 0.
void AddSupportScores(CommandTeam* t, int side) {
    const BattleTeam* bt = t->battleTeam;
    const int command = bt != nullptr ? bt->ownCommand : 0;
    for (int k = 1; k <= 3 - command; ++k) AddSectorScoreSquare(t->position, 1, 17, side, k, true);
    const int level = bt != nullptr ? TraitValueToLevel(bt->averageMorale) : 0;
    for (int k = 1; k <= 2 * (3 - level); ++k) AddSectorScoreSquare(t->position, 1, 17, side, k, true);
}

// The allowance step after a team took a cell.
void SpendBuildingAllowance(const MapPosition& cell, int side, int* allowance) {
    const SectorCell* c = SectorCellGridOf().At(cell.cellColumn, cell.cellRow);
    if (c == nullptr || c->BuildingBonus() == 0 || !cell.IsCellInGrid()) return;
    // The side's building bonus is removed on the step from 1 to 0: an allowance of 2 lets two
    // teams take cells with a bonus, and the second one triggers the removal.
    if (*allowance == 1) RemoveBuildingBonus(side);
    --*allowance;
}

int OwnCommand(const CommandTeam* t) { return t->battleTeam != nullptr ? t->battleTeam->ownCommand : 0; }

}  // namespace

// Tries up to ten cells until one passes the sight trial. The group state is read again on each
// attempt, and the last reading decides whether the team spreads scores afterwards.
void DeployStaticTeam(CommandTeam* t, int side) {
    if (t == nullptr || !IsSide(side)) return;
    bool g = false;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        g = IsTeamUnderGroupCommand(t);
        MapPosition cell;
        FindBestCellForTeam(t, t->commandClass, side, &cell, g, OwnCommand(t));
        t->position = cell;
        if (TryPlaceStaticTeam(t, side, cell)) break;
        // The tenth cell is kept even when its trial failed, so its scores are left alone.
        if (attempt == 10) continue;
        SectorCell* c = SectorCellGridOf().At(cell.cellColumn, cell.cellRow);
        if (c == nullptr) continue;
        // FindBestCellForTeam has already changed this cell's scores by choosing it; these
        // additions follow on from that. In a cell with 4 building tiles, kS5 gains 15, kS11 gains
        // 100, kS14 gains 50 and kS0 gains 15 plus the building bonus.
        const int a = BuildingPenalty(cell);
        for (int s : {kS5, kS2, kS7, kS17}) c->scores[s] = static_cast<int16_t>(c->scores[s] + a);
        for (int s : {kS11, kS8, kS18, kS19}) c->scores[s] = static_cast<int16_t>(c->scores[s] + 100);
        for (int s : {kS0, kS6}) c->scores[s] = static_cast<int16_t>(c->scores[s] + a + c->BuildingBonus());
        c->scores[kS14] = static_cast<int16_t>(c->scores[kS14] + 50);
    }
    if (t->position.IsValid() && !g) {
        AddSectorScoreSquare(t->position, 2, 6, side, 2, false);
        AddSupportScores(t, side);
    }
}

namespace {
// The passes build on each other: classes 14 to 16 raise scores for classes 6 and 17, the main
// pass uses and adds to them, and classes 17 to 19 come last to read the sum. Teams that already
// have a valid position are left where they are.
void PlaceSide(int side, int* allowance) {
    // The real list is not changed by the passes: a copy keeps the order fixed.
    const std::vector<CommandTeam*> teams = CommandTeamsOf().sideReal[side];
    // Static pass.
    for (CommandTeam* t : teams)
        if (t->commandClass >= 14 && t->commandClass <= 16 && !t->position.IsValid()) DeployStaticTeam(t, side);
    // Main pass.
    for (CommandTeam* t : teams) {
        if ((t->commandClass >= 14 && t->commandClass <= 19) || t->position.IsValid()) continue;
        const bool g = IsTeamUnderGroupCommand(t);
        MapPosition cell;
        FindBestCellForTeam(t, t->commandClass, side, &cell, g, OwnCommand(t));
        t->position = cell;
        // Needs the new position, since the release measures its distance from it.
        if (t->commandClass == 6 && !g) ReleaseStaticSupportBonus(t);
        if (t->position.IsValid() && !g) AddSupportScores(t, side);
        SpendBuildingAllowance(cell, side, allowance);
    }
    // Support pass.
    for (CommandTeam* t : teams) {
        if (t->commandClass < 17 || t->commandClass > 19 || t->position.IsValid()) continue;
        const bool g = IsTeamUnderGroupCommand(t);
        MapPosition cell;
        FindBestCellForTeam(t, t->commandClass, side, &cell, g, OwnCommand(t));
        t->position = cell;
        // Pushes later class 17 choices away, the farther the higher the team's command: command 2
        // lowers squares of radius 1 to 4.
        if (t->position.IsValid() && !g)
            for (int k = 1; k <= 2 * OwnCommand(t); ++k) AddSectorScoreSquare(t->position, -1, 17, side, k, true);
        SpendBuildingAllowance(cell, side, allowance);
    }
}
}  // namespace

// Scores and allowances are drawn twice because placing the teams alters the grid; the markers
// start from fresh scores. Both sides' allowances are rolled before either side places anything,
// which fixes the order of the random draws.
void StartDeployment() {
    // 1. and 2.
    DrawSectorScores();
    int allowance[2];
    for (int& a : allowance) a = AllowanceRoll();
    // 3.
    for (int side = 0; side < 2; ++side) PlaceSide(side, &allowance[side]);
    // 4.
    DrawSectorScores();
    for (int& a : allowance) a = AllowanceRoll();
    // 5.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kStartMarkersPerSide; ++i) {
            const std::string name = StartMarkerNameOfSide(side, static_cast<char>('A' + i));
            MapPosition cell;
            // Spread 2 cancels the constant 2 subtracted in FindBestCellForTeam, so the side's
            // deployment level alone decides how far the markers scatter.
            FindBestCellForTeam(nullptr, 1, side, &cell, false, 2);
            SpendBuildingAllowance(cell, side, &allowance[side]);
            CommandTeam* m = CreateCommandTeam(name, side, &cell, nullptr, 0, 1, 0);
            if (m == nullptr) continue;
            m->position = cell;
            if (cell.IsCellInGrid()) SetAllCellDirectionCodes(side != 0, cell, 3);
            m->flagsA |= kCmdStartDeployed;
        }
}

// --- the command layer's start --------------------------------------------------------

namespace {
// Bits 5 and 6 of a cell's AI flags B: the side whose teams stand there
// (0, 1, 2 both, 3 none).
constexpr uint32_t kCellSideShift = 5;
constexpr uint32_t kCellSideMask = 3u << kCellSideShift;
}  // namespace

// Init must come before the deployment, and the cell flags after it, because they are read from
// the teams' final positions. An empty callback skips the deployment and the remaining steps use
// whatever positions the teams have.
void StartCommandLayer(const std::function<void()>& startDeployment) {
    // 1. The commander's start, then the start deployment.
    CurrentBattleAI().Init();
    if (startDeployment) startDeployment();
    // 2. The side present in each team's macro cell.
    for (const auto& team : CommandTeamsOf().global) {
        if (!team->position.IsValid()) continue;
        CellAnalysis* a = CellAnalysisOf(team->position);
        if (a == nullptr) continue;
        const int side = GetCellTeamSide(team->position);
        // A result of 255 is stored as 3, for no side. Side 1 becomes 0x20 after the shift, and
        // clearing the mask first leaves the other flag bits untouched.
        const uint32_t code = side == 255 ? 3u : static_cast<uint32_t>(side & 3);
        a->aiFlagsB = (a->aiFlagsB & ~kCellSideMask) | (code << kCellSideShift);
    }
    // 3. The marks and the fire picture.
    MarkAllCommandTeams(false);
    SetCellThreatRefreshFlag(true);
    UpdateCellFireMarks();
    // Raised again so that the flag is set on leaving, whatever the update did with it.
    SetCellThreatRefreshFlag(true);
    DropVisibleMarkers();
}
