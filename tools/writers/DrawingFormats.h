#pragma once
// Writers of the drawing layer's binary formats: the image archive
// "QVImages.pix", ".tex" and "txtf" picture members, sprite-set files with
// run-length coded frames, and ".azp" archives. Used by the data kit and by
// the tests that read every format back. Little-endian throughout.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace drawing_formats {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One picture: 32-bit A8R8G8B8 words, or 16-bit X1R5G5B5 words when `wide` is false.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;    // used when 32-bit
    std::vector<uint16_t> x1rgb;   // used when 16-bit
    bool is32() const { return !argb.empty(); }
};

inline Bytes PixelBytes(const Picture& p) {
    Bytes out;
    if (p.is32()) {
        for (uint32_t v : p.argb) Put32(out, v);
    } else {
        for (uint16_t v : p.x1rgb) Put16(out, v);
    }
    return out;
}

// Header (two unused words, count), 48-byte entries (32 bytes of name text,
// width, height, size, offset), then the pictures' pixels.
inline Bytes WriteImageArchive(const std::vector<Picture>& pictures) {
    Bytes out;
    Put32(out, 0x50495831);  // free for the writer: "1XIP"
    Put32(out, 1);
    Put32(out, static_cast<uint32_t>(pictures.size()));
    const size_t dirAt = out.size();
    out.resize(out.size() + 48 * pictures.size(), 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Bytes px = PixelBytes(pictures[i]);
        const size_t e = dirAt + 48 * i;
        const std::string name = "picture " + std::to_string(i);
        std::memcpy(&out[e], name.data(), std::min<size_t>(name.size(), 31));
        Set32(out, e + 32, pictures[i].width);
        Set32(out, e + 36, pictures[i].height);
        Set32(out, e + 40, static_cast<uint32_t>(px.size()));
        Set32(out, e + 44, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), px.begin(), px.end());
    }
    return out;
}

// A ".tex" member with one frame.
inline Bytes WriteTexMember(const Picture& p, int32_t hotX, int32_t hotY) {
    Bytes out(484, 0);
    const Bytes px = PixelBytes(p);
    Set32(out, 0, 0x78657421);
    Set32(out, 4, static_cast<uint32_t>(484 + px.size()));
    Set32(out, 8, static_cast<uint32_t>(hotX));
    Set32(out, 12, static_cast<uint32_t>(hotY));
    Set32(out, 280, p.width);
    Set32(out, 284, p.height);
    // Frame offsets count from the member's start: one frame, both at 484.
    Set32(out, 416, 484);
    Set32(out, 420, 484);
    out.insert(out.end(), px.begin(), px.end());
    return out;
}

inline Bytes WriteTxtfMember(const Picture& p, int32_t hotX, int32_t hotY) {
    Bytes out = {'t', 'x', 't', 'f'};
    Put32(out, 0x00020000);
    Put32(out, p.width);
    Put32(out, p.height);
    Put32(out, static_cast<uint32_t>(hotX));
    Put32(out, static_cast<uint32_t>(hotY));
    const Bytes px = PixelBytes(p);
    out.insert(out.end(), px.begin(), px.end());
    return out;
}

// Run-length coding. A row is a list of runs; literal and remapped runs carry
// 5-5-5 pixels (as stored in the file).
struct Run {
    uint8_t code = 0;                 // 0x00, 0xFF, 0xC0+k, 0xF5, 0xF7, 0xF9
    std::vector<uint16_t> pixels;     // literal and remapped runs
    uint8_t count = 0;                // other runs
};
struct SpriteFrame {
    int16_t hotX = 0;
    int16_t hotY = 0;
    uint16_t width = 0;
    std::vector<std::vector<Run>> rows;  // an empty vector is an empty row
    uint16_t kind = 16;
    std::vector<uint32_t> raw;           // kind != 16: width x rows 32-bit pixels
};

inline Bytes EncodeRleFrame(const SpriteFrame& f) {
    Bytes table, streams;
    for (const auto& row : f.rows) {
        if (row.empty()) {
            Put16(table, 0xFFFF);
            continue;
        }
        Put16(table, static_cast<uint16_t>(streams.size()));
        for (const Run& r : row) {
            streams.push_back(r.code);
            const bool literal = r.code == 0xFF || (r.code >= 0xC0 && r.code <= 0xCF);
            if (literal) {
                streams.push_back(static_cast<uint8_t>(r.pixels.size()));
                for (uint16_t p : r.pixels) Put16(streams, p);
            } else {
                streams.push_back(r.count);
            }
        }
        streams.push_back(0xED);
    }
    table.insert(table.end(), streams.begin(), streams.end());
    return table;
}

struct SpriteList {
    std::vector<uint16_t> values;
    uint8_t mode = 0;  // list A: play mode << 4 (1 once, 2 loop, 3 ping-pong) | 2 when directional
    uint8_t kind = 0;  // list A: 2 for a moving sequence
};

// A sprite-set file: magic, version, 2 unused bytes, the 8-byte set header,
// 2 unused bytes, the frames, then lists A and B each after 2 unused bytes.
// A list-A entry is its count, mode byte, kind byte, a 4-byte slot and the
// values; a list-B entry its count, a 4-byte slot and the values.
inline Bytes WriteSpriteSet(int version, const std::vector<SpriteFrame>& frames, const std::vector<SpriteList>& listA,
                            const std::vector<SpriteList>& listB) {
    Bytes out;
    Put32(out, 0x53505249);
    Put32(out, static_cast<uint32_t>(version));
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(frames.size()));
    Put16(out, static_cast<uint16_t>(listA.size()));
    Put16(out, static_cast<uint16_t>(listB.size()));
    Put16(out, 0);
    Put16(out, 0);
    for (const SpriteFrame& f : frames) {
        Bytes data;
        if (f.kind == 16) {
            data = EncodeRleFrame(f);
        } else {
            for (uint32_t v : f.raw) Put32(data, v);
        }
        Put16(out, f.width);
        Put16(out, static_cast<uint16_t>(f.kind == 16 ? f.rows.size() : (f.width ? f.raw.size() / f.width : 0)));
        Put16(out, static_cast<uint16_t>(f.hotX));
        Put16(out, static_cast<uint16_t>(f.hotY));
        Put32(out, static_cast<uint32_t>(data.size()));
        if (version == 2) {
            Put16(out, f.kind);
            Put16(out, 0);
        }
        out.insert(out.end(), data.begin(), data.end());
    }
    Put16(out, 0);
    for (const SpriteList& l : listA) {
        Put16(out, static_cast<uint16_t>(l.values.size()));
        out.push_back(l.mode);
        out.push_back(l.kind);
        Put32(out, 0);  // pointer slot, unused by our reader
        for (uint16_t v : l.values) Put16(out, v);
    }
    Put16(out, 0);
    for (const SpriteList& l : listB) {
        Put16(out, static_cast<uint16_t>(l.values.size()));
        Put32(out, 0);
        for (uint16_t v : l.values) Put16(out, v);
    }
    return out;
}

struct Member {
    std::string name;
    Bytes bytes;
};

// count, 264-byte entries (256-byte name, offset, size), then member bytes.
inline Bytes WriteArchive(const std::vector<Member>& members) {
    Bytes out;
    Put32(out, static_cast<uint32_t>(members.size()));
    const size_t dirAt = out.size();
    out.resize(out.size() + 264 * members.size(), 0);
    for (size_t i = 0; i < members.size(); ++i) {
        const size_t e = dirAt + 264 * i;
        std::memcpy(&out[e], members[i].name.data(), std::min<size_t>(members[i].name.size(), 255));
        Set32(out, e + 256, static_cast<uint32_t>(out.size()));
        Set32(out, e + 260, static_cast<uint32_t>(members[i].bytes.size()));
        out.insert(out.end(), members[i].bytes.begin(), members[i].bytes.end());
    }
    return out;
}

// A plain stand-in for terrain set 3 as the kit lays it out (sequence i is
// [frame i], 267 entries): tree crowns (128..203) 32 x 32, every other
// picture 8 x 8, each one colour with its hot spot at the centre. For tests
// and benchmarks that need the set's shape, not its art.
inline Bytes WritePlainTerrainSet(uint16_t colour) {
    std::vector<SpriteFrame> frames;
    std::vector<SpriteList> sequences;
    for (int i = 0; i < 267; ++i) {
        const uint16_t side = i >= 128 && i <= 203 ? 32 : 8;
        SpriteFrame f;
        f.width = side;
        f.hotX = static_cast<int16_t>(side / 2);
        f.hotY = static_cast<int16_t>(side / 2);
        for (int y = 0; y < side; ++y) f.rows.push_back({Run{0xFF, std::vector<uint16_t>(side, colour), 0}});
        frames.push_back(f);
        sequences.push_back(SpriteList{{static_cast<uint16_t>(i)}, 0x10, 0});
    }
    return WriteSpriteSet(2, frames, sequences, {});
}

}  // namespace drawing_formats
