// A scripted headless run of the front end: the start-up page, the splash
// page, then the kit's own test screen built from the "UiTest" block of the
// demo GUI.TXT, driven by mouse events through the screen routing and checked
// by reading back pixels of rendered frames. Expected colours come from the
// gadget bank's frames and the palette, so the probes follow the demo data.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/Surfaces.h"
#include "core/InputState.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "ui/TextStyles.h"
#include "ui/UiButtons.h"
#include "ui/UiHooks.h"
#include "sound/SoundThread.h"
#include "battle/sim/BattleState.h"
#include "battle/view/BattleView.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/render.h"
#include "platform/window.h"

namespace {
// The kit's sets n = 0..20 lie at kKit + n in the screens bank.
constexpr int kKit = 951;
uint32_t gFakeNow = 1000;
bool gButtonHeld = false;
std::vector<int> gSounds;

std::string Str(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Slots of the UiTest block (the built-in types; GUI.TXT gives geometry and labels).
enum Slot {
    kPush, kPlain, kRepeat, kToggle, kCheck, kOption, kPressRelease, kIndicator, kPicture, kImage16, kStretched,
    kImage17, kNone, kHotspot, kTextImage, kScrollBar, kPad, kDragItem, kSlider, kTextList, kPopupList, kItemList,
    kDrawer, kSlotCount
};
constexpr uint32_t kTypes[kSlotCount] = {
    kGadgetPush,      kGadgetPlainPush, kGadgetAutoRepeat, kGadgetToggle,     kGadgetCheck,     kGadgetOption,
    kGadgetPressRelease, kGadgetIndicator, kGadgetPicture, kGadgetImage16,    kGadgetStretched, kGadgetImage17,
    kGadgetNone,      kGadgetTextHotspot, kGadgetTextImage, kGadgetScrollBar, kGadgetPad,       kGadgetDragItem,
    kGadgetSlider,    kGadgetTextList,  kGadgetPopupList,  kGadgetItemList,   kGadgetDrawer};

// The test screen: one gadget of every type, compound ones initialised the
// way a real screen does in its Enter. It records the gadget ids its events
// produce and the push button's releases.
class UiTestScreen : public QVScreen {
public:
    UiTestScreen() : QVScreen(0) {
        layout_.count = kSlotCount;
        layout_.entries = entries_;
        for (int i = 0; i < kSlotCount; ++i) {
            entries_[i].id = i;
            entries_[i].type = static_cast<int32_t>(kTypes[i]);
        }
    }
    // The drawer owns its carried set (not the gadgets in it).
    ~UiTestScreen() override = default;

    void Enter() override {
        QVScreen::Enter();
        layoutLoaded = LoadLayout("UiTest", &layout_, &texts_);
        BuildGadgets(layout_);
        GadgetSet* set = gadgets;
        GadgetSet::Put(NewScrollBarGadget(&layout_, nullptr, kScrollBar, kKit + 6, kKit + 8, kKit + 7, true), set, kScrollBar);
        InitScrollBar(Get(kScrollBar), 0, 20, 0, &UiTestScreen::Scrolled, this, 100, 1, 5);
        GadgetSet::Put(NewDragSourceGadget(&layout_, nullptr, kPad, kKit + 12), set, kPad);
        InitDragSource(Get(kPad), 0, 100, 0, 100, 0, 0, nullptr, nullptr, 0, 1.0f, 1.0f);
        GadgetSet::Put(NewDragItemGadget(&layout_, nullptr, kDragItem), set, kDragItem);
        InitDragItem(Get(kDragItem), nullptr, nullptr, false);
        SetupSlider(Get(kSlider), 0, 4, 0, kKit + 10);
        InitListGadget(Get(kTextList), kKit + 15, 5, 0, 0, 0, &texts_, -1, nullptr);
        InitListGadget(Get(kPopupList), kKit + 15, 5, 0, 0, 0, &texts_, -1, nullptr);
        // The pop-up list's rectangle is where it pops up, which ShowPopupList
        // sets; until then it answers at its button only.
        Get(kPopupList)->rect = Get(kPopupList)->originalRect;
        const LayoutEntry& il = entries_[kItemList];
        const Rect itemRect{0, 0, 24, 24};
        GadgetSet::Put(NewItemListGadget(GetScreenPort(), Rect{il.x, il.y, il.x + il.width, il.y + il.height},
                                         &itemRect, 4, false),
                       set, kItemList);
        for (int i = 0; i < 30; ++i) AddItemListItem(Get(kItemList), kKit + 17, nullptr, nullptr, nullptr, nullptr);
        GadgetSet::Put(NewDrawerGadget(&layout_, nullptr, kDrawer, nullptr), set, kDrawer);
        carried_ = NewGadgetSet(GetScreenPort(), 0);
        const Rect closed{entries_[kDrawer].x, entries_[kDrawer].y + 60, entries_[kDrawer].x + 100,
                          entries_[kDrawer].y + 90};
        InitDrawer(Get(kDrawer), 0, 0, closed, carried_, 0);
        SetGadgetLink(Get(kPush), reinterpret_cast<void*>(+[](Gadget*, int inside) { gPushReleases += inside; }));
        // The hold toggles a check box on a release inside; its callback only acts.
        SetGadgetLink(Get(kCheck), reinterpret_cast<void*>(+[](Gadget*, int) {}));
        SetRenderContext(GetScreenPort());
    }
    // The whole screen is drawn every frame, from its background up.
    void Draw() override {
        ClearScreen();
        DrawGadgetSet(gadgets);
    }
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent* e) override { ids.push_back(GadgetSetHandleMouse(gadgets, e->x, e->y, e->modifiers)); }
    void OnMouseUp(InputEvent* e) override { GadgetSetHandleMouse(gadgets, e->x, e->y, kMouseRelease); }
    // The wheel steps the scroll bar, which scrolls the item list.
    void OnWheel(InputEvent* e) override {
        Gadget* bar = Get(kScrollBar);
        const int pos = GetScrollPosition(bar) + (e->key < 0 ? 1 : -1);
        ScrollBarParts* p = bar->scrollParts;
        p->position = static_cast<int16_t>(pos < p->minimum ? p->minimum : (pos > p->maximum ? p->maximum : pos));
        LayoutScrollThumb(bar);
        Scrolled(this);
    }
    void Idle() override { UpdateGadgetHover(gadgets); }

    Gadget* Get(int slot) const { return GetGadget(gadgets, slot); }
    const LayoutEntry& Entry(int slot) const { return entries_[slot]; }
    static void Scrolled(void* self) {
        auto* s = static_cast<UiTestScreen*>(self);
        auto* items = static_cast<ItemListData*>(s->Get(kItemList)->typeData);
        items->start = static_cast<int16_t>(GetScrollPosition(s->Get(kScrollBar)));
    }

    static int gPushReleases;
    bool layoutLoaded = false;
    std::vector<int> ids;

private:
    LayoutEntry entries_[kSlotCount];
    ScreenLayout layout_;
    ScreenTextTable texts_{2};
    GadgetSet* carried_ = nullptr;
};
int UiTestScreen::gPushReleases = 0;

class UiScriptedRun : public ::testing::Test {
protected:
    static constexpr int kWidth = kDesignWidth;
    static constexpr int kHeight = kDesignHeight;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            return kIdOk;
        });
        InitDirectorySlots();
        InitGameFolders();
        const auto folder = std::filesystem::temp_directory_path() / ("varnok-uirun-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        CheckRegistryKeyIn(folder.string());
        SetSetting(kSetWindowed, 1);
        window_ = SDL_CreateWindow("ui run", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(InitDirect3D(window_));
        // Every index its own colour, so that palette fills are told apart.
        uint8_t palette[768];
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(i);
            palette[3 * i + 1] = static_cast<uint8_t>(i * 3);
            palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
        }
        LoadPaletteFromBytes(palette);
        gFakeNow = 1000;
        gButtonHeld = false;
        SetPlatformClockOverride([] { return gFakeNow; });
        SetGadgetButtonProbe([] { return gButtonHeld; });
        PlatformResetInputState();
        ClearCursorOffset();
        ReleasePointerCapture();
        ResetScreenManagerForTests();
        InstallBattleUiHooks();
        ResetBattleStateForTests();
        ResetGuiFileMissingFlag();
        CreateStatusBanner();
        ASSERT_TRUE(LoadGadgetBank(0));
        UiTestScreen::gPushReleases = 0;
    }

    void TearDown() override {
        ClosePopup();
        ResetScreenManagerForTests();
        FreeStatusBanner();
        UnloadGadgetBank();
        ResetBattleStateForTests();
        ForgetGadgetHold();
        ReleasePointerCapture();
        PlatformResetInputState();
        SetGadgetButtonProbe(nullptr);
        SetPlatformClockOverride({});
        ShutdownDirect3D();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        FreeGameFolders();
        FreeDirectoryPaths();
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
    }

    // One frame as the frame renderer paints it.
    static void Frame() {
        RenderSetTarget(nullptr);
        PaintScreenMode();
    }
    static uint32_t Pixel(int x, int y) {
        uint32_t p = 0;
        RenderReadPixels(nullptr, x, y, 1, 1, &p, 4);
        return p;
    }
    // Pixel (x, y) of frame f of set s of the loaded bank, as 0xAARRGGBB.
    static uint32_t BankPixel(int set, int frame, int x, int y) {
        GadgetFrameInfo info;
        if (!GetGadgetFrame(set, frame, &info) || info.pixels == nullptr || !info.is32) return 0;
        const uint8_t* p = info.pixels + (static_cast<size_t>(y) * info.width + x) * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    static uint32_t Palette(int index) { return GetPaletteColor(static_cast<uint8_t>(index), 255); }
    static ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3) {
        for (int s = 0; s <= 16; s += 8) {
            const int a = (got >> s) & 0xFF, b = (want >> s) & 0xFF;
            if (std::abs(a - b) > tolerance)
                return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
        }
        return ::testing::AssertionSuccess();
    }

    // Scripted input through the screen routing. Moves update the window's
    // pointer as a motion event does, then run the screens' idle step.
    static void MoveTo(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        PlatformTranslateEvent(e);
        ScreenIdle();
    }
    static void Press(int x, int y) {
        MoveTo(x, y);
        gButtonHeld = true;
        InputEvent e{kInputButtonDown, 0, x, y, kMousePress};
        RouteMouseEvent(&e);
    }
    static void Release(int x, int y) {
        MoveTo(x, y);
        gButtonHeld = false;
        InputEvent e{kInputButtonUp, 0, x, y, 0};
        RouteMouseEvent(&e);
    }
    static void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    static void Wheel(int delta) {
        InputEvent e{kInputWheel, delta, 0, 0, 0};
        RouteMouseEvent(&e);
    }

    // The start-up page with its banner, the splash page, then the test
    // screen as the main menu's follow-on mode.
    UiTestScreen* BringUpTestScreen() {
        SpecialModeHandlers special;
        special.enterMovie = [this](int mode) { movies_.push_back(mode); };
        special.paintMovie = [](int) { RenderFillRect(0, 0, 8, 8, 0xFF00FF00u, false); };
        SetSpecialModeHandlers(special);
        InitScreenManager();
        // After the manager's own registrations: the test screen takes the main menu's place.
        RegisterScreenMaker(kScreenModeMainMenu, [] { return new UiTestScreen; });
        ScreenPort();
        SetScreenMode(kScreenModeStartup);
        const Rect banner = StatusBannerRect(GetScreenPort(), nullptr);
        const int bx = banner.right - 8, by = banner.top + 6;
        EXPECT_TRUE(Near(Pixel(bx, by), Palette(255))) << "cleared before the first frame";
        Frame();
        EXPECT_TRUE(IsStatusBannerVisible());
        EXPECT_TRUE(Near(Pixel(bx, by), Palette(247))) << "the start-up page shows the banner";
        SetScreenMode(kScreenModeSplash);
        EXPECT_FALSE(IsStatusBannerVisible()) << "a switch hides the banner";
        Frame();
        EXPECT_TRUE(Near(Pixel(bx, by), Palette(255)));
        EXPECT_TRUE(Near(Pixel(2, 2), 0xFF00FF00u)) << "the splash page paints";
        AdvanceScreenMode();
        EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
        EXPECT_EQ(movies_, std::vector<int>{kScreenModeSplash});
        auto* screen = static_cast<UiTestScreen*>(GetScreenObject(kScreenModeMainMenu));
        EXPECT_EQ(GetCurrentScreen(), screen);
        return screen;
    }

    std::vector<std::string> boxes_;
    std::vector<int> movies_;
    SDL_Window* window_ = nullptr;

private:
    std::string savedCwd_;
};

TEST_F(UiScriptedRun, StartupSplashAndEveryGadgetDrivenByEvents) {
    UiTestScreen* s = BringUpTestScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->layoutLoaded);
    EXPECT_TRUE(boxes_.empty());
    for (int i = 0; i < kSlotCount; ++i) {
        ASSERT_NE(s->Get(i), nullptr) << i;
        EXPECT_EQ(s->Get(i)->type, kTypes[i]) << i;
    }
    EXPECT_STREQ(s->Get(kPush)->label, "Push") << "label from GUI.TXT";
    Frame();

    // Push button: pressed frame while held, up frame after; one release inside.
    Gadget* push = s->Get(kPush);
    const int px = push->originalRect.left + 5, py = push->originalRect.top + 5;
    ASSERT_FALSE(Near(BankPixel(kKit + 1, 0, 5, 5), BankPixel(kKit + 1, 1, 5, 5)));
    EXPECT_TRUE(Near(Pixel(px, py), BankPixel(kKit + 1, 0, 5, 5)));
    Press(px + 20, py + 5);
    EXPECT_EQ(GetCapturedGadget(), push);
    Frame();
    EXPECT_TRUE(Near(Pixel(px, py), BankPixel(kKit + 1, 1, 5, 5))) << "pressed frame";
    MoveTo(900, 700);
    Frame();
    EXPECT_TRUE(Near(Pixel(px, py), BankPixel(kKit + 1, 1, 5, 5))) << "pointer left: still drawn pressed while held";
    Release(px + 20, py + 5);
    Frame();
    EXPECT_TRUE(Near(Pixel(px, py), BankPixel(kKit + 1, 3, 5, 5))) << "released under the pointer: hover frame";
    EXPECT_EQ(UiTestScreen::gPushReleases, 1);
    EXPECT_EQ(GetPointerMode(), 0);

    // Check box: toggled on release inside; the on and off frames differ.
    Gadget* check = s->Get(kCheck);
    const int cx = check->originalRect.left + 12, cy = check->originalRect.top + 12;
    EXPECT_TRUE(Near(Pixel(cx, cy), BankPixel(kKit + 3, 3, 12, 12))) << "off";
    Click(cx, cy);
    EXPECT_TRUE(check->state & kGadgetOn);
    Frame();
    EXPECT_TRUE(Near(Pixel(cx, cy), BankPixel(kKit + 3, 0, 12, 12))) << "on";
    // Toggle: flips on the press itself.
    Gadget* toggle = s->Get(kToggle);
    const int tx = toggle->originalRect.left + 12, ty = toggle->originalRect.top + 12;
    Click(tx, ty);
    ASSERT_FALSE(s->ids.empty());
    EXPECT_EQ(s->ids.back(), kToggle) << "the press answers with the toggle's id";
    Frame();
    EXPECT_TRUE(toggle->state & kGadgetOn);
    EXPECT_TRUE(Near(Pixel(tx, ty), BankPixel(kKit + 2, 1, 12, 12)));

    // Slider: the thumb dragged to the far end, drawn there.
    Gadget* slider = s->Get(kSlider);
    const int sy = slider->rect.top + 6;
    EXPECT_TRUE(Near(Pixel(slider->rect.left + 20, sy), BankPixel(kKit + 10, 0, 10, 6))) << "thumb at the start";
    Press(slider->rect.left + 20, sy);
    EXPECT_TRUE(slider->state & kGadgetCaptured);
    MoveTo(slider->rect.left + 100, sy);
    Release(slider->rect.right - 3, sy);
    EXPECT_EQ(GetSliderValue(slider), 4);
    Frame();
    EXPECT_TRUE(Near(Pixel(slider->rect.right - 20, sy), BankPixel(kKit + 10, 0, 10, 6))) << "thumb at the end";
    EXPECT_TRUE(Near(Pixel(slider->rect.left + 20, sy), BankPixel(kKit + 9, 0, 20, 6))) << "track where it was";

    // Scroll bar: drag the thumb to the bottom, then the wheel steps it back.
    Gadget* bar = s->Get(kScrollBar);
    const ScrollBarParts* sp = bar->scrollParts;
    const int thumbX = sp->thumb.left + 8, thumbY = sp->thumb.top + 12;
    const int endY = sp->track.bottom - 12;
    const uint32_t thumbColour = BankPixel(kKit + 8, 0, 8, 12);
    Frame();
    EXPECT_TRUE(Near(Pixel(thumbX, thumbY), thumbColour));
    EXPECT_FALSE(Near(Pixel(thumbX, endY), thumbColour));
    Press(thumbX, thumbY);
    MoveTo(thumbX, thumbY + 60);
    MoveTo(thumbX, 2000);
    Release(thumbX, 2000);
    EXPECT_EQ(GetScrollPosition(bar), 20);
    auto* items = static_cast<ItemListData*>(s->Get(kItemList)->typeData);
    EXPECT_EQ(items->start, 20) << "the item list scrolled with the bar";
    Frame();
    EXPECT_FALSE(Near(Pixel(thumbX, thumbY), thumbColour)) << "the thumb left the top";
    EXPECT_TRUE(Near(Pixel(thumbX, endY), thumbColour)) << "and is drawn at the bottom";
    Wheel(120);
    Wheel(120);
    EXPECT_EQ(GetScrollPosition(bar), 18);
    EXPECT_EQ(items->start, 18);

    // Position pad: dragging the marker to the far corner.
    Gadget* pad = s->Get(kPad);
    const PadParts* pp = pad->padParts;
    Press(pp->marker.left + 5, pp->marker.top + 5);
    MoveTo(pp->pad.right + 50, pp->pad.bottom + 50);
    Release(pp->pad.right + 50, pp->pad.bottom + 50);
    EXPECT_EQ(pp->marker.right, pp->pad.right);
    EXPECT_EQ(pp->marker.bottom, pp->pad.bottom);
    Frame();
    EXPECT_TRUE(Near(Pixel(pp->marker.left + 5, pp->marker.top + 5), BankPixel(kKit + 12, 0, 5, 5))) << "marker moved";
    EXPECT_TRUE(Near(Pixel(pp->pad.left + 5, pp->pad.top + 5), BankPixel(kKit + 11, 0, 5, 5))) << "pad uncovered";

    // Drag item: carried over the picture and dropped on it as a target.
    Gadget* item = s->Get(kDragItem);
    Gadget* target = s->Get(kPicture);
    AddDropTarget(item, target, 4, 4);
    const Rect home = item->rect;
    Press(home.left + 16, home.top + 16);
    MoveTo(target->rect.left + 30, target->rect.top + 30);
    Frame();
    EXPECT_TRUE(Near(Pixel(target->rect.left + 30, target->rect.top + 30), BankPixel(kKit + 13, 0, 16, 16))) << "carried";
    EXPECT_FALSE(Near(Pixel(home.left + 16, home.top + 16), BankPixel(kKit + 13, 0, 16, 16))) << "gone from home";
    Release(target->rect.left + 30, target->rect.top + 30);
    EXPECT_EQ(item->rect.left, target->originalRect.left + 4);
    EXPECT_EQ(item->rect.top, target->originalRect.top + 4);
    Frame();
    EXPECT_TRUE(Near(Pixel(item->rect.left + 16, item->rect.top + 16), BankPixel(kKit + 13, 0, 16, 16)));

    // Text list: opened by a press, a row picked by the next.
    Gadget* list = s->Get(kTextList);
    auto* ld = static_cast<ListData*>(list->typeData);
    const int lx = list->rect.left + 117, ly = list->rect.bottom + 94;  // rows open below the button
    Frame();
    EXPECT_FALSE(Near(Pixel(lx, ly), BankPixel(kKit + 15, 0, 117, 94)));
    Click(list->rect.left + 10, list->rect.top + 10);
    EXPECT_TRUE(ld->open);
    Frame();
    EXPECT_TRUE(Near(Pixel(lx, ly), BankPixel(kKit + 15, 0, 117, 94))) << "open list drawn";
    ASSERT_GT(ListRowHeight(ld), 0);
    Click(list->rect.left + 10, list->rect.bottom + ListRowHeight(ld) + 2);
    EXPECT_FALSE(ld->open);
    EXPECT_EQ(GetListSelection(list), 1);
    EXPECT_STREQ(ld->rowTexts[1], "Row text 2") << "texts from GUI.TXT";
    Frame();
    EXPECT_FALSE(Near(Pixel(lx, ly), BankPixel(kKit + 15, 0, 117, 94))) << "closed again";

    // Drawer: a press slides it open after its delay.
    Gadget* drawer = s->Get(kDrawer);
    const Rect closed = drawer->rect;
    EXPECT_TRUE(Near(Pixel(closed.left + 10, closed.top + 10), BankPixel(kKit + 16, 1, 10, 10))) << "closed frame";
    Click(drawer->rect.left + 50, drawer->rect.top + 10);
    gFakeNow += 150;
    Frame();
    EXPECT_TRUE(IsDrawerOpen(drawer));
    EXPECT_EQ(drawer->rect.top, s->Entry(kDrawer).y);
    Frame();
    EXPECT_TRUE(Near(Pixel(drawer->rect.left + 10, drawer->rect.top + 10), BankPixel(kKit + 16, 0, 10, 10))) << "open frame";
    EXPECT_FALSE(Near(Pixel(closed.left + 10, closed.top + 10), BankPixel(kKit + 16, 1, 10, 10))) << "slid away";
}

TEST_F(UiScriptedRun, BackgroundPortsAndTheGrowingDrawerPicture) {
    UiTestScreen* s = BringUpTestScreen();
    ASSERT_NE(s, nullptr);

    // Position pad: the background port's surface stretched over the pad.
    Gadget* pad = s->Get(kPad);
    const Rect padRect = pad->padParts->pad;
    GraphicsPort* padPort = nullptr;
    Rect all{0, 0, 8, 8};
    NewOffscreenPort(&padPort, all, 32);
    ASSERT_NE(padPort, nullptr);
    ASSERT_TRUE(FillSurfaceRect(&padPort->surface, &all, 0xFF204060u));
    pad->padParts->background = padPort;  // the pad frees it
    Frame();
    // The marker sits at the top-left corner (values 0).
    EXPECT_TRUE(Near(Pixel(padRect.right - 3, padRect.bottom - 3), 0xFF204060u)) << "stretched over the pad";
    EXPECT_TRUE(Near(Pixel(padRect.left + 3, padRect.bottom - 3), 0xFF204060u));

    // Drag item: the saved background goes back under it only when it needs redrawing.
    Gadget* item = s->Get(kDragItem);
    const Rect itemRect = item->rect;
    GraphicsPort* itemPort = nullptr;
    const Rect saved{itemRect.left - 10, itemRect.top - 10, itemRect.right + 10, itemRect.bottom + 10};
    NewOffscreenPort(&itemPort, saved, 32);
    ASSERT_NE(itemPort, nullptr);
    Rect fill = saved;  // the surface keeps the screen's coordinates
    ASSERT_TRUE(FillSurfaceRect(&itemPort->surface, &fill, 0xFF603010u));
    item->dragParts->background = itemPort;
    item->imageSet = -1;  // nothing drawn over the copy
    item->dragParts->needsRedraw = 1;
    Frame();
    EXPECT_TRUE(Near(Pixel(itemRect.left + 2, itemRect.top + 2), 0xFF603010u)) << "copied under the item";
    EXPECT_FALSE(Near(Pixel(itemRect.left - 5, itemRect.top - 5), 0xFF603010u)) << "only under the item";
    Frame();
    EXPECT_FALSE(Near(Pixel(itemRect.left + 2, itemRect.top + 2), 0xFF603010u)) << "needs-redraw was cleared";

    // Drawer sliding down from a 10-pixel strip: half-way it shows the lower
    // 20 rows of its picture, the part at its leading edge.
    Gadget* drawer = s->Get(kDrawer);
    auto* d = static_cast<DrawerData*>(drawer->typeData);
    const int ox = d->open.left, oy = d->open.top;
    ASSERT_EQ(RectHeight(d->open), 30);
    InitDrawer(drawer, 0, 0, Rect{ox, oy, ox + 100, oy + 10}, d->carried, 0);
    Frame();
    Click(ox + 50, oy + 5);
    gFakeNow += 50;
    Frame();
    EXPECT_EQ(drawer->rect.top, oy);
    EXPECT_EQ(drawer->rect.bottom, oy + 20);
    Rect frame{};
    GetGadgetFrameRect(kKit + 16, &frame, 0);
    ASSERT_GE(frame.bottom, 20);
    EXPECT_TRUE(Near(Pixel(ox + 10, oy + 2), BankPixel(kKit + 16, 0, 10, frame.bottom - 20 + 2)));
    gFakeNow += 60;
    Frame();
    EXPECT_TRUE(IsDrawerOpen(drawer));
    EXPECT_EQ(drawer->rect.bottom, oy + 30);
}

TEST_F(UiScriptedRun, PopupsOfEveryKindCoverTheScreenAndKeepTheClock) {
    UiTestScreen* s = BringUpTestScreen();
    ASSERT_NE(s, nullptr);
    Frame();
    struct Case {
        const char* what;
        int kind;
        bool stops;  // stops a running clock while open
    } cases[] = {
        {"message", 1, true}, {"pause", 2, true}, {"at a rectangle", 3, true}, {"record", 4, true},
        {"plain", 5, false}, {"fitted text", 6, false}, {"briefing", 7, false},
    };
    const PopupRecordEntry entries[2] = {{"Caption"}, {"Record text"}};
    const PopupRecord record{2, entries, 10, 12};
    SetSideBriefing(0, "The briefing of side one.");
    for (const Case& c : cases) {
        for (bool running : {true, false}) {
            SetBattleClockRunning(running);
            Frame();
            // A probe inside where the popup's box will be, away from its texts.
            int x = 314, y = 326;  // the message box centred on the screen
            uint32_t want = Palette(250);
            if (c.kind == 3) x = y = 105;  // over the push button
            if (c.kind == 4) {
                Gadget* pad = s->Get(kPad);
                x = pad->rect.left + 5;
                y = pad->rect.top + 5;
                want = Palette(255);
            }
            if (c.kind >= 6) want = BankPixel(133, 0, 0, 0);
            const uint32_t before = Pixel(x, y);
            Rect at{20, 20, 0, 0};
            switch (c.kind) {
                case 3: OpenPopupAtRect(record, &at); break;
                case 4: OpenRecordPopup(record); break;
                case 6: OpenTextPopup("A text popup fitted to its words.", 300); break;
                case 7: OpenBriefingPopup(); break;
                default: OpenPopup("A message.", 0, c.kind); break;
            }
            EXPECT_EQ(GetOpenPopupKind(), c.kind) << c.what;
            EXPECT_EQ(IsBattleClockRunning(), running && !c.stops) << c.what;
            Frame();
            const Rect b = GetPopupBoxRect();
            ASSERT_GT(RectWidth(b), 20) << c.what;
            if (c.kind >= 6) {
                x = b.left;  // the top-left corner piece of the tiled frame
                y = b.top;
            }
            EXPECT_TRUE(RectContains(b, x, y)) << c.what;
            if (c.kind < 6) {
                EXPECT_FALSE(Near(before, want)) << c.what << ": the probe shows a change";
            }
            EXPECT_TRUE(Near(Pixel(x, y), want)) << c.what;
            ClosePopup();
            EXPECT_EQ(IsBattleClockRunning(), running) << c.what << " restores";
            EXPECT_FALSE(IsPopupOpen());
            Frame();
            if (c.kind < 6) {
                EXPECT_TRUE(Near(Pixel(x, y), before)) << c.what << ": uncovered after closing";
            }
        }
    }
    // A popup opened over another: the first save stands, also under kind 5.
    for (int second : {2, 5, 6}) {
        SetBattleClockRunning(true);
        OpenPopup("first", 0, 1);
        OpenPopup("second", 0, second == 6 ? 1 : second);
        if (second == 6) OpenTextPopup("third", 200);
        EXPECT_FALSE(IsBattleClockRunning());
        Frame();
        ClosePopup();
        EXPECT_TRUE(IsBattleClockRunning()) << "second kind " << second;
    }
}

// A fitted text popup keeps its words inside its frame: nothing outside the
// stored box changes, and no word is cut.
TEST_F(UiScriptedRun, AFittedTextPopupKeepsItsWordsInsideItsFrame) {
    UiTestScreen* s = BringUpTestScreen();
    ASSERT_NE(s, nullptr);
    SetBattleClockRunning(false);
    for (int limit : {128, 400}) {
        Frame();
        std::vector<uint32_t> before(kWidth * kHeight);
        RenderReadPixels(nullptr, 0, 0, kWidth, kHeight, before.data(), kWidth * 4);
        OpenTextPopup("A side has no home map.", limit);
        Frame();
        const Rect b = GetPopupBoxRect();
        // The words' box (the text's width + 6, three 12-pixel lines + 6 when
        // it fits the limit, else the limit + 6) with the 7-pixel frame around.
        if (limit == 128) EXPECT_EQ(RectWidth(b), 148);
        else EXPECT_EQ(RectHeight(b), 56);
        std::vector<uint32_t> after(kWidth * kHeight);
        RenderReadPixels(nullptr, 0, 0, kWidth, kHeight, after.data(), kWidth * 4);
        int changedOutside = 0, changedInside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool differs = before[y * kWidth + x] != after[y * kWidth + x];
                if (RectContains(b, x, y)) changedInside += differs;
                else changedOutside += differs;
            }
        EXPECT_EQ(changedOutside, 0) << "limit " << limit;
        EXPECT_GT(changedInside, 0) << "limit " << limit;
        // Every stroke of the words shows: as many pixels in the text's colour
        // as the same words drawn as wide with room to spare below.
        auto inked = [](const std::vector<uint32_t>& screen, const Rect& r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) n += Near(screen[y * kWidth + x], Palette(249), 0) ? 1 : 0;
            return n;
        };
        const int shown = inked(after, Rect{b.left + 7, b.top + 7, b.right - 7, b.bottom - 7});  // inside the edges
        ClosePopup();
        Frame();
        // The same width as the popup's text area, with rows to spare.
        Rect room{100, 100, 100 + RectWidth(b) - 2 * 10 + 1, 400};
        FillSurfaceRect(&GetScreenPort()->surface, &room, 0xFF000000u);
        DrawTextShadowed("A side has no home map.", &room, Palette(249), 10, 1, false, 3, nullptr);
        std::vector<uint32_t> alone(kWidth * kHeight);
        RenderReadPixels(nullptr, 0, 0, kWidth, kHeight, alone.data(), kWidth * 4);
        const int full = inked(alone, room);
        EXPECT_GT(full, 50);
        // (The frame's tiles may add a pixel of that colour; a cut word loses dozens.)
        EXPECT_GE(shown, full) << "limit " << limit;
        EXPECT_LE(shown, full + 4) << "limit " << limit;
    }
}

// The pop-up list as the battle order menu shows it, every frame while the
// button is held: placement, the row under the pointer, the pictures and texts.
TEST_F(UiScriptedRun, ShownPopupListPlacementHighlightAndRows) {
    // The battle bank, whose sets 314 and 317 are the kit's 120 x 20 row and 64 x 64 picture.
    UnloadGadgetBank();
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    InitScreenManager();
    ScreenPort();
    RenderSetTarget(nullptr);
    GraphicsPort* port = GetScreenPort();
    GadgetSet* set = NewGadgetSet(port, 0);
    Gadget* menu = NewGadget(kGadgetPopupList, Rect{0, 0, 10, 10}, 317, nullptr);
    GadgetSet::Put(menu, set, -1);
    InitListGadget(menu, 314, 3, 0, 0, 0, nullptr, -1, nullptr);  // rows of set 314 (120 x 20): 120 x 62
    auto* list = static_cast<ListData*>(menu->typeData);
    list->rowTexts[0] = "Shown|";
    list->rowTexts[1] = "Second";
    ASSERT_EQ(ListRowHeight(list), 20);
    gSounds.clear();
    SetSoundEffectObserverForTests([](int32_t id) { gSounds.push_back(id); });

    // Centred on the point, then shifted inside the bounds; left and top win.
    const Rect screen{0, 0, kWidth, kHeight};
    struct Place {
        Rect bounds;
        int x, y;
        Rect at;
    } places[] = {
        {screen, 500, 400, {440, 369, 560, 431}},   {screen, 30, 400, {0, 369, 120, 431}},
        {screen, 1010, 400, {904, 369, 1024, 431}}, {screen, 500, 10, {440, 0, 560, 62}},
        {screen, 500, 760, {440, 706, 560, 768}},   {{100, 100, 150, 150}, 125, 125, {100, 100, 220, 162}},
    };
    for (const Place& c : places) {
        EXPECT_EQ(ShowPopupList(menu, port, c.bounds, c.x, c.y, -1, -1), -1);
        EXPECT_EQ(Str(menu->rect), Str(c.at)) << c.x << "," << c.y;
        Rect open{};
        GetOpenListRect(&open);
        EXPECT_EQ(Str(open), Str(c.at)) << c.x << "," << c.y;
    }
    EXPECT_TRUE(gSounds.empty()) << "no row under the pointer";

    // The row under the pointer is highlighted; 'J' when it becomes another row.
    struct Step {
        int px, py;
        int row;
        bool sound;
    } steps[] = {
        {500, 375, 0, true}, {500, 380, 0, false}, {500, 395, 1, true},  {700, 395, -1, false},
        {500, 395, 1, true}, {500, 430, -1, false}, {500, 415, 2, true}, {500, 415, 2, false},
    };
    for (const Step& c : steps) {
        gSounds.clear();
        ShowPopupList(menu, port, screen, 500, 400, c.px, c.py);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((list->rowFlags[i] & 0x10u) != 0, i == c.row) << c.px << "," << c.py << " row " << i;
        EXPECT_EQ(gSounds, c.sound ? std::vector<int>{'J'} : std::vector<int>{}) << c.px << "," << c.py;
    }

    // Its own picture (set 317, 64 x 64) first, then every row's picture and
    // text; the rows end at 429, so the last two lines show the own picture.
    auto rowMatchesPicture = [](const Rect& row) {
        for (int y = 0; y < RectHeight(row); ++y)
            for (int x = 0; x < RectWidth(row); ++x)
                if (!Near(Pixel(row.left + x, row.top + y), BankPixel(314, 0, x, y))) return false;
        return true;
    };
    const Rect row0{440, 369, 560, 389}, row1{440, 389, 560, 409}, row2{440, 409, 560, 429};
    ClearScreen();
    list->rowFlags[0] |= 0x02;  // marked: the part after '|', here nothing
    ShowPopupList(menu, port, screen, 500, 400, -1, -1);
    EXPECT_TRUE(Near(Pixel(450, 429), BankPixel(317, 0, 10, 60))) << "the own picture";
    EXPECT_TRUE(rowMatchesPicture(row0)) << "a marked \"Shown|\" draws no text";
    EXPECT_FALSE(rowMatchesPicture(row1)) << "\"Second\" is drawn over its row picture";
    EXPECT_TRUE(rowMatchesPicture(row2)) << "a row without text shows its picture";
    // The two-tone outline 2 and 3 pixels inside the list grown by 4.
    EXPECT_TRUE(Near(Pixel(437, 400), Palette(245)));
    EXPECT_TRUE(Near(Pixel(439, 400), Palette(241)));
    list->rowFlags[0] &= ~0x02u;
    ClearScreen();
    ShowPopupList(menu, port, screen, 500, 400, -1, -1);
    EXPECT_FALSE(rowMatchesPicture(row0)) << "unmarked: \"Shown\"";

    // With the held button required and none held: nothing at all.
    SetPopupListNeedsHeldButton(true);
    ClearScreen();
    gSounds.clear();
    EXPECT_EQ(ShowPopupList(menu, port, screen, 200, 200, 200, 200), -1);
    SetPopupListNeedsHeldButton(false);
    EXPECT_EQ(Str(menu->rect), "440,369,560,431") << "where it was last shown";
    EXPECT_TRUE(gSounds.empty());
    EXPECT_TRUE(Near(Pixel(200, 200), Palette(255)));

    // A text list pops up over its button with the selected row beside it,
    // from the same place every frame.
    Gadget* text = NewGadget(kGadgetTextList, Rect{200, 300, 320, 320}, 314, nullptr);
    GadgetSet::Put(text, set, -1);
    InitListGadget(text, 315, 5, 0, 0, 0, nullptr, -1, nullptr);  // list picture 120 x 100: rows of 20
    SetListSelection(text, 2);
    for (int frame = 0; frame < 2; ++frame) {
        ShowPopupList(text, port, screen, 0, 0, -1, -1);
        EXPECT_EQ(Str(text->rect), Str(Rect{200, 283, 320, 383})) << "300 + 20 - 2 x 20 + 3, frame " << frame;
    }
    // A text list's row picture is the whole list (its rows are bands of it):
    // shown once over the list, each row on its own band, nothing below.
    // (The picture's light top lines must not start every row, its dark
    // bottom lines end the list.)
    ClearScreen();
    ShowPopupList(text, port, screen, 0, 0, -1, -1);
    for (const int y : {0, 20, 40, 60, 80, 98}) {
        const uint32_t want = BankPixel(315, 0, 60, y);
        ASSERT_EQ(want >> 24, 0xFFu) << y;
        EXPECT_TRUE(Near(Pixel(260, 283 + y), want)) << "list row " << y / 20 << ", line " << y;
    }
    EXPECT_TRUE(Near(Pixel(260, 395), Palette(255))) << "below the list and its outline";
    EXPECT_TRUE(Near(Pixel(260, 450), Palette(255)));
    SetSoundEffectObserverForTests(nullptr);
    DeleteGadgetSet(set);
}
// On a screen larger than the design rectangle, picture 0 lies around it. On
// 1280 x 1024 the design origin is (128, 128) and the picture moves by
// (-180, 0): its light and dark lines at x 300 and 304 land at 120 and 124,
// those at y 120 and 124 stay there.
// The chat window (a front-end hook) is drawn over the screen and under the
// popup and the status banner, in every painted frame but a switching one.
TEST_F(UiScriptedRun, ChatWindowLiesBetweenTheScreenAndTheOverlays) {
    ASSERT_NE(BringUpTestScreen(), nullptr);
    struct Restore {
        UiFrontEndHooks saved = UiFrontEnd();
        ~Restore() { InstallUiFrontEndHooks(saved); }  // every member set: the hooks in force before
    } restore;
    static int chats = 0;
    chats = 0;
    UiFrontEndHooks h;
    h.drawChatWindow = [] {
        ++chats;
        GraphicsPort* port = GetScreenPort();
        FillSurfaceRectPaletteColor(port->portRect, 10, port);
    };
    InstallUiFrontEndHooks(h);
    Frame();
    EXPECT_EQ(chats, 1);
    EXPECT_TRUE(Near(Pixel(kWidth - 2, kHeight - 2), Palette(10))) << "over the screen";

    ShowStatusBanner("Waiting");
    const Rect banner = StatusBannerRect(GetScreenPort(), nullptr);
    Frame();
    EXPECT_TRUE(Near(Pixel(banner.right - 8, banner.top + 6), Palette(247))) << "under the banner";
    HideStatusBanner();

    OpenPopup("A message", 0, 1);
    Frame();
    EXPECT_TRUE(Near(Pixel(314, 326), Palette(250))) << "under the popup";
    EXPECT_TRUE(Near(Pixel(kWidth - 2, kHeight - 2), Palette(10)));
    ClosePopup();
    EXPECT_EQ(chats, 3);

    SetScreenSwitching(true);
    Frame();
    SetScreenSwitching(false);
    EXPECT_EQ(chats, 3) << "a switching frame is only cleared";
}

TEST_F(UiScriptedRun, FramePictureAroundTheDesignRectangle) {
    ASSERT_TRUE(OpenImageArchiveFile((std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix").c_str()));
    ScreenPort();
    struct PortBack {
        ~PortBack() {
            SetScreenPortRect(0, 0, kDesignWidth, kDesignHeight);
            CloseImageArchive();
        }
    } portBack;
    SetScreenPortRect(0, 0, 1280, 1024);
    const size_t pictures = LoadedPictureCount();
    InitScreenManager();
    int ox = 0, oy = 0;
    GetDesignOrigin(&ox, &oy);
    EXPECT_EQ(ox, 128);
    EXPECT_EQ(oy, 128);
    EXPECT_EQ(LoadedPictureCount(), pictures + 1);
    InitScreenManager();
    EXPECT_EQ(LoadedPictureCount(), pictures + 1) << "made again, the old one given back";
    RenderSetTarget(nullptr);
    ClearScreen();
    DrawCurrentScreen(kScreenModeMainMenu);
    const uint32_t light = 0xFFAA965A, dark = 0xFF141410;  // 16-bit in the archive: within 8
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {{120, 300, light}, {124, 300, dark}, {640, 120, light}, {640, 124, dark}};
    for (const Probe& p : probes) EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour, 8)) << p.x << "," << p.y;
    // A screen of the design size has no frame.
    SetScreenPortRect(0, 0, kDesignWidth, kDesignHeight);
    InitScreenManager();
    GetDesignOrigin(&ox, &oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(LoadedPictureCount(), pictures);
    ClearScreen();
    DrawCurrentScreen(kScreenModeMainMenu);
    EXPECT_TRUE(Near(Pixel(120, 300), Palette(255)));
}

// Invalidating the whole screen leaves one paint message for the window
// procedure, however often it is asked; without a main window, none.
TEST_F(UiScriptedRun, WholeScreenInvalidationIsOnePaintMessage) {
    auto paints = [] {
        int n = 0;
        PlatformMessage m;
        while (PlatformPeekMessage(&m)) n += m.message == WM_PAINT;
        return n;
    };
    ASSERT_TRUE(PlatformInitVideo());
    PlatformPumpEvents();
    paints();
    InvalidateWholeScreen();
    EXPECT_EQ(paints(), 0) << "no main window";
    ASSERT_TRUE(PlatformCreateWindow("ui run", 0, 0, 64, 64, 0));
    PlatformPumpEvents();
    paints();
    InvalidateWholeScreen();
    InvalidateWholeScreen();
    EXPECT_EQ(paints(), 1);
    PlatformDestroyWindow();
}
}  // namespace
