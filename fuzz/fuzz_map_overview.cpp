// libFuzzer target: the map screen's overview from bytes. A frame size, an
// overview picture size, a map size in tiles, the local side, 16 victory
// locations and a 40 x 40 control grid go through the overview's plan and
// composition (what MakeOverviewPicture does once the map's files are read),
// with translucent and opaque marks and with and without the control
// overlay. Every shade and icon must lie inside the picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "battle/map/ControlCells.h"
#include "strategic/screens/MapOverview.h"

namespace {
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Next(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(at < size ? data[at++] : 0) << (8 * i);
        return v;
    }
};

bool Inside(const Rect& r, int w, int h) { return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    OverviewInput o;
    // Sizes up to 1023 (negative ones too): the frame the screen gives is 944 x 594.
    o.frameWidth = int(int16_t(in.Next(2))) % 1024;
    o.frameHeight = int(int16_t(in.Next(2))) % 1024;
    o.pictureWidth = int(int16_t(in.Next(2))) % 2048;
    o.pictureHeight = int(int16_t(in.Next(2))) % 2048;
    o.mapWidth = int(int16_t(in.Next(2)));
    o.mapHeight = int(int16_t(in.Next(2)));
    o.localSide = int(int8_t(in.Next(1)));
    for (OverviewLocation& l : o.locations) {
        l.value = int32_t(in.Next(4));
        l.column = int(int8_t(in.Next(1)));
        l.row = int(int8_t(in.Next(1)));
    }
    uint8_t grid[kControlGridSize];
    for (uint8_t& b : grid) b = uint8_t(in.Next(1));
    o.grid = grid;
    static const std::vector<uint32_t> icon(16 * 16, 0xC0406080u);
    const OverviewIconPixels icons = [](int set, int* w, int* h, const uint32_t** p) {
        if (set < kOverviewIconSide0 || set > kOverviewIconNeutral) std::abort();
        *w = *h = 16;
        *p = icon.data();
        return true;
    };
    for (int pass = 0; pass < 4; ++pass) {
        o.translucentMarks = (pass & 1) != 0;
        o.controlOverlay = (pass & 2) == 0;
        OverviewPlan plan;
        if (!PlanOverview(o, &plan)) {
            if (plan.width != 0 || plan.height != 0 || !plan.shades.empty() || !plan.icons.empty()) std::abort();
            continue;
        }
        if (plan.width <= 0 || plan.height <= 0 || plan.width > o.frameWidth || plan.height > o.frameHeight) std::abort();
        for (const OverviewShade& s : plan.shades)
            if (!Inside(s.rect, plan.width, plan.height) || s.level < 0 || s.level > 1) std::abort();
        for (const OverviewIcon& i : plan.icons) {
            if (i.x < 0 || i.y < 0 || (plan.width >= 16 && i.x + 16 > plan.width) ||
                (plan.height >= 16 && i.y + 16 > plan.height))
                std::abort();
            if (i.colour != (o.translucentMarks ? kOverviewMarkTranslucent : kOverviewMarkOpaque)) std::abort();
        }
        std::vector<uint32_t> pixels(size_t(plan.width) * size_t(plan.height), 0xFF808080u);
        ComposeOverview(plan, pixels.data(), plan.width, icons);
        for (uint32_t p : pixels)
            if ((p >> 24) != 0xFF) std::abort();
    }
    return 0;
}
