// libFuzzer target: host messages of every type into a joiner's network game
// (NetworkGame) over the in-memory transport: records, deltas and bundles
// nested, truncated or lying, log messages, order nodes, world resets, game
// set-ups with game-room records, the start of a game, control codes,
// transfer starts and chunks, the campaign data (strategic data, zone owners,
// side soldier records, roster entries) into a game state with a battle group
// per side. The input is a stream of blocks, each a 16-bit
// length (low byte first) and that many bytes; each goes through the
// joiner's dispatch and its transfer step. Escape is held, so a wait the host
// opens (the saved game after HM_START_GAME, the snapshot) ends at once. The
// tables keep their limits and no file is written outside the private
// folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/sim/BattleState.h"
#include "state/BattleGroups.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "net/NetCampaign.h"
#include "net/NetworkGame.h"
#include "support/FuzzBytes.h"
#include "support/NetRecordsFixture.h"

namespace {
struct FuzzHooks : NetworkGameHooks {
    bool network = true;
    NetGameSetupValues setup;
    bool haveSetup = false;
    bool ReadGameSetup(NetGameSetupValues* v) override {
        if (!haveSetup) return false;
        *v = setup;
        return true;
    }
    void StoreGameSetup(const NetGameSetupValues& v) override {
        setup = v;
        haveSetup = true;
    }
    bool IsNetworkGame() override { return network; }
    void SetNetworkGame(bool on) override { network = on; }
    bool IsEscapeDown() override { return true; }
    int LocalSide() override { return 1; }
};

// The battle's groups, one per side, whose rosters the campaign data writes.
void GiveBattleGroups(GameState* gs) {
    if (gs == nullptr || gs->campaign.battleGroups.Count() >= 2) return;
    for (int side = 0; side < 2; ++side) {
        auto g = std::make_unique<BGROUP_data_class>();
        g->side = static_cast<uint8_t>(side);
        g->roster.Reset(static_cast<uint8_t>(side));
        gs->campaign.battleGroups.groups.push_back(std::move(g));
        gs->campaign.battleGroups.battleGroup[side] = gs->campaign.battleGroups.Count() - 1;
    }
    gs->battle.mapIndex = 2;
}

bool RostersWithinLimits(const GameState* gs) {
    if (gs == nullptr) return true;
    for (const auto& g : gs->campaign.battleGroups.groups) {
        if (g == nullptr) continue;
        const Roster& r = g->roster;
        if (r.SoldierCount() > kMaxRosterSoldierEntries || r.VehicleCount() > kMaxRosterGroupEntries ||
            r.TeamCount() > kMaxRosterGroupEntries)
            return false;
        for (const auto& t : r.teams)
            if (t == nullptr || t->data.name[sizeof t->data.name - 1] != 0) return false;
        for (const auto& s : r.soldiers)
            if (s == nullptr || s->data.name[sizeof s->data.name - 1] != 0) return false;
    }
    return true;
}

struct Fixture {
    Fixture() {
        InitEmptyMap(map, 20, 20);
        SetCurrentBattleMap(&map);
        GameStateHolder::CreateNew();
        game = std::make_unique<NetworkGame>(&hooks, fuzzsupport::PrivateTransferFolders());
        auto t = std::make_unique<InMemoryTransport>();
        t->SetOpponentId(1);
        transport = t.get();
        game->Attach(std::move(t), false);
    }
    BattleMap map;
    FuzzHooks hooks;
    std::unique_ptr<NetworkGame> game;
    InMemoryTransport* transport = nullptr;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture();
    fuzzsupport::ResetSmallBattle();
    fuzzsupport::Bytes in(data, size);
    const uint8_t inBattle = in.Next() & 1;
    CurrentBattleState().session.inBattle = inBattle;
    if (GameStateHolder::Current() == nullptr) GameStateHolder::CreateNew();
    GiveBattleGroups(GameStateHolder::Current());
    f->hooks.network = true;
    f->hooks.haveSetup = false;
    f->game->Services().Records().Extras().Clear();
    f->game->Services().Records().Extras().Resize();
    f->game->Session().joinerTransferState = 4;
    std::vector<uint8_t> block;
    while (in.More()) {
        const int length = in.Next16() % 2100;
        block.clear();
        for (int i = 0; i < length && in.More(); ++i) block.push_back(static_cast<uint8_t>(in.Next()));
        f->transport->SetLinkStatus(4);
        f->transport->Deliver(block);
        f->game->Pump().DispatchHostMessages();
        f->transport->TakeSent();
        f->game->Transfer().ProgressStep(4);
        if (!fuzzsupport::TablesWithinLimits() || !RostersWithinLimits(GameStateHolder::Current())) std::abort();
        CurrentBattleState().session.inBattle = inBattle;
    }
    if (!fuzzsupport::FilesOnlyInAllowedFolders()) std::abort();
    fuzzsupport::ClearPrivateFiles();
    return 0;
}
