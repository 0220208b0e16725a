// The strategic screen's panels as values: gauge colours, fills and frames,
// the night weather, and the turn browser at the calendar's ends.
#include <gtest/gtest.h>

#include "strategic/screens/StrategicPanels.h"

namespace {

TEST(StrategicPanels, GaugeColoursInRealNumbers) {
    const int cases[][3] = {
        // value, maximum, colour
        {1, 3, 24}, {2, 3, 56}, {3, 3, 88}, {0, 3, 24}, {512, 512, 88}, {174, 512, 24}, {175, 512, 56},
        {343, 512, 56}, {344, 512, 88}, {1, -3, 56}, {0, -3, 88}, {2, -3, 24}, {3, -3, 24}, {0, 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(GaugeColourIndex(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
    const int fills[][4] = {{1, 3, 88, 30}, {3, 3, 88, 88}, {0, 3, 88, 1}, {2, 0, 88, 0}, {256, 512, 100, 51}};
    for (const auto& c : fills) EXPECT_EQ(GaugeFillWidth(c[0], c[1], c[2]), c[3]) << c[0] << " of " << c[1];
}

TEST(StrategicPanels, GaugeFrames) {
    const int cohesion[][2] = {{512, 9}, {51, 0}, {52, 0}, {103, 1}, {1, 0}, {256, 4}};
    for (const auto& c : cohesion) EXPECT_EQ(CohesionFrame(c[0]), c[1]) << c[0];
    const int fatigue[][2] = {{0, 9}, {512, 0}, {461, 0}, {460, 0}, {256, 4}, {1, 8}};
    for (const auto& c : fatigue) EXPECT_EQ(FatigueFrame(c[0]), c[1]) << c[0];
}

TEST(StrategicPanels, NightWeatherAndNote) {
    EXPECT_EQ(NightWeather(7), 3);
    EXPECT_EQ(NightWeather(0), 5);
    EXPECT_EQ(NightWeather(3), 5);
    const int notes[][2] = {{3, 7}, {7, 7}, {0, 6}, {5, 6}};
    for (const auto& c : notes) EXPECT_EQ(WeatherNoteText(c[0]), c[1]) << c[0];
}

bool NightOnDayOne(int day) { return day == 1; }

TEST(StrategicPanels, BrowsingStopsAtTheCalendarsEnds) {
    // Days 0 to 2, three turns a day, day 1 with a night turn; the campaign
    // starts at day 0 turn 2 and ends at day 2 turn 2.
    StrategicCalendar c;
    c.firstDay = 0;
    c.firstTurn = 2;
    c.lastDay = 2;
    c.lastTurn = 2;
    c.turnsPerDay = 3;
    c.nightOnDay = NightOnDayOne;
    int day = 0, turn = 2;
    EXPECT_FALSE(BrowsePreviousTurn(c, &day, &turn)) << "the campaign's first turn";
    EXPECT_FALSE(BrowsePreviousDay(c, 0, &day, &turn)) << "not before the current day";
    ASSERT_TRUE(BrowseNextTurn(c, &day, &turn));
    EXPECT_EQ(day, 0);
    EXPECT_EQ(turn, 3);
    ASSERT_TRUE(BrowseNextTurn(c, &day, &turn));
    EXPECT_EQ(day, 1);
    EXPECT_EQ(turn, 0) << "a night turn opens day 1";
    ASSERT_TRUE(BrowsePreviousTurn(c, &day, &turn));
    EXPECT_EQ(day, 0);
    EXPECT_EQ(turn, 3);
    ASSERT_TRUE(BrowseNextDay(c, &day, &turn));
    EXPECT_EQ(turn, 0);
    ASSERT_TRUE(BrowseNextDay(c, &day, &turn));
    EXPECT_EQ(day, 2);
    EXPECT_EQ(turn, 1);
    EXPECT_FALSE(BrowseNextDay(c, &day, &turn));
    ASSERT_TRUE(BrowseNextTurn(c, &day, &turn));
    EXPECT_EQ(turn, 2);
    EXPECT_FALSE(BrowseNextTurn(c, &day, &turn)) << "the last turn";
    EXPECT_EQ(day, 2);
    EXPECT_EQ(turn, 2);
    ASSERT_TRUE(BrowsePreviousDay(c, 0, &day, &turn));
    EXPECT_EQ(day, 1);
    EXPECT_EQ(turn, 0);
}

// The roster cell's pictures: the experience level's picture and the
// name's colour, and a member's picture by its kind.
TEST(StrategicPanels, RosterCellPictures) {
    struct Level {
        int level;
        RosterExperiencePicture want;
    };
    for (const Level& c : {Level{0, {112, 3}}, Level{1, {115, 255}}, Level{2, {114, 255}}, Level{3, {117, 255}},
                           Level{4, {113, 255}}, Level{5, {113, 255}}, Level{6, {-1, 255}}, Level{-1, {-1, 255}}})
        EXPECT_EQ(RosterExperienceOf(c.level), c.want) << c.level;
    const int kinds[][2] = {{1, 899}, {2, 904}, {3, 900}, {4, 902}, {0, 903}, {5, 903}, {-1, 903}};
    for (const auto& k : kinds) EXPECT_EQ(RosterMemberImage(k[0]), k[1]) << k[0];
}

}  // namespace
