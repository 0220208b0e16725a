// The replay of a turn's events on a fake clock with a recording host: the
// move's duration and path, the strikes' effects one per step at their
// earliest times, the log lines' names, an empty list, and the draws coming
// from the view's generator only.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "battle/view/ViewState.h"
#include "core/ResourceLibrary.h"
#include "strategic/screens/StrategicReplay.h"
#include "platform/clock.h"
#include "rules/GameRandom.h"

namespace {
uint32_t gTick = 0;

class RecordingHost : public StrategicReplayHost {
public:
    void Announce(int, int, const char* name, int textId) override { lines.push_back(std::string(name) + "|" + std::to_string(textId)); }
    void MoveBGIcon(int, int32_t x, int32_t y) override { moves.push_back({x, y}); }
    void PlayEffect(int32_t x, int32_t y) override { effects.push_back({x, y, static_cast<int32_t>(gTick)}); }
    void PlaySound(int id) override { sounds.push_back(id); }
    bool IconPlace(int, int map, int, int32_t* x, int32_t* y) const override {
        if (map < 0 || map > 2) return false;
        *x = map == 0 ? 100 : map == 1 ? 300 : 100;
        *y = map == 2 ? 400 : 100;
        return true;
    }
    bool ArrowCentre(int map, int toMap, int32_t* x, int32_t* y) const override {
        if ((map == 0 && toMap == 1) || (map == 1 && toMap == 0)) {
            *x = 200;
            *y = 60;
            return true;
        }
        return false;
    }
    bool TileRect(int, Rect* r) const override {
        *r = Rect{0, 0, 100, 80};
        return true;
    }
    bool IconRect(int, Rect* r) const override {
        *r = Rect{0, 0, 1, 1};  // under 2 pixels: no effect point
        return true;
    }
    const char* MapName(int) const override { return "Mill"; }
    const char* BGName(int) const override { return "Able"; }
    void ReplayDone() override { ++done; }
    std::vector<std::string> lines;
    std::vector<std::vector<int32_t>> moves, effects;
    std::vector<int> sounds;
    int done = 0;
};

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTick = 1000;
        SetPlatformClockOverride([] { return gTick; });
    }
    void TearDown() override { SetPlatformClockOverride({}); }
    RecordingHost host;
    StrategicEventList list{&host};
};

TEST(StrategicReplayKinds, DurationsAndTexts) {
    const int durations[][2] = {{9, 0}, {11, 1500}, {12, 1500}, {13, 3000}, {22, 3000}, {14, 4000}, {29, 4000},
                                {24, 0}, {28, 0}, {8, 0}, {30, 0}};
    for (const auto& d : durations) EXPECT_EQ(StrategicEventDuration(d[0]), static_cast<uint32_t>(d[1])) << d[0];
    const int texts[][2] = {{0, 0}, {9, 0}, {10, 32389}, {29, 32408}, {30, 0}, {-1, 0}};
    for (const auto& t : texts) EXPECT_EQ(StrategicEventText(t[0]), t[1]) << t[0];
}

// Every kind the end of turn posts reads as what happened: a line that
// names a BG continues its name ("Able was forced back by the enemy."), a
// line that names a map (kinds 17 and 19, and the strikes posted without a
// BG) is a sentence of its own, and no two kinds share a text. The kinds the
// turn never posts (24 to 27) have none.
TEST(StrategicReplayKinds, EveryPostedKindHasItsOwnLine) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    struct Case {
        int kind;
        bool namesMap;
    } cases[] = {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false},
                 {16, false}, {17, true},  {18, true},  {19, true},  {20, false}, {21, false},
                 {22, false}, {23, false}, {28, true},  {29, true}};
    std::set<std::string> seen;
    for (const Case& c : cases) {
        const int id = StrategicEventText(c.kind);
        ASSERT_EQ(id, 32379 + c.kind);
        ASSERT_TRUE(HasStringRef(id)) << "kind " << c.kind;
        const std::string text = GetStringRef(id);
        ASSERT_FALSE(text.empty()) << "kind " << c.kind;
        const unsigned char first = static_cast<unsigned char>(text[0]);
        EXPECT_EQ(std::isupper(first) != 0, c.namesMap) << "kind " << c.kind << ": \"" << text << "\"";
        EXPECT_TRUE(seen.insert(text).second) << "kind " << c.kind << " repeats \"" << text << "\"";
    }
    for (int kind = 24; kind <= 27; ++kind) EXPECT_FALSE(HasStringRef(32379 + kind)) << kind;
    UnloadResourceLibrary();
}

TEST_F(ReplayTest, AMoveOfTwoHundredPixelsBendsAtTheArrowAndLastsASecond) {
    // Map 0 (100, 100) to map 1 (300, 100): 200 pixels straight; the arrow's centre (200, 60).
    list.Add(StrategicEvent{9, 0, 5, 0, 1, 0, 0});
    list.Start();
    ASSERT_EQ(list.Events().size(), 1u);
    EXPECT_EQ(list.Events()[0].endTick, 2000u);
    gTick = 1500;
    list.Step();
    ASSERT_EQ(host.moves.size(), 1u);
    EXPECT_EQ(host.moves[0], (std::vector<int32_t>{200, 60})) << "on the arrow's centre at t = 0.5";
    gTick = 2000;
    list.Step();
    EXPECT_EQ(host.moves.back(), (std::vector<int32_t>{300, 100})) << "on the destination at the end";
    EXPECT_TRUE(host.lines.empty()) << "kind 9 adds no log line";
    gTick = 2001;
    list.Step();  // past the end
    list.Step();  // the next (none)
    list.Step();  // done
    EXPECT_TRUE(list.Done());
    EXPECT_EQ(host.done, 1);
}

TEST_F(ReplayTest, UnconnectedMapsGiveAStraightPath) {
    // Map 0 (100, 100) to map 2 (100, 400): not connected, the middle is the start.
    list.Add(StrategicEvent{10, 0, 5, 0, 2, 0, 0});
    list.Start();
    EXPECT_EQ(list.Events()[0].middle[0], 100);
    EXPECT_EQ(list.Events()[0].middle[1], 100);
    EXPECT_EQ(list.Events()[0].endTick, 1000u + 1500u);
    EXPECT_EQ(host.lines, std::vector<std::string>{"Able|32389"});
}

TEST_F(ReplayTest, AStrikePlaysItsEffectsAtTheirEarliestOnePerStep) {
    TheViewRandom().Seed(7);
    const uint32_t gameBefore = GetRandomSeed();
    list.Add(StrategicEvent{17, 0, 5, 1, -1, 0, -1});
    list.Start();
    EXPECT_EQ(host.lines, std::vector<std::string>{"Mill|32396"}) << "kind 17 names the map, not the BG";
    ASSERT_EQ(host.sounds.size(), 1u);
    EXPECT_TRUE(host.sounds[0] == 'f' || host.sounds[0] == 'g');
    // Frames 300 ms apart.
    std::vector<uint32_t> at;
    for (uint32_t t = 1300; t <= 4000; t += 300) {
        gTick = t;
        const size_t before = host.effects.size();
        list.Step();
        EXPECT_LE(host.effects.size(), before + 1) << "one effect a step";
        if (host.effects.size() > before) at.push_back(t - 1000);
    }
    // Kind 17 with a BG plays at its icon, which is too small: the count goes on, no point.
    EXPECT_TRUE(host.effects.empty());
    EXPECT_EQ(list.Events()[0].count, 2);
    EXPECT_EQ(GetRandomSeed(), gameBefore) << "the game's generator is untouched";

    // Without a BG, on the tile: at 2400 and 2700 ms.
    StrategicEventList tile(&host);
    tile.Add(StrategicEvent{18, 0, -1, 1, -1, -1, -1});
    gTick = 1000;
    tile.Start();
    at.clear();
    for (uint32_t t = 1300; t <= 4000; t += 300) {
        gTick = t;
        const size_t before = host.effects.size();
        tile.Step();
        if (host.effects.size() > before) at.push_back(t - 1000);
    }
    EXPECT_EQ(at, (std::vector<uint32_t>{2700, 3000}));
    for (const auto& e : host.effects) {
        EXPECT_GE(e[0], 10);
        EXPECT_LT(e[0], 90);
        EXPECT_GE(e[1], 8);
        EXPECT_LT(e[1], 72);
    }
}

TEST_F(ReplayTest, AnEmptyListIsDoneAtTheNextStep) {
    list.Start();
    EXPECT_FALSE(list.Done());
    list.Step();
    EXPECT_TRUE(list.Done());
    EXPECT_EQ(host.done, 1);
}

}  // namespace
