#pragma once
// What the battle view shows of a vehicle besides its pictures: the effect
// of a hit that knocks it out or sets it on fire, the damage message of its
// team, and the per-frame marks of every vehicle sprite (its items, the
// riders' "[M]" and the selection mark).
//
// The view only plays what it is told: the simulation picks a hit's effect
// (NotifyVehicleState in battle/sim/Notifications.h) and the events sink
// hands the kind to SpawnVehicleHitEffect; the damage bits arrive through
// the sink's LogVehicleDamage. Both take values that a network peer may have
// sent, so each checks what it reads.
struct BattleTeam;
struct BattleVehicle;
struct SpriteObject;

// --- hits ------------------------------------------------------------------------------

// Plays effect `kind` at the vehicle's exact position (tile, element and the
// pixel offsets inside it) from the battle clock. Nothing for a kind outside
// the effect table (a negative kind: the hit shows nothing), a vehicle off the
// map, or while the battle has no effect manager.
void SpawnVehicleHitEffect(const BattleVehicle& vehicle, int kind);

// --- damage messages -------------------------------------------------------------------

inline constexpr int kVehicleDamageMessageString = 31395;  // "%s: %s" (team's name, damage text)

// The damage text's string id by the first of these bits that is set: 0x80
// 295, 0x20 296, 0x40 297, 0x10 298, 0x08 299, 0x04 300 (301 for a crewed
// gun's team); 301 when none is.
int VehicleDamageTextId(int bits, bool crewedGun);
// The damage message for the vehicle's owner team in style 0 (string 31395
// with the team's name and the damage text), handed to the message log.
// Nothing when the bits (as a byte) equal the vehicle's damage, without an
// owner team, or without the resource texts. True when a message was logged.
bool LogVehicleDamage(const BattleVehicle& vehicle, int newBits);

// --- marks -----------------------------------------------------------------------------

inline constexpr int kRidersLabelDepth = 0;
inline constexpr int kRidersLabelSize = 8;
inline constexpr int kRidersLabelColour = 3;
inline constexpr int kRidersLabelOffset = 8;     // left of and above the sprite's point
inline constexpr int kVehicleMarkSet = 3;
inline constexpr int kVehicleMarkFrame = 206;
inline constexpr int kVehicleMarkDepth = 10;

// One vehicle sprite's marks of the frame: nothing without a vehicle or an
// owner team; a vehicle team (class 1, 2 or 13..38 with its vehicle) that the
// local player is not shown is passed over; otherwise the decorations under
// the sprite are made see-through and, unless a roof hides the sprite or the
// vehicle's crew-AI hold is on (a positive counter with its flag), the
// sprite's items are added and, for a team with a team type, "[M]" when the
// vehicle carries riders and the selection mark (frame 206 of set 3, depth
// 10, half transparent when highlighted) when the sprite is marked.
void AddVehicleMarks(const SpriteObject& sprite);
// Every vehicle sprite of both sides (the vehicle sprite table), in side and
// index order.
void DrawVehicleMarks();

// --- what the marks ask of the battle screen --------------------------------------------

// Least forms: every team is shown; no message log (messages are dropped).
struct VehicleMarkHooks {
    bool (*isTeamShownToPlayer)(const BattleTeam& team) = nullptr;
    // A message line for a team (style 0..4). Least: the battle's message
    // log (AddTeamLogMessage, MessageLog.h).
    void (*logTeamMessage)(const BattleTeam& team, const char* text, int style) = nullptr;
};
// Installs the members that are set; ResetVehicleMarkHooks puts the least forms back.
void InstallVehicleMarkHooks(const VehicleMarkHooks& hooks);
void ResetVehicleMarkHooks();
const VehicleMarkHooks& VehicleMarkHooksInForce();
bool IsTeamShownToPlayer(const BattleTeam& team);
