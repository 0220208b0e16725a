// libFuzzer target: joiner messages of every type into the host, in
// deployment and in battle, with no battle tick between them. The bytes
// choose the phase, the host's side, the cells the joiner's side holds, the
// support each side has, then a run of messages (a type, a length up to past
// the host's capacity, the bytes), each handed in over the in-memory
// transport and taken by the host's receive step. Checked after every
// message: no fatal lookup (the exit hook aborts), the bytes of the host
// side's soldiers, teams and vehicles unchanged (no joiner message, valid or
// not, changes the host's own units), the host side's support untouched.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapDamage.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/BuildForces.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/JoinerMessages.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"
#include "rules/GameRandom.h"

namespace {
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_host_dispatch: %s\n", what);
    std::abort();
}

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_host_dispatch") {
        types.RequireOrAbort("fuzz_host_dispatch", "side %d has no foot team type");
        GameStateHolder::CreateNew();
    }
};

struct HostEffects : NetPumpEffects {
    bool IsNetworkGame() override { return true; }
    bool IsInBattle() override { return true; }
};

struct HostScreens : NetScreenHooks {
    int side = 0;
    int LocalSide() override { return side; }
};

// FNV-1a over the bytes of a table.
template <typename T>
uint64_t HashTable(const std::vector<T>& table, uint64_t h) {
    const auto* p = reinterpret_cast<const uint8_t*>(table.data());
    for (size_t i = 0; i < table.size() * sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint64_t HostSideHash(int side) {
    const SideUnits& u = CurrentBattleUnits().sides[side];
    uint64_t h = 1469598103934665603ull;
    h = HashTable(u.soldiers, h);
    h = HashTable(u.teams, h);
    h = HashTable(u.vehicles, h);
    return h;
}

using fuzzsupport::Bytes;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    InitEmptyMap(map, 20, 20);
    DeriveAllTiles();
    SizeControlCells(map);
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    CurrentLightSources().Clear();
    SetRandomSeed(1944);

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    CreateOrderLists();
    const int flags = in.Next();
    const int hostSide = flags & 1;
    const int joinerSide = 1 - hostSide;
    units.battle.setupPhase = false;
    units.battle.battlePhase = (flags & 2) != 0;
    units.battle.localSide = static_cast<uint8_t>(hostSide);
    units.battle.networkGame = true;
    state.gameKind = 1;
    state.session.inBattle = 1;
    GameState* gs = GameStateHolder::Current();
    gs->battle.support = BattleSupportState{};
    gs->battleStatus = 1;

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = 1 + in.Next() % 4;
        for (int i = 0; i < teams; ++i) {
            const int kind = in.Next();
            if (kind % 3 == 0 && setup.types.vehicle[side] >= 0) {
                const TeamTypeRecord& tt = TeamTypeAt(side, setup.types.vehicle[side]);
                sides[side].push_back(synthetic::TeamShape{setup.types.vehicle[side], 1 + kind % 3, tt.variant[0]});
            } else {
                sides[side].push_back(synthetic::TeamShape{setup.types.foot[side], 1 + kind % 5, -1});
            }
        }
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            t.tile = static_cast<int16_t>(in.Next16() % map.tileCount);
            t.element = static_cast<uint8_t>(in.Next() % 16);
            for (int k = 0; k < kMemberSlots; ++k)
                if (BattleSoldier* s = MemberAt(t, k)) {
                    s->tile = t.tile;
                    s->element = t.element;
                }
            if (BattleVehicle* v = TeamVehicle(t)) {
                v->tile = t.tile;
                v->element = t.element;
            }
        }
        const int support = in.Next();
        gs->battle.support.a[side] = support & 1;
        gs->battle.support.f[side] = (support >> 1) & 1;
        gs->battle.support.j[side] = (support >> 2) & 1;
    }
    // The cells the joiner's side holds.
    for (int cell = 0; cell < ControlCellCount(); ++cell)
        if (in.Next() % 2 == 1)
            if (ControlCell* c = ControlCellAtCell(cell % 6, cell / 6)) c->sideFlag[joinerSide] = 1;
    MakeBridgePanel(in.Next() % 3, in.Next() * 8 - 8);

    HostEffects effects;
    HostScreens screens;
    screens.side = hostSide;
    NetReplicationHooks replication;
    InMemoryTransport transport;
    transport.SetOpponentId(2);
    NetSession session;
    NetPump pump(session, &effects);
    session.SetTransport(&transport);
    session.Init();
    session.SetHost(true);
    pump.NetGameLinkUp(2);
    JoinerMessageHandlers handlers(pump, &screens, &replication);
    handlers.Install();

    const uint64_t before = HostSideHash(hostSide);
    const BattleSupportState hostSupport = gs->battle.support;
    std::vector<uint8_t> message;
    for (int n = 0; n < 64 && in.More() && transport.IsGameLinkUp(); ++n) {
        const uint32_t type = static_cast<uint32_t>(in.Next() % 36);  // 0 and 33..35 unknown
        // Mostly the length the table gives the type (an order node with a
        // chosen waypoint count), else any up to past the host's capacity.
        const int pick = in.Next();
        size_t length = type <= kLastJoinerMessageType ? JoinerMessageTable()[type].size : 8;
        if (type == JM_ORDER_NODE) length = 100 + 8 * static_cast<size_t>(pick % 24);
        if (pick >= 224) length = static_cast<size_t>(in.Next16() % 2100);
        message.assign(length, 0);
        if (length >= 4) WireStore(message.data(), 4, WireOrder::Little, type);
        for (size_t i = length >= 4 ? 4 : 0; i < length && in.More(); ++i) message[i] = static_cast<uint8_t>(in.Next());
        if (type == JM_ORDER_NODE && length >= 92 && pick < 224)
            WireStore(message.data() + order_node::waypointCount.offset, 4, WireOrder::Little, (length - 100) / 8);
        if (length == 0) continue;
        transport.Deliver(message);
        pump.HostReceiveStep();
        Check(HostSideHash(hostSide) == before, "a joiner message changed the host side's units");
        const BattleSupportState& s = gs->battle.support;
        Check(s.a[hostSide] == hostSupport.a[hostSide] && s.c[hostSide] == hostSupport.c[hostSide] &&
                  s.d[hostSide] == hostSupport.d[hostSide] && s.f[hostSide] == hostSupport.f[hostSide] &&
                  s.h[hostSide] == hostSupport.h[hostSide] && s.j[hostSide] == hostSupport.j[hostSide] &&
                  s.l[hostSide] == hostSupport.l[hostSide],
              "a joiner message changed the host side's support");
    }

    FreeOrderLists();
    ClearBattleState();
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    CurrentLightSources().Clear();
    return 0;
}
