#pragma once
// Wire layouts: every record that travels over the network is written and read
// field by field from one declarative table (offset, width, signedness, byte
// order), never by copying a structure. Writers start from a zero-filled
// buffer, so bytes no field covers are always 0.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class WireKind : uint8_t {
    Unsigned,  // an unsigned integer of 1, 2 or 4 bytes
    Signed,    // a two's-complement integer of 1, 2 or 4 bytes
    Text,      // NUL-padded text of `width` bytes; readers stop at the first NUL
    Bytes,     // raw bytes of `width`
};

enum class WireOrder : uint8_t { Little, Big };

struct WireField {
    const char* name;
    uint16_t offset;
    uint16_t width;      // bytes of one element
    WireKind kind;
    WireOrder order;
    uint16_t count;      // consecutive elements (arrays); 1 for a single value
    const char* meaning;

    constexpr uint32_t End() const { return uint32_t{offset} + uint32_t{width} * count; }
};

// Shorthands for the tables.
constexpr WireField WireU(const char* name, uint16_t offset, uint16_t width, const char* meaning, uint16_t count = 1) {
    return {name, offset, width, WireKind::Unsigned, WireOrder::Little, count, meaning};
}
constexpr WireField WireS(const char* name, uint16_t offset, uint16_t width, const char* meaning, uint16_t count = 1) {
    return {name, offset, width, WireKind::Signed, WireOrder::Little, count, meaning};
}
constexpr WireField WireUBig(const char* name, uint16_t offset, uint16_t width, const char* meaning) {
    return {name, offset, width, WireKind::Unsigned, WireOrder::Big, 1, meaning};
}
constexpr WireField WireSBig(const char* name, uint16_t offset, uint16_t width, const char* meaning) {
    return {name, offset, width, WireKind::Signed, WireOrder::Big, 1, meaning};
}
constexpr WireField WireText(const char* name, uint16_t offset, uint16_t width, const char* meaning) {
    return {name, offset, width, WireKind::Text, WireOrder::Little, 1, meaning};
}
constexpr WireField WireBytes(const char* name, uint16_t offset, uint16_t width, const char* meaning) {
    return {name, offset, width, WireKind::Bytes, WireOrder::Little, 1, meaning};
}

// One record's layout. `size` is the record's size on the wire; for a record
// of variable length it is the fixed part and `variable` says how the rest is
// counted.
struct WireLayout {
    const char* name;
    uint32_t size;
    std::span<const WireField> fields;
    const char* variable = nullptr;
};

// Writes fields into a caller's buffer, which it zero-fills first. Values are
// narrowed to the field's width (two's complement), as the wire holds them.
class WireWriter {
public:
    WireWriter(uint8_t* buffer, size_t size);
    // The element `index` of a numeric field.
    void Put(const WireField& field, int64_t value, size_t index = 0);
    // Up to the field's width of `size` bytes; the rest of the field stays 0.
    void PutBytes(const WireField& field, const void* data, size_t size);
    // A text cut to width - 1 characters, so it always ends in a NUL.
    void PutText(const WireField& field, const char* text);
    uint8_t* Data() const { return buffer_; }
    size_t Size() const { return size_; }

private:
    uint8_t* buffer_;
    size_t size_;
};

// Reads fields of a received record. A field (or element) that reaches past
// the bytes received reads as 0 / empty: check `Covers` first where a short
// record must be refused.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Covers(const WireField& field) const { return field.End() <= size_; }
    int64_t Get(const WireField& field, size_t index = 0) const;
    // A text field up to its first NUL (or its whole width).
    std::string Text(const WireField& field) const;
    // Copies the field's bytes (as many as were received) into `out` (at most `size`).
    size_t GetBytes(const WireField& field, void* out, size_t size) const;
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

// Raw little- and big-endian stores and loads (the writer and reader use them;
// so does code that walks a stream of records).
void WireStore(uint8_t* at, uint16_t width, WireOrder order, uint64_t value);
uint64_t WireLoad(const uint8_t* at, uint16_t width, WireOrder order);

// The layout as a Markdown table, the form docs/formats.md prints.
std::string WireLayoutMarkdown(const WireLayout& layout);
