#pragma once
// The battle's sprite sets and vehicle archives as the data kit writes them
// (mkbattlegfx): the soldier set (Graphics/Soldier), terrain set 3
// (Graphics/Terrain: markers, flags, arrows, ground marks, fortifications and
// tree crowns), the vehicle pictures (Guns.azp, Wrecks.azp) and
// their shadow sets (Shadows.azp). Tests and fuzz seeds use the same writers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BattleViewFormats.h"
#include "DrawingFormats.h"
#include "ProceduralArt.h"

namespace battle_sprite_art {

using namespace drawing_formats;
using namespace procedural_art;

inline constexpr double kPi = 3.14159265358979323846;

// --- Sprites -------------------------------------------------------------------------------

// Pixel classes of a sprite picture: 0 transparent, 1 shadow, 2 fill (the
// outline: drawn only in the outline colour the drawing asks for), 3..10 a
// remapped colour (code 0xC1 + class - 3, the codes the hit test and the
// drawing both read as runs; remap entries 1..8) with a base colour, 19
// literal colour, 20 shadow or fill (the outline where it crosses the shadow).
struct Cell {
    int cls = 0;
    uint32_t colour = 0;
};

inline SpriteFrame FrameFrom(const std::vector<std::vector<Cell>>& g, int hotX, int hotY) {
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
            } else if (c.cls == 20) {
                r.code = 0xF9;
                r.count = static_cast<uint8_t>(n);
            } else {
                r.code = c.cls == 19 ? 0xFF : static_cast<uint8_t>(0xC1 + (c.cls - 3));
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
inline Grid NewGrid(int w, int h) { return Grid(h, std::vector<Cell>(w)); }

// A one-pixel outline round the picture's coloured pixels (classes 3 and
// up): every transparent pixel beside one (the eight neighbours) becomes
// fill, every shadow pixel beside one shadow or fill. The outline shows only
// where the drawing gives an outline colour (a selected team, the team under
// the pointer, the outline setting).
inline Grid WithOutline(Grid g) {
    const Grid src = g;
    const int h = static_cast<int>(src.size());
    const int w = h > 0 ? static_cast<int>(src[0].size()) : 0;
    auto coloured = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && src[static_cast<size_t>(y)][static_cast<size_t>(x)].cls >= 3;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Cell& c = g[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (c.cls != 0 && c.cls != 1) continue;
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy)
                for (int dx = -1; dx <= 1 && !beside; ++dx) beside = (dx != 0 || dy != 0) && coloured(x + dx, y + dy);
            if (beside) c = Cell{c.cls == 0 ? 2 : 20, 0};
        }
    return g;
}

inline Grid Bush(int size) {
    Grid g = NewGrid(2 * size + 4, 2 * size + 4);
    for (int y = 0; y < 2 * size + 4; ++y)
        for (int x = 0; x < 2 * size + 4; ++x) {
            const double d = std::hypot(x - size, y - size);
            if (std::hypot(x - size - 3, y - size - 3) <= size) g[y][x] = Cell{1, 0};
            if (d <= size) g[y][x] = Cell{19, Mix(Rgb(120, 150, 70), Rgb(40, 70, 30), d / size)};
        }
    return g;
}

// --- Vehicle shadow sets (Shadows.azp) -------------------------------------------------

inline constexpr int kShadowDirections = 64;  // one frame per two headings of the 128
inline constexpr int kShadowOffset = 3;       // the shadow falls this far right of and below the vehicle

// The shadow of a vehicle part `length` long and `width` wide, pointing along
// shadow direction d (heading 2d: 0 up, clockwise), in a square frame.
inline Grid VehicleShadow64(int d, int length, int width) {
    const int s = length + 8;
    Grid g = NewGrid(s, s);
    const double a = d * 2 * kPi / kShadowDirections;
    const double ax = std::sin(a), ay = -std::cos(a);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double dx = x + 0.5 - s / 2.0, dy = y + 0.5 - s / 2.0;
            const double u = dx * ax + dy * ay, v = -dx * ay + dy * ax;
            if (std::fabs(u) <= length / 2.0 && std::fabs(v) <= width / 2.0) g[y][x] = Cell{1, 0};
        }
    return g;
}

// --- The soldier set (Graphics/Soldier) ------------------------------------------------

// The soldier set, drawn from the animation-id plan of SolActn.txt and the
// hit animations (battle_view_formats): one sequence for every id below
// kSoldierSetSequences, every sequence directional (each step names a
// direction group of 8 frames, one per direction 0..7 clockwise from north),
// every frame 40 x 48 pixels with its hot spot at the feet (20, 42), inside a
// 64 x 64 atlas cell. Helmet, tunic and trousers are remap classes (codes
// 0xC3, 0xC1, 0xC2) in the base colours of the uniform table.
enum class SoldierPose {
    kStand, kCrouch, kProne, kWalk, kRun, kCrawl, kSneak, kAim, kFire, kFireMG, kFireAT, kThrow, kMortar,
    kWork, kCower, kSurrender, kFall, kLie,
};

struct SoldierArtFrame {
    SoldierPose pose;
    int step;     // animation step (leg phase, flash, fall progress)
    int variant;  // fall kind 0..3 (85..88); lying 0 blown, 1..3 killed, 4..6 hurt
};

inline Grid SoldierFrame(const SoldierArtFrame& a, int d) {
    constexpr int W = 40, H = 48, FX = 20, FY = 42;
    Grid g = NewGrid(W, H);
    auto put = [&](int x, int y, int cls, uint32_t col) {
        if (x >= 0 && y >= 0 && x < W && y < H) g[static_cast<size_t>(y)][static_cast<size_t>(x)] = Cell{cls, col};
    };
    auto rect = [&](int l, int t, int r, int b, int cls, uint32_t col) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) put(x, y, cls, col);
    };
    auto disc = [&](double cx, double cy, double r, int cls, uint32_t col) {
        for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, cls, col);
    };
    auto line = [&](double x0, double y0, double x1, double y1, int thick, int cls, uint32_t col) {
        const int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            const double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
            for (int t = 0; t < thick; ++t) put(static_cast<int>(x) + t, static_cast<int>(y), cls, col);
        }
    };
    const uint32_t tunic = battle_view_formats::kUniformBase[0], trousers = battle_view_formats::kUniformBase[1],
                   helmet = battle_view_formats::kUniformBase[2];
    const uint32_t skin = Rgb(210, 170, 130), boots = Rgb(40, 30, 20), gun = Rgb(50, 42, 34),
                   flash = Rgb(255, 236, 120), blood = Rgb(150, 20, 16), soot = Rgb(30, 28, 26);
    // Facing: x right, y up the screen (north is up), the figure seen from above and the south.
    const double fa = d * kPi / 4;
    const double sx = std::sin(fa), sy = -std::cos(fa);

    // The view looks at the ground from the south at a slant: a length along
    // the north-south axis shows at kGroundSlant of itself, so that a man
    // lying north or south is short and wide, never a standing figure's
    // column. Upright figures are drawn at full height whatever their facing.
    constexpr double kGroundSlant = 0.5;
    // A body lying along an axis: feet at -10, head at +10 along (ax, ay), the
    // length slanted, the width kept, the arms spread at the shoulders.
    auto lying = [&](double ax, double ay, double cx, double cy, bool headDown, bool armsOut) {
        const double gx = ax, gy = ay * kGroundSlant, scale = std::hypot(gx, gy);
        const double nx = gx / scale, ny = gy / scale;
        const double across = std::hypot(ay, ax * kGroundSlant);  // the slant of the body's width axis
        auto ground = [&](int x, int y, double* u, double* v) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            *u = (dx * nx + dy * ny) / scale;
            *v = -dx * ny + dy * nx;
        };
        double u = 0, v = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                ground(x, y, &u, &v);
                if (std::fabs(v + 1.5) <= 3.5 && u >= -11 && u <= 9) put(x, y, 1, 0);  // shadow
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                ground(x, y, &u, &v);
                if (u >= -12 && u < -9 && std::fabs(v) <= 3) put(x, y, 19, boots);
                else if (u >= -9 && u < -2 && std::fabs(v) <= 3) put(x, y, 4, trousers);
                else if (u >= -2 && u < 6 && std::fabs(v) <= 4) put(x, y, 3, tunic);
                else if (u >= 6 && u < 11 && std::fabs(v) <= 3) put(x, y, headDown ? 19 : 5, headDown ? skin : helmet);
                else if (armsOut && u >= 1 && u < 7 && std::fabs(v) > 4 && std::fabs(v) <= 4 + across * ((u - 1) / 2 + 1))
                    put(x, y, 3, tunic);  // elbows out, forearms forward
            }
    };

    const int phase = a.step & 3;
    const int legSwing = phase == 1 ? 2 : phase == 3 ? -2 : 0;
    switch (a.pose) {
        case SoldierPose::kProne:
        case SoldierPose::kCrawl: {
            lying(sx, sy, FX, FY - 6, false, true);
            const double ty = sy * kGroundSlant;  // the facing's slanted screen step
            if (a.pose == SoldierPose::kCrawl) {
                // Elbows and knees working alternately.
                put(static_cast<int>(FX + 5 * sx - 4 * sy + legSwing), static_cast<int>(FY - 6 + 5 * ty + 4 * sx), 3, tunic);
                put(static_cast<int>(FX - 6 * sx + 4 * sy - legSwing), static_cast<int>(FY - 6 - 6 * ty - 4 * sx), 4, trousers);
            }
            line(FX + 6 * sx, FY - 6 + 6 * ty, FX + 16 * sx, FY - 6 + 16 * ty, 1, 19, gun);
            if (a.step == 0 && a.variant == 1) disc(FX + 18 * sx, FY - 6 + 18 * ty, 2, 19, flash);
            return g;
        }
        case SoldierPose::kFall:
        case SoldierPose::kLie: {
            // Falls: 85 backward (away from the facing), 86 down (toward it),
            // 87 twisting (to the right), 88 blown over (away, sooted).
            double ax = sx, ay = sy;
            if (a.pose == SoldierPose::kFall ? (a.variant == 0 || a.variant == 3) : a.variant == 0) ax = -sx, ay = -sy;
            if (a.pose == SoldierPose::kFall && a.variant == 2) ax = -sy, ay = sx;
            if (a.pose == SoldierPose::kFall && a.step < 2) {
                // Going down: a shortened upright figure leaning along the axis.
                const int top = a.step == 0 ? 16 : 22;
                rect(FX - 5, FY - 1, FX + 7, FY + 2, 1, 0);
                const double lean = a.step == 0 ? 3 : 7;
                rect(static_cast<int>(FX - 4 + lean * ax), top + 8, static_cast<int>(FX + 4 + lean * ax), FY - 8, 3, tunic);
                rect(FX - 4, FY - 8, FX + 4, FY - 1, 4, trousers);
                disc(FX + 1.5 * lean * ax, top + 4, 4, 5, helmet);
                return g;
            }
            lying(ax, ay, FX, FY - 6, false, false);
            const bool killed = a.pose == SoldierPose::kLie && a.variant >= 1 && a.variant <= 3;
            const bool hurt = a.pose == SoldierPose::kLie && a.variant >= 4;
            if (killed) disc(FX + (a.variant - 2) * 2.0, FY - 6, 2, 19, blood);
            if (hurt) line(FX - 3 * ay, FY - 6 + 3 * ax, FX - 8 * ay + (a.variant - 5) * 2, FY - 6 + 8 * ax, 1, 19, skin);
            if ((a.pose == SoldierPose::kLie && a.variant == 0) || (a.pose == SoldierPose::kFall && a.variant == 3)) {
                disc(FX + 5, FY - 1, 2, 19, soot);
                disc(FX - 4, FY - 6, 1.5, 19, soot);
            }
            return g;
        }
        default: break;
    }

    // Upright figures: standing, crouching and the actions done from them.
    const bool low = a.pose == SoldierPose::kCrouch || a.pose == SoldierPose::kSneak || a.pose == SoldierPose::kCower ||
                     a.pose == SoldierPose::kMortar || a.pose == SoldierPose::kWork || a.pose == SoldierPose::kFireMG;
    // Feet on the hot spot: boots end at FY, legs above them, then the tunic and the head.
    const int legs = low ? 4 : 10;
    const int hipY = FY - 2 - legs;
    const int body = low ? 8 : 10;
    const int top = hipY - body - 7 + (a.pose == SoldierPose::kCower ? 3 : 0);
    rect(FX - 6, FY - 1, FX + 8, FY + 2, 1, 0);                       // shadow
    rect(FX - 5, hipY - body, FX + 5, hipY, 3, tunic);                 // tunic
    // Legs: a stride while walking or running, wider when running.
    const int stride = a.pose == SoldierPose::kRun ? 2 * legSwing : legSwing;
    const bool moving = a.pose == SoldierPose::kWalk || a.pose == SoldierPose::kRun || a.pose == SoldierPose::kSneak;
    const int sl = moving ? stride : 0;
    rect(FX - 4 + sl, hipY, FX, hipY + legs, 4, trousers);
    rect(FX, hipY, FX + 4 - sl, hipY + legs, 4, trousers);
    rect(FX - 4 + sl, hipY + legs, FX, std::min(H, hipY + legs + 2), 19, boots);
    rect(FX, hipY + legs, FX + 4 - sl, std::min(H, hipY + legs + 2), 19, boots);
    // Head: face toward the south half, the helmet's back toward the north half.
    const double hx = FX + 1.5 * sx, hy = top + 4 + 0.8 * sy;
    disc(hx, hy, 4, 5, helmet);
    if (sy > 0.1) rect(static_cast<int>(hx - 2 + sx), static_cast<int>(hy), static_cast<int>(hx + 2 + sx), static_cast<int>(hy + 3), 19, skin);
    // Arms and weapon, pointing along the facing.
    const double chestX = FX, chestY = hipY - 7;
    switch (a.pose) {
        case SoldierPose::kSurrender:
            line(FX - 5, chestY, FX - 7, top - 2, 1, 19, skin);
            line(FX + 5, chestY, FX + 7, top - 2, 1, 19, skin);
            break;
        case SoldierPose::kThrow:
            if (a.step == 0) line(chestX + 4, chestY, chestX + 6 - 4 * sx, top - 2, 1, 19, skin);
            else line(chestX, chestY, chestX + 12 * sx, chestY + 8 * sy, 1, 19, skin);
            break;
        case SoldierPose::kMortar:
            line(chestX + 2, hipY + 2, chestX + 2 + 6 * sx, hipY - 12 + 3 * sy, 2, 19, gun);
            if (a.step == 0) disc(chestX + 3 + 6 * sx, hipY - 14 + 3 * sy, 2, 19, flash);
            break;
        case SoldierPose::kWork:
            line(chestX - 3, chestY + 2, chestX - 3 + 5 * sx, chestY + 6 + 3 * sy + a.step, 1, 19, skin);
            line(chestX + 3, chestY + 2, chestX + 3 + 5 * sx, chestY + 6 + 3 * sy - a.step, 1, 19, skin);
            break;
        case SoldierPose::kCower:
            break;
        default: {
            // Rifle (or machine gun, or anti-tank tube on the shoulder) along the facing.
            const bool mg = a.pose == SoldierPose::kFireMG, at = a.pose == SoldierPose::kFireAT;
            const double len = at ? 16 : mg ? 14 : 12;
            const double ox = at ? chestX + 3 : chestX, oy = at ? top + 6 : chestY;
            const double recoil = (a.step == 1 && (a.pose == SoldierPose::kFire || mg || at)) ? 2 : 0;
            const double ex = ox + (len - recoil) * sx, ey = oy + (len - recoil) * sy * 0.7;
            line(ox - recoil * sx, oy - recoil * sy * 0.7, ex, ey, at || mg ? 2 : 1, 19, gun);
            if (at && a.step == 0) disc(ox - 8 * sx, oy - 8 * sy * 0.7, 2.5, 19, Rgb(200, 200, 200));  // back blast
            if (a.step == 0 && (a.pose == SoldierPose::kFire || mg || at)) disc(ex + 2 * sx, ey + 2 * sy * 0.7, 2.5, 19, flash);
            break;
        }
    }
    return g;
}

// The frames of one animation id: (pose, steps, play mode, moving).
struct SoldierArtSequence {
    SoldierPose pose;
    int steps;
    uint8_t mode;    // play mode << 4 | 2 (directional)
    uint8_t kind;    // 2 for a moving sequence
    int variant;
};

inline SoldierArtSequence SoldierArtOf(int id) {
    constexpr uint8_t once = 0x12, loop = 0x22;
    switch (id) {
        case 0: return {SoldierPose::kStand, 1, once, 0, 0};
        case 1: return {SoldierPose::kCrouch, 1, once, 0, 0};
        case 2: return {SoldierPose::kProne, 1, once, 0, 0};
        case 3: return {SoldierPose::kWalk, 4, loop, 2, 0};
        case 4: return {SoldierPose::kRun, 4, loop, 2, 0};
        case 5: return {SoldierPose::kCrawl, 4, loop, 2, 0};
        case 6: return {SoldierPose::kSneak, 4, loop, 2, 0};
        case 7: return {SoldierPose::kAim, 1, once, 0, 0};
        case 8: return {SoldierPose::kCrouch, 1, once, 0, 0};   // going prone: through the crouch
        case 9: return {SoldierPose::kCrouch, 1, once, 0, 0};
        case 10: return {SoldierPose::kFire, 2, once, 0, 0};
        case 11: return {SoldierPose::kStand, 1, once, 0, 0};
        case 12: return {SoldierPose::kFireMG, 2, once, 0, 0};
        case 13: return {SoldierPose::kThrow, 2, once, 0, 0};
        case 14: return {SoldierPose::kMortar, 2, once, 0, 0};
        case 15: return {SoldierPose::kWork, 2, once, 0, 0};
        case 16: return {SoldierPose::kCower, 1, once, 0, 0};
        case 17: return {SoldierPose::kSurrender, 1, once, 0, 0};
        case 18: return {SoldierPose::kWork, 2, loop, 0, 0};
        case 19: return {SoldierPose::kProne, 2, once, 0, 1};   // firing prone: flash, then still
        case 20: return {SoldierPose::kFireAT, 2, once, 0, 0};
        case 85: case 86: case 87: case 88: return {SoldierPose::kFall, 3, once, 0, id - 85};
        case 89: return {SoldierPose::kLie, 1, once, 0, 0};
        case 90: case 91: case 92: case 93: case 94: case 95: return {SoldierPose::kLie, 1, once, 0, id - 89};
        default: return {SoldierPose::kStand, 0, once, 0, 0};  // no frames of its own: the standing pose
    }
}

inline Bytes SoldierSet() {
    std::vector<SpriteFrame> frames;
    std::vector<SpriteList> sequences, groups;
    std::vector<uint16_t> standGroups;
    for (int id = 0; id < battle_view_formats::kSoldierSetSequences; ++id) {
        const SoldierArtSequence art = SoldierArtOf(id);
        SpriteList seq;
        seq.mode = art.mode;
        seq.kind = art.kind;
        if (art.steps == 0) {
            seq.values = standGroups;
        }
        for (int step = 0; step < art.steps; ++step) {
            SpriteList group;
            for (int d = 0; d < 8; ++d) {
                group.values.push_back(static_cast<uint16_t>(frames.size()));
                frames.push_back(FrameFrom(WithOutline(SoldierFrame({art.pose, step, art.variant}, d)), 20, 42));
            }
            seq.values.push_back(static_cast<uint16_t>(groups.size()));
            groups.push_back(group);
        }
        if (id == 0) standGroups = seq.values;
        sequences.push_back(seq);
    }
    return WriteSpriteSet(2, frames, sequences, groups);
}

// A shadow set: 64 frames, frame d for shadow direction d, in one direction
// group of 64 (list B), and two directional looping sequences (list A, mode
// 0x22) over group 0: sequence 0 idle, 1 moving.
inline Bytes ShadowSet(int length, int width) {
    std::vector<SpriteFrame> frames;
    SpriteList group;
    for (int d = 0; d < kShadowDirections; ++d) {
        const int c = (length + 8) / 2;
        frames.push_back(FrameFrom(VehicleShadow64(d, length, width), c - kShadowOffset, c - kShadowOffset));
        group.values.push_back(static_cast<uint16_t>(d));
    }
    const SpriteList idle{{0}, 0x22, 0}, move{{0}, 0x22, 0};
    return WriteSpriteSet(2, frames, {idle, move}, {group});
}

// --- Vehicle pictures --------------------------------------------------------------------

// A vehicle or gun picture of Guns.azp seen from above, front up (heading
// 0): `width` across, `length` along the picture's height. A gun ("turret")
// is a disc round its pivot near the bottom with the barrel running up to
// the top edge; the others a body shaded from side to side with a track or
// wheel band down each side. The member's hot spot is the centre, a gun's
// its pivot (GunPivotY).
inline Picture VehicleTop(int length, int width, uint32_t body, bool turret) {
    Canvas c(width, length, Rgb(0, 0, 0, 0));
    if (turret) {
        const double pivotY = length - width / 2.0;
        c.Fill(width / 2 - 2, 0, width / 2 + 2, static_cast<int>(pivotY), Mix(body, Rgb(0, 0, 0), 0.4));
        c.Disc(width / 2.0, pivotY, width / 2.0 - 1, body);
    } else {
        for (int x = 0; x < width; ++x) {
            const uint32_t shade = Mix(Mix(body, Rgb(255, 255, 255), 0.25), Mix(body, Rgb(0, 0, 0), 0.35), x / double(width - 1));
            for (int y = 0; y < length; ++y) c.Set(x, y, shade);
        }
        c.Fill(0, 0, 3, length, Rgb(34, 32, 26));
        c.Fill(width - 3, 0, width, length, Rgb(34, 32, 26));
    }
    return As32(c);
}
// The pivot row of a gun picture `length` long and `width` wide.
inline int GunPivotY(int length, int width) { return length - 1 - width / 2; }

// --- Wrecks (Wrecks.azp) -----------------------------------------------------------------

// A burnt-out hull seen from above, front up (heading 0), `length` long and
// `width` wide: charred plates with rust at the edges, soot blotches, the
// open turret ring, and one track thrown off and lying beside the hull.
// `seed` varies the blotches from type to type.
inline Picture BurntHull(int length, int width, int seed) {
    const int margin = 4;
    Canvas c(width + 2 * margin, length, Rgb(0, 0, 0, 0));
    const uint32_t char1 = Rgb(46, 40, 34), char2 = Rgb(28, 24, 22), rust = Rgb(112, 62, 34), soot = Rgb(14, 12, 12);
    const int l = margin, r = margin + width;
    for (int y = 0; y < length; ++y)
        for (int x = l; x < r; ++x) {
            const double n = std::sin(x * 1.7 + y * 0.9 + seed) * std::cos(y * 1.3 - x * 0.4 + seed * 0.5);
            uint32_t col = Mix(char1, char2, 0.5 + 0.5 * n);
            const bool edge = x == l || x == r - 1 || y == 0 || y == length - 1;
            if (edge) col = Mix(col, rust, 0.6);
            c.Set(x, y, col);
        }
    // The left track in place, the right one thrown beside the hull.
    c.Fill(l, 0, l + 3, length, Mix(char2, rust, 0.25));
    for (int y = 2; y < length - 2; ++y) c.Set(r + 1 + (y / 6) % 2, y, (y % 3) ? Rgb(52, 44, 36) : rust);
    // Soot round the turret ring, the ring open.
    const double cx = margin + width / 2.0 - 0.5, cy = length * 0.42;
    const double ring = width * 0.32;
    for (int k = 0; k < 5; ++k) {
        const double a = seed * 1.3 + k * 1.26;
        c.Disc(cx + std::cos(a) * ring * 0.9, cy + std::sin(a) * ring * 1.4, 2 + (seed + k) % 3, soot);
    }
    c.Disc(cx, cy, ring, Mix(soot, char2, 0.3));
    c.Disc(cx, cy, ring - 2, Rgb(8, 8, 8));
    return As32(c);
}

// --- Aircraft shadows (Shadows.azp) -------------------------------------------------------

// The class-6 types' hull shadow set: the plane's silhouette (56 pixels of
// span, 44 long, as the aircraft pictures of Tanks.azp) for each of the 64
// shadow directions, falling 18 pixels right of and below the aircraft (its
// height over the ground), in the layout of the vehicle shadow sets.
inline Bytes AircraftShadowSet() {
    constexpr int kSize = 60, kDrop = 18;
    std::vector<SpriteFrame> frames;
    SpriteList group;
    for (int d = 0; d < kShadowDirections; ++d) {
        Grid g = NewGrid(kSize, kSize);
        const double a = d * 2 * kPi / kShadowDirections, ax = std::sin(a), ay = -std::cos(a);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // (u, v): u across the wings, v along the nose (forward positive).
                const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
                const double v = dx * ax + dy * ay, u = dx * -ay + dy * ax;
                const double w = std::fabs(u) / 28.0;
                const bool wing = w <= 1 && v <= 9 - 2 * w && v >= -1 + 3 * w;
                const bool body = std::fabs(u) <= 4 && v >= -22 && v <= 19;
                const bool tail = std::fabs(u) <= 10 && v >= -19 && v <= -14;
                if (wing || body || tail) g[y][x] = Cell{1, 0};
            }
        frames.push_back(FrameFrom(g, kSize / 2 - kDrop, kSize / 2 - kDrop));
        group.values.push_back(static_cast<uint16_t>(d));
    }
    const SpriteList idle{{0}, 0x22, 0}, move{{0}, 0x22, 0};
    return WriteSpriteSet(2, frames, {idle, move}, {group});
}

// --- Terrain set 3 -----------------------------------------------------------------------

inline constexpr int kTerrainSetEntries = 267;

// What terrain picture i is drawn as (several uses share 108..115: pictures
// there only need to be readable, not distinct).
enum class TerrainUse {
    Fortification, Foxhole, MGPit, GunPit, FacingMarker, Crater, SnowCrater, Flag, OrderMarker, Waypoint, Arrow, Tree, Mark, Plain
};

inline TerrainUse TerrainUseOf(int i) {
    auto in = [i](int lo, int hi) { return i >= lo && i <= hi; };
    if (in(0, 2)) return TerrainUse::Fortification;
    // The dug fortifications as the battle draws them: foxholes 67 + facing,
    // machine-gun pits 219 + facing (side 0) and 227 + facing (side 1, and a
    // known pit of the map's log), gun pits 235 + variant.
    if (in(67, 74)) return TerrainUse::Foxhole;
    if (in(219, 234)) return TerrainUse::MGPit;
    if (in(235, 242)) return TerrainUse::GunPit;
    if (in(8, 15) || in(33, 40)) return TerrainUse::FacingMarker;
    if (in(21, 24) || i == 48 || in(51, 57) || i == 62 || in(75, 79) || in(243, 266)) return TerrainUse::Crater;
    if (in(212, 214)) return TerrainUse::SnowCrater;
    if (in(80, 82)) return TerrainUse::Flag;
    if (in(83, 90) || in(108, 115)) return TerrainUse::OrderMarker;
    if (in(91, 107)) return TerrainUse::Waypoint;
    if (in(116, 127)) return TerrainUse::Arrow;
    if (in(128, 203)) return TerrainUse::Tree;
    if (i == 204 || i == 206 || in(208, 211) || i == 215 || i == 216 || i == 218) return TerrainUse::Mark;
    return TerrainUse::Plain;
}

// An arrow of `size` pixels pointing in direction d (0 up, clockwise in eighths).
inline Grid ArrowGrid(int d, int size, uint32_t colour) {
    Grid g = NewGrid(size, size);
    const double a = d * kPi / 4, c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Coordinates turned so that the arrow points up.
            const double dx = x - c, dy = y - c;
            const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            const double half = size / 2.0 - 1;
            const bool head = v < 0 && v > -half && std::fabs(u) < (v + half) * 0.9;
            const bool shaft = v >= 0 && v < half && std::fabs(u) < size / 8.0 + 0.5;
            if (head || shaft) g[y][x] = Cell{19, (head && v < -half + 2) ? Mix(colour, Rgb(255, 255, 255), 0.4) : colour};
        }
    return g;
}

// A highlight arrow (the lessons point with it): an ArrowGrid with a dark
// outline, its hot spot at the tip, so that the arrow stands beside the
// point it is put at and points to it. The lessons put arrows at a tile's
// top-left corner (where an order's target must land); with `toMiddle` the
// tip lies 32 pixels right of and below the hot spot, at the tile's middle,
// where a victory flag stands and an enemy team waits.
inline SpriteFrame HighlightArrowFrame(int d, bool toMiddle = false) {
    const int size = 41;
    const Grid arrow = ArrowGrid(d, size, Rgb(255, 200, 40));
    Grid g = NewGrid(size + 2, size + 2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (arrow[y][x].cls == 0) continue;
            for (int oy = 0; oy <= 2; ++oy)
                for (int ox = 0; ox <= 2; ++ox)
                    if (g[y + oy][x + ox].cls == 0) g[y + oy][x + ox] = Cell{19, Rgb(30, 24, 10)};
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (arrow[y][x].cls != 0) g[y + 1][x + 1] = arrow[y][x];
    const double a = d * kPi / 4, c = (size - 1) / 2.0, half = size / 2.0 - 1;
    const int tipX = static_cast<int>(std::lround(c + half * std::sin(a))) + 1;
    const int tipY = static_cast<int>(std::lround(c - half * std::cos(a))) + 1;
    const int toTip = toMiddle ? 32 : 0;
    return FrameFrom(g, tipX - toTip, tipY - toTip);
}

inline Grid RingGrid(int size, double inner, uint32_t colour, bool filled, uint32_t fill) {
    Grid g = NewGrid(size, size);
    const double c = (size - 1) / 2.0, outer = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d <= outer && d >= inner) g[y][x] = Cell{19, colour};
            else if (filled && d < inner) g[y][x] = Cell{19, fill};
        }
    return g;
}

// A crater: a dark floor, a light rim of thrown earth and a shadow inside
// the rim; scorch marks (every third) are shadow only, ragged at the edge.
inline Grid CraterGrid(int i, bool snow) {
    const int radius = 6 + (i * 7) % 9;
    const int size = 2 * radius + 3;
    Grid g = NewGrid(size, size);
    const double c = (size - 1) / 2.0;
    const bool scorch = !snow && i % 3 == 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double angle = std::atan2(y - c, x - c);
            const double edge = radius * (0.85 + 0.15 * std::sin(angle * (3 + i % 4) + i));
            const double d = std::hypot(x - c, y - c);
            if (d > edge + 1) continue;
            if (scorch) {
                if ((x + y + i) % 3 != 0 || d < edge * 0.6) g[y][x] = Cell{1, 0};
                continue;
            }
            const uint32_t floor = snow ? Rgb(120, 116, 110) : Rgb(58, 44, 30);
            const uint32_t rim = snow ? Rgb(236, 238, 242) : Rgb(128, 104, 72);
            if (d > edge - 2) g[y][x] = Cell{19, rim};
            else if (d > edge - 4 && x + y > 2 * c) g[y][x] = Cell{1, 0};
            else g[y][x] = Cell{19, Mix(floor, rim, d / edge * 0.4)};
        }
    return g;
}

// A flag on a pole; the hot spot is the pole's foot.
inline Grid FlagGrid(int side) {
    Grid g = NewGrid(22, 30);
    const uint32_t cloth = side == 0 ? Rgb(40, 70, 160) : side == 1 ? Rgb(150, 40, 36) : Rgb(235, 232, 220);
    for (int y = 0; y < 30; ++y) g[y][2] = g[y][3] = Cell{19, Rgb(70, 56, 40)};
    for (int y = 1; y < 14; ++y)
        for (int x = 4; x < 21; ++x) {
            const int wave = static_cast<int>(std::lround(1.5 * std::sin(x / 3.0)));
            if (y + wave >= 1 && y + wave < 14) g[y + wave][x] = Cell{19, (x + y) % 7 == 0 ? Mix(cloth, Rgb(0, 0, 0), 0.3) : cloth};
        }
    for (int x = 4; x < 10; ++x) g[29][x] = Cell{1, 0};
    return g;
}

// Foxhole (0), gun pit (1) and machine-gun pit (2): a ring of sandbags round a dark hole.
inline Grid FortificationGrid(int kind) {
    const int size = kind == 1 ? 40 : kind == 2 ? 30 : 22;
    Grid g = NewGrid(size, size);
    const double c = (size - 1) / 2.0, outer = size / 2.0, inner = outer - (kind == 0 ? 4 : 6);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (kind == 2 && y < c - inner / 2 && d >= inner && std::fabs(x - c) < 4) continue;  // the firing gap
            if (d <= outer && d >= inner) {
                const bool seam = static_cast<int>(std::atan2(y - c, x - c) * 6) % 2 == 0;
                g[y][x] = Cell{19, seam ? Rgb(150, 132, 96) : Rgb(128, 110, 78)};
            } else if (d < inner) {
                g[y][x] = Cell{19, Mix(Rgb(40, 32, 22), Rgb(70, 58, 40), d / inner)};
            }
        }
    return g;
}

// Element steps of the eight directions (0 north, clockwise).
inline void DirectionStep(int d, int* dx, int* dy) {
    static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    *dx = kDx[d & 7];
    *dy = kDy[d & 7];
}

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
inline double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

// Sandbags round a dark floor: cells within `outer` of the segment, the floor
// inside `inner`; the bags on the side facing (fx, fy) stand higher (lighter).
inline void DigOutline(Grid& g, double ax, double ay, double bx, double by, double inner, double outer, double fx,
                       double fy, uint32_t bag) {
    const int h = static_cast<int>(g.size()), w = static_cast<int>(g[0].size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = SegmentDistance(x, y, ax, ay, bx, by);
            if (d > outer) continue;
            if (d < inner) {
                g[y][x] = Cell{19, Mix(Rgb(34, 26, 18), Rgb(66, 52, 36), d / inner)};
                continue;
            }
            const double mx = (ax + bx) / 2, my = (ay + by) / 2;
            const bool front = (x - mx) * fx + (y - my) * fy > 0;
            const bool seam = (x + 2 * y) % 5 == 0;
            uint32_t c = front ? Mix(bag, Rgb(230, 220, 180), 0.25) : bag;
            if (seam) c = Mix(c, Rgb(40, 32, 22), 0.45);
            g[y][x] = Cell{19, c};
        }
}

// A foxhole facing d: a trench over the anchor element and the one to its
// left (d - 2), the hot spot at the anchor's centre.
inline SpriteFrame FoxholeFrame(int d) {
    Grid g = NewGrid(56, 56);
    int lx = 0, ly = 0, fx = 0, fy = 0;
    DirectionStep(d - 2, &lx, &ly);
    DirectionStep(d, &fx, &fy);
    const double c = 28;
    DigOutline(g, c - 3 * lx, c - 3 * ly, c + 19 * lx, c + 19 * ly, 3.5, 7.5, fx, fy, Rgb(140, 122, 86));
    return FrameFrom(g, 28, 28);
}

// A machine-gun pit facing d over its 2 x 2 elements (from one element north
// and one west of the anchor): a ring with a firing gap toward d; side 0's
// bags sandy, side 1's greyer.
inline SpriteFrame MGPitFrame(int d, int side) {
    Grid g = NewGrid(44, 44);
    int fx = 0, fy = 0;
    DirectionStep(d, &fx, &fy);
    const double c = 21.5, len = std::hypot(fx, fy);
    const uint32_t bag = side == 0 ? Rgb(146, 126, 88) : Rgb(118, 116, 100);
    DigOutline(g, c, c, c, c, 9.5, 15.5, fx, fy, bag);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x) {
            const double px = x - c, py = y - c, along = (px * fx + py * fy) / len;
            const double across = std::fabs(px * fy - py * fx) / len;
            if (along > 8 && across < 3.5 && g[y][x].cls != 0) g[y][x] = Cell{19, Rgb(60, 48, 32)};
        }
    // The hot spot (the anchor's centre) lies half an element south-east of the pit's middle.
    return FrameFrom(g, 30, 30);
}

// A gun pit over its 4 x 4 elements (from one element north and one west of
// the anchor): a wide ring round the gun's floor; variants differ a little.
inline SpriteFrame GunPitFrame(int variant) {
    Grid g = NewGrid(72, 72);
    const double c = 35.5;
    DigOutline(g, c, c, c, c, 22.5 - variant % 3, 32.5, 0, -1, Mix(Rgb(140, 122, 86), Rgb(110, 104, 90), variant / 8.0));
    // The hot spot (the anchor's centre) lies an element north-west of the pit's middle.
    return FrameFrom(g, 28, 28);
}

inline SpriteFrame TerrainPicture(int i) {
    auto centred = [](const Grid& g) {
        const int w = g.empty() ? 0 : static_cast<int>(g[0].size());
        return FrameFrom(g, w / 2, static_cast<int>(g.size()) / 2);
    };
    switch (TerrainUseOf(i)) {
        case TerrainUse::Fortification: return centred(FortificationGrid(i));
        case TerrainUse::Foxhole: return FoxholeFrame(i - 67);
        case TerrainUse::MGPit: return MGPitFrame((i - 219) % 8, i < 227 ? 0 : 1);
        case TerrainUse::GunPit: return GunPitFrame(i - 235);
        case TerrainUse::FacingMarker: return centred(ArrowGrid(i < 16 ? i - 8 : i - 33, 17, Rgb(240, 220, 90)));
        case TerrainUse::Crater: return centred(CraterGrid(i, false));
        case TerrainUse::SnowCrater: return centred(CraterGrid(i, true));
        case TerrainUse::Flag: return FrameFrom(FlagGrid(i - 80), 3, 29);
        case TerrainUse::OrderMarker: {
            const uint32_t colours[] = {Rgb(230, 60, 50), Rgb(60, 200, 80), Rgb(240, 200, 60), Rgb(80, 140, 240)};
            Grid g = RingGrid(13, 4, Rgb(20, 20, 20), true, colours[i % 4]);
            return centred(g);
        }
        case TerrainUse::Waypoint: return centred(RingGrid(9, 3, Rgb(250, 250, 250), true, Rgb(40, 120, 220)));
        // 116..123 point at the spot they are put at (directions 4..7, 0..3);
        // 124..127 at the middle of its tile (directions 4..7).
        case TerrainUse::Arrow: return HighlightArrowFrame(i % 8, i >= 124);
        case TerrainUse::Tree: {
            const int size = 6 + (i - 128) % 14;
            Grid g = Bush(size);
            // Tint the crown a little per index.
            for (auto& row : g)
                for (Cell& cell : row)
                    if (cell.cls == 19) cell.colour = Mix(cell.colour, Rgb(60, 90, 20), ((i * 37) % 10) / 30.0);
            return FrameFrom(g, size, size);
        }
        case TerrainUse::Mark: {
            if (i == 206) return centred(RingGrid(21, 8, Rgb(90, 240, 90), false, 0));
            if (i != 215 && i != 216) return centred(RingGrid(11, 4, Rgb(240, 240, 240), false, 0));
            // The aiming marks: 215 a barrage's (mortar, artillery), 216 an air strike's: a ring
            // with a cross through it, its arms standing out past the ring.
            const int size = i == 215 ? 25 : 31;
            const uint32_t colour = i == 215 ? Rgb(250, 90, 60) : Rgb(250, 220, 80);
            Grid g = RingGrid(size, size / 2.0 - 2.5, colour, false, 0);
            const int c = size / 2;
            for (int k = 0; k < size; ++k)
                if (std::abs(k - c) > 2) g[c][k] = g[k][c] = Cell{19, colour};
            return centred(g);
        }
        case TerrainUse::Plain: break;
    }
    Grid g = NewGrid(5, 5);
    for (int k = 0; k < 5; ++k) g[k][2] = g[2][k] = Cell{19, Rgb(200, 200, 190)};
    return centred(g);
}

// Set 3: 267 pictures, and sequence i = [frame i] (played once), so that
// "sequence n, first frame" and "frame n" name the same picture.
inline Bytes TerrainSet3() {
    std::vector<SpriteFrame> frames;
    std::vector<SpriteList> sequences;
    for (int i = 0; i < kTerrainSetEntries; ++i) {
        frames.push_back(TerrainPicture(i));
        SpriteList s;
        s.values = {static_cast<uint16_t>(i)};
        s.mode = 0x10;
        sequences.push_back(s);
    }
    return WriteSpriteSet(1, frames, sequences, {});
}

// --- The vehicle table and the archives ------------------------------------------------

struct VehicleRow {
    std::string p1, p2, p3;  // picture names: hull, turret, wreck
    int cls = 0;
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string t;
    while (std::getline(s, t, '\t')) out.push_back(t);
    return out;
}

// The vehicle table: its count, then that many rows of at least seven
// fields. Anything else is a damaged table: false with the reason.
inline bool ReadVehicleRows(const std::string& path, std::vector<VehicleRow>* rows, std::string* why) {
    std::ifstream in(path);
    if (!in) return *why = "cannot be opened", false;
    std::string line;
    long count = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (count < 0) {
            char* end = nullptr;
            count = std::strtol(line.c_str(), &end, 10);
            if (end == line.c_str() || count < 1 || count > 32767) return *why = "no valid row count on its first line", false;
            continue;
        }
        if (static_cast<long>(rows->size()) == count) break;  // lines after the counted rows are not read
        const auto f = SplitTabs(line);
        if (f.size() < 7) return *why = "row " + std::to_string(rows->size()) + " has fewer than 7 fields", false;
        rows->push_back(VehicleRow{f[4], f[5], f[6], std::atoi(f[1].c_str())});
    }
    if (count < 0) return *why = "it is empty", false;
    if (static_cast<long>(rows->size()) < count)
        return *why = "it ends after " + std::to_string(rows->size()) + " of its " + std::to_string(count) + " rows", false;
    return true;
}

struct VehicleArchives {
    std::vector<Member> guns, shadows, wrecks;  // Tanks.azp: mkbattlegfx's vehicle part pictures
};

inline VehicleArchives DrawVehicleArchives(const std::vector<VehicleRow>& vehicles) {
    VehicleArchives a;
    const uint32_t bodies[] = {Rgb(96, 104, 60), Rgb(120, 118, 104), Rgb(110, 96, 70)};
    for (size_t t = 0; t < vehicles.size(); ++t) {
        const VehicleRow& v = vehicles[t];
        const uint32_t body = bodies[t % 3];
        const bool gun = v.cls == 4;
        const int len = gun ? 24 : 40, wid = gun ? 12 : 20;
        for (int zoom = 0; zoom < 2; ++zoom) {
            const int k = zoom ? 2 : 1;
            const std::string z = zoom ? "_zoom" : "_norm";
            const int gunLength = wid * k * 3 / 2, gunWidth = wid * k * 3 / 4;
            a.guns.push_back({v.p1 + z + ".tex", WriteTexMember(VehicleTop(len * k, wid * k, body, false), wid * k / 2, len * k / 2)});
            a.guns.push_back({v.p1 + z + "_hull.tex", WriteTexMember(VehicleTop(len * k, wid * k, body, false), wid * k / 2, len * k / 2)});
            a.guns.push_back({v.p2 + z + "_turr.tex", WriteTexMember(VehicleTop(gunLength, gunWidth, body, true), gunWidth / 2, GunPivotY(gunLength, gunWidth))});
        }
        if (gun) {
            a.guns.push_back({v.p1 + "_norm_limb.tex", WriteTexMember(VehicleTop(16, 10, body, false), 5, 8)});
            a.shadows.push_back({v.p1 + "_norm_limb_sh.spr", ShadowSet(16, 10)});
        }
        a.wrecks.push_back({v.p3, WriteTexMember(BurntHull(len, wid, static_cast<int>(t)), wid / 2 + 4, len / 2)});
        a.shadows.push_back({v.p1 + "_norm_sh.spr", v.cls == 6 ? AircraftShadowSet() : ShadowSet(len, wid)});
        a.shadows.push_back({v.p1 + "_zoom_sh.spr", ShadowSet(2 * len, 2 * wid)});
        a.shadows.push_back({v.p2 + "_norm_turr_sh.spr", ShadowSet(wid * 3 / 2, wid * 3 / 4)});
    }
    return a;
}

// The game folder's vehicle table (Data/Base/vehicles.txt); false with the
// reason on the error stream, prefixed by `tool`, when it cannot be read.
inline bool ReadGameVehicleRows(const std::string& game, const char* tool, std::vector<VehicleRow>* rows) {
    const std::string table = game + "/Data/Base/vehicles.txt";
    std::string why;
    if (ReadVehicleRows(table, rows, &why)) return true;
    std::fprintf(stderr, "%s: %s: %s\n", tool, table.c_str(), why.c_str());
    return false;
}

// Writes the soldier set, terrain set 3 and the four vehicle archives into
// the game folder, the vehicles from its Data/Base/vehicles.txt. The table is
// read first: a damaged one writes nothing. False (the reason on the error
// stream, prefixed by `tool`) on any failure.
inline bool WriteBattleSpriteFiles(const std::string& game, const char* tool) {
    std::vector<VehicleRow> vehicles;
    if (!ReadGameVehicleRows(game, tool, &vehicles)) return false;
    const VehicleArchives a = DrawVehicleArchives(vehicles);
    const std::pair<std::string, Bytes> files[] = {
        {"Graphics/Soldier", SoldierSet()},
        {"Graphics/Terrain", TerrainSet3()},
        {"Graphics/Guns.azp", WriteArchive(a.guns)},
        {"Graphics/Shadows.azp", WriteArchive(a.shadows)},
        {"Graphics/Wrecks.azp", WriteArchive(a.wrecks)},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream out(game + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: %s/%s cannot be written\n", tool, game.c_str(), name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace battle_sprite_art
