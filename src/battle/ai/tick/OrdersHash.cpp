#include "battle/ai/tick/OrdersHash.h"

#include "battle/ai/command/AIGroups.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/command/Commander.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/ai/orders/OrderNodes.h"
#include "core/StateHasher.h"

namespace {
void Position(StateHasher& h, const MapPosition& p) {
    h.I8(p.cellColumn);
    h.I8(p.cellRow);
    h.I8(p.subPosition);
    h.I8(p.element);
    h.I16(p.tileIndex);
}

void Current(StateHasher& h, const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    h.I32(o != nullptr ? o->type : -1);
    if (o == nullptr) return;
    Position(h, o->goal);
    h.U8(o->facing);
    h.U32(o->newOrderFlags);
    h.Bool(o->targetTeam != nullptr);
    h.I16(o->targetSerial);
    if (r == nullptr) return;
    h.I16(r->planStage);
    h.I16(r->duration);
    h.U32(r->orderFlags);
    h.I16(r->createdPeriod);
    h.I32(r->arrivalKind);
}
}  // namespace

void HashCommandOrders(StateHasher& h) {
    const CommandTeamLists& lists = CommandTeamsOf();
    h.U32(static_cast<uint32_t>(lists.global.size()));
    for (const auto& t : lists.global) {
        h.I16(t->serial);
        Current(h, t->currentOrder.get());
        int steps = 0;
        for (const CommandOrder* o = t->queuedOrder.get(); o != nullptr; o = o->next.get()) {
            h.I32(o->type);
            Position(h, o->goal);
            ++steps;
        }
        h.I32(steps);
    }
    const OrderNodeList* submitted = SubmittedOrderList();
    const OrderNodeList* active = GetActiveOrderList();
    h.I16(submitted != nullptr ? submitted->count : -1);
    h.I16(active != nullptr ? active->count : -1);
    const CommandLayerState& layer = CommandLayer();
    h.I16(layer.commandPeriod);
    h.U8(layer.turnSide);
    h.U8(layer.latchA);
    h.U8(layer.latchB);
    // The cells' command-layer words: the fire marks, the flags (unseen,
    // density, side present, crowding), the burning word and the direction
    // codes; then the refresh flag of the fire marks.
    for (const CellAnalysis& a : CurrentBattleMap().cells) {
        h.U32(a.aiFlagsA);
        h.U32(a.aiFlagsB);
        h.U32(a.aiFlagsC);
        h.U32(a.directionCodes);
    }
    h.Bool(CellThreatRefreshFlag());
    // The commander (nothing while the computer plays neither side).
    HashCommander(h);
    // The commander's groups.
    HashAIGroups(h);
    // The contact-made flag: walked only once set, so the lines of runs
    // that never make contact (the scripted goldens) stay as they were.
    if (layer.firstContact) h.U8(1);
}

uint64_t HashCommandOrders() {
    StateHasher h;
    HashCommandOrders(h);
    return h.Value();
}
