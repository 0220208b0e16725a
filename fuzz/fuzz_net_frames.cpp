// libFuzzer target: a byte stream from the network through the frame
// assembler, cut into chunks whose sizes the input picks. The chunked feed
// must give exactly the frames (in order) and the stop of a one-piece feed;
// no frame is longer than 2048 bytes, each is as long as its header says,
// and a header without the magic or with a length over 2032 stops the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/NetFrames.h"

namespace {
struct FuzzFed {
    std::vector<std::vector<uint8_t>> frames;
    FrameError error = FrameError::None;
};

void FuzzCheckFrame(const uint8_t* frame, size_t size) {
    if (size < kFrameHeaderSize || size > kFrameBufferSize) std::abort();
    const NetFrameHeader h = ReadFrameHeader(frame);
    if (h.magic != kFrameMagic || h.payloadLength > kMaxFramePayload) std::abort();
    if (size != kFrameHeaderSize + h.payloadLength) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte seeds the chunk sizes; the rest is the stream.
    uint32_t seed = data[0] * 2654435761u + 1;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    FuzzFed whole;
    FrameAssembly a;
    whole.error = AssembleFrames(a, stream, length, [&](const uint8_t* f, size_t n) {
        FuzzCheckFrame(f, n);
        whole.frames.emplace_back(f, f + n);
    });

    FuzzFed chunked;
    FrameAssembly b;
    size_t at = 0;
    while (at < length) {
        seed = seed * 1103515245u + 12345u;
        size_t piece = 1 + (seed >> 16) % 2100;
        if (piece > length - at) piece = length - at;
        chunked.error = AssembleFrames(b, stream + at, piece, [&](const uint8_t* f, size_t n) {
            FuzzCheckFrame(f, n);
            chunked.frames.emplace_back(f, f + n);
        });
        if (chunked.error != FrameError::None) break;
        if (b.filled > kFrameBufferSize) std::abort();
        at += piece;
    }
    if (chunked.error != whole.error || chunked.frames != whole.frames) std::abort();
    return 0;
}
