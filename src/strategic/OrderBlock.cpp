// The end-of-turn order block of a network campaign and the shared random
// table's hand-over. The block is written and read field by field at the
// offsets of docs/formats.md. What the peer sends is checked whole before
// anything of it is applied: only the other side's BGs, support only for the
// other side's BGs and for maps of this campaign, shared numbers 1..511.
#include <algorithm>

#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "rules/RulesArithmetic.h"

namespace {

// Answers when no network has been installed, so InstalledStrategicNetwork can return a reference
// without a null case.
StrategicNetwork gLeastNetwork;
// Borrowed, not owned: whoever installs a network must keep it alive until another one, or null,
// is installed.
StrategicNetwork* gNetwork = nullptr;

// Low byte first: 300 (0x012C) is stored as 2C 01, and -1 as FF FF. Going through the unsigned
// type keeps the bit pattern of negative values.
void PutBlockI16(OrderBlockBytes& b, int at, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    b[at] = static_cast<uint8_t>(u & 0xFF);
    b[at + 1] = static_cast<uint8_t>(u >> 8);
}
// Shifting byte by byte fixes the order in the block whatever the machine's own byte order, so the
// two peers read the same value.
void PutBlockI32(OrderBlockBytes& b, int at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>((u >> (8 * k)) & 0xFF);
}
// The inverse of PutBlockI16: bytes FE FF join to 0xFFFE, which the signed cast turns back into
// -2.
int16_t GetBlockI16(const OrderBlockBytes& b, int at) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}
int32_t GetBlockI32(const OrderBlockBytes& b, int at) {
    // Collected unsigned, so that shifting the fourth byte up by 24 does not run into a sign bit.
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(b[at + k]) << (8 * k);
    return static_cast<int32_t>(u);
}

// The 232-byte form of a side's orders inside the block (offsets from 768).
constexpr int kBlockAirSupportAt = 0;
// The three BG lists lie 40 bytes apart, room for ten 4-byte indices each, and the map lists below
// lie 10 apart, room for ten single bytes. More than ten entries would run into the next list.
constexpr int kBlockMortarAt = 40;
constexpr int kBlockNavalAt = 80;
constexpr int kBlockResupplyMapsAt = 120;
constexpr int kBlockStrikeMapsAt = 130;
constexpr int kBlockBombardMapsAt = 140;
constexpr int kBlockResupplyAllowanceAt = 216;
constexpr int kBlockAirAllowanceAt = 220;
constexpr int kBlockMortarAllowanceAt = 224;
// The last field: 228 plus its 4 bytes gives the 232 of the whole form.
constexpr int kBlockNavalAllowanceAt = 228;

// Used on numbers received from the peer. Zero and negative values fail, so a pair of FF bytes,
// read as -1, is refused too.
bool IsSharedNumber(int v) { return v >= 1 && v <= 511; }

}  // namespace

// Empty entries are -1 for BGs and 255 for maps. Both are written as bytes of FF, the same as the
// filler of PackOrderBlock, so an empty list looks the same whether it was written or left alone.
OrderBlockOrders::OrderBlockOrders() {
    std::fill(std::begin(airSupportBGs), std::end(airSupportBGs), -1);
    std::fill(std::begin(mortarSupportBGs), std::end(mortarSupportBGs), -1);
    std::fill(std::begin(navalSupportBGs), std::end(navalSupportBGs), -1);
    std::fill(std::begin(airResupplyMaps), std::end(airResupplyMaps), uint8_t{255});
    std::fill(std::begin(airStrikeMaps), std::end(airStrikeMaps), uint8_t{255});
    std::fill(std::begin(bombardmentMaps), std::end(bombardmentMaps), uint8_t{255});
}

OrderBlockBytes PackOrderBlock(const OrderBlockContents& c) {
    OrderBlockBytes b;
    // The filler carries meaning: an entry skipped below reads back with map 255, and a block
    // without shared numbers is recognised by its untouched bytes.
    b.fill(0xFF);
    for (int i = 0; i < kOrderBlockEntries; ++i) {
        const OrderBlockEntry& e = c.entries[i];
        if (e.map == 255) continue;
        // An entry holds the map at byte 0, the slot at 2 and 3, the turn state at 4 to 7 and the
        // move target at 8. Byte 1 is not written and keeps the filler. The entry's position is
        // the BG index, which is why no index is stored.
        const int at = i * kOrderBlockEntryBytes;
        b[at] = e.map;
        PutBlockI16(b, at + 2, e.slot);
        PutBlockI32(b, at + 4, e.turnState);
        b[at + 8] = e.moveTarget;
    }
    const OrderBlockOrders& o = c.orders;
    const int base = kOrderBlockOrdersAt;
    for (int k = 0; k < kSupportEntries; ++k) {
        PutBlockI32(b, base + kBlockAirSupportAt + 4 * k, o.airSupportBGs[k]);
        PutBlockI32(b, base + kBlockMortarAt + 4 * k, o.mortarSupportBGs[k]);
        PutBlockI32(b, base + kBlockNavalAt + 4 * k, o.navalSupportBGs[k]);
        b[base + kBlockResupplyMapsAt + k] = o.airResupplyMaps[k];
        b[base + kBlockStrikeMapsAt + k] = o.airStrikeMaps[k];
        b[base + kBlockBombardMapsAt + k] = o.bombardmentMaps[k];
    }
    // Without numbers the area stays all FF, which UnpackOrderBlock takes as none sent.
    if (c.hasSharedNumbers)
        for (int k = 0; k < kOrderBlockSharedNumbers; ++k) PutBlockI16(b, kOrderBlockRandomAt + 2 * k, c.sharedNumbers[k]);
    PutBlockI32(b, base + kBlockResupplyAllowanceAt, o.airResupplyAllowance);
    PutBlockI32(b, base + kBlockAirAllowanceAt, o.airSupportAllowance);
    PutBlockI32(b, base + kBlockMortarAllowanceAt, o.mortarAllowance);
    PutBlockI32(b, base + kBlockNavalAllowanceAt, o.navalAllowance);
    return b;
}

// Reads the offsets PackOrderBlock writes, so a change to one needs the same change in the other.
// Values are taken as they come; ApplyPeerOrderBlock does the range checks.
OrderBlockContents UnpackOrderBlock(const OrderBlockBytes& b) {
    OrderBlockContents c;
    for (int i = 0; i < kOrderBlockEntries; ++i) {
        const int at = i * kOrderBlockEntryBytes;
        OrderBlockEntry& e = c.entries[i];
        e.map = b[at];
        // The other fields of an empty entry keep their defaults, since the bytes behind them are
        // just filler.
        if (e.map == 255) continue;
        e.slot = GetBlockI16(b, at + 2);
        e.turnState = GetBlockI32(b, at + 4);
        e.moveTarget = b[at + 8];
    }
    OrderBlockOrders& o = c.orders;
    const int base = kOrderBlockOrdersAt;
    for (int k = 0; k < kSupportEntries; ++k) {
        o.airSupportBGs[k] = GetBlockI32(b, base + kBlockAirSupportAt + 4 * k);
        o.mortarSupportBGs[k] = GetBlockI32(b, base + kBlockMortarAt + 4 * k);
        o.navalSupportBGs[k] = GetBlockI32(b, base + kBlockNavalAt + 4 * k);
        o.airResupplyMaps[k] = b[base + kBlockResupplyMapsAt + k];
        o.airStrikeMaps[k] = b[base + kBlockStrikeMapsAt + k];
        o.bombardmentMaps[k] = b[base + kBlockBombardMapsAt + k];
    }
    // Numbers in the range 1 to 511 cannot be mistaken for the filler: their high byte is 0 or 1,
    // as 511 is stored as FF 01.
    c.hasSharedNumbers = !std::all_of(b.begin() + kOrderBlockRandomAt,
                                      b.begin() + kOrderBlockRandomAt + 2 * kOrderBlockSharedNumbers,
                                      [](uint8_t v) { return v == 0xFF; });
    if (c.hasSharedNumbers)
        for (int k = 0; k < kOrderBlockSharedNumbers; ++k) c.sharedNumbers[k] = GetBlockI16(b, kOrderBlockRandomAt + 2 * k);
    o.airResupplyAllowance = GetBlockI32(b, base + kBlockResupplyAllowanceAt);
    o.airSupportAllowance = GetBlockI32(b, base + kBlockAirAllowanceAt);
    o.mortarAllowance = GetBlockI32(b, base + kBlockMortarAllowanceAt);
    o.navalAllowance = GetBlockI32(b, base + kBlockNavalAllowanceAt);
    return c;
}

// Null takes the installed network out again, and gLeastNetwork answers from then on.
void InstallStrategicNetwork(StrategicNetwork* network) { gNetwork = network; }

StrategicNetwork& InstalledStrategicNetwork() { return gNetwork ? *gNetwork : gLeastNetwork; }

// --- the map's side -----------------------------------------------------------------------------

StrategicNetwork& StrategicMap::Network() const { return network_ ? *network_ : InstalledStrategicNetwork(); }

void StrategicMap::HandOverSharedRandomTable() {
    if (!IsNetworkGame()) return;
    // A working copy, so that the network call does not write into randomTable_ itself. It has the
    // block's size, which must not be smaller than kSharedRandomNumbers.
    int16_t table[kOrderBlockSharedNumbers];
    std::copy(randomTable_, randomTable_ + kSharedRandomNumbers, table);
    // The host offers its table and ignores the answer. The joiner passes the same buffer to be
    // filled; if the call fails or a number is out of range, it keeps the table it had.
    if (context_->IsHost()) {
        Network().HandOverSharedRandomTable(table, true);
    } else if (context_->IsJoiner() && Network().HandOverSharedRandomTable(table, false)) {
        // The host's table is taken only when every number is a dice value.
        if (std::all_of(table, table + kSharedRandomNumbers, [](int16_t v) { return IsSharedNumber(v); }))
            SetSharedRandomTable(table);
    }
}

// Not a plain read on the host: each call rolls new numbers and replaces the host's table, so it
// should run once for each exchange.
OrderBlockBytes StrategicMap::MakeOrderBlock() {
    OrderBlockContents c;
    const int L = LocalSide();
    const GameState* gs = State();
    const BattleGroupList* list = gs ? &gs->campaign.battleGroups : nullptr;
    // BG indices below the non-static count; the block has room for 64.
    const int count = list ? std::clamp(list->Count() - list->staticCount, 0, kOrderBlockEntries) : 0;
    // Entry i belongs to BG i, so both machines must number their battle groups alike.
    for (int i = 0; i < count; ++i) {
        const BGROUP_data_class* g = list->At(i);
        const StrategicNode* n = FindNodeOfBG(i);
        // Groups of the other side or on no node are passed over, and their entries stay as
        // OrderBlockContents created them.
        if (!g || g->side != L || !n) continue;
        const int16_t slot = n->SlotOfBG(i);
        // The move target sits at side * 2 + slot: for side 1 in slot 1 that is index 3.
        c.entries[i] = OrderBlockEntry{n->mapIndex, slot, TurnState(i), n->moveTarget[L * 2 + slot]};
    }
    const SideOrders& o = orders_[L];
    std::copy(o.airSupportBGs, o.airSupportBGs + kSupportEntries, c.orders.airSupportBGs);
    std::copy(o.mortarSupportBGs, o.mortarSupportBGs + kSupportEntries, c.orders.mortarSupportBGs);
    std::copy(o.navalSupportBGs, o.navalSupportBGs + kSupportEntries, c.orders.navalSupportBGs);
    std::copy(o.airResupplyMaps, o.airResupplyMaps + kSupportEntries, c.orders.airResupplyMaps);
    std::copy(o.airStrikeMaps, o.airStrikeMaps + kSupportEntries, c.orders.airStrikeMaps);
    std::copy(o.bombardmentMaps, o.bombardmentMaps + kSupportEntries, c.orders.bombardmentMaps);
    c.orders.airResupplyAllowance = o.airResupplyAllowance;
    c.orders.airSupportAllowance = o.airSupportAllowance;
    c.orders.mortarAllowance = o.mortarAllowance;
    c.orders.navalAllowance = o.navalAllowance;
    // Only the host draws. It installs the numbers it is about to send, and the joiner installs
    // the same ones in ApplyPeerOrderBlock, so both sides continue from one table.
    if (context_->IsHost()) {
        c.hasSharedNumbers = true;
        for (int16_t& v : c.sharedNumbers) v = COM_RollDice();  // draw: the host's 32 dice rolls
        SetSharedRandomTable(c.sharedNumbers);
    }
    return PackOrderBlock(c);
}

// Works in two passes over the unpacked block: the first only checks and may return false, the
// second applies. A refused block therefore leaves the map as it was, and a new check belongs in
// the first pass.
bool StrategicMap::ApplyPeerOrderBlock(const OrderBlockBytes& block) {
    const int O = 1 - LocalSide();
    const GameState* gs = State();
    if (!gs) return false;
    const BattleGroupList& list = gs->campaign.battleGroups;
    // Taken from this machine's own list, so entries of the block at or beyond the count are not
    // looked at.
    const int count = std::clamp(list.Count() - list.staticCount, 0, kOrderBlockEntries);
    const int maps = MapCount();
    const OrderBlockContents c = UnpackOrderBlock(block);

    // Every check first: a block that fails one is refused whole.
    for (int i = 0; i < count; ++i) {
        const OrderBlockEntry& e = c.entries[i];
        if (e.map == 255) continue;
        // Turn states -1, 0, 1, 3, 4 and 5 pass; 2 refuses the block. The map and slot must be in
        // range because they come from the peer and the slot indexes n->bg below.
        if (e.map >= maps || (e.slot != 0 && e.slot != 1) || !(e.turnState == -1 || e.turnState == 0 ||
                                                               e.turnState == 1 || (e.turnState >= 3 && e.turnState <= 5)))
            return false;
        if (e.moveTarget != 255 && e.moveTarget >= maps) return false;
        const StrategicNode* n = FindNodeOfBG(i);
        if (!n) continue;  // not on a node here: passed over
        // Only the other side's BGs; a slot the side does not fill here cannot be swapped into.
        if (n->SideOfBG(i) != O || list.At(i)->side != O) return false;
        // A differing slot asks for a swap. With O = 1 and slot 1 requested, bg[3] must hold a BG
        // here.
        if (e.slot != n->SlotOfBG(i) && n->bg[O * 2 + e.slot] == -1) return false;
    }
    auto isOtherSideBG = [&](int32_t bg) {
        // An empty list entry is valid; without this the usual partly filled list would refuse the
        // block.
        if (bg == -1) return true;
        const BGROUP_data_class* g = list.At(bg);
        return bg >= 0 && bg < kPerBGEntries && g && g->side == O;
    };
    for (int k = 0; k < kSupportEntries; ++k) {
        if (!isOtherSideBG(c.orders.airSupportBGs[k]) || !isOtherSideBG(c.orders.mortarSupportBGs[k]) ||
            !isOtherSideBG(c.orders.navalSupportBGs[k]))
            return false;
        // The map lists mark an empty entry with 255, so that value is let through before the
        // range test.
        for (uint8_t m : {c.orders.airResupplyMaps[k], c.orders.airStrikeMaps[k], c.orders.bombardmentMaps[k]})
            if (m != 255 && m >= maps) return false;
    }
    // The host's block carries the next shared numbers (the joiner's carries none).
    const bool takeTable = context_->IsJoiner();
    // The joiner needs a complete set of valid numbers. On the host this test is skipped, and
    // numbers in a joiner's block have no effect.
    if (takeTable && (!c.hasSharedNumbers ||
                      !std::all_of(c.sharedNumbers, c.sharedNumbers + kOrderBlockSharedNumbers, IsSharedNumber)))
        return false;

    // The first change to the map; no check that could refuse the block comes after it.
    if (takeTable) SetSharedRandomTable(c.sharedNumbers);
    for (int i = 0; i < count; ++i) {
        const OrderBlockEntry& e = c.entries[i];
        StrategicNode* n = e.map == 255 ? nullptr : FindNodeOfBG(i);
        if (!n) continue;
        // The swap moves both BGs of the side. If BG 3 goes from slot 0 to 1, BG 5 lands in slot
        // 0, so its own entry asking for slot 0 matches and does not swap them back.
        if (e.slot != n->SlotOfBG(i)) n->SwapBGSlots(O, 0, 1);
        switch (e.turnState) {
            case 0:
                // The move is ordered first and the state then put back to 0, which distinguishes
                // it from state 1, where whatever OrderMove sets stays. A refused move leaves the
                // state alone.
                if (e.moveTarget != 255 && OrderMove(i, e.moveTarget)) SetTurnState(i, 0);
                break;
            case 1:
                if (e.moveTarget != 255) OrderMove(i, e.moveTarget);
                break;
            case 3:
            case 4:
            case 5:
                // The reset comes first so that a move still pending here is gone before the hold,
                // merge or withdraw state is set.
                ResetBGTurnState(i);
                SetTurnState(i, e.turnState);
                break;
            // State -1 gives no order; a slot swap made above still stands.
            default:
                break;
        }
    }
    const OrderBlockOrders& o = c.orders;
    // Support follows the moves and slot swaps. The answers of these calls are not looked at, so
    // one refused order is passed over and the rest still go through.
    for (int k = 0; k < kSupportEntries; ++k) {
        if (o.airResupplyMaps[k] != 255) OrderAirResupply(O, o.airResupplyMaps[k]);
        if (o.airStrikeMaps[k] != 255) OrderAirStrike(O, o.airStrikeMaps[k]);
        if (o.bombardmentMaps[k] != 255) OrderBombardment(O, o.bombardmentMaps[k]);
        if (o.airSupportBGs[k] != -1) AssignAirSupport(o.airSupportBGs[k]);
        if (o.mortarSupportBGs[k] != -1) AssignMortarSupport(o.mortarSupportBGs[k]);
        if (o.navalSupportBGs[k] != -1) {
            // On the BG's own map: its slot's node, or the map it garrisons.
            const StrategicNode* n = FindNodeOfBG(o.navalSupportBGs[k]);
            if (n == nullptr) n = FindNodeOfGarrison(o.navalSupportBGs[k]);
            if (n != nullptr) AssignNavalSupport(o.navalSupportBGs[k], n->mapIndex);
        }
    }
    // True says the block passed the checks, not that each order in it was accepted.
    return true;
}

bool StrategicMap::ExchangeOrders() {
    // One buffer serves both ways: it goes out with the local orders and, when the exchange
    // succeeds, is read as the peer's. That is why a failed exchange must return before applying
    // it.
    OrderBlockBytes block = MakeOrderBlock();
    // No block: the wait ended without one; the local block is never applied as the peer's.
    if (!Network().ExchangeTurnOrders(block)) return false;
    // A block that is refused gives the same false as an exchange that failed, so the caller
    // cannot tell the two apart.
    return ApplyPeerOrderBlock(block);
}
