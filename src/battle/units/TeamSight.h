#pragma once
// Team line of sight: whether a team sees a target team, one soldier of it,
// or a tile element, by sight traces from its members; the best trace is kept.
// A target reached with a blocking value above 300 (up to the trace's stop at
// 450) still answers true: callers that need clear sight compare the blocking
// value themselves.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// One sight trace, as the map's TraceLineOfSight takes it.
struct SightTraceRequest {
    int viewerTile, viewerElement, viewerStance, viewerSize, viewerIsVehicle;
    int targetTile, targetElement, targetStance, targetSize, targetIsVehicle;
};
struct SightTraceResult {
    int blocking = 511;
    int blockTile = -1, blockElement = -1;  // first point where sight was blocked
    int endTile = -1, endElement = -1;      // last point reached
};
using SightTraceFn = void (*)(const SightTraceRequest&, SightTraceResult*);

// The trace the team sight runs (default: the map's TraceLineOfSight). Tests
// install a fake; null restores the default. Not to be changed while a
// line-of-sight cache build runs.
void SetSightTrace(SightTraceFn trace);

// The outputs of one team sight test.
struct TeamSightResult {
    int sightTile = -1, sightElement = -1;
    int endTile = -1, endElement = -1;
    int tilesPassed = 0;
    int blocking = 511;
};

// Whether some trace from the viewer reached the target (a team, one of its
// soldiers, or without a team the tile element). The position outputs start
// as the target tile and element; with neither a target team nor a target
// tile the answer is false and they stay -1.
bool TeamLineOfSight(const BattleTeam& viewer, const BattleTeam* targetTeam, const BattleSoldier* targetSoldier,
                     bool perMember, bool gunnerOnly, int targetTile, int targetElement, TeamSightResult* out);

// The size value a team shows to sight: its vehicle type's size, 0 without a vehicle.
int TeamSightSize(const BattleTeam& team);
