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
