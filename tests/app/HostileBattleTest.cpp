// A hostile host against a joiner whose battle runs in the game as it starts
// (the demo single battle through the game's screens, the game's own
// network session): the test plays the host over the in-memory transport.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "battle/units/BattleRecords.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetRecords.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"

namespace {
class HostileBattle : public ScriptedDemoBattle {
protected:
    void TearDown() override {
        EndNetworkGame();
        ScriptedDemoBattle::TearDown();
    }
    // This machine becomes the joiner of a network game whose link is up.
    void Join() {
        GetGameSetup()->networkGame = 1;
        auto owned = std::make_unique<InMemoryTransport>();
        owned->SetOpponentId(1);
        host_ = owned.get();
        NetworkGame* game = StartNetworkGame(std::move(owned), false);
        game->Session().SetLastLinkStatus(4);
        host_->TakeSent();
    }
    void Deliver(const std::vector<uint8_t>& m) {
        host_->Deliver(m);
        PumpNetworkSession();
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
