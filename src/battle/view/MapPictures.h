#pragma once
// The battle map's pictures beside its tile file: the background (".bgm"),
// cut into 256 x 256 textures at battle load and drawn under the view; the
// overview (".ovm") for the full overview map and the map screen; the
// minimap (".mmm") for the inset map and the campaign screens. Also the
// battle's copies of the map files in the user's Temp folder, the fitting of
// the display mode to a map smaller than the screen, and the shading of the
// map's 3 x 3-tile sectors by who holds them.
//
// File layout (little-endian), shared with the writers in
// tools/writers/BattleViewFormats.h and described in docs/formats.md:
//   0  tag (a multi-character value: "MAPS", "OVMS" or "MMMS")
//   4  data size (for ".bgm" the reader uses the file size - 16)
//   8  width in pixels, 12 height in pixels (signed 32-bit)
//   16 the pixels, rows from the top, no padding: B, G, R bytes with the
//      kind's own tag, else 16-bit X1R5G5B5 words.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Rect.h"

struct GraphicsPort;
struct FileRecord;
class GameState;

inline constexpr uint32_t kBackgroundPictureTag = 0x4D415053;  // "MAPS"
inline constexpr uint32_t kOverviewPictureTag = 0x4F564D53;    // "OVMS"
inline constexpr uint32_t kMinimapPictureTag = 0x4D4D4D53;     // "MMMS"
inline constexpr int kMapPictureHeaderSize = 16;
inline constexpr int kMapPictureMaxSide = 16384;
inline constexpr int kMapTileSide = 256;

// File kinds: 0 ".bgm", 1 ".ovm", 2 ".mmm", 3 ".rfm", 4 a kind without a file
// name; -1 is the ".mmm" of a given map, never read from the Temp copies.
enum MapFileKind : int {
    kMapFileMinimapOfName = -1,
    kMapFileBackground = 0,
    kMapFileOverview = 1,
    kMapFileMinimap = 2,
    kMapFileRoofs = 3,
    kMapFileKindCount = 5,
};

struct MapImageHeader {
    uint32_t tag = 0;
    int32_t dataSize = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// --- pure pieces (no files, no device) -----------------------------------------

// The header as it stands in the first 16 bytes.
MapImageHeader ParseMapImageHeader(const uint8_t bytes[kMapPictureHeaderSize]);
// The tag that gives 3 bytes per pixel for the kind (-1 and 2 share "MMMS");
// 0 for a kind without a picture.
uint32_t MapPictureTagOfKind(int kind);
// 3 when the header carries the kind's own tag, else 2.
int MapPictureBytesPerPixel(int kind, uint32_t tag);
// Whether the pixels can be read: 0 < width, height <= 16384 and
// 16 + width x height x bytes per pixel <= the file size, in 64 bits.
bool IsMapPictureReadable(const MapImageHeader& header, int bytesPerPixel, int64_t fileSize);
// The background's tiles: ceil(width / 256) columns and ceil(height / 256) rows.
int MapTileColumns(int width);
int MapTileRows(int height);
// Tile (column, row) of a width x height picture in its pixels: 256 x 256,
// or the remainder in the last column and row.
Rect MapTileRect(int column, int row, int width, int height);

// --- file names and headers -----------------------------------------------------

// Whether the maps folder is the Temp folder: the readers then read the
// battle's copies ("Temp" in place of the map's name, kinds 0..3). Off by
// default; whoever points the maps folder at the copies switches it.
void SetMapFolderIsTemp(bool temp);
bool IsMapFolderTemp();

// "<name>.bgm", ".ovm", ".mmm" or ".rfm" for kinds 0..3 ("Temp" for the name
// with useTemp). Any other kind, or a name the map-name check refuses, writes
// nothing and gives false.
bool BuildMapFileName(const std::string& mapName, std::string* out, int kind, bool useTemp);

// Opens the kind's file of the map (kinds 0..3 in the maps folder, or the
// Temp folder's copy when IsMapFolderTemp; kind -1 the map's own ".mmm") and
// reads its 16-byte header. For kind 0 the data size becomes the file size -
// 16. False, with the file closed and freed, when the name is refused or the
// file cannot be opened, sized or its header read; else the caller owns
// *outFile (FreeMapImageFile). outFileSize may be null.
bool OpenMapImageHeader(int kind, const std::string& mapName, MapImageHeader* outHeader, FileRecord** outFile,
                        int64_t* outFileSize = nullptr);
void FreeMapImageFile(FileRecord* file);

// --- the background ----------------------------------------------------------------

// Builds the background tile set from a picture's pixel rows. `readRows`
// fills `buffer` with the next `count` bytes (the rows in order) and answers
// false when it cannot. Any previous tile set is freed first; on any failure
// none is left. Frames are labelled "background 0:<index>" for the draw log.
using MapRowReader = std::function<bool(void* buffer, size_t count)>;
bool BuildBattleMapTiles(const MapImageHeader& header, int bytesPerPixel, const MapRowReader& readRows);

// Reads the map's ".bgm" and builds the tile set; sets the view's map
// rectangle {0, 0, width, height} (SetViewMapSize) and tells the night lights
// the map's size.
// False (no tile set left) when the file cannot be opened or is short or
// damaged, or a texture cannot be made.
bool LoadBattleMapImage(const std::string& mapName);

// Whether a tile set exists, and its picture's size and tile counts.
bool HasBattleMapTiles();
int BattleMapTileColumns();
int BattleMapTileRows();
int BattleMapPictureWidth();
int BattleMapPictureHeight();

// Draws the tiles under the view: `view` is the view's map rectangle (V),
// `screen` the view's place on the screen. Tile (c, r) goes to screen
// (c x 256 - V.left, r x 256 - V.top), from the tile holding V's top-left
// corner while x and y lie left of and above the screen's right and bottom
// edges; each opaque at scale 1.
void DrawMapTiles(const Rect& view, const Rect& screen);
// The same for the view in force (GetViewState: V and R).
void DrawMapTiles();

namespace map_pictures {
// Frees the background tile set (battle teardown and program shutdown).
// Named in a namespace: the map layer's FreeBattleMapTiles empties the map's
// tile records, a different thing.
void FreeBattleMapTiles();
}  // namespace map_pictures

// --- overview and minimap ----------------------------------------------------------

// A new off-screen port holding the map's ".ovm" picture (rectangle {0, 0,
// width, height}); null on any failure. The caller disposes of it.
GraphicsPort* LoadOverviewPicture(const std::string& mapName);
// LoadOverviewPicture copied, stretched, over the whole of the port; false
// when the picture could not be loaded.
bool LoadOverviewIntoPort(GraphicsPort* port, const std::string& mapName);
// The map's own ".mmm" as a new texture that replaces the port's (the old one
// released); the port's rectangle becomes {0, 0, width, height}. False on any
// failure (the port unchanged).
bool LoadMinimapPicture(GraphicsPort* port, const std::string& mapName);
// LoadMinimapPicture, then one scale s = min(rect width / picture width,
// rect height / picture height) (floats) to both outputs, and the rectangle
// becomes the picture's size times s (whole pixels) centred in the rectangle
// given. False when the picture could not be loaded or no rectangle given.
bool LoadMinimapFitted(GraphicsPort* port, const std::string& mapName, Rect* rect, float* outScaleX,
                       float* outScaleY);
// The fitting alone: the scale and the centred rectangle for a picture.
float FitPictureIntoRect(int pictureWidth, int pictureHeight, Rect* rect);

// --- display mode, Temp copies, sectors ------------------------------------------

// The name of the map about to be fought: the game state's current map for
// game kinds 1 and 4, else the strategic map's next pending battle (the
// battle session's strategic hook). Empty when there is none.
std::string MapAboutToBeFought(GameState* gs);
// Reads the ".bgm" header of the map about to be fought into the picture's
// size; false when it cannot be read.
bool MapAboutToBeFoughtSize(GameState* gs, int* outWidth, int* outHeight);
// The display set-up's step before a battle: the header of the map about to
// be fought, then the display layer's stepping of the screen size (ScreenX,
// ScreenY). False when the header cannot be read or the map is then smaller
// than the screen.
bool FitDisplayModeToMap(int screenHeight, int screenWidth);

// At battle start: for kinds 0..3 deletes Temp's copy, then copies the map's
// file from the maps folder into the Temp folder as "Temp" with the kind's
// extension. A missing ".rfm" counts as copied. Any other failure is fatal
// with message 30913. True when every copy was made.
bool CopyMapFilesToTemp(const std::string& mapName);
// Tests: what a failed copy does in place of the fatal error (null restores it).
void SetMapCopyFailureHookForTests(std::function<void(int stringId)> hook);

// Shades the map's 3 x 3-tile sectors on the port by their holder in the
// battle's 40 x 40 control grid (entry column x 40 + row): the platform's
// dark texture over the sector, neutral (2) at level 0 (alpha 128), the side
// that is not the local side at level 1 (alpha 192), the local side not at
// all. Sectors spread over `mapRect` (the remainders to the last column and
// row); with a clip rectangle, sectors not meeting it are skipped and the
// rest moved by -clip.left, -clip.top. Nothing in a boot-camp lesson or for
// a map under 3 tiles wide or high.
void DrawSectorShading(GraphicsPort* port, const Rect& mapRect, const Rect* clip);
