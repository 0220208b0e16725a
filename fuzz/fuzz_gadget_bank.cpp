// The gadget image bank reader on arbitrary bytes: every set and frame is
// looked up and its pixels touched, so a range check that is missing shows.
#include <cstddef>
#include <cstdint>

#include "ui/GadgetBank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GadgetBankView bank;
    if (!OpenGadgetBankView(data, size, &bank)) return 0;
    volatile uint32_t sum = 0;
    const uint32_t sets = bank.setCount < 64 ? bank.setCount : 64;
    for (uint32_t s = 0; s <= sets; ++s) {
        uint32_t frames = 0;
        if (!GadgetBankSetFrames(bank, s, &frames)) continue;
        for (uint32_t f = 0; f <= frames && f < 64; ++f) {
            GadgetFrameInfo info;
            if (!GadgetBankFrame(bank, s, f, &info) || info.pixels == nullptr) continue;
            const uint64_t need = uint64_t(info.width) * info.height * (info.is32 ? 4 : 2);
            if (need > 0) sum = sum + info.pixels[0] + info.pixels[need - 1];
        }
    }
    return 0;
}
