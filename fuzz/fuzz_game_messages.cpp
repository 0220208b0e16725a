// libFuzzer target: bytes as received game messages, read through the layout
// codec. The first byte picks the direction; the rest is a stream of
// messages walked by the length rule, as a bundle is walked: each message's
// length must be at least 4 and within what remains, and every field of its
// type's layout is read (numbers, texts, bytes) from exactly the bytes that
// remain, never beyond them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/GameMessages.h"

namespace {
void FuzzReadAll(const WireLayout& layout, const uint8_t* message, size_t size) {
    const WireReader r(message, size);
    uint8_t scratch[2048];
    for (const WireField& f : layout.fields) {
        if (f.kind == WireKind::Text) {
            const std::string text = r.Text(f);
            if (text.size() > f.width) std::abort();
        } else if (f.kind == WireKind::Bytes) {
            if (r.GetBytes(f, scratch, sizeof scratch) > f.width) std::abort();
        } else {
            for (size_t i = 0; i < f.count; ++i) {
                const int64_t v = r.Get(f, i);
                if (size_t{f.offset} + (i + 1) * f.width > size && v != 0) std::abort();
            }
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool host = (data[0] & 1) != 0;
    const uint8_t* at = data + 1;
    size_t left = size - 1;
    while (left >= 4) {
        const size_t length = host ? HostMessageLength(at, left) : JoinerMessageLength(at, left);
        if (length < 4 || length > left) break;
        const uint32_t type = static_cast<uint32_t>(WireLoad(at, 4, WireOrder::Little));
        const auto table = host ? HostMessageTable() : JoinerMessageTable();
        if (type == 0 || type >= table.size() || table[type].layout == nullptr) std::abort();
        FuzzReadAll(*table[type].layout, at, length);
        at += length;
        left -= length;
    }
    // A message cut short is read too: fields past its end read as nothing.
    if (left >= 4) {
        const uint32_t type = static_cast<uint32_t>(WireLoad(at, 4, WireOrder::Little));
        const auto table = host ? HostMessageTable() : JoinerMessageTable();
        if (type < table.size() && table[type].layout != nullptr) FuzzReadAll(*table[type].layout, at, left);
    }
    return 0;
}
