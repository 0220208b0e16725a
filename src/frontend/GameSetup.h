#pragma once
// The game set-up record: how the current game is set up. Made once at
// start-up by the settings start-up and freed at shutdown; the game setup
// screen, the boot-camp lessons and the network layer change it.
#include <cstdint>
#include <string>

#include "state/GameState.h"

// The option block as the record starts: every value 0.
inline GameOptionBlock ZeroGameOptionBlock() {
    GameOptionBlock b;
    b.strength[0] = b.strength[1] = 0;
    b.endDeath = 0;
    return b;
}

struct GameSetup {
    uint8_t side = 0;
    int32_t networkGame = 0;
    int32_t gameKind = 0;  // 1 single battle, 2 operation, 3 campaign, 4 boot-camp lesson
    int32_t difficulty = 0;
    // Strengths, the five option pairs (entry 0 from the ...O settings, 1
    // from ...P), the end conditions and the time limit: the block a saved
    // game's parameter block carries.
    GameOptionBlock options = ZeroGameOptionBlock();
    uint8_t viewFlags[9] = {};
    uint8_t loadSaved = 0;
    uint8_t sideOptionsB[2] = {};
    uint8_t userScenario = 0;
    char fileName[260] = {};
    char fullPath[260] = {};
    char listPath[260] = {};
    char playerName[32] = {};
    char opponentName[32] = {};
    uint8_t zoomFlag = 0;
    uint8_t phaseFlag = 0;  // the battle-phase flag: set once deployment is over
    int16_t viewValue = 0;
    // The battle's own values (set by the battle session, not by the settings):
    uint8_t computerSide[2] = {};     // per side: commanded by the computer
    uint8_t opponentAcceptsEnd = 0;   // the opponent agrees to end when asked
    int16_t localMoraleAtLoad = 0;    // the local side's morale baseline when the battle was loaded
    uint8_t battleOptions[2] = {};    // the two per-battle option bytes

    // Fills the record from the settings table (start-up).
    void InitFromSettings();
    // As InitFromSettings, keeping networkGame, opponentName, zoomFlag,
    // phaseFlag, viewFlags and fileName.
    void ReloadOptions();
    // At most 31 characters; null empties the name.
    void SetPlayerName(const char* name);
    // Level 0 gives the strengths (4, 0), 1 (2, 2), 2 (0, 4), the first to the
    // local side; level 3 changes only the difficulty; another level gives
    // (level, level).
    void SetDifficulty(int32_t level);
    // Sets the side unless it is -1 (else its absolute value); with `write`,
    // writes the options to the settings (not the fear options, EndDeath or
    // DiffLevel).
    void StoreOptions(int8_t side, uint8_t write);
    // 100 - 40 seeEnemy - 10 fullInfo - 25 obey - 5 initiative of the side.
    int HandicapScore(int8_t side) const;
    // The record as a parameter block: the calendar counters become 0.
    GameParams* ExportParams(GameParams* out) const;
    // Back from a parameter block (the network flag is not taken).
    void ImportParams(const GameParams* in);
    // Builds fullPath and listPath from the shown list of the game setup
    // screen (or the saved-games folder); 0 when a network joiner stops early.
    int ResolveGameFilePath();
    // The file a game of this set-up starts from: the chosen single battle or
    // saved game (fullPath), or for a new operation or campaign the scenario
    // of the list (listPath; fullPath then names the game's own save).
    const char* StartFilePath() const { return gameKind == 1 || loadSaved != 0 ? fullPath : listPath; }
    // The scenario file a new game of this set-up starts from, found as
    // ResolveGameFilePath finds it (in a folder's override when the game
    // runs with one): a single battle's in the battles folder (the user
    // scenarios folder when marked so), a new operation's or campaign's the
    // list's; empty for a game loaded from a saved game. Unlike
    // StartFilePath it still names the scenario once a network game keeps
    // its own save in fullPath.
    std::string ScenarioFilePath() const;

private:
    // The single battle the file name names, in its folder, into out (260
    // bytes); false when the name or the path does not fit.
    bool SingleBattlePath(char* out) const;
};

// The option block (strengths, the sides' options, the end options and the
// time limit) a new game of the kind starts with when the player leaves the
// set-up screen as a first start fills it: the record filled from the
// settings' defaults. The headless runner starts scenarios with it.
GameOptionBlock DefaultSetupOptions(int32_t gameKind);
// The whole parameter block of that start (ExportParams of the record so
// filled): the local side and the difficulty level too (0 and 1 by default).
GameParams DefaultSetupParams(int32_t gameKind);

// Makes the zero-filled record (a second call keeps the first); null before.
GameSetup* CreateGameSetup();
GameSetup* GetGameSetup();
void FreeGameSetup();

// The record's network flag (false without a record).
bool IsNetworkGameSetup();
// The game kind code other players see (the lobby's user info, the game
// room): 0 single battle, 1 operation, 2 campaign, -1 anything else.
int SetupGameKindCode();
