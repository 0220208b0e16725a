// The roof file <map>.rfm in both formats: the header and record checks,
// every picture read on first use (through the file layer's record on an
// in-memory file), then a pass that marks the roofs over a few fixture units,
// steps the roof states, asks which units are hidden and draws the roofs.
// The input is read with its own tag, then once more with the tag of the
// other format.
#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/view/Roofs.h"
#include "core/FileLayer.h"
#include "gfx/Direct3D.h"

namespace {

constexpr int kMapPixels = 30 * 64;

bool Device() {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_Window* window = SDL_CreateWindow("roof fuzz", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
        CurrentBattleMap().hooks.diagnosticLine = [](const std::string&) {};
        return window != nullptr && InitDirect3D(window);
    }();
    return ready;
}

// An open file record over the bytes (a memory file), or null.
FileRecord* RecordOver(const std::vector<uint8_t>& bytes) {
    const int fd = memfd_create("roofs", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    auto* record = new FileRecord;
    record->fd = fd;
    record->path = "fuzz.rfm";
    record->state = kFileRecordOpen;
    return record;
}

void Exercise(const std::vector<uint8_t>& bytes) {
    FileRecord* record = RecordOver(bytes);
    if (record == nullptr) return;
    RoofTable table;
    if (ReadRoofFile(record, "fuzz.rfm", kMapPixels, kMapPixels, &table) != RoofFileResult::kRead) {
        if (table.file != nullptr || !table.entries.empty()) __builtin_trap();
        return;
    }
    const int count = static_cast<int>(table.entries.size());
    for (int j = 0; j < count; ++j) {
        const RoofEntry& e = table.entries[static_cast<size_t>(j)];
        if (e.rect.left < 0 || e.rect.top < 0 || e.rect.right > kMapPixels || e.rect.bottom > kMapPixels ||
            e.rect.left >= e.rect.right || e.rect.top >= e.rect.bottom)
            __builtin_trap();
        for (int picture = 1; picture <= 2; ++picture) {
            D3DTexture* t = GetRoofTexture(table, j, picture);
            if (t != nullptr && GetRoofTexture(table, j, picture) != t) __builtin_trap();
        }
    }
    // Fixture units: at each roof's corner and centre, and just outside it,
    // of both sides, standing and down.
    MapTile tile;
    tile.nearBuildingMask = 0xFFFF;
    tile.roofPickMask = 0x00FF;
    for (int round = 0; round < 2; ++round) {
        for (RoofEntry& e : table.entries) e.beneath[0] = e.beneath[1] = 0;
        for (int j = 0; j < count && j < 16; ++j) {
            const Rect r = table.entries[static_cast<size_t>(j)].rect;
            const int points[4][2] = {{r.left, r.top}, {(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                                      {r.right + 19, r.bottom}, {r.left - 21, r.top}};
            for (int p = 0; p < 4; ++p) {
                RoofSubject s;
                s.x = points[p][0];
                s.y = points[p][1];
                s.tile = 0;
                s.element = (j + p) % 16;
                s.down = (p + round) % 3 == 0;
                int32_t ids[kMaxObjectRoofs];
                const int side = (j + p) % 2;
                const int n = MarkRoofsOver(table, side, s, &tile, ids);
                if (n < 0 || n > kMaxObjectRoofs) __builtin_trap();
                for (int i = 0; i < n; ++i)
                    if ((ids[i] - kRoofInsideId) % 10000 >= count) __builtin_trap();
                for (int local = 0; local < 2; ++local)
                    IsHiddenUnderRoofIds(table, side, local, round != 0, s.down, ids, n);
            }
        }
        for (RoofEntry& e : table.entries)
            e.shown = NextRoofShown(e.shown, e.beneath[0] != 0, e.beneath[0] != 0 || e.beneath[1] != 0, round != 0);
        DrawRoofPictures(table, false, Rect{0, 0, 1024, 768}, 0, 0);
        DrawRoofPictures(table, true, Rect{0, 0, 1024, 768}, 0, 0);
    }
    FreeRoofTable(&table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Device()) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Exercise(bytes);
    if (bytes.size() >= 4) {
        uint32_t tag = 0;
        std::memcpy(&tag, bytes.data(), 4);
        const uint32_t other = (tag == kRoofFileTag || tag == kRoofFileTagAlt) ? 0u : kRoofFileTag;
        std::memcpy(bytes.data(), &other, 4);
        Exercise(bytes);
    }
    return 0;
}
