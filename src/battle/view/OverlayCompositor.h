#pragma once
// The overlay compositor: one frame's soldiers, decorations, markers, labels,
// indicator bars and moving lines become overlay items taken from a fixed pool
// of 3000, ordered by ascending depth (ties in the order they were added) and
// drawn in two passes: the lower pass (depth below 150, then the gadget
// pictures and bars, the order markers, the depth-0 labels and the moving
// lines) and the upper pass (depth 150 and above).
//
// Ordering: items are kept in the order they were added; the drawing order
// is made once per frame by sorting (depth, insertion number) keys, never by
// walking a list on each insertion. Nothing is allocated per frame.
//
// Remapped soldier frames (kind 5 of sprite set 0) are rendered into the
// sprite atlas's cells in batches in drawing order: a cell is only handed out
// again after the item that used it was drawn, so a frame with more remapped
// items than atlas cells still shows every soldier with its own picture.
#include <cstdint>

#include "core/Rect.h"

struct RotatedSprite;
struct SpriteObject;
struct MovingObject;
struct BattleTeam;
struct BattleSoldier;

inline constexpr int kOverlayPoolSize = 3000;
// Items of this depth and above are drawn by the upper pass.
inline constexpr int kOverlayUpperDepth = 150;
inline constexpr int kOverlayTextBytes = 40;  // 39 characters and the terminator
inline constexpr uint16_t kNoOutline = 0x8000;

enum OverlayKind : int {
    kOverlaySpriteFrame = 0,
    kOverlayMovingLine = 1,
    kOverlayText = 2,
    kOverlayRotatedPicture = 3,
    kOverlayBar = 4,
    kOverlayRemappedFrame = 5,
    kOverlayMarker = 6,
    kOverlayGadgetPicture = 9,
    kOverlayPairFirst = 10,
};

struct OverlayItem {
    int kind = 0;
    RotatedSprite* picture = nullptr;  // kind 3
    int spriteSet = 0;                 // kinds 0, 5, 10: sprite set; kind 9: gadget image set
    uint16_t frame = 0;
    int depth = 0;
    int x = 0, y = 0;                  // map point (kind 9: screen point)
    int endX = 0, endY = 0;            // kind 1
    int lineStyle = 0;                 // kind 1
    int colour = 0;                    // kinds 1, 2: palette index; kind 4: bar value
    int parameter = 0;                 // alpha (mode 3), outline colour (kinds 0, 5) or colour word (mode 5)
    char text[kOverlayTextBytes] = {};
    int16_t textSize = 0;              // kind 2
    int16_t colourOrFrame = 0;         // kind 4: bar colour; kind 6: marker frame; kind 10: flag
    int drawMode = 0;                  // 0/2 opaque, 1/4 alpha 128, 3 parameter's alpha, 5 parameter as colour
    int remap = 0;                     // kind 5: uniform remap index
    Rect clip;                         // map-pixel rectangle covered
    int atlasCellOrFlag = -1;          // kind 5: atlas cell of this frame; kind 6: 1 first marker set
    int sequence = 0;                  // insertion number within the frame
};

// --- the pool ------------------------------------------------------------------------

// Makes the 3000 items (battle load) and frees them (teardown). Both may be
// called again; adders refuse everything while no pool exists.
void InitOverlayPool();
void FreeOverlayPool();
// Empties the frame's list (end of each drawn frame); the refused count stays
// until the pool is made again.
void ResetOverlayList();
int OverlayItemCount();
// Items refused this battle because the pool was full.
int OverlayRefusedCount();
const OverlayItem* OverlayItemAt(int index);
// The items' indices in drawing order (ascending depth, ties in insertion
// order); `outCount` receives their number. Valid until the next adder call.
const int* OverlayDrawOrder(int* outCount);

// --- adders (each refuses an item that fails its checks, or a full pool) -------------

bool AddSpriteFrameItem(int set, int frame, int depth, int x, int y, int drawMode, int parameter);
bool AddRemappedFrameItem(int set, int frame, int depth, int x, int y, int drawMode, int outlineColour, int remap);
bool AddMovingLineItem(const MovingObject& object);
bool AddTextItem(int depth, int x, int y, const char* text, int textSize, int colour);
// `angle` in radians, stored into the picture.
bool AddRotatedPictureItem(RotatedSprite* picture, int depth, int x, int y, float angle, int drawMode, int alpha);
bool AddGadgetPictureItem(int imageSet, int frame, int depth, int x, int y, int alpha);
bool AddBarItem(int colour, int value, int depth, int x, int y, int alpha);
bool AddMarkerItem(bool firstSet, int x, int y, int frame);
bool AddSpritePairItems(int set, int frame, int depth, int x, int y, int drawMode, int secondSet, int secondFrame,
                        int secondDepth, int secondX, int secondY, int secondDrawMode, int flag);

// --- sprite objects ------------------------------------------------------------------

void AddSpriteObjectItems(const SpriteObject& object, int drawMode);
// A vehicle object (kind 4), in this order: the muzzle blast of a big main
// gun that fired (effect 42 at its point, the fired flag cleared, and nothing
// else of the vehicle this frame); the hull turner's heading hold; a dust
// cloud (effect 41 at the dust point, the next one 40 + 0..11 tenths later,
// drawn from the view's generator); the hull and turret shadows at depth 2
// (one merged pair when there is a turret shadow); the pictures at depths 3
// and 4 (a towed gun's first with the turret angle). Without a vehicle link
// only the shadows and pictures.
void AddVehicleObjectItems(const SpriteObject& object, int drawMode);
// Half transparent when the object is highlighted (flag bit 1), else opaque.
void AddSpriteObjectOverlay(const SpriteObject& object);
bool AddSoldierFrameItem(const SpriteObject& object, int drawMode, int remap);

// --- colours -------------------------------------------------------------------------

// The 16-bit outline colour of a soldier's sprite, kNoOutline for none.
uint16_t GetOutlineColour(const SpriteObject& object);
// The indicator colour of a team (with a soldier's object, or none): row -1
// answers the 16-bit colour, any other row the palette index.
int GetIndicatorColour(const BattleTeam& team, const SpriteObject* object, int row);
// The palette index of indicator type `type` (BarType or OutlineType, 1..9;
// any other 255) for the team, through the soldier when given.
int IndicatorColourIndex(int type, const BattleTeam& team, const BattleSoldier* soldier);
// The value of indicator type 4: 512 - min(2 x the local side's threat in the
// team's control cell, 511).
int ControlIndicatorValue(int threat);

void AddTeamIndicators();

// What the compositor asks of the battle controls (BattleScreen installs the
// selection) and the strategic map's layout (app/CampaignScreens installs the
// side placement). Least forms: no team selected, sides in their own places. (A roster row shows the "BarType" setting's indicator.)
struct OverlayHooks {
    // The team is the selected one (its indicator is drawn opaque).
    bool (*isTeamSelected)(const BattleTeam* team) = nullptr;
    // The strategic map layout's side-placement flag (side 0 in the right place).
    bool (*sidesSwapped)() = nullptr;
};
// Installs the members that are set; ResetOverlayHooks puts every least form back.
void InstallOverlayHooks(const OverlayHooks& hooks);
void ResetOverlayHooks();
const OverlayHooks& OverlayHooksInForce();

// --- drawing -------------------------------------------------------------------------

void DrawOverlayLowerPass(int layer);
void DrawOverlayUpperPass(int layer);
void DrawTimeBars();
// Where the time bars' panel lies on the screen while they are drawn (the
// ShowTimer setting on), or in a lesson where its caption was last drawn;
// empty otherwise.
Rect TimeBarsRect();
// Where the lesson caption was last drawn (the soldier monitor's test).
Rect LessonCaptionRect();

// The share p (0..100) of a force bar and the columns of a bar picture of
// width `width` it shows. A start force of 0 or less shows no bar (-1).
int ForceBarShare(int current, int start);
int ForceBarColumns(int width, int share);
// "mm:ss" of a time left in tenths; below 0 reads "00:00".
void FormatTimeLeft(int32_t tenths, char* out, int size);
