/*
 * Opens archives and finds their members. Loading checks the whole directory against the file size
 * and keeps the file open; members are then found by name and read by seeking in that one file
 * record. The battle's six archives are globals that are opened and closed together.
 */
#include "core/Archive.h"

#include <strings.h>

#include <cstring>

#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "core/FatalDataError.h"

ZFile* gArchiveFT = nullptr;
ZFile* gArchiveGuns = nullptr;
ZFile* gArchiveTanks = nullptr;
ZFile* gArchiveShadows = nullptr;
ZFile* gArchiveEffects = nullptr;
ZFile* gArchiveWrecks = nullptr;

namespace {
// Little-endian whatever the host; the top byte is widened first because shifting it as an int
// could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
}  // namespace

bool ParseArchiveDirectory(const uint8_t* head, size_t headSize, uint64_t fileSize, std::vector<ArchiveEntry>* out) {
    out->clear();
    if (head == nullptr || headSize < 4 || fileSize < 4) return false;
    const uint32_t count = U32(head);
    // Dividing avoids an overflow in count times entry size. A 1000-byte file has room for (1000 -
    // 4) / 264 = 3 entries, so a count of 4 is refused.
    if (count > (fileSize - 4) / kArchiveEntrySize) return false;
    if (headSize < 4 + static_cast<size_t>(count) * kArchiveEntrySize) return false;
    out->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = head + 4 + static_cast<size_t>(i) * kArchiveEntrySize;
        ArchiveEntry& entry = (*out)[i];
        std::memcpy(entry.name, e, kArchiveNameSize);
        entry.offset = U32(e + 256);
        entry.size = U32(e + 260);
        // Summed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        if (static_cast<uint64_t>(entry.offset) + entry.size > fileSize) {
            out->clear();
            return false;
        }
    }
    return true;
}

bool ArchiveNameEquals(const ArchiveEntry& entry, const char* name) {
    // The comparison stops at 256 bytes, so an entry name that fills its field without a
    // terminator is not read past its end.
    return name != nullptr && strncasecmp(entry.name, name, kArchiveNameSize) == 0 &&
           (std::strlen(name) < kArchiveNameSize || std::memchr(entry.name, 0, kArchiveNameSize) == nullptr);
}

ZFile::ZFile(const DirectoryRef* folder, const char* name) {
    FileRecord* rec = nullptr;
    if (folder == nullptr || NewFileRecord(folder, name, 1, &rec) != kFileOk || rec == nullptr) {
        FatalError(GetStringRef(2062));
        return;
    }
    // Only the resolved path is needed from this record; Load makes its own.
    const std::string path = rec->path;
    FreeFileRecord(rec);
    Load(path, true);
}

ZFile::ZFile(const std::string& path) { Load(path, false); }

bool ZFile::Load(const std::string& path, bool fatal) {
    path_ = path;
    auto* rec = new FileRecord;
    rec->path = path;
    rec->mode = 1;
    const char* base = std::strrchr(path.c_str(), '/');
    const std::string shortName = base != nullptr ? base + 1 : path;
    // Each failure after this point ends here, with the record released and record_ still null, so
    // IsOpen() reports false. Only the folder constructor asks for the fatal error.
    auto fail = [&](const char* format) {
        CloseFileRecord(rec);
        delete rec;
        if (fatal) FatalDataError(FormatText(format, {shortName}));
        return false;
    };
    if (OpenFileRecord(rec) != kFileOk) return fail("Unable to open file '%s'.");
    int64_t size = 0;
    uint8_t countBytes[4];
    if (GetFileRecordSize(rec, &size) != kFileOk || ReadFileRecord(rec, countBytes, 4) != kFileOk)
        return fail("Error reading file '%s'.");
    // The count is checked before it sizes the buffer, so a damaged file cannot ask for a huge
    // allocation.
    const uint32_t count = U32(countBytes);
    // A count the file cannot hold is a damaged archive.
    if (size < 4 || count > (static_cast<uint64_t>(size) - 4) / kArchiveEntrySize)
        return fail("Error reading from file '%s'.");
    std::vector<uint8_t> head(4 + static_cast<size_t>(count) * kArchiveEntrySize);
    // The parser expects the count at the front of the image, so the bytes already read are put
    // back there.
    std::memcpy(head.data(), countBytes, 4);
    if (count != 0 && ReadFileRecord(rec, head.data() + 4, head.size() - 4) != kFileOk)
        return fail("Error reading from file '%s'.");
    if (!ParseArchiveDirectory(head.data(), head.size(), static_cast<uint64_t>(size), &directory_))
        return fail("Error reading from file '%s'.");
    // Ownership passes to the archive only after every check; the destructor closes and deletes
    // the record.
    record_ = rec;
    return true;
}

ZFile::~ZFile() {
    if (record_ != nullptr) {
        CloseFileRecord(record_);
        delete record_;
    }
}

const ArchiveEntry* ZFile::Find(const char* name) const {
    // Linear search in directory order, so the first of two equal names wins.
    for (const ArchiveEntry& e : directory_)
        if (ArchiveNameEquals(e, name)) return &e;
    return nullptr;
}

bool ZFile::Contains(const char* name) const { return Find(name) != nullptr; }

// The position is shared by all members, so finish reading one before opening another.
FileRecord* ZFile::OpenMember(const char* name, uint32_t* outSize) {
    const ArchiveEntry* e = Find(name);
    if (e == nullptr || record_ == nullptr || SeekFileRecord(record_, e->offset) != kFileOk) {
        FatalDataError(FormatText("Unable to read texture '%s' from file '%s'.", {name != nullptr ? name : "", path_}));
        return nullptr;
    }
    if (outSize != nullptr) *outSize = e->size;
    return record_;
}

bool ZFile::ReadMember(const char* name, std::vector<uint8_t>* out) {
    const ArchiveEntry* e = Find(name);
    // Unlike OpenMember, a missing member is no fatal error here.
    if (e == nullptr || record_ == nullptr || SeekFileRecord(record_, e->offset) != kFileOk) return false;
    out->resize(e->size);
    // An empty member succeeds without a read. After a short read the buffer already has its full
    // size, so use it only when the result is true.
    return e->size == 0 || ReadFileRecord(record_, out->data(), out->size()) == kFileOk;
}

void OpenArchives() {
    // A second call releases the earlier set instead of leaking it.
    CloseArchives();
    gArchiveFT = new ZFile(GetGameFolderRef(kGameFolderLocalFX), "FT.azp");
    gArchiveGuns = new ZFile(GetGameFolderRef(kGameFolderGraphics), "Guns.azp");
    gArchiveTanks = new ZFile(GetGameFolderRef(kGameFolderGraphics), "Tanks.azp");
    gArchiveShadows = new ZFile(GetGameFolderRef(kGameFolderGraphics), "Shadows.azp");
    gArchiveEffects = new ZFile(GetGameFolderRef(kGameFolderLocalFX), "Effects.azp");
    gArchiveWrecks = new ZFile(GetGameFolderRef(kGameFolderGraphics), "Wrecks.azp");
}

void CloseArchives() {
    // Goes through the addresses so that the globals themselves become null; deleting a null one
    // does nothing, so this may run with no archives open.
    for (ZFile** a : {&gArchiveFT, &gArchiveGuns, &gArchiveTanks, &gArchiveShadows, &gArchiveEffects, &gArchiveWrecks}) {
        delete *a;
        *a = nullptr;
    }
}
