/*
 * Turns run-length-coded sprite sets into pixels. The loaders fetch a set from a file or the
 * shadow archive and pass its bytes to ParseSpriteSet, which checks the layout, trims coded frames
 * in place and fills a bank slot. The texture set pulls frames out of the global bank through
 * callbacks, while BlitRleFrameClipped draws a coded frame straight to a surface with colour
 * remapping. InitSpriteTextureSet empties the bank, so sets have to be loaded after it. The
 * uniform text is parsed separately, into a table of remap values.
 */
#include "gfx/SpriteSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/AppServices.h"
#include "core/Archive.h"
#include "gfx/ColourTable.h"
#include "data/DataTables.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "core/FileLayer.h"
#include "gfx/ResourceArchive.h"
#include "gfx/TextureSet.h"
#include "gfx/VehicleSpriteSetNames.h"

namespace {
SpriteBank gBank;
TextureSet* gSpriteSet = nullptr;
TextureAtlas gAtlas;
bool gAtlasMade = false;
std::vector<uint32_t> gUniforms;
int gRemapSets = 0;
int gWinterOffset = 0;
// Holds the last frame decoded by SpriteFramePixels; the next decoded frame overwrites it.
std::vector<uint32_t> gScratch;

// Bytes are combined one by one, so the data may lie at odd addresses and reads as little-endian
// on any host.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A literal code is followed by a count and that many two-byte pixels, while a run code carries
// the count alone. The readers rely on this split to know how far to step.
bool IsLiteralCode(uint8_t c) { return c == kRleLiteral || (c >= kRleRemapFirst && c <= kRleRemapLast); }
bool IsRunCode(uint8_t c) { return c == kRleTransparent || c == kRleShadow || c == kRleFill || c == kRleShadowOrFill; }

// One row's stream: [start, end) of the frame bytes, or empty. The table has
// `rows` entries at the frame's start.
bool RowStream(const uint8_t* data, size_t size, int rows, int row, size_t* start) {
    const size_t table = static_cast<size_t>(rows) * 2;
    if (table > size) return false;
    // Offsets count from the end of the table: with 10 rows and an entry of 6 the stream starts at
    // byte 26. A false result covers both an empty row and an offset beyond the data, so a caller
    // that must tell them apart looks at the entry again.
    const uint16_t off = U16(data + 2 * row);
    if (off == kRleEmptyRow) return false;
    *start = table + off;
    return *start < size;
}

uint32_t Literal565(uint16_t p) { return ComposeColor565(p >> 11, (p >> 5) & 0x3F, p & 0x1F, 255); }

void ClearSlot(SpriteSetSlot* slot) { *slot = SpriteSetSlot{}; }
}  // namespace

uint16_t SpriteSetSlot::ListValue(const SpriteListEntry& e, int i) const {
    // An index outside the list reads as 0. The offset needs no check here, as ParseSpriteSet
    // rejects a list that runs past the end of the data.
    if (i < 0 || i >= e.count) return 0;
    return U16(data.data() + e.values + 2 * static_cast<size_t>(i));
}

SpriteBank& GetSpriteBank() { return gBank; }

// Cuts empty rows and the shared left gap off a coded frame in place, and moves the hotspot to
// match. It also changes the bit layout of the pixels, so it must run just once on a frame. On
// false the frame may already be partly rewritten.
bool TrimRleFrame(uint8_t* frame, size_t size, SpriteFrameHeader* h, Rect* outRect, size_t* outDataOffset) {
    const int height = h->height;
    if (height < 0 || static_cast<size_t>(height) * 2 > size) return false;
    int top = 0;
    while (top < height && U16(frame + 2 * top) == kRleEmptyRow) ++top;
    // trailing counts the empty rows since the last row with a stream. left starts at 255, the
    // most a one-byte count can hold, so a leading gap can only lower it.
    int trailing = 0, left = 255, right = 0;
    const int width = h->width;
    for (int row = top; row < height; ++row) {
        size_t p = 0;
        if (!RowStream(frame, size, height, row, &p)) {
            // No stream but no empty marker either means the offset points past the data, so the
            // frame is rejected.
            if (U16(frame + 2 * row) != kRleEmptyRow) return false;
            ++trailing;
            continue;
        }
        trailing = 0;
        int x = 0;
        while (p < size) {
            const uint8_t code = frame[p++];
            if (code == kRleEnd) break;
            if (p >= size) return false;
            const int n = frame[p++];
            if (IsLiteralCode(code)) {
                if (p + 2 * static_cast<size_t>(n) > size) return false;
                if (x == 0) left = 0;
                for (int i = 0; i < n; ++i) {
                    const uint16_t v = U16(frame + p + 2 * i);
                    // Moves the upper two five-bit fields up one place and leaves bit 5 clear,
                    // turning a 5-5-5 pixel into the 5-6-5 layout: 0x7FFF becomes 0xFFDF. The old
                    // top bit falls off in the cast.
                    Put16(frame + p + 2 * i, static_cast<uint16_t>(((v >> 5) << 6) | (v & 0x1F)));
                }
                p += 2 * static_cast<size_t>(n);
            } else if (code == kRleTransparent) {
                // Only a row's first run can set the gap. Rows opening with 5 and 3 transparent
                // pixels give left = 3.
                if (x == 0) left = std::min(left, n);
            } else if (IsRunCode(code)) {
                if (x == 0) left = 0;
            } else {
                break;  // not a code of this format: the row ends here
            }
            // Transparent runs advance x as well, so right is the farthest column a run reaches,
            // capped at the frame's width.
            x = std::min(x + n, width);
            right = std::max(right, x);
        }
    }
    const int kept = height - top - trailing;
    if (kept <= 0) {
        // An empty frame: nothing to draw, an empty rectangle.
        h->width = 0;
        h->height = 0;
        *outRect = Rect{-h->hotX, -h->hotY, -h->hotX, -h->hotY};
        *outDataOffset = static_cast<size_t>(height) * 2;
        return true;
    }
    // Happens when no run advanced past column 0, or when the narrowest gap is wider than the
    // frame. The width then comes out as 0 instead of negative.
    if (left > right) left = right;
    // Shortens each row's opening gap by the columns cut off; with left = 3, gaps of 5 and 3
    // become 2 and 0. This has to come before the table is moved, because RowStream looks rows up
    // by their old numbers.
    for (int row = top; row < top + kept && left > 0; ++row) {
        size_t p = 0;
        if (!RowStream(frame, size, height, row, &p)) continue;
        if (p + 1 < size && frame[p] == kRleTransparent) frame[p + 1] = static_cast<uint8_t>(frame[p + 1] - left);
    }
    // The kept rows' entries move to the end of the table, where the row
    // offsets (counted from the table's end) stay valid.
    const size_t shift = static_cast<size_t>(height - kept);
    // With height 10, top 2 and 3 trailing empty rows, kept is 5 and shift is 5: entries 2 to 6
    // move to places 5 to 9, and the frame now begins at byte 10. The ranges can overlap, hence
    // memmove.
    std::memmove(frame + 2 * shift, frame + 2 * top, 2 * static_cast<size_t>(kept));
    *outDataOffset = 2 * shift;
    *outRect = Rect{left - h->hotX, top - h->hotY, right - h->hotX, top + kept - h->hotY};
    // The rectangle was taken with the old hotspot, so these changes must follow it. With left = 3
    // a hotX of 10 becomes 7, and the picture still lands on the same spot.
    h->hotX = static_cast<int16_t>(h->hotX - left);
    h->hotY = static_cast<int16_t>(h->hotY - top);
    h->width = static_cast<uint16_t>(right - left);
    h->height = static_cast<int16_t>(kept);
    return true;
}

bool ParseSpriteSet(SpriteSetSlot* slot, std::vector<uint8_t> bytes, int version) {
    // The slot is emptied first and filled from a local set at the very end, so a failed parse
    // leaves it empty, not half filled.
    ClearSlot(slot);
    SpriteSetSlot s;
    s.version = version;
    const size_t size = bytes.size();
    if (size < 20) return false;
    s.frameCount = U16(bytes.data() + 10);
    s.listACount = U16(bytes.data() + 12);
    s.listBCount = U16(bytes.data() + 14);
    size_t pos = 20;
    const size_t headerSize = version == 2 ? 16 : 12;
    // Rejects a count whose headers alone could not fit, before any frame is read. The loop still
    // checks each header, since frame data lies between them.
    if (s.frameCount > (size - pos) / headerSize) return false;
    for (int f = 0; f < s.frameCount; ++f) {
        if (pos + headerSize > size) return false;
        const uint8_t* hp = bytes.data() + pos;
        SpriteFrameHeader h;
        h.width = U16(hp);
        h.height = static_cast<int16_t>(U16(hp + 2));
        h.hotX = static_cast<int16_t>(U16(hp + 4));
        h.hotY = static_cast<int16_t>(U16(hp + 6));
        h.dataSize = U32(hp + 8);
        // Version 1 headers are 12 bytes long and have no kind field, so their frames count as
        // run-length coded.
        h.kind = version == 2 ? U16(hp + 12) : kSpriteKindRle;
        pos += headerSize;
        if (h.dataSize > size - pos || h.height < 0) return false;
        Rect rect;
        size_t offset = 0;
        if (h.kind == kSpriteKindRle) {
            // Trimming changes the header and the bytes themselves; offset then says how much of
            // the frame's front to skip.
            if (!TrimRleFrame(bytes.data() + pos, h.dataSize, &h, &rect, &offset)) return false;
        } else {
            rect = Rect{-h.hotX, -h.hotY, h.width - h.hotX, h.height - h.hotY};
        }
        s.headers.push_back(h);
        s.rects.push_back(rect);
        // Kept as a position in the set's bytes, not a pointer, so it does not depend on where the
        // buffer lies.
        s.frameData.push_back(pos + offset);
        s.frameDataSize.push_back(h.dataSize - offset);
        pos += h.dataSize;
    }
    // Two bytes are stepped over before each of the two lists. The next read checks pos against
    // the size.
    pos += 2;
    for (int i = 0; i < s.listACount; ++i) {
        if (pos + 8 > size) return false;
        const uint16_t n = U16(bytes.data() + pos);
        if (pos + 8 + 2 * static_cast<size_t>(n) > size) return false;
        s.listA.push_back(SpriteListEntry{n, pos + 8, bytes[pos + 2], bytes[pos + 3]});
        pos += 8 + 2 * static_cast<size_t>(n);
    }
    pos += 2;
    for (int i = 0; i < s.listBCount; ++i) {
        if (pos + 6 > size) return false;
        const uint16_t n = U16(bytes.data() + pos);
        if (pos + 6 + 2 * static_cast<size_t>(n) > size) return false;
        s.listB.push_back(SpriteListEntry{n, pos + 6});
        pos += 6 + 2 * static_cast<size_t>(n);
    }
    // The bytes move only now, after the last read through the local buffer.
    s.data = std::move(bytes);
    *slot = std::move(s);
    return true;
}

// Expands a trimmed frame into 32-bit pixels without any remapping. Rows with no stream, and
// pixels after a row's end, keep what the buffer held, so the caller clears it beforehand.
void DecodeRleFrame(int rows, int width, const uint8_t* data, size_t size, uint32_t* out, int pitch, uint32_t fill) {
    if (data == nullptr || out == nullptr || rows <= 0 || width <= 0) return;
    const uint16_t rowPitch = static_cast<uint16_t>(pitch);
    const uint32_t fillPixel = fill == kNoFill ? 0x00FFFFFFu : fill;
    for (int row = 0; row < rows; ++row) {
        size_t p = 0;
        if (!RowStream(data, size, rows, row, &p)) continue;
        uint32_t* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<size_t>(row) * rowPitch);
        int x = 0;
        while (p < size) {
            const uint8_t code = data[p++];
            if (code == kRleEnd || p >= size) break;
            const int n = data[p++];
            const int run = std::min(n, width - x);  // runs never leave their row
            if (IsLiteralCode(code)) {
                if (p + 2 * static_cast<size_t>(n) > size) break;
                for (int i = 0; i < run; ++i) {
                    const uint16_t v = U16(data + p + 2 * i);
                    // Reads green from bits 6 to 10, where TrimRleFrame moved it; bit 5 is left
                    // out.
                    dst[x + i] = ComposeColor555(v >> 11, (v >> 6) & 0x1F, v & 0x1F, 255);
                }
                // Steps over all n stored pixels, even those cut off at the row's edge, or the
                // next code would be read from pixel data.
                p += 2 * static_cast<size_t>(n);
            } else if (IsRunCode(code)) {
                uint32_t value = 0;
                // The shadow-or-fill code depends on the caller: it gives a shadow without a fill
                // colour and the fill otherwise. The shadow is black with an alpha of 0x60.
                if (code == kRleShadow || (code == kRleShadowOrFill && fill == kNoFill)) {
                    value = 0x60000000u;
                } else if (code == kRleFill || code == kRleShadowOrFill) {
                    value = fillPixel;
                }
                for (int i = 0; i < run; ++i) dst[x + i] = value;
            } else {
                break;
            }
            x += run;
        }
    }
}

// Whether (x, y) of a run-length frame is covered by a drawn run: a literal,
// remapped (0xC0..0xCF), shadow or fill run of n pixels from column s answers
// for s..s + n (one column past its right edge). The row ends where
// BlitRleFrameClipped stops drawing it, so a click tests the picture shown.
bool GetRleFramePixel(int x, int y, int width, int height, const uint8_t* data, size_t size) {
    if (data == nullptr || x < 0 || y < 0 || x >= width || y >= height) return false;
    size_t p = 0;
    if (!RowStream(data, size, height, y, &p)) return false;
    int s = 0;
    while (p + 1 < size) {
        const uint8_t code = data[p++];
        if (code == kRleEnd) return false;
        const int n = data[p++];
        if (code == kRleTransparent) {
            s += n;
            continue;
        }
        // The row is read as BlitRleFrameClipped draws it: every remapped
        // code is a run of pixels, and a code the drawing does not know, or a
        // run cut short by the end of the data, ends the row there too.
        const bool literal = IsLiteralCode(code);
        if (!literal && !IsRunCode(code)) return false;
        if (literal && p + 2 * static_cast<size_t>(n) > size) return false;
        // After 4 transparent pixels a literal of 3 has s = 4 and answers for columns 4 to 7.
        if (s <= x && x <= s + n) return true;
        if (literal) p += 2 * static_cast<size_t>(n);
        s += n;
    }
    return false;
}

void BlitRleFrameClipped(int width, int height, int x, int y, const uint8_t* data, size_t size, uint32_t* out,
                         int pitch, int clipWidth, int clipHeight, uint32_t fill, const uint32_t* remap,
                         size_t remapCount) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine("rle", "")
            .Point(static_cast<float>(x), static_cast<float>(y))
            .Point(static_cast<float>(width), static_cast<float>(height), "size")
            .Point(static_cast<float>(clipWidth), static_cast<float>(clipHeight), "clip")
            .Hex("fill", fill)
            .Number("remap", remap != nullptr ? static_cast<double>(remapCount) : 0)
            .Commit();
    }
    if (data == nullptr || out == nullptr || width <= 0 || height <= 0) return;
    // Last surface column to touch: with clipWidth 100, a 20 wide frame at x = 90 stops at 99, and
    // one at x = 50 stops at 69.
    const int lastColumn = x + width < clipWidth ? x + width - 1 : clipWidth - 1;
    const int firstRow = y < 0 ? -y : 0;
    // Rows are numbered within the frame: 10 rows at y = 95 with clipHeight 100 give a last row of
    // 4. A frame wholly outside ends up with lastRow below firstRow, and the loop does not run.
    const int lastRow = y + height > clipHeight ? clipHeight - y - 1 : height - 1;
    for (int row = firstRow; row <= lastRow; ++row) {
        size_t p = 0;
        if (!RowStream(data, size, height, row, &p)) continue;
        uint32_t* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + static_cast<ptrdiff_t>(y + row) * pitch);
        int col = 0;
        // Both the code and its count must be present, so a single byte left at the end stops the
        // row.
        while (p + 1 < size && col < width) {
            const uint8_t code = data[p++];
            if (code == kRleEnd) break;
            const int n = data[p++];
            const int run = std::min(n, width - col);
            const bool literal = IsLiteralCode(code);
            if (literal && p + 2 * static_cast<size_t>(n) > size) break;
            if (!literal && !IsRunCode(code)) break;
            for (int i = 0; i < run; ++i) {
                const int tx = x + col + i;
                // Clipping is done pixel by pixel, so col and the read position advance as usual
                // for the hidden part of a run.
                if (tx < 0 || tx > lastColumn) continue;
                uint32_t& px = dst[tx];
                // The surface keeps its pixel here, whereas DecodeRleFrame writes a zero for the
                // same code.
                if (code == kRleTransparent) continue;
                if (code == kRleShadow || (code == kRleShadowOrFill && fill == kNoFill)) {
                    px = 0x87010017u;
                } else if (code == kRleFill || code == kRleShadowOrFill) {
                    // fill is a 5-6-5 colour here, while DecodeRleFrame stores its fill as a
                    // finished 32-bit pixel. Without a fill colour a fill run leaves the surface
                    // as it was.
                    if (fill != kNoFill) px = ComposeColor565((fill >> 11) & 0x1F, (fill >> 5) & 0x3F, fill & 0x1F, 255);
                } else {
                    const uint16_t v = U16(data + p + 2 * i);
                    // k picks the remap entry and has meaning for the remap codes alone, hence the
                    // test for kRleLiteral before it is used. A code beyond the table falls back
                    // to the plain pixel.
                    const size_t k = static_cast<size_t>(code - kRleRemapFirst);
                    if (code != kRleLiteral && remap != nullptr && k < remapCount) {
                        const uint32_t e = remap[k];
                        const int db = static_cast<int8_t>(e & 0xFF), dg = static_cast<int8_t>((e >> 8) & 0xFF),
                                  dr = static_cast<int8_t>((e >> 16) & 0xFF);
                        // The entry's bytes are signed shifts for red, green and blue. Green has
                        // six bits to the others' five, so its shift is doubled: 0x00FF0200 turns
                        // (10, 20, 5) into (9, 24, 5). Clamping keeps a channel from spilling into
                        // its neighbour.
                        const int r = std::clamp((v >> 11) + dr, 0, 31), g = std::clamp(((v >> 5) & 0x3F) + 2 * dg, 0, 63),
                                  b = std::clamp((v & 0x1F) + db, 0, 31);
                        px = ComposeColor565(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255);
                    } else {
                        px = Literal565(v);
                    }
                }
            }
            if (literal) p += 2 * static_cast<size_t>(n);
            col += run;
        }
    }
}

int FreeSpriteBankSlot(SpriteBank* bank, int slot) {
    if (bank == nullptr || slot < 0 || slot >= kSpriteBankSlots || !bank->slots[slot].Loaded()) return 0;
    ClearSlot(&bank->slots[slot]);
    return 1;
}

static bool ParseInto(SpriteBank* bank, int slot, std::vector<uint8_t> bytes, int version) {
    if (bank == nullptr || slot < 0 || slot >= kSpriteBankSlots) return false;
    if (!ParseSpriteSet(&bank->slots[slot], std::move(bytes), version)) return false;
    // Counted only once the set has parsed; a failed parse leaves the slot empty and the count
    // unchanged.
    ++bank->setCount;
    return true;
}

bool LoadSpriteSetPath(const std::string& path, SpriteBank* bank, int slot) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first, as the magic and the version take up the first 8 bytes.
    if (bytes.size() < 8 || U32(bytes.data()) != kSpriteMagic) return false;
    const uint32_t version = U32(bytes.data() + 4);
    if (version != 1 && version != 2) return false;
    return ParseInto(bank, slot, std::move(bytes), static_cast<int>(version));
}

void LoadSpriteSetFile(const DirectoryRef* directory, const char* name, SpriteBank* bank, int slot) {
    FileRecord* rec = nullptr;
    if (NewFileRecord(directory, name, 1, &rec) != kFileOk || rec == nullptr) {
        ReportFileOpenError(name, 1);
        SetExitCode(1);
        ShutdownApplication();
    }
    // Copied because the record is freed before the path is used for the error report or for
    // loading.
    const std::string path = rec->path;
    if (OpenFileRecord(rec) != kFileOk) {
        FreeFileRecord(rec);
        ReportFileOpenError(path.c_str(), 1);
        SetExitCode(1);
        ShutdownApplication();
    }
    CloseFileRecord(rec);
    FreeFileRecord(rec);
    // The record served to resolve the name and to prove that the file opens; the data is read
    // through the path. The result is not looked at, so a file that opens but does not parse
    // raises no error.
    LoadSpriteSetPath(path, bank, slot);
}

void LoadSpriteSetFromArchive(const char* name, SpriteBank* bank, int slot) {
    if (gArchiveShadows == nullptr) return;
    uint32_t size = 0;
    FileRecord* rec = gArchiveShadows->OpenMember(name, &size);
    if (rec == nullptr) return;
    std::vector<uint8_t> bytes(size);
    if (size < 8 || ReadFileRecord(rec, bytes.data(), size) != kFileOk) return;
    // Any version other than 2 is read as version 1, and the magic is not compared, unlike in
    // LoadSpriteSetPath.
    const int version = U32(bytes.data() + 4) == 2 ? 2 : 1;
    ParseInto(bank, slot, std::move(bytes), version);
}

void LoadSoldierAndTerrainSprites(SpriteBank* bank) {
    const DirectoryRef* graphics = GetGameFolderRef(kGameFolderGraphics);
    LoadSpriteSetFile(graphics, "Soldier", bank, 0);
    WaitWhileSuspended();
    LoadSpriteSetFile(graphics, "Terrain", bank, 3);
    WaitWhileSuspended();
}

int LoadVehicleHullShadowSet(int vehicleType, SpriteBank* bank, bool zoomed) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount()) return -1;
    int slot = -1;
    // True means that the set is already present and its slot can be returned. Otherwise slot
    // names the place to load into, if it is within the bank.
    if (FindVehicleSpriteSet(vehicleType, &slot, false, false)) return slot;
    if (slot < 0 || slot >= kSpriteBankSlots) return -1;
    const std::string name = std::string(VehicleTypeAt(vehicleType).picture[0]) + (zoomed ? "_zoom_sh.spr" : "_norm_sh.spr");
    LoadSpriteSetFromArchive(name.c_str(), bank, slot);
    // Returned even when the archive had no such member, so a valid slot does not prove that the
    // set is loaded.
    return slot;
}

void LoadVehicleShadowSprites(int vehicleType, bool hasLimber, SpriteBank* bank, bool zoomed) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount()) return;
    const VehicleTypeRecord& v = VehicleTypeAt(vehicleType);
    int slot = -1;
    LoadVehicleHullShadowSet(vehicleType, bank, zoomed);
    // The picture name "NONE" marks a vehicle without this second set. As with the hull, a set
    // found already is not loaded again.
    if (std::strcmp(v.picture[1], "NONE") != 0 && !FindVehicleSpriteSet(vehicleType, &slot, true, false) && slot >= 0) {
        // Uses the "_norm" name whatever zoomed says; that flag affects the hull set alone.
        const std::string name = std::string(v.picture[1]) + "_norm_turr_sh.spr";
        LoadSpriteSetFromArchive(name.c_str(), bank, slot);
    }
    if (hasLimber && !FindVehicleSpriteSet(vehicleType, &slot, false, true) && slot >= 0) {
        const std::string name = std::string(v.picture[0]) + "_norm_limb_sh.spr";
        LoadSpriteSetFromArchive(name.c_str(), bank, slot);
    }
}

bool SpriteSetFrameCount(int slot, int* outCount, int* outBits, bool* outKeyFlag) {
    // Slot 0 is refused here as in SpriteFramePixels, so the two callbacks agree on which slots
    // have frames.
    if (slot <= 0 || slot >= kSpriteBankSlots || !gBank.slots[slot].Loaded()) return false;
    *outCount = gBank.slots[slot].frameCount;
    *outBits = 32;
    *outKeyFlag = false;
    return true;
}

// Gives the texture set one frame as 32-bit pixels. The pointer leads either into the slot's own
// bytes or to gScratch, so it must be used before the slot is freed or another frame is decoded.
bool SpriteFramePixels(int slot, int frame, int* outWidth, int* outHeight, const void** outPixels) {
    // Slot 0 (the soldiers) is never made into textures: its frames are drawn
    // cell by cell with their nation's colours.
    if (slot <= 0 || slot >= kSpriteBankSlots) return false;
    const SpriteSetSlot& s = gBank.slots[slot];
    if (!s.Loaded() || frame < 0 || frame >= s.frameCount) return false;
    const SpriteFrameHeader& h = s.headers[static_cast<size_t>(frame)];
    const int w = h.width, ht = h.height;
    // Frames that trimming found empty have size 0 and stop here.
    if (w <= 0 || ht <= 0) return false;
    const size_t bytes = 4 * static_cast<size_t>(w) * static_cast<size_t>(ht);
    const size_t available = s.frameDataSize[static_cast<size_t>(frame)];
    // The frame's kind says how it is stored (version 1 frames are all coded);
    // the size of its data never does: a narrow coded frame can take more
    // bytes than its pixels would.
    if (h.kind != kSpriteKindRle && available >= bytes) {
        // 32-bit pixels as they stand, whatever their size: the scratch
        // buffer's limit is for decoding only.
        *outWidth = w;
        *outHeight = ht;
        *outPixels = s.FrameBytes(frame);
        return true;
    }
    if (bytes > kSpriteScratchBytes) return false;
    // Pixels that no run covers (a row that ends early, an empty row) stay transparent.
    gScratch.assign(static_cast<size_t>(w) * static_cast<size_t>(ht), 0u);
    // The pitch is in bytes, four to a pixel, with no padding between rows.
    DecodeRleFrame(ht, w, s.FrameBytes(frame), available, gScratch.data(), 4 * w, 0);
    *outWidth = w;
    *outHeight = ht;
    *outPixels = gScratch.data();
    return true;
}

static bool NoExtras(int, int, int*, int*, const void**) { return false; }

void InitSpriteTextureSet() {
    // The old set and atlas go first, so this can be called again without leaking them.
    if (gSpriteSet != nullptr) DeleteTextureSet(gSpriteSet);
    gSpriteSet = nullptr;
    if (gAtlasMade) gAtlas.Free();
    gSpriteSet = NewTextureSet(kSpriteBankSlots, kFmtA8R8G8B8, SpriteSetFrameCount, SpriteFramePixels, NoExtras);
    if (gSpriteSet != nullptr) gSpriteSet->label = "sprite";
    gAtlas.Init(16, 64, 256);
    gAtlasMade = true;
    // The bank is emptied along with the textures, which means that sets loaded earlier must be
    // loaded again.
    for (SpriteSetSlot& s : gBank.slots) ClearSlot(&s);
    gBank.setCount = 0;
    ClearVehicleSpriteSetNames();
}

void ResetSpriteBank() {
    if (gSpriteSet != nullptr) DeleteTextureSet(gSpriteSet);
    gSpriteSet = nullptr;
    if (gAtlasMade) gAtlas.Free();
    gAtlasMade = false;
    for (int i = 0; i < kSpriteBankSlots; ++i) FreeSpriteBankSlot(&gBank, i);
    // FreeSpriteBankSlot does not touch the count, so it is cleared here.
    gBank.setCount = 0;
    ResetVehicleSpriteSetNames();
    ClearVehicleSpriteSetNames();
    // Without a ready device the set and atlas stay absent, and SpriteTextureSet and SpriteAtlas
    // return null until the next InitSpriteTextureSet.
    if (IsDirect3DReady()) InitSpriteTextureSet();
}

// Drops the textures but leaves the bank's slots loaded, unlike ResetSpriteBank.
void FreeSpriteTextureSet() {
    if (gSpriteSet != nullptr) DeleteTextureSet(gSpriteSet);
    gSpriteSet = nullptr;
    if (gAtlasMade) gAtlas.Free();
    gAtlasMade = false;
}

TextureSet* SpriteTextureSet() { return gSpriteSet; }
TextureAtlas* SpriteAtlas() { return gAtlasMade ? &gAtlas : nullptr; }

// Reads up to 8 hex digits and stops at the first character that is neither a digit nor a letter.
// Letters are lowered in the caller's text, so the buffer must be writable.
uint32_t ParseHex8(char* text) {
    uint32_t v = 0;
    for (int i = 0; i < 8 && text[i] != '\0'; ++i) {
        char& c = text[i];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Letters past f count as 15, so "1g" reads as 0x1F.
            d = std::min(c - 'a' + 10, 15);
        } else {
            break;
        }
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return v;
}

void ParseUniformText(std::string text, int nationCount) {
    const size_t block = static_cast<size_t>(std::max(nationCount, 0)) * kUniformEntriesPerNation;
    gRemapSets = 12 * std::max(nationCount, 0);
    gWinterOffset = 0;
    // Room for the winter block too; cut back when the text does not fill it.
    gUniforms.assign(2 * block, 0);
    size_t next = 0;
    // The extra terminator lets ParseHex8 stop at the end of the text and keeps the look at the
    // following character in range.
    text.push_back('\0');
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            const uint32_t v = ParseHex8(&text[i + 2]);
            if (next < gUniforms.size()) gUniforms[next++] = v;  // values beyond the table are ignored
            // Moves nine characters on from the leading 0, so the next value must start at least
            // that far along. Six digits and one separator are just enough.
            i += 9;
        } else {
            ++i;
        }
    }
    // The winter block counts only when both blocks are completely filled. With 5 nations that
    // makes 120 sets with winter starting at 60; a partly filled second block is cut off, leaving
    // 60 sets and offset 0.
    if (block > 0 && next == 2 * block) {
        gWinterOffset = gRemapSets;
        gRemapSets *= 2;
    } else {
        gUniforms.resize(block);
    }
}

void LoadUniformColours(int nationCount) {
    FileRecord* rec = nullptr;
    const DirectoryRef* data = GetGameFolderRef(kGameFolderData);
    if (data == nullptr || NewFileRecord(data, "base\\Uniforms.txt", 1, &rec) != kFileOk || rec == nullptr) {
        ReportFileOpenError("base\\Uniforms.txt", 1);
        SetExitCode(1);
        ShutdownApplication();
    }
    const std::string path = rec->path;
    int64_t size = 0;
    std::string text;
    // The tests run from left to right: the text gets its size just before the read, and an empty
    // file skips the read and still parses.
    if (OpenFileRecord(rec) != kFileOk || GetFileRecordSize(rec, &size) != kFileOk || size < 0 ||
        (text.resize(static_cast<size_t>(size)), size > 0 && ReadFileRecord(rec, text.data(), text.size()) != kFileOk)) {
        CloseFileRecord(rec);
        FreeFileRecord(rec);
        ReportFileOpenError(path.c_str(), 1);
        SetExitCode(1);
        ShutdownApplication();
    }
    CloseFileRecord(rec);
    FreeFileRecord(rec);
    ParseUniformText(std::move(text), nationCount);
}

// Nothing to release here: the table stays in place until the next ParseUniformText replaces it.
void FreeUniformColours() {}
int UniformRemapSetCount() { return gRemapSets; }
// Counted in remap sets, not table entries; 0 means that there is no winter block.
int UniformWinterOffset() { return gWinterOffset; }
const std::vector<uint32_t>& UniformRemapTable() { return gUniforms; }
