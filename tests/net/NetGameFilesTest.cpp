// The files of a network game in the game as it starts (the front end on its
// own game folder, the layers' hooks installed as at initialisation, the
// game's own network session): the host starts an operation and the test is
// the joiner over the in-memory transport.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../frontend/FrontEndFixture.h"
#include "../support/NetworkFrontEndTest.h"
#include "../support/TestNetworkGame.h"
#include "app/LayerHooks.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "core/FileLayer.h"
#include "frontend/GameSetup.h"
#include "net/NetTransfer.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "state/CampaignHooks.h"
#include "state/SaveGame.h"

namespace {
class NetGameFiles : public NetworkFrontEndTest {
protected:
    InMemoryTransport* joiner_ = nullptr;
};
}  // namespace

// The host's set-up names the operation's scenario in the data folder (as
// the test link's host and the set-up's lists leave it). Once the network
// game has started, the game file the battle's conclusion saves into and
// the turn reloads from is the network game's own private file: never the
// scenario (the host's first battle wrote its saved game over the
// operation's scenario, which then no longer started).
TEST_F(NetGameFiles, TheHostsBattleSavesIntoTheNetworkGamesFileNotTheScenario) {
    std::string ops;
    ASSERT_TRUE(GetDirectoryRefPath(&ops, GetGameFolderRef(kGameFolderOps)));
    if (!ops.empty() && ops.back() != '/') ops += '/';
    const std::string scenario = ops + "River Crossing";
    ScenarioHeader header;
    ASSERT_EQ(ReadScenarioHeader(scenario.c_str(), &header), 1);
    const auto scenarioSize = std::filesystem::file_size(scenario);

    NetworkGame* game = testnet::StartLinkedNetworkGame(true, &joiner_);
    GameSetup* setup = GetGameSetup();
    setup->side = 0;
    setup->gameKind = 2;
    setup->loadSaved = 0;
    setup->options = DefaultSetupOptions(2);
    std::snprintf(setup->fileName, sizeof setup->fileName, "%s", "River Crossing");
    std::snprintf(setup->fullPath, sizeof setup->fullPath, "%s", scenario.c_str());
    ASSERT_TRUE(game->NetStartGame());

    const std::string own = game->Transfer().HostGamePath();
    EXPECT_EQ(game->Hooks().SavedGamePath(), own);
    GameSetupValues values;
    ASSERT_TRUE(CampaignStateHooks().readGameSetup(&values));
    EXPECT_EQ(std::string(values.saveFileName), own);
    EXPECT_EQ(std::string(setup->fullPath), own);
    EXPECT_EQ(std::filesystem::file_size(scenario), scenarioSize);
    EXPECT_EQ(ReadScenarioHeader(scenario.c_str(), &header), 1);
}
