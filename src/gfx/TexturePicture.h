#pragma once
// Texture pictures: single pictures of vehicles, wrecks, limbers, buttons and
// flags read on first use from the battle archives (".tex" and "txtf"
// members) and kept for the length of a battle in a table by picture id.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/Direct3D.h"

struct TexturePicture {
    D3DTexture* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved = 0;
    float hotspotX = 0;
    float hotspotY = 0;
    int32_t kind = 0;
};

inline constexpr int kTexturePictureCount = 1024;
inline constexpr size_t kTexHeaderSize = 484;
inline constexpr size_t kTxtfHeaderSize = 24;
inline constexpr uint32_t kTxtfVersion = 0x00020000;
inline constexpr int32_t kTexturePictureMaxSide = 8192;

// The ".tex" member header (little-endian, 484 bytes), shared by the
// single-picture reader and the 17-frame vehicle part reader:
//   0 first word (not read), 4 data size (the member's bytes, header
//   included), 8 hot spots, 144 mount points, 280 sizes (17 x two signed
//   32-bit words each), 416 where each frame's pixels start, counted from the
//   member's first byte (17 x unsigned 32-bit; frame 0 at 484), 484 the
//   pixel data.
inline constexpr int kTexFrameCount = 17;
inline constexpr size_t kTexHotSpotAt = 8;
inline constexpr size_t kTexMountPointAt = 144;
inline constexpr size_t kTexSizeAt = 280;
inline constexpr size_t kTexOffsetAt = 416;

struct TexFramePoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct TexMemberHeader {
    uint32_t firstWord = 0;
    uint32_t dataSize = 0;
    TexFramePoint hotSpots[kTexFrameCount];
    TexFramePoint mountPoints[kTexFrameCount];
    TexFramePoint sizes[kTexFrameCount];  // x width, y height
    uint32_t offsets[kTexFrameCount] = {};
};

// Reads the header fields of a member of `size` bytes; false when shorter
// than the header. Nothing is checked here.
bool ReadTexHeader(const uint8_t* data, size_t size, TexMemberHeader* out);
// The pixel format of every frame, decided from frame 0: its byte count is
// offset 1 minus offset 0, or the data size minus 484 when the two offsets
// are equal; exactly width x height x 4 of frame 0 means A8R8G8B8, anything
// else X1R5G5B5. False when that count cannot be taken (offset 1 below
// offset 0, a data size below the header).
bool DecideTexFormat(const TexMemberHeader& header, int* outFormat);
// Hot spots and mount points further than this from a frame's corner are refused.
inline constexpr int32_t kTexPointLimit = 16384;
// False unless frame `frame`'s hot spot and mount point lie within
// kTexPointLimit of its top left corner each way.
bool TexFramePointsInRange(const TexMemberHeader& header, int frame);
// Where frame `frame`'s pixels lie in a member of `size` bytes of that
// format (its offset, from the member's start): false unless its size is
// 1..8192 each way, the data size lies within the member and the frame's
// pixels lie within the pixel data (484 up to the data size).
bool TexFramePixels(const TexMemberHeader& header, size_t size, int format, int frame, size_t* outOffset,
                    size_t* outBytes);
// The whole member as 17 frames: header, format, and every frame's pixels
// and points checked as above.
bool ParseTexFrames(const uint8_t* data, size_t size, TexMemberHeader* outHeader, int* outFormat);

// A picture member's frame 0: size, hotspot, pixel format and where its
// pixels start in the member.
struct TexPictureInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    int format = kFmtA8R8G8B8;
    size_t pixelOffset = 0;
    size_t pixelBytes = 0;
};

// Readers of a whole member (`size` bytes). False when the member is not a
// picture of that format or any size or offset does not fit the member.
// A ".tex" member's frame 0 is read right after its header.
bool ParseTexMember(const uint8_t* data, size_t size, TexPictureInfo* out);
bool ParseTxtfMember(const uint8_t* data, size_t size, TexPictureInfo* out);

// The vehicle type number of a picture id.
int ReducePictureId(int id);
// Member name and archive (0 FT, 1 Guns, 2 Tanks, 3 Wrecks) of a picture;
// false for a kind that names no member or a type outside the vehicle table.
bool TexturePictureMember(int id, int kind, std::string* outName, int* outArchive);

void InitUnitTextureCache();
void InitTexturePictures();
void FreeTexturePictures();
// Releases the cached unit textures and the vehicle part images.
void ReleaseUnitTextureCache();
TexturePicture* GetTexturePicture(int id, int kind);
void LoadTexturePicture(int id, int kind);
int TexturePictureTableSize();
