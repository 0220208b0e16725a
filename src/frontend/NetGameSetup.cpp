/*
 * Connects the network game to the set-up record of this machine. The host's record is packed by
 * ReadGameSetup and unpacked on the joiner by StoreGameSetup, which gives the joiner the opposite
 * side and creates a record if there is none. The record is fetched anew on each use, and without
 * one the getters that read it return an empty string, false or 0. The player's side is also
 * written to the settings.
 */
#include "frontend/NetGameSetup.h"

#include <cstdio>

#include "core/AppServices.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "ui/ScreenManager.h"

// The four option flags of the set-up message: the load flag, the user
// scenario mark, and two kept at 0.
bool GameSetupNetHooks::ReadGameSetup(NetGameSetupValues* v) {
    const GameSetup* s = GetGameSetup();
    if (s == nullptr) return false;
    v->side = s->side == 1 ? 1 : 0;
    v->gameKind = s->gameKind;
    v->difficulty = s->difficulty;
    v->options = s->options;
    v->flags = {static_cast<uint8_t>(s->loadSaved != 0), static_cast<uint8_t>(s->userScenario != 0), 0, 0};
    v->fileName = s->fileName;
    return true;
}

void GameSetupNetHooks::StoreGameSetup(const NetGameSetupValues& v) {
    GameSetup* s = GetGameSetup();
    if (s == nullptr) s = CreateGameSetup();
    // The message carries the host's side and the joiner plays the other one: host side 0 gives
    // joiner side 1, and a side of 1 gives 0.
    const int8_t joinerSide = v.side == 0 ? 1 : 0;
    s->StoreOptions(joinerSide, 0);
    StorePlayerSide(joinerSide);
    s->gameKind = v.gameKind;
    s->SetDifficulty(v.difficulty);
    s->options = v.options;
    s->loadSaved = v.flags[0];
    s->userScenario = v.flags[1];
    std::snprintf(s->fileName, sizeof s->fileName, "%s", v.fileName.c_str());
    s->networkGame = 1;
    // Runs last, when name, kind, difficulty and flags of the new game are already in the record.
    s->ResolveGameFilePath();
}

void GameSetupNetHooks::SetSavedGamePath(const std::string& path) {
    savedPath_ = path;
    GameSetup* s = GetGameSetup();
    // savedPath_ is kept even without a record; an empty path clears only savedPath_ and leaves
    // the record's own path as it was.
    if (s == nullptr || path.empty()) return;
    // A path the record cannot hold names no file: the battle then saves nothing.
    if (path.size() >= sizeof s->fullPath) s->fullPath[0] = '\0';
    else std::snprintf(s->fullPath, sizeof s->fullPath, "%s", path.c_str());
}

bool GameSetupNetHooks::IsNetworkGame() { return IsNetworkGameSetup(); }

std::string GameSetupNetHooks::PlayerName() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr ? std::string(s->playerName) : std::string();
}

std::string GameSetupNetHooks::OpponentName() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr ? std::string(s->opponentName) : std::string();
}

void GameSetupNetHooks::SetOpponentName(const std::string& name) {
    if (GameSetup* s = GetGameSetup())
        std::snprintf(s->opponentName, sizeof s->opponentName, "%s", name.c_str());
}

void GameSetupNetHooks::SetNetworkGame(bool on) {
    if (GameSetup* s = GetGameSetup()) s->networkGame = on ? 1 : 0;
}

bool GameSetupNetHooks::LoadsSavedGame() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr && s->loadSaved != 0;
}

std::string GameSetupNetHooks::SetupFilePath() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr ? s->StartFilePath() : "";
}

bool GameSetupNetHooks::SetupIsUserScenario() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr && s->userScenario != 0;
}

std::string GameSetupNetHooks::ScenarioFilePath() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr ? s->ScenarioFilePath() : std::string();
}

void GameSetupNetHooks::ExportParams(GameParams* params) {
    // Without a record the caller's parameters stay untouched, so they need valid values
    // beforehand.
    if (const GameSetup* s = GetGameSetup()) s->ExportParams(params);
}

void GameSetupNetHooks::ImportParams(const GameParams& params) {
    if (GameSetup* s = GetGameSetup()) s->ImportParams(&params);
}

// The leading :: calls the global function; without it the method would call itself without end.
void GameSetupNetHooks::ResetBeginFlags() { ::ResetBeginFlags(); }

int GameSetupNetHooks::LocalSide() {
    const GameSetup* s = GetGameSetup();
    return s != nullptr && s->side == 1 ? 1 : 0;
}

void GameSetupNetHooks::StorePlayerSide(int side) { SetSetting(kSetPlayerSide, side); }

int GameSetupNetHooks::GameSpeedSetting() { return GetGameSpeedSetting(); }

std::string GameSetupNetHooks::OverrideFolder() { return GetOverrideFolderName(); }
