// A long stream of mixed operations on the order nodes and command orders of
// a small battle (the same kinds the order-node fuzz target drives): after
// each one the lists must stay sound, no node may sit in two lists and a
// peer's node for the host's side is never queued. Run under ASan, this
// checks the ownership of nodes and orders on every freeing path.
#include <gtest/gtest.h>

#include <set>

#include "OrderWorld.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/units/BattleRecords.h"

using namespace ordertest;

namespace {
struct Lcg {
    uint32_t s;
    uint32_t Next() {
        s = s * 1103515245u + 12345u;
        return s >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

void CheckLists(std::set<const OrderNode*>* seen, const OrderNodeList* l) {
    int n = 0;
    const OrderNode* prev = nullptr;
    for (const OrderNode* p = l->first; p != nullptr; p = p->next) {
        ASSERT_EQ(p->prev, prev);
        ASSERT_TRUE(seen->insert(p).second) << "a node in two lists";
        prev = p;
        ++n;
    }
    ASSERT_EQ(l->last, prev);
    ASSERT_EQ(n, l->count);
}

std::unique_ptr<OrderNode> RandomNode(Lcg& r) {
    auto n = NewOrderNode();
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 9, -1};
    n->kind = kinds[r.Below(12)];
    n->side = static_cast<uint8_t>(r.Below(3));
    n->teamId = static_cast<int16_t>(r.Below(4) - 1);
    n->targetSide = static_cast<uint8_t>(r.Below(3));
    n->targetTeamId = static_cast<int16_t>(r.Below(3) - 1);
    n->commandType = r.Below(17);
    SetOrderNodeTarget(n.get(), r.Below(1000) - 100, r.Below(1000) - 100);
    n->waypointCount = r.Below(23);
    for (auto& w : n->waypoints) w = {r.Below(900) - 50, r.Below(900) - 50};
    n->modeA = r.Below(5);
    n->modeB = r.Below(5);
    n->routeKind = static_cast<int16_t>(r.Below(7) - 2);
    n->direction = static_cast<uint8_t>(r.Below(10));
    n->duration = static_cast<int16_t>(r.Below(5));
    n->editingWaypoint = static_cast<uint8_t>(r.Below(2));
    return n;
}
}  // namespace

TEST(OrderStreamTest, MixedOperationsKeepOwnershipSound) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        OrderWorld w;
        w.f.units.battle.battlePhase = seed % 2 == 0;
        Lcg r{seed};
        for (int step = 0; step < 600; ++step) {
            switch (r.Below(9)) {
            case 0:
            case 1: SubmitOrderNode(RandomNode(r)); break;
            case 2: {
                auto n = RandomNode(r);
                const bool hostSide = n->side != 1;
                const bool queued = SubmitPeerOrderNode(std::move(n), 1);
                if (hostSide) ASSERT_FALSE(queued);
                break;
            }
            case 3: ExecuteSubmittedOrderNodes(); break;
            case 4: PruneOrderNodes(); break;
            case 5: {
                // An order event with a code for a team's current order or chain head.
                BattleTeam& t = w.f.Team(r.Below(2), 0);
                CommandTeam* ct = t.commandTeam;
                if (ct == nullptr) break;
                const CommandOrder* o = r.Below(2) ? ct->currentOrder.get() : ct->queuedOrder.get();
                if (o != nullptr) ApplyOrderNodeEvent(*o, r.Below(34));
                break;
            }
            case 6: {
                // The battle team's bound order ends for a reason.
                BattleTeam& t = w.f.Team(0, r.Below(2));
                if (t.commandTeam == nullptr) break;
                if (t.boundOrder == nullptr && t.commandTeam->queuedOrder)
                    t.boundOrder = t.commandTeam->queuedOrder.get();
                const int reason = r.Below(20);
                if (reason == 11) break;  // frees the team; covered elsewhere
                EndTeamCurrentOrder(t, reason);
                break;
            }
            case 7: {
                // A chain for a team: a route step or an engage step with a next step.
                CommandTeam* ct = w.f.Team(0, r.Below(2)).commandTeam;
                if (ct == nullptr || !ct->currentOrder) break;
                auto head = NewCommandOrder(ct, r.Below(2) ? 1 : 6);
                if (!head) break;
                head->stepMark = static_cast<uint8_t>(r.Below(2));
                head->next = NewCommandOrder(ct, 1);
                SetChainHead(ct, std::move(head));
                break;
            }
            case 8: PopOrderNodeWaypoint(FirstActiveOrderNode()); break;
            }
            std::set<const OrderNode*> seen;
            CheckLists(&seen, SubmittedOrderList());
            CheckLists(&seen, GetActiveOrderList());
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < 2 && i < TeamsInUse(side); ++i) {
                    const BattleTeam& t = w.f.Team(side, i);
                    if (t.boundOrder != nullptr) {
                        ASSERT_NE(t.commandTeam, nullptr);
                        ASSERT_TRUE(IsOrderOwned(t.commandTeam, t.boundOrder));
                    }
                }
            if (HasFatalFailure()) return;
        }
    }
}
