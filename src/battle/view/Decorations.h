#pragma once
// Ground decorations: everything that lies still on the battle map and is not
// part of the background picture: the overlay pictures of map elements
// (trees, bushes), victory-location flags with their names, shell holes and
// scorch marks, fortifications and wrecks. They are kept in one fixed table
// of 8842 entries for the whole battle, drawn in depth order (ascending depth,
// ties in the order added), and every frame the ones inside the view become
// overlay items of the compositor. Entries that hide a soldier or a vehicle
// fade to see-through for a while and fade back in.
//
// Ordering: one bucket per depth, each a chain in insertion order; adding
// finds its bucket by a binary search over the depths in use and appends.
//
// Also here: the battle's map damage as the simulation hands it over (copies
// of released damage slots, queued and turned into marks, effects and sounds
// in the scene update), the impact rules by weather, the fire and flash
// effects, and the victory flags kept in step with their holders.
//
// Random jitter draws come from the view's generator; the sound turn counter
// and the mark variant counters are view state, reset with the table at
// battle load. Main thread only.
#include <cstdint>
#include <vector>

#include "battle/map/MapDamage.h"
#include "core/Rect.h"

class GameState;
struct RotatedSprite;
struct SpriteObject;

inline constexpr int kDrawEntryTableSize = 8842;
inline constexpr int kDrawFrameRotated = -4747;
inline constexpr int kDrawFrameText = -7474;
inline constexpr int kElementOverlayDepth = 9;
inline constexpr int kMarkDepth = -4;
inline constexpr int kVictoryFlagDepth = -1;
inline constexpr int kVictoryLabelDepth = 0;
// A victory location's name is drawn from this far below its flag's point.
inline constexpr int kVictoryLabelDrop = 16;
inline constexpr int kMaxElementOverlays = 4096;
inline constexpr int kVictoryFlagSlots = 32;
inline constexpr int kLabelColour = 211;
inline constexpr int kEntryColour = 56;
// The fade word: low byte alpha, high byte state (0 fading in, 1 just
// marked, 2 held).
inline constexpr int16_t kFadeOpaque = 255;
inline constexpr int16_t kFadeHeld = 704;  // state 2 at alpha 192
inline constexpr int kFadeFloor = 192;
inline constexpr int kFireSlotLimit = 500;

struct DrawEntry {
    int spriteSet = 0;             // a text label: the text size
    int x = 0, y = 0;              // map pixels
    uint16_t frame = 0;            // image frame drawn (0xFFFF: none)
    int frameCode = 0;             // as passed in
    Rect bounds;                   // map pixels covered
    int depth = 0;
    int inView = 1;
    const char* text = nullptr;    // a text label's text
    int colour = kEntryColour;     // palette index of a text label
    RotatedSprite* picture = nullptr;  // a -4747 entry's picture (not owned)
    int16_t fade = kFadeOpaque;
    int next = -1;                 // next entry of the same depth, in insertion order
};

inline int FadeAlpha(int16_t fade) { return fade & 0xFF; }
inline int FadeState(int16_t fade) { return (fade >> 8) & 0xFF; }

// --- the table -------------------------------------------------------------------------

// Empties the table, the victory flag table, the queued map damage, and the
// sound turn and mark variant counters (battle load and teardown).
void ResetDecorations();
// Adds an entry (see docs/battle-view.md): the frame from the
// frame code (set 3: the first frame of that sequence of set 3; a rotated
// picture: none; any other set: the code is the frame), the bounds from the
// frame's rectangle (or the picture's) at the point. An element overlay
// whose bounds meet a victory flag or a text label is held at alpha 192.
// Returns the entry's index, -1 when the table is full.
int AddDrawEntry(int spriteSet, int frameCode, int depth, int x, int y, RotatedSprite* picture = nullptr);
// A text label (frame code -7474): the text (kept by the caller for the
// battle), its size, colour and bounds, the rectangle the text is drawn in
// from its top-left corner.
int AddTextLabelEntry(const char* text, int size, int colour, int depth, int x, int y, const Rect& bounds);
int DrawEntryCount();
DrawEntry* DrawEntryAt(int index);
// The entries' indices in drawing order.
void DecorationDrawOrder(std::vector<int>* out);

// Frame code of an element's overlay picture: tree type + 128, 0 when that
// exceeds 203; -1 for an element without one.
int ElementOverlayFrameCode(int treeType);
// At battle start, after the victory flags: every tile row by row and each
// of its elements with an overlay picture gets an entry of set 3 at depth 9
// at the element's centre (at most 4096).
void AddElementOverlayEntries();

// --- victory flags ----------------------------------------------------------------------

// The label size of a location's value: 10, 14 from value 100, 18 from 200.
int VictoryLabelTextSize(int32_t value);
// The flag picture of a holder: 80 side 0, 81 side 1, 82 neutral, unknown or
// a location not active on the current map.
int VictoryFlagPicture(int holder);
// At battle start: for each of the game state's locations in use, its flag
// (set 3, depth -1) at its macro cell's centre and its name (depth 0).
void PlaceVictoryFlags(const GameState* gs);
// Every frame: a flag whose holder now calls for another picture shows it.
void RefreshVictoryFlags(const GameState* gs);
int VictoryFlagCount();
// The flag's entry and its label's (-1 none); false for a slot not in use.
bool VictoryFlagEntries(int flag, int* flagEntry, int* labelEntry);

// --- per frame ----------------------------------------------------------------------------

// When the view's map rectangle changed since the last call, every entry's
// in-view flag becomes whether its bounds meet it.
void UpdateDecorationsInView();
// Every entry in depth order whose bounds meet the view becomes overlay
// items (element overlays not while "ShowTrees" is off); then every fade
// advances.
void DecorationsToOverlay();
// Entries that hide the object (a soldier after his picture, a vehicle
// shown) become see-through: alpha one less, not below 192, state 1.
void MarkDecorationsUnder(const SpriteObject& object);

// --- map damage, impacts, fires and flashes -------------------------------------------------

// A released damage slot handed over by the simulation (BattleEvents), with
// the effect kind it picked for the impact (-1 none) and whether it came from
// the set-up (marks only). Queued until ProcessDueMapDamage.
void QueueMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly);
int QueuedMapDamageCount();
// The scene update's step: every queued copy becomes its mark, effect and
// sound; a set-up copy only its mark (ApplyMapDamageMark).
void ProcessDueMapDamage();
// The mark of one slot at battle start or a replay: a terrain change gives
// mark 48 (mark kind 3), 75 (kind 4) or none; otherwise the impact rules'
// mark. Set 3, depth -4, moved by -3..+1 on each axis.
void ApplyMapDamageMark(const MapDamageSlot& slot);

// What the impact rules give for an impact type and a mark kind at the
// current weather: sound (0 none) and mark (-1 none). Each call is a use of
// the rules: it advances the sound turn counter (which types 3..5 read) and
// the mark's variant counter. A type outside 0..5 gives nothing.
struct ImpactOutcome {
    int sound = 0;
    int mark = -1;
};
ImpactOutcome UseImpactRules(int type, int markKind);

// The effect (the kind the simulation picked, -1 none), mark and sound of
// one impact. Mark kind 2: no mark, and unless the type is 0 effect 8 and
// sound 53. The loud flag makes the sound 52.
void SpawnImpact(int type, int x, int y, int markKind, bool loud, int effectKind);
// The burning effect of a fire slot at the point the simulation gave (an
// open fire's point already moved by its draws): kind 2 for a building fire,
// else kind 0 with the slot's size as variant; the slot's duration. An index
// of 500 or more does nothing.
void SpawnFireEffect(int fire, int x, int y);
// Muzzle flashes: kind 0 or 1 19 + direction, 5 11 + direction, 6 35,
// 7 27 + direction, any other the kind itself.
void SpawnFlashEffect(int x, int y, int direction, int flashKind);

// Where effects and sounds go. Least forms: the battle's effect manager and
// the sound thread. Tests install their own.
struct DecorationOutputs {
    void (*spawnEffect)(int kind, int x, int y, int32_t startTime, int32_t duration, int variant) = nullptr;
    void (*playSound)(int id, int x, int y) = nullptr;
};
void SetDecorationOutputs(const DecorationOutputs& outputs);
