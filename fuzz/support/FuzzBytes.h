#pragma once
// The fuzz targets' input reader: the bytes in order, 0 once they run out.
// The 16-bit reads take the low byte first.
#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return pos_ < size_; }
    bool Done() const { return pos_ >= size_; }
    int Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    // 0..65535.
    int Next16() {
        const int low = Next();
        return low | (Next() << 8);
    }
    // -32768..32767.
    int Signed16() { return static_cast<int16_t>(static_cast<uint16_t>(Next16())); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzzsupport
