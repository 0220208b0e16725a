#pragma once
// ".azp" archives: a directory of named members followed by their bytes, no
// compression. A battle keeps six open from its load to its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FileLayer.h"

inline constexpr size_t kArchiveNameSize = 256;
inline constexpr size_t kArchiveEntrySize = 264;

struct ArchiveEntry {
    char name[kArchiveNameSize] = {};
    uint32_t offset = 0;
    uint32_t size = 0;
};

// The directory of an archive image of `fileSize` bytes whose first bytes
// are `head` (`headSize` of them). False when the count is larger than the
// file can hold or an entry's member does not lie inside the file.
bool ParseArchiveDirectory(const uint8_t* head, size_t headSize, uint64_t fileSize, std::vector<ArchiveEntry>* out);
// Case-insensitive name comparison over at most 256 bytes (a name may lack its terminator).
bool ArchiveNameEquals(const ArchiveEntry& entry, const char* name);

class ZFile {
public:
    // Opens the archive `name` in the folder; every failure is fatal.
    ZFile(const DirectoryRef* folder, const char* name);
    // Opens the archive at an explicit path (tests, tools); check IsOpen().
    explicit ZFile(const std::string& path);
    virtual ~ZFile();
    ZFile(const ZFile&) = delete;
    ZFile& operator=(const ZFile&) = delete;

    virtual bool Contains(const char* name) const;
    // Moves the shared read position to the member and returns the file
    // record (owned by the archive; read the member with ReadFileRecord and
    // do not close it). An unknown member is a fatal data error.
    virtual FileRecord* OpenMember(const char* name, uint32_t* outSize);

    bool IsOpen() const { return record_ != nullptr; }
    const std::string& Path() const { return path_; }
    const std::vector<ArchiveEntry>& Directory() const { return directory_; }
    // Reads a whole member into `out`; false when missing or short.
    bool ReadMember(const char* name, std::vector<uint8_t>* out);

private:
    bool Load(const std::string& path, bool fatal);
    const ArchiveEntry* Find(const char* name) const;

    FileRecord* record_ = nullptr;
    std::string path_;
    std::vector<ArchiveEntry> directory_;
};

// The battle's archives (null while no battle is loaded).
extern ZFile* gArchiveFT;
extern ZFile* gArchiveGuns;
extern ZFile* gArchiveTanks;
extern ZFile* gArchiveShadows;
extern ZFile* gArchiveEffects;
extern ZFile* gArchiveWrecks;

void OpenArchives();
void CloseArchives();
