/*
 * Keeps the flags that say whether the enemy knows where a team stands, and weighs known enemies
 * to choose smoke before a move. UpdateSpottedTeams saves the old placed bits, works them out
 * again and compares the two to find teams newly seen or just lost; a lost one may leave a ghost
 * marker. DropVisibleMarkers and PickSmokeSupportTeam share one mark bit, so both clear it before
 * setting it. Loops in which teams may be freed or created walk copied serials and look each team
 * up again.
 */
#include "battle/ai/team/Spotting.h"

#include <vector>

#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/UnitHooks.h"
#include "data/UnitClassRules.h"
#include "rules/GameRandom.h"

namespace {

// Flags C: the placed bits of the last refresh (bits 1 and 2), the bits
// cleared with them (3..6) and the seen-now answer (bit 7).
constexpr uint32_t kWasPlaced = 1u << 1;
// Step 1 of UpdateSpottedTeams fills these two bits by shifting flags A left by one, so kCmdPlaced
// and kCmdPlacedByPlayer must be bits 0 and 1 there for the later tests to hold.
constexpr uint32_t kWasPlacedByPlayer = 1u << 2;
constexpr uint32_t kSpottingCleared = 0x7Eu;
constexpr uint32_t kSeenNow = 1u << 7;

constexpr int kGhostName[2] = {32027, 32028};
constexpr int kCoveredEnough = 58;       // terrain score
constexpr int kSmokeSupportRange = 20;   // mortar-smoke range / 24 (480 map units)
constexpr uint32_t kMortarSmokePresent = 0x80000000u;  // flags B

bool IsMarker(const CommandTeam* t) { return t->real == 0; }
bool IsPlaced(const CommandTeam* t) { return (t->flagsA & kCmdPlaced) != 0; }

bool SameCellOnGrid(const MapPosition& a, const MapPosition& b) {
    return a.IsCellInGrid() && a.cellColumn == b.cellColumn && a.cellRow == b.cellRow;
}

std::vector<int16_t> SerialsOf(const std::vector<CommandTeam*>& list) {
    std::vector<int16_t> serials;
    serials.reserve(list.size());
    for (const CommandTeam* t : list) serials.push_back(t->serial);
    return serials;
}

// A marker or a placed team of R's side standing in R's cell.
bool CellHasKnownFriend(const CommandTeam* r) {
    for (const CommandTeam* t : CommandTeamsOf().side[r->side & 1])
        if (t != r && (IsMarker(t) || IsPlaced(t)) && SameCellOnGrid(t->position, r->position)) return true;
    return false;
}

// The ghost stands at the team's present position. If the player-placed bit was set before this
// refresh, it takes the team's own class and strength figures; otherwise it is class 1 and keeps
// the values it was created with.
void LeaveGhost(const CommandTeam* r) {
    const bool byPlayer = (r->flagsC & kWasPlacedByPlayer) != 0;
    const std::string name = SoundHooks().Text(kGhostName[r->side & 1], {});
    const int cls = byPlayer ? r->commandClass : 1;
    CommandTeam* g = CreateCommandTeam(name, r->side, &r->position, nullptr, 0, cls, 0);
    if (g == nullptr || !byPlayer) return;
    g->maxStrength = r->maxStrength;
    g->maxBaseStrength = r->maxBaseStrength;
    g->strength = r->strength;
    g->baseStrength = r->baseStrength;
    g->morale = r->morale;
    g->firepower = r->firepower;
    g->steady = r->steady;
    g->memberCount = r->memberCount;
}

// Reads bits 1 to 4 as a number from 0 to 15: flags of 0x0A give 5. A cell without an analysis
// reads as 0, so it passes the limit of 2 in PlanSmokeScreen.
int CellDensity(const MapPosition& p) {
    const CellAnalysis* a = CellAnalysisOf(p);
    return a != nullptr ? static_cast<int>((a->aiFlagsB >> 1) & 0xFu) : 0;
}

bool IsSmokeOrder(const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    return r != nullptr && (r->type == 7 || r->type == 14) && r->variant != 0;
}

// The enemies of step 4: a queued engagement aimed within two tiles of T or A.
bool AimsNear(const CommandTeam* e, const CommandTeam* t, const MapPosition& a) {
    return IsQueuedOrderGoalNear(e, t, &a);
}

}  // namespace

void UpdateSpottedTeams() {
    CommandTeamLists& lists = CommandTeamsOf();
    // 1.
    for (const auto& t : lists.global)
        t->flagsC = (t->flagsC & ~kSpottingCleared) | ((t->flagsA & (kCmdPlaced | kCmdPlacedByPlayer)) << 1);
    // 2. Re-targeting may free teams: walk by serial id.
    const std::vector<int16_t> real = SerialsOf(lists.real);
    for (int16_t serial : real) {
        CommandTeam* r = FindCommandTeamById(serial);
        if (r == nullptr || IsMarker(r)) continue;
        int byPlayer = 0;
        const bool seen = IsCommandTeamSeenByEnemy(r, &byPlayer);
        r->flagsC = seen ? (r->flagsC | kSeenNow) : (r->flagsC & ~kSeenNow);
        r->flagsA = seen ? (r->flagsA | kCmdPlaced) : (r->flagsA & ~static_cast<uint32_t>(kCmdPlaced));
        r->flagsA = byPlayer != 0 ? (r->flagsA | kCmdPlacedByPlayer)
                                  : (r->flagsA & ~static_cast<uint32_t>(kCmdPlacedByPlayer));
        // The saved bit, not the live one just overwritten, tells a new sighting: a team that was
        // already placed starts no pass.
        if (seen && !(r->flagsC & kWasPlaced)) RetargetEngagements();
    }
    // 3. New ghosts go to the global list: walk by serial id again.
    for (int16_t serial : SerialsOf(lists.real)) {
        CommandTeam* r = FindCommandTeamById(serial);
        // A ghost needs the placed bit to have gone from set to clear in this refresh. Step 2 must
        // be finished for the whole list first, since CellHasKnownFriend reads the new placed bits
        // of other teams.
        if (r == nullptr || IsMarker(r) || IsPlaced(r) || !(r->flagsC & kWasPlaced)) continue;
        if (!CellHasKnownFriend(r)) LeaveGhost(r);
    }
    // 4.
    for (CommandTeam* t : lists.real) {
        if (!IsPlaced(t)) continue;
        const int sub = t->position.subPosition;
        if (sub >= 0 && sub <= 7) SetCellDirectionCode(t->side != 0, t->position, sub, 3);
    }
}

void MarkTeamSpotted(CommandTeam* team) {
    if (team == nullptr || team->controller == 0) return;
    // Both bits last until the next UpdateSpottedTeams, which saves them and works them out again.
    // A real team the enemy does not see by then counts as just lost and can leave a ghost of its
    // own class.
    team->flagsA |= kCmdPlaced | kCmdPlacedByPlayer;
}

void FreeMarkedCommandTeams() {
    std::vector<int16_t> marked;
    for (const auto& t : CommandTeamsOf().global)
        if (t->flagsC & kCmdMark) marked.push_back(t->serial);
    for (int16_t serial : marked)
        if (CommandTeam* t = FindCommandTeamById(serial)) FreeCommandTeamLost(t);
}

void DropVisibleMarkers() {
    CommandTeamLists& lists = CommandTeamsOf();
    MarkAllCommandTeams(false);
    for (const auto& owned : lists.global) {
        CommandTeam* m = owned.get();
        if (!IsMarker(m) || (m->side != 0 && m->side != 1)) continue;
        for (const CommandTeam* e : lists.sideReal[1 - m->side]) {
            if (!CellsVisible(e->position, m->position, static_cast<int>(e->sightKind), 1)) continue;
            // The score is for the marker's class along the line from enemy to marker. Cover
            // against one enemy settles nothing: the loop goes on, and another that sees it at 57
            // or less drops it.
            if (GetPositionTerrainScore(m->commandClass, m->position, e->position.DirectionTo(m->position)) >=
                kCoveredEnough)
                continue;
            m->flagsC |= kCmdMark;
            break;
        }
    }
    FreeMarkedCommandTeams();
}

CommandTeam* PickSmokeSupportTeam(CommandTeam* team) {
    if (team == nullptr || (team->side != 0 && team->side != 1)) return nullptr;
    CommandTeamLists& lists = CommandTeamsOf();
    MarkAllCommandTeams(false);
    int n = 0;
    for (CommandTeam* s : lists.sideReal[team->side]) {
        if (s == team) continue;
        if (!(s->flagsB & kMortarSmokePresent) || static_cast<int>(s->rangeWord & 0x7Fu) < kSmokeSupportRange) continue;
        const CommandOrder* head = s->queuedOrder.get();
        if (head != nullptr && (head->type == 1 || IsSmokeOrder(head))) continue;
        s->flagsC |= kCmdMark;
        ++n;
    }
    if (n == 0) return nullptr;
    const int r = RandomNumber() % n;  // draw: the smoke support team
    int i = 0;
    // The marks were cleared above, so the marked teams here are the n candidates. With n = 3 and
    // a draw of 7, r is 1 and the second marked team is returned. The marks stay set on return.
    for (const auto& t : lists.global) {
        if (!(t->flagsC & kCmdMark)) continue;
        if (i++ == r) return t.get();
    }
    return nullptr;
}

// Tries the answers in order: the team's own smoke, then a support team's smoke with a defend
// order for this team; an engagement comes up just when no support team is found. On null,
// BuildRouteChain goes on with the move.
std::unique_ptr<CommandOrderRecord> PlanSmokeScreen(CommandTeam* team, const MapPosition& intended,
                                                    const MapPosition& reference) {
    // 1.
    if (team == nullptr || team->reporting != 0 || (team->side != 0 && team->side != 1)) return nullptr;
    const CommandTeamLists& lists = CommandTeamsOf();
    const int enemySide = 1 - team->side;
    // 2. The direction of the first known enemy that sees A and would hurt
    // the team there: the threat direction of the plans (the enemy's cell
    // taken with kind 1, the team's with its sight kind).
    const int d = ThreatDirectionAt(team, intended, false);
    if (d < 0 || d > 7) return nullptr;
    // 3.
    if (GetPositionTerrainScore(team->commandClass, intended, d) > kCoveredEnough) return nullptr;
    const std::vector<CommandTeam*>& enemies = lists.sideReal[enemySide];
    // 4.
    const int reach = team->position.CellDistance(reference);
    const int c = team->commandClass;
    if (reach >= 2 && reach <= 3 && c != 7 && c != 20 && !IsVehicleClass(c) && (team->flagsA & kCmdCanFireSmoke)) {
        for (const CommandTeam* e : enemies) {
            if (!AimsNear(e, team, intended)) continue;
            const int toward = team->position.DirectionTo(e->position);
            if (toward < 0 || toward > 7) continue;
            MapPosition tile;
            // Own smoke lands two tiles from the team toward the enemy: from tile (40, 30) with a
            // step of (1, 0) that is (42, 30). A tile off the grid or with density above 2 passes
            // the turn to the next enemy aiming near.
            tile.SetTileXY(team->position.tileX + 2 * DirectionSteps[toward].dx,
                           team->position.tileY + 2 * DirectionSteps[toward].dy, 5, nullptr);
            if (tile.IsValid() && tile.IsCellInGrid() && CellDensity(tile) <= 2) return SmokePositionOrder(team, tile);
        }
    }
    // 5.
    CommandTeam* support = PickSmokeSupportTeam(team);
    if (support == nullptr) {
        for (CommandTeam* e : enemies)
            if (AimsNear(e, team, intended)) return ChooseOrderAgainstTeam(team, e);
        return nullptr;
    }
    for (const CommandTeam* e : enemies) {
        if (!AimsNear(e, team, intended) || !(e->flagsA & kCmdMovable)) continue;
        const int toward = e->position.DirectionTo(team->position);
        if (toward < 0 || toward > 7) continue;
        MapPosition cell;
        // Support smoke goes into the cell next to the enemy on the side toward the team, not into
        // the team's own cell.
        cell.SetCellFrom(e->position);
        if (!cell.StepCell(toward) || CellDensity(cell) > 2) continue;
        CancelCommandTeamOrder(support, 11);
        cell.SetSubCell(-1);
        auto smoke = SmokePositionOrder(support, cell);
        if (!smoke) return nullptr;
        CommandOrderRecord* made = smoke.get();
        SetCommandTeamCurrentOrder(support, std::move(smoke));
        // Setting the order hands over ownership, so `made` is used only once the support team is
        // seen to hold that same record; otherwise it could point to a freed order.
        if (support->currentOrder.get() != made) return nullptr;
        made->variant = 1;
        made->secondTeam = team;
        return DefendOrder(team, DefaultTeamFacing(team), 0, 1);
    }
    return nullptr;
}
