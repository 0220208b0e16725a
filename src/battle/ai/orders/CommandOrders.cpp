/*
 * Creates, links, unlinks and finishes the orders of command teams. A team owns one current order
 * and a chain of queued ones, while its battle team may hold an unowned bound link to an order,
 * which must be cleared when that order leaves. FinishCommandOrder takes an end code, deals with
 * invalid orders, the partner team and the freeing of the team, and then chooses by order type and
 * code whether to cancel, drop the chain or put a follow-up at its head. Cancels and partner
 * finishes can free orders, so the code looks an order up again by serial before touching it
 * afterwards.
 */
#include "battle/ai/orders/CommandOrders.h"

#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"

namespace {
// Holds the running command period and the next order serial, both stamped on new orders by
// NewCommandOrder.
CommandLayerState gLayer;
// The teams whose freeing (code 21) is under way; a finish reached for one
// of them again does nothing (a freeing may start another inside it).
std::vector<const CommandTeam*> gTeamsBeingFreed;

bool IsBeingFreed(const CommandTeam* team) {
    for (const CommandTeam* t : gTeamsBeingFreed)
        if (t == team) return true;
    return false;
}

// Searches by serial because the caller's pointer may already be dangling after a cancel. Null
// means that the team no longer holds the order.
CommandOrderRecord* FindOwnedBySerial(const CommandTeam* team, uint32_t serial) {
    if (team == nullptr) return nullptr;
    if (CommandOrderRecord* c = AsRecord(team->currentOrder.get()); c != nullptr && c->serial == serial) return c;
    for (CommandOrder* o = team->queuedOrder.get(); o != nullptr; o = o->next.get()) {
        CommandOrderRecord* r = AsRecord(o);
        if (r != nullptr && r->serial == serial) return r;
    }
    return nullptr;
}

CommandOrderRecord* CurrentOf(const CommandTeam* team) {
    return team != nullptr ? AsRecord(team->currentOrder.get()) : nullptr;
}
// Returns -1 without a current order, which matches none of the type lists used here.
int CurrentTypeOf(const CommandTeam* team) {
    const CommandOrderRecord* c = CurrentOf(team);
    return c != nullptr ? c->type : -1;
}
bool TypeIn(int type, std::initializer_list<int> types) {
    for (int t : types)
        if (t == type) return true;
    return false;
}

void Cancel(CommandTeam* team, int code) { CancelCommandTeamOrder(team, code); }

// Frees the order when its owner still holds it, then empties the owner's chain.
CommandOrder* Drop(CommandTeam* owner, uint32_t serial) {
    if (CommandOrderRecord* o = FindOwnedBySerial(owner, serial)) {
        // Unlinking closes the gap in the chain, so the orders behind this one stay queued until
        // the reset below. The order itself is freed at the end of this block, even when it was
        // the current one.
        std::unique_ptr<CommandOrder> gone = UnlinkCommandOrder(o);
    }
    if (owner != nullptr) owner->queuedOrder.reset();
    return nullptr;
}

// A defend follow-up of an order: its direction, its facing-given bit, duration 1.
std::unique_ptr<CommandOrderRecord> DefendLike(CommandTeam* team, const CommandOrderRecord& from) {
    return DefendOrder(team, from.facing, (from.orderFlags & kOrderFacingGiven) ? 1 : 0, 1);
}

// A wait order of duration 1 at the team's position with the default facing.
std::unique_ptr<CommandOrderRecord> ShortWait(CommandTeam* team) {
    auto w = NewCommandOrder(team, 13);
    if (w) {
        w->duration = 1;
        w->facing = static_cast<uint8_t>(DefaultTeamFacing(team));
    }
    return w;
}

// Whether the team is still in the global list (a partner link is not owned
// and may outlive the team it names).
bool IsLiveTeam(const CommandTeam* team) {
    // Only addresses are compared and team is never followed, so a link to a team already freed
    // may be passed in.
    for (const auto& t : CommandTeamsOf().global)
        if (t.get() == team) return true;
    return false;
}

bool IsHead(const CommandTeam* team, const CommandOrder* order) {
    return team != nullptr && order != nullptr && team->queuedOrder.get() == order;
}

// Sets the density value (bits 1..4 of AI flags B) of the position's cell.
void SetCellDensity(const MapPosition& position, int value) {
    CellAnalysis* cell = CellAnalysisOf(position);
    if (cell == nullptr) return;
    // Clears bits 1 to 4 and writes the low four bits of value there: 5 is stored as 0xA, and 16
    // would be stored as 0. The other flags of the cell stay.
    cell->aiFlagsB = (cell->aiFlagsB & ~0x1Eu) | ((static_cast<uint32_t>(value) & 0xFu) << 1);
}

// Ends the team's current order rather than the engage order, and leaves a current order of type
// 11 alone. Codes 3 and 6 are passed on, others become 2. The result is always null, so
// FinishEngageTeamOrder can return it directly as "no follow-up".
std::unique_ptr<CommandOrderRecord> EndEngageTeam(CommandTeam* team, int code) {
    const int cur = CurrentTypeOf(team);
    if (cur < 0 || cur == 11) return nullptr;
    Cancel(team, (code == 3 || code == 6) ? code : 2);
    return nullptr;
}
}  // namespace

CommandLayerState& CommandLayer() { return gLayer; }

// Clock 1250 gives period 12. The narrowing to 16 bits makes long runs wrap round, so periods must
// be compared by their 16-bit difference, not by size.
int16_t CommandPeriodOfClock(int32_t clock) { return static_cast<int16_t>(clock / 100); }

CommandOrderRecord::~CommandOrderRecord() {
    // Destroy the rest of the chain first (each link clears its own bound link).
    next.reset();
    // The owner is read and written here, so it must still exist when its orders are destroyed.
    // The count of type 1 orders lowered here is the one NewCommandOrder checks against its limit.
    if (owner != nullptr) {
        if (owner->battleTeam != nullptr && owner->battleTeam->boundOrder == this) owner->battleTeam->boundOrder = nullptr;
        if (type == 1 && owner->typeOneOrders > 0) --owner->typeOneOrders;
    }
}

CommandOrderRecord* CommandOrderRecord::nextRecord() const { return AsRecord(next.get()); }

// Gives null both for null and for an order that is not a record, so callers need a single test.
CommandOrderRecord* AsRecord(CommandOrder* order) { return dynamic_cast<CommandOrderRecord*>(order); }
const CommandOrderRecord* AsRecord(const CommandOrder* order) { return dynamic_cast<const CommandOrderRecord*>(order); }

// The new order is linked nowhere: the caller owns it and has to put it into the team. Null comes
// back for no team, a type outside 0 to 15, or a type 1 order beyond the limit, so the result must
// be tested.
std::unique_ptr<CommandOrderRecord> NewCommandOrder(CommandTeam* team, int type) {
    if (team == nullptr || type < 0 || type > 15) return nullptr;
    if (type == 1) {
        // typeOneOrders counts living orders, raised below and lowered by the destructor, so steps
        // not yet linked count as well.
        if (team->typeOneOrders >= kMaxRouteSteps) return nullptr;
    }
    auto o = std::make_unique<CommandOrderRecord>();
    o->type = type;
    o->owner = team;
    o->ownerId = team->serial;
    o->targetSerial = 0;
    o->goal = team->position;
    o->aimPoint = team->position;
    o->startPoint = team->position;
    o->createdPeriod = gLayer.commandPeriod;
    o->newOrderFlags = 1;
    // 255 lies outside the directions 0 to 7; ReverseOrderFacing refuses to turn it.
    o->facing = 255;
    o->serial = gLayer.nextOrderSerial++;
    if (type == 1) ++team->typeOneOrders;
    return o;
}

void FreeCommandOrder(std::unique_ptr<CommandOrder> order) { order.reset(); }

bool IsOrderOwned(const CommandTeam* team, const CommandOrder* order) {
    if (team == nullptr || order == nullptr) return false;
    if (team->currentOrder.get() == order) return true;
    for (const CommandOrder* o = team->queuedOrder.get(); o != nullptr; o = o->next.get())
        if (o == order) return true;
    return false;
}

// Hands the order over to the caller, and letting the result go frees it. An order taken from the
// chain comes without successors, as they close up behind it; a current order keeps its next link.
std::unique_ptr<CommandOrder> UnlinkCommandOrder(CommandOrder* order) {
    CommandOrderRecord* r = AsRecord(order);
    if (r == nullptr || r->owner == nullptr) return nullptr;
    CommandTeam* team = r->owner;
    std::unique_ptr<CommandOrder> out;
    if (team->currentOrder.get() == order) {
        out = std::move(team->currentOrder);
    } else {
        // Walks the owning links instead of the orders, so the head and a later order are taken
        // out by the same code.
        std::unique_ptr<CommandOrder>* link = &team->queuedOrder;
        while (*link && link->get() != order) link = &(*link)->next;
        // The order names this team as owner but the team does not hold it, so nothing is changed.
        if (!*link) return nullptr;
        out = std::move(*link);
        *link = std::move(out->next);
    }
    if (team->battleTeam != nullptr && team->battleTeam->boundOrder == order) team->battleTeam->boundOrder = nullptr;
    return out;
}

// A null order empties the chain, which is how the finish paths end without a follow-up. The
// returned pointer stays owned by the team.
CommandOrder* SetChainHead(CommandTeam* team, std::unique_ptr<CommandOrder> order) {
    if (team == nullptr) return nullptr;
    // The old chain is freed after the new one is in place, so destructors run while the team
    // already shows its new head.
    std::unique_ptr<CommandOrder> old = std::move(team->queuedOrder);
    team->queuedOrder = std::move(order);
    old.reset();
    return team->queuedOrder.get();
}

void FinishAndClearOrderChain(CommandTeam* team, int code) {
    if (team == nullptr || !team->queuedOrder) return;
    if (team->battleTeam != nullptr) team->battleTeam->boundOrder = nullptr;
    // The head is finished only beside a current order; otherwise the chain is just dropped. Any
    // follow-up the finish puts in the chain is dropped by the reset below.
    if (team->currentOrder) FinishCommandOrder(team->queuedOrder.get(), code);
    team->queuedOrder.reset();
}

// Returns the same order when it goes on, the new chain head when one takes over, and null
// otherwise. Null does not prove that the order was freed, since several paths return without
// touching it.
CommandOrder* FinishCommandOrder(CommandOrder* order, int code) {
    CommandOrderRecord* o = AsRecord(order);
    if (o == nullptr) return nullptr;
    CommandTeam* owner = o->owner;
    if (owner == nullptr || IsBeingFreed(owner)) return nullptr;
    // Kept by value because the order may be freed further down, and the serial is then the way to
    // find out.
    const uint32_t serial = o->serial;
    // 1. An order no longer valid is taken out of every link and freed.
    if (!(o->orderFlags & kOrderValid)) {
        std::unique_ptr<CommandOrder> gone = UnlinkCommandOrder(o);
        return nullptr;
    }
    // 2. The partner.
    if (o->secondTeam != nullptr) {
        if (o->secondTeam == owner) return nullptr;
        CommandTeam* partner = o->secondTeam;
        // Cleared before the partner is finished: the partner's order may name this team in turn,
        // and with the link still set the two would keep finishing each other.
        o->secondTeam = nullptr;
        if (IsLiveTeam(partner)) FinishAndClearOrderChain(partner, 2);
        o = FindOwnedBySerial(owner, serial);
        if (o == nullptr) return nullptr;  // the partner's chain took this order with it
    }
    // 3.
    owner->flagsC &= ~static_cast<uint32_t>(kCmdOrderFinished);
    // 4. The team is gone.
    if (code == 21) {
        // Works as a stack: a freeing started inside this one pushes and pops its own team first.
        // After the call the pointer is no longer followed.
        gTeamsBeingFreed.push_back(owner);
        FreeCommandTeamGone(owner);
        gTeamsBeingFreed.pop_back();
        return nullptr;
    }
    const int type = o->type;
    // 5. Orders that end only by a cancel.
    if (type < 1 || type > 15 || TypeIn(type, {2, 3, 4, 8, 14})) return nullptr;

    CommandOrderRecord* cur = CurrentOf(owner);
    const int curType = cur != nullptr ? cur->type : -1;

    // 6. Route steps.
    if (type == 1) {
        // A step further back in the chain cannot end before the ones ahead of it.
        if (!IsHead(owner, o)) return nullptr;
        switch (code) {
        case 0:
            if (o->next) {
                if (o->stepMark == 1) NotifyOrderEventToNode(*o, 25);
                // The successors are moved out before the old step is freed, because its
                // destructor destroys whatever still hangs on next.
                std::unique_ptr<CommandOrder> old = std::move(owner->queuedOrder);
                owner->queuedOrder = std::move(old->next);
                old.reset();
                return owner->queuedOrder.get();
            }
            if (cur == nullptr) return Drop(owner, serial);
            if (curType == 2 || curType == 3) {
                // The last step is done, so the move turns into a stay: a wait for type 2 with
                // arrival kind 13, otherwise a defend. The follow-up copies values from cur and so
                // must be built before the cancel, which may free cur.
                std::unique_ptr<CommandOrderRecord> follow;
                if (curType == 2 && cur->arrivalKind == 13) follow = MakeWaitOrder(owner, cur->duration, cur->facing);
                else follow = DefendLike(owner, *cur);
                Cancel(owner, curType == 2 ? 0 : 31);
                SetCommandTeamCurrentOrder(owner, std::move(follow));
                return nullptr;
            }
            // Type 8 is not cancelled: its goal is pulled to where the team now stands and its
            // plan set to stage 6, while the finished route is dropped.
            if (curType == 8) {
                cur->tileCursor = nullptr;
                cur->goal = owner->position;
                cur->planStage = 6;
            }
            return Drop(owner, serial);
        case 1:
            if (curType == 2 || curType == 8) {
                Cancel(owner, 2);
                return nullptr;
            }
            return Drop(owner, serial);
        case 4: {
            // The cover order needs nothing from the old orders, so it is made after the cancel
            // and then put in as the new chain.
            Cancel(owner, 4);
            std::unique_ptr<CommandOrderRecord> cover = TakeCoverOrder(owner);
            if (!cover) return nullptr;
            return SetChainHead(owner, std::move(cover));
        }
        case 10:
            // Type 2 survives with its plan back at stage 0 and loses its route; other current
            // orders are cancelled.
            if (curType == 2) {
                cur->planStage = 0;
                return Drop(owner, serial);
            }
            Cancel(owner, 10);
            return nullptr;
        case 27:
        case 28:
            if (cur == nullptr) return Drop(owner, serial);
            {
                // Built first, since it takes its facing from cur and the cancel may free that.
                std::unique_ptr<CommandOrderRecord> defend = DefendLike(owner, *cur);
                Cancel(owner, code);
                SetCommandTeamCurrentOrder(owner, std::move(defend));
            }
            return nullptr;
        case 29:
            // Unlike code 10, this sends a current order of any type back to stage 0 and cancels
            // none.
            if (cur != nullptr) cur->planStage = 0;
            return Drop(owner, serial);
        case 14:
        case 15:
            if (o->autoFlag()) {
                // A short wait takes this step's place; the rest of the route follows it.
                std::unique_ptr<CommandOrderRecord> wait = ShortWait(owner);
                // The rest is moved to the wait before SetChainHead frees this step, which would
                // otherwise take the route with it.
                if (wait) wait->next = std::move(o->next);
                return SetChainHead(owner, std::move(wait));
            }
            Cancel(owner, code);
            return nullptr;
        case 23:
        case 26:
            Cancel(owner, code);
            return nullptr;
        default:
            return Drop(owner, serial);
        }
    }
    // 7. Pause, defend and wait.
    if (type == 5 || type == 11 || type == 13) {
        switch (code) {
        case 0:
            // Only an order with its auto flag set runs out. The 16-bit difference holds across a
            // wrap: created in period 32766 and now at -32767, the age is 3, so duration 3 ends
            // here and duration 4 goes on.
            if (o->autoFlag() && static_cast<int16_t>(gLayer.commandPeriod - o->createdPeriod) >= o->duration)
                return Drop(owner, serial);
            return o;
        case 14:
        case 15:
            if (o->autoFlag()) {
                // The order stays in place, but a later code 0 drops it once it is one period old.
                o->duration = 1;
                return nullptr;
            }
            Cancel(owner, code);
            return nullptr;
        case 23:
            Cancel(owner, 23);
            return nullptr;
        default:
            return Drop(owner, serial);
        }
    }
    // 8. Engage a team.
    if (type == 6) {
        if (code == 4) return o;
        if (o->next) {
            // The follower is taken off first, because the cancel for code 23 frees the chain. It
            // is marked new and becomes the head, and FinishEngageTeamOrder is not asked.
            std::unique_ptr<CommandOrder> next = std::move(o->next);
            if (CommandOrderRecord* n = AsRecord(next.get())) n->orderFlags |= kOrderNew;
            if (code == 23) Cancel(owner, 23);
            // The cancel above may have freed this order already, hence the search by serial.
            if (CommandOrderRecord* still = FindOwnedBySerial(owner, serial)) {
                std::unique_ptr<CommandOrder> gone = UnlinkCommandOrder(still);
            }
            return SetChainHead(owner, std::move(next));
        }
        // Code 23 cancels first (the cancel frees this order with the chain).
        if (code == 23) {
            Cancel(owner, 23);
            return nullptr;
        }
        // A null result empties the chain. If this order was the head, SetChainHead frees it
        // together with the old chain.
        std::unique_ptr<CommandOrderRecord> r = FinishEngageTeamOrder(owner, code, o);
        return SetChainHead(owner, std::move(r));
    }
    // 9. Engage a position.
    if (type == 7) {
        if (code == 4) return o;
        if (code == 23) {
            Cancel(owner, 23);
            return nullptr;
        }
        std::unique_ptr<CommandOrderRecord> r = FinishEngagePositionOrder(o, code, owner);
        CommandOrder* head = SetChainHead(owner, std::move(r));
        // Free this order unless a cancel or the new head already did (a
        // current order of this type stays where it is).
        if (CommandOrderRecord* still = FindOwnedBySerial(owner, serial); still != nullptr && still != CurrentOf(owner)) {
            std::unique_ptr<CommandOrder> gone = UnlinkCommandOrder(still);
        }
        return head;
    }
    // 10. Types 9, 10, 12 and 15.
    if (!IsHead(owner, o)) return nullptr;
    // For type 15, code 26 cancels only in command classes 7 and 20; in other classes it drops the
    // chain like an ordinary end.
    if (code == 26 && type == 15 && (owner->commandClass == 7 || owner->commandClass == 20)) {
        Cancel(owner, 26);
        return nullptr;
    }
    if (code == 23) {
        Cancel(owner, 23);
        return nullptr;
    }
    return Drop(owner, serial);
}

// Returns the order that is to become the chain head, or null for none. It acts only on the head,
// so a current order of this type gets null, and it leaves the freeing to FinishCommandOrder.
std::unique_ptr<CommandOrderRecord> FinishEngagePositionOrder(CommandOrderRecord* order, int code, CommandTeam* team) {
    if (order == nullptr || !IsHead(team, order)) return nullptr;
    const int cur = CurrentTypeOf(team);
    if (!order->autoFlag()) {
        // With the auto flag set, code 3 skips this cancel and goes on to AddRefusedPosition
        // below. A current order of type 11 counts for code 24 but not for code 3.
        if ((code == 3 && TypeIn(cur, {7, 14})) || (code == 24 && TypeIn(cur, {7, 14, 11}))) {
            Cancel(team, code);
            return nullptr;
        }
    }
    // The smoke bit is worked out afresh on each pass that gets this far; the cancels above return
    // before it.
    if (CanCommandTeamFireSmokeNow(team)) team->flagsA |= kCmdCanFireSmoke;
    else team->flagsA &= ~static_cast<uint32_t>(kCmdCanFireSmoke);
    if ((code == 18 || code == 19) && TypeIn(cur, {11, 7, 14})) {
        Cancel(team, code);
        return nullptr;
    }
    if (code == 14 || code == 15) return ShortWait(team);
    if (code == 3) {
        AddRefusedPosition(team, order->goal);
        return nullptr;
    }
    if (code == 26) {
        Cancel(team, 26);
        return nullptr;
    }
    if (order->variant == 1 && code == 0) SetCellDensity(order->goal, 5);
    return nullptr;
}

// Returns the new chain head or null, like its counterpart for positions. An order with the auto
// flag mostly ends quietly, while one without it tends to end the current order too, through
// EndEngageTeam.
std::unique_ptr<CommandOrderRecord> FinishEngageTeamOrder(CommandTeam* team, int code, CommandOrderRecord* order) {
    if (order == nullptr || !IsHead(team, order)) return nullptr;
    const int cur = CurrentTypeOf(team);
    const bool isAuto = order->autoFlag() != 0;
    if (!isAuto) {
        if (code == 3 && TypeIn(cur, {7, 14})) {
            Cancel(team, 3);
            return nullptr;
        }
        if (code == 24) {
            if (TypeIn(cur, {7, 14, 11})) {
                Cancel(team, 24);
                return nullptr;
            }
            // With another current order, or none, the code is not passed on: EndEngageTeam
            // cancels with 2.
            return EndEngageTeam(team, code);
        }
    }
    if (code == 18) {
        if (TypeIn(cur, {11, 14})) {
            Cancel(team, 18);
            return nullptr;
        }
        return isAuto ? nullptr : EndEngageTeam(team, code);
    }
    if (code == 14 || code == 15) return ShortWait(team);
    if (code == 26) {
        Cancel(team, 26);
        return nullptr;
    }
    if (code == 3) {
        if (team->controller == 0 || cur == 11) {
            const MapPosition& goal = order->goal;
            const int c = goal.DirectionTo(team->position);
            const int d = CellStepDistance(goal, team->position);
            // Lowers the goal cell's cover value toward the team to one less than the distance. At
            // 4 steps a value of 6 becomes 3, while a value of 3 stays because it already falls
            // short of the team.
            if (c >= 0 && c < 8 && d <= GetCellDirectionCover(goal, c)) SetCellDirectionCover(goal, c, d - 1);
        }
        // A team without the movable flag keeps its current order; the engage order alone ends.
        if (!(team->flagsA & kCmdMovable)) return nullptr;
        return EndEngageTeam(team, code);
    }
    if (code == 0) {
        // With the engage bits at zero the auto flag does not matter: a movable team's current
        // order is ended either way.
        if (((order->orderFlags & kOrderEngageMask) >> kOrderEngageShift) == 0) {
            if (!(team->flagsA & kCmdMovable)) return nullptr;
            return EndEngageTeam(team, code);
        }
        return isAuto ? nullptr : EndEngageTeam(team, code);
    }
    return isAuto ? nullptr : EndEngageTeam(team, code);
}

// --- queries ------------------------------------------------------------------------------

CommandTeam* GetCommandOrderOwner(const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    return r != nullptr ? r->owner : nullptr;
}
CommandTeam* GetCommandOrderTarget(const CommandOrder* o) { return o != nullptr ? o->targetTeam : nullptr; }
bool IsCommandOrderValid(const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    return r != nullptr && (r->orderFlags & kOrderValid) != 0;
}
// Null reads as 1, in line with CommandOrderFlagClear, which is false for null.
int GetOrderAutoFlag(const CommandOrder* o) { return o != nullptr ? static_cast<int>(o->newOrderFlags) : 1; }
int GetOrderModeB(const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    return r != nullptr ? r->modeB : 3;
}
int GetOrderVariant(const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    return r != nullptr ? r->variant : 0;
}
bool CommandOrderFlagClear(const CommandOrder* o) { return o != nullptr && o->newOrderFlags == 0; }
bool IsFinalLegOrder(const CommandOrder* o) {
    const CommandOrderRecord* r = AsRecord(o);
    return r != nullptr && (r->orderFlags & kOrderFinalLeg) != 0;
}
// Turns the facing by half a circle, so 1 becomes 5 and 6 becomes 2. The flag lets this happen
// once per order: a second call returns false instead of turning it back.
bool ReverseOrderFacing(CommandOrder* o) {
    CommandOrderRecord* r = AsRecord(o);
    if (r == nullptr || (r->orderFlags & kOrderFacingReversed) || r->facing > 7) return false;
    r->facing = static_cast<uint8_t>((r->facing + 4) % 8);
    r->orderFlags |= kOrderFacingReversed;
    return true;
}
