// The host's own deployment drop in a network game, as the game runs it: the
// demo single battle through the game's screens, this machine the host of a
// network game over the in-memory transport (the game's own network session
// and hooks), the test the joiner. The joiner's side then runs on this
// machine too: the same tables, turned back to where the team stood, take
// what the host sent through the game's own joiner.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "../support/TestNetworkGame.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/controls/PointerModes.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"

namespace {
class NetDeployment : public ScriptedDemoBattle {
protected:
    void TearDown() override {
        EndNetworkGame();
        if (IsInBattle()) {
            AbortBattle();
            EndBattle();
        }
        FreeLobbyClient();  // as the game's shutdown does (the battle's end opened the lobby)
        ScriptedDemoBattle::TearDown();
    }
    InMemoryTransport* peer_ = nullptr;
};

// Where a team and its men stand.
struct Places {
    int tile = 0, element = 0;
    std::vector<std::pair<int, int>> men;  // tile, element of each member
    int vehicleTile = -1;
    bool operator==(const Places&) const = default;
};
Places PlacesOf(const BattleTeam& t) {
    Places p{t.tile, t.element, {}, -1};
    for (int16_t m : t.data.members) {
        if (m < 0) continue;
        const BattleSoldier& s = SoldierAt(t.side, m);
        p.men.emplace_back(s.tile, s.element);
    }
    if (const BattleVehicle* v = TeamVehicle(t)) p.vehicleTile = v->tile;
    return p;
}
void PutBack(BattleTeam& t, const Places& p) {
    t.tile = static_cast<int16_t>(p.tile);
    t.element = static_cast<uint8_t>(p.element);
    size_t k = 0;
    for (int16_t m : t.data.members) {
        if (m < 0) continue;
        BattleSoldier& s = SoldierAt(t.side, m);
        s.tile = static_cast<int16_t>(p.men[k].first);
        s.element = static_cast<uint8_t>(p.men[k].second);
        ++k;
    }
    if (BattleVehicle* v = TeamVehicle(t)) v->tile = static_cast<int16_t>(p.vehicleTile);
}
uint32_t TypeOf(const std::vector<uint8_t>& m) { return static_cast<uint32_t>(WireReader(m.data(), m.size()).Get(kMessageTypeField)); }
}  // namespace

// The host player drops a team of its own during deployment (the pointer's
// drop, TryPlaceTeam). Moving the team sends its men's and its own records as
// they change; then comes the placement: the team in full, its vehicle, each
// member in full and HM_TEAM_PLACED, the last messages of the drop. The
// joiner's copy of the team then stands on the dropped cell (the 3 x 3 tiles
// of 192 x 192 map pixels holding the drop point) with its men and vehicle
// where the host put them.
TEST_F(NetDeployment, TheHostsDropReachesTheJoiner) {
    const struct Case {
        const char* name;
        int team;  // of side 0, the host's
        int x, y;  // the drop point
        int column, row;  // its cell
        std::vector<uint32_t> placement;
    } cases[] = {
        {"rifle team (6 men)", 2, 488, 468, 2, 2,
         {HM_TEAM, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_TEAM_PLACED}},
        {"vehicle team (5 crew)", 8, 800, 912, 4, 4,
         {HM_TEAM, HM_VEHICLE, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_SOLDIER, HM_TEAM_PLACED}},
    };
    StartDemoBattle();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CurrentBattleUnits().battle.localSide, 0);
    ASSERT_EQ(CurrentBattleMap().width, 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host, its joiner ready: it asked for the whole state (control 1).
        testnet::StartLinkedNetworkGame(true, &peer_);
        CurrentBattleUnits().battle.networkGame = true;  // as a network game's battle load sets it
        peer_->Deliver(testnet::ControlMessage(JM_CONTROL, 1));
        PumpNetworkSession();
        peer_->TakeSent();

        BattleTeam& team = TeamAt(0, c.team);
        const Places before = PlacesOf(team);
        ASSERT_TRUE(TryPlaceTeam(&team, c.x, c.y));
        const Places dropped = PlacesOf(team);
        ASSERT_NE(dropped, before);
        ASSERT_EQ(TileX(team.tile) / 3, c.column);
        ASSERT_EQ(TileY(team.tile) / 3, c.row);

        std::vector<std::vector<uint8_t>> sent;
        std::vector<uint32_t> types;
        for (auto& b : peer_->TakeSent()) {
            types.push_back(TypeOf(b.bytes));
            sent.push_back(std::move(b.bytes));
        }
        ASSERT_GE(types.size(), c.placement.size());
        const size_t first = types.size() - c.placement.size();
        EXPECT_EQ(std::vector<uint32_t>(types.begin() + static_cast<long>(first), types.end()), c.placement);
        EXPECT_EQ(std::count(types.begin(), types.end(), HM_TEAM_PLACED), 1);
        const WireReader record(sent[first].data(), sent[first].size());
        EXPECT_EQ(record.Get(hm_team::side), 0);
        EXPECT_EQ(record.Get(hm_team::id), c.team);
        EXPECT_EQ(record.Get(hm_team::tile), team.tile);
        EXPECT_EQ(record.Get(hm_team::element), team.element);
        const WireReader placed(sent.back().data(), sent.back().size());
        EXPECT_EQ(placed.Get(hm_team_placed::side), 0);
        EXPECT_EQ(placed.Get(hm_team_placed::team), c.team);

        // The joiner's copy, still where the team stood, takes the messages.
        EndNetworkGame();
        PutBack(team, before);
        testnet::StartLinkedNetworkGame(false, &peer_);
        for (const auto& m : sent) peer_->Deliver(m);
        PumpNetworkSession();
        EXPECT_EQ(PlacesOf(team), dropped);
        EXPECT_EQ(CurrentNetworkGame()->HostEvents().Ignored(), 0u);
        EndNetworkGame();
    }
}
