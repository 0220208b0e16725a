// libFuzzer target: bytes as a battle snapshot through LoadBattleSnapshot on
// the joiner: the counts are capped, a short file fails cleanly, and every
// record is replayed through the checked handlers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/BattleSnapshot.h"
#include "support/NetRecordsFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::NetJoinerFixture* fixture = new fuzzsupport::NetJoinerFixture();
    fuzzsupport::ResetSmallBattle();
    LoadBattleSnapshot(fixture->services.Records(), data, size);
    if (!fuzzsupport::TablesWithinLimits()) std::abort();
    return 0;
}
