#pragma once
// The network game's calls into the game set-up record: the host's set-up as
// HM_GAME_SETUP carries it, the joiner's store of it, the network flag, the
// paths and the parameters. The window's calls keep the least form here; the
// application derives its own hooks from these.
#include <string>

#include "net/NetworkGame.h"

class GameSetupNetHooks : public NetworkGameHooks {
public:
    bool ReadGameSetup(NetGameSetupValues* values) override;
    void StoreGameSetup(const NetGameSetupValues& values) override;
    bool IsNetworkGame() override;
    void SetNetworkGame(bool on) override;
    bool LoadsSavedGame() override;
    std::string SetupFilePath() override;
    std::string SavedGamePath() override { return savedPath_; }
    // The network game's file is the set-up's game file as well: the battle's
    // conclusion saves into it and the turn reloads from it (never the
    // scenario it started from, nor a saved game of the player's).
    void SetSavedGamePath(const std::string& path) override;
    bool SetupIsUserScenario() override;
    std::string ScenarioFilePath() override;
    void ExportParams(GameParams* params) override;
    void ImportParams(const GameParams& params) override;
    void ResetBeginFlags() override;
    int LocalSide() override;
    // The set-up's player name (the sender of this machine's chat lines)
    // and opponent name (the sender of the peer's).
    std::string PlayerName() override;
    std::string OpponentName() override;
    void SetOpponentName(const std::string& name) override;
    // The PlayerSide setting takes the joiner's side (the tools keep no settings).
    virtual void StorePlayerSide(int side);
    // The GameSpeed setting the host announces, and the override folder the
    // version text carries (the command line's).
    int GameSpeedSetting() override;
    std::string OverrideFolder() override;

private:
    std::string savedPath_;
};
