// The soldier animation rules: bytes as SolActn.txt through the reader, then
// questions drawn from the tail of the input through FindAnimationId. Seeded
// with the kit's SolActn.txt.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "battle/view/AnimationRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<AnimationRule> rules;
    ParseAnimationRules(text, &rules);
    if (rules.size() > size / 10 + 1) __builtin_trap();  // five words and their separators a rule

    // Questions: the values the callers ask with and raw 32-bit values, taken
    // from the last bytes of the input.
    static constexpr int32_t kValues[] = {-1, 0, 1, 2, 7, 12, 13, 18, 19, 22, 99, 255, INT32_MIN, INT32_MAX};
    constexpr size_t kCount = sizeof kValues / sizeof kValues[0];
    size_t at = size > 64 ? size - 64 : 0;
    for (int q = 0; q < 16 && at + 4 <= size; ++q, at += 4) {
        int32_t v[4];
        for (int i = 0; i < 4; ++i) v[i] = kValues[data[at + i] % kCount];
        const int id = FindAnimationIdIn(rules, static_cast<uint8_t>(v[0]), v[1], v[2], v[3]);
        if (id != -1) {
            bool found = false;
            for (const AnimationRule& r : rules) found |= r.animationId == id;
            if (!found) __builtin_trap();
        } else {
            // A catch-all answers every question, unless a rule whose id is
            // -1 answered first.
            for (const AnimationRule& r : rules) {
                if (r.animationId == -1) break;
                if (r.stance == kAnimationRuleWildcard && r.action == kAnimationRuleWildcard &&
                    r.secondAction == kAnimationRuleWildcard && r.weaponClass == kAnimationRuleWildcard)
                    __builtin_trap();
            }
        }
        int32_t raw[4];
        std::memcpy(raw, data + at, 4);
        raw[1] = raw[0] >> 8;
        raw[2] = raw[0] ^ 0x5A5A5A5A;
        raw[3] = raw[0] / 3;
        (void)FindAnimationIdIn(rules, static_cast<uint8_t>(raw[0]), raw[1], raw[2], raw[3]);
    }
    return 0;
}
