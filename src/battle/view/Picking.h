#pragma once
// What lies under the pointer, and the small marks that go with units and
// orders: the team whose sprite (soldier or vehicle) or name label is under a
// point, the pointed team (told to the host on a joining machine), the
// per-soldier marks of each frame, the fading last-seen marks of enemy
// teams, the preset target marks, the order markers and their waypoints,
// the move previews, and the roof-cover pass over every unit.
//
// The move preview is an exact exception to "the view never
// writes the battle": it lifts the team's members off the occupancy map,
// moves the team, runs the position chooser with a copy of the battle's
// generator and restores the occupancy map and the team's whole order state
// afterwards. It never runs during a simulation pass.
//
// Null teams, sprites and orders are taken without failing: the operation
// then does nothing or answers null or false. Main thread only.
#include <cstdint>

struct BattleTeam;

struct SpriteObject;
struct OrderNode;

// --- picking -----------------------------------------------------------------------------

// The team's vehicle sprite (a vehicle team: class 1, 2 or 13..38 with a
// vehicle), else the sprite of the first soldier among its first ten member
// slots; null when none.
SpriteObject* GetTeamSprite(const BattleTeam* team);
// Whether the pixel of the sprite's current frame under the map point is
// not transparent (the frame's size and hot spot place it).
bool SpriteHitTest(const SpriteObject* sprite, int x, int y);
// The sprite of the team under the map point, or null: a vehicle team by
// its vehicle (an abandoned vehicle unless a roof hides it, others only when
// shown to the player; tested against the hull picture's bounds), other
// teams shown to the player by their shown members' sprites in slot order.
SpriteObject* FindTeamSpriteAt(const BattleTeam* team, int x, int y);
SpriteObject* FindTeamSpriteAt(int teamIndex, int side, int x, int y);
// With name labels on (the BarType setting not 0): the first own team in
// play, not carried aboard another's vehicle, whose label box holds the
// screen point; null otherwise.
BattleTeam* FindTeamAtLabel(int screenX, int screenY);
// Once per frame from the scene drawing: the pointed sprite of this frame
// (the team pointed last frame first, then the local side's teams, then the
// other side's; a label hit wins; outside the view the roster answers).
void UpdatePointedUnit();
// The sprite under the pointer this frame (may be null).
SpriteObject* GetPointedSprite();
// The team of the pointed sprite; on a joining machine a change is told to
// the host through the view's network hooks.
BattleTeam* GetPointedTeam();
// The first half of UpdatePointedUnit for a given screen point, the team
// pointed at now tried first; true when a sprite was found (written to *out).
bool PickSpriteAt(int screenX, int screenY, SpriteObject** out);
// The team a soldier sprite's soldier or a vehicle sprite's vehicle belongs
// to; null for none.
BattleTeam* TeamOfSprite(const SpriteObject* sprite);
// Forgets the pointed sprites (when sprites are freed).
void ForgetPointedSprites();
// Teardown: the pointed sprites, the move preview and the forgotten
// last-seen marks.
void ResetPicking();

// --- order markers -----------------------------------------------------------------------

// Where the order's marker goes (map pixels); false when it has none.
// Orders aimed at one shown target are spread over nine offsets, (3, 3)
// further for each full nine.
bool PlaceOrderMarker(const OrderNode* order, int* x, int* y);
// The order whose marker, facing marker or waypoint lies under the screen
// point (half-open 16-pixel squares); grabs the waypoint. Null when none.
OrderNode* FindOrderMarkerAt(int screenX, int screenY);

// --- drawing (overlay items of the frame) ------------------------------------------------

// The move preview, then every soldier's marks (the local side's, both sides'
// once the battle has begun).
void DrawAllSoldierMarks();
// The soldier's marks and picture; his sprite takes the depth class of his
// posture (1 prone, 2 otherwise) unless he has fallen.
void DrawSoldierMarks(SpriteObject* sprite);
void DrawMovePreview();
void DrawEnemyLastSeenMarks();
void DrawTeamTargetMarks();
void DrawOrderMarkers();

// The last-seen mark of an enemy team (the simulation stamps it): false when
// none is set or the view has forgotten it (faded out after 300 tenths or the
// team seen again; DrawEnemyLastSeenMarks forgets it in the view's own table
// and never writes the battle). The time is in tenths of the battle clock.
// The overview and inset read the mark through this.
bool TeamLastSeen(const BattleTeam& team, int32_t* time, int* tile, int* element);

// --- move previews -----------------------------------------------------------------------

inline constexpr int kPreviewEntries = 16;

struct MovePreviewEntry {
    int16_t member = -1;     // soldier index, -1 none
    uint8_t stance = 0;
    int16_t tile = -1;
    uint8_t element = 255;
    uint16_t uniform = 0;
    uint16_t frame = 0;      // frame of sprite set 0
};

struct MovePreview {
    // Cache key.
    int16_t team = -1;
    int8_t side = -1;
    int16_t teamTile = -1;
    uint8_t teamElement = 255;
    int16_t destTile = -1;
    uint8_t destElement = 255;
    bool occupy = false;
    int32_t orderValue = 0;
    bool valid = false;
    int fortificationKind = -1;
    int16_t fortificationTile = -1;
    uint8_t fortificationElement = 255;
    MovePreviewEntry entries[kPreviewEntries];
    // The vehicle preview's offset (pixels) between the clicked and chosen places.
    int vehicleX = 0, vehicleY = 0;
};

const MovePreview& GetMovePreview();
void ClearMovePreview();
// Where the members of a team without a vehicle would stand at the
// destination; recomputed only when the cache key changes.
void ComputeTeamMovePreview(BattleTeam* team, int tile, int element, bool occupy, int orderValue);
// The pixel offset between the clicked place and where the team's vehicle
// would stand.
void ComputeVehicleMovePreview(BattleTeam* team, int* outX, int* outY, int tile, int element, bool occupy,
                               int orderValue);

// --- roofs -------------------------------------------------------------------------------

// With the flag: lets the roofs record every unit beneath them (vehicle
// sprites and member sprites of every team whose class is set and status not 4).
void UpdateUnitRoofCover(bool flag);
