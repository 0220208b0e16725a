// Builds the drawing layer's demo data: the image archive of texture
// pictures and the uniform remaps. The battle's sprite sets and vehicle
// archives come from tools/mkbattlegfx.
//
//   mkdrawingdata GAME_FOLDER STRATMAP_TXT
//
// The strategic map picture (14) is drawn where the demo StratMap.txt puts
// the maps' tiles, centres and connections.
//
// Everything is procedural art: gradients, shapes, outlines and shading.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "writers/BattleViewFormats.h"
#include "writers/DrawingFormats.h"
#include "writers/ProceduralArt.h"
#include "writers/StrategicMapArt.h"

using namespace drawing_formats;
using namespace procedural_art;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Vertical gradient with a bevelled border.
void Panel(Canvas& c, int l, int t, int r, int b, uint32_t top, uint32_t bottom) {
    for (int y = t; y < b; ++y) {
        const uint32_t col = Mix(top, bottom, (y - t) / double(std::max(1, b - t - 1)));
        for (int x = l; x < r; ++x) c.Set(x, y, col);
    }
    c.Frame(l, t, r, b, Rgb(20, 20, 16));
    c.Frame(l + 1, t + 1, r - 1, b - 1, Mix(top, Rgb(255, 255, 230), 0.5));
}

void Star(Canvas& c, double cx, double cy, double r, uint32_t col) {
    for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
        for (int x = static_cast<int>(cx - r); x <= cx + r; ++x) {
            const double a = std::atan2(y - cy, x - cx) + kPi / 2, d = std::hypot(x - cx, y - cy);
            const double k = std::fmod(a + 4 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
            const double edge = r * (0.45 + 0.55 * std::fabs(k - 0.5) * 2);
            if (d <= edge) c.Set(x, y, col);
        }
}

void Landscape(Canvas& c) {
    for (int y = 0; y < c.h; ++y) {
        const uint32_t sky = Mix(Rgb(120, 150, 175), Rgb(215, 205, 170), y / double(c.h));
        for (int x = 0; x < c.w; ++x) c.Set(x, y, sky);
    }
    for (int x = 0; x < c.w; ++x) {
        const int hill = static_cast<int>(c.h * 0.62 + 30 * std::sin(x / 90.0) + 14 * std::sin(x / 23.0));
        for (int y = hill; y < c.h; ++y) c.Set(x, y, Mix(Rgb(96, 110, 52), Rgb(52, 58, 28), (y - hill) / double(c.h - hill)));
    }
    // A tank silhouette on the ridge.
    const int gx = c.w * 2 / 3, gy = static_cast<int>(c.h * 0.6);
    c.Fill(gx - 60, gy - 18, gx + 60, gy + 6, Rgb(40, 42, 30));
    c.Fill(gx - 28, gy - 36, gx + 24, gy - 18, Rgb(40, 42, 30));
    c.Fill(gx + 24, gy - 30, gx + 86, gy - 25, Rgb(40, 42, 30));
    for (int i = -50; i <= 50; i += 20) c.Disc(gx + i, gy + 4, 7, Rgb(28, 28, 22));
}

// A facing-marker strip: eight 60 x 59 cells, one per direction 0..7
// (clockwise from north), on white (transparent once loaded). The body is
// magenta (it takes the marker's colour); `outline` draws only its rim.
// `halfAngle` is the wedge's half opening in degrees.
Canvas FacingStrip(double halfAngle, double inner, double outer, bool outline) {
    Canvas c(8 * 60, 59, Rgb(255, 255, 255));
    const uint32_t magenta = Rgb(255, 0, 255);
    for (int cell = 0; cell < 8; ++cell) {
        const double facing = cell * kPi / 4;
        for (int y = 0; y < 59; ++y)
            for (int x = 0; x < 60; ++x) {
                const double dx = x - 29.5, dy = y - 29.0, d = std::hypot(dx, dy);
                double off = std::atan2(dx, -dy) - facing;
                while (off > kPi) off -= 2 * kPi;
                while (off < -kPi) off += 2 * kPi;
                const double a = std::fabs(off) * 180 / kPi;
                const bool in = d >= inner && d <= outer && a <= halfAngle;
                const bool rim = d < inner + 2 || d > outer - 2 || a > halfAngle - 2 * 180 / kPi / std::max(d, 1.0);
                if (in && (!outline || rim)) c.Set(cell * 60 + x, y, magenta);
            }
    }
    return c;
}

// The overview's tile markers, two 10 x 10 cells: a marked tile (a dark red
// hatched square), then the plain ground that covers the mark again.
Canvas TileMarkers() {
    Canvas c(20, 10, Rgb(255, 255, 255));
    c.Frame(0, 0, 10, 10, Rgb(120, 20, 20));
    for (int i = 1; i < 9; ++i) c.Set(i, i, Rgb(170, 30, 30)), c.Set(9 - i, i, Rgb(170, 30, 30));
    c.Fill(10, 0, 20, 10, Rgb(96, 104, 60));
    return c;
}

// The order markers, ten 14-pixel cells (marker pictures 83..92 give cells
// 0..9): a ring in the order's colour with a centre mark.
Canvas OrderMarkers() {
    Canvas c(10 * 14, 14, Rgb(255, 255, 255));
    const uint32_t colours[10] = {Rgb(60, 160, 230), Rgb(40, 200, 80),  Rgb(230, 200, 40), Rgb(230, 120, 30),
                                  Rgb(220, 40, 40),  Rgb(200, 60, 200), Rgb(150, 150, 150), Rgb(240, 240, 120),
                                  Rgb(90, 220, 220), Rgb(180, 110, 60)};
    for (int cell = 0; cell < 10; ++cell) {
        const int cx = cell * 14 + 7;
        c.Disc(cx - 0.5, 6.5, 6, Rgb(16, 16, 16));
        c.Disc(cx - 0.5, 6.5, 5, colours[cell]);
        c.Disc(cx - 0.5, 6.5, 2, Rgb(16, 16, 16));
        if (cell % 2 == 1) c.Fill(cx - 1, 1, cx, 12, Rgb(16, 16, 16));
    }
    return c;
}

// The waypoint markers, twenty 12-pixel cells (waypoint 0, 1, ...): a yellow
// square with as many dark pips as the waypoint's number modulo 5, plus one.
Canvas WaypointMarkers() {
    Canvas c(20 * 12, 12, Rgb(255, 255, 255));
    for (int cell = 0; cell < 20; ++cell) {
        const int l = cell * 12;
        c.Fill(l + 1, 1, l + 11, 11, Rgb(230, 210, 60));
        c.Frame(l + 1, 1, l + 11, 11, Rgb(30, 30, 20));
        for (int pip = 0; pip <= cell % 5; ++pip) c.Fill(l + 3 + pip * 2 - (pip > 2 ? 5 : 0), pip > 2 ? 7 : 4, l + 4 + pip * 2 - (pip > 2 ? 5 : 0), pip > 2 ? 8 : 5, Rgb(30, 30, 20));
        if (cell >= 5) c.Fill(l + 3, 9, l + 3 + cell / 5 * 2, 10, Rgb(180, 40, 30));
    }
    return c;
}

// The strategic map (picture 14), 1400 x 840: open country, a track along
// every connection from centre to centre, each battle map's ground in its
// tile's shape (the same shape as the screens bank's tile pictures) with a
// dark rim, and a village mark at its centre.
Canvas StrategicMapPicture(const strategic_map_art::DemoStrategicMap& map) {
    namespace sma = strategic_map_art;
    Canvas c(sma::kPictureWidth, sma::kPictureHeight);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const double n = 0.5 + 0.25 * std::sin(x / 37.0) * std::cos(y / 29.0) + 0.25 * std::sin((x + y) / 71.0);
            c.Set(x, y, Mix(Rgb(120, 132, 80), Rgb(150, 150, 98), n));
        }
    // A river down the picture.
    for (int y = 0; y < c.h; ++y) {
        const int x = static_cast<int>(900 + 60 * std::sin(y / 90.0));
        c.Fill(x, y, x + 14, y + 1, Rgb(70, 100, 150));
    }
    const StrategicScreenLayout& layout = *map.layout;
    for (int k = 0; k < map.connections; ++k) {
        const int a = map.ends[k][0], b = map.ends[k][1];
        const double x0 = layout.centres[a][0], y0 = layout.centres[a][1];
        const double x1 = layout.centres[b][0], y1 = layout.centres[b][1];
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = i / double(steps);
            c.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 3, Rgb(170, 140, 90));
        }
    }
    const uint32_t grounds[4] = {Rgb(104, 118, 70), Rgb(96, 110, 84), Rgb(84, 104, 60), Rgb(110, 112, 76)};
    for (int m = 0; m < map.maps; ++m) {
        const LayoutEntry& e = layout.tiles[m];
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                if (!sma::InMapShape(m, x, y, e.width, e.height)) continue;
                const bool edge = !sma::InMapShape(m, x - 2, y, e.width, e.height) ||
                                  !sma::InMapShape(m, x + 2, y, e.width, e.height) ||
                                  !sma::InMapShape(m, x, y - 2, e.width, e.height) ||
                                  !sma::InMapShape(m, x, y + 2, e.width, e.height);
                const uint32_t under = c.Get(std::min(c.w - 1, std::max(0, e.x + x)), std::min(c.h - 1, std::max(0, e.y + y)));
                c.Set(e.x + x, e.y + y, edge ? Rgb(48, 44, 30) : Mix(under, grounds[m % 4], 0.6));
            }
        const int cx = layout.centres[m][0], cy = layout.centres[m][1];
        c.Disc(cx, cy, 9, Rgb(48, 44, 30));
        c.Disc(cx, cy, 7, Rgb(190, 170, 130));
        c.Fill(cx - 3, cy - 3, cx + 3, cy + 3, Rgb(120, 60, 40));
    }
    return c;
}

// The pictures by id. The screens' pictures keep the ids they are loaded by
// (0 the frame around the design rectangle, 2 the game setup screen, 8 the
// main menu, 9 the splash page); the battle panels' pictures (4..7 the facing
// markers, 12 the tile markers, 17 the order markers, 19 the waypoint
// markers) are 16-bit with white transparent; 13 is the lobby, 14 the
// strategic map; 1 the battle-group screen, 10 the map screen, 20 the
// scenario editor, 21 the soldier screen and 23 the strategic screen's
// background; the id a later screen will use (3) and the others up to 29 hold
// a small placeholder, and the drawing tests'
// pictures lie from 30 on.
std::vector<Picture> ImagePictures(const strategic_map_art::DemoStrategicMap& map) {
    std::vector<Picture> pics(38);
    {
        Canvas c(8, 8);
        Panel(c, 0, 0, 8, 8, Rgb(120, 110, 80), Rgb(60, 56, 40));
        for (int i = 1; i < 30; ++i) pics[i] = As16(c);
    }
    pics[4] = As16(FacingStrip(30, 8, 28, false));  // defend: body, then rim
    pics[5] = As16(FacingStrip(30, 8, 28, true));
    pics[6] = As16(FacingStrip(60, 6, 22, false));  // hide: wider and shorter
    pics[7] = As16(FacingStrip(60, 6, 22, true));
    pics[12] = As16(TileMarkers());
    pics[17] = As16(OrderMarkers());
    pics[19] = As16(WaypointMarkers());
    pics[14] = As16(StrategicMapPicture(map));
    {  // 0: the frame around the design rectangle (design corner at 308, 128)
        Canvas c(1640, 1024);
        Panel(c, 0, 0, c.w, c.h, Rgb(70, 72, 50), Rgb(34, 34, 26));
        c.Frame(300, 120, 1348, 904, Rgb(170, 150, 90));
        c.Frame(304, 124, 1344, 900, Rgb(20, 20, 16));
        for (int x = 40; x < c.w; x += 160) c.Disc(x, 40, 6, Rgb(150, 140, 110)), c.Disc(x, c.h - 40, 6, Rgb(150, 140, 110));
        pics[0] = As16(c);
    }
    {  // 23: the strategic screen's background: a frame round the 1000 x 612 map view
        // (12, 70), the title strip above it and the button strip below
        Canvas c(1024, 768);
        Panel(c, 0, 0, c.w, c.h, Rgb(62, 60, 44), Rgb(30, 30, 24));
        Panel(c, 262, 4, 772, 66, Rgb(74, 70, 50), Rgb(44, 42, 32));
        c.Frame(9, 67, 1015, 685, Rgb(170, 150, 90));
        c.Frame(10, 68, 1014, 684, Rgb(20, 20, 16));
        pics[23] = As16(c);
    }
    {  // 2: the game setup screen: the list panel on the left, the options on the right
        Canvas c(1024, 768);
        Landscape(c);
        Panel(c, 0, 90, 600, 700, Rgb(58, 60, 44), Rgb(30, 30, 24));
        Panel(c, 590, 330, 1010, 690, Rgb(58, 60, 44), Rgb(30, 30, 24));
        c.Frame(243, 133, 583, 647, Rgb(170, 150, 90));
        pics[2] = As16(c);
    }
    {  // 1: the battle-group screen: three group panels, the candidate list, the details strip
        Canvas c(1024, 768);
        Panel(c, 0, 0, 1024, 768, Rgb(62, 64, 46), Rgb(32, 32, 24));
        Panel(c, 24, 92, 712, 616, Rgb(72, 74, 54), Rgb(44, 46, 34));
        for (int g = 0; g < 3; ++g) c.Frame(30, 93 + g * 175, 706, 261 + g * 175 - (g == 2 ? 1 : 0), Rgb(150, 140, 100));
        Panel(c, 720, 40, 1014, 652, Rgb(58, 60, 44), Rgb(30, 30, 24));
        c.Frame(726, 83, 1008, 623, Rgb(170, 150, 90));
        Panel(c, 24, 622, 712, 682, Rgb(54, 56, 42), Rgb(30, 30, 24));
        // The BG name's box reaches below the name (70 .. 85) far enough for
        // its descenders and its 3-pixel shadow.
        Panel(c, 24, 2, 400, 92, Rgb(54, 56, 42), Rgb(30, 30, 24));
        pics[1] = As16(c);
    }
    {  // 21: the soldier screen: the title strip, ten card rows (934 x 40, 8
       // apart, from 48, 116) on one panel with the slanted captions above
       // them (348, 61 down to 453, 109; 90 x 10 each), the three team-icon
       // rows with their formation names below, the button strip
        Canvas c(1024, 768);
        Panel(c, 0, 0, 1024, 768, Rgb(60, 62, 46), Rgb(30, 30, 24));
        // The panel begins above the first caption, so no edge of it runs
        // through a caption; the title strip is drawn over its top.
        Panel(c, 40, 56, 990, 600, Rgb(50, 52, 40), Rgb(28, 28, 22));
        Panel(c, 360, 12, 720, 60, Rgb(80, 76, 52), Rgb(50, 48, 34));
        for (int k = 0; k < 10; ++k) {
            const int top = 116 + 48 * k;
            Panel(c, 48, top, 982, top + 40, Rgb(74, 72, 54), Rgb(44, 44, 34));
            c.Frame(48, top, 982, top + 40, Rgb(130, 120, 84));
        }
        // The last caption (453..543, 109..119, and its shadow a pixel
        // further) reaches 3 pixels into the first row: the row's top edge
        // stays open under it, in the panel's colour.
        for (int y = 116; y < 120; ++y)
            for (int x = 451; x < 546; ++x) c.Set(x, y, c.Get(x, 115));
        for (int x : {93, 377, 662}) {
            Panel(c, x - 4, 619, x + 276, 653, Rgb(54, 56, 42), Rgb(30, 30, 24));
            c.Frame(x - 4, 619, x + 276, 653, Rgb(150, 140, 100));
        }
        Panel(c, 0, 686, 1024, 768, Rgb(54, 56, 42), Rgb(30, 30, 24));
        pics[21] = As16(c);
    }
    {  // 10: the map screen: a dark table under the overview frame and the title
        Canvas c(1024, 768);
        Panel(c, 0, 0, 1024, 768, Rgb(58, 60, 44), Rgb(28, 28, 22));
        Panel(c, 36, 70, 992, 676, Rgb(30, 32, 24), Rgb(20, 20, 16));
        c.Frame(40, 74, 988, 672, Rgb(170, 150, 90));
        Panel(c, 424, 6, 640, 50, Rgb(80, 76, 52), Rgb(50, 48, 34));
        pics[10] = As16(c);
    }
    {  // 20: the scenario editor: the time line strip, the map's frame, the two home areas and the buttons
        Canvas c(1024, 768);
        Panel(c, 0, 0, 1024, 768, Rgb(60, 62, 46), Rgb(30, 30, 24));
        Panel(c, 20, 20, 1020, 66, Rgb(52, 54, 40), Rgb(30, 30, 24));
        c.Frame(0, 59, 1024, 539, Rgb(170, 150, 90));
        Panel(c, 64, 580, 417, 691, Rgb(54, 58, 70), Rgb(30, 30, 24));
        Panel(c, 608, 580, 961, 691, Rgb(70, 54, 50), Rgb(30, 30, 24));
        pics[20] = As16(c);
    }
    {  // 3: the debriefing: the title strip, the map area (0, 55, 1024 x 478) and the
        // results strip below it with the share bar's place and the buttons' row
        Canvas c(1024, 768);
        Panel(c, 0, 0, 1024, 768, Rgb(60, 62, 44), Rgb(30, 30, 24));
        Panel(c, 262, 8, 782, 54, Rgb(78, 74, 52), Rgb(46, 44, 32));
        c.Fill(0, 55, 1024, 533, Rgb(24, 26, 20));
        c.Frame(0, 53, 1024, 535, Rgb(170, 150, 90));
        Panel(c, 110, 536, 920, 696, Rgb(54, 56, 42), Rgb(30, 30, 24));
        Panel(c, 370, 696, 1020, 752, Rgb(50, 52, 40), Rgb(28, 28, 22));
        pics[3] = As16(c);
    }
    for (int pressed = 0; pressed < 2; ++pressed) {  // 30, 31: button up and down
        Canvas c(160, 40);
        Panel(c, 0, 0, 160, 40, pressed ? Rgb(90, 84, 60) : Rgb(160, 150, 110), pressed ? Rgb(140, 130, 96) : Rgb(90, 84, 60));
        pics[30 + pressed] = As32(c);
    }
    for (int side = 0; side < 2; ++side) {  // 32, 33: flags
        Canvas c(48, 32, Rgb(0, 0, 0, 0));
        c.Fill(0, 0, 48, 32, side == 0 ? Rgb(40, 60, 130) : Rgb(120, 120, 120));
        Star(c, 24, 16, 11, side == 0 ? Rgb(240, 240, 240) : Rgb(20, 20, 20));
        c.Frame(0, 0, 48, 32, Rgb(10, 10, 10));
        pics[32 + side] = As32(c);
    }
    {  // 34: portrait silhouette
        Canvas c(64, 80, Rgb(0, 0, 0, 0));
        Panel(c, 0, 0, 64, 80, Rgb(190, 180, 150), Rgb(120, 110, 90));
        c.Disc(32, 30, 14, Rgb(60, 58, 44));
        c.Fill(14, 46, 50, 80, Rgb(60, 58, 44));
        c.Fill(16, 14, 48, 22, Rgb(80, 86, 50));
        pics[34] = As32(c);
    }
    {  // 35: medal
        Canvas c(32, 32, Rgb(0, 0, 0, 0));
        c.Disc(16, 16, 14, Rgb(120, 90, 20));
        c.Disc(16, 16, 12, Rgb(220, 180, 60));
        Star(c, 16, 16, 8, Rgb(150, 110, 20));
        pics[35] = As32(c);
    }
    {  // 36: arrow
        Canvas c(32, 32, Rgb(0, 0, 0, 0));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (std::abs(y - 16) < (x < 18 ? 4 : 32 - x)) c.Set(x, y, Rgb(230, 200, 90));
        pics[36] = As32(c);
    }
    {  // 13: the lobby: the users, the forum and the game room on panels
        Canvas c(1024, 768);
        Landscape(c);
        Panel(c, 8, 54, 328, 690, Rgb(58, 60, 44), Rgb(30, 30, 24));
        Panel(c, 332, 54, 692, 668, Rgb(58, 60, 44), Rgb(30, 30, 24));
        Panel(c, 694, 48, 1016, 580, Rgb(66, 64, 46), Rgb(34, 32, 24));
        c.Frame(14, 88, 323, 644, Rgb(170, 150, 90));
        c.Frame(338, 88, 691, 380, Rgb(170, 150, 90));
        // The post's lines are drawn in black: their list lies on paper.
        c.Fill(339, 399, 690, 617, Rgb(228, 224, 204));
        c.Frame(338, 398, 691, 618, Rgb(170, 150, 90));
        c.Frame(698, 98, 1012, 420, Rgb(120, 110, 70));
        pics[13] = As16(c);
    }
    {  // 8: main menu background: the landscape under the game's emblem
        Canvas c(1024, 768);
        Landscape(c);
        c.Disc(512, 270, 128, Rgb(140, 120, 60));
        c.Disc(512, 270, 116, Rgb(60, 70, 40));
        Star(c, 512, 270, 92, Rgb(220, 200, 120));
        pics[8] = As16(c);
    }
    {  // 9: splash page
        Canvas c(1024, 768);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                c.Set(x, y, Mix(Rgb(30, 32, 24), Rgb(80, 76, 52), std::hypot(x - 512.0, y - 384.0) < 300 ? 0.8 : 0.1));
        c.Disc(512, 384, 170, Rgb(140, 120, 60));
        c.Disc(512, 384, 156, Rgb(60, 70, 40));
        Star(c, 512, 384, 120, Rgb(220, 200, 120));
        pics[9] = As16(c);
    }
    {  // 37: a 16-bit picture whose top row is white (shown transparent)
        Canvas c(16, 16, Rgb(90, 100, 60));
        c.Fill(0, 0, 16, 1, Rgb(255, 255, 255));
        pics[37] = As16(c);
    }
    return pics;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER STRATMAP_TXT\n", argv[0]);
        return 2;
    }
    const std::string game = argv[1];
    strategic_map_art::DemoStrategicMap map;
    if (!strategic_map_art::LoadDemoStrategicMap(argv[2], &map)) {
        std::fprintf(stderr, "mkdrawingdata: cannot read the strategic map %s\n", argv[2]);
        return 1;
    }
    bool ok = WriteFile(game + "/Graphics/QVImages.pix", WriteImageArchive(ImagePictures(map)));

    // Uniform remaps: per nation twelve sets of 16 shifts (blue, green, red
    // in the low three bytes, each a signed step of the 5-bit channel) of the
    // soldier set's remap entries 1 tunic, 2 trousers, 3 helmet; the demo's
    // two nations (Nations.txt) wear olive (side 0) and field grey (side 1),
    // then the winter block: the same two nations in light winter clothing.
    std::ofstream uni(game + "/Data/Base/Uniforms.txt");
    uni << "# Uniform colour remaps: per nation 12 sets x 16 entries of signed 5-bit steps (00RRGGBB)\n"
        << "# entries 1 tunic, 2 trousers, 3 helmet; nations 0 and 1, then their winter sets\n";
    namespace bvf = battle_view_formats;
    const uint32_t* wear[4] = {bvf::kUniformOlive, bvf::kUniformFieldGrey, bvf::kUniformWinter, bvf::kUniformWinter};
    for (int block = 0; block < 4; ++block) {
        uni << "# " << (block < 2 ? "nation " : "winter, nation ") << (block % 2) << "\n";
        for (int set = 0; set < 12; ++set) {
            for (int k = 0; k < 16; ++k) {
                const uint32_t shift =
                    k >= 1 && k <= 3 ? bvf::UniformShift(bvf::kUniformBase[k - 1], wear[block][k - 1]) : 0;
                char buf[16];
                std::snprintf(buf, sizeof buf, "0x%08X ", shift);
                uni << buf;
            }
            uni << "\n";
        }
    }
    ok &= static_cast<bool>(uni);
    if (!ok) {
        std::fprintf(stderr, "mkdrawingdata: could not write the drawing data into %s\n", game.c_str());
        return 1;
    }
    return 0;
}
