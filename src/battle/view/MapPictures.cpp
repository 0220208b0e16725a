/*
 * Reads map pictures from the game folders and turns them into what the battle draws: the
 * background as a grid of tile textures, the overview as an offscreen port, the minimap as the
 * texture of a given port. Each load builds the file name, parses the header, checks the picture
 * against the file's length and then reads the pixels that follow. The background tiles are one
 * shared set, emptied before each load and drawn only once a build has succeeded. The remaining
 * code finds the size of the next battle's map, copies map files to Temp and shades sectors by
 * holder.
 */
#include "battle/view/MapPictures.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapFile.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/ViewState.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "gfx/Surfaces.h"
#include "gfx/TextureSet.h"

namespace {

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment of b
// matters.
uint32_t Le32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

int PixelFormatOf(int bytesPerPixel) { return bytesPerPixel == 3 ? kFmtR8G8B8 : kFmtX1R5G5B5; }

// The background: one group of columns x rows frames.
struct BackgroundTiles {
    TextureSet set;
    // Set as the last step of a build that filled each tile; drawing relies on it.
    bool made = false;
    int width = 0, height = 0;
    int columns = 0, rows = 0;
};
BackgroundTiles gTiles;

// While set, the background, overview and minimap kinds are read from the Temp folder. The
// minimap-of-name kind ignores it.
bool gMapFolderIsTemp = false;

std::function<void(int)> gCopyFailureHook;

// Indexed by file kind, so the order must follow the kind values. BuildMapFileName turns away
// kinds past the roofs before it indexes.
const char* const kExtensions[4] = {".bgm", ".ovm", ".mmm", ".rfm"};
// Also indexed by kind; a false entry is skipped in both passes of CopyMapFilesToTemp.
const bool kCopyFlags[kMapFileKindCount] = {true, true, true, true, false};

// Reads the whole pixel block of an open picture (after its header).
bool ReadPixels(FileRecord* file, const MapImageHeader& h, int bpp, std::vector<uint8_t>* out) {
    // Widened before multiplying, so the product is not formed in int. The read starts where the
    // header ended, so nothing else may read from the file in between.
    const size_t bytes = static_cast<size_t>(h.width) * static_cast<size_t>(h.height) * static_cast<size_t>(bpp);
    out->resize(bytes);
    return ReadFileRecord(file, out->data(), bytes) == kFileOk;
}

// Opens a picture of the kind, checked for its size; the pixels follow.
bool OpenPicture(int kind, const std::string& mapName, MapImageHeader* h, int* bpp, FileRecord** file) {
    // On true the file is open and the caller must release it with FreeMapImageFile. On false
    // *file is null and there is nothing to release.
    int64_t size = 0;
    if (!OpenMapImageHeader(kind, mapName, h, file, &size)) return false;
    *bpp = MapPictureBytesPerPixel(kind, h->tag);
    if (!IsMapPictureReadable(*h, *bpp, size)) {
        FreeMapImageFile(*file);
        *file = nullptr;
        return false;
    }
    return true;
}

}  // namespace

// --- pure pieces ------------------------------------------------------------------------

MapImageHeader ParseMapImageHeader(const uint8_t bytes[kMapPictureHeaderSize]) {
    // Four little-endian 32-bit fields in file order. A width or height with its top bit set
    // becomes negative here, which IsMapPictureReadable then turns down.
    MapImageHeader h;
    h.tag = Le32(bytes);
    h.dataSize = static_cast<int32_t>(Le32(bytes + 4));
    h.width = static_cast<int32_t>(Le32(bytes + 8));
    h.height = static_cast<int32_t>(Le32(bytes + 12));
    return h;
}

uint32_t MapPictureTagOfKind(int kind) {
    switch (kind) {
        case kMapFileBackground: return kBackgroundPictureTag;
        case kMapFileOverview: return kOverviewPictureTag;
        case kMapFileMinimap:
        case kMapFileMinimapOfName: return kMinimapPictureTag;
        default: return 0;
    }
}

int MapPictureBytesPerPixel(int kind, uint32_t tag) {
    const uint32_t own = MapPictureTagOfKind(kind);
    // The test for 0 matters: a kind without a tag of its own yields 0, and a header tag of 0
    // would otherwise match it and count as 3 bytes per pixel.
    return own != 0 && tag == own ? 3 : 2;
}

// Bounds both sides before a buffer is sized from them. A 100 x 50 picture at 3 bytes needs 15000
// bytes after the header; a longer file passes, a shorter one fails.
bool IsMapPictureReadable(const MapImageHeader& h, int bytesPerPixel, int64_t fileSize) {
    if (h.width <= 0 || h.height <= 0 || h.width > kMapPictureMaxSide || h.height > kMapPictureMaxSide) return false;
    if (bytesPerPixel != 2 && bytesPerPixel != 3) return false;
    const int64_t need = kMapPictureHeaderSize + static_cast<int64_t>(h.width) * h.height * bytesPerPixel;
    return need <= fileSize;
}

// Rounds up, so a leftover strip gets a column of its own: a width of kMapTileSide + 1 gives 2
// columns. Zero or less gives 0.
int MapTileColumns(int width) { return width > 0 ? (width + kMapTileSide - 1) / kMapTileSide : 0; }
int MapTileRows(int height) { return height > 0 ? (height + kMapTileSide - 1) / kMapTileSide : 0; }

Rect MapTileRect(int column, int row, int width, int height) {
    Rect r{column * kMapTileSide, row * kMapTileSide, (column + 1) * kMapTileSide, (row + 1) * kMapTileSide};
    // Tiles in the last column and row are cut at the picture's edge. With a width of kMapTileSide
    // + 1, column 1 is 1 pixel wide.
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    return r;
}

// --- file names and headers -------------------------------------------------------------

void SetMapFolderIsTemp(bool temp) { gMapFolderIsTemp = temp; }
bool IsMapFolderTemp() { return gMapFolderIsTemp; }

// With useTemp the name is the same for every map, and mapName is neither used nor checked; a
// caller that needs it valid must check it itself.
bool BuildMapFileName(const std::string& mapName, std::string* out, int kind, bool useTemp) {
    if (kind < 0 || kind > kMapFileRoofs) return false;
    if (useTemp) {
        *out = std::string("Temp") + kExtensions[kind];
        return true;
    }
    if (!IsValidMapName(mapName)) return false;
    *out = mapName + kExtensions[kind];
    return true;
}

// On success the file is left open just past the header, ready for the pixels, and belongs to the
// caller. On failure *outFile is null and the header is not written.
bool OpenMapImageHeader(int kind, const std::string& mapName, MapImageHeader* outHeader, FileRecord** outFile,
                        int64_t* outFileSize) {
    *outFile = nullptr;
    std::string name;
    GameFolder folder = kGameFolderMaps;
    if (kind == kMapFileMinimapOfName) {
        // Always the named map's own minimap from the maps folder, even while the Temp flag is
        // set.
        if (!BuildMapFileName(mapName, &name, kMapFileMinimap, false)) return false;
    } else {
        // The roof file is no picture with this header, so its kind is refused along with unknown
        // ones.
        if (kind < kMapFileBackground || kind > kMapFileMinimap) return false;
        // The map's name is checked even when the Temp copy is read.
        if (!IsValidMapName(mapName)) return false;
        if (!BuildMapFileName(mapName, &name, kind, gMapFolderIsTemp)) return false;
        if (gMapFolderIsTemp) folder = kGameFolderTemp;
    }
    const DirectoryRef* ref = GetGameFolderRef(folder);
    if (ref == nullptr) return false;
    FileRecord* file = nullptr;
    if (NewFileRecord(ref, name.c_str(), 1, &file) != kFileOk || file == nullptr) return false;
    int64_t size = 0;
    uint8_t bytes[kMapPictureHeaderSize];
    if (OpenFileRecord(file) != kFileOk || GetFileRecordSize(file, &size) != kFileOk ||
        ReadFileRecord(file, bytes, sizeof bytes) != kFileOk) {
        // From here on the record exists, so a failure must release it before returning.
        FreeMapImageFile(file);
        return false;
    }
    *outHeader = ParseMapImageHeader(bytes);
    // For the background the header's own data size is replaced by the bytes that really follow
    // the header, capped to fit the 32-bit field.
    if (kind == kMapFileBackground) {
        const int64_t data = size - kMapPictureHeaderSize;
        outHeader->dataSize = data > INT32_MAX ? INT32_MAX : static_cast<int32_t>(data);
    }
    if (outFileSize != nullptr) *outFileSize = size;
    *outFile = file;
    return true;
}

void FreeMapImageFile(FileRecord* file) {
    if (file == nullptr) return;
    CloseFileRecord(file);
    FreeFileRecord(file);
}

// --- the background ------------------------------------------------------------------------

namespace map_pictures {
// Runs before each build and also halfway through a failed one, so it puts all fields back to
// empty. The size getters then return 0.
void FreeBattleMapTiles() {
    gTiles.set.FreeFrames();
    gTiles.set.groupCount = 0;
    gTiles.made = false;
    gTiles.width = gTiles.height = gTiles.columns = gTiles.rows = 0;
}
}  // namespace map_pictures

// Takes the pixels through readRows, which is called once per row of tiles and must deliver the
// picture from top to bottom without gaps. The old tiles go first, so any failure leaves no
// background at all, never a mix of two maps.
bool BuildBattleMapTiles(const MapImageHeader& h, int bpp, const MapRowReader& readRows) {
    map_pictures::FreeBattleMapTiles();
    if (bpp != 2 && bpp != 3) return false;
    if (h.width <= 0 || h.height <= 0 || h.width > kMapPictureMaxSide || h.height > kMapPictureMaxSide) return false;
    const int columns = MapTileColumns(h.width), rows = MapTileRows(h.height);
    TextureSet& set = gTiles.set;
    set.label = "background";
    set.Init(1, kFmtA8R8G8B8, nullptr, nullptr, nullptr);
    auto* group = new TextureGroup;
    // Frames are numbered row by row as column + columns x row: with 5 columns, the tile at column
    // 2, row 3 is frame 17. DrawMapTiles uses the same formula.
    group->Init(columns * rows);
    set.groups[0] = group;
    // One band of tile rows at a time: the picture is read in order, row by row.
    const size_t rowBytes = static_cast<size_t>(h.width) * bpp;
    std::vector<uint8_t> band;
    for (int r = 0; r < rows; ++r) {
        const Rect first = MapTileRect(0, r, h.width, h.height);
        const int bandHeight = RectHeight(first);
        // The last band may be lower than the others. It must shrink with its tiles, or the reader
        // would be asked for more bytes than the picture has left.
        band.resize(rowBytes * bandHeight);
        if (!readRows(band.data(), band.size())) {
            map_pictures::FreeBattleMapTiles();
            return false;
        }
        for (int c = 0; c < columns; ++c) {
            const Rect t = MapTileRect(c, r, h.width, h.height);
            // The tile's first pixel within the band: a left of 256 at 3 bytes per pixel starts
            // 768 bytes in. Rows in the band are as long as the whole picture, not the tile, which
            // is why h.width is passed along.
            const uint8_t* origin = band.data() + static_cast<size_t>(t.left) * bpp;
            if (!set.SetFrame(0, c + columns * r, RectWidth(t), bandHeight, PixelFormatOf(bpp), origin, true,
                              h.width)) {
                map_pictures::FreeBattleMapTiles();
                return false;
            }
        }
    }
    gTiles.made = true;
    gTiles.width = h.width;
    gTiles.height = h.height;
    gTiles.columns = columns;
    gTiles.rows = rows;
    return true;
}

// Frees the old tiles at once, since a picture that can't be opened never reaches the builder and
// the last map would stay drawn. The view and the light list learn the new size only on success;
// after a failure they keep the one they had.
bool LoadBattleMapImage(const std::string& mapName) {
    map_pictures::FreeBattleMapTiles();
    MapImageHeader h;
    FileRecord* file = nullptr;
    int bpp = 0;
    if (!OpenPicture(kMapFileBackground, mapName, &h, &bpp, &file)) return false;
    // Each call reads on from where the last one stopped, beginning right after the header. The
    // file must therefore stay open until the build returns.
    const bool ok = BuildBattleMapTiles(
        h, bpp, [file](void* buffer, size_t count) { return ReadFileRecord(file, buffer, count) == kFileOk; });
    FreeMapImageFile(file);
    if (!ok) return false;
    SetViewMapSize(h.width, h.height);
    CurrentLightSources().SetMapImage(h.width, h.height);
    return true;
}

bool HasBattleMapTiles() { return gTiles.made; }
int BattleMapTileColumns() { return gTiles.columns; }
int BattleMapTileRows() { return gTiles.rows; }
int BattleMapPictureWidth() { return gTiles.width; }
int BattleMapPictureHeight() { return gTiles.height; }

void DrawMapTiles(const Rect& view, const Rect& screen) {
    if (!gTiles.made) return;
    // A view that starts above or left of the map would give a negative index. With view.top at
    // -40 the clamp gives row 0, which is then drawn at y = 40.
    const int firstRow = std::max(view.top, 0) / kMapTileSide;
    const int firstColumn = std::max(view.left, 0) / kMapTileSide;
    for (int r = firstRow; r < gTiles.rows; ++r) {
        const int y = r * kMapTileSide - view.top;
        // Positions grow with the index, so the first row past the bottom edge ends the loop; the
        // columns stop likewise at the right edge.
        if (y >= screen.bottom) break;
        for (int c = firstColumn; c < gTiles.columns; ++c) {
            const int x = c * kMapTileSide - view.left;
            if (x >= screen.right) break;
            gTiles.set.DrawFrame(0, c + gTiles.columns * r, x, y, nullptr, nullptr, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF,
                                 false, nullptr);
        }
    }
}

void DrawMapTiles() {
    const ViewState& v = GetViewState();
    DrawMapTiles(v.viewMap, v.viewScreen);
}

// --- overview and minimap -------------------------------------------------------------------

GraphicsPort* LoadOverviewPicture(const std::string& mapName) {
    // The port returned belongs to the caller, to be freed with DisposePort. Null stands for any
    // failure, with the file and a half-made port already released.
    MapImageHeader h;
    FileRecord* file = nullptr;
    int bpp = 0;
    if (!OpenPicture(kMapFileOverview, mapName, &h, &bpp, &file)) return nullptr;
    std::vector<uint8_t> pixels;
    const bool read = ReadPixels(file, h, bpp, &pixels);
    FreeMapImageFile(file);
    if (!read) return nullptr;
    GraphicsPort* port = nullptr;
    if (NewOffscreenPort(&port, Rect{0, 0, h.width, h.height}, bpp * 8) != 0 || port == nullptr) return nullptr;
    if (!SetSurfaceFromPixels(&port->surface, PixelFormatOf(bpp), h.width, h.height, pixels.data(), true, false)) {
        DisposePort(port);
        return nullptr;
    }
    port->portRect = Rect{0, 0, h.width, h.height};
    return port;
}

// The whole picture goes to the whole port rectangle, without the fitting of proportions that
// LoadMinimapFitted does. The loaded port is only a go-between and is disposed of here.
bool LoadOverviewIntoPort(GraphicsPort* port, const std::string& mapName) {
    if (port == nullptr) return false;
    GraphicsPort* picture = LoadOverviewPicture(mapName);
    if (picture == nullptr) return false;
    const Rect source = picture->portRect;
    Rect whole = port->portRect;
    BlitSurface(&port->surface, &whole, &picture->surface, &source);
    DisposePort(picture);
    return true;
}

// Replaces the port's texture and sets its rectangle to the picture's size, which
// LoadMinimapFitted then reads back.
bool LoadMinimapPicture(GraphicsPort* port, const std::string& mapName) {
    if (port == nullptr) return false;
    MapImageHeader h;
    FileRecord* file = nullptr;
    int bpp = 0;
    if (!OpenPicture(kMapFileMinimapOfName, mapName, &h, &bpp, &file)) return false;
    std::vector<uint8_t> pixels;
    const bool read = ReadPixels(file, h, bpp, &pixels);
    FreeMapImageFile(file);
    if (!read) return false;
    D3DTexture* texture = CreateTextureFromPixels(h.width, h.height, PixelFormatOf(bpp), pixels.data(), true, 0);
    if (texture == nullptr) return false;
    // The old texture is given up only once the new one exists, so each failure above leaves the
    // port as it was.
    ReleaseTexture(port->surface.texture);
    port->surface.texture = texture;
    port->portRect = Rect{0, 0, h.width, h.height};
    return true;
}

// Takes the smaller of the two ratios, so the picture fits both ways, and centres it. A 200 x 100
// picture in a 100 x 100 rectangle at 0, 0 has ratios 0.5 and 1; at 0.5 it becomes 100 x 50 and
// the rectangle 0, 25, 100, 75. Neither picture side may be 0, as both are divisors.
float FitPictureIntoRect(int pictureWidth, int pictureHeight, Rect* rect) {
    const int rw = RectWidth(*rect), rh = RectHeight(*rect);
    const float sx = static_cast<float>(rw) / static_cast<float>(pictureWidth);
    const float sy = static_cast<float>(rh) / static_cast<float>(pictureHeight);
    const float s = std::min(sx, sy);
    const int w = static_cast<int>(static_cast<float>(pictureWidth) * s);
    const int h = static_cast<int>(static_cast<float>(pictureHeight) * s);
    const int left = rect->left + (rw - w) / 2, top = rect->top + (rh - h) / 2;
    *rect = Rect{left, top, left + w, top + h};
    return s;
}

bool LoadMinimapFitted(GraphicsPort* port, const std::string& mapName, Rect* rect, float* outScaleX,
                       float* outScaleY) {
    // The load must come first, because the fit takes the picture's size from the port. The
    // caller's rectangle is changed only after a successful load.
    if (rect == nullptr || !LoadMinimapPicture(port, mapName)) return false;
    const float s = FitPictureIntoRect(RectWidth(port->portRect), RectHeight(port->portRect), rect);
    if (outScaleX != nullptr) *outScaleX = s;
    if (outScaleY != nullptr) *outScaleY = s;
    return true;
}

// --- display mode, Temp copies, sectors ------------------------------------------------------

std::string MapAboutToBeFought(GameState* gs) {
    if (gs == nullptr) return {};
    int map = -1;
    const int kind = gs->campaign.params.gameKind;
    // Game kinds 1 and 4 keep the map index in the battle state; the others ask the strategic
    // hooks for the pending battle. An empty name means there is no game, no pending battle or no
    // name for the index.
    if (kind == 1 || kind == 4) {
        map = gs->battle.mapIndex;
    } else {
        PendingBattle pending;
        if (!StrategicHooks().PeekPendingBattle(gs, &pending)) return {};
        map = pending.map;
    }
    const char* name = CampaignMapName(map);
    return name != nullptr ? std::string(name) : std::string();
}

bool MapAboutToBeFoughtSize(GameState* gs, int* outWidth, int* outHeight) {
    const std::string name = MapAboutToBeFought(gs);
    if (name.empty()) return false;
    MapImageHeader h;
    FileRecord* file = nullptr;
    // Only the header is needed, so the file is released at once. The outputs are written only on
    // success.
    if (!OpenMapImageHeader(kMapFileBackground, name, &h, &file)) return false;
    FreeMapImageFile(file);
    *outWidth = h.width;
    *outHeight = h.height;
    return true;
}

// Takes the height before the width, while the four-argument overload called below takes the width
// first, hence the swapped arguments.
bool FitDisplayModeToMap(int screenHeight, int screenWidth) {
    int w = 0, h = 0;
    if (!MapAboutToBeFoughtSize(GameStateHolder::Current(), &w, &h)) return false;
    return FitDisplayModeToMap(screenWidth, screenHeight, w, h);
}

// With a hook set, a failed copy calls it with the message number instead of raising the fatal
// error, and CopyMapFilesToTemp then returns false.
void SetMapCopyFailureHookForTests(std::function<void(int)> hook) { gCopyFailureHook = std::move(hook); }

bool CopyMapFilesToTemp(const std::string& mapName) {
    const DirectoryRef* maps = GetGameFolderRef(kGameFolderMaps);
    const DirectoryRef* temp = GetGameFolderRef(kGameFolderTemp);
    auto fail = [] {
        if (gCopyFailureHook) {
            gCopyFailureHook(30913);
        } else {
            FatalError(GetStringRef(30913));
        }
        return false;
    };
    if (maps == nullptr || temp == nullptr || !IsValidMapName(mapName)) return fail();
    // The old copies go first, then each file is copied.
    for (int kind = 0; kind < kMapFileKindCount; ++kind) {
        // Copies have the same names for every map, so this pass must cover all kinds. Otherwise a
        // map without roofs would be left with the roof file of the map copied before it.
        if (!kCopyFlags[kind]) continue;
        std::string copyName;
        BuildMapFileName(mapName, &copyName, kind, true);
        FileRecord* copy = nullptr;
        // Trouble in this pass is passed over; the copying pass below is the one that reports
        // failure.
        if (NewFileRecord(temp, copyName.c_str(), 1, &copy) != kFileOk) continue;
        bool exists = false;
        if (CheckFileRecordExists(copy, &exists) == kFileOk && exists) DeleteFileRecordFile(copy);
        FreeFileRecord(copy);
    }
    for (int kind = 0; kind < kMapFileKindCount; ++kind) {
        if (!kCopyFlags[kind]) continue;
        std::string sourceName, copyName;
        BuildMapFileName(mapName, &sourceName, kind, false);
        BuildMapFileName(mapName, &copyName, kind, true);
        FileRecord* copy = nullptr;
        FileRecord* source = nullptr;
        if (NewFileRecord(temp, copyName.c_str(), 1, &copy) != kFileOk ||
            NewFileRecord(maps, sourceName.c_str(), 1, &source) != kFileOk) {
            FreeFileRecord(copy);
            FreeFileRecord(source);
            return fail();
        }
        bool sourceExists = false;
        CheckFileRecordExists(source, &sourceExists);
        // A map without roofs has no ".rfm": that counts as copied.
        const bool copied = (kind == kMapFileRoofs && !sourceExists) || CopyFileRecord(source, copy) == kFileOk;
        FreeFileRecord(copy);
        FreeFileRecord(source);
        // The first failure ends the copying, so files copied before it stay in Temp.
        if (!copied) return fail();
    }
    return true;
}

// Darkens sectors by who holds them, over mapRect. With a clip, mapRect and clip must share one
// coordinate system, and the shading is placed relative to the clip's top-left corner.
void DrawSectorShading(GraphicsPort* /*port*/, const Rect& mapRect, const Rect* clip) {
    // Each shaded sector gets the platform's dark texture at the level's
    // alpha, never the port's own picture: the inset map's port holds the
    // minimap, which must darken, not reappear shrunk in every sector.
    auto shade = [](Rect r, int level) {
        DrawTextureScaled256(nullptr, &r, nullptr, static_cast<uint8_t>(PortShadeAlpha(level)));
    };
    const GameState* gs = GameStateHolder::Current();
    // Without a game there is no grid to read; game kind 4 gets no shading.
    if (gs == nullptr || gs->campaign.params.gameKind == 4) return;
    const BattleMap& map = CurrentBattleMap();
    // A sector is 3 map units on each side, and a remainder makes no sector: a width of 17 gives 5
    // columns.
    const int columns = map.width / 3, rows = map.height / 3;
    if (columns <= 0 || rows <= 0) return;
    const int w = RectWidth(mapRect) / columns, h = RectHeight(mapRect) / rows;
    const int local = CurrentBattleUnits().battle.localSide;
    const uint8_t* grid = gs->campaign.params.battleGrid;
    // The grid is a square of kGridSide, so both indices stop there even on a larger map; going on
    // would read the wrong cells.
    for (int c = 0; c < columns && c < kGridSide; ++c) {
        for (int r = 0; r < rows && r < kGridSide; ++r) {
            Rect s{mapRect.left + c * w, mapRect.top + r * h, mapRect.left + (c + 1) * w, mapRect.top + (r + 1) * h};
            // The whole-number division drops a remainder, which the last column and row take up.
            // For 100 pixels and 3 columns, w is 33 and the last sector runs from 66 to 100
            // instead of 99, leaving no unshaded strip.
            if (c == columns - 1) s.right = mapRect.right;
            if (r == rows - 1) s.bottom = mapRect.bottom;
            if (clip != nullptr) {
                if (s.right <= clip->left || s.left >= clip->right || s.bottom <= clip->top || s.top >= clip->bottom)
                    continue;
                // Shifted but not trimmed: with clip->left at 100, a sector from 90 to 120 becomes
                // -10 to 20. Sectors wholly outside were skipped above.
                s = Rect{s.left - clip->left, s.top - clip->top, s.right - clip->left, s.bottom - clip->top};
            }
            // Cells are stored column by column, unlike the background tiles, so the column is the
            // factor of kGridSide.
            const int holder = grid[c * kGridSide + r];
            // Holder 2 is shaded at level 0 and the side opposing the local one at level 1.
            // Sectors of the local side, and those with any other value, stay unshaded.
            if (holder == 2) {
                shade(s, 0);
            } else if ((holder == 0 || holder == 1) && holder != local) {
                shade(s, 1);
            }
        }
    }
}
