/*
 * Carries out support from outside the map for the two sides: air strikes or night supply drops,
 * and mortar and artillery barrages. A request stores a target tile and a clock time in the game
 * state's support record, where -1 means no target; an air strike also keeps its exact point and
 * due time in the battle's working state. RunSideSupportStep then drives one side: it first raises
 * the flags of support that has arrived, next fires the salvos that are due, and last runs a
 * strike whose timer has passed. Rounds, hits and most sounds are queued with a due time instead
 * of taking effect at once. The order of the random draws is part of the result, so steps that
 * draw must not be moved.
 */
#include "battle/sim/OffMapSupport.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/Impacts.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StatusPass.h"
#include "battle/sim/TimedQueues.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/StateHasher.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

// Sine of a full turn in 128 steps: entry 32 is a quarter turn (1.0), 64 half a turn (0.0) and 96
// three quarters (-1.0). An index must be masked with 127 first. Movement takes x from the sine
// and y from minus the cosine, so heading 0 flies up the map and heading 32 to the right.
const double kHeadingSine[128] = {
    0.0, 0.049067674327418015, 0.0980171403295606, 0.14673047445536175,
    0.19509032201612825, 0.24298017990326387, 0.29028467725446233, 0.33688985339222005,
    0.3826834323650898, 0.4275550934302821, 0.47139673682599764, 0.5141027441932217,
    0.5555702330196022, 0.5956993044924334, 0.6343932841636455, 0.6715589548470183,
    0.7071067811865475, 0.7409511253549591, 0.773010453362737, 0.8032075314806448,
    0.8314696123025452, 0.8577286100002721, 0.8819212643483549, 0.9039892931234433,
    0.9238795325112867, 0.9415440651830208, 0.9569403357322089, 0.970031253194544,
    0.9807852804032304, 0.989176509964781, 0.9951847266721968, 0.9987954562051724,
    1.0, 0.9987954562051724, 0.9951847266721969, 0.989176509964781,
    0.9807852804032304, 0.970031253194544, 0.9569403357322089, 0.9415440651830208,
    0.9238795325112867, 0.9039892931234434, 0.881921264348355, 0.8577286100002721,
    0.8314696123025455, 0.8032075314806449, 0.7730104533627371, 0.740951125354959,
    0.7071067811865476, 0.6715589548470186, 0.6343932841636455, 0.5956993044924335,
    0.5555702330196022, 0.5141027441932218, 0.47139673682599786, 0.42755509343028203,
    0.3826834323650899, 0.33688985339222033, 0.2902846772544624, 0.24298017990326407,
    0.1950903220161286, 0.1467304744553618, 0.09801714032956083, 0.049067674327417966,
    0.0, -0.049067674327417724, -0.09801714032956059, -0.14673047445536158,
    -0.19509032201612836, -0.24298017990326382, -0.2902846772544621, -0.3368898533922201,
    -0.38268343236508967, -0.4275550934302818, -0.47139673682599764, -0.5141027441932216,
    -0.555570233019602, -0.5956993044924332, -0.6343932841636453, -0.6715589548470184,
    -0.7071067811865475, -0.7409511253549589, -0.7730104533627367, -0.803207531480645,
    -0.8314696123025452, -0.857728610000272, -0.8819212643483549, -0.9039892931234431,
    -0.9238795325112865, -0.9415440651830208, -0.9569403357322088, -0.970031253194544,
    -0.9807852804032303, -0.9891765099647809, -0.9951847266721969, -0.9987954562051724,
    -1.0, -0.9987954562051724, -0.9951847266721969, -0.9891765099647809,
    -0.9807852804032304, -0.970031253194544, -0.9569403357322089, -0.9415440651830209,
    -0.9238795325112866, -0.9039892931234433, -0.881921264348355, -0.8577286100002722,
    -0.8314696123025455, -0.8032075314806453, -0.7730104533627369, -0.7409511253549591,
    -0.7071067811865477, -0.6715589548470187, -0.6343932841636459, -0.5956993044924332,
    -0.5555702330196022, -0.5141027441932219, -0.4713967368259979, -0.42755509343028253,
    -0.3826834323650904, -0.33688985339222, -0.2902846772544625, -0.24298017990326418,
    -0.19509032201612872, -0.1467304744553624, -0.0980171403295605, -0.04906767432741809,
};

namespace {

constexpr int kMortarInstance = 3;
constexpr int kArtilleryInstance = 4;
// Passed as the range of each round fired here and used to look up the strafing value, so support
// weapons work at one fixed range wherever the target lies.
constexpr int kSupportRange = 1000;
// One past the directions 0..7: rounds and threat from above have no side they come from.
constexpr int kNoDirection = 8;
constexpr int kRoundMode = 2;
// Index into the protectionB arrays of soldiers and vehicles for fire from the air.
constexpr int kFromAbove = 8;
// Bounds the random search for a heading in RequestAirStrike; after this many draws it goes on
// without drawing.
constexpr int kHeadingDrawLimit = 1024;

// Texts and voice cues.
constexpr int kTextAirArrived = 28779;      // after the aircraft's name
constexpr int kTextMortarArrived = 28780;
constexpr int kTextArtilleryArrived = 28834;
constexpr int kTextSupplyAircraft = 28839;  // night: the supply aircraft is on its way
constexpr int kTextEnemyAircraft = 28840;   // the other side's aircraft seen coming
constexpr int kSoundAircraftSeen = 101;
constexpr int kSoundRicochet = 54;

// May be null, so the entry points test it before they touch the support record.
GameState* Game() { return GameStateHolder::Current(); }
int32_t Clock() { return CurrentBattleUnits().battle.clock; }
int Columns() { return CurrentBattleMap().width; }
int Rows() { return CurrentBattleMap().height; }

bool ValidSide(int side) { return side == 0 || side == 1; }

// The point lies on the map's pixel area.
bool PointOnMap(int64_t x, int64_t y) {
    // Worked in 64 bits, so the product of columns and tile size cannot overflow whatever the
    // point is.
    return x >= 0 && y >= 0 && x < static_cast<int64_t>(Columns()) * kTilePixels &&
           y < static_cast<int64_t>(Rows()) * kTilePixels;
}
bool PointOnMapD(double x, double y) {
    // Compared as doubles because a cast would round toward zero: a start at -0.5 is off the map
    // here, but as an int it would be 0 and pass.
    return x >= 0.0 && y >= 0.0 && x < static_cast<double>(Columns()) * kTilePixels &&
           y < static_cast<double>(Rows()) * kTilePixels;
}
// Tile and element of a point on the map (checked by the caller).
int PointTile(int x, int y) { return (y / kTilePixels) * Columns() + x / kTilePixels; }
// Elements are 16-pixel squares, four to a row. A point 37 pixels right and 20 down inside its
// tile gives (20 / 16) * 4 + 37 / 16 = 6.
int PointElement(int x, int y) { return ((y % kTilePixels) / 16) * 4 + (x % kTilePixels) / 16; }

// A request's common checks: a game state, a side 0 or 1, a point on the map.
BattleSupportState* CheckedSupport(int side, int x, int y) {
    // Refuses with null, which the request functions turn into their own failure value (0 for
    // barrages, -1 for aircraft).
    GameState* gs = Game();
    if (gs == nullptr || !ValidSide(side) || !PointOnMap(x, y)) return nullptr;
    return &gs->battle.support;
}

BattleTeam* FirstTeam(int side) {
    if (!ValidSide(side) || TeamSlotCount(side) == 0) return nullptr;
    return &TeamAt(side, 0);
}

// The side speaks through its first team; for a side without teams the message is dropped.
void Radio(int side, BattleText text, int kind, int cue) {
    if (BattleTeam* t = FirstTeam(side)) TeamRadioMessage(*t, text, kind, cue);
}

// The threat of a round of the weapon's kind added to the cell for both sides.
void AddThreatBothSides(int tile, int threat, int rounds) {
    AddFireThreatToCell(tile, threat, rounds, kNoDirection, 0, 0);
    AddFireThreatToCell(tile, threat, rounds, kNoDirection, 0, 1);
}

// The side's aircraft record, null without one.
BattleVehicle* Aircraft(const BattleSupportState& sup, int side) {
    // 255 marks a side without an aircraft. A vehicle whose type is outside the table counts as
    // none too, so a caller may pass the type of a non-null result straight to VehicleTypeAt.
    if (sup.e[side] == 255) return nullptr;
    BattleVehicle* v = FindVehicle(side, sup.e[side]);
    if (v == nullptr || v->data.vehicleType < 0 || v->data.vehicleType >= VehicleTypeCount()) return nullptr;
    return v;
}

// The kind an aircraft gun or bomb fires: 0, else the first of 1..4 in
// stock; -1 when every kind is empty (it fires nothing).
int StockedKind(const int16_t* stock) {
    // Lower kinds win: a stock of {0, 0, 3, 0, 1} gives 2.
    for (int k = 0; k < kKinds; ++k)
        if (stock[k] >= 1) return k;
    return -1;
}

// Gives a type index inside the table or -1, so a result of 0 or more can go to WeaponTypeAt
// without another test.
int WeaponTypeOfInstance(int instance) {
    const WeaponInstance* w = FindWeaponInstance(instance);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return -1;
    return w->weaponType;
}

// The run's start for the heading: 448 pixels from the target, opposite to
// the direction of flight.
void RunStart(int x, int y, int heading, double* sx, double* sy) {
    // Adding 64 turns the heading by half a circle. For heading 0 and a target at (1000, 600) the
    // start is (1000, 1048), below the target, and the aircraft flies up toward it.
    const int a = (heading + 64) & 127;
    *sx = x + kAirRunDistance * HeadingSin(a);
    *sy = y - kAirRunDistance * HeadingCos(a);
}

// In a lesson, the step that waits for this support is done `delay` tenths
// after `clock` (the battle tick completes it then).
void SetLessonRepeatTime(GameState* gs, int32_t clock, int delay) {
    // Game kind 4 is the lesson; in other games the call changes nothing.
    if (gs != nullptr && CurrentBattleState().gameKind == 4) gs->battle.tickValue = clock + delay;
}

// Fires one salvo of at most four rounds and counts them off. The references pick the mortar's or
// the artillery's fields, so the same body serves both. When the count reaches 0 the target and
// the arrival flag are cleared, which ends the barrage.
void BarrageSalvo(BattleSupportState& sup, int side, bool artillery) {
    int16_t& target = artillery ? sup.l[side] : sup.h[side];
    int32_t& rounds = artillery ? sup.o[side] : sup.n[side];
    uint8_t& arrived = artillery ? sup.j[side] : sup.f[side];
    if (target < 0) return;
    const int columns = Columns();
    if (columns <= 0) return;
    const int tcol = target % columns;
    const int trow = target / columns;
    // The modulus less the half gives offsets of -4..4 tiles for artillery and -3..3 for mortars,
    // centred on the target.
    const int spread = artillery ? 9 : 7;
    const int half = artillery ? 4 : 3;
    const int instance = artillery ? kArtilleryInstance : kMortarInstance;
    const int wtype = WeaponTypeOfInstance(instance);
    // Kind 1 is rated because kind 1 is what the rounds below are fired with. Without a usable
    // weapon type the threat is 0.
    const int threat = wtype >= 0 ? GetAmmoRating(WeaponTypeAt(wtype), 1) : 0;
    int step = CurrentBattleState().clockStep;
    // Keeps the modulus 5 * step of the delay draw above zero.
    if (step < 1) step = 1;
    // Ten rounds left fall as salvos of 4, 4 and 2; a negative count is taken as 0.
    const int n = rounds < 4 ? (rounds > 0 ? rounds : 0) : 4;
    for (int i = 0; i < n; ++i) {
        const int col = tcol + GameRandom() % spread - half;  // draw: the round's column
        const int row = trow + GameRandom() % spread - half;  // draw: the round's row
        const int element = GameRandom() % 16;                // draw: the round's element
        // The three draws above are already made, so a lost round uses three and one that lands
        // uses four. It still counts as fired, because n is subtracted whole below.
        if (col < 0 || row < 0 || col >= columns || row >= Rows()) continue;  // lost
        const int tile = row * columns + col;
        // Spreads the salvo in time: with a step of 10 the rounds come down 0 to 49 tenths from
        // now.
        const int32_t due = Clock() + GameRandom() % (5 * step);  // draw: the round's delay
        FireRoundAtTile(instance, kSupportRange, 1, kNoDirection, tile, element, kRoundMode, nullptr, nullptr, due, 0);
        AddThreatBothSides(tile, threat, 1);
    }
    rounds -= n;
    // In a lesson the step that waits for the barrage goes on once its rounds
    // are on their way, not at the request (the first salvo falls 21 seconds
    // after it): the lesson's four rounds are one salvo.
    if (!artillery && n > 0) SetLessonRepeatTime(Game(), Clock(), 50);
    // Target -1 lets the next request pass its test; clearing the flag means that support must
    // arrive again first.
    if (rounds <= 0) {
        rounds = 0;
        target = -1;
        arrived = 0;
    }
}

}  // namespace

// --- hashing --------------------------------------------------------------------------------

void HashSupportWorkingState(StateHasher& hasher, const SupportWorkingState& s) {
    // The order and width of the fields are part of the hash, so moving or dropping a line changes
    // the result for the same state.
    for (int side = 0; side < 2; ++side) {
        hasher.I32(s.strikeDue[side]);
        hasher.I32(s.strikeX[side]);
        hasher.I32(s.strikeY[side]);
    }
}

// Covers both sides' flags, times, targets and round counts. A field added to the record has to be
// added here as well, or a difference in it goes unnoticed.
void HashBattleSupportState(StateHasher& h, const BattleSupportState& s) {
    for (int side = 0; side < 2; ++side) {
        h.U8(s.a[side]);
        h.I32(s.b[side]);
        h.I16(s.c[side]);
        h.I16(s.d[side]);
        h.U8(s.e[side]);
        h.U8(s.f[side]);
        h.I32(s.g[side]);
        h.I16(s.h[side]);
        h.I32(s.i[side]);
        h.U8(s.j[side]);
        h.I32(s.k[side]);
        h.I16(s.l[side]);
        h.I32(s.m[side]);
        h.I32(s.n[side]);
        h.I32(s.o[side]);
    }
}

// --- requests --------------------------------------------------------------------------------

int RequestMortarBarrage(int side, int x, int y) {
    BattleSupportState* sup = CheckedSupport(side, x, y);
    // Refused with 0 when the mortar has not arrived or a barrage is still under way, so one
    // target cannot overwrite another.
    if (sup == nullptr || sup->f[side] == 0 || sup->h[side] != -1) return 0;
    // The tile fits in 16 bits: a map of at most 120 by 120 tiles has 14400.
    sup->h[side] = static_cast<int16_t>(PointTile(x, y));
    // A time ahead of the clock holds back the first salvo, as the step waits until more than 60
    // tenths have passed since it. Requested at 1000, this is 1150, and the salvo falls on the
    // first step after 1210.
    sup->i[side] = Clock() + 150;
    return sup->i[side];
}

int RequestArtilleryBarrage(int side, int x, int y) {
    BattleSupportState* sup = CheckedSupport(side, x, y);
    if (sup == nullptr || sup->j[side] == 0 || sup->l[side] != -1) return 0;
    sup->l[side] = static_cast<int16_t>(PointTile(x, y));
    // Works as for the mortar with longer waits: requested at 1000 this is 1200, and with the
    // step's gap of 100 the first salvo falls after 1300.
    sup->m[side] = Clock() + 200;
    return sup->m[side];
}

// The strike's timer: it runs when the aircraft, flying in from outside the
// map, reaches the run's start.
static void StartStrikeTimer(int side, int x, int y, int heading) {
    // Keeps the exact pixel target, since the support record holds just its tile. The heading is
    // not stored here: the step reads it from the record's d, which must be set by then.
    SupportWorkingState& w = CurrentBattleState().support;
    w.strikeDue[side] = Clock() + AirStrikeDelay(x, y, heading);
    w.strikeX[side] = x;
    w.strikeY[side] = y;
    BattleView().AirStrikeOrdered(side, x, y, heading);
}

bool AirRunStartOnMap(int x, int y, int heading) {
    double sx = 0, sy = 0;
    RunStart(x, y, heading, &sx, &sy);
    return PointOnMapD(sx, sy);
}

// Returns the heading drawn, 0..127, or -1 when refused; 0 is a valid heading. The strike is spent
// here at the request, and the target tile stays set until the step has run it, which blocks a
// second request meanwhile.
int RequestAirStrike(int side, int x, int y) {
    BattleSupportState* sup = CheckedSupport(side, x, y);
    if (sup == nullptr || sup->a[side] == 0 || sup->c[side] != -1) return -1;
    // No heading fits (a small map, or a target near the middle of a narrow
    // one): refused before any draw.
    bool any = false;
    // Finding one heading that fits also guarantees that the fallback search below comes to an
    // end.
    for (int h = 0; h < 128 && !any; ++h) any = AirRunStartOnMap(x, y, h);
    if (!any) return -1;
    int h = GameRandom() % 128;  // draw: the run's heading
    int draws = 1;
    while (!AirRunStartOnMap(x, y, h)) {
        // After the last allowed draw the search walks upward from the heading last drawn,
        // wrapping from 127 to 0, and takes the first that fits.
        if (draws >= kHeadingDrawLimit) {
            int next = h;
            do next = (next + 1) & 127;
            while (!AirRunStartOnMap(x, y, next));
            h = next;
            break;
        }
        h = GameRandom() % 128;  // draw: the run's heading again
        ++draws;
    }
    sup->c[side] = static_cast<int16_t>(PointTile(x, y));
    sup->d[side] = static_cast<int16_t>(h);
    sup->a[side] = 0;
    StartStrikeTimer(side, x, y, h);
    return h;
}

void AnnounceSupportArrival(int side, int x, int y) {
    const int local = CurrentBattleUnits().battle.localSide;
    // Warns the local player about the other side's aircraft; the local side's own arrival brings
    // no such message.
    if (side != local && ValidSide(local)) Radio(local, BattleText{kTextEnemyAircraft, {}}, 2, 4);
    if (PointOnMap(x, y)) Events().PlaySoundAtElement(kSoundAircraftSeen, PointTile(x, y), PointElement(x, y));
    // Drawn even for a point off the map, where the sound is left out, so the number of draws does
    // not depend on the point. The burn time is 337 to 343.
    const int duration = 337 + GameRandom() % 7;  // draw: the flare's burn time
    CurrentLightSources().Add(x, y, Clock(), 100, duration, 2);
}

int RequestSupplyDrop(int side, int x, int y) {
    BattleSupportState* sup = CheckedSupport(side, x, y);
    if (sup == nullptr) return -1;
    // The target is recorded just when an aircraft is available and nothing is under way. No
    // strike timer is started, so the step fires no guns for a drop; the target is cleared when
    // the next aircraft arrives.
    if (sup->a[side] != 0 && sup->c[side] == -1) {
        sup->c[side] = static_cast<int16_t>(PointTile(x, y));
        sup->d[side] = 0;
        sup->a[side] = 0;
    }
    AnnounceSupportArrival(side, x, y);
    // The next aircraft comes 4800 to 7199 tenths from now, about 8 to 12 minutes.
    sup->b[side] = Clock() + 4800 + GameRandom() % 2400;  // draw: the next supply aircraft
    return Clock();
}

// Walks backward from the run's start, 72 pixels for a tenth of a second, until the point is 96
// pixels outside the map, and so finds how long the flight in takes. Example: heading 0, start at
// y 1048, map 1920 pixels high: the limit is 2016, the 14th step reaches 2056, and the delay is 30
// + 15 = 45 tenths.
int AirStrikeDelay(int x, int y, int heading) {
    double sx = 0, sy = 0;
    RunStart(x, y, heading, &sx, &sy);
    const int a = (heading + 64) & 127;
    const double dx = 72.0 * HeadingSin(a);
    const double dy = -72.0 * HeadingCos(a);
    const double right = static_cast<double>(Columns()) * kTilePixels + 96.0;
    const double bottom = static_cast<double>(Rows()) * kTilePixels + 96.0;
    int k = 0;
    // The map is at most 120 tiles a side: 200 steps leave any widened map.
    for (; k < 200; ++k) {
        const double px = sx + k * dx;
        const double py = sy + k * dy;
        if (px < -96.0 || py < -96.0 || px >= right || py >= bottom) break;
    }
    return 30 + (k + 1);
}

namespace {
// The one body of the air-strike launch. `peer` takes the network game's
// branches (the strike made for the other machine or by the computer in a
// network game); without it the request itself draws the heading.
int LaunchAirStrikeBody(int x, int y, int side, bool peer) {
    // At night the order becomes a supply drop, and the result is then a clock time instead of a
    // heading.
    if (IsNightWeather()) {
        if (!peer) return RequestSupplyDrop(side, x, y);
        // The peer's drop was recorded by its own machine: announced only.
        if (Game() == nullptr || !ValidSide(side) || !PointOnMap(x, y)) return -1;
        AnnounceSupportArrival(side, x, y);
        return Clock();
    }
    if (!peer) return RequestAirStrike(side, x, y);
    // The heading the peer's message stored for the side.
    GameState* gs = Game();
    if (gs == nullptr || !ValidSide(side) || !PointOnMap(x, y)) return -1;
    // Must have been stored before the launch; a value outside 0..127 refuses the strike, since it
    // would index past the sine table.
    const int h = gs->battle.support.d[side];
    if (h < 0 || h > 127) return -1;
    StartStrikeTimer(side, x, y, h);
    return h;
}
}  // namespace

int LaunchAirStrike(int x, int y, int side) {
    // In a network game this takes the peer's branches, which draw no heading and spend nothing;
    // otherwise it makes the full request.
    return LaunchAirStrikeBody(x, y, side, CurrentBattleUnits().battle.networkGame);
}

int OrderAirStrike(int side, int x, int y) {
    const bool night = IsNightWeather();
    // Passing false makes the request here even in a network game, unlike LaunchAirStrike.
    const int r = LaunchAirStrikeBody(x, y, side, false);
    if (r == -1) return -1;
    Game()->battle.support.a[side] = 0;
    // A drop's clock time is replaced by 0, so the caller gets a heading by day and 0 at night.
    return night ? 0 : r;
}

int OrderMortarBarrage(int side, int x, int y) {
    // Tested before the request so that Game() is known to be non-null and the side valid when the
    // flag is cleared below.
    if (CheckedSupport(side, x, y) == nullptr) return 0;
    const int r = RequestMortarBarrage(side, x, y);
    Game()->battle.support.f[side] = 0;
    return r;
}

int OrderArtilleryBarrage(int side, int x, int y) {
    if (CheckedSupport(side, x, y) == nullptr) return 0;
    const int r = RequestArtilleryBarrage(side, x, y);
    Game()->battle.support.j[side] = 0;
    return r;
}

void SpendSupportAvailability(int side, int kind) {
    GameState* gs = Game();
    if (gs == nullptr || !ValidSide(side)) return;
    BattleSupportState& sup = gs->battle.support;
    // A kind that matches none of the three changes nothing.
    if (kind == kSupportAir) sup.a[side] = 0;
    else if (kind == kSupportMortar) sup.f[side] = 0;
    else if (kind == kSupportArtillery) sup.j[side] = 0;
}

// The time is the clock, at least 1: a time of 0 means "none pending".
void SetArrivalTimer(int side) {
    GameState* gs = Game();
    // Makes the aircraft due now: the next UpdateSupportAvailability raises the flag, provided the
    // last one has been spent.
    if (gs != nullptr && ValidSide(side)) gs->battle.support.b[side] = std::max<int32_t>(Clock(), 1);
}

// Does for the mortar what SetArrivalTimer does for the aircraft.
void StampSideSupportTime(int side) {
    GameState* gs = Game();
    if (gs != nullptr && ValidSide(side)) gs->battle.support.g[side] = std::max<int32_t>(Clock(), 1);
}

// --- the tick ---------------------------------------------------------------------------------

namespace {
// Arrivals are news, not alarms: they take the log's notice colour (kind 3),
// not the red of kind 0.
constexpr int kArrivalKind = 3;

// A host tells the joiner when support of the joiner's side arrived.
void SendFlagsToJoiner(int side) {
    if (BattleNet().IsNetworkHost() && side != CurrentBattleUnits().battle.localSide) BattleNet().SendSupportFlags(side);
}
}  // namespace

// Raises the flag of support whose time has come and clears that time, so an arrival is announced
// once. While the flag is still set the time stays pending, and it takes effect on the first call
// after the support has been spent.
void UpdateSupportAvailability(int side) {
    GameState* gs = Game();
    if (gs == nullptr || !ValidSide(side)) return;
    BattleSupportState& sup = gs->battle.support;
    const int32_t clock = Clock();
    const bool local = side == CurrentBattleUnits().battle.localSide;
    // Air.
    if (sup.b[side] != 0 && sup.a[side] == 0 && clock >= sup.b[side]) {
        sup.a[side] = 1;
        sup.b[side] = 0;
        // A drop under way is over when the next aircraft arrives.
        sup.c[side] = -1;
        if (IsNightWeather()) {
            Radio(side, BattleText{kTextSupplyAircraft, {}}, kArrivalKind, -1);
        } else if (local) {
            std::string name;
            // Without an aircraft record the name stays empty and the message is sent all the
            // same.
            if (const BattleVehicle* v = Aircraft(sup, side)) name = VehicleTypeAt(v->data.vehicleType).name;
            Radio(side, BattleText{kTextAirArrived, {name}}, kArrivalKind, 49);
        }
        // The order layer is told for either side, whether or not the side is the local one.
        SimOrders().NotifyAIArrival(side);
        SendFlagsToJoiner(side);
    }
    // Mortar.
    if (sup.g[side] != 0 && sup.f[side] == 0 && clock >= sup.g[side]) {
        sup.f[side] = 1;
        sup.g[side] = 0;
        if (local) Radio(side, BattleText{kTextMortarArrived, {}}, kArrivalKind, 47);
        SimOrders().NotifyAIMortarArrival(side);
        SendFlagsToJoiner(side);
    }
    // Artillery.
    if (sup.k[side] != 0 && sup.j[side] == 0 && clock >= sup.k[side]) {
        sup.j[side] = 1;
        sup.k[side] = 0;
        if (local) Radio(side, BattleText{kTextArtilleryArrived, {}}, kArrivalKind, 48);
        SimOrders().NotifyAIArtilleryArrival(side);
        SendFlagsToJoiner(side);
    }
}

void ArtilleryBarrageSalvo(BattleSupportState& support, int side) {
    if (ValidSide(side)) BarrageSalvo(support, side, true);
}
void MortarBarrageSalvo(BattleSupportState& support, int side) {
    if (ValidSide(side)) BarrageSalvo(support, side, false);
}

// One side's support for one tick. Availability comes first, so support that arrives now is
// already marked when the rest runs. Artillery goes before mortar, and both draw random numbers,
// so their order has to stay.
void RunSideSupportStep(int side) {
    GameState* gs = Game();
    if (gs == nullptr || !ValidSide(side)) return;
    UpdateSupportAvailability(side);
    BattleSupportState& sup = gs->battle.support;
    const int32_t clock = Clock();
    if (sup.l[side] >= 0 && clock - sup.m[side] > 100) {
        // The time becomes that of this salvo, so the next one follows after more than 100 tenths.
        // It is stored first, but the salvo does not read it.
        sup.m[side] = clock;
        ArtilleryBarrageSalvo(sup, side);
    }
    if (sup.h[side] >= 0 && clock - sup.i[side] > 60) {
        sup.i[side] = clock;
        MortarBarrageSalvo(sup, side);
    }
    SupportWorkingState& w = CurrentBattleState().support;
    if (w.strikeDue[side] != 0 && clock - w.strikeDue[side] >= 0) {
        // Cleared before the run, so the strike happens once; 0 stands for no strike.
        w.strikeDue[side] = 0;
        const int h = sup.d[side];
        if (h >= 0 && h < 128) {
            double sx = 0, sy = 0;
            // The start is worked out again from the stored target and heading, the same way as
            // when the heading was chosen, so it lies on the map.
            RunStart(w.strikeX[side], w.strikeY[side], h, &sx, &sy);
            RunAirStrike(side, static_cast<int>(sx), static_cast<int>(sy));
        }
        // Done even when the heading was unusable; otherwise the side could not order another
        // strike.
        sup.c[side] = -1;  // the strike is spent
        BattleView().AirStrikeStruck(side);
    }
}

// --- effects ----------------------------------------------------------------------------------

void RunAirStrike(int side, int x, int y) {
    // Here x and y are the run's start, not the target. Two gun lanes, 30 pixels to either side of
    // the flight line, advance 30 pixels a step for 21 steps, and the bombs fall at the middle
    // step. A joiner leaves at once and works out no hits.
    GameState* gs = Game();
    if (gs == nullptr || !ValidSide(side) || UnitsAreJoiner()) return;
    BattleSupportState& sup = gs->battle.support;
    const int h = sup.d[side];
    if (h < 0 || h > 127) return;
    const int32_t clock = Clock();
    BattleVehicle* aircraft = Aircraft(sup, side);
    if (aircraft == nullptr) {
        // Nothing flies, yet a lesson waiting for the strike goes on.
        SetLessonRepeatTime(gs, clock, 60);
        return;
    }
    const VehicleTypeRecord& type = VehicleTypeAt(aircraft->data.vehicleType);
    // A quarter turn to the right of the flight. For heading 0 the lanes lie at x + 30 and x - 30,
    // and a step moves them 30 pixels up.
    const int b = (h + 32) & 127;
    const int lx = static_cast<int>(30.0 * HeadingSin(b));
    const int ly = static_cast<int>(-30.0 * HeadingCos(b));
    const int stepX = static_cast<int>(30.0 * HeadingSin(h));
    const int stepY = static_cast<int>(-30.0 * HeadingCos(h));
    // Fire opens five steps past the start, 150 pixels in, and ends at 750, so the target at 448
    // lies near the middle.
    int laneX[2] = {x + lx + 5 * stepX, x - lx + 5 * stepX};
    int laneY[2] = {y + ly + 5 * stepY, y - ly + 5 * stepY};
    int cx = x + 5 * stepX;
    int cy = y + 5 * stepY;
    for (int k = 0; k <= 20; ++k) {
        // Two steps share a tenth of a second, so the whole run takes from 0 to 10 tenths.
        const int32_t due = clock + k / 2;
        for (int lane = 0; lane < 2; ++lane) {
            if (!PointOnMap(laneX[lane], laneY[lane])) continue;
            const int tile = PointTile(laneX[lane], laneY[lane]);
            const int element = PointElement(laneX[lane], laneY[lane]);
            for (int g = 0; g < kGunPlaces; ++g) {
                if (type.mount[0].gun[g] < 0) break;  // the guns are the places set in turn
                const int instance = aircraft->mount[0].weapons[g];
                const int wtype = WeaponTypeOfInstance(instance);
                const int kind = StockedKind(type.mount[0].ammo[g]);
                if (wtype < 0 || kind < 0) continue;  // an empty gun fires nothing
                const WeaponTypeRecord& w = WeaponTypeAt(wtype);
                StrafeTile(tile, element, due, instance, kind);
                AddThreatBothSides(tile, GetAmmoRating(w, kind), w.roundsPerBurst);
                // One lane and the even steps give a gun one sound per tenth, at most 11 in a run,
                // instead of one for each of the 42 bursts.
                if (lane == 0 && k % 2 == 0) PushDelayedSound(w.soundId, due, tile, element);
            }
        }
        // At step 10 the centre is 150 + 10 * 30 = 450 pixels from the start, all but over the
        // target at 448.
        if (k == 10 && type.mountCount >= 2 && type.mount[1].gun[0] >= 0 && PointOnMap(cx, cy)) {
            const int instance = aircraft->mount[1].weapons[0];
            const int wtype = WeaponTypeOfInstance(instance);
            const int kind = StockedKind(type.mount[1].ammo[0]);
            if (wtype >= 0 && kind >= 0) {
                const WeaponTypeRecord& w = WeaponTypeAt(wtype);
                // An offset of -1..1 tiles for anti-tank weapons and -2..2 for others.
                const int p = w.weaponClass == WEAP_TYPE_ANTI_TANK ? 3 : 5;
                const int centre = PointTile(cx, cy);
                const int ccol = centre % Columns();
                const int crow = centre / Columns();
                // The whole stock of the chosen kind is dropped. It is read from the type's table
                // and not counted down.
                const int bombs = type.mount[1].ammo[0][kind];
                for (int n = 0; n < bombs; ++n) {
                    const int col = ccol + GameRandom() % p - p / 2;  // draw: the bomb's column
                    const int row = crow + GameRandom() % p - p / 2;  // draw: the bomb's row
                    const int element = GameRandom() % 16;            // draw: the bomb's element
                    if (col < 0 || row < 0 || col >= Columns() || row >= Rows()) continue;  // lost
                    const int tile = row * Columns() + col;
                    // The first bomb is due at 5 tenths, together with the guns of step 10, and
                    // the others follow a tenth apart. A lost bomb leaves a gap.
                    FireRoundAtTile(instance, kSupportRange, kind, kNoDirection, tile, element, kRoundMode, nullptr,
                                    nullptr, clock + n + 5, 0);
                    AddThreatBothSides(tile, GetAmmoRating(w, kind), 1);
                }
                Events().PlaySoundAtElement(w.soundId, centre, PointElement(cx, cy));
            }
        }
        for (int lane = 0; lane < 2; ++lane) {
            laneX[lane] += stepX;
            laneY[lane] += stepY;
        }
        cx += stepX;
        cy += stepY;
    }
    SetLessonRepeatTime(gs, clock, 60);
}

// Softens the wound roll for kind 0; other kinds pass unchanged. With an outcome of 4 and kind 0,
// an effect of 60 keeps 4, 40 gives 3, and 20 gives 2 on armour and 3 elsewhere. On armour an
// effect of 25 or less turns outcomes below 3 into 0.
int StrafeVehicleOutcome(int outcome, int effect, int kind, bool armour) {
    if (effect > 25) return outcome > 2 && kind == 0 && effect <= 50 ? outcome - 1 : outcome;
    if (armour && kind == 0) return outcome < 3 ? 0 : 2;
    return kind == 0 && outcome > 2 ? outcome - 1 : outcome;
}

// One burst on one element: first soldiers on foot and vehicles of both sides on the tile, then
// the blast if the kind has one. Hits are queued for the due time, while shock and suppression are
// applied now.
void StrafeTile(int tile, int element, int32_t due, int weaponInstance, int kind) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15 || kind < 0 || kind >= kKinds) return;
    const int wtype = WeaponTypeOfInstance(weaponInstance);
    if (wtype < 0) return;
    const WeaponTypeRecord& w = WeaponTypeAt(wtype);
    const int16_t e = GetWeaponValueAtRange(w, kind, kSupportRange);
    const MapTile& mt = MapTileAt(tile);
    // An empty tile skips both searches and so makes none of their draws; the blast at the end is
    // still fired.
    const bool occupied = mt.soldierCountLow != 0 || mt.soldierCountHigh != 0 || mt.vehicleMask != 0;
    for (int side = 0; occupied && side < 2; ++side) {
        // Soldiers on foot.
        for (int i = 0; i < SoldierCount(side); ++i) {
            BattleSoldier& s = SoldierAt(side, i);
            // Standing on the tile: able, or surrendered and still on its
            // feet (as for a blast).
            const bool standing = IsSoldierAble(s) || (s.data.soldierType != -1 && s.kind == kKindSurrendered &&
                                                        s.health < kHealthIncapacitated);
            if (s.tile != tile || !standing) continue;
            const BattleTeam* team = SoldierTeam(s);
            // Soldiers whose team has a vehicle are left to the vehicle part below.
            if (team == nullptr || TeamVehicleIndex(*team) != -1) continue;
            // A soldier on the burst's element makes no draw here; one elsewhere on the tile is
            // reached one time in 16.
            if (s.element != element && GameRandom() % 16 != 0) continue;  // draw: a soldier off the element is hit
            int16_t protection = s.protectionB[kFromAbove];
            // One draw decides between two items: with chances of 20 and 10, values 0..19 use the
            // first, 20..29 the second, and 30 and up neither.
            int r = GameRandom() % 128;  // draw: the protective item
            if (r < s.typeChanceA) {
                protection = COM_ModifyTrait(protection, s.typeValueA);
            } else {
                r -= s.typeChanceA;
                if (r < s.typeChanceB) protection = COM_ModifyTrait(protection, s.typeValueB);
            }
            if (COM_RollDice() >= 256) {  // draw: the hit roll (two draws)
                int16_t effect = e;
                ApplyHitGrade(1, &effect, &protection);
                const int outcome =
                    WoundRoll(effect, protection, static_cast<int16_t>(s.data.attributeA / 32 + 1), false, 1);
                if (outcome >= 2 && outcome <= 4) {
                    PushDelayedHit(0, i, side, due, outcome);
                    // A soldier with a queued wound gets no shock from this burst; a miss or a
                    // lesser outcome falls through to it.
                    continue;
                }
            }
            // Uses e, the value before the hit grade changed its copy.
            s.shock = COM_ModifyTrait(s.shock, e);
            SoldierSuppressionCheck(s, false);
        }
        // Vehicles.
        for (int i = 0; i < VehicleCount(side); ++i) {
            BattleVehicle& v = VehicleAt(side, i);
            // Vehicles at damage 8 or more are passed over without a draw.
            if (v.tile != tile || v.damage >= 8) continue;
            if (v.data.vehicleType < 0 || v.data.vehicleType >= VehicleTypeCount()) continue;
            const VehicleTypeRecord& vt = VehicleTypeAt(v.data.vehicleType);
            int grade = 1;
            if (v.element == element && GameRandom() % 5 == 0) grade = 4;  // draw: a direct hit
            const int16_t top = vt.mount[0].topArmour[0];
            const int16_t protection = static_cast<int16_t>(v.protectionB[kFromAbove] + top);
            int16_t effect = e;
            // Evasion takes a vehicle that can still move and a driver in his seat. With an
            // experience of 200, a roll below 100 halves the effect.
            if ((v.damage & kDamageImmobilised) == 0 && v.seats[kSeatDriver] != -1) {
                if (const BattleSoldier* driver = FindSoldier(side, v.seats[kSeatDriver])) {
                    if (COM_RollDice() < driver->data.experience / 2) effect = static_cast<int16_t>(effect / 2);  // draw: the driver's evasion (two draws)
                }
            }
            // The hit grade changes this copy, so protection keeps its value for the ricochet test
            // further down.
            int16_t armour = protection;
            ApplyHitGrade(grade, &effect, &armour);
            const int u = StrafeVehicleOutcome(WoundRoll(effect, armour, VehicleToughness(vt), true, grade), effect,
                                               kind, vt.vehicleClass == 1);
            const BattleTeam* owner = VehicleOwner(v);
            const bool gun = owner != nullptr && TeamHasVehicle(*owner);
            if (u == 2) {
                PushDelayedHit(1, i, side, due, 2);
            } else if (u == 3) {
                PushDelayedHit(2, i, side, due, 2);
            } else if (u == 4) {
                // The heaviest outcome carries 16 when TeamHasVehicle holds for the owner, else
                // 32. Both are above 15, so PickVehicleHitKind can show an effect for them.
                PushDelayedHit(1, i, side, due, gun ? 16 : 32);
            } else if (effect > 30) {
                // The second draw is made just when the first gives 0. The effect is above 30
                // here, so the modulus is not zero; at 40 half of the second draws pass, making
                // one burst in 20.
                if (GameRandom() % 10 == 0 && GameRandom() % effect >= 20) {  // draw: a burst through a hatch (one or two draws)
                    PushDelayedHit(2, i, side, due, 2);
                } else if ((kind == 0 || (kind == 4 && w.weaponClass == WEAP_TYPE_GUN)) &&
                           3 * (protection - top) < top) {
                    // Heard when the protection from above, without the top armour, is under a
                    // third of that armour: with armour of 40, 13 gives 39 and sounds, 14 gives 42
                    // and does not.
                    PushDelayedSound(kSoundRicochet, due, v.tile, v.element);
                }
            }
        }
    }
    // A negative blast value means the kind has no blast. This stands outside the loops, so the
    // round is fired once a burst, whoever is on the tile.
    if (w.blastValue[kind] >= 0)
        FireRoundAtTile(weaponInstance, kSupportRange, kind, kNoDirection, tile, element, kRoundMode, nullptr, nullptr,
                        due, 0);
}
