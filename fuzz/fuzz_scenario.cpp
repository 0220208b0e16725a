// libFuzzer target: the scenario file reader on arbitrary bytes. A scenario
// that is accepted is written again and must read back to the same bytes;
// the editor's check runs on it over a small battle-group table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Errors.h"
#include "state/BattleGroupTables.h"
#include "state/SaveGame.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
struct Tables {
    Tables() {
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        for (int side = 0; side < 2; ++side) {
            BGTableEntry e;
            e.side = static_cast<uint8_t>(side);
            e.forcePool = static_cast<int16_t>(side);
            gBGTable.entries.push_back(e);
        }
    }
};

bool WriteBytes(ScenarioData* sd, std::string* out) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    if (!f) return false;
    const bool ok = WriteScenarioTo(f, sd);
    std::fclose(f);
    if (ok) out->assign(buffer, size);
    std::free(buffer);
    return ok;
}

int ReadBytes(const std::string& bytes, ScenarioData* sd) {
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!f) return 0;
    const int r = ReadScenarioFrom(f, sd);
    std::fclose(f);
    return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tables tables;
    if (size == 0) return 0;
    ScenarioData sd;
    if (ReadBytes(std::string(reinterpret_cast<const char*>(data), size), &sd) != 1) return 0;
    std::string first, second;
    if (!WriteBytes(&sd, &first)) __builtin_trap();
    ScenarioData back;
    if (ReadBytes(first, &back) != 1 || !WriteBytes(&back, &second) || first != second) __builtin_trap();
    ScenarioHeader::IsValid(&back);
    return 0;
}
