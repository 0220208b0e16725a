/*
 * Reads numbered pictures out of one archive file and hands them out as handles to picture
 * records. Opening loads the directory into gArchive and keeps the file open; each load then
 * checks its entry, reads the bytes and turns them into a texture or a surface. Two sets follow
 * the handles: gLoaded decides which records may be destroyed, gPictureTable notes those given out
 * by GetPicture. An archive must be open before a picture can load, and FreeAllResources empties
 * both sets and closes it.
 */
#include "gfx/ResourceArchive.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "gfx/Surfaces.h"

namespace {
// A non-null record means an archive is open. The record is owned here and deleted by
// CloseImageArchive; fileSize is the size measured at opening, against which entries are checked.
struct ImageArchive {
    FileRecord* record = nullptr;
    uint64_t fileSize = 0;
    std::vector<ImageArchiveEntry> directory;
};
ImageArchive gArchive;
// Every 'PICT' handle handed out, and every picture record made; no cap, so
// that each can be released singly and all at shutdown.
std::set<ResourceHandle> gPictureTable;
// Filled by LoadPictureRecord, so it also holds records that never went through GetPicture.
std::set<ResourceHandle> gLoaded;

// Least significant byte first: 00 01 00 00 gives 256. The top byte is widened to unsigned before
// the shift, because a value of 0x80 or more would otherwise run into the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The archive missing, or its header or directory unreadable: the program
// cannot go on (exit code 1).
[[noreturn]] void ArchiveOpenFailure(const std::string& path) { EndOnUnreadableFile(path); }

// The bytes of picture n, or false when n is outside the directory, the
// entry is damaged or the read comes up short.
bool ReadPictureBytes(int n, ImageArchiveEntry* entry, int* format, std::vector<uint8_t>* bytes) {
    if (gArchive.record == nullptr || n < 0 || static_cast<size_t>(n) >= gArchive.directory.size()) return false;
    *entry = gArchive.directory[static_cast<size_t>(n)];
    // Checked before the buffer is sized, so a damaged size field cannot ask for more memory than
    // the file has bytes.
    if (!CheckImageArchiveEntry(*entry, gArchive.fileSize, format)) return false;
    if (SeekFileRecord(gArchive.record, entry->offset) != kFileOk) return false;
    bytes->resize(entry->size);
    return ReadFileRecord(gArchive.record, bytes->data(), bytes->size()) == kFileOk;
}
}  // namespace

// Makes two allocations, a zeroed block from calloc and a separate cell pointing to it. A size of
// 0 is raised to 1 so that a null block can only mean failure.
bool NewResourceHandle(ResourceHandle* outHandle, size_t size) {
    if (outHandle == nullptr) return false;
    auto* block = static_cast<char*>(std::calloc(size != 0 ? size : 1, 1));
    if (block == nullptr) return false;
    *outHandle = new char*(block);
    return true;
}

// Undoes NewResourceHandle, each half with its matching release. No destructor runs for an object
// living in the block, which is why FreeLoadedPicture destroys the record first.
bool DisposeHandle(ResourceHandle handle) {
    if (handle == nullptr) return false;
    std::free(*handle);
    delete handle;
    return true;
}

PictureRecord* PictureOf(ResourceHandle handle) {
    return handle != nullptr ? reinterpret_cast<PictureRecord*>(*handle) : nullptr;
}

bool ParseImageArchiveHeader(const uint8_t* header, uint64_t fileSize, uint32_t* outCount) {
    if (header == nullptr || fileSize < kImageArchiveHeaderSize) return false;
    const uint32_t count = U32(header + 8);
    // Dividing the space left avoids a product that could overflow. A file of 108 bytes has room
    // for (108 - 12) / 48 = 2 entries, so a count of 3 is refused.
    if (count > (fileSize - kImageArchiveHeaderSize) / kImageArchiveEntrySize) return false;
    *outCount = count;
    return true;
}

// The first 32 bytes of each entry are skipped; width, height, size and offset follow as four
// 32-bit values. The caller must supply count * 48 bytes.
void ParseImageArchiveDirectory(const uint8_t* bytes, uint32_t count, std::vector<ImageArchiveEntry>* out) {
    out->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = bytes + static_cast<size_t>(i) * kImageArchiveEntrySize;
        (*out)[i] = ImageArchiveEntry{U32(e + 32), U32(e + 36), U32(e + 40), U32(e + 44)};
    }
}

bool CheckImageArchiveEntry(const ImageArchiveEntry& entry, uint64_t fileSize, int* outFormat) {
    if (entry.width == 0 || entry.height == 0 || entry.width > kImageArchiveMaxSide ||
        entry.height > kImageArchiveMaxSide)
        return false;
    // The sum is made in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    if (static_cast<uint64_t>(entry.offset) + entry.size > fileSize) return false;
    const uint64_t pixels = static_cast<uint64_t>(entry.width) * entry.height;
    // Only an exact match selects four bytes per pixel. For 10 x 10 pixels, 400 bytes is A8R8G8B8,
    // 200 or 399 or 401 is X1R5G5B5, and 199 is refused.
    if (entry.size == pixels * 4) {
        *outFormat = kFmtA8R8G8B8;
        return true;
    }
    if (entry.size < pixels * 2) return false;
    *outFormat = kFmtX1R5G5B5;
    return true;
}

// The previous archive is closed first, so after a failure none is open. gArchive is filled only
// once every check has passed; until then each failing path closes and deletes the local record.
bool OpenImageArchiveFile(const char* path) {
    CloseImageArchive();
    FileRecord* rec = new FileRecord;
    rec->path = path != nullptr ? path : "";
    rec->mode = 1;
    uint8_t header[kImageArchiveHeaderSize];
    int64_t size = 0;
    uint32_t count = 0;
    // The order matters: the size is known to be non-negative before it is cast, and the header is
    // parsed only after it was read in full.
    if (OpenFileRecord(rec) != kFileOk || GetFileRecordSize(rec, &size) != kFileOk || size < 0 ||
        ReadFileRecord(rec, header, sizeof header) != kFileOk ||
        !ParseImageArchiveHeader(header, static_cast<uint64_t>(size), &count)) {
        CloseFileRecord(rec);
        delete rec;
        return false;
    }
    std::vector<uint8_t> dir(static_cast<size_t>(count) * kImageArchiveEntrySize);
    if (count != 0 && ReadFileRecord(rec, dir.data(), dir.size()) != kFileOk) {
        CloseFileRecord(rec);
        delete rec;
        return false;
    }
    std::vector<ImageArchiveEntry> directory;
    ParseImageArchiveDirectory(dir.data(), count, &directory);
    // A picture whose bytes lie past the end of the file: the file was cut
    // short, and the archive is damaged as a whole.
    for (const ImageArchiveEntry& e : directory) {
        // Only the byte range is tested here. Bad sides or too few bytes for the format are left
        // to CheckImageArchiveEntry at load time, where they fail that one picture instead of the
        // archive.
        if (static_cast<uint64_t>(e.offset) + e.size > static_cast<uint64_t>(size)) {
            CloseFileRecord(rec);
            delete rec;
            return false;
        }
    }
    gArchive.record = rec;
    gArchive.fileSize = static_cast<uint64_t>(size);
    gArchive.directory = std::move(directory);
    return true;
}

// The first record serves only to resolve the full path; OpenImageArchiveFile makes its own record
// from that path.
void OpenImageArchive() {
    FileRecord* rec = nullptr;
    const DirectoryRef* graphics = GetGameFolderRef(kGameFolderGraphics);
    if (graphics == nullptr || NewFileRecord(graphics, "QVImages.pix", 1, &rec) != kFileOk || rec == nullptr)
        ArchiveOpenFailure("QVImages.pix");
    const std::string path = rec->path;
    FreeFileRecord(rec);
    if (!OpenImageArchiveFile(path.c_str())) ArchiveOpenFailure(path);
}

int OpenImageArchiveAtStart() {
    OpenImageArchive();
    return 1;
}

int InitFoldersAndImageArchive() {
    // Must come first, since opening the archive asks for the Graphics folder.
    InitGameFolders();
    return OpenImageArchiveAtStart();
}

void CloseImageArchive() {
    if (gArchive.record != nullptr) {
        CloseFileRecord(gArchive.record);
        delete gArchive.record;
    }
    // Also empties the directory, so every picture number is refused until another archive is
    // opened.
    gArchive = ImageArchive{};
}

int LoadArchivePictureTexture(int n, D3DTexture** outTexture) {
    if (outTexture == nullptr) return 0;
    ImageArchiveEntry e;
    int format = 0;
    std::vector<uint8_t> bytes;
    *outTexture = nullptr;
    if (!ReadPictureBytes(n, &e, &format, &bytes)) return 0;
    *outTexture = CreateTextureFromPixels(static_cast<int>(e.width), static_cast<int>(e.height), format, bytes.data(),
                                          false, 0);
    return 1;
}

int LoadArchivePictureSurface(int n, GlueSurface* glue) {
    if (glue == nullptr) return 0;
    ImageArchiveEntry e;
    int format = 0;
    std::vector<uint8_t> bytes;
    if (!ReadPictureBytes(n, &e, &format, &bytes)) return 0;
    SetSurfaceFromPixels(glue, format, static_cast<int>(e.width), static_cast<int>(e.height), bytes.data(), false,
                         false);
    return 1;
}

// The record is constructed inside the handle's own block. Its bounds come from the size of the
// surface or texture actually made, not from the directory entry, and the handle is tracked and
// handed out only after the load succeeded.
int LoadPictureRecord(ResourceHandle* outHandle, int n, bool asSurface) {
    *outHandle = nullptr;
    ResourceHandle h = nullptr;
    if (!NewResourceHandle(&h, sizeof(PictureRecord))) return 0;
    PictureRecord* pic = new (*h) PictureRecord;
    const int ok = asSurface ? LoadArchivePictureSurface(n, &pic->glue)
                             : LoadArchivePictureTexture(n, &pic->glue.texture);
    if (!ok) {
        ShowAssertion(GetStringRef(30241), ".\\TOOLS\\RFX_Resource", 630);
        DisposeHandle(h);
        return 0;
    }
    pic->state = 0;
    int w = 0, hgt = 0;
    if (asSurface) {
        GetSurfaceSize(&pic->glue, &w, &hgt);
    } else {
        GetTextureSize(pic->glue.texture, &w, &hgt);
    }
    pic->bounds = Rect{0, 0, w, hgt};
    TrackLoadedPicture(h);
    *outHandle = h;
    return 1;
}

ResourceHandle GetPicture(uint32_t type, int id, bool asSurface) {
    if (type != kResourceTypePict) return nullptr;
    ResourceHandle h = nullptr;
    if (!LoadPictureRecord(&h, id, asSurface)) return nullptr;
    // The handle is now in both sets, as LoadPictureRecord already put it in gLoaded.
    TrackResource(type, h);
    return h;
}

static ResourceHandle LoadPictureOrFail(int id, bool asSurface) {
    ResourceHandle h = GetPicture(kResourceTypePict, id, asSurface);
    if (h == nullptr) {
        // The message shows the id cut to 16 bits, so 65537 appears as 1, though the load used the
        // full value.
        const std::string what = FormatText("Picture:  %d", {static_cast<int>(static_cast<int16_t>(id))});
        // The message names the archive the picture should have come from.
        DataFileScope archive(gArchive.record != nullptr ? gArchive.record->path : std::string("QVImages.pix"));
        FatalDataError(FormatStringRef(30012, {what}));
    }
    return h;
}

ResourceHandle LoadPicture(int id) { return LoadPictureOrFail(id, false); }
ResourceHandle LoadPictureAsSurface(int id) { return LoadPictureOrFail(id, true); }

void TrackResource(uint32_t type, ResourceHandle handle) {
    if (type == kResourceTypePict && handle != nullptr) gPictureTable.insert(handle);
}

// True only when the handle was not yet tracked; null is never entered.
bool TrackLoadedPicture(ResourceHandle handle) { return handle != nullptr && gLoaded.insert(handle).second; }
bool UntrackLoadedPicture(ResourceHandle handle) { return gLoaded.erase(handle) != 0; }
size_t LoadedPictureCount() { return gLoaded.size(); }

bool FreeLoadedPicture(ResourceHandle handle) {
    if (gLoaded.empty() || gLoaded.count(handle) == 0) return false;
    PictureRecord* pic = PictureOf(handle);
    ReleaseSurface(&pic->glue);
    // Placement new built the record, so its destructor is called by hand while the block still
    // exists; DisposeHandle then frees plain memory.
    pic->~PictureRecord();
    UntrackLoadedPicture(handle);
    DisposeHandle(handle);
    return true;
}

bool ReleaseResource(ResourceHandle handle) {
    if (handle == nullptr || gPictureTable.count(handle) == 0) return false;
    gPictureTable.erase(handle);
    FreeLoadedPicture(handle);
    return true;
}

// Tries the narrowest owner first: a picture from GetPicture, then a record known only to gLoaded,
// and last a plain handle, which is merely freed. The result is true in every case.
bool DisposeResourceHandle(ResourceHandle handle) {
    if (!ReleaseResource(handle) && !FreeLoadedPicture(handle)) DisposeHandle(handle);
    return true;
}

bool FreeAllResources() {
    // A copy is walked because FreeLoadedPicture erases from gLoaded, which would invalidate the
    // iterator in use.
    const std::set<ResourceHandle> all = gLoaded;
    for (ResourceHandle h : all) FreeLoadedPicture(h);
    gPictureTable.clear();
    CloseImageArchive();
    return true;
}
