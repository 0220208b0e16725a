/*
 * Maps a gadget image file into memory, checks its tables and serves its frames as sizes, pixels,
 * textures and draw calls. The file has a header, a table of sets and, for each set, a table of
 * frames that give the offsets of their pixels. Functions taking a GadgetBankView only parse
 * bytes; the rest work on the one bank held in gBank. LoadGadgetBankFile fills gBank and creates a
 * texture set, which gets formats and pixels through callbacks into this code. Loading a bank
 * drops the one before, so pixel pointers handed out earlier must not be used afterwards.
 */
#include "ui/GadgetBank.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "gfx/Drawing.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "gfx/GraphicsPort.h"
#include "core/MemoryMap.h"
#include "gfx/ResourceArchive.h"
#include "gfx/TextureSet.h"
#include "ui/UiDraw.h"

namespace {
// Builds the value from little-endian bytes one at a time, so neither the host's byte order nor
// the alignment of p matters.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool Fits(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

// The view points into the mapping, so the two are set and cleared together. copies has one slot
// for each set of the bank, and loaded is -1 while there is no bank.
struct GadgetBankState {
    std::unique_ptr<AutoMemoryMap> map;
    GadgetBankView view;
    TextureSet* textures = nullptr;
    int loaded = -1;
    // The bank's own copies of the sets whose pixels were whitened since it
    // was mapped (null: the file's pixels): every frame's pixels one after
    // the other, and each frame's start (kNoCopy: the file's pixels).
    struct PixelCopy {
        std::unique_ptr<uint8_t[]> pixels;
        std::vector<size_t> starts;
    };
    std::vector<std::unique_ptr<PixelCopy>> copies;
};
// Zero cannot serve as the mark, because the first copied frame starts there.
constexpr size_t kNoCopy = static_cast<size_t>(-1);
GadgetBankState gBank;

const char* BankFileName(int bank) { return bank == 0 ? "ScrnGadg.gdg" : "GameGadg.gdg"; }

// Callback for the texture set; its third result is the flag that the set is 16-bit.
bool BankFrameCount(int group, int* outCount, int* outBits, bool* outKey) {
    return GetGadgetBankFrameFormat(group, outCount, outBits, outKey);
}
}  // namespace

// Checks the header and the extent of the set table only; the frames are left to
// IsGadgetBankWhole. The view borrows data, which must outlive it, and is empty on failure.
bool OpenGadgetBankView(const uint8_t* data, size_t size, GadgetBankView* out) {
    *out = GadgetBankView{};
    if (data == nullptr || size < kGadgetBankHeaderSize) return false;
    const uint32_t count = ReadU32(data + 8);
    // The count is widened to 64 bits first, so a huge one cannot wrap the product round to a
    // small length that fits.
    if (!Fits(kGadgetBankHeaderSize, static_cast<uint64_t>(count) * kGadgetSetEntrySize, size)) return false;
    out->data = data;
    out->size = size;
    out->setCount = count;
    return true;
}

// Bounds the set's frame table before anyone reads it: the count is at byte 36 of the set entry
// and the table's offset, from the start of the file, at byte 40. On failure outCount is not
// written.
bool GadgetBankSetFrames(const GadgetBankView& bank, uint32_t set, uint32_t* outCount) {
    if (bank.data == nullptr || set >= bank.setCount) return false;
    const uint8_t* entry = bank.data + kGadgetBankHeaderSize + static_cast<size_t>(set) * kGadgetSetEntrySize;
    const uint32_t count = ReadU32(entry + 36);
    const uint32_t table = ReadU32(entry + 40);
    if (!Fits(table, static_cast<uint64_t>(count) * kGadgetFrameEntrySize, bank.size)) return false;
    *outCount = count;
    return true;
}

// False means there is no such set or frame. True with null pixels means the frame is listed but
// its pixels cannot be used, so callers must test both.
bool GadgetBankFrame(const GadgetBankView& bank, uint32_t set, uint32_t frame, GadgetFrameInfo* out) {
    *out = GadgetFrameInfo{};
    uint32_t count = 0;
    if (!GadgetBankSetFrames(bank, set, &count) || frame >= count) return false;
    const uint8_t* entry = bank.data + kGadgetBankHeaderSize + static_cast<size_t>(set) * kGadgetSetEntrySize;
    const uint8_t* f = bank.data + ReadU32(entry + 40) + static_cast<size_t>(frame) * kGadgetFrameEntrySize;
    out->width = ReadU32(f);
    out->height = ReadU32(f + 4);
    out->byteSize = ReadU32(f + 8);
    const uint32_t offset = ReadU32(f + 12);
    // The size is set to zero here, so a frame over the limit draws nothing and later sums on
    // width and height stay small.
    if (out->width > kGadgetFrameMaxSide || out->height > kGadgetFrameMaxSide) {
        out->width = out->height = 0;
        return true;
    }
    const uint64_t area = static_cast<uint64_t>(out->width) * out->height;
    // The depth is not stored but follows from the byte count. A 10 by 6 frame has 60 pixels: 240
    // bytes make it 32-bit, 120 make it 16-bit, and 100 are too few for either, so it gets no
    // pixels.
    out->is32 = out->byteSize == area * 4;
    if (!out->is32 && out->byteSize < area * 2) return true;
    if (!Fits(offset, out->byteSize, bank.size)) return true;
    out->pixels = bank.data + offset;
    return true;
}

// Walks each frame of each set and checks that its pixel bytes end inside the file. Dimensions are
// not judged here; GadgetBankFrame deals with those when a frame is asked for.
bool IsGadgetBankWhole(const GadgetBankView& bank) {
    if (bank.data == nullptr) return false;
    for (uint32_t set = 0; set < bank.setCount; ++set) {
        uint32_t count = 0;
        if (!GadgetBankSetFrames(bank, set, &count)) return false;
        const uint8_t* entry = bank.data + kGadgetBankHeaderSize + static_cast<size_t>(set) * kGadgetSetEntrySize;
        const uint8_t* table = bank.data + ReadU32(entry + 40);
        for (uint32_t frame = 0; frame < count; ++frame) {
            const uint8_t* f = table + static_cast<size_t>(frame) * kGadgetFrameEntrySize;
            if (!Fits(ReadU32(f + 12), ReadU32(f + 8), bank.size)) return false;
        }
    }
    return true;
}

// For use when the texture set may already be gone; UnloadGadgetBank is the one that deletes it.
void ResetGadgetBankPointers() {
    // The texture set belongs to the texture-set registry, which may already
    // have freed it; only the mapping is ours.
    gBank.copies.clear();
    gBank.map.reset();
    gBank.view = GadgetBankView{};
    gBank.textures = nullptr;
    gBank.loaded = -1;
}

void UnloadGadgetBank() {
    // gBank.textures must still be alive here. The set goes first, while the mapping and the
    // copies its callbacks read are still there.
    if (gBank.textures != nullptr) DeleteTextureSet(gBank.textures);
    gBank.textures = nullptr;
    gBank.copies.clear();
    gBank.map.reset();
    gBank.view = GadgetBankView{};
    gBank.loaded = -1;
}

bool LoadGadgetBankFile(const char* path, int bankNumber) {
    // The old bank goes before the new file is tried, so a failed load leaves no bank at all.
    UnloadGadgetBank();
    try {
        gBank.map = std::make_unique<AutoMemoryMap>(path, 0);
    } catch (const QVException&) {
        gBank.map.reset();
        return false;
    }
    // Data that fails either check is dropped again, the view before the mapping it points into.
    if (!OpenGadgetBankView(static_cast<const uint8_t*>(gBank.map->Data()), gBank.map->Size(), &gBank.view) ||
        !IsGadgetBankWhole(gBank.view)) {
        gBank.view = GadgetBankView{};
        gBank.map.reset();
        return false;
    }
    gBank.loaded = bankNumber;
    gBank.copies.clear();
    // One null slot for each set, which WhitenGadgetSet indexes without a further size check.
    gBank.copies.resize(gBank.view.setCount);
    // Comes last because both callbacks read gBank, which has to be complete by the time they are
    // called.
    gBank.textures = NewTextureSet(static_cast<int>(gBank.view.setCount), kFmtX1R5G5B5, BankFrameCount,
                                   GetGadgetBankFramePixels, nullptr);
    return true;
}

bool LoadGadgetBank(int bank) {
    if (bank != 0 && bank != 1) {
        FatalError("Unknown gadget bank " + std::to_string(bank));
        return false;
    }
    std::string path;
    const DirectoryRef* graphics = GetGameFolderRef(kGameFolderGraphics);
    // If the lookup fails, a plain path is put together from folder and file name, so there is
    // still something to try and to name in the error.
    if (graphics == nullptr || !ResolveFilePath(&path, graphics, BankFileName(bank))) {
        std::string folder;
        if (graphics != nullptr) GetDirectoryRefPath(&folder, graphics);
        path = folder.empty() ? BankFileName(bank) : folder + "/" + BankFileName(bank);
    }
    // A bank that cannot be opened, or whose tables or pixels reach past its
    // end, ends the program (exit code 1).
    if (!LoadGadgetBankFile(path.c_str(), bank)) EndOnUnreadableFile(path);
    return true;
}

// Turns each non-zero pixel of the set's 32-bit frames solid white and leaves zero pixels zero, in
// a copy; the mapped file is not changed. There is no way back short of loading the bank again.
bool WhitenGadgetSet(int set) {
    if (gBank.view.data == nullptr || set < 0 || static_cast<uint32_t>(set) >= gBank.view.setCount) return false;
    std::unique_ptr<GadgetBankState::PixelCopy>& copy = gBank.copies[static_cast<size_t>(set)];
    // Whitening twice changes nothing, so a set that already has its copy is done.
    if (copy != nullptr) return true;
    uint32_t count = 0;
    if (!GadgetBankSetFrames(gBank.view, static_cast<uint32_t>(set), &count)) return false;
    // The 32-bit frames' pixels are copied whitened; the others stay the file's.
    auto made = std::make_unique<GadgetBankState::PixelCopy>();
    size_t total = 0;
    for (uint32_t frame = 0; frame < count; ++frame) {
        GadgetFrameInfo f;
        const bool copied = GadgetBankFrame(gBank.view, static_cast<uint32_t>(set), frame, &f) &&
                            f.pixels != nullptr && f.is32;
        // Frames are packed without gaps. A 2 by 2 frame, a 16-bit one and a 3 by 1 frame get the
        // starts 0, kNoCopy and 16, with a total of 28 bytes.
        made->starts.push_back(copied ? total : kNoCopy);
        if (copied) total += static_cast<size_t>(f.width) * f.height * 4;
    }
    made->pixels.reset(new uint8_t[total > 0 ? total : 1]);
    for (uint32_t frame = 0; frame < count; ++frame) {
        if (made->starts[frame] == kNoCopy) continue;
        GadgetFrameInfo f;
        GadgetBankFrame(gBank.view, static_cast<uint32_t>(set), frame, &f);
        const uint8_t* from = f.pixels;
        uint8_t* to = made->pixels.get() + made->starts[frame];
        const size_t n = static_cast<size_t>(f.width) * f.height;
        for (size_t i = 0; i < n; ++i) {
            uint32_t v;
            // Copied through memcpy because a frame may start at any offset in the file, not just
            // a multiple of 4.
            std::memcpy(&v, from + i * 4, 4);
            v = v != 0 ? 0xFFFFFFFFu : 0u;
            std::memcpy(to + i * 4, &v, 4);
        }
    }
    // Stored only once complete, and before the textures are dropped, so textures made from now on
    // see the white pixels.
    copy = std::move(made);
    // Textures made from the file's pixels are made again on the next draw.
    if (gBank.textures != nullptr && set < gBank.textures->groupCount) {
        // A reference to the texture set's own slot, so the null written below lands there; a
        // copied pointer would leave the slot pointing at the deleted group.
        TextureGroup*& group = gBank.textures->groups[static_cast<size_t>(set)];
        if (group != nullptr) {
            group->Release();
            delete group;
            group = nullptr;
        }
    }
    return true;
}

bool IsGadgetBankLoaded() { return gBank.textures != nullptr; }
int GetLoadedGadgetBank() { return gBank.loaded; }

// Like GadgetBankFrame on the loaded bank, with the pixels swapped for the whitened copy where
// there is one. Size and depth hold for both, as the copy keeps the frame's layout.
bool GetGadgetFrame(int set, int frame, GadgetFrameInfo* out) {
    *out = GadgetFrameInfo{};
    if (gBank.view.data == nullptr || set < 0 || frame < 0) return false;
    if (!GadgetBankFrame(gBank.view, static_cast<uint32_t>(set), static_cast<uint32_t>(frame), out)) return false;
    // A whitened set's frames come from the bank's own copy.
    if (static_cast<size_t>(set) < gBank.copies.size()) {
        const auto& copy = gBank.copies[static_cast<size_t>(set)];
        if (copy != nullptr && static_cast<size_t>(frame) < copy->starts.size() &&
            copy->starts[static_cast<size_t>(frame)] != kNoCopy)
            out->pixels = copy->pixels.get() + copy->starts[static_cast<size_t>(frame)];
    }
    return true;
}

bool GetGadgetBankFrameFormat(int set, int* outFrameCount, int* outBits, bool* outIs16) {
    uint32_t count = 0;
    if (gBank.view.data == nullptr || set < 0 || !GadgetBankSetFrames(gBank.view, set, &count)) return false;
    GadgetFrameInfo f0;
    // Frame 0 decides for the whole set; a set without frames counts as 16-bit.
    const bool is32 = count > 0 && GetGadgetFrame(set, 0, &f0) && f0.is32;
    *outFrameCount = static_cast<int>(count);
    *outBits = is32 ? 32 : 16;
    *outIs16 = !is32;
    return true;
}

// False tells the texture set that the frame has nothing to show, even where sizes were written.
bool GetGadgetBankFramePixels(int set, int frame, int* outWidth, int* outHeight, const void** outPixels) {
    GadgetFrameInfo f;
    if (!GetGadgetFrame(set, frame, &f)) return false;
    // The texture takes the set's format from frame 0: a 16-bit frame in a
    // 32-bit set would be read as twice its size.
    GadgetFrameInfo f0;
    if (GetGadgetFrame(set, 0, &f0) && f0.is32 && !f.is32) return false;
    *outWidth = static_cast<int>(f.width);
    *outHeight = static_cast<int>(f.height);
    *outPixels = f.pixels;
    return f.pixels != nullptr && f.width > 0 && f.height > 0;
}

// The rectangle starts at (0, 0), so right and bottom are the frame's width and height. A missing
// frame gives an empty one, and outRect may be null.
Rect GetGadgetFrameRect(int set, Rect* outRect, int frame) {
    GadgetFrameInfo f;
    Rect r{};
    if (GetGadgetFrame(set, frame, &f)) r = Rect{0, 0, static_cast<int32_t>(f.width), static_cast<int32_t>(f.height)};
    if (outRect != nullptr) *outRect = r;
    return r;
}

// Gives 0 for a missing set or with no bank loaded, so a test of frame < count refuses everything
// then.
int GetGadgetFrameCount(int set) {
    uint32_t count = 0;
    if (gBank.view.data == nullptr || set < 0 || !GadgetBankSetFrames(gBank.view, set, &count)) return 0;
    return static_cast<int>(count);
}

RenderTexture* GetGadgetFrameTexture(int set, int frame) {
    if (gBank.textures == nullptr || set < 0 || frame < 0) return nullptr;
    return gBank.textures->GetFrameTexture(set, frame);
}

namespace {
void DrawFrameAt(GraphicsPort* port, int set, int frame, int x, int y, const Rect* source, float sx, float sy,
                 uint32_t colour, bool blend) {
    if (gBank.textures == nullptr || set < 0 || frame < 0) return;
    // A frame without a texture is skipped quietly, so callers need not check the set or frame
    // first.
    if (GetGadgetFrameTexture(set, frame) == nullptr) return;
    gBank.textures->DrawFrame(set, frame, x, y, source, nullptr, sx, sy, 0.0f, colour, blend, UiDrawTarget(port));
}
}  // namespace

void DrawGadgetImage(GraphicsPort* port, int set, int x, int y, int frame, bool blend) {
    DrawFrameAt(port, set, frame, x, y, nullptr, 1, 1, 0xFFFFFFFF, blend);
}
void DrawGadgetImageTinted(GraphicsPort* port, int set, int x, int y, int frame, uint32_t colour) {
    DrawFrameAt(port, set, frame, x, y, nullptr, 1, 1, colour, true);
}
void DrawGadgetImageScaledXY(GraphicsPort* port, int set, int x, int y, float scaleX, float scaleY, int frame,
                             uint32_t colour) {
    // Scaled about the frame's top-left: a source rectangle of the whole frame
    // would scale about its centre.
    DrawFrameAt(port, set, frame, x, y, nullptr, scaleX, scaleY, colour, true);
}
void DrawGadgetImagePart(GraphicsPort* port, int set, const Rect& sourceRect, int x, int y, int frame, bool blend) {
    // The transform places the source part at (0, 0) before moving it.
    DrawFrameAt(port, set, frame, x, y, &sourceRect, 1, 1, 0xFFFFFFFF, blend);
}
void DrawGadgetImageScaled(GraphicsPort* port, int set, const Rect* sourceRect, int x, int y, int frame,
                           uint32_t colour, float scale) {
    DrawFrameAt(port, set, frame, x, y, sourceRect, scale, scale, colour, true);
}
void DrawGadgetImageStretched(GraphicsPort* port, int set, const Rect& rect, int frame) {
    Rect f{};
    GetGadgetFrameRect(set, &f, frame);
    // Guards the divisions below against a missing or empty frame.
    if (f.right <= 0 || f.bottom <= 0) return;
    // Each axis has its own scale, so proportions are not kept: a 50 by 20 frame in a 100 by 30
    // rectangle is drawn at 2.0 by 1.5.
    const float sx = static_cast<float>(RectWidth(rect)) / static_cast<float>(f.right);
    const float sy = static_cast<float>(RectHeight(rect)) / static_cast<float>(f.bottom);
    DrawFrameAt(port, set, frame, rect.left, rect.top, nullptr, sx, sy, 0xFFFFFFFF, true);
}
