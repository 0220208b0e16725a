#pragma once
// Sprite sets: files of run-length coded frames (one code stream per row),
// the 255-slot sprite bank of a battle, the three readers of the codes, and
// the per-nation uniform remap table from "base\Uniforms.txt".
//
// Every count, offset and run read from a set is bounded by the set's bytes
// and the frame's size; a damaged set leaves its slot empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"

struct DirectoryRef;

inline constexpr uint32_t kSpriteMagic = 0x53505249;  // "SPRI"
inline constexpr int kSpriteBankSlots = 255;
inline constexpr int kSpriteKindRle = 16;
inline constexpr size_t kSpriteScratchBytes = 1048576;

// Row codes.
enum : uint8_t {
    kRleTransparent = 0x00,
    kRleLiteral = 0xFF,
    kRleRemapFirst = 0xC0,
    kRleRemapLast = 0xCF,
    kRleShadow = 0xF5,
    kRleFill = 0xF7,
    kRleShadowOrFill = 0xF9,
    kRleEnd = 0xED,
};
inline constexpr uint16_t kRleEmptyRow = 0xFFFF;
inline constexpr uint32_t kNoFill = 0x8000;

struct SpriteFrameHeader {
    uint16_t width = 0;
    int16_t height = 0;
    int16_t hotX = 0;
    int16_t hotY = 0;
    uint32_t dataSize = 0;
    uint16_t kind = kSpriteKindRle;
};

struct SpriteListEntry {
    uint16_t count = 0;
    size_t values = 0;  // offset of the values in the set's bytes
    uint8_t mode = 0;   // list A: play mode (upper four bits), directional (lower four bits 2)
    uint8_t kind = 0;   // list A: moving when the lower four bits are 2
};

// A list-A entry (a sequence) read as the view plays it: play mode 1 once,
// 2 loop, 3 ping-pong (0 and other values are the caller's to settle).
inline int SequencePlayMode(const SpriteListEntry& e) { return e.mode >> 4; }
inline bool IsDirectionalSequence(const SpriteListEntry& e) { return (e.mode & 0x0F) == 2; }
inline bool IsMovingSequence(const SpriteListEntry& e) { return (e.kind & 0x0F) == 2; }

// One loaded set. Frame data and list values are addressed by offsets into
// `data` (never by pointers written into the file image).
struct SpriteSetSlot {
    std::vector<uint8_t> data;
    int version = 0;
    uint16_t frameCount = 0;
    uint16_t listACount = 0;
    uint16_t listBCount = 0;
    std::vector<SpriteFrameHeader> headers;
    std::vector<Rect> rects;
    std::vector<size_t> frameData;      // offset of the (trimmed) frame data
    std::vector<size_t> frameDataSize;  // bytes available from there
    std::vector<SpriteListEntry> listA;
    std::vector<SpriteListEntry> listB;

    bool Loaded() const { return !data.empty(); }
    const uint8_t* FrameBytes(int frame) const { return data.data() + frameData[static_cast<size_t>(frame)]; }
    uint16_t ListValue(const SpriteListEntry& e, int i) const;
};

struct SpriteBank {
    uint16_t setCount = 0;
    SpriteSetSlot slots[kSpriteBankSlots];
};

SpriteBank& GetSpriteBank();

// Parses a whole set image (from the magic on) into the slot; the slot is
// left empty and false returned when anything is out of bounds. `version`
// chooses the frame header size (2: 16 bytes, else 12).
bool ParseSpriteSet(SpriteSetSlot* slot, std::vector<uint8_t> bytes, int version);

// Trims a kind-16 frame in place (empty rows and the common left margin) and
// converts its literal pixels from 5-5-5 to 5-6-5. `frame` is its data, `size`
// the bytes it may use. Returns false for a damaged frame.
bool TrimRleFrame(uint8_t* frame, size_t size, SpriteFrameHeader* header, Rect* outRect, size_t* outDataOffset);

// Decodes `rows` rows of width `width` into 32-bit pixels, rows `pitch` bytes apart.
void DecodeRleFrame(int rows, int width, const uint8_t* data, size_t size, uint32_t* out, int pitch, uint32_t fill);
bool GetRleFramePixel(int x, int y, int width, int height, const uint8_t* data, size_t size);
// `remap` holds `remapCount` entries from the remap row's start.
void BlitRleFrameClipped(int width, int height, int x, int y, const uint8_t* data, size_t size, uint32_t* out,
                         int pitch, int clipWidth, int clipHeight, uint32_t fill, const uint32_t* remap,
                         size_t remapCount);

int FreeSpriteBankSlot(SpriteBank* bank, int slot);
void LoadSpriteSetFile(const DirectoryRef* directory, const char* name, SpriteBank* bank, int slot);
// Reads a set from a file path (tests and tools); false when it is missing,
// not a sprite set or damaged.
bool LoadSpriteSetPath(const std::string& path, SpriteBank* bank, int slot);
void LoadSpriteSetFromArchive(const char* name, SpriteBank* bank, int slot);
void LoadSoldierAndTerrainSprites(SpriteBank* bank);
// The shadow sets of a vehicle type (hull, turret unless picture name 2 is
// "NONE", limber when the type has one) from the Shadows archive.
void LoadVehicleShadowSprites(int vehicleType, bool hasLimber, SpriteBank* bank, bool zoomed);
// The bank slot of a vehicle type's hull shadow set ("<hull>_norm_sh.spr", or
// "_zoom_sh.spr" zoomed), loading it when its name is new; -1 for a type
// outside the table or a full name table.
int LoadVehicleHullShadowSet(int vehicleType, SpriteBank* bank, bool zoomed);

void InitSpriteTextureSet();
void ResetSpriteBank();
void FreeSpriteTextureSet();
struct TextureSet;
struct TextureAtlas;
TextureSet* SpriteTextureSet();
TextureAtlas* SpriteAtlas();
bool SpriteSetFrameCount(int slot, int* outCount, int* outBits, bool* outKeyFlag);
// The 32-bit pixels of a frame for its texture: a frame of another kind than
// 16 with data for all its pixels is taken as it stands (any size); every
// other frame is decoded into a scratch buffer, where pixels no run covers are
// transparent (0), unless it would take more than 1 MB. False for slot 0 (the
// soldiers are drawn cell by cell), an empty slot, an unknown or empty frame.
bool SpriteFramePixels(int slot, int frame, int* outWidth, int* outHeight, const void** outPixels);

// --- Uniform remaps -------------------------------------------------------------------
inline constexpr int kUniformEntriesPerNation = 192;
void LoadUniformColours(int nationCount);
// Fills the table from the text of "base\Uniforms.txt" (values beyond the
// table are ignored). A text that holds a second full block (another 192
// entries per nation) gives the winter sets: the table then holds both
// blocks and the winter offset is the first block's set count (12 per
// nation); otherwise the winter offset is 0 (snow wears the normal sets).
void ParseUniformText(std::string text, int nationCount);
void FreeUniformColours();
int UniformRemapSetCount();
// Added to a uniform index in snow weather.
int UniformWinterOffset();
const std::vector<uint32_t>& UniformRemapTable();
uint32_t ParseHex8(char* text);
