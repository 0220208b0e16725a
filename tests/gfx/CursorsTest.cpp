// The cursor table over the demo kit's "cursors" section: what LoadCursors
// makes (read back through the platform's record of each cursor it made;
// the headless video driver shows none of them), the ids that give none,
// selection, the system cursor and the release at shutdown.
#include <gtest/gtest.h>

#include "DrawingFixture.h"
#include "core/ResourceLibrary.h"
#include "gfx/Cursors.h"
#include "platform/window.h"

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

}  // namespace
