/*
 * Keeps the battle's ground pictures in one fixed table (victory flags with their names, tree
 * overlays, damage marks and whatever callers add) and turns released map damage into marks,
 * effects and sounds. Entries are appended, linked into buckets by depth, and handed to the
 * overlay compositor in ascending depth each time the scene is drawn. Damage waits in a queue
 * until ProcessDueMapDamage plays it. Flags must be placed before the tree overlays, because an
 * overlay is tested against the flags and labels present when it is added. All state lives in one
 * DecorationState, which ResetDecorations empties between battles.
 */
#include "battle/view/Decorations.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/view/EffectManager.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewState.h"
#include "state/GameState.h"
#include "core/Settings.h"
#include "gfx/Drawing.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "sound/SoundThread.h"

namespace {

constexpr int kTerrainSet = 3;
constexpr int kFlagPictureSide0 = 80;
constexpr int kFlagPictureSide1 = 81;
constexpr int kFlagPictureNeutral = 82;

// The entry fields are indexes into the draw table, or -1 when the table was full. The label's
// draw entry points at location.name, so the record must stay in place for as long as that entry
// is drawn.
struct VictoryFlag {
    bool used = false;
    int entry = -1;
    int labelEntry = -1;
    int picture = kFlagPictureNeutral;
    uint8_t holder = 255;
    int zone = -1;
    MapZone location{};  // the location's record as it was at battle start
};

// impactKind is passed to SpawnImpact as the effect kind, where a negative value spawns no effect.
// marksOnly leaves out effects and sounds.
struct QueuedDamage {
    MapDamageSlot copy;
    int impactKind = -1;
    bool marksOnly = false;
};

// The mark variant counters: each names the next of its marks.
// Mark 57 has one counter for its two forms of types 2..5; its form of types
// 0 and 1 takes 53's.
enum VariantCounter { kVar21, kVar51, kVar52, kVar53, kVar57, kVar62, kVar76, kVarCount };

// Slots 0 to count - 1 of the table are in use. Entries are appended and not removed one by one,
// so an index held elsewhere (flags, shields, inView, the bucket links) stays good until
// ResetDecorations.
struct DecorationState {
    std::array<DrawEntry, kDrawEntryTableSize> entries;
    int count = 0;
    // Buckets: the depths in use, ascending, with the first and last entry of each.
    std::array<int, kDrawEntryTableSize> depths{};
    // The entries of one depth form a list through their next index: the head starts the walk, and
    // the tail makes appending possible without one.
    std::array<int, kDrawEntryTableSize> heads{};
    std::array<int, kDrawEntryTableSize> tails{};
    int bucketCount = 0;
    // Entries flagged in view, and the entries element overlays keep clear of
    // (victory flags and text labels).
    std::vector<int> inView;
    std::vector<int> shields;
    // The view rectangle the inView flags were last computed for; it means nothing until viewKnown
    // is set.
    Rect lastView{0, 0, 0, 0};
    bool viewKnown = false;
    std::array<VictoryFlag, kVictoryFlagSlots> flags{};
    int flagCount = 0;
    std::vector<QueuedDamage> queue;
    // Runs 0, 1, 2 and round again. Impact types 3 to 5 add it to their base sound.
    int soundTurn = 0;
    std::array<int, kVarCount> variants{};
};

// Made at first use and not deleted, so it can be reached at any point of start-up or exit. The
// reserves cover the usual sizes; the damage queue may still grow beyond its own.
DecorationState& State() {
    static DecorationState* state = [] {
        auto* s = new DecorationState;
        s->inView.reserve(kDrawEntryTableSize);
        s->shields.reserve(2 * kVictoryFlagSlots);
        s->queue.reserve(kMapDamageSlots);
        return s;
    }();
    return *state;
}

// Without an effect manager the effect is dropped, so marks can be handled before the effects
// exist or after they are freed.
void DefaultSpawnEffect(int kind, int x, int y, int32_t startTime, int32_t duration, int variant) {
    if (EffectManager* fx = BattleEffects()) fx->Spawn(kind, x, y, startTime, duration, variant);
}
void DefaultPlaySound(int id, int x, int y) { PlaySoundFromPoint(id, x, y); }

DecorationOutputs gOutputs{DefaultSpawnEffect, DefaultPlaySound};

// Every effect spawned here starts at the view's present battle clock and goes through gOutputs,
// so replaced outputs receive it too.
void SpawnEffect(int kind, int x, int y, int32_t duration, int variant = 0) {
    gOutputs.spawnEffect(kind, x, y, ViewBattleClock(), duration, variant);
}

// The bounds of one rectangle meet another's: its top above the other's
// bottom, its bottom at or below the other's top, its left left of the
// other's right and its right at or right of the other's left.
bool Meets(const Rect& a, const Rect& b) {
    // The bounds are half-strict, so the order of arguments matters when edges touch: a from 0 to
    // 10 meets b from 10 to 20, but not the other way round. An empty rectangle, such as the point
    // bounds of an entry without a frame, can still meet another.
    return a.top < b.bottom && a.bottom >= b.top && a.left < b.right && a.right >= b.left;
}
bool Encloses(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The rectangle of a sprite set's frame relative to its point; false when the
// set or frame does not exist.
bool FrameRect(int set, int frame, Rect* out) {
    // The frame must lie within both the rectangle list and the frame count; on false, out is left
    // untouched.
    if (set < 0 || set >= kSpriteBankSlots || frame < 0) return false;
    const SpriteSetSlot& slot = GetSpriteBank().slots[set];
    if (!slot.Loaded() || static_cast<size_t>(frame) >= slot.rects.size() || frame >= slot.frameCount) return false;
    *out = slot.rects[static_cast<size_t>(frame)];
    return true;
}

Rect Placed(const Rect& r, int x, int y) { return Rect{r.left + x, r.top + y, r.right + x, r.bottom + y}; }

bool ShowTrees() { return GetSettingBool(kSetShowTrees); }

// Appends the entry to its depth's bucket (a new bucket keeps the depths ascending).
void Link(DecorationState& s, int index) {
    // The entry must be new and its next must be -1, as linking it twice would break the list.
    // With depths {-5, 2}, a new depth 0 finds b = 1, moves one bucket up and gives {-5, 0, 2}.
    // The three arrays must move together. They cannot overflow, since each bucket holds at least
    // one entry.
    const int depth = s.entries[static_cast<size_t>(index)].depth;
    int* begin = s.depths.data();
    int* end = begin + s.bucketCount;
    int* at = std::lower_bound(begin, end, depth);
    const int b = static_cast<int>(at - begin);
    if (at == end || *at != depth) {
        const size_t move = static_cast<size_t>(s.bucketCount - b);
        std::move_backward(s.depths.begin() + b, s.depths.begin() + b + move, s.depths.begin() + b + move + 1);
        std::move_backward(s.heads.begin() + b, s.heads.begin() + b + move, s.heads.begin() + b + move + 1);
        std::move_backward(s.tails.begin() + b, s.tails.begin() + b + move, s.tails.begin() + b + move + 1);
        s.depths[static_cast<size_t>(b)] = depth;
        s.heads[static_cast<size_t>(b)] = index;
        s.tails[static_cast<size_t>(b)] = index;
        ++s.bucketCount;
        return;
    }
    s.entries[static_cast<size_t>(s.tails[static_cast<size_t>(b)])].next = index;
    s.tails[static_cast<size_t>(b)] = index;
}

// Visits ascending depths and, within one depth, the order of adding, so a later entry of the same
// depth comes after the earlier ones.
template <typename Fn>
void ForEachInOrder(DecorationState& s, Fn fn) {
    for (int b = 0; b < s.bucketCount; ++b)
        for (int i = s.heads[static_cast<size_t>(b)]; i != -1; i = s.entries[static_cast<size_t>(i)].next) fn(i);
}

// Slots are reused after a reset, which does not wipe them, so the whole entry is cleared here.
// The bounds start as the bare point until the caller sets them, and the entry is not drawn until
// Finish links it.
int TakeEntry(DecorationState& s, int spriteSet, int frameCode, int depth, int x, int y) {
    if (s.count >= kDrawEntryTableSize) return -1;
    const int index = s.count++;
    DrawEntry& e = s.entries[static_cast<size_t>(index)];
    e = DrawEntry{};
    e.spriteSet = spriteSet;
    e.frameCode = frameCode;
    e.depth = depth;
    e.x = x;
    e.y = y;
    e.bounds = Rect{x, y, x, y};
    return index;
}

// Call this after the depth and bounds are final. The entry joins inView untested; the list is
// built afresh from the bounds when the view next changes.
void Finish(DecorationState& s, int index) {
    Link(s, index);
    s.inView.push_back(index);
}

// Returns first plus the counter, then advances it modulo n: first 255 with n 4 gives 255, 256,
// 257, 258, then 255 again. Users that share a counter must pass the same n.
int Counter(DecorationState& s, VariantCounter c, int first, int n) {
    int& v = s.variants[static_cast<size_t>(c)];
    const int mark = first + v;
    v = (v + 1) % n;
    return mark;
}

// The mark a base mark stands for once its variants are cycled.
int MarkVariant(DecorationState& s, int mark, int type) {
    // The type matters for mark 57 alone. Its types 2 and up share a counter across two ranges, so
    // from a fresh counter type 2 gives 259 and a following type 4 gives 264. Marks without
    // variants, such as the snow marks 212 to 214, pass through unchanged.
    switch (mark) {
    case 21: return Counter(s, kVar21, 21, 4);
    case 51: return Counter(s, kVar51, 255, 4);
    case 52: return Counter(s, kVar52, 247, 8);
    case 53: return Counter(s, kVar53, 53, 4);
    case 57:
        if (type <= 1) return Counter(s, kVar53, 53, 4);
        return Counter(s, kVar57, type == 2 ? 259 : 263, 4);
    case 62: return Counter(s, kVar62, 243, 4);
    case 76: return Counter(s, kVar76, 76, 4);
    default: return mark;
    }
}

// The -1 for other kinds is a value AddMark ignores, so callers may pass the result on unchecked.
int TerrainMark(int markKind) { return markKind == 3 ? 48 : markKind == 4 ? 75 : -1; }

// A mark that finds the table full is dropped silently.
void AddMark(int mark, int x, int y) {
    if (mark >= 0) AddDrawEntry(kTerrainSet, mark, kMarkDepth, x, y);
}

const uint8_t* ZoneOwners(const GameState* gs) {
    const int map = gs->battle.mapIndex;
    if (map >= kMapSlots || !gs->campaign.zoneOwner[map]) return nullptr;
    return gs->campaign.zoneOwner[map]->data();
}

// 255 stands for no known holder, which VictoryFlagPicture shows as the neutral flag.
int HolderOf(const GameState* gs, int zone) {
    const uint8_t* owners = ZoneOwners(gs);
    return owners != nullptr ? owners[zone] : 255;
}

}  // namespace

// --- the table -------------------------------------------------------------------------------

void ResetDecorations() {
    // Setting count and bucketCount to 0 is enough to drop the entries, as TakeEntry clears a slot
    // before reuse. The flags must go in the same step, because label entries point into their
    // names. Indexes and entry pointers taken earlier no longer mean anything afterwards.
    DecorationState& s = State();
    s.count = 0;
    s.bucketCount = 0;
    s.inView.clear();
    s.shields.clear();
    s.viewKnown = false;
    s.lastView = Rect{};
    s.flags.fill(VictoryFlag{});
    s.flagCount = 0;
    s.queue.clear();
    s.soundTurn = 0;
    s.variants.fill(0);
}

// Returns the entry's index, or -1 when the table is full. A rotated picture is kept by pointer
// and not owned, so it must live as long as the entry does.
int AddDrawEntry(int spriteSet, int frameCode, int depth, int x, int y, RotatedSprite* picture) {
    DecorationState& s = State();
    const int index = TakeEntry(s, spriteSet, frameCode, depth, x, y);
    if (index < 0) return -1;
    DrawEntry& e = s.entries[static_cast<size_t>(index)];
    if (frameCode == kDrawFrameRotated) {
        e.picture = picture;
        e.frame = 0;
        if (picture != nullptr) {
            Rect r;
            RotatedSprite::GetBounds(&r, picture);
            e.bounds = Placed(r, x, y);
        }
    } else if (frameCode != kDrawFrameText) {
        int frame = frameCode;
        // Terrain codes name a sequence and are resolved to its frame here, once; other sets use
        // the code as the frame itself.
        if (spriteSet == kTerrainSet) frame = GetSequenceFrame(kTerrainSet, frameCode, 0, 0);
        Rect r;
        if (frame >= 0 && frame <= 0x7FFF && FrameRect(spriteSet, frame, &r)) {
            e.frame = static_cast<uint16_t>(frame);
            e.bounds = Placed(r, x, y);
        } else {
            // The entry still takes a slot and keeps its point as bounds, but the draw pass skips
            // it.
            e.frame = kNoSpriteFrame;
        }
    }
    // A tree over a flag or a name is held see-through for good: the fade step leaves the held
    // state alone. Shields added after the tree are not considered.
    if (depth == kElementOverlayDepth) {
        for (int shield : s.shields)
            if (Meets(e.bounds, s.entries[static_cast<size_t>(shield)].bounds)) {
                e.fade = kFadeHeld;
                break;
            }
    }
    Finish(s, index);
    return index;
}

// The text size travels in the entry's spriteSet field, from which the draw pass reads it. The
// text is kept by pointer, so the caller's string must outlive the entry. The label also becomes a
// shield, so tree overlays added later keep clear of it.
int AddTextLabelEntry(const char* text, int size, int colour, int depth, int x, int y, const Rect& bounds) {
    DecorationState& s = State();
    const int index = TakeEntry(s, size, kDrawFrameText, depth, x, y);
    if (index < 0) return -1;
    DrawEntry& e = s.entries[static_cast<size_t>(index)];
    e.text = text;
    e.colour = colour;
    e.bounds = bounds;
    s.shields.push_back(index);
    Finish(s, index);
    return index;
}

int DrawEntryCount() { return State().count; }

// The pointer reaches into the fixed table and does not move. The depth must not be changed
// through it, because the entry would stay in the bucket of its old depth.
DrawEntry* DrawEntryAt(int index) {
    DecorationState& s = State();
    if (index < 0 || index >= s.count) return nullptr;
    return &s.entries[static_cast<size_t>(index)];
}

void DecorationDrawOrder(std::vector<int>* out) {
    out->clear();
    ForEachInOrder(State(), [out](int i) { out->push_back(i); });
}

// A tree type of 75 gives 203, the last code accepted; 76 gives 204 and falls back to code 0. That
// is not negative, so the caller still adds an overlay for it.
int ElementOverlayFrameCode(int treeType) {
    if (treeType == -1) return -1;
    const int code = treeType + 128;
    return code > 203 ? 0 : code;
}

// Walks the tiles in order with their 16 elements each. It stops for good at the overlay limit or
// when the table is full, so the tiles with the highest numbers are the ones that go without.
void AddElementOverlayEntries() {
    const BattleMap& map = CurrentBattleMap();
    int added = 0;
    for (int tile = 0; tile < map.tileCount; ++tile) {
        const MapTile& t = map.tiles[static_cast<size_t>(tile)];
        for (int element = 0; element < 16; ++element) {
            const int id = t.elementId[element];
            if (id < 0 || static_cast<size_t>(id) >= map.elements.size()) continue;
            const int code = ElementOverlayFrameCode(map.elements[static_cast<size_t>(id)].treeType);
            if (code < 0) continue;
            if (added >= kMaxElementOverlays) return;
            int x = 0, y = 0;
            TileElementToPoint(tile, element, &x, &y);
            if (AddDrawEntry(kTerrainSet, code, kElementOverlayDepth, x, y) < 0) return;
            ++added;
        }
    }
}

// --- victory flags ----------------------------------------------------------------------------

int VictoryLabelTextSize(int32_t value) { return 10 + (value >= 200 ? 8 : value >= 100 ? 4 : 0); }

int VictoryFlagPicture(int holder) {
    return holder == 0 ? kFlagPictureSide0 : holder == 1 ? kFlagPictureSide1 : kFlagPictureNeutral;
}

// Appends to the flags already there, so call it once after a reset. Zones without a positive
// value use no slot.
void PlaceVictoryFlags(const GameState* gs) {
    if (gs == nullptr) return;
    DecorationState& s = State();
    for (int z = 0; z < kMapZones && s.flagCount < kVictoryFlagSlots; ++z) {
        const MapZone& zone = gs->battle.zones[z];
        if (zone.value <= 0) continue;
        VictoryFlag& flag = s.flags[static_cast<size_t>(s.flagCount)];
        flag = VictoryFlag{};
        flag.used = true;
        flag.zone = z;
        // The record is copied before the label is made, since the label points at this copy's
        // name and not at the game state's.
        flag.location = zone;
        flag.location.name[sizeof flag.location.name - 1] = '\0';
        flag.holder = static_cast<uint8_t>(HolderOf(gs, z));
        flag.picture = VictoryFlagPicture(flag.holder);
        // A zone is 192 pixels square and the flag stands in its middle: column 2, row 1 gives x =
        // 480 and y = 288.
        const int x = zone.column * 192 + 96, y = zone.row * 192 + 96;
        flag.entry = AddDrawEntry(kTerrainSet, flag.picture, kVictoryFlagDepth, x, y);
        // The flag's picture is made a shield here, while AddTextLabelEntry does the same for the
        // name.
        if (flag.entry >= 0) s.shields.push_back(flag.entry);
        // The size is 10 for values below 100, 14 from 100 and 18 from 200.
        const int size = VictoryLabelTextSize(zone.value);
        const char* name = flag.location.name;
        const int left = CentredTextX(name, size, false, x);
        Rect measured{0, 0, 0, 0};
        // An empty name or a failed measurement leaves a box of no width and one text size in
        // height.
        const bool sized = name[0] != '\0' && MeasureFontText(&measured, name, -1, size, false, 0);
        const int width = sized ? RectWidth(measured) : 0;
        const int height = sized ? std::max(RectHeight(measured), size) : size;
        // The name is drawn downward from 16 pixels below the flag's point;
        // its bounds are where it is drawn, so that a tree over the letters
        // is held see-through.
        flag.labelEntry = AddTextLabelEntry(name, size, kLabelColour, kVictoryLabelDepth, x, y,
                                            Rect{left, y + kVictoryLabelDrop, left + width, y + kVictoryLabelDrop + height});
        // The flag counts even when its entries found no room; their index of -1 makes DrawEntryAt
        // return null, which RefreshVictoryFlags tolerates.
        ++s.flagCount;
    }
}

// Changes the existing entry in place, so its index, depth and bucket links stay as they were.
void RefreshVictoryFlags(const GameState* gs) {
    if (gs == nullptr) return;
    DecorationState& s = State();
    for (int f = 0; f < s.flagCount; ++f) {
        VictoryFlag& flag = s.flags[static_cast<size_t>(f)];
        if (!flag.used) continue;
        const int holder = HolderOf(gs, flag.zone);
        const int picture = VictoryFlagPicture(holder);
        flag.holder = static_cast<uint8_t>(holder);
        // Compares pictures and not holders, so a change between two holders that are both shown
        // as neutral leaves the entry alone.
        if (picture == flag.picture) continue;
        flag.picture = picture;
        if (DrawEntry* e = DrawEntryAt(flag.entry)) {
            const int frame = GetSequenceFrame(kTerrainSet, picture, 0, 0);
            e->frameCode = picture;
            e->frame = frame >= 0 && frame <= 0x7FFF ? static_cast<uint16_t>(frame) : kNoSpriteFrame;
        }
    }
}

int VictoryFlagCount() { return State().flagCount; }

// Both outputs are written only on true, and either may then be -1 if the table was full at
// placing.
bool VictoryFlagEntries(int flag, int* flagEntry, int* labelEntry) {
    DecorationState& s = State();
    if (flag < 0 || flag >= s.flagCount || !s.flags[static_cast<size_t>(flag)].used) return false;
    *flagEntry = s.flags[static_cast<size_t>(flag)].entry;
    *labelEntry = s.flags[static_cast<size_t>(flag)].labelEntry;
    return true;
}

// --- per frame -------------------------------------------------------------------------------

void UpdateDecorationsInView() {
    DecorationState& s = State();
    const Rect v = GetViewState().viewMap;
    // While the view stands still, the flags and the list are kept as they are, which saves
    // testing the whole table each time.
    if (s.viewKnown && v.left == s.lastView.left && v.top == s.lastView.top && v.right == s.lastView.right &&
        v.bottom == s.lastView.bottom)
        return;
    s.inView.clear();
    for (int i = 0; i < s.count; ++i) {
        DrawEntry& e = s.entries[static_cast<size_t>(i)];
        e.inView = Meets(e.bounds, v) ? 1 : 0;
        if (e.inView) s.inView.push_back(i);
    }
    s.lastView = v;
    s.viewKnown = true;
}

// Tests the bounds against the view itself and does not rely on the inView flags. The fade step
// below runs for every entry, including those out of view and hidden trees, so each call counts as
// one step of fading.
void DecorationsToOverlay() {
    DecorationState& s = State();
    const Rect v = GetViewState().viewMap;
    const bool trees = ShowTrees();
    ForEachInOrder(s, [&](int i) {
        DrawEntry& e = s.entries[static_cast<size_t>(i)];
        if ((trees || e.depth != kElementOverlayDepth) && Meets(e.bounds, v)) {
            const int alpha = FadeAlpha(e.fade);
            const int mode = alpha < 255 ? 3 : 0;
            if (e.frameCode == kDrawFrameText) {
                if (e.text != nullptr) AddTextItem(-1, e.bounds.left, e.bounds.top, e.text, e.spriteSet, e.colour);
            } else if (e.frameCode == kDrawFrameRotated) {
                if (e.picture != nullptr) AddRotatedPictureItem(e.picture, e.depth, e.x, e.y, e.picture->angle, mode, alpha);
            } else if (e.frame != kNoSpriteFrame) {
                AddSpriteFrameItem(e.spriteSet, e.frame, e.depth, e.x, e.y, mode, alpha);
            }
        }
        // The fade advances: held stays, just marked starts fading in, fading in gains one.
        const int state = FadeState(e.fade), alpha = FadeAlpha(e.fade);
        // An entry at alpha 200 that is marked is drawn at 199, and this line then turns it back
        // to the plain state. Marked again, it is drawn at 198; left unmarked, it is drawn at 199
        // and gains one afterwards, up to 255.
        if (state == 1) e.fade = static_cast<int16_t>(alpha);
        else if (state == 0 && alpha < 255) e.fade = static_cast<int16_t>(alpha + 1);
    });
}

// Lowers the alpha of entries that lie above an object and over it. Call it before
// DecorationsToOverlay, which draws the lowered alpha and clears the mark, so that the next round
// can lower it further.
void MarkDecorationsUnder(const SpriteObject& object) {
    DecorationState& s = State();
    const Rect v = GetViewState().viewMap;
    // The rectangles taken, in order; the hull's first when there is one.
    Rect rects[2];
    int taken = 0;
    int hullRect = -1;
    if (object.kind == kSpriteKindVehicle) {
        bool meets = false;
        for (RotatedSprite* part : {object.hullPicture, object.turretPicture}) {
            if (part == nullptr) continue;
            Rect r;
            RotatedSprite::GetBounds(&r, part);
            if (part == object.hullPicture) hullRect = taken;
            rects[taken++] = Placed(r, object.x, object.y);
            // Stops at the first part that meets the view: with the hull in view the turret is not
            // taken, while a hull out of view keeps its rectangle and the turret is tried next.
            if ((meets = Meets(rects[taken - 1], v))) break;
        }
        if (!meets) return;
    } else {
        Rect r;
        if (object.frame == kNoSpriteFrame || !FrameRect(object.spriteSet, object.frame, &r)) return;
        rects[taken++] = Placed(r, object.x, object.y);
        if (!Meets(rects[0], v)) return;
    }
    const bool trees = ShowTrees();
    for (int i : s.inView) {
        DrawEntry& e = s.entries[static_cast<size_t>(i)];
        // An entry already marked or held is passed over, so several objects under one tree lower
        // it by a single step per draw.
        if (!e.inView || e.depth <= object.depthClass || FadeState(e.fade) != 0) continue;
        if (!trees && e.depth == kElementOverlayDepth) continue;
        for (int r = 0; r < taken; ++r) {
            if (!Meets(rects[r], e.bounds)) continue;
            // An entry wholly inside the hull's rectangle is not faded, except for frame codes 88
            // to 91. The break ends the entry's test, so the turret's rectangle is not tried
            // either.
            if (r == hullRect && Encloses(rects[r], e.bounds) && (e.frameCode < 88 || e.frameCode > 91)) break;
            const int alpha = std::max(FadeAlpha(e.fade) - 1, kFadeFloor);
            e.fade = static_cast<int16_t>(1 << 8 | alpha);
            break;
        }
    }
}

// --- map damage, impacts, fires and flashes ---------------------------------------------------

void SetDecorationOutputs(const DecorationOutputs& outputs) {
    // A null member brings back the default, so the two pointers can be called without a check.
    gOutputs.spawnEffect = outputs.spawnEffect != nullptr ? outputs.spawnEffect : DefaultSpawnEffect;
    gOutputs.playSound = outputs.playSound != nullptr ? outputs.playSound : DefaultPlaySound;
}

// Not a plain lookup: each call with a valid type moves the sound turn and may advance a variant
// counter, even if the caller uses just one of the results.
ImpactOutcome UseImpactRules(int type, int markKind) {
    ImpactOutcome out;
    if (type < 0 || type > 5) return out;
    DecorationState& s = State();
    static constexpr int kSounds[3] = {43, 44, 45};
    // Types 3..5 read the turn; every use of the rules moves it on.
    out.sound = type <= 2 ? kSounds[type] : (type == 3 ? 46 : 49) + s.soundTurn;
    // Starting from turn 0, types 3, 0 and 4 in a row sound 46, 43 and 51: the type 0 in the
    // middle moves the turn as well.
    s.soundTurn = (s.soundTurn + 1) % 3;
    const int weather = CurrentBattleWeather();
    const bool snow = weather == 3 || weather == 4;
    static constexpr int kBaseSnow[6] = {212, 212, 213, 214, 214, 214};
    static constexpr int kBase[6] = {62, 62, 52, 51, 51, 51};
    int mark = -1;
    switch (markKind) {
    // Snow changes this mark kind alone. Without it, type 3 takes base 51, which MarkVariant turns
    // into 255 to 258; with it, type 3 gets 214 each time.
    case 1: mark = snow ? kBaseSnow[type] : kBase[type]; break;
    case 3: mark = 76; break;
    case 4: mark = 53; break;
    case 5: mark = 21; break;
    case 6: mark = 57; break;
    default: break;
    }
    if (mark >= 0) out.mark = MarkVariant(s, mark, type);
    return out;
}

// Mark kind 2 leaves no mark and bypasses the rules, so neither the sound turn nor the variants
// move; type 0 is then silent unless loud.
void SpawnImpact(int type, int x, int y, int markKind, bool loud, int effectKind) {
    if (type < 0 || type > 5) return;
    ViewRandom& random = TheViewRandom();
    int sound = 0;
    if (markKind == 2) {
        if (type != 0) {
            SpawnEffect(8, x, y, -1);
            sound = 53;
        }
    } else {
        x += random.Between(-1, 0);
        y += random.Between(-1, 0);
        const ImpactOutcome rules = UseImpactRules(type, markKind);
        if (rules.mark >= 0) {
            // The offsets are drawn in separate statements because C++ leaves the order of
            // evaluating arguments open; drawn inside the call, x and y could swap their numbers.
            const int mx = x + random.Between(-2, 2);
            const int my = y + random.Between(-2, 2);
            AddMark(rules.mark, mx, my);
        }
        if (effectKind >= 0) SpawnEffect(effectKind, x, y, -1);
        sound = rules.sound;
    }
    // Loud replaces whatever sound was chosen, including none.
    if (loud) sound = 52;
    if (sound != 0) gOutputs.playSound(sound, x, y);
}

// Leaves the mark without effect or sound. A terrain change takes its fixed mark; anything else
// goes through the impact rules and so still moves the sound turn and the variants.
void ApplyMapDamageMark(const MapDamageSlot& slot) {
    if (slot.tile < 0) return;
    int x = 0, y = 0;
    TileElementToPoint(slot.tile, slot.element, &x, &y);
    const int mark = slot.TerrainChange() ? TerrainMark(slot.MarkKind()) : UseImpactRules(slot.ImpactType(), slot.MarkKind()).mark;
    if (mark < 0) return;
    ViewRandom& random = TheViewRandom();
    const int mx = x + random.Between(-3, 1);
    const int my = y + random.Between(-3, 1);
    AddMark(mark, mx, my);
}

// Damage beyond the limit is dropped without notice. The slot is stored as a copy, so the caller's
// may change before the queue is played.
void QueueMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) {
    DecorationState& s = State();
    if (s.queue.size() >= static_cast<size_t>(kMapDamageSlots) * 4) return;  // never more than a few ticks' worth
    s.queue.push_back(QueuedDamage{copy, impactKind, marksOnly});
}

int QueuedMapDamageCount() { return static_cast<int>(State().queue.size()); }

// Plays the queue in the order it was filled, which decides the variants the marks get. The effect
// and sound outputs must not queue damage from within this loop, as growing the vector would
// invalidate the iteration.
void ProcessDueMapDamage() {
    DecorationState& s = State();
    for (const QueuedDamage& q : s.queue) {
        const MapDamageSlot& slot = q.copy;
        if (q.marksOnly) {
            ApplyMapDamageMark(slot);
            continue;
        }
        if (slot.tile < 0) continue;
        int x = 0, y = 0;
        TileElementToPoint(slot.tile, slot.element, &x, &y);
        if (slot.ImpactType() >= 0) {
            SpawnImpact(slot.ImpactType(), x, y, slot.MarkKind(), slot.Loud(), q.impactKind);
        } else if (slot.ImpactGroupMark()) {
            // A group mark borrows the rules of type 3 for its picture; the sound they choose is
            // not played.
            const int mark = UseImpactRules(3, slot.MarkKind()).mark;
            if (mark >= 0) {
                ViewRandom& random = TheViewRandom();
                const int mx = x + random.Between(-2, 2);
                const int my = y + random.Between(-2, 2);
                AddMark(mark, mx, my);
            }
        } else {
            // The terrain mark of the mark kind, with or without a terrain
            // change (a burnt element leaves its scorch mark).
            AddMark(TerrainMark(slot.MarkKind()), x, y);
        }
    }
    s.queue.clear();
}

// A building fire uses effect 2 and ignores the size; other fires use effect 0 with the size as
// the variant. Both last as long as the fire slot says.
void SpawnFireEffect(int fire, int x, int y) {
    if (fire < 0 || fire >= kFireSlotLimit) return;
    const FireSlot* slot = GetFireSlot(fire);
    if (slot == nullptr || slot->tile == -1) return;
    if (slot->building != 0) SpawnEffect(2, x, y, slot->duration);
    else SpawnEffect(0, x, y, slot->duration, slot->size);
}

// Kinds 0, 1, 5 and 7 have one effect per direction: kind 1 with direction 3 gives 22, and kind 5
// with direction 3 gives 14. The bases 11, 19, 27 and 35 lie eight apart and the direction is not
// checked, so it must be 0 to 7 to stay within its block. Kinds not listed are used as the effect
// number itself.
void SpawnFlashEffect(int x, int y, int direction, int flashKind) {
    int kind = flashKind;
    switch (flashKind) {
    case 0:
    case 1: kind = 19 + direction; break;
    case 5: kind = 11 + direction; break;
    case 6: kind = 35; break;
    case 7: kind = 27 + direction; break;
    default: break;
    }
    SpawnEffect(kind, x, y, -1);
}
