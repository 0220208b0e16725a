/*
 * Keeps the AI groups' members and roles, their place on the map and the waypoint they head for.
 * AdvanceWaypoint draws on the route and, while that is empty, runs AIGroupRouteStep, which
 * searches in slices over several calls and fills route and routeCursor once a path is found. The
 * search starts from centre, so centre has to be valid by then. UpdateGroupStepsDone refreshes the
 * centre and decides when a step is over. The arrays members, roles and memberDone run in
 * parallel, packed from index 0, and every change of membership has to keep them so.
 */
#include "battle/ai/command/AIGroups.h"

#include <algorithm>
#include <cstdlib>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/map/BattleMap.h"
#include "battle/units/CommandTeams.h"
#include "core/StateHasher.h"
#include "data/UnitClasses.h"
#include "rules/GameRandom.h"

namespace {

int16_t CurrentPeriod() { return CommandLayer().commandPeriod; }

// The cast folds negative codes in: phase -1 becomes 255 and counts as no step, just as missions
// 10, 11 and 255 fall outside 0..8.
bool Above8(int code) { return static_cast<uint8_t>(code) > 8; }

bool TileOnMap(int x, int y) {
    const BattleMap& m = CurrentBattleMap();
    return x >= 0 && y >= 0 && x < m.width && y < m.height;
}

void DropSearch(AIGroup& g) {
    // FreeRouteRecord works on the record, so it runs before the pointer is reset.
    if (g.search) FreeRouteRecord(*g.search);
    g.search.reset();
}

PathPlanner& PlannerOf(AIGroup& g) {
    if (!g.pathPlanner) g.pathPlanner = std::make_unique<PathPlanner>();
    return *g.pathPlanner;
}

// The route mode by mission and representative class; -1 for mission 7 (no route).
int RouteModeFor(int mission, int k) {
    // k comes from RepresentativeClass, where 1 means no steady member of mobility class 1 to 5.
    // Mission 2 gives mode 2 for k 1 and mode 4 for k 8 or 12.
    const bool lone = k == 1;
    if (mission >= 1 && mission <= 3) return lone ? 2 : 4;
    if (mission == 4 || mission == 5 || mission == 8) return lone ? 1 : 0;
    if (mission == 7) return -1;
    return lone ? 1 : 3;
}

}  // namespace

// One call of the route planning: 0 running, 1 finished, 2 finished with
// the step ended (no route next to the target).
static int AIGroupRouteStep(AIGroup& g);

// --- members ---------------------------------------------------------------------------

void AIGroup::AddTeam(CommandTeam* team) {
    // A null team or a full group changes no member. Duplicates are not looked for, so the team
    // must not be in the group already.
    if (team != nullptr && memberCount >= 0 && memberCount < kAIGroupMembers) {
        members[memberCount] = team;
        roles[memberCount] = -1;
        ++memberCount;
        SetCommandTeamAIGroup(team, index);
    }
    RecomputeClassPresence();
}

bool AIGroup::RemoveTeam(CommandTeam* team) {
    if (team == nullptr) return false;
    bool found = false;
    const int n = std::clamp<int>(memberCount, 0, kAIGroupMembers);
    for (int i = 0; i < n; ++i) {
        if (members[i] != team) continue;
        // The later members move down one place, with their roles and done flags, because
        // RecomputeClassPresence stops at the first null and would miss teams behind a gap.
        for (int j = i; j + 1 < n; ++j) {
            members[j] = members[j + 1];
            roles[j] = roles[j + 1];
            memberDone[j] = memberDone[j + 1];
        }
        members[n - 1] = nullptr;
        roles[n - 1] = -1;
        memberDone[n - 1] = 0;
        --memberCount;
        ClearCommandTeamAIGroup(team);
        found = true;
        break;
    }
    RecomputeClassPresence();
    return found;
}

void AIGroup::RecomputeClassPresence() {
    std::fill(std::begin(classPresent), std::end(classPresent), uint8_t{0});
    for (int i = 0; i < kAIGroupMembers && members[i] != nullptr; ++i) {
        const CommandTeam* t = members[i];
        // Only steady teams count, so the presence flags are right as of this call and go stale
        // when a member's steady changes.
        if (t->steady != 0 && t->mobilityClass >= 0 && t->mobilityClass <= 5) classPresent[t->mobilityClass] = 1;
    }
}

void AIGroup::AssignRoles() {
    std::fill(std::begin(roles), std::end(roles), int8_t{-1});
    const int n = std::clamp<int>(memberCount, 0, kAIGroupMembers);
    // Groups with mission 3, 7 or a code above 8 keep role -1 for everyone; roles therefore have
    // to be assigned after the mission is set.
    if (Above8(mission) || mission == 3 || mission == 7 || n == 0) return;
    if (n == 1) {
        roles[0] = 1;
        return;
    }
    // Only the first support team gets role 4; further ones compete for the other roles below.
    for (int i = 0; i < n; ++i) {
        if (members[i] != nullptr && IsSupportClass(members[i]->commandClass)) {
            roles[i] = 4;
            break;
        }
    }
    // The point team: four tries, each the first member without a role that fits.
    auto firstFree = [&](auto fits) {
        for (int i = 0; i < n; ++i)
            if (roles[i] == -1 && members[i] != nullptr && fits(*members[i])) return i;
        return -1;
    };
    // The tries go from mobility class 0 outside command classes 4 to 7, to class 4, to classes 5
    // and 7, to anyone left. A class 6 team can lead only through the last try.
    int point = firstFree([](const CommandTeam& t) {
        const int c = t.commandClass;
        return t.mobilityClass == 0 && c != 4 && c != 5 && c != 6 && c != 7;
    });
    if (point < 0) point = firstFree([](const CommandTeam& t) { return t.mobilityClass == 0 && t.commandClass == 4; });
    if (point < 0)
        point = firstFree([](const CommandTeam& t) {
            return t.mobilityClass == 0 && (t.commandClass == 5 || t.commandClass == 7);
        });
    if (point < 0) point = firstFree([](const CommandTeam&) { return true; });
    if (point >= 0) roles[point] = static_cast<int8_t>(mission == 1 ? 1 : 0);
    // The flanks, then followers.
    int taken = 0;
    int8_t firstFlank = 2;
    // The random number is drawn only if a member is still without a role. Five teams with one
    // support team get 4 for it, 0 for the point (1 in mission 1), then for an even draw 2, 3 and
    // 1.
    for (int i = 0; i < n; ++i) {
        if (roles[i] != -1) continue;
        if (taken == 0) {
            // draw: the first flank team's side
            firstFlank = static_cast<int8_t>(RandomNumber() % 2 == 0 ? 2 : 3);
            roles[i] = firstFlank;
        } else if (taken == 1) {
            roles[i] = static_cast<int8_t>(firstFlank == 2 ? 3 : 2);
        } else {
            roles[i] = 1;
        }
        ++taken;
    }
}

// --- mission and step ------------------------------------------------------------------

void AIGroup::ClearMission() {
    // 255 stands for no mission. The step fields and the reserve flag are left as they are;
    // ClearStep handles the step.
    mission = 255;
    missionData = 0;
    replanRequest = 0;
    target.reset();
    ClearRoute();
}

bool AIGroup::SetMission(int m, const MapPosition& position) {
    // The old mission is cleared before the checks, so a refused call leaves the group with no
    // mission and no target.
    ClearMission();
    if (m < 0 || m > 8 || !TileOnMap(position.tileX, position.tileY)) return false;
    target.emplace(position);
    mission = static_cast<uint8_t>(m);
    return true;
}

void AIGroup::ClearStep() {
    phase = -1;
    stepDone = 0;
    stepStamp = -1;
    // A negative wait means no time limit: UpdateGroupStepsDone tests the clock only from 0 up.
    waitPeriods = -1;
    waypoint.reset();
    std::fill(std::begin(memberDone), std::end(memberDone), uint8_t{0});
}

void AIGroup::SetWaypoint(const MapPosition* position) {
    if (position != nullptr)
        waypoint.emplace(*position);
    else
        waypoint.reset();
}

void AIGroup::ClearRoute() {
    route.clear();
    routeCursor = -1;
    // A search still under way leads to the old target: it goes too, or its
    // path would become the route toward whatever target comes next.
    if (search) {
        DropSearch(*this);
        // The planner was working on the record just freed, so it is reset along with it.
        if (pathPlanner) pathPlanner->Reset();
    }
}

bool AIGroup::SetAnchor(const MapPosition& p) {
    if (!IsCellOnGrid(p)) {
        anchor.Invalidate();
        centre.Invalidate();
        return false;
    }
    anchor = p;
    // The cell is valid here but the tile may not be; an off-map tile is derived again from the
    // cell before centre takes the copy.
    if (!TileOnMap(p.tileX, p.tileY)) anchor.DeriveTileFromCell();
    centre = anchor;
    return true;
}

const MapPosition& AIGroup::ComputeCentre() {
    const int n = std::clamp<int>(memberCount, 0, kAIGroupMembers);
    // Averages the steady members that are moving, or those at rest, and fails if there are none.
    // Adding count / 2 rounds to the nearest tile: x tiles 10, 11 and 13 give (1 + 34) / 3 = 11.
    auto mean = [&](bool moving, int* x, int* y) {
        int count = 0, sx = 0, sy = 0;
        for (int i = 0; i < n; ++i) {
            const CommandTeam* t = members[i];
            if (t == nullptr || t->steady == 0 || (t->moveRate != 0) != moving) continue;
            sx += t->position.tileX;
            sy += t->position.tileY;
            ++count;
        }
        if (count == 0) return false;
        *x = (count / 2 + sx) / count;
        *y = (count / 2 + sy) / count;
        return true;
    };
    int x = 0, y = 0;
    // Members on the move decide the centre; those at rest are asked only when nobody moves.
    if (!mean(true, &x, &y) && !mean(false, &x, &y)) {
        centre.Invalidate();
        return centre;
    }
    if (x < 0 || y < 0) {
        centre.Invalidate();
        return centre;
    }
    centre.SetTileXY(x, y, 5, nullptr);
    // The mean may fall on a tile where no team stands, so the centre snaps to the nearest
    // member's position if that is under 120 tiles away. Unsteady members count here too, and the
    // first wins a tie.
    int best = -1, bestDistance = 0;
    for (int i = 0; i < n; ++i) {
        const CommandTeam* t = members[i];
        if (t == nullptr) continue;
        const int d = std::max(std::abs(t->position.tileX - x), std::abs(t->position.tileY - y));
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best >= 0 && bestDistance < 120) centre = members[best]->position;
    return centre;
}

static int AIGroupRouteStep(AIGroup& g) {
    if (!g.target) return 1;
    // This is a reference into g.target, so it also sees the change made to the target at the end.
    const MapPosition& target = *g.target;
    // 1.
    if (SameCell(g.centre, target)) return 1;
    // 2.
    PathPlanner& planner = PlannerOf(g);
    if (!g.search) {
        // With no search under way this only empties the old route, so that finished nodes are not
        // mixed with new ones.
        g.ClearRoute();
        const int k = g.RepresentativeClass();
        const int mode = RouteModeFor(g.mission, k);
        if (mode < 0) {
            g.waypoint.reset();
            return 1;
        }
        g.search = MakeRouteRecord(g.centre, mode, nullptr, CurrentBattleAI().aiSide, GetMobilityClass(k), k, target,
                                   {}, false);
        // Returning 0 leaves search empty, so the next call tries to start again from the centre
        // of that moment.
        if (!g.search) return 0;
        if (!planner.Start(g.search.get(), false)) {
            DropSearch(g);
            planner.Reset();
            return 0;
        }
    }
    // 3.
    if (!planner.Step(g.search.get())) return 0;
    // 4.
    DropSearch(g);
    if (planner.HasResult()) {
        // Node 0 is skipped: the route begins with the first step after the path's start.
        for (int i = 1; i < planner.PathLength(); ++i) {
            MapPosition p;
            planner.GetStep(i, &p, nullptr);
            g.route.push_back(p);
        }
        g.routeCursor = g.route.empty() ? -1 : 0;
        planner.Reset();
        return 1;
    }
    planner.Reset();
    if (g.centre.CellDistance(target) < 2) {
        g.ClearRoute();
        g.ClearStep();
        g.phase = 0;
        g.waitPeriods = 1;
        return 2;
    }
    // The old centre is copied first, because the target has to step toward where the centre was,
    // not where it has just moved. The result 1 with an empty route makes AdvanceWaypoint head
    // straight for the shifted target.
    const MapPosition centre = g.centre;
    g.centre.StepTowardTile(target);
    g.target->StepTowardTile(centre);
    return 1;
}

bool AIGroup::PlanRoute() { return AIGroupRouteStep(*this) != 0; }

bool AIGroup::AdvanceWaypoint() {
    // False means the mission has no route or no usable target; true covers a new waypoint as well
    // as a search still running or an arrival.
    if (mission == 3 || mission == 7 || Above8(mission)) return false;
    if (!target || !IsCellOnGrid(*target)) return false;
    // The waypoint already was the target, so the group has nowhere further to go: a true result
    // with no waypoint tells of the arrival.
    if (waypoint && SameCell(*waypoint, *target)) {
        waypoint.reset();
        return true;
    }
    if (route.empty()) {
        const int outcome = AIGroupRouteStep(*this);
        // The search needs more calls; the waypoint and the wait stay as they were.
        if (outcome == 0) return true;
        // A route that cannot be found next to the target ended the step (a
        // one-period wait): nothing more to send the members to.
        if (outcome == 2) return true;
        if (!target) return true;
    }
    // No usable node, as when planning ended without a path: the target itself becomes the
    // waypoint.
    if (routeCursor < 0 || routeCursor >= static_cast<int>(route.size())) {
        routeCursor = -1;
        waypoint.emplace(*target);
    } else {
        const int last = static_cast<int>(route.size()) - 1;
        int i = routeCursor;
        // With the centre at x 10 and nodes at x 12, 14 and 15 in the same row, the distances 2
        // and 4 pass and 5 stops the loop, so the node at 15 is taken. The cursor stays on it, and
        // the next call looks from there on.
        for (; i < last; ++i) {
            const MapPosition& p = route[static_cast<size_t>(i)];
            if (SameCellAndSub(p, *target) && p.element == target->element) break;
            if (std::max(std::abs(p.tileX - centre.tileX), std::abs(p.tileY - centre.tileY)) > 4) break;
        }
        routeCursor = i;
        waypoint.emplace(route[static_cast<size_t>(i)]);
    }
    waitPeriods = 6;
    return true;
}

// --- member queries --------------------------------------------------------------------

void AIGroup::ClearDoneFlags() { std::fill(std::begin(memberDone), std::end(memberDone), uint8_t{0}); }

bool AIGroup::HasSteadyMember() const {
    for (int i = 0; i < memberCount && i < kAIGroupMembers; ++i)
        if (members[i] != nullptr && members[i]->steady != 0) return true;
    return false;
}

bool AIGroup::AllSteadyMembersDone() const {
    // Unsteady members are passed over, so they cannot hold up a step; with no steady member the
    // answer is true.
    for (int i = 0; i < memberCount && i < kAIGroupMembers; ++i)
        if (members[i] != nullptr && members[i]->steady != 0 && memberDone[i] == 0) return false;
    return true;
}

int AIGroup::RepresentativeClass() const {
    bool wheels = false, tracks = false;
    for (int i = 0; i < memberCount && i < kAIGroupMembers; ++i) {
        const CommandTeam* m = members[i];
        if (m == nullptr || m->steady == 0) continue;
        if (m->mobilityClass >= 2 && m->mobilityClass <= 5) tracks = true;
        if (m->mobilityClass == 1) wheels = true;
    }
    // One steady tracked member outweighs all others, then one wheeled: a group of foot teams with
    // a single team of mobility class 1 is routed as class 12.
    return tracks ? 8 : wheels ? 12 : 1;
}

// --- side-level queries ----------------------------------------------------------------

int BattleAI::FindFirstGroupWithMission(int side, int m) const {
    // 255 is the answer for a bad side as well as for no match, so test it before using it as an
    // index.
    if (side != 0 && side != 1) return 255;
    for (int i = 0; i < kAIGroupsPerSide; ++i)
        if (sides[side].groups[i].mission == m) return i;
    return 255;
}

int BattleAI::FindLastGroupWithMission(int side, int m) const {
    if (side != 0 && side != 1) return 255;
    for (int i = kAIGroupsPerSide - 1; i >= 0; --i)
        if (sides[side].groups[i].mission == m) return i;
    return 255;
}

int BattleAI::GetTeamRole(const CommandTeam* team) const {
    // The bound on aiGroup also catches 255, the value of a team without a group. A result of -1
    // differs from 255: the team was found but has no role.
    if (team == nullptr || team->aiGroup > 4 || (team->side != 0 && team->side != 1)) return 255;
    const AIGroup& g = sides[team->side].groups[team->aiGroup];
    const int i = g.FindMember(team);
    if (i > 9) return 255;
    const int role = g.roles[i];
    return role >= -1 && role <= 4 ? role : 255;
}

void BattleAI::UpdateGroupStepsDone() {
    if (aiSide != 0 && aiSide != 1) return;
    const int period = CurrentPeriod();
    for (AIGroup& g : sides[aiSide].groups) {
        if (!g.HasSteadyMember()) continue;
        // The centre is refreshed even when no step is running or the step is already done, since
        // route planning starts from it.
        g.ComputeCentre();
        if (Above8(g.phase) || g.stepDone != 0) continue;
        // With stamp 14 and a wait of 6, the step ends at period 20, whether or not the members
        // are done.
        if (g.waitPeriods >= 0 && period - g.stepStamp >= g.waitPeriods) {
            g.stepDone = 1;
            continue;
        }
        // In these mission phases a recent engagement of any member ends the step early.
        const bool watchContact = (g.mission == 2 && g.phase == 2) || (g.mission == 8 && (g.phase == 8 || g.phase == 4)) ||
                                  (g.mission == 6 && g.phase == 4);
        if (watchContact && g.AnyMemberRecentlyEngaged()) g.stepDone = 1;
        if (g.AllSteadyMembersDone()) g.stepDone = 1;
    }
}

// --- state hash ------------------------------------------------------------------------

namespace {
void HashPosition(StateHasher& h, const MapPosition& p) {
    h.I8(p.cellColumn);
    h.I8(p.cellRow);
    h.I8(p.subPosition);
    h.I8(p.element);
    h.I16(p.tileIndex);
}
void HashOptional(StateHasher& h, const std::optional<MapPosition>& p) {
    h.Bool(p.has_value());
    if (p) HashPosition(h, *p);
}
}  // namespace

void HashAIGroups(StateHasher& h) {
    const BattleAI& ai = CurrentBattleAI();
    // Groups move only under a computer side; without one they are not walked
    // (as the commander's own fields).
    if (ai.aiSide != 0 && ai.aiSide != 1) return;
    // The order and width of the fields are part of the hash, so a change here gives other values
    // for the same battle. Members go in by serial, as pointers differ between runs; the route
    // counts only by length and cursor.
    for (const BattleAISide& side : ai.sides) {
        for (const AIGroup& g : side.groups) {
            h.I8(g.index);
            h.I8(g.memberCount);
            for (int i = 0; i < kAIGroupMembers; ++i) {
                h.I16(g.members[i] != nullptr ? g.members[i]->serial : -1);
                h.I8(g.roles[i]);
                h.U8(g.memberDone[i]);
            }
            h.U8(g.mission);
            h.U8(g.replanRequest);
            h.U8(g.reserve);
            h.I8(g.phase);
            h.U8(g.stepDone);
            h.I16(g.stepStamp);
            h.I16(g.waitPeriods);
            HashPosition(h, g.anchor);
            HashPosition(h, g.centre);
            HashOptional(h, g.target);
            HashOptional(h, g.waypoint);
            h.I32(static_cast<int32_t>(g.route.size()));
            h.I32(g.routeCursor);
            h.Bool(g.search != nullptr);
        }
    }
}
