// libFuzzer target: the campaign data readers on arbitrary bytes. The first
// byte picks the reader; the rest is the file. Fatal data errors end the
// process through the exit hook, which throws here so the run goes on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "TOOLS/Errors.h"
#include "campaign/state/BattleGroupTables.h"
#include "campaign/state/CampaignFiles.h"
#include "campaign/state/ForcePoolTable.h"
#include "campaign/state/Roster.h"
#include "campaign/state/UnitStructure.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
struct Quiet {
    Quiet() {
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quiet quiet;
    if (size < 1) return 0;
    FILE* f = std::tmpfile();
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::rewind(f);
    try {
        switch (data[0] % 9) {
            case 0: { Roster r(0); r.Read(f); break; }
            case 1: { auto n = ReadFormationNode(f, nullptr); break; }
            case 2: { CampaignRules c; ReadCampaignRulesFrom(f, "fuzz", &c); break; }
            case 3: { NationTable n; ReadNationsFrom(f, "fuzz", &n); break; }
            case 4: ReadStratMapFrom(f, "fuzz"); break;
            case 5: { MapBattleData d; ReadMapBattleDataFrom(f, &d); break; }
            case 6: { BGTable t; t.Read(f); StaticBGTable s; std::rewind(f); s.Read(f); break; }
            case 7: { ForcePoolTable t; t.Read(f); break; }
            default: { UnitStructureTable t; if (t.Read(f)) t.IsAcyclic(); break; }
        }
    } catch (const ProcessExitRequest&) {
    }
    ResetErrorStateForTests();
    std::fclose(f);
    return 0;
}
