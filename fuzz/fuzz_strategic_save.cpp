// libFuzzer target: the strategic part of a saved game. On the demo
// campaign's started game state, a strategic map of its own is built
// (NewCampaign) and the part's reader takes the input bytes; a part it accepts
// is written again and must read back to the same bytes, and the turn then
// runs on it (BeginTurn, EndTurn, the pending list). No crash, hang or
// undefined behaviour. Seed corpus: fuzz/corpus/fuzz_strategic_save (the demo
// campaign's and operation's parts, and parts of a played campaign).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rules/GameRandom.h"
#include "support/DemoCampaign.h"

namespace {

std::string Written(class StrategicMap& map) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (f == nullptr) return {};
    const bool ok = map.Write(f);
    std::fclose(f);
    std::string out(data, size);
    std::free(data);
    if (!ok) __builtin_trap();
    return out;
}

bool ReadPart(class StrategicMap& map, GameState* gs, const std::string& bytes, bool rules) {
    std::string copy = bytes;
    FILE* f = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "rb");
    if (f == nullptr) return false;
    const bool ok = rules ? map.Read(f, SAVE_VERSION_STAMP, gs) : map.ReadSavedPart(f, SAVE_VERSION_STAMP, gs);
    std::fclose(f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::DemoCampaign demo("fuzz_strategic_save");
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto gs = demo.Copy();
    auto context = std::make_shared<fuzzsupport::FixedContext>();
    context->state = gs.get();
    auto map = demo.MapFor(context);
    try {
        SetRandomSeed(7);
        if (!map->NewCampaign(gs.get())) return 0;
        if (!ReadPart(*map, gs.get(), input, false)) return 0;
        // Accepted: written again, it reads back to the same bytes.
        const std::string first = Written(*map);
        if (!map->NewCampaign(gs.get()) || !ReadPart(*map, gs.get(), first, false) || Written(*map) != first)
            __builtin_trap();
        if (!map->NewCampaign(gs.get()) || !ReadPart(*map, gs.get(), first, true)) __builtin_trap();
        map->BeginTurn();
        map->EndTurn();
        map->ListPendingBattles();
    } catch (const ProcessExitRequest&) {
    }
    return 0;
}
