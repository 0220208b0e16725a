#pragma once
// The map screen's overview picture as plain values: the picture's size for a
// frame, the macro cells the local side does not hold (with their shade
// level) and the victory-location icons, and the composition of those onto
// 32-bit pixels. MakeOverviewPicture (MapScreen.h) loads the map's overview
// and hands it here; tests and the fuzz target drive these without a device.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Rect.h"

inline constexpr int kOverviewLocations = 16;
inline constexpr int kOverviewIconSize = 16;
// Image sets of the location icons: side 0 holds the cell, side 1, neither.
inline constexpr int kOverviewIconSide0 = 34;
inline constexpr int kOverviewIconSide1 = 35;
inline constexpr int kOverviewIconNeutral = 36;
inline constexpr uint32_t kOverviewMarkOpaque = 0xFFFFFFFFu;
inline constexpr uint32_t kOverviewMarkTranslucent = 0x80FFFFFFu;

struct OverviewLocation {
    int32_t value = 0;  // drawn when above 0
    int column = 0;     // macro cell
    int row = 0;
};

struct OverviewInput {
    int frameWidth = 0, frameHeight = 0;
    int pictureWidth = 0, pictureHeight = 0;  // the map's overview picture
    int mapWidth = 0, mapHeight = 0;          // the map in tiles (3 x 3 tiles a macro cell)
    const uint8_t* grid = nullptr;            // 40 x 40 control grid, column-major; null: no overlay
    OverviewLocation locations[kOverviewLocations];
    int localSide = 0;
    bool translucentMarks = false;
    bool controlOverlay = true;
};

struct OverviewShade {
    Rect rect;
    int level = 0;  // 0 neutral, 1 the other side's
};
struct OverviewIcon {
    int imageSet = -1;
    int x = 0, y = 0;  // top-left in the picture
    uint32_t colour = kOverviewMarkOpaque;
};
struct OverviewPlan {
    int width = 0, height = 0;
    int columns = 0, rows = 0;         // macro cells drawn (at most 40 each)
    int cellWidth = 0, cellHeight = 0;  // every cell's size; the last ones clipped
    std::vector<OverviewShade> shades;
    std::vector<OverviewIcon> icons;
};

// The picture's size: picture size x the smaller of the two ratios, truncated
// (single precision). False, with a zero size, when any of the four sizes is
// not positive or the result is empty.
bool OverviewPictureSize(int frameWidth, int frameHeight, int pictureWidth, int pictureHeight, int* width,
                         int* height);

// The whole plan. Cells are width / columns by height / rows pixels rounded
// up, so that the cells cover the picture and the last ones are clipped to
// it. A cell is shaded unless the local side holds it: level 1 when the other
// side (0 or 1) holds it, else 0. A location with a value above 0 inside the
// cells gets its icon by its cell's holder, 8 pixels up and left of the
// cell's centre, kept inside the picture. False when there is no picture.
bool PlanOverview(const OverviewInput& in, OverviewPlan* out);

// The pixels of an icon's first frame, A8R8G8B8 rows `width` words long;
// false when the image set has none.
using OverviewIconPixels = std::function<bool(int imageSet, int* width, int* height, const uint32_t** pixels)>;

// Lays the plan onto `pixels` (width x height of the plan, rows `pitch`
// words apart): each shade darkens its rectangle by the level's alpha (128
// for 0, 192 for 1), each icon is blended in by its alpha times the mark
// colour's alpha. Pixels keep an opaque alpha.
void ComposeOverview(const OverviewPlan& plan, uint32_t* pixels, int pitch, const OverviewIconPixels& icons);

// Which map the map screen shows for the mode it was entered from.
struct MapScreenSources {
    int setupSelectedMap = -1;      // mode 8: the set-up's selected scenario's map
    bool singleBattle = false;      // modes 11, 12, 18
    int firstCampaignMap = -1;      // the first map taking part (single battle)
    int pendingBattleMap = -1;      // the current pending battle's map (else), -1 none
    int strategicSelectedMap = -1;  // mode 17
    int mapCount = 0;               // maps of the campaign data
};
// The map for `mode` (8, 11, 12, 17, 18), -1 for none or a map outside the
// campaign's maps.
int ChooseMapScreenMap(int mode, const MapScreenSources& sources);
