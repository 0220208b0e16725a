#pragma once
// The simulation's notices: the rule side of the notices that only the
// simulation and the layers above it send (terrain changes, the remaining
// action time of a host, incoming fire, the command teams' battle-log
// messages, the command layer's team state), plus short forms of the notices
// without a record. The notices the unit rules send too (team radio, voice
// cues, casualties, class changes, the vehicle's command-team sync, the
// visibility tests) are in battle/units/BattleNotices.h, included here.
// Everything else goes straight to the sink: Events().NetSyncTeam(team) etc.
#include <cstdint>

#include "battle/units/BattleNotices.h"
#include "battle/units/UnitHooks.h"

struct BattleMap;
struct BattleSoldier;
struct BattleTeam;
class CommandTeam;

// --- notices without a record (short forms of the sink's calls) ------------------------

// Sound 54 at the element's centre point.
void PlaySoundAtTileElement(int tile, int element);
// A macro cell's threat value for the sector marks.
void NotifySectorMark(int cell, int value);
// A fire's burning effect (fire slot of the map's fires): the flames burn at
// the centre of the slot's element (its kind). A building fire plays effect
// 2 there for the fire's duration; an open fire plays effect 0 (its size as
// the variant, so a large one plays kind 1) at a point moved 0..15 pixels
// left and then 0..15 down, two GameRandom draws in that order. The effect's
// lights are added (AddEffectLights), then the sink gets the fire and the
// point. Nothing (no draw) for an index of 500 or more or a free slot.
inline constexpr int kBuildingFireEffect = 2;
inline constexpr int kOpenFireEffect = 0;
void NotifyFireEffect(int fire);
// (YieldBattleFrame is the frame clock's, rules/BattleFrameClock.h.)

// --- vehicle hits -------------------------------------------------------------------------

struct BattleVehicle;
struct ImpactVariantCounters;

inline constexpr int kVehicleKnockOutEffect = 7;  // the first knock-out or fire of a vehicle
inline constexpr int kVehicleHitImpactGroup = 2;  // later ones: the group's next variant

// The effect a hit shows on the vehicle: -1 for a vehicle without a type,
// of class 6 (aircraft) or off the map, and when the hit's new damage bits
// (as a byte) are 15 or less (no knock-out or fire); kind 7 when the damage
// before the hit was below 16; otherwise the next variant of impact group 2
// (advancing that counter). Nothing is advanced for a -1.
int PickVehicleHitKind(ImpactVariantCounters& counters, const BattleVehicle& vehicle, int damageBefore, int newBits);
// The simulation's side of a vehicle hit (ApplyVehicleDamage through
// UnitSimServices, before the new bits are added; a joiner's network handler
// calls it with the host's values): the kind is picked from the current
// battle's counters with the vehicle's damage as the damage before the hit;
// for a kind, its lights are added at the vehicle's exact position from the
// battle clock. Then the sink is told (BattleEvents::NotifyVehicleState).
void NotifyVehicleState(const BattleVehicle& vehicle, int mount, int effect);
// The same with the values a host sent for a hit (a joiner runs no
// simulation): vehicle `index` of `side`, its damage before the hit and the
// hit's new bits, any of which may be anything. False (nothing told, no
// variant drawn) for a side other than 0 or 1 or an index outside the side's
// vehicles.
bool NotifyVehicleStateFromPeer(int side, int index, int mount, int damageBefore, int newBits);

// --- notices that change the battle -----------------------------------------------------

// A tile's terrain values were derived again: the tile's marker is redrawn
// when asked (the sink), then its macro cell's costs are refreshed (the map).
void OnTileTerrainChanged(int tile, bool redraw, bool adjust);
// Makes the map's terrain-change and fire-effect notices go through the
// events above (the map's own defaults refresh the cells but tell nobody),
// and its frame yields through the frame clock's YieldBattleFrame (the sight
// cache build's through TimedYield).
void ConnectMapNotices(BattleMap& map);

// On a network host, when the soldier's weapon action is 22 (aim
// preparation), stores the tenths of a second left, (duration - elapsed + 5)
// / 10, in the team for the joiner's display. Nothing elsewhere.
void StoreRemainingActionTime(BattleTeam& team, const BattleSoldier& soldier);

// A shot announced to its target team: nothing when the shooter's team is a
// vehicle team (class 1, 2 or 13..38 with its vehicle) or the target is not an
// enemy crew-inside vehicle team. A shooter of a class-5 team tells the
// target 28454 (kind 1, no cue) when the target vehicle's aim state is 0; any
// other shooter whose selected weapon's type has flag 0x20 tells it 28455
// (kind 1, no cue). The grade is the shot's (not read here).
void AnnounceIncomingFire(const BattleSoldier& shooter, int targetTeamIndex, int grade = 0);

// A command team's battle-log message: only for a command team whose battle
// team belongs to the local side and that is not static (flags C bit
// 0x4000000); kind = category - 1 for categories 1..5, else -1.
void AnnounceTeamMessage(const BattleText& text, const CommandTeam* commandTeam, int category);

// --- lookups ------------------------------------------------------------------------------

// The team's state for the command layer (TeamStateForCommand over the
// battle's options): 0 for the codes 0 and 255, else the code; `out` (when
// given) receives codes of 2 or more.
int GetTeamStateCode(const CommandTeam& commandTeam, int* out);
