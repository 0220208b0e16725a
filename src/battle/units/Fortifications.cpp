/*
 * Turns a team's position and facing into dug terrain and decides when the other side learns of
 * it. MoveTeamsIn walks the side's teams, DigForTeam picks a kind and tests the ground, and the
 * constructors pass through Make into Dig, which saves each covered element before overwriting it
 * on the shared battle map. UpdateRevealed later tests hidden items against enemy teams and then
 * against the side's own occupants. Until an item is revealed, ElementAt answers with the saved
 * terrain. Side -1 stands for a known fortification replayed from the change log.
 */
#include "battle/units/Fortifications.h"

#include <cassert>

#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileTerrain.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {
// Bit 14 of a terrain element's flags; every slot needs it before a fortification may be placed.
constexpr uint32_t kDiggable = 1u << 14;
// Element id written into the four middle slots of a gun pit.
constexpr int kCentreElement = 2;

// A foxhole is a pair, a gun pit a 4 by 4 block and a machine-gun pit a 2 by 2 block.
int SlotCountOf(int kind) { return kind == kFoxhole ? 2 : kind == kGunPit ? 16 : 4; }

// Moves one element in a direction from 0 to 7. The caller's position changes only on success, so
// a failed step leaves it at the last valid place.
bool Step(int d, int* tile, int* element) {
    int t = *tile, e = *element;
    if (StepInDirection(d, &t, &e, 1) != 1) return false;
    *tile = t;
    *element = e;
    return true;
}

// The place of a slot of a kind anchored at a tile element.
bool PlaceOf(int kind, int anchorTile, int anchorElement, int direction, int slot, int* tile, int* element) {
    // Works on copies so that the outputs stay untouched when any step leaves the map.
    int t = anchorTile, e = ElementOrCentre(anchorElement);
    if (!IsTileOnMap(t)) return false;
    if (kind == kFoxhole) {
        // Directions are eighths of a turn, so adding 6 turns left: facing 1 gives 7. Slot 0 lies
        // one step left of the anchor and slot 1 is the anchor itself.
        const int left = (direction + 6) % 8;
        if (slot == 0 && !Step(left, &t, &e)) return false;
    } else {
        // Pits ignore the facing. The walk starts one step along 0 and one along 6 from the
        // anchor, then goes down rows along 4 and across columns along 2. The anchor is therefore
        // slot 5 of a gun pit (row 1, column 1) and slot 3 of a machine-gun pit.
        const int width = kind == kGunPit ? 4 : 2;
        const int column = slot % width, row = slot / width;
        if (!Step(0, &t, &e) || !Step(6, &t, &e)) return false;
        for (int r = 0; r < row; ++r)
            if (!Step(4, &t, &e)) return false;
        for (int c = 0; c < column; ++c)
            if (!Step(2, &t, &e)) return false;
    }
    *tile = t;
    *element = e;
    return true;
}

// Both pit kinds share one pair of elements. A negative result means there is no such element,
// which CanPlaceFortification refuses and Dig skips.
int FortificationElement(int kind, bool second) {
    if (kind == kFoxhole) return second ? FoxholeSecondElementRow() : FoxholeElementRow();
    return second ? PitSecondElementRow() : PitElementRow();
}

// True for side -1 (a replayed fortification) and for the local player's own side; both start out
// revealed.
bool IsLocalOrKnown(int side) { return side == -1 || side == CurrentBattleUnits().battle.localSide; }

void SetElement(int tile, int element, int id) {
    MapTileAt(tile).elementId[element] = static_cast<int16_t>(id);
    // The data derived from a tile's elements must be rebuilt after each change, or it would still
    // describe the old terrain.
    DeriveTileData(tile, CurrentBattleMap().battleSetupPhase, true);
}
}  // namespace

// --- one fortification ------------------------------------------------------------------

bool Fortification::SlotPlace(int slot, int* outTile, int* outElement) const {
    return PlaceOf(kind, tile, element, direction, slot, outTile, outElement);
}

// The constructors set kind before calling this, because the draw entry, the slot count and the
// dig all depend on it.
void Fortification::Make(int t, int e, int d, int side, int v) {
    tile = static_cast<int16_t>(t);
    element = static_cast<uint8_t>(e);
    direction = static_cast<uint8_t>(d & 7);
    variant = v;
    revealed = IsLocalOrKnown(side) ? 1 : 0;
    if (revealed) ViewHooks().AddFortificationDrawEntry(kind, variant, tile, element, direction);
    slotCount = SlotCountOf(kind);
    // Sized before Dig, which writes into it by slot index.
    slotElements.assign(static_cast<size_t>(slotCount), -1);
    Dig(side == -1);
}

Foxhole::Foxhole(int t, int e, int d, int side, int variantCount) {
    kind = kFoxhole;
    // With a count of 0 the variant is 0 and no random number is drawn.
    Make(t, e, d, side, variantCount > 0 ? GameRandom() % variantCount : 0);
}

GunPit::GunPit(int t, int e, int d, int side, int v) {
    kind = kGunPit;
    // Only a replayed pit takes the given variant; a newly dug one gets 0.
    Make(t, e, d, side, side == -1 ? v : 0);
}

MGPit::MGPit(int t, int e, int d, int side, int v) {
    kind = kMGPit;
    // The last argument has two meanings: the exact variant for side -1, otherwise the number of
    // variants to choose from at random.
    Make(t, e, d, side, side == -1 ? v : (v > 0 ? GameRandom() % v : 0));
}

// Starts at dugCount, so a second call continues after the last dug slot and does nothing once all
// are dug. Leaving the map returns false but keeps the slots dug so far.
bool Fortification::Dig(bool second) {
    const int fortElement = FortificationElement(kind, second);
    for (int slot = dugCount; slot < slotCount; ++slot) {
        int t, e;
        if (!SlotPlace(slot, &t, &e)) return false;
        // Must be read before SetElement overwrites it; a hidden fortification reports this value.
        slotElements[static_cast<size_t>(slot)] = MapTileAt(t).elementId[e];
        const int column = slot % 4, row = slot / 4;
        // In the 4 by 4 grid this selects slots 5, 6, 9 and 10; slot 6, for example, is row 1,
        // column 2.
        const bool centre = kind == kGunPit && (column == 1 || column == 2) && (row == 1 || row == 2);
        const int id = centre ? kCentreElement : fortElement;
        if (id >= 0) SetElement(t, e, id);
        dugCount = slot + 1;
    }
    return true;
}

int Fortification::FindSlot(int t, int e) const {
    for (int slot = 0; slot < dugCount; ++slot) {
        int st, se;
        if (!SlotPlace(slot, &st, &se)) return -1;
        if (st == t && se == e) return slot;
    }
    return -1;
}

// While hidden, the answer is the terrain from before the dig, so the fortification does not give
// itself away. Slots not dug give -1.
int Fortification::GetSlotElement(int slot) const {
    if (slot < 0 || slot >= dugCount) return -1;
    if (revealed) return FortificationElement(kind, false);
    return slotElements[static_cast<size_t>(slot)];
}

// Reveals the fortification if this enemy team is near enough and has a clear line to the anchor;
// the other slots are not tested. The draw entry is added once, since a revealed one returns at
// the top.
bool Fortification::CheckSpottedBy(const BattleTeam& team) {
    if (revealed) return true;
    if (!IsTileOnMap(team.tile) || !IsTileOnMap(tile)) return false;
    const bool vehicle = IsVehicleTeam(team);
    // Vehicle teams must come within 50 elements, teams on foot within 150.
    const int range = vehicle ? 50 : 150;
    const int distance = GetElementDistance(team.tile, ElementOrCentre(team.element), tile, element, false);
    if (distance > range) return false;
    int blocking = 511, bt, be, et, ee;
    TraceLineOfSight(team.tile, ElementOrCentre(team.element), team.postureClass, vehicle ? TeamSightSize(team) : 0,
                     vehicle ? 1 : 0, tile, element, 0, 0, 0, &blocking, &bt, &be, &et, &ee, nullptr);
    // The trace must end exactly on the anchor, and a blocking value of 300 still passes while 301
    // does not.
    if (blocking > 300 || et != tile || ee != element) return false;
    ViewHooks().AddFortificationDrawEntry(kind, variant, tile, element, direction);
    revealed = 1;
    return true;
}

// Takes a team of the digging side. Being visible to the enemy is not enough: the vehicle, or at
// least one soldier of a foot team, must be in a dug slot. A vehicle team that has lost its
// vehicle never counts.
bool Fortification::CheckOccupantSeen(const BattleTeam& team) {
    if (revealed) return true;
    if (!IsTeamVisibleToSide(&team, OpposingSide(team.side))) return false;
    bool counts = false;
    if (TeamHasVehicle(team)) {
        counts = FindSlot(team.tile, team.element) != -1;
    } else if (!IsVehicleTeam(team)) {
        for (int k = 0; k < kRosterFilledSlots && !counts; ++k)
            if (const BattleSoldier* s = MemberAt(team, k)) counts = FindSlot(s->tile, s->element) != -1;
    }
    if (!counts) return false;
    ViewHooks().AddFortificationDrawEntry(kind, variant, tile, element, direction);
    revealed = 1;
    return true;
}

// Runs the same slot walk as the dig but changes nothing, so a refusal leaves the map as it was.
bool CanPlaceFortification(int tile, int element, int direction, int kind) {
    if (kind < kFoxhole || kind > kMGPit || FortificationElement(kind, false) < 0) return false;
    for (int slot = 0; slot < SlotCountOf(kind); ++slot) {
        int t, e;
        if (!PlaceOf(kind, tile, element, direction, slot, &t, &e)) return false;
        if (!HasFlag(TileElementType(t, e), kDiggable)) return false;
    }
    if (kind == kFoxhole) {
        int t = tile, e = ElementOrCentre(element);
        if (!Step((direction + 2) % 8, &t, &e)) return false;
    }
    return true;
}

// --- the list ------------------------------------------------------------------------------

FortificationList::FortificationList(int s) : side(static_cast<int8_t>(s)) {
    // Integer division: 7 soldiers give 3.
    capacity = SoldierCount(s) / 2;
    // The local side's fortifications are revealed as they are made, so there is nothing to check
    // for.
    done = s == CurrentBattleUnits().battle.localSide ? 1 : 0;
}

FortificationList::FortificationList(const FortificationList& o)
    : BattleFortifications(), side(o.side), done(o.done), capacity(o.capacity) {
    // Clone copies the records without running Make, so copying a list neither digs nor draws
    // again.
    for (const auto& f : o.items) items.push_back(f->Clone());
}

std::unique_ptr<BattleFortifications> FortificationList::Clone() const { return std::make_unique<FortificationList>(*this); }

// Drops the records only; the dug elements stay on the map.
void FortificationList::Destroy() { items.clear(); }

namespace {
// Also gives the number of extra foxholes, one for each further pair of members. A foot team of 7
// gets (7 - 1) / 2 = 3 extras, four foxholes in all.
int KindForTeam(const BattleTeam& team, int* extras) {
    *extras = 0;
    if (IsVehicleTeam(team)) return TeamHasVehicle(team) ? kGunPit : -1;
    if (team.teamClass == 11) {
        *extras = (team.memberCount - 2) / 2;
        return kMGPit;
    }
    *extras = (team.memberCount - 1) / 2;
    return kFoxhole;
}
}  // namespace

bool FortificationList::DigForTeam(BattleTeam& team) {
    int extras = 0;
    const int kind = KindForTeam(team, &extras);
    if (kind < 0 || !CanPlaceFortification(team.tile, team.element, team.facing & 7, kind)) return false;
    const int d = team.facing & 7;
    switch (kind) {
        case kFoxhole: items.push_back(std::make_unique<Foxhole>(team.tile, team.element, d, side, 0)); break;
        case kGunPit: items.push_back(std::make_unique<GunPit>(team.tile, team.element, d, side, 0)); break;
        default: items.push_back(std::make_unique<MGPit>(team.tile, team.element, d, side, 0)); break;
    }
    for (int c = 0; c < extras; ++c) {
        // Extras alternate left and right of the facing at growing distance: 3 left, 3 right, 6
        // left, 6 right. As a foxhole covers its anchor and the element to its left, neighbouring
        // foxholes keep one free element between them.
        const int toward = c % 2 == 0 ? (d + 6) % 8 : (d + 2) % 8;
        int t = team.tile, e = ElementOrCentre(team.element);
        bool onMap = true;
        for (int s = 0; s < 3 * (c / 2) + 3 && onMap; ++s) onMap = Step(toward, &t, &e);
        // An extra without room is skipped; the team still counts as dug in.
        if (!onMap || !CanPlaceFortification(t, e, d, kFoxhole)) continue;
        items.push_back(std::make_unique<Foxhole>(t, e, d, side, 0));
    }
    return true;
}

void FortificationList::MoveTeamsIn() {
    const int n = TeamsInUse(side);
    for (int i = 0; i < n; ++i) {
        BattleTeam& team = TeamAt(side, i);
        if (team.data.teamType == -1 || team.carried) continue;
        // DigForTeam comes first in the condition, so a joiner digs too and only leaves out the
        // view update.
        if (DigForTeam(team) && !UnitsAreJoiner()) ViewHooks().UpdateTeamAfterMove(team, team.tile, team.element);
    }
}

void FortificationList::UpdateRevealed() {
    if (items.empty() || done) return;
    // Turns false as soon as one team fails to reveal an item, even if a later team reveals it in
    // the same call. The done mark may then come one call later.
    bool all = true;
    const int enemy = OpposingSide(side);
    for (int i = 0; i < TeamsInUse(enemy); ++i) {
        const BattleTeam& team = TeamAt(enemy, i);
        if (!IsTeamActive(team)) continue;
        for (auto& f : items)
            if (!f->revealed && !f->CheckSpottedBy(team)) all = false;
    }
    for (int i = 0; i < TeamsInUse(side); ++i) {
        const BattleTeam& team = TeamAt(side, i);
        if (!IsTeamActive(team)) continue;
        for (auto& f : items)
            if (!f->revealed && !f->CheckOccupantSeen(team)) all = false;
    }
    // Needed when a side has no active teams, as the loops above then test nothing.
    for (auto& f : items)
        if (!f->revealed) all = false;
    if (all) done = 1;
}

int FortificationList::ElementAt(int tile, int element) const {
    for (const auto& f : items) {
        const int slot = f->FindSlot(tile, element);
        if (slot != -1) return f->GetSlotElement(slot);
    }
    // Outside every fortification the map itself answers; a tile off the map gives -1.
    return IsTileOnMap(tile) ? MapTileAt(tile).elementId[ElementOrCentre(element)] : -1;
}

void FortificationList::RegisterMapChanges(int map, GameState* log) const {
    for (const auto& f : items)
        AppendMapChange(map, f->tile, f->element, f->kind == kFoxhole ? 255 : f->variant, 0, 0, 0, -1, f->direction, f->kind,
                        log);
}

FortificationList* CurrentFortificationList() {
    GameState* gs = GameStateHolder::Current();
    // The cast also gives null when the state holds no list.
    return gs == nullptr ? nullptr : dynamic_cast<FortificationList*>(gs->battle.fortifications.get());
}

void RecreateKnownFortification(int kind, int tile, int element, int direction, int variant) {
    // The map services' replay check has passed the entry.
    assert(kind >= kFoxhole && kind <= kMGPit && direction >= 0 && direction <= 7);
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return;
    switch (kind) {
        // The temporary does all its work in the constructor, and its destructor undoes nothing.
        case kFoxhole: Foxhole(tile, element, direction, -1, 0); break;
        case kGunPit: GunPit(tile, element, direction, -1, variant); break;
        case kMGPit: MGPit(tile, element, direction, -1, variant); break;
        default: break;
    }
}

int GetTeamFortificationPicture(const BattleTeam& team) {
    if (team.side != CurrentBattleUnits().battle.firstSide) return -1;
    int extras = 0;
    const int kind = KindForTeam(team, &extras);
    const int facing = team.facing & 7;
    // The same tests as in DigForTeam, so a picture is offered only where the main fortification
    // could be dug.
    if (kind < 0 || !CanPlaceFortification(team.tile, team.element, facing, kind)) return -1;
    if (kind == kFoxhole) return 67 + facing;
    if (kind == kGunPit) return 235;
    // Eight frames per side, one per facing: 219 to 226 for side 0, 227 to 234 for the other.
    return (team.side == 0 ? 219 : 227) + facing;
}
