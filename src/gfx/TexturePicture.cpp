/*
 * Finds, reads and uploads single pictures into a table of textures addressed by the raw picture
 * id, each filled on first request. GetTexturePicture hands an empty slot to LoadTexturePicture,
 * which turns id and kind into a member name and archive, reads the bytes, parses them and makes
 * the texture. The parsers only work out positions in the caller's buffer, so that buffer must
 * live until the texture is made. The table has no slots until InitUnitTextureCache runs, and
 * freeing empties it again; while it is empty, lookups return null.
 */
#include "gfx/TexturePicture.h"

#include <cstring>
#include <vector>

#include "core/Archive.h"
#include "data/DataTables.h"
#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Surfaces.h"
#include "gfx/BattleViewServices.h"

namespace {
// Owns its textures. Ids 3 and 503 reduce to the same vehicle type but have separate slots, so
// each keeps its own texture.
std::vector<TexturePicture> gPictures;

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

ZFile* ArchiveByIndex(int i) {
    switch (i) {
        case 0: return gArchiveFT;
        case 1: return gArchiveGuns;
        case 2: return gArchiveTanks;
        default: return gArchiveWrecks;
    }
}

// An empty member counts as read and leaves an empty buffer, which both parsers then refuse as
// shorter than a header.
bool ReadMemberBytes(ZFile* archive, const std::string& name, std::vector<uint8_t>* out) {
    if (archive == nullptr) return false;
    uint32_t size = 0;
    FileRecord* rec = archive->OpenMember(name.c_str(), &size);
    if (rec == nullptr) return false;
    out->resize(size);
    return size == 0 || ReadFileRecord(rec, out->data(), size) == kFileOk;
}
// The byte count of a frame's pixels in that format; false unless its sides are 1..8192.
bool FrameByteCount(const TexMemberHeader& header, int format, int frame, uint64_t* out) {
    const int32_t w = header.sizes[frame].x, h = header.sizes[frame].y;
    if (w <= 0 || h <= 0 || w > kTexturePictureMaxSide || h > kTexturePictureMaxSide) return false;
    *out = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * (format == kFmtA8R8G8B8 ? 4 : 2);
    return true;
}

// Whether `bytes` bytes from byte `at` of the member lie in its pixel data:
// from the end of the header to the data size, which lies within the member.
bool InPixelData(const TexMemberHeader& header, size_t size, uint64_t at, uint64_t bytes) {
    if (header.dataSize < kTexHeaderSize || header.dataSize > size) return false;
    // The start is compared first so that the subtraction cannot wrap. With a data size of 1000, a
    // start of 484 leaves 516 bytes: a 16 x 8 frame of 32-bit pixels (512) fits, a 16 x 9 one
    // (576) does not.
    return at >= kTexHeaderSize && at <= header.dataSize && bytes <= header.dataSize - at;
}
}  // namespace

bool ReadTexHeader(const uint8_t* data, size_t size, TexMemberHeader* out) {
    if (data == nullptr || size < kTexHeaderSize) return false;
    TexMemberHeader h;
    h.firstWord = U32(data);
    h.dataSize = U32(data + 4);
    for (int f = 0; f < kTexFrameCount; ++f) {
        // Points take 8 bytes a frame and offsets 4: frame 3 has its hot spot at 8 + 24 = 32, its
        // size at 280 + 24 = 304 and its offset at 416 + 12 = 428.
        const size_t at = 8 * static_cast<size_t>(f);
        h.hotSpots[f] = TexFramePoint{I32(data + kTexHotSpotAt + at), I32(data + kTexHotSpotAt + at + 4)};
        h.mountPoints[f] = TexFramePoint{I32(data + kTexMountPointAt + at), I32(data + kTexMountPointAt + at + 4)};
        h.sizes[f] = TexFramePoint{I32(data + kTexSizeAt + at), I32(data + kTexSizeAt + at + 4)};
        h.offsets[f] = U32(data + kTexOffsetAt + 4 * static_cast<size_t>(f));
    }
    *out = h;
    return true;
}

bool DecideTexFormat(const TexMemberHeader& header, int* outFormat) {
    uint64_t bytes;
    if (header.offsets[1] == header.offsets[0]) {
        if (header.dataSize < kTexHeaderSize) return false;
        bytes = header.dataSize - kTexHeaderSize;
    } else {
        if (header.offsets[1] < header.offsets[0]) return false;
        bytes = header.offsets[1] - header.offsets[0];
    }
    const int32_t w = header.sizes[0].x, h = header.sizes[0].y;
    // The sides have not been limited yet, but even the largest 32-bit ones times 4 fit an
    // unsigned 64-bit product. For a 64 x 32 frame, 8192 bytes give the 32-bit format and any
    // other count the 16-bit one; a count that suits neither is not refused here.
    const bool wide = w > 0 && h > 0 && bytes == static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    *outFormat = wide ? kFmtA8R8G8B8 : kFmtX1R5G5B5;
    return true;
}

bool TexFramePixels(const TexMemberHeader& header, size_t size, int format, int frame, size_t* outOffset,
                    size_t* outBytes) {
    if (frame < 0 || frame >= kTexFrameCount) return false;
    uint64_t bytes = 0;
    const uint64_t offset = header.offsets[frame];
    if (!FrameByteCount(header, format, frame, &bytes) || !InPixelData(header, size, offset, bytes)) return false;
    *outOffset = static_cast<size_t>(offset);
    *outBytes = static_cast<size_t>(bytes);
    return true;
}

bool TexFramePointsInRange(const TexMemberHeader& header, int frame) {
    if (frame < 0 || frame >= kTexFrameCount) return false;
    auto near = [](const TexFramePoint& p) {
        return p.x >= -kTexPointLimit && p.x <= kTexPointLimit && p.y >= -kTexPointLimit && p.y <= kTexPointLimit;
    };
    return near(header.hotSpots[frame]) && near(header.mountPoints[frame]);
}

// One bad frame refuses the whole member, and the outputs are written only after the last frame
// has passed.
bool ParseTexFrames(const uint8_t* data, size_t size, TexMemberHeader* outHeader, int* outFormat) {
    TexMemberHeader header;
    int format = 0;
    if (!ReadTexHeader(data, size, &header) || !DecideTexFormat(header, &format)) return false;
    for (int f = 0; f < kTexFrameCount; ++f) {
        size_t offset = 0, bytes = 0;
        if (!TexFramePixels(header, size, format, f, &offset, &bytes) || !TexFramePointsInRange(header, f)) return false;
    }
    *outHeader = header;
    *outFormat = format;
    return true;
}

// Needs only frame 0 to be valid, so a member that ParseTexFrames refuses can still load here.
// Offset 1 matters all the same, since DecideTexFormat uses it.
bool ParseTexMember(const uint8_t* data, size_t size, TexPictureInfo* out) {
    TexMemberHeader header;
    TexPictureInfo info;
    if (!ReadTexHeader(data, size, &header) || !DecideTexFormat(header, &info.format)) return false;
    // Frame 0 is read right after the header, whatever its offset says.
    uint64_t bytes = 0;
    if (!FrameByteCount(header, info.format, 0, &bytes) || !InPixelData(header, size, kTexHeaderSize, bytes) ||
        !TexFramePointsInRange(header, 0))
        return false;
    info.pixelOffset = kTexHeaderSize;
    info.pixelBytes = static_cast<size_t>(bytes);
    info.hotspotX = header.hotSpots[0].x;
    info.hotspotY = header.hotSpots[0].y;
    info.width = header.sizes[0].x;
    info.height = header.sizes[0].y;
    *out = info;
    return true;
}

bool ParseTxtfMember(const uint8_t* data, size_t size, TexPictureInfo* out) {
    if (data == nullptr || size < kTxtfHeaderSize || std::memcmp(data, "txtf", 4) != 0) return false;
    if (U32(data + 4) != kTxtfVersion) return false;
    TexPictureInfo info;
    info.width = I32(data + 8);
    info.height = I32(data + 12);
    info.hotspotX = I32(data + 16);
    info.hotspotY = I32(data + 20);
    // The header gives no depth: the member's size tells 32-bit from 16-bit pixels.
    const size_t bytes = size - kTxtfHeaderSize;
    if (info.width <= 0 || info.height <= 0 || info.width > kTexturePictureMaxSide ||
        info.height > kTexturePictureMaxSide)
        return false;
    const size_t px = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
    // Trailing bytes are allowed here, unlike the exact match in DecideTexFormat. A 32 x 32
    // picture has 1024 pixels: 4096 bytes or more read as 32-bit, 2048 to 4095 as 16-bit, and
    // fewer are refused.
    if (bytes >= px * 4) {
        info.format = kFmtA8R8G8B8;
        info.pixelBytes = px * 4;
    } else if (bytes >= px * 2) {
        info.format = kFmtX1R5G5B5;
        info.pixelBytes = px * 2;
    } else {
        return false;
    }
    info.pixelOffset = kTxtfHeaderSize;
    *out = info;
    return true;
}

// The highest band is tested first, so each test needs only a lower bound: 950 gives 50, 730 gives
// 30, 512 gives 12, 450 gives 50, and 399 stays as it is. Negative ids pass through unchanged.
int ReducePictureId(int id) {
    if (id >= 900) return id - 900;
    if (id >= 700) return id - 700;
    if (id > 499) return id - 500;
    if (id > 399) return id - 400;
    return id;
}

bool TexturePictureMember(int id, int kind, std::string* outName, int* outArchive) {
    const int t = ReducePictureId(id);
    if (kind == 0) {
        *outName = "fl_" + std::to_string(t);
        *outArchive = 0;
        return true;
    }
    if (kind == 7 || kind < 0 || kind > 16) return false;
    if (t < 0 || t >= VehicleTypeCount()) return false;
    const VehicleTypeRecord& v = VehicleTypeAt(t);
    const std::string p1 = v.picture[0], p2 = v.picture[1], p3 = v.picture[2];
    // Kinds 8 to 13 name the same members as 1 to 6: kind 10 becomes 3 and ends in
    // "_norm_turr.tex".
    const int k = kind >= 8 && kind <= 13 ? kind - 7 : kind;
    *outArchive = 1;
    switch (k) {
        case 1: *outName = p1 + "_norm.tex"; return true;
        case 2: *outName = p1 + "_zoom.tex"; return true;
        case 3: *outName = p2 + "_norm_turr.tex"; return true;
        case 4: *outName = p2 + "_zoom_turr.tex"; return true;
        case 5: *outName = p1 + "_norm_hull.tex"; return true;
        case 6: *outName = p1 + "_zoom_hull.tex"; return true;
        case 14: *outName = p3; *outArchive = 3; return true;
        // The zoom state is read at load time. GetTexturePicture does not reload a filled slot
        // when the zoom changes, so the name chosen first holds until the slot is reloaded or
        // freed.
        case 15:
            *outName = p1 + (IsBattleViewZoomed() ? "_zoom_hull_but.tex" : "_norm_hull_but.tex");
            *outArchive = 2;
            return true;
        case 16: *outName = p1 + "_norm_limb.tex"; return true;
        default: return false;
    }
}

void InitTexturePictures() {
    FreeTexturePictures();
    InitVehiclePartImages();
}

void InitUnitTextureCache() {
    // Must come first: it releases the old textures, whose pointers the assignment below would
    // otherwise overwrite.
    InitTexturePictures();
    gPictures.assign(kTexturePictureCount, TexturePicture{});
}

// Also ends the life of the pointers GetTexturePicture has returned, as those point into the
// table.
void FreeTexturePictures() {
    for (TexturePicture& p : gPictures) ReleaseTexture(p.texture);
    gPictures.clear();
}

void ReleaseUnitTextureCache() {
    FreeTexturePictures();
    FreeVehiclePartImages();
}

int TexturePictureTableSize() { return static_cast<int>(gPictures.size()); }

void LoadTexturePicture(int id, int kind) {
    if (id < 0 || id >= TexturePictureTableSize()) return;
    std::string name;
    int archive = 0;
    if (!TexturePictureMember(id, kind, &name, &archive)) return;
    std::vector<uint8_t> bytes;
    if (!ReadMemberBytes(ArchiveByIndex(archive), name, &bytes)) {
        ShowAssertion(FormatText("Unable to open '%s'.", {name}), ".\\UI\\p_texture2d", 262);
        if (gArchiveTanks == nullptr || !gArchiveTanks->Contains("MissingTexPic_norm_hull_but.tex") ||
            !ReadMemberBytes(gArchiveTanks, "MissingTexPic_norm_hull_but.tex", &bytes))
            return;
        // The substitute is a ".tex" member, so the kind changes to have ParseTexMember read it
        // even where a "txtf" picture was asked for; the slot records 15 as well.
        kind = 15;
    }
    TexPictureInfo info;
    const bool ok = kind == 0 ? ParseTxtfMember(bytes.data(), bytes.size(), &info)
                              : ParseTexMember(bytes.data(), bytes.size(), &info);
    // Leaving before the release below keeps a slot's earlier texture when the new member does not
    // parse.
    if (!ok) return;
    TexturePicture& e = gPictures[static_cast<size_t>(id)];
    ReleaseTexture(e.texture);
    e.width = info.width;
    e.height = info.height;
    e.texture = CreateTextureFromPixels(info.width, info.height, info.format, bytes.data() + info.pixelOffset, true, 0);
    SetTextureLabel(e.texture, "picture " + std::to_string(kind) + ":" + std::to_string(id));
    e.kind = kind;
    e.hotspotX = static_cast<float>(info.hotspotX);
    e.hotspotY = static_cast<float>(info.hotspotY);
}

TexturePicture* GetTexturePicture(int id, int kind) {
    if (id < 0 || id >= TexturePictureTableSize()) return nullptr;
    TexturePicture& e = gPictures[static_cast<size_t>(id)];
    // The kind counts only while the slot is empty; a filled slot comes back as it is, and
    // LoadTexturePicture is the way to replace it. When loading fails the entry is still returned,
    // with a null texture, and the next request tries again.
    if (e.texture == nullptr) LoadTexturePicture(id, kind);
    return &e;
}
