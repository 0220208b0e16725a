// A night battle as the screen shows it: the shipped battle bank's darkness
// laid over the view, and a flare's glow over the darkness, read back from
// the software renderer.
#include <gtest/gtest.h>

#include <string>

#include "../../gfx/DrawingFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/view/LightDrawing.h"
#include "battle/view/ViewState.h"
#include "gfx/GraphicsPort.h"
#include "ui/GadgetBank.h"

namespace {
class NightDarkness : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
        port_ = CreateScreenPort(Rect{0, 0, kWidth, kHeight});
        ASSERT_NE(port_, nullptr);
    }
    void TearDown() override {
        SetScreenPort(nullptr);
        if (port_ != nullptr) DisposePort(port_);
        UnloadGadgetBank();
        DrawingTest::TearDown();
    }
    GraphicsPort* port_ = nullptr;
};

constexpr uint32_t kGrass = 0xFF5A8C3C;  // (90, 140, 60)
}  // namespace

// The darkness is frame 0 of set 95: (6, 10, 30) at alpha 160 over the whole
// view, so grass (90, 140, 60) becomes (6 x 160 + 90 x 95) / 255 = 37,
// (10 x 160 + 140 x 95) / 255 = 58, (30 x 160 + 60 x 95) / 255 = 41. By day,
// and in fog (the view's own shade), the lights' pass leaves the view as it is.
TEST_F(NightDarkness, TheShippedDarknessShadesTheWholeViewAtNightOnly) {
    const struct {
        int weather;
        uint32_t want;
    } cases[] = {{6, 0xFF253A29}, {7, 0xFF253A29}, {0, kGrass}, {1, kGrass}, {4, kGrass}};
    LightSourceList none(nullptr);
    for (const auto& c : cases) {
        Clear(kGrass);
        DrawLightSources(none, c.weather, 0, 0, port_);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{128, 64}, std::pair{kWidth - 1, kHeight - 1}})
            EXPECT_TRUE(Near(Pixel(x, y), c.want, 1)) << "weather " << c.weather << " at " << x << "," << y;
    }
}

// A flare (type 2, set 96) of size 16 spreads its glow over a 256-pixel
// square centred on it: at the centre the white-blue light (230, 240, 255) at
// alpha 210 x (1 - 0.71 / 128)^2 = 208 over the darkness (37, 58, 41) gives
// (230 x 208 + 37 x 47) / 255 = 194, (240 x 208 + 58 x 47) / 255 = 206,
// (255 x 208 + 41 x 47) / 255 = 215; 128 pixels out the glow has faded to
// nothing and the darkness stays.
TEST_F(NightDarkness, AFlareLightsTheDarknessAroundIt) {
    BattleMap map;
    LightSourceList list(&map);
    list.items[0] = std::make_unique<LightSource>(&map, 128, 64, 0, 100, 10, 2);
    list.items[0]->size = 16;
    list.count = 1;
    list.lastUpdate = 1;
    Clear(kGrass);
    EXPECT_TRUE(DrawLightSources(list, 6, 0, 0, port_));
    EXPECT_TRUE(Near(Pixel(128, 64), 0xFFC2CED7, 2));
    EXPECT_TRUE(Near(Pixel(0, 64), 0xFF253A29, 1));
    EXPECT_TRUE(Near(Pixel(255, 0), 0xFF253A29, 1));
}

// The view's own shade (a band being dragged, the fog) is frame 0 of set 95's
// neighbour 94, (24, 24, 24) at alpha 128, stretched over its rectangle from
// 256 x 256 as the darkness is: grass (90, 140, 60) becomes
// (24 x 128 + 90 x 127) / 255 = 56, (24 x 128 + 140 x 127) / 255 = 81,
// (24 x 128 + 60 x 127) / 255 = 41 up to the rectangle's far corner, and
// nothing outside it changes. The bank's old 32 x 32 picture shaded only the
// rectangle's top-left eighth: a dragged band showed a small dark square in
// its corner.
TEST_F(NightDarkness, TheViewShadeCoversItsWholeRectangle) {
    Clear(kGrass);
    ShadeView(nullptr, Rect{16, 8, 240, 120}, 0);
    const struct {
        int x, y;
        uint32_t want;
    } points[] = {{16, 8, 0xFF385129}, {128, 64, 0xFF385129}, {239, 119, 0xFF385129},
                  {15, 8, kGrass},     {240, 64, kGrass},     {128, 120, kGrass}};
    for (const auto& p : points) EXPECT_TRUE(Near(Pixel(p.x, p.y), p.want, 1)) << p.x << "," << p.y;
}
