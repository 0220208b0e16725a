/*
 * Loads a map's building roofs into one table, decides each frame which roofs are lifted, and
 * draws either the roof picture or the inside picture of each. LoadRoofs fills the shared table
 * gRoofs and leaves the roof file open, because GetRoofTexture reads pictures from it only when
 * one is first drawn. Per frame, UpdateRoofStates clears the beneath flags, lets the cover pass
 * set them again through MarkRoofsOverObject, and derives the shown flags from them.
 * IsHiddenUnderRoof and the two draw calls read those results, so they belong after the update.
 * FreeRoofs gives back the textures and the file.
 */
#include "battle/view/Roofs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/AppServices.h"
#include "core/FileLayer.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Drawing.h"
#include "gfx/Surfaces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapFile.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/MapPictures.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"

// MarkRoofsOverObject copies up to kMaxObjectRoofs ids into the sprite object's own array, so the
// two sizes must stay equal.
static_assert(kSpriteRoofIds == kMaxObjectRoofs);

namespace {

RoofTable gRoofs;

// The bytes are joined as unsigned values, so a high top byte cannot overflow a signed shift. The
// signed result lets a negative count, edge or offset show up as negative and be rejected by the
// range checks.
int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// Sign-extends: the bytes FF FF give -1, which BuildEntry then refuses as an edge off the map.
int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

void Diagnostic(const std::string& text) {
    const auto& line = CurrentBattleMap().hooks.diagnosticLine;
    if (line) line(text);
}

void DropRecord(const std::string& name, int record, const char* why) {
    Diagnostic("Roof file " + name + ": record " + std::to_string(record) + " dropped (" + why + ")");
}

// Right and bottom are exclusive: with left 100 and right 150, x = 149 is inside and x = 150 is
// not.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
// Rectangles that only share an edge do not meet, in keeping with the exclusive right and bottom.
bool Meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Checks a record's values and fills the entry; false (with the reason) when
// the roof cannot be drawn.
bool BuildEntry(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t rowLength, int bytesPerPixel,
                int64_t picture1, int64_t picture2, int mapWidth, int mapHeight, int64_t fileSize, RoofEntry* e,
                const char** why) {
    // The rectangle is checked first, since everything below relies on a positive width and
    // height.
    if (right <= left || bottom <= top) {
        *why = "empty or inverted rectangle";
        return false;
    }
    // Bounding the rectangle by the map also keeps the products below within 64 bits and makes the
    // later casts to 32 bits lossless.
    if (left < 0 || top < 0 || right > mapWidth || bottom > mapHeight) {
        *why = "rectangle off the map";
        return false;
    }
    const int64_t width = right - left, height = bottom - top;
    if (rowLength < width * bytesPerPixel) {
        *why = "row length below the picture's width";
        return false;
    }
    const int64_t bytes = height * rowLength;
    // Both pictures have the same size and must lie wholly in the file. Comparing with what is
    // left after the offset avoids a sum: in a file of 1000 bytes, a picture of 300 bytes may
    // start at 700 at the latest.
    for (int64_t offset : {picture1, picture2}) {
        if (offset < 0 || offset > fileSize || bytes > fileSize - offset) {
            *why = "picture outside the file";
            return false;
        }
    }
    e->rect = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
    // The outer rectangle is not clipped to the map: a roof with left 10 gets an outer left of
    // -10.
    e->outer = Rect{e->rect.left - kRoofOuterMargin, e->rect.top - kRoofOuterMargin, e->rect.right + kRoofOuterMargin,
                    e->rect.bottom + kRoofOuterMargin};
    e->shown = 1;
    e->pictureOffset[0] = picture1;
    e->pictureOffset[1] = picture2;
    e->rowLength = static_cast<int32_t>(rowLength);
    e->bytesPerPixel = bytesPerPixel;
    return true;
}

// Closes before freeing, and accepts null so that an empty table and a failed load can share it.
void CloseRecord(FileRecord* file) {
    if (file == nullptr) return;
    CloseFileRecord(file);
    FreeFileRecord(file);
}

}  // namespace

RoofTable& CurrentRoofs() { return gRoofs; }

// Takes over the record on every path: it ends up either in the table or closed and freed, so the
// caller must not touch it after a failure. The table's present file is freed first, so `file`
// must not be the record the table already holds.
RoofFileResult ReadRoofFile(FileRecord* file, const std::string& name, int mapWidth, int mapHeight,
                            RoofTable* table) {
    FreeRoofTable(table);
    int64_t size = 0;
    uint8_t header[kRoofHeaderSize];
    if (file == nullptr || GetFileRecordSize(file, &size) != kFileOk || size < kRoofHeaderSize ||
        SeekFileRecord(file, 0) != kFileOk || ReadFileRecord(file, header, sizeof header) != kFileOk) {
        CloseRecord(file);
        return RoofFileResult::kUnreadable;
    }
    const uint32_t tag = static_cast<uint32_t>(Read32(header));
    const bool current = tag == kRoofFileTag || tag == kRoofFileTagAlt;
    // The count is later compared with the number of whole records that fit, by division, so a
    // huge count cannot overflow. A current file of 1000 bytes has room for 984 / 132 = 7 records,
    // and a count of 8 is refused.
    const int64_t count = Read32(header + 4);
    const int64_t recordSize = current ? kRoofRecordSize : kOldRoofRecordSize;
    // The count is checked against the file before anything is allocated.
    if (count < 0 || count > (size - kRoofHeaderSize) / recordSize) {
        CloseRecord(file);
        return RoofFileResult::kUnreadable;
    }
    std::vector<uint8_t> records(static_cast<size_t>(count * recordSize));
    // There is no seek here: the read goes on from byte 16, where the header read stopped.
    if (count > 0 && ReadFileRecord(file, records.data(), records.size()) != kFileOk) {
        CloseRecord(file);
        return RoofFileResult::kUnreadable;
    }
    // Old offsets count from the end of the records. With 3 old records the base is 16 + 3 * 16 =
    // 64, so a stored offset of 100 means byte 164 of the file.
    const int64_t pictureBase = current ? 0 : kRoofHeaderSize + count * recordSize;
    table->entries.reserve(static_cast<size_t>(std::min<int64_t>(count, kMaxRoofs)));
    for (int64_t j = 0; j < count; ++j) {
        const uint8_t* r = records.data() + j * recordSize;
        RoofEntry e;
        const char* why = "";
        bool ok;
        if (current) {
            const int64_t left = Read32(r + kRoofRecordLeftAt), right = Read32(r + kRoofRecordRightAt);
            const int64_t rowLength = Read32(r + kRoofRecordRowLengthAt);
            // The pixel size is not stored, so the row length decides: for a width of 50, rows of
            // 100 bytes mean 2 bytes per pixel and rows of 152 bytes mean 3. An inverted rectangle
            // may give nonsense here, but BuildEntry rejects it before using the value.
            const int bytesPerPixel = rowLength > 2 * (right - left) ? 3 : 2;
            ok = BuildEntry(left, Read32(r + kRoofRecordTopAt), right, Read32(r + kRoofRecordBottomAt), rowLength,
                            bytesPerPixel, Read32(r + kRoofRecordPicture1At), Read32(r + kRoofRecordPicture2At),
                            mapWidth, mapHeight, size, &e, &why);
        } else {
            // The old order is left, right, top, bottom, unlike the current one. No row length is
            // stored, so rows are taken as tightly packed 16-bit pixels.
            const int64_t left = Read16(r), right = Read16(r + 2), top = Read16(r + 4), bottom = Read16(r + 6);
            ok = BuildEntry(left, top, right, bottom, 2 * (right - left), 2, pictureBase + Read32(r + 8),
                            pictureBase + Read32(r + 12), mapWidth, mapHeight, size, &e, &why);
        }
        // Counts the entries kept, not the records read, so dropped records use up no ids. The
        // last index, 9999, gives the inside id 19999, just below the first near id.
        if (ok && table->entries.size() >= static_cast<size_t>(kMaxRoofs)) {
            ok = false;
            why = "more roofs than the roof ids can name";
        }
        if (ok) {
            // A dropped record closes the gap: roof numbers used in ids and labels are table
            // indexes and can differ from record numbers in the file.
            table->entries.push_back(e);
        } else {
            DropRecord(name, static_cast<int>(j), why);
        }
    }
    table->file = file;
    table->fileName = name;
    table->oldFormat = !current;
    return RoofFileResult::kRead;
}

void LoadRoofs(const std::string& mapName) {
    // Done before any early return, so a map without roofs does not keep those of the previous
    // battle.
    FreeRoofs();
    // The battle's copy "Temp.rfm" in the Temp folder while the readers are
    // switched to the copies; the map's own name is checked either way.
    std::string name;
    if (!IsValidMapName(mapName) || !BuildMapFileName(mapName, &name, kMapFileRoofs, IsMapFolderTemp())) return;
    const DirectoryRef* folder = GetGameFolderRef(IsMapFolderTemp() ? kGameFolderTemp : kGameFolderMaps);
    FileRecord* file = nullptr;
    std::error_code error;
    // A file that is there but cannot be opened is not missing.
    if (folder == nullptr || NewFileRecord(folder, name.c_str(), 1, &file) != kFileOk || file == nullptr ||
        !std::filesystem::exists(file->path, error)) {
        FreeFileRecord(file);
        return;  // no roofs
    }
    // Copied because the record is freed on both failure paths below, while the message still
    // needs the path.
    const std::string path = file->path;
    bool read = false;
    if (OpenFileRecord(file) != kFileOk) {
        FreeFileRecord(file);
    } else {
        // The table takes the record; an unreadable file is closed and freed.
        const BattleMap& map = CurrentBattleMap();
        read = ReadRoofFile(file, name, map.width * kTilePixels, map.height * kTilePixels, &gRoofs) ==
               RoofFileResult::kRead;
    }
    if (!read) {
        ReportFileOpenError(path.c_str(), 1);
        SetExitCode(1);
        ShutdownApplication();
    }
}

// Leaves the table empty and reusable. Pointers are nulled as they are released, so a second call
// finds nothing left to free.
void FreeRoofTable(RoofTable* table) {
    for (RoofEntry& e : table->entries) {
        for (D3DTexture*& t : e.textures) {
            if (t != nullptr) ReleaseTexture(t);
            t = nullptr;
        }
    }
    table->entries.clear();
    table->entries.shrink_to_fit();
    CloseRecord(table->file);
    table->file = nullptr;
    table->fileName.clear();
    table->oldFormat = false;
}

void FreeRoofs() { FreeRoofTable(&gRoofs); }

// Textures stay owned by the table, and callers must not release them. `picture` counts from 1,
// the arrays from 0.
D3DTexture* GetRoofTexture(RoofTable& table, int roof, int picture) {
    if (roof < 0 || roof >= static_cast<int>(table.entries.size()) || picture < 1 || picture > 2) return nullptr;
    RoofEntry& e = table.entries[static_cast<size_t>(roof)];
    const int p = picture - 1;
    // Returns the cached texture, or null after an earlier failure, so a bad picture costs one
    // read and not one per frame.
    if (e.textures[p] != nullptr || e.readFailed[p]) return e.textures[p];
    const int width = RectWidth(e.rect), height = RectHeight(e.rect);
    std::vector<uint8_t> rows;
    D3DTexture* texture = nullptr;
    // If memory runs out, the rows stay empty and the code takes the same failure path as a bad
    // read.
    try {
        rows.resize(static_cast<size_t>(height) * static_cast<size_t>(e.rowLength));
    } catch (const std::bad_alloc&) {
        rows.clear();
    }
    if (!rows.empty() && table.file != nullptr && SeekFileRecord(table.file, e.pictureOffset[p]) == kFileOk &&
        ReadFileRecord(table.file, rows.data(), rows.size()) == kFileOk) {
        // The texture call takes its row pitch in pixels: rows of another
        // length are packed first.
        const size_t packed = static_cast<size_t>(width) * e.bytesPerPixel;
        if (static_cast<size_t>(e.rowLength) != packed) {
            // Row 0 is already in place. For a width of 50 at 3 bytes, rows of 152 bytes are
            // packed to 150, so row 1 moves from byte 152 to 150. Source and destination can
            // overlap, hence memmove; going downwards, a row never overwrites one that has yet to
            // move.
            for (int y = 1; y < height; ++y)
                std::memmove(rows.data() + y * packed, rows.data() + static_cast<size_t>(y) * e.rowLength, packed);
        }
        const int format = e.bytesPerPixel == 3 ? kFmtR8G8B8 : kFmtX1R5G5B5;
        // Key flag off: the conversion then keys pure white (CreateTextureFromPixels).
        texture = CreateTextureFromPixels(width, height, format, rows.data(), false, 0);
    }
    if (texture == nullptr) {
        // Also set when the file was read but the texture could not be made.
        e.readFailed[p] = true;
        return nullptr;
    }
    SetTextureLabel(texture, "roof " + std::to_string(roof) + ":" + std::to_string(picture));
    e.textures[p] = texture;
    return texture;
}

bool SeesEnemyUnits(int side) {
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    // The range test comes first because `side` indexes seeEnemy.
    return (side == 0 || side == 1) && b.seeEnemy[side] && b.battlePhase;
}

bool SeesEnemyUnitsLocal() { return SeesEnemyUnits(CurrentBattleUnits().battle.localSide); }

// The second condition is the exact opposite of the first, so the result depends only on who is
// beneath, not on the previous flag. With an enemy alone beneath, the roof comes off only if the
// local side sees enemy units.
int16_t NextRoofShown(int16_t shown, bool localBeneath, bool anyBeneath, bool seesEnemyLocal) {
    if (shown != 0) return (localBeneath || (seesEnemyLocal && anyBeneath)) ? 0 : 1;
    return (!localBeneath && (!seesEnemyLocal || !anyBeneath)) ? 1 : 0;
}

void UpdateRoofStates() {
    for (RoofEntry& e : gRoofs.entries) e.beneath[0] = e.beneath[1] = 0;
    // The flags must be cleared before this pass and read after it. It runs ahead of the empty
    // test, so the hook is called on maps without roofs too.
    ViewRoofCoverPass();
    if (gRoofs.entries.empty()) return;
    const int local = CurrentBattleUnits().battle.localSide;
    const bool seesEnemy = SeesEnemyUnitsLocal();
    for (RoofEntry& e : gRoofs.entries) {
        // A local side other than 0 or 1 has no beneath flag, so it counts as having nobody
        // beneath.
        const bool localBeneath = (local == 0 || local == 1) && e.beneath[local] != 0;
        e.shown = NextRoofShown(e.shown, localBeneath, e.beneath[0] != 0 || e.beneath[1] != 0, seesEnemy);
    }
}

int MarkRoofsOver(RoofTable& table, int side, const RoofSubject& subject, const MapTile* tile,
                  int32_t ids[kMaxObjectRoofs]) {
    if (table.entries.empty() || tile == nullptr || subject.element < 0 || subject.element > 15) return 0;
    // Each element of a tile owns one bit of its 16-bit masks: element 5 tests 0x0020.
    const uint16_t bit = static_cast<uint16_t>(1u << subject.element);
    if ((tile->nearBuildingMask & bit) == 0) return 0;
    const bool insideMask = (tile->roofPickMask & bit) != 0;
    int count = 0;
    // Stops once the list is full; roofs further on are then neither listed nor flagged for this
    // subject.
    for (size_t j = 0; j < table.entries.size() && count < kMaxObjectRoofs; ++j) {
        RoofEntry& e = table.entries[j];
        if (!Contains(e.outer, subject.x, subject.y)) continue;
        const bool inside = insideMask && Contains(e.rect, subject.x, subject.y);
        // For roof 3 this gives 10003 inside and 20003 nearby.
        ids[count++] = static_cast<int32_t>((inside ? kRoofInsideId : kRoofNearId) + j);
        // A nearby unit sets the flag just as one inside does, so a roof comes off while its unit
        // is still within the outer margin. A soldier who is down is listed but does not hold the
        // roof open.
        if (!subject.down && (side == 0 || side == 1)) e.beneath[side] = 1;
    }
    return count;
}

// Reads the beneath flags of the whole frame, so it gives a settled answer only once all units
// have marked their roofs.
bool IsHiddenUnderRoofIds(const RoofTable& table, int side, int localSide, bool seesEnemyLocal, bool down,
                          const int32_t* ids, int count) {
    if (table.entries.empty() || ids == nullptr || count <= 0) return false;
    if (side == localSide && !down) return false;
    // With local side 0, an enemy of side 1 is normally judged by side 0's flag and stays hidden
    // until a local unit reaches the roof. With the see-enemy option, side 1's own flag counts,
    // which an enemy who is not down sets for himself.
    const int counting = (side != localSide && !seesEnemyLocal) ? localSide : side;
    if (counting != 0 && counting != 1) return false;
    for (int i = 0; i < std::min(count, kMaxObjectRoofs); ++i) {
        const int64_t j = static_cast<int64_t>(ids[i]) - kRoofInsideId;
        // Near ids never hide a unit, and the index test protects the table from ids outside its
        // range.
        if (ids[i] >= kRoofNearId || j < 0 || j >= static_cast<int64_t>(table.entries.size())) continue;
        if (table.entries[static_cast<size_t>(j)].beneath[counting] == 0) return true;
    }
    return false;
}

void MarkRoofsOverObject(int side, SpriteObject* object) {
    if (object == nullptr) return;
    // Reset first, so each early return below leaves an empty list and not last frame's ids.
    object->roofCount = 0;
    if (gRoofs.entries.empty()) return;
    RoofSubject s;
    s.x = object->x;
    s.y = object->y;
    if (const BattleSoldier* soldier = object->soldier) {
        // A prisoner of the local side being led off marks nothing.
        if (soldier->kind == kKindPrisoner && soldier->side == CurrentBattleUnits().battle.localSide) return;
        s.tile = soldier->tile;
        s.element = soldier->element;
        s.down = soldier->health > 2;
    } else if (const BattleVehicle* vehicle = object->vehicle) {
        s.tile = vehicle->tile;
        // Vehicles leave `down` at false, so they always count as standing beneath.
        s.element = vehicle->element;
    } else {
        return;
    }
    const BattleMap& map = CurrentBattleMap();
    // The tile index is checked before it is used on the map; a negative element is turned away in
    // MarkRoofsOver.
    if (s.tile < 0 || static_cast<size_t>(s.tile) >= map.tiles.size() || s.element > 15) return;
    int32_t ids[kMaxObjectRoofs];
    const int n = MarkRoofsOver(gRoofs, side, s, &map.tiles[static_cast<size_t>(s.tile)], ids);
    for (int i = 0; i < n; ++i) object->roofIds[i] = ids[i];
    object->roofCount = static_cast<int16_t>(n);
}

bool IsHiddenUnderRoof(int side, const SpriteObject* object) {
    if (object == nullptr) return false;
    // The same health test as in MarkRoofsOverObject; the two must agree on who is down.
    const bool down = object->soldier != nullptr && object->soldier->health > 2;
    return IsHiddenUnderRoofIds(gRoofs, side, CurrentBattleUnits().battle.localSide, SeesEnemyUnitsLocal(), down,
                                object->roofIds, object->roofCount);
}

// The two passes split the roofs by their shown flag, so a roof gives its picture 1 or its picture
// 2, not both, as long as the flags do not change in between.
void DrawRoofPictures(RoofTable& table, bool shownRoofs, const Rect& viewMap, int screenX, int screenY) {
    for (size_t j = 0; j < table.entries.size(); ++j) {
        const RoofEntry& e = table.entries[j];
        // Tested before the texture is asked for, so pictures of roofs that never come into view
        // are not read from the file.
        if ((e.shown != 0) != shownRoofs || !Meets(e.rect, viewMap)) continue;
        D3DTexture* texture = GetRoofTexture(table, static_cast<int>(j), shownRoofs ? 1 : 2);
        if (texture == nullptr) continue;
        // A roof at map x 500, with the view starting at 400 and drawn from screen x 20, lands at
        // 120. Parts beyond the view are not cut off here.
        DrawTextureTransformed(nullptr, texture, e.rect.left - viewMap.left + screenX,
                               e.rect.top - viewMap.top + screenY, nullptr, nullptr, 1.0f, 1.0f, 0.0f, 0xFFFFFFFF,
                               true);
    }
}

namespace {
void DrawRoofs(bool shownRoofs) {
    if (ViewOverviewOpen() || gRoofs.entries.empty()) return;
    const Rect& view = GetViewState().viewMap;
    ViewPoint origin;
    // The screen position of the view's own corner; each roof is placed relative to it.
    MapToScreen(view.left, view.top, &origin);
    DrawRoofPictures(gRoofs, shownRoofs, view, origin.x, origin.y);
}
}  // namespace

void DrawRemovedRoofs() { DrawRoofs(false); }
void DrawShownRoofs() { DrawRoofs(true); }
