/*
 * Collects the data of a campaign map, rates the odds between two sides and decides where each
 * side enters the battle. The map reader and the odds functions leave the game state alone;
 * ChooseEntryPoints writes entryDirection in the global campaign rules and entryRanges in the game
 * state. It settles an entry cell and an approach per side, turns near approaches apart, and only
 * then makes tile rectangles, so the current battle map must already have its size. Directions run
 * 0..7 from the low-row edge through the high-column edge: even numbers are edges, odd numbers are
 * corners. Cells are three tiles wide.
 */
#include "battle/map/BattleSetupData.h"

#include <algorithm>
#include <cstring>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapFile.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignHooks.h"

namespace {
// Gives 255 when no game setup can be read; ReadBattleMapInfo turns that into the neutral holder.
int LocalSide() {
    GameSetupValues v;
    if (CampaignStateHooks().readGameSetup(&v)) return v.localSide;
    return 255;
}

bool ValidZone(int z) { return z >= 0 && z < kMapZones; }

// Whether a zone cell lies toward approach direction d.
bool LiesToward(int d, int column, int row, int cols, int rows) {
    // An edge is a band three cells deep: with 10 columns, direction 2 takes columns 7 to 9. A
    // corner is a quarter of the grid, and its strict comparisons leave the middle row and column
    // out.
    switch (d) {
        case 0: return row < 3;
        case 1: return row < rows / 2 && column > cols / 2;
        case 2: return column > cols - 4;
        case 3: return row > rows / 2 && column > cols / 2;
        case 4: return row > rows - 4;
        case 5: return row > rows / 2 && column < cols / 2;
        case 6: return column < 3;
        case 7: return row < rows / 2 && column < cols / 2;
        default: return false;
    }
}

// The edge or corner cell of approach d.
void EdgeCell(int d, int cols, int rows, int* column, int* row) {
    static const int kColumn[8] = {1, 2, 2, 2, 1, 0, 0, 0};  // 0 first, 1 middle, 2 last
    static const int kRow[8] = {0, 0, 1, 2, 2, 2, 1, 0};
    // With 10 columns the codes 0, 1 and 2 give columns 0, 5 and 9. The tables are indexed by d
    // unchecked, so d must be 0..7.
    auto pick = [](int code, int count) { return code == 0 ? 0 : code == 1 ? count / 2 : count - 1; };
    *column = pick(kColumn[d], cols);
    *row = pick(kRow[d], rows);
}

// The approach of an entry cell given directly.
int ApproachOfCell(int column, int row, int cols, int rows) {
    // The row bands are tested first, so a corner cell gets its corner number and not that of the
    // column edge. A cell outside the row bands and beyond column 2 counts as direction 2.
    if (row < 3) return column < 3 ? 7 : column > cols - 3 ? 1 : 0;
    if (row > rows - 3) return column < 3 ? 5 : column > cols - 3 ? 3 : 4;
    return column < 3 ? 6 : 2;
}

// Tile bounds, both ends included.
struct Range {
    int first, last;
};

// The rectangle of approach d at entry cell (column, row), clamped into the
// map with first at most last.
void EntryRectangle(int d, int column, int row, int width, int height, Range* columns, Range* rows) {
    // Nine tiles: the cell's own three and three more on either side. Cell column 4 covers tiles
    // 12..14 and gives 9..17.
    const Range along = {3 * column - 3, 3 * column + 5};
    const Range across = {3 * row - 3, 3 * row + 5};
    switch (d) {
        // Edge approaches give a strip one tile deep beside the entry cell; corner approaches give
        // a 5 x 5 block and ignore the cell.
        case 0: *columns = along; *rows = {0, 0}; break;
        case 1: *columns = {width - 5, width - 1}; *rows = {0, 4}; break;
        case 2: *columns = {width - 1, width - 1}; *rows = across; break;
        case 3: *columns = {width - 5, width - 1}; *rows = {height - 5, height - 1}; break;
        case 4: *columns = along; *rows = {height - 1, height - 1}; break;
        case 5: *columns = {0, 4}; *rows = {height - 5, height - 1}; break;
        case 6: *columns = {0, 0}; *rows = across; break;
        default: *columns = {0, 4}; *rows = {0, 4}; break;
    }
    // Column 0 gives -3..5, which becomes 0..5 here. The callers pass a size of at least 1,
    // because std::clamp needs its lower bound not to exceed the upper one.
    auto clamp = [](Range* r, int size) {
        r->first = std::clamp(r->first, 0, size - 1);
        r->last = std::clamp(r->last, 0, size - 1);
        if (r->first > r->last) r->first = r->last;
    };
    clamp(columns, std::max(width, 1));
    clamp(rows, std::max(height, 1));
}
}  // namespace

// The record is reset first and then filled in steps, so after a false return it may hold the
// battle data without the header, holders or grid. Callers should use it only on true.
bool ReadBattleMapInfo(const GameState* gs, BattleMapInfo* info, int map) {
    if (info == nullptr) return false;
    *info = BattleMapInfo{};
    std::string text1, text2;
    char code[12] = {};
    if (ReadMapBattleData(map, &info->btdValue, &info->mapIndex, info->zones, code, &text1, &text2) != 1) return false;
    std::memcpy(info->mapCode, code, sizeof info->mapCode);
    info->text[0] = text1;
    info->text[1] = text2;

    const char* name = CampaignMapName(map);
    std::string path;
    if (name == nullptr || !GetMapFilePath(name, &path)) return false;
    MapHeader header;
    if (ReadMapHeader(path, &header) != 1) return false;
    std::memcpy(info->header.name, header.mapName, sizeof header.mapName);
    // The copied name may fill its field, so the last byte is forced to end the string.
    info->header.name[sizeof info->header.name - 1] = '\0';
    info->header.width = header.width;
    info->header.height = header.height;
    info->header.groundType = header.groundType;
    info->header.extra = header.headerByte;

    const int local = LocalSide();
    const uint8_t localByte = static_cast<uint8_t>(local <= 1 ? local : kGridNeutral);
    const bool hasMap = gs != nullptr && map >= 0 && map < kMapSlots;
    // The range test in hasMap must come first, since map indexes the arrays here. The block is
    // tested for presence before its data is copied.
    if (hasMap && gs->scenario.mapOwner[map] != 255 && gs->campaign.zoneOwner[map])
        std::memcpy(info->holders, gs->campaign.zoneOwner[map]->data(), kZoneOwnerBytes);
    else
        std::memset(info->holders, localByte, kZoneOwnerBytes);
    // The grid needs only a valid map slot; unlike the holders, it does not depend on the owner
    // byte or the zone-owner block.
    if (hasMap) std::memcpy(info->grid, gs->campaign.controlGrid[map], kControlGridBytes);
    else std::memset(info->grid, localByte, kControlGridBytes);
    return true;
}

// Works from the stronger sum over the weaker, so the ratio is at least 1 and the class index runs
// from 2 to 9. Sums 300 and 200 give 1.5, index 3 and class 13; swapped they give 9 - 3 = 6. Equal
// positive sums count as side 1 being as strong: index 2, class 7.
int ForceRatioClassOfSums(int32_t side0, int32_t side1) {
    bool stronger0 = side0 > side1;
    // Both sums 0, or the weaker side's sum 0: the last class (no division).
    int cls = 9;
    const int32_t high = stronger0 ? side0 : side1, low = stronger0 ? side1 : side0;
    if (low > 0) {
        const float ratio = static_cast<float>(high) / static_cast<float>(low);
        static const float kBounds[9] = {0.4f, 0.8f, 1.2f, 1.6f, 2.0f, 2.4f, 2.8f, 3.2f, 3.6f};
        cls = 9;
        for (int i = 0; i < 9; ++i) {
            if (ratio < kBounds[i]) {
                cls = i;
                break;
            }
        }
    }
    return stronger0 ? 10 + cls : 9 - cls;
}

// A result of 0 is also a real class, the one for side 1 being far stronger, so it does not by
// itself show that the table was empty.
int GetForceRatioClass(const GameState* gs) {
    if (gs == nullptr || gBGTable.Count() == 0) return 0;
    GameSetupValues setup;
    const bool hasSetup = CampaignStateHooks().readGameSetup(&setup);
    // Summed in 64 bits so that adding many groups cannot wrap before the sums are narrowed.
    int64_t sums[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const int strength = hasSetup ? setup.strength[side] : 2;  // 2: the default setting
        for (const BGArrival& a : gs->scenario.arrivals[side]) {
            const BGTableEntry* e = gBGTable.Entry(a.bgIndex);
            if (e != nullptr) sums[side] += e->PoolStrength(strength, gs->scenario.startDay);
        }
    }
    // Brings a negative sum to 0 and one too large for 32 bits to INT32_MAX instead of letting the
    // cast change its sign.
    auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    return ForceRatioClassOfSums(narrow(sums[0]), narrow(sums[1]));
}

// Zones passed in are honoured only if they pass the checks of step 2; otherwise that side is
// placed by its home direction.
void ChooseEntryPoints(GameState* gs, int zone0, int zone1) {
    if (gs == nullptr) return;
    const BattleMap& m = CurrentBattleMap();
    const int width = m.width, height = m.height;
    const int cols = width / 3, rows = height / 3;
    const BattleDescription& battle = gs->battle;
    const int map = battle.mapIndex;
    // Stays null when the map has no zone owners; the search in step 2 then finds nothing and the
    // edge or corner cell is used.
    const auto* block = map < kMapSlots && gs->campaign.zoneOwner[map] ? &*gs->campaign.zoneOwner[map] : nullptr;
    // Zone cells beyond the current map's grid are passed over.
    auto onGrid = [&](const MapZone& z) { return z.column < cols && z.row < rows; };

    // 1. Zones the strategic layer chooses.
    int zone[2] = {zone0, zone1};
    for (int s = 0; s < 2; ++s) {
        if (zone[s] >= 0) continue;
        // Side 0 is settled first, so side 1's choice is made knowing side 0's zone. Side 0 sees
        // side 1's zone only if the caller gave one.
        zone[s] = MapServiceHooksInForce().strategic.chooseEntryZone(s, map, zone[1 - s]);
        if (!ValidZone(zone[s])) zone[s] = -1;
    }

    int approach[2] = {-1, -1}, column[2] = {0, 0}, row[2] = {0, 0};
    bool given[2] = {false, false};
    for (int s = 0; s < 2; ++s) {
        // The mask keeps the direction in 0..7, as EdgeCell's tables need.
        const int d = gCampaignRules.homeDirection[s] & 7;
        // 2. A given entry zone, or the side's first entry zone toward its approach.
        const int z = zone[s];
        if (ValidZone(z) && battle.zones[z].value == 50 && onGrid(battle.zones[z])) {
            column[s] = battle.zones[z].column;
            row[s] = battle.zones[z].row;
            // Marks the side as fixed: step 5 may not turn its approach.
            given[s] = true;
        } else {
            bool found = false;
            for (int k = 0; k < kMapZones && !found; ++k) {
                const MapZone& mz = battle.zones[k];
                // The zone must be held by this side. The first match in zone order wins.
                if (mz.value != 50 || block == nullptr || (*block)[static_cast<size_t>(k)] != s || !onGrid(mz)) continue;
                if (!LiesToward(d, mz.column, mz.row, cols, rows)) continue;
                column[s] = mz.column;
                row[s] = mz.row;
                found = true;
            }
            // 3. Else the middle of that edge, or that corner.
            if (!found) EdgeCell(d, cols, rows, &column[s], &row[s]);
            approach[s] = d;
        }
        // 4. The approach of a given zone.
        if (approach[s] < 0) approach[s] = ApproachOfCell(column[s], row[s], cols, rows);
    }

    // 5. Two sides coming from one side of the map turn apart.
    if (IsNearDirection(approach[0], -1, approach[1], -1) && (!given[0] || !given[1])) {
        // True when side 1's approach is one step below side 0's. Each side not fixed turns one
        // step away from the other: 2 and 1 become 3 and 0, while 2 and 2 become 1 and 3. Adding 7
        // under the mask is a step back without going negative.
        const bool same = ((approach[0] + 7) & 7) == approach[1];
        if (!given[0]) approach[0] = (approach[0] + (same ? 1 : 7)) & 7;
        if (!given[1]) approach[1] = (approach[1] + (same ? 7 : 1)) & 7;
    }

    // 6. Directions and rectangles.
    for (int s = 0; s < 2; ++s) {
        gCampaignRules.entryDirection[s] = static_cast<uint8_t>(approach[s]);
        Range c{}, r{};
        EntryRectangle(approach[s], column[s], row[s], width, height, &c, &r);
        // Entries 0 and 1 hold the column ranges of sides 0 and 1, entries 2 and 3 their row
        // ranges, in tiles with both ends included.
        gs->battle.entryRanges[s][0] = static_cast<int16_t>(c.first);
        gs->battle.entryRanges[s][1] = static_cast<int16_t>(c.last);
        gs->battle.entryRanges[2 + s][0] = static_cast<int16_t>(r.first);
        gs->battle.entryRanges[2 + s][1] = static_cast<int16_t>(r.last);
    }
}
