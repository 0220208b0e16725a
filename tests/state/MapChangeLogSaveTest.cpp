// A saved game's change logs: entries outside the largest map, with an
// element above 15 or with bits 6..7 set are left out on reading, with one
// warning; the count follows and the rest of the save is kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "state/MapChangeEntry.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"

namespace {
MapChangeEntry Entry(int16_t tile, uint8_t element, uint8_t bits) {
    MapChangeEntry e;
    e.Set(tile, element, 0, false, false, false, -1, 255, -1);
    e.bytes[3] = bits;
    e.bytes[7] = 0x5A;  // a padding byte that is not 0 in the file
    return e;
}
}  // namespace

TEST(MapChangeLogSave, MalformedEntriesAreLeftOutWithOneWarning) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    GameState gs;
    const std::vector<MapChangeEntry> entries = {Entry(5, 1, 0x0B), Entry(14400, 0, 0), Entry(7, 16, 0),
                                                 Entry(8, 2, 0x40), Entry(-3, 0, 0), Entry(14399, 15, 0x3F)};
    gs.campaign.changeLog[3] = entries;
    gs.campaign.changeCount[3] = static_cast<int16_t>(entries.size());
    gs.campaign.changeLog[9] = {Entry(1, 1, 0x80)};
    gs.campaign.changeCount[9] = 1;
    gs.campaign.weather = 4;
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(gs.Write(f));
    std::rewind(f);

    std::vector<std::string> warnings;
    SetMessageBoxAnswerProvider([&warnings](const MessageBoxRequest& r) {
        warnings.push_back(r.text);
        return kIdOk;
    });
    GameState read;
    const bool ok = read.Read(f);
    std::fclose(f);
    SetMessageBoxAnswerProvider(nullptr);
    ResetErrorStateForTests();
    const std::string expected = GetStringRef(31496);
    UnloadResourceLibrary();
    ASSERT_TRUE(ok);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], expected);
    ASSERT_EQ(read.campaign.changeCount[3], 2);
    EXPECT_EQ(read.campaign.changeLog[3][0].Tile(), 5);
    EXPECT_EQ(read.campaign.changeLog[3][0].Bits(), 0x0B);
    EXPECT_EQ(read.campaign.changeLog[3][0].bytes[7], 0);  // the padding byte is 0 again
    EXPECT_EQ(read.campaign.changeLog[3][1].Tile(), 14399);
    EXPECT_EQ(read.campaign.changeCount[9], 0);
    EXPECT_EQ(read.campaign.weather, 4);  // the rest of the save is kept
}
