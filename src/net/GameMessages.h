/*
 * Fixes the wire contract between the two machines: type numbers, message sizes and the place of
 * the fields inside a message. The length functions turn a message's first bytes into the number
 * of bytes it needs; the caller compares that with what arrived before it reads fields through the
 * layout constants. The type number is also the index into its direction's table, so enum,
 * last-type constant and table have to change together. Bundles are split by the walk declared
 * here, which applies the host length rule to each inner message.
 */
#pragma once
// Game messages: what the host and the joiner send each other during a
// network game. Each starts with its unsigned 32-bit type; host-to-joiner and
// joiner-to-host types are separate spaces, each with its table of names and
// sizes. Every message's fields are given by one wire layout below (offsets
// count from the start of the message, little-endian unless marked
// big-endian); senders write them into zero-filled buffers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "net/WireLayout.h"

// ---- types ----

enum HostMessageType : uint32_t {
    // The values travel on the wire and index the host table, so both machines must use the same
    // ones. Numbering starts at 1 because a type of 0 stands for "no type could be read".
    HM_LOG_MESSAGE = 1,
    HM_SOLDIER = 2,
    HM_RESET_WORLD = 3,
    HM_ACK = 4,
    HM_TICK = 5,
    HM_TEAM = 6,
    HM_SOLDIER_HIT = 7,
    HM_VEHICLE = 8,
    HM_WEAPON = 9,
    HM_MAP_DAMAGE = 10,
    HM_EFFECT = 11,
    HM_VEHICLE_HIT = 12,
    // Has a different number in each direction, 13 here and 2 from the joiner, though the layout
    // is the same. A message can therefore not be identified without knowing who sent it.
    HM_ORDER_NODE = 13,
    HM_ORDER_EVENT = 14,
    HM_BATTLE_STATUS = 15,
    HM_ZONE_OWNER = 16,
    HM_GAME_SETUP = 17,
    HM_TEAM_PLACED = 18,
    HM_CHAT = 19,
    HM_TRANSFER_START = 20,
    HM_TRANSFER_CHUNK = 21,
    HM_PAUSE = 22,
    HM_BATTLE_ENDED = 23,
    HM_READY_TO_BEGIN = 24,
    HM_SOUND = 25,
    HM_FLYING_OBJECT = 26,
    HM_START_GAME = 27,
    HM_HOST_BEGAN = 28,
    HM_END_REQUEST = 29,
    HM_ORDER_OUTCOME = 30,
    HM_STRATEGIC_DATA = 31,
    HM_FLEE_QUERY = 32,
    HM_SIDE_SOLDIER_RECORD = 33,
    HM_CAMPAIGN_DATA_DONE = 34,
    HM_TEAM_FLAG = 35,
    HM_VERSION = 36,
    HM_SCREEN_MODE = 37,
    HM_TEAM_COUNT = 38,
    HM_END_TIME = 39,
    HM_VEHICLE_PARTIAL = 40,
    HM_CONTROL = 41,
    // Twelve bytes long, with nothing but the type described; a receiver still has to step over
    // all twelve when it lies in a bundle.
    HM_NOOP = 42,
    // This type, HM_TEAM_DELTA and HM_BUNDLE, like the log message and the order node, have a
    // length that depends on their contents, so the table size is not enough to find their end.
    HM_SOLDIER_DELTA = 43,
    HM_TEAM_DELTA = 44,
    // May hold other host messages but not another bundle; ForEachBundledMessage stops with false
    // at a nested one.
    HM_BUNDLE = 45,
    HM_GAME_SPEED = 46,
    HM_ROSTER_SOLDIER = 47,
    HM_ROSTER_VEHICLE = 48,
    HM_ROSTER_TEAM = 49,
    HM_SUPPORT_AVAILABLE = 50,
    HM_AIR_STRIKE = 51,
    HM_BATTLE_SETUP = 52,
    HM_TURN_ORDERS = 53,
    HM_PLAYER_NAME = 54,
    HM_CEASEFIRE = 55,
    HM_TEAM_GRAPHICS = 56,
    // The last type: the strategic map's shared random table, sent whenever the joiner is about to load a network campaign's
    // game, so both machines draw the same numbers after a load.
    HM_SHARED_RANDOM_TABLE = 57,
};
// Must equal the last enumerator: it sets the number of rows in the host table and is the upper
// bound for types inside a bundle. If it lagged behind a new type, the extra table row would not
// compile.
constexpr uint32_t kLastHostMessageType = 57;

enum JoinerMessageType : uint32_t {
    // A separate number space from the host's: 1 is a chat here and a log message there. Passing a
    // joiner message to the host length function gives the length of some other type.
    JM_CHAT = 1,
    JM_ORDER_NODE = 2,
    JM_CONTROL = 3,
    JM_PLACE_TEAM = 4,
    JM_PAUSE = 5,
    JM_SELECTED_TEAM = 6,
    JM_TICK_ACK = 7,
    JM_READY_TO_BEGIN = 8,
    JM_FLEE_QUERY = 9,
    JM_POINTED_TEAM = 10,
    JM_VERSION = 11,
    JM_SCREEN_MODE = 12,
    JM_TEAM_FACING = 13,
    JM_DISPLAY_SETTINGS = 14,
    JM_BATTLE_LOADED = 15,
    JM_ROSTER_SOLDIER = 16,
    JM_ROSTER_VEHICLE = 17,
    JM_ROSTER_TEAM = 18,
    JM_AIR_STRIKE = 19,
    JM_MORTAR_BARRAGE = 20,
    JM_ARTILLERY_BARRAGE = 21,
    JM_BG_TEAM_NAMES = 22,
    JM_TURN_ORDERS = 23,
    JM_PLAYER_NAME = 24,
    // Keeps its number and a size of 20 bytes, so that the length rule still accepts such a
    // message and the types after it keep their places in the table.
    JM_RESERVED_25 = 25,
    JM_ROSTER_RESET = 26,
    JM_CEASEFIRE = 27,
    // Held in place like type 25, with 16 bytes.
    JM_RESERVED_28 = 28,
    JM_CLEAR_TRACKED = 29,
    JM_BG_UPDATE = 30,
    JM_BOARD = 31,
    JM_BG_TEAM_NAME = 32,
};
// Sizes the joiner table at 33 rows, one more than this number because of the empty row 0.
constexpr uint32_t kLastJoinerMessageType = 32;

// ---- the tables ----

struct GameMessageEntry {
    // Equal to the row's own index; the lookups go by position and do not search for this value.
    uint32_t type;
    // The two reserved joiner types have a layout although this is null, so test the field that is
    // about to be used.
    const char* name;   // null for an empty or unnamed entry
    // Zero marks a type that is not accepted; only row 0 has it now. Padding is included, so the
    // value can be larger than the end of the last field.
    uint32_t size;      // bytes on the wire; for a variable type its fixed part
    // Not owned: it points at a constant with static storage. Null in row 0.
    const WireLayout* layout;
};

// Entry i describes type i; entry 0 is empty (type 0 is never sent).
std::span<const GameMessageEntry> HostMessageTable();    // 58 entries
// The index is the type number, so check a received type against the span's size before using it.
std::span<const GameMessageEntry> JoinerMessageTable();  // 33 entries

// The table size of the message's type (low 16 bits), 0 for a type outside
// the table or a message too short to hold its type.
uint16_t HostMessageSize(const uint8_t* message, size_t length);
// For JM_ORDER_NODE this is the fixed 100 bytes without waypoints; use JoinerMessageLength to find
// where the message ends.
uint16_t JoinerMessageSize(const uint8_t* message, size_t length);
// The largest size in the host table, at least 2048: the joiner's buffer.
uint16_t LargestHostMessageSize();
// The receive capacities: the joiner's buffer, and what the host takes of
// each joiner message.
constexpr size_t kJoinerReceiveCapacity = 2048;
// The longest joiner message by the table has 1004 bytes and the longest order node 260, so the
// present types fit with room to spare. A new joiner type has to stay within this number.
constexpr size_t kHostReceiveCapacity = 1984;

// The length a host message must have, by the length rule: the variable
// types count from their own fields (log message 20 + both text lengths,
// soldier delta 24 + data, team delta 28 + data, order node 100 + 8 per
// waypoint, bundle 8 + packed length), every other type its table size.
// 0 when the type is unknown or has size 0, or when the bytes received do not
// reach the fields the rule reads.
size_t HostMessageLength(const uint8_t* message, size_t length);
// The same for joiner messages (the order node is the only variable one).
size_t JoinerMessageLength(const uint8_t* message, size_t length);
// The host messages packed in a bundle, each handed to `each` (its bytes and
// length) in order; false when the walk stops at bytes that are not a whole
// message of a known type, or at a bundle inside the bundle (those before the
// stop have been handed on).
bool ForEachBundledMessage(const uint8_t* bundle, size_t length,
                           const std::function<void(const uint8_t*, size_t)>& each);

// Bounds the order node: 100 + 8 x 20 = 260 bytes. A larger count makes the length rule answer 0,
// so raising this on one machine alone would have its longer orders refused by the other.
constexpr uint32_t kMaxWaypoints = 20;

// The 8-byte message that tells the local protocol the peer has left:
// control code 14, typed JM_CONTROL on the host and HM_CONTROL on the joiner.
size_t WritePeerLeftMessage(bool host, uint8_t* buffer, size_t capacity);

// ---- layouts ----

inline constexpr WireField kMessageTypeField = WireU("type", 0, 4, "message type");

// Messages that are the type alone.
namespace type_only {
// Shared by messages of different sizes: most have 4 bytes, but HM_NOOP has 12 and the reserved
// joiner types 20 and 16. The size stands in the tables, not here.
inline constexpr WireField fields[] = {kMessageTypeField};
}

// Host record messages.
namespace hm_soldier {
// The numbers after the name are offset and width in bytes, and a last number is an element count.
// Offsets leave gaps for alignment: byte 7 belongs to no field, because the two-byte kind starts
// at 8. Fields must not be packed closer to save room.
inline constexpr WireField index = WireS("index", 4, 2, "soldier index within its side");
inline constexpr WireField side = WireU("side", 6, 1, "side");
// One signed number for two things: values up to 5 name a roster kind, 6 to 8 say how the soldier
// dropped out. Code that indexes by kind has to rule out -1 and 6 to 8 first.
inline constexpr WireField kind = WireS("kind", 8, 2, "-1 none; 0..5 roster kind; 6 surrendered, 7 left, 8 led off");
inline constexpr WireField team = WireS("team", 10, 2, "team index (-1 none)");
inline constexpr WireField name = WireText("name", 12, 32, "NUL-terminated, zero-padded");
inline constexpr WireField rank = WireU("rank", 44, 1, "rank");
inline constexpr WireField experience = WireS("experience", 46, 2, "experience");
inline constexpr WireField rosterValue = WireS("roster value", 48, 4, "the value after the roster data, as kept");
// Five two-byte values, so slot i lies at 52 + 2 i; slot 3 is at 58. The weapons array starts
// right behind them at 62.
inline constexpr WireField ammunition = WireS("ammunition", 52, 2, "per weapon slot 0..4: rounds of kind 3", 5);
// Runs parallel to the ammunition array: the same slot number selects both. Here -1 marks an empty
// slot.
inline constexpr WireField weapons = WireS("weapons", 62, 2, "per weapon slot 0..4: instance (-1 none)", 5);
inline constexpr WireField health = WireU("health", 72, 1, "1 fit, 2 wounded, 3 incapacitated, 4 out");
inline constexpr WireField suppression = WireU("suppression", 73, 1, "suppression state");
inline constexpr WireField morale = WireU("morale", 74, 1, "morale state");
inline constexpr WireField posture = WireU("posture", 75, 1, "posture");
inline constexpr WireField tile = WireS("tile", 76, 2, "tile index (-1 none)");
inline constexpr WireField element = WireU("element", 78, 1, "element");
inline constexpr WireField facing = WireU("facing", 79, 1, "facing");
// Names which of the two slot groups below is to be refreshed, the body's at 84 to 97 or the
// weapon's at 100 to 113. Both groups are present in the message even when this is 255.
inline constexpr WireField refreshSlot = WireU("refresh slot", 80, 1, "action slot to refresh: 0 body, 1 weapon, 255 none");
// Body and weapon groups have the same shape 16 bytes apart: action, duration, target tile, target
// element, counter. A field added to one would break that match.
inline constexpr WireField bodyAction = WireS("body action", 84, 4, "body slot: action code");
inline constexpr WireField bodyDuration = WireS("body duration", 88, 4, "body slot: duration");
inline constexpr WireField bodyTargetTile = WireS("body target tile", 92, 2, "body slot: target tile");
inline constexpr WireField bodyTargetElement = WireU("body target element", 94, 1, "body slot: target element");
inline constexpr WireField bodyCounter = WireU("body counter", 96, 2, "body slot: change counter");
inline constexpr WireField weaponAction = WireS("weapon action", 100, 4, "weapon slot: action code");
inline constexpr WireField weaponDuration = WireS("weapon duration", 104, 4, "weapon slot: duration");
inline constexpr WireField weaponTargetTile = WireS("weapon target tile", 108, 2, "weapon slot: target tile");
inline constexpr WireField weaponTargetElement = WireU("weapon target element", 110, 1, "weapon slot: target element");
inline constexpr WireField weaponCounter = WireU("weapon counter", 112, 2, "weapon slot: change counter");
inline constexpr WireField selectedSlot = WireU("selected slot", 116, 1, "selected weapon slot");
inline constexpr WireField stateByte = WireU("state byte", 117, 1, "the byte after the sighting table, as kept");
inline constexpr WireField spotted = WireU("spotted", 118, 1, "spotted counter");
inline constexpr WireField loadedValue = WireU("loaded value", 120, 2, "loaded value of the selected weapon instance");
inline constexpr WireField statusCode = WireU("status code", 122, 2, "status code shown");
inline constexpr WireField roundsLeft = WireU("rounds left", 124, 2, "rounds available to the selected weapon");
// Two bytes wide, yet the value for "no team" is 255 and not -1 or 65535.
inline constexpr WireField colourIndex = WireU("colour index", 126, 2, "indicator colour index (255 no team)");
inline constexpr WireField displayState = WireS("display state", 128, 4, "display state");
inline constexpr WireField targetTeam = WireS("target team", 132, 2, "target or captor team (-1 none)");
inline constexpr WireField riding = WireU("riding", 134, 1, "riding state");
// Ends at 138, while the message has 140 bytes; the last two are padding and must be sent as well.
inline constexpr WireField ridingTeam = WireS("riding team", 136, 2, "team it rides with (-1 none)");
// This list is what the layout table receives. A field declared above but missing here can still
// be written and read by name, but the layout does not know of it.
inline constexpr WireField fields[] = {
    kMessageTypeField, index, side, kind, team, name, rank, experience, rosterValue, ammunition, weapons, health,
    suppression, morale, posture, tile, element, facing, refreshSlot, bodyAction, bodyDuration, bodyTargetTile,
    bodyTargetElement, bodyCounter, weaponAction, weaponDuration, weaponTargetTile, weaponTargetElement, weaponCounter,
    selectedSlot, stateByte, spotted, loadedValue, statusCode, roundsLeft, colourIndex, displayState, targetTeam, riding,
    ridingTeam};
}  // namespace hm_soldier

namespace hm_team {
// Team ids count within a side, so an id means nothing without the side byte that follows.
inline constexpr WireField id = WireS("id", 4, 2, "team id (index within its side)");
inline constexpr WireField side = WireU("side", 6, 1, "side");
inline constexpr WireField name = WireText("name", 7, 28, "team name");
// A slot not in use shows in two places, here and in the status, both with -1; a sender has to
// keep them in step.
inline constexpr WireField teamType = WireS("team type", 36, 2, "team type (-1 slot not in use)");
// Sixteen places of two bytes, 38 to 69, with -1 for an empty one. The member count travels
// separately at 84.
inline constexpr WireField members = WireS("members", 38, 2, "member soldier indices (-1 empty)", 16);
// An unsigned byte, so "none" is 255 here, while the two-byte indices of this message use -1.
inline constexpr WireField vehicle = WireU("vehicle", 70, 1, "vehicle index (255 none)");
inline constexpr WireField rosterValue = WireS("roster value", 72, 4, "the roster data's value, as kept");
inline constexpr WireField teamClass = WireS("class", 76, 4, "team class");
inline constexpr WireField status = WireS("status", 80, 4, "-1 not in use, 0 active .. 5 destroyed vehicle");
inline constexpr WireField memberCount = WireS("member count", 84, 2, "member count");
inline constexpr WireField kept86 = WireU("kept 86", 86, 1, "as kept");
inline constexpr WireField crew = WireS("crew", 88, 2, "the three crew-role soldier indices", 3);
inline constexpr WireField facing = WireU("facing", 94, 1, "facing");
inline constexpr WireField tile = WireS("tile", 96, 2, "tile index");
inline constexpr WireField element = WireU("element", 98, 1, "element");
inline constexpr WireField experience = WireS("experience", 100, 2, "average experience of able members");
inline constexpr WireField averageMorale = WireS("average morale", 102, 2, "average morale of able members");
inline constexpr WireField postureClass = WireU("posture class", 104, 1, "0 prone, 1 crouching, 2 standing");
inline constexpr WireField morale = WireS("morale", 106, 2, "team morale 0..512");
inline constexpr WireField kept108 = WireU("kept 108", 108, 1, "as kept");
inline constexpr WireField positionState = WireU("position state", 109, 1, "position state code 0..4 (the team's alert state; 0 in deployment)");
// Sixteen words, 110 to 141, copied from the start of a block that is longer than what is sent.
inline constexpr WireField syncWords = WireS("sync words", 110, 2, "the first 16 words of the synchronised block", 16);
// Continues the block after a gap of two words that are left out: words 0 to 15 are in the field
// before, so the first value here is word 18 of the block and not word 16. Copying both fields as
// one run would shift the last twelve words by two.
inline constexpr WireField syncWords2 = WireS("sync words 2", 142, 2, "the 12 words after two unsent words", 12);
inline constexpr WireField syncByte = WireU("sync byte", 166, 1, "the synchronised byte after those words");
// The three order fields each have their own value for "no order": -1 for the type, 1 for the
// flag, 3 for the mode. Zero-filling them does not say "none".
inline constexpr WireField orderType = WireS("order type", 168, 4, "current order type (an engage order of the variant: 15; -1 none)");
inline constexpr WireField orderFlag = WireS("order flag", 172, 4, "current order flag (1 none)");
inline constexpr WireField orderMode = WireS("order mode", 176, 4, "current order mode (3 none)");
inline constexpr WireField statusCode = WireS("status code", 180, 2, "display status or order icon");
inline constexpr WireField canFire = WireU("can fire", 182, 1, "can fire");
inline constexpr WireField flag = WireU("flag", 183, 1, "team flag byte");
inline constexpr WireField barColour = WireU("bar colour", 184, 2, "bar colour index for the joiner's BarType");
inline constexpr WireField rangeClass = WireU("range class", 186, 1, "weapon range class");
inline constexpr WireField known = WireU("known", 187, 1, "1: the team's contact row is in use");
// Three signed tiles at 188, 190 and 192; since -1 means none, an unused marker has to be written
// as such and not left at zero.
inline constexpr WireField markerTiles = WireS("marker tiles", 188, 2, "the three marker tiles (-1 none)", 3);
inline constexpr WireField kept196 = WireS("kept 196", 196, 4, "as kept");
inline constexpr WireField limber = WireU("limber", 200, 1, "limber state of the team's gun (the team carried: 1)");
inline constexpr WireField fields[] = {
    kMessageTypeField, id, side, name, teamType, members, vehicle, rosterValue, teamClass, status, memberCount, kept86,
    crew, facing, tile, element, experience, averageMorale, postureClass, morale, kept108, positionState, syncWords,
    syncWords2, syncByte, orderType, orderFlag, orderMode, statusCode, canFire, flag, barColour, rangeClass, known,
    markerTiles, kept196, limber};
}  // namespace hm_team

namespace hm_vehicle {
// The first byte after the type is the drive target's element, not the vehicle's index; the index
// follows at 5. The vehicle's own element is at 112.
inline constexpr WireField driveElement = WireU("drive element", 4, 1, "drive target element (255 none)");
inline constexpr WireField index = WireU("index", 5, 1, "vehicle index within its side");
inline constexpr WireField owner = WireS("owner", 6, 2, "owner team id");
inline constexpr WireField side = WireU("side", 8, 1, "side");
inline constexpr WireField damage = WireU("damage", 9, 1, "damage bits");
inline constexpr WireField vehicleType = WireS("vehicle type", 10, 2, "vehicle type");
// Seven seats of two bytes fill 12 to 25. An empty seat is -1, because 0 is a valid soldier index.
inline constexpr WireField seats = WireS("seats", 12, 2, "crew soldier per seat 0..6 (-1 empty)", 7);
inline constexpr WireField hullWeapons = WireS("hull weapons", 26, 2, "mount 0: weapon instance per gun", 3);
// Fifteen values are three guns times five kinds of ammunition, 30 bytes from 32 to 61. The three
// weapon instances before them give the number of guns.
inline constexpr WireField hullAmmunition = WireS("hull ammunition", 32, 2, "mount 0: ammunition per gun and kind", 15);
inline constexpr WireField hullFacing = WireS("hull facing", 62, 2, "mount 0: hull heading 0..127");
inline constexpr WireField hullTarget = WireS("hull target", 64, 2, "mount 0: hull target heading");
// The turret block repeats the hull block 40 bytes further on: weapons 26 and 66, ammunition 32
// and 72, facing 62 and 102, target 64 and 104. Keep both blocks alike.
inline constexpr WireField turretWeapons = WireS("turret weapons", 66, 2, "mount 1: weapon instance per gun", 3);
inline constexpr WireField turretAmmunition = WireS("turret ammunition", 72, 2, "mount 1: ammunition per gun and kind", 15);
inline constexpr WireField turretFacing = WireS("turret facing", 102, 2, "mount 1: turret heading 0..127");
inline constexpr WireField turretTarget = WireS("turret target", 104, 2, "mount 1: turret target heading");
inline constexpr WireField kept106 = WireS("kept 106", 106, 2, "as kept (0 when made)");
// Has a starting value of 2, unlike its neighbour with 0, so a record filled with zeros is not the
// same as a newly made one.
inline constexpr WireField kept108 = WireS("kept 108", 108, 4, "as kept (2 when made)");
inline constexpr WireField element = WireU("element", 112, 1, "element (255 none)");
inline constexpr WireField tile = WireS("tile", 114, 2, "tile (-1 none)");
inline constexpr WireField driveTile = WireS("drive tile", 116, 2, "drive target tile (-1 none)");
inline constexpr WireField stateCode = WireS("state code", 120, 4, "state code, as kept");
// One byte each for x at 124 and y at 125; the same pair for the drive target follows at 126.
inline constexpr WireField offsets = WireU("offsets", 124, 1, "sub-element pixel offsets x, y", 2);
inline constexpr WireField driveOffsets = WireU("drive offsets", 126, 1, "drive target sub-element offsets x, y", 2);
// Nine single bytes, 128 to 136; the next field follows directly at 137 without alignment.
inline constexpr WireField heights = WireBytes("heights", 128, 9, "3 x 3 height patch under the vehicle");
inline constexpr WireField kept137 = WireU("kept 137", 137, 1, "as kept (0 when made)");
inline constexpr WireField carried = WireS("carried", 138, 2, "team carried or towed (-1 none)");
inline constexpr WireField fields[] = {
    kMessageTypeField, driveElement, index, owner, side, damage, vehicleType, seats, hullWeapons, hullAmmunition,
    hullFacing, hullTarget, turretWeapons, turretAmmunition, turretFacing, turretTarget, kept106, kept108, element, tile,
    driveTile, stateCode, offsets, driveOffsets, heights, kept137, carried};
}  // namespace hm_vehicle

namespace hm_vehicle_partial {
// Starts like HM_VEHICLE up to offset 11, but after the vehicle type the offsets differ: the hull
// facing is at 12 here and at 62 there. A reader must use the layout of the type it received.
inline constexpr WireField driveElement = WireU("drive element", 4, 1, "drive target element");
inline constexpr WireField index = WireU("index", 5, 1, "vehicle index");
inline constexpr WireField owner = WireS("owner", 6, 2, "owner team id");
inline constexpr WireField side = WireU("side", 8, 1, "side");
inline constexpr WireField damage = WireU("damage", 9, 1, "damage bits");
inline constexpr WireField vehicleType = WireS("vehicle type", 10, 2, "vehicle type");
// Comes right after the vehicle type because seats, weapons and ammunition are left out. The
// message has 56 bytes against 140 and says nothing about those values.
inline constexpr WireField hullFacing = WireS("hull facing", 12, 2, "hull heading");
inline constexpr WireField turretFacing = WireS("turret facing", 14, 2, "turret heading");
inline constexpr WireField hullTarget = WireS("hull target", 16, 2, "hull target heading");
inline constexpr WireField turretTarget = WireS("turret target", 18, 2, "turret target heading");
// The number in the name is the field's offset in the full vehicle message, not here, where it
// lies at 20. The same goes for "kept 108" at 24 and "kept 137" at 53.
inline constexpr WireField kept106 = WireS("kept 106", 20, 2, "the value at vehicle offset 106");
inline constexpr WireField kept108 = WireS("kept 108", 24, 4, "the value at vehicle offset 108");
inline constexpr WireField element = WireU("element", 28, 1, "element");
inline constexpr WireField tile = WireS("tile", 30, 2, "tile");
inline constexpr WireField driveTile = WireS("drive tile", 32, 2, "drive target tile");
inline constexpr WireField stateCode = WireS("state code", 36, 4, "state code");
inline constexpr WireField offsets = WireU("offsets", 40, 1, "sub-element pixel offsets x, y", 2);
inline constexpr WireField driveOffsets = WireU("drive offsets", 42, 1, "drive target sub-element offsets x, y", 2);
inline constexpr WireField heights = WireBytes("heights", 44, 9, "3 x 3 height patch");
inline constexpr WireField kept137 = WireU("kept 137", 53, 1, "the value at vehicle offset 137");
inline constexpr WireField carried = WireS("carried", 54, 2, "team carried or towed");
inline constexpr WireField fields[] = {kMessageTypeField, driveElement, index,   owner,        side,      damage,
                                       vehicleType,       hullFacing,   turretFacing, hullTarget, turretTarget, kept106,
                                       kept108,           element,      tile,    driveTile,    stateCode, offsets,
                                       driveOffsets,      heights,      kept137, carried};
}  // namespace hm_vehicle_partial

namespace hm_weapon {
inline constexpr WireField index = WireS("index", 4, 2, "weapon instance index");
// A value of -1 marks the instance as free, so look at this before using the mount, the loaded
// round or the rounds left.
inline constexpr WireField weaponType = WireS("weapon type", 6, 2, "weapon type (-1 free)");
// Three single bytes in the order vehicle, mount, gun at 8, 9 and 10; the byte at 11 is padding
// before the four-byte state.
inline constexpr WireField mount = WireU("mount", 8, 1, "vehicle, mount and gun", 3);
// Shifted by one against the instance's own numbering: bit 0 here is state bit 1, and bit 2 is
// state bit 3.
inline constexpr WireField stateBits = WireU("state bits", 12, 4, "bits 0..2: the instance's state bits 1..3");
// Two values in one word: 0x0502 means kind 2 with loaded value 5. In little-endian order the kind
// is therefore the byte at 16 and the value the byte at 17.
inline constexpr WireField loaded = WireU("loaded", 16, 2, "loaded kind (low byte), loaded value (high byte)");
inline constexpr WireField rounds = WireS("rounds", 18, 2, "rounds left");
inline constexpr WireField fields[] = {kMessageTypeField, index, weaponType, mount, stateBits, loaded, rounds};
}  // namespace hm_weapon

// Repeats the size that the host table gives HM_MAP_DAMAGE as a plain number; the two have to be
// changed together.
inline constexpr size_t kMapDamageMessageSize = 24;
namespace hm_map_damage {
inline constexpr WireField tile = WireS("tile", 4, 2, "tile index");
inline constexpr WireField element = WireU("element", 6, 1, "element");
inline constexpr WireField value1 = WireS("value 1", 8, 4, "entry value");
inline constexpr WireField bytes = WireU("bytes", 12, 1, "entry bytes (kind, damage values, fire flag)", 4);
inline constexpr WireField value2 = WireS("value 2", 16, 4, "entry value");
// The element's id on the host's map after the request (rubble, a crushed or
// burnt form): the joiner's map takes it, since the joiner runs no damage
// rules of its own.
inline constexpr WireField elementId = WireS("element id", 20, 2, "the element's id after the damage");
// The last field ends at 22, two bytes short of the message's 24.
inline constexpr WireField fields[] = {kMessageTypeField, tile, element, value1, bytes, value2, elementId};
}  // namespace hm_map_damage

// HM_ORDER_NODE and JM_ORDER_NODE.
namespace order_node {
inline constexpr WireField kind = WireS("kind", 4, 4, "order kind");
inline constexpr WireField teamClass = WireS("class", 8, 4, "team class");
inline constexpr WireField value12 = WireS("value 12", 12, 4, "the value after the class");
inline constexpr WireField byte16 = WireU("byte 16", 16, 1, "the byte after it");
// The waypoints can belong to another team than the one ordered, which is at 36; this id needs the
// side byte at 20 to be complete.
inline constexpr WireField waypointOwner = WireS("waypoint owner", 18, 2, "team owning the waypoints (-1 none)");
inline constexpr WireField waypointOwnerSide = WireU("waypoint owner side", 20, 1, "that team's side");
// The target is given twice, in map pixels here and in tiles at 56 and 60, and the message has
// room for both. They are separate fields, so changing one does not change the other.
inline constexpr WireField targetX = WireS("target x", 24, 4, "target x in map pixels");
inline constexpr WireField targetY = WireS("target y", 28, 4, "target y in map pixels");
inline constexpr WireField marker = WireS("marker", 32, 2, "marker picture id");
inline constexpr WireField word34 = WireS("word 34", 34, 2, "the word after it");
// Ids in this message are signed with -1 for none, and the side stands in a byte of its own behind
// each. When the id is -1 the side names no team.
inline constexpr WireField team = WireS("team", 36, 2, "ordered team id (-1 none)");
inline constexpr WireField teamSide = WireU("team side", 38, 1, "ordered team side");
inline constexpr WireField targetTeam = WireS("target team", 40, 2, "target team id (-1 none)");
inline constexpr WireField targetTeamSide = WireU("target team side", 42, 1, "target team side");
inline constexpr WireField kept44 = WireS("kept 44", 44, 2, "as kept");
inline constexpr WireField kept46 = WireU("kept 46", 46, 1, "as kept");
// The default is 5 and not 0, so a zero-filled order points at a different element from an order
// made with defaults.
inline constexpr WireField targetElement = WireU("target element", 47, 1, "target element 0..15 (5 default)");
inline constexpr WireField kept48 = WireU("kept 48", 48, 1, "as kept");
inline constexpr WireField commandType = WireS("command type", 52, 4, "command type");
inline constexpr WireField targetTileX = WireS("target tile x", 56, 4, "target tile x");
inline constexpr WireField targetTileY = WireS("target tile y", 60, 4, "target tile y");
inline constexpr WireField targetFacing = WireU("target facing", 64, 1, "target facing");
inline constexpr WireField kept66 = WireS("kept 66", 66, 2, "as kept (the third is 2 by default)", 3);
// As with the target element, the default is not zero: both movement modes have to be set to 3
// explicitly.
inline constexpr WireField move1 = WireS("move mode 1", 72, 4, "first movement mode (3 default)");
inline constexpr WireField move2 = WireS("move mode 2", 76, 4, "second movement mode (3 default)");
inline constexpr WireField kept80 = WireS("kept 80", 80, 2, "as kept");
inline constexpr WireField kept82 = WireU("kept 82", 82, 1, "as kept");
// Only the joiner's form uses this; the bytes are present in the host's form too, since both share
// one layout and one length rule.
inline constexpr WireField deploying = WireS("deploying", 84, 4, "joiner only: 1 during deployment");
// Signed in the layout, but the length rule reads it unsigned, so a negative count fails the bound
// of kMaxWaypoints like one that is too large. It ends at 92, where the waypoints begin.
inline constexpr WireField waypointCount = WireS("waypoint count", 88, 4, "waypoint count n (0..20)");
inline constexpr WireField fields[] = {
    kMessageTypeField, kind, teamClass, value12, byte16, waypointOwner, waypointOwnerSide, targetX, targetY, marker,
    word34, team, teamSide, targetTeam, targetTeamSide, kept44, kept46, targetElement, kept48, commandType, targetTileX,
    targetTileY, targetFacing, kept66, move1, move2, kept80, kept82, deploying, waypointCount};
// Waypoint i: signed 32-bit x at 92 + 8 i, y at 96 + 8 i.
constexpr size_t kWaypointsOffset = 92;
// Unlike the other fields here, the offsets of these two count from the start of one waypoint. For
// i = 2 the waypoint starts at 108, so x is at 108 and y at 112. They are left out of the field
// list for that reason.
inline constexpr WireField waypointX = WireS("x", 0, 4, "waypoint x");
inline constexpr WireField waypointY = WireS("y", 4, 4, "waypoint y");
}  // namespace order_node

namespace hm_reset_world {
// Pairs such as this hold side 0 first and side 1 behind it, two bytes each: side 1's soldier
// count is at 6.
inline constexpr WireField soldiers = WireU("soldiers", 4, 2, "soldier count, side 0 and 1", 2);
// Teams in use and team slots are separate counts: a slot can exist without being in use, as the
// type -1 in HM_TEAM shows.
inline constexpr WireField teamsInUse = WireU("teams in use", 8, 2, "teams in use, side 0 and 1", 2);
inline constexpr WireField teamSlots = WireU("team slots", 12, 2, "team slots, side 0 and 1", 2);
inline constexpr WireField vehicles = WireU("vehicles", 16, 2, "vehicle count, side 0 and 1 (low byte used)", 2);
// A single count, not one for each side like the four pairs before it.
inline constexpr WireField weapons = WireU("weapons", 20, 2, "weapon instance count");
inline constexpr WireField fields[] = {kMessageTypeField, soldiers, teamsInUse, teamSlots, vehicles, weapons};
}  // namespace hm_reset_world

namespace hm_team_count {
inline constexpr WireField side = WireU("side", 4, 1, "side");
// Carries one side's number from the pair in HM_RESET_WORLD, with the side given in the message
// instead of by position.
inline constexpr WireField teamsInUse = WireU("teams in use", 6, 2, "teams in use");
inline constexpr WireField fields[] = {kMessageTypeField, side, teamsInUse};
}  // namespace hm_team_count

namespace hm_game_setup {
// The two-byte numbers of this message are big-endian, while its type is little-endian like that
// of other messages. Reading the host side 1 in the wrong order would give 256.
inline constexpr WireField hostSide = WireUBig("host side", 4, 2, "the host's side");
inline constexpr WireField gameKind = WireUBig("game kind", 6, 2, "game kind");
inline constexpr WireField difficulty = WireUBig("difficulty", 8, 2, "difficulty");
// Carried as 28 plain bytes, 12 to 39, so the layout says nothing about the numbers or the byte
// order inside.
inline constexpr WireField strengths = WireBytes("strengths", 12, 28, "per-side strengths and option flags block");
inline constexpr WireField flag0 = WireUBig("flag 0", 40, 2, "option flag (0 or not 0)");
inline constexpr WireField flag1 = WireUBig("flag 1", 42, 2, "option flag");
inline constexpr WireField flag2 = WireUBig("flag 2", 44, 2, "option flag");
inline constexpr WireField flag3 = WireUBig("flag 3", 46, 2, "option flag");
// A fixed space of 260 bytes, so the record behind it is at 308 however short the name is.
inline constexpr WireField fileName = WireText("file name", 48, 260, "scenario or saved-game file name");
inline constexpr WireField gameRoom = WireBytes("game room", 308, 636, "the lobby's game-room record");
inline constexpr WireField fields[] = {kMessageTypeField, hostSide, gameKind, difficulty, strengths, flag0,
                                       flag1,             flag2,    flag3,    fileName,   gameRoom};
}  // namespace hm_game_setup

namespace hm_strategic_data {
// Two sides of 26 bytes make the 52: side 0 at 4 and side 1 at 30.
inline constexpr WireField results1 = WireBytes("results 1", 4, 52, "per side the first 26 bytes of result record 1");
inline constexpr WireField results2 = WireBytes("results 2", 56, 52, "per side the first 26 bytes of result record 2");
// Bytes 108 to 159 have no field, so these values do not follow directly on the second result
// record. There are four numbers: two for each side.
inline constexpr WireField values1 = WireS("values 1", 160, 4, "per side the two values after result record 1", 4);
inline constexpr WireField values2 = WireS("values 2", 176, 4, "per side the two values after result record 2", 4);
// One byte for a cell, 40 x 40 = 1600, ending at 1792.
inline constexpr WireField grid = WireBytes("grid", 192, 1600, "the 40 x 40 cell grid");
inline constexpr WireField battleByte = WireU("battle byte", 1792, 1, "current battle byte");
inline constexpr WireField battleFirst = WireU("battle first", 1794, 1, "current battle: first per-side bytes", 2);
inline constexpr WireField battleSecond = WireU("battle second", 1796, 1, "current battle: second per-side bytes", 2);
// Ends at 1804 while the message has 1808 bytes, the largest size in the host table.
inline constexpr WireField battleValue = WireS("battle value", 1800, 4, "current battle value");
inline constexpr WireField fields[] = {kMessageTypeField, results1,   results2,     values1,    values2,
                                       grid,              battleByte, battleFirst, battleSecond, battleValue};
}  // namespace hm_strategic_data

namespace hm_side_soldier_record {
inline constexpr WireField side = WireS("side", 4, 1, "side");
// The range 0 to 209 means 210 records for a side, one message each; a receiver has to check it
// before storing.
inline constexpr WireField index = WireS("index", 6, 2, "index 0..209");
inline constexpr WireField data = WireBytes("data", 8, 68, "the soldier data block");
inline constexpr WireField flag = WireU("flag", 76, 1, "flag");
inline constexpr WireField fields[] = {kMessageTypeField, side, index, data, flag};
}  // namespace hm_side_soldier_record

// HM_ROSTER_SOLDIER and JM_ROSTER_SOLDIER (the joiner form has a
// battle-group index at 4).
namespace roster_soldier {
// In the host's form these four bytes are there but carry no meaning. The offset is kept so that
// the later fields lie at the same place in both directions.
inline constexpr WireField group = WireS("battle group", 4, 4, "joiner form only: battle-group index");
inline constexpr WireField entry = WireS("entry", 8, 4, "entry index 0..209");
// The same number as the entry, in two bytes instead of four.
inline constexpr WireField index = WireU("index", 12, 2, "index again");
inline constexpr WireField side = WireU("side", 14, 1, "side");
// Starts at the odd offset 15 and ends at 48, which leaves no gap before the next field.
inline constexpr WireField name = WireText("name", 15, 33, "the name, NUL-terminated");
inline constexpr WireField word48 = WireU("word 48", 48, 2, "roster soldier field");
inline constexpr WireField byte50 = WireU("byte 50", 50, 1, "roster soldier field");
inline constexpr WireField byte51 = WireU("byte 51", 51, 1, "roster soldier field");
inline constexpr WireField words52 = WireS("words 52", 52, 2, "roster soldier fields", 7);
inline constexpr WireField bytes66 = WireU("bytes 66", 66, 1, "roster soldier fields", 6);
inline constexpr WireField byte72 = WireU("byte 72", 72, 1, "roster soldier field");
// Six bytes, 73 to 78, handled as one block, between single fields at 72 and 79.
inline constexpr WireField bytes73 = WireBytes("bytes 73", 73, 6, "roster soldier bytes");
inline constexpr WireField byte79 = WireU("byte 79", 79, 1, "roster soldier field");
inline constexpr WireField value80 = WireS("value 80", 80, 4, "roster soldier field");
inline constexpr WireField fields[] = {kMessageTypeField, group, entry, index, side, name, word48, byte50, byte51,
                                       words52,           bytes66, byte72, bytes73, byte79, value80};
}  // namespace roster_soldier

namespace roster_vehicle {
inline constexpr WireField group = WireS("battle group", 4, 4, "joiner form only: battle-group index");
// The range 0 to 20 gives 21 entries for a group, the same as for teams.
inline constexpr WireField entry = WireS("entry", 8, 4, "entry index 0..20");
inline constexpr WireField index = WireU("index", 12, 1, "index");
inline constexpr WireField side = WireU("side", 13, 1, "side");
inline constexpr WireField word14 = WireS("word 14", 14, 2, "roster vehicle field");
inline constexpr WireField bytes16 = WireU("bytes 16", 16, 1, "roster vehicle fields", 6);
inline constexpr WireField bytes22 = WireU("bytes 22", 22, 1, "roster vehicle fields", 2);
inline constexpr WireField fields[] = {kMessageTypeField, group, entry, index, side, word14, bytes16, bytes22};
}  // namespace roster_vehicle

namespace roster_team {
inline constexpr WireField group = WireS("battle group", 4, 4, "joiner form only: battle-group index");
inline constexpr WireField entry = WireS("entry", 8, 4, "entry index 0..20");
inline constexpr WireField index = WireU("index", 12, 2, "index");
inline constexpr WireField side = WireU("side", 14, 1, "side");
inline constexpr WireField name = WireText("name", 15, 29, "the team name, NUL-terminated");
inline constexpr WireField word44 = WireS("word 44", 44, 2, "roster team field");
// Sixteen two-byte slots from 46 to 77, as many as HM_TEAM has members.
inline constexpr WireField members = WireS("members", 46, 2, "member slots", 16);
inline constexpr WireField byte78 = WireU("byte 78", 78, 1, "roster team field");
inline constexpr WireField words80 = WireS("words 80", 80, 2, "roster team fields", 4);
inline constexpr WireField value88 = WireS("value 88", 88, 4, "roster team field");
// Cut down to 16 bits on the way, so a value outside -32768 to 32767 does not arrive as it was.
// The two bytes behind it are padding.
inline constexpr WireField value92 = WireS("value 92", 92, 2, "the team's value (32 bits kept in 16)");
inline constexpr WireField value96 = WireS("value 96", 96, 4, "roster team field");
inline constexpr WireField fields[] = {kMessageTypeField, group,  entry,   index,   side,    name,   word44,
                                       members,           byte78, words80, value88, value92, value96};
}  // namespace roster_team

namespace hm_battle_setup {
// Only part of the record travels: 18 bytes, then two bytes of padding up to the size of 24.
inline constexpr WireField record = WireBytes("record", 4, 18, "first 18 bytes of the battle set-up record");
inline constexpr WireField fields[] = {kMessageTypeField, record};
}  // namespace hm_battle_setup

// HM_TURN_ORDERS and JM_TURN_ORDERS.
namespace turn_orders {
// Opaque to the layout: 1000 bytes in one piece, so a change of the block's inner form is not
// noticed by the length check.
inline constexpr WireField block = WireBytes("block", 4, 1000, "the side's end-of-turn order block");
inline constexpr WireField fields[] = {kMessageTypeField, block};
}  // namespace turn_orders

namespace hm_transfer_start {
inline constexpr WireField kind = WireU("kind", 4, 1, "transfer kind");
// Big-endian, unlike the type in front of it. It is the size of the whole file, which the chunks
// then bring in pieces.
inline constexpr WireField size = WireUBig("size", 8, 4, "size of the transfer file");
inline constexpr WireField path = WireText("path", 12, 256, "the host's path (ignored)");
inline constexpr WireField fields[] = {kMessageTypeField, kind, size, path};
}  // namespace hm_transfer_start

namespace hm_transfer_chunk {
inline constexpr WireField number = WireUBig("number", 4, 2, "chunk number");
// Says how much of the 1024 data bytes counts; the message itself does not get shorter. If chunks
// are filled, a file of 2500 bytes needs three, and the last has 452 here. Check it against 1024
// before copying.
inline constexpr WireField length = WireUBig("length", 6, 2, "data length (at most 1024)");
inline constexpr WireField data = WireBytes("data", 8, 1024, "the data");
inline constexpr WireField fields[] = {kMessageTypeField, number, length, data};
}  // namespace hm_transfer_chunk

// Deltas and the bundle.
namespace hm_soldier_delta {
inline constexpr WireField index = WireS("index", 4, 2, "soldier index");
inline constexpr WireField side = WireU("side", 6, 1, "side");
// The masks are plain 32-bit words to this layout, and the length rule does not look at them: it
// trusts to n alone, so masks and data have to be made together.
inline constexpr WireField mask1 = WireU("mask 1", 8, 4, "mask 1");
inline constexpr WireField mask2 = WireU("mask 2", 12, 4, "mask 2");
// One byte that may belong to the data is not counted in n. The message is 24 + n long and the
// data starts at 20, so four bytes remain behind the n counted ones.
inline constexpr WireField length = WireU("length", 16, 4, "data length n (without the refresh byte)");
inline constexpr WireField fields[] = {kMessageTypeField, index, side, mask1, mask2, length};
// Where the data starts; it is 4 less than the constant in the length rule, so do not use it to
// compute the message's length.
constexpr size_t kDataOffset = 20;
}  // namespace hm_soldier_delta

namespace hm_team_delta {
inline constexpr WireField id = WireS("id", 4, 2, "team id");
inline constexpr WireField side = WireU("side", 6, 1, "side");
inline constexpr WireField mask1 = WireU("mask 1", 8, 4, "mask 1");
inline constexpr WireField mask2 = WireU("mask 2", 12, 4, "mask 2");
// A third mask that the soldier delta does not have, which moves length and data 4 bytes further
// back than there.
inline constexpr WireField mask3 = WireU("mask 3", 16, 4, "mask 3");
inline constexpr WireField length = WireU("length", 20, 4, "data length n");
inline constexpr WireField fields[] = {kMessageTypeField, id, side, mask1, mask2, mask3, length};
constexpr size_t kDataOffset = 24;
}  // namespace hm_team_delta

namespace hm_bundle {
// Counts the packed messages without this 8-byte head. A buffer of 2048 bytes therefore takes at
// most 2040 packed bytes.
inline constexpr WireField length = WireU("length", 4, 4, "packed length n");
inline constexpr WireField fields[] = {kMessageTypeField, length};
constexpr size_t kDataOffset = 8;
}  // namespace hm_bundle

// Host control and event messages.
namespace hm_log_message {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField team = WireS("team", 6, 2, "team id");
inline constexpr WireField value = WireS("value", 8, 4, "value (0)");
inline constexpr WireField style = WireS("style", 12, 4, "style");
// Counts the NUL, so "Hi" gives 3 and one byte leaves room for 254 characters. The second text
// starts at 18 plus this value, here at 21.
inline constexpr WireField length1 = WireU("length 1", 16, 1, "length of text 1 + 1");
inline constexpr WireField length2 = WireU("length 2", 17, 1, "length of text 2 + 1");
inline constexpr WireField fields[] = {kMessageTypeField, side, team, value, style, length1, length2};
// The texts begin directly behind the two lengths, while the length rule starts at 20.
constexpr size_t kTextOffset = 18;
}  // namespace hm_log_message

namespace hm_soldier_hit {
inline constexpr WireField index = WireS("index", 4, 2, "soldier index");
inline constexpr WireField time = WireS("time", 8, 4, "time");
// Old and new health travel together, so a receiver can tell the change without its own record of
// the soldier. They are not neighbours: the side stands between them.
inline constexpr WireField previousHealth = WireU("previous health", 12, 1, "previous health state");
inline constexpr WireField side = WireU("side", 13, 1, "side");
inline constexpr WireField health = WireU("health", 14, 1, "health state");
inline constexpr WireField hitKind = WireU("hit kind", 15, 1, "hit kind");
inline constexpr WireField displayState = WireS("display state", 16, 4, "display state");
inline constexpr WireField fields[] = {kMessageTypeField, index, time, previousHealth, side, health, hitKind, displayState};
}  // namespace hm_soldier_hit

namespace hm_effect {
inline constexpr WireField tile = WireS("tile", 4, 2, "tile");
inline constexpr WireField element = WireU("element", 6, 1, "element");
inline constexpr WireField value = WireS("value", 8, 4, "the fire's burn time (the effect's duration)");
inline constexpr WireField parameter = WireS("parameter", 12, 4, "the fire's size (an open fire's variant)");
// Decides how the two numbers before it are to be taken: the parameter is a variant when this is 0
// for an open fire.
inline constexpr WireField fire = WireU("fire", 16, 1, "fire flag: 1 building fire (kind 2), 0 open fire (kind 0)");
inline constexpr WireField fields[] = {kMessageTypeField, tile, element, value, parameter, fire};
}  // namespace hm_effect

namespace hm_vehicle_hit {
// Big-endian with the low byte used, so the byte that matters is the one at 5.
inline constexpr WireField index = WireUBig("index", 4, 2, "vehicle index (low byte used)");
inline constexpr WireField side = WireU("side", 6, 1, "side");
inline constexpr WireField first = WireU("first", 7, 1, "first hit value");
// Does not yet contain the new bits at 9; a receiver needs both fields to know the state after the
// hit.
inline constexpr WireField status = WireU("status", 8, 1, "damage status before the hit's new bits");
inline constexpr WireField newBits = WireU("new bits", 9, 1, "the hit's new damage bits");
inline constexpr WireField fields[] = {kMessageTypeField, index, side, first, status, newBits};
}  // namespace hm_vehicle_hit

namespace hm_order_event {
inline constexpr WireField side = WireU("side", 4, 1, "side");
// Big-endian here, though HM_TEAM sends the same kind of id little-endian. Team 3 arrives as the
// bytes 0 and 3.
inline constexpr WireField team = WireUBig("team", 6, 2, "team id");
inline constexpr WireField event = WireS("event", 8, 4, "0 finished, 1 advanced, 2 held");
inline constexpr WireField fields[] = {kMessageTypeField, side, team, event};
}  // namespace hm_order_event

namespace hm_sound {
inline constexpr WireField id = WireU("id", 4, 2, "sound id");
// Signed and two bytes wide, unlike the single unsigned byte that most messages use for the side.
inline constexpr WireField side = WireS("side", 6, 2, "side");
inline constexpr WireField parameter = WireS("parameter", 8, 2, "parameter");
inline constexpr WireField x = WireU("x", 10, 2, "x");
inline constexpr WireField y = WireU("y", 12, 2, "y");
inline constexpr WireField fields[] = {kMessageTypeField, id, side, parameter, x, y};
}  // namespace hm_sound

namespace hm_flying_object {
inline constexpr WireField x = WireUBig("x", 4, 2, "x");
inline constexpr WireField y = WireUBig("y", 6, 2, "y");
// A fraction sent as a whole number: 1.5 becomes 15000, and the receiver divides by 10000. It is
// signed and big-endian.
inline constexpr WireField heading = WireSBig("heading", 8, 4, "heading x 10000, rounded");
inline constexpr WireField length = WireUBig("length", 12, 2, "length in pixels");
inline constexpr WireField fields[] = {kMessageTypeField, x, y, heading, length};
}  // namespace hm_flying_object

namespace hm_order_outcome {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField team = WireUBig("team", 6, 2, "team id");
// Three single bytes at 8, 9 and 10 without names of their own.
inline constexpr WireField values = WireU("values", 8, 1, "outcome values", 3);
inline constexpr WireField fields[] = {kMessageTypeField, side, team, values};
}  // namespace hm_order_outcome

namespace hm_team_flag {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField team = WireUBig("team", 6, 2, "team id");
inline constexpr WireField flag = WireU("flag", 8, 1, "flag byte");
inline constexpr WireField fields[] = {kMessageTypeField, side, team, flag};
}  // namespace hm_team_flag

namespace hm_team_graphics {
inline constexpr WireField side = WireU("side", 4, 1, "side");
// Both teams belong to the one side given at 4. They are little-endian, in contrast to the team id
// of HM_TEAM_FLAG.
inline constexpr WireField first = WireS("first", 6, 2, "first team");
inline constexpr WireField second = WireS("second", 8, 2, "second team");
inline constexpr WireField flag = WireU("flag", 10, 1, "flag");
inline constexpr WireField fields[] = {kMessageTypeField, side, first, second, flag};
}  // namespace hm_team_graphics

namespace hm_shared_random_table {
inline constexpr WireField numbers = WireS("numbers", 4, 2, "the 32 shared random numbers (1..511)", 32);
// Can be 32, which is one past the last number: all are drawn. It has to be checked before it is
// used as an index into the 32 numbers.
inline constexpr WireField readIndex = WireS("read index", 68, 4, "the next number to draw (0..32)");
inline constexpr WireField fields[] = {kMessageTypeField, numbers, readIndex};
// Must match the element count of the numbers field; 32 x 2 bytes from 4 on end exactly at the
// read index at 68.
constexpr size_t kNumbers = 32;
}  // namespace hm_shared_random_table

namespace hm_team_placed {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField team = WireUBig("team", 6, 2, "team id");
inline constexpr WireField fields[] = {kMessageTypeField, side, team};
}  // namespace hm_team_placed

namespace hm_battle_status {
inline constexpr WireField status = WireU("status", 4, 1, "battle status (16: start morale)");
// Four bytes at 8, so the three bytes after the status are padding.
inline constexpr WireField result = WireS("result", 8, 4, "result");
inline constexpr WireField first = WireS("first", 12, 4, "side 0 morale value");
inline constexpr WireField second = WireS("second", 16, 4, "side 1 morale value");
inline constexpr WireField fields[] = {kMessageTypeField, status, result, first, second};
}  // namespace hm_battle_status

namespace hm_zone_owner {
inline constexpr WireField zone = WireU("zone", 4, 1, "zone");
inline constexpr WireField owner = WireU("owner", 5, 1, "owner");
inline constexpr WireField fields[] = {kMessageTypeField, zone, owner};
}  // namespace hm_zone_owner

namespace hm_end_request {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField state = WireU("state", 5, 1, "state 0..3");
inline constexpr WireField fields[] = {kMessageTypeField, side, state};
}  // namespace hm_end_request

namespace hm_end_time {
inline constexpr WireField time = WireS("time", 4, 4, "end time");
inline constexpr WireField fields[] = {kMessageTypeField, time};
}  // namespace hm_end_time

namespace hm_support_available {
inline constexpr WireField air = WireU("air", 4, 1, "air support available");
inline constexpr WireField mortar = WireU("mortar", 5, 1, "mortar available");
// Three separate flags at 4, 5 and 6, so one kind of support can change without a word about the
// others being left out.
inline constexpr WireField artillery = WireU("artillery", 6, 1, "artillery available");
inline constexpr WireField fields[] = {kMessageTypeField, air, mortar, artillery};
}  // namespace hm_support_available

// HM_AIR_STRIKE and JM_AIR_STRIKE.
namespace air_strike {
inline constexpr WireField x = WireS("x", 4, 4, "x in map pixels");
inline constexpr WireField y = WireS("y", 8, 4, "y in map pixels");
inline constexpr WireField run = WireS("run", 12, 2, "run value");
inline constexpr WireField fields[] = {kMessageTypeField, x, y, run};
}  // namespace air_strike

// HM_CEASEFIRE and JM_CEASEFIRE.
namespace ceasefire {
inline constexpr WireField time = WireS("time", 4, 4, "ceasefire time (joiner: 0)");
inline constexpr WireField offered = WireU("offered", 8, 1, "ceasefire offered flag (joiner: 0)");
// One layout serves offer and request: the joiner's request has time 0, offered 0 and accepted 1,
// so this byte alone tells it from an empty message.
inline constexpr WireField accepted = WireU("accepted", 9, 1, "accepted (joiner: 1, the request)");
inline constexpr WireField fields[] = {kMessageTypeField, time, offered, accepted};
}  // namespace ceasefire

// HM_GAME_SPEED.
namespace hm_game_speed {
// A code and not the factor itself: the factor is 1 shifted left by it, so 2 means four times the
// speed and sending 4 would be outside the range.
inline constexpr WireField code = WireS("code", 4, 4, "0, 1 or 2: factor 1, 2 or 4");
inline constexpr WireField fields[] = {kMessageTypeField, code};
}  // namespace hm_game_speed

// HM_PAUSE and JM_PAUSE.
namespace pause_message {
inline constexpr WireField code = WireU("code", 4, 1, "pause code");
inline constexpr WireField fields[] = {kMessageTypeField, code};
}  // namespace pause_message

namespace hm_chat {
inline constexpr WireField style = WireUBig("style", 4, 2, "style");
// The joiner's chat has no such field, so its text starts at 6 and not at 86, though both texts
// have the same 134 bytes.
inline constexpr WireField sender = WireText("sender", 6, 80, "sender name (the host player's name of the set-up)");
inline constexpr WireField text = WireText("text", 86, 134, "text");
inline constexpr WireField fields[] = {kMessageTypeField, style, sender, text};
}  // namespace hm_chat

namespace jm_chat {
inline constexpr WireField style = WireUBig("style", 4, 2, "style");
inline constexpr WireField text = WireText("text", 6, 134, "text");
inline constexpr WireField fields[] = {kMessageTypeField, style, text};
}  // namespace jm_chat

// HM_VERSION and JM_VERSION.
namespace version_message {
inline constexpr WireField text = WireText("text", 4, 32, "version text");
// Six words of four bytes, 36 to 59, sent although they are zero; the fixed size of 60 counts
// them.
inline constexpr WireField options = WireU("options", 36, 4, "six option words (all 0)", 6);
inline constexpr WireField fields[] = {kMessageTypeField, text, options};
}  // namespace version_message

// HM_SCREEN_MODE and JM_SCREEN_MODE.
namespace screen_mode_message {
inline constexpr WireField mode = WireS("mode", 4, 2, "screen mode");
inline constexpr WireField fields[] = {kMessageTypeField, mode};
}  // namespace screen_mode_message

// HM_CONTROL and JM_CONTROL.
namespace control_message {
// The same layout carries the locally made "peer has left" message, with code 14.
inline constexpr WireField code = WireS("code", 4, 2, "control code");
inline constexpr WireField fields[] = {kMessageTypeField, code};
}  // namespace control_message

namespace hm_flee_query {
// The answer's form differs from the question's: the host's message carries a big-endian count,
// the joiner's form of the same name a side byte.
inline constexpr WireField count = WireUBig("count", 4, 2, "soldiers able to fight");
inline constexpr WireField fields[] = {kMessageTypeField, count};
}  // namespace hm_flee_query

// HM_PLAYER_NAME and JM_PLAYER_NAME.
namespace player_name {
inline constexpr WireField name = WireText("name", 4, 32, "player name");
inline constexpr WireField fields[] = {kMessageTypeField, name};
}  // namespace player_name

namespace hm_tick {
// Tenths of a second: 605 stands for 60.5 s.
inline constexpr WireField clock = WireS("clock", 4, 4, "battle clock after the step (tenths of a second)");
inline constexpr WireField morale0 = WireS("morale 0", 8, 2, "side 0's current morale value");
inline constexpr WireField morale1 = WireS("morale 1", 10, 2, "side 1's current morale value");
inline constexpr WireField fields[] = {kMessageTypeField, clock, morale0, morale1};
}  // namespace hm_tick

// Joiner messages.
namespace jm_tick_ack {
// Repeats the clock it received, so the host can tell which tick an answer belongs to.
inline constexpr WireField clock = WireS("clock", 4, 4, "the clock of the HM_TICK answered");
inline constexpr WireField fields[] = {kMessageTypeField, clock};
}  // namespace jm_tick_ack

namespace jm_place_team {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField team = WireS("team", 6, 2, "team id");
// Unsigned, unlike the tile fields that use -1 for none: a placement has to name a real tile.
inline constexpr WireField tile = WireU("tile", 8, 2, "tile index");
inline constexpr WireField element = WireU("element", 10, 1, "element");
inline constexpr WireField fields[] = {kMessageTypeField, side, team, tile, element};
}  // namespace jm_place_team

namespace jm_team_facing {
// Team first and side second, the reverse of the order in JM_PLACE_TEAM.
inline constexpr WireField team = WireS("team", 4, 2, "team id");
inline constexpr WireField side = WireU("side", 6, 1, "side");
inline constexpr WireField facing = WireU("facing", 7, 1, "facing");
inline constexpr WireField fields[] = {kMessageTypeField, team, side, facing};
}  // namespace jm_team_facing

namespace jm_board {
inline constexpr WireField side = WireU("side", 4, 1, "the joiner's side");
inline constexpr WireField teamA = WireS("team a", 6, 2, "team A (-1 none)");
inline constexpr WireField teamB = WireS("team b", 8, 2, "team B");
// Follows from team A and adds nothing new; a sender that changes one has to change the other.
inline constexpr WireField board = WireU("board", 10, 1, "1 when A is not -1");
inline constexpr WireField fields[] = {kMessageTypeField, side, teamA, teamB, board};
}  // namespace jm_board

// JM_SELECTED_TEAM and JM_POINTED_TEAM.
namespace tracked_team {
// Two marks for "none" in one message: 255 in the unsigned side and -1 in the signed team.
inline constexpr WireField side = WireU("side", 4, 1, "side (255 none)");
inline constexpr WireField team = WireS("team", 6, 2, "team id (-1 none)");
inline constexpr WireField fields[] = {kMessageTypeField, side, team};
}  // namespace tracked_team

// JM_MORTAR_BARRAGE and JM_ARTILLERY_BARRAGE.
namespace barrage {
inline constexpr WireField x = WireS("x", 4, 4, "x in map pixels");
inline constexpr WireField y = WireS("y", 8, 4, "y in map pixels");
inline constexpr WireField fields[] = {kMessageTypeField, x, y};
}  // namespace barrage

namespace jm_display_settings {
inline constexpr WireField barType = WireS("bar type", 4, 4, "BarType");
inline constexpr WireField outlineType = WireS("outline type", 8, 4, "OutlineType");
// The setting turned round: 0 means Expanded is on. A receiver has to negate it.
inline constexpr WireField notExpanded = WireS("not expanded", 12, 4, "1 when Expanded is off");
inline constexpr WireField fields[] = {kMessageTypeField, barType, outlineType, notExpanded};
}  // namespace jm_display_settings

namespace jm_bg_update {
// Overlaps the record on purpose, being its first four bytes. Whichever of the two is written last
// decides the value.
inline constexpr WireField group = WireS("battle group", 4, 4, "battle-group index (first word of the record)");
inline constexpr WireField record = WireBytes("record", 4, 48, "the slot choice record");
inline constexpr WireField fields[] = {kMessageTypeField, group, record};
}  // namespace jm_bg_update

namespace jm_bg_team_name {
inline constexpr WireField id = WireS("id", 4, 4, "team force id");
// As wide as one name in JM_BG_TEAM_NAMES, 28 bytes.
inline constexpr WireField name = WireText("name", 8, 28, "name");
inline constexpr WireField fields[] = {kMessageTypeField, id, name};
}  // namespace jm_bg_team_name

namespace jm_flee_query {
inline constexpr WireField side = WireU("side", 4, 1, "side");
inline constexpr WireField fields[] = {kMessageTypeField, side};
}  // namespace jm_flee_query

namespace jm_bg_team_names {
inline constexpr WireField group = WireS("battle group", 4, 4, "battle-group index");
// Name i starts at 8 + 28 i; the last, i = 20, at 568, and it ends with the message at 596.
inline constexpr WireField names = WireBytes("names", 8, 588, "21 x 28-byte names");
inline constexpr WireField fields[] = {kMessageTypeField, group, names};
}  // namespace jm_bg_team_names

namespace jm_roster_reset {
inline constexpr WireField group = WireS("battle group", 4, 4, "battle-group index");
// Ends at 12, but the message has 16 bytes; the last four belong to no field.
inline constexpr WireField value = WireS("value", 8, 4, "roster wait state");
inline constexpr WireField fields[] = {kMessageTypeField, group, value};
}  // namespace jm_roster_reset

// The network layouts as docs/formats.md prints them: the frame header and
// payloads, then every host and every joiner message, from the tables above.
std::string NetLayoutsMarkdown();
