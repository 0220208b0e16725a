// Builds the drawing layer's demo data: the image archive, texture pictures,
// sprite sets with shadows and uniform remaps, and the six battle archives.
//
//   mkdrawingdata GAME_FOLDER VEHICLES_TXT
//
// Everything is procedural art: gradients, shapes, outlines and shading.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "writers/DrawingFormats.h"

using namespace drawing_formats;

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill = 0) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    uint32_t Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void Fill(int l, int t, int r, int b, uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(x, y, c);
    }
    void Frame(int l, int t, int r, int b, uint32_t c) {
        for (int x = l; x < r; ++x) Set(x, t, c), Set(x, b - 1, c);
        for (int y = t; y < b; ++y) Set(l, y, c), Set(r - 1, y, c);
    }
    void Disc(double cx, double cy, double r, uint32_t c) {
        for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
            for (int x = static_cast<int>(cx - r); x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
    }
};

uint32_t Rgb(int r, int g, int b, int a = 255) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) {
        return static_cast<int>(((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t + 0.5);
    };
    return Rgb(ch(16), ch(8), ch(0), ch(24));
}
uint16_t To555(uint32_t c) {
    return static_cast<uint16_t>((((c >> 19) & 0x1F) << 10) | (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F));
}

Picture As32(const Canvas& c) {
    Picture p;
    p.width = c.w;
    p.height = c.h;
    p.argb = c.px;
    return p;
}
Picture As16(const Canvas& c) {
    Picture p;
    p.width = c.w;
    p.height = c.h;
    for (uint32_t v : c.px) p.x1rgb.push_back(To555(v));
    return p;
}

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

// The pictures by id. The screens' pictures keep the ids they are loaded by
// (0 the frame around the design rectangle, 2 the game setup screen, 8 the
// main menu, 9 the splash page); ids the later screens will use (1, 3, 10,
// 13, 20, 21, 23) and the others up to 29 hold a small placeholder, and the
// drawing tests' pictures lie from 30 on.
std::vector<Picture> ImagePictures() {
    std::vector<Picture> pics(38);
    {
        Canvas c(8, 8);
        Panel(c, 0, 0, 8, 8, Rgb(120, 110, 80), Rgb(60, 56, 40));
        for (int i = 1; i < 30; ++i) pics[i] = As16(c);
    }
    {  // 0: the frame around the design rectangle (design corner at 308, 128)
        Canvas c(1640, 1024);
        Panel(c, 0, 0, c.w, c.h, Rgb(70, 72, 50), Rgb(34, 34, 26));
        c.Frame(300, 120, 1348, 904, Rgb(170, 150, 90));
        c.Frame(304, 124, 1344, 900, Rgb(20, 20, 16));
        for (int x = 40; x < c.w; x += 160) c.Disc(x, 40, 6, Rgb(150, 140, 110)), c.Disc(x, c.h - 40, 6, Rgb(150, 140, 110));
        pics[0] = As16(c);
    }
    {  // 2: the game setup screen: the list panel on the left, the options on the right
        Canvas c(1024, 768);
        Landscape(c);
        Panel(c, 0, 90, 600, 700, Rgb(58, 60, 44), Rgb(30, 30, 24));
        Panel(c, 590, 330, 1010, 690, Rgb(58, 60, 44), Rgb(30, 30, 24));
        c.Frame(243, 133, 583, 647, Rgb(170, 150, 90));
        pics[2] = As16(c);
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
    {  // 8: main menu background
        Canvas c(1024, 768);
        Landscape(c);
        Panel(c, 362, 200, 662, 560, Rgb(70, 70, 54), Rgb(40, 40, 30));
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

// --- Sprites -------------------------------------------------------------------------------

// Pixel classes of a sprite picture: 0 transparent, 1 shadow, 2 fill,
// 3..18 remap entry (class - 3) with a base colour, 19 literal colour.
struct Cell {
    int cls = 0;
    uint32_t colour = 0;
};

SpriteFrame FrameFrom(const std::vector<std::vector<Cell>>& g, int hotX, int hotY) {
    SpriteFrame f;
    f.hotX = static_cast<int16_t>(hotX);
    f.hotY = static_cast<int16_t>(hotY);
    f.width = static_cast<uint16_t>(g.empty() ? 0 : g[0].size());
    for (const auto& row : g) {
        std::vector<Run> runs;
        bool any = false;
        for (const Cell& c : row) any |= c.cls != 0;
        if (!any) {
            f.rows.emplace_back();
            continue;
        }
        for (size_t x = 0; x < row.size();) {
            const Cell& c = row[x];
            size_t n = 1;
            while (x + n < row.size() && row[x + n].cls == c.cls && n < 255) ++n;
            Run r;
            if (c.cls == 0) {
                r.code = 0x00;
                r.count = static_cast<uint8_t>(n);
            } else if (c.cls == 1) {
                r.code = 0xF5;
                r.count = static_cast<uint8_t>(n);
            } else if (c.cls == 2) {
                r.code = 0xF7;
                r.count = static_cast<uint8_t>(n);
            } else {
                r.code = c.cls == 19 ? 0xFF : static_cast<uint8_t>(0xC0 + (c.cls - 3));
                for (size_t i = 0; i < n; ++i) r.pixels.push_back(To555(row[x + i].colour));
            }
            runs.push_back(r);
            x += n;
        }
        f.rows.push_back(runs);
    }
    return f;
}

using Grid = std::vector<std::vector<Cell>>;
Grid NewGrid(int w, int h) { return Grid(h, std::vector<Cell>(w)); }

// A soldier: helmet (remap 2), tunic (remap 0), trousers (remap 1), face
// (literal), boots (literal) and a shadow to the lower right; `pose` 0
// standing, 1 kneeling, 2 prone, 3 running.
Grid Soldier(int pose) {
    Grid g = NewGrid(24, 32);
    auto put = [&](int x, int y, int cls, uint32_t col) {
        if (x >= 0 && y >= 0 && x < 24 && y < 32) g[y][x] = Cell{cls, col};
    };
    auto rect = [&](int l, int t, int r, int b, int cls, uint32_t col) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) put(x, y, cls, col);
    };
    const int top = pose == 2 ? 22 : pose == 1 ? 8 : 2;
    // Shadow first, then the body over it.
    rect(10, 28, 22, 31, 1, 0);
    if (pose == 2) {
        rect(2, top + 2, 20, top + 6, 3, Rgb(110, 110, 70));
        rect(18, top + 1, 23, top + 5, 19, Rgb(210, 170, 130));
        rect(19, top, 23, top + 2, 5, Rgb(80, 90, 50));
        return g;
    }
    rect(9, top, 15, top + 3, 5, Rgb(80, 90, 50));        // helmet
    rect(10, top + 3, 14, top + 7, 19, Rgb(210, 170, 130));  // face
    rect(7, top + 7, 17, top + 17, 3, Rgb(110, 110, 70));   // tunic
    const int legs = pose == 1 ? 6 : 10;
    rect(8, top + 17, 16, top + 17 + legs, 4, Rgb(90, 86, 56));  // trousers
    if (pose == 3) rect(15, top + 20, 19, top + 24, 4, Rgb(90, 86, 56));
    rect(8, top + 17 + legs, 16, std::min(32, top + 19 + legs), 19, Rgb(40, 30, 20));  // boots
    rect(17, top + 9, 21, top + 11, 19, Rgb(60, 50, 40));  // rifle
    return g;
}

Grid Bush(int size) {
    Grid g = NewGrid(2 * size + 4, 2 * size + 4);
    for (int y = 0; y < 2 * size + 4; ++y)
        for (int x = 0; x < 2 * size + 4; ++x) {
            const double d = std::hypot(x - size, y - size);
            if (std::hypot(x - size - 3, y - size - 3) <= size) g[y][x] = Cell{1, 0};
            if (d <= size) g[y][x] = Cell{19, Mix(Rgb(120, 150, 70), Rgb(40, 70, 30), d / size)};
        }
    return g;
}

// A vehicle shadow: a dark rectangle turned to one of 8 facings.
Grid VehicleShadow(int facing, int length, int width) {
    const int s = length + 8;
    Grid g = NewGrid(s, s);
    const double a = facing * kPi / 4;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double dx = x - s / 2.0, dy = y - s / 2.0;
            const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            if (std::fabs(u) <= length / 2.0 && std::fabs(v) <= width / 2.0) g[y][x] = Cell{1, 0};
        }
    return g;
}

Bytes SoldierSet() {
    std::vector<SpriteFrame> frames;
    for (int pose = 0; pose < 4; ++pose) frames.push_back(FrameFrom(Soldier(pose), 12, 28));
    std::vector<SpriteList> a = {{{0, 1, 2, 3}}, {{3, 2}}};
    std::vector<SpriteList> b = {{{0, 1}}, {{2}}, {{3, 0}}};
    return WriteSpriteSet(2, frames, a, b);
}

Bytes TerrainSet() {
    std::vector<SpriteFrame> frames;
    for (int size = 4; size <= 10; size += 3) frames.push_back(FrameFrom(Bush(size), size, size));
    return WriteSpriteSet(1, frames, {{{0, 1, 2}}}, {{{0}}});
}

Bytes ShadowSet(int length, int width) {
    std::vector<SpriteFrame> frames;
    for (int f = 0; f < 8; ++f) frames.push_back(FrameFrom(VehicleShadow(f, length, width), (length + 8) / 2, (length + 8) / 2));
    return WriteSpriteSet(2, frames, {}, {});
}

// --- Vehicle pictures --------------------------------------------------------------------

Picture VehicleTop(int length, int width, uint32_t body, bool turret, bool button) {
    Canvas c(length, width, Rgb(0, 0, 0, 0));
    if (turret) {
        c.Disc(width / 2.0, width / 2.0, width / 2.0 - 1, body);
        c.Fill(width / 2, width / 2 - 2, length, width / 2 + 2, Mix(body, Rgb(0, 0, 0), 0.4));
    } else {
        for (int y = 0; y < width; ++y) {
            const uint32_t shade = Mix(Mix(body, Rgb(255, 255, 255), 0.25), Mix(body, Rgb(0, 0, 0), 0.35), y / double(width - 1));
            for (int x = 0; x < length; ++x) c.Set(x, y, shade);
        }
        c.Fill(0, 0, length, 3, Rgb(34, 32, 26));
        c.Fill(0, width - 3, length, width, Rgb(34, 32, 26));
    }
    if (button) c.Frame(0, 0, length, width, Rgb(230, 220, 170));
    return As32(c);
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string t;
    while (std::getline(s, t, '\t')) out.push_back(t);
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER VEHICLES_TXT\n", argv[0]);
        return 2;
    }
    const std::string game = argv[1];
    struct Vehicle {
        std::string p1, p2, p3;
        int cls = 0;
    };
    std::vector<Vehicle> vehicles;
    {
        // The vehicle table: its count, then that many rows of at least seven
        // fields. Anything else is a damaged table, and nothing is written.
        const char* path = argv[2];
        auto refuse = [path](const std::string& why) {
            std::fprintf(stderr, "mkdrawingdata: %s: %s\n", path, why.c_str());
            return 1;
        };
        std::ifstream in(path);
        if (!in) return refuse("cannot be opened");
        std::string line;
        long count = -1;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (count < 0) {
                char* end = nullptr;
                count = std::strtol(line.c_str(), &end, 10);
                if (end == line.c_str() || count < 1 || count > 32767)
                    return refuse("no valid row count on its first line");
                continue;
            }
            if (static_cast<long>(vehicles.size()) == count) break;  // lines after the counted rows are not read
            const auto f = Split(line);
            if (f.size() < 7) return refuse("row " + std::to_string(vehicles.size()) + " has fewer than 7 fields");
            vehicles.push_back(Vehicle{f[4], f[5], f[6], std::atoi(f[1].c_str())});
        }
        if (count < 0) return refuse("it is empty");
        if (static_cast<long>(vehicles.size()) < count)
            return refuse("it ends after " + std::to_string(vehicles.size()) + " of its " + std::to_string(count) +
                          " rows");
    }
    bool ok = WriteFile(game + "/Graphics/QVImages.pix", WriteImageArchive(ImagePictures()));
    ok &= WriteFile(game + "/Graphics/Soldier", SoldierSet());
    ok &= WriteFile(game + "/Graphics/Terrain", TerrainSet());

    std::vector<Member> guns, tanks, shadows, wrecks;
    const uint32_t bodies[] = {Rgb(96, 104, 60), Rgb(120, 118, 104), Rgb(110, 96, 70)};
    for (size_t t = 0; t < vehicles.size(); ++t) {
        const Vehicle& v = vehicles[t];
        const uint32_t body = bodies[t % 3];
        const bool gun = v.cls == 4;
        const int len = gun ? 24 : 40, wid = gun ? 12 : 20;
        for (int zoom = 0; zoom < 2; ++zoom) {
            const int k = zoom ? 2 : 1;
            const std::string z = zoom ? "_zoom" : "_norm";
            guns.push_back({v.p1 + z + ".tex", WriteTexMember(VehicleTop(len * k, wid * k, body, false, false), len * k / 2, wid * k / 2)});
            guns.push_back({v.p1 + z + "_hull.tex", WriteTexMember(VehicleTop(len * k, wid * k, body, false, false), len * k / 2, wid * k / 2)});
            guns.push_back({v.p2 + z + "_turr.tex", WriteTexMember(VehicleTop(wid * k * 3 / 2, wid * k * 3 / 4, body, true, false), wid * k * 3 / 8, wid * k * 3 / 8)});
            tanks.push_back({v.p1 + z + "_hull_but.tex", WriteTexMember(VehicleTop(len * k, wid * k, body, false, true), 0, 0)});
        }
        if (gun) {
            guns.push_back({v.p1 + "_norm_limb.tex", WriteTexMember(VehicleTop(16, 10, body, false, false), 8, 5)});
            shadows.push_back({v.p1 + "_norm_limb_sh.spr", ShadowSet(16, 10)});
        }
        wrecks.push_back({v.p3, WriteTexMember(VehicleTop(len, wid, Rgb(50, 44, 36), false, false), len / 2, wid / 2)});
        shadows.push_back({v.p1 + "_norm_sh.spr", ShadowSet(len, wid)});
        shadows.push_back({v.p1 + "_zoom_sh.spr", ShadowSet(2 * len, 2 * wid)});
        shadows.push_back({v.p2 + "_norm_turr_sh.spr", ShadowSet(wid * 3 / 2, wid * 3 / 4)});
    }
    tanks.push_back({"MissingTexPic_norm_hull_but.tex", WriteTexMember(VehicleTop(40, 20, Rgb(200, 40, 160), false, true), 0, 0)});
    ok &= WriteFile(game + "/Graphics/Guns.azp", WriteArchive(guns));
    ok &= WriteFile(game + "/Graphics/Tanks.azp", WriteArchive(tanks));
    ok &= WriteFile(game + "/Graphics/Shadows.azp", WriteArchive(shadows));
    ok &= WriteFile(game + "/Graphics/Wrecks.azp", WriteArchive(wrecks));

    // Uniform remaps: per nation twelve sets of 16 shifts (blue, green, red
    // in the low three bytes, each a signed step of the 5-bit channel).
    std::ofstream uni(game + "/Data/Base/Uniforms.txt");
    uni << "# Uniform colour remaps: per nation 12 sets x 16 entries, 0x00RRGGBB signed steps\n";
    for (int nation = 0; nation < 4; ++nation) {
        uni << "# nation " << nation << "\n";
        for (int set = 0; set < 12; ++set) {
            for (int k = 0; k < 16; ++k) {
                const int dr = ((nation * 3 + set + k) % 7) - 3, dg = ((nation + 2 * set + k) % 5) - 2, db = ((nation * 5 + set) % 5) - 2;
                char buf[16];
                std::snprintf(buf, sizeof buf, "0x%02X%02X%02X ", static_cast<uint8_t>(dr), static_cast<uint8_t>(dg), static_cast<uint8_t>(db));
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
