/*
 * Moves numbers, raw bytes and text between memory and wire records, taking position, width and
 * byte order from a WireField. WireStore and WireLoad do the byte work without checking bounds;
 * WireWriter and WireReader test each numeric element against their buffer before calling them. A
 * write that doesn't fit is dropped with no error, so the caller must size the buffer to the
 * layout.
 */
#include "net/WireLayout.h"

#include <cstring>

// Shifting the value makes the result independent of the machine's own byte order. 0x1234 in two
// bytes is stored as 34 12 for Little and 12 34 for Big. Width must not exceed 8, or the shift
// would pass 64 bits.
void WireStore(uint8_t* at, uint16_t width, WireOrder order, uint64_t value) {
    for (uint16_t i = 0; i < width; ++i) {
        const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
        at[order == WireOrder::Little ? i : width - 1 - i] = byte;
    }
}

uint64_t WireLoad(const uint8_t* at, uint16_t width, WireOrder order) {
    uint64_t value = 0;
    for (uint16_t i = 0; i < width; ++i) {
        const uint8_t byte = at[order == WireOrder::Little ? i : width - 1 - i];
        value |= uint64_t{byte} << (8 * i);
    }
    return value;
}

WireWriter::WireWriter(uint8_t* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0) std::memset(buffer_, 0, size_);
}

void WireWriter::Put(const WireField& field, int64_t value, size_t index) {
    if (index >= field.count || field.width > 8) return;
    const size_t at = size_t{field.offset} + index * field.width;
    if (at + field.width > size_) return;
    WireStore(buffer_ + at, field.width, field.order, static_cast<uint64_t>(value));
}

void WireWriter::PutBytes(const WireField& field, const void* data, size_t size) {
    const size_t room = size_t{field.width} * field.count;
    // The whole field must fit, even when `size` is shorter; GetBytes, by contrast, accepts a
    // field cut off by the end of the record.
    if (size_t{field.offset} + room > size_ || data == nullptr) return;
    std::memcpy(buffer_ + field.offset, data, size < room ? size : room);
}

void WireWriter::PutText(const WireField& field, const char* text) {
    if (text == nullptr || field.width == 0 || size_t{field.offset} + field.width > size_) return;
    const size_t n = ::strnlen(text, field.width - 1u);
    std::memcpy(buffer_ + field.offset, text, n);
    // Clears the tail, so a shorter text put over a longer one leaves no old characters.
    std::memset(buffer_ + field.offset + n, 0, field.width - n);
}

int64_t WireReader::Get(const WireField& field, size_t index) const {
    if (index >= field.count || field.width > 8) return 0;
    const size_t at = size_t{field.offset} + index * field.width;
    if (at + field.width > size_) return 0;
    const uint64_t raw = WireLoad(data_ + at, field.width, field.order);
    if (field.kind == WireKind::Signed && field.width < 8) {
        // Sign extension by flipping the sign bit and subtracting it: for one byte, 0xFF becomes
        // 0x7F - 0x80 = -1, while 0x7F becomes 0xFF - 0x80 = 127.
        const uint64_t sign = uint64_t{1} << (8 * field.width - 1);
        return static_cast<int64_t>((raw ^ sign) - sign);
    }
    return static_cast<int64_t>(raw);
}

std::string WireReader::Text(const WireField& field) const {
    if (field.offset >= size_) return {};
    size_t room = size_ - field.offset;
    if (room > field.width) room = field.width;
    const char* at = reinterpret_cast<const char*>(data_ + field.offset);
    return std::string(at, ::strnlen(at, room));
}

size_t WireReader::GetBytes(const WireField& field, void* out, size_t size) const {
    // Must come before the subtraction, which would wrap to a huge length.
    if (field.offset >= size_ || out == nullptr) return 0;
    size_t n = size_ - field.offset;
    if (n > size_t{field.width} * field.count) n = size_t{field.width} * field.count;
    if (n > size) n = size;
    std::memcpy(out, data_ + field.offset, n);
    return n;
}

std::string WireLayoutMarkdown(const WireLayout& layout) {
    std::string out = "| Offset | Size | Type | Field | Meaning |\n|---|---|---|---|---|\n";
    for (const WireField& f : layout.fields) {
        std::string type;
        switch (f.kind) {
            case WireKind::Unsigned: type = "u" + std::to_string(f.width * 8); break;
            case WireKind::Signed: type = "s" + std::to_string(f.width * 8); break;
            case WireKind::Text: type = "text"; break;
            case WireKind::Bytes: type = "bytes"; break;
        }
        if (f.order == WireOrder::Big) type += " big-endian";
        if (f.count > 1) type += " x " + std::to_string(f.count);
        // Size covers the whole array: three elements of width 2 print 6.
        out += "| " + std::to_string(f.offset) + " | " + std::to_string(uint32_t{f.width} * f.count) + " | " + type +
               " | " + f.name + " | " + f.meaning + " |\n";
    }
    return out;
}
