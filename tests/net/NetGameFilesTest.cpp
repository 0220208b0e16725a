// The files of a network game in the game as it starts (the front end on its
// own game folder, the layers' hooks installed as at initialisation, the
// game's own network session): the host starts an operation and the test is
// the joiner over the in-memory transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../frontend/FrontEndFixture.h"
#include "../support/NetworkFrontEndTest.h"
#include "../support/TestNetworkGame.h"
#include "frontend/CommandScreen.h"
#include "platform/msgbox.h"
#include "app/LayerHooks.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "core/FileLayer.h"
#include "frontend/GameSetup.h"
#include "net/NetTransfer.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/GameMessages.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "battle/map/MapControl.h"
#include "battle/sim/BattleViewHooks.h"
#include "net/lobby/LobbyClient.h"
#include "state/CampaignHooks.h"
#include "state/SaveGame.h"

namespace {
class NetGameFiles : public NetworkFrontEndTest {
protected:
    InMemoryTransport* joiner_ = nullptr;
    // The host's set-up screen: Saved Games, its only row (the file
    // `from` copied in as `mine`), Start; the network game not yet started.
    NetworkGame* ChooseSavedGame(const std::string& from, const std::string& mine) {
        CopyIn(from, mine);
        NetworkGame* game = testnet::StartLinkedNetworkGame(true, &joiner_);
        SetScreenMode(kScreenModeGameSetup);
        auto* screen = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        screen->SelectListKind(4);
        EXPECT_EQ(SetupShownList()->Count(), 1);
        ClickGadget(screen->Get(kCmdStart));
        return game;
    }
};
}  // namespace

// The host's set-up names the operation's scenario in the data folder (the
// list's path; the name is the game's save name). Once the network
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
    setup->ResolveGameFilePath();
    std::snprintf(setup->listPath, sizeof setup->listPath, "%s", scenario.c_str());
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

// The host chooses a new operation on the set-up screen and gives its save
// the name of a saved game of the player's (of another operation), agreeing
// to replace it. The set-up then names the save in Saved Games and the
// scenario in the list's path. The network game starts from the scenario:
// the player's saved game is neither read as the scenario nor written, and
// the game is kept under the network game's own file.
TEST_F(NetGameFiles, TheHostsNewOperationStartsFromItsScenarioNotTheSaveOfItsName) {
    const std::string mine = SavedGames() + "River Crossing";
    CopyIn(Demo("DemoSaves/Hollow Crossing"), mine);
    const std::string before = ReadTextFile(mine);
    ASSERT_FALSE(before.empty());

    NetworkGame* game = testnet::StartLinkedNetworkGame(true, &joiner_);
    SetScreenMode(kScreenModeGameSetup);
    auto* screen = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    ASSERT_NE(screen, nullptr);
    ClickGadget(screen->Get(kCmdFirstTab + 1));  // the operations
    AnswerNames({"River Crossing"});
    answers = {kIdYes};  // replace the saved game of that name
    ClickGadget(screen->Get(kCmdStart));
    GameSetup* setup = GetGameSetup();
    ASSERT_EQ(setup->gameKind, 2);
    EXPECT_EQ(std::string(setup->fullPath), mine) << "the save's name, as the set-up screen resolves it";

    ASSERT_TRUE(game->NetStartGame());
    ASSERT_NE(GameStateHolder::Current(), nullptr);
    EXPECT_STREQ(GameStateHolder::Current()->scenario.header.name, "River Crossing");
    EXPECT_EQ(GameStateHolder::Current()->campaign.params.turnsElapsed, 0);
    EXPECT_EQ(ReadTextFile(mine), before);
    EXPECT_EQ(game->Hooks().SavedGamePath(), game->Transfer().HostGamePath());
}

// The host chooses, on the set-up screen's saved games, a game saved in
// single play with a battle due (the kit's operation and campaign saves).
// The network game starts from it: the computer opponent's memory at its end
// is read past (a network game has none), no warning is shown, the battle is
// still due, and the network game's own file, which the joiner is sent and
// loads, is the same game without the memory.
TEST_F(NetGameFiles, TheHostStartsFromAGameSavedInSinglePlay) {
    struct Case {
        const char* save;
        const char* scenario;
        int gameKind;
    } cases[] = {
        {"River Crossing Battle", "River Crossing", 2},
        {"Hollow Crossing Battle", "Operation Hollow Crossing", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        const std::string mine = SavedGames() + "Across the River";
        boxes.clear();
        NetworkGame* game = ChooseSavedGame(Demo(std::string("DemoSavedGames/") + c.save), mine);
        ASSERT_NE(game, nullptr);
        const auto savedSize = std::filesystem::file_size(mine);
        GameSetup* setup = GetGameSetup();
        ASSERT_EQ(setup->loadSaved, 1);
        EXPECT_EQ(std::string(setup->fullPath), mine);

        ASSERT_TRUE(game->NetStartGame());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        EXPECT_STREQ(gs->scenario.header.name, c.scenario);
        EXPECT_EQ(setup->gameKind, c.gameKind);
        ASSERT_NE(GetStrategicMap(), nullptr);
        EXPECT_EQ(GetStrategicMap()->Opponent(), nullptr);
        EXPECT_TRUE(GetStrategicMap()->PeekPendingBattle(nullptr, nullptr, nullptr, 0));
        const std::string own = game->Transfer().HostGamePath();
        EXPECT_EQ(std::filesystem::file_size(own), savedSize - 768);
        EXPECT_EQ(std::filesystem::file_size(mine), savedSize) << "the player's saved game is not written";
        EXPECT_EQ(LoadGame(std::make_unique<GameState>().get(), own.c_str(), true), 1);
        EndNetworkGame();
        std::filesystem::remove(mine);
    }
}

// The last turn's battle: its end saves a copy of the game, whose save
// advances the turn past the operation's last (the running game is not
// advanced). Continue after both debriefings loads that save: the operation
// is over and the lobby screen comes; no turn beyond the last begins.
TEST_F(NetGameFiles, ContinueAfterTheLastTurnsBattleEndsTheOperation) {
    NetworkGame* game = ChooseSavedGame(Demo("DemoSavedGames/River Crossing Battle"), SavedGames() + "Last Turn");
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->NetStartGame());
    GameState* gs = GameStateHolder::Current();
    StrategicMap* map = GetStrategicMap();
    ASSERT_NE(map, nullptr);
    const int32_t elapsed = gs->campaign.params.turnsElapsed;
    gs->scenario.lastTurn = gs->scenario.startTurn + elapsed;
    ASSERT_TRUE(map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    map->AfterBattle(gs);
    ASSERT_EQ(map->PendingCount(), 0);
    GameState copy;
    copy = *gs;
    ASSERT_EQ(SaveGame(&copy, game->Hooks().SavedGamePath().c_str()), 1);
    ASSERT_EQ(gs->campaign.params.turnsElapsed, elapsed);
    ASSERT_FALSE(map->IsCampaignOver());

    ASSERT_TRUE(game->NetContinueCampaign());
    EXPECT_EQ(GetScreenMode(), 6);
    ASSERT_NE(GetStrategicMap(), nullptr);
    EXPECT_TRUE(GetStrategicMap()->IsCampaignOver());
    EXPECT_EQ(GameStateHolder::Current()->campaign.params.turnsElapsed, elapsed + 1);
}

// The campaign's end after a network battle: the host's end test after the
// battle's exchange finds the game over and sends control 8; the joiner
// takes it through the game's own network hooks (its strategic map is over
// although its own records would not say so), and its Continue after the
// debriefing goes to the lobby instead of loading the next turn.
TEST_F(NetGameFiles, TheCampaignsEndAfterABattleReachesTheJoiner) {
    const auto controlCodes = [](InMemoryTransport* t) {
        std::vector<int> codes;
        for (const InMemoryTransport::SentBlock& b : t->TakeSent()) {
            WireReader r(b.bytes.data(), b.bytes.size());
            if (b.bytes.size() == 8 && r.Get(kMessageTypeField) == HM_CONTROL) codes.push_back(static_cast<int>(r.Get(control_message::code)));
        }
        return codes;
    };
    {
        NetworkGame* host = ChooseSavedGame(Demo("DemoSavedGames/River Crossing Battle"), SavedGames() + "Sweep");
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(host->NetStartGame());
        joiner_->TakeSent();
        // Each time after the joiner's request for the campaign's data.
        host->Session().SetCampaignSendReady(true);
        BattleNet().AfterBattleExchange();
        EXPECT_EQ(controlCodes(joiner_), std::vector<int>{}) << "the operation goes on";
        // A later turn's battle broke side 1's last group: side 0 holds
        // every map (the operation's last turn still ahead).
        GameState* gs = GameStateHolder::Current();
        StrategicMap* map = GetStrategicMap();
        gs->campaign.params.turnsElapsed = 1;
        ASSERT_GT(gs->scenario.lastTurn, gs->scenario.startTurn + 1);
        for (int m = 0; m < gs->scenario.campaignMapCount; ++m) {
            StrategicNode* node = map->FindNodeOfMap(m);
            ASSERT_NE(node, nullptr);
            node->bg[2] = node->bg[3] = -1;
            ASSERT_EQ(node->GarrisonOfSide(1), -1);
            SetMapOwner(gs, m, 0);
        }
        host->Session().SetCampaignSendReady(true);
        BattleNet().AfterBattleExchange();
        EXPECT_EQ(controlCodes(joiner_), std::vector<int>{8});
        EndNetworkGame();
    }
    ASSERT_EQ(LoadGameIntoHolder(Demo("DemoSavedGames/River Crossing Start").c_str(), true), 1);
    StrategicMap* map = GetStrategicMap();
    ASSERT_NE(map, nullptr);
    InMemoryTransport* host = nullptr;
    NetworkGame* joiner = testnet::StartLinkedNetworkGame(false, &host);
    ASSERT_FALSE(map->PeekPendingBattle(nullptr, nullptr, nullptr, 0));
    map->CheckCampaignEnd(GameStateHolder::Current());
    ASSERT_FALSE(map->IsCampaignOver());
    host->Deliver(testnet::ControlMessage(HM_CONTROL, 8));
    PumpNetworkSession();
    // (Not over, the Continue would load the turn and wait for the host.)
    ASSERT_TRUE(map->IsCampaignOver());
    ASSERT_TRUE(joiner->NetContinueCampaign());
    EXPECT_EQ(GetScreenMode(), 6);
}

// The joiner's Continue after a battle of an operation (the test is the
// host): the joiner took the host's record of the battle on map M, fought
// it, and loads the host's save taken after it, which names M as the current
// battle map; the turn advances. The host's load forgets M, so in the next
// turn the host sends a record only when a battle is due: the joiner, too,
// starts the turn with no current battle map. With the battle on M due again
// it waits for and takes the host's record; with no battle due it waits for
// nothing (it used to wait for an empty record the host never sends, and
// the turn's handshake ran out).
TEST_F(NetGameFiles, AfterContinueTheJoinerWaitsForTheHostsRecordOnlyWhenABattleIsDue) {
    const auto recordMessage = [](const std::vector<uint8_t>& record) {
        std::vector<uint8_t> m(24, 0);
        WireWriter(m.data(), m.size()).Put(kMessageTypeField, HM_BATTLE_SETUP);
        std::copy(record.begin(), record.end(), m.begin() + hm_battle_setup::record.offset);
        return m;
    };
    const auto takenRecord = [] {
        CampaignBattleSetup r;
        GetStrategicMap()->GetBattleSupport(&r, nullptr, nullptr, nullptr);
        const CampaignBattleSetupBytes b = r.ToBytes();
        return std::vector<uint8_t>(b.begin(), b.begin() + 18);
    };
    const std::vector<uint8_t> first{1, 0, 1, 0, 0, 0, 2, 255, 5, 255, 2, 255, 5, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> next{1, 0, 1, 0, 0, 0, 3, 255, 6, 255, 3, 255, 6, 255, 255, 255, 255, 255};
    for (const bool dueAgain : {true, false}) {
        SCOPED_TRACE(dueAgain ? "the battle is due again" : "no battle is due");
        ASSERT_EQ(LoadGameIntoHolder(Demo("DemoSavedGames/River Crossing Battle").c_str(), true), 1);
        InMemoryTransport* host = nullptr;
        NetworkGame* joiner = testnet::StartLinkedNetworkGame(false, &host);
        GameState* gs = GameStateHolder::Current();
        StrategicMap* map = GetStrategicMap();
        ASSERT_NE(map, nullptr);
        host->Deliver(recordMessage(first));
        int battleMap = -1;
        ASSERT_TRUE(map->NextPendingBattle(&battleMap, nullptr, nullptr, 0));
        ASSERT_EQ(takenRecord(), first);
        ASSERT_EQ(map->CurrentBattleMap(), battleMap);
        // The battle: side 1 stays on the map, or is forced off it.
        StrategicNode* node = map->FindNodeOfMap(battleMap);
        ASSERT_NE(node, nullptr);
        if (!dueAgain) {
            ASSERT_TRUE(map->WithdrawBG(node->bg[2], 1, gs));
            ASSERT_EQ(node->bg[2], -1);
            ASSERT_EQ(node->GarrisonOfSide(1), -1);
        }
        map->AfterBattle(gs);
        ASSERT_FALSE(map->PeekPendingBattle(nullptr, nullptr, nullptr, 0));
        // The host's save after the battle, as the joiner receives it.
        const std::string path = SavedGames() + "Received";
        GameState copy;
        copy = *gs;
        ASSERT_EQ(SaveGame(&copy, path.c_str()), 1);
        joiner->Hooks().SetSavedGamePath(path);
        std::vector<uint8_t> table(72, 0);
        table[0] = HM_SHARED_RANDOM_TABLE;
        host->Deliver(table);  // the host's table after its own load

        ASSERT_TRUE(joiner->NetContinueCampaign());
        ASSERT_EQ(GetScreenMode(), 17);
        map = GetStrategicMap();
        ASSERT_EQ(map->PeekPendingBattle(nullptr, nullptr, nullptr, 0), dueAgain);
        EXPECT_EQ(map->CurrentBattleMap(), 255);
        if (!dueAgain && map->CurrentBattleMap() != 255) return;  // the wait below would never end
        host->TakeSent();
        if (dueAgain) host->Deliver(recordMessage(next));
        PumpNetworkSession();
        int again = -1;
        EXPECT_EQ(map->NextPendingBattle(&again, nullptr, nullptr, 0), dueAgain);
        EXPECT_FALSE(joiner->Session().HasCampaignBattleSetup()) << "a record of the host's is left untaken";
        if (dueAgain) {
            EXPECT_EQ(again, battleMap);
            EXPECT_EQ(takenRecord(), next);
        }
        EXPECT_EQ(map->CurrentBattleMap(), dueAgain ? battleMap : 255);
        EXPECT_TRUE(host->TakeSent().empty());
        EndNetworkGame();
        std::filesystem::remove(path);
    }
}
