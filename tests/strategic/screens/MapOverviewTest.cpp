/*
 * Checks the arithmetic behind the map overview and the soldier cards without opening a screen.
 * PlanOverview turns an OverviewInput into a plan holding the scaled picture size, the shaded
 * cells and the location icons, and ComposeOverview then applies such a plan to a pixel buffer.
 * The plan tests build their input from a Grid of holder bytes. The remaining tests feed tables of
 * inputs and expected results to the map choice and to the soldier lookups for levels, status,
 * deeds and roles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/map/ControlCells.h"
#include "strategic/screens/MapOverview.h"
#include "strategic/screens/SoldierCards.h"

namespace {
// Holder bytes for the control grid, one per macro cell: 0 and 1 are the sides, and the tests use
// 2 or 255 for neutral ground.
struct Grid {
    uint8_t bytes[kControlGridSize];
    explicit Grid(uint8_t fill) { std::memset(bytes, fill, sizeof bytes); }
    // Writes through ControlGridByte, so the tests don't depend on how cells are laid out in the
    // bytes.
    void Set(int column, int row, uint8_t holder) { ControlGridByte(bytes, column, row) = holder; }
};

// Uses a square picture and a square frame. The input refers to the grid's own bytes instead of
// copying them, so the Grid must outlive it.
OverviewInput Input(const Grid& grid, int picture, int frame) {
    OverviewInput in;
    in.frameWidth = in.frameHeight = frame;
    in.pictureWidth = in.pictureHeight = picture;
    in.mapWidth = in.mapHeight = 120;  // 40 x 40 macro cells
    in.grid = grid.bytes;
    return in;
}
}  // namespace

// The smaller of the two ratios keeps the whole picture in the frame. For 472 x 100 in 944 x 594
// the ratios are 2 and 5.94, so 2 wins and gives 944 x 200.
TEST(MapOverview, PictureSizeTakesTheSmallerRatioAndNeedsFourPositiveSizes) {
    struct Case {
        int frameW, frameH, pictureW, pictureH;
        int width, height;
    } cases[] = {
        {944, 594, 472, 100, 944, 200},  // wide: scaled by the width
        {944, 594, 100, 297, 200, 594},  // tall: scaled by the height
        {944, 594, 944, 594, 944, 594},
        {100, 100, 400, 200, 100, 50},   // shrunk
        {944, 594, 0, 100, 0, 0},
        {944, 594, 100, 0, 0, 0},
        {0, 594, 100, 100, 0, 0},
        {944, -5, 100, 100, 0, 0},
        {1, 1, 1000, 10, 0, 0},          // truncated to nothing
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a failed call still writes both sizes as 0.
        int w = -1, h = -1;
        const bool made = OverviewPictureSize(c.frameW, c.frameH, c.pictureW, c.pictureH, &w, &h);
        EXPECT_EQ(made, c.width > 0) << c.pictureW << "x" << c.pictureH;
        EXPECT_EQ(w, c.width) << c.pictureW << "x" << c.pictureH;
        EXPECT_EQ(h, c.height) << c.pictureW << "x" << c.pictureH;
    }
}

TEST(MapOverview, CellsTheLocalSideHoldsAreNeverShaded) {
    Grid grid(0);
    grid.Set(1, 0, 1);
    grid.Set(2, 0, 2);
    grid.Set(3, 0, 255);  // an unset byte counts as neutral
    for (int local : {0, 1}) {
        OverviewInput in = Input(grid, 200, 200);
        in.localSide = local;
        OverviewPlan plan;
        ASSERT_TRUE(PlanOverview(in, &plan));
        EXPECT_EQ(plan.columns, 40);
        EXPECT_EQ(plan.cellWidth, 5);
        std::vector<std::pair<int, int>> shaded;  // left edge, level
        // Only the top row is compared by position, as that is where the three cells were set.
        for (const OverviewShade& s : plan.shades)
            if (s.rect.top == 0) shaded.push_back({s.rect.left, s.level});
        if (local == 0) {
            EXPECT_EQ(plan.shades.size(), 3u);
            EXPECT_EQ(shaded, (std::vector<std::pair<int, int>>{{5, 1}, {10, 0}, {15, 0}}));
        } else {
            // With side 1 local, the zero-filled cells become the enemy's and shade at level 1,
            // while neutral cells stay at level 0. Only cell (1, 0) drops out of the 1600.
            EXPECT_EQ(plan.shades.size(), 40u * 40u - 1u) << "every cell but side 1's";
            EXPECT_EQ(shaded[0], (std::pair<int, int>{0, 1}));
            EXPECT_EQ(shaded[1], (std::pair<int, int>{10, 0}));
        }
    }
}

TEST(MapOverview, CellsRoundUpAndTheLastOnesAreClipped) {
    Grid grid(1);
    OverviewInput in = Input(grid, 594, 594);  // 594 / 40 = 14.85: cells of 15
    OverviewPlan plan;
    ASSERT_TRUE(PlanOverview(in, &plan));
    EXPECT_EQ(plan.cellWidth, 15);
    EXPECT_EQ(plan.cellHeight, 15);
    ASSERT_EQ(plan.shades.size(), 1600u);
    // Column 39 starts at 39 x 15 = 585 and would end at 600, so its right edge is cut to the
    // picture's 594.
    const OverviewShade& last = plan.shades.back();  // column 39, row 39
    EXPECT_EQ(last.rect.left, 585);
    EXPECT_EQ(last.rect.right, 594);
    EXPECT_EQ(last.rect.bottom, 594);
    // A map below 3 tiles has no cells: nothing shaded, the picture still made.
    in.mapWidth = 2;
    // The plan still holds 1600 shades from the first call, so this also checks that planning
    // again clears them.
    ASSERT_TRUE(PlanOverview(in, &plan));
    EXPECT_TRUE(plan.shades.empty());
    EXPECT_EQ(plan.width, 594);
}

TEST(MapOverview, LocationIconsByHolderKeptInsideThePicture) {
    Grid grid(2);
    grid.Set(0, 0, 0);
    grid.Set(39, 39, 1);
    OverviewInput in = Input(grid, 200, 200);
    in.locations[0] = {200, 0, 0};    // corner: clamped to the picture's corner
    in.locations[1] = {100, 39, 39};  // the far corner
    in.locations[2] = {50, 20, 10};   // neutral, centre of cell (20, 10) = (102, 52)
    in.locations[3] = {0, 5, 5};      // no value: no icon
    in.locations[4] = {50, 40, 0};    // outside the cells
    in.locations[5] = {50, -1, 3};
    for (bool translucent : {false, true}) {
        in.translucentMarks = translucent;
        OverviewPlan plan;
        ASSERT_TRUE(PlanOverview(in, &plan));
        ASSERT_EQ(plan.icons.size(), 3u);
        const uint32_t colour = translucent ? 0x80FFFFFFu : 0xFFFFFFFFu;
        // Image sets 34, 35 and 36 stand for side 0, side 1 and neutral. An icon starts 8 pixels
        // before its cell's centre, so (102, 52) gives (94, 44). At the far corner 197 - 8 = 189
        // is pulled back to 184, and at the near one 2 - 8 = -6 becomes 0.
        const OverviewIcon want[3] = {{34, 0, 0, colour}, {35, 184, 184, colour}, {36, 94, 44, colour}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(plan.icons[i].imageSet, want[i].imageSet) << i;
            EXPECT_EQ(plan.icons[i].x, want[i].x) << i;
            EXPECT_EQ(plan.icons[i].y, want[i].y) << i;
            EXPECT_EQ(plan.icons[i].colour, want[i].colour) << i;
        }
    }
    // Without the overlay: the picture alone.
    in.controlOverlay = false;
    OverviewPlan plan;
    ASSERT_TRUE(PlanOverview(in, &plan));
    EXPECT_TRUE(plan.shades.empty());
    EXPECT_TRUE(plan.icons.empty());
}

TEST(MapOverview, ComposeDarkensByLevelAndBlendsIconsByTheMarkAlpha) {
    OverviewPlan plan;
    plan.width = 4;
    plan.height = 1;
    // The third shade reaches past the 4 x 1 picture and must be clipped to its last pixel. The
    // second icon lies wholly outside and must draw nothing.
    plan.shades = {{Rect{0, 0, 1, 1}, 0}, {Rect{1, 0, 2, 1}, 1}, {Rect{3, 0, 9, 9}, 1}};
    plan.icons = {{34, 2, 0, 0x80FFFFFFu}, {35, -1, -1, 0xFFFFFFFFu}};
    std::vector<uint32_t> pixels = {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFFFFFFFFu};
    // The callback hands out this variable's address as the icon's pixels, so it has to live until
    // ComposeOverview returns.
    const uint32_t red = 0xFFFF0000u;
    ComposeOverview(plan, pixels.data(), 4, [&](int set, int* w, int* h, const uint32_t** p) {
        *w = *h = 1;
        *p = &red;
        return set == 34 || set == 35;
    });
    // 0x80 x 127 / 255 = 63; x 63 / 255 = 31; red over grey at alpha 128:
    // (255 x 128 + 128 x 127) / 255 = 191 and 128 x 127 / 255 = 63.
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF3F3F3Fu, 0xFF1F1F1Fu, 0xFFBF3F3Fu, 0xFF3F3F3Fu}));
}

TEST(MapOverview, TheMapFollowsTheModeItWasEnteredFrom) {
    // Each source gets a different map number, so the result reveals which field was read. Mode 18
    // appears twice because a single battle switches it from the pending battle's map to the first
    // campaign map.
    MapScreenSources s;
    s.mapCount = 8;
    s.setupSelectedMap = 2;
    s.firstCampaignMap = 3;
    s.pendingBattleMap = 4;
    s.strategicSelectedMap = 5;
    struct Case {
        int mode;
        bool single;
        int map;
    } cases[] = {{8, false, 2}, {11, true, 3}, {12, false, 4}, {18, false, 4}, {18, true, 3}, {17, false, 5},
                 {5, false, -1}, {22, false, -1}};
    for (const Case& c : cases) {
        s.singleBattle = c.single;
        EXPECT_EQ(ChooseMapScreenMap(c.mode, s), c.map) << c.mode;
    }
    // No pending battle in an operation: no map; a map outside the campaign: none.
    s.singleBattle = false;
    s.pendingBattleMap = -1;
    EXPECT_EQ(ChooseMapScreenMap(18, s), -1);
    s.pendingBattleMap = 255;
    EXPECT_EQ(ChooseMapScreenMap(18, s), -1);
    // With 8 maps the valid indices are 0 to 7, so 8 is the first one refused.
    s.setupSelectedMap = 8;
    EXPECT_EQ(ChooseMapScreenMap(8, s), -1);
}

// The pairs sit on both sides of each threshold: 397 is the last value of level 8 and 398 the
// first of level 9. Values below 0 stay at level 0.
TEST(SoldierCards, AttributeLevelsAtTheirBounds) {
    struct Case {
        int value, level;
    } cases[] = {{-5, 0}, {0, 0},   {113, 0}, {114, 1}, {161, 1}, {162, 2}, {197, 2}, {198, 3}, {228, 3},
                 {229, 4}, {255, 4}, {256, 5}, {282, 5}, {283, 6}, {313, 6}, {314, 7}, {349, 7}, {350, 8},
                 {397, 8}, {398, 9}, {511, 9}};
    for (const Case& c : cases) EXPECT_EQ(SoldierAttributeLevel(c.value), c.level) << c.value;
}

// The flag counts only in the after-battle view, where a nonzero one turns status 1 or 2 into code
// 1. Status 3 gives 2 either way, and unknown statuses give -1.
TEST(SoldierCards, StatusCodesWithTheAfterBattleFlag) {
    struct Case {
        int status;
        bool after;
        int flag, code;
    } cases[] = {{1, false, 1, 4}, {2, false, 1, 3}, {3, false, 0, 2}, {4, false, 0, 0}, {0, false, 0, -1},
                 {5, false, 0, -1}, {1, true, 0, 4},  {1, true, 2, 1},  {2, true, 1, 1},  {3, true, 1, 2},
                 {255, true, 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(SoldierStatusCode(c.status, c.after, static_cast<uint8_t>(c.flag)), c.code)
            << c.status << " " << c.after << " " << c.flag;
}

// Deeds are stored doubled, so 3 reads "1.5" and 4 reads "2" without a decimal. Zero and negative
// values give empty text.
TEST(SoldierCards, DeedsShowHalfTheirValueAndRolesTheirStrings) {
    EXPECT_EQ(SoldierDeedText(3), "1.5");
    EXPECT_EQ(SoldierDeedText(1), "0.5");
    EXPECT_EQ(SoldierDeedText(4), "2");
    EXPECT_EQ(SoldierDeedText(0), "");
    EXPECT_EQ(SoldierDeedText(-2), "");
    // Role 0 has a separate string for each side, and roles without their own entry, such as -1 or
    // 99, fall back to 31028.
    struct Case {
        int role, side, id;
    } cases[] = {{0, 0, 31026}, {0, 1, 31027}, {1, 0, 31030}, {2, 1, 31029}, {3, 0, 30565}, {4, 0, 31023},
                 {6, 0, 31024}, {7, 1, 31024}, {10, 0, 31022}, {5, 0, 31028}, {-1, 0, 31028}, {99, 1, 31028}};
    for (const Case& c : cases) EXPECT_EQ(SoldierRoleString(c.role, c.side), c.id) << c.role;
}
