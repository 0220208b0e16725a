// The debriefing's rules without drawing: the shares, the strengths of both
// views, the bars' colours and spans, the loss blocks by the side-placement
// flag, the difference text, the campaign score mark, the buttons the entry
// shows, and where Continue leads. Literal tables of hand-computed values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "state/BattleStats.h"
#include "strategic/screens/DebriefModel.h"
#include "core/ResourceLibrary.h"
#include "gfx/ColourTable.h"

namespace {

TEST(DebriefModel, SharesAndStrengths) {
    // Share = the record's points x 100 / the points at stake; nothing at stake: 0 %.
    struct ShareCase {
        int32_t points;
        int stake;
        int share;
    } shares[] = {{0, 0, 0}, {5, 0, 0}, {3, -2, 0}, {3, 6, 50}, {2, 3, 66}, {6, 6, 100}, {1, 7, 14}};
    for (const ShareCase& c : shares) EXPECT_EQ(DebriefShare(c.points, c.stake), c.share) << c.points << "/" << c.stake;

    // The campaign view: (sum) x 100 / (count x 512), 0..100; no BGs: 0 %.
    struct CampaignCase {
        int64_t sum;
        int groups;
        int percent;
    } campaign[] = {{0, 0, 0}, {900, 0, 0}, {512, 1, 100}, {256, 1, 50}, {1000, 3, 65}, {700, 1, 100},
                    {-40, 1, 0}, {511, 2, 49}};
    for (const CampaignCase& c : campaign)
        EXPECT_EQ(CampaignStrengthPercent(c.sum, c.groups), c.percent) << c.sum << "/" << c.groups;

    // The battle view: a current force value of 1 or a start of 0 or less
    // shows 0 %; else current x 100 / start within 1..100 (0 remaining shows 1).
    struct BattleCase {
        int current, start, percent;
    } battle[] = {{1, 100, 0}, {1, 1, 0}, {50, 0, 0}, {50, -3, 0}, {0, 100, 1}, {2, 1000, 1},
                  {50, 100, 50}, {99, 100, 99}, {250, 100, 100}, {37, 120, 30}};
    for (const BattleCase& c : battle)
        EXPECT_EQ(BattleStrengthPercent(c.current, c.start), c.percent) << c.current << "/" << c.start;
}

TEST(DebriefModel, BarColoursFillsAndTheScoreMark) {
    struct ColourCase {
        int percent, colour;
    } colours[] = {{0, 28}, {29, 28}, {30, 44}, {49, 44}, {50, 60}, {69, 60}, {70, 92}, {100, 92}};
    for (const ColourCase& c : colours) EXPECT_EQ(StrengthBarColour(c.percent), c.colour) << c.percent;

    struct FillCase {
        int width, percent, fill;
    } fills[] = {{144, 0, 0}, {144, 50, 72}, {144, 33, 47}, {144, 100, 144}, {144, 130, 144}, {0, 50, 0}, {144, -5, 0}};
    for (const FillCase& c : fills) EXPECT_EQ(BarFill(c.width, c.percent), c.fill) << c.width << " " << c.percent;

    // width x score / 100, kept 2 pixels inside the right end, none outside the bar.
    struct MarkCase {
        int width, score;
        bool drawn;
        int x;
    } marks[] = {{218, 0, true, 0}, {218, 50, true, 109}, {218, 99, true, 215}, {218, 100, true, 216},
                 {218, 140, true, 216}, {218, -1, false, 0}, {2, 50, false, 0}};
    for (const MarkCase& c : marks) {
        int x = -7;
        EXPECT_EQ(CampaignScoreMarkX(c.width, c.score, &x), c.drawn) << c.score;
        if (c.drawn) EXPECT_EQ(x, c.x) << c.score;
    }
}

// The bars in the kit's colours: the Allied share (palette 92) is blue and
// the Axis share (28) red, as the sides are on every other screen, and the
// four strength colours differ from each other.
TEST(DebriefModel, BarColoursAreTheSidesColours) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    LoadPalette();
    struct Rgb {
        int r, g, b;
    };
    const auto rgb = [](int index) {
        const uint32_t c = GetPaletteColorRef(static_cast<uint8_t>(index));
        return Rgb{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
    };
    const Rgb allied = rgb(92), axis = rgb(28);
    EXPECT_GT(allied.b, allied.r + 60) << "the Allied share is blue";
    EXPECT_GT(axis.r, axis.b + 60) << "the Axis share is red";
    const int ramp[4] = {StrengthBarColour(10), StrengthBarColour(40), StrengthBarColour(60), StrengthBarColour(90)};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            const Rgb x = rgb(ramp[a]), y = rgb(ramp[b]);
            EXPECT_GT(std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b), 90)
                << "strength colours " << ramp[a] << " and " << ramp[b];
        }
    FreePalette();
    UnloadResourceLibrary();
}

// With the flag clear the left block holds side 1's record (what side 1 did
// to side 0) while the bars put side 0 on the left; set, both the other way.
TEST(DebriefModel, LossBlocksAndTheShareBarBySidePlacement) {
    BattleStatsRecord side0, side1;
    for (int i = 0; i < kStatsCounters; ++i) {
        side0.counters[i] = static_cast<int16_t>(100 + i);
        side1.counters[i] = static_cast<int16_t>(200 + i);
    }
    const int32_t block0[kDebriefLossFigures] = {110, 111, 112, 100, 101, 102, 103, 104, 105, 106, 0, 107, 108, 0, 109};
    const int32_t block1[kDebriefLossFigures] = {210, 211, 212, 200, 201, 202, 203, 204, 205, 206, 0, 207, 208, 0, 209};
    const int shares[2] = {50, 25};
    struct Case {
        bool swapped;
        int leftSide;
        const int32_t* left;
        const int32_t* right;
        BarSpan side0, side1;
    } cases[] = {
        {false, 1, block1, block0, {0, 109}, {164, 54}},
        {true, 0, block0, block1, {109, 109}, {0, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swapped ? "flag set" : "flag clear");
        const DebriefLossBlocks b = ArrangeLossBlocks(side0, side1, c.swapped);
        EXPECT_EQ(b.leftSide, c.leftSide);
        for (int i = 0; i < kDebriefLossFigures; ++i) {
            EXPECT_EQ(b.left[i], c.left[i]) << i;
            EXPECT_EQ(b.right[i], c.right[i]) << i;
        }
        BarSpan spans[2];
        ShareBarSpans(218, shares, c.swapped, spans);
        EXPECT_EQ(spans[0].x, c.side0.x);
        EXPECT_EQ(spans[0].width, c.side0.width);
        EXPECT_EQ(spans[1].x, c.side1.x);
        EXPECT_EQ(spans[1].width, c.side1.width);
    }
}

TEST(DebriefModel, DifferenceTexts) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    struct Case {
        int d;
        std::string text;
    } cases[] = {{0, ""},
                 {1, GetStringRef(19600)},
                 {-1, GetStringRef(19601)},
                 {3, "The Allies took 3 locations"},
                 {-4, "The Axis took 4 locations"},
                 {-2147483647 - 1, "The Axis took 1000000 locations"}};
    for (const Case& c : cases) EXPECT_EQ(DebriefDifferenceText(c.d), c.text) << c.d;
    UnloadResourceLibrary();
}

// The entry's view and buttons (kind, end, the modes before) and the banner.
TEST(DebriefModel, EntryButtonsAndView) {
    struct Case {
        const char* what;
        DebriefEntryInput in;
        DebriefEntry out;
    } cases[] = {
        // kind, ended, previous, before, pending, campaign id, keep, view
        {"single battle", {1, false, 10, 13, false, 1, false, 0}, {1, false, true, false, false, false}},
        {"operation battle", {2, false, 10, 13, false, 0, false, 0}, {0, true, true, true, false, false}},
        {"campaign 1, no battle left", {3, false, 10, 13, false, 1, false, 0}, {1, true, true, true, false, false}},
        {"campaign 1, a battle left", {3, false, 10, 13, true, 1, false, 0}, {0, true, true, true, false, false}},
        {"the battle ended it", {2, true, 10, 13, false, 0, false, 0}, {0, true, true, false, false, true}},
        {"from the set-up, ended", {3, true, 8, 5, false, 0, false, 0}, {1, false, false, false, true, false}},
        {"from the set-up, going on", {2, false, 8, 5, false, 0, false, 0}, {1, false, true, true, false, false}},
        {"from the turn button's end", {2, true, 17, 18, false, 0, false, 0}, {1, false, false, false, true, true}},
        // The end found by the last battle's Continue shows the campaign view
        // with the campaign's score, not the battle's emptied figures.
        {"the operation's end after its last debriefing", {2, true, 11, 10, false, 0, false, 0},
         {1, false, false, false, true, true}},
        {"back from the cards", {2, false, 15, 11, true, 1, true, 1}, {1, true, true, true, false, false}},
        {"cards after the strategic end", {2, true, 15, 17, false, 0, true, 1}, {1, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DebriefEntry e = ChooseDebriefEntry(c.in);
        EXPECT_EQ(e.view, c.out.view);
        EXPECT_EQ(e.viewButton, c.out.viewButton);
        EXPECT_EQ(e.soldiersButton, c.out.soldiersButton);
        EXPECT_EQ(e.saveButton, c.out.saveButton);
        EXPECT_EQ(e.campaignScore, c.out.campaignScore);
        EXPECT_EQ(e.endBanner, c.out.endBanner);
    }
}

TEST(DebriefModel, WhereContinueLeads) {
    struct Case {
        int kind;
        bool network, peerDone;
        DebriefContinue to;
    } cases[] = {
        {1, false, false, DebriefContinue::kSetup},        {1, true, true, DebriefContinue::kLobby},
        {2, true, false, DebriefContinue::kWaitForPeer},   {3, true, true, DebriefContinue::kNetContinue},
        {2, false, false, DebriefContinue::kTurnSequence}, {3, false, true, DebriefContinue::kTurnSequence},
        {4, false, false, DebriefContinue::kTurnSequence},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDebriefContinue(c.kind, c.network, c.peerDone), c.to) << c.kind << c.network << c.peerDone;
}

}  // namespace
