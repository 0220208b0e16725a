#pragma once
// Team line of sight: one sight trace per active member of a team toward a
// target team, the best result kept. Until the battle units' records exist,
// a team is represented by a single probe soldier (or vehicle) standing at the
// centre tile of the macro cell it is placed in.
#include <cstdint>

class MapPosition;

// A team as the line-of-sight cache build places it.
struct SightTeam {
    int teamClass = 1;     // classes 33, 34 and 35 are unit kind 1
    int stance = 2;        // posture 0..2 of its members
    bool isVehicle = false;
};

// Unit kind of a team class: 1 for classes 33..35, else 0.
int SightTeamKind(int teamClass);

// For each side the first team of kind 0 and the first of kind 1 that the
// line-of-sight cache build places; true only when all four exist.
bool PickRepresentativeTeams(SightTeam* side0Kind0, SightTeam* side0Kind1, SightTeam* side1Kind0,
                             SightTeam* side1Kind1);

// Whether the viewer team placed in the viewer's macro cell (facing the
// target) sees the target team placed in the target's cell: the kept
// obstruction is 300 or less and the trace got through.
bool TeamLineOfSight(const SightTeam& viewer, const MapPosition& viewerCell, const SightTeam& target,
                     const MapPosition& targetCell);
