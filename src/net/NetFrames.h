#pragma once
// Frames of the framed TCP protocol spoken with the chat server, the routing
// servers and (on a direct link) the opponent: a 16-byte header and at most
// 2032 payload bytes. The frame assembler turns a byte stream, in chunks of
// any size, into whole frames; it is shared by the connections' receive
// threads, the tests and the fuzz target.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "net/WireLayout.h"

constexpr uint32_t kFrameMagic = 0x31375253;  // the bytes "SR71"
constexpr size_t kFrameHeaderSize = 16;
constexpr size_t kFrameBufferSize = 2048;
constexpr size_t kMaxFramePayload = kFrameBufferSize - kFrameHeaderSize;  // 2032

enum FrameType : uint8_t {
    FRAME_FROM_USER = 0,
    FRAME_TO_USER = 1,
    FRAME_LOGIN = 16,
    FRAME_PRESENCE = 17,
    FRAME_USER_LEFT = 18,
};

// `NetFrameHeader` on the wire (little-endian).
namespace frame_header {
inline constexpr WireField magic = WireU("magic", 0, 4, "0x31375253, the bytes \"SR71\"");
inline constexpr WireField type = WireU("type", 6, 1, "frame type");
inline constexpr WireField payloadLength = WireU("payload length", 8, 4, "payload bytes after the header, 0..2032");
inline constexpr WireField parameter = WireU("parameter", 12, 4, "a user id; meaning by frame type");
inline constexpr WireField fields[] = {magic, type, payloadLength, parameter};
}  // namespace frame_header

// Payloads the lobby client puts into frames.
namespace login_payload {
inline constexpr WireField userId = WireU("user id", 0, 4, "own lobby user id; 60 zero bytes follow");
inline constexpr WireField fields[] = {userId};
}  // namespace login_payload
namespace presence_payload {
inline constexpr WireField userId = WireU("user id", 0, 4, "the opponent asked for");
inline constexpr WireField present = WireU("present", 4, 4, "1: the opponent is connected and paired");
inline constexpr WireField fields[] = {userId, present};
}  // namespace presence_payload
namespace user_left_payload {
inline constexpr WireField userId = WireU("user id", 0, 4, "the user who left");
inline constexpr WireField fields[] = {userId};
}  // namespace user_left_payload
namespace chat_payload {
inline constexpr WireField subtype = WireU("subtype", 0, 4, "chat subtype code");
inline constexpr WireField length = WireU("length", 4, 4, "meaningful data bytes as given by the sender");
inline constexpr WireField data = WireBytes("data", 8, 256, "first min(length, 256) bytes, the rest zero");
inline constexpr WireField fields[] = {subtype, length, data};
}  // namespace chat_payload
namespace user_info_record {
inline constexpr WireField userId = WireU("user id", 0, 4, "the sender's user id");
inline constexpr WireField userName = WireText("user name", 4, 64, "lobby user name, NUL-padded");
inline constexpr WireField gameFile = WireText("game file", 68, 64, "chosen game file, empty outside a game room");
inline constexpr WireField side = WireU("side", 132, 1, "the sender's side; 255 in no game room");
inline constexpr WireField gameKind = WireS("game kind", 136, 4, "game kind code; -1 none");
inline constexpr WireField fields[] = {userId, userName, gameFile, side, gameKind};
}  // namespace user_info_record

enum ChatSubtype : uint32_t {
    CHAT_TEXT = 0,
    CHAT_INFO = 1,
    CHAT_CHALLENGE_HOST = 2,
    CHAT_CHALLENGE_JOIN = 3,
    CHAT_ACCEPT_HOST = 4,
    CHAT_ACCEPT_JOIN = 5,
    CHAT_DECLINE_HOST = 6,
    CHAT_DECLINE_JOIN = 7,
    CHAT_LEAVING = 8,
    CHAT_CONNECT_NOW = 9,
};

inline constexpr WireLayout kFrameHeaderLayout{"NetFrameHeader", 16, frame_header::fields};
inline constexpr WireLayout kLoginPayloadLayout{"log-in payload", 64, login_payload::fields};
inline constexpr WireLayout kPresencePayloadLayout{"presence payload", 8, presence_payload::fields};
inline constexpr WireLayout kUserLeftPayloadLayout{"user-left payload", 4, user_left_payload::fields};
inline constexpr WireLayout kChatPayloadLayout{"ChatPayload", 264, chat_payload::fields};
inline constexpr WireLayout kUserInfoLayout{"user info record", 140, user_info_record::fields};

struct NetFrameHeader {
    uint32_t magic = 0;
    uint8_t type = 0;
    uint32_t payloadLength = 0;
    uint32_t parameter = 0;
};
NetFrameHeader ReadFrameHeader(const uint8_t* bytes);

// Builds a frame in `out` (zero-filled first): header with the magic, then
// the payload. Answers the frame's size, 0 when the payload is over 2032 bytes.
size_t BuildFrame(std::array<uint8_t, kFrameBufferSize>& out, uint8_t type, uint32_t parameter, const void* payload,
                  size_t payloadSize);

// A frame being assembled across chunks: never more than one frame buffer.
struct FrameAssembly {
    std::array<uint8_t, kFrameBufferSize> bytes{};
    size_t filled = 0;
    size_t size = 0;  // header + payload once the header is in, 0 before
};

enum class FrameError : uint8_t {
    None,
    BadMagic,   // the header does not start with the magic
    Oversize,   // the header announces more than 2032 payload bytes
};

// Adds one chunk of the byte stream. Each frame it completes goes to
// `onFrame(frame, size)` in stream order (the bytes are valid for the call).
// A bad header stops it: the stream cannot be read further, the caller closes.
FrameError AssembleFrames(FrameAssembly& partial, const uint8_t* chunk, size_t size,
                          const std::function<void(const uint8_t*, size_t)>& onFrame);
