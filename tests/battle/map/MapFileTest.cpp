// The map header reader and the loading of a battle map by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../state/CampaignTestSupport.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapFile.h"

namespace fs = std::filesystem;

TEST(MapTileFile, ReadMapHeader) {
    // The process id in the folder name keeps test processes that run at the same time from
    // overwriting each other's map files.
    const fs::path dir = fs::temp_directory_path() / ("varnok-map-header-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // One character more than the 49 that are kept, so the long-name case loses just its last
    // letter.
    const std::string fifty(50, 'N');
    struct {
        const char* what;
        std::string text;
        int result;
        std::string name;
        // The header byte keeps the low eight bits of the number read: 300 comes back as 44 (300 -
        // 256) and -1 as 255.
        int width, height, groundType, headerByte;
    } cases[] = {
        {"plain", "16\nTest Map\n3\n2\n4\n7\nfree\n&\n", 1, "Test Map", 3, 2, 4, 7},
        {"version 10, CRLF", "10\r\nTest Map\r\n3\r\n2\r\n0\r\n0\r\n", 1, "Test Map", 3, 2, 0, 0},
        {"comments anywhere", "# a\n16\n# b\nName\n# c\n120\n1\n3\n300\n", 1, "Name", 120, 1, 3, 44},
        {"a long name keeps 49 characters", "16\n" + fifty + "\n5\n5\n0\n0\n", 1, fifty.substr(0, 49), 5, 5, 0, 0},
        {"numbers read as far as they go", "16\nX\n12abc\n9\nwinter\n-1\n", 1, "X", 12, 9, 0, 255},
        {"version 12", "12\nName\n3\n2\n0\n0\n", -1, "", 0, 0, 0, 0},
        {"no version", "Name\n3\n2\n0\n0\n", -1, "", 0, 0, 0, 0},
        {"width out of range", "16\nName\n121\n2\n0\n0\n", -1, "", 0, 0, 0, 0},
        {"height missing", "16\nName\n3\n", -1, "", 0, 0, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = (dir / ("map" + std::to_string(n++) + ".txt")).string();
        // Binary mode keeps the CRLF bytes as written. The unnamed stream closes at the end of
        // this statement, so the file is complete before the reader opens it.
        std::ofstream(path, std::ios::binary) << c.text;
        MapHeader header;
        EXPECT_EQ(ReadMapHeader(path, &header), c.result) << c.what;
        if (c.result != 1) continue;
        EXPECT_EQ(std::string(header.mapName), c.name) << c.what;
        EXPECT_EQ(header.width, c.width) << c.what;
        EXPECT_EQ(header.height, c.height) << c.what;
        EXPECT_EQ(header.groundType, c.groundType) << c.what;
        EXPECT_EQ(header.headerByte, c.headerByte) << c.what;
    }
    fs::remove_all(dir);
}

class DemoMap : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        // LoadBattleMap takes a name and no target, so the fixture's own map has to be the current
        // one before a test body runs.
        previous_ = SetCurrentBattleMap(&map);
    }
    void TearDown() override {
        // Must happen before the fixture is destroyed, or the current-map pointer would be left on
        // a dead member.
        SetCurrentBattleMap(previous_);
        DemoGameData::TearDown();
    }
    BattleMap map;

private:
    BattleMap* previous_ = nullptr;
};

TEST_F(DemoMap, LoadBattleMapByName) {
    ASSERT_EQ(loadResult, 1);
    std::string path;
    ASSERT_TRUE(GetMapFilePath("Village", &path));
    MapHeader header;
    ASSERT_EQ(ReadMapHeader(path, &header), 1);
    EXPECT_STREQ(header.mapName, "Hollow Village");
    EXPECT_EQ(header.width, 60);
    EXPECT_EQ(header.height, 60);
    EXPECT_EQ(header.groundType, 0);
    EXPECT_EQ(header.headerByte, 0);

    ASSERT_EQ(LoadBattleMap("Village"), 1);
    EXPECT_EQ(map.width, 60);
    EXPECT_EQ(map.height, 60);
    EXPECT_EQ(map.tileCount, 3600);
    // 20 x 20 cells, each three tiles wide and high.
    EXPECT_EQ(map.cellRecordCount, 400);
    EXPECT_EQ(map.mapName, "Hollow Village");
    EXPECT_EQ(map.tiles.size(), 3600u);
    // Derived: the corner tiles have their map-edge sides closed.
    EXPECT_EQ(map.tiles[0].footBlockedSides & 0xE3, 0xE3);
    // Bits follow the direction numbers, 0 north and onward clockwise. Tile 3599 is the south-east
    // corner, so 0x3E sets bits 1 to 5, north-east round to south-west.
    EXPECT_EQ(map.tiles[3599].footBlockedSides & 0x3E, 0x3E);

    // A map no folder holds ends the program with the cannot-open message
    // naming the file in the Maps folder.
    const std::string missing = FatalTextOf([] { LoadBattleMap("Nowhere"); });
    EXPECT_NE(missing.find("Nowhere.txt"), std::string::npos) << missing;
    // A name with path parts also ends in a fatal message, but with "?" standing where the name
    // would be.
    const std::string unsafe = FatalTextOf([] { LoadBattleMap("../Base/elements"); });
    EXPECT_EQ(unsafe.find("elements"), std::string::npos) << unsafe;
    EXPECT_NE(unsafe.find("?.txt"), std::string::npos) << unsafe;
}
