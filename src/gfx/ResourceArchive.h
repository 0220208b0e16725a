#pragma once
// Handle resources and the image archive.
//
// Interface pictures are numbered pictures of "QVImages.pix" in the Graphics
// folder, handed out as 'PICT' handles (a pointer to a pointer to a heap
// block holding a PictureRecord), drawn with DrawPicture and given back with
// ReleaseResource. Every picture made is tracked until it is released or the
// program ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Direct3D.h"
#include "core/Rect.h"

using ResourceHandle = char**;

inline constexpr uint32_t kResourceTypePict = 0x50494354;  // 'PICT'

struct PictureRecord {
    int16_t state = 0;
    Rect bounds;
    GlueSurface glue;
};

bool NewResourceHandle(ResourceHandle* outHandle, size_t size);
bool DisposeHandle(ResourceHandle handle);
PictureRecord* PictureOf(ResourceHandle handle);

// --- The archive format ------------------------------------------------------------
inline constexpr size_t kImageArchiveHeaderSize = 12;
inline constexpr size_t kImageArchiveEntrySize = 48;
inline constexpr uint32_t kImageArchiveMaxSide = 8192;

struct ImageArchiveEntry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

// The entry count of a 12-byte header, refused (false) when the directory it
// announces cannot fit in a file of `fileSize` bytes.
bool ParseImageArchiveHeader(const uint8_t* header, uint64_t fileSize, uint32_t* outCount);
// `count` directory entries of 48 bytes.
void ParseImageArchiveDirectory(const uint8_t* bytes, uint32_t count, std::vector<ImageArchiveEntry>* out);
// Whether an entry's picture can be read: sides 1..8192, the data inside the
// file, and enough bytes for its pixel format. `outFormat` gets A8R8G8B8
// (size = w*h*4) or X1R5G5B5.
bool CheckImageArchiveEntry(const ImageArchiveEntry& entry, uint64_t fileSize, int* outFormat);

// --- The archive ------------------------------------------------------------------
int InitFoldersAndImageArchive();
// Opens "QVImages.pix" in the Graphics folder; any failure is fatal.
void OpenImageArchive();
int OpenImageArchiveAtStart();
// Opens an archive at an explicit path (tests, tools); false on any failure,
// a picture whose bytes lie past the end of the file among them.
bool OpenImageArchiveFile(const char* path);
void CloseImageArchive();

int LoadArchivePictureTexture(int n, D3DTexture** outTexture);
int LoadArchivePictureSurface(int n, GlueSurface* glue);
int LoadPictureRecord(ResourceHandle* outHandle, int n, bool asSurface);
ResourceHandle GetPicture(uint32_t type, int id, bool asSurface);
ResourceHandle LoadPicture(int id);
ResourceHandle LoadPictureAsSurface(int id);

void TrackResource(uint32_t type, ResourceHandle handle);
bool TrackLoadedPicture(ResourceHandle handle);
bool UntrackLoadedPicture(ResourceHandle handle);
bool FreeLoadedPicture(ResourceHandle handle);
bool ReleaseResource(ResourceHandle handle);
bool DisposeResourceHandle(ResourceHandle handle);
bool FreeAllResources();
size_t LoadedPictureCount();
