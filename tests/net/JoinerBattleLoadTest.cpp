// The joiner's battle load in the game as it starts (the demo single battle
// through the game's screens, the game's own network session), the test
// playing the host over the in-memory transport: the host's battle snapshot
// decides the tables the joiner's view is made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "../support/TestNetworkGame.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "core/ResourceLibrary.h"
#include "net/BattleSnapshot.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/JoinerMessages.h"
#include "net/NetRecords.h"
#include "net/NetTransfer.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"

namespace {
class JoinerBattleLoad : public ScriptedDemoBattle {
protected:
    void TearDown() override {
        // The battle ends first: a network game's end goes to the lobby
        // screen, which makes a lobby client.
        if (IsInBattle()) {
            AbortBattle();
            EndBattle();
        }
        EndNetworkGame();
        FreeLobbyClient();  // as the game's shutdown does
        ScriptedDemoBattle::TearDown();
    }

    // The loaded battle's snapshot as a host whose battle has more of every
    // record than this one sends it: each side's first soldiers and vehicles
    // once more, at the end of their tables. `drawn` gets, per side, whether
    // each vehicle of the grown table has a sprite in this battle's view.
    static std::vector<uint8_t> GrownSnapshot(std::array<std::vector<bool>, 2>* drawn) {
        BattleUnits& units = CurrentBattleUnits();
        for (int s = 0; s < 2; ++s) {
            SideUnits& side = units.sides[s];
            std::vector<bool>& d = (*drawn)[s];
            for (size_t i = 0; i < side.vehicles.size(); ++i) d.push_back(GetVehicleSprite(static_cast<int>(i), s) != nullptr);
            const std::vector<bool> firsts = d;
            d.insert(d.end(), firsts.begin(), firsts.end());
            const size_t soldiers = side.soldiers.size();
            for (size_t i = 0; i < std::min<size_t>(soldiers, 12); ++i) {
                BattleSoldier copy = side.soldiers[i];
                copy.id = static_cast<int16_t>(side.soldiers.size());
                side.soldiers.push_back(copy);
            }
            const size_t vehicles = side.vehicles.size();
            for (size_t i = 0; i < vehicles; ++i) {
                BattleVehicle copy = side.vehicles[i];
                copy.index = static_cast<int16_t>(side.vehicles.size());
                side.vehicles.push_back(copy);
            }
        }
        EXPECT_TRUE(BattleTableSizesAllowed(CurrentBattleTableSizes()));
        NetSession session;
        NetSessionEffects effects;
        NetRecords records(session, effects);
        return BuildBattleSnapshot(records);
    }

    // The host's transfer of the snapshot: HM_TRANSFER_START, then chunks.
    void DeliverSnapshot(const std::vector<uint8_t>& snapshot) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(PackTransferFile(TRANSFER_BATTLE_SNAPSHOT, snapshot, &file));
        for (const auto& message : testnet::TransferMessages(TRANSFER_BATTLE_SNAPSHOT, file)) host_->Deliver(message);
    }

    InMemoryTransport* host_ = nullptr;
};
}  // namespace

// The host's tables are larger than those the joiner's own battle
// preparation made: the soldiers' and vehicles' sprites are made from the
// snapshot's records (none holds a record the snapshot freed), and the
// battle screen goes on drawing them.
TEST_F(JoinerBattleLoad, TheViewIsMadeFromTheHostsSnapshot) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    ASSERT_GT(CurrentBattleUnits().sides[0].vehicles.size() + CurrentBattleUnits().sides[1].vehicles.size(), 0u);
    const BattleTableSizes own = CurrentBattleTableSizes();
    // The host's battle set-up record (the joiner's battle choice waits for it).
    std::vector<uint8_t> battleSetup(24);
    WireWriter(battleSetup.data(), battleSetup.size()).Put(kMessageTypeField, HM_BATTLE_SETUP);
    const CampaignBattleSetupBytes entry = CurrentBattleState().setup.entry.ToBytes();
    std::memcpy(battleSetup.data() + hm_battle_setup::record.offset, entry.data(), hm_battle_setup::record.width);
    std::array<std::vector<bool>, 2> drawn;
    const std::vector<uint8_t> snapshot = GrownSnapshot(&drawn);
    const BattleTableSizes hosts = CurrentBattleTableSizes();
    AbortBattle();
    EndBattle();

    beforeBegin = [&] {
        NetworkGame* game = testnet::StartLinkedNetworkGame(false, &host_);
        // The battle-group screen's Begin tells the host to load the battle
        // (the snapshot is awaited from then on); the host's snapshot and
        // its readiness come before this machine's Begin.
        NetClearTrackedTeams(game->Session());
        host_->Deliver(battleSetup);
        DeliverSnapshot(snapshot);
        host_->Deliver(std::vector<uint8_t>{HM_READY_TO_BEGIN, 0, 0, 0});
        PumpNetworkSession();
        ASSERT_TRUE(game->Transfer().ReceiveComplete());
    };
    StartDemoBattle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CurrentNetworkGame()->Transfer().SnapshotLoaded());
    ASSERT_TRUE(SameTableSizes(CurrentBattleTableSizes(), hosts));
    ASSERT_FALSE(SameTableSizes(own, hosts));
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        int soldierSprites = 0;
        for (int i = 0; i < SoldierCount(side); ++i) {
            const SpriteObject* o = GetSoldierSprite(i, side);
            if (o == nullptr) continue;
            ++soldierSprites;
            EXPECT_EQ(o->soldier, &SoldierAt(side, i)) << i;
        }
        EXPECT_EQ(soldierSprites, hosts.soldiers[side]);
        ASSERT_EQ(drawn[side].size(), static_cast<size_t>(hosts.vehicles[side]));
        for (int i = 0; i < hosts.vehicles[side]; ++i) {
            const SpriteObject* o = GetVehicleSprite(i, side);
            ASSERT_EQ(o != nullptr, drawn[side][static_cast<size_t>(i)]) << i;
            if (o != nullptr) {
                EXPECT_EQ(o->vehicle, &VehicleAt(side, i)) << i;
            }
        }
    }
    RunPasses(10);
    EXPECT_EQ(GetScreenMode(), kScreenModeBattle);
    // The progress boxes of the joiner's waits for the game and for the
    // snapshot say what they wait for (not the bare string number).
    EXPECT_TRUE(HasStringRef(19533));
    EXPECT_TRUE(HasStringRef(31418));
}
