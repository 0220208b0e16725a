#pragma once
// Cell choice and the start deployment. At battle start the command layer
// decides where the teams of both sides stand: it sets each side's main and
// enemy directions (part of the sector cell grid's build), places the static
// teams (guns and emplacements, classes 14..16) where they see forward,
// places every other team without a position in the best-scoring macro cell
// of its side and the best sub-position of that cell, and puts 15
// start-deployed marker teams per side into the best infantry cells. The
// cell choice (FindBestCellForTeam) also serves the AI groups later, with a
// bonus for cells that fit the group's mission and the team's role.
//
// Random draws, in this order: DrawSectorScores (SectorGrid.h); one
// building-allowance roll per side (0, then 1); the static, main and support
// passes of side 0, then side 1 draw nothing of their own; DrawSectorScores
// again and the two allowance rolls again; each marker's cell choice draws
// nothing, its creation (CreateCommandTeam) once.
#include <functional>
#include <string>

#include "battle/map/MapPosition.h"

class CommandTeam;
struct SectorCell;

// Marker names: the text of string 32303 (side 0) or 32305 (side 1).
inline constexpr int kStartMarkerNameString[2] = {32303, 32305};
inline constexpr int kStartMarkersPerSide = 15;

// The text with its fourth character replaced by the letter; a text shorter
// than four characters is padded with spaces first.
std::string StartMarkerName(const std::string& text, char letter);
// The name of a side's marker from the resource file (an empty text when the
// file is not loaded or lacks the string, padded as above).
std::string StartMarkerNameOfSide(int side, char letter);

void SetSideDirections();
// The chosen cell and sub-position into out; tile 0, element 5 when the side
// holds no qualifying cell. True when a cell of the side was chosen.
bool FindBestCellForTeam(CommandTeam* team, int commandClass, int side, MapPosition* out, bool groupPlan,
                         int spread);
int RelativePositionBonus(int direction, int mission, int role, const MapPosition& reference,
                          const MapPosition& cell, bool crowded);
// -1 (centre) .. 7.
int ChooseSubCell(const MapPosition& cell, int side, int commandClass, int mobilityClass, int direction, int mission,
                  int role, const MapPosition& reference, bool crowded);
// -1 (centre) .. 7.
int ChooseStaticSubCell(const MapPosition& cell, int commandClass);
bool TryPlaceStaticTeam(CommandTeam* team, int side, const MapPosition& cell);
void ReleaseStaticSupportBonus(CommandTeam* team);
// The static pass for one team (class 14..16) without a position: up to 10
// cells, each failed one but the tenth given back all of its penalty but 50
// on the gun score; then, outside a group's plan, the support scores around
// the team's cell.
void DeployStaticTeam(CommandTeam* team, int side);
void StartDeployment();

// The command layer's start at battle begin: the commander's start, then
// `startDeployment` (the placement of the static teams; may be empty), then
// the side present in every team's macro cell, the team marks cleared, the
// cell fire marks rebuilt and the visible markers dropped.
void StartCommandLayer(const std::function<void()>& startDeployment);
