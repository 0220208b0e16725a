// The AI profile of a bgroups.txt row: four signed values, each within
// -100..100; a row with one outside is refused like the file's other bad
// entries (its caller then stops with "Invalid item(s) in file %s.").
#include <gtest/gtest.h>

#include <string>

#include "CampaignTestSupport.h"
#include "state/BattleGroupTables.h"

TEST(AIProfileData, ValuesOutsideTheRangeAreRefused) {
    struct Case {
        const char* values;  // the four profile fields of the row
        int result;          // BGTable::Read
        int kept[4];
    };
    const Case cases[] = {
        {"0\t0\t0\t0", 1, {0, 0, 0, 0}},
        {"100\t-100\t7\t-16", 1, {100, -100, 7, -16}},
        {"-40\t12\t0\t40", 1, {-40, 12, 0, 40}},
        {"101\t0\t0\t0", -1, {}},
        {"0\t-101\t0\t0", -1, {}},
        {"0\t0\t300\t0", -1, {}},   // a byte would have kept 44
        {"0\t0\t0\t-128", -1, {}},
        {"0\t0\t0\t255", -1, {}},
    };
    for (const Case& c : cases) {
        BGTable t;
        ScopedStream f = TextStream(std::string("1\nGroup\t0\t1\t0\t0\t2\t0\tSecond\t") + c.values + "\n");
        ASSERT_EQ(t.Read(f.get()), c.result) << c.values;
        if (c.result != 1) continue;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(t.entries[0].values[k], c.kept[k]) << c.values << " " << k;
    }
}
