#pragma once
// Building roofs: the map's roof file (<map>.rfm), read at battle load and
// kept open for the pictures, which are read on first use and kept as
// white-keyed textures; the per-frame roof states (a roof is taken off while
// a unit that counts stands beneath it); the roofs over each unit's sprite
// object, and whether a unit is hidden under a roof.
//
// File layout (little-endian; docs/formats.md, "Building roofs"):
//   0  tag: "RFMS" as one 32-bit value (0x52464D53, bytes "SMFR") or
//      0x01F002E0 for the current format; any other value: the old format
//   4  roof count n (signed 32-bit)
//   8  8 bytes not read
//   16 n records (current format 132 bytes, old format 16), then pictures.
// Current record: 104 bytes not read, row length, left, top, right, bottom,
// offset of picture 1 (the roof) and of picture 2 (the inside) from the start
// of the file (32-bit each). A picture is (bottom - top) rows of the row
// length: 24-bit (B, G, R) when the row length exceeds 2 x width, else
// 16-bit X1R5G5B5. Old record: left, right, top, bottom (signed 16-bit), the
// two picture offsets counted from the end of the records; 16-bit pictures
// with rows of 2 x width bytes. Pure white is transparent.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "gfx/Direct3D.h"

struct FileRecord;
struct MapTile;
struct SpriteObject;

inline constexpr uint32_t kRoofFileTag = 0x52464D53;     // "RFMS"
inline constexpr uint32_t kRoofFileTagAlt = 0x01F002E0;  // also the current format
inline constexpr int kRoofHeaderSize = 16;
inline constexpr int kRoofRecordSize = 132;
inline constexpr int kRoofRecordRowLengthAt = 104;
inline constexpr int kRoofRecordLeftAt = 108;
inline constexpr int kRoofRecordTopAt = 112;
inline constexpr int kRoofRecordRightAt = 116;
inline constexpr int kRoofRecordBottomAt = 120;
inline constexpr int kRoofRecordPicture1At = 124;
inline constexpr int kRoofRecordPicture2At = 128;
inline constexpr int kOldRoofRecordSize = 16;

inline constexpr int kRoofOuterMargin = 20;   // the outer rectangle: the roof's grown by this
inline constexpr int kMaxObjectRoofs = 10;    // roof ids listed per sprite object
inline constexpr int kRoofInsideId = 10000;   // + j: inside roof j
inline constexpr int kRoofNearId = 20000;     // + j: within roof j's outer rectangle only
// The ids name roofs 0..9999 only: a table holds at most this many.
inline constexpr int kMaxRoofs = kRoofNearId - kRoofInsideId;

struct RoofEntry {
    Rect rect;                     // map pixels, right and bottom exclusive
    Rect outer;                    // rect grown by kRoofOuterMargin on every side
    int16_t shown = 1;             // 1 drawn, 0 taken off (the inside is drawn)
    uint8_t beneath[2] = {0, 0};   // per side: a unit of the side is beneath it this frame
    int64_t pictureOffset[2] = {0, 0};  // from the start of the file
    int32_t rowLength = 0;         // bytes per picture row
    int bytesPerPixel = 2;         // 3 (B, G, R) or 2 (X1R5G5B5)
    D3DTexture* textures[2] = {nullptr, nullptr};
    bool readFailed[2] = {false, false};  // a failed read is not tried again
};

// The battle's roofs and the open roof file.
struct RoofTable {
    std::vector<RoofEntry> entries;
    FileRecord* file = nullptr;   // owned; open from load to FreeRoofs
    std::string fileName;         // for warnings
    bool oldFormat = false;
};
RoofTable& CurrentRoofs();

// --- Reading -------------------------------------------------------------------

enum class RoofFileResult { kRead, kUnreadable };

// Reads the header and records of an open roof file into `table` (emptied
// first), which takes the record. Records that cannot be drawn are dropped,
// each with one diagnostic line naming the file and the record: an empty,
// inverted or off-the-map rectangle (the map is mapWidth x mapHeight pixels),
// a row length below width x bytes per pixel, pictures outside the file, a
// roof past the kMaxRoofs kept ones (its ids would name another roof).
// kUnreadable (table empty, record closed and freed) for a short header, a
// negative count or records that run past the end of the file.
RoofFileResult ReadRoofFile(FileRecord* file, const std::string& name, int mapWidth, int mapHeight,
                            RoofTable* table);

// Battle load: the current map's <mapName>.rfm from the maps folder (the
// Temp folder's "Temp.rfm" while the map readers are switched to the battle's
// copies, MapPictures.h). A missing file (or a name that fails the map-name
// check) means no roofs. A file that exists but cannot be opened or read
// shows the cannot-open-file message with its path and ends the program.
// The battle map must be loaded first: its size bounds the roofs.
void LoadRoofs(const std::string& mapName);
// Closes the file, releases every texture, empties the table. Safe with
// nothing loaded and when called twice.
void FreeRoofs();
void FreeRoofTable(RoofTable* table);

// The roof's picture 1 (roof) or 2 (inside) as a white-keyed texture, read
// from the open file on first use; null when it cannot be read or made (the
// roof is then not drawn). Labelled "roof <j>:<picture>" for the recorder.
D3DTexture* GetRoofTexture(RoofTable& table, int roof, int picture);

// --- Per frame ----------------------------------------------------------------

// Whether the side's see-enemy option is on and the battle has begun;
// SeesEnemyUnitsLocal asks it for the local side.
bool SeesEnemyUnits(int side);
bool SeesEnemyUnitsLocal();

// A roof's shown flag for the next frame: taken off while the local side is
// beneath it, or while any unit is and the local side sees enemy units.
int16_t NextRoofShown(int16_t shown, bool localBeneath, bool anyBeneath, bool seesEnemyLocal);

// Clears every beneath flag, runs the roof-cover pass (the view hook
// ViewRoofCoverPass: the battle screen's pass that lets every unit mark the
// roofs over it), recomputes the shown flags.
void UpdateRoofStates();

// What MarkRoofsOverObject reads of a unit.
struct RoofSubject {
    int x = 0, y = 0;     // map point
    int tile = -1;        // -1: unknown
    int element = -1;
    bool down = false;    // a soldier whose health state is above 2
};
// Lists into `ids` the roofs over the subject: only where the tile's
// nearBuildingMask has the element's bit, every roof whose outer rectangle
// holds the point, as kRoofInsideId + j when the tile's roofPickMask also has
// the bit and the point is inside the roof's own rectangle, else kRoofNearId
// + j; at most kMaxObjectRoofs. Unless the subject is down, each listed roof's
// beneath flag of `side` is set. Returns the count.
int MarkRoofsOver(RoofTable& table, int side, const RoofSubject& subject, const MapTile* tile,
                  int32_t ids[kMaxObjectRoofs]);
// Hidden when one of the listed inside roofs has no unit beneath it of the
// side that counts: the local side for an enemy the local side does not see
// through the see-enemy option, else `side`. A unit of the local side is
// hidden only when down.
bool IsHiddenUnderRoofIds(const RoofTable& table, int side, int localSide, bool seesEnemyLocal, bool down,
                          const int32_t* ids, int count);

// The sprite-object forms (the object's soldier or vehicle gives its tile,
// element and health).
void MarkRoofsOverObject(int side, SpriteObject* object);
bool IsHiddenUnderRoof(int side, const SpriteObject* object);

// --- Drawing --------------------------------------------------------------------

// Draws picture 2 of every taken-off roof (`shownRoofs` false) or picture 1 of
// every shown roof whose rectangle meets `viewMap`, at its top-left corner
// moved by (screenX - viewMap.left, screenY - viewMap.top), keyed white.
void DrawRoofPictures(RoofTable& table, bool shownRoofs, const Rect& viewMap, int screenX, int screenY);
// The DrawScene steps, in this order, over the view's map rectangle (nothing
// while the full overview map is open): the insides of the roofs taken off,
// then the roofs shown.
void DrawRemovedRoofs();
void DrawShownRoofs();
