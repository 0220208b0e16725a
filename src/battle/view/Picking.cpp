/*
 * Finds what lies under the pointer on the battle view, draws the marks over soldiers, teams and
 * orders, and works out where a team would stand if sent to a place. Once a frame the pointed
 * sprite is looked up, last frame's team first, and its team is kept by side and index; later
 * questions go through that pair. Drawing adds items for the compositor and reads the cached move
 * preview. The preview calculations change the live team, members, vehicle and occupancy map for a
 * moment and put them back before returning, so every step that alters something has its undo
 * further down. All of it shares one state record, which must be reset when the battle's objects
 * go.
 */
#include "battle/view/Picking.h"

#include <algorithm>
#include <vector>

// First: the units' ViewHooks() accessor (UnitHooks.h) hides the struct's name.
#include "battle/view/ViewHooks.h"

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/TileQueries.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/Fortifications.h"
#include "battle/units/SoldierRules.h"
#include "battle/sim/BattleState.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/FacingMarkers.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roofs.h"
#include "battle/view/Roster.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/Visibility.h"
#include "core/InputState.h"
#include "core/Settings.h"
#include "gfx/ColourTable.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "rules/GameRandom.h"
#include "sound/SoundThread.h"
#include "ui/PointerMode.h"

namespace {

// Marks of sprite set 3.
constexpr int kMarkSet = 3;
constexpr int kPointedSoldierMark = 206;
constexpr int kTargetTileMark = 218;
constexpr int kFirstWaypointMark = 91;
constexpr int kSoldierSet = 0;
constexpr int kTeamIconSet = 88;   // gadget image set of the team icons

constexpr int kMarkDepth = 10;
constexpr int kCommandMarkDepth = 0;
constexpr int kLastSeenDepth = 9;
constexpr int kTargetMarkDepth = -1;
constexpr int kFortificationDepth = -5;
constexpr int kPreviewDepth = 1;
constexpr int kPreviewTint = 189;  // palette colour of the previewed members

constexpr int kLastSeenSpan = 300;   // tenths: the mark fades out over 30 seconds
constexpr int kLastSeenAlpha = 192;
constexpr int kGrabHalf = 8;         // the grab square: -8 up to below +8

// The offsets of the orders aimed at one target, in turn.
constexpr int kMarkerOffsets[9][2] = {{0, 0},  {-6, -6}, {6, -6}, {-6, 6}, {6, 6},
                                      {-8, 0}, {0, -8},  {8, 0},  {0, 8}};

// What the picking keeps between frames. The sprite pointers are borrowed, never owned, so
// ForgetPointedSprites has to clear them when the sprites are freed.
struct PickingState {
    SpriteObject* pointed = nullptr;
    SpriteObject* previous = nullptr;
    // The pointed sprite's team by side and index, taken when it was found:
    // the sprites may be freed (a teardown) before the next frame looks
    // again, the battle's team table is not.
    int pointedSide = -1, pointedTeam = -1;
    int previousSide = -1, previousTeam = -1;
    // The last pointed team told to the host (joining machine).
    int toldSide = -1;
    int toldTeam = -1;
    // The last preview together with the key it was computed for; CacheHit compares against that
    // key.
    MovePreview preview;
    // Per side and team slot: the last-seen time of a mark the view has
    // forgotten (faded out or its team seen again); -1 none. The battle's own
    // record is never written.
    std::vector<int32_t> forgotten[kSides];
};

PickingState& State() {
    static PickingState state;
    return state;
}

const UnitsBattleState& Battle() { return CurrentBattleUnits().battle; }


// True while the frame clock is inside a pass. The previews change live records, so they do not
// start then.
bool InPass() {
    const BattleFrameClock* clock = GetBattleFrameClock();
    return clock != nullptr && clock->inPass != 0;
}

// Half-open: the right and bottom edges lie outside, so two adjoining rectangles never both claim
// a point.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The half-open grab square around a point.
bool InGrabSquare(int px, int py, int x, int y) {
    return x - px >= -kGrabHalf && x - px < kGrabHalf && y - py >= -kGrabHalf && y - py < kGrabHalf;
}

// Null when the team has no vehicle index, so callers test the result even for a vehicle team.
SpriteObject* TeamVehicleSprite(const BattleTeam& team) {
    const int v = TeamVehicleIndex(team);
    return v >= 0 ? GetVehicleSprite(v, team.side) : nullptr;
}

void TeamPoint(const BattleTeam& team, int* x, int* y) { TileElementToPoint(team.tile, team.element, x, y); }

// The point the markers of a target team aim at: a vehicle team's vehicle
// sprite, else its tile and element.
void TargetPoint(const BattleTeam& team, int* x, int* y) {
    if (IsVehicleTeam(team)) {
        if (const SpriteObject* s = TeamVehicleSprite(team)) {
            *x = s->x;
            *y = s->y;
            return;
        }
    }
    TeamPoint(team, x, y);
}

bool BattleBegun() { return Battle().battlePhase; }

// Until the battle phase begins the markers come from the submitted orders, afterwards from the
// active ones. Drawing and hit testing both ask here, so that what is clicked is what is drawn.
OrderNodeList* MarkerOrderList() { return BattleBegun() ? GetActiveOrderList() : SubmittedOrderList(); }

// Also guarantees a team: the loops below dereference the node's team without a further test once
// this has answered true.
bool IsLocalOrder(const OrderNode& node) {
    return node.team != nullptr && node.side == Battle().localSide && node.team->side == Battle().localSide;
}

// On a miss the output is left as it was.
bool TryTeam(const BattleTeam* team, int x, int y, SpriteObject** out) {
    SpriteObject* s = FindTeamSpriteAt(team, x, y);
    if (s == nullptr) return false;
    *out = s;
    return true;
}

}  // namespace

// A soldier takes precedence over a vehicle; a sprite with neither belongs to no team.
BattleTeam* TeamOfSprite(const SpriteObject* sprite) {
    if (sprite == nullptr) return nullptr;
    if (sprite->soldier != nullptr) return SoldierTeam(*sprite->soldier);
    if (sprite->vehicle != nullptr) return VehicleOwner(*sprite->vehicle);
    return nullptr;
}

// --- picking -----------------------------------------------------------------------------

SpriteObject* GetTeamSprite(const BattleTeam* team) {
    if (team == nullptr) return nullptr;
    if (IsVehicleTeam(*team)) return TeamVehicleSprite(*team);
    for (int slot = 0; slot < kRosterFilledSlots; ++slot) {
        const BattleSoldier* s = MemberAt(*team, slot);
        if (s != nullptr) return GetSoldierSprite(s->id, s->side);
    }
    return nullptr;
}

// Tests the point against the sprite's current frame. The frame rectangle is relative to the
// sprite's position, so the point is moved into that space first.
bool SpriteHitTest(const SpriteObject* sprite, int x, int y) {
    if (sprite == nullptr || sprite->spriteSet < 0 || sprite->spriteSet >= kSpriteBankSlots) return false;
    const SpriteSetSlot& slot = GetSpriteBank().slots[sprite->spriteSet];
    const int frame = sprite->frame;
    // The frame tables are checked one by one because each is indexed below. A negative frame
    // becomes a huge size_t and fails here as well.
    if (!slot.Loaded() || frame >= slot.frameCount || static_cast<size_t>(frame) >= slot.rects.size() ||
        static_cast<size_t>(frame) >= slot.headers.size() || static_cast<size_t>(frame) >= slot.frameData.size())
        return false;
    const Rect& r = slot.rects[static_cast<size_t>(frame)];
    const int px = x - sprite->x, py = y - sprite->y;
    if (!Contains(r, px, py)) return false;
    const SpriteFrameHeader& h = slot.headers[static_cast<size_t>(frame)];
    // Frames of other kinds count as hit anywhere in their rectangle. An RLE frame is looked up at
    // the pixel, counted from the rectangle's top left corner, so its transparent parts let the
    // point through.
    if (h.kind != kSpriteKindRle) return true;
    return GetRleFramePixel(px - r.left, py - r.top, h.width, h.height, slot.FrameBytes(frame),
                            slot.frameDataSize[static_cast<size_t>(frame)]);
}

// Tries the vehicle's hull first, by its bounding rectangle, then the members in slot order by
// pixel. The first hit wins, so a hull covers the soldiers standing within its bounds.
SpriteObject* FindTeamSpriteAt(const BattleTeam* team, int x, int y) {
    if (team == nullptr) return nullptr;
    if (IsVehicleTeam(*team)) {
        SpriteObject* s = TeamVehicleSprite(*team);
        if (s != nullptr && s->hullPicture != nullptr) {
            // An abandoned vehicle is judged by the roof above it, not by whether its team is
            // shown.
            const bool skip = team->status == kTeamAbandonedVehicle ? IsHiddenUnderRoof(team->side, s)
                                                                     : !IsTeamShownToPlayer(team);
            if (!skip) {
                Rect r;
                RotatedSprite::GetBounds(&r, s->hullPicture);
                if (Contains(Rect{r.left + s->x, r.top + s->y, r.right + s->x, r.bottom + s->y}, x, y)) return s;
            }
        }
        // A vehicle-only team has no soldiers to point at, so a missed or skipped hull ends the
        // search.
        if (IsVehicleOnlyTeam(*team)) return nullptr;
    }
    if (!IsTeamShownToPlayer(team)) return nullptr;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* soldier = MemberAt(*team, slot);
        if (soldier == nullptr || !IsSoldierShownToPlayer(soldier)) continue;
        SpriteObject* s = GetSoldierSprite(soldier->id, soldier->side);
        if (SpriteHitTest(s, x, y)) return s;
    }
    return nullptr;
}

SpriteObject* FindTeamSpriteAt(int teamIndex, int side, int x, int y) {
    return FindTeamSpriteAt(FindTeam(side, teamIndex), x, y);
}

// Compares in map coordinates: the screen point is converted once and each indicator box is placed
// beside its team. The first match in team order wins where boxes overlap.
BattleTeam* FindTeamAtLabel(int screenX, int screenY) {
    if (GetSettingInt(kSetBarType) == 0) return nullptr;
    const int side = Battle().localSide;
    if (!IsPlayableSide(side)) return nullptr;
    ViewPoint p;
    ScreenToMap(screenX, screenY, &p);
    const int n = TeamsInUse(side);
    for (int i = 0; i < n; ++i) {
        BattleTeam& team = TeamAt(side, i);
        if (team.status != kTeamInPlay || team.carried != 0) continue;
        Rect box{0, 0, 16, 16};  // the indicator's size without a gadget bank
        PlaceTeamIndicator(team, &box);
        if (Contains(box, p.x, p.y)) return &team;
    }
    return nullptr;
}

namespace {
// The sprite under the screen point: the given team first, then the local
// side's teams and the other side's, in team order.
bool PickSpriteFrom(int firstSide, int firstTeam, int screenX, int screenY, SpriteObject** out) {
    // Starting with last frame's team keeps the pointer on it where sprites of several teams
    // overlap; otherwise the earlier team in order would take over.
    SpriteObject* found = nullptr;
    if (out != nullptr) *out = nullptr;
    ViewPoint p;
    ScreenToMap(screenX, screenY, &p);
    // The team pointed at last frame is known by its side and index.
    found = FindTeamSpriteAt(firstTeam, firstSide, p.x, p.y);
    bool hit = found != nullptr;
    // That team has already been tried above, so the loop passes over it. An unknown pair gives
    // null, which matches no team.
    const BattleTeam* last = FindTeam(firstSide, firstTeam);
    const int local = Battle().localSide;
    for (const int side : {local, OpposingSide(local)}) {
        // The hit flag ends both loops, and a side that is not playable ends the search before its
        // team table is read.
        if (hit || !IsPlayableSide(side)) break;
        const int n = TeamsInUse(side);
        for (int i = 0; i < n && !hit; ++i) {
            const BattleTeam& team = TeamAt(side, i);
            if (&team != last) hit = TryTeam(&team, p.x, p.y, &found);
        }
    }
    if (out != nullptr) *out = found;
    return hit;
}
}  // namespace

bool PickSpriteAt(int screenX, int screenY, SpriteObject** out) {
    return PickSpriteFrom(State().pointedSide, State().pointedTeam, screenX, screenY, out);
}

// Run once per frame before anything asks for the pointed unit. The old result moves to the
// previous fields and the new one is built from nothing, so each early way out leaves no unit
// pointed at.
void UpdatePointedUnit() {
    PickingState& s = State();
    s.previous = s.pointed;
    s.previousSide = s.pointedSide;
    s.previousTeam = s.pointedTeam;
    s.pointed = nullptr;
    s.pointedSide = s.pointedTeam = -1;
    const int mode = GetPointerMode();
    // In these two pointer modes, and under the open overview, nothing is pointed at and the
    // roster is not redrawn from here.
    if (mode == 1 || mode == 2 || ViewOverviewOpen()) return;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    if (Contains(GetViewState().viewScreen, x, y)) {
        SpriteObject* found = nullptr;
        PickSpriteFrom(s.previousSide, s.previousTeam, x, y, &found);
        // A label beats whatever sprite lies under it, since the label is drawn for its team and
        // may cover another team's men.
        if (const BattleTeam* labelled = FindTeamAtLabel(x, y)) found = GetTeamSprite(labelled);
        s.pointed = found;
    } else {
        // Outside the view the pointer may be on the roster, whose entries stand for sprites too.
        s.pointed = RosterPointSprite(x, y);
    }
    // The pair is stored while the sprite is known to be good; GetPointedTeam and the next frame's
    // search use the pair and do not follow the pointer.
    if (const BattleTeam* team = TeamOfSprite(s.pointed)) {
        s.pointedSide = team->side;
        s.pointedTeam = team->id;
    }
    if (s.pointed != s.previous) UpdateAndDrawRoster(false, false);
}

SpriteObject* GetPointedSprite() { return State().pointed; }

// Looks the team up by side and index instead of through the sprite. On a joining machine the call
// also reports to the host, but just when the answer differs from the last one sent; no team is
// sent as -1, -1.
BattleTeam* GetPointedTeam() {
    BattleTeam* team = FindTeam(State().pointedSide, State().pointedTeam);
    if (ViewIsNetworkJoiner()) {
        PickingState& s = State();
        const int side = team != nullptr ? team->side : -1;
        const int index = team != nullptr ? team->id : -1;
        if (side != s.toldSide || index != s.toldTeam) {
            s.toldSide = side;
            s.toldTeam = index;
            ViewNet().SendPointedTeam(side, index);
        }
    }
    return team;
}

// Clearing the told pair as well makes a joining machine report the next pointed team afresh, even
// if it is the same one as before.
void ForgetPointedSprites() {
    PickingState& s = State();
    s.pointed = nullptr;
    s.previous = nullptr;
    s.pointedSide = s.pointedTeam = s.previousSide = s.previousTeam = -1;
    s.toldSide = -1;
    s.toldTeam = -1;
}

void ResetPicking() {
    ForgetPointedSprites();
    State().preview = MovePreview{};
    for (std::vector<int32_t>& v : State().forgotten) v.clear();
}

// --- order markers -----------------------------------------------------------------------

bool PlaceOrderMarker(const OrderNode* order, int* x, int* y) {
    // Gives the marker's map point by three cases: beside a visible target team, on the ordered
    // team itself, or at the order's stored target point. A target that is not shown falls to the
    // stored point, so its marker does not follow the hidden team.
    if (order == nullptr || x == nullptr || y == nullptr) return false;
    const BattleTeam* target = order->targetTeam;
    if (target != nullptr && IsTeamShownToPlayer(target)) {
        int px = 0, py = 0;
        TargetPoint(*target, &px, &py);
        int index = 0;
        // Counts the local side's orders ahead of this one that aim at the same team, which gives
        // each its own offset.
        if (const OrderNodeList* active = GetActiveOrderList()) {
            for (const OrderNode* n = active->first; n != nullptr && n != order; n = n->next)
                if (n->team != nullptr && n->side == Battle().localSide && n->targetTeam == target) ++index;
        }
        // Nine offsets make a round, and each further round shifts by 3 both ways. Index 10 is
        // round 1, slot 1: 3 - 6 = -3 from the target point on both axes.
        const int round = index / 9, slot = index % 9;
        *x = px + 3 * round + kMarkerOffsets[slot][0];
        *y = py + 3 * round + kMarkerOffsets[slot][1];
        return true;
    }
    // With no target this command is marked at its own team. For a team of one the marker moves 5
    // up and left, off the spot where the man himself stands.
    if (target == nullptr && order->commandType == 13 && order->team != nullptr) {
        TeamPoint(*order->team, x, y);
        if (order->team->memberCount == 1) {
            *x -= 5;
            *y -= 5;
        }
        return true;
    }
    *x = order->targetX;
    *y = order->targetY;
    return true;
}

// Not a plain query: a hit plays a sound, and a hit on a waypoint writes into the order which
// waypoint is being edited. The first matching order in list order is returned.
OrderNode* FindOrderMarkerAt(int screenX, int screenY) {
    OrderNodeList* list = MarkerOrderList();
    if (list == nullptr) return nullptr;
    ViewPoint p;
    ScreenToMap(screenX, screenY, &p);
    const bool overview = ViewOverviewOpen();
    const BattleTeam* current = GetSelectedTeam();
    // The overview shows the orders of the current team, so without one there is nothing to find.
    if (overview && current == nullptr) return nullptr;
    const bool checkCommand = BattleBegun() && !ViewIsNetworkJoiner();
    for (OrderNode* n = list->first; n != nullptr; n = n->next) {
        if (!IsLocalOrder(*n)) continue;
        if (overview && n->team != current) continue;
        if (checkCommand) {
            const CommandTeam* command = GetCommandTeam(n->team);
            // Once the battle runs, an order whose command team has neither a current order nor a
            // queue cannot be picked. A joining machine skips this test.
            if (GetCommandTeamCurrentOrder(command) == nullptr && GetCommandTeamOrderQueue(command) == nullptr) continue;
        }
        bool hit = false;
        if (n->kind == 5 || n->kind == 6) {
            const FacingMarker* marker = FacingMarkerForOrderKind(n->kind);
            int tx = 0, ty = 0;
            TeamPoint(*n->team, &tx, &ty);
            // The facing marker is tested with the screen point, unlike the two cases below, which
            // compare map points.
            hit = marker != nullptr && marker->HitTest(tx, ty, n->direction, screenX, screenY);
        } else if (n->team == current && n->waypointCount > 0) {
            // The count is capped at the most waypoints an order may have, so a larger value
            // cannot run the loop past that number.
            const int count = std::min<int32_t>(n->waypointCount, kMaxOrderWaypoints);
            for (int i = 0; i < count && !hit; ++i) {
                if (!InGrabSquare(n->waypoints[i].x, n->waypoints[i].y, p.x, p.y)) continue;
                n->editedWaypoint = i;
                n->editingWaypoint = 1;
                hit = true;
            }
        } else {
            int mx = 0, my = 0;
            if (PlaceOrderMarker(n, &mx, &my) && InGrabSquare(mx, my, p.x, p.y)) {
                hit = true;
                if (n->waypointCount > 0) {
                    // Another team's order shows one marker in place of its waypoints, so grabbing
                    // it picks the last one: with 3 waypoints, index 2.
                    n->editedWaypoint = std::min<int32_t>(n->waypointCount, kMaxOrderWaypoints) - 1;
                    n->editingWaypoint = 1;
                }
            }
        }
        if (hit) {
            PlaySoundEffect('I');
            return n;
        }
    }
    return nullptr;
}

// --- drawing -----------------------------------------------------------------------------

void DrawSoldierMarks(SpriteObject* sprite) {
    if (sprite == nullptr || sprite->soldier == nullptr) return;
    const BattleSoldier& s = *sprite->soldier;
    const BattleTeam* team = SoldierTeam(s);
    if (team != nullptr && IsVehicleOnlyTeam(*team)) return;
    if (s.homeTeam != -1 || !IsSoldierShownToPlayer(&s)) return;
    // With the progress flag set he is drawn just while he is still at the kept tile and element.
    if (s.progressFlag != 0 && (s.keptStepTile != s.tile || s.keptStepElement != s.element)) return;
    if (IsHiddenUnderRoof(s.side, sprite)) return;
    // Depth class: 1 prone, 2 otherwise; a fallen soldier keeps the 0 of his fall.
    if (s.health < kHealthIncapacitated) sprite->depthClass = s.posture == 0 ? 1 : 2;
    // Both the sprite's mark flag and the pointer must agree, so a flag left on a sprite that is
    // no longer pointed at shows nothing.
    if ((sprite->flags & kSpriteFlagMarked) != 0 && GetPointedSoldier() == &s)
        AddSpriteFrameItem(kMarkSet, kPointedSoldierMark, kMarkDepth, sprite->x, sprite->y, 0, kNoOutline);
    if (team != nullptr && s.side == Battle().localSide && team->leader == s.id) {
        const int c = team->commandInForce;
        // The leader's mark follows the command in force: 5 and above give 208, 4 gives 209, 3
        // gives 210 and anything lower 211.
        const int mark = c >= 5 ? 208 : c == 4 ? 209 : c == 3 ? 210 : 211;
        AddSpriteFrameItem(kMarkSet, mark, kCommandMarkDepth, sprite->x, sprite->y, 0, kNoOutline);
    }
    AddSoldierFrameItem(*sprite, (sprite->flags & kSpriteFlagHighlighted) != 0 ? 1 : 0, GetSoldierUniformIndex(s));
}

void DrawMovePreview() {
    const MovePreview& p = State().preview;
    // Drawn before the validity test on purpose: a vehicle preview can set a fortification but
    // never marks the preview valid, as it has no member entries.
    if (p.fortificationKind >= 0) {
        int x = 0, y = 0;
        TileElementToPoint(p.fortificationTile, p.fortificationElement, &x, &y);
        AddSpriteFrameItem(kMarkSet, p.fortificationKind, kFortificationDepth, x, y, 0, kNoOutline);
    }
    if (!p.valid) return;
    for (const MovePreviewEntry& e : p.entries) {
        if (e.member < 0) continue;
        int x = 0, y = 0;
        TileElementToPoint(e.tile, e.element, &x, &y);
        AddRemappedFrameItem(kSoldierSet, e.frame, kPreviewDepth, x, y, 5,
                             static_cast<int>(GetPaletteColor(kPreviewTint, 255)), e.uniform);
    }
}

void DrawAllSoldierMarks() {
    DrawMovePreview();
    const int local = Battle().localSide;
    for (const int side : {local, OpposingSide(local)}) {
        // The other side's soldiers stay out of the picture until the battle phase has begun,
        // whatever their own state says.
        if (!IsPlayableSide(side) || (side != local && !BattleBegun())) continue;
        const int n = SoldierCount(side);
        for (int i = 0; i < n; ++i) DrawSoldierMarks(GetSoldierSprite(i, side));
    }
}

namespace {
// The table grows on demand and new places start at -1. The pointer is good until the next call
// that enlarges the same side's table, so use it at once. Null for a side or index outside the
// tables.
int32_t* ForgottenSlot(const BattleTeam& team) {
    if (team.side < 0 || team.side >= kSides || team.id < 0) return nullptr;
    std::vector<int32_t>& v = State().forgotten[team.side];
    const size_t need = static_cast<size_t>(std::max(TeamSlotCount(team.side), team.id + 1));
    if (v.size() < need) v.resize(need, -1);
    return &v[static_cast<size_t>(team.id)];
}
}  // namespace

// A mark counts as forgotten by its time, not by its team. If 1200 was forgotten, a last-seen time
// of 1200 answers false, while a new sighting at 1500 answers true again without any reset.
bool TeamLastSeen(const BattleTeam& team, int32_t* time, int* tile, int* element) {
    if (team.lastSeenTime < 0) return false;
    const int32_t* forgotten = ForgottenSlot(team);
    if (forgotten != nullptr && *forgotten == team.lastSeenTime) return false;
    if (time != nullptr) *time = team.lastSeenTime;
    if (tile != nullptr) *tile = team.lastSeenTile;
    if (element != nullptr) *element = team.lastSeenElement;
    return true;
}

void DrawEnemyLastSeenMarks() {
    const int local = Battle().localSide;
    if (!IsPlayableSide(local)) return;
    const int side = OpposingSide(local);
    const int32_t now = ViewBattleClock();
    const int n = TeamsInUse(side);
    for (int i = 0; i < n; ++i) {
        const BattleTeam& team = TeamAt(side, i);
        int32_t seen = 0;
        if (!TeamLastSeen(team, &seen, nullptr, nullptr)) continue;
        const int32_t age = now - seen;
        // A team seen again loses its mark as surely as one that faded out. Noting the time keeps
        // the old mark from coming back when the team drops out of sight with the same record.
        if (age > kLastSeenSpan || IsTeamShownToPlayer(&team)) {
            if (int32_t* forgotten = ForgottenSlot(team)) *forgotten = seen;
            continue;
        }
        // A foot team not yet known to the local side asks for the generic icon, so the mark does
        // not tell what it is.
        const bool generic = !IsVehicleTeam(team) && !IsTeamKnownToLocalSide(team.side, team.id);
        int x = 0, y = 0;
        TileElementToPoint(team.lastSeenTile, team.lastSeenElement, &x, &y);
        // Falls evenly with age: 192 when just seen, 96 after 150 tenths, 0 at 300. Older marks
        // were dropped above, so the value does not go below zero.
        const int alpha = kLastSeenAlpha - static_cast<int>(age * kLastSeenAlpha / kLastSeenSpan);
        AddGadgetPictureItem(kTeamIconSet, GetTeamIconIndex(&team, generic), kLastSeenDepth, x, y, alpha);
    }
}

// Applies to the local side's selected team of three classes, each with up to three marker tiles.
// An index that answers below 0 is passed over and the later ones are still tried.
void DrawTeamTargetMarks() {
    const BattleTeam* team = GetSelectedTeam();
    if (team == nullptr || team->side != Battle().localSide) return;
    if (team->teamClass != 12 && team->teamClass != 38 && team->teamClass != 39) return;
    for (int i = 0; i < 3; ++i) {
        int tile = -1, element = 5;
        if (GetTeamMarkerTile(team, &tile, &element, i) < 0) continue;
        int x = 0, y = 0;
        TileElementToPoint(tile, 5, &x, &y);
        AddSpriteFrameItem(kMarkSet, kTargetTileMark, kTargetMarkDepth, x + 8, y + 8, 0, kNoOutline);
    }
}

namespace {
void DrawWaypointMarks(const OrderNode& node) {
    // The mark frames run on from the first, so waypoint 0 takes frame 91 and waypoint 3 frame 94;
    // the cap keeps the frame inside that run.
    const int count = std::min<int32_t>(node.waypointCount, kMaxOrderWaypoints);
    for (int i = 0; i < count; ++i)
        AddSpriteFrameItem(kMarkSet, kFirstWaypointMark + i, kMarkDepth, node.waypoints[i].x, node.waypoints[i].y, 0,
                           kNoOutline);
}
}  // namespace

void DrawOrderMarkers() {
    const BattleTeam* current = GetSelectedTeam();
    const int mode = GetPointerMode();
    // In these modes the order being given shows its waypoints too. It is fetched from the node
    // services and drawn apart from the marker list, so it need not be in that list.
    if (mode == 13 || mode == 14) {
        const OrderNode* chosen = NodeServices().GetTargetedOrder();
        if (chosen != nullptr && chosen->team != nullptr && chosen->team == current && chosen->waypointCount > 0)
            DrawWaypointMarks(*chosen);
    }
    const OrderNodeList* list = MarkerOrderList();
    if (list == nullptr) return;
    for (const OrderNode* n = list->first; n != nullptr; n = n->next) {
        if (!IsLocalOrder(*n) || n->team->carried != 0) continue;
        if (n->kind == 5 || n->kind == 6) {
            // In this mode the current team's facing marker is left out here.
            if (n->team == current && mode == 15) continue;
            if (const FacingMarker* marker = FacingMarkerForOrderKind(n->kind)) {
                int x = 0, y = 0;
                TeamPoint(*n->team, &x, &y);
                marker->AddItem(x, y, n->direction, n->commandType == 11, kMarkDepth);
            }
        } else if (n->team == current && n->waypointCount > 0) {
            DrawWaypointMarks(*n);
        } else {
            int x = 0, y = 0;
            if (PlaceOrderMarker(n, &x, &y)) AddMarkerItem(true, x, y, n->markerPicture);
        }
    }
}

// --- move previews -----------------------------------------------------------------------

const MovePreview& GetMovePreview() { return State().preview; }

void ClearMovePreview() { State().preview = MovePreview{}; }

namespace {

// Tests the sign bits of the 16-bit tile and the 8-bit element, the widths the preview stores. -1
// fails either test, whether it arrives as an int or as 0xFFFF and 0xFF.
bool InvalidDestination(int tile, int element) { return (tile & 0x8000) != 0 || (element & 0x80) != 0; }

// True when the key is the cached one; otherwise the key is taken and the
// preview emptied.
bool CacheHit(const BattleTeam& team, int tile, int element) {
    // The team's own place is part of the key, so a preview goes stale as soon as the team moves,
    // even if the pointer rests on the same element.
    MovePreview& p = State().preview;
    if (p.team == team.id && p.side == team.side && p.teamTile == team.tile && p.teamElement == team.element &&
        p.destTile == tile && p.destElement == element)
        return true;
    p = MovePreview{};
    p.team = team.id;
    p.side = team.side;
    p.teamTile = team.tile;
    p.teamElement = team.element;
    p.destTile = static_cast<int16_t>(tile);
    p.destElement = static_cast<uint8_t>(element);
    return false;
}

// A tile holds 16 elements, four rows of four.
bool OnMapElement(int tile, int element) { return IsTileOnMap(tile) && element >= 0 && element < 16; }

// Counting first avoids taking an occupant from an element that has none.
void LiftSoldier(int tile, int element) {
    if (OnMapElement(tile, element) && CountElementOccupants(tile, element, false) > 0)
        RemoveElementOccupant(tile, element, 1);
}

// Fills the two masks a soldier or vehicle carries; they differ in the last argument of the query.
void SetThreatMasks(BattleTeam& team, uint8_t masks[2]) {
    masks[0] = AIServices().TeamThreatMask(team, nullptr, false);
    masks[1] = AIServices().TeamThreatMask(team, nullptr, true);
}

// What the preview changes and puts back exactly.
struct PreviewSnapshot {
    BattleTeam team;
    BattleSoldier members[kMemberSlots];
    // The live members that were lifted; null marks a slot that was left alone and must not be
    // written back.
    BattleSoldier* where[kMemberSlots] = {};
};

// One shared snapshot: a preview started inside another would overwrite the records the outer one
// still has to restore.
PreviewSnapshot& Snapshot() {
    static PreviewSnapshot snapshot;
    return snapshot;
}

// The direction (0..7) from the team's place to the destination.
int DirectionTo(const BattleTeam& team, int tile, int element) {
    // A team that is not on the map has no place to measure from, so it keeps its facing.
    if (!IsTileOnMap(team.tile)) return team.facing;
    return FacingToDirection(GetFacingBetween(team.tile, team.element, 8, 8, tile, element, 8, 8));
}

}  // namespace

// Moves the team to the destination for a moment, lets each active member choose a place there,
// records place, posture and frame, then undoes everything. The result stays in the cached preview
// for DrawMovePreview. A null team or an invalid destination empties the preview.
void ComputeTeamMovePreview(BattleTeam* team, int tile, int element, bool occupy, int orderValue) {
    if (team == nullptr || InvalidDestination(tile, element)) {
        ClearMovePreview();
        return;
    }
    // The order matters: CacheHit takes the new key on a miss. Were it asked first during a pass,
    // the key would be stored without a result, and the later call would find it and never
    // compute.
    if (InPass() || CacheHit(*team, tile, element)) return;
    MovePreview& p = State().preview;
    p.occupy = occupy;
    p.orderValue = orderValue;
    // The key is already taken, so an off-map destination leaves an empty preview that further
    // calls accept as answered.
    if (!OnMapElement(tile, element)) return;
    GameRandomCopyScope generator;
    PreviewSnapshot& saved = Snapshot();
    // The whole team record is kept first, so nothing the preview sets stays.
    saved.team = *team;
    // Without occupy the team turns towards the destination, which must be worked out before its
    // tile is overwritten below. With occupy it keeps its facing and takes order kind 4 with no
    // target.
    if (!occupy) team->facing = static_cast<uint8_t>(DirectionTo(*team, tile, element));
    else {
        team->currentOrder.kind = 4;
        team->currentOrder.targetTeam = -1;
    }
    team->tile = static_cast<int16_t>(tile);
    team->element = static_cast<uint8_t>(element);
    team->orderedCommand.kind = orderValue;
    // The active members leave the occupancy map.
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        BattleSoldier* s = MemberAt(*team, slot);
        saved.where[slot] = nullptr;
        if (s == nullptr || !IsSoldierActive(*s)) continue;
        // All members are lifted before the first one is placed, so nobody's present position
        // blocks a place for a comrade.
        saved.where[slot] = s;
        saved.members[slot] = *s;
        LiftSoldier(s->tile, s->element);
        p.valid = true;
    }
    // Each takes his place at the destination in slot order.
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        BattleSoldier* s = saved.where[slot];
        if (s == nullptr) continue;
        SetThreatMasks(*team, s->threatMask);
        // The gunner weighs 0 unless the team is to occupy the place; the others weigh by their
        // experience.
        const int weight = (s->id == team->gunner && !occupy) ? 0 : s->data.experience;
        int t = tile, e = element;
        AIServices().ChooseBestPosition(*team, s, nullptr, &t, &e, weight);
        // Entering him at once lets the next member's choice see the element as taken. An off-map
        // answer is recorded but not entered.
        if (OnMapElement(t, e)) AddElementOccupant(t, e, 1, s->side);
        s->tile = static_cast<int16_t>(t);
        s->element = static_cast<uint8_t>(e);
        MovePreviewEntry& entry = p.entries[slot];
        entry.member = s->id;
        entry.stance = static_cast<uint8_t>(AIServices().ChooseSoldierPosture(*s));
        entry.tile = static_cast<int16_t>(t);
        entry.element = static_cast<uint8_t>(e);
        entry.uniform = static_cast<uint16_t>(GetSoldierUniformIndex(*s));
        const int id = FindAnimationId(entry.stance, SOL_ACT_REST, SOL_ACT_REST, GetSoldierWeaponClass(*s));
        // The figure faces the way the team was turned above. Without a matching animation the
        // entry takes the no-sequence frame.
        const int frame = id >= 0 ? GetSequenceFrame(kSoldierSet, id, team->facing & 7, 0) : kNoSequenceFrame;
        entry.frame = static_cast<uint16_t>(frame);
        s->threatMask[0] = saved.members[slot].threatMask[0];
        s->threatMask[1] = saved.members[slot].threatMask[1];
    }
    if (occupy) {
        // The team's position is brought up to date from its placed members first, because the
        // fortification picture and its place are read from the team.
        UpdateTeamPosition(*team, false);
        p.fortificationKind = GetTeamFortificationPicture(*team);
        p.fortificationTile = team->tile;
        p.fortificationElement = team->element;
    }
    // Everyone back where he stood, last slot first; then the records.
    for (int slot = kMemberSlots - 1; slot >= 0; --slot) {
        BattleSoldier* s = saved.where[slot];
        if (s == nullptr) continue;
        // At this point the soldier's record still holds the previewed place, so it has to be
        // cleared from the map before the saved record overwrites it.
        LiftSoldier(s->tile, s->element);
        const BattleSoldier& before = saved.members[slot];
        if (OnMapElement(before.tile, before.element)) AddElementOccupant(before.tile, before.element, 1, before.side);
        *s = before;
    }
    *team = saved.team;
}

// The vehicle's counterpart of the team preview: it gives how far the chosen place lies from the
// asked one, and with occupy a fortification. The outputs may be null.
void ComputeVehicleMovePreview(BattleTeam* team, int* outX, int* outY, int tile, int element, bool occupy,
                               int orderValue) {
    MovePreview& p = State().preview;
    // Each way out reports the stored offset, so a cached or refused call still fills the outputs.
    auto answer = [&] {
        if (outX != nullptr) *outX = p.vehicleX;
        if (outY != nullptr) *outY = p.vehicleY;
    };
    BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr;
    if (v == nullptr || InvalidDestination(tile, element)) {
        ClearMovePreview();
        answer();
        return;
    }
    if (InPass() || CacheHit(*team, tile, element) || !OnMapElement(tile, element)) {
        answer();
        return;
    }
    p.occupy = occupy;
    p.orderValue = orderValue;
    GameRandomCopyScope generator;
    const BattleTeam savedTeam = *team;
    const BattleVehicle savedVehicle = *v;
    team->orderedCommand.kind = orderValue;
    if (occupy) {
        team->currentOrder.kind = 4;
        team->currentOrder.targetTeam = -1;
    }
    // The mask has one bit per element of the tile. The vehicle is lifted just when its bit is
    // set, and the same flag decides below whether it is put back, so the map ends as it began.
    const bool marked = OnMapElement(v->tile, v->element) && ((MapTileAt(v->tile).vehicleMask >> v->element) & 1) != 0;
    if (marked) RemoveElementOccupant(v->tile, v->element, 3);
    SetThreatMasks(*team, v->threatMask);
    int t = tile, e = element;
    AIServices().ChooseBestPosition(*team, nullptr, v, &t, &e, 256);
    const int width = CurrentBattleMap().width;
    // Both places are turned into element columns and rows over the whole map. On a map 64 wide,
    // tile 131 element 4 is column 12, row 9, and tile 130 element 5 is column 9, row 9: 3 columns
    // and 0 rows apart, an offset of 48, 0 at 16 points per element.
    const int columns = (t % width) * 4 + e % 4 - ((tile % width) * 4 + element % 4);
    const int rows = (t / width) * 4 + e / 4 - ((tile / width) * 4 + element / 4);
    p.vehicleX = 16 * columns;
    p.vehicleY = 16 * rows;
    if (occupy) {
        // Team and vehicle stand at the chosen place while the picture is asked for; the saved
        // records undo this at the end.
        v->tile = team->tile = static_cast<int16_t>(t);
        v->element = team->element = static_cast<uint8_t>(e);
        p.fortificationKind = GetTeamFortificationPicture(*team);
        p.fortificationTile = static_cast<int16_t>(t);
        p.fortificationElement = static_cast<uint8_t>(e);
    }
    // The saved place is used because the vehicle's own record may have been moved by the occupy
    // step.
    if (marked) AddElementOccupant(savedVehicle.tile, savedVehicle.element, 3, savedVehicle.side);
    *v = savedVehicle;
    *team = savedTeam;
    answer();
}

// --- roofs -------------------------------------------------------------------------------

void UpdateUnitRoofCover(bool flag) {
    if (!flag) return;
    for (int side = 0; side < kSides; ++side) {
        const int n = TeamsInUse(side);
        for (int i = 0; i < n; ++i) {
            const BattleTeam& team = TeamAt(side, i);
            if (team.teamClass == -1 || team.status == kTeamEliminated) continue;
            if (IsVehicleTeam(team)) {
                if (SpriteObject* s = TeamVehicleSprite(team)) MarkRoofsOverObject(side, s);
                // The members of a vehicle-only team have no marks of their own; a mixed team goes
                // on to its soldiers.
                if (IsVehicleOnlyTeam(team)) continue;
            }
            for (int slot = 0; slot < kMemberSlots; ++slot) {
                const BattleSoldier* soldier = MemberAt(team, slot);
                if (soldier == nullptr || soldier->kind == kKindGone || soldier->kind == kKindPrisoner) continue;
                if (SpriteObject* s = GetSoldierSprite(soldier->id, soldier->side)) MarkRoofsOverObject(side, s);
            }
        }
    }
}
