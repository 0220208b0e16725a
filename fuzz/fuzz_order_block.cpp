// libFuzzer target: the end-of-turn order block and the battle set-up record
// of a network peer. The first byte chooses the receiver's role (host or
// joiner); then a 1000-byte block (cut short inputs are padded with 0xFF) and
// a 20-byte set-up record. On the demo campaign at a turn's end the block is
// checked and applied; none of the receiver's own BGs may change place, turn
// state or move target, and its own side's orders must stay as they were.
// Seed corpus: fuzz/corpus/fuzz_order_block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/map/MapControl.h"
#include "rules/GameRandom.h"
#include "support/DemoCampaign.h"

namespace {

struct OwnBG {
    int bg, map, slot, state, target;
    bool operator==(const OwnBG&) const = default;
};

std::vector<OwnBG> OwnBGs(const class StrategicMap& map, int side) {
    std::vector<OwnBG> out;
    for (const auto& n : map.Nodes())
        for (int k = 0; k < 2; ++k) {
            const int i = side * 2 + k;
            if (n->bg[i] != -1) out.push_back({n->bg[i], n->mapIndex, k, map.TurnState(n->bg[i]), n->moveTarget[i]});
        }
    return out;
}

bool SameOrders(const SideOrders& a, const SideOrders& b) {
    return std::memcmp(a.airSupportBGs, b.airSupportBGs, sizeof a.airSupportBGs) == 0 &&
           std::memcmp(a.mortarSupportBGs, b.mortarSupportBGs, sizeof a.mortarSupportBGs) == 0 &&
           std::memcmp(a.navalSupportBGs, b.navalSupportBGs, sizeof a.navalSupportBGs) == 0 &&
           std::memcmp(a.airResupplyMaps, b.airResupplyMaps, sizeof a.airResupplyMaps) == 0 &&
           std::memcmp(a.airStrikeMaps, b.airStrikeMaps, sizeof a.airStrikeMaps) == 0 &&
           std::memcmp(a.bombardmentMaps, b.bombardmentMaps, sizeof a.bombardmentMaps) == 0 &&
           a.airResupplyAllowance == b.airResupplyAllowance && a.airSupportAllowance == b.airSupportAllowance &&
           a.mortarAllowance == b.mortarAllowance && a.navalAllowance == b.navalAllowance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::DemoCampaign demo("fuzz_order_block");
    if (size == 0) return 0;
    const bool host = (data[0] & 1) == 0;
    OrderBlockBytes block;
    block.fill(0xFF);
    std::memcpy(block.data(), data + 1, std::min<size_t>(size - 1, kOrderBlockBytes));
    uint8_t setupBytes[20];
    std::memset(setupBytes, 0xFF, sizeof setupBytes);
    if (size > 1 + kOrderBlockBytes)
        std::memcpy(setupBytes, data + 1 + kOrderBlockBytes, std::min<size_t>(size - 1 - kOrderBlockBytes, 20));

    auto gs = demo.Copy();
    auto context = std::make_shared<fuzzsupport::FixedContext>();
    context->state = gs.get();
    context->network = true;
    context->host = host;
    context->joiner = !host;
    context->localSide = host ? 0 : 1;
    auto map = demo.MapFor(context);
    try {
        SetRandomSeed(7);
        if (!map->NewCampaign(gs.get())) return 0;
        map->BeginTurn();
        const int own = map->LocalSide();
        const std::vector<OwnBG> before = OwnBGs(*map, own);
        const SideOrders orders = map->Orders(own);
        map->ApplyPeerOrderBlock(block);
        if (OwnBGs(*map, own) != before || !SameOrders(map->Orders(own), orders)) __builtin_trap();
        // The set-up record as the joiner takes it: counts 0..2, zones -1 or 0..15.
        const CampaignBattleSetup setup = CampaignBattleSetup::FromBytes(setupBytes, true);
        for (int s = 0; s < 2; ++s) {
            if (setup.choiceCount[s] < 0 || setup.choiceCount[s] > 2) __builtin_trap();
            for (int k = 0; k < 2; ++k)
                if (setup.choices[s][k] < -1 || setup.choices[s][k] > 15) __builtin_trap();
        }
    } catch (const ProcessExitRequest&) {
    }
    return 0;
}
