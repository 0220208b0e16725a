#pragma once
// The front end with the game's layer hooks, for tests that put this machine
// in a network game: no peer-ended battle at the start, and the network game,
// the lobby client and the battle state gone at the end as at the game's
// shutdown.
#include "../frontend/FrontEndFixture.h"
#include "app/LayerHooks.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"

class NetworkFrontEndTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        InstallLayerHooks();  // as the game's initialisation does
        SetPeerEndedBattle(false);
    }
    void TearDown() override {
        EndNetworkGame();
        FreeLobbyClient();  // as the game's shutdown does
        SetPeerEndedBattle(false);
        ResetBattleStateForTests();
        FrontEndTest::TearDown();
    }
};
