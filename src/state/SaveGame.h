#pragma once
// Saved games and scenario files: binary, little-endian, field by field.
// Both carry the version stamp 20121104; scenario and save headers from
// 20120101 on are accepted. Saves and scenarios also arrive from the network
// peer, so every count, index and stamp is checked before it is used.
#include <cstdint>
#include <cstdio>
#include <string>

#include "state/GameState.h"

class StrategicLayer;

// Writes a saved game: the bytes go to a temporary file beside fileName,
// are synced and renamed over it, so a failed save leaves the previous file
// whole and concurrent saves to different files share nothing. 1, or -1.
int SaveGame(GameState* gs, const char* fileName);

// Reads a saved game into gs: 1, or -1 when the file cannot be opened or its
// game-state part is refused (gs is then in an unspecified but valid state:
// callers read into a fresh state, see LoadGameIntoHolder).
int LoadGame(GameState* gs, const char* fileName, bool full);
// The same over an open stream (fuzzing, tests).
int LoadGameFrom(GameState* gs, FILE* file, bool full);
// The same with `layer` in place of the installed strategic layer (a check
// that reads a save into a state and a map of its own; the part is staged
// in `layer` for gs).
int LoadGameFromWithLayer(GameState* gs, FILE* file, bool full, StrategicLayer* layer);

// Reads the save into a fresh game state and makes it current only when the
// whole file was read and checked; otherwise the player is told (string
// 31481 with the file name) and the current game and the per-game values
// stay as they were. 1 or -1.
int LoadGameIntoHolder(const char* fileName, bool full);

// Starts a new game from a scenario into a fresh state that becomes current
// only on success; otherwise the player is told (string 31482) and the current
// game stays. 1 or 0.
int StartNewGameIntoHolder(const char* fileName, int32_t gameKind, const GameParams* params);

// Replaces the local side at the head of a saved game: 1 when written, 0 when
// the file is too short or is not a saved game of this version (its header
// stamp is checked first).
int RewriteSaveGameSide(const char* fileName, int8_t side);

// The head of a saved game for the saved-game list: 1 read, 0 refused. A save
// of a single battle whose header stamp is current is deleted (such saves are
// not listed); nothing is deleted before the stamp is checked.
int ReadSaveGameHeader(const char* fileName, GameParams* params, ScenarioData* sd);
int ReadSaveGameHeaderFrom(FILE* file, GameParams* params, ScenarioData* sd, bool* isBattleSave);

// Scenario files: 1 read, 0 refused (sd is then left at its defaults).
int ReadScenarioFile(const char* fileName, ScenarioData* sd);
int ReadScenarioFrom(FILE* file, ScenarioData* sd);
// 1 written, 0 on failure (the old file stays whole).
int WriteScenarioFile(const char* fileName, ScenarioData* sd);
bool WriteScenarioTo(FILE* file, ScenarioData* sd);
// 1 when the header's stamp is accepted, else -1.
int ReadScenarioHeader(const char* fileName, ScenarioHeader* h);

// The bytes of a saved game of gs (items 1 to 24 and the strategic part), as
// SaveGame writes them; false on a failed write.
bool SerializeSaveGame(GameState* gs, std::string* out);
// The same bytes without the advance of a finished turn, with `layer`'s
// strategic part (none when null or for a single battle): the writer alone,
// for the checks that read a save back and write it again.
bool SerializeSaveGameAsIs(GameState* gs, StrategicLayer* layer, std::string* out);
// The game-state part alone (items 1 to 24), with no advance of the turn.
bool SerializeGameStatePart(const GameState& gs, std::string* out);
