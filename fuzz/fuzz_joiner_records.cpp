// libFuzzer target: host record messages into the joiner over the in-memory
// transport: full records, deltas against their data lengths, bundles nested,
// truncated or lying, world resets and team counts, map damage, order nodes,
// transfer starts and chunks. The input is a stream of blocks, each a 16-bit
// length (low byte first) and that many bytes; every block goes through the
// joiner's dispatch and, for a transfer, its progress step. The tables keep
// their limits, every order marker points into the current team tables (or at
// none) and no file is written outside the private folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "support/FuzzBytes.h"
#include "support/NetRecordsFixture.h"

namespace {
bool InTables(const BattleTeam* team) {
    if (team == nullptr) return true;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < TeamSlotCount(side); ++i) {
            if (FindTeam(side, i) == team) return true;
        }
    }
    return false;
}
bool MarkersPointIntoTables() {
    const OrderNodeList* list = GetActiveOrderList();
    for (const OrderNode* n = list != nullptr ? list->first : nullptr; n != nullptr; n = n->next) {
        if (!InTables(n->team) || !InTables(n->waypointTeam) || !InTables(n->targetTeam)) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::NetJoinerFixture* fixture = new fuzzsupport::NetJoinerFixture();
    if (!OrderListsExist()) CreateOrderLists();
    ClearOrderLists();
    fuzzsupport::ResetSmallBattle();
    fixture->services.Records().Extras().Clear();
    fixture->services.Records().Extras().Resize();
    fixture->session.joinerTransferState = 4;
    fuzzsupport::Bytes in(data, size);
    std::vector<uint8_t> block;
    while (in.More()) {
        const int length = in.Next16() % 2100;
        block.clear();
        for (int i = 0; i < length && in.More(); ++i) block.push_back(static_cast<uint8_t>(in.Next()));
        fixture->transport.Deliver(block);
        fixture->pump.DispatchHostMessages();
        fixture->transport.TakeSent();
        fixture->services.Transfer().ProgressStep(4);
        if (!fuzzsupport::TablesWithinLimits() || !MarkersPointIntoTables()) std::abort();
    }
    if (!fuzzsupport::FilesOnlyInAllowedFolders()) std::abort();
    fuzzsupport::ClearPrivateFiles();
    return 0;
}
