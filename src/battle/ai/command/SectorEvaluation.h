#pragma once
// The sector evaluation: the battle map condensed into a few numbers for the
// commander's plan scoring. Every macro cell belongs to a zone (the side that
// holds it in the sector cell grid, or neutral). Seen from the evaluating
// side the map is cut into three lateral bands (the codes of
// MapPosition::SideOfAxis) and, for held cells, three depth bands
// (MapPosition::AheadOrBehind) around each zone's reference position. Per
// sector: the cells, the mean exposure and step cost per unit class, the mean
// building tiles, and the victory locations' count and value.
//
// Built once at battle start for the AI side (side 0 without one), after the
// sector cell grid; never rebuilt during the battle. It belongs to the
// battle (SectorEvaluationOf, in the battle's BattleAI records).
#include "battle/ai/orders/SectorRecords.h"
