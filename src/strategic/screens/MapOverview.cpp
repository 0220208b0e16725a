/*
 * Works out how a map's overview picture is laid out and paints the result. PlanOverview takes
 * plain sizes, the control grid and the locations and yields a plan of rectangles and icon
 * positions in picture pixels; ComposeOverview later reads that plan and changes the pixels it is
 * given. The two share no state, so a plan can be checked without any pixels. ChooseMapScreenMap
 * stands apart and picks which map is to be shown.
 */
#include "strategic/screens/MapOverview.h"

#include <algorithm>

#include "battle/map/ControlCells.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/MapPictures.h"
#include "state/GameState.h"

namespace {
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Keeps (255 - alpha) / 255 of each colour channel and forces the top byte to opaque. With alpha
// 128 a channel of 200 becomes 200 * 127 / 255 = 99. Alpha must lie in 0..255, or the unsigned
// `keep` wraps.
uint32_t Darken(uint32_t p, int alpha) {
    const uint32_t keep = static_cast<uint32_t>(255 - alpha);
    uint32_t out = 0xFF000000u;
    for (int s = 0; s <= 16; s += 8) out |= (((p >> s) & 0xFFu) * keep / 255u) << s;
    return out;
}

// The icon pixel is first tinted by the mark colour, then mixed in by the product of both alphas.
// An opaque icon pixel under the translucent mark gets 255 * 128 / 255 = 128, about half.
uint32_t Blend(uint32_t under, uint32_t over, uint32_t colour) {
    const uint32_t a = ((over >> 24) & 0xFFu) * ((colour >> 24) & 0xFFu) / 255u;
    if (a == 0) return under;
    uint32_t out = 0xFF000000u;
    for (int s = 0; s <= 16; s += 8) {
        const uint32_t src = ((over >> s) & 0xFFu) * ((colour >> s) & 0xFFu) / 255u;
        const uint32_t dst = (under >> s) & 0xFFu;
        out |= ((src * a + dst * (255u - a)) / 255u) << s;
    }
    return out;
}
}  // namespace

bool OverviewPictureSize(int frameWidth, int frameHeight, int pictureWidth, int pictureHeight, int* width,
                         int* height) {
    *width = *height = 0;
    if (frameWidth <= 0 || frameHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return false;
    Rect r{0, 0, frameWidth, frameHeight};
    FitPictureIntoRect(pictureWidth, pictureHeight, &r);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return false;
    *width = RectWidth(r);
    *height = RectHeight(r);
    return true;
}

// The plan is reset first, so a reused one keeps no old cells. True with zero columns means a
// plain picture: overlay off, no grid, or a map under three tiles in one direction.
bool PlanOverview(const OverviewInput& in, OverviewPlan* out) {
    *out = OverviewPlan{};
    if (!OverviewPictureSize(in.frameWidth, in.frameHeight, in.pictureWidth, in.pictureHeight, &out->width,
                             &out->height))
        return false;
    if (!in.controlOverlay || in.grid == nullptr) return true;
    // Leftover tiles beyond a multiple of three are dropped, and the clamp keeps later grid reads
    // inside the grid's side.
    const int columns = std::clamp(in.mapWidth / 3, 0, kControlGridSide);
    const int rows = std::clamp(in.mapHeight / 3, 0, kControlGridSide);
    if (columns == 0 || rows == 0) return true;
    out->columns = columns;
    out->rows = rows;
    // Rounding up can use the picture up before the columns end: width 100 with 40 columns gives
    // 3-pixel cells, so column 33 is cut to 99..100 and columns 34 to 39 come out empty.
    out->cellWidth = CeilDiv(out->width, columns);
    out->cellHeight = CeilDiv(out->height, rows);
    auto cellRect = [&](int c, int r) {
        return Rect{std::min(c * out->cellWidth, out->width), std::min(r * out->cellHeight, out->height),
                    std::min((c + 1) * out->cellWidth, out->width), std::min((r + 1) * out->cellHeight, out->height)};
    };
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const int holder = HolderSide(ControlGridByte(in.grid, c, r));
            if (holder == in.localSide) continue;
            const Rect cell = cellRect(c, r);
            if (RectWidth(cell) <= 0 || RectHeight(cell) <= 0) continue;
            // The local side's cells were skipped above, so a holder of 0 or 1 here is the
            // opponent.
            out->shades.push_back({cell, holder <= 1 ? 1 : 0});
        }
    // The floor of 0 keeps std::clamp's bounds in order when the picture is smaller than an icon.
    const int maxX = std::max(0, out->width - kOverviewIconSize), maxY = std::max(0, out->height - kOverviewIconSize);
    for (const OverviewLocation& loc : in.locations) {
        // The range test must come before the grid is read with these coordinates.
        if (loc.value <= 0 || loc.column < 0 || loc.column >= columns || loc.row < 0 || loc.row >= rows) continue;
        const int holder = HolderSide(ControlGridByte(in.grid, loc.column, loc.row));
        const Rect cell = cellRect(loc.column, loc.row);
        OverviewIcon icon;
        icon.imageSet = holder == 0 ? kOverviewIconSide0 : holder == 1 ? kOverviewIconSide1 : kOverviewIconNeutral;
        icon.x = std::clamp((cell.left + cell.right) / 2 - kOverviewIconSize / 2, 0, maxX);
        icon.y = std::clamp((cell.top + cell.bottom) / 2 - kOverviewIconSize / 2, 0, maxY);
        icon.colour = in.translucentMarks ? kOverviewMarkTranslucent : kOverviewMarkOpaque;
        out->icons.push_back(icon);
    }
    return true;
}

void ComposeOverview(const OverviewPlan& plan, uint32_t* pixels, int pitch, const OverviewIconPixels& icons) {
    if (pixels == nullptr || plan.width <= 0 || plan.height <= 0 || pitch < plan.width) return;
    for (const OverviewShade& s : plan.shades) {
        const int alpha = PortShadeAlpha(s.level);
        const int top = std::max(0, s.rect.top), bottom = std::min(plan.height, s.rect.bottom);
        const int left = std::max(0, s.rect.left), right = std::min(plan.width, s.rect.right);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint32_t& p = pixels[static_cast<size_t>(y) * pitch + x];
                p = Darken(p, alpha);
            }
    }
    // Calling an empty std::function would throw, so without an icon source only the shades are
    // laid.
    if (!icons) return;
    for (const OverviewIcon& icon : plan.icons) {
        int w = 0, h = 0;
        const uint32_t* src = nullptr;
        if (!icons(icon.imageSet, &w, &h, &src) || src == nullptr || w <= 0 || h <= 0) continue;
        for (int y = 0; y < h; ++y) {
            const int py = icon.y + y;
            // The plan places icons as 16 x 16, but the real frame may be larger, so each pixel is
            // clipped to the picture.
            if (py < 0 || py >= plan.height) continue;
            for (int x = 0; x < w; ++x) {
                const int px = icon.x + x;
                if (px < 0 || px >= plan.width) continue;
                uint32_t& p = pixels[static_cast<size_t>(py) * pitch + px];
                p = Blend(p, src[static_cast<size_t>(y) * w + x], icon.colour);
            }
        }
    }
}

int ChooseMapScreenMap(int mode, const MapScreenSources& s) {
    int map = -1;
    switch (mode) {
        case 8: map = s.setupSelectedMap; break;
        case 11: case 12: case 18: map = s.singleBattle ? s.firstCampaignMap : s.pendingBattleMap; break;
        case 17: map = s.strategicSelectedMap; break;
        default: break;
    }
    // Both limits apply: the campaign's own count and the fixed number of map slots.
    const int count = std::min(s.mapCount, kMapSlots);
    return map >= 0 && map < count ? map : -1;
}
