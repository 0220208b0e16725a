/*
 * Tests whether one team sees a target by running sight traces between chosen points and keeping
 * the most useful result. TeamLineOfSight picks the viewing and target points from the kinds of
 * team and the flags, then feeds each pair to a Search, which traces it, compares it with the best
 * so far and stops the loops at the first clear trace. Finish then copies the kept trace into the
 * result, so it must run last. The trace function sits behind a shared atomic pointer, which
 * SetSightTrace can swap.
 */
#include "battle/units/TeamSight.h"

#include <algorithm>
#include <atomic>

#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"

namespace {
void MapTrace(const SightTraceRequest& q, SightTraceResult* r) {
    TraceLineOfSight(q.viewerTile, q.viewerElement, q.viewerStance, q.viewerSize, q.viewerIsVehicle, q.targetTile,
                     q.targetElement, q.targetStance, q.targetSize, q.targetIsVehicle, &r->blocking, &r->blockTile,
                     &r->blockElement, &r->endTile, &r->endElement, nullptr);
}

std::atomic<SightTraceFn> gTrace{&MapTrace};

// The stance a tile target shows: its element's height class (or the tile's
// highest floor without an element) as a height class, at most 2; a
// building element counts 2.
int TileTargetStance(int tile, int element) {
    if (!IsTileOnMap(tile)) return 0;
    if (element < 0 || element > 15) {
        const int floor = MapTileAt(tile).highestFloor;
        return std::min(2, GetHeightClass(std::max(0, floor), 0));
    }
    const MapElementType& type = TileElementType(tile, element);
    if (HasFlag(type, kElemFlagBuilding)) return 2;
    return std::min(2, GetHeightClass(type.heightClass, 0));
}

struct Point {
    int tile, element, stance;
};

class Search {
public:
    Search(const BattleTeam& viewer, int targetTile, int targetElement, TeamSightResult* out)
        : viewer_(viewer), out_(out) {
        out->sightTile = out->endTile = targetTile;
        out->sightElement = out->endElement = targetElement;
    }

    // One trace; true when the search is over (a clear trace reached the target).
    bool Trace(const Point& from, bool fromVehicle, const Point& to, int toSize, bool toVehicle) {
        // An end off the map leaves nothing kept and lets the search go on to the next pair.
        if (!IsTileOnMap(from.tile) || !IsTileOnMap(to.tile)) return false;
        SightTraceRequest q{from.tile, ElementOrCentre(from.element), from.stance, TeamSightSize(viewer_),
                            fromVehicle ? 1 : 0, to.tile, ElementOrCentre(to.element), to.stance, toSize,
                            toVehicle ? 1 : 0};
        // The trace is a function of its request, so a request the search
        // traced already (the probes of the line-of-sight build share one
        // element) takes its remembered result instead of tracing again; the
        // bookkeeping below still runs, exactly as after a second trace.
        SightTraceResult r;
        bool remembered = false;
        for (int i = 0; i < doneCount_ && !remembered; ++i)
            if (SameRequest(done_[i], q)) {
                r = doneResult_[i];
                remembered = true;
            }
        if (!remembered) {
            gTrace.load()(q, &r);
            // Once 16 different requests are stored, further ones are still traced but not
            // remembered, so the limit costs time and not accuracy.
            if (doneCount_ < kRemembered) {
                done_[doneCount_] = q;
                doneResult_[doneCount_++] = r;
            }
        }
        // Compared with the request and not with the caller's point, because ElementOrCentre may
        // have replaced a missing element.
        const bool reached = r.endTile == q.targetTile && r.endElement == q.targetElement;
        int distance = 0;
        if (IsTileOnMap(viewer_.tile) && IsTileOnMap(r.endTile))
            distance = GetElementDistance(viewer_.tile, ElementOrCentre(viewer_.element), r.endTile,
                                          ElementOrCentre(r.endElement), false);
        // Keeps the trace that got farthest from the viewing team's position, but one that reached
        // the target is kept at whatever distance. best_ starts at -1, so even a distance of 0
        // makes the first trace count.
        if (distance > best_ || reached) {
            // A nearer trace that reaches the target does not lower the mark: after 20, one
            // reaching it at 15 is kept while best_ stays 20.
            best_ = std::max(best_, distance);
            kept_ = r;
            haveKept_ = true;
            if (reached) {
                seen_ = true;
                // Reaching the target at a blocking of 300 or less ends the search. At 350 the
                // target counts as seen, but later pairs are still tried for a clear line.
                if (r.blocking <= 300) {
                    clear_ = true;
                    return true;
                }
            }
        }
        return false;
    }

    bool Finish() {
        if (haveKept_) {
            out_->endTile = kept_.endTile;
            out_->endElement = kept_.endElement;
            // clear_ is set only by the trace that ends the search, so kept_ is that trace and the
            // sight point is its end. Otherwise the sight point is where the view was first
            // blocked.
            if (clear_) {
                out_->sightTile = kept_.endTile;
                out_->sightElement = kept_.endElement;
            } else {
                out_->sightTile = kept_.blockTile;
                out_->sightElement = kept_.blockElement;
            }
            out_->blocking = kept_.blocking;
        }
        return seen_;
    }

private:
    // Covers all ten request fields; a field added to SightTraceRequest must be compared here too,
    // or a wrong remembered result would be reused.
    static bool SameRequest(const SightTraceRequest& a, const SightTraceRequest& b) {
        return a.viewerTile == b.viewerTile && a.viewerElement == b.viewerElement && a.viewerStance == b.viewerStance &&
               a.viewerSize == b.viewerSize && a.viewerIsVehicle == b.viewerIsVehicle && a.targetTile == b.targetTile &&
               a.targetElement == b.targetElement && a.targetStance == b.targetStance && a.targetSize == b.targetSize &&
               a.targetIsVehicle == b.targetIsVehicle;
    }
    static constexpr int kRemembered = 16;
    SightTraceRequest done_[kRemembered];
    SightTraceResult doneResult_[kRemembered];
    int doneCount_ = 0;
    const BattleTeam& viewer_;
    TeamSightResult* out_;
    SightTraceResult kept_;
    int best_ = -1;
    bool haveKept_ = false, seen_ = false, clear_ = false;
};
}  // namespace

void SetSightTrace(SightTraceFn trace) { gTrace.store(trace != nullptr ? trace : &MapTrace); }

int TeamSightSize(const BattleTeam& team) {
    const BattleVehicle* v = TeamVehicle(team);
    return v != nullptr && VehicleTypeOf(*v) != nullptr ? VehicleSize(*v) : 0;
}

bool TeamLineOfSight(const BattleTeam& viewer, const BattleTeam* targetTeam, const BattleSoldier* targetSoldier,
                     bool perMember, bool gunnerOnly, int targetTile, int targetElement, TeamSightResult* out) {
    TeamSightResult local;
    if (out == nullptr) out = &local;
    *out = TeamSightResult{};
    if (targetTeam == nullptr && targetTile == -1) return false;
    // The outputs start as the tile and element asked (-1 when only a team
    // is asked): a search that traced nothing reports no place.
    Search search(viewer, targetTile, targetElement, out);

    const bool targetIsVehicle = targetTeam != nullptr && IsVehicleTeam(*targetTeam);
    const int targetSize = targetTeam != nullptr ? TeamSightSize(*targetTeam) : 0;
    // Visits the target points in order of precedence: the tile when no team is given, a vehicle
    // as one point even if a soldier is named, the named soldier, or else each able member.
    auto targetPoints = [&](auto&& visit) {
        // Returns true when the search ended.
        if (targetTeam == nullptr) return visit(Point{targetTile, targetElement, TileTargetStance(targetTile, targetElement)}, 0, false);
        if (targetIsVehicle)
            return visit(Point{targetTeam->tile, targetTeam->element, targetTeam->postureClass}, targetSize, true);
        if (targetSoldier != nullptr)
            return visit(Point{targetSoldier->tile, targetSoldier->element, targetSoldier->posture}, 0, false);
        uint8_t cursor = 0;
        while (const BattleSoldier* m = NextActiveTeamMember(*targetTeam, &cursor))
            if (IsSoldierAble(*m) && visit(Point{m->tile, m->element, m->posture}, 0, false)) return true;
        return false;
    };

    const bool viewerIsVehicle = IsVehicleTeam(viewer);
    // With several viewers the pairs multiply: 5 able viewers against 8 able targets can take up
    // to 40 traces when none is clear.
    if (!viewerIsVehicle && perMember) {
        // The gunner restriction holds for classes 11, 12 and 39 with a gunner set; other teams
        // look with all able members.
        const bool onlyGunner = gunnerOnly && (viewer.teamClass == 11 || viewer.teamClass == 12 || viewer.teamClass == 39) &&
                                viewer.gunner != -1;
        uint8_t cursor = 0;
        while (const BattleSoldier* m = NextActiveTeamMember(viewer, &cursor)) {
            if (!IsSoldierAble(*m) || (onlyGunner && m->id != viewer.gunner)) continue;
            const Point from{m->tile, m->element, m->posture};
            if (targetPoints([&](const Point& to, int size, bool vehicle) { return search.Trace(from, false, to, size, vehicle); }))
                break;
        }
    } else {
        // One viewpoint, the team's own position, for vehicles and for calls without perMember;
        // gunnerOnly has no effect here.
        const Point from{viewer.tile, viewer.element, viewer.postureClass};
        if (targetTeam != nullptr && !targetIsVehicle && perMember) {
            targetPoints([&](const Point& to, int size, bool vehicle) {
                return search.Trace(from, viewerIsVehicle, to, size, vehicle);
            });
        } else if (targetTeam != nullptr) {
            // Team position to team position; a named target soldier is ignored on this path.
            search.Trace(from, viewerIsVehicle, Point{targetTeam->tile, targetTeam->element, targetTeam->postureClass},
                         targetSize, targetIsVehicle);
        } else {
            search.Trace(from, viewerIsVehicle, Point{targetTile, targetElement, TileTargetStance(targetTile, targetElement)},
                         0, false);
        }
    }
    return search.Finish();
}
