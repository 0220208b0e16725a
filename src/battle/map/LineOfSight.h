#pragma once
// The line-of-sight trace: a sight line sampled every half element from the
// viewer's eye to the target's, accumulating an obstruction on the 512 scale
// from terrain objects, fire, weather and darkness. Above 300 the target is
// hidden; above 450 the trace stops.
#include <cstdint>

inline constexpr int kSightBlocked = 300;
inline constexpr int kSightStop = 450;
inline constexpr int kSightPathLength = 127;

// Elements may be -1 (the whole tile). Stances 0..2; clearance widens the zone
// next to each end in which only solid objects count. The target is seen when
// the end point is the target and the obstruction is 300 or less.
// Both end tiles must lie on the map (otherwise the trace reports obstruction
// 511 and end and block points -1). pathBuffer (kSightPathLength entries) may be null.
void TraceLineOfSight(int viewerTile, int viewerElement, int viewerStance, int viewerClearance, int viewerIsVehicle,
                      int targetTile, int targetElement, int targetStance, int targetClearance, int targetIsVehicle,
                      int* outObstruction, int* outBlockTile, int* outBlockElement, int* outEndTile,
                      int* outEndElement, int16_t* pathBuffer);
// The sight traces made by the calling thread so far (a plain counter for
// the headless runner's figures; no rule reads it).
uint64_t SightTraceCount();

// One sampled point; false when it blocks. Updates the obstruction.
bool SightStep(int tile, int element, int sightHeight, int previousTile, int previousElement, int targetEyeHeight,
               int* obstruction, bool coarse, int darkness);
int InterpolateSightHeight(int viewerTile, int viewerElement, int viewerHeight, int targetTile, int targetElement,
                           int targetHeight, int tile, int element);
int GetTileSightObstruction(int tile, int darkness);
int ElementTopHeight(int tile, int element);
int SightAcrossBridge(int tile, int element, int sightHeight, int targetTile, int targetElement, int targetEyeHeight,
                      int maxDistance, bool allowElement7);
// The darkness factor of a trace toward the target tile from the viewer tile.
int SightDarkness(int viewerTile, int targetTile);
