// The drawing context's circle outline and its clip region, on a surface in
// CPU memory.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/render.h"

namespace {

class GdiCircleTest : public ::testing::Test {
protected:
    void SetUp() override {
        cpu_ = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(cpu_, nullptr);
        SDL_FillRect(cpu_, nullptr, 0xFF000000u);
        surface_.cpu = cpu_;
        surface_.width = 32;
        surface_.height = 32;
        dc_ = GdiGetContext(&surface_);
        pen_ = GdiCreatePen(0x0000FF, 1);  // red
        GdiSelectObject(dc_, pen_);
    }
    void TearDown() override {
        GdiReleaseContext(dc_);
        GdiDeleteObject(pen_);
        SDL_FreeSurface(cpu_);
    }
    uint32_t Pixel(int x, int y) const {
        return static_cast<const uint32_t*>(cpu_->pixels)[y * (cpu_->pitch / 4) + x];
    }
    SDL_Surface* cpu_ = nullptr;
    RenderSurface surface_;
    GdiContext* dc_ = nullptr;
    GdiPen pen_ = nullptr;
};

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace

TEST_F(GdiCircleTest, OutlineOfTheRadiusInsideTheClipRegion) {
    GdiSetClipRect(dc_, 0, 0, 13, 32);
    GdiCircle(dc_, 10, 10, 5);
    const struct {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {5, 10, kRed},     // left
        {10, 5, kRed},     // top
        {10, 15, kRed},    // bottom
        {15, 10, kBlack},  // right: outside the clip region
        {10, 10, kBlack},  // the centre
        {6, 10, kBlack},   // inside the ring
        {7, 6, kRed},      // on the upper-left arc (x 3, y 4 from the centre)
    };
    for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    GdiClearClipRect(dc_);
    GdiCircle(dc_, 10, 10, 5);
    EXPECT_EQ(Pixel(15, 10), kRed);
}

TEST_F(GdiCircleTest, TheClipRegionAlsoHoldsLinesAndFills) {
    GdiSetClipRect(dc_, 4, 4, 8, 8);
    GdiMoveTo(dc_, 0, 6);
    GdiLineTo(dc_, 20, 6);
    GdiBrush brush = GdiCreateBrush(0x00FF00);
    GdiFillRect(dc_, 0, 0, 32, 3, brush);
    GdiDeleteObject(brush);
    EXPECT_EQ(Pixel(3, 6), kBlack);
    EXPECT_EQ(Pixel(4, 6), kRed);
    EXPECT_EQ(Pixel(7, 6), kRed);
    EXPECT_EQ(Pixel(8, 6), kBlack);
    EXPECT_EQ(Pixel(5, 1), kBlack);
    // A radius of 0 is the centre point; a negative one draws nothing.
    GdiClearClipRect(dc_);
    GdiCircle(dc_, 20, 20, 0);
    GdiCircle(dc_, 25, 25, -1);
    EXPECT_EQ(Pixel(20, 20), kRed);
    EXPECT_EQ(Pixel(25, 25), kBlack);
}
