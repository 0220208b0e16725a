// The message tables and every message's bytes. The expected bytes below are
// written by hand from the documented layouts (offset, width, byte order), not
// computed from the code's tables: a field at a wrong place, of a wrong width
// or in a wrong byte order shows as a mismatch.
#include "net/GameMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// One field write, kept as data so that the same entry can drive both the writing in Build and the
// read-back in the golden test. kind decides which of the other members count. The helpers below
// fill it by brace lists in declaration order, so a reordered or inserted member must be matched
// in N, T and B.
struct Put {
    enum Kind { Num, Text, Bytes } kind;
    // Points at the layout's own field and doesn't own it. The entries sit in a static table, so
    // the field must live as long as the program. The helpers take it by reference, and a
    // temporary passed there would leave a dangling pointer.
    const WireField* field;
    // Signed and 64 bits wide so that one member can carry both a negative value such as -2 and a
    // full 32-bit pattern such as 0x4c4d4e4f without change.
    int64_t value = 0;  // Num: the value; Bytes: the first byte
    // Serves two purposes. With N(f, 0x1314, 4) it is element 4 of an array field, while with B(f,
    // 1, 9) it is the byte value 9 that goes into the field's last byte.
    size_t index = 0;   // Num: the element; Bytes: the last byte's value
    const char* text = nullptr;
};
// The index counts elements, not bytes. N(hm_soldier::ammunition, 0x1314, 4) is expected at offset
// 60, because the field starts at 52 and its elements are two bytes wide: 52 + 4 * 2. Fields with
// one element use the default 0.
Put N(const WireField& f, int64_t v, size_t i = 0) { return {Put::Num, &f, v, i, nullptr}; }
Put T(const WireField& f, const char* text) { return {Put::Text, &f, 0, 0, text}; }
// The field's first byte `first` and its last byte `last`, the rest zero.
Put B(const WireField& f, uint8_t first, uint8_t last) { return {Put::Bytes, &f, first, last, nullptr}; }

// A run of expected bytes. The offset is counted from the start of the message, with the four
// bytes of the type word included, and the digits stand in memory order. A little-endian 0x0203 is
// therefore written "0302" and a big-endian one "0203".
struct Seg {
    size_t offset;
    const char* hex;
};

// One message, described twice: puts says what to write through the layout, expected says what
// must then lie in memory. Build uses the first and Expected the second, and the two halves share
// only the size.
struct Golden {
    // Selects the table, since the two directions number their types separately: type 1 is
    // HM_LOG_MESSAGE from the host but JM_CHAT from the joiner.
    bool host;
    uint32_t type;
    // The whole length in bytes, type word included. It sizes both buffers and is also compared
    // with the table, so a wrong number here fails even when the bytes agree.
    size_t size;
    // Empty for messages that consist of the type word alone, such as HM_ACK, and for the order
    // node's expectation, which is written field by field in its own test.
    std::vector<Put> puts;
    std::vector<Seg> expected;  // every other byte is 0 (the type word included here)
};

// Turns pairs of hex digits into bytes, so "0302" gives 3 and then 2. The string must hold an even
// number of hex digits without spaces; an empty string gives no bytes.
std::vector<uint8_t> Hex(const char* hex) {
    std::vector<uint8_t> out;
    // The first test must come before the second: at the end of the string hex[i] is the
    // terminator, and the short circuit keeps hex[i + 1] from being read beyond it.
    for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
        // Copying exactly two characters stops stoi from running on into the following digits.
        // Called on the rest of the string it would read the whole run as one number.
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return out;
}

// Writes the message through the layouts under test. The buffer starts zeroed, so a byte that no
// field write touches stays 0, which is what Expected assumes for gaps and for fields left out of
// the puts.
std::vector<uint8_t> Build(const Golden& g) {
    std::vector<uint8_t> message(g.size);
    // The writer works directly on the vector's storage and is told its exact size. The vector
    // must not be resized while the writer is in use.
    WireWriter w(message.data(), message.size());
    // The type word is written here and isn't listed among the puts, yet it does appear in the
    // expected bytes, as the segment at offset 0.
    w.Put(kMessageTypeField, g.type);
    for (const Put& p : g.puts) {
        // At most one of the three branches runs for an entry, because kind doesn't change in the
        // loop. A new kind needs a branch here, or its fields would silently stay zero.
        if (p.kind == Put::Num) w.Put(*p.field, p.value, p.index);
        if (p.kind == Put::Text) w.PutText(*p.field, p.text);
        if (p.kind == Put::Bytes) {
            // Covers the complete field, width times count, with the multiplication done in
            // size_t. The data field of HM_TRANSFER_CHUNK gives 1024 bytes. The product must not
            // be 0, since front and back need an element.
            std::vector<uint8_t> bytes(size_t{p.field->width} * p.field->count);
            // Marking only the two ends is enough to pin down where a block starts and stops. For
            // the 1024 bytes at offset 8, 0xaa must land at 8 and 0xbb at 1031; a block one byte
            // too short or shifted moves at least one of them.
            bytes.front() = static_cast<uint8_t>(p.value);
            // Here index holds a byte value, not a position. In a field of a single byte this line
            // would overwrite the first mark.
            bytes.back() = static_cast<uint8_t>(p.index);
            w.PutBytes(*p.field, bytes.data(), bytes.size());
        }
    }
    return message;
}

// Builds the reference bytes from the segments alone and never consults a layout, so an error in a
// layout can't appear on both sides of the comparison. Unnamed bytes are zero, which also catches
// stray writes into padding.
std::vector<uint8_t> Expected(const Golden& g) {
    std::vector<uint8_t> message(g.size);
    for (const Seg& s : g.expected) {
        const std::vector<uint8_t> bytes = Hex(s.hex);
        // Catches a mistake in the hand-written table itself. A segment that ends exactly at the
        // message's end is allowed: offset 0 plus 4 bytes in a message of 4. ADD_FAILURE is used
        // because the ASSERT macros return without a value, which a function with a result doesn't
        // permit.
        if (s.offset + bytes.size() > message.size()) ADD_FAILURE() << "segment outside the message at " << s.offset;
        // The failure above doesn't stop the function, so the second condition cuts off the bytes
        // that would fall outside the buffer.
        for (size_t i = 0; i < bytes.size() && s.offset + i < message.size(); ++i) message[s.offset + i] = bytes[i];
    }
    return message;
}

// Lists the differing positions for a failure message. Bytes 2, 3 where 3, 2 were wanted at offset
// 6 give " [6] got 2 want 3 [7] got 3 want 2". Equal input gives an empty string, and only the
// common length is compared; a difference in size is left to the EXPECT_EQ beside it.
std::string Diff(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    std::ostringstream out;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        // The conversion to int makes the stream print a number. A uint8_t would be printed as a
        // character, often an invisible one.
        if (got[i] != want[i]) out << " [" << i << "] got " << int{got[i]} << " want " << int{want[i]};
    }
    return out.str();
}

// clang-format off
const std::vector<Golden>& Goldens() {
    // Built once, on the first call. Neighbouring values differ on purpose-sized steps such as
    // 0x0102 and 0x0304, so swapped fields or halves show. Byte order belongs to the field, not
    // the message: 0x0203 is "0203" in HM_TEAM_PLACED's team but "0302" in HM_TEAM_COUNT's
    // teamsInUse. Negative numbers are two's complement, so the heading -15708 is ffffc2a4 in
    // big-endian order. For types with a computed length the entry covers the table's size with
    // the length fields at 0, except the log message, whose lengths are 3 and 2.
    static const std::vector<Golden> goldens = {
        // ---- host to joiner ----
        {true, HM_LOG_MESSAGE, 20, {N(hm_log_message::side, 1), N(hm_log_message::team, 0x0203), N(hm_log_message::value, 0x04050607),
          N(hm_log_message::style, 0x08090A0B), N(hm_log_message::length1, 3), N(hm_log_message::length2, 2)},
         {{0, "01000000"}, {4, "01"}, {6, "0302"}, {8, "07060504"}, {12, "0b0a0908"}, {16, "0302"}}},
        {true, HM_SOLDIER, 140, {N(hm_soldier::index, 0x0102), N(hm_soldier::side, 1), N(hm_soldier::kind, 0x0304), N(hm_soldier::team, 0x0506),
          T(hm_soldier::name, "Ab"), N(hm_soldier::rank, 7), N(hm_soldier::experience, 0x0809), N(hm_soldier::rosterValue, 0x0A0B0C0D),
          N(hm_soldier::ammunition, 0x1112, 0), N(hm_soldier::ammunition, 0x1314, 4), N(hm_soldier::weapons, 0x1516, 0),
          N(hm_soldier::weapons, 0x1718, 4), N(hm_soldier::health, 0x19), N(hm_soldier::suppression, 0x1a), N(hm_soldier::morale, 0x1b),
          N(hm_soldier::posture, 0x1c), N(hm_soldier::tile, 0x1d1e), N(hm_soldier::element, 0x1f), N(hm_soldier::facing, 0x20),
          N(hm_soldier::refreshSlot, 0x21), N(hm_soldier::bodyAction, 0x22232425), N(hm_soldier::bodyDuration, 0x26272829),
          N(hm_soldier::bodyTargetTile, 0x2a2b), N(hm_soldier::bodyTargetElement, 0x2c), N(hm_soldier::bodyCounter, 0x2d2e),
          N(hm_soldier::weaponAction, 0x30313233), N(hm_soldier::weaponDuration, 0x34353637), N(hm_soldier::weaponTargetTile, 0x3839),
          N(hm_soldier::weaponTargetElement, 0x3a), N(hm_soldier::weaponCounter, 0x3b3c), N(hm_soldier::selectedSlot, 0x3d),
          N(hm_soldier::stateByte, 0x3e), N(hm_soldier::spotted, 0x3f), N(hm_soldier::loadedValue, 0x4041), N(hm_soldier::statusCode, 0x4243),
          N(hm_soldier::roundsLeft, 0x4445), N(hm_soldier::colourIndex, 0x4647), N(hm_soldier::displayState, 0x48494a4b),
          N(hm_soldier::targetTeam, 0x4c4d), N(hm_soldier::riding, 0x4e), N(hm_soldier::ridingTeam, 0x4f50)},
         {{0, "02000000"}, {4, "0201"}, {6, "01"}, {8, "0403"}, {10, "0605"}, {12, "4162"}, {44, "07"}, {46, "0908"}, {48, "0d0c0b0a"},
          {52, "1211"}, {60, "1413"}, {62, "1615"}, {70, "1817"}, {72, "191a1b1c"}, {76, "1e1d"}, {78, "1f20"}, {80, "21"},
          {84, "25242322"}, {88, "29282726"}, {92, "2b2a"}, {94, "2c"}, {96, "2e2d"}, {100, "33323130"}, {104, "37363534"},
          {108, "3938"}, {110, "3a"}, {112, "3c3b"}, {116, "3d3e3f"}, {120, "4140"}, {122, "4342"}, {124, "4544"}, {126, "4746"},
          {128, "4b4a4948"}, {132, "4d4c"}, {134, "4e"}, {136, "504f"}}},
        {true, HM_RESET_WORLD, 24, {N(hm_reset_world::soldiers, 0x0102, 0), N(hm_reset_world::soldiers, 0x0304, 1),
          N(hm_reset_world::teamsInUse, 0x0506, 0), N(hm_reset_world::teamsInUse, 0x0708, 1), N(hm_reset_world::teamSlots, 0x090a, 0),
          N(hm_reset_world::teamSlots, 0x0b0c, 1), N(hm_reset_world::vehicles, 0x0d0e, 0), N(hm_reset_world::vehicles, 0x0f10, 1),
          N(hm_reset_world::weapons, 0x1112)},
         {{0, "03000000"}, {4, "02010403"}, {8, "06050807"}, {12, "0a090c0b"}, {16, "0e0d100f"}, {20, "1211"}}},
        {true, HM_ACK, 4, {}, {{0, "04000000"}}},
        {true, HM_TICK, 12, {N(hm_tick::clock, 0x01020304), N(hm_tick::morale0, 0x0506), N(hm_tick::morale1, -2)},
         {{0, "05000000"}, {4, "04030201"}, {8, "0605"}, {10, "feff"}}},
        {true, HM_TEAM, 204, {N(hm_team::id, 0x0102), N(hm_team::side, 3), T(hm_team::name, "Ab"), N(hm_team::teamType, 0x0405),
          N(hm_team::members, 0x0607, 0), N(hm_team::members, 0x0809, 15), N(hm_team::vehicle, 0x0a), N(hm_team::rosterValue, 0x0b0c0d0e),
          N(hm_team::teamClass, 0x0f101112), N(hm_team::status, 0x13141516), N(hm_team::memberCount, 0x1718), N(hm_team::kept86, 0x19),
          N(hm_team::crew, 0x1a1b, 0), N(hm_team::crew, 0x1c1d, 2), N(hm_team::facing, 0x1e), N(hm_team::tile, 0x1f20),
          N(hm_team::element, 0x21), N(hm_team::experience, 0x2223), N(hm_team::averageMorale, 0x2425), N(hm_team::postureClass, 0x26),
          N(hm_team::morale, 0x2728), N(hm_team::kept108, 0x29), N(hm_team::positionState, 0x2a), N(hm_team::syncWords, 0x2b2c, 0),
          N(hm_team::syncWords, 0x2d2e, 15), N(hm_team::syncWords2, 0x2f30, 0), N(hm_team::syncWords2, 0x3132, 11),
          N(hm_team::syncByte, 0x33), N(hm_team::orderType, 0x34353637), N(hm_team::orderFlag, 0x38393a3b),
          N(hm_team::orderMode, 0x3c3d3e3f), N(hm_team::statusCode, 0x4041), N(hm_team::canFire, 0x42), N(hm_team::flag, 0x43),
          N(hm_team::barColour, 0x4445), N(hm_team::rangeClass, 0x46), N(hm_team::known, 0x47), N(hm_team::markerTiles, 0x4849, 0),
          N(hm_team::markerTiles, 0x4a4b, 2), N(hm_team::kept196, 0x4c4d4e4f), N(hm_team::limber, 0x50)},
         {{0, "06000000"}, {4, "0201"}, {6, "03"}, {7, "4162"}, {36, "0504"}, {38, "0706"}, {68, "0908"}, {70, "0a"},
          {72, "0e0d0c0b"}, {76, "1211100f"}, {80, "16151413"}, {84, "1817"}, {86, "19"}, {88, "1b1a"}, {92, "1d1c"}, {94, "1e"},
          {96, "201f"}, {98, "21"}, {100, "2322"}, {102, "2524"}, {104, "26"}, {106, "2827"}, {108, "292a"}, {110, "2c2b"},
          {140, "2e2d"}, {142, "302f"}, {164, "3231"}, {166, "33"}, {168, "37363534"}, {172, "3b3a3938"}, {176, "3f3e3d3c"},
          {180, "4140"}, {182, "4243"}, {184, "4544"}, {186, "4647"}, {188, "4948"}, {192, "4b4a"}, {196, "4f4e4d4c"}, {200, "50"}}},
        {true, HM_SOLDIER_HIT, 20, {N(hm_soldier_hit::index, 0x0102), N(hm_soldier_hit::time, 0x03040506), N(hm_soldier_hit::previousHealth, 7),
          N(hm_soldier_hit::side, 1), N(hm_soldier_hit::health, 8), N(hm_soldier_hit::hitKind, 9), N(hm_soldier_hit::displayState, 0x0a0b0c0d)},
         {{0, "07000000"}, {4, "0201"}, {8, "06050403"}, {12, "07010809"}, {16, "0d0c0b0a"}}},
        {true, HM_VEHICLE, 140, {N(hm_vehicle::driveElement, 1), N(hm_vehicle::index, 2), N(hm_vehicle::owner, 0x0304), N(hm_vehicle::side, 1),
          N(hm_vehicle::damage, 5), N(hm_vehicle::vehicleType, 0x0607), N(hm_vehicle::seats, 0x0809, 0), N(hm_vehicle::seats, 0x0a0b, 6),
          N(hm_vehicle::hullWeapons, 0x0c0d, 0), N(hm_vehicle::hullWeapons, 0x0e0f, 2), N(hm_vehicle::hullAmmunition, 0x1011, 0),
          N(hm_vehicle::hullAmmunition, 0x1213, 14), N(hm_vehicle::hullFacing, 0x14), N(hm_vehicle::hullTarget, 0x15),
          N(hm_vehicle::turretWeapons, 0x1617, 0), N(hm_vehicle::turretWeapons, 0x1819, 2), N(hm_vehicle::turretAmmunition, 0x1a1b, 0),
          N(hm_vehicle::turretAmmunition, 0x1c1d, 14), N(hm_vehicle::turretFacing, 0x1e), N(hm_vehicle::turretTarget, 0x1f),
          N(hm_vehicle::kept106, 0x2021), N(hm_vehicle::kept108, 0x22232425), N(hm_vehicle::element, 0x26), N(hm_vehicle::tile, 0x2728),
          N(hm_vehicle::driveTile, 0x292a), N(hm_vehicle::stateCode, 0x2b2c2d2e), N(hm_vehicle::offsets, 0x2f, 0), N(hm_vehicle::offsets, 0x30, 1),
          N(hm_vehicle::driveOffsets, 0x31, 0), N(hm_vehicle::driveOffsets, 0x32, 1), B(hm_vehicle::heights, 1, 9),
          N(hm_vehicle::kept137, 0x33), N(hm_vehicle::carried, 0x3435)},
         {{0, "08000000"}, {4, "01020403"}, {8, "0105"}, {10, "0706"}, {12, "0908"}, {24, "0b0a"}, {26, "0d0c"}, {30, "0f0e"},
          {32, "1110"}, {60, "1312"}, {62, "1400"}, {64, "1500"}, {66, "1716"}, {70, "1918"}, {72, "1b1a"}, {100, "1d1c"},
          {102, "1e00"}, {104, "1f00"}, {106, "2120"}, {108, "25242322"}, {112, "26"}, {114, "2827"}, {116, "2a29"},
          {120, "2e2d2c2b"}, {124, "2f303132"}, {128, "01"}, {136, "09"}, {137, "33"}, {138, "3534"}}},
        {true, HM_WEAPON, 20, {N(hm_weapon::index, 0x0102), N(hm_weapon::weaponType, 0x0304), N(hm_weapon::mount, 5, 0), N(hm_weapon::mount, 6, 1),
          N(hm_weapon::mount, 7, 2), N(hm_weapon::stateBits, 7), N(hm_weapon::loaded, 0x0809), N(hm_weapon::rounds, 0x0a0b)},
         {{0, "09000000"}, {4, "02010403"}, {8, "050607"}, {12, "07000000"}, {16, "09080b0a"}}},
        {true, HM_MAP_DAMAGE, 24, {N(hm_map_damage::tile, 0x0102), N(hm_map_damage::element, 3), N(hm_map_damage::value1, 0x04050607),
          N(hm_map_damage::bytes, 8, 0), N(hm_map_damage::bytes, 0x0b, 3), N(hm_map_damage::value2, 0x0c0d0e0f),
          N(hm_map_damage::elementId, 0x0161)},
         {{0, "0a000000"}, {4, "020103"}, {8, "07060504"}, {12, "08"}, {15, "0b"}, {16, "0f0e0d0c"}, {20, "6101"}}},
        {true, HM_EFFECT, 20, {N(hm_effect::tile, 0x0102), N(hm_effect::element, 3), N(hm_effect::value, 0x04050607),
          N(hm_effect::parameter, 0x08090a0b), N(hm_effect::fire, 1)},
         {{0, "0b000000"}, {4, "020103"}, {8, "07060504"}, {12, "0b0a0908"}, {16, "01"}}},
        {true, HM_VEHICLE_HIT, 12, {N(hm_vehicle_hit::index, 0x0102), N(hm_vehicle_hit::side, 1), N(hm_vehicle_hit::first, 3),
          N(hm_vehicle_hit::status, 4), N(hm_vehicle_hit::newBits, 16)},
         {{0, "0c000000"}, {4, "0102"}, {6, "01030410"}}},
        {true, HM_ORDER_EVENT, 12, {N(hm_order_event::side, 1), N(hm_order_event::team, 0x0203), N(hm_order_event::event, 0x04050607)},
         {{0, "0e000000"}, {4, "01"}, {6, "0203"}, {8, "07060504"}}},
        {true, HM_BATTLE_STATUS, 20, {N(hm_battle_status::status, 16), N(hm_battle_status::result, 0x01020304),
          N(hm_battle_status::first, 0x05060708), N(hm_battle_status::second, -2)},
         {{0, "0f000000"}, {4, "10"}, {8, "04030201"}, {12, "08070605"}, {16, "feffffff"}}},
        {true, HM_ZONE_OWNER, 8, {N(hm_zone_owner::zone, 15), N(hm_zone_owner::owner, 2)}, {{0, "10000000"}, {4, "0f02"}}},
        {true, HM_GAME_SETUP, 944, {N(hm_game_setup::hostSide, 1), N(hm_game_setup::gameKind, 0x0203), N(hm_game_setup::difficulty, 0x0405),
          B(hm_game_setup::strengths, 0x0a, 0x0b), N(hm_game_setup::flag0, 1), N(hm_game_setup::flag1, 0x0100),
          N(hm_game_setup::flag2, 0x0203), N(hm_game_setup::flag3, 0x0405), T(hm_game_setup::fileName, "c.sav"),
          B(hm_game_setup::gameRoom, 0x11, 0x22)},
         {{0, "11000000"}, {4, "000102030405"}, {12, "0a"}, {39, "0b"}, {40, "0001010002030405"}, {48, "632e736176"},
          {308, "11"}, {943, "22"}}},
        {true, HM_TEAM_PLACED, 8, {N(hm_team_placed::side, 1), N(hm_team_placed::team, 0x0203)}, {{0, "12000000"}, {4, "01"}, {6, "0203"}}},
        {true, HM_CHAT, 220, {N(hm_chat::style, 56), T(hm_chat::sender, "Al"), T(hm_chat::text, "hi")},
         {{0, "13000000"}, {4, "0038"}, {6, "416c"}, {86, "6869"}}},
        {true, HM_TRANSFER_START, 268, {N(hm_transfer_start::kind, 1), N(hm_transfer_start::size, 0x01020304), T(hm_transfer_start::path, "t")},
         {{0, "14000000"}, {4, "01"}, {8, "01020304"}, {12, "74"}}},
        {true, HM_TRANSFER_CHUNK, 1032, {N(hm_transfer_chunk::number, 0x0102), N(hm_transfer_chunk::length, 1024),
          B(hm_transfer_chunk::data, 0xaa, 0xbb)},
         {{0, "15000000"}, {4, "01020400"}, {8, "aa"}, {1031, "bb"}}},
        {true, HM_PAUSE, 8, {N(pause_message::code, 254)}, {{0, "16000000"}, {4, "fe"}}},
        {true, HM_BATTLE_ENDED, 4, {}, {{0, "17000000"}}},
        {true, HM_READY_TO_BEGIN, 4, {}, {{0, "18000000"}}},
        {true, HM_SOUND, 16, {N(hm_sound::id, 0x0102), N(hm_sound::side, 1), N(hm_sound::parameter, -1), N(hm_sound::x, 0x0304),
          N(hm_sound::y, 0x0506)},
         {{0, "19000000"}, {4, "02010100ffff04030605"}}},
        {true, HM_FLYING_OBJECT, 16, {N(hm_flying_object::x, 0x0102), N(hm_flying_object::y, 0x0304), N(hm_flying_object::heading, -15708),
          N(hm_flying_object::length, 0x0506)},
         {{0, "1a000000"}, {4, "01020304"}, {8, "ffffc2a4"}, {12, "0506"}}},
        {true, HM_START_GAME, 4, {}, {{0, "1b000000"}}},
        {true, HM_HOST_BEGAN, 4, {}, {{0, "1c000000"}}},
        {true, HM_END_REQUEST, 8, {N(hm_end_request::side, 1), N(hm_end_request::state, 3)}, {{0, "1d000000"}, {4, "0103"}}},
        {true, HM_ORDER_OUTCOME, 12, {N(hm_order_outcome::side, 1), N(hm_order_outcome::team, 0x0203), N(hm_order_outcome::values, 4, 0),
          N(hm_order_outcome::values, 5, 1), N(hm_order_outcome::values, 6, 2)},
         {{0, "1e000000"}, {4, "01"}, {6, "0203040506"}}},
        {true, HM_STRATEGIC_DATA, 1808, {B(hm_strategic_data::results1, 1, 2), B(hm_strategic_data::results2, 3, 4),
          N(hm_strategic_data::values1, 0x05060708, 0), N(hm_strategic_data::values1, -1, 3), N(hm_strategic_data::values2, 0x090a0b0c, 0),
          N(hm_strategic_data::values2, 0x0d, 3), B(hm_strategic_data::grid, 0x0e, 0x0f), N(hm_strategic_data::battleByte, 0x10),
          N(hm_strategic_data::battleFirst, 0x11, 0), N(hm_strategic_data::battleFirst, 0x12, 1), N(hm_strategic_data::battleSecond, 0x13, 0),
          N(hm_strategic_data::battleSecond, 0x14, 1), N(hm_strategic_data::battleValue, 0x15161718)},
         {{0, "1f000000"}, {4, "01"}, {55, "02"}, {56, "03"}, {107, "04"}, {160, "08070605"}, {172, "ffffffff"}, {176, "0c0b0a09"},
          {188, "0d000000"}, {192, "0e"}, {1791, "0f"}, {1792, "10"}, {1794, "11121314"}, {1800, "18171615"}}},
        {true, HM_FLEE_QUERY, 8, {N(hm_flee_query::count, 0x0102)}, {{0, "20000000"}, {4, "0102"}}},
        {true, HM_SIDE_SOLDIER_RECORD, 80, {N(hm_side_soldier_record::side, 1), N(hm_side_soldier_record::index, 209),
          B(hm_side_soldier_record::data, 0xaa, 0xbb), N(hm_side_soldier_record::flag, 1)},
         {{0, "21000000"}, {4, "01"}, {6, "d100"}, {8, "aa"}, {75, "bb"}, {76, "01"}}},
        {true, HM_CAMPAIGN_DATA_DONE, 4, {}, {{0, "22000000"}}},
        {true, HM_TEAM_FLAG, 12, {N(hm_team_flag::side, 1), N(hm_team_flag::team, 0x0203), N(hm_team_flag::flag, 4)},
         {{0, "23000000"}, {4, "01"}, {6, "020304"}}},
        {true, HM_VERSION, 60, {T(version_message::text, "6.0"), N(version_message::options, 1, 0), N(version_message::options, 0x02030405, 5)},
         {{0, "24000000"}, {4, "362e30"}, {36, "01000000"}, {56, "05040302"}}},
        {true, HM_SCREEN_MODE, 8, {N(screen_mode_message::mode, 0x0102)}, {{0, "25000000"}, {4, "0201"}}},
        {true, HM_TEAM_COUNT, 8, {N(hm_team_count::side, 1), N(hm_team_count::teamsInUse, 0x0203)}, {{0, "26000000"}, {4, "01"}, {6, "0302"}}},
        {true, HM_END_TIME, 8, {N(hm_end_time::time, 0x01020304)}, {{0, "27000000"}, {4, "04030201"}}},
        {true, HM_VEHICLE_PARTIAL, 56, {N(hm_vehicle_partial::driveElement, 1), N(hm_vehicle_partial::index, 2),
          N(hm_vehicle_partial::owner, 0x0304), N(hm_vehicle_partial::side, 1), N(hm_vehicle_partial::damage, 5),
          N(hm_vehicle_partial::vehicleType, 0x0607), N(hm_vehicle_partial::hullFacing, 8), N(hm_vehicle_partial::turretFacing, 9),
          N(hm_vehicle_partial::hullTarget, 10), N(hm_vehicle_partial::turretTarget, 11), N(hm_vehicle_partial::kept106, 0x0c0d),
          N(hm_vehicle_partial::kept108, 0x0e0f1011), N(hm_vehicle_partial::element, 0x12), N(hm_vehicle_partial::tile, 0x1314),
          N(hm_vehicle_partial::driveTile, 0x1516), N(hm_vehicle_partial::stateCode, 0x1718191a), N(hm_vehicle_partial::offsets, 0x1b, 0),
          N(hm_vehicle_partial::offsets, 0x1c, 1), N(hm_vehicle_partial::driveOffsets, 0x1d, 0), N(hm_vehicle_partial::driveOffsets, 0x1e, 1),
          B(hm_vehicle_partial::heights, 1, 9), N(hm_vehicle_partial::kept137, 0x1f), N(hm_vehicle_partial::carried, 0x2021)},
         {{0, "28000000"}, {4, "01020403"}, {8, "0105"}, {10, "0706"}, {12, "08000900"}, {16, "0a000b00"}, {20, "0d0c"},
          {24, "11100f0e"}, {28, "12"}, {30, "1413"}, {32, "1615"}, {36, "1a191817"}, {40, "1b1c1d1e"}, {44, "01"}, {52, "09"},
          {53, "1f"}, {54, "2120"}}},
        {true, HM_CONTROL, 8, {N(control_message::code, 14)}, {{0, "29000000"}, {4, "0e00"}}},
        {true, HM_NOOP, 12, {}, {{0, "2a000000"}}},
        {true, HM_SOLDIER_DELTA, 24, {N(hm_soldier_delta::index, 0x0102), N(hm_soldier_delta::side, 1), N(hm_soldier_delta::mask1, 0x01020304),
          N(hm_soldier_delta::mask2, 0x05060708), N(hm_soldier_delta::length, 0)},
         {{0, "2b000000"}, {4, "020101"}, {8, "04030201"}, {12, "08070605"}}},
        {true, HM_TEAM_DELTA, 28, {N(hm_team_delta::id, 0x0102), N(hm_team_delta::side, 1), N(hm_team_delta::mask1, 0x01020304),
          N(hm_team_delta::mask2, 0x05060708), N(hm_team_delta::mask3, 0x20), N(hm_team_delta::length, 0)},
         {{0, "2c000000"}, {4, "020101"}, {8, "04030201"}, {12, "08070605"}, {16, "20000000"}}},
        {true, HM_BUNDLE, 8, {N(hm_bundle::length, 0)}, {{0, "2d000000"}}},
        {true, HM_GAME_SPEED, 8, {N(hm_game_speed::code, 2)}, {{0, "2e000000"}, {4, "02000000"}}},
        {true, HM_ROSTER_SOLDIER, 84, {N(roster_soldier::entry, 209), N(roster_soldier::index, 209), N(roster_soldier::side, 1),
          T(roster_soldier::name, "Bo"), N(roster_soldier::word48, 0x0102), N(roster_soldier::byte50, 3), N(roster_soldier::byte51, 4),
          N(roster_soldier::words52, 0x0506, 0), N(roster_soldier::words52, 0x0708, 6), N(roster_soldier::bytes66, 9, 0),
          N(roster_soldier::bytes66, 0x0a, 5), N(roster_soldier::byte72, 0x0b), B(roster_soldier::bytes73, 0x0c, 0x0d),
          N(roster_soldier::byte79, 0x0e), N(roster_soldier::value80, 0x0f101112)},
         {{0, "2f000000"}, {8, "d1000000"}, {12, "d100"}, {14, "01426f"}, {48, "02010304"}, {52, "0605"}, {64, "0807"}, {66, "09"},
          {71, "0a0b0c"}, {78, "0d0e"}, {80, "1211100f"}}},
        {true, HM_ROSTER_VEHICLE, 24, {N(roster_vehicle::entry, 20), N(roster_vehicle::index, 1), N(roster_vehicle::side, 1),
          N(roster_vehicle::word14, 0x0203), N(roster_vehicle::bytes16, 4, 0), N(roster_vehicle::bytes16, 5, 5),
          N(roster_vehicle::bytes22, 6, 0), N(roster_vehicle::bytes22, 7, 1)},
         {{0, "30000000"}, {8, "14000000"}, {12, "01010302"}, {16, "04"}, {21, "050607"}}},
        {true, HM_ROSTER_TEAM, 100, {N(roster_team::entry, 20), N(roster_team::index, 0x0102), N(roster_team::side, 1), T(roster_team::name, "Te"),
          N(roster_team::word44, 0x0304), N(roster_team::members, 0x0506, 0), N(roster_team::members, 0x0708, 15), N(roster_team::byte78, 9),
          N(roster_team::words80, 0x0a0b, 0), N(roster_team::words80, 0x0c0d, 3), N(roster_team::value88, 0x0e0f1011),
          N(roster_team::value92, -2), N(roster_team::value96, 0x12131415)},
         {{0, "31000000"}, {8, "14000000"}, {12, "0201"}, {14, "015465"}, {44, "04030605"}, {76, "080709"}, {80, "0b0a"},
          {86, "0d0c"}, {88, "11100f0e"}, {92, "feff"}, {96, "15141312"}}},
        {true, HM_SUPPORT_AVAILABLE, 8, {N(hm_support_available::air, 1), N(hm_support_available::mortar, 0), N(hm_support_available::artillery, 1)},
         {{0, "32000000"}, {4, "010001"}}},
        {true, HM_AIR_STRIKE, 16, {N(air_strike::x, 0x01020304), N(air_strike::y, 0x05060708), N(air_strike::run, 127)},
         {{0, "33000000"}, {4, "04030201"}, {8, "08070605"}, {12, "7f00"}}},
        {true, HM_BATTLE_SETUP, 24, {B(hm_battle_setup::record, 1, 2)}, {{0, "34000000"}, {4, "01"}, {21, "02"}}},
        {true, HM_TURN_ORDERS, 1004, {B(turn_orders::block, 1, 2)}, {{0, "35000000"}, {4, "01"}, {1003, "02"}}},
        {true, HM_PLAYER_NAME, 36, {T(player_name::name, "Ann")}, {{0, "36000000"}, {4, "416e6e"}}},
        {true, HM_CEASEFIRE, 12, {N(ceasefire::time, 0x01020304), N(ceasefire::offered, 1), N(ceasefire::accepted, 1)},
         {{0, "37000000"}, {4, "04030201"}, {8, "0101"}}},
        {true, HM_TEAM_GRAPHICS, 12, {N(hm_team_graphics::side, 1), N(hm_team_graphics::first, 0x0203), N(hm_team_graphics::second, -1),
          N(hm_team_graphics::flag, 1)},
         {{0, "38000000"}, {4, "01"}, {6, "0302ffff01"}}},
        {true, HM_SHARED_RANDOM_TABLE, 72, {N(hm_shared_random_table::numbers, 0x0102, 0), N(hm_shared_random_table::numbers, 511, 31),
          N(hm_shared_random_table::readIndex, 32)},
         {{0, "39000000"}, {4, "0201"}, {66, "ff01"}, {68, "20000000"}}},
        // ---- joiner to host ----
        {false, JM_CHAT, 140, {N(jm_chat::style, 40), T(jm_chat::text, "yo")}, {{0, "01000000"}, {4, "0028796f"}}},
        {false, JM_CONTROL, 8, {N(control_message::code, 2)}, {{0, "03000000"}, {4, "0200"}}},
        {false, JM_PLACE_TEAM, 12, {N(jm_place_team::side, 1), N(jm_place_team::team, 0x0203), N(jm_place_team::tile, 0x0405),
          N(jm_place_team::element, 15)},
         {{0, "04000000"}, {4, "01"}, {6, "030205040f"}}},
        {false, JM_PAUSE, 8, {N(pause_message::code, 8)}, {{0, "05000000"}, {4, "08"}}},
        {false, JM_SELECTED_TEAM, 8, {N(tracked_team::side, 255), N(tracked_team::team, -1)}, {{0, "06000000"}, {4, "ff"}, {6, "ffff"}}},
        {false, JM_TICK_ACK, 8, {N(jm_tick_ack::clock, 0x01020304)}, {{0, "07000000"}, {4, "04030201"}}},
        {false, JM_READY_TO_BEGIN, 4, {}, {{0, "08000000"}}},
        {false, JM_FLEE_QUERY, 8, {N(jm_flee_query::side, 1)}, {{0, "09000000"}, {4, "01"}}},
        {false, JM_POINTED_TEAM, 8, {N(tracked_team::side, 1), N(tracked_team::team, 0x0203)}, {{0, "0a000000"}, {4, "01"}, {6, "0302"}}},
        {false, JM_VERSION, 60, {T(version_message::text, "6.0"), N(version_message::options, 1, 0), N(version_message::options, 0x02030405, 5)},
         {{0, "0b000000"}, {4, "362e30"}, {36, "01000000"}, {56, "05040302"}}},
        {false, JM_SCREEN_MODE, 8, {N(screen_mode_message::mode, 10)}, {{0, "0c000000"}, {4, "0a00"}}},
        {false, JM_TEAM_FACING, 8, {N(jm_team_facing::team, 0x0102), N(jm_team_facing::side, 1), N(jm_team_facing::facing, 7)},
         {{0, "0d000000"}, {4, "02010107"}}},
        {false, JM_DISPLAY_SETTINGS, 16, {N(jm_display_settings::barType, 2), N(jm_display_settings::outlineType, 0x01020304),
          N(jm_display_settings::notExpanded, 1)},
         {{0, "0e000000"}, {4, "02000000"}, {8, "04030201"}, {12, "01000000"}}},
        {false, JM_BATTLE_LOADED, 4, {}, {{0, "0f000000"}}},
        {false, JM_ROSTER_SOLDIER, 84, {N(roster_soldier::group, 0x01020304), N(roster_soldier::entry, 5)},
         {{0, "10000000"}, {4, "04030201"}, {8, "05000000"}}},
        {false, JM_ROSTER_VEHICLE, 24, {N(roster_vehicle::group, 3), N(roster_vehicle::entry, 20)},
         {{0, "11000000"}, {4, "03000000"}, {8, "14000000"}}},
        {false, JM_ROSTER_TEAM, 100, {N(roster_team::group, 3), N(roster_team::entry, 2)}, {{0, "12000000"}, {4, "03000000"}, {8, "02000000"}}},
        {false, JM_AIR_STRIKE, 16, {N(air_strike::x, -1), N(air_strike::y, 0x0100), N(air_strike::run, 127)},
         {{0, "13000000"}, {4, "ffffffff"}, {8, "00010000"}, {12, "7f00"}}},
        {false, JM_MORTAR_BARRAGE, 12, {N(barrage::x, 0x01020304), N(barrage::y, 0x05060708)}, {{0, "14000000"}, {4, "0403020108070605"}}},
        {false, JM_ARTILLERY_BARRAGE, 12, {N(barrage::x, 0x01020304), N(barrage::y, 0x05060708)}, {{0, "15000000"}, {4, "0403020108070605"}}},
        {false, JM_BG_TEAM_NAMES, 596, {N(jm_bg_team_names::group, 1), B(jm_bg_team_names::names, 0x41, 0x42)},
         {{0, "16000000"}, {4, "01000000"}, {8, "41"}, {595, "42"}}},
        {false, JM_TURN_ORDERS, 1004, {B(turn_orders::block, 1, 2)}, {{0, "17000000"}, {4, "01"}, {1003, "02"}}},
        {false, JM_PLAYER_NAME, 36, {T(player_name::name, "Bo")}, {{0, "18000000"}, {4, "426f"}}},
        {false, JM_RESERVED_25, 20, {}, {{0, "19000000"}}},
        {false, JM_ROSTER_RESET, 16, {N(jm_roster_reset::group, 2), N(jm_roster_reset::value, -1)},
         {{0, "1a000000"}, {4, "02000000"}, {8, "ffffffff"}}},
        {false, JM_CEASEFIRE, 12, {N(ceasefire::time, 0), N(ceasefire::offered, 0), N(ceasefire::accepted, 1)}, {{0, "1b000000"}, {9, "01"}}},
        {false, JM_RESERVED_28, 16, {}, {{0, "1c000000"}}},
        {false, JM_CLEAR_TRACKED, 4, {}, {{0, "1d000000"}}},
        {false, JM_BG_UPDATE, 52, {N(jm_bg_update::group, 0x01020304)}, {{0, "1e000000"}, {4, "04030201"}}},
        {false, JM_BOARD, 12, {N(jm_board::side, 1), N(jm_board::teamA, -1), N(jm_board::teamB, 0x0203), N(jm_board::board, 0)},
         {{0, "1f000000"}, {4, "01"}, {6, "ffff0302"}}},
        {false, JM_BG_TEAM_NAME, 36, {N(jm_bg_team_name::id, 0x01020304), T(jm_bg_team_name::name, "Ab")},
         {{0, "20000000"}, {4, "04030201"}, {8, "4162"}}},
    };
    // Returning a reference to a static object is sound because it lives until the program ends,
    // and callers iterate without copying the nested vectors.
    return goldens;
}
// clang-format on
}  // namespace

// Every fixed message of both tables is built from its layout into the
// bytes written above, and reads back the values written (signed fields
// negative, unsigned ones not).
TEST(GameMessages, GoldenBytesOfEveryMessage) {
    // One slot more than the last type, so that a type number can be used as the index directly.
    // Slot 0 stays unused.
    std::vector<bool> seenHost(kLastHostMessageType + 1), seenJoiner(kLastJoinerMessageType + 1);
    for (const Golden& g : Goldens()) {
        // Indexing by type depends on entry i describing type i, which the Tables test checks. The
        // type must also be within the chosen table, because the subscript is the first use of it.
        const GameMessageEntry& entry = (g.host ? HostMessageTable() : JoinerMessageTable())[g.type];
        // Names the direction and the number, such as "joiner 25". The number is used because an
        // entry's name may be null, as it is for that type.
        const std::string what = std::string(g.host ? "host " : "joiner ") + std::to_string(g.type);
        // Has to be an ASSERT: the layout is dereferenced a few lines further down, so going on
        // with a null pointer would crash the run instead of reporting the type.
        ASSERT_NE(entry.layout, nullptr) << what;
        // The size is held twice, in the table entry and in its layout. Both are compared with the
        // hand-written number, so neither can drift from the other unnoticed.
        EXPECT_EQ(entry.size, g.size) << what;
        EXPECT_EQ(entry.layout->size, g.size) << what;
        (g.host ? seenHost : seenJoiner)[g.type] = true;
        // Kept in a named variable because the reader below works on these bytes and needs them
        // alive until the end of the loop body.
        const std::vector<uint8_t> built = Build(g);
        EXPECT_EQ(built, Expected(g)) << what << Diff(built, Expected(g));
        // Reading back covers what the byte comparison can't: the reader must find the same places
        // and must extend signs correctly.
        const WireReader r(built.data(), built.size());
        // Entries of kind Bytes fall through both branches. Their two marked ends have already
        // been checked by the comparison of the whole message.
        for (const Put& p : g.puts) {
            if (p.kind == Put::Num) {
                // Signedness shows only here. The bytes ff ff must read back as -1 from
                // tracked_team::team, whereas the byte ff in tracked_team::side must read back as
                // 255.
                EXPECT_EQ(r.Get(*p.field, p.index), p.value) << what << " " << p.field->name;
            } else if (p.kind == Put::Text) {
                // The text has to come back without the zero bytes that fill the rest of its
                // field: "Ab" must not turn into a string as long as the field.
                EXPECT_EQ(r.Text(*p.field), p.text) << what << " " << p.field->name;
            }
        }
        // No field reaches past the message.
        for (const WireField& f : entry.layout->fields) EXPECT_LE(f.End(), g.size) << what << " " << f.name;
    }
    // Only the order node is built elsewhere (it has waypoints).
    for (uint32_t t = 1; t <= kLastHostMessageType; ++t) EXPECT_TRUE(seenHost[t] || t == HM_ORDER_NODE) << "host " << t;
    // Counting starts at 1 because entry 0 is no message. The reserved types 25 and 28 need golden
    // entries as well, and raising kLastJoinerMessageType without adding one makes this line fail.
    for (uint32_t t = 1; t <= kLastJoinerMessageType; ++t) EXPECT_TRUE(seenJoiner[t] || t == JM_ORDER_NODE) << "joiner " << t;
}

// The order node with one waypoint: 108 bytes; the joiner form sets 84.
TEST(GameMessages, OrderNodeGoldenBytes) {
    // An order node takes 100 bytes plus 8 for each waypoint, so one waypoint gives 108. The
    // waypoint itself occupies 92 to 99, and the last 8 bytes are never written here and must stay
    // zero.
    std::vector<uint8_t> m(108);
    WireWriter w(m.data(), m.size());
    // The order node has a variable length, so its fields are written out here instead of through
    // a Golden's puts. Values again differ from field to field, so that an exchange of two fields
    // shows in the bytes.
    w.Put(kMessageTypeField, JM_ORDER_NODE);
    w.Put(order_node::kind, 0x01020304);
    w.Put(order_node::teamClass, 0x05060708);
    w.Put(order_node::value12, 0x090a0b0c);
    w.Put(order_node::byte16, 0x0d);
    w.Put(order_node::waypointOwner, 0x0e0f);
    w.Put(order_node::waypointOwnerSide, 1);
    w.Put(order_node::targetX, 0x10111213);
    w.Put(order_node::targetY, 0x14151617);
    w.Put(order_node::marker, 0x1819);
    w.Put(order_node::word34, 0x1a1b);
    w.Put(order_node::team, 0x1c1d);
    w.Put(order_node::teamSide, 1);
    // A negative value in a 16-bit field: the expected bytes at 40 are ffff. The side after it is
    // written as 0 and so can't be told apart from untouched memory.
    w.Put(order_node::targetTeam, -1);
    w.Put(order_node::targetTeamSide, 0);
    w.Put(order_node::kept44, 0x2021);
    w.Put(order_node::kept46, 0x22);
    w.Put(order_node::targetElement, 5);
    w.Put(order_node::kept48, 0x23);
    w.Put(order_node::commandType, 0x24252627);
    w.Put(order_node::targetTileX, 0x28292a2b);
    w.Put(order_node::targetTileY, 0x2c2d2e2f);
    w.Put(order_node::targetFacing, 0x30);
    // Elements 0 and 2 of a field with two-byte elements: the first is expected at 66 and the
    // other at 66 + 2 * 2 = 70. Element 1 is skipped, so the bytes at 68 must remain zero.
    w.Put(order_node::kept66, 0x3132, 0);
    w.Put(order_node::kept66, 2, 2);
    w.Put(order_node::move1, 3);
    w.Put(order_node::move2, 0x33343536);
    w.Put(order_node::kept80, 0x3738);
    w.Put(order_node::kept82, 0x39);
    w.Put(order_node::deploying, 1);
    // Must agree with the waypoints really present, because the length is worked out from this
    // number and not from the buffer.
    w.Put(order_node::waypointCount, 1);
    // Waypoint fields count their offsets from the start of a waypoint, not of the message, so
    // they need a writer that begins there. Limiting it to 8 bytes confines it to this one
    // waypoint. X then lands at 92 and Y at 96.
    WireWriter wp(m.data() + order_node::kWaypointsOffset, 8);
    wp.Put(order_node::waypointX, 0x3a3b3c3d);
    wp.Put(order_node::waypointY, -1);
    // Only the size and the segments matter here, since this Golden is handed to Expected and
    // never to Build. That is why its list of puts is empty.
    const Golden expected{false, JM_ORDER_NODE, 108, {},
                          {{0, "02000000"}, {4, "04030201"}, {8, "08070605"}, {12, "0c0b0a09"}, {16, "0d"}, {18, "0f0e01"},
                           {24, "13121110"}, {28, "17161514"}, {32, "19181b1a1d1c01"}, {40, "ffff"}, {44, "21202205"},
                           {48, "23"}, {52, "27262524"}, {56, "2b2a2928"}, {60, "2f2e2d2c"}, {64, "30"}, {66, "3231"},
                           {70, "0200"}, {72, "03000000"}, {76, "36353433"}, {80, "383739"}, {84, "01000000"},
                           {88, "01000000"}, {92, "3d3c3b3affffffff"}}};
    EXPECT_EQ(m, Expected(expected)) << Diff(m, Expected(expected));
    // Ties the layout to the length rule: the function reads the count 1 out of the finished bytes
    // and must arrive at 100 + 8, exactly the buffer's size.
    EXPECT_EQ(JoinerMessageLength(m.data(), m.size()), 108u);
}

// The tables: sizes of the types, entry 0 empty, the largest size, the
// receive capacities.
TEST(GameMessages, Tables) {
    // Types 0 to 57 make 58 entries. The counts are asserted because the checks below index into
    // the tables and would read outside a shorter one.
    ASSERT_EQ(HostMessageTable().size(), 58u);
    ASSERT_EQ(JoinerMessageTable().size(), 33u);
    // The rule behind each lookup by subscript: an entry's position equals its type. An entry
    // inserted or left out in the middle breaks it from that point on.
    for (size_t i = 0; i < HostMessageTable().size(); ++i) EXPECT_EQ(HostMessageTable()[i].type, i);
    for (size_t i = 0; i < JoinerMessageTable().size(); ++i) EXPECT_EQ(JoinerMessageTable()[i].type, i);
    // A size of 0 marks the entry as no message, in line with the length 0 that the next test
    // expects for host type 0.
    EXPECT_EQ(HostMessageTable()[0].size, 0u);
    EXPECT_EQ(JoinerMessageTable()[0].size, 0u);
    // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(HostMessageTable()[HM_TEAM_GRAPHICS].name, "HM_TEAM_GRAPHICS");
    EXPECT_STREQ(JoinerMessageTable()[JM_BG_TEAM_NAME].name, "JM_BG_TEAM_NAME");
    // A reserved type has no name but still has a size, 20 bytes, so code that prints names must
    // expect a null pointer even for a type whose length is known.
    EXPECT_EQ(JoinerMessageTable()[25].name, nullptr);
    // More than the longest golden host message, HM_STRATEGIC_DATA with 1808 bytes, so the result
    // can't be taken from those fixed sizes alone.
    EXPECT_EQ(LargestHostMessageSize(), 2048);
    // The joiner receives what the host sends, so its capacity has to cover the largest host
    // message. The two are equal, which leaves no room to spare if that size grows.
    EXPECT_EQ(kJoinerReceiveCapacity, 2048u);
    // The host receives joiner messages, which are much shorter: 1004 bytes at most by the table,
    // and 260 for an order node with the full 20 waypoints.
    EXPECT_EQ(kHostReceiveCapacity, 1984u);
    // Taken from the table entries, which don't include an order node's waypoints. The result
    // still holds, as 260 bytes is well under 1004.
    uint32_t largestJoiner = 0;
    for (const GameMessageEntry& s : JoinerMessageTable()) largestJoiner = std::max(largestJoiner, s.size);
    EXPECT_EQ(largestJoiner, 1004u) << "no joiner message is longer than 1004 bytes";
}

// The length rule: computed sizes for the variable types, table sizes for
// the rest, 0 for unknown types, short headers and unbounded counts.
TEST(GameMessages, LengthRule) {
    // Makes the received beginning of a message, not necessarily a whole one: size is the number
    // of bytes at hand. words are stored as four little-endian bytes and bytes singly, both at
    // offsets from the message start. Nothing checks the offsets, so each value must fit into
    // size, as a word at 88 just does in 92 bytes.
    auto message = [](uint32_t type, size_t size, std::initializer_list<std::pair<size_t, uint32_t>> words,
                      std::initializer_list<std::pair<size_t, uint8_t>> bytes = {}) {
        std::vector<uint8_t> m(size);
        // Needs at least four bytes. The case that is shorter than a type therefore lists its
        // bytes directly and doesn't go through this helper.
        WireStore(m.data(), 4, WireOrder::Little, type);
        for (auto [at, v] : words) WireStore(m.data() + at, 4, WireOrder::Little, v);
        for (auto [at, v] : bytes) m[at] = v;
        return m;
    };
    // m is what has arrived so far, and length is the full length the rule must derive from it.
    // The two often differ: the first 92 bytes of an order node can announce 260.
    struct Case {
        const char* what;
        bool host;
        std::vector<uint8_t> m;
        size_t length;
    };
    // The variable lengths are a fixed part plus the announced data: log message 20 + 5 + 1 = 26,
    // where the stored lengths are one more than the character counts; soldier delta 24 + 9 = 33;
    // team delta 28 + 30 = 58; order node 100 + 20 * 8 = 260; bundle 8 + 100 = 108. The headers
    // are cut right after the length field, and one byte less gives 0. A count of -1 arrives as
    // 0xFFFFFFFF and must be refused before it is multiplied.
    const Case cases[] = {
        {"log message, texts of 4 and 0 characters", true, message(HM_LOG_MESSAGE, 18, {}, {{16, 5}, {17, 1}}), 26},
        {"log message cut before its lengths", true, message(HM_LOG_MESSAGE, 17, {}), 0},
        {"soldier delta with 9 data bytes", true, message(HM_SOLDIER_DELTA, 20, {{16, 9}}), 33},
        {"team delta with 30 data bytes", true, message(HM_TEAM_DELTA, 24, {{20, 30}}), 58},
        {"team delta cut before its length", true, message(HM_TEAM_DELTA, 23, {}), 0},
        {"order node with 20 waypoints", true, message(HM_ORDER_NODE, 92, {{88, 20}}), 260},
        {"order node with none", true, message(HM_ORDER_NODE, 92, {{88, 0}}), 100},
        {"order node with 21 waypoints", true, message(HM_ORDER_NODE, 92, {{88, 21}}), 0},
        {"order node with -1 waypoints", false, message(JM_ORDER_NODE, 92, {{88, 0xFFFFFFFF}}), 0},
        {"joiner order node with 30 waypoints", false, message(JM_ORDER_NODE, 92, {{88, 30}}), 0},
        {"bundle of 100 packed bytes", true, message(HM_BUNDLE, 8, {{4, 100}}), 108},
        {"fixed host type", true, message(HM_GAME_SETUP, 4, {}), 944},
        {"host type 0", true, message(0, 4, {}), 0},
        {"host type 57 (the shared random table)", true, message(57, 4, {}), 72},
        {"host type 58", true, message(58, 4, {}), 0},
        {"joiner type 33", false, message(33, 4, {}), 0},
        {"joiner type 25", false, message(25, 4, {}), 20},
        {"shorter than a type", true, std::vector<uint8_t>{1, 0}, 0},
    };
    for (const Case& c : cases) {
        // Both functions get the number of bytes present as well as the pointer, which is how they
        // can tell a header that hasn't fully arrived from a complete one.
        const size_t length =
            c.host ? HostMessageLength(c.m.data(), c.m.size()) : JoinerMessageLength(c.m.data(), c.m.size());
        // An EXPECT, so one wrong case doesn't hide the rest; the text in what tells which one it
        // was.
        EXPECT_EQ(length, c.length) << c.what;
    }
    // Four bytes are enough for a fixed type, because its length comes from the table and depends
    // on nothing but the type word.
    const std::vector<uint8_t> setup = message(HM_GAME_SETUP, 4, {});
    EXPECT_EQ(HostMessageSize(setup.data(), setup.size()), 944);
    // 99 lies beyond the end of both tables, which have 58 and 33 entries. The type has to be
    // checked against the table before it is used as an index, and the answer is 0.
    const std::vector<uint8_t> unknown = message(99, 4, {});
    EXPECT_EQ(HostMessageSize(unknown.data(), unknown.size()), 0);
    EXPECT_EQ(JoinerMessageSize(unknown.data(), unknown.size()), 0);
}

// The peer-left message: control 14, typed for the receiving role.
TEST(GameMessages, PeerLeftMessage) {
    // Deliberately left without initial values: the zero bytes expected below must then come from
    // the function and not from the buffer. It is exactly as long as the message.
    uint8_t buffer[8];
    // With true the result is a joiner-type message, JM_CONTROL, 3, the kind a host receives. The
    // length is asserted first, since after a refused write the bytes below would be
    // uninitialised.
    ASSERT_EQ(WritePeerLeftMessage(true, buffer, sizeof buffer), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), (std::vector<uint8_t>{3, 0, 0, 0, 14, 0, 0, 0}));
    // With false the type becomes HM_CONTROL, 41, the kind a joiner receives. The buffer still
    // holds the previous message, so the type word must really be written anew; the code 14 at
    // offset 4 is the same for both roles.
    ASSERT_EQ(WritePeerLeftMessage(false, buffer, sizeof buffer), 8u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), (std::vector<uint8_t>{41, 0, 0, 0, 14, 0, 0, 0}));
    // One byte too few for the message, and the function reports 0 instead of a partial length.
    // Callers can take 0 as nothing to deliver.
    EXPECT_EQ(WritePeerLeftMessage(false, buffer, 7), 0u);
}
