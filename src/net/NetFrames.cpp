/*
 * Packs single frames for sending and cuts a received byte stream back into frames. The
 * assembler's state lives in the caller's FrameAssembly, so consecutive chunks of one stream must
 * be passed with the same object, in order.
 */
#include "net/NetFrames.h"

#include <cstring>

// Only decodes: the caller provides 16 readable bytes and checks the magic and length itself.
NetFrameHeader ReadFrameHeader(const uint8_t* bytes) {
    const WireReader r(bytes, kFrameHeaderSize);
    NetFrameHeader h;
    h.magic = static_cast<uint32_t>(r.Get(frame_header::magic));
    h.type = static_cast<uint8_t>(r.Get(frame_header::type));
    h.payloadLength = static_cast<uint32_t>(r.Get(frame_header::payloadLength));
    h.parameter = static_cast<uint32_t>(r.Get(frame_header::parameter));
    return h;
}

size_t BuildFrame(std::array<uint8_t, kFrameBufferSize>& out, uint8_t type, uint32_t parameter, const void* payload,
                  size_t payloadSize) {
    if (payloadSize > kMaxFramePayload) return 0;
    WireWriter w(out.data(), out.size());
    w.Put(frame_header::magic, kFrameMagic);
    w.Put(frame_header::type, type);
    w.Put(frame_header::payloadLength, static_cast<int64_t>(payloadSize));
    w.Put(frame_header::parameter, parameter);
    if (payloadSize > 0 && payload != nullptr) std::memcpy(out.data() + kFrameHeaderSize, payload, payloadSize);
    return kFrameHeaderSize + payloadSize;
}

FrameError AssembleFrames(FrameAssembly& partial, const uint8_t* chunk, size_t size,
                          const std::function<void(const uint8_t*, size_t)>& onFrame) {
    size_t at = 0;
    while (at < size) {
        // Until the header is in, take only header bytes; then the rest of the frame.
        const size_t want = (partial.size == 0 ? kFrameHeaderSize : partial.size) - partial.filled;
        // With an 8-byte payload, chunks of 10 and 30 bytes are taken as 10, 6 (header complete,
        // size 24), 8 (frame delivered), and 16 for the next header.
        const size_t take = size - at < want ? size - at : want;
        std::memcpy(partial.bytes.data() + partial.filled, chunk + at, take);
        partial.filled += take;
        at += take;
        if (partial.size == 0 && partial.filled == kFrameHeaderSize) {
            const NetFrameHeader h = ReadFrameHeader(partial.bytes.data());
            if (h.magic != kFrameMagic) return FrameError::BadMagic;
            // Tested before the length is used, which keeps the later copies inside the 2048-byte
            // buffer.
            if (h.payloadLength > kMaxFramePayload) return FrameError::Oversize;
            partial.size = kFrameHeaderSize + h.payloadLength;
        }
        // Follows the header step in the same pass, so a frame without payload is delivered at
        // once.
        if (partial.size != 0 && partial.filled == partial.size) {
            onFrame(partial.bytes.data(), partial.size);
            partial.filled = 0;
            partial.size = 0;
        }
    }
    return FrameError::None;
}
