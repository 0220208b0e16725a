// Graphics ports: shapes with exclusive edges, clipping, the text state, text
// layout by flags, and a start-up-like frame (a picture from the image
// archive and a line of text through the screen port).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "DrawingFixture.h"
#include "app/ServiceHooks.h"
#include "core/Errors.h"
#include "core/SystemInfo.h"
#include "gfx/Drawing.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "gfx/Surfaces.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "ui/ScreenManager.h"

namespace {
uint32_t CpuPixel(GraphicsPort* port, int x, int y) {
    uint32_t p = 0;
    ReadSurfacePixel(port->surface.surface, x, y, &p);
    return p;
}

class PortTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Ports an earlier test in the process left (the screen port among
        // them) go first: the table and the screen are the test's own.
        DisposeAllPorts();
        CreatePensAndBrushes();
        InitDefaultFont();
        ChooseGameFont();
    }
    void TearDown() override {
        DisposeAllPorts();
        FreePensAndBrushes();
        DrawingTest::TearDown();
    }
};

TEST_F(PortTest, ShapesOnAnOffscreenPort) {
    GraphicsPort* port = nullptr;
    ASSERT_EQ(NewOffscreenPort(&port, Rect{0, 0, 32, 32}, 32), 0);
    ASSERT_EQ(port->kind, kPortOwnSurface);
    SetCurrentPort(port);
    ASSERT_TRUE(BeginPortDC());
    SetForeColorIndex(255);  // black in the test table
    Rect all{0, 0, 32, 32};
    SetForeColorIndex(0);
    PaintRect(all);
    SetForeColorIndex(255);
    FrameRect(Rect{10, 10, 20, 20});
    EXPECT_EQ(CpuPixel(port, 10, 10), 0xFF000000u);
    EXPECT_EQ(CpuPixel(port, 19, 19), 0xFF000000u);
    EXPECT_EQ(CpuPixel(port, 20, 20), 0xFFFFFFFFu);  // right and bottom exclusive
    EXPECT_EQ(CpuPixel(port, 15, 15), 0xFFFFFFFFu);
    SetForeColorIndex(128);
    PaintRect(Rect{2, 2, 4, 4});
    EXPECT_EQ(CpuPixel(port, 3, 3), 0xFF7F7F7Fu);
    EXPECT_EQ(CpuPixel(port, 4, 3), 0xFFFFFFFFu);
    // Drawing reaching past the surface is clipped.
    SetPenSize(3, 3);
    PortMoveTo(-40, 30);
    PortLineTo(80, 30);
    PaintRect(Rect{-100, -100, 1, 1});
    EXPECT_EQ(CpuPixel(port, 31, 30), 0xFF7F7F7Fu);
    EXPECT_EQ(CpuPixel(port, 0, 0), 0xFF7F7F7Fu);
    EXPECT_TRUE(EndPortDC());
    EXPECT_EQ(port->surface.dc, nullptr);
}

// An assertion box from the game's own hooks releases what the back buffer
// holds (its drawing context or its lock) and leaves off-screen ports as they
// are; a warning box, after which the interrupted drawing goes on, leaves the
// back buffer's hold too.
TEST_F(PortTest, AnAssertionBoxReleasesOnlyTheBackBuffersHoldAWarningNone) {
    InstallServiceHooks();
    int boxes = 0;
    SetMessageBoxAnswerProvider([&boxes](const MessageBoxRequest&) {
        ++boxes;
        return kIdOk;
    });
    GraphicsPort* offscreen = nullptr;
    ASSERT_EQ(NewOffscreenPort(&offscreen, Rect{0, 0, 16, 16}, 32), 0);
    GraphicsPort* screen = nullptr;
    ASSERT_TRUE(NewPort(&screen, kPortBackBuffer, Rect{0, 0, kWidth, kHeight}, 32));
    ASSERT_EQ(screen->surface.deviceBuffer, 1);
    SetCurrentPort(offscreen);
    ASSERT_TRUE(BeginPortDC());
    SetCurrentPort(screen);
    ASSERT_TRUE(BeginPortDC());

    WarningMessage("a warning");
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(screen->surface.accessState, 1);
    EXPECT_NE(screen->surface.dc, nullptr);
    EXPECT_EQ(offscreen->surface.accessState, 1);

    EXPECT_EQ(ShowAssertion("an assertion", "src/a.cpp", 1, 0), 2);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(screen->surface.accessState, 0);
    EXPECT_EQ(screen->surface.dc, nullptr);
    EXPECT_EQ(offscreen->surface.accessState, 1);
    EXPECT_NE(offscreen->surface.dc, nullptr);

    // A locked back buffer stays locked through a warning and is unlocked
    // for an assertion.
    ASSERT_TRUE(LockSurface(&screen->surface));
    const auto* bits = screen->surface.bits;
    ASSERT_NE(bits, nullptr);
    WarningMessage("a second warning");
    EXPECT_EQ(screen->surface.accessState, 2);
    EXPECT_EQ(screen->surface.bits, bits);
    EXPECT_EQ(ShowAssertion("a second assertion", "src/a.cpp", 2, 0), 2);
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(screen->surface.accessState, 0);
    EXPECT_EQ(screen->surface.bits, nullptr);
    EXPECT_EQ(offscreen->surface.accessState, 1);

    SetCurrentPort(offscreen);
    EXPECT_TRUE(EndPortDC());
    SetMessageBoxAnswerProvider(nullptr);
    ResetErrorStateForTests();
}

// The screen manager centres the 1024 x 768 design rectangle on the screen
// port, halving each size apart (an odd port smaller than the design puts the
// origin at -1); away from (0, 0) the frame picture is loaded around it.
TEST_F(PortTest, TheDesignRectangleIsCentredOnTheScreenPort) {
    ASSERT_TRUE(OpenImageArchiveFile((std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix").c_str()));
    const struct {
        int width, height, x, y;
    } cases[] = {{1024, 768, 0, 0}, {1280, 1024, 128, 128}, {1366, 768, 171, 0}, {1023, 767, -1, -1},
                 {1025, 769, 0, 0}, {1600, 900, 288, 66}};
    for (const auto& c : cases) {
        DisposeAllPorts();
        ASSERT_NE(CreateScreenPort(Rect{0, 0, c.width, c.height}), nullptr);
        ResetScreenManagerForTests();
        InitScreenManager();
        int x = 0, y = 0;
        GetDesignOrigin(&x, &y);
        EXPECT_EQ(x, c.x) << c.width << " x " << c.height;
        EXPECT_EQ(y, c.y) << c.width << " x " << c.height;
    }
    ResetScreenManagerForTests();
    CloseImageArchive();
}

TEST_F(PortTest, PensBrushesAndPortTable) {
    bool standard = false;
    EXPECT_EQ(GetPen(236, 3, 0, &standard), FindCachedPen(236, 3));
    EXPECT_TRUE(standard);
    GdiObject* own = GetPen(236, 2, 0, &standard);
    EXPECT_FALSE(standard);
    GdiDeleteObject(own);
    std::vector<GraphicsPort*> ports;
    int made = 0;
    for (int i = 0; i < 65; ++i) {
        GraphicsPort* p = nullptr;
        made += NewPort(&p, kPortBackBuffer, Rect{0, 0, 8, 8}, 32);
    }
    EXPECT_EQ(made, 64);  // the 65th is refused
    EXPECT_EQ(PortCount(), 64);
    DisposeAllPorts();
    EXPECT_EQ(PortCount(), 0);
}

TEST_F(PortTest, TextStateFollowsTheFaceRules) {
    GraphicsPort* port = nullptr;
    NewPort(&port, kPortBackBuffer, Rect{0, 0, 8, 8}, 32);
    SetCurrentPort(port);
    SetPortTextFace(kFaceBold);
    SetPortTextFace(kFaceItalic);
    EXPECT_EQ(port->logFont.italic, 1);
    EXPECT_EQ(port->logFont.weight, 700);
    SetPortTextFace(0);
    EXPECT_EQ(port->logFont.weight, 400);
    EXPECT_EQ(port->logFont.italic, 0);
    SetPortTextStyle(kFontGameBold, 14, 0);
    EXPECT_EQ(port->textFace, kFaceBold);
    EXPECT_EQ(port->logFont.height, -14);
    EXPECT_EQ(port->logFont.weight, 700);
    SetPortTextFace(0);
    EXPECT_EQ(port->textFace, kFaceBold);
    SetPortTextFont(kFontGame);
    EXPECT_EQ(port->textFace, 0);
    EXPECT_EQ(port->logFont.weight, 400);
    SetPortTextFont(4242);  // not in the table: the game font
    EXPECT_STREQ(port->logFont.faceName, GameFontFace());
    const int base = TextStyleAt(4).size;
    EXPECT_EQ(FlagPictureForValue(99), base);
    EXPECT_EQ(FlagPictureForValue(100), base + 4);
    EXPECT_EQ(FlagPictureForValue(250), base + 8);
    EXPECT_EQ(TextWidth("Hello", 0, -1, 40, false), GetDisplayWidth());
    EXPECT_GT(TextWidth("Hello", 0, -1, 12, false), 20);
    EXPECT_EQ(LoadCursorResource(152), nullptr);
}

// A font chosen on a Japanese system carries the Shift-JIS character set (128);
// on any other system the default set (0).
TEST_F(PortTest, TheFontsCharacterSetFollowsTheSystemLanguage) {
    const char* saved = std::getenv("LC_ALL");
    const std::string before = saved != nullptr ? saved : "";
    GraphicsPort* port = nullptr;
    NewPort(&port, kPortBackBuffer, Rect{0, 0, 8, 8}, 32);
    SetCurrentPort(port);
    const struct {
        const char* locale;
        int16_t font;
        int charset;
    } cases[] = {{"ja_JP.UTF-8", kFontGame, 128}, {"de_DE.UTF-8", kFontFixed, 0},
                 {"ja", kFontFixed2, 128},         {"en_GB.UTF-8", kFontGameBold, 0}};
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        DetectDbcsLanguage();
        SetPortTextFont(c.font == kFontGame ? kFontFixed : kFontGame);  // the font is chosen anew
        SetPortTextFont(c.font);
        EXPECT_EQ(port->logFont.charset, c.charset) << c.locale;
    }
    if (saved != nullptr) setenv("LC_ALL", before.c_str(), 1);
    else unsetenv("LC_ALL");
    DetectDbcsLanguage();
}

TEST_F(PortTest, TextLayoutFlags) {
    TTF_Font* font = GetPointSizeFont(12, false);
    ASSERT_NE(font, nullptr);
    const int lh = FontLineHeight(font);
    const int w = FontTextWidth(font, "Tank");
    struct Case {
        unsigned flags;
        int x, y;  // first line's place in the rectangle (10, 20, 210, 120)
    } cases[] = {
        {kDtLeft, 10, 20},
        {kDtCenter, 10 + (200 - w) / 2, 20},
        {kDtRight, 210 - w, 20},
        {kDtSingleLine | kDtBottom, 10, 120 - lh},
        {kDtSingleLine | kDtVCenter | kDtCenter, 10 + (200 - w) / 2, 20 + (100 - lh) / 2},
    };
    for (const Case& c : cases) {
        const TextLayout l = LayoutText(font, 10, 20, 210, 120, "Tank", c.flags);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_EQ(l.lines[0].x, c.x) << c.flags;
        EXPECT_EQ(l.lines[0].y, c.y) << c.flags;
    }
    const TextLayout wrapped = LayoutText(font, 0, 0, 60, 200, "one two three four five six", kDtWordBreak);
    EXPECT_GT(wrapped.lines.size(), 2u);
    for (const TextLine& line : wrapped.lines) EXPECT_LE(line.width, 60) << line.text;
    const TextLayout lines = LayoutText(font, 0, 0, 300, 200, "a\r\nb\nc", 0);
    EXPECT_EQ(lines.lines.size(), 3u);
    EXPECT_EQ(LayoutText(font, 0, 0, 300, 200, "a\r\nb\nc", kDtSingleLine).lines.size(), 1u);
    const TextLayout cut = LayoutText(font, 0, 0, 40, 20, "A long line of text", kDtEndEllipsis | kDtSingleLine);
    EXPECT_LE(cut.lines[0].width, 40);
    EXPECT_EQ(cut.lines[0].text.substr(cut.lines[0].text.size() - 3), "...");
    Rect measured{5, 5, 500, 500};
    ASSERT_TRUE(MeasureFontText(&measured, "Tank", -1, 12, false, 0));
    EXPECT_EQ(measured.right, 5 + w);
    EXPECT_EQ(measured.bottom, 5 + lh);
}

// A flagless measure of one line takes a short way past the layout; it must
// give the laid-out box for every text, with line breaks, counts that cut
// the text, blanks, kerned pairs and the code page's upper half.
TEST_F(PortTest, AFlaglessMeasureGivesTheLaidOutBox) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        {"", -1},          {"Tank", -1},        {"a Y", -1},   {"To AV LT", -1}, {"  lead and trail  ", -1},
        {"the squad", 4},  {"the squad", 0},    {"a\r\nb", -1}, {"one\n", -1},    {"\rx", -1},
        {"caf\xe9 \x80", -1}, {"Tank\nlonger line", 6}, {"Tank\nlonger line", 4},
    };
    for (const bool bold : {false, true}) {
        for (const int size : {10, 12}) {
            TTF_Font* font = GetPointSizeFont(size, bold);
            ASSERT_NE(font, nullptr);
            for (const Case& c : cases) {
                const std::string_view text(c.text, c.count < 0 ? std::strlen(c.text) : static_cast<size_t>(c.count));
                const TextLayout laid = LayoutText(font, 7, 3, 7, 3, text, kDtCalcRect);
                Rect measured{7, 3, 7, 3};
                ASSERT_TRUE(MeasureFontText(&measured, c.text, c.count, size, bold, 0));
                EXPECT_EQ(measured.right, laid.right) << c.text << " " << size << bold;
                EXPECT_EQ(measured.bottom, laid.bottom) << c.text << " " << size << bold;
            }
        }
    }
}

TEST_F(PortTest, TextIsDrawnInsideItsRectangle) {
    EXPECT_FALSE(DrawFontText(Rect{0, 0, 100, 40}, 0xFFFFFFFF, "x", -1, 5, false, nullptr, false, 0));
    EXPECT_FALSE(DrawFontText(Rect{0, 0, 100, 40}, 0xFFFFFFFF, "x", -1, 34, false, nullptr, false, 0));
    Clear(0xFF000000);
    ASSERT_TRUE(DrawFontText(Rect{20, 10, 60, 30}, 0xFFFFFFFF, "MMMMMMMMMMMM", -1, 14, true, nullptr, false, 0));
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool lit = (Pixel(x, y) & 0xFF) > 60;
            const bool in = x >= 20 && x < 60 && y >= 10 && y < 30;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);  // clipped to the rectangle
    // Vertical: turned by 3π/2 about the top-right corner (180, 20), a line
    // laid out from x 100 ends up just right of x 180, running up from y 100.
    Clear(0xFF000000);
    ASSERT_TRUE(DrawFontText(Rect{100, 20, 180, 40}, 0xFFFFFFFF, "MMMM", -1, 12, false, nullptr, true, kDtNoClip));
    int turned = 0, flat = 0;
    for (int y = 40; y < 110; ++y)
        for (int x = 178; x < 200; ++x) turned += (Pixel(x, y) & 0xFF) > 60;
    for (int y = 20; y < 40; ++y)
        for (int x = 100; x < 178; ++x) flat += (Pixel(x, y) & 0xFF) > 60;
    EXPECT_GT(turned, 20);
    EXPECT_EQ(flat, 0);
}

TEST_F(PortTest, StartupFrameShowsAPictureAndALineOfText) {
    ASSERT_TRUE(OpenImageArchiveFile((std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix").c_str()));
    GraphicsPort* screen = CreateScreenPort(Rect{0, 0, kWidth, kHeight});
    ASSERT_NE(screen, nullptr);
    SetCurrentPort(screen);
    ResourceHandle medal = LoadPicture(35);
    ResourceHandle row = LoadPicture(37);
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ(PictureOf(medal)->bounds.right, 32);
    Clear(0xFF000000);
    DrawPicture(medal, Rect{10, 10, 42, 42});
    DrawPicture(row, Rect{60, 10, 76, 26});
    EXPECT_TRUE(Near(Pixel(26, 26), 0x966E14, 24));  // the medal's star
    EXPECT_TRUE(Near(Pixel(10, 10), 0x000000, 0));   // its transparent corner
    EXPECT_TRUE(Near(Pixel(65, 10), 0x000000, 0));   // the white top row is keyed away
    EXPECT_TRUE(Near(Pixel(65, 12), 0x5A6339, 8));
    SetPortTextStyle(kFontGame, 14, 0);
    ASSERT_TRUE(DrawFontText(Rect{0, 60, kWidth, 90}, 0xFFFFFFFF, "Loading the battle", -1, GetScreenPortTextSize(),
                             IsScreenPortTextBold(), &screen->surface, false, kDtCenter));
    int lit = 0;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 60; y < 90; ++y) lit += (Pixel(x, y) & 0xFF) > 100;
    EXPECT_GT(lit, 60);
    const size_t loaded = LoadedPictureCount();
    EXPECT_TRUE(ReleaseResource(medal));
    EXPECT_EQ(LoadedPictureCount(), loaded - 1);
    EXPECT_FALSE(ReleaseResource(medal));
    ResourceHandle plain = nullptr;
    ASSERT_TRUE(NewResourceHandle(&plain, 16));
    EXPECT_FALSE(ReleaseResource(plain));
    EXPECT_TRUE(DisposeResourceHandle(plain));
    EXPECT_EQ(GetPicture(0x50415454, 6, false), nullptr);  // 'PATT'
    EXPECT_TRUE(FreeAllResources());
    EXPECT_EQ(LoadedPictureCount(), 0u);
}
}  // namespace

// A cursor of the "cursors" section: its rows' letters as colours, short rows
// filled with transparent pixels, and a hot spot that is no number in the int
// range taken as 0 and one outside the picture moved to its edge.
TEST(CursorResource, RowsAndHotSpot) {
    const std::string rows = R"("rows": ["#o", "r", ".x"])";
    struct Case {
        const char* hot;
        int x, y;
    } cases[] = {
        {R"("hotX": 1, "hotY": 2)", 1, 2},      {R"("hotX": 5, "hotY": -3)", 1, 0},
        {R"("hotX": "a", "hotY": [1])", 0, 0},  {R"("hotX": 1e20, "hotY": -1e20)", 0, 0},
        {R"("hotX": 1.9, "hotY": true)", 1, 1}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({"130": {)") + c.hot + (c.hot[0] != '\0' ? ", " : "") + rows + "}}";
        CursorImage image;
        ASSERT_TRUE(ReadCursorText(text, 130, &image)) << text;
        EXPECT_EQ(image.hotX, c.x) << text;
        EXPECT_EQ(image.hotY, c.y) << text;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.pixels,
                  (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFFC02010u, 0u, 0u, 0u}));
    }
    CursorImage image;
    EXPECT_FALSE(ReadCursorText(R"({"130": {"rows": ["#o"]}})", 131, &image));
    EXPECT_FALSE(ReadCursorText(R"({"130": {"rows": []}})", 130, &image));
    EXPECT_FALSE(ReadCursorText(R"({"130": {"rows": [")" + std::string(65, '#') + R"("]}})", 130, &image));
    EXPECT_FALSE(ReadCursorText(R"({"130": {"rows": )" + std::string(3000, '[') + std::string(3000, ']') + "}}", 130,
                                &image));
}
