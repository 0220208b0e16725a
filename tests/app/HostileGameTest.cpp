// A hostile peer against the game as it starts (src/app's layer hooks, the
// front end on the demo data, the game's own network session): the test
// plays the other machine over the in-memory transport and sends what an
// honest peer never sends, in the phase where it does harm.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../frontend/FrontEndFixture.h"
#include "../support/NetworkFrontEndTest.h"
#include "../support/TestNetworkGame.h"
#include "app/LayerHooks.h"
#include "battle/sim/BattleState.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"
#include "state/BattleGroups.h"

namespace hostile_game_test {
class HostileGame : public NetworkFrontEndTest {
protected:
    using Bytes = std::vector<uint8_t>;
    // This machine in a network game whose link is up, the test the peer.
    NetworkGame* Join(bool host) { return testnet::StartLinkedNetworkGame(host, &peer_); }
    void Deliver(const Bytes& m) {
        peer_->Deliver(m);
        PumpNetworkSession();
    }
    static Bytes GameSetupMessage() {
        NetGameSetupValues v;
        v.side = 0;
        v.gameKind = 1;
        v.fileName = "Village Skirmish";
        Bytes m(944);
        WriteGameSetupMessage(v, m.data());
        return m;
    }
    InMemoryTransport* peer_ = nullptr;
};
}  // namespace hostile_game_test
using hostile_game_test::HostileGame;

// The host's game set-up or start while the joiner is already in the game
// (here its battle-group screen, which holds the game state's groups).
TEST_F(HostileGame, AGameSetUpOrStartMidGameLeavesTheJoinersGameState) {
    BattleGroupScreen* screen = EnterDemoBattleGroups();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->Model().bg[1], nullptr);
    const GameState* before = GameStateHolder::Current();
    ASSERT_NE(before, nullptr);
    Join(false);
    Deliver(GameSetupMessage());
    EXPECT_EQ(GameStateHolder::Current(), before);
    // The start; a transfer start out of range behind it ends the file wait
    // that the start would open.
    peer_->Deliver(Bytes{HM_START_GAME, 0, 0, 0});
    Bytes badTransfer(268);
    WireWriter(badTransfer.data(), badTransfer.size()).Put(kMessageTypeField, HM_TRANSFER_START);
    Deliver(badTransfer);
    EXPECT_EQ(GameStateHolder::Current(), before);
    EXPECT_EQ(GetScreenMode(), kBattleGroupMode);
    BGROUP_data_class* g = screen->Model().bg[1];
    ASSERT_GT(g->roster.TeamCount(), 0);
    EXPECT_TRUE(SetShownBGTeamName(1, g->roster.TeamFormationId(0), "Still here"));
    Frame();
    // Out of the game's screens the set-up is taken: a new game state.
    SetScreenMode(kScreenModeMainMenu);
    Deliver(GameSetupMessage());
    EXPECT_NE(GameStateHolder::Current(), nullptr);
    EXPECT_EQ(GetGameSetup()->side, 1);
}

namespace {
// Every message of a table at its size, its bytes after the type all one
// pattern (counts, indices, sides and codes at their extremes).
std::vector<std::vector<uint8_t>> EveryKindFilled(std::span<const GameMessageEntry> table) {
    std::vector<std::vector<uint8_t>> out;
    for (const GameMessageEntry& entry : table) {
        if (entry.type == 0) continue;
        for (uint8_t pattern : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<uint8_t> m(entry.size, pattern);
            WireWriter(m.data(), m.size()).Put(kMessageTypeField, entry.type);
            out.push_back(std::move(m));
        }
    }
    return out;
}

}  // namespace

// A peer that sends every kind of message, with extreme values, and every
// control code (but leaving) while this machine is on the battle-group
// screen, out of the battle: nothing harms this machine (no sanitizer
// report), its game state and screen stay, its own side's group is intact.
TEST_F(HostileGame, EveryMessageOutOfPhaseOnTheBattleGroupScreen) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "joiner");
        BattleGroupScreen* screen = EnterDemoBattleGroups();
        ASSERT_NE(screen, nullptr);
        const GameState* state = GameStateHolder::Current();
        const int own = host ? 0 : 1;
        GetGameSetup()->side = own;
        BGROUP_data_class* group = screen->Model().bg[own];
        ASSERT_NE(group, nullptr);
        const int teams = group->roster.TeamCount();
        Join(host);
        std::vector<std::vector<uint8_t>> attack = EveryKindFilled(host ? JoinerMessageTable() : HostMessageTable());
        for (int code = -1; code <= 20; ++code)
            if (code != 14) attack.push_back(testnet::ControlMessage(host ? JM_CONTROL : HM_CONTROL, code));
        for (const std::vector<uint8_t>& m : attack) {
            Deliver(m);
            ASSERT_EQ(GameStateHolder::Current(), state) << "type " << int{m[0]} << " byte " << int{m[4]};
            ASSERT_EQ(GetScreenMode(), kBattleGroupMode) << "type " << int{m[0]} << " byte " << int{m[4]};
        }
        EXPECT_EQ(group->roster.TeamCount(), teams);
        Frame();
        EndNetworkGame();
        SetScreenMode(kScreenModeMainMenu);
    }
}

// JM_BG_UPDATE on the host's battle-group screen, where the joiner's Begin
// sends it: its own group's choice is taken; the host's group and an index
// beyond the list are refused, the host's group untouched.
TEST_F(HostileGame, OnTheBattleGroupScreenOnlyTheJoinersGroupTakesAnUpdate) {
    BattleGroupScreen* screen = EnterDemoBattleGroups();
    ASSERT_NE(screen, nullptr);
    GetGameSetup()->side = 0;
    NetworkGame* game = Join(true);
    GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    const auto indexOf = [gs](const BGROUP_data_class* g) {
        for (size_t i = 0; i < gs->campaign.battleGroups.groups.size(); ++i)
            if (gs->campaign.battleGroups.groups[i].get() == g) return static_cast<int>(i);
        return -1;
    };
    BGROUP_data_class* own = screen->Model().bg[0];
    BGROUP_data_class* joiners = screen->Model().bg[1];
    ASSERT_NE(own, nullptr);
    ASSERT_NE(joiners, nullptr);
    const auto update = [](const BGROUP_data_class& g, int index) {
        BGSlotChoice record;
        g.ExportSlotChoice(&record);
        Bytes m(52);
        WireWriter w(m.data(), m.size());
        w.Put(kMessageTypeField, JM_BG_UPDATE);
        const int32_t words[] = {index, record.rootId, record.slotIds[0], record.slotIds[1], record.slotIds[2]};
        for (size_t i = 0; i < std::size(words); ++i)
            WireStore(m.data() + 4 + 4 * i, 4, WireOrder::Little, static_cast<uint32_t>(words[i]));
        for (size_t i = 0; i < 7; ++i)
            WireStore(m.data() + 24 + 4 * i, 4, WireOrder::Little, static_cast<uint32_t>(record.teamIds[i]));
        return m;
    };
    const int ownTeams = own->roster.TeamCount();
    Deliver(update(*joiners, indexOf(joiners)));
    EXPECT_EQ(game->JoinerMessages().RefusedTotal(), 0u);
    Deliver(update(*joiners, indexOf(own)));
    Deliver(update(*joiners, 99));
    EXPECT_EQ(game->JoinerMessages().Refused(JoinerRefusal::BadBattleGroup), 2u);
    EXPECT_EQ(own->roster.TeamCount(), ownTeams);
    EXPECT_EQ(GetScreenMode(), kBattleGroupMode);
}
