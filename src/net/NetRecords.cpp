/*
 * Turns the host's battle records into fixed-size wire messages and stores such messages in the
 * joiner's tables. On the host, the Build methods refresh the display values and then write an
 * image of the record. On the joiner, the pump calls the On handlers, which check side and index,
 * pass references through the Checked functions and store the rest. Values without a field in the
 * battle records live in ReplicaExtras, which has to match the table sizes. A world reset sets
 * those sizes, so it must come before the records that fill the tables.
 */
#include "net/NetRecords.h"

#include <algorithm>
#include <cstring>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/StatusCodes.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/BuildForces.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/SoldierRounds.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roster.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "state/BattleFields.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "gfx/ColourTable.h"
#include "net/NetPump.h"
#include "net/OrderNodeWire.h"

namespace {
// One default object serves each NetRecords built without effects of its own. It is created on
// first use and lives until the program ends.
NetRecordEffects& BattleRecordEffects() {
    static NetRecordEffects effects;
    return effects;
}

// Takes 64 bits so that a wire value is judged before it is narrowed to int.
bool ValidSide(int64_t side) { return side == 0 || side == 1; }

// A side's vehicle index as the vehicle record's byte carries it.
constexpr int kMaxVehiclesPerSide = kMaxRosterVehicles + 1;

}  // namespace

// ---- the extras ----

void ReplicaExtras::Resize() {
    // A negative count is raised to 0, since the cast to size_t would turn it into a huge size.
    // Entries that still fit keep their values, which is why ResizeTables calls Clear first when
    // it wants defaults.
    for (int side = 0; side < 2; ++side) {
        soldiers_[side].resize(static_cast<size_t>(std::max(0, SoldierCount(side))));
        teams_[side].resize(static_cast<size_t>(std::max(0, TeamSlotCount(side))));
    }
}

void ReplicaExtras::Clear() {
    for (int side = 0; side < 2; ++side) {
        soldiers_[side].clear();
        teams_[side].clear();
    }
}

// Null for an index outside the extras, which includes the time before the first Resize. The
// writers then use default extras, while the builders and the Store methods resize and ask again.
// The negative test must come before the cast to size_t.
SoldierExtras* ReplicaExtras::Soldier(int side, int index) {
    if (!ValidSide(side) || index < 0 || static_cast<size_t>(index) >= soldiers_[side].size()) return nullptr;
    return &soldiers_[side][static_cast<size_t>(index)];
}
TeamExtras* ReplicaExtras::Team(int side, int index) {
    if (!ValidSide(side) || index < 0 || static_cast<size_t>(index) >= teams_[side].size()) return nullptr;
    return &teams_[side][static_cast<size_t>(index)];
}
// Shares the bounds check of the other overload. The cast is harmless because that lookup changes
// nothing, and the result is const again.
const SoldierExtras* ReplicaExtras::Soldier(int side, int index) const {
    return const_cast<ReplicaExtras*>(this)->Soldier(side, index);
}
const TeamExtras* ReplicaExtras::Team(int side, int index) const {
    return const_cast<ReplicaExtras*>(this)->Team(side, index);
}

// ---- the battle's effects ----

int NetRecordEffects::SoldierStatusCode(const BattleSoldier& soldier) { return SoldierDisplayStatus(soldier, nullptr); }
int NetRecordEffects::SoldierRoundsLeft(const BattleSoldier& soldier) { return GetSoldierRoundsLeft(soldier); }
int NetRecordEffects::SoldierDisplayState(const BattleSoldier& soldier) { return GetSoldierDisplayState(soldier); }
// A soldier with no team, or with a team id that finds no record, gets index 255. Otherwise the
// colour follows from the team and the soldier together.
int NetRecordEffects::SoldierColourIndex(const BattleSoldier& soldier, int outlineType) {
    const BattleTeam* team = soldier.team < 0 ? nullptr : FindTeam(soldier.side, soldier.team);
    return team == nullptr ? 255 : IndicatorColourIndex(outlineType, *team, &soldier);
}
// Fills all three outputs whatever it returns: with no order they are -1, 1 and 3 and the result
// is false. Those are the same values RefreshTeamDisplay starts from, so both places must change
// together.
bool TeamOrderWireValues(const CommandOrder* order, int32_t* type, int32_t* flag, int32_t* mode) {
    if (order == nullptr) {
        *type = -1;
        *flag = 1;
        *mode = 3;
        return false;
    }
    // An engage order of the variant travels as its own type, 15, as the
    // host's own order icon tells them apart.
    *type = order->type == 7 && GetOrderVariant(order) != 0 ? 15 : order->type;
    *flag = GetOrderAutoFlag(order);
    *mode = GetOrderModeB(order);
    return true;
}

bool NetRecordEffects::TeamCurrentOrder(const BattleTeam& team, int32_t* type, int32_t* flag, int32_t* mode) {
    return TeamOrderWireValues(GetCommandTeamCurrentOrder(team.commandTeam), type, flag, mode);
}
// The same wire field has two meanings: in the battle phase it is the team's display status,
// before that its order icon. Sender and reader have to agree on the phase.
int NetRecordEffects::TeamStatusCode(const BattleTeam& team, bool battlePhase) {
    return battlePhase ? TeamDisplayStatus(team) : GetTeamOrderIcon(team);
}
int NetRecordEffects::TeamCanFire(const BattleTeam& team) { return CanTeamFire(team) ? 1 : 0; }
int NetRecordEffects::TeamBarColour(const BattleTeam& team, int barType) {
    return IndicatorColourIndex(barType, team, nullptr);
}
// The range starts at 0, so that is the class sent if the call finds nothing to set.
int NetRecordEffects::TeamRangeClass(const BattleTeam& team) {
    int range = 0;
    GetTeamWeaponRange(team, 8, &range, 1);
    return range;
}
// A team counts as known when its own row in its side's contacts has a nearest contact, that is an
// index of 0 or more. A bad side, or an id beyond the rows, gives 0, so this can be asked before
// the contact rows are sized.
int NetRecordEffects::TeamKnown(const BattleTeam& team) {
    if (!ValidSide(team.side)) return 0;
    const SideContacts& contacts = CurrentBattleState().contact.sides[team.side];
    if (team.id < 0 || static_cast<size_t>(team.id) >= contacts.rows.size()) return 0;
    return contacts.rows[static_cast<size_t>(team.id)].nearest >= 0 ? 1 : 0;
}
// The leading :: matters in these forwarding methods: without it the name would find the method
// itself and call it without end.
bool NetRecordEffects::IsInBattle() { return ::IsInBattle(); }
bool NetRecordEffects::IsBattleOver() { return ::IsBattleOver(); }
int32_t NetRecordEffects::BattleClock() { return CurrentBattleUnits().battle.clock; }
int NetRecordEffects::LocalSide() { return CurrentBattleUnits().battle.localSide; }
// The start morale belongs to the game state, the baselines below to the battle units. Without a
// game state this reads as two zeros, and SetStartMorale drops its values.
std::array<int16_t, 2> NetRecordEffects::StartMorale() {
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return {0, 0};
    return {battlefields::StartMoraleBaseline(*gs, 0), battlefields::StartMoraleBaseline(*gs, 1)};
}
std::array<int16_t, 2> NetRecordEffects::MoraleBaselines() {
    const BattleUnits& u = CurrentBattleUnits();
    return {u.sides[0].moraleBaseline, u.sides[1].moraleBaseline};
}
void NetRecordEffects::SetStartMorale(int16_t side0, int16_t side1) {
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) return;
    battlefields::StartMoraleBaseline(*gs, 0) = side0;
    battlefields::StartMoraleBaseline(*gs, 1) = side1;
}
void NetRecordEffects::SetMoraleBaselines(int16_t side0, int16_t side1) {
    BattleUnits& u = CurrentBattleUnits();
    u.sides[0].moraleBaseline = side0;
    u.sides[1].moraleBaseline = side1;
}
void NetRecordEffects::SyncSoldierSprite(int index, int side) { ::SyncSoldierSprite(index, side); }

// OnResetWorld calls this last, so the sprites are created against tables that already have their
// new sizes.
void NetRecordEffects::AfterTablesResized() { CreateSoldierSprites(); }

void NetRecordEffects::UpdateSoldierSprite(int index, int side, int32_t clock, int slot) {
    ::UpdateSoldierSprite(index, side, clock, slot);
}
void NetRecordEffects::RebuildLimberedVehicleSprite(BattleTeam& team) { ::RebuildLimberedVehicleSprite(team); }
void NetRecordEffects::RefreshVehicleHeadings(BattleTeam& owner) { ::RefreshVehicleHeadings(owner); }
void NetRecordEffects::StampTeamPosition(BattleTeam& team) { ::StampTeamPosition(&team); }
uint16_t NetRecordEffects::ColourFromIndex(int index) {
    // Without a palette (a headless joiner) the host's index, whatever it
    // is, becomes the fixed colours of 0 and 255 or black.
    if (!IsPaletteLoaded()) return (index & 0xFF) == 0 ? uint16_t{0xFFFF} : uint16_t{0x0000};
    // Only the low byte counts here as in the branch above: an index of 511 is looked up as 255.
    return GetPaletteColor16(static_cast<uint8_t>(index));
}

// ---- table sizes ----

bool BattleTableSizesAllowed(const BattleTableSizes& s) {
    // These counts come off the wire and become allocation sizes, so each is bounded before use.
    // Soldiers and vehicles are checked first, which keeps the sum for the team slots small. With
    // 30 soldiers and 4 vehicles a side may have 34 team slots but not 35, and no more teams in
    // use than slots.
    for (int side = 0; side < 2; ++side) {
        if (s.soldiers[side] < 0 || s.soldiers[side] > kSideSoldierEntries) return false;
        if (s.vehicles[side] < 0 || s.vehicles[side] > kMaxVehiclesPerSide) return false;
        if (s.teamSlots[side] < 0 || s.teamSlots[side] > s.soldiers[side] + s.vehicles[side]) return false;
        if (s.teamsInUse[side] < 0 || s.teamsInUse[side] > s.teamSlots[side]) return false;
    }
    // Both sides share one weapon table, so its limit is worked out from the totals of both, which
    // the loop has already bounded.
    const int limit = BattleWeaponTableSize(s.soldiers[0] + s.soldiers[1], s.vehicles[0] + s.vehicles[1], 0);
    return s.weapons >= 0 && s.weapons <= limit;
}

bool SameTableSizes(const BattleTableSizes& a, const BattleTableSizes& b) {
    return a.soldiers == b.soldiers && a.teamsInUse == b.teamsInUse && a.teamSlots == b.teamSlots &&
           a.vehicles == b.vehicles && a.weapons == b.weapons;
}

// Used on the host to announce the sizes in SendWorldReset, and on the joiner to compare a reset
// with the tables that stand.
BattleTableSizes CurrentBattleTableSizes() {
    BattleTableSizes s;
    for (int side = 0; side < 2; ++side) {
        s.soldiers[side] = SoldierCount(side);
        s.teamsInUse[side] = TeamsInUse(side);
        s.teamSlots[side] = TeamSlotCount(side);
        s.vehicles[side] = VehicleCount(side);
    }
    s.weapons = WeaponInstanceCount();
    return s;
}

// Throws away the old records and fills both sides with defaults. The vectors may move to new
// storage, so each pointer into the old tables is invalid afterwards. ResizeTables wraps this call
// to carry the order nodes' team pointers across; use that one while nodes may exist. The sizes
// must have passed BattleTableSizesAllowed, because negative counts are not caught here.
void ResizeBattleTables(const BattleTableSizes& s) {
    BattleUnits& units = CurrentBattleUnits();
    for (int side = 0; side < 2; ++side) {
        SideUnits& u = units.sides[side];
        u.soldiers.assign(static_cast<size_t>(s.soldiers[side]), BattleSoldier{});
        // Each record has to know its own place, because other code takes side and index from the
        // record itself, as SoldierColourIndex does with the side.
        for (size_t i = 0; i < u.soldiers.size(); ++i) {
            u.soldiers[i].id = static_cast<int16_t>(i);
            u.soldiers[i].side = static_cast<int8_t>(side);
        }
        u.teamsInUse = static_cast<int16_t>(s.teamsInUse[side]);
        u.teams.assign(static_cast<size_t>(s.teamSlots[side]), BattleTeam{});
        // InitBattleTeam is given only the slot and the side, so the new slots must already be in
        // the table.
        for (int i = 0; i < s.teamSlots[side]; ++i) InitBattleTeam(i, side);
        u.vehicles.assign(static_cast<size_t>(s.vehicles[side]), BattleVehicle{});
        for (size_t i = 0; i < u.vehicles.size(); ++i) {
            u.vehicles[i].index = static_cast<int16_t>(i);
            u.vehicles[i].side = static_cast<int8_t>(side);
        }
    }
    // Contact rows are indexed by team id, as TeamKnown shows. Rows kept from the old tables would
    // speak of other teams.
    ResetContactGrid();
    units.weapons.assign(static_cast<size_t>(s.weapons), WeaponInstance{});
    for (size_t i = 0; i < units.weapons.size(); ++i) units.weapons[i].id = static_cast<int16_t>(i);
}

// ---- checked references ----

int16_t CheckedSoldierRef(int side, int64_t index) {
    // The test is made on the wide value before narrowing. Cast first, 65541 would become 5 and
    // pass as a real soldier; here it becomes -1, the mark for none.
    return index >= 0 && index < SoldierCount(side) ? static_cast<int16_t>(index) : int16_t{-1};
}
// Bounded by the team slots and not by the teams in use, so a reference to a slot that is not in
// play yet is kept.
int16_t CheckedTeamRef(int side, int64_t index) {
    return index >= 0 && index < TeamSlotCount(side) ? static_cast<int16_t>(index) : int16_t{-1};
}
int16_t CheckedWeaponRef(int64_t index) {
    return index >= 0 && index < WeaponInstanceCount() ? static_cast<int16_t>(index) : int16_t{-1};
}
// Needs the right map in place: the bound is the current map's tile count, and while that is 0
// every tile comes back as -1.
int16_t CheckedTileRef(int64_t tile) {
    return tile >= 0 && tile < CurrentBattleMap().tileCount ? static_cast<int16_t>(tile) : int16_t{-1};
}
// Elements, facings and vehicle indices are unsigned bytes with no room for -1, so 255 marks none
// in this function and the two that follow.
uint8_t CheckedElementRef(int64_t element) {
    return element >= 0 && element < kElementsPerTile ? static_cast<uint8_t>(element) : uint8_t{255};
}
uint8_t CheckedFacingRef(int64_t facing) {
    return facing >= 0 && facing < kDirections ? static_cast<uint8_t>(facing) : uint8_t{255};
}
uint8_t CheckedVehicleRef(int side, int64_t index) {
    return index >= 0 && index < VehicleCount(side) ? static_cast<uint8_t>(index) : uint8_t{255};
}

// ---- NetRecords ----

NetRecords::NetRecords(NetSession& session, NetSessionEffects& sessionEffects, NetRecordEffects* effects)
    : session_(session), sessionEffects_(sessionEffects), effects_(effects != nullptr ? effects : &BattleRecordEffects()) {}

// Handlers drop the message and tally the reason here. Both are void, so they can write `return
// Refuse(...)` and leave in one step.
void NetRecords::Refuse(RecordRefusal reason) { ++refused_[static_cast<size_t>(reason)]; }

// False on a joiner as well as without a link, so the senders below do nothing there.
bool NetRecords::PeerLinked() const { return session_.IsHost() && session_.Peer().link; }

// All three conditions are read afresh at each call, since the phase, the peer and the outcome
// change during a session. The answer should not be kept.
bool NetRecords::BundleRule() const {
    return sessionEffects_.IsBattlePhase() && session_.PeerBegan() && !effects_->IsBattleOver();
}

// Repeats the link test so that a caller with a finished message can come here directly. The
// senders test the link earlier as well, to save building a message nobody would get.
bool NetRecords::SendDirect(const uint8_t* message, size_t size) {
    if (!PeerLinked()) return false;
    return session_.SendToPeer(message, static_cast<int>(size));
}

// ---- host: display values written back ----

void NetRecords::RefreshSoldierDisplay(int side, int index) {
    // Works out what the joiner is to display and stores it in the soldier and its extras.
    // WriteSoldierImage is const and only copies, so an image written without this step carries
    // the values of the last refresh. Without extras nothing is refreshed, which is why the
    // builder sizes them first.
    BattleSoldier* s = FindSoldier(side, index);
    SoldierExtras* x = extras_.Soldier(side, index);
    if (s == nullptr || x == nullptr) return;
    const int slot = s->weaponState.selectedSlot;
    // A selected slot of 255 means none and fails this test. In that case, and for a weapon
    // without a type, the loaded value keeps what it had.
    if (slot < kWeaponSlots) {
        if (const WeaponInstance* w = FindWeaponInstance(s->weapons[slot]); w != nullptr && w->weaponType >= 0) {
            // Two bytes in one word, the loaded kind low and the load kind high: kinds 2 and 1
            // give 2 | (1 << 8) = 258. OnWeapon splits its own word the same way.
            x->loadedValue = static_cast<uint16_t>(w->loadedKind | (w->loadKind << 8));
        }
    }
    s->shownStatus = static_cast<int16_t>(effects_->SoldierStatusCode(*s));
    s->shownRounds = static_cast<int16_t>(effects_->SoldierRoundsLeft(*s));
    s->shownState = static_cast<int16_t>(effects_->SoldierDisplayState(*s));
    // The colour follows the peer's outline setting, not the host's, as it is the peer who will
    // see it. With setting 0 no colour is worked out and the old one stays.
    const int outline = session_.Peer().outlineType;
    if (outline != 0) x->colour = static_cast<uint16_t>(effects_->SoldierColourIndex(*s, outline));
}

// Brings the team's shown fields and extras up to date for WriteTeamImage, which only copies them.
// The result depends on the peer having begun, on the battle phase and on the peer's bar setting,
// so a cached image can differ from a new one although the team itself did not change.
void NetRecords::RefreshTeamDisplay(int side, int index) {
    BattleTeam* t = FindTeam(side, index);
    TeamExtras* x = extras_.Team(side, index);
    if (t == nullptr || x == nullptr) return;
    // The current order: the command layer's once the peer has begun, else
    // the values stored with the team (a joiner's deployment orders). Either
    // way the team's shown order fields hold what is sent: the joiner's
    // roster reads the same fields.
    if (session_.PeerBegan()) {
        int32_t type = -1, flag = 1, mode = 3;
        // On false the three values are set again, so the result does not depend on what the call
        // left in them.
        if (!effects_->TeamCurrentOrder(*t, &type, &flag, &mode)) {
            type = -1;
            flag = 1;
            mode = 3;
        }
        t->shownOrderCommand = static_cast<int16_t>(type);
        t->shownOrderFlag = static_cast<uint8_t>(flag);
        t->shownOrderMove = static_cast<int16_t>(mode);
    }
    // Read once, so that the position state and the status code of one record belong to the same
    // phase.
    const bool battlePhase = sessionEffects_.IsBattlePhase();
    // The team's alert state (0..4) is its position state; 0 in deployment.
    x->positionState = battlePhase ? static_cast<uint8_t>(std::min<int>(t->spotted, 4)) : 0;
    // The gun team's limber state: limbered while it is carried.
    x->limber = t->carried;
    t->shownStatus = static_cast<int16_t>(effects_->TeamStatusCode(*t, battlePhase));
    t->canFireCopy = static_cast<uint8_t>(effects_->TeamCanFire(*t));
    // As with the soldier's outline, the setting is the peer's, and 0 leaves the earlier colour
    // alone.
    const int bar = session_.Peer().barType;
    if (bar != 0) x->barColour = static_cast<uint16_t>(effects_->TeamBarColour(*t, bar));
    x->rangeClass = static_cast<uint8_t>(effects_->TeamRangeClass(*t));
    x->known = static_cast<uint8_t>(effects_->TeamKnown(*t));
}

// ---- images ----

bool NetRecords::WriteSoldierImage(int side, int index, uint8_t* image) const {
    // Writes the whole record from stored values, so `image` needs room for the full HM_SOLDIER
    // size. Returns false with the buffer untouched when there is no such soldier.
    // StoreSoldierImage reads the same fields back, and the two must be changed as a pair.
    const BattleSoldier* s = FindSoldier(side, index);
    if (s == nullptr) return false;
    static const SoldierExtras kNone;
    const SoldierExtras* xp = extras_.Soldier(side, index);
    // Extras that are not sized yet are replaced by defaults, so an image can still be written
    // from this const method.
    const SoldierExtras& x = xp != nullptr ? *xp : kNone;
    using namespace hm_soldier;
    WireWriter w(image, HostMessageTable()[HM_SOLDIER].size);
    w.Put(kMessageTypeField, HM_SOLDIER);
    // The qualified names are needed: the parameters `index` and `side` hide the fields of the
    // same name that the using directive brings in.
    w.Put(hm_soldier::index, index);
    w.Put(hm_soldier::side, side);
    w.Put(kind, s->kind);
    w.Put(team, s->team);
    w.PutText(name, s->data.name);
    w.Put(rank, s->data.rank);
    w.Put(experience, s->data.experience);
    w.Put(rosterValue, x.rosterValue);
    for (int i = 0; i < kWeaponSlots; ++i) {
        // Of each slot's stock only the smoke count travels. The joiner's counts for the other
        // kinds are not touched by this record.
        w.Put(ammunition, s->stock[i][kSmokeKind], static_cast<size_t>(i));
        w.Put(weapons, s->weapons[i], static_cast<size_t>(i));
    }
    w.Put(health, s->health);
    w.Put(suppression, s->suppression);
    w.Put(morale, s->moraleState);
    w.Put(posture, s->posture);
    w.Put(tile, s->tile);
    w.Put(element, s->element);
    w.Put(facing, s->facing);
    // 255 asks for no sprite refresh. BuildSoldierRecord overwrites it with the caller's slot
    // after the image is written.
    w.Put(refreshSlot, 255);
    // Action slot 0 goes into the body fields and slot 1 into the weapon fields. The refresh slot
    // uses the same two numbers.
    w.Put(bodyAction, s->slots[0].code);
    w.Put(bodyDuration, s->slots[0].duration);
    w.Put(bodyTargetTile, s->slots[0].targetTile);
    w.Put(bodyTargetElement, s->slots[0].targetElement);
    w.Put(bodyCounter, s->slots[0].changeCount);
    w.Put(weaponAction, s->slots[1].code);
    w.Put(weaponDuration, s->slots[1].duration);
    w.Put(weaponTargetTile, s->slots[1].targetTile);
    w.Put(weaponTargetElement, s->slots[1].targetElement);
    w.Put(weaponCounter, s->slots[1].changeCount);
    w.Put(selectedSlot, s->weaponState.selectedSlot);
    w.Put(stateByte, x.stateByte);
    w.Put(spotted, s->spotted);
    w.Put(loadedValue, x.loadedValue);
    w.Put(statusCode, s->shownStatus);
    w.Put(roundsLeft, s->shownRounds);
    // On the host this holds a colour index. On the joiner the same member holds the finished
    // 16-bit colour, so the field has its sent meaning only in an image written by the host.
    w.Put(colourIndex, x.colour);
    w.Put(displayState, s->shownState);
    w.Put(targetTeam, s->lastTargetTeam);
    w.Put(riding, x.riding);
    // The wire's riding team is the soldier's home team, checked against his own side when it is
    // stored.
    w.Put(ridingTeam, s->homeTeam);
    return true;
}

// Counterpart of StoreTeamImage, with the same rules as the soldier image: a full-size buffer,
// false for a missing team, defaults for missing extras.
bool NetRecords::WriteTeamImage(int side, int index, uint8_t* image) const {
    const BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) return false;
    static const TeamExtras kNone;
    const TeamExtras* xp = extras_.Team(side, index);
    const TeamExtras& x = xp != nullptr ? *xp : kNone;
    using namespace hm_team;
    WireWriter w(image, HostMessageTable()[HM_TEAM].size);
    w.Put(kMessageTypeField, HM_TEAM);
    w.Put(id, index);
    w.Put(hm_team::side, side);
    w.PutText(name, t->data.name);
    w.Put(teamType, t->data.teamType);
    for (int i = 0; i < kMemberSlots; ++i) w.Put(members, t->data.members[i], static_cast<size_t>(i));
    w.Put(vehicle, t->data.vehicle);
    w.Put(rosterValue, t->data.formationId);
    // The team's roster value is its formation id, whereas the soldier's field of that name comes
    // from the extras.
    w.Put(teamClass, t->teamClass);
    w.Put(status, t->status);
    w.Put(memberCount, t->memberCount);
    w.Put(kept86, x.kept86);
    // The order gunner, loader, fourth role is fixed by position alone, so StoreTeamImage has to
    // read the three elements in the same order.
    w.Put(crew, t->gunner, 0);
    w.Put(crew, t->loader, 1);
    w.Put(crew, t->fourthRole, 2);
    w.Put(facing, t->facing);
    w.Put(tile, t->tile);
    w.Put(element, t->element);
    w.Put(experience, t->averageExperience);
    w.Put(averageMorale, t->averageMorale);
    w.Put(postureClass, t->postureClass);
    w.Put(morale, t->teamMorale);
    w.Put(kept108, x.kept108);
    w.Put(positionState, x.positionState);
    for (size_t i = 0; i < x.syncWords.size(); ++i) w.Put(syncWords, x.syncWords[i], i);
    for (size_t i = 0; i < x.syncWords2.size(); ++i) w.Put(syncWords2, x.syncWords2[i], i);
    w.Put(syncByte, x.syncByte);
    w.Put(orderType, t->shownOrderCommand);
    w.Put(orderFlag, t->shownOrderFlag);
    w.Put(orderMode, t->shownOrderMove);
    w.Put(statusCode, t->shownStatus);
    w.Put(canFire, t->canFireCopy);
    w.Put(flag, t->lostVehicleFlag);
    w.Put(barColour, x.barColour);
    w.Put(rangeClass, x.rangeClass);
    w.Put(known, x.known);
    for (int i = 0; i < 3; ++i) w.Put(markerTiles, t->markerTiles[i], static_cast<size_t>(i));
    w.Put(kept196, x.kept196);
    // Taken from the extras and not from t->carried. RefreshTeamDisplay copies one to the other,
    // so a change of `carried` shows only after a refresh.
    w.Put(limber, x.limber);
    return true;
}

// Vehicles have no extras and no display values to refresh, so this reads straight from the record
// and serves both the full and the partial message.
bool NetRecords::WriteVehicleImage(int side, int index, uint8_t* image) const {
    const BattleVehicle* v = FindVehicle(side, index);
    if (v == nullptr) return false;
    using namespace hm_vehicle;
    WireWriter w(image, HostMessageTable()[HM_VEHICLE].size);
    w.Put(kMessageTypeField, HM_VEHICLE);
    w.Put(driveElement, v->driveElement);
    w.Put(hm_vehicle::index, index);
    w.Put(owner, v->ownerTeam);
    w.Put(hm_vehicle::side, side);
    w.Put(damage, v->damage);
    w.Put(vehicleType, v->data.vehicleType);
    for (int i = 0; i < kSeats; ++i) w.Put(seats, v->seats[i], static_cast<size_t>(i));
    for (int g = 0; g < kGunPlaces; ++g) {
        w.Put(hullWeapons, v->mount[0].weapons[g], static_cast<size_t>(g));
        w.Put(turretWeapons, v->mount[1].weapons[g], static_cast<size_t>(g));
        // The two-dimensional rounds table is flattened row by row. With four kinds, gun place 1
        // and kind 2 would land on element 1 * 4 + 2 = 6. OnVehicle uses the same formula.
        for (int k = 0; k < kKinds; ++k) {
            w.Put(hullAmmunition, v->mount[0].rounds[g][k], static_cast<size_t>(g * kKinds + k));
            w.Put(turretAmmunition, v->mount[1].rounds[g][k], static_cast<size_t>(g * kKinds + k));
        }
    }
    w.Put(hullFacing, v->mount[0].facing);
    w.Put(hullTarget, v->mount[0].desiredFacing);
    w.Put(turretFacing, v->mount[1].facing);
    w.Put(turretTarget, v->mount[1].desiredFacing);
    // The speed and the movement state travel under these two names, and `blocked` under kept137.
    // The readers map them back the same way.
    w.Put(kept106, v->speed);
    w.Put(kept108, v->movementState);
    w.Put(element, v->element);
    w.Put(tile, v->tile);
    w.Put(driveTile, v->driveTile);
    w.Put(stateCode, v->groundState);
    w.Put(offsets, v->subX, 0);
    w.Put(offsets, v->subY, 1);
    w.Put(driveOffsets, v->nextSubX, 0);
    w.Put(driveOffsets, v->nextSubY, 1);
    // The heights are signed but travel as raw bytes: -3 is sent as 253, and the cast to int8_t on
    // arrival makes it -3 again.
    uint8_t heightBytes[9];
    for (int i = 0; i < 9; ++i) heightBytes[i] = static_cast<uint8_t>(v->heights[i]);
    w.PutBytes(heights, heightBytes, sizeof heightBytes);
    w.Put(kept137, v->blocked);
    w.Put(carried, v->carriedTeam);
    return true;
}

bool NetRecords::WriteWeaponImage(int index, uint8_t* image) const {
    const WeaponInstance* wi = FindWeaponInstance(index);
    if (wi == nullptr) return false;
    using namespace hm_weapon;
    WireWriter w(image, HostMessageTable()[HM_WEAPON].size);
    w.Put(kMessageTypeField, HM_WEAPON);
    w.Put(hm_weapon::index, index);
    w.Put(weaponType, wi->weaponType);
    // A vehicle of -1 becomes 255 in its byte, which OnWeapon turns back into -1.
    w.Put(mount, static_cast<uint8_t>(wi->vehicle), 0);
    w.Put(mount, wi->mount, 1);
    w.Put(mount, wi->gun, 2);
    // Only bits 1 to 3 of the state are sent, moved down to 0 to 2. A state of binary 1011 gives
    // 101, which is 5; its lowest bit stays on the host.
    w.Put(stateBits, (wi->state >> 1) & 7u);
    w.Put(loaded, wi->loadedKind | (wi->loadKind << 8));
    w.Put(rounds, wi->roundsLeft);
    return true;
}

// ---- host: builders ----

bool NetRecords::BuildSoldierRecord(int side, int index, int slot, uint8_t* message) {
    if (FindSoldier(side, index) == nullptr) return false;
    // Must come before the refresh, which returns without doing anything when the soldier has no
    // extras. The message would then go out with old display values.
    if (extras_.Soldier(side, index) == nullptr) extras_.Resize();
    RefreshSoldierDisplay(side, index);
    WriteSoldierImage(side, index, message);
    // Has to follow the image, which puts 255 in this byte. Only the low byte of the slot is kept,
    // so -1 also arrives as 255, meaning no refresh.
    WireStore(message + hm_soldier::refreshSlot.offset, 1, WireOrder::Little, static_cast<uint8_t>(slot));
    return true;
}

bool NetRecords::BuildTeamRecord(int side, int index, uint8_t* message) {
    if (FindTeam(side, index) == nullptr) return false;
    // As for the soldier, the extras must exist before the refresh, and the refresh must run
    // before the image is written.
    if (extras_.Team(side, index) == nullptr) extras_.Resize();
    RefreshTeamDisplay(side, index);
    return WriteTeamImage(side, index, message);
}

bool NetRecords::BuildVehicleRecord(int side, int index, uint8_t* message) { return WriteVehicleImage(side, index, message); }

bool NetRecords::BuildVehiclePartial(int side, int index, uint8_t* message) {
    // Goes by way of the full image, so both vehicle messages share one set of conversions. The
    // 140 bytes are the size of HM_VEHICLE and must grow with it. Seats, weapons and ammunition
    // are left out of the partial message; a change in those needs the full record.
    uint8_t full[140];
    if (!WriteVehicleImage(side, index, full)) return false;
    const WireReader r(full, sizeof full);
    WireWriter w(message, HostMessageTable()[HM_VEHICLE_PARTIAL].size);
    w.Put(kMessageTypeField, HM_VEHICLE_PARTIAL);
    w.Put(hm_vehicle_partial::driveElement, r.Get(hm_vehicle::driveElement));
    w.Put(hm_vehicle_partial::index, r.Get(hm_vehicle::index));
    w.Put(hm_vehicle_partial::owner, r.Get(hm_vehicle::owner));
    w.Put(hm_vehicle_partial::side, r.Get(hm_vehicle::side));
    w.Put(hm_vehicle_partial::damage, r.Get(hm_vehicle::damage));
    w.Put(hm_vehicle_partial::vehicleType, r.Get(hm_vehicle::vehicleType));
    w.Put(hm_vehicle_partial::hullFacing, r.Get(hm_vehicle::hullFacing));
    w.Put(hm_vehicle_partial::turretFacing, r.Get(hm_vehicle::turretFacing));
    w.Put(hm_vehicle_partial::hullTarget, r.Get(hm_vehicle::hullTarget));
    w.Put(hm_vehicle_partial::turretTarget, r.Get(hm_vehicle::turretTarget));
    w.Put(hm_vehicle_partial::kept106, r.Get(hm_vehicle::kept106));
    w.Put(hm_vehicle_partial::kept108, r.Get(hm_vehicle::kept108));
    w.Put(hm_vehicle_partial::element, r.Get(hm_vehicle::element));
    w.Put(hm_vehicle_partial::tile, r.Get(hm_vehicle::tile));
    w.Put(hm_vehicle_partial::driveTile, r.Get(hm_vehicle::driveTile));
    w.Put(hm_vehicle_partial::stateCode, r.Get(hm_vehicle::stateCode));
    for (size_t i = 0; i < 2; ++i) {
        w.Put(hm_vehicle_partial::offsets, r.Get(hm_vehicle::offsets, i), i);
        w.Put(hm_vehicle_partial::driveOffsets, r.Get(hm_vehicle::driveOffsets, i), i);
    }
    // The heights are copied as bytes from the full image, where they are already in wire form.
    w.PutBytes(hm_vehicle_partial::heights, full + hm_vehicle::heights.offset, hm_vehicle::heights.width);
    w.Put(hm_vehicle_partial::kept137, r.Get(hm_vehicle::kept137));
    w.Put(hm_vehicle_partial::carried, r.Get(hm_vehicle::carried));
    return true;
}

bool NetRecords::BuildWeaponRecord(int index, uint8_t* message) { return WriteWeaponImage(index, message); }

// ---- host: direct senders ----

bool NetRecords::BuildMapDamage(int slot, uint8_t* m) {
    const MapDamageSlot* d = GetMapDamageSlot(slot);
    if (d == nullptr) return false;
    WireWriter w(m, HostMessageTable()[HM_MAP_DAMAGE].size);
    w.Put(kMessageTypeField, HM_MAP_DAMAGE);
    w.Put(hm_map_damage::tile, d->tile);
    w.Put(hm_map_damage::element, d->element);
    w.Put(hm_map_damage::value1, d->fire);
    // Four separate values share one byte field, told apart by position only. OnMapDamage reads
    // them in this order.
    w.Put(hm_map_damage::bytes, d->effect, 0);
    w.Put(hm_map_damage::bytes, d->destroy, 1);
    w.Put(hm_map_damage::bytes, d->blast, 2);
    w.Put(hm_map_damage::bytes, d->crush, 3);
    w.Put(hm_map_damage::value2, d->value);
    // The id is looked up in the map at the moment of building. The message has to be built after
    // the damage has changed the element, or the joiner is told the old one.
    w.Put(hm_map_damage::elementId, MapElementIdAt(d->tile, d->element));
    return true;
}

bool NetRecords::SendOrderNode(const OrderNode& node) {
    if (!PeerLinked()) return false;
    uint8_t m[kMaxOrderNodeMessage];
    // Order nodes vary in length, so the buffer has the maximum size and only the returned size is
    // sent. A size of 0 means that nothing was written, and the method returns false.
    const size_t size = WriteOrderNodeMessage(HM_ORDER_NODE, node, false, m, sizeof m);
    return size != 0 && SendDirect(m, size);
}

bool NetRecords::SendWorldReset() {
    if (!PeerLinked()) return false;
    const BattleTableSizes s = CurrentBattleTableSizes();
    uint8_t m[24];
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_RESET_WORLD);
    for (size_t side = 0; side < 2; ++side) {
        w.Put(hm_reset_world::soldiers, s.soldiers[side], side);
        w.Put(hm_reset_world::teamsInUse, s.teamsInUse[side], side);
        w.Put(hm_reset_world::teamSlots, s.teamSlots[side], side);
        w.Put(hm_reset_world::vehicles, s.vehicles[side], side);
    }
    w.Put(hm_reset_world::weapons, s.weapons);
    const bool sent = SendDirect(m, sizeof m);
    // The flag is set only once the message has gone out, so a failed send does not look like a
    // reset the joiner has had.
    if (sent) session_.SetWorldResetSent(true);
    return sent;
}

// The type byte is the whole content; OnAck acts on the arrival and reads nothing from the
// message.
bool NetRecords::SendAck() {
    if (!PeerLinked()) return false;
    uint8_t m[4];
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_ACK);
    return SendDirect(m, sizeof m);
}

// `record18` must point to at least 18 readable bytes, or be null when there is no record to send.
bool NetRecords::SendCampaignBattleSetup(const uint8_t* record18) {
    if (!PeerLinked()) return false;
    uint8_t m[24];
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_BATTLE_SETUP);
    if (record18 != nullptr) {
        w.PutBytes(hm_battle_setup::record, record18, 18);
    } else {
        // Without a record, bytes 10 to 21 of the message are filled with 0xFF (10 + 12 = 22). The
        // last two bytes of the 24 are not touched.
        std::memset(m + 10, 0xFF, 12);
    }
    return SendDirect(m, sizeof m);
}

// False also when the side has no such record. The flag comes from the same lookup and travels
// beside the data block, not inside it.
bool NetRecords::SendSideSoldierRecord(int side, int index) {
    uint8_t flag = 0;
    const RosterSoldierData* data = SideSoldierRecord(side, index, &flag);
    if (data == nullptr || !PeerLinked()) return false;
    uint8_t m[80];
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_SIDE_SOLDIER_RECORD);
    w.Put(hm_side_soldier_record::side, side);
    w.Put(hm_side_soldier_record::index, index);
    uint8_t block[68];
    EncodeRosterSoldierData(*data, block);
    w.PutBytes(hm_side_soldier_record::data, block, sizeof block);
    w.Put(hm_side_soldier_record::flag, flag);
    return SendDirect(m, sizeof m);
}

// Lays the soldier out at fixed byte positions, so the result depends neither on the struct's
// padding nor on the machine's byte order. `bytes` must have room for 68. Each position here has
// its twin in DecodeRosterSoldierData.
void EncodeRosterSoldierData(const RosterSoldierData& data, uint8_t* bytes) {
    // The caller's block is not initialised. Clearing it makes a byte that no field covers go out
    // as zero.
    std::memset(bytes, 0, 68);
    std::memcpy(bytes, data.name, sizeof data.name);
    // Forces a terminator, so a name that fills the whole array loses its last character.
    bytes[sizeof data.name - 1] = 0;
    // Signed words go out by way of uint16_t, low byte first: -2 is 0xFFFE and is stored as FE FF.
    const auto word = [&](size_t at, int16_t v) { WireStore(bytes + at, 2, WireOrder::Little, static_cast<uint16_t>(v)); };
    word(32, data.soldierType);
    bytes[34] = data.teamSlot;
    bytes[35] = data.rank;
    word(36, data.combinedRating);
    word(38, data.attributeA);
    word(40, data.attributeB);
    word(42, data.experience);
    word(44, data.morale);
    word(46, data.role);
    word(48, data.servicePoints);
    std::memcpy(bytes + 50, data.awards, sizeof data.awards);
    bytes[55] = data.wounds;
    bytes[56] = data.health;
    std::memcpy(bytes + 57, data.battleCounters, sizeof data.battleCounters);
    WireStore(bytes + 64, 4, WireOrder::Little, static_cast<uint32_t>(data.roleCode));
}

// Reverses the encoder and needs 68 readable bytes. Numbers are taken as they come, without range
// checks, so a caller that uses one as an index has to test it first.
RosterSoldierData DecodeRosterSoldierData(const uint8_t* bytes) {
    RosterSoldierData data{};
    std::memcpy(data.name, bytes, sizeof data.name);
    // The bytes may come from a peer, so the terminator is set here again and not taken for
    // granted.
    data.name[sizeof data.name - 1] = '\0';
    // The cast to int16_t brings the sign back: FE FF loads as 0xFFFE and becomes -2.
    const auto word = [&](size_t at) { return static_cast<int16_t>(WireLoad(bytes + at, 2, WireOrder::Little)); };
    data.soldierType = word(32);
    data.teamSlot = bytes[34];
    data.rank = bytes[35];
    data.combinedRating = word(36);
    data.attributeA = word(38);
    data.attributeB = word(40);
    data.experience = word(42);
    data.morale = word(44);
    data.role = word(46);
    data.servicePoints = word(48);
    std::memcpy(data.awards, bytes + 50, sizeof data.awards);
    data.wounds = bytes[55];
    data.health = bytes[56];
    std::memcpy(data.battleCounters, bytes + 57, sizeof data.battleCounters);
    data.roleCode = static_cast<int32_t>(WireLoad(bytes + 64, 4, WireOrder::Little));
    return data;
}

// ---- joiner: handlers ----

void NetRecords::InstallHandlers(NetPump& pump) {
    // The handlers capture `this`, so this object must stay at its address and live for as long as
    // the pump can call them.
    pump.SetHostHandler(HM_SOLDIER, [this](const uint8_t* m, size_t n) { OnSoldier(m, n); });
    pump.SetHostHandler(HM_TEAM, [this](const uint8_t* m, size_t n) { OnTeam(m, n); });
    pump.SetHostHandler(HM_VEHICLE, [this](const uint8_t* m, size_t n) { OnVehicle(m, n); });
    pump.SetHostHandler(HM_VEHICLE_PARTIAL, [this](const uint8_t* m, size_t n) { OnVehiclePartial(m, n); });
    pump.SetHostHandler(HM_WEAPON, [this](const uint8_t* m, size_t n) { OnWeapon(m, n); });
    pump.SetHostHandler(HM_MAP_DAMAGE, [this](const uint8_t* m, size_t n) { OnMapDamage(m, n); });
    pump.SetHostHandler(HM_ORDER_NODE, [this](const uint8_t* m, size_t n) { OnOrderNode(m, n); });
    pump.SetHostHandler(HM_RESET_WORLD, [this](const uint8_t* m, size_t n) { OnResetWorld(m, n); });
    pump.SetHostHandler(HM_TEAM_COUNT, [this](const uint8_t* m, size_t n) { OnTeamCount(m, n); });
    pump.SetHostHandler(HM_ACK, [this](const uint8_t* m, size_t n) { OnAck(m, n); });
    pump.SetHostHandler(HM_BATTLE_SETUP, [this](const uint8_t* m, size_t n) { OnBattleSetup(m, n); });
    pump.SetHostHandler(HM_TURN_ORDERS, [this](const uint8_t* m, size_t n) { OnTurnOrders(m, n); });
    pump.SetHostHandler(HM_SIDE_SOLDIER_RECORD, [this](const uint8_t* m, size_t n) { OnSideSoldierRecord(m, n); });
}

// Side first, then index, because the index only means something within a valid side. The store
// comes before both sprite calls, so that these see the new values.
void NetRecords::OnSoldier(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t sd = r.Get(hm_soldier::side);
    if (!ValidSide(sd)) return Refuse(RecordRefusal::Side);
    const int s = static_cast<int>(sd);
    const int64_t i = r.Get(hm_soldier::index);
    if (i < 0 || FindSoldier(s, static_cast<int>(i)) == nullptr) return Refuse(RecordRefusal::Index);
    StoreSoldierImage(s, static_cast<int>(i), m, true);
    session_.CountRecordApplied();
    const int slot = static_cast<int>(r.Get(hm_soldier::refreshSlot));
    effects_->SyncSoldierSprite(static_cast<int>(i), s);
    // A refresh slot of 0 or 1 updates the sprite for that action slot at the current battle
    // clock. The 255 of a plain record, and all updates outside a battle, are skipped.
    if (effects_->IsInBattle() && (slot == 0 || slot == 1)) {
        effects_->UpdateSoldierSprite(static_cast<int>(i), s, effects_->BattleClock(), slot);
    }
}

// Expects a complete HM_SOLDIER image. `colourPresent` says whether its colour index was really
// sent: an image written on the joiner holds a finished colour in that field, and converting it a
// second time would give a wrong one.
void NetRecords::StoreSoldierImage(int s, int index, const uint8_t* image, bool colourPresent) {
    BattleSoldier* rec = FindSoldier(s, index);
    if (rec == nullptr) return;
    // After the resize an existing soldier has extras, so the reference taken below is valid.
    // Without this step the first record after loading could meet an empty table.
    if (extras_.Soldier(s, index) == nullptr) extras_.Resize();
    const WireReader r(image, HostMessageTable()[HM_SOLDIER].size);
    using namespace hm_soldier;
    const int i = index;
    SoldierExtras& x = *extras_.Soldier(s, index);
    rec->kind = static_cast<int16_t>(r.Get(kind));
    // This and the other references are turned into none when they do not fit the current tables,
    // so later code can index with what is stored. The tables must have their final size by now,
    // or good references are lost.
    rec->team = CheckedTeamRef(s, r.Get(team));
    char text[32] = {};
    r.GetBytes(name, text, sizeof text);
    // Ends the text within the buffer, so strlen below finds at most 31 characters even if the
    // sender filled all 32.
    text[31] = '\0';
    // The copy below leaves out the terminator, so the cleared array supplies it. Clearing also
    // removes the tail of a longer earlier name.
    std::memset(rec->data.name, 0, sizeof rec->data.name);
    std::memcpy(rec->data.name, text, std::strlen(text));
    rec->data.rank = static_cast<uint8_t>(r.Get(rank));
    rec->data.experience = static_cast<int16_t>(r.Get(experience));
    x.rosterValue = static_cast<int32_t>(r.Get(rosterValue));
    for (size_t k = 0; k < kWeaponSlots; ++k) {
        rec->stock[k][kSmokeKind] = static_cast<int16_t>(r.Get(ammunition, k));
        rec->weapons[k] = CheckedWeaponRef(r.Get(weapons, k));
    }
    rec->health = static_cast<uint8_t>(r.Get(health));
    rec->suppression = static_cast<uint8_t>(r.Get(suppression));
    rec->moraleState = static_cast<uint8_t>(r.Get(morale));
    rec->posture = static_cast<uint8_t>(r.Get(posture));
    rec->tile = CheckedTileRef(r.Get(tile));
    rec->element = CheckedElementRef(r.Get(element));
    rec->facing = CheckedFacingRef(r.Get(facing));
    rec->slots[0].code = static_cast<int32_t>(r.Get(bodyAction));
    rec->slots[0].duration = static_cast<int32_t>(r.Get(bodyDuration));
    rec->slots[0].targetTile = CheckedTileRef(r.Get(bodyTargetTile));
    rec->slots[0].targetElement = CheckedElementRef(r.Get(bodyTargetElement));
    rec->slots[0].changeCount = static_cast<int16_t>(r.Get(bodyCounter));
    rec->slots[1].code = static_cast<int32_t>(r.Get(weaponAction));
    rec->slots[1].duration = static_cast<int32_t>(r.Get(weaponDuration));
    rec->slots[1].targetTile = CheckedTileRef(r.Get(weaponTargetTile));
    rec->slots[1].targetElement = CheckedElementRef(r.Get(weaponTargetElement));
    rec->slots[1].changeCount = static_cast<int16_t>(r.Get(weaponCounter));
    const int64_t selected = r.Get(selectedSlot);
    // Any slot past the last is stored as 255, the value RefreshSoldierDisplay treats as no weapon
    // selected.
    rec->weaponState.selectedSlot = selected < kWeaponSlots ? static_cast<uint8_t>(selected) : uint8_t{255};
    x.stateByte = static_cast<uint8_t>(r.Get(stateByte));
    rec->spotted = static_cast<uint8_t>(r.Get(spotted));
    x.loadedValue = static_cast<uint16_t>(r.Get(loadedValue));
    rec->shownStatus = static_cast<int16_t>(r.Get(statusCode));
    rec->shownRounds = static_cast<int16_t>(r.Get(roundsLeft));
    if (colourPresent) {
        // The index becomes a 16-bit colour once, on arrival, so drawing needs no lookup.
        // colourSent records that the host has supplied one.
        x.colour = effects_->ColourFromIndex(static_cast<int>(r.Get(colourIndex)));
        x.colourSent = true;
    }
    rec->shownState = static_cast<int16_t>(r.Get(displayState));
    // The target belongs to the opposing side, so it is checked against that side's team slots.
    // The two sides can differ in number.
    rec->lastTargetTeam = CheckedTeamRef(OpposingSide(s), r.Get(targetTeam));
    x.riding = static_cast<uint8_t>(r.Get(riding));
    rec->homeTeam = CheckedTeamRef(s, r.Get(ridingTeam));
    (void)i;
}

// Acts on changes, not on values, so it needs the position and limber state from before the store.
// The two flags tell which of these fields the message really carried; a field that was not sent
// starts nothing.
void NetRecords::AfterTeamStored(BattleTeam& team, uint8_t previousPosition, uint8_t previousLimber,
                                 bool positionPresent, bool limberPresent) {
    const TeamExtras* x = extras_.Team(team.side, team.id);
    if (x == nullptr) return;
    // Applies to teams of the other side whose position state falls to 0. Going from 3 to 0 stamps
    // the position, while 3 to 1 does not, nor does 0 to 0, so repeated records do not stamp
    // again.
    if (positionPresent && team.side != effects_->LocalSide() && x->positionState == 0 && previousPosition != 0) {
        effects_->StampTeamPosition(team);
    }
    // The sprite is rebuilt only when the limber byte differs from the stored one, which spares
    // the work for most repeats of a record.
    if (limberPresent && x->limber != previousLimber) effects_->RebuildLimberedVehicleSprite(team);
}

void NetRecords::OnTeam(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t sd = r.Get(hm_team::side);
    if (!ValidSide(sd)) return Refuse(RecordRefusal::Side);
    const int s = static_cast<int>(sd);
    const int64_t i = r.Get(hm_team::id);
    if (i < 0 || FindTeam(s, static_cast<int>(i)) == nullptr) return Refuse(RecordRefusal::Index);
    // A full record carries every field, so both flags are true.
    StoreTeamImage(s, static_cast<int>(i), m, true, true);
    session_.CountRecordApplied();
}

// Expects a complete HM_TEAM image, whichever fields were sent, and ends by starting the follow-up
// work for position and limber changes. A missing team is passed over in silence, so callers that
// count refusals test for it first.
void NetRecords::StoreTeamImage(int s, int index, const uint8_t* image, bool positionPresent, bool limberPresent) {
    BattleTeam* t = FindTeam(s, index);
    if (t == nullptr) return;
    if (extras_.Team(s, index) == nullptr) extras_.Resize();
    TeamExtras& x = *extras_.Team(s, index);
    const WireReader r(image, HostMessageTable()[HM_TEAM].size);
    using namespace hm_team;
    const int i = index;
    // Must be read before the extras are overwritten further down, or AfterTeamStored would never
    // see a change.
    const uint8_t previousPosition = x.positionState;
    const uint8_t previousLimber = x.limber;
    t->id = static_cast<int16_t>(i);
    t->side = static_cast<int8_t>(s);
    char text[28] = {};
    r.GetBytes(name, text, sizeof text);
    text[27] = '\0';
    // Same scheme as the soldier's name: the cleared array supplies the terminator after the copy.
    std::memset(t->data.name, 0, sizeof t->data.name);
    std::memcpy(t->data.name, text, std::strlen(text));
    t->data.teamType = static_cast<int16_t>(r.Get(teamType));
    for (size_t k = 0; k < kMemberSlots; ++k) t->data.members[k] = CheckedSoldierRef(s, r.Get(members, k));
    t->data.vehicle = CheckedVehicleRef(s, r.Get(vehicle));
    t->data.formationId = static_cast<int32_t>(r.Get(rosterValue));
    t->teamClass = static_cast<int32_t>(r.Get(teamClass));
    t->status = static_cast<int32_t>(r.Get(status));
    t->memberCount = static_cast<int16_t>(r.Get(memberCount));
    x.kept86 = static_cast<uint8_t>(r.Get(kept86));
    t->gunner = CheckedSoldierRef(s, r.Get(crew, 0));
    t->loader = CheckedSoldierRef(s, r.Get(crew, 1));
    t->fourthRole = CheckedSoldierRef(s, r.Get(crew, 2));
    t->facing = CheckedFacingRef(r.Get(facing));
    t->tile = CheckedTileRef(r.Get(tile));
    t->element = CheckedElementRef(r.Get(element));
    t->averageExperience = static_cast<int16_t>(r.Get(experience));
    t->averageMorale = static_cast<int16_t>(r.Get(averageMorale));
    t->postureClass = static_cast<uint8_t>(r.Get(postureClass));
    t->teamMorale = static_cast<int16_t>(r.Get(morale));
    x.kept108 = static_cast<uint8_t>(r.Get(kept108));
    x.positionState = static_cast<uint8_t>(r.Get(positionState));
    // The reverse of RefreshTeamDisplay. The extras keep the byte as sent while the team's own
    // field is held to 4: a 7 stays 7 in the extras and is stored as 4 here.
    t->spotted = static_cast<uint8_t>(std::min<int64_t>(x.positionState, 4));
    for (size_t k = 0; k < x.syncWords.size(); ++k) x.syncWords[k] = static_cast<int16_t>(r.Get(syncWords, k));
    for (size_t k = 0; k < x.syncWords2.size(); ++k) x.syncWords2[k] = static_cast<int16_t>(r.Get(syncWords2, k));
    x.syncByte = static_cast<uint8_t>(r.Get(syncByte));
    t->shownOrderCommand = static_cast<int16_t>(r.Get(orderType));
    t->shownOrderFlag = static_cast<uint8_t>(r.Get(orderFlag));
    t->shownOrderMove = static_cast<int16_t>(r.Get(orderMode));
    t->shownStatus = static_cast<int16_t>(r.Get(statusCode));
    t->canFireCopy = static_cast<uint8_t>(r.Get(canFire));
    t->lostVehicleFlag = static_cast<uint8_t>(r.Get(flag));
    x.barColour = static_cast<uint16_t>(r.Get(barColour));
    x.rangeClass = static_cast<uint8_t>(r.Get(rangeClass));
    x.known = static_cast<uint8_t>(r.Get(known));
    for (size_t k = 0; k < 3; ++k) t->markerTiles[k] = CheckedTileRef(r.Get(markerTiles, k));
    x.kept196 = static_cast<int32_t>(r.Get(kept196));
    x.limber = static_cast<uint8_t>(r.Get(limber));
    // The joiner's carried state follows the host's limber byte, just as the host derives that
    // byte from `carried`.
    t->carried = x.limber;
    // Comes last, because it compares the extras just stored with the earlier values and hands the
    // updated team on.
    AfterTeamStored(*t, previousPosition, previousLimber, positionPresent, limberPresent);
}

// Stores the full record in the vehicle itself. The owner, seats, carried team and weapons refer
// to other tables, so those must already have their sizes from the world reset.
void NetRecords::OnVehicle(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    using namespace hm_vehicle;
    const int64_t sd = r.Get(side);
    if (!ValidSide(sd)) return Refuse(RecordRefusal::Side);
    const int s = static_cast<int>(sd);
    const int64_t i = r.Get(hm_vehicle::index);
    BattleVehicle* v = FindVehicle(s, static_cast<int>(i));
    if (v == nullptr) return Refuse(RecordRefusal::Index);
    v->driveElement = CheckedElementRef(r.Get(driveElement));
    v->ownerTeam = CheckedTeamRef(s, r.Get(owner));
    v->damage = static_cast<uint8_t>(r.Get(damage));
    v->data.vehicleType = static_cast<int16_t>(r.Get(vehicleType));
    // The crew is looked up among the vehicle's own side; a seat that fits no soldier there
    // becomes -1, an empty seat.
    for (size_t k = 0; k < kSeats; ++k) v->seats[k] = CheckedSoldierRef(s, r.Get(seats, k));
    for (size_t g = 0; g < kGunPlaces; ++g) {
        v->mount[0].weapons[g] = CheckedWeaponRef(r.Get(hullWeapons, g));
        v->mount[1].weapons[g] = CheckedWeaponRef(r.Get(turretWeapons, g));
        for (size_t k = 0; k < kKinds; ++k) {
            v->mount[0].rounds[g][k] = static_cast<int16_t>(r.Get(hullAmmunition, g * kKinds + k));
            v->mount[1].rounds[g][k] = static_cast<int16_t>(r.Get(turretAmmunition, g * kKinds + k));
        }
    }
    v->mount[0].facing = static_cast<int16_t>(r.Get(hullFacing));
    v->mount[0].desiredFacing = static_cast<int16_t>(r.Get(hullTarget));
    v->mount[1].facing = static_cast<int16_t>(r.Get(turretFacing));
    v->mount[1].desiredFacing = static_cast<int16_t>(r.Get(turretTarget));
    v->speed = static_cast<int16_t>(r.Get(kept106));
    v->movementState = static_cast<int32_t>(r.Get(kept108));
    v->element = CheckedElementRef(r.Get(element));
    v->tile = CheckedTileRef(r.Get(tile));
    v->driveTile = CheckedTileRef(r.Get(driveTile));
    v->groundState = static_cast<int32_t>(r.Get(stateCode));
    v->subX = static_cast<uint8_t>(r.Get(offsets, 0));
    v->subY = static_cast<uint8_t>(r.Get(offsets, 1));
    v->nextSubX = static_cast<uint8_t>(r.Get(driveOffsets, 0));
    v->nextSubY = static_cast<uint8_t>(r.Get(driveOffsets, 1));
    uint8_t heightBytes[9] = {};
    r.GetBytes(heights, heightBytes, sizeof heightBytes);
    // Takes the sign back from the raw byte, so 253 is stored as -3.
    for (int k = 0; k < 9; ++k) v->heights[k] = static_cast<int8_t>(heightBytes[k]);
    v->blocked = static_cast<uint8_t>(r.Get(kept137));
    v->carriedTeam = CheckedTeamRef(s, r.Get(carried));
    session_.CountRecordApplied();
}

// Taken only inside a battle; at other times it is refused as not ready. It updates movement,
// damage and owner, and leaves seats, weapons and ammunition as the last full record set them.
void NetRecords::OnVehiclePartial(const uint8_t* m, size_t n) {
    if (!effects_->IsInBattle()) return Refuse(RecordRefusal::NotReady);
    const WireReader r(m, n);
    using namespace hm_vehicle_partial;
    const int64_t sd = r.Get(side);
    if (!ValidSide(sd)) return Refuse(RecordRefusal::Side);
    const int s = static_cast<int>(sd);
    BattleVehicle* v = FindVehicle(s, static_cast<int>(r.Get(hm_vehicle_partial::index)));
    if (v == nullptr) return Refuse(RecordRefusal::Index);
    v->driveElement = CheckedElementRef(r.Get(driveElement));
    v->ownerTeam = CheckedTeamRef(s, r.Get(owner));
    v->damage = static_cast<uint8_t>(r.Get(damage));
    v->data.vehicleType = static_cast<int16_t>(r.Get(vehicleType));
    v->mount[0].facing = static_cast<int16_t>(r.Get(hullFacing));
    v->mount[1].facing = static_cast<int16_t>(r.Get(turretFacing));
    v->mount[0].desiredFacing = static_cast<int16_t>(r.Get(hullTarget));
    v->mount[1].desiredFacing = static_cast<int16_t>(r.Get(turretTarget));
    v->speed = static_cast<int16_t>(r.Get(kept106));
    v->movementState = static_cast<int32_t>(r.Get(kept108));
    v->element = CheckedElementRef(r.Get(element));
    v->tile = CheckedTileRef(r.Get(tile));
    v->driveTile = CheckedTileRef(r.Get(driveTile));
    v->groundState = static_cast<int32_t>(r.Get(stateCode));
    v->subX = static_cast<uint8_t>(r.Get(offsets, 0));
    v->subY = static_cast<uint8_t>(r.Get(offsets, 1));
    v->nextSubX = static_cast<uint8_t>(r.Get(driveOffsets, 0));
    v->nextSubY = static_cast<uint8_t>(r.Get(driveOffsets, 1));
    uint8_t heightBytes[9] = {};
    r.GetBytes(heights, heightBytes, sizeof heightBytes);
    for (int k = 0; k < 9; ++k) v->heights[k] = static_cast<int8_t>(heightBytes[k]);
    v->blocked = static_cast<uint8_t>(r.Get(kept137));
    v->carriedTeam = CheckedTeamRef(s, r.Get(carried));
    // Comes after the new facings are stored, since the headings are refreshed for a limbered
    // owner. An owner refused by the check above is -1 and finds no team, so nothing happens.
    if (BattleTeam* owner = FindTeam(s, v->ownerTeam)) {
        const TeamExtras* x = extras_.Team(s, v->ownerTeam);
        if (x != nullptr && x->limber != 0) effects_->RefreshVehicleHeadings(*owner);
    }
}

void NetRecords::OnWeapon(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    using namespace hm_weapon;
    // Weapons have no side; the index runs over one table for the whole battle.
    WeaponInstance* wi = FindWeaponInstance(static_cast<int>(r.Get(hm_weapon::index)));
    if (wi == nullptr) return Refuse(RecordRefusal::Index);
    wi->weaponType = static_cast<int16_t>(r.Get(weaponType));
    const int64_t vehicleByte = r.Get(mount, 0);
    // 255 stands for no vehicle and becomes -1; any other byte is kept as it came.
    wi->vehicle = vehicleByte == 255 ? int16_t{-1} : static_cast<int16_t>(vehicleByte);
    wi->mount = static_cast<uint8_t>(r.Get(mount, 1));
    wi->gun = static_cast<uint8_t>(r.Get(mount, 2));
    // Replaces bits 1 to 3 and keeps the joiner's other state bits. With a state of 0x19 and 5 on
    // the wire, 0x19 without 0xE is 0x11, and 5 << 1 is 0xA, which makes 0x1B.
    wi->state = (wi->state & ~0xEu) | ((static_cast<uint32_t>(r.Get(stateBits)) & 7u) << 1);
    const int64_t loadedWord = r.Get(loaded);
    // Splits the word the writer packed: 258 gives loaded kind 2 and load kind 1.
    wi->loadedKind = static_cast<uint8_t>(loadedWord & 0xFF);
    wi->loadKind = static_cast<uint8_t>((loadedWord >> 8) & 0xFF);
    wi->roundsLeft = static_cast<int16_t>(r.Get(rounds));
    session_.CountRecordApplied();
}

void NetRecords::OnMapDamage(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    BattleMapRecords& records = CurrentBattleMap().records;
    std::vector<MapDamageSlot>& table = records.damage;
    int slot = -1;
    // Takes the first free slot, a tile of -1 being the mark of a free one. The joiner picks its
    // own slot, so slot numbers need not match the host's.
    for (size_t k = 0; k < table.size(); ++k) {
        if (table[k].tile == -1) {
            slot = static_cast<int>(k);
            break;
        }
    }
    // With no free slot the message ends here, and the element on the map is not changed either.
    if (slot < 0) return;
    MapDamageSlot& d = table[static_cast<size_t>(slot)];
    // A tile that is off the map would read as a free slot again (-1) or
    // point past the tiles: refused.
    const int16_t tile = CheckedTileRef(r.Get(hm_map_damage::tile));
    if (tile < 0) return Refuse(RecordRefusal::Index);
    // Resets the whole slot, so a member the message does not carry starts from its default and
    // not from the slot's earlier use.
    d = MapDamageSlot{};
    d.tile = tile;
    d.element = CheckedElementRef(r.Get(hm_map_damage::element));
    d.fire = static_cast<int32_t>(r.Get(hm_map_damage::value1));
    d.effect = static_cast<uint8_t>(r.Get(hm_map_damage::bytes, 0));
    d.destroy = static_cast<uint8_t>(r.Get(hm_map_damage::bytes, 1));
    d.blast = static_cast<uint8_t>(r.Get(hm_map_damage::bytes, 2));
    d.crush = static_cast<uint8_t>(r.Get(hm_map_damage::bytes, 3));
    d.value = static_cast<int32_t>(r.Get(hm_map_damage::value2));
    // The element as the host's damage left it (an id that is not the map's
    // changes nothing).
    ApplyMapElementChange(d.tile, d.element, static_cast<int>(r.Get(hm_map_damage::elementId)));
    // damageCount is one past the highest slot in use. With a count of 5, filling slot 5 makes it
    // 6. Filling a gap below the count goes to the other branch, which searches the table for the
    // highest used slot again.
    if (slot >= records.damageCount) {
        records.damageCount = static_cast<int16_t>(slot + 1);
    } else {
        int16_t count = 0;
        for (size_t k = 0; k < table.size(); ++k) {
            if (table[k].tile != -1) count = static_cast<int16_t>(k + 1);
        }
        records.damageCount = count;
    }
}

void NetRecords::OnOrderNode(const uint8_t* m, size_t n) {
    // The node is decoded on its own and belongs to this pointer until the end, so each refusal
    // below frees it and leaves the list alone.
    std::unique_ptr<OrderNode> node = NewOrderNode();
    if (!ReadOrderNodeMessage(m, n, *node)) return Refuse(RecordRefusal::Index);
    OrderNode& o = *node;
    // A host relays nodes of its sides' teams in play, or of a side (team
    // -1): nothing else is kept, so the list stays within the tables.
    if (!ValidSide(o.side)) return Refuse(RecordRefusal::Side);
    if (o.teamId != -1 && FindTeam(o.side, o.teamId) == nullptr) return Refuse(RecordRefusal::Index);
    // A team's new node waits beside the order it replaces until that
    // order's event removes it; past a few, the oldest of the team goes.
    OrderNodeList* list = GetActiveOrderList();
    // Counts the nodes already waiting for the same side and team. Orders of a whole side carry
    // team -1 and share one allowance per side in the same way.
    int ofTeam = 0;
    for (const OrderNode* k = list != nullptr ? list->first : nullptr; k != nullptr; k = k->next) {
        if (k->side == o.side && k->teamId == o.teamId) ++ofTeam;
    }
    // Makes room before the new node is added, so a team at the limit stays at the limit.
    if (ofTeam >= kMaxOrderNodesPerTeam) DeleteOrderNodeOfTeam(list, o.side, o.teamId);
    // The team ids resolved to this side's records (none for -1 or an id out
    // of range); the element kept on the tile.
    o.team = FindTeam(o.side, o.teamId);
    // The target side is tested by itself, because an order without a target may carry a side that
    // is neither 0 nor 1. The pointer is then null.
    o.targetTeam = ValidSide(o.targetSide) ? FindTeam(o.targetSide, o.targetTeamId) : nullptr;
    const WireReader r(m, n);
    const int64_t ownerSide = r.Get(order_node::waypointOwnerSide);
    o.waypointTeam =
        ValidSide(ownerSide) ? FindTeam(static_cast<int>(ownerSide), static_cast<int>(r.Get(order_node::waypointOwner))) : nullptr;
    o.element = CheckedElementRef(o.element);
    // Ownership passes to the list here, so the node's pointers and element have to be settled
    // before this call.
    AppendOrderNode(list, std::move(node));
}

void NetRecords::OnResetWorld(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    BattleTableSizes s;
    for (size_t side = 0; side < 2; ++side) {
        s.soldiers[side] = static_cast<int32_t>(r.Get(hm_reset_world::soldiers, side));
        s.teamsInUse[side] = static_cast<int32_t>(r.Get(hm_reset_world::teamsInUse, side));
        s.teamSlots[side] = static_cast<int32_t>(r.Get(hm_reset_world::teamSlots, side));
        // Masks the count to one byte, so a byte of 200 is read as 200 whether or not the field is
        // signed, and is then refused if it is above the limit.
        s.vehicles[side] = static_cast<int32_t>(r.Get(hm_reset_world::vehicles, side) & 0xFF);
    }
    s.weapons = static_cast<int32_t>(r.Get(hm_reset_world::weapons));
    // Must come before anything is resized, as the sizes would otherwise be used for allocation
    // unchecked.
    if (!BattleTableSizesAllowed(s)) return Refuse(RecordRefusal::Counts);
    // A loaded battle keeps the tables of its snapshot (the host's never
    // change size in a battle): the view's sprites, roster and pointers hold
    // their records, and other sizes would move them.
    const BattleTableSizes current = CurrentBattleTableSizes();
    // Refused only if all three hold: a battle is running, its tables are not empty, and the new
    // sizes differ. A reset with equal sizes is accepted and still clears the records; outside a
    // battle any allowed sizes will do.
    if (effects_->IsInBattle() && !SameTableSizes(current, BattleTableSizes{}) && !SameTableSizes(s, current))
        return Refuse(RecordRefusal::Counts);
    // Tables, order nodes and extras are all in their new state before the effects hear of it, so
    // sprite code can look up soldiers freely.
    ResizeTables(s);
    effects_->AfterTablesResized();
}

namespace {
// Where a team pointer points in the current tables, found by address alone
// (the record is never read): side -1 when it is not a slot of them.
struct TeamSlotRef {
    int side = -1;
    int index = -1;
};
// Compares addresses against each slot of both sides, so it has to run while the old tables still
// stand. Once they are replaced, the pointers match nothing.
TeamSlotRef LocateTeamSlot(const BattleTeam* team) {
    if (team == nullptr) return {};
    const BattleUnits& units = CurrentBattleUnits();
    for (int side = 0; side < 2; ++side) {
        const std::vector<BattleTeam>& teams = units.sides[side].teams;
        for (size_t i = 0; i < teams.size(); ++i) {
            if (&teams[i] == team) return {side, static_cast<int>(i)};
        }
    }
    return {};
}
// Looks the slot up in the tables as they are now; a side of -1 means there was no team and gives
// null.
BattleTeam* FindTeamSlot(const TeamSlotRef& ref) { return ref.side < 0 ? nullptr : FindTeam(ref.side, ref.index); }

// Keeps a node with the places of its three teams. The nodes live in their lists and do not move
// when the tables do, so the pointer holds as long as no node is deleted between noting and
// resolving.
struct OrderNodeTeams {
    OrderNode* node;
    TeamSlotRef team;
    TeamSlotRef waypointTeam;
    TeamSlotRef targetTeam;
};
// Covers the submitted and the active list, as nodes in both point into the team tables. A further
// list of such nodes would have to be added here.
std::vector<OrderNodeTeams> NoteOrderNodeTeams() {
    std::vector<OrderNodeTeams> out;
    for (OrderNodeList* list : {SubmittedOrderList(), GetActiveOrderList()}) {
        if (list == nullptr) continue;
        for (OrderNode* n = list->first; n != nullptr; n = n->next) {
            out.push_back({n, LocateTeamSlot(n->team), LocateTeamSlot(n->waypointTeam), LocateTeamSlot(n->targetTeam)});
        }
    }
    return out;
}
// Teams are found again by position, not by identity. A node that pointed to side 1, slot 4 gets
// the new slot 4, or null if that side now has fewer than five slots.
void ResolveOrderNodeTeams(const std::vector<OrderNodeTeams>& noted) {
    for (const OrderNodeTeams& t : noted) {
        t.node->team = FindTeamSlot(t.team);
        t.node->waypointTeam = FindTeamSlot(t.waypointTeam);
        t.node->targetTeam = FindTeamSlot(t.targetTeam);
    }
}
}  // namespace

// The order is fixed: the effects are warned and the node pointers noted while the old tables
// exist, then the tables are replaced, and only then can the pointers be resolved.
void NetRecords::ResizeTables(const BattleTableSizes& s) {
    effects_->BeforeTablesResized();
    const std::vector<OrderNodeTeams> nodes = NoteOrderNodeTeams();
    ResizeBattleTables(s);
    ResolveOrderNodeTeams(nodes);
    // Resize alone would keep the entries that still fit and hand the extras of old records to new
    // ones, so they are cleared first.
    extras_.Clear();
    extras_.Resize();
}

void NetRecords::OnTeamCount(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t sd = r.Get(hm_team_count::side);
    if (!ValidSide(sd)) return Refuse(RecordRefusal::Side);
    // The number of teams in play can grow up to the slots that exist, without a resize: with 12
    // slots, 12 is taken and 13 is refused.
    const int64_t count = r.Get(hm_team_count::teamsInUse);
    if (count > TeamSlotCount(static_cast<int>(sd))) return Refuse(RecordRefusal::Counts);
    CurrentBattleUnits().sides[sd].teamsInUse = static_cast<int16_t>(count);
}

// The acknowledgement is noted in each phase, but the banner is only taken down inside a battle.
void NetRecords::OnAck(const uint8_t*, size_t) {
    session_.SetAcknowledged(true);
    if (effects_->IsInBattle()) effects_->HideBanner();
}

void NetRecords::OnBattleSetup(const uint8_t* m, size_t n) {
    // The record is handed on as a raw pointer and not through a reader, so a message too short to
    // hold all of it must be dropped first.
    if (n < hm_battle_setup::record.End()) return;
    session_.StoreCampaignBattleSetup(m + hm_battle_setup::record.offset, hm_battle_setup::record.width);
    // Set after the record is stored, so the flag never stands without the data it announces.
    session_.SetCampaignBattleSetupFlag(true);
}

void NetRecords::OnTurnOrders(const uint8_t* m, size_t n) {
    // The same length rule as above, for the same reason: the session receives a pointer into the
    // message. The block is passed on without being interpreted here.
    if (n < turn_orders::block.End()) return;
    session_.SetReceivedTurnOrders(m + turn_orders::block.offset, turn_orders::block.width);
}

void NetRecords::OnSideSoldierRecord(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    const int64_t sd = r.Get(hm_side_soldier_record::side);
    if (!ValidSide(sd)) return Refuse(RecordRefusal::Side);
    const int64_t index = r.Get(hm_side_soldier_record::index);
    // The bound is the fixed size of the side's soldier list, not the number of soldiers in the
    // battle. These records can therefore arrive before a world reset has sized the tables.
    if (index < 0 || index >= kSideSoldierEntries) return Refuse(RecordRefusal::Index);
    uint8_t bytes[68] = {};
    r.GetBytes(hm_side_soldier_record::data, bytes, sizeof bytes);
    // Decoding first also ends the name with a terminator, so what is stored can be used as text.
    const RosterSoldierData data = DecodeRosterSoldierData(bytes);
    StoreSideSoldierRecord(static_cast<int>(sd), static_cast<int>(index), data,
                           static_cast<uint8_t>(r.Get(hm_side_soldier_record::flag)));
    session_.CountRecordApplied();
}
