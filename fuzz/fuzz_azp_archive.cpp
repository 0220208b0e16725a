// The ".azp" archive directory reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ArchiveEntry> dir;
    if (!ParseArchiveDirectory(data, size, size, &dir)) return 0;
    uint64_t sum = 0;
    for (const ArchiveEntry& e : dir) {
        ArchiveNameEquals(e, "Tanks.tex");
        // Every member the directory accepted lies inside the input.
        for (uint32_t i = 0; i < e.size; i += 97) sum += data[e.offset + i];
    }
    return static_cast<int>(sum & 0);
}
