// The interface kit's outline and the full-screen shade as drawing calls
// (through the draw-call recorder): the outline's four sides as 2-pixel lines
// at alpha 255, the shade the shared dark texture over the screen at alpha 128.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/ColourTable.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "ui/LineDrawing.h"
#include "ui/ScreenManager.h"

namespace {

TEST(LineDrawingTest, OutlineIsFourTwoPixelSides) {
    uint8_t grey[768];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = static_cast<uint8_t>(i);
    LoadPaletteFromBytes(grey);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    DrawRectOutline(Rect{10, 20, 110, 70}, 100, nullptr);
    InstallDrawRecorder(nullptr);
    const std::string tail = " colour=ff646464 width=2 pattern=ffffffff";
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{
                                    "line \"\" from=10,20 to=110,20" + tail,
                                    "line \"\" from=110,20 to=110,70" + tail,
                                    "line \"\" from=10,70 to=110,70" + tail,
                                    "line \"\" from=10,20 to=10,70" + tail,
                                }));
}

TEST(LineDrawingTest, ScreenShadeCoversTheScreenAtHalfAlpha) {
    // The screen port's rectangle, or the design rectangle without one.
    Rect screen{0, 0, 1024, 768};
    if (GraphicsPort* port = GetScreenPort()) screen = port->portRect;
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    DrawScreenShade();
    InstallDrawRecorder(nullptr);
    const std::vector<std::string> lines = recorder.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(line.rfind("scaled ", 0), 0u) << line;
    const std::string want = " rect=" + std::to_string(screen.left) + "," + std::to_string(screen.top) + "," +
                             std::to_string(screen.right) + "," + std::to_string(screen.bottom) + " alpha=128";
    ASSERT_GE(line.size(), want.size());
    EXPECT_EQ(line.substr(line.size() - want.size()), want) << line;
}

}  // namespace
