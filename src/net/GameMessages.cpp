/*
 * Binds message type numbers to names, sizes and field layouts, and works out from them how many
 * bytes a message must have. The first four bytes give the type, which is the index into the host
 * or the joiner table; for variable types a count read from the message is added to the fixed
 * part. The bundle walk applies the host rule to one packed message after another, and the
 * Markdown listing prints the same tables. The tables are compile-time constants and the functions
 * keep no state, so they need no set-up and no order of calls.
 */
#include "net/GameMessages.h"

#include <array>

#include "net/NetFrames.h"

namespace {
// A layout per message; messages that share a layout name it once each.
constexpr WireLayout L(const char* name, uint32_t size, std::span<const WireField> fields,
                       const char* variable = nullptr) {
    // The layout keeps the pointers and the span it is given, not copies, so names, field lists
    // and notes must have static storage. That holds for the string literals and the
    // namespace-level arrays passed below.
    return {name, size, fields, variable};
}

// The texts start at 18 but the size counts from 20, so two bytes follow the second text. With
// lengths 6 and 1 the texts fill 18 to 24 and the message is 27 bytes long.
constexpr const char* kLogVariable =
    "then text 1 and text 2, each with its NUL (lengths at 16 and 17); size 20 + byte 16 + byte 17";
// The waypoints start at 92 while the size counts from 100, which leaves 8 bytes after the last
// one: two waypoints fill 92 to 107 and the message has 116 bytes.
constexpr const char* kOrderNodeVariable = "then n waypoints of 8 bytes (x, y signed 32-bit) at 92; size 100 + 8 n";
// This text is printed as it stands; the rule that is enforced is in HostMessageLength, so a
// change to one has to be made in the other.
constexpr const char* kSoldierDeltaVariable = "then n bytes of changed fields at 20; size 24 + n";
constexpr const char* kTeamDeltaVariable = "then n bytes of changed fields at 24; size 28 + n";
// Unlike the other variable forms a bundle has no bytes after its data: 8 + n ends exactly where
// the last packed message ends.
constexpr const char* kBundleVariable = "then n bytes of whole host messages end to end at 8; size 8 + n";

// Host layouts.
constexpr WireLayout kHmLogMessage = L("HM_LOG_MESSAGE", 20, hm_log_message::fields, kLogVariable);
// Sizes are written by hand and include padding after the last field. Here the last field ends at
// 138 and the size is 140, so a size cannot be derived from the field list.
constexpr WireLayout kHmSoldier = L("HM_SOLDIER", 140, hm_soldier::fields);
constexpr WireLayout kHmResetWorld = L("HM_RESET_WORLD", 24, hm_reset_world::fields);
constexpr WireLayout kHmAck = L("HM_ACK", 4, type_only::fields);
constexpr WireLayout kHmTick = L("HM_TICK", 12, hm_tick::fields);
constexpr WireLayout kHmTeam = L("HM_TEAM", 204, hm_team::fields);
constexpr WireLayout kHmSoldierHit = L("HM_SOLDIER_HIT", 20, hm_soldier_hit::fields);
constexpr WireLayout kHmVehicle = L("HM_VEHICLE", 140, hm_vehicle::fields);
constexpr WireLayout kHmWeapon = L("HM_WEAPON", 20, hm_weapon::fields);
constexpr WireLayout kHmMapDamage = L("HM_MAP_DAMAGE", 24, hm_map_damage::fields);
constexpr WireLayout kHmEffect = L("HM_EFFECT", 20, hm_effect::fields);
constexpr WireLayout kHmVehicleHit = L("HM_VEHICLE_HIT", 12, hm_vehicle_hit::fields);
constexpr WireLayout kHmOrderNode = L("HM_ORDER_NODE", 100, order_node::fields, kOrderNodeVariable);
constexpr WireLayout kHmOrderEvent = L("HM_ORDER_EVENT", 12, hm_order_event::fields);
constexpr WireLayout kHmBattleStatus = L("HM_BATTLE_STATUS", 20, hm_battle_status::fields);
constexpr WireLayout kHmZoneOwner = L("HM_ZONE_OWNER", 8, hm_zone_owner::fields);
constexpr WireLayout kHmGameSetup = L("HM_GAME_SETUP", 944, hm_game_setup::fields);
constexpr WireLayout kHmTeamPlaced = L("HM_TEAM_PLACED", 8, hm_team_placed::fields);
constexpr WireLayout kHmChat = L("HM_CHAT", 220, hm_chat::fields);
constexpr WireLayout kHmTransferStart = L("HM_TRANSFER_START", 268, hm_transfer_start::fields);
// The size is the same for a chunk that is not full: the message is 1032 bytes long whatever its
// own length field says.
constexpr WireLayout kHmTransferChunk = L("HM_TRANSFER_CHUNK", 1032, hm_transfer_chunk::fields);
constexpr WireLayout kHmPause = L("HM_PAUSE", 8, pause_message::fields);
constexpr WireLayout kHmBattleEnded = L("HM_BATTLE_ENDED", 4, type_only::fields);
constexpr WireLayout kHmReadyToBegin = L("HM_READY_TO_BEGIN", 4, type_only::fields);
constexpr WireLayout kHmSound = L("HM_SOUND", 16, hm_sound::fields);
constexpr WireLayout kHmFlyingObject = L("HM_FLYING_OBJECT", 16, hm_flying_object::fields);
constexpr WireLayout kHmStartGame = L("HM_START_GAME", 4, type_only::fields);
constexpr WireLayout kHmHostBegan = L("HM_HOST_BEGAN", 4, type_only::fields);
constexpr WireLayout kHmEndRequest = L("HM_END_REQUEST", 8, hm_end_request::fields);
constexpr WireLayout kHmOrderOutcome = L("HM_ORDER_OUTCOME", 12, hm_order_outcome::fields);
constexpr WireLayout kHmStrategicData = L("HM_STRATEGIC_DATA", 1808, hm_strategic_data::fields);
constexpr WireLayout kHmFleeQuery = L("HM_FLEE_QUERY", 8, hm_flee_query::fields);
constexpr WireLayout kHmSideSoldierRecord = L("HM_SIDE_SOLDIER_RECORD", 80, hm_side_soldier_record::fields);
constexpr WireLayout kHmCampaignDataDone = L("HM_CAMPAIGN_DATA_DONE", 4, type_only::fields);
constexpr WireLayout kHmTeamFlag = L("HM_TEAM_FLAG", 12, hm_team_flag::fields);
constexpr WireLayout kHmVersion = L("HM_VERSION", 60, version_message::fields);
constexpr WireLayout kHmScreenMode = L("HM_SCREEN_MODE", 8, screen_mode_message::fields);
constexpr WireLayout kHmTeamCount = L("HM_TEAM_COUNT", 8, hm_team_count::fields);
constexpr WireLayout kHmEndTime = L("HM_END_TIME", 8, hm_end_time::fields);
constexpr WireLayout kHmVehiclePartial = L("HM_VEHICLE_PARTIAL", 56, hm_vehicle_partial::fields);
constexpr WireLayout kHmControl = L("HM_CONTROL", 8, control_message::fields);
// Twelve bytes although the layout describes the type alone: the other 8 have no field. The length
// rule goes by this size, not by the field list.
constexpr WireLayout kHmNoop = L("HM_NOOP", 12, type_only::fields);
constexpr WireLayout kHmSoldierDelta = L("HM_SOLDIER_DELTA", 24, hm_soldier_delta::fields, kSoldierDeltaVariable);
constexpr WireLayout kHmTeamDelta = L("HM_TEAM_DELTA", 28, hm_team_delta::fields, kTeamDeltaVariable);
constexpr WireLayout kHmBundle = L("HM_BUNDLE", 8, hm_bundle::fields, kBundleVariable);
constexpr WireLayout kHmGameSpeed = L("HM_GAME_SPEED", 8, hm_game_speed::fields);
constexpr WireLayout kHmRosterSoldier = L("HM_ROSTER_SOLDIER", 84, roster_soldier::fields);
constexpr WireLayout kHmRosterVehicle = L("HM_ROSTER_VEHICLE", 24, roster_vehicle::fields);
constexpr WireLayout kHmRosterTeam = L("HM_ROSTER_TEAM", 100, roster_team::fields);
constexpr WireLayout kHmSupportAvailable = L("HM_SUPPORT_AVAILABLE", 8, hm_support_available::fields);
constexpr WireLayout kHmAirStrike = L("HM_AIR_STRIKE", 16, air_strike::fields);
constexpr WireLayout kHmBattleSetup = L("HM_BATTLE_SETUP", 24, hm_battle_setup::fields);
constexpr WireLayout kHmTurnOrders = L("HM_TURN_ORDERS", 1004, turn_orders::fields);
constexpr WireLayout kHmPlayerName = L("HM_PLAYER_NAME", 36, player_name::fields);
constexpr WireLayout kHmCeasefire = L("HM_CEASEFIRE", 12, ceasefire::fields);
constexpr WireLayout kHmTeamGraphics = L("HM_TEAM_GRAPHICS", 12, hm_team_graphics::fields);
constexpr WireLayout kHmSharedRandomTable = L("HM_SHARED_RANDOM_TABLE", 72, hm_shared_random_table::fields);

// Joiner layouts.
constexpr WireLayout kJmChat = L("JM_CHAT", 140, jm_chat::fields);
// Host and joiner order nodes share fields and variable part, but need a layout each because the
// name is part of it and the listing prints that name.
constexpr WireLayout kJmOrderNode = L("JM_ORDER_NODE", 100, order_node::fields, kOrderNodeVariable);
constexpr WireLayout kJmControl = L("JM_CONTROL", 8, control_message::fields);
constexpr WireLayout kJmPlaceTeam = L("JM_PLACE_TEAM", 12, jm_place_team::fields);
constexpr WireLayout kJmPause = L("JM_PAUSE", 8, pause_message::fields);
constexpr WireLayout kJmSelectedTeam = L("JM_SELECTED_TEAM", 8, tracked_team::fields);
constexpr WireLayout kJmTickAck = L("JM_TICK_ACK", 8, jm_tick_ack::fields);
constexpr WireLayout kJmReadyToBegin = L("JM_READY_TO_BEGIN", 4, type_only::fields);
constexpr WireLayout kJmFleeQuery = L("JM_FLEE_QUERY", 8, jm_flee_query::fields);
constexpr WireLayout kJmPointedTeam = L("JM_POINTED_TEAM", 8, tracked_team::fields);
constexpr WireLayout kJmVersion = L("JM_VERSION", 60, version_message::fields);
constexpr WireLayout kJmScreenMode = L("JM_SCREEN_MODE", 8, screen_mode_message::fields);
constexpr WireLayout kJmTeamFacing = L("JM_TEAM_FACING", 8, jm_team_facing::fields);
constexpr WireLayout kJmDisplaySettings = L("JM_DISPLAY_SETTINGS", 16, jm_display_settings::fields);
constexpr WireLayout kJmBattleLoaded = L("JM_BATTLE_LOADED", 4, type_only::fields);
constexpr WireLayout kJmRosterSoldier = L("JM_ROSTER_SOLDIER", 84, roster_soldier::fields);
constexpr WireLayout kJmRosterVehicle = L("JM_ROSTER_VEHICLE", 24, roster_vehicle::fields);
constexpr WireLayout kJmRosterTeam = L("JM_ROSTER_TEAM", 100, roster_team::fields);
constexpr WireLayout kJmAirStrike = L("JM_AIR_STRIKE", 16, air_strike::fields);
constexpr WireLayout kJmMortarBarrage = L("JM_MORTAR_BARRAGE", 12, barrage::fields);
constexpr WireLayout kJmArtilleryBarrage = L("JM_ARTILLERY_BARRAGE", 12, barrage::fields);
constexpr WireLayout kJmBgTeamNames = L("JM_BG_TEAM_NAMES", 596, jm_bg_team_names::fields);
constexpr WireLayout kJmTurnOrders = L("JM_TURN_ORDERS", 1004, turn_orders::fields);
constexpr WireLayout kJmPlayerName = L("JM_PLAYER_NAME", 36, player_name::fields);
// The parenthesised name is for the Markdown heading. The table entry for this type has a null
// name, so code that looks types up by entry does not see this text.
constexpr WireLayout kJmReserved25 = L("(joiner type 25)", 20, type_only::fields);
constexpr WireLayout kJmRosterReset = L("JM_ROSTER_RESET", 16, jm_roster_reset::fields);
constexpr WireLayout kJmCeasefire = L("JM_CEASEFIRE", 12, ceasefire::fields);
constexpr WireLayout kJmReserved28 = L("(joiner type 28)", 16, type_only::fields);
constexpr WireLayout kJmClearTracked = L("JM_CLEAR_TRACKED", 4, type_only::fields);
constexpr WireLayout kJmBgUpdate = L("JM_BG_UPDATE", 52, jm_bg_update::fields);
constexpr WireLayout kJmBoard = L("JM_BOARD", 12, jm_board::fields);
constexpr WireLayout kJmBgTeamName = L("JM_BG_TEAM_NAME", 36, jm_bg_team_name::fields);

// Builds a table entry from a layout, so that name and size are written once. It stores the
// layout's address, so the argument must be one of the constants above, not a temporary.
constexpr GameMessageEntry S(uint32_t type, const WireLayout& layout) {
    return {type, layout.name, layout.size, &layout};
}

// The position in this list is the type number, because lookups index it directly. A row left out
// or swapped would give later types the wrong size. Too many rows fail to compile, but too few
// leave zeroed entries at the end, and their types would then count as unknown.
constexpr std::array<GameMessageEntry, kLastHostMessageType + 1> kHostTable = {{
    {0, nullptr, 0, nullptr},
    S(HM_LOG_MESSAGE, kHmLogMessage),
    S(HM_SOLDIER, kHmSoldier),
    S(HM_RESET_WORLD, kHmResetWorld),
    S(HM_ACK, kHmAck),
    S(HM_TICK, kHmTick),
    S(HM_TEAM, kHmTeam),
    S(HM_SOLDIER_HIT, kHmSoldierHit),
    S(HM_VEHICLE, kHmVehicle),
    S(HM_WEAPON, kHmWeapon),
    S(HM_MAP_DAMAGE, kHmMapDamage),
    S(HM_EFFECT, kHmEffect),
    S(HM_VEHICLE_HIT, kHmVehicleHit),
    S(HM_ORDER_NODE, kHmOrderNode),
    S(HM_ORDER_EVENT, kHmOrderEvent),
    S(HM_BATTLE_STATUS, kHmBattleStatus),
    S(HM_ZONE_OWNER, kHmZoneOwner),
    S(HM_GAME_SETUP, kHmGameSetup),
    S(HM_TEAM_PLACED, kHmTeamPlaced),
    S(HM_CHAT, kHmChat),
    S(HM_TRANSFER_START, kHmTransferStart),
    S(HM_TRANSFER_CHUNK, kHmTransferChunk),
    S(HM_PAUSE, kHmPause),
    S(HM_BATTLE_ENDED, kHmBattleEnded),
    S(HM_READY_TO_BEGIN, kHmReadyToBegin),
    S(HM_SOUND, kHmSound),
    S(HM_FLYING_OBJECT, kHmFlyingObject),
    S(HM_START_GAME, kHmStartGame),
    S(HM_HOST_BEGAN, kHmHostBegan),
    S(HM_END_REQUEST, kHmEndRequest),
    S(HM_ORDER_OUTCOME, kHmOrderOutcome),
    S(HM_STRATEGIC_DATA, kHmStrategicData),
    S(HM_FLEE_QUERY, kHmFleeQuery),
    S(HM_SIDE_SOLDIER_RECORD, kHmSideSoldierRecord),
    S(HM_CAMPAIGN_DATA_DONE, kHmCampaignDataDone),
    S(HM_TEAM_FLAG, kHmTeamFlag),
    S(HM_VERSION, kHmVersion),
    S(HM_SCREEN_MODE, kHmScreenMode),
    S(HM_TEAM_COUNT, kHmTeamCount),
    S(HM_END_TIME, kHmEndTime),
    S(HM_VEHICLE_PARTIAL, kHmVehiclePartial),
    S(HM_CONTROL, kHmControl),
    S(HM_NOOP, kHmNoop),
    S(HM_SOLDIER_DELTA, kHmSoldierDelta),
    S(HM_TEAM_DELTA, kHmTeamDelta),
    S(HM_BUNDLE, kHmBundle),
    S(HM_GAME_SPEED, kHmGameSpeed),
    S(HM_ROSTER_SOLDIER, kHmRosterSoldier),
    S(HM_ROSTER_VEHICLE, kHmRosterVehicle),
    S(HM_ROSTER_TEAM, kHmRosterTeam),
    S(HM_SUPPORT_AVAILABLE, kHmSupportAvailable),
    S(HM_AIR_STRIKE, kHmAirStrike),
    S(HM_BATTLE_SETUP, kHmBattleSetup),
    S(HM_TURN_ORDERS, kHmTurnOrders),
    S(HM_PLAYER_NAME, kHmPlayerName),
    S(HM_CEASEFIRE, kHmCeasefire),
    S(HM_TEAM_GRAPHICS, kHmTeamGraphics),
    S(HM_SHARED_RANDOM_TABLE, kHmSharedRandomTable),
}};

// Same rule of position as the host table. The two reserved types are written out by hand instead
// of through S, since S would copy the layout's name and these entries keep a null one; their rows
// must stay to hold the later types in place.
constexpr std::array<GameMessageEntry, kLastJoinerMessageType + 1> kJoinerTable = {{
    {0, nullptr, 0, nullptr},
    S(JM_CHAT, kJmChat),
    S(JM_ORDER_NODE, kJmOrderNode),
    S(JM_CONTROL, kJmControl),
    S(JM_PLACE_TEAM, kJmPlaceTeam),
    S(JM_PAUSE, kJmPause),
    S(JM_SELECTED_TEAM, kJmSelectedTeam),
    S(JM_TICK_ACK, kJmTickAck),
    S(JM_READY_TO_BEGIN, kJmReadyToBegin),
    S(JM_FLEE_QUERY, kJmFleeQuery),
    S(JM_POINTED_TEAM, kJmPointedTeam),
    S(JM_VERSION, kJmVersion),
    S(JM_SCREEN_MODE, kJmScreenMode),
    S(JM_TEAM_FACING, kJmTeamFacing),
    S(JM_DISPLAY_SETTINGS, kJmDisplaySettings),
    S(JM_BATTLE_LOADED, kJmBattleLoaded),
    S(JM_ROSTER_SOLDIER, kJmRosterSoldier),
    S(JM_ROSTER_VEHICLE, kJmRosterVehicle),
    S(JM_ROSTER_TEAM, kJmRosterTeam),
    S(JM_AIR_STRIKE, kJmAirStrike),
    S(JM_MORTAR_BARRAGE, kJmMortarBarrage),
    S(JM_ARTILLERY_BARRAGE, kJmArtilleryBarrage),
    S(JM_BG_TEAM_NAMES, kJmBgTeamNames),
    S(JM_TURN_ORDERS, kJmTurnOrders),
    S(JM_PLAYER_NAME, kJmPlayerName),
    {JM_RESERVED_25, nullptr, 20, &kJmReserved25},
    S(JM_ROSTER_RESET, kJmRosterReset),
    S(JM_CEASEFIRE, kJmCeasefire),
    {JM_RESERVED_28, nullptr, 16, &kJmReserved28},
    S(JM_CLEAR_TRACKED, kJmClearTracked),
    S(JM_BG_UPDATE, kJmBgUpdate),
    S(JM_BOARD, kJmBoard),
    S(JM_BG_TEAM_NAME, kJmBgTeamName),
}};

// Answers 0 for a null pointer or fewer than four bytes. Type 0 is the empty entry of both tables,
// so callers handle "too short" and "unknown" in one way.
uint32_t MessageTypeOf(const uint8_t* message, size_t length) {
    if (message == nullptr || length < 4) return 0;
    return static_cast<uint32_t>(WireLoad(message, 4, WireOrder::Little));
}

// Makes no length check: the caller first has to prove that four bytes are there at `at`. It reads
// little-endian, so it must not be used for the fields marked big-endian.
uint32_t MessageWordAt(const uint8_t* message, size_t at) {
    return static_cast<uint32_t>(WireLoad(message + at, 4, WireOrder::Little));
}

// The order node's length, 0 when its waypoint count is beyond the bound.
size_t OrderNodeLength(const uint8_t* message, size_t length) {
    // The count ends at 92, so a shorter piece cannot be judged yet and gives 0.
    if (length < order_node::waypointCount.End()) return 0;
    const uint32_t n = MessageWordAt(message, order_node::waypointCount.offset);
    // The count is read unsigned, so a negative one such as -1 becomes 4294967295 and is refused
    // by the same test. Counts 0, 3 and 20 give 100, 124 and 260.
    return n <= kMaxWaypoints ? 100 + 8 * size_t{n} : 0;
}
}  // namespace

// The spans refer to the constants above, so they stay usable for the whole run of the program.
std::span<const GameMessageEntry> HostMessageTable() { return kHostTable; }
std::span<const GameMessageEntry> JoinerMessageTable() { return kJoinerTable; }

// Gives the fixed size from the table and does not look at counts inside the message; for a log
// message it is 20 however long the texts are. HostMessageLength is the one that includes them.
uint16_t HostMessageSize(const uint8_t* message, size_t length) {
    const uint32_t type = MessageTypeOf(message, length);
    return type < kHostTable.size() ? static_cast<uint16_t>(kHostTable[type].size) : 0;
}

// A message shorter than its type field yields type 0 and so the size 0 of the empty entry,
// without a branch of its own.
uint16_t JoinerMessageSize(const uint8_t* message, size_t length) {
    const uint32_t type = MessageTypeOf(message, length);
    return type < kJoinerTable.size() ? static_cast<uint16_t>(kJoinerTable[type].size) : 0;
}

uint16_t LargestHostMessageSize() {
    // The largest entry in the table is 1808 bytes, so at present the floor of 2048 is the answer.
    // Variable types take part with their fixed size alone, so their full length is not covered by
    // this maximum.
    uint32_t largest = 2048;
    for (const GameMessageEntry& entry : kHostTable) largest = entry.size > largest ? entry.size : largest;
    return static_cast<uint16_t>(largest);
}

// Says how long the message has to be, not whether it has arrived: the result may be larger than
// `length`, and the caller must compare the two.
size_t HostMessageLength(const uint8_t* message, size_t length) {
    const uint32_t type = MessageTypeOf(message, length);
    // The upper bound must be tested before the table is indexed, since the type comes straight
    // from the received bytes.
    if (type == 0 || type >= kHostTable.size()) return 0;
    switch (type) {
        case HM_LOG_MESSAGE:
            // Both length bytes are needed; testing the end of the second one covers the first,
            // which lies just before it.
            if (length < hm_log_message::length2.End()) return 0;
            // Each length is a single byte, so the result lies between 20 and 530.
            return 20 + size_t{message[hm_log_message::length1.offset]} + message[hm_log_message::length2.offset];
        case HM_SOLDIER_DELTA:
            if (length < hm_soldier_delta::length.End()) return 0;
            // Widened to size_t before the addition, so that the sum is not formed in 32 bits
            // where size_t is wider.
            return 24 + size_t{MessageWordAt(message, hm_soldier_delta::length.offset)};
        case HM_TEAM_DELTA:
            if (length < hm_team_delta::length.End()) return 0;
            return 28 + size_t{MessageWordAt(message, hm_team_delta::length.offset)};
        case HM_ORDER_NODE:
            return OrderNodeLength(message, length);
        case HM_BUNDLE:
            if (length < hm_bundle::length.End()) return 0;
            // For a bundle holding 16 packed bytes this gives 24.
            return 8 + size_t{MessageWordAt(message, hm_bundle::length.offset)};
        default:
            return kHostTable[type].size;
    }
}

// Walks the packed part from message to message, letting each one's own length decide where the
// next begins. An empty bundle is a success without a call. With 16 packed bytes holding an HM_ACK
// and an HM_TICK, `each` gets 4 bytes from offset 8, then 12 from offset 12, and the walk ends at
// 24.
bool ForEachBundledMessage(const uint8_t* bundle, size_t length,
                           const std::function<void(const uint8_t*, size_t)>& each) {
    const WireReader r(bundle, length);
    const uint64_t packed = static_cast<uint64_t>(r.Get(hm_bundle::length));
    // The first test must stay first: for a bundle shorter than 8 bytes the subtraction in the
    // second would wrap to a huge number. Bytes beyond the packed length are accepted and ignored.
    if (length < hm_bundle::kDataOffset || packed > length - hm_bundle::kDataOffset) return false;
    size_t at = hm_bundle::kDataOffset;
    const size_t end = hm_bundle::kDataOffset + static_cast<size_t>(packed);
    while (at < end) {
        const size_t remaining = end - at;
        // Fewer than four bytes cannot hold a type, so leftovers at the end make the whole walk
        // fail.
        if (remaining < 4) return false;
        const uint8_t* inner = bundle + at;
        const uint32_t type = static_cast<uint32_t>(WireLoad(inner, 4, WireOrder::Little));
        // The type has to be checked before it indexes the table. A nested bundle is refused here,
        // which keeps the walk flat.
        if (type == 0 || type > kLastHostMessageType || type == HM_BUNDLE || HostMessageTable()[type].size == 0)
            return false;
        const size_t size = HostMessageLength(inner, remaining);
        // A size of 0 means the length rule could not be applied; going on with it would repeat
        // the same position without end. The second test keeps a message from reaching past the
        // packed part.
        if (size < 4 || size > remaining) return false;
        // Handed on at once and not collected first, so a later failure does not take back what
        // `each` has already done. The pointer leads into the bundle's own bytes.
        each(inner, size);
        at += size;
    }
    return true;
}

size_t JoinerMessageLength(const uint8_t* message, size_t length) {
    const uint32_t type = MessageTypeOf(message, length);
    if (type == 0 || type >= kJoinerTable.size()) return 0;
    // The order node is taken out before the table lookup, which would give its fixed 100 bytes
    // and leave out the waypoints.
    if (type == JM_ORDER_NODE) return OrderNodeLength(message, length);
    return kJoinerTable[type].size;
}

size_t WritePeerLeftMessage(bool host, uint8_t* buffer, size_t capacity) {
    // Answers 0 and writes nothing when the eight bytes do not fit.
    if (buffer == nullptr || capacity < 8) return 0;
    WireWriter w(buffer, 8);
    // The type is from the space this side receives, not the one it sends: the host gets type 3
    // and the joiner type 41, as if the peer had sent it.
    w.Put(kMessageTypeField, host ? uint32_t{JM_CONTROL} : uint32_t{HM_CONTROL});
    w.Put(control_message::code, 14);
    return 8;
}

namespace {
// Writes one section: a heading with the size, the field table, then the note on the variable part
// if there is one. The headings come out like "5 HM_TICK (12 bytes)" and "1 HM_LOG_MESSAGE (20
// bytes and more)".
void AppendLayout(std::string& out, const char* heading, const WireLayout& layout) {
    out += "#### ";
    out += heading;
    out += " (" + std::to_string(layout.size) + " bytes";
    if (layout.variable != nullptr) out += " and more";
    out += ")\n\n";
    out += WireLayoutMarkdown(layout);
    if (layout.variable != nullptr) {
        out += "\nVariable: ";
        out += layout.variable;
        out += ".\n";
    }
    out += "\n";
}
}  // namespace

// The order of the calls is the order of the printed document, and the table sections follow the
// type numbers.
std::string NetLayoutsMarkdown() {
    std::string out;
    out += "### Frames\n\n";
    AppendLayout(out, kFrameHeaderLayout.name, kFrameHeaderLayout);
    AppendLayout(out, kLoginPayloadLayout.name, kLoginPayloadLayout);
    AppendLayout(out, kPresencePayloadLayout.name, kPresencePayloadLayout);
    AppendLayout(out, kUserLeftPayloadLayout.name, kUserLeftPayloadLayout);
    AppendLayout(out, kChatPayloadLayout.name, kChatPayloadLayout);
    AppendLayout(out, kUserInfoLayout.name, kUserInfoLayout);
    // Generic in the table because the two arrays differ in length and so in type. It tests the
    // layout and not the name: that skips entry 0 but keeps the reserved joiner types, whose names
    // are null.
    const auto appendTable = [&out](const char* heading, const auto& table) {
        out += heading;
        for (const GameMessageEntry& entry : table)
            if (entry.layout != nullptr)
                AppendLayout(out, (std::to_string(entry.type) + " " + entry.layout->name).c_str(), *entry.layout);
    };
    appendTable("### Host messages\n\n", kHostTable);
    appendTable("### Joiner messages\n\n", kJoinerTable);
    return out;
}
