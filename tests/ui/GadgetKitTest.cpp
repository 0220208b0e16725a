// The interface kit without a renderer: the bank reader's checks, gadget
// creation from layouts, hit testing, capture and hover, the simple and
// compound types' input, GUI.TXT reading, popups and the screen switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "gfx/ColourTable.h"
#include "core/Settings.h"
#include "gfx/TextureSet.h"
#include "core/InputState.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/GuiLayoutCheck.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"
#include "platform/font.h"
#include "ui/UiButtons.h"
#include "sound/SoundThread.h"
#include "battle/sim/BattleState.h"
#include "battle/view/BattleView.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

namespace {
const std::string kBank = std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg";
// The kit's sets n = 0..20 lie at kKit + n in the screens bank.
constexpr int kKit = 951;

// KitTest's clock override returns this value, so time passes only when a test changes it. SetUp
// puts it back to 1000, and the tests that step time count from there.
uint32_t gFakeNow = 1000;
// What the button probe answers. It stays true here, so the holds, drags and repeats below see the
// button as down until a test sends the release itself.
bool gButtonHeld = true;
// The effects asked for, in order, while a SoundRecorder lives.
std::vector<int> gSounds;
// Clears the list when it is made and takes the observer out when it goes. The destructor removes
// whatever observer is installed, so two recorders must not overlap: the end of the inner one
// would leave the outer one deaf.
struct SoundRecorder {
    SoundRecorder() {
        gSounds.clear();
        SetSoundEffectObserverForTests([](int32_t id) { gSounds.push_back(id); });
    }
    ~SoundRecorder() { SetSoundEffectObserverForTests(nullptr); }
};

// Gives each test the screens bank, an empty gadget set, the fake clock and a free pointer.
// Capture is dropped both before and after a test, because it lives outside the set and would
// otherwise carry over to the next test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFakeNow = 1000;
        SetPlatformClockOverride([] { return gFakeNow; });
        SetGadgetButtonProbe([] { return gButtonHeld; });
        ASSERT_TRUE(LoadGadgetBankFile(kBank.c_str(), 0));
        set_ = NewGadgetSet(nullptr, 0);
        ReleasePointerCapture();
    }
    void TearDown() override {
        DeleteGadgetSet(set_);
        UnloadGadgetBank();
        SetGadgetButtonProbe(nullptr);
        SetPlatformClockOverride({});
        ReleasePointerCapture();
    }
    // Put takes -1 as the index and leaves the slot to the set, so the tests compare results with
    // g->id and not with fixed numbers. The default shape of 1 is what
    // OverlapTransparencyAndHiddenGadgets runs with, where a press on a clear pixel falls through
    // to the gadget beneath.
    Gadget* Add(uint32_t type, Rect r, int set, uint8_t shape = 1) {
        Gadget* g = NewGadget(type, r, set, nullptr);
        g->shapeTest = shape;
        GadgetSet::Put(g, set_, -1);
        return g;
    }
    GadgetSet* set_ = nullptr;
};

// Writes the lowest byte first: 72 becomes 48 00 00 00 in hexadecimal. It does not grow the
// vector, so the four bytes from `at` must already exist.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

TEST(GadgetBankReader, EveryOffsetAndSizeIsCheckedAgainstTheFile) {
    // One set, one 2x2 frame of 32-bit pixels at offset 72.
    std::vector<uint8_t> b(72 + 16, 0);
    // The set count stands at 8 and the set's record begins at 12, with its frame count at 48 and
    // the offset of its frame table at 52. The table at 56 has one 16-byte record: width, height,
    // pixel size (2 x 2 x 4 = 16) and pixel offset 72. The pixels then fill bytes 72 to 87, so the
    // file ends exactly where they do.
    PutU32(b, 8, 1);
    PutU32(b, 12 + 36, 1);
    PutU32(b, 12 + 40, 56);
    PutU32(b, 56, 2);
    PutU32(b, 60, 2);
    PutU32(b, 64, 16);
    PutU32(b, 68, 72);
    GadgetBankView v;
    ASSERT_TRUE(OpenGadgetBankView(b.data(), b.size(), &v));
    GadgetFrameInfo f;
    ASSERT_TRUE(GadgetBankFrame(v, 0, 0, &f));
    EXPECT_TRUE(f.is32);
    EXPECT_NE(f.pixels, nullptr);
    // With one set and one frame, index 1 is the first past the end of each table.
    EXPECT_FALSE(GadgetBankFrame(v, 1, 0, &f)) << "set N";
    EXPECT_FALSE(GadgetBankFrame(v, 0, 1, &f)) << "frame F";
    // `at` is the offset of the number to damage. Damage to the tables must make the lookup fail
    // (setOk false), while damage to a frame's own record still gives the frame, but without
    // pixels. The limits are close: a frame table at 80 would end at 96 in a file of 88 bytes,
    // pixels at 80 likewise, and 7 bytes are one short of 2 x 2 pixels of 16 bits.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool setOk, pixels;
    } cases[] = {
        {"set count past the file", 8, 3, false, false},
        {"frame table past the file", 12 + 40, 80, false, false},
        {"frame count past the file", 12 + 36, 0x10000000, false, false},
        {"pixels past the file", 68, 80, true, false},
        {"size too short for 16-bit", 64, 7, true, false},
        {"absurd width", 56, 0x40000000, true, false},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so one fault cannot hide another.
        std::vector<uint8_t> d = b;
        PutU32(d, c.at, c.value);
        GadgetBankView dv;
        const bool open = OpenGadgetBankView(d.data(), d.size(), &dv);
        GadgetFrameInfo fi;
        // The reader may refuse the file when it is opened or when the frame is asked for; either
        // counts as not found. The frame lookup is skipped when opening failed, so an unopened
        // view is not used.
        const bool got = open && GadgetBankFrame(dv, 0, 0, &fi);
        EXPECT_EQ(got, c.setOk) << c.what;
        if (got) EXPECT_EQ(fi.pixels != nullptr, c.pixels) << c.what;
    }
}

TEST_F(KitTest, LayoutCreationSizesAndTrimmedPushButton) {
    LayoutEntry entries[3];
    // The three entries take their size from different places. The push button ignores its 5 x 5
    // and uses its image, the picture has image set -1 and so keeps the 33 x 44 of the layout, and
    // the text hotspot's 2 is a text style code, not an image set, so its 70 x 18 holds too.
    entries[0] = LayoutEntry{0, kKit + 1, kGadgetPush, 10, 20, 5, 5, "Go"};
    entries[1] = LayoutEntry{1, -1, kGadgetPicture, 10, 60, 33, 44, ""};
    entries[2] = LayoutEntry{2, 2, kGadgetTextHotspot, 10, 200, 70, 18, "Hot"};
    ScreenLayout layout{3, entries};
    GadgetSet* set = NewGadgetSet(nullptr, 3);
    GadgetParams params;
    params.set = set;
    for (int i = 0; i < 3; ++i) {
        // Creating a gadget puts the entry index back to -1 but leaves the set in place, so the
        // index has to be given again for each entry while the set is given once.
        params.SetEntryIndex(i);
        ASSERT_TRUE(CreateGadgetFromLayout(&params, &layout, i, false));
        EXPECT_EQ(params.entryIndex, -1);
        EXPECT_EQ(params.set, set);
    }
    Gadget* push = GetGadget(set, 0);
    // Frame 0 of set 1 is 120 x 28 with a 2-pixel clear margin.
    EXPECT_EQ(RectWidth(push->originalRect), 120);
    EXPECT_EQ(RectHeight(push->originalRect), 28);
    // The margin comes off each side: 10 + 2 = 12, 20 + 2 = 22, 10 + 120 - 2 = 128 and 20 + 28 - 2
    // = 46. The untrimmed size stays in originalRect.
    EXPECT_EQ(push->rect.left, 12);
    EXPECT_EQ(push->rect.top, 22);
    EXPECT_EQ(push->rect.right, 128);
    EXPECT_EQ(push->rect.bottom, 46);
    EXPECT_EQ(RectWidth(GetGadget(set, 1)->rect), 33);
    EXPECT_EQ(RectHeight(GetGadget(set, 2)->rect), 18);
    EXPECT_EQ(GetGadget(set, 2)->id, 2);
    DeleteGadgetSet(set);
}

TEST_F(KitTest, OverlapTransparencyAndHiddenGadgets) {
    Gadget* under = Add(kGadgetPicture, Rect{0, 0, 64, 64}, kKit + 17);
    // Put after the picture, so it lies on top and is asked first where the two overlap.
    Gadget* over = Add(kGadgetTextImage, Rect{0, 0, 32, 32}, kKit + 13);  // round: corners clear
    EXPECT_EQ(GadgetSetHandleMouse(set_, 16, 16, kMousePress), over->id);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 1, 1, kMousePress), under->id) << "a clear corner goes to the one beneath";
    HideGadget(over, false);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 16, 16, kMousePress), over->id) << "hidden but enabled still takes presses";
    // The second argument decides whether hiding also disables. With true the gadget no longer
    // takes the press, and the picture beneath gets it.
    HideGadget(over, true);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 16, 16, kMousePress), under->id);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 100, 100, kMousePress), -1);
}

TEST_F(KitTest, SixteenBitShapeUsesTheTransparentValue) {
    // The corner pixel holds the transparent value and the one at (5, 5) does not. The last point
    // checks the bounds: read without a check in a frame 16 wide, column 20 of row 5 would land on
    // column 4 of row 6.
    Gadget* g = Add(kGadgetPicture, Rect{0, 0, 16, 16}, kKit + 19);
    EXPECT_FALSE(GadgetShapeContains(0, 0, g, 255));
    EXPECT_TRUE(GadgetShapeContains(5, 5, g, 255));
    EXPECT_FALSE(GadgetShapeContains(20, 5, g, 255)) << "outside the frame";
}

TEST_F(KitTest, HoverHighlightsOnlyItsTypes) {
    // Both buttons use the same image set, so only their type can make the difference: the plain
    // push answers -1 to the pointer and is not highlighted.
    Gadget* plain = Add(kGadgetPlainPush, Rect{0, 0, 120, 28}, kKit + 1);
    Gadget* push = Add(kGadgetPush, Rect{0, 100, 120, 128}, kKit + 1);
    EXPECT_EQ(GadgetSetHover(set_, 50, 10), -1);
    EXPECT_FALSE(plain->state & kGadgetHighlighted);
    EXPECT_EQ(GadgetSetHover(set_, 50, 110), push->id);
    EXPECT_TRUE(push->state & kGadgetHighlighted);
    // Moving off to where no gadget lies must take the highlight from the gadget that had it.
    GadgetSetHover(set_, 500, 500);
    EXPECT_FALSE(push->state & kGadgetHighlighted);
}

TEST_F(KitTest, ToggleFlipsOnPlainPressOnly) {
    Gadget* t = Add(kGadgetToggle, Rect{0, 0, 24, 24}, kKit + 2);
    EXPECT_EQ(DispatchGadgetMouse(t, 5, 5, kMousePress), t->id);
    EXPECT_TRUE(t->state & kGadgetOn);
    // The toggle is on from the first press, so a flip here would turn it off and fail the next
    // check.
    EXPECT_EQ(DispatchGadgetMouse(t, 5, 5, 0x200), t->id) << "Shift: answers without flipping";
    EXPECT_TRUE(t->state & kGadgetOn);
    EXPECT_EQ(DispatchGadgetMouse(t, 5, 5, kMouseHold), -1);
    SetGadgetEnabled(t, false);
    EXPECT_EQ(DispatchGadgetMouse(t, 5, 5, kMousePress), -1);
}

// The callback captures nothing, so its count has to live outside the test.
int gRepeats = 0;
TEST_F(KitTest, AutoRepeatStepsAtFirstHoldThenEvery200ms) {
    Gadget* g = Add(kGadgetAutoRepeat, Rect{0, 0, 120, 28}, kKit + 1);
    gRepeats = 0;
    Gadget::SetRepeatCallback(g, [](Gadget*) { ++gRepeats; });
    EXPECT_EQ(GadgetSetHandleMouse(set_, 50, 10, kMousePress), g->id);
    EXPECT_TRUE(g->state & kGadgetCaptured);
    // The press is at 1000. The first hold step repeats at once, at 1010; after that more than 200
    // ms must have passed since the last repeat. 1210 is exactly 200 after 1010 and gives nothing,
    // 1211 gives the second, and 1412 is 201 after 1211 and gives the third. The steps build on
    // each other, so their order matters.
    struct Step {
        uint32_t now;
        int repeats;
    } steps[] = {{1010, 1}, {1100, 1}, {1210, 1}, {1211, 2}, {1300, 2}, {1412, 3}};
    for (const Step& s : steps) {
        gFakeNow = s.now;
        GadgetSetHover(set_, 50, 10);
        EXPECT_EQ(gRepeats, s.repeats) << "at " << s.now;
    }
    // Capture holds: a release far away still reaches the gadget.
    GadgetSetHandleMouse(set_, 900, 900, kMouseRelease);
    EXPECT_FALSE(g->state & kGadgetCaptured);
}

// Starts at -1 so that a callback that never came differs from one that came with 0 or 1.
int gReleased = -1;
TEST_F(KitTest, PushButtonHoldsThePointerUntilRelease) {
    Gadget* g = Add(kGadgetPush, Rect{0, 0, 120, 28}, kKit + 1);
    // Add makes the gadget without a layout, so the test fills in the untrimmed rectangle itself
    // before the button is pressed.
    g->originalRect = g->rect;
    gReleased = -1;
    // The plus turns the lambda into a plain function pointer, which can then be stored as the
    // link's void pointer. The compiler cannot check the signature after that cast, so it must
    // stay the one the kit calls.
    SetGadgetLink(g, reinterpret_cast<void*>(+[](Gadget*, int inside) { gReleased = inside; }));
    // The press answers -1 although the button took it: a push button reports at the release,
    // through its link. Until then the pointer mode and the captured gadget show that it is held.
    EXPECT_EQ(GadgetSetHandleMouse(set_, 50, 10, kMousePress), -1);
    EXPECT_EQ(GetPointerMode(), 1);
    EXPECT_EQ(GetCapturedGadget(), g);
    // The arguments are the pointer's position and the time. This position is far outside the 120
    // x 28 button, and the hold goes on all the same.
    GadgetHoldStep(500, 500, 1100);
    EXPECT_TRUE(g->state & kGadgetPressed) << "a push button stays pressed outside";
    GadgetHoldStep(50, 10, 1200);
    EXPECT_TRUE(g->state & kGadgetPressed);
    // Ended inside the button, so the link hears 1 and the pointer mode returns to 0.
    EXPECT_TRUE(EndGadgetHold(50, 10));
    EXPECT_EQ(gReleased, 1);
    EXPECT_EQ(GetPointerMode(), 0);
    Gadget* check = Add(kGadgetCheck, Rect{200, 0, 224, 24}, kKit + 3);
    GadgetSetHandleMouse(set_, 210, 10, kMousePress);
    EXPECT_EQ(GetPointerMode(), 2);
    // The release at (0, 100) is outside the check box. The hold must end there too and leave no
    // gadget captured.
    EndGadgetHold(0, 100);
    EXPECT_EQ(GetCapturedGadget(), nullptr);
    (void)check;
}

TEST(CompoundArithmetic, GuardedDivisions) {
    EXPECT_EQ(SliderPixelsPerStep(200, 0, 4), 50);
    EXPECT_EQ(SliderPixelsPerStep(10, 0, 1000), 1) << "never 0";
    EXPECT_EQ(SliderPixelsPerStep(200, 3, 3), 200);
    // The range 5 to 5 is empty, so there is nothing to divide by and the thumb stays at offset 0.
    EXPECT_EQ(ScrollThumbOffset(5, 5, 5, 100, 20), 0);
    EXPECT_EQ(ScrollPositionForOffset(10, 0, 9, 0), 0) << "track no longer than the thumb";
    // The last argument is the thumb's travel, 80 pixels: offset 0 gives the minimum 50 and offset
    // 80 the maximum 99. The line above has a travel of 0 and answers the minimum.
    EXPECT_EQ(ScrollPositionForOffset(0, 50, 99, 80), 50);
    EXPECT_EQ(ScrollPositionForOffset(80, 50, 99, 80), 99);
    // 30,000,000 x 100 is 3,000,000,000, above the 2,147,483,647 a signed 32-bit number holds, so
    // the product has to be formed in a wider type. The line below has a total of 0, which gives 0
    // per cent and no division.
    EXPECT_EQ(TransferPercent(30'000'000, 60'000'000), 50) << "no 32-bit overflow";
    EXPECT_EQ(TransferPercent(5, 0), 0);
}

TEST_F(KitTest, SliderPressSetsTheNearestStep) {
    Gadget* g = NewGadget(kGadgetSlider, Rect{0, 0, 200, 12}, kKit + 9, nullptr);
    GadgetSet::Put(g, set_, -1);
    SetupSlider(g, 0, 4, 0, kKit + 10);
    // Four steps over 200 pixels are 50 pixels each, and 76 / 50 = 1.52 rounds to step 2. Plain
    // truncation would give 1.
    EXPECT_EQ(DispatchGadgetMouse(g, 76, 6, kMousePress), g->id);
    EXPECT_EQ(GetSliderValue(g), 2);
    // A value beyond the range is held at its end, 4, not refused.
    SetSliderValue(g, 99);
    EXPECT_EQ(GetSliderValue(g), 4);
    EXPECT_EQ(DispatchGadgetMouse(g, 76, 6, kMouseHold), -1) << "holds do not reach a slider";
}

TEST_F(KitTest, ScrollBarRangesDragAndEmptyRange) {
    LayoutEntry e{0, kKit + 5, kGadgetScrollBar, 0, 0, 16, 200, ""};
    ScreenLayout layout{1, &e};
    ResetScreenManagerForTests();
    InitScreenManager();  // no screen port: design origin (0, 0)
    Gadget* g = NewScrollBarGadget(&layout, nullptr, 0, kKit + 6, kKit + 8, kKit + 7, true);
    GadgetSet::Put(g, set_, -1);
    // The range is 50 to 99 with the position at 50; the last three numbers are the repeat
    // interval of 100 ms, the arrow step of 1 and the page step of 10. The minimum is not 0, so a
    // mix-up of position and offset would show.
    InitScrollBar(g, 50, 99, 50, nullptr, nullptr, 100, 1, 10);
    const ScrollBarParts* p = g->scrollParts;
    // The arrow takes the top 16 pixels, so the track begins at 16, and at the minimum the thumb
    // lies at the track's top.
    EXPECT_EQ(p->track.top, 16);
    EXPECT_EQ(p->thumb.top, 16);
    // Drag the thumb to the bottom and to the top.
    EXPECT_EQ(GadgetSetHandleMouse(set_, 8, p->thumb.top + 2, kMousePress), g->id);
    // Both drags go far past the bar's ends; the position must stop at the range's ends and not
    // run on with the pointer.
    GadgetSetHover(set_, 8, 1000);
    EXPECT_EQ(GetScrollPosition(g), 99);
    GadgetSetHover(set_, 8, -1000);
    EXPECT_EQ(GetScrollPosition(g), 50);
    // Ends the drag, or the next press would still belong to the thumb.
    GadgetSetHandleMouse(set_, 8, 0, kMouseRelease);
    // Page step below the thumb; arrow step with its repeat interval.
    GadgetSetHandleMouse(set_, 8, 150, kMousePress);
    EXPECT_EQ(GetScrollPosition(g), 60);
    // The bar is 200 high with the lower arrow in its last 16 pixels, so 195 is on the arrow. The
    // press and the hover at the same moment make one step in all, 60 to 61.
    GadgetSetHandleMouse(set_, 8, 195, kMousePress);
    GadgetSetHover(set_, 8, 195);
    EXPECT_EQ(GetScrollPosition(g), 61);
    // Only half of the 100 ms interval has passed, so the held arrow must not step again yet.
    gFakeNow += 50;
    GadgetSetHover(set_, 8, 195);
    EXPECT_EQ(GetScrollPosition(g), 61);
    GadgetSetHandleMouse(set_, 8, 195, kMouseRelease);
    // Minimum and maximum are equal, so there is nowhere to scroll to, and the press is answered
    // as if no gadget were there.
    InitScrollBar(g, 5, 5, 5, nullptr, nullptr, 100, 1, 10);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 8, 150, kMousePress), -1) << "empty range ignores presses";
    ResetScreenManagerForTests();
}

TEST_F(KitTest, ListsCapRowsAndGuardSelections) {
    Gadget* g = NewGadget(kGadgetTextList, Rect{0, 0, 120, 20}, kKit + 14, nullptr);
    GadgetSet::Put(g, set_, -1);
    ScreenTextTable texts(3);
    texts.SetText(0, "One");
    texts.SetText(1, "Two");
    // Asks for 40 rows and gets the cap of 20. The text table holds three texts, so row 3 and
    // those after it have none.
    InitListGadget(g, kKit + 15, 40, 0, 0, 0, &texts, -1, nullptr);
    auto* list = static_cast<ListData*>(g->typeData);
    EXPECT_EQ(list->rows, 20);
    EXPECT_STREQ(list->rowTexts[1], "Two");
    EXPECT_EQ(list->rowTexts[3], nullptr);
    // Selections outside the rows are moved to the nearest end: -5 to row 0 and 99 to row 19.
    SetListSelection(g, -5);
    EXPECT_EQ(GetListSelection(g), 0);
    SetListSelection(g, 99);
    EXPECT_EQ(GetListSelection(g), 19);
    SetListRowEnabled(g, 19, false);
    // Row 19 is still the selected one, but a disabled row is reported as no selection.
    EXPECT_EQ(GetListSelection(g), -1);
    SetListRowEnabled(g, 25, false);  // ignored
    // Open, pick row 1 (rows of 100 / 20 = 5 pixels below y offset 20).
    EXPECT_EQ(GadgetSetHandleMouse(set_, 10, 10, kMousePress), g->id);
    EXPECT_TRUE(list->open);
    // 27 lies 7 pixels below the closed list's 20, and 7 / 5 truncates to row 1. The pick also
    // closes the list.
    GadgetSetHandleMouse(set_, 10, 27, kMousePress);
    EXPECT_FALSE(list->open);
    EXPECT_EQ(list->selected, 1);
    // A list without rows and without an image: the row height would divide by 0 rows and must
    // come out as 0.
    Gadget* empty = NewGadget(kGadgetTextList, Rect{0, 0, 10, 10}, kKit + 14, nullptr);
    InitListGadget(empty, -1, 0, 0, 0, 0, nullptr, -1, nullptr);
    EXPECT_EQ(ListRowHeight(static_cast<ListData*>(empty->typeData)), 0);
    // This gadget was not put into a set, so the test deletes it itself.
    DeleteGadget(empty);
}

TEST_F(KitTest, ItemListHoldsAtMost500) {
    const Rect itemRect{0, 0, 24, 24};
    Gadget* g = NewItemListGadget(nullptr, Rect{0, 0, 100, 100}, &itemRect, 2, false);
    GadgetSet::Put(g, set_, -1);
    auto* data = static_cast<ItemListData*>(g->typeData);
    // Only item 0 has an image set. The checks below can so tell an item sized by its frame from
    // one sized by the list's item rectangle.
    for (int i = 0; i < kItemListCapacity; ++i)
        ASSERT_NE(AddItemListItem(g, i == 0 ? kKit + 12 : -1, nullptr, nullptr, nullptr, nullptr), nullptr) << i;
    // The list is full: the 501st item is refused with null and the count stays at 500.
    EXPECT_EQ(AddItemListItem(g, kKit + 12, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetListItemCount(g), 500);
    EXPECT_EQ(GetListItem(g, 499)->index, 499);
    EXPECT_EQ(GetListItem(g, 500), nullptr);
    EXPECT_EQ(RectWidth(GetListItem(g, 0)->rect), 10) << "set 12's frame";
    EXPECT_EQ(RectWidth(GetListItem(g, 1)->rect), 24) << "no set: the list's item rectangle";
    // The start item: an index of an item, else 0.
    struct Case {
        // The limits are 499, the last item, and 500, the first index past it. An index that names
        // no item resets the start to 0 and does not keep the earlier one, which is why valid and
        // invalid requests alternate.
        int asked, start;
    } cases[] = {{499, 499}, {500, 0}, {250, 250}, {700, 0}, {3, 3}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SelectListItem(g, c.asked);
        EXPECT_EQ(data->start, c.start) << c.asked;
    }
    SelectListItem(g, 250);
    // Changed from its cleared value so that the -1 after ClearItemList proves a reset.
    data->items[0].user[5] = 7;
    ClearItemList(g);
    EXPECT_EQ(GetListItemCount(g), 0);
    EXPECT_EQ(data->start, 0);
    EXPECT_EQ(data->items[0].imageSet, 0);
    EXPECT_EQ(data->items[0].user[5], -1);
    EXPECT_EQ(RectWidth(data->items[0].rect), 10) << "the rectangle stays";
    // The list is empty now, so even index 0 names no item; the start must still be a plain 0.
    SelectListItem(g, 0);
    EXPECT_EQ(data->start, 0);
}

// A drop takes the target under the point, or none: over no target (or at
// home) the item goes home, removable or not.
TEST_F(KitTest, DropTakesTheTargetUnderThePoint) {
    LayoutEntry entries[1] = {LayoutEntry{0, kKit + 13, kGadgetDragItem, 0, 0, 0, 0, ""}};
    ScreenLayout layout{1, entries};
    ResetScreenManagerForTests();
    InitScreenManager();
    Gadget* target = Add(kGadgetPicture, Rect{200, 0, 264, 64}, kKit + 17);
    Gadget* item = NewDragItemGadget(&layout, nullptr, 0);
    GadgetSet::Put(item, set_, -1);
    // The callback captures nothing, so the count is static; it is set to 0 because a static keeps
    // its value when the test runs again in the same process.
    static int drops = 0;
    drops = 0;
    InitDragItem(item, [](void*) { ++drops; }, nullptr, false);
    // The offsets 4, 4 count from the target's corner, so an item dropped on the target at (200,
    // 0) lies at (204, 4).
    AddDropTarget(item, target, 4, 4);
    // x and y are where the item is let go, left and top where it must come to rest. (263, 63) is
    // the last pixel inside the target, whose right and bottom edges are 264 and 64. (16, 16) is
    // the item's home. Either value of removable gives the same result.
    struct Case {
        bool removable;
        int x, y;
        int left, top;
        bool onTarget;
    } cases[] = {
        {true, 220, 20, 204, 4, true},  {false, 220, 20, 204, 4, true}, {false, 500, 300, 0, 0, false},
        {true, 500, 300, 0, 0, false},  {false, 16, 16, 0, 0, false},   {false, 263, 63, 204, 4, true},
    };
    for (const Case& c : cases) {
        SetDragItemTarget(item, target->id);  // it starts on the target
        ASSERT_EQ(item->rect.left, 204);
        SetDragItemRemovable(item, c.removable);
        // Taken after the item was placed on the target, so only the calls from the press onwards
        // are counted.
        const int calls = drops;
        // The item lies at (204, 4) and the target beneath it, so this press at (220, 20) must
        // find the item first.
        EXPECT_EQ(GadgetSetHandleMouse(set_, 220, 20, kMousePress), item->id);
        GadgetSetHover(set_, c.x, c.y);
        EXPECT_EQ(GadgetSetHandleMouse(set_, c.x, c.y, kMouseRelease), item->id);
        EXPECT_FALSE(item->state & kGadgetCaptured);
        EXPECT_EQ(item->rect.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(item->rect.top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(item->dragParts->currentTarget != nullptr, c.onTarget) << c.x << "," << c.y;
        EXPECT_EQ(item->dragParts->dropX, c.x);
        EXPECT_EQ(item->dragParts->dropY, c.y);
        EXPECT_EQ(drops, calls + 2) << "the move and the drop";
    }
    ResetScreenManagerForTests();
}

// An item picked up by code follows the pointer and drops at the next press.
TEST_F(KitTest, ItemPickedUpByCodeDropsOnTheNextPress) {
    LayoutEntry entries[1] = {LayoutEntry{0, kKit + 13, kGadgetDragItem, 0, 0, 0, 0, ""}};
    ScreenLayout layout{1, entries};
    ResetScreenManagerForTests();
    InitScreenManager();
    Gadget* target = Add(kGadgetPicture, Rect{200, 0, 264, 64}, kKit + 17);
    Gadget* item = NewDragItemGadget(&layout, nullptr, 0);
    GadgetSet::Put(item, set_, -1);
    InitDragItem(item, nullptr, nullptr, false);
    AddDropTarget(item, target, 4, 4);
    SoundRecorder sounds;
    // Code picks the item up here without a press. The second call finds it held and must change
    // nothing, so a single pick-up sound is recorded.
    EXPECT_EQ(BeginDragItem(item), -1);
    EXPECT_EQ(BeginDragItem(item), -1) << "already held: nothing";
    EXPECT_EQ(gSounds, std::vector<int>{'I'});
    EXPECT_TRUE(item->state & kGadgetCaptured);
    // 0 means the next press drops the item. No button went down to pick it up, so there is no
    // release to wait for; once dropped, the item goes back to 1.
    EXPECT_EQ(item->dragParts->dropOnRelease, 0);
    GadgetSetHover(set_, 230, 40);
    // The item is 32 x 32 and is held by its middle: 230 - 16 = 214 and 40 - 16 = 24.
    EXPECT_EQ(item->rect.left, 214) << "centred on the pointer";
    EXPECT_EQ(item->rect.top, 24);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 230, 40, kMousePress), item->id);
    EXPECT_FALSE(item->state & kGadgetCaptured);
    EXPECT_EQ(item->dragParts->dropOnRelease, 1);
    EXPECT_EQ(item->dragParts->dropX, 230);
    EXPECT_EQ(item->dragParts->dropY, 40);
    ASSERT_NE(item->dragParts->currentTarget, nullptr);
    EXPECT_EQ(item->dragParts->currentTarget->target, target);
    EXPECT_EQ(item->rect.left, 204);
    EXPECT_EQ(item->rect.top, 4);
    // Picked up by a press again, it now drops at the release.
    EXPECT_EQ(GadgetSetHandleMouse(set_, 220, 20, kMousePress), item->id);
    EXPECT_EQ(gSounds, (std::vector<int>{'I', 'I'}));
    // In this second drag the item waits for a release, so a press in the middle of it must leave
    // it held.
    GadgetSetHandleMouse(set_, 220, 20, kMousePress);
    EXPECT_TRUE(item->state & kGadgetCaptured) << "a second press does not drop it";
    GadgetSetHandleMouse(set_, 220, 20, kMouseRelease);
    EXPECT_FALSE(item->state & kGadgetCaptured);
    ResetScreenManagerForTests();
}

// The pad's marker centre follows the pointer; each value is minimum + offset
// x range / (pad - marker), truncated, clamped to the range. Pad 100 x 100,
// marker 10 x 10: 90 pixels of travel for x in 0..100 and y in 0..50.
TEST_F(KitTest, PadValuesFollowTheMarker) {
    LayoutEntry entries[1] = {LayoutEntry{0, kKit + 11, kGadgetPad, 0, 0, 0, 0, ""}};
    ScreenLayout layout{1, entries};
    ResetScreenManagerForTests();
    InitScreenManager();
    Gadget* pad = NewDragSourceGadget(&layout, nullptr, 0, kKit + 12);
    GadgetSet::Put(pad, set_, -1);
    static int changes = 0;
    changes = 0;
    // The numbers are the x range 0 to 100, the y range 0 to 50 and the starting values 0, 0. The
    // two ranges differ so that swapped axes would show.
    InitDragSource(pad, 0, 100, 0, 50, 0, 0, [](void*) { ++changes; }, nullptr, 0, 1.0f, 1.0f);
    const PadParts* p = pad->padParts;
    SoundRecorder sounds;
    EXPECT_EQ(GadgetSetHandleMouse(set_, 5, 5, kMousePress), -1);
    EXPECT_EQ(gSounds, std::vector<int>{'I'});
    // px and py are the pointer; the marker's corner lies 5 before it. For (35, 20) the marker is
    // at (30, 15), so x = 30 x 100 / 90 = 33 and y = 15 x 50 / 90 = 8. For (94, 6) it is at (89,
    // 1), which gives 98 and 0. (300, -40) is off the pad, so the marker stops at (90, 0) and the
    // values at 100 and 0.
    struct Case {
        int px, py;
        int x, y;
        int markerLeft, markerTop;
    } cases[] = {
        {5, 5, 0, 0, 0, 0},         {50, 50, 50, 25, 45, 45}, {35, 20, 33, 8, 30, 15},
        {95, 95, 100, 50, 90, 90},  {300, -40, 100, 0, 90, 0}, {94, 6, 98, 0, 89, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GadgetSetHover(set_, c.px, c.py), -1);
        EXPECT_EQ(p->x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(p->y, c.y) << c.px << "," << c.py;
        EXPECT_EQ(p->marker.left, c.markerLeft) << c.px << "," << c.py;
        EXPECT_EQ(p->marker.top, c.markerTop) << c.px << "," << c.py;
    }
    // The press and the six moves make six calls in all, although the first point gives the
    // starting values 0, 0 again.
    EXPECT_EQ(changes, 6);
    // The release lays the marker out from the values: 90 x 98 / 100 = 88.
    GadgetSetHandleMouse(set_, 94, 6, kMouseRelease);
    EXPECT_FALSE(pad->state & kGadgetCaptured);
    EXPECT_EQ(p->marker.left, 88);
    EXPECT_EQ(p->marker.top, 0);

    // Ranges that do not start at 0 (x -50..50, y 10..60) span the whole pad
    // too: value = minimum + offset x range / 90, and back.
    InitDragSource(pad, -50, 50, 10, 60, 0, 35, nullptr, nullptr, 0, 1.0f, 1.0f);
    EXPECT_EQ(p->marker.left, 45) << "90 x (0 + 50) / 100";
    EXPECT_EQ(p->marker.top, 45) << "90 x (35 - 10) / 50";
    EXPECT_EQ(GadgetSetHandleMouse(set_, 50, 50, kMousePress), -1);
    // The division is truncated before the minimum is added. For (35, 20), x is -50 + 33 = -17;
    // truncating the sum, -16.67, would give -16 instead. y is 10 + 8 = 18.
    const Case offset[] = {
        {5, 5, -50, 10, 0, 0},     {35, 20, -17, 18, 30, 15}, {50, 50, 0, 35, 45, 45},
        {95, 95, 50, 60, 90, 90},  {94, 6, 48, 10, 89, 1},
    };
    for (const Case& c : offset) {
        GadgetSetHover(set_, c.px, c.py);
        EXPECT_EQ(p->x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(p->y, c.y) << c.px << "," << c.py;
        EXPECT_EQ(p->marker.left, c.markerLeft) << c.px << "," << c.py;
        EXPECT_EQ(p->marker.top, c.markerTop) << c.px << "," << c.py;
    }
    // 90 x (48 + 50) / 100 = 88; 90 x (10 - 10) / 50 = 0.
    GadgetSetHandleMouse(set_, 94, 6, kMouseRelease);
    EXPECT_EQ(p->marker.left, 88);
    EXPECT_EQ(p->marker.top, 0);
    ResetScreenManagerForTests();
}

// Which presses and releases sound, and which do not.
TEST_F(KitTest, GadgetSoundsOfPressesAndReleases) {
    // Each case presses the gadget once, runs `drive` if there is one and compares the sounds in
    // order. The effect ids are written as characters. In these cases 'L' answers a press on a
    // disabled gadget, 'J' a press on the types that act while held, and 'K' a release. The toggle
    // and the list are expected to be silent.
    struct Case {
        const char* what;
        uint32_t type;
        int set;
        Rect rect;
        bool disabled;
        std::function<void(GadgetSet*)> drive;  // after a press at (10, 10)
        std::vector<int> sounds;
    } cases[] = {
        {"push: silent press, 'K' at the release", kGadgetPush, kKit + 1, {0, 0, 120, 28}, false,
         [](GadgetSet*) { EndGadgetHold(10, 10); }, {'K'}},
        {"plain push", kGadgetPlainPush, kKit + 1, {0, 0, 120, 28}, false, [](GadgetSet*) { EndGadgetHold(10, 10); }, {'K'}},
        {"check", kGadgetCheck, kKit + 3, {0, 0, 24, 24}, false, [](GadgetSet*) { EndGadgetHold(10, 10); }, {'K'}},
        {"option", kGadgetOption, kKit + 4, {0, 0, 24, 24}, false, [](GadgetSet*) { EndGadgetHold(10, 10); }, {'K'}},
        {"disabled push", kGadgetPush, kKit + 1, {0, 0, 120, 28}, true, nullptr, {'L'}},
        {"auto-repeat", kGadgetAutoRepeat, kKit + 1, {0, 0, 120, 28}, false,
         [](GadgetSet* set) { GadgetSetHandleMouse(set, 10, 10, kMouseRelease); }, {'J'}},
        {"press/release", kGadgetPressRelease, kKit + 18, {0, 0, 60, 24}, false,
         [](GadgetSet* set) { GadgetSetHandleMouse(set, 10, 10, kMouseRelease); }, {'J', 'K'}},
        {"toggle", kGadgetToggle, kKit + 2, {0, 0, 24, 24}, false, nullptr, {}},
        {"disabled toggle", kGadgetToggle, kKit + 2, {0, 0, 24, 24}, true, nullptr, {'L'}},
        {"text list opened and a row picked", kGadgetTextList, kKit + 14, {0, 0, 120, 20}, false,
         [](GadgetSet* set) { GadgetSetHandleMouse(set, 10, 30, kMousePress); }, {}},
        {"disabled text hotspot", kGadgetTextHotspot, 2, {0, 0, 24, 24}, true, nullptr, {'L'}},
    };
    for (const Case& c : cases) {
        GadgetSet* set = NewGadgetSet(nullptr, 0);
        Gadget* g = NewGadget(c.type, c.rect, c.set, nullptr);
        g->shapeTest = 1;
        GadgetSet::Put(g, set, -1);
        // A list needs its rows before it can be pressed. Five rows share 100 pixels, 20 each, so
        // the second press at y 30 falls on row 0, which covers 20 to 39.
        if (c.type == kGadgetTextList) InitListGadget(g, kKit + 15, 5, 0, 0, 0, nullptr, -1, nullptr);
        if (c.type == kGadgetPush) g->originalRect = g->rect;
        SetGadgetEnabled(g, !c.disabled);
        {
            // The inner block ends the recorder before the clean-up, so a sound made there would
            // not count.
            SoundRecorder sounds;
            DispatchGadgetMouse(g, 10, 10, kMousePress);
            if (c.drive) c.drive(set);
            EXPECT_EQ(gSounds, c.sounds) << c.what;
        }
        // The cases without a release can leave the gadget held or captured. Both are dropped
        // before the set is deleted, so that no pointer to a deleted gadget reaches the next case.
        ForgetGadgetHold();
        ReleasePointerCapture();
        DeleteGadgetSet(set);
    }
}

// The game setup screen's selection pair and the open toggle.
TEST_F(KitTest, TextListSelectionPairAndToggleOpen) {
    Gadget* text = Add(kGadgetTextList, Rect{0, 0, 120, 20}, kKit + 14);
    InitListGadget(text, kKit + 15, 5, 0, 0, 0, nullptr, -1, nullptr);
    // The list has rows 0 to 4. Requests for 5 and -1 are refused and leave row 3 selected, unlike
    // SetListSelection, which moves such a request to the nearest row.
    struct Case {
        int asked, selected;
    } cases[] = {{3, 3}, {5, 3}, {-1, 3}, {4, 4}, {0, 0}};
    for (const Case& c : cases) {
        SetTextListSelection(text, c.asked);
        EXPECT_EQ(GetTextListSelection(text), c.selected) << c.asked;
    }
    SetListRowEnabled(text, 0, false);
    EXPECT_EQ(GetListSelection(text), -1) << "the first pair hides a disabled row";
    EXPECT_EQ(GetTextListSelection(text), 0) << "the second reads it as it is";
    // Setting through this pair works on a popup list too, as GetListSelection shows, but reading
    // through it answers -1 for a type other than the text list.
    Gadget* popup = Add(kGadgetPopupList, Rect{0, 0, 10, 10}, kKit + 14);
    InitListGadget(popup, kKit + 14, 3, 0, 0, 0, nullptr, -1, nullptr);
    SetTextListSelection(popup, 2);
    EXPECT_EQ(GetListSelection(popup), 2);
    EXPECT_EQ(GetTextListSelection(popup), -1) << "text lists only";
    auto* list = static_cast<ListData*>(text->typeData);
    // Any number but 0 will do: opening the list must clear the repeat time, or an old one would
    // count for the new capture.
    text->repeatTime = 77;
    ToggleListOpen(text);
    EXPECT_EQ(list->open, 1);
    EXPECT_TRUE(text->state & kGadgetCaptured);
    EXPECT_EQ(text->repeatTime, 0u);
    ToggleListOpen(text);
    EXPECT_EQ(list->open, 0);
    EXPECT_FALSE(text->state & kGadgetCaptured);
    // A null gadget is accepted and ignored; the check is that the call returns.
    ToggleListOpen(nullptr);
}

// Of "a|b" a shown list draws b for a marked row and a otherwise.
TEST(CompoundArithmetic, PopupRowTextSplitsAtTheBar) {
    // Only the first bar splits, so the marked part of "a|b|c" keeps its own bar. An empty part is
    // shown as empty and the other part does not stand in for it. Text without a bar serves both
    // states.
    struct Case {
        const char* text;
        bool marked;
        const char* shown;
    } cases[] = {
        {"Move|Move fast", false, "Move"}, {"Move|Move fast", true, "Move fast"}, {"Fire", false, "Fire"},
        {"Fire", true, "Fire"},            {"|Only marked", false, ""},           {"|Only marked", true, "Only marked"},
        {"Unmarked|", true, ""},           {"a|b|c", false, "a"},                 {"a|b|c", true, "b|c"},
    };
    char out[256];
    for (const Case& c : cases)
        EXPECT_STREQ(PopupListRowText(c.text, c.marked, out, sizeof out), c.shown) << c.text << " " << c.marked;
    const std::string longText(300, 'x');
    // 300 characters do not fit the 256 bytes: 255 are kept and the last byte is the terminator.
    // Four bytes below hold three letters of the marked part.
    EXPECT_EQ(std::strlen(PopupListRowText(longText.c_str(), false, out, sizeof out)), 255u);
    char small[4];
    EXPECT_STREQ(PopupListRowText("Advance|Retreat", true, small, sizeof small), "Ret");
}

TEST_F(KitTest, RestrictedDragItemMovesOnlyOverTargets) {
    LayoutEntry entries[2] = {LayoutEntry{0, kKit + 13, kGadgetDragItem, 0, 0, 0, 0, ""},
                              LayoutEntry{1, kKit + 17, kGadgetPicture, 200, 0, 0, 0, ""}};
    ScreenLayout layout{2, entries};
    ResetScreenManagerForTests();
    InitScreenManager();
    Gadget* target = Add(kGadgetPicture, Rect{200, 0, 264, 64}, kKit + 17);
    Gadget* item = NewDragItemGadget(&layout, nullptr, 0);
    GadgetSet::Put(item, set_, -1);
    // The last argument restricts the item: while it is held, it moves only when the pointer is
    // over one of its targets. The other drag tests pass false.
    InitDragItem(item, nullptr, nullptr, true);
    AddDropTarget(item, target, 4, 4);
    EXPECT_EQ(GadgetSetHandleMouse(set_, 16, 16, kMousePress), item->id);
    GadgetSetHover(set_, 100, 100);
    EXPECT_EQ(item->rect.left, 0) << "no target under the pointer";
    // Over the target the item leaves its place, but it snaps to the target's offset (200 + 4, 0 +
    // 4) only at the release.
    GadgetSetHover(set_, 220, 20);
    EXPECT_NE(item->rect.left, 0);
    GadgetSetHandleMouse(set_, 220, 20, kMouseRelease);
    EXPECT_EQ(item->rect.left, 204);
    EXPECT_EQ(item->rect.top, 4);
    ResetScreenManagerForTests();
}

TEST_F(KitTest, DrawerOpensAfter100msAndRoutesToItsSet) {
    LayoutEntry e{0, kKit + 16, kGadgetDrawer, 0, 100, 100, 30, "Drawer"};
    ScreenLayout layout{1, &e};
    ResetScreenManagerForTests();
    InitScreenManager();
    Gadget* drawer = NewDrawerGadget(&layout, nullptr, 0, nullptr);
    GadgetSet::Put(drawer, set_, -1);
    GadgetSet* carried = NewGadgetSet(nullptr, 0);
    // Given at its place with the drawer open, between 100 and 130. InitDrawer then closes the
    // drawer, which moves and hides this gadget.
    Gadget* inside = NewGadget(kGadgetTextHotspot, Rect{10, 110, 60, 125}, 1, nullptr);
    GadgetSet::Put(inside, carried, -1);
    InitDrawer(drawer, 0, 0, Rect{0, 200, 100, 230}, carried, 0);
    EXPECT_FALSE(IsDrawerOpen(drawer));
    EXPECT_TRUE(Gadget::IsHidden(inside));
    // (50, 210) is inside the closed rectangle given to InitDrawer, not the layout's. The press
    // starts the slide, and the drawer answers with its own id.
    EXPECT_EQ(GadgetSetHandleMouse(set_, 50, 210, kMousePress), drawer->id);
    // The clock moves first and the drawing after it, because the drawing is what carries the
    // slide on to the new time. 150 ms is past the 100 ms a slide takes.
    gFakeNow += 150;
    DrawDrawer(drawer);
    EXPECT_TRUE(IsDrawerOpen(drawer));
    EXPECT_FALSE(Gadget::IsHidden(inside));
    // The press enters through the outer set and is passed on by the open drawer to the set it
    // carries. The position is read from the gadget, since the slide has moved it.
    EXPECT_EQ(GadgetSetHandleMouse(set_, inside->rect.left + 1, inside->rect.top + 1, kMousePress), inside->id);
    // Closes the drawer in this one call, without the clock moving.
    EXPECT_TRUE(SlideDrawer(drawer, -1));
    EXPECT_FALSE(IsDrawerOpen(drawer));
    DeleteGadget(inside);  // the drawer does not own its carried gadgets
    ResetScreenManagerForTests();
}

// The carried gadget keeps its distance from the drawer's leading edge:
// when closed, half-way open and open, for each slide direction.
TEST_F(KitTest, DrawerCarriesItsGadgetsAtTheLeadingEdge) {
    // The open drawer is the layout's 100, 100 to 200, 160. Kind 0 opens downwards: its bottom
    // edge leads, and the gadget's top at 140 is 20 before the edge at 160. Closed, the edge is at
    // 110 and the gadget at 90. Half-way the height is 10 + 50 / 2 = 35, the edge at 135 and the
    // gadget at 115. Kind 1 opens upwards, kind 2 to the left and kind 3 to the right, by the same
    // rule.
    struct Case {
        int kind;
        Rect closed, carried;
        int closedLead, halfLead, halfSize;  // carried top (left), drawer height (width) half-way
    } cases[] = {
        {0, {100, 100, 200, 110}, {110, 140, 160, 155}, 90, 115, 35},
        {1, {100, 150, 200, 160}, {110, 110, 160, 125}, 160, 135, 35},
        {2, {190, 100, 200, 160}, {120, 110, 150, 130}, 210, 165, 55},
        {3, {100, 100, 110, 160}, {170, 110, 190, 130}, 80, 125, 55},
    };
    LayoutEntry e{0, kKit + 16, kGadgetDrawer, 100, 100, 100, 60, ""};
    ScreenLayout layout{1, &e};
    ResetScreenManagerForTests();
    InitScreenManager();
    for (const Case& c : cases) {
        // Each case has a set of its own, so the drawer of an earlier case cannot take the press.
        GadgetSet* own = NewGadgetSet(nullptr, 0);
        Gadget* drawer = NewDrawerGadget(&layout, nullptr, 0, nullptr);
        GadgetSet::Put(drawer, own, -1);
        GadgetSet* carried = NewGadgetSet(nullptr, 0);
        Gadget* inside = NewGadget(kGadgetTextHotspot, c.carried, 1, nullptr);
        GadgetSet::Put(inside, carried, -1);
        const bool vertical = c.kind < 2;
        auto lead = [&] { return vertical ? inside->rect.top : inside->rect.left; };
        InitDrawer(drawer, c.kind, 0, c.closed, carried, 0);
        EXPECT_EQ(lead(), c.closedLead) << c.kind;
        EXPECT_EQ(GadgetSetHandleMouse(own, c.closed.left + 5, c.closed.top + 5, kMousePress), drawer->id) << c.kind;
        // 50 of the 100 ms give exactly half the way. The 60 ms added further down make 110, past
        // the end, so there the gadget must be back at the place it was given and not beyond it.
        gFakeNow += 50;
        DrawDrawer(drawer);
        EXPECT_EQ(lead(), c.halfLead) << c.kind;
        EXPECT_EQ(vertical ? RectHeight(drawer->rect) : RectWidth(drawer->rect), c.halfSize) << c.kind;
        gFakeNow += 60;
        DrawDrawer(drawer);
        EXPECT_TRUE(IsDrawerOpen(drawer)) << c.kind;
        EXPECT_EQ(lead(), vertical ? c.carried.top : c.carried.left) << c.kind;
        // The press on the drawer was never followed by a release, so the pointer is freed by hand
        // before the next case.
        ReleasePointerCapture();
        DeleteGadget(inside);  // the drawer does not own its carried gadgets
        DeleteGadgetSet(own);
    }
    ResetScreenManagerForTests();
}

// Every style code as a text hotspot 30 pixels high and one 9 pixels high.
TEST(TextStyles, EveryStyleCode) {
    const uint8_t palette[768] = {};
    LoadPaletteFromBytes(palette);
    const uint32_t D = 0xFFB7A35C, N = 0xFFBFD5BD, H = 0xFFC9BF84, Y = 0xFFFFEF99;
    const uint32_t P24 = 0xFFB83725, P88 = 0xFF319F2B;  // the colour table's fixed entries 24 and 88
    // The code goes in where other gadgets have their image set. Codes 4 and 7 are the ones that
    // shrink on the low gadget, from 10 to 9. 99 and -1 name no style and come out like code 0.
    struct Case {
        int code;
        uint32_t colour;
        int size, sizeLow;  // at 30 and at 9 pixels high
        int alignment;
        bool deep;
    } cases[] = {
        {0, D, 10, 10, 0, false},  {1, N, 10, 10, 0, false},  {2, H, 17, 17, 0, true},   {3, N, 9, 9, 0, false},
        {4, D, 10, 9, 1, false},   {5, N, 10, 10, 1, false},  {6, H, 17, 17, 1, true},   {7, D, 10, 9, 2, false},
        {8, N, 10, 10, 2, false},  {9, H, 17, 17, 2, true},   {10, D, 18, 18, 0, false}, {11, D, 10, 10, 3, false},
        {12, D, 10, 10, 5, false}, {13, D, 8, 8, 0, false},   {14, D, 9, 9, 0, false},   {15, D, 10, 10, 0, false},
        {16, D, 11, 11, 0, false}, {17, D, 12, 12, 0, false}, {18, D, 13, 13, 0, false}, {19, D, 14, 14, 0, false},
        {20, D, 15, 15, 0, false}, {21, D, 16, 16, 0, false}, {22, D, 17, 17, 0, false}, {23, D, 18, 18, 0, false},
        {24, D, 8, 8, 1, false},   {25, D, 10, 10, 1, false}, {26, D, 13, 13, 1, false}, {27, Y, 10, 10, 1, false},
        {28, Y, 10, 10, 0, false}, {29, Y, 10, 10, 2, false}, {30, P24, 10, 10, 0, false}, {31, P88, 10, 10, 0, false},
        {32, D, 8, 8, 1, false},   {33, D, 8, 8, 0, false},   {34, D, 8, 8, 2, false},   {35, N, 13, 13, 1, true},
        {36, D, 10, 10, 8, false}, {37, D, 10, 10, 0, false}, {99, D, 10, 10, 0, false}, {-1, D, 10, 10, 0, false},
    };
    for (const Case& c : cases) {
        for (int height : {30, 9}) {
            Gadget g;
            Gadget::Init(&g, kGadgetTextHotspot, Rect{0, 0, 50, height}, c.code, nullptr);
            // The starting values are not valid answers: each style has a colour and a size other
            // than 0 and an alignment of at least 0, so an output left unset fails.
            uint32_t colour = 0;
            int size = 0, alignment = -1;
            bool deep = false;
            ResolveGadgetTextStyle(g, &colour, &size, &alignment, &deep);
            EXPECT_EQ(colour, c.colour) << c.code;
            EXPECT_EQ(size, height == 30 ? c.size : c.sizeLow) << c.code << " at " << height;
            EXPECT_EQ(alignment, c.alignment) << c.code;
            EXPECT_EQ(deep, c.deep && size > 10) << c.code << " at " << height;
        }
    }
    // The state overrides every style's colour: disabled first, then highlighted.
    struct State {
        int code;
        uint32_t state, colour;
    } states[] = {
        {2, kGadgetDisabled, 0xC0808080},  {2, kGadgetHighlighted, Y}, {30, kGadgetDisabled | kGadgetHighlighted, 0xC0808080},
        {31, kGadgetHighlighted, Y},       {27, 0, Y},                  {0, kGadgetOn | kGadgetPressed, D},
    };
    for (const State& c : states) {
        Gadget g;
        Gadget::Init(&g, kGadgetTextImage, Rect{0, 0, 50, 30}, c.code, nullptr);
        g.state = c.state;
        uint32_t colour = 0;
        int size = 0, alignment = 0;
        bool deep = false;
        ResolveGadgetTextStyle(g, &colour, &size, &alignment, &deep);
        EXPECT_EQ(colour, c.colour) << c.code << " state " << c.state;
    }
}

TEST(TextStyles, AlignmentCodesSelectTheirFlags) {
    // Codes 9 and 4 give the same flags. 10 and -1 are outside the codes and give those of code 0.
    struct Case {
        int code;
        unsigned flags;
    } cases[] = {
        {0, kDtCenter | kDtVCenter},   {1, kDtLeft | kDtVCenter},    {2, kDtRight | kDtVCenter},
        {3, kDtWordBreak},             {4, kDtSingleLine | kDtVCenter}, {5, kDtWordBreak | kDtVCenter | kDtCenter},
        {6, kDtBottom | kDtCenter},    {7, kDtCenter},               {8, kDtWordBreak | kDtVCenter},
        {9, kDtSingleLine | kDtVCenter}, {10, kDtCenter | kDtVCenter}, {-1, kDtCenter | kDtVCenter},
    };
    for (const Case& c : cases) EXPECT_EQ(AlignmentFlags(c.code), c.flags) << c.code;
}

// Code 4's cut: the first guess drops (text width - rectangle width) / size
// + 1 characters, then one more at a time until the prefix fits; a prefix of
// four or more ends in "...", a shorter one leaves the text whole. Widths:
// 'W' 20, 'i' 5, every other character 10.
TEST(TextStyles, EllipsisCutStartsFromItsFirstGuess) {
    // Returns a function that measures the first n characters. A count below zero measures 0
    // because the loop does not run, which the case with size 0 depends on.
    auto measureOf = [](const char* text) {
        return [text](int n) {
            int w = 0;
            for (int i = 0; i < n; ++i) w += text[i] == 'W' ? 20 : (text[i] == 'i' ? 5 : 10);
            return w;
        };
    };
    // The dots replace the last three characters of the prefix and are not added to it. In the
    // first case the text is 100 wide, (100 - 60) / 10 + 1 = 5 characters drop out, and the five
    // that stay become "ab...". With 99 for the W text, (140 - 99) / 10 + 1 = 5 leaves a prefix
    // 100 wide, so one more goes and "W..." is left.
    struct Case {
        const char* text;
        int width, size;
        const char* shown;
    } cases[] = {
        {"abcdefghjk", 60, 10, "ab..."},     // guess 5 fits at once
        {"WWWWWWiiii", 100, 10, "WW..."},    // 140 wide: guess 5, exactly 100
        {"WWWWWWiiii", 99, 10, "W..."},      // guess 5 is 100: one less
        {"iiiiiiWWWW", 60, 10, "i..."},      // guess 4 fits; 7 would too, the cut never grows
        {"abcdefghjk", 60, 20, "abc..."},    // a larger size guesses 10 - (40 / 20 + 1) = 7: one less
        {"abcdef", 60, 10, "abcdef"},        // fits exactly: whole
        {"abcdefg", 35, 10, "abcdefg"},      // the fitting prefix has 3 characters: whole
        {"abc", 20, 10, "abc"},              // too short to cut
        {"abcdefghjk", 60, 0, "abcdefghjk"}, // size 0 counts as 1: the guess is below zero
    };
    char out[64];
    for (const Case& c : cases) {
        const int n = FitTextWithEllipsis(c.text, static_cast<int>(std::strlen(c.text)), c.width, c.size,
                                          measureOf(c.text), out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.text << " in " << c.width;
        // The returned length must be that of the text written, dots included, also when the text
        // stays whole.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.shown))) << c.text;
    }
}

// --- GUI.TXT ---

struct AssertionCatcher {
    std::vector<std::string> messages;
    AssertionCatcher() {
        // Clears what earlier tests left in the error layer, so that the messages caught are those
        // of this test.
        ResetErrorStateForTests();
        // The function holds this object's address, so the destructor has to take it out, and the
        // object must stay where it was made.
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return kIdOk;  // Ignore
        });
    }
    ~AssertionCatcher() {
        SetMessageBoxAnswerProvider({});
        ResetErrorStateForTests();
    }
};

bool ReadBlock(const std::string& text, const char* name, ScreenLayout* layout, ScreenTextTable* texts) {
    // Reads straight from the string's own memory, which must outlive the stream; mode "r" does
    // not write through the cast pointer. The stream is not checked, so callers pass text that is
    // not empty.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    const bool ok = ReadLayoutBlock(f, name, layout, texts);
    std::fclose(f);
    return ok;
}

TEST(GuiLayout, OverrideRules) {
    LayoutEntry e[4];
    // The starting values appear nowhere in the file's own entries, so each field shows whether
    // the file changed it or left it.
    for (int i = 0; i < 4; ++i) e[i] = LayoutEntry{i, 7, kGadgetPush, 1, 2, 3, 4, "Old"};
    ScreenLayout layout{4, e};
    ScreenTextTable texts(2);
    const std::string file =
        "# comment\nOther block\n1, 2, 3\nMAIN extra words\n"
        "0, 9, 10, 20, 30, 40, New label\n"
        "1, 9, 11, 21, 31, 41, Can't\n"
        "2, 9, 12\n"
        "3, -1, 0, 0, 0, 0, Back\n"
        "A text line that is much longer than thirty-one characters\n";
    // The search passes over the lines before the block and takes "MAIN extra words" for "Main":
    // case does not count, nor does what follows the name.
    EXPECT_TRUE(ReadBlock(file, "Main", &layout, &texts));
    EXPECT_EQ(e[0].imageSet, 9);
    EXPECT_EQ(e[0].x, 10);
    EXPECT_STREQ(e[0].label, "New label");
    EXPECT_STREQ(e[1].label, "Can") << "cut before the apostrophe";
    EXPECT_EQ(e[2].imageSet, 7) << "a short line keeps the built-in geometry";
    EXPECT_STREQ(e[2].label, "");
    // An image set of -1 means the entry keeps its built-in image and place and takes only the
    // label from the file.
    EXPECT_EQ(e[3].imageSet, 7);
    EXPECT_EQ(e[3].x, 1);
    EXPECT_STREQ(e[3].label, "Back");
    // A text slot holds 31 characters. What is left of a longer line is not thrown away but
    // becomes the next text.
    EXPECT_EQ(std::strlen(texts.At(0)), 31u);
    EXPECT_STREQ(texts.At(1), " than thirty-one characters");
}

// A file written with CR LF line ends reads exactly as one with LF ends: the
// same labels and the same texts, a 30-character text whole, and the line
// end after a 31-character text read as an empty next text either way.
TEST(GuiLayout, CrLfLineEndsReadAsLf) {
    const std::vector<std::string> lines = {
        "# comment", "Other block", "MAIN extra words", "0, 9, 10, 20, 30, 40, New label", "1, -1, 0, 0, 0, 0, Back",
        std::string(30, 'a'), "Second text", std::string(31, 'b'), "Fourth",
    };
    // The same lines are joined with each line end and held to the same expected values, so a
    // carriage return that got into a label or a text would fail the second pass.
    for (const char* end : {"\n", "\r\n"}) {
        std::string file;
        for (const std::string& line : lines) file += line + end;
        LayoutEntry e[2];
        for (int i = 0; i < 2; ++i) e[i] = LayoutEntry{i, 7, kGadgetPush, 1, 2, 3, 4, "Old"};
        ScreenLayout layout{2, e};
        ScreenTextTable texts(5);
        const bool crlf = end[0] == '\r';
        EXPECT_TRUE(ReadBlock(file, "Main", &layout, &texts)) << crlf;
        EXPECT_EQ(e[0].imageSet, 9) << crlf;
        EXPECT_EQ(e[0].height, 40) << crlf;
        EXPECT_STREQ(e[0].label, "New label") << crlf;
        EXPECT_EQ(e[1].imageSet, 7) << crlf;
        EXPECT_STREQ(e[1].label, "Back") << crlf;
        EXPECT_STREQ(texts.At(0), std::string(30, 'a').c_str()) << crlf;
        EXPECT_STREQ(texts.At(1), "Second text") << crlf;
        EXPECT_STREQ(texts.At(2), std::string(31, 'b').c_str()) << crlf;
        // The 31 characters before it fill their slot and leave the line end unread. That line end
        // is read as a text of its own and stored as null, so "Fourth" moves on to slot 4, and
        // four lines of text need five slots.
        EXPECT_EQ(texts.At(3), nullptr) << crlf;
        EXPECT_STREQ(texts.At(4), "Fourth") << crlf;
    }
}

TEST(GuiLayout, FailuresAreReportedWithTheirTexts) {
    AssertionCatcher boxes;
    LayoutEntry e[3];
    ScreenLayout layout{3, e};
    // "Main" is in the file, but after a blank line, so the search must not reach it. A null text
    // table is accepted for a block without texts.
    EXPECT_FALSE(ReadBlock("Other\n\nMain\n", "Main", &layout, nullptr)) << "a blank line ends the search";
    // The block is found, but the layout wants three entries and the file ends after one.
    EXPECT_FALSE(ReadBlock("Main\n0, 1, 2, 3, 4, 5, A\n", "Main", &layout, nullptr));
    // One message for each failure, in the order of the calls. The two texts differ, so a missing
    // block can be told from a broken one.
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_NE(boxes.messages[0].find("Could not find layout info in GUI.TXT for screen 'Main'"), std::string::npos);
    EXPECT_NE(boxes.messages[1].find("Error reading GUI.TXT layout for 'Main'"), std::string::npos);
}

TEST(GuiLayout, DemoFileHasEveryScreenBlockWithItsCounts) {
    const std::string path = std::string(VARNOK_GAME_DIR) + "/Data/Base/GUI.TXT";
    struct Block {
        // These counts must agree with the demo's GUI.TXT: a block with fewer lines than its count
        // would fail or run into what follows. A change to a screen's layout has to be made here
        // too.
        const char* name;
        int entries, texts;
    } blocks[] = {{"Main", 5, 0},     {"Multiplayer", 37, 7}, {"ScenarioEditor", 51, 0},
                  {"Command", 59, 10}, {"Debrief", 69, 36},   {"Soldier", 24, 0},
                  {"Strategic", 56, 81}, {"BattleGroup", 66, 44}, {"Map", 4, 0}};
    AssertionCatcher boxes;
    for (const Block& b : blocks) {
        std::vector<LayoutEntry> e(b.entries);
        ScreenLayout layout{b.entries, e.data()};
        ScreenTextTable texts(static_cast<uint16_t>(b.texts));
        // Opened afresh for each block, so each search starts at the top and the order of the
        // blocks in the file does not matter.
        FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(ReadLayoutBlock(f, b.name, &layout, b.texts > 0 ? &texts : nullptr)) << b.name;
        std::fclose(f);
    }
    EXPECT_TRUE(boxes.messages.empty());
}

// The start-up check of GUI.TXT: the line and the reason of the first fault,
// on a file of two blocks ("Main": two layout lines and a text; "Map": one).
TEST(GuiLayout, StartUpCheckNamesTheLineAndTheFault) {
    const GuiBlockShape blocks[] = {{"Main", 2, 1}, {"Map", 1, 0}};
    // The text line has a comma and a per cent sign to show that texts are not checked like layout
    // lines. The second entry has an empty label, which is also sound.
    const std::string good =
        "# layouts\nMain\n0, 2, 1, 2, 3, 4, Play\n1, -1, 0, 0, 0, 0,\nA text, with anything: 100%\nMap\n"
        "0, 1, 2, 3, 4, 5, Back\n";
    // Replaces the first match only, and `from` must occur in the text: when it does not,
    // std::string::replace throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        return t.replace(t.find(from), from.size(), to);
    };
    std::string crlf;
    for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* problem;
    } cases[] = {
        {"sound", good, 0, ""},
        {"CR LF line ends", crlf, 0, ""},
        {"empty", "", 1, "the search for the block of screen 'Main' ends here without finding it"},
        {"cut inside a block", good.substr(0, good.find("1, -1")), 4, "the file ends inside the block of screen 'Main'"},
        {"cut before a text", good.substr(0, good.find("A text")), 5, "the file ends inside the block of screen 'Main'"},
        {"no second block", good.substr(0, good.find("Map")), 6,
         "the search for the block of screen 'Map' ends here without finding it"},
        {"blank line before a block", replaced("Map\n", "\nMap\n"), 6,
         "the search for the block of screen 'Map' ends here without finding it"},
        {"ids out of order", replaced("1, -1", "7, -1"), 4, "screen 'Main': the entry id is 7 where 1 belongs"},
        {"a number damaged", replaced("1, 2, 3, 4, Play", "1, 2x, 3, 4, Play"), 3,
         "screen 'Main': a layout line needs six numbers: id, image set, x, y, width, height"},
        {"five numbers", replaced("0, 1, 2, 3, 4, 5, Back", "0, 1, 2, 3, 4"), 7,
         "screen 'Map': a layout line needs six numbers: id, image set, x, y, width, height"},
        {"a label damaged", replaced("Play", "Pl\x93y"), 3, "screen 'Main': the line has characters a label cannot hold"},
    };
    for (const Case& c : cases) {
        FILE* f = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
        // fmemopen may refuse a buffer of length 0, so an empty temporary file stands for the
        // empty text.
        if (c.text.empty()) f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        const GuiFileProblem p = FindGuiLayoutProblem(f, blocks, 2);
        std::fclose(f);
        EXPECT_EQ(p.line, c.line) << c.what;
        EXPECT_EQ(p.what, c.problem) << c.what;
    }
    FILE* demo = std::fopen((std::string(VARNOK_GAME_DIR) + "/Data/Base/GUI.TXT").c_str(), "r");
    ASSERT_NE(demo, nullptr);
    // The check is held to the shipped file with the game's own table of block shapes, so a change
    // to either one alone shows here.
    EXPECT_EQ(FindGuiLayoutProblem(demo, kScreenGuiBlocks, kScreenGuiBlockCount).what, "");
    std::fclose(demo);
}

// --- popups ---

TEST(Popups, ClockSavedByTheFirstPopupOnly) {
    InstallBattleUiHooks();
    ResetBattleStateForTests();
    // first and second are popup kinds, 0 meaning no second popup. In the case of kind 2 over kind
    // 1, the clock is already stopped when the second opens; saving it again would store
    // "stopped", and closing would leave the battle standing.
    struct Case {
        const char* what;
        bool running;
        int first, second;
        bool after;
    } cases[] = {
        {"kind 5 leaves a running clock running", true, 5, 0, true},
        {"kind 5 leaves a stopped clock stopped", false, 5, 0, false},
        {"kind 1 stops and restores", true, 1, 0, true},
        {"a second popup does not overwrite the save", true, 1, 2, true},
        {"kind 5 over kind 1 still restores", true, 1, 5, true},
    };
    for (const Case& c : cases) {
        SetBattleClockRunning(c.running);
        OpenPopup("first", 7, c.first);
        // Kind 5 is left out because it does not touch the clock; what it must do is covered by
        // the check after closing.
        if (c.first != 5) EXPECT_FALSE(IsBattleClockRunning()) << c.what;
        if (c.second != 0) OpenPopup("second", 0, c.second);
        // One call is enough even when two popups were opened: the popup is gone and the clock is
        // as it was before the first.
        ClosePopup();
        EXPECT_EQ(IsBattleClockRunning(), c.after) << c.what;
        EXPECT_FALSE(IsPopupOpen());
    }
    SetBattleClockRunning(true);
    OpenTextPopup("free", 300);
    EXPECT_TRUE(IsBattleClockRunning()) << "kind 6 saves without stopping";
    EXPECT_TRUE(PopupBlocksInput());
    ClosePopup();
    std::string longText(5000, 'x');
    OpenPopup(longText.c_str(), 0, 1);
    // 5000 characters are cut to 4095 and not refused.
    EXPECT_EQ(std::strlen(GetPopupText()), 4095u);
    ClosePopup();
    ResetBattleStateForTests();
}

TEST(Popups, FittedBoxUsesItsOwnWidthAndHeight) {
    const Rect client{0, 0, 1000, 800};
    // The arguments are the text's width, the font height, the width limit and the client area.
    // The box adds 6 to the text's 200, and a line counts as 10 + 2 = 12, so the height is 42.
    const Rect narrow = FittedPopupBox(200, 10, 400, client);
    EXPECT_EQ(RectWidth(narrow), 206);
    EXPECT_EQ(RectHeight(narrow), 3 * 12 + 6) << "three lines high";
    // The text is wider than the limit, so the width is 400 + 6. 900 / 400 truncates to 2 lines
    // and 4 are added: 6 x 12 + 6 = 78.
    const Rect wide = FittedPopupBox(900, 10, 400, client);
    EXPECT_EQ(RectWidth(wide), 406);
    EXPECT_EQ(RectHeight(wide), 12 * (900 / 400 + 4) + 6);
    EXPECT_EQ(RectWidth(FittedPopupBox(900, 10, 0, client)), 406) << "no limit: 400";
}

// The tiled popup frame of both banks joins without seams: the middle tile
// is one colour and each edge piece is the same along the way it is laid,
// so that a popup's words never sit on a grid of lines.
TEST(Popups, TheTiledFrameHasNoSeams) {
    for (const char* name : {"ScrnGadg.gdg", "GameGadg.gdg"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(VARNOK_GAME_DIR) + "/Graphics/" + name;
        ASSERT_TRUE(LoadGadgetBankFile(path.c_str(), 0));
        // A piece may vary only across the direction it is laid in. The middle, 126, repeats both
        // ways and must be one colour; 127 and 132 repeat along x, 128 and 131 along y.
        struct Piece {
            int set;
            bool alongX, alongY;  // the piece repeats along x, along y
        } pieces[] = {{126, true, true}, {127, true, false}, {132, true, false}, {128, false, true}, {131, false, true}};
        for (const Piece& p : pieces) {
            GadgetFrameInfo f;
            // The order counts: the frame is looked at only once it was found. The 32-bit check is
            // needed because the lambda below reads four bytes for each pixel.
            ASSERT_TRUE(GetGadgetFrame(p.set, 0, &f) && f.pixels != nullptr && f.is32) << p.set;
            // Rows follow each other without padding, width x 4 bytes each. memcpy is used because
            // the pixels are plain bytes and may not be aligned for a 32-bit read.
            const auto at = [&](uint32_t x, uint32_t y) {
                uint32_t v = 0;
                std::memcpy(&v, f.pixels + (static_cast<size_t>(y) * f.width + x) * 4, 4);
                return v;
            };
            int seams = 0;
            for (uint32_t y = 0; y < f.height; ++y)
                for (uint32_t x = 0; x < f.width; ++x) {
                    // Comparing with the first pixel of the row, or of the column below, is
                    // enough: when each equals the first, they are all the same.
                    if (p.alongX && at(x, y) != at(0, y)) ++seams;
                    if (p.alongY && at(x, y) != at(x, 0)) ++seams;
                }
            EXPECT_EQ(seams, 0) << "set " << p.set;
        }
        // Unloaded before the next bank is loaded, so the second round cannot read frames of the
        // first.
        UnloadGadgetBank();
    }
}

// --- screen switch ---

struct Recorder {
    std::vector<std::string> calls;
};
// One log for all the fake screens, outside them, because a screen also records its own deletion.
Recorder gRec;

// Writes the calls it gets into gRec with its name, so a test can compare the order across several
// screens. Draw and Idle are left silent, as they would fill the log without saying anything about
// the switch.
class FakeScreen : public QVScreen {
public:
    explicit FakeScreen(std::string name) : QVScreen(1), name_(std::move(name)) {}
    ~FakeScreen() override { gRec.calls.push_back("delete " + name_); }
    void Enter() override {
        SetCurrentScreen(this);
        gRec.calls.push_back("enter " + name_);
    }
    void Leave() override { gRec.calls.push_back("leave " + name_); }
    void Draw() override {}
    void OnKey(InputEvent*) override { gRec.calls.push_back("key " + name_); }
    void OnMouseDown(InputEvent*) override { gRec.calls.push_back("down " + name_); }
    // Records the modifiers too, so the test sees what reaches a screen and not only that the
    // event came.
    void OnMouseUp(InputEvent* e) override { gRec.calls.push_back("up " + name_ + " " + std::to_string(e->modifiers)); }
    void Idle() override {}

private:
    std::string name_;
};

// The begin-battle flags and, with them, those the screens above the kit add.
TEST(ScreenSwitch, BeginFlagsResetWithTheScreensFlags) {
    ResetScreenManagerForTests();
    static int cleared = 0;
    cleared = 0;
    // Kept in a variable so that both calls below pass the same pointer. Two lambdas written out
    // separately would be two functions and would not count as one.
    void (*once)() = [] { cleared += 1; };
    AddBeginFlagsClearer(once);
    AddBeginFlagsClearer(once);  // added once only
    // Adds 10 so that the sum tells the two apart: 11 is one run of each, while 12 would mean the
    // first was added twice. The null in the next line must be ignored.
    AddBeginFlagsClearer([] { cleared += 10; });
    AddBeginFlagsClearer(nullptr);
    SetLocalWaitingToBegin(true);
    SetPeerReadyToBegin(true);
    ResetBeginFlags();
    EXPECT_FALSE(IsLocalWaitingToBegin());
    EXPECT_FALSE(IsPeerReadyToBegin());
    EXPECT_EQ(cleared, 11);
    ResetScreenManagerForTests();
    // The manager was reset, so this call must find no clearers left and the sum stays at 11.
    ResetBeginFlags();
    EXPECT_EQ(cleared, 11) << "forgotten with the manager";
}

TEST(ScreenSwitch, ModesHistoryRoutingAndDeferredMovies) {
    InstallBattleUiHooks();
    ResetScreenManagerForTests();
    ResetBattleStateForTests();
    gRec.calls.clear();
    // Registers functions that make the screens, not the screens themselves. The other modes used
    // below (2, 14 and 20) have no maker here, so they add nothing to the log.
    for (int mode : {5, 8, 17, 11})
        RegisterScreenMaker(mode, [mode] { return new FakeScreen("s" + std::to_string(mode)); });
    InitScreenManager();
    ScreenPort();
    SetScreenMode(kScreenModeStartup);
    InputEvent press{kInputButtonDown, 0, 5, 5, 0};
    RouteMouseEvent(&press);
    EXPECT_TRUE(gRec.calls.empty()) << "the start-up page drops presses";
    AdvanceScreenMode();
    EXPECT_EQ(GetScreenMode(), 5);
    RouteMouseEvent(&press);
    // The release goes in with modifiers 0x800 and reaches the screen as 16384, which is 0x4000:
    // the routing translates the bits on the way.
    InputEvent up{kInputButtonUp, 0, 5, 5, 0x800};
    RouteMouseEvent(&up);
    SetScreenMode(5);  // re-entered without leaving
    AdvanceScreenMode();
    EXPECT_EQ(GetScreenMode(), 8);
    // "enter s5" comes twice with no "leave s5" between them, since setting the current mode again
    // enters the same screen anew. The real change leaves the old screen before it enters the
    // next.
    std::vector<std::string> want = {"enter s5", "down s5", "up s5 16384", "enter s5", "leave s5", "enter s8"};
    EXPECT_EQ(gRec.calls, want);
    // Suspended: a movie mode is deferred, the screen left, input dropped.
    gRec.calls.clear();
    SuspendGame();
    // Only "leave s8" may follow. The new mode waits, the manager counts as switching, and the
    // press sent meanwhile reaches no screen.
    SetScreenMode(2);
    EXPECT_TRUE(IsScreenSwitching());
    RouteMouseEvent(&press);
    EXPECT_EQ(gRec.calls, std::vector<std::string>{"leave s8"});
    ResumeSuspendedGame();
    // Resuming comes first; the waiting mode is then applied, which also ends the switching state.
    ApplyDeferredScreenMode();
    EXPECT_EQ(GetScreenMode(), 2);
    EXPECT_FALSE(IsScreenSwitching());
    // Which mode follows depends on whether videos are to be played, so the test asks the same
    // question and holds on machines set up either way.
    EXPECT_EQ(GetFollowOnScreenMode(), ShouldPlayVideos() ? 1 : 3);
    // The history keeps ten; the strategic map does not return.
    for (int i = 0; i < 11; ++i) SetScreenMode(i % 2 == 0 ? 14 : 20);
    EXPECT_EQ(GetScreenModeHistory(9), 20);
    SetScreenMode(17);
    // There are earlier modes in the history, yet the mode stays at 17.
    ReturnToPreviousScreen();
    EXPECT_EQ(GetScreenMode(), 17);
    gRec.calls.clear();
    ResetScreenManagerForTests();
    // Four makers were registered, but mode 11 was never set. A screen is made only when its mode
    // is first needed, so just those of 5, 8 and 17 are there to delete.
    EXPECT_EQ(gRec.calls.size(), 3u) << "every made screen deleted";
}
}  // namespace
