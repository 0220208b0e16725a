// Writes the battle view's demo graphics into a game folder:
//   LocalFX/Effects.azp: the effect table FXData.fx and every picture
//   sequence that effect kinds 0..60 name (kinds 9 and 10 have none);
//   Graphics/Soldier, Graphics/Terrain (set 3, 267 entries), Graphics/Guns.azp,
//   Tanks.azp, Shadows.azp and Wrecks.azp: the battle's sprite sets and
//   vehicle pictures (tools/writers/BattleSpriteArt.h);
//   LocalFX/FT.azp: the flame jet's pictures fl_0 to fl_19;
//   Data/Base/SolActn.txt: the soldier animation rules, from the animation
//   plan of tools/writers/BattleViewFormats.h;
//   Maps/<map>.rfm: the roofs of each demo map, one per house (its connected
//   building elements), drawn over the house's bounding rectangle;
//   Maps/<map>.bgm, .ovm, .mmm: each demo map's background, overview and
//   minimap pictures, painted from its tile file (one colour family per
//   element class);
//   Graphics/Tanks.azp: the 17-frame hull and turret pictures of every
//   vehicle type and the fallbacks;
//   Graphics/BRIDGES.AZP: the demo bridge's pictures (BRIDGE00_000.tga the
//   fallen deck, BRIDGE00_001.tga the repaired one, GIRDER00_000.tga the
//   fallen girders, GIRDER00_001.tga the standing ones), 32-bit TGA with the
//   origin at the top left.
// The art is procedural: directional flashes, explosions of four sizes, a
// smoke puff (the one member in the 5-bit format 969), a looping smoke cloud
// (open fires and smoke rounds), a fire that starts and then loops, a building fire, a dust cloud, a muzzle blast and a pulsing
// target ring.
//
// usage: mkbattlegfx GAME_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tools/writers/BattleSpriteArt.h"
#include "../tools/writers/BattleViewFormats.h"
#include "../tools/writers/DrawingFormats.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "battle/view/MapPictures.h"
#include "data/DataTables.h"

namespace {
using battle_view_formats::WriteEffectData;
using battle_view_formats::WriteEffectSequenceMember;
using drawing_formats::Bytes;
using drawing_formats::Member;

constexpr double kPi = 3.14159265358979323846;

uint32_t Argb(double a, double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// One frame of 32-bit ARGB pixels.
struct Frame {
    int w, h;
    std::vector<uint32_t> px;
    Frame(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
    // Lays colour `c` over the pixel with coverage `a` (0..1).
    void Blend(int x, int y, double a, double r, double g, double b) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        uint32_t& p = px[static_cast<size_t>(y) * w + x];
        const double da = (p >> 24) / 255.0;
        const double oa = a + da * (1 - a);
        auto ch = [&](int s, double v) { return (v * a + ((p >> s) & 0xFF) * da * (1 - a)) / (oa > 0 ? oa : 1); };
        p = Argb(oa * 255, ch(16, r), ch(8, g), ch(0, b));
    }
    // A soft disc: full inside `inner` of the radius, fading to 0 at it.
    void SoftDisc(double cx, double cy, double radius, double alpha, double r, double g, double b) {
        for (int y = static_cast<int>(cy - radius) - 1; y <= cy + radius + 1; ++y)
            for (int x = static_cast<int>(cx - radius) - 1; x <= cx + radius + 1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
                if (d < 1) Blend(x, y, alpha * std::min(1.0, 1.6 * (1 - d)), r, g, b);
            }
    }
};

struct Sequence {
    std::string name;
    int fps;
    bool loop;
    bool runToEnd;
    int format;
    std::vector<Frame> frames;
    int hotX, hotY;
};

// Deterministic jitter of the art (no random generator: the same files every run).
double Wobble(int a, int b) { return std::sin(a * 12.9898 + b * 78.233) * 0.5; }

// A flash pointing in direction d (0 north, clockwise in eighths).
Sequence Flash(int d) {
    Sequence s{"flash_d" + std::to_string(d), 30, false, false, kEffectFormatArgb, {}, 16, 16};
    const double angle = d * kPi / 4;
    const double dx = std::sin(angle), dy = -std::cos(angle);
    for (int f = 0; f < 3; ++f) {
        Frame fr(32, 32);
        const double length = 6 + 5 * f;
        for (double t = 0; t <= length; t += 0.5) {
            const double width = 1 + (f == 1 ? 3.0 : 2.0) * (1 - t / length);
            fr.SoftDisc(16 + dx * t, 16 + dy * t, width + 1, 1.0 - 0.25 * f, 255, 230 - 10 * t, 120 - 5 * t);
        }
        fr.SoftDisc(16, 16, 3.5 - f, 1.0, 255, 255, 220);
        s.frames.push_back(fr);
    }
    return s;
}

Sequence Explosion(const std::string& name, int side, int count, int fps) {
    Sequence s{name, fps, false, false, kEffectFormatArgb, {}, side / 2, side / 2};
    const double c = side / 2.0;
    for (int f = 0; f < count; ++f) {
        const double t = static_cast<double>(f) / (count - 1);
        Frame fr(side, side);
        // A grey-brown cloud growing and thinning, with a fireball fading inside it.
        fr.SoftDisc(c, c, c * (0.35 + 0.6 * t), 0.9 * (1 - 0.7 * t), 90, 80, 70);
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * kPi / 5 + Wobble(f, k);
            fr.SoftDisc(c + std::cos(a) * c * 0.45 * t, c + std::sin(a) * c * 0.45 * t, c * (0.2 + 0.25 * t),
                        0.8 * (1 - t), 110, 100, 90);
        }
        if (t < 0.7) fr.SoftDisc(c, c, c * (0.25 + 0.5 * t), 1.0 - t / 0.7, 255, 200 - 150 * t, 60);
        if (t < 0.3) fr.SoftDisc(c, c, c * 0.2, 1.0, 255, 255, 210);
        s.frames.push_back(fr);
    }
    return s;
}

// 969: bytes red, green, blue (5-bit each) and a transparency level 0..32.
uint32_t To969(uint32_t argb) {
    const uint32_t a = argb >> 24;
    const uint32_t level = 32 - (a * 32 + 127) / 255;
    return level << 24 | (((argb & 0xFF) >> 3) << 16) | ((((argb >> 8) & 0xFF) >> 3) << 8) | (((argb >> 16) & 0xFF) >> 3);
}

Sequence SmokePuff() {
    Sequence s{"smoke_puff", 8, false, true, kEffectFormat555Alpha, {}, 16, 24};
    for (int f = 0; f < 8; ++f) {
        const double t = f / 7.0;
        Frame fr(32, 32);
        fr.SoftDisc(16 + 3 * t, 24 - 12 * t, 5 + 9 * t, 0.8 * (1 - 0.8 * t), 170, 170, 165);
        fr.SoftDisc(13 + 2 * t, 21 - 10 * t, 3 + 6 * t, 0.6 * (1 - 0.8 * t), 200, 200, 195);
        for (uint32_t& p : fr.px) p = To969(p);
        s.frames.push_back(fr);
    }
    return s;
}

// The cloud an open fire or a smoke round leaves on the ground: grey puffs
// that billow and drift, looped for the fire's time.
Sequence SmokeCloud() {
    Sequence s{"smoke_cloud", 6, true, false, kEffectFormatArgb, {}, 48, 60};
    for (int f = 0; f < 8; ++f) {
        Frame fr(96, 80);
        const double phase = f * 2 * kPi / 8;
        for (int k = 0; k < 9; ++k) {
            const double a = k * 2 * kPi / 9 + Wobble(k, 3);
            const double r = 10 + 14 * ((k * 37) % 10) / 10.0;
            const double x = 48 + std::cos(a) * r + 3 * std::sin(phase + k);
            const double y = 46 + std::sin(a) * r * 0.6 - 3 * std::cos(phase + k * 0.7);
            const int grey = 150 + (k * 23) % 60;
            fr.SoftDisc(x, y, 13 + 3 * std::sin(phase + k * 1.7), 0.55, grey, grey, grey - 6);
        }
        fr.SoftDisc(48, 46, 22, 0.6, 185, 185, 180);
        s.frames.push_back(fr);
    }
    return s;
}

Sequence Fire(const std::string& name, int w, int h, int count, bool loop, double grow) {
    Sequence s{name, 10, loop, false, kEffectFormatArgb, {}, w / 2, h - 4};
    for (int f = 0; f < count; ++f) {
        const double size = loop ? 1.0 : (f + 1.0) / count * grow;
        Frame fr(w, h);
        for (int k = 0; k < 6; ++k) {
            const double x = w / 2.0 + (k - 2.5) * w / 9.0 + 2 * Wobble(f, k);
            const double flameH = (h - 8) * size * (0.5 + 0.5 * std::fabs(std::sin(f * 1.3 + k * 2.1)));
            for (double y = 0; y < flameH; y += 1) {
                const double t = y / std::max(1.0, flameH);
                fr.SoftDisc(x + Wobble(f + static_cast<int>(y), k), h - 4 - y, (w / 8.0) * (1 - 0.7 * t) + 1,
                            0.9 * (1 - t), 255, 220 - 170 * t, 40 * (1 - t));
            }
        }
        s.frames.push_back(fr);
    }
    return s;
}

Sequence Dust() {
    Sequence s{"dust_cloud", 10, false, false, kEffectFormatArgb, {}, 20, 24};
    for (int f = 0; f < 6; ++f) {
        const double t = f / 5.0;
        Frame fr(40, 32);
        fr.SoftDisc(20 - 4 * t, 24 - 4 * t, 6 + 8 * t, 0.7 * (1 - 0.8 * t), 170, 150, 110);
        fr.SoftDisc(24 + 3 * t, 25 - 5 * t, 5 + 6 * t, 0.6 * (1 - 0.8 * t), 185, 165, 120);
        s.frames.push_back(fr);
    }
    return s;
}

Sequence MuzzleBlast() {
    Sequence s{"muzzle_blast", 25, false, false, kEffectFormatArgb, {}, 20, 20};
    for (int f = 0; f < 4; ++f) {
        Frame fr(40, 40);
        fr.SoftDisc(20, 20, 6 + 4 * f, 0.8 - 0.15 * f, 200, 190, 170);
        if (f < 2) fr.SoftDisc(20, 20, 6 - 2 * f, 1.0, 255, 240, 160);
        s.frames.push_back(fr);
    }
    return s;
}

Sequence TargetRing() {
    Sequence s{"target_ring", 8, true, false, kEffectFormatArgb, {}, 24, 24};
    for (int f = 0; f < 8; ++f) {
        Frame fr(48, 48);
        const double radius = 8 + 2 * f;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const double d = std::fabs(std::hypot(x + 0.5 - 24, y + 0.5 - 24) - radius);
                if (d < 1.5) fr.Blend(x, y, (1 - d / 1.5) * (1 - f / 10.0), 255, 60, 40);
            }
        fr.SoftDisc(24, 24, 2, 1.0, 255, 60, 40);
        s.frames.push_back(fr);
    }
    return s;
}

// Flame jet picture f (0..19): 100 pixels along the jet, which points up from
// the nozzle at the bottom centre (the hot spot). Frames 0..3 start (the jet
// grows), 4..16 burn, 17..19 die (it thins and fades).
Bytes FlameJetPicture(int f) {
    const int w = 24, h = 100;
    Frame fr(w, h);
    const double reach = f < 4 ? 25.0 * (f + 1) : 100.0;
    const double fade = f < 17 ? 1.0 : 1.0 - 0.3 * (f - 16);
    for (double t = 0; t < reach; t += 1) {
        const double along = t / 100.0;
        const double radius = 2.5 + 8 * along + 1.5 * Wobble(f, static_cast<int>(t));
        fr.SoftDisc(w / 2.0 + 2 * Wobble(static_cast<int>(t), f), h - 1 - t, radius, 0.85 * fade * (1 - 0.5 * along),
                    255, 230 - 160 * along, 80 * (1 - along));
    }
    drawing_formats::Picture p;
    p.width = w;
    p.height = h;
    p.argb = fr.px;
    return drawing_formats::WriteTxtfMember(p, w / 2, h - 1);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// --- Soldier animation rules -------------------------------------------------------

// Data/Base/SolActn.txt from the animation plan (CR LF line ends).
bool WriteSoldierAnimationRules(const std::string& game) {
    const std::string text = battle_view_formats::WriteAnimationRules(battle_view_formats::kSoldierAnimationPlan);
    if (WriteFile(game + "/Data/Base/SolActn.txt", Bytes(text.begin(), text.end()))) return true;
    std::fprintf(stderr, "mkbattlegfx: %s/Data/Base/SolActn.txt cannot be written\n", game.c_str());
    return false;
}
// --- Building roofs: Maps/<map>.rfm -----------------------------------------------

// One house: a connected group of building elements (flag 3 of the element
// table, neighbours across sides) in element cells of 16 x 16 map pixels.
struct House {
    int left = 0, top = 0, right = 0, bottom = 0;  // bounding cells, right and bottom exclusive
    std::vector<uint8_t> cells;                     // (right - left) x (bottom - top): 1 in the house
    bool In(int cx, int cy) const {
        return cx >= left && cx < right && cy >= top && cy < bottom &&
               cells[static_cast<size_t>(cy - top) * (right - left) + (cx - left)] != 0;
    }
};

std::vector<House> FindHouses(const BattleMap& map) {
    const int cw = map.width * 4, ch = map.height * 4;
    std::vector<uint8_t> building(static_cast<size_t>(cw) * ch, 0), seen(building.size(), 0);
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            const MapTile& t = map.tiles[static_cast<size_t>(cy / 4) * map.width + cx / 4];
            const int id = t.elementId[(cx % 4) + 4 * (cy % 4)];
            building[static_cast<size_t>(cy) * cw + cx] =
                id >= 0 && id < static_cast<int>(map.elements.size()) &&
                HasFlag(map.elements[static_cast<size_t>(id)], kElemFlagBuilding);
        }
    std::vector<House> houses;
    for (int start = 0; start < cw * ch; ++start) {
        if (!building[start] || seen[start]) continue;
        std::vector<int> group{start}, stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            const int cx = c % cw, cy = c / cw;
            const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= cw || n[1] >= ch) continue;
                const int k = n[1] * cw + n[0];
                if (!building[k] || seen[k]) continue;
                seen[k] = 1;
                group.push_back(k);
                stack.push_back(k);
            }
        }
        House h{cw, ch, 0, 0, {}};
        for (int c : group) {
            h.left = std::min(h.left, c % cw);
            h.top = std::min(h.top, c / cw);
            h.right = std::max(h.right, c % cw + 1);
            h.bottom = std::max(h.bottom, c / cw + 1);
        }
        h.cells.assign(static_cast<size_t>(h.right - h.left) * (h.bottom - h.top), 0);
        for (int c : group) h.cells[static_cast<size_t>(c / cw - h.top) * (h.right - h.left) + (c % cw - h.left)] = 1;
        houses.push_back(std::move(h));
    }
    return houses;
}

uint32_t Rgb(double r, double g, double b) { return Argb(0, r, g, b); }

// Picture 1: courses of roof tiles on both sides of a light ridge that runs
// along the house's longer side, the far slope in shade; picture 2: a plank
// floor inside walls 4 pixels thick along the house's edge. White outside
// the house.
battle_view_formats::RoofSource DrawHouseRoof(const House& h) {
    battle_view_formats::RoofSource r;
    r.left = h.left * 16;
    r.top = h.top * 16;
    r.right = h.right * 16;
    r.bottom = h.bottom * 16;
    const int w = r.right - r.left, ht = r.bottom - r.top;
    const bool across = w >= ht;  // ridge runs left to right
    r.roof.assign(static_cast<size_t>(w) * ht, 0xFFFFFF);
    r.inside.assign(r.roof.size(), 0xFFFFFF);
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            if (!h.In(h.left + x / 16, h.top + y / 16)) continue;
            const size_t i = static_cast<size_t>(y) * w + x;
            // Roof: distance from the ridge gives the tile course; the far
            // slope is darker; the ridge itself a light cap.
            const int along = across ? x : y, from = across ? y : x, span = across ? ht : w;
            const int d = from - span / 2;
            const int course = (d < 0 ? -d : d) / 6;
            const bool seam = (d < 0 ? -d : d) % 6 == 5 || (along + (course % 2) * 5) % 10 == 0;
            double shade = d < 0 ? 1.0 : 0.78;
            shade *= 1.0 - 0.05 * course / (1 + span / 24.0);
            if (d == 0 || d == -1) r.roof[i] = Rgb(196, 150, 120);
            else if (seam) r.roof[i] = Rgb(110 * shade, 40 * shade, 30 * shade);
            else r.roof[i] = Rgb(168 * shade, 66 * shade, 48 * shade);
            // Inside: walls where a neighbour cell 4 pixels away lies outside the house.
            auto out = [&](int dx, int dy) {
                const int px = x + dx, py = y + dy;
                return px < 0 || py < 0 || px >= w || py >= ht ||
                       !h.In(h.left + px / 16, h.top + py / 16);
            };
            const bool wall = out(-4, 0) || out(4, 0) || out(0, -4) || out(0, 4);
            if (wall) r.inside[i] = Rgb(92, 88, 82);
            else if ((across ? y : x) % 8 == 0) r.inside[i] = Rgb(120, 84, 50);
            else r.inside[i] = Rgb(160 + ((across ? x : y) / 24 % 2) * 8, 116, 72);
        }
    return r;
}

// A demo map's tiles read from the game folder's Maps/<name>.txt over the
// loaded element table; false (with the reason on stderr) when unreadable.
bool ReadDemoMapTiles(const std::string& game, const char* name, BattleMap* map) {
    const std::string tiles = game + "/Maps/" + name + ".txt";
    LoadMapElementTypes(*map);
    FILE* f = std::fopen(tiles.c_str(), "rb");
    const MapParseResult parsed = f != nullptr ? ParseMapTileFile(f, *map) : MapParseResult{1, 0};
    if (f != nullptr) std::fclose(f);
    if (parsed.errorId != 0) {
        std::fprintf(stderr, "mkbattlegfx: %s cannot be read\n", tiles.c_str());
        return false;
    }
    return true;
}

// One roof file per demo map, one roof per house, read from the map's tile
// file and the element table the data kit wrote. The Large map's pictures are
// 16-bit, the others 24-bit.
bool WriteRoofFiles(const std::string& game) {
    if (LoadElementTableFrom(game + "/Data/Base/elements.txt") != 1) {
        std::fprintf(stderr, "mkbattlegfx: %s/Data/Base/elements.txt cannot be read\n", game.c_str());
        return false;
    }
    for (const char* name : {"Village", "Mixed", "Large"}) {
        BattleMap map;
        if (!ReadDemoMapTiles(game, name, &map)) return false;
        std::vector<battle_view_formats::RoofSource> roofs;
        for (const House& h : FindHouses(map)) roofs.push_back(DrawHouseRoof(h));
        const int bytesPerPixel = std::string(name) == "Large" ? 2 : 3;
        const std::string out = game + "/Maps/" + name + ".rfm";
        if (!WriteFile(out, battle_view_formats::WriteRoofFile(roofs, bytesPerPixel))) {
            std::fprintf(stderr, "mkbattlegfx: %s cannot be written\n", out.c_str());
            return false;
        }
    }
    return true;
}

// --- Map pictures --------------------------------------------------------------------

// A demo map's colour class of every element, read from its tile file and the
// element table, so that the pictures show the terrain the rules use.
struct PaintedMap {
    int width = 0, height = 0;  // tiles
    std::vector<battle_view_formats::MapPaintClass> paint;  // per element, rows of width x 4
    battle_view_formats::MapPaintClass At(int mapX, int mapY) const {
        return paint[static_cast<size_t>(mapY / 16) * (width * 4) + mapX / 16];
    }
    uint32_t Colour(int mapX, int mapY) const { return battle_view_formats::MapPaintColour(At(mapX, mapY), mapX, mapY); }
};

bool ReadPaintedMap(const std::string& game, const char* name, PaintedMap* out) {
    BattleMap map;
    if (!ReadDemoMapTiles(game, name, &map)) return false;
    std::vector<battle_view_formats::MapPaintClass> classes(map.elements.size());
    for (size_t id = 0; id < classes.size(); ++id) {
        const ElementTypeRecord& e = ElementTypeAt(static_cast<int>(id));
        classes[id] = battle_view_formats::MapPaintClassOf(std::string(e.name, strnlen(e.name, sizeof e.name)),
                                                           ElementIsBuilding(e), ElementIsBridge(e));
    }
    out->width = map.width;
    out->height = map.height;
    const int ew = map.width * 4;
    out->paint.assign(static_cast<size_t>(ew) * map.height * 4, battle_view_formats::kPaintGrass);
    for (int t = 0; t < map.width * map.height; ++t)
        for (int e = 0; e < 16; ++e) {
            const int ex = (t % map.width) * 4 + e % 4, ey = (t / map.width) * 4 + e / 4;
            out->paint[static_cast<size_t>(ey) * ew + ex] = classes[static_cast<size_t>(map.tiles[t].elementId[e])];
        }
    return true;
}

// The background at 64 pixels a tile, written row by row (the Large map's is
// about 118 MB), then moved into place.
bool WriteBackgroundPicture(const PaintedMap& m, const std::string& path, uint32_t tag, int bytesPerPixel) {
    const int w = m.width * 64, h = m.height * 64;
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    const Bytes header = battle_view_formats::MapPictureHeader(tag, w, h, bytesPerPixel);
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; ok && y < h; ++y) {
        for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = m.Colour(x, y);
        const Bytes bytes = battle_view_formats::EncodeRoofPicture(row, w, 1, bytesPerPixel, w * bytesPerPixel);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// A small picture of the whole map (overview or minimap): each pixel the
// colour of the map point under its corner.
Bytes SmallMapPicture(const PaintedMap& m, int side, uint32_t tag, int bytesPerPixel) {
    const int64_t mw = m.width * 64, mh = m.height * 64;
    std::vector<uint32_t> px(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            px[static_cast<size_t>(y) * side + x] =
                m.Colour(static_cast<int>(x * mw / side), static_cast<int>(y * mh / side));
    return battle_view_formats::WriteMapPicture(tag, side, side, bytesPerPixel, px);
}

// Each demo map's background (24-bit; the Large map's 16-bit), overview
// (480 x 480; the Mixed map's 16-bit) and minimap (160 x 160; the Village
// map's 16-bit).
bool WriteMapPictures(const std::string& game) {
    if (LoadElementTableFrom(game + "/Data/Base/elements.txt") != 1) {
        std::fprintf(stderr, "mkbattlegfx: %s/Data/Base/elements.txt cannot be read\n", game.c_str());
        return false;
    }
    for (const std::string name : {"Village", "Mixed", "Large"}) {
        PaintedMap m;
        if (!ReadPaintedMap(game, name.c_str(), &m)) return false;
        const std::string base = game + "/Maps/" + name;
        const bool large = name == "Large";
        const bool bgm = WriteBackgroundPicture(m, base + ".bgm",
                                                large ? battle_view_formats::kMapPicture16BitBackgroundTag
                                                      : kBackgroundPictureTag,
                                                large ? 2 : 3);
        const bool ovm16 = name == "Mixed", mmm16 = name == "Village";
        const Bytes ovm = SmallMapPicture(m, 480, ovm16 ? battle_view_formats::kMapPicture16BitOverviewTag
                                                        : kOverviewPictureTag,
                                          ovm16 ? 2 : 3);
        const Bytes mmm = SmallMapPicture(m, 160, mmm16 ? battle_view_formats::kMapPicture16BitMinimapTag
                                                        : kMinimapPictureTag,
                                          mmm16 ? 2 : 3);
        if (!bgm || !WriteFile(base + ".ovm", ovm) || !WriteFile(base + ".mmm", mmm)) {
            std::fprintf(stderr, "mkbattlegfx: the pictures of %s cannot be written\n", base.c_str());
            return false;
        }
    }
    return true;
}
// --- Vehicle part pictures: Graphics/Tanks.azp ---------------------------------------
// Every vehicle type's hull "<hull>_norm_hull_but.tex" and turret
// "<turret>_norm_turr_but.tex" as 17 frames: the same top view, front up,
// shaded by the frame's tilt cell (the raised side lighter), hot spot at the
// centre; the hull's mount point lies on its hot spot, a turret's on its
// pivot (its hot spot). Also the hull's "_zoom_hull_but.tex" picture (one
// frame) and the two fallbacks "MissingTexPic.tex" and
// "MissingTexPic_norm_hull_but.tex". Members handed in (the aircraft
// pictures) replace drawn ones of the same name.

using battle_view_formats::VehiclePartFrame;

// A part's picture lit for tilt frame `frame`: u across, v along, each -1..1.
VehiclePartFrame TiltedPart(const procedural_art::Canvas& top, int frame) {
    VehiclePartFrame f;
    f.width = top.w;
    f.height = top.h;
    f.hotX = f.mountX = top.w / 2;
    f.hotY = f.mountY = top.h / 2;
    const int dc = battle_view_formats::kVehiclePartTiltCells[frame][0] - 2;
    const int dr = battle_view_formats::kVehiclePartTiltCells[frame][1] - 2;
    for (int y = 0; y < top.h; ++y)
        for (int x = 0; x < top.w; ++x) {
            const uint32_t c = top.Get(x, y);
            const double u = top.w > 1 ? 2.0 * x / (top.w - 1) - 1 : 0, v = top.h > 1 ? 2.0 * y / (top.h - 1) - 1 : 0;
            const double lift = 0.11 * (dc * u + dr * v);
            f.argb.push_back((c >> 24) == 0 ? c
                             : lift >= 0 ? procedural_art::Mix(c, procedural_art::Rgb(255, 255, 255), lift)
                                         : procedural_art::Mix(c, procedural_art::Rgb(0, 0, 0), -lift));
        }
    return f;
}

Bytes TiltedMember(const procedural_art::Canvas& top) {
    std::vector<VehiclePartFrame> frames;
    for (int f = 0; f < 17; ++f) frames.push_back(TiltedPart(top, f));
    return battle_view_formats::WriteVehiclePartMember(frames);
}

// A hull seen from above, front up: tracks (or wheels) on both sides, a
// lighter front plate, a darker engine deck; soft-skinned types a cab and a
// bed, guns a split trail.
procedural_art::Canvas HullTop(int length, int width, uint32_t body, int cls) {
    using procedural_art::Mix;
    using procedural_art::Rgb;
    procedural_art::Canvas c(width, length, Rgb(0, 0, 0, 0));
    const uint32_t dark = Rgb(34, 32, 26), light = Mix(body, Rgb(255, 255, 255), 0.3);
    if (cls == 4) {
        c.Fill(width / 2 - 2, 0, width / 2 + 2, length * 2 / 3, Mix(body, Rgb(0, 0, 0), 0.3));  // barrel and cradle
        c.Fill(1, length / 3, width - 1, length / 3 + 4, body);                                 // shield
        for (int y = length / 3 + 4; y < length; ++y) {
            const int spread = (y - length / 3) * (width / 2 - 1) / (length - length / 3);
            c.Set(width / 2 - spread, y, dark);
            c.Set(width / 2 + spread - 1, y, dark);
        }
        return c;
    }
    c.Fill(0, 0, width, length, body);
    if (cls == 5) {
        c.Fill(1, 1, width - 1, length / 3, light);                       // cab
        c.Frame(1, length / 3 + 1, width - 1, length - 1, dark);          // bed
        for (int y : {3, length - 5}) c.Fill(0, y, 2, y + 3, dark), c.Fill(width - 2, y, width, y + 3, dark);
        return c;
    }
    c.Fill(0, 0, 3, length, dark);
    c.Fill(width - 3, 0, width, length, dark);
    c.Fill(3, 0, width - 3, 4, light);
    c.Fill(4, length - 8, width - 4, length - 2, Mix(body, Rgb(0, 0, 0), 0.25));
    c.Frame(0, 0, width, length, Mix(body, Rgb(0, 0, 0), 0.5));
    return c;
}

// A turret seen from above, gun up: a disc round the pivot at the centre and
// the barrel to the top edge.
procedural_art::Canvas TurretTop(int radius, int barrel, uint32_t body) {
    using procedural_art::Mix;
    using procedural_art::Rgb;
    const int side = 2 * barrel;
    procedural_art::Canvas c(side, side, Rgb(0, 0, 0, 0));
    c.Fill(side / 2 - 1, 0, side / 2 + 1, side / 2, Mix(body, Rgb(0, 0, 0), 0.45));
    c.Disc(side / 2.0 - 0.5, side / 2.0 - 0.5, radius, Mix(body, Rgb(255, 255, 255), 0.12));
    c.Disc(side / 2.0 - 0.5, side / 2.0 - 0.5, radius / 3.0, Mix(body, Rgb(0, 0, 0), 0.3));  // hatch
    return c;
}

std::vector<Member> VehiclePartMembers(const std::vector<battle_sprite_art::VehicleRow>& vehicles) {
    using procedural_art::Rgb;
    std::vector<Member> out;
    auto add = [&out](const std::string& name, Bytes bytes) {
        for (const Member& m : out)
            if (m.name == name) return;
        out.push_back({name, std::move(bytes)});
    };
    const uint32_t bodies[] = {Rgb(96, 104, 60), Rgb(120, 118, 104), Rgb(110, 96, 70)};
    for (size_t t = 0; t < vehicles.size(); ++t) {
        const battle_sprite_art::VehicleRow& v = vehicles[t];
        const uint32_t body = bodies[t % 3];
        const bool gun = v.cls == 4;
        const int len = gun ? 24 : 40, wid = gun ? 12 : 20;
        add(v.p1 + "_norm_hull_but.tex", TiltedMember(HullTop(len, wid, body, v.cls)));
        add(v.p1 + "_zoom_hull_but.tex",
            drawing_formats::WriteTexMember(procedural_art::As32(HullTop(2 * len, 2 * wid, body, v.cls)), wid, len));
        if (v.p2 != "NONE") add(v.p2 + "_norm_turr_but.tex", TiltedMember(TurretTop(wid * 3 / 8, wid * 3 / 4, body)));
    }
    const uint32_t missing = Rgb(200, 40, 160);
    add("MissingTexPic.tex", TiltedMember(HullTop(40, 20, missing, 1)));
    add("MissingTexPic_norm_hull_but.tex", TiltedMember(HullTop(40, 20, missing, 1)));
    return out;
}

// Graphics/Tanks.azp from the vehicle table, with the members handed in.
bool WriteTanksArchive(const std::string& game, const std::vector<Member>& handedIn) {
    std::vector<battle_sprite_art::VehicleRow> vehicles;
    if (!battle_sprite_art::ReadGameVehicleRows(game, "mkbattlegfx", &vehicles)) return false;
    std::vector<Member> members = VehiclePartMembers(vehicles);
    for (const Member& given : handedIn) {
        bool replaced = false;
        for (Member& m : members)
            if (m.name == given.name) m = given, replaced = true;
        if (!replaced) members.push_back(given);
    }
    if (WriteFile(game + "/Graphics/Tanks.azp", drawing_formats::WriteArchive(members))) return true;
    std::fprintf(stderr, "mkbattlegfx: %s/Graphics/Tanks.azp cannot be written\n", game.c_str());
    return false;
}

// --- Aircraft pictures (handed to Tanks.azp) -----------------------------------------
// The aircraft of an air strike are the class-6 vehicle types; the view
// draws each from its hull picture "<hull>_norm_hull_but.tex" (kind 15),
// turned by the run's heading. Drawn as planes seen from above, nose up, the
// hot spot at the centre: fuselage, wings, tail plane, the propeller disc
// and a national marking on each wing. The first aircraft of the table is
// olive with straight wings, the next grey with bent wings, and so on.

procedural_art::Canvas PlaneTop(int scale, int variant) {
    using procedural_art::Mix;
    using procedural_art::Rgb;
    const int span = 56 * scale, length = 44 * scale;
    procedural_art::Canvas c(span, length, Rgb(0, 0, 0, 0));
    const bool grey = variant % 2 == 1;
    const uint32_t body = grey ? Rgb(118, 124, 128) : Rgb(92, 98, 58);
    const uint32_t edge = Mix(body, Rgb(0, 0, 0), 0.35), light = Mix(body, Rgb(255, 255, 255), 0.25);
    const int cx = span / 2, s = scale;
    // Wings: a straight or bent (gull) leading edge, tapering to the tips.
    for (int x = 0; x < span; ++x) {
        const double u = std::fabs(x - cx + 0.5) / (span / 2.0);  // 0 at the root, 1 at the tip
        const int bend = grey ? static_cast<int>(3 * s * std::fabs(u - 0.35)) : 0;
        const int top = 13 * s + static_cast<int>(2 * s * u) + bend;
        const int bottom = 23 * s - static_cast<int>(3 * s * u) + bend;
        for (int y = top; y < bottom; ++y) c.Set(x, y, y == top ? light : y == bottom - 1 ? edge : body);
    }
    // Tail plane.
    for (int x = cx - 10 * s; x < cx + 10 * s; ++x)
        for (int y = 36 * s; y < 41 * s; ++y) c.Set(x, y, y == 36 * s ? light : body);
    // Fuselage, the canopy, and the engine cowling at the nose.
    for (int y = 3 * s; y < length - 1; ++y) {
        const int half = y < 10 * s ? 4 * s : std::max(1, 4 * s - (y - 10 * s) / 7);
        c.Fill(cx - half, y, cx + half, y + 1, body);
        c.Set(cx - half, y, edge);
        c.Set(cx + half - 1, y, edge);
    }
    c.Fill(cx - 2 * s, 12 * s, cx + 2 * s, 19 * s, Rgb(150, 190, 210));
    c.Fill(cx - 4 * s, 3 * s, cx + 4 * s, 7 * s, Mix(body, Rgb(0, 0, 0), 0.5));
    // Propeller disc (a light blur) in front of the nose.
    c.Fill(cx - 9 * s, 1 * s, cx + 9 * s, 2 * s + 1, Rgb(200, 200, 196, 150));
    c.Disc(cx - 0.5, 2 * s, 1.5 * s, Rgb(40, 40, 40));
    // Markings on both wings: a white star disc, or a black cross on white.
    for (int side : {-1, 1}) {
        const double mx = cx + side * 17 * s, my = 18 * s;
        if (grey) {
            c.Fill(static_cast<int>(mx) - 3 * s, static_cast<int>(my) - 1 * s, static_cast<int>(mx) + 3 * s,
                   static_cast<int>(my) + 1 * s, Rgb(250, 250, 250));
            c.Fill(static_cast<int>(mx) - 1 * s, static_cast<int>(my) - 3 * s, static_cast<int>(mx) + 1 * s,
                   static_cast<int>(my) + 3 * s, Rgb(250, 250, 250));
            c.Fill(static_cast<int>(mx) - 2 * s, static_cast<int>(my) - s / 2,
                   static_cast<int>(mx) + 2 * s, static_cast<int>(my) + (s + 1) / 2, Rgb(16, 16, 16));
            c.Fill(static_cast<int>(mx) - s / 2, static_cast<int>(my) - 2 * s, static_cast<int>(mx) + (s + 1) / 2,
                   static_cast<int>(my) + 2 * s, Rgb(16, 16, 16));
        } else {
            c.Disc(mx, my, 3.2 * s, Rgb(30, 44, 110));
            c.Disc(mx, my, 2.2 * s, Rgb(245, 245, 245));
        }
    }
    return c;
}

// The aircraft members of Tanks.azp for the vehicle table's class-6 types.
bool AircraftPictureMembers(const std::string& game, std::vector<Member>* out) {
    std::vector<battle_sprite_art::VehicleRow> vehicles;
    if (!battle_sprite_art::ReadGameVehicleRows(game, "mkbattlegfx", &vehicles)) return false;
    int variant = 0;
    for (const battle_sprite_art::VehicleRow& v : vehicles) {
        if (v.cls != 6) continue;
        const procedural_art::Canvas norm = PlaneTop(1, variant), zoom = PlaneTop(2, variant);
        out->push_back({v.p1 + "_norm_hull_but.tex", TiltedMember(norm)});
        out->push_back({v.p1 + "_zoom_hull_but.tex",
                        drawing_formats::WriteTexMember(procedural_art::As32(zoom), zoom.w / 2, zoom.h / 2)});
        ++variant;
    }
    return true;
}

}  // namespace

// --- Bridge pictures: Graphics/BRIDGES.AZP ------------------------------------------------

// An uncompressed 32-bit TGA with its origin at the top left.
Bytes TgaMember(const Frame& f) {
    Bytes out(18, 0);
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<uint8_t>(f.w & 0xFF);
    out[13] = static_cast<uint8_t>(f.w >> 8);
    out[14] = static_cast<uint8_t>(f.h & 0xFF);
    out[15] = static_cast<uint8_t>(f.h >> 8);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, rows from the top
    for (uint32_t p : f.px)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(p >> (8 * k)));  // B, G, R, A
    return out;
}

// The deck over the river, 160 x 64 (the bridge with its end elements): a
// fallen deck shows two broken stubs over the water, a repaired one fresh
// planks across.
Frame BridgeDeck(bool repaired) {
    Frame f(160, 64);
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const int stub = 40 + (y * 7 % 11);
            const bool broken = !repaired && x >= stub && x < f.w - stub;
            if (broken) continue;
            const double grain = (x / 8) % 2 ? 0.92 : 1.0;
            if (repaired) f.Blend(x, y, 1.0, 176 * grain, 132 * grain, 78 * grain);
            else f.Blend(x, y, 1.0, 92 * grain, 80 * grain, 70 * grain);
        }
    }
    return f;
}

// The girders along both sides of the deck, 160 x 80: standing the whole
// length, fallen only their ends.
Frame BridgeGirders(bool standing) {
    Frame f(160, 80);
    for (int y : {0, 1, 2, 3, 4, 5, 6, 7, 72, 73, 74, 75, 76, 77, 78, 79}) {
        for (int x = 0; x < f.w; ++x) {
            if (!standing && x >= 36 && x < f.w - 36) continue;
            const double shade = (y % 8 == 0 || y % 8 == 7) ? 0.7 : 1.0;
            f.Blend(x, y, 1.0, 96 * shade, 100 * shade, 108 * shade);
        }
    }
    return f;
}

// The demo bridge record's pictures (picture number 0, variants 0 and 1).
bool WriteBridgeArchive(const std::string& game) {
    const std::vector<Member> members = {
        {"BRIDGE00_000.tga", TgaMember(BridgeDeck(false))},
        {"BRIDGE00_001.tga", TgaMember(BridgeDeck(true))},
        {"GIRDER00_000.tga", TgaMember(BridgeGirders(false))},
        {"GIRDER00_001.tga", TgaMember(BridgeGirders(true))},
    };
    if (WriteFile(game + "/Graphics/BRIDGES.AZP", drawing_formats::WriteArchive(members))) return true;
    std::fprintf(stderr, "mkbattlegfx: %s/Graphics/BRIDGES.AZP cannot be written\n", game.c_str());
    return false;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string game = argv[1];

    // The battle's sprite sets and vehicle archives (the vehicle table is
    // read before anything is written).
    if (!battle_sprite_art::WriteBattleSpriteFiles(game, "mkbattlegfx")) return 1;

    // Sequence indices 0..7 are the directional flashes; the rest follow.
    std::vector<Sequence> sequences;
    for (int d = 0; d < 8; ++d) sequences.push_back(Flash(d));
    const int small = 8, medium = 9, large = 10, smoke = 11, fireStart = 12, fireLoop = 13, buildingFire = 14,
              dust = 15, blast = 16, ring = 17, huge = 18, cloud = 19;
    sequences.push_back(Explosion("expl_small", 32, 6, 20));
    sequences.push_back(Explosion("expl_medium", 48, 8, 20));
    sequences.push_back(Explosion("expl_large", 64, 10, 18));
    sequences.push_back(SmokePuff());
    sequences.push_back(Fire("fire_start", 24, 32, 4, false, 1.0));
    sequences.push_back(Fire("fire_loop", 24, 32, 6, true, 1.0));
    sequences.push_back(Fire("bfire_loop", 48, 56, 6, true, 1.0));
    sequences.push_back(Dust());
    sequences.push_back(MuzzleBlast());
    sequences.push_back(TargetRing());
    sequences.push_back(Explosion("expl_huge", 96, 12, 16));
    sequences.push_back(SmokeCloud());

    auto table = std::make_unique<EffectData>();
    for (int s = 0; s < static_cast<int>(sequences.size()); ++s) {
        const Sequence& q = sequences[s];
        EffectSequenceDef& def = table->sequences[s];
        def.name = q.name;
        def.framesPerSecond = q.fps;
        def.frameCount = static_cast<int32_t>(q.frames.size());
        for (size_t f = 0; f < q.frames.size(); ++f) {
            def.hotSpot[f] = EffectPoint{q.hotX, q.hotY};
            def.size[f] = EffectPoint{q.frames[f].w, q.frames[f].h};
        }
        def.loop = q.loop;
        def.runToEnd = q.runToEnd;
    }
    // List classes: 0..2 ground fires (list 0), 3..5 impacts (list 1), above 5 flashes on top (list 2).
    auto kind = [&](int k, int listClass, std::vector<int> seqs, int chain = -1) {
        EffectKind& e = table->kinds[k];
        e.listClass = listClass;
        e.sequenceCount = static_cast<int32_t>(seqs.size());
        for (size_t i = 0; i < seqs.size(); ++i) e.sequences[i] = seqs[i];
        e.chained[0] = chain;
    };
    // An open fire of size 0 or 1 (a smoke round's cloud, a burning wreck): its
    // smoke; a larger one (the effect's variant above 1 makes kind 1): flames
    // under the smoke of kind 61.
    kind(0, 1, {cloud});
    kind(1, 1, {fireStart, fireLoop}, 61);
    kind(61, 1, {cloud});
    kind(2, 2, {buildingFire});         // building fire
    for (int k : {3, 44, 45, 46}) kind(k, 4, k == 45 ? std::vector<int>{small, smoke} : std::vector<int>{small});
    for (int k : {4, 36, 47, 48, 49}) kind(k, 4, k == 48 ? std::vector<int>{small, smoke} : std::vector<int>{small});
    for (int k : {5, 37, 50, 51, 52}) kind(k, 4, k == 51 ? std::vector<int>{medium, smoke} : std::vector<int>{medium});
    for (int k : {6, 38, 53, 54, 55}) kind(k, 4, k == 54 ? std::vector<int>{large, smoke} : std::vector<int>{large});
    kind(7, 4, {large}, 8);  // a vehicle knocked out: its explosion starts the smoke of kind 8
    kind(8, 5, {smoke});
    for (int d = 0; d < 8; ++d) {
        kind(11 + d, 6, {d});  // main gun flashes
        kind(19 + d, 6, {d});  // small arms flashes
        kind(27 + d, 6, {d});  // other flashes
    }
    kind(35, 6, {blast});
    kind(39, 6, {ring});  // mortar target
    kind(40, 6, {ring});  // air strike target
    kind(41, 3, {dust});
    kind(42, 6, {blast});
    kind(43, 4, {huge, smoke});
    for (int k = 56; k <= 60; ++k) kind(k, 4, k % 2 ? std::vector<int>{huge, smoke} : std::vector<int>{huge});

    std::vector<Member> members;
    members.push_back({"FXData.fx", WriteEffectData(*table)});
    for (const Sequence& q : sequences) {
        std::vector<std::vector<uint32_t>> frames;
        for (const Frame& f : q.frames) frames.push_back(f.px);
        members.push_back({q.name, WriteEffectSequenceMember(q.format, frames)});
    }
    if (!WriteFile(game + "/LocalFX/Effects.azp", drawing_formats::WriteArchive(members))) {
        std::fprintf(stderr, "mkbattlegfx: %s/LocalFX/Effects.azp cannot be written\n", game.c_str());
        return 1;
    }
    std::vector<Member> flames;
    for (int f = 0; f < 20; ++f) flames.push_back({"fl_" + std::to_string(f), FlameJetPicture(f)});
    if (!WriteFile(game + "/LocalFX/FT.azp", drawing_formats::WriteArchive(flames))) {
        std::fprintf(stderr, "mkbattlegfx: %s/LocalFX/FT.azp cannot be written\n", game.c_str());
        return 1;
    }
    if (!WriteSoldierAnimationRules(game)) return 1;
    if (!WriteRoofFiles(game)) return 1;
    if (!WriteMapPictures(game)) return 1;
    std::vector<Member> aircraft;
    if (!AircraftPictureMembers(game, &aircraft)) return 1;
    if (!WriteTanksArchive(game, aircraft)) return 1;
    if (!WriteBridgeArchive(game)) return 1;
    return 0;
}
