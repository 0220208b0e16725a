#pragma once
// Off-map support: each side's mortar and artillery barrages, air strikes (a
// supply drop at night), their availability timers and the requests the HUD,
// the computer commander and the network layer make. The support fields live
// in the game state's battle description (BattleSupportState: air a..e,
// mortar f..i, artillery j..m, mortar rounds n, artillery rounds o); the
// battle's own working state (the air strike's timer) lives in the battle
// state and is reset with it at battle preparation.
//
// Requests check their own arguments: a side other than 0 and 1, or a point
// outside the map's pixel area (64 pixels a tile), is refused before any
// tile index is computed, and a refused request changes nothing.
#include <cstdint>

class GameState;
class StateHasher;
struct BattleSupportState;

// The air strike that is under way for each side: the clock at which it
// strikes (0 none) and the target point in map pixels.
struct SupportWorkingState {
    int32_t strikeDue[2] = {0, 0};
    int32_t strikeX[2] = {0, 0};
    int32_t strikeY[2] = {0, 0};
};
void HashSupportWorkingState(StateHasher& hasher, const SupportWorkingState& state);
// The support fields, both sides, in field order a..o.
void HashBattleSupportState(StateHasher& hasher, const BattleSupportState& support);

// The sine of the 128 headings (heading h is h x 2 pi / 128 clockwise from
// north), written out so that no library function feeds the battle.
extern const double kHeadingSine[128];
inline double HeadingSin(int h) { return kHeadingSine[h & 127]; }
inline double HeadingCos(int h) { return kHeadingSine[(h + 32) & 127]; }

// Distance in pixels from the target back to the start of the attack run.
inline constexpr int kAirRunDistance = 448;

// --- requests ------------------------------------------------------------------------------

// A barrage on the pixel point: the clock of the last salvo as stamped (the
// first salvo falls more than 60, resp. 100, units later), 0 when refused
// (bad side or point, support not arrived, a target already set).
int RequestMortarBarrage(int side, int x, int y);
int RequestArtilleryBarrage(int side, int x, int y);
// An air strike on the pixel point: the heading 0..127 of the run, -1 when
// refused (bad side or point, air support not arrived or a target set, or no
// heading puts the run's start on the map). The heading is drawn until the
// run's start lies on the map; after 1024 draws the first heading that fits
// clockwise from the last draw is taken. The strike's timer starts with it
// (AirStrikeDelay), whoever asks: the HUD, the computer or LaunchAirStrike,
// and the view is told (BattleViewHooks::AirStrikeOrdered: side, point,
// heading), which flies the aircraft in.
int RequestAirStrike(int side, int x, int y);
// A supply drop (night): the clock, or -1 for a bad side or point. Recorded
// only when air support has arrived and no air target is set; announced and
// the next air time pushed on in any case.
int RequestSupplyDrop(int side, int x, int y);
// The simulation half of the view's air-strike launch (the computer's
// strike, and the peer's strike on a network game). At night the supply
// drop, in a network game only its announcement (the peer's machine
// recorded the drop); by day RequestAirStrike, in a network game the
// strike's timer on the heading the peer's message stored for the side.
// Returns what the request returned (-1 refused). The peer's strike is
// checked: a side other than 0 and 1, a point off the map or a stored
// heading outside 0..127 is refused (-1) and changes nothing.
int LaunchAirStrike(int x, int y, int side);
// The player's strike from the pointer (the air target mode), on any machine:
// the same body without the network branches, so the request draws the
// heading in a network game too (at night: the supply drop). Unless refused,
// the side's air availability is spent with it. Returns the heading (0 at
// night), -1 when refused (nothing changed).
int OrderAirStrike(int side, int x, int y);
// The player's barrages: the request and the side's mortar (artillery)
// availability spent in one step, also when the request itself is refused
// for a target already set. A bad side or a point off the map changes
// nothing. Returns what the request returned.
int OrderMortarBarrage(int side, int x, int y);
int OrderArtilleryBarrage(int side, int x, int y);
// A side's availability of one kind spent without a request here (a joining
// machine that asked the host).
enum SupportKind : int { kSupportAir = 0, kSupportMortar = 1, kSupportArtillery = 2 };
void SpendSupportAvailability(int side, int kind);
// The clock units from the request to the strike: 30 + (k + 1), with k the
// number of 72-pixel steps back from the run's start along the approach
// until the point lies outside the map widened by 96 pixels.
int AirStrikeDelay(int x, int y, int heading);
// Whether the run's start for the heading lies on the map.
bool AirRunStartOnMap(int x, int y, int heading);

// Lessons: the side's air (SetArrivalTimer), resp. mortar
// (StampSideSupportTime) support arrives at the next tick: its time becomes
// the clock, or 1 at clock 0 (a time of 0 means none pending).
void SetArrivalTimer(int side);
void StampSideSupportTime(int side);

// --- the tick ------------------------------------------------------------------------------

// The battle tick's support step for one side (side 0, then side 1): the
// air, mortar and artillery availability timers (a host sends the joiner
// its side's flags when one of its kinds arrives); the artillery salvo when a
// target is set and more than 100 units have passed since the last (the
// last-salvo time becomes the clock), then the mortar salvo after more than
// 60; then the side's air strike when its time has come (the view is told:
// BattleViewHooks::AirStrikeStruck).
void RunSideSupportStep(int side);
// The availability timers alone (air, mortar, artillery).
void UpdateSupportAvailability(int side);
// One salvo of up to 4 rounds around the target (nothing without one).
void ArtilleryBarrageSalvo(BattleSupportState& support, int side);
void MortarBarrageSalvo(BattleSupportState& support, int side);

// --- effects -------------------------------------------------------------------------------

// The strike's effect along its run, with the aircraft at the run's start.
void RunAirStrike(int side, int x, int y);
// One gun burst on a tile element. Soldiers on foot standing on the tile
// (side 0, then side 1, by index) are hit on the element, or off it one time
// in 16; a soldier the burst wounds is not also suppressed. Vehicles on the
// tile with damage below 8 take the burst against their top protection
// (StrafeVehicleOutcome). Whatever was on the tile, a weapon with a blast
// for the kind also fires its round at the element.
void StrafeTile(int tile, int element, int32_t due, int weaponInstance, int kind);
// A vehicle's wound-roll outcome after a strafing burst of effect e: above
// 25, kind 0 lowers an outcome above 2 by one while e is at most 50; at 25
// or less, kind 0 leaves armour (class 1) 0 for an outcome below 3 and 2
// otherwise, and lowers another vehicle's outcome above 2 by one; other
// kinds keep the outcome.
int StrafeVehicleOutcome(int outcome, int effect, int kind, bool armour);
// A side's support seen coming: radio to the other local side, sound and a
// flare light at the point.
void AnnounceSupportArrival(int side, int x, int y);
