#pragma once
// Gadget image banks (".gdg"): numbered image sets of frames, one bank mapped
// at a time ("ScrnGadg.gdg" bank 0 for the front end, "GameGadg.gdg" bank 1 for
// the battle). Frames become textures when a set is first drawn.
#include <cstddef>
#include <cstdint>

#include "core/Rect.h"

struct GraphicsPort;
struct RenderTexture;

inline constexpr uint32_t kGadgetBankHeaderSize = 12;
inline constexpr uint32_t kGadgetSetEntrySize = 44;
inline constexpr uint32_t kGadgetFrameEntrySize = 16;
// Larger sides are refused as damage: no interface picture comes near it.
inline constexpr uint32_t kGadgetFrameMaxSide = 4096;

// One frame of a bank as the reader checked it. `pixels` is null when the
// frame's pixel data does not lie inside the file or is too short.
struct GadgetFrameInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t byteSize = 0;
    bool is32 = false;
    const uint8_t* pixels = nullptr;
};

// A bank's bytes, read through the checks below. Holds no copy: `data` must
// outlive the view.
struct GadgetBankView {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t setCount = 0;
};

// False when the header or the set table does not fit the file.
bool OpenGadgetBankView(const uint8_t* data, size_t size, GadgetBankView* out);
// Frame count of set s; false when s is outside the table or its frame table
// does not fit the file.
bool GadgetBankSetFrames(const GadgetBankView& bank, uint32_t set, uint32_t* outCount);
// Frame f of set s; false when it does not exist. A frame that exists but
// whose pixels fail the checks comes back with pixels null.
bool GadgetBankFrame(const GadgetBankView& bank, uint32_t set, uint32_t frame, GadgetFrameInfo* out);
// True when every set's frame table and every frame's pixel data lie inside
// the file: a bank cut short or overwritten fails, and is not loaded.
bool IsGadgetBankWhole(const GadgetBankView& bank);

void ResetGadgetBankPointers();
// Loads bank n (0 "ScrnGadg.gdg", 1 "GameGadg.gdg") from the Graphics folder;
// a bank that cannot be mapped, or is not whole, ends the program (exit code 1
// and the cannot-open or the damaged-file message). True when loaded.
inline constexpr int kFrontEndGadgetBank = 0;
inline constexpr int kBattleGadgetBank = 1;
bool LoadGadgetBank(int bank);
// Loads a bank from a path (tests and tools); false when it cannot be mapped
// or is not whole.
bool LoadGadgetBankFile(const char* path, int bankNumber);
void UnloadGadgetBank();
// Makes every non-zero pixel of the set's 32-bit frames 0xFFFFFFFF, so that
// a tinted draw shows the tint in the picture's shape: the loaded bank keeps
// its own copy of the set's pixels (the file's mapping is untouched), which
// the frame queries and the textures read from then on. Once per set while
// the bank stays loaded (a later call does nothing). Textures already made of
// the set are made again. False when no bank is loaded or the set does not exist.
bool WhitenGadgetSet(int set);
bool IsGadgetBankLoaded();
int GetLoadedGadgetBank();

bool GetGadgetBankFrameFormat(int set, int* outFrameCount, int* outBits, bool* outIs16);
bool GetGadgetBankFramePixels(int set, int frame, int* outWidth, int* outHeight, const void** outPixels);
// Frame f of set s of the loaded bank (false when none).
bool GetGadgetFrame(int set, int frame, GadgetFrameInfo* out);
Rect GetGadgetFrameRect(int set, Rect* outRect, int frame);
int GetGadgetFrameCount(int set);
RenderTexture* GetGadgetFrameTexture(int set, int frame);

void DrawGadgetImage(GraphicsPort* port, int set, int x, int y, int frame, bool blend);
void DrawGadgetImageTinted(GraphicsPort* port, int set, int x, int y, int frame, uint32_t colour);
void DrawGadgetImageScaledXY(GraphicsPort* port, int set, int x, int y, float scaleX, float scaleY, int frame,
                             uint32_t colour);
void DrawGadgetImagePart(GraphicsPort* port, int set, const Rect& sourceRect, int x, int y, int frame, bool blend);
void DrawGadgetImageScaled(GraphicsPort* port, int set, const Rect* sourceRect, int x, int y, int frame,
                           uint32_t colour, float scale);
void DrawGadgetImageStretched(GraphicsPort* port, int set, const Rect& rect, int frame);
