#pragma once
// Texture sets: frames in numbered groups whose textures are made when a
// group is first asked for, through the owner's callbacks; a registry of up
// to 16 sets; and a texture atlas of square cells handed out round-robin.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Direct3D.h"
#include "core/Rect.h"

using FrameCountCallback = bool (*)(int group, int* outCount, int* outBitsPerPixel, bool* outKeyFlag);
using FramePixelsCallback = bool (*)(int group, int frame, int* outWidth, int* outHeight, const void** outPixels);

struct TextureGroup {
    int frameCount = 0;
    std::vector<D3DTexture*> frames;

    void Init(int count);
    void Release();
    bool SetFrame(int index, int width, int height, int format, const void* pixels, bool keyFlag, int pitch);
    bool UpdateFrame(int index, int width, int height, const void* pixels);
    D3DTexture* Frame(int index) const;
};

struct TextureSet {
    int groupCount = 0;
    std::vector<TextureGroup*> groups;
    int format = kFmtA8R8G8B8;
    FrameCountCallback frameCount = nullptr;
    FramePixelsCallback framePixels = nullptr;
    FramePixelsCallback extras = nullptr;
    // The name its frames are recorded by (gfx/DrawRecorder.h): frame f of
    // group g is "<label> g:f" ("set g:f" without one). Frame textures made
    // after it is set carry that label.
    std::string label;

    void Init(int count, int setFormat, FrameCountCallback countCallback, FramePixelsCallback pixelsCallback,
              FramePixelsCallback extrasCallback);
    void InitSingleGroup(int frames, int setFormat, int width, int height);
    D3DTexture* GetFrameTexture(int group, int frame);
    bool SetFrame(int group, int frame, int width, int height, int frameFormat, const void* pixels, bool keyFlag,
                  int pitch);
    bool DrawFrame(int group, int frame, int x, int y, const Rect* sourceRect, const Vec2f* rotationCentre,
                   float scaleX, float scaleY, float angle, uint32_t colour, bool alphaBlend, GlueSurface* target);
    bool DrawMergedFrames(int group1, int frame1, int x1, int y1, const Rect* sourceRect, const Vec2f* rotationCentre,
                          float scaleX, float scaleY, float angle, uint32_t colour1, int group2, int frame2, int x2,
                          int y2, uint32_t colour2, uint32_t key);
    void FreeFrames();
    std::string FrameLabel(int group, int frame) const;
};

inline constexpr int kTextureSetRegistrySize = 16;

struct TextureSetRegistry {
    int count = 0;
    TextureSet* sets[kTextureSetRegistrySize] = {};

    TextureSet* Add(int groupCount, int format, FrameCountCallback countCallback, FramePixelsCallback pixelsCallback,
                    FramePixelsCallback extrasCallback);
    bool Remove(TextureSet* set);
    void FreeAll();
};

void CreateTextureSetRegistry();
void FreeTextureSetRegistry();
TextureSet* NewTextureSet(int groupCount, int format, FrameCountCallback countCallback,
                          FramePixelsCallback pixelsCallback, FramePixelsCallback extrasCallback);
bool DeleteTextureSet(TextureSet* set);

struct TextureAtlas {
    int textureCount = 0;
    int textureSize = 0;
    int cellSize = 0;
    int cellsPerTexture = 0;
    int cellsPerRow = 0;
    int totalCells = 0;
    int rowBytes = 0;
    TextureSet* set = nullptr;
    D3DTexture* lockedTexture = nullptr;
    int lockedPitch = 0;
    uint32_t* lockedBits = nullptr;
    int locked = 0;
    int cursor = 0;
    // What was last rendered into each cell, for the draw-call records.
    std::vector<std::string> cellLabels;

    void Init(int count, int cell, int size);
    int NextCell();
    // Cell c's texture, column and row (in cells).
    void CellPlace(int c, int* outTexture, int* outColumn, int* outRow) const;
    uint32_t* LockCell(int c);
    void Unlock();
    // Names what the caller rendered into the cell (its draws are recorded as
    // "atlas <cell> <label>").
    void SetCellLabel(int c, std::string cellLabel);
    bool DrawCell(int c, int x, int y, int width, int height, float centreX, float centreY, float scaleX,
                  float scaleY, float angle, uint32_t colour);
    void Free();
};
