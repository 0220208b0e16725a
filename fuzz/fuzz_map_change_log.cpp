// libFuzzer target: the change-log blocks of a saved game through the
// save-side reader (spliced into an otherwise valid game-state part), then
// every entry read through the replay check on a small map, and appends and
// removals driven by the input on the battle's map.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "state/GameState.h"
#include "state/MapChangeEntry.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
std::string Bytes(const GameState& gs) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (f == nullptr) std::abort();
    const bool ok = gs.Write(f);
    std::fclose(f);
    std::string out(data, size);
    std::free(data);
    if (!ok) std::abort();
    return out;
}

struct Fixture {
    BattleMap map;
    std::string head, tail;  // the game-state part around its change-log list
    Fixture() {
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        map.elements.assign(24, MapElementType{});
        map.hooks.onTileTerrainChanged = nullptr;
        InitEmptyMap(map, 9, 7);
        for (int t = 0; t < map.tileCount; ++t)
            for (int e = 0; e < 16; ++e) map.tiles[static_cast<size_t>(t)].elementId[e] = static_cast<int16_t>((t + e) % 24);
        SetCurrentBattleMap(&map);
        // Where the list starts: the first byte in which a state without a
        // log and one with a log on map 0 differ.
        GameState empty, logged;
        logged.campaign.changeCount[0] = 1;
        logged.campaign.changeLog[0].resize(1);
        const std::string a = Bytes(empty), b = Bytes(logged);
        size_t at = 0;
        while (at < a.size() && a[at] == b[at]) ++at;
        head = a.substr(0, at);
        tail = a.substr(at + 1);  // after the list's end mark
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fx;
    if (size < 2) return 0;
    const std::string bytes = fx.head + std::string(reinterpret_cast<const char*>(data), size) + fx.tail;
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (f == nullptr) return 0;
    auto owned = std::make_unique<GameState>();
    GameState* gs = owned.get();
    bool read = false;
    try {
        read = gs->Read(f);
    } catch (const ProcessExitRequest&) {
    }
    std::fclose(f);
    if (!read) return 0;
    GameStateHolder::Adopt(std::move(owned));
    int checked = 0;
    for (int m = 0; m < kMapSlots; ++m) {
        const int count = gs->campaign.changeCount[m];
        if (count < -1 || count > kMaxMapChanges || (count > 0 && static_cast<size_t>(count) > gs->campaign.changeLog[m].size()))
            std::abort();
        for (int i = 0; i < count; ++i) {
            const MapChangeEntry& e = gs->campaign.changeLog[m][static_cast<size_t>(i)];
            if (!e.IsWellFormed() || e.bytes[7] != 0) std::abort();  // the reader let a bad entry through
            checked += IsMapChangeReplayable(e, 5) ? 1 : 0;
        }
    }
    // Appends and removals on the battle's map, driven by the input.
    gs->battle.mapIndex = static_cast<uint8_t>(data[0] % kMapSlots);
    const int map = gs->battle.mapIndex;
    for (size_t i = 1; i + 3 < size && i < 64; i += 4) {
        if (data[i] & 1) {
            const int index = AppendMapChange(map, data[i + 1] * 60 + data[i + 2], data[i + 3] & 15, data[i], data[i] & 2,
                                              data[i] & 4, data[i] & 8, -1, -1, -1, gs);
            if (index < 0 || index >= kMaxMapChanges) std::abort();
            if (!gs->campaign.changeLog[map][static_cast<size_t>(index)].IsWellFormed() &&
                data[i + 1] * 60 + data[i + 2] <= kMapChangeMaxTile)
                std::abort();
        } else {
            RemoveMapChange(map, data[i + 1] * 60 + data[i + 2], data[i + 3] & 15, gs);
        }
        if (gs->campaign.changeCount[map] > kMaxMapChanges ||
            static_cast<size_t>(std::max<int>(gs->campaign.changeCount[map], 0)) != gs->campaign.changeLog[map].size())
            std::abort();
    }
    GameStateHolder::Free();
    return checked >= 0 ? 0 : 1;
}
