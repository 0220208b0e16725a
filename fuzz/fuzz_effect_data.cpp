// The effect table FXData.fx: validation and the chain walk of every kind.
// Inputs of a whole table's size are read as they stand; shorter inputs are
// patches (offset, value: two little-endian 32-bit words each) laid over a
// good table, so that the checks deep inside the image are reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tools/writers/BattleViewFormats.h"
#include "data/EffectData.h"

namespace {
const std::vector<uint8_t>& BaseImage() {
    static const std::vector<uint8_t> image = [] {
        auto table = std::make_unique<EffectData>();
        for (int k = 0; k <= 60; ++k) {
            table->kinds[k].listClass = k % 8;
            table->kinds[k].sequenceCount = 1 + k % 3;
            for (int i = 0; i < 3; ++i) table->kinds[k].sequences[i] = (k + i) % 20;
            table->kinds[k].chained[0] = k % 5 == 0 ? (k + 7) % 61 : -1;
        }
        for (int s = 0; s < 20; ++s) {
            table->sequences[s].name = "seq_" + std::to_string(s);
            table->sequences[s].framesPerSecond = 10 + s;
            table->sequences[s].frameCount = 1 + s;
            for (int f = 0; f <= s; ++f) table->sequences[s].size[f] = EffectPoint{8 + f, 8};
        }
        return battle_view_formats::WriteEffectData(*table);
    }();
    return image;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image;
    if (size >= kEffectDataSize) {
        image.assign(data, data + size);
    } else {
        image = BaseImage();
        for (size_t p = 0; p + 8 <= size; p += 8) {
            uint32_t offset = 0, value = 0;
            std::memcpy(&offset, data + p, 4);
            std::memcpy(&value, data + p + 4, 4);
            offset %= static_cast<uint32_t>(kEffectDataSize - 3);
            std::memcpy(&image[offset], &value, 4);
        }
        if (size % 8 == 1) image.resize(data[size - 1] * 1111u);  // a short image now and then
    }
    auto table = std::make_unique<EffectData>();
    std::string reason;
    if (!ParseEffectData(image.data(), image.size(), table.get(), &reason)) return 0;
    int started[kEffectKindCount];
    for (int k = -1; k <= kEffectKindCount; ++k)
        for (int variant = 0; variant < 3; ++variant) {
            const int n = EffectChainKinds(*table, k, variant, started);
            if (n < 0 || n > kEffectKindCount) __builtin_trap();
            for (int i = 0; i < n; ++i)
                if (started[i] < 0 || started[i] >= kEffectKindCount) __builtin_trap();
        }
    return 0;
}
