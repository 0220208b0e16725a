/*
 * Keeps textures in three layers: a registry owns the sets, a set owns its groups and a group owns
 * its frames, so freeing runs down the same way. GetFrameTexture builds a whole group through the
 * owner's callbacks the first time one of its frames is wanted, and the draw methods fetch their
 * textures through it. The atlas uses a one-group set without callbacks, has its cells written
 * between LockCell and Unlock, and draws rectangles of them. CreateTextureSetRegistry has to run
 * before NewTextureSet or TextureAtlas::Init, which otherwise end up without a set.
 */
#include "gfx/TextureSet.h"

#include <algorithm>
#include <cassert>

#include "gfx/DrawRecorder.h"
#include "gfx/Drawing.h"
#include "gfx/Surfaces.h"
#include "platform/render.h"

namespace {
TextureSetRegistry* gRegistry = nullptr;
}

void TextureGroup::Init(int count) {
    Release();
    frameCount = count > 0 ? count : 0;
    frames.assign(static_cast<size_t>(frameCount), nullptr);
}

void TextureGroup::Release() {
    for (D3DTexture*& t : frames) {
        ReleaseTexture(t);
        t = nullptr;
    }
    frames.clear();
    frameCount = 0;
}

bool TextureGroup::SetFrame(int index, int width, int height, int format, const void* pixels, bool keyFlag, int pitch) {
    if (index < 0 || index >= frameCount) return false;
    // The old texture goes first, so when the new one cannot be made the slot is left null and the
    // old picture is gone.
    ReleaseTexture(frames[index]);
    frames[index] = CreateTextureFromPixels(width, height, format, pixels, keyFlag, pitch);
    return frames[index] != nullptr;
}

bool TextureGroup::UpdateFrame(int index, int width, int height, const void* pixels) {
    if (index < 0 || index >= frameCount || frames[index] == nullptr) return false;
    // Works on the existing texture in place; the expansion runs only after a successful merge.
    return MergeAlphaIntoTexture(frames[index], width, height, static_cast<const uint32_t*>(pixels)) &&
           ExpandTextureChannels(frames[index], width, height);
}

D3DTexture* TextureGroup::Frame(int index) const {
    return index >= 0 && index < frameCount ? frames[index] : nullptr;
}

void TextureSet::Init(int count, int setFormat, FrameCountCallback countCallback, FramePixelsCallback pixelsCallback,
                      FramePixelsCallback extrasCallback) {
    FreeFrames();
    groupCount = count > 0 ? count : 0;
    groups.assign(static_cast<size_t>(groupCount), nullptr);
    format = setFormat;
    frameCount = countCallback;
    framePixels = pixelsCallback;
    extras = extrasCallback;
}

void TextureSet::InitSingleGroup(int frames, int setFormat, int width, int height) {
    // Without callbacks the frames must be made right here. Storing the group at the end lets
    // GetFrameTexture return them without asking for pixels.
    Init(1, setFormat, nullptr, nullptr, nullptr);
    auto* g = new TextureGroup;
    g->Init(frames);
    for (int i = 0; i < g->frameCount; ++i) {
        g->frames[i] = CreateEmptyTexture(width, height, setFormat, false);
        if (!label.empty()) SetTextureLabel(g->frames[i], FrameLabel(0, i));
    }
    groups[0] = g;
}

D3DTexture* TextureSet::GetFrameTexture(int group, int frame) {
    // FreeFrames empties the vector but leaves groupCount, hence the separate test for an empty
    // vector.
    if (group < 0 || frame < 0 || groups.empty() || group >= groupCount) return nullptr;
    if (groups[group] != nullptr) return groups[group]->Frame(frame);
    if (frameCount == nullptr || framePixels == nullptr) return nullptr;
    int count = 0, bits = 0;
    bool key = false;
    // Nothing has been stored yet, so a refused count is asked for again on the next call.
    if (!frameCount(group, &count, &bits, &key)) return nullptr;
    int groupFormat = format;
    // A depth of 16 only lowers a 32-bit default; a set with another format keeps it. Depth 32
    // overrides the default, and other depths leave it alone.
    if (bits == 16 && format == kFmtA8R8G8B8) {
        groupFormat = kFmtX1R5G5B5;
    } else if (bits == 32) {
        groupFormat = kFmtA8R8G8B8;
    }
    auto* g = new TextureGroup;
    g->Init(count);
    // From here on the group counts as built: a frame whose pixels could not be had stays null,
    // and later calls do not try it again.
    groups[group] = g;
    for (int i = 0; i < g->frameCount; ++i) {
        int w = 0, h = 0;
        const void* px = nullptr;
        if (framePixels(group, i, &w, &h, &px)) g->SetFrame(i, w, h, groupFormat, px, key, 0);
        if (!label.empty()) SetTextureLabel(g->frames[i], FrameLabel(group, i));
    }
    D3DTexture* result = g->Frame(frame);
    int w = 0, h = 0;
    const void* px = nullptr;
    // Reached only by the call that builds the group, and asked only for the frame wanted then.
    // The update changes the texture in place, so result stays valid.
    if (extras != nullptr && extras(group, frame, &w, &h, &px)) g->UpdateFrame(frame, w, h, px);
    return result;
}

bool TextureSet::SetFrame(int group, int frame, int width, int height, int frameFormat, const void* pixels,
                          bool keyFlag, int pitch) {
    if (group < 0 || group >= groupCount || groups[group] == nullptr) return false;
    if (!groups[group]->SetFrame(frame, width, height, frameFormat, pixels, keyFlag, pitch)) return false;
    if (!label.empty()) SetTextureLabel(groups[group]->frames[frame], FrameLabel(group, frame));
    return true;
}

std::string TextureSet::FrameLabel(int group, int frame) const {
    return (label.empty() ? std::string("set") : label) + " " + std::to_string(group) + ":" + std::to_string(frame);
}

bool TextureSet::DrawFrame(int group, int frame, int x, int y, const Rect* sourceRect, const Vec2f* rotationCentre,
                           float scaleX, float scaleY, float angle, uint32_t colour, bool alphaBlend,
                           GlueSurface* target) {
    DrawCallScope record;
    // Recorded before the lookup, so a draw whose texture turns out to be missing is recorded too.
    if (record.Records()) {
        DrawCallLine line("frame", FrameLabel(group, frame));
        line.Point(static_cast<float>(x), static_cast<float>(y)).Source(sourceRect);
        if (scaleX != 1.0f || scaleY != 1.0f || angle != 0.0f) line.Scale(scaleX, scaleY).Angle(angle);
        line.Colour(colour).Number("blend", alphaBlend ? 1 : 0);
        if (target != nullptr && target->surface != nullptr && !target->surface->backBuffer)
            line.Word("target", "surface");
        line.Commit();
    }
    D3DTexture* t = GetFrameTexture(group, frame);
    if (t == nullptr) return false;
    return DrawTextureTransformed(target, t, x, y, sourceRect, rotationCentre, scaleX, scaleY, angle, colour,
                                  alphaBlend);
}

bool TextureSet::DrawMergedFrames(int group1, int frame1, int x1, int y1, const Rect* sourceRect,
                                  const Vec2f* rotationCentre, float scaleX, float scaleY, float angle,
                                  uint32_t colour1, int group2, int frame2, int x2, int y2, uint32_t colour2,
                                  uint32_t key) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("merged-frames", FrameLabel(group1, frame1) + " + " + FrameLabel(group2, frame2));
        line.Point(static_cast<float>(x1), static_cast<float>(y1)).Source(sourceRect);
        if (scaleX != 1.0f || scaleY != 1.0f || angle != 0.0f) line.Scale(scaleX, scaleY).Angle(angle);
        line.Colour(colour1)
            .Point(static_cast<float>(x2), static_cast<float>(y2), "at2")
            .Colour(colour2, "colour2")
            .Hex("key", key)
            .Commit();
    }
    // Fetching the second frame may build its group but releases no finished one, so t1 stays
    // valid. Missing textures are passed on as null.
    D3DTexture* t1 = GetFrameTexture(group1, frame1);
    D3DTexture* t2 = GetFrameTexture(group2, frame2);
    return MergeTexturesKeyed(t1, x1, y1, sourceRect, rotationCentre, scaleX, scaleY, angle, colour1, t2, x2, y2,
                              colour2, key);
}

void TextureSet::FreeFrames() {
    for (TextureGroup*& g : groups) {
        if (g != nullptr) {
            g->Release();
            delete g;
        }
        g = nullptr;
    }
    groups.clear();
}

TextureSet* TextureSetRegistry::Add(int groupCount, int format, FrameCountCallback countCallback,
                                    FramePixelsCallback pixelsCallback, FramePixelsCallback extrasCallback) {
    // Live sets fill the first count slots without gaps, so the next free slot is sets[count].
    if (count >= kTextureSetRegistrySize) return nullptr;
    auto* set = new TextureSet;
    set->Init(groupCount, format, countCallback, pixelsCallback, extrasCallback);
    sets[count++] = set;
    return set;
}

bool TextureSetRegistry::Remove(TextureSet* set) {
    for (int i = 0; i < count; ++i) {
        if (sets[i] != set) continue;
        set->FreeFrames();
        delete set;
        // Closes the gap in order: with four sets, removing index 1 moves 2 and 3 down to 1 and 2
        // and clears slot 3.
        for (int j = i; j + 1 < count; ++j) sets[j] = sets[j + 1];
        sets[--count] = nullptr;
        break;
    }
    return false;
}

void TextureSetRegistry::FreeAll() {
    for (int i = 0; i < count; ++i) {
        sets[i]->FreeFrames();
        delete sets[i];
        sets[i] = nullptr;
    }
    count = 0;
}

void CreateTextureSetRegistry() {
    if (gRegistry == nullptr) gRegistry = new TextureSetRegistry;
}

void FreeTextureSetRegistry() {
    if (gRegistry == nullptr) return;
    // Deletes the sets too, so set pointers still held elsewhere, an atlas's included, must not be
    // used afterwards.
    gRegistry->FreeAll();
    delete gRegistry;
    gRegistry = nullptr;
}

TextureSet* NewTextureSet(int groupCount, int format, FrameCountCallback countCallback,
                          FramePixelsCallback pixelsCallback, FramePixelsCallback extrasCallback) {
    return gRegistry != nullptr ? gRegistry->Add(groupCount, format, countCallback, pixelsCallback, extrasCallback)
                                : nullptr;
}

bool DeleteTextureSet(TextureSet* set) { return gRegistry != nullptr && set != nullptr && gRegistry->Remove(set); }

void TextureAtlas::Init(int count, int cell, int size) {
    Free();
    textureCount = count;
    textureSize = size;
    cellSize = cell;
    // A cell size of zero gives no cells, and LockCell and DrawCell then refuse every index.
    // Textures of 256 with cells of 64 give 4 cells a row, 16 a texture, and 32 in two textures.
    cellsPerRow = cell > 0 ? size / cell : 0;
    cellsPerTexture = cellsPerRow * cellsPerRow;
    totalCells = cellsPerTexture * count;
    rowBytes = size * 4;
    cellLabels.assign(static_cast<size_t>(std::max(totalCells, 0)), std::string());
    set = NewTextureSet(1, kFmtA8R8G8B8, nullptr, nullptr, nullptr);
    if (set != nullptr) {
        // The label has to be in place before InitSingleGroup, which names the textures as it
        // makes them.
        set->label = "atlas texture";
        set->InitSingleGroup(count, kFmtA8R8G8B8, size, size);
    }
    lockedTexture = nullptr;
    lockedPitch = 0;
    lockedBits = nullptr;
    locked = 0;
    cursor = 0;
}

int TextureAtlas::NextCell() {
    // Cells are reused without notice: with 32 cells the 33rd call returns cell 0 again, whoever
    // still draws from it.
    if (cursor < 0 || cursor >= totalCells) cursor = 0;
    return cursor++;
}

void TextureAtlas::CellPlace(int c, int* outTexture, int* outColumn, int* outRow) const {
    // Zero counts would divide by zero below. With 4 cells a row and 16 a texture, cell 21 is in
    // texture 1, and 21 % 16 = 5 puts it in column 1 of row 1.
    assert(cellsPerTexture > 0 && cellsPerRow > 0);
    *outTexture = c / cellsPerTexture;
    *outColumn = (c % cellsPerTexture) % cellsPerRow;
    *outRow = (c % cellsPerTexture) / cellsPerRow;
}

uint32_t* TextureAtlas::LockCell(int c) {
    if (set == nullptr || c < 0 || c >= totalCells) return nullptr;
    int tex = 0, col = 0, row = 0;
    CellPlace(c, &tex, &col, &row);
    D3DTexture* t = set->GetFrameTexture(0, tex);
    if (t == nullptr) return nullptr;
    // One texture is locked at a time. Cells in the same texture share the lock, while moving to
    // another texture ends it, and with it the pointers handed out before.
    if (locked && lockedTexture != t) Unlock();
    if (!locked) {
        lockedBits = LockTextureLevel(t, 0, &lockedPitch);
        if (lockedBits == nullptr) return nullptr;
        lockedTexture = t;
        locked = 1;
    }
    // Counted in 32-bit pixels with textureSize to a row: column 1 of row 1, with cells of 64 in a
    // texture of 256, starts 64 * 256 + 64 = 16448 pixels in.
    return lockedBits + static_cast<size_t>(row * cellSize) * textureSize + col * cellSize;
}

void TextureAtlas::SetCellLabel(int c, std::string cellLabel) {
    if (c >= 0 && static_cast<size_t>(c) < cellLabels.size()) cellLabels[c] = std::move(cellLabel);
}

void TextureAtlas::Unlock() {
    if (locked && lockedTexture != nullptr) UnlockTextureLevel(lockedTexture, 0);
    lockedTexture = nullptr;
    lockedBits = nullptr;
    lockedPitch = 0;
    locked = 0;
}

bool TextureAtlas::DrawCell(int c, int x, int y, int width, int height, float centreX, float centreY, float scaleX,
                            float scaleY, float angle, uint32_t colour) {
    DrawCallScope record;
    if (record.Records()) {
        std::string cellLabel = "atlas " + std::to_string(c);
        // The range check for drawing comes later, so the index is tested here before the label is
        // read.
        if (c >= 0 && static_cast<size_t>(c) < cellLabels.size() && !cellLabels[c].empty())
            cellLabel += " " + cellLabels[c];
        DrawCallLine line("cell", std::move(cellLabel));
        line.Point(static_cast<float>(x), static_cast<float>(y))
            .Point(static_cast<float>(width), static_cast<float>(height), "size")
            .Point(centreX, centreY, "centre");
        if (scaleX != 1.0f || scaleY != 1.0f || angle != 0.0f) line.Scale(scaleX, scaleY).Angle(angle);
        line.Colour(colour).Commit();
    }
    if (set == nullptr || c < 0 || c >= totalCells) return false;
    int tex = 0, col = 0, row = 0;
    CellPlace(c, &tex, &col, &row);
    // Width and height may be less than a cell, which takes its top left part: column 1 of row 1
    // with cells of 64, drawn at 40 x 30, reads from 64, 64 to 104, 94. They are not limited to
    // the cell, so larger values take in its neighbours.
    const Rect src{col * cellSize, row * cellSize, col * cellSize + width, row * cellSize + height};
    const Vec2f centre{centreX, centreY};
    return DrawTextureTransformed(nullptr, set->GetFrameTexture(0, tex), x, y, &src, &centre, scaleX, scaleY, angle,
                                  colour, true);
}

void TextureAtlas::Free() {
    // The lock must end while the texture still exists, as deleting the set releases it.
    if (locked) Unlock();
    if (set != nullptr) DeleteTextureSet(set);
    set = nullptr;
}
