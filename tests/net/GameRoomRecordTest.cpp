// The lobby's game-room record: its bytes as written, and what a record from
// the other machine becomes when it is read.
#include "net/GameRoomRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

GameRoomRecord Sample() {
    GameRoomRecord r;
    std::strcpy(r.fileName, "Village Skirmish");
    std::strcpy(r.path, "poiuyhukijujkl");
    r.hostSide = 1;
    r.otherSide = 0;
    r.strength[0] = 4;
    r.strength[1] = 0;
    r.handicap[0] = 100;
    r.handicap[1] = 35;
    r.ready[0] = 1;
    r.ready[1] = 0;
    std::strcpy(r.playerName[0], "Bob");
    std::strcpy(r.playerName[1], "Ann Smith");
    r.gameKind = 0;
    r.endKind = 2;
    r.timerValue = 18000;
    r.balance = -3;
    r.endOnMorale = 1;
    return r;
}

}  // namespace

TEST(GameRoomRecord, GoldenBytes) {
    uint8_t bytes[kGameRoomRecordSize];
    std::memset(bytes, 0xAA, sizeof bytes);
    WriteGameRoomRecord(Sample(), bytes);
    // Every byte, by hand: the texts, then the numbers little-endian.
    std::vector<uint8_t> want(kGameRoomRecordSize, 0);
    std::memcpy(&want[0], "Village Skirmish", 16);
    std::memcpy(&want[260], "poiuyhukijujkl", 14);
    const struct {
        size_t offset;
        std::vector<uint8_t> value;
    } fields[] = {
        {520, {1}},                      // host side
        {521, {0}},                      // the other side
        {524, {4, 0, 0, 0}},             // strength, side 0
        {528, {0, 0, 0, 0}},             // strength, side 1
        {536, {100, 0, 0, 0}},           // handicap, side 0
        {540, {35, 0, 0, 0}},            // handicap, side 1
        {544, {1, 0, 0, 0}},             // ready, side 0
        {548, {0, 0, 0, 0}},             // ready, side 1
        {552, {'B', 'o', 'b'}},          // name, side 0
        {584, {'A', 'n', 'n', ' ', 'S', 'm', 'i', 't', 'h'}},
        {616, {0, 0, 0, 0}},             // game kind
        {620, {2, 0, 0, 0}},             // end kind
        {624, {0x50, 0x46, 0, 0}},       // timer 18000
        {628, {0xFD, 0xFF, 0xFF, 0xFF}},  // balance -3
        {632, {1}},                      // end on morale
    };
    for (const auto& f : fields) std::memcpy(&want[f.offset], f.value.data(), f.value.size());
    for (size_t i = 0; i < kGameRoomRecordSize; ++i) ASSERT_EQ(bytes[i], want[i]) << "offset " << i;
    EXPECT_EQ(ReadGameRoomRecord(bytes, sizeof bytes), Sample());
}

TEST(GameRoomRecord, ARecordFromTheHostIsBounded) {
    // Texts without terminators, a path with folders, a short record.
    uint8_t bytes[kGameRoomRecordSize];
    std::memset(bytes, 'x', sizeof bytes);
    std::memcpy(&bytes[260], "../../etc/passwd", 17);
    const GameRoomRecord r = ReadGameRoomRecord(bytes, sizeof bytes);
    EXPECT_EQ(std::strlen(r.fileName), kGameRoomFileBytes - 1);
    EXPECT_STREQ(r.path, "passwd") << "only a plain base name is kept";
    EXPECT_EQ(std::strlen(r.playerName[0]), kGameRoomNameBytes - 1);
    EXPECT_EQ(std::strlen(r.playerName[1]), kGameRoomNameBytes - 1);

    const struct {
        const char* path;
        const char* kept;
    } paths[] = {{"Saves/Game One", "Game One"}, {"C:\\Games\\b.sav", "b.sav"}, {"..", ""}, {"dir/", ""}, {"", ""}};
    for (const auto& p : paths) {
        uint8_t b[kGameRoomRecordSize] = {};
        std::memcpy(&b[260], p.path, std::strlen(p.path));
        EXPECT_STREQ(ReadGameRoomRecord(b, sizeof b).path, p.kept) << p.path;
    }

    // A record cut short reads the rest as zeros; none at all is the default
    // with zero values.
    uint8_t full[kGameRoomRecordSize];
    WriteGameRoomRecord(Sample(), full);
    const GameRoomRecord cut = ReadGameRoomRecord(full, 600);
    EXPECT_STREQ(cut.playerName[1], "Ann Smith");
    EXPECT_EQ(cut.gameKind, 0);
    EXPECT_EQ(cut.timerValue, 0);
    EXPECT_EQ(cut.endOnMorale, 0);
    const GameRoomRecord none = ReadGameRoomRecord(nullptr, 636);
    EXPECT_STREQ(none.fileName, "");
    EXPECT_EQ(none.gameKind, 0);
}

TEST(GameRoomRecord, OverlongTextsAreCutWhenWritten) {
    GameRoomRecord r;
    std::memset(r.playerName[0], 'n', sizeof r.playerName[0]);  // no terminator
    uint8_t bytes[kGameRoomRecordSize];
    WriteGameRoomRecord(r, bytes);
    EXPECT_EQ(bytes[552 + 30], 'n');
    EXPECT_EQ(bytes[552 + 31], 0) << "the name field ends in a NUL";
    EXPECT_EQ(bytes[584], 0);
}

TEST(GameRoomRecord, FormatsPageCarriesTheLayout) {
    std::ifstream in(std::string(VARNOK_SOURCE_DIR) + "/docs/formats.md");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    const std::string begin = "<!-- game-room begin -->\n";
    const size_t from = page.find(begin);
    const size_t to = page.find("<!-- game-room end -->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.substr(from + begin.size(), to - from - begin.size()), WireLayoutMarkdown(kGameRoomLayout));
}
