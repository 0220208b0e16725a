// The cursor table over the demo kit's "cursors" section: what LoadCursors
// makes (read back through the platform's record of each cursor it made;
// the headless video driver shows none of them), the ids that give none,
// selection, the system cursor and the release at shutdown; and the window
// icon read from its "icons" section.
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "core/ResourceLibrary.h"
#include "gfx/Cursors.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace {

class CursorTableTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ResetCursorsForTests();
        made_ = PlatformLiveCursorCount();
        ASSERT_EQ(PlatformCurrentCursor(), nullptr);  // the system's
    }
    void TearDown() override {
        ResetCursorsForTests();
        DrawingTest::TearDown();
    }
    // The picture the platform shows for `cursor`, as the resource file's
    // section has it for `id`.
    static ::testing::AssertionResult ShowsResource(void* cursor, int id) {
        PlatformCursorPicture shown;
        if (!PlatformGetCursorPicture(cursor, &shown)) return ::testing::AssertionFailure() << "no picture of ours";
        CursorImage want;
        if (!ReadCursorText(GetResourceSection("cursors"), id, &want))
            return ::testing::AssertionFailure() << "no cursor " << id << " in the resource file";
        if (shown.width != want.width || shown.height != want.height || shown.hotX != want.hotX ||
            shown.hotY != want.hotY || shown.pixels != want.pixels)
            return ::testing::AssertionFailure() << "another picture than cursor " << id;
        return ::testing::AssertionSuccess();
    }
    int made_ = 0;
};

// Each index the table fills: its hot spot in the demo kit and the pixel
// there (0 transparent, black, white, red).
struct Loaded {
    int index;
    int hotX, hotY;
    uint32_t atHotSpot;
};
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFC02010u;
constexpr Loaded kLoaded[] = {
    {0, 0, 0, kBlack},     // the plain pointer's tip
    {1, 15, 15, kBlack},   // Move: the ring's centre
    {2, 15, 15, kBlack},   // Move fast
    {3, 15, 15, kBlack},   // Sneak
    {4, 15, 15, kRed},     // Fire at a pointed enemy
    {5, 15, 15, 0u},       // Fire without one: an open centre
    {6, 15, 15, 0u},       // indirect fire
    {7, 15, 15, kBlack},   // Smoke
    {8, 0, 0, kBlack},     // unused: the plain pointer
    {9, 15, 15, kWhite},   // busy: the hourglass's neck
    {10, 0, 0, kBlack},    //
    {30, 0, 0, kBlack},    //
    {31, 0, 0, kBlack},    //
    {32, 15, 28, kBlack},  // the supply drop: the crate's bottom edge
    {33, 0, 0, kBlack},    //
    {34, 0, 0, kBlack},    //
    {35, 15, 15, kWhite},  // grab scrolling: the hand
};

TEST_F(CursorTableTest, LoadCursorsMakesTheResourcePicturesAndLeavesIds139To157Empty) {
    LoadCursors();
    EXPECT_EQ(PlatformLiveCursorCount(), made_ + 17);
    EXPECT_EQ(GetCurrentCursorIndex(), 0);
    void* first = PlatformCurrentCursor();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ShowsResource(first, 128));

    for (const Loaded& c : kLoaded) {
        if (c.index == 0) continue;
        void* cursor = SelectCursor(c.index);
        ASSERT_NE(cursor, nullptr) << c.index;
        EXPECT_EQ(PlatformCurrentCursor(), cursor) << c.index;
        EXPECT_EQ(GetCurrentCursorIndex(), c.index);
        EXPECT_TRUE(ShowsResource(cursor, 128 + c.index)) << c.index;
        PlatformCursorPicture p;
        ASSERT_TRUE(PlatformGetCursorPicture(cursor, &p));
        EXPECT_EQ(p.width, 32);
        EXPECT_EQ(p.height, 32);
        EXPECT_EQ(p.hotX, c.hotX) << c.index;
        EXPECT_EQ(p.hotY, c.hotY) << c.index;
        EXPECT_EQ(p.pixels[static_cast<size_t>(c.hotY) * 32 + c.hotX], c.atHotSpot) << c.index;
    }
    // The order and support cursors the controls select are pictures of
    // their own; the unused indices repeat the plain pointer.
    PlatformCursorPicture plain, other;
    ASSERT_TRUE(PlatformGetCursorPicture(first, &plain));
    for (const int index : {1, 2, 3, 4, 5, 6, 7, 9, 32, 35}) {
        SelectCursor(0);
        ASSERT_TRUE(PlatformGetCursorPicture(SelectCursor(index), &other));
        EXPECT_NE(other.pixels, plain.pixels) << index;
    }
    // The ids 139..157 give none: selecting one changes nothing, as do an
    // index past the table and the current one.
    SelectCursor(4);
    void* shown = PlatformCurrentCursor();
    for (const int index : {11, 20, 29, 36, -1, 4}) {
        EXPECT_EQ(SelectCursor(index), nullptr) << index;
        EXPECT_EQ(GetCurrentCursorIndex(), 4) << index;
        EXPECT_EQ(PlatformCurrentCursor(), shown) << index;
    }
    for (const int id : {139, 152, 157}) EXPECT_EQ(LoadCursorResource(id), nullptr) << id;
}

TEST_F(CursorTableTest, TheGameCursorReplacesTheSystemCursorUntilRestored) {
    LoadCursors();
    SelectCursor(7);
    void* smoke = PlatformCurrentCursor();
    RestoreSystemCursor();
    EXPECT_EQ(PlatformCurrentCursor(), nullptr);
    ShowGameCursor();
    EXPECT_EQ(PlatformCurrentCursor(), smoke);
}

TEST_F(CursorTableTest, FreeCursorsShowsTheBusyCursorAndFreesWhatWasMade) {
    FreeCursors();  // never loaded: nothing
    EXPECT_EQ(GetCurrentCursorIndex(), -1);
    LoadCursors();
    SelectCursor(4);
    FreeCursors();
    EXPECT_EQ(GetCurrentCursorIndex(), 9);
    EXPECT_EQ(PlatformLiveCursorCount(), made_);
    // No game cursor is left to show: the window keeps the system's.
    EXPECT_EQ(PlatformCurrentCursor(), nullptr);
    ShowGameCursor();
    EXPECT_EQ(PlatformCurrentCursor(), nullptr);
    EXPECT_EQ(SelectCursor(0), nullptr);
}

// The demo kit's icon 336, the tank the window shows: its size and the
// colour at points of each part of the picture.
TEST(WindowIcon, TheKitsIcon336ReadsIntoItsPixels) {
    std::string error;
    if (!IsResourceLibraryLoaded())
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    CursorImage icon;
    ASSERT_TRUE(LoadIconResource(kWindowIconId, &icon, &error)) << error;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.pixels.size(), 32u * 32u);
    const struct {
        int x, y;
        uint32_t argb;
    } kPoints[] = {
        {0, 0, 0u},              // outside the badge's round corner
        {3, 0, 0xFF000000u},     // the rim
        {5, 5, 0xFFBED7EBu},     // sky
        {1, 16, 0xFF8CAAC8u},    // hills
        {1, 21, 0xFF6E8C3Au},    // field
        {2, 28, 0xFF8C6A40u},    // earth
        {10, 15, 0xFF5E6B2Eu},   // the turret's olive
        {12, 12, 0xFF8A9A4Eu},   // its lit edge
        {28, 13, 0xFF363C1Eu},   // the muzzle
        {8, 22, 0xFF5A5A50u},    // a road wheel
        {9, 16, 0xFF000000u},    // the tank's outline
    };
    for (const auto& p : kPoints)
        EXPECT_EQ(icon.pixels[static_cast<size_t>(p.y) * 32 + p.x], p.argb) << p.x << "," << p.y;
}

// Sections of the form: the letters an icon's "colours" adds to the
// cursors' own, and what a missing or damaged icon says (the picture asked
// for is left as it was, so the window keeps none).
TEST(WindowIcon, ReadsItsColoursAndSaysWhyAnIconIsMissingOrDamaged) {
    CursorImage icon;
    std::string error;
    ASSERT_TRUE(ReadIconText(R"({"336": {"colours": {"g": "5e6B2E", "o": "102030"}, "rows": ["#gr", "oz"]}})", 336,
                             &icon, &error))
        << error;
    EXPECT_EQ(icon.width, 3);
    EXPECT_EQ(icon.height, 2);
    // '#' and 'r' keep the cursors' colours, 'o' takes the icon's, 'z' and
    // the short row's end are clear.
    EXPECT_EQ(icon.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF5E6B2Eu, 0xFFC02010u, 0xFF102030u, 0u, 0u}));

    const struct {
        const char* text;
        const char* error;
    } kBad[] = {
        {"", R"(the resource file has no "icons" section)"},
        {R"({"337": {"rows": ["#"]}})", "icons: no icon 336"},
        {R"([1, 2])", "icons: not an object of icons by id"},
        {R"({"336": {"rows": []}})", R"(icons: icon 336: its "rows" are no picture of 1..64 texts of 1..64 letters)"},
        {R"({"336": "#"})", R"(icons: icon 336: its "rows" are no picture of 1..64 texts of 1..64 letters)"},
        {R"({"336": {"colours": {"g": "5E6B2"}, "rows": ["g"]}})",
         R"(icons: icon 336: the colour of "g" is not an RRGGBB text)"},
        {R"({"336": {"colours": {"g": "5E6B2G"}, "rows": ["g"]}})",
         R"(icons: icon 336: the colour of "g" is not an RRGGBB text)"},
        {R"({"336": {"colours": {"gg": "5E6B2E"}, "rows": ["g"]}})",
         R"(icons: icon 336: a colour is given for "gg", which is not one letter other than '.')"},
        {R"({"336": {"colours": {".": "5E6B2E"}, "rows": ["."]}})",
         R"(icons: icon 336: a colour is given for ".", which is not one letter other than '.')"},
        {R"({"336": {"colours": [], "rows": ["g"]}})", R"(icons: icon 336: "colours" is not an object)"},
        {R"({"336": {"rows": ["#")", "icons: Line 1, Column 22: Missing ',' or ']' in array declaration"},
    };
    for (const auto& c : kBad) {
        CursorImage kept;
        kept.width = 7;
        error.clear();
        EXPECT_FALSE(ReadIconText(c.text, 336, &kept, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(kept.width, 7) << c.text;
    }
}

}  // namespace
