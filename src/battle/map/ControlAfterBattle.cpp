/*
 * Turns a battle's result into who holds the map. ComputeZoneShares compares how much of its start
 * strength each side has left, hands zones from the weaker side to the stronger and may change the
 * battle status. UpdateControlAfterBattle then reads that status: some values give every cell to
 * one side, the others settle each cell from its neighbours. The two meet in the status and in the
 * cells' sideFlag pairs, so the transfers must come first or the final grid would miss them.
 */
#include "battle/map/ControlAfterBattle.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapControl.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "state/GameState.h"

namespace {
// Three tiles make one cell. The cap keeps columns and rows inside the 40 x 40 grids and the local
// arrays, even on a larger map.
int Columns() { return std::min<int>(CurrentBattleMap().width / 3, kControlGridSide); }
int Rows() { return std::min<int>(CurrentBattleMap().height / 3, kControlGridSide); }

bool ZoneOnGrid(const MapZone& z) { return z.column < Columns() && z.row < Rows(); }

// Null when the map has no slot or no owner table. ComputeZoneShares then counts every zone as
// neutral and transfers none.
uint8_t* ZoneOwners(GameState* gs) {
    const int map = gs->battle.mapIndex;
    if (map >= kMapSlots || !gs->campaign.zoneOwner[map]) return nullptr;
    return gs->campaign.zoneOwner[map]->data();
}

// p of ComputeZoneShares: the end strength as a percentage of the start.
int StrengthPercent(int current, int start) {
    if (start == 0) return current <= 1 ? 0 : 100;  // no start strength: nothing to divide by
    // A strength of 1 counts as nothing left, and a result of 0 is what costs a side the whole
    // map.
    if (current == 1) return 0;
    // Integer division would turn 5 of 1000 into 0; the floor of 1 keeps that side from counting
    // as wiped out.
    return std::max(1, current * 100 / start);
}

// The whole map to one side: -1 when the status decides cell by cell.
int WholeMapSide(const GameState& gs) {
    // 12 and 13 are also what ComputeZoneShares writes as 12 + loser: 12 means side 0 lost, so
    // side 1 gets the map.
    switch (gs.battleStatus) {
        case 2: case 4: case 12: return 1;
        case 3: case 5: case 13: return 0;
        case 14: case 15:
            if (gCampaignRules.battleOutcomeFlag != 0 && gs.campaign.params.gameKind != 1)
                return gs.battleStatus == 14 ? 1 : 0;
            return -1;
        default: return -1;
    }
}
}  // namespace

int CompareZoneShare(const ZoneSharePair& a, const ZoneSharePair& b) { return a.distance - b.distance; }

void GiveCellsAroundZone(GameState* gs, int zone, int losing) {
    if (gs == nullptr || zone < 0 || zone >= kMapZones || (losing != 0 && losing != 1)) return;
    const MapZone& z = gs->battle.zones[zone];
    for (int dc = -1; dc <= 1; ++dc) {
        for (int dr = -1; dr <= 1; ++dr) {
            // Cells off the map come back null and are skipped: a zone in the corner cell (0, 0)
            // changes only four cells.
            ControlCell* cell = ControlCellAtCell(z.column + dc, z.row + dr);
            if (cell == nullptr) continue;
            cell->sideFlag[losing] = 0;
            cell->sideFlag[1 - losing] = 1;
        }
    }
}

bool CellHasGoodCover(int column, int row) {
    if (column < 0 || row < 0 || column >= CurrentBattleMap().width / 3 || row >= CurrentBattleMap().height / 3)
        return false;
    int16_t sum = 0;
    // Each tile is divided before adding, so small values do not pool: three tiles of 120 give 3
    // and pass, eight tiles of 119 give 0.
    for (int sub = 0; sub <= 7; ++sub)
        sum = static_cast<int16_t>(sum + MapTileAt(CellSubTileIndex(column, row, sub)).terrainCover[0] / 120);
    return sum > 2;
}

void ComputeZoneShares(GameState* gs, const int16_t currentStrength[2]) {
    if (gs == nullptr) return;
    int32_t* losses = gs->battle.zoneLosses;
    if (gs->battleStatus != 9 && gs->battleStatus != 10) {
        losses[0] = losses[1] = 0;
        return;
    }
    // 1. The winner by percentage of the start strength (side 1 on equal).
    int p[2];
    for (int s = 0; s < 2; ++s) p[s] = StrengthPercent(currentStrength[s], gs->battle.startStrength[s]);
    const int w = p[0] > p[1] ? 0 : 1, l = 1 - w;

    // 2. The loser's and the neutral zones.
    uint8_t* owners = ZoneOwners(gs);
    auto holder = [&](int z) { return owners != nullptr ? HolderSide(owners[z]) : kGridNeutral; };
    int heldByL = 0, neutral = 0;
    for (int z = 0; z < kMapZones; ++z) {
        // Zones without a positive value count for neither side and cannot change hands below.
        if (gs->battle.zones[z].value <= 0) continue;
        const int h = holder(z);
        if (h == l) ++heldByL;
        else if (h == kGridNeutral) ++neutral;
    }

    // 3. A side reduced to nothing loses the map.
    if (p[0] == 0 || p[1] == 0) {
        // The owner bytes stay as they are here; the new status makes UpdateControlAfterBattle
        // hand over every cell. If both sides are at 0, side 1 is the winner and the status
        // becomes 12.
        losses[l] = heldByL + neutral;
        losses[w] = 0;
        gs->battleStatus = static_cast<uint8_t>(12 + l);
        return;
    }
    // 4. How many zones change hands.
    const int diff = std::abs(p[w] - p[l]);
    // Both limits are exclusive: 80 against 40 percent differs by 40 and gives 2 zones, a
    // difference of exactly 50 still gives 2, and exactly 25 gives 1.
    const int n = diff > 50 ? 3 : diff > 25 ? 2 : 1;
    losses[l] = n;
    losses[w] = 0;
    // With no more than n zones left to take, the loser would keep nothing, so the whole map goes
    // over instead.
    if (heldByL + neutral <= n) {
        gs->battleStatus = static_cast<uint8_t>(12 + l);
        losses[l] = heldByL + neutral;
        return;
    }
    // 5. The nearest pairs first.
    const int group = gs->campaign.battleGroups.battleGroup[w];
    const MapServiceHooks& hooks = MapServiceHooksInForce();
    // The pairs are built once, before any transfer, so a zone taken below does not become a new
    // starting point for further ones.
    std::vector<ZoneSharePair> pairs;
    pairs.reserve(kMapZones * kMapZones);
    for (int i = 0; i < kMapZones; ++i) {
        const MapZone& zi = gs->battle.zones[i];
        if (zi.value <= 0 || holder(i) != w || !ZoneOnGrid(zi)) continue;
        const int ti = CellSubTileIndex(zi.column, zi.row, -1);
        for (int j = 0; j < kMapZones; ++j) {
            const MapZone& zj = gs->battle.zones[j];
            if (zj.value <= 0 || holder(j) == w || !ZoneOnGrid(zj)) continue;
            // A cost of -1 rules the target out; any other cost is added to the distance and so
            // pushes the pair back in the order.
            const int cost = hooks.strategic.zoneTakeCost(j, group);
            if (cost == -1) continue;
            const int distance = GetElementDistance(ti, 5, CellSubTileIndex(zj.column, zj.row, -1), 5, false) + cost;
            pairs.push_back({i, j, static_cast<int16_t>(distance)});
        }
    }
    // Equal distances fall back to the zone numbers, which makes the choice of zones repeatable.
    std::stable_sort(pairs.begin(), pairs.end(), [](const ZoneSharePair& a, const ZoneSharePair& b) {
        return std::tie(a.distance, a.winnerZone, a.targetZone) < std::tie(b.distance, b.winnerZone, b.targetZone);
    });
    int changed = 0;
    for (const ZoneSharePair& pair : pairs) {
        if (changed >= n) break;
        const int j = pair.targetZone;
        // A target is paired with several winner zones, so it can come up again after it was
        // taken. With n = 2 and targets 5, 5, 7 in order, zone 5 is taken, its second pair is
        // skipped and zone 7 follows.
        if (owners == nullptr || holder(j) == w) continue;
        owners[j] = static_cast<uint8_t>(w);
        GiveCellsAroundZone(gs, j, l);
        ++changed;
    }
    // Can be below n when the usable pairs run out.
    losses[l] = changed;
}

void UpdateControlAfterBattle(GameState* gs) {
    if (gs == nullptr) return;
    const int columns = Columns(), rows = Rows();
    const int whole = WholeMapSide(*gs);
    if (whole >= 0) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                ControlCell* cell = ControlCellAtCell(c, r);
                if (cell == nullptr) continue;
                cell->sideFlag[whole] = 1;
                cell->sideFlag[1 - whole] = 0;
            }
        }
    } else {
        // Victory locations and good cover do not change while the cells
        // settle: each cell's answers once.
        bool vlAt[kControlGridSide][kControlGridSide], coverAt[kControlGridSide][kControlGridSide];
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                vlAt[c][r] = FindVictoryLocationAtCell(c, r, *gs);
                coverAt[c][r] = CellHasGoodCover(c, r);
            }
        }
        auto isVl = [&](int c, int r) { return vlAt[c][r]; };
        // Cells settle in place, row by row: a cell sees the new flags of neighbours already
        // visited and the old flags of those still to come. Changing the loop order can change the
        // result.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                ControlCell* cell = ControlCellAtCell(c, r);
                if (cell == nullptr) continue;
                // A cell flagged for both sides starts out as held by neither.
                if (cell->sideFlag[0] && cell->sideFlag[1]) cell->sideFlag[0] = cell->sideFlag[1] = 0;
                const int h = cell->sideFlag[0] ? 0 : cell->sideFlag[1] ? 1 : -1;
                const bool vl = h >= 0 && isVl(c, r);
                const bool cover = h >= 0 && coverAt[c][r];
                // Per side: flagged neighbours, those that also have a victory location or good
                // cover, and whether one is a victory location. A victory location therefore
                // counts in both strong and vlNear.
                int any[2] = {0, 0}, strong[2] = {0, 0}, vlNear[2] = {0, 0}, neighbours = 0;
                for (int d = 0; d < 8; ++d) {
                    const int nc = c + DirectionSteps[d].dx, nr = r + DirectionSteps[d].dy;
                    const ControlCell* n = ControlCellAtCell(nc, nr);
                    if (n == nullptr) continue;
                    ++neighbours;
                    const bool nVl = isVl(nc, nr);
                    const bool nStrong = nVl || coverAt[nc][nr];
                    for (int s = 0; s < 2; ++s) {
                        if (!n->sideFlag[s]) continue;
                        ++any[s];
                        if (nStrong) ++strong[s];
                        if (nVl) vlNear[s] = 1;
                    }
                }
                if (h < 0) {
                    for (int s = 0; s < 2; ++s) {
                        const int o = 1 - s;
                        // One victory location among three strong neighbours is enough (1 + 3 = 4)
                        // if the other side has no neighbour; with one opposing neighbour, five
                        // are needed (5 > 2 * 1 + 2). Passing takes at least three strong
                        // neighbours and the opponent none, so both sides cannot qualify.
                        if (vlNear[s] + strong[s] >= 4 && any[s] > 2 * any[o] + 2 && strong[o] == 0 && vlNear[o] == 0) {
                            cell->sideFlag[s] = 1;
                            break;
                        }
                    }
                    continue;
                }
                const int e = 1 - h;
                // A victory location keeps its holder. Other cells flip when every existing
                // neighbour is the enemy's, when more than three are and none is friendly, or when
                // two strong enemy neighbours face no strong friendly one. The test for neighbours
                // > 0 stops 0 == 0 from flipping an isolated cell.
                if (!vl && ((neighbours > 0 && any[e] == neighbours) || (any[h] == 0 && any[e] > 3) || (strong[e] > 1 && strong[h] == 0))) {
                    cell->sideFlag[h] = 0;
                    cell->sideFlag[e] = 1;
                }
                // Weaker pressure only makes an exposed cell neutral, unless its holder has a
                // victory location next to it. After a flip this flag is already 0, so the new
                // holder stays.
                if (!cover && !vl && (strong[e] > 0 || vlNear[e] != 0 || any[e] > 1) && vlNear[h] == 0)
                    cell->sideFlag[h] = 0;
            }
        }
    }
    // The grid from the flags, into the map's grid.
    uint8_t* grid = gs->campaign.params.battleGrid;
    // Grid bytes beyond the map's cells stay neutral.
    std::memset(grid, kGridNeutral, kControlGridBytes);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ControlCell* cell = ControlCellAtCell(c, r);
            if (cell == nullptr) continue;
            const bool f0 = cell->sideFlag[0] != 0, f1 = cell->sideFlag[1] != 0;
            ControlGridByte(grid, c, r) = f0 && !f1 ? 0 : f1 && !f0 ? 1 : kGridNeutral;
        }
    }
    const int map = gs->battle.mapIndex;
    // A map without a slot keeps the result only in the battle grid.
    if (map < kMapSlots) std::memcpy(gs->campaign.controlGrid[map], grid, kControlGridBytes);
}
