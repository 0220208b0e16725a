#pragma once
// MapPosition: a place on the battle map named by a macro cell, one of its
// nine tiles (sub-position -1 centre, 0..7 ring tile in that direction) and an
// element of that tile, kept consistent in cell and tile coordinates.
#include <cstdint>
#include <memory>

// A node of a chain attached to a position (the order code keeps waypoint
// chains there). Destroying a node destroys the rest of its chain.
struct PositionAttachment {
    std::unique_ptr<PositionAttachment> next;
    virtual ~PositionAttachment();
};
using AttachmentChain = std::unique_ptr<PositionAttachment>;

// Ownership of the attachment chain, one rule for every operation:
// - A position owns the chain it holds, alone. Attachment() lends it: the
//   pointer stays valid while the position holds the chain; never delete it
//   and never give it to another position (TakeAttachment hands it on).
// - Whatever makes a position let go of its chain destroys that chain: a
//   setter (it stores the chain it is given, or none, in its place),
//   Invalidate, a refused setter (the position becomes the invalid value,
//   which holds no chain), assignment and the destructor. Take the chain out
//   first to keep it.
// - A setter takes the chain it is given (the argument is moved from) only
//   when it stores the position; a refused setter leaves the chain in the
//   caller's argument.
// - A copy holds no chain.
class MapPosition {
public:
    int8_t cellColumn = -1;
    int8_t cellRow = -1;
    int8_t subPosition = -1;
    int8_t element = 5;
    int16_t tileX = -1;
    int16_t tileY = -1;
    int16_t tileIndex = -1;

    MapPosition() = default;
    // Copies every field but the attachment.
    MapPosition(const MapPosition& other);
    // Copies every field but the attachment and drops this one's attachment.
    MapPosition& operator=(const MapPosition& other);
    // From a null source: the invalid value.
    MapPosition& Assign(const MapPosition* other);
    ~MapPosition() = default;

    PositionAttachment* Attachment() const { return attachment_.get(); }
    // Hands the chain to the caller; the position keeps none.
    AttachmentChain TakeAttachment() { return std::move(attachment_); }

    int Invalidate();
    void SetCell(int column, int row);
    void SetCellFrom(const MapPosition& other);
    void Set(int column, int row, int sub, int element, AttachmentChain&& attachment);
    void SetTileXY(int x, int y, int element, AttachmentChain&& attachment);
    void SetTileCoords(int x, int y, int element, AttachmentChain&& attachment) {
        SetTileXY(x, y, element, std::move(attachment));
    }
    void SetTile(int index, int element, AttachmentChain&& attachment);
    void SetTileIndex(int index, int element, AttachmentChain&& attachment) {
        SetTile(index, element, std::move(attachment));
    }
    void SetSubCell(int sub);
    void DeriveCellFromTile();
    void DeriveTileFromCell();

    bool IsValid() const;
    bool IsCellInGrid() const;
    int CellIndex() const;  // row x columns + column; -1 off the grid
    int TileDistance(const MapPosition& other) const;
    int CellDistance(const MapPosition& other) const;
    bool IsWithinTiles(const MapPosition& other, int n) const;
    bool IsWithinCells(const MapPosition& other, int n) const;
    int DirectionTo(const MapPosition& other) const;
    int BearingTo(const MapPosition& other) const;
    int GetBuildingLevel() const;
    int SubCellBuildingLevel(int sub) const;
    int CellBuildingLevel() const;
    int CountCellBuildingTiles(int* outLevel) const;
    int CellsToEdge(int d, int side) const;
    // The values of the victory locations (VictoryLocations.cpp): within n
    // cells on both axes (of one side's, 0 or 1); within one cell of the line
    // through this cell along d and more than one cell behind it. 0 when n is
    // negative, d above 7 or this cell off the grid.
    int ZoneValueWithin(int n) const;
    int SideZoneValueWithin(int n, int side) const;
    int ZoneValueBehind(int d) const;

    bool IsAhead(const MapPosition& other, int d) const;
    bool IsBehind(const MapPosition& other, int d) const;
    bool IsLeftOf(const MapPosition& other, int d) const;
    bool IsRightOf(const MapPosition& other, int d) const;

    bool IsAheadOfAxis(const MapPosition& other, int d) const;
    bool IsBehindAxis(const MapPosition& other, int d) const;
    bool IsLevelWith(const MapPosition& other, int d) const;
    bool IsRightOfAxis(const MapPosition& other, int d) const;
    bool IsLeftOfAxis(const MapPosition& other, int d) const;
    bool IsOnAxis(const MapPosition& other, int d) const;
    int SideOfAxis(const MapPosition& other, int d) const;
    int AheadOrBehind(const MapPosition& other, int d) const;
    bool IsAtFrontOffset(const MapPosition& other, int d, int n) const;
    bool IsAtRightOffset(const MapPosition& other, int d, int n) const;
    bool IsAtBackOffset(const MapPosition& other, int d, int n) const;
    bool IsAtLeftOffset(const MapPosition& other, int d, int n) const;

    bool StepCell(int d);
    int StepToward(const MapPosition& other);
    int StepTowardTile(const MapPosition& other);
    void ShiftCellsForward(int d, int n);
    void ShiftCellsLeft(int d, int n);
    void ShiftCellsRight(int d, int n);

    // Reads of the cell analysis.
    bool IsCellClosedToClass(int column) const;
    int CellSpecialTileCount() const;
    bool IsBridgeCell() const;

private:
    void Store(AttachmentChain&& attachment);
    void ShiftCells(int m, int n);
    bool IsAtOffset(const MapPosition& other, int d, int n) const;
    std::unique_ptr<PositionAttachment> attachment_;
};

void SetMapPosition(MapPosition* position, int column, int row, int sub, int element, AttachmentChain&& attachment);

// Macro-cell grid size of the current map.
int CellColumns();
int CellRows();

int GetPositionCover(int cls, const MapPosition& position, int d);
int GetPositionTerrainScore(int cls, const MapPosition& position, int d);
int GetPositionStepCost(int cls, const MapPosition& position, const MapPosition& other, bool alongLine);
int RandomFlankCode();
