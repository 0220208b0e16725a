// The network game's own messages: HM_GAME_SETUP written byte for byte and
// its checks on the joiner, and the peer-left message a transport hands in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/GameMessages.h"
#include "core/ResourceLibrary.h"
#include "net/NetworkGame.h"

namespace {
NetGameSetupValues SampleSetup() {
    NetGameSetupValues v;
    v.side = 1;
    v.gameKind = 1;
    v.difficulty = 4;
    v.options.strength[0] = 3;
    v.options.strength[1] = 1;
    v.options.seeEnemy[1] = 1;
    v.options.fullInfo[0] = 1;
    v.options.obey[0] = 1;
    v.options.obey[1] = 1;
    v.options.fear[1] = 1;
    v.options.initiative[0] = 1;
    v.options.endDeath = 1;
    v.options.endTimer = 1;
    v.options.endSuddenDeath = 0;
    v.options.endSuddenDeathWarn = 1;
    v.options.endMorale = 0;
    v.options.timerValue = 0x01020304;
    v.flags = {1, 0, 0, 0};
    v.fileName = "Village Skirmish";
    return v;
}
}  // namespace

TEST(NetworkGameTest, GameSetupGoldenBytes) {
    std::vector<uint8_t> m(944, 0xAA);
    WriteGameSetupMessage(SampleSetup(), m.data());
    std::vector<uint8_t> want(944, 0);
    const uint8_t head[] = {
        17, 0, 0, 0,      // type
        0, 1,             // host side, big-endian
        0, 1,             // game kind, big-endian
        0, 4,             // difficulty, big-endian
        0, 0,             // uncovered
        3, 0, 0, 0,       // side 0's strength
        1, 0, 0, 0,       // side 1's strength
        0, 1,             // see enemy
        1, 0,             // full info
        1, 1,             // obey
        0, 1,             // fear
        1, 0,             // initiative
        1, 1, 0, 1, 0, 0, // end at death, timer, sudden death, its warning, morale, spare
        4, 3, 2, 1,       // time limit
        0, 1, 0, 0, 0, 0, 0, 0,  // the four flags, big-endian
    };
    std::memcpy(want.data(), head, sizeof head);
    std::memcpy(want.data() + 48, "Village Skirmish", 16);
    std::memcpy(want.data() + 308 + 260, "Village Skirmish", 16);
    EXPECT_EQ(m, want);

    NetGameSetupValues back;
    std::string room;
    ASSERT_TRUE(ReadGameSetupMessage(m.data(), m.size(), &back, &room));
    EXPECT_EQ(back.side, 1);
    EXPECT_EQ(back.gameKind, 1);
    EXPECT_EQ(back.difficulty, 4);
    EXPECT_EQ(back.options.strength[0], 3);
    EXPECT_EQ(back.options.seeEnemy[1], 1);
    EXPECT_EQ(back.options.timerValue, 0x01020304);
    EXPECT_EQ(back.flags[0], 1);
    EXPECT_EQ(back.fileName, "Village Skirmish");
    EXPECT_EQ(room, "Village Skirmish");
}

TEST(NetworkGameTest, GameSetupRefusesValuesOutOfRangeAndNamesThatAreNotPlain) {
    struct Case {
        const char* what;
        size_t offset;        // where the change is written (0: the length)
        std::vector<uint8_t> bytes;
        size_t length;
    };
    const std::string longName(65, 'a');
    std::vector<uint8_t> longBytes(longName.begin(), longName.end());
    const Case cases[] = {
        {"host side 2", 4, {0, 2}, 944},
        {"game kind 0", 6, {0, 0}, 944},
        {"game kind 4", 6, {0, 4}, 944},
        {"difficulty 7", 8, {0, 7}, 944},
        {"empty name", 48, {0}, 944},
        {"name ..", 48, {'.', '.', 0}, 944},
        {"name with a separator", 48, {'a', '/', 'b', 0}, 944},
        {"name with a backslash", 48, {'a', '\\', 'b', 0}, 944},
        {"name of 65 bytes", 48, longBytes, 944},
        {"one byte short", 0, {}, 943},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> m(944, 0);
        WriteGameSetupMessage(SampleSetup(), m.data());
        if (!c.bytes.empty()) std::memcpy(m.data() + c.offset, c.bytes.data(), c.bytes.size());
        NetGameSetupValues v;
        EXPECT_FALSE(ReadGameSetupMessage(m.data(), c.length, &v, nullptr)) << c.what;
    }
    // A game-room name that is not plain is dropped; the set-up stands.
    std::vector<uint8_t> m(944, 0);
    WriteGameSetupMessage(SampleSetup(), m.data());
    std::memcpy(m.data() + 308 + 260, "../x", 5);
    NetGameSetupValues v;
    std::string room = "kept";
    ASSERT_TRUE(ReadGameSetupMessage(m.data(), m.size(), &v, &room));
    EXPECT_EQ(room, "");
    // Out-of-range option values are brought into range.
    WriteGameSetupMessage(SampleSetup(), m.data());
    m[12] = 9;     // side 0's strength
    m[31] = 5;     // end on the timer
    m[39] = 0x80;  // a negative time limit
    ASSERT_TRUE(ReadGameSetupMessage(m.data(), m.size(), &v, nullptr));
    EXPECT_EQ(v.options.strength[0], 4);
    EXPECT_EQ(v.options.endTimer, 1);
    EXPECT_EQ(v.options.timerValue, 0);
}

TEST(NetworkGameTest, PeerLeftIsControl14OfTheOtherMachine) {
    uint8_t b[8];
    ASSERT_EQ(NetSynthesizePeerLeft(true, b, sizeof b), 8u);
    const uint8_t host[8] = {3, 0, 0, 0, 14, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b, host, 8), 0);
    ASSERT_EQ(NetSynthesizePeerLeft(false, b, sizeof b), 8u);
    const uint8_t joiner[8] = {41, 0, 0, 0, 14, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b, joiner, 8), 0);
    EXPECT_EQ(NetSynthesizePeerLeft(true, b, 7), 0u);
}

TEST(NetworkGameTest, GameKindCodes) {
    struct Case {
        int kind;
        bool flag;
        int code;
    };
    const Case cases[] = {{1, false, 0}, {1, true, 3}, {2, false, 1}, {2, true, 4},
                          {3, false, 2}, {3, true, 2}, {4, false, -1}, {0, true, -1}};
    for (const Case& c : cases) EXPECT_EQ(NetGameKindCode(c.kind, c.flag), c.code) << c.kind << " " << c.flag;
}

// Every text the network game shows is in the shipped strings, and the
// version box names both games.
TEST(NetworkGameTest, EveryTextTheSessionShowsIsShipped) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    NetworkGameHooks hooks;
    for (int id : {2016, 2090, 2091, 2092, 2093, 2094, 2095, 2096, 2097, 2098, 2099, 2100, 2101, 2102, 2103, 19494,
                   19523, 19524, 19529, 19530, 19531, 19565, 19567, 19568, 19574, 19582, 31230, 31417})
        EXPECT_EQ(hooks.Text(id).rfind('#', 0), std::string::npos) << id;
    EXPECT_EQ(hooks.Text(19565, {"VD 1.0 Mods", "VD 1.0"}),
              "The two games are not the same version (host: VD 1.0 Mods, joiner: VD 1.0). Both players need the "
              "same version.");
    EXPECT_EQ(hooks.Text(19574, {hooks.Text(19568)}), "The other player has left the game for the multiplayer lobby.");
    UnloadResourceLibrary();
}
