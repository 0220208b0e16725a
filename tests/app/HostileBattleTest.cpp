// A hostile host against a joiner whose battle runs in the game as it starts
// (the demo single battle through the game's screens, the game's own
// network session): the test plays the host over the in-memory transport.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "../support/TestNetworkGame.h"
#include "battle/units/BattleRecords.h"
#include "strategic/screens/DebriefScreen.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetRecords.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"
#include "state/BattleGroups.h"
#include "state/GameStateHolder.h"

namespace {
class HostileBattle : public ScriptedDemoBattle {
protected:
    void TearDown() override {
        EndNetworkGame();
        FreeLobbyClient();  // as the game's shutdown does
        ScriptedDemoBattle::TearDown();
    }
    // This machine becomes the joiner (or the host) of a network game whose
    // link is up; the test is the other machine.
    void Join(bool host = false) { testnet::StartLinkedNetworkGame(host, &host_); }
    void Deliver(const std::vector<uint8_t>& m) {
        host_->Deliver(m);
        PumpNetworkSession();
    }
    // Every kind of message of the other machine, its bytes after the type
    // all one pattern, and every control code, into this machine's running
    // battle, then the battle runs on. The messages that end a battle by the
    // Parts (the peer leaving or aborting, HM_BATTLE_ENDED) are left out.
    void EveryKindIntoTheBattle(bool host) {
        StartDemoBattle();
        if (HasFatalFailure()) return;
        EndDeployment();
        RunPasses(5);
        Join(host);
        const int own = CurrentBattleUnits().battle.localSide;
        // What the simulation keeps of each soldier of this machine's side
        // (a state push refreshes the display fields that records carry).
        const auto simulated = [own] {
            std::vector<std::tuple<int, int, int, int, int, int, int>> out;
            for (const BattleSoldier& s : CurrentBattleUnits().sides[own].soldiers)
                out.emplace_back(s.tile, s.element, s.facing, s.health, s.morale, s.kind, s.team);
            return out;
        };
        const auto ownSoldiers = simulated();
        for (const GameMessageEntry& entry : host ? JoinerMessageTable() : HostMessageTable()) {
            if (entry.type == 0 || (!host && entry.type == HM_BATTLE_ENDED)) continue;
            for (uint8_t pattern : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::vector<uint8_t> m(entry.size, pattern);
                WireWriter(m.data(), m.size()).Put(kMessageTypeField, entry.type);
                Deliver(m);
                ASSERT_EQ(GetScreenMode(), kScreenModeBattle) << entry.type << " " << int{pattern};
            }
        }
        for (int code = -1; code <= 20; ++code) {
            if (code == 14 || code == 15) continue;
            Deliver(testnet::ControlMessage(host ? JM_CONTROL : HM_CONTROL, code));
            ASSERT_EQ(GetScreenMode(), kScreenModeBattle) << "control " << code;
        }
        // No joiner message, valid or not, changes the host's own soldiers.
        if (host) EXPECT_EQ(simulated(), ownSoldiers);
        // The host decides the battle's end: its status may have ended the
        // joiner's battle, which then shows its debriefing.
        RunPasses(5);
        EXPECT_TRUE(GetScreenMode() == kScreenModeBattle || (!host && GetScreenMode() == kDebriefAfterBattleMode))
            << GetScreenMode();
    }
    InMemoryTransport* host_ = nullptr;
};
}  // namespace

// HM_RESET_WORLD in the loaded battle, larger tables than the joiner's (its
// snapshot's): refused, so that the records the view holds (the soldiers'
// and vehicles' sprites, the roster, the pointer) stay where they are, and
// the battle screen goes on drawing.
TEST_F(HostileBattle, AWorldResetMidBattleLeavesTheViewNoStaleRecord) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    RunPasses(20);
    Join();
    BattleTableSizes s = CurrentBattleTableSizes();
    std::vector<uint8_t> m(24);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, HM_RESET_WORLD);
    for (size_t side = 0; side < 2; ++side) {
        s.soldiers[side] = kSideSoldierEntries;
        s.teamSlots[side] = std::min(s.teamSlots[side] + 40, s.soldiers[side] + s.vehicles[side]);
        w.Put(hm_reset_world::soldiers, s.soldiers[side], side);
        w.Put(hm_reset_world::teamsInUse, s.teamsInUse[side], side);
        w.Put(hm_reset_world::teamSlots, s.teamSlots[side], side);
        w.Put(hm_reset_world::vehicles, s.vehicles[side], side);
    }
    w.Put(hm_reset_world::weapons, s.weapons);
    ASSERT_TRUE(BattleTableSizesAllowed(s));
    const BattleTableSizes before = CurrentBattleTableSizes();
    const BattleSoldier* first = &SoldierAt(0, 0);
    Deliver(m);
    EXPECT_TRUE(SameTableSizes(CurrentBattleTableSizes(), before));
    EXPECT_EQ(&SoldierAt(0, 0), first);
    RunPasses(10);
    EXPECT_EQ(GetScreenMode(), kScreenModeBattle);
}


// JM_BG_UPDATE for a battle group of the joiner's side during the battle
// (deployment and after): refused, the group's formations and roster stay as
// the battle was built from them.
TEST_F(HostileBattle, ABattleGroupUpdateDuringTheBattleIsRefused) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    Join(true);
    NetworkGame* game = CurrentNetworkGame();
    ASSERT_NE(game, nullptr);
    const int joinerSide = game->JoinerMessages().JoinerSide();
    GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    int index = -1;
    for (size_t i = 0; i < gs->campaign.battleGroups.groups.size() && index < 0; ++i)
        if (gs->campaign.battleGroups.groups[i] != nullptr && gs->campaign.battleGroups.groups[i]->side == joinerSide)
            index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    BGROUP_data_class& group = *gs->campaign.battleGroups.groups[static_cast<size_t>(index)];
    const auto choice = [&group] {
        BGSlotChoice record;
        group.ExportSlotChoice(&record);
        return std::vector<int32_t>{record.rootId, record.slotIds[0], record.slotIds[1], record.slotIds[2]};
    };
    const std::vector<int32_t> before = choice();
    const int teams = group.roster.TeamCount();
    // Every formation released (all ids -1), once in deployment and once after.
    std::vector<uint8_t> m(52, 0xFF);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, JM_BG_UPDATE);
    WireStore(m.data() + 4, 4, WireOrder::Little, static_cast<uint32_t>(index));
    Deliver(m);
    EndDeployment();
    RunPasses(3);
    Deliver(m);
    EXPECT_EQ(game->JoinerMessages().Refused(JoinerRefusal::NotOnScreen), 2u);
    EXPECT_EQ(choice(), before);
    EXPECT_EQ(group.roster.TeamCount(), teams);
    RunPasses(3);
    EXPECT_EQ(GetScreenMode(), kScreenModeBattle);
}

// The strategic and set-up messages among them: no sanitizer report, the
// battle screen stays.
TEST_F(HostileBattle, EveryJoinerMessageKindWithExtremeValuesIntoTheHostsBattle) { EveryKindIntoTheBattle(true); }
TEST_F(HostileBattle, EveryHostMessageKindWithExtremeValuesIntoTheJoinersBattle) { EveryKindIntoTheBattle(false); }
