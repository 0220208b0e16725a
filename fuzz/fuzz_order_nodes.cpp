// libFuzzer target: order nodes on a small battle. The bytes choose the map
// size, foot and vehicle teams of both sides with their places, the battle's
// phase and role (single player, host or joiner, the local side), and then a
// stream of operations: submit a node as the local player or as the network
// peer (every field from the input), carry out the submitted nodes, prune,
// an order event with any code for a team's current order or chain head, a
// battle team's bound order ending for a reason, a joiner's handling of the
// host's events (pop a node's waypoint, dismount a node's team, show an
// outcome with the result codes a host sends and values outside them).
// After each operation: every list's count matches its linked nodes, next
// and prev agree, no node is in two lists, a peer's node for a side other
// than the peer's is never queued, and a battle team's bound order is owned
// by its command team.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/ai/tick/CommandLayerServices.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/BuildForces.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/UnitMapHooks.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMaxTeams = 4;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_order_nodes: %s\n", what);
    std::abort();
}

using fuzzsupport::Bytes;

// The view's targeted order: a node the input names (to reach the second
// node that popping a waypoint also shifts).
class FuzzNodeServices : public OrderNodeServices {
public:
    OrderNode* targeted = nullptr;
    OrderNode* GetTargetedOrder() override { return targeted; }
};

struct Setup {
    Setup() {
        fuzzsupport::LoadDemoTablesOrAbort("fuzz_order_nodes");
        hooks.Install();
        UnitHookSet set;
        set.orders = &orders;
        InstallUnitHooks(set);
        InstallOrderNodeServices(&nodes);
        // The maps, derived once (the derivation is slow under the sanitizers).
        for (int i = 0; i < kShapes; ++i) {
            maps[i] = std::make_unique<BattleMap>();
            BattleMap& map = *maps[i];
            fuzzsupport::PrepareBattleMap(map);
            InitEmptyMap(map, kSizes[i][0], kSizes[i][1]);
            DeriveAllTiles();
            AllocateCellAnalysis();
        }
        types = fuzzsupport::FindDemoTeamTypes();
        types.RequireOrAbort("fuzz_order_nodes", "a side has no foot team type");
        GameStateHolder::CreateNew();
    }
    RecordingUnitHooks hooks;
    CommandLayerOrderServices orders;
    FuzzNodeServices nodes;
    static constexpr int kShapes = 5;
    static constexpr int kSizes[kShapes][2] = {{3, 3}, {4, 7}, {10, 10}, {14, 9}, {24, 24}};
    std::unique_ptr<BattleMap> maps[kShapes];
    fuzzsupport::DemoTeamTypes types;
};

// A node with every field from the input.
std::unique_ptr<OrderNode> NodeFrom(Bytes& in) {
    auto n = NewOrderNode();
    const int kind = in.Next();
    n->kind = kind < 200 ? kind % 16 : kind - 256;  // mostly 0..15, some negative
    n->side = static_cast<uint8_t>(in.Next() % 4 == 0 ? in.Next() : in.Next() % 2);
    n->teamId = static_cast<int16_t>(in.Next() % 4 == 0 ? in.Signed16() : in.Next() % kMaxTeams);
    n->targetSide = static_cast<uint8_t>(in.Next());
    n->targetTeamId = static_cast<int16_t>(in.Next() % 2 ? -1 : in.Signed16());
    n->commandType = in.Next() % 20 - 2;
    n->teamClass = in.Next();
    n->waypointCount = in.Next() % 24 - 1;
    for (auto& w : n->waypoints) w = {in.Signed16(), in.Signed16()};
    n->editingWaypoint = static_cast<uint8_t>(in.Next() % 2);
    n->editedWaypoint = in.Next() % 24 - 2;
    if (in.Next() % 2) {
        SetOrderNodeTarget(n.get(), in.Signed16(), in.Signed16());
    } else {
        n->targetX = in.Signed16();
        n->targetY = in.Signed16();
        n->cellColumn = in.Next() - 8;
        n->cellRow = in.Next() - 8;
        n->cellSub = static_cast<uint8_t>(in.Next());
        n->element = static_cast<uint8_t>(in.Next());
    }
    n->modeA = in.Next() % 6 - 1;
    n->modeB = in.Next() % 6 - 1;
    n->routeKind = static_cast<int16_t>(in.Next() % 8 - 3);
    n->direction = static_cast<uint8_t>(in.Next());
    n->duration = static_cast<int16_t>(in.Signed16());
    n->markerPicture = static_cast<uint16_t>(in.Signed16());
    return n;
}

// A node of the two lists by position (-1 or past the end: none).
OrderNode* NodeAt(int index) {
    for (OrderNodeList* list : {SubmittedOrderList(), GetActiveOrderList()})
        for (OrderNode* n = list->first; n != nullptr; n = n->next)
            if (index-- == 0) return n;
    return nullptr;
}

void CheckList(std::set<const OrderNode*>* seen, const OrderNodeList* l) {
    int n = 0;
    const OrderNode* prev = nullptr;
    for (const OrderNode* p = l->first; p != nullptr; p = p->next) {
        Check(p->prev == prev, "next and prev disagree");
        Check(seen->insert(p).second, "a node in two lists");
        Check(++n <= 4096, "a list that does not end");
        prev = p;
    }
    Check(l->last == prev, "the last node is not the list's last");
    Check(n == l->count, "a count that does not match the linked nodes");
}

int CountSideNodes(const OrderNodeList* l, int side) {
    int n = 0;
    for (const OrderNode* p = l->first; p != nullptr; p = p->next) n += p->side == side ? 1 : 0;
    return n;
}

void CheckState() {
    std::set<const OrderNode*> seen;
    CheckList(&seen, SubmittedOrderList());
    CheckList(&seen, GetActiveOrderList());
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            if (t.boundOrder == nullptr) continue;
            Check(t.commandTeam != nullptr && IsOrderOwned(t.commandTeam, t.boundOrder),
                  "a bound order its command team does not own");
        }
}

// The result codes a host sends with an outcome, and values outside them.
int OutcomeCode(Bytes& in) {
    static const int kCodes[10] = {2, 3, 4, 5, 8, 9, 10, 14, 15, 16};
    const int b = in.Next();
    if (b < 160) return kCodes[b % 10];
    return b % 2 ? b - 128 : in.Signed16();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = *setup.maps[in.Next() % Setup::kShapes];
    SetCurrentBattleMap(&map);
    AllocateCellAnalysis();  // fresh cell records: finishing orders writes into them
    SetRandomSeed(static_cast<int32_t>(in.Signed16()));

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    const int role = in.Next() % 3;  // single player, host, joiner
    setup.hooks.host = role == 1;
    setup.hooks.joiner = role == 2;
    setup.hooks.log.clear();
    units.battle.networkGame = role != 0;
    units.battle.localSide = static_cast<uint8_t>(in.Next() % 2);
    units.battle.battlePhase = in.Next() % 2 == 0;
    units.battle.setupPhase = !units.battle.battlePhase;
    const int peerSide = 1 - units.battle.localSide;
    GameState* gs = GameStateHolder::Current();
    gs->battleStatus = 1;
    gs->endRequest[0] = gs->endRequest[1] = 0;
    state.gameKind = 1;
    state.session.inBattle = 1;
    CommandLayer() = CommandLayerState();

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = 1 + in.Next() % kMaxTeams;
        for (int i = 0; i < teams; ++i) {
            const int kind = in.Next();
            if (kind % 4 == 0 && setup.types.vehicle[side] >= 0) {
                const TeamTypeRecord& tt = TeamTypeAt(side, setup.types.vehicle[side]);
                sides[side].push_back(synthetic::TeamShape{setup.types.vehicle[side], 1 + kind % 3, tt.variant[0]});
            } else {
                sides[side].push_back(synthetic::TeamShape{setup.types.foot[side], 1 + kind % 6, -1});
            }
        }
    }
    ResetWeaponInstances(BattleWeaponTableSize(synthetic::SoldiersOf(sides[0]) + synthetic::SoldiersOf(sides[1]),
                                               synthetic::VehiclesOf(sides[0]) + synthetic::VehiclesOf(sides[1]), 2));
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    CreateOrderLists();
    ClearOrderLists();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            t.tile = static_cast<int16_t>((in.Next() | (in.Next() << 8)) % map.tileCount);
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
            MapPosition p;
            p.SetTile(t.tile, t.element, nullptr);
            const TeamTypeRecord& tt = TeamTypeAt(side, t.data.teamType);
            CreateCommandTeam(t.data.name, side, &p, &t, 1, tt.commandClass, 0);
        }
    }
    AssignTeamControllers();
    CheckState();

    for (int n = 0; n < 64 && in.More(); ++n) {
        const int op = in.Next() % 10;
        switch (op) {
            case 0: SubmitOrderNode(NodeFrom(in)); break;
            case 1: {
                // The peer's node: none for a side other than the peer's may be queued.
                auto node = NodeFrom(in);
                const int otherSide = 1 - peerSide;
                const int before = CountSideNodes(SubmittedOrderList(), otherSide);
                const bool foreign = node->side != peerSide;
                const bool queued = SubmitPeerOrderNode(std::move(node), peerSide);
                Check(!(queued && foreign), "a peer's node for another side was queued");
                Check(CountSideNodes(SubmittedOrderList(), otherSide) == before, "a peer's node reached the host's side");
                break;
            }
            case 2: ExecuteSubmittedOrderNodes(); break;
            case 3: PruneOrderNodes(); break;
            case 4: {
                // An order event with any code for a current order or chain head.
                const int side = in.Next() % 2;
                const int count = TeamsInUse(side);
                if (count == 0) break;
                CommandTeam* ct = TeamAt(side, in.Next() % count).commandTeam;
                if (ct == nullptr) break;
                const CommandOrder* o = in.Next() % 2 ? ct->currentOrder.get() : ct->queuedOrder.get();
                const int code = in.Next() < 224 ? in.Next() % 34 : in.Signed16();
                if (o != nullptr) ApplyOrderNodeEvent(*o, code);
                break;
            }
            case 5: {
                // The battle team's bound order ends for a reason.
                const int side = in.Next() % 2;
                const int count = TeamsInUse(side);
                if (count == 0) break;
                BattleTeam& t = TeamAt(side, in.Next() % count);
                const int reason = in.Next() % 24;
                if (t.commandTeam == nullptr || reason == 11) break;  // 11 frees the team
                if (t.boundOrder == nullptr && t.commandTeam->queuedOrder) t.boundOrder = t.commandTeam->queuedOrder.get();
                EndTeamCurrentOrder(t, reason);
                break;
            }
            case 6: {
                // The host's waypoint event for a team, looked up by the ids it names.
                const int side = in.Next() - 64;
                const int teamId = in.Signed16();
                setup.nodes.targeted = NodeAt(in.Next() % 8 - 1);
                OrderNode* node = FindOrderNode(in.Next() % 2 ? GetActiveOrderList() : SubmittedOrderList(), side, teamId);
                PopOrderNodeWaypoint(node != nullptr ? node : NodeAt(in.Next() % 8 - 1));
                setup.nodes.targeted = nullptr;
                break;
            }
            case 7: {
                const int side = in.Next() - 64;
                const int teamId = in.Signed16();
                OrderNode* node = FindOrderNode(GetActiveOrderList(), side, teamId);
                DismountOrderNodeTeam(node != nullptr ? node : NodeAt(in.Next() % 8 - 1));
                break;
            }
            case 8: {
                const int teamId = in.Next() % 3 == 0 ? in.Signed16() : in.Next() % kMaxTeams;
                const int side = in.Next() % 3 == 0 ? in.Signed16() : in.Next() % 2;
                const int type = in.Next() % 3 == 0 ? in.Signed16() : in.Next() % 16;
                ShowOrderOutcomeMessage(teamId, side, type, OutcomeCode(in), in.Next() % 2);
                break;
            }
            default: {
                // A waypoint popped from any node of the lists.
                PopOrderNodeWaypoint(NodeAt(in.Next() % 8));
                break;
            }
        }
        CheckState();
    }

    ClearOrderLists();
    FreeAllCommandTeams();
    FreeOrderLists();
    CommandLayer() = CommandLayerState();
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
