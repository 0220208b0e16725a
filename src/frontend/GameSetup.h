#pragma once
// The game set-up record: how the current game is set up. Made once at
// start-up by the settings start-up and freed at shutdown.
#include <cstdint>

struct GameSetup {
    uint8_t side = 0;
    int32_t networkGame = 0;
    int32_t gameKind = 0;  // 1 single battle, 2 operation, 3 campaign, 4 boot-camp lesson
    int32_t difficulty = 0;
    int32_t strength[2] = {};
    uint8_t seeEnemy[2] = {};
    uint8_t fullInfo[2] = {};
    uint8_t obey[2] = {};
    uint8_t fear[2] = {};
    uint8_t initiative[2] = {};
    uint8_t endDeath = 0;
    uint8_t endTimer = 0;
    uint8_t endSuddenDeath = 0;
    uint8_t endSuddenDeathWarn = 0;
    uint8_t endMorale = 0;
    uint8_t spare = 0;
    int32_t timerValue = 0;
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

    // Fills the record from the settings table (start-up).
    void InitFromSettings();
};

// Makes the zero-filled record (a second call keeps the first); null before.
GameSetup* CreateGameSetup();
GameSetup* GetGameSetup();
void FreeGameSetup();

// The record's network flag (false without a record).
bool IsNetworkGameSetup();
// The battle-phase flag: deployment is over (false without a record).
bool IsBattlePhaseAfterDeployment();
