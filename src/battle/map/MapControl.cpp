/*
 * Decides which side controls each cell of a battle map when a battle starts. StartBattleControl
 * fills the campaign's battleGrid around the held zones when nobody has a choice; otherwise it
 * settles the zone choices, fills around them and lets an influence field decide the cells anew.
 * Fills and influence both spread outwards in square rings through crossable cells, within a
 * budget and a radius. They write to shared grids, so a later fill can overwrite an earlier one
 * and the order of the steps matters. The cell analysis has to exist first, because without it no
 * cell is crossable and nothing spreads.
 */
#include "battle/map/MapControl.h"

#include <algorithm>
#include <cstring>

#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "state/GameState.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

// A zone's slot holds one of these marks until a draw takes the zone, and then the drawing side, 0
// or 1. The marks are negative so that they cannot be mistaken for a side.
constexpr int8_t kSlotOut = -2;
constexpr int8_t kSlotFree = -1;
// Both values are negative, so a valid zone index never matches them when a choice is compared
// with soleZone.
constexpr int kSoleNone = -1;
constexpr int kSoleSeveral = -2;

// A cell spans three tiles, and leftover tiles at the edge belong to no cell: a width of 100 gives
// 33 columns. The cap keeps cell indexes inside the fixed-size grids on larger maps.
int MapColumns() { return std::min<int>(CurrentBattleMap().width / 3, kControlGridSide); }
int MapRows() { return std::min<int>(CurrentBattleMap().height / 3, kControlGridSide); }

bool OnGrid(int c, int r, int columns, int rows) { return c >= 0 && r >= 0 && c < columns && r < rows; }

bool ZoneOnGrid(const MapZone& z) { return OnGrid(z.column, z.row, MapColumns(), MapRows()); }

bool ValidZoneIndex(int z) { return z >= 0 && z < kMapZones; }

// Integer square root, rounded down.
int FloorSqrt(int n) {
    if (n <= 0) return 0;
    // Rounding down makes a diagonal neighbour lie at distance 1 (n = 2) and an offset of two
    // cells both ways at distance 2 (n = 8). The radius tests of the fills depend on this.
    int r = 0;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// The cells of the square ring at distance k around (c, r) in the order the
// fills walk them: the top row left to right; then for each middle row, top
// down, the left cell and then the right cell; then the bottom row left to
// right. Calls visit(cell column, cell row) for every cell on the grid.
template <typename Visit>
void ForEachRingCell(int c, int r, int k, int columns, int rows, Visit visit) {
    auto at = [&](int x, int y) {
        if (OnGrid(x, y, columns, rows)) visit(x, y);
    };
    // k must be at least 1: at 0 the top and bottom rows coincide and the centre would be visited
    // twice. Callers handle the centre themselves and start with ring 1.
    for (int x = c - k; x <= c + k; ++x) at(x, r - k);
    for (int y = r - k + 1; y <= r + k - 1; ++y) {
        at(c - k, y);
        at(c + k, y);
    }
    for (int x = c - k; x <= c + k; ++x) at(x, r + k);
}

// Whether a cell of the grid holds one of side s's choices or held zones.
bool CellHoldsSideZone(const BattleDescription& battle, const CampaignBattleSetup& setup, int s, int c, int r) {
    // s indexes the set-up arrays, so it must be 0 or 1; a neutral grid byte must not be passed.
    // Empty entries (-1) and undrawn ones fail the index check or are skipped.
    for (int k = 0; k < 2; ++k) {
        for (int z : {static_cast<int>(setup.choices[s][k]), static_cast<int>(setup.heldZones[s][k])}) {
            if (!ValidZoneIndex(z)) continue;
            if (battle.zones[z].column == c && battle.zones[z].row == r) return true;
        }
    }
    return false;
}

// Reads the byte as signed, so 255 becomes -1, the empty entry. The draw marker survives only when
// the bytes are not from a peer; other values out of range become -1, so the result can be used as
// an index after one validity check.
int8_t CheckedZoneByte(uint8_t raw, bool fromPeer) {
    const int v = static_cast<int8_t>(raw);
    if (v == -1 || (v >= 0 && v < kMapZones)) return static_cast<int8_t>(v);
    if (v == kZoneDraw && !fromPeer) return kZoneDraw;
    return -1;
}

}  // namespace

// --- the set-up record -------------------------------------------------------------------

CampaignBattleSetupBytes CampaignBattleSetup::ToBytes() const {
    // Layout: bytes 0-3 the two choice counts, low byte first; 4-5 the open flags; 6-9 held zones,
    // 10-13 choices and 14-17 extras, side 0's pair before side 1's; 18-19 the tail. FromBytes
    // reads the same offsets, so both must change together.
    CampaignBattleSetupBytes b{};
    for (int s = 0; s < 2; ++s) {
        b[static_cast<size_t>(2 * s)] = static_cast<uint8_t>(choiceCount[s]);
        b[static_cast<size_t>(2 * s + 1)] = static_cast<uint8_t>(static_cast<uint16_t>(choiceCount[s]) >> 8);
        b[static_cast<size_t>(4 + s)] = openFlag[s];
        for (int k = 0; k < 2; ++k) {
            b[static_cast<size_t>(6 + 2 * s + k)] = static_cast<uint8_t>(heldZones[s][k]);
            b[static_cast<size_t>(10 + 2 * s + k)] = static_cast<uint8_t>(choices[s][k]);
            b[static_cast<size_t>(14 + 2 * s + k)] = static_cast<uint8_t>(extras[s][k]);
        }
    }
    b[18] = tail[0];
    b[19] = tail[1];
    return b;
}

CampaignBattleSetup CampaignBattleSetup::FromBytes(const uint8_t* b, bool fromPeer) {
    CampaignBattleSetup r;
    for (int s = 0; s < 2; ++s) {
        // The two bytes are joined low byte first and read as signed: FF FF is -1, which the clamp
        // turns into 0. A count above 2 becomes 2, the number of choices a side has.
        const int16_t count = static_cast<int16_t>(b[2 * s] | (b[2 * s + 1] << 8));
        r.choiceCount[s] = static_cast<int16_t>(std::clamp<int>(count, 0, 2));
        r.openFlag[s] = b[4 + s];
        for (int k = 0; k < 2; ++k) {
            // Held zones and extras are checked as if from a peer whatever the source, because the
            // draw marker has a meaning only among the choices.
            r.heldZones[s][k] = CheckedZoneByte(b[6 + 2 * s + k], true);
            r.choices[s][k] = CheckedZoneByte(b[10 + 2 * s + k], fromPeer);
            r.extras[s][k] = CheckedZoneByte(b[14 + 2 * s + k], true);
        }
    }
    // A peer's tail bytes are not taken over; AllocateVictoryLocations restores the local ones
    // after reading a host's record.
    if (!fromPeer) {
        r.tail[0] = b[18];
        r.tail[1] = b[19];
    }
    return r;
}

// A choice still waiting for its draw is not -1 and so counts as a choice, which sends
// StartBattleControl through the allocation that resolves it.
bool CampaignBattleSetup::HasNoChoices() const {
    return choices[0][0] == -1 && choices[0][1] == -1 && choices[1][0] == -1 && choices[1][1] == -1;
}

// --- queries -------------------------------------------------------------------------------

bool HasZoneAtCell(const BattleDescription& battle, int column, int row) {
    for (const MapZone& z : battle.zones)
        if (z.value > 0 && z.column == column && z.row == row) return true;
    return false;
}

bool FindVictoryLocationAtCell(int column, int row, const GameState& gs) { return HasZoneAtCell(gs.battle, column, row); }

// With d = -1, asks whether the cell can be entered at all: one class column with a mean cost
// below kCellClosedCost is enough. With d from 0 to 7, one column that is open in that direction
// is enough. Another d, or a cell without analysis, gives false.
bool IsCellCrossable(int column, int row, int d) {
    const CellAnalysis* a = CellAnalysisAt(column, row);
    if (a == nullptr) return false;
    for (int i = 0; i < kCellClassColumns; ++i) {
        if (d == -1) {
            if (a->meanOwnCost[i] < kCellClosedCost) return true;
        } else if (d >= 0 && d <= 7) {
            if (a->closed[d][i] == 0) return true;
        }
    }
    return false;
}

int CellCentreDistance(int c1, int r1, int c2, int r2) {
    const int dc = c1 - c2, dr = r1 - r2;
    return FloorSqrt(dc * dc + dr * dr);
}

// --- flood fills ---------------------------------------------------------------------------

int ClaimCellRing(uint8_t* grid, const BattleDescription& battle, int side, int altSide, int c, int r, int centreC,
                  int centreR, int radius, int count) {
    // Claims neighbours of (c, r) for side, at most count of them, and returns how many. The cell
    // itself must already belong to side or altSide, so a fill grows only out of ground it holds.
    // The radius is measured from the fill's centre, not from (c, r).
    const int columns = MapColumns(), rows = MapRows();
    if (count <= 0 || !OnGrid(c, r, columns, rows)) return 0;
    const int here = ControlGridByte(grid, c, r);
    // Callers without a second side pass -1 for altSide, which an unsigned grid byte never equals.
    if (here != side && here != altSide) return 0;
    if (CellCentreDistance(c, r, centreC, centreR) > radius) return 0;
    int claimed = 0;
    for (int d = 0; d < 8 && claimed < count; ++d) {
        if (!IsCellCrossable(c, r, d)) continue;
        const int nc = c + DirectionSteps[d].dx, nr = r + DirectionSteps[d].dy;
        if (!OnGrid(nc, nr, columns, rows)) continue;
        uint8_t& g = ControlGridByte(grid, nc, nr);
        // This test comes before the zone test, so a zone cell the side already holds is kept and
        // not made neutral.
        if (g == side || g == altSide) continue;
        if (CellCentreDistance(nc, nr, centreC, centreR) > radius) continue;
        // Neutral zone cells do not count as claimed and use no budget. The fill cannot continue
        // from them either, unless neutral is the side being filled.
        if (HasZoneAtCell(battle, nc, nr)) {
            g = kGridNeutral;  // another zone's cell stays neutral
        } else {
            g = static_cast<uint8_t>(side);
            ++claimed;
        }
    }
    return claimed;
}

// The centre is taken without asking about crossability or its former holder, and counts towards
// the budget. Then each ring's cells claim their own neighbours, which reaches cells the centre
// has no open way to. Returns the number of cells taken, 0 when the centre is off the grid or side
// is not 0 to 2.
int FloodFillControl(uint8_t* grid, const BattleDescription& battle, int c, int r, int columns, int rows, int side,
                     int altSide, int budget, int radius) {
    columns = std::min(columns, kControlGridSide);
    rows = std::min(rows, kControlGridSide);
    if (!OnGrid(c, r, columns, rows) || side < 0 || side > 2) return 0;
    ControlGridByte(grid, c, r) = static_cast<uint8_t>(side);
    int n = 1 + ClaimCellRing(grid, battle, side, altSide, c, r, c, r, radius, budget - 1);
    for (int k = 1; n < budget && k < kControlGridSide; ++k) {
        int ring = 0;
        ForEachRingCell(c, r, k, columns, rows, [&](int x, int y) {
            // The ring walk cannot be stopped from inside the visitor, so the remaining cells of
            // the ring are passed over once the budget is spent.
            if (n >= budget) return;
            const int got = ClaimCellRing(grid, battle, side, altSide, x, y, c, r, radius, budget - n);
            n += got;
            ring += got;
        });
        // A ring that claimed nothing ends the fill, even if budget is left.
        if (ring == 0) break;
    }
    return n;
}

void FillControlGrid(uint8_t* grid, const BattleDescription& battle, const uint8_t* holders) {
    const int columns = MapColumns(), rows = MapRows();
    for (int z = 0; z < kMapZones; ++z) {
        const MapZone& zone = battle.zones[z];
        const int holder = HolderSide(holders[z]);
        if (zone.value == 0 || holder > 1) continue;
        // Budget 9 with radius 1 means the zone's cell and up to its eight neighbours. Zones are
        // filled in index order, so where two blocks overlap the higher index wins.
        FloodFillControl(grid, battle, zone.column, zone.row, columns, rows, holder, -1, 9, 1);
    }
}

// --- zone choices ----------------------------------------------------------------------------

void AllocateVictoryLocations(uint8_t* grid, BattleDescription& battle, const uint8_t* holders,
                              CampaignBattleSetup& setup) {
    // Settles the choices in setup, which the caller gets back changed, then sets the objective
    // zones and rebuilds the grid. Random numbers are drawn in a fixed order and some only under
    // conditions, so moving a call changes each result after it.
    const MapServiceHooks& hooks = MapServiceHooksInForce();
    const int columns = MapColumns(), rows = MapRows();
    const BattleMap& map = CurrentBattleMap();

    // 1. Candidates and each side's sole zone.
    int n = 0;
    int8_t slot[kMapZones];
    int soleZone[2] = {kSoleNone, kSoleNone};
    for (int z = 0; z < kMapZones; ++z) {
        const bool candidate = battle.zones[z].value != 0;
        slot[z] = candidate ? kSlotFree : kSlotOut;
        if (!candidate) continue;
        ++n;
        const int h = HolderSide(holders[z]);
        // The first zone a side holds is stored by index; a second one turns the entry into
        // kSoleSeveral, where it stays. A side holding just zone 4 ends with 4, one holding zones
        // 4 and 7 with kSoleSeveral.
        if (h <= 1) soleZone[h] = soleZone[h] == kSoleNone ? z : kSoleSeveral;
    }

    if (hooks.net.isNetworkJoiner()) {
        // 2. The host decides: wait for its record (or until the game stops
        // being a network game, or the player cancels).
        CampaignBattleSetupBytes bytes{};
        bool arrived = false;
        for (;;) {
            if (hooks.net.takeReceivedBattleSetup(&bytes)) {
                arrived = true;
                break;
            }
            // Being a joiner is asked again on each pass, so the wait also ends when the network
            // game does. Without a record the local set-up is used.
            if (!hooks.net.isNetworkJoiner() || !hooks.net.waitStep()) break;
        }
        // The tail is saved because FromBytes leaves a peer record's tail at its default and the
        // assignment replaces the whole set-up.
        const uint8_t tail[2] = {setup.tail[0], setup.tail[1]};
        if (arrived) setup = CampaignBattleSetup::FromBytes(bytes.data(), true);
        setup.tail[0] = tail[0];
        setup.tail[1] = tail[1];
        // A peer record holds no draw markers, but the local set-up kept after a failed wait may;
        // they become empty because a joiner draws nothing itself.
        for (auto& side : setup.choices)
            for (int8_t& z : side)
                if (z == kZoneDraw) z = -1;
    } else {
        // 3. The draws, in their order: choice 0 of side 0, of side 1, then choice 1.
        int extraCount[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            for (int s = 0; s < 2; ++s) {
                int8_t& choice = setup.choices[s][k];
                if (choice != kZoneDraw) continue;
                if (n == 0) {
                    choice = -1;  // nothing to draw from
                    continue;
                }
                // The draw picks a starting index below the number of candidates, and the scan
                // goes on from there, wrapping around all zones. With three candidates and i = 2
                // it tries zones 2, 3, 4 and so on until one is usable.
                const int i = GameRandom() % n;
                int chosen = -1;
                for (int step = 0; step < kMapZones; ++step) {
                    const int j = (i + step) % kMapZones;
                    // A zone this side drew earlier is accepted again, so both of its draws may
                    // land on the same zone. One drawn by the other side is passed over; if none
                    // is left, the choice becomes -1.
                    if (slot[j] == kSlotFree || slot[j] == s) {
                        chosen = j;
                        break;
                    }
                }
                if (chosen >= 0) slot[chosen] = static_cast<int8_t>(s);
                choice = static_cast<int8_t>(chosen);
                // With more than 5 candidates each draw has one chance of an extra, with more than
                // 10 a second. The random number is consumed only when the count is high enough,
                // and a side never gets more than two extras.
                if (n > 5 && (GameRandom() & 1) != 0) extraCount[s] = std::min(extraCount[s] + 1, 2);
                if (n > 10 && (GameRandom() & 1) != 0) extraCount[s] = std::min(extraCount[s] + 1, 2);
            }
        }
        // 4. The extras: a drawn zone that is still free (it stays free).
        for (int s = 0; s < 2; ++s) {
            for (int e = 0; e < extraCount[s]; ++e) {
                const int i = GameRandom() % n;
                // A draw that hits a taken or worthless zone is lost, not repeated, so a side can
                // end with fewer extras than it was granted.
                if (slot[i] != kSlotFree) continue;
                for (int8_t& x : setup.extras[s]) {
                    if (x == -1) {
                        x = static_cast<int8_t>(i);
                        break;
                    }
                }
            }
        }
        // Sent after the draws and extras, so the joiner receives the settled zones and needs no
        // random numbers of its own.
        if (hooks.net.isNetworkHost()) hooks.net.sendBattleSetup(setup.ToBytes());
    }

    // 5. The objective zones.
    battle.objectiveZone[0] = setup.choices[0][0];
    battle.objectiveZone[1] = setup.choices[1][0];

    // 6. Open choices.
    bool open[2];
    for (int s = 0; s < 2; ++s) {
        // Only announced choices count: with a choiceCount of 1 and a first choice of zone 5, the
        // empty second entry does not open the side.
        open[s] = setup.openFlag[s] != 0;
        for (int k = 0; k < setup.choiceCount[s] && k < 2; ++k)
            if (setup.choices[s][k] == -1) open[s] = true;
    }

    // 7. The grid from the open sides' zones.
    auto fillHeldBy = [&](int side) {
        for (int z = 0; z < kMapZones; ++z) {
            const int h = HolderSide(holders[z]);
            // A side of -1 fills for both holders, otherwise only the zones of the given side are
            // filled.
            if (battle.zones[z].value == 0 || h > 1 || (side >= 0 && h != side)) continue;
            FloodFillControl(grid, battle, battle.zones[z].column, battle.zones[z].row, columns, rows, h, -1, 9, 1);
        }
    };
    if (open[0] && open[1]) {
        fillHeldBy(-1);
    } else if (!open[0] && !open[1]) {
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) ControlGridByte(grid, c, r) = kGridNeutral;
    } else {
        // Just one side is open: its present cells are kept, all others are cleared to neutral,
        // and its held zones are then filled again.
        const int s = open[0] ? 0 : 1;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (ControlGridByte(grid, c, r) != s) ControlGridByte(grid, c, r) = kGridNeutral;
        fillHeldBy(s);
    }

    // 8. The sides' choices and extras.
    auto fill = [&](int z, int side) {
        FloodFillControl(grid, battle, battle.zones[z].column, battle.zones[z].row, columns, rows, side, -1, 9, 1);
    };
    // t is the side that gets the central zone in step 9, or -1 for neither. There is one value
    // for both sides, so a later finding replaces an earlier one.
    int t = -1;
    for (int s = 0; s < 2; ++s) {
        const int other = 1 - s;
        for (int k = 0; k < 2; ++k) {
            const int z = setup.choices[s][k];
            if (!ValidZoneIndex(z)) continue;
            fill(z, s);
            // Side s has chosen the only zone the other side holds, so the other side is
            // compensated.
            if (z == soleZone[other]) t = other;
        }
        for (int k = 0; k < 2; ++k) {
            const int z = setup.extras[s][k];
            // An extra never takes the other side's only zone; only a real choice may do that.
            if (!ValidZoneIndex(z) || z == soleZone[other]) continue;
            fill(z, s);
        }
        // A side that holds no zone and has no choice would otherwise start with nothing from
        // these steps.
        if (soleZone[s] == kSoleNone && setup.choices[s][0] == -1 && setup.choices[s][1] == -1) t = s;
    }

    // 9. The zone nearest the map's centre for t.
    if (t != -1) {
        // The middle tile is converted to a cell: a width of 100 gives tile 50 and column 16. Of
        // zones equally near, the lowest index wins.
        const int cc = (map.width / 2) / 3, cr = (map.height / 2) / 3;
        int best = -1, bestDistance = 0;
        for (int z = 0; z < kMapZones; ++z) {
            const MapZone& zone = battle.zones[z];
            if (zone.value <= 0 || !ZoneOnGrid(zone)) continue;
            const int d = CellCentreDistance(zone.column, zone.row, cc, cr);
            if (best < 0 || d < bestDistance) {
                best = z;
                bestDistance = d;
            }
        }
        if (best >= 0) fill(best, t);
    }

    // 10. The influence field decides.
    BuildControlFromInfluence(grid, battle, setup);
}

// --- influence ------------------------------------------------------------------------------------

int SpreadInfluenceStep(int* influence, uint8_t* visited, int side, int c, int r, int centreC, int centreR,
                        int strength, int count) {
    // The influence counterpart of ClaimCellRing: marks unvisited neighbours of a visited cell and
    // returns how many. visited lets each cell be added to once per spread, whichever neighbour
    // reaches it first.
    const int columns = MapColumns(), rows = MapRows();
    if (count <= 0 || !OnGrid(c, r, columns, rows)) return 0;
    if (!ControlGridByte(visited, c, r) || CellCentreDistance(c, r, centreC, centreR) > strength) return 0;
    int marked = 0;
    for (int d = 0; d < 8 && marked < count; ++d) {
        if (!IsCellCrossable(c, r, d)) continue;
        const int nc = c + DirectionSteps[d].dx, nr = r + DirectionSteps[d].dy;
        if (!OnGrid(nc, nr, columns, rows) || ControlGridByte(visited, nc, nr)) continue;
        const int h = CellCentreDistance(nc, nr, centreC, centreR);
        // Stopping at h equal to strength keeps each addition at 1 or more. With strength 7 a cell
        // at distance 3 gets 4, positive for side 0 and negative for side 1.
        if (h >= strength) continue;
        ControlGridByte(visited, nc, nr) = 1;
        int& v = influence[nc * kControlGridSide + nr];
        if (side == 0) v += strength - h;
        else if (side == 1) v -= strength - h;
        ++marked;
    }
    return marked;
}

void SpreadInfluence(int* influence, uint8_t* visited, const BattleDescription&, int c, int r, int columns, int rows,
                     int side, int budget, int strength) {
    columns = std::min(columns, kControlGridSide);
    rows = std::min(rows, kControlGridSide);
    if (!OnGrid(c, r, columns, rows)) return;
    // Cleared for each spread, so several spreads add up in influence while none adds twice to the
    // same cell.
    std::memset(visited, 0, kControlGridSize);
    // The centre is set, not added to, so whatever influence its cell had before is replaced by
    // the full strength of this side. It is not counted in the budget.
    influence[c * kControlGridSide + r] = side == 0 ? strength : side == 1 ? -strength : 0;
    ControlGridByte(visited, c, r) = 1;
    int n = SpreadInfluenceStep(influence, visited, side, c, r, c, r, strength, budget);
    for (int k = 1; n < budget && k < kControlGridSide; ++k) {
        int ring = 0;
        ForEachRingCell(c, r, k, columns, rows, [&](int x, int y) {
            if (n >= budget) return;
            const int got = SpreadInfluenceStep(influence, visited, side, x, y, c, r, strength, budget - n);
            n += got;
            ring += got;
        });
        if (ring == 0) break;
    }
}

// Turns the grid into a field where positive values favour side 0 and negative ones side 1, adds
// the zones and choices, and writes the decision back. The grid is not changed before step 4, so
// the steps before it see the holders as passed in.
void BuildControlFromInfluence(uint8_t* grid, const BattleDescription& battle, const CampaignBattleSetup& setup) {
    const int columns = MapColumns(), rows = MapRows();
    const int mapIndex = battle.mapIndex;
    const MapServiceHooks& hooks = MapServiceHooksInForce();
    int influence[kControlGridSize] = {};
    uint8_t visited[kControlGridSize] = {};

    // 1. From the grid.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const uint8_t g = ControlGridByte(grid, c, r);
            // The starting value equals the threshold of step 4, so a held cell that nothing else
            // influences keeps its side.
            influence[c * kControlGridSide + r] = g == 0 ? 2 : g == 1 ? -2 : 0;
        }
    }
    // 2. The zones held in the grid.
    for (int z = 0; z < kMapZones; ++z) {
        const MapZone& zone = battle.zones[z];
        if (zone.value <= 0 || !ZoneOnGrid(zone)) continue;
        const int holder = ControlGridByte(grid, zone.column, zone.row);
        if (holder > 1) continue;
        // Zone influence falls off by straight distance and ignores crossability: strength 4 adds
        // 4 in the zone's own cell and 1 at distance 3. The holder comes from the grid as filled,
        // not from the owner record.
        int strength = hooks.strategic.isBridgeZone(mapIndex, z) ? 4 : 2;
        if (setup.heldZones[holder][0] == z || setup.heldZones[holder][1] == z) strength += 2;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const int d = CellCentreDistance(c, r, zone.column, zone.row);
                if (d >= strength) continue;
                influence[c * kControlGridSide + r] += holder == 0 ? strength - d : -(strength - d);
            }
        }
    }
    // 3. The sides' choices spread.
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 2; ++k) {
            const int z = setup.choices[s][k];
            if (!ValidZoneIndex(z)) continue;
            SpreadInfluence(influence, visited, battle, battle.zones[z].column, battle.zones[z].row, columns, rows, s,
                            66, 7);
        }
    }
    // 4. Each cell decided.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            uint8_t& g = ControlGridByte(grid, c, r);
            const int v = influence[c * kControlGridSide + r];
            // A side keeps the cell of its own choice or held zone even when the field has turned
            // against it. The grid tests come first, so the helper is called only with side 0 or
            // 1.
            if (((v < 2 && g == 0) || (v > -2 && g == 1)) && CellHoldsSideZone(battle, setup, g, c, r)) continue;
            // For example, a cell of side 0 starts at 2; a side 1 choice at distance 3 takes 4
            // away, and the resulting -2 gives it to side 1.
            g = v >= 2 ? 0 : v <= -2 ? 1 : kGridNeutral;
        }
    }
}

// --- the bridge corridor ----------------------------------------------------------------------

void OpenBridgeCorridor(uint8_t* grid, const BattleDescription& battle, const uint8_t* holders, const GameState& gs) {
    // Looks for a way from a zone of the bridge's side s to the best zone where the other side t
    // may deploy, and gives t the first cell on it that cannot be left towards the target. Each
    // failed condition on the way returns with the grid untouched.
    const MapServiceHooks& hooks = MapServiceHooksInForce();
    const int map = battle.mapIndex;
    if (!hooks.strategic.mapHasBridge(map)) return;
    const int s = hooks.strategic.getMapBridge(map).side;
    if (s != 0 && s != 1) return;
    const int t = 1 - s;
    const int group = gs.campaign.battleGroups.battleGroup[t];
    if (gs.campaign.battleGroups.At(group) == nullptr) return;
    int teamType = -1;
    for (int row = 0; row < TeamTypeCount(t); ++row) {
        if (TeamTypeAt(t, row).variant[0] != -1) {
            teamType = row;
            break;
        }
    }
    if (teamType < 0) return;

    // Cells of column 0 and row 0 are never asked; a zone there counts as
    // lying in a cell that is not allowed.
    const int columns = MapColumns(), rows = MapRows();
    uint8_t allowed[kControlGridSize] = {};
    bool all = true, blockedHeldByT = false;
    for (int c = 1; c < columns; ++c) {
        for (int r = 1; r < rows; ++r) {
            const bool ok = hooks.strategic.isDeployCellAllowed(c, r, group, teamType);
            ControlGridByte(allowed, c, r) = ok ? 1 : 0;
            if (!ok) {
                all = false;
                if (ControlGridByte(grid, c, r) == t) blockedHeldByT = true;
            }
        }
    }
    // Nothing to open when no cell is refused, or when t already holds a refused cell.
    if (all || blockedHeldByT) return;

    int target = -1, source = -1;
    for (int z = 0; z < kMapZones; ++z) {
        const MapZone& zone = battle.zones[z];
        if (zone.value <= 0 || !ZoneOnGrid(zone)) continue;
        const int holder = HolderSide(holders[z]);
        if (ControlGridByte(allowed, zone.column, zone.row)) {
            // One valued zone in the allowed area that t does not hold calls the whole thing off.
            if (holder != t) return;
            if (target < 0 || zone.value > battle.zones[target].value) target = z;
        } else if (holder == s) {
            // The first candidate is taken without a random number, and each later one replaces it
            // on a set low bit. With even bits, three candidates have chances of a quarter, a
            // quarter and a half.
            if (source < 0 || (GameRandom() & 1) != 0) source = z;
        }
    }
    if (target < 0 || source < 0) return;

    int c = battle.zones[source].column, r = battle.zones[source].row;
    const int tc = battle.zones[target].column, tr = battle.zones[target].row;
    const int targetTile = CellSubTileIndex(tc, tr, -1);
    // The step limit ends the walk should the directions ever lead in a circle. If the target is
    // reached with each cell crossable on the way, the grid stays as it is.
    for (int steps = 0; steps < kControlGridSize && (c != tc || r != tr); ++steps) {
        int octant = 255;  // asks for a whole direction
        const int d = GetDirectionBetween(CellSubTileIndex(c, r, -1), 5, targetTile, 5, &octant);
        if (d < 0 || d > 7) return;
        if (!IsCellCrossable(c, r, d)) {
            ControlGridByte(grid, c, r) = static_cast<uint8_t>(t);
            return;
        }
        c += DirectionSteps[d].dx;
        r += DirectionSteps[d].dy;
        if (!OnGrid(c, r, columns, rows)) return;
    }
}

// --- map owners --------------------------------------------------------------------------------

void SetMapOwner(GameState* gs, int map, int side) {
    if (gs == nullptr || map < 0 || map >= kMapSlots || side < 0 || side > 2) return;
    // The grid bytes are set even when the map has no owner block. In the block only zones with a
    // value change; the other bytes keep what they held.
    std::memset(gs->campaign.controlGrid[map], side, kControlGridBytes);
    auto& block = gs->campaign.zoneOwner[map];
    if (!block) return;
    for (int z = 0; z < kZoneOwnerBytes; ++z)
        if (MapZoneValueTable[map][z] > 0) (*block)[static_cast<size_t>(z)] = static_cast<uint8_t>(side);
}

// Returns the side holding all valued zones, 2 when one is neutral or the holders differ, and 255
// when there is no owner block or no valued zone. Owners 0 and 0 give 0; 0 and 1 give 2.
int GetMapOwner(const GameState* gs, int map) {
    if (gs == nullptr || map < 0 || map >= kMapSlots || !gs->campaign.zoneOwner[map]) return 255;
    const auto& block = *gs->campaign.zoneOwner[map];
    int owner = 255;
    for (int z = 0; z < kZoneOwnerBytes; ++z) {
        if (MapZoneValueTable[map][z] <= 0) continue;
        const int h = HolderSide(block[static_cast<size_t>(z)]);
        if (h == 2) return 2;
        if (owner == 255) owner = h;
        else if (owner != h) return 2;
    }
    return owner;
}

// --- the battle start ------------------------------------------------------------------------------

void StartBattleControl(GameState& gs, CampaignBattleSetup& setup, const BattleControlStartHooks& hooks) {
    uint8_t* grid = gs.campaign.params.battleGrid;
    const int map = gs.battle.mapIndex;
    const bool mapValid = map < kMapSlots;
    uint8_t holders[kZoneOwnerBytes];
    // Without an owner block for this map the holder bytes stay at 255.
    std::memset(holders, 255, sizeof holders);
    if (mapValid && gs.campaign.zoneOwner[map]) std::memcpy(holders, gs.campaign.zoneOwner[map]->data(), sizeof holders);

    if (setup.HasNoChoices()) {
        FillControlGrid(grid, gs.battle, holders);
    } else {
        AllocateVictoryLocations(grid, gs.battle, holders, setup);
        // Stored before the corridor step, so a cell opened there appears in the battle grid but
        // not in the campaign's copy.
        if (mapValid) std::memcpy(gs.campaign.controlGrid[map], grid, kControlGridBytes);
    }
    if (gs.scenario.header.kind == 2 || gs.scenario.header.kind == 3) OpenBridgeCorridor(grid, gs.battle, holders, gs);
    if (hooks.checkSideCells != nullptr) hooks.checkSideCells(&gs);
    // Comes last so that the flags are seeded from the grid after the corridor and the hook have
    // had their turn.
    SeedCellControlFlags(grid, MapColumns(), MapRows());
}
