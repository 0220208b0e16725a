// Writes the demo gadget image banks ("ScrnGadg.gdg", "GameGadg.gdg"): every
// image set the screens and popups address, drawn procedurally. Most sets are
// small placeholders; the sets below have real shapes and frame sequences.
//   1 push button 120x28, frames 0 up, 1 pressed, 2 disabled, 3 hover; 2 px
//     transparent margin all round (the hit rectangle is trimmed to it)
//   2 toggle 24x24 (0 off, 1 on)          3 check button 24x24, 6 frames
//   4 option button 24x24, 8 frames       5 scroll track 16x16
//   6/7 scroll arrows 16x16, 3 frames     8 scroll thumb 16x24
//   9 slider track 200x12                 10 slider thumb 20x12
//   11 pad 100x100, 12 pad marker 10x10   13 drag item 32x32 (round: corners clear)
//   14 text list 120x20, 15 list rows 120x100 (5 rows of 20)
//   16 drawer 100x30, 2 frames            17 picture 64x64
//   18 press/release 60x24, 6 frames      19 16-bit picture 16x16 (0x7FFF margin)
//   20 text list 120x20 (the demo layouts' lists)
//   40/41 and 948/949 popup and dialog strips 392x16 (no ends: copies side by
//     side join without a seam); 126..134 the tiled popup frame
// In the screens bank those sets move to 951 + n, past every set the screens
// address (the interface kit's own test screen and tests use them there), and
// the low numbers hold the front-end screens' sets:
//   0 push button 151x46 (frames 0 up, 1 pressed, 2 disabled, 3 hover)
//   1 list tab 209x45 (4 frames)          2 list row 336x30 (0 plain, 3 selected)
//   3 empty list row 336x30               4/5 list scroll arrows 38x31 (up,
//     down), 3 frames                     6 side picture 528x483, one frame per
//     side (sky, ground, the side's flag, riflemen)
//   7 button 124x30 (4 frames; also the dialogs' push button)
//   8 side emblem 55x46 (frame 0, drawn in both places: the game's star;
//     the lobby's side flags show frame 0 for side 0, frame 1 for side 1)
//   9 balance bar 203x21, 2 frames
//   10 option button 11x11 (frames 0-3 on, 4-7 off)   11 button 169x33 (4 frames)
//   12 slider track 142x13   13 time-limit button 11x11 (6 frames)
//   15 slider thumb 10x17    16 time-limit list 95x13   17 its rows 95x65 (5 of 13)
//   121 lobby list scroll track 16x16 (stretched)
//   122 game-room header 310x36, one frame per side
//   124 chat button 40x24 (option frames 0-7)
//   135 chat scroll track 16x16, 136/137 its arrows 16x16 (3 frames), 138 thumb
//     16x24 (the lobby's scroll bars use the arrows and thumb too)
// The dialog look takes its pieces from the bank that is loaded:
//   screens bank: 7 push button (frames 0 up, 1 pressed, 2 disabled, 3
//   focused; the scroll arrows' three frames are its first three),
//   14 check box 16x16 and 950 radio button 16x16 (frame = checked state);
//   battle bank: 91 push button 80x24 (4 frames), 92 check box, 93 radio button.
// The battle view's pictures in the battle bank (they replace the kit's sets
// of those numbers there):
//   7/8 force bars of side 0 and side 1, 128x8      10 time bar panel 310x32
//   88 team icons 16x16, 20 frames (class icon n, n + 10 for side 1)
//   89 indicator bars 17x17, frames 0 other, 1 colour 56, 2 colour 40,
//      3 colour 24, 4 colour 255                   94 view shade 32x32
//   95 night darkness 256x256 (translucent blue-black), 96 flare glow and
//      97 fire and blast glow 256x256 (round, clear at the edge)
// The battle screen's panels in the battle bank (the kit's sets 0..20 move to
// 300 + n there as well; sizes and places in src/battle/view/HudLayout.h):
//   1 air, 2 mortar, 3 artillery, 4 night air (supply drop) HUD buttons 48x36,
//     push frames 0 up, 1 pressed, 2 disabled, 3 hover
//   5 end / deployment-done button 204x28: check frames 0..2 on (up, pressed,
//     disabled), 3..5 off; as a push button frames 0..3
//   6 overview toggle 48x36, option frames 0..3 on, 4..7 off
//   9 HUD bar 430x186 (info panel at 3,7; message panel at 1,111; close box
//     the last 14 pixels)        11 inset map frame 176x176 (2-pixel border)
//   12 message row 394x24 (a plain face, a dark line along its bottom)
//   13 roster row 150x26
//   14 monitor soldier row 164x24; 19 and 20 the vehicle header 164x24 (their
//     light top edge one pixel: the rows' texts begin on their second row)
//   15..18 morale pictures 91x12 (15 best)   21 vehicle damage 40x22, 3 frames
//   22/23 grenades of side 1 / side 0 16x12  24/25 smoke ready / none 14x14
//   27/28 log scroll down / up 16x16, push frames   38 team-type pictures
//     36x22, 40 frames (frame = team type icon)    39 weapon pictures 38x10,
//     32 frames (frame = weapon icon, + 1 for a side-1 soldier's slot 1)
//   42/43/44 inset location holders 9x9 (side 0, neutral, side 1); 45/46/47
//     overview location icons 14x14     48..55 portraits 32x28, 8 faces each:
//     set 48 + team type style + 4 x nation (nations 0 and 1, styles 0..3)
//   80..85 member figures 8x14 (80 fit, 81 incapacitated, 82 pinned, 83
//     killed, 84 surrendered, 85 wounded)
//   86 bridge demolition panel 140x40, frames 0 counting down, 1 requested,
//     2 ready (clock in the left 66 pixels, "BRIDGE" above it; "BLOW" on the button)   87 preset-target mark 9x9
//   37 order menu place 128x122 (24 pixels are added to its height: 8 rows
//     of set 90 and a 2-pixel rim)            90 order menu row 128x18
// The strategic screen's map sets in the screens bank, drawn from the demo
// StratMap.txt (given as the third argument) where it places them:
//   257 + connection the arrows, the connection's own rectangle, frames 0
//     (head toward the higher-numbered map) and 1 (toward the lower); white,
//     the screen tints them
//   513 + connection the holder marks 24 x 24, frames 0 (the first map of the
//     connection held) and 1 (the second): a pennant leaning that way; white
//   769 + map the tiles, the map's tile rectangle, frames 0..4 (none,
//     contested, side 1, side 0, disabled) in the map's shape, clear outside
//     (the screen whitens them and draws them tinted)
//   932 + link the conditional-link pictures 40 x 20, frames 0..4 (the link's
//     display states: open, by permission, closed, type 2 open, type 2 closed)
//   941 + entry the high-ground markers 30 x 30 (a hill)
// and the icons the map view places: 833 + BG-table row the BG icons 32 x 32
// (the row's number in dots), 897/898 the garrisons of side 0/1, 241/243/244
// the owner flags 24 x 24 (side 0, side 1, contested), 245 the home flags (4
// frames), 247 the battle markers 32 x 32 (0 due next, 1 pending, 2 fought),
// 906 the bridge icon 32 x 32 (8 frames), 921..925 the BG state badges 12 x 12.
// The strategic screen's log scroll bar: 18 its thumb 18 x 24, 20 and 21 its
// up and down arrows 18 x 16 (3 frames), over the track 227.
// Usage: mkgadgets OUT.gdg [screens|battle] [StratMap.txt]   (default screens)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "writers/StrategicMapArt.h"

namespace {
constexpr int kBGIconBaseSet = 833;  // the BG icons follow the tiles
constexpr int kKitSets = 951;        // the kit's sets 0..20 in the screens bank
constexpr int kBankSets = kKitSets + 21;

struct Frame {
    uint32_t w = 0, h = 0;
    bool is16 = false;
    std::vector<uint8_t> bytes;
};
using Set = std::vector<Frame>;

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void Put32(Frame& f, uint32_t x, uint32_t y, uint32_t c) {
    const size_t i = (size_t(y) * f.w + x) * 4;
    f.bytes[i] = c & 0xFF;
    f.bytes[i + 1] = (c >> 8) & 0xFF;
    f.bytes[i + 2] = (c >> 16) & 0xFF;
    f.bytes[i + 3] = c >> 24;
}

// A bevelled box: light top-left edge, dark bottom-right edge, `fill` inside,
// `margin` transparent pixels around it.
Frame Bevel(uint32_t w, uint32_t h, uint32_t fill, uint32_t margin = 0, bool sunken = false) {
    Frame f{w, h, false, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
    const uint32_t light = Argb(255, 230, 225, 200), dark = Argb(255, 40, 38, 30);
    for (uint32_t y = margin; y + margin < h; ++y)
        for (uint32_t x = margin; x + margin < w; ++x) {
            uint32_t c = fill;
            const bool top = y < margin + 2 || x < margin + 2;
            const bool bottom = y + margin + 2 >= h || x + margin + 2 >= w;
            if (top) c = sunken ? dark : light;
            else if (bottom) c = sunken ? light : dark;
            Put32(f, x, y, c);
        }
    return f;
}

Frame Round(uint32_t size, uint32_t fill) {
    Frame f{size, size, false, std::vector<uint8_t>(size_t(size) * size * 4, 0)};
    const int r = int(size) / 2;
    for (int y = 0; y < int(size); ++y)
        for (int x = 0; x < int(size); ++x)
            if ((x - r) * (x - r) + (y - r) * (y - r) < r * r) Put32(f, x, y, fill);
    return f;
}

Frame Picture16(uint32_t size) {
    Frame f{size, size, true, std::vector<uint8_t>(size_t(size) * size * 2, 0)};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint16_t v = (x < 2 || y < 2) ? 0x7FFF : 0x03E0;  // transparent margin, green body
            f.bytes[(size_t(y) * size + x) * 2] = v & 0xFF;
            f.bytes[(size_t(y) * size + x) * 2 + 1] = v >> 8;
        }
    return f;
}

Set Frames(std::initializer_list<Frame> frames) { return Set(frames); }

// --- the battle view's pictures ---------------------------------------------------

Frame Filled(uint32_t w, uint32_t h, uint32_t c) {
    Frame f{w, h, false, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) Put32(f, x, y, c);
    return f;
}

// A force bar: a lighter top row over the side's colour, darkening to the right.
Frame ForceBar(uint8_t r, uint8_t g, uint8_t b) {
    Frame f = Filled(128, 8, 0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            const int shade = y == 0 ? 60 : -int(x / 8);
            auto ch = [&](uint8_t v) { return uint8_t(std::min(255, std::max(0, int(v) + shade))); };
            Put32(f, x, y, Argb(255, ch(r), ch(g), ch(b)));
        }
    return f;
}

// The time bar's panel: a dark frame with two sunken bar places. The time
// left is written on the panel's own face above the bars (a battle without a
// time limit writes nothing there, so no empty box may stand in its place).
Frame TimePanel() {
    Frame f = Bevel(310, 32, Argb(230, 44, 42, 32));
    for (uint32_t y = 20; y < 30; ++y)
        for (uint32_t x = 26; x < 284; ++x) Put32(f, x, y, Argb(255, 20, 20, 16));
    return f;
}

// A soldier monitor row: the bevel's light top edge is one pixel, so the
// row's texts, whose letters begin at its second row, stand on the face.
Frame MonitorRow(uint32_t fill) {
    Frame f = Bevel(164, 24, fill);
    for (uint32_t x = 2; x + 2 < 164; ++x) Put32(f, x, 1, fill);
    return f;
}

// A team icon: the side's disc with the class shown as a column of n - 1 dots
// (icon 0, the plain one, has none).
Frame TeamIcon(int icon) {
    const bool side1 = icon >= 10;
    const int cls = icon % 10;
    Frame f = Round(16, side1 ? Argb(255, 170, 50, 40) : Argb(255, 50, 80, 170));
    for (int d = 0; d < cls; ++d) {
        const uint32_t x = 3 + uint32_t(d % 5) * 2 + (d >= 5 ? 1 : 0), y = d < 5 ? 6 : 9;
        Put32(f, x, y, Argb(255, 240, 235, 200));
    }
    return f;
}

// An indicator bar: a framed 17x17 box in the colour of the indicator's level.
Frame IndicatorBar(uint32_t c) {
    Frame f = Filled(17, 17, Argb(255, 16, 16, 12));
    for (uint32_t y = 2; y < 15; ++y)
        for (uint32_t x = 2; x < 15; ++x) Put32(f, x, y, c);
    return f;
}

// The night's pictures: the darkness and the full colours of the glows.
constexpr uint32_t kNightDarkness = 0xA0060A1Eu;  // alpha 160: a deep blue-black
constexpr uint32_t kFlareGlow = 0xD2E6F0FFu;      // a flare's white light, alpha 210 at the centre
constexpr uint32_t kFireGlow = 0xB4FFB450u;       // a fire's or a blast's amber light, alpha 180

// A round glow: the colour at the centre, its alpha falling with the square
// of the distance's share of the radius (128) to 0 at the edge and outside.
Frame Glow(uint32_t colour) {
    Frame f{256, 256, false, std::vector<uint8_t>(size_t(256) * 256 * 4, 0)};
    const uint32_t peak = colour >> 24;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int dx = 2 * x + 1 - 256, dy = 2 * y + 1 - 256;  // twice the distance from the centre
            const double d = std::sqrt(double(dx * dx + dy * dy)) / 2.0;
            if (d >= 128.0) continue;
            const double share = 1.0 - d / 128.0;
            const uint32_t a = uint32_t(peak * share * share + 0.5);
            Put32(f, uint32_t(x), uint32_t(y), (a << 24) | (colour & 0xFFFFFF));
        }
    return f;
}

void BattleViewSets(std::vector<Set>& sets) {
    sets[7] = Frames({ForceBar(60, 100, 200)});
    sets[8] = Frames({ForceBar(200, 60, 50)});
    sets[10] = Frames({TimePanel()});
    sets[88].clear();
    for (int icon = 0; icon < 20; ++icon) sets[88].push_back(TeamIcon(icon));
    sets[89] = Frames({IndicatorBar(Argb(255, 128, 128, 128)), IndicatorBar(Argb(255, 200, 50, 40)),
                       IndicatorBar(Argb(255, 220, 200, 50)), IndicatorBar(Argb(255, 60, 180, 60)),
                       IndicatorBar(Argb(255, 10, 10, 10))});
    // The view's shade, stretched over its rectangle from 256 x 256 as the
    // darkness below is.
    sets[94] = Frames({Filled(256, 256, Argb(128, 24, 24, 24))});
    // The night: the darkness laid over the whole view (stretched from 256 x
    // 256), and the two glows a light draws over it, 256 x 256 each, the
    // light's square (16 x its size) stretched from them.
    sets[95] = Frames({Filled(256, 256, kNightDarkness)});
    sets[96] = Frames({Glow(kFlareGlow)});
    sets[97] = Frames({Glow(kFireGlow)});
}

// --- the battle screen's panels -------------------------------------------------------
// Sizes and places match src/battle/view/HudLayout.h.

void FillBox(Frame& f, uint32_t l, uint32_t t, uint32_t r, uint32_t b, uint32_t c) {
    for (uint32_t y = t; y < b && y < f.h; ++y)
        for (uint32_t x = l; x < r && x < f.w; ++x) Put32(f, x, y, c);
}

// A sunken well: dark top-left edge, light bottom-right edge.
void Well(Frame& f, uint32_t l, uint32_t t, uint32_t r, uint32_t b, uint32_t fill) {
    FillBox(f, l, t, r, b, Argb(255, 40, 38, 30));
    FillBox(f, l + 1, t + 1, r, b, Argb(255, 150, 140, 110));
    FillBox(f, l + 1, t + 1, r - 1, b - 1, fill);
}

// The HUD bar: the info panel's well, the clock box, the message panel's well
// and the close box down the right end. The place right of the clock
// (258, 4 .. 398, 44) stays plain: on a 1024-pixel screen the bridge
// demolition panel (852 pixels from the screen's left) lies there.
Frame HudBar() {
    Frame f = Bevel(430, 186, Argb(255, 66, 64, 46));
    Well(f, 2, 6, 180, 106, Argb(255, 44, 46, 34));
    Well(f, 184, 8, 254, 36, Argb(255, 20, 20, 16));
    Well(f, 0, 110, 396, 184, Argb(255, 30, 30, 24));
    FillBox(f, 416, 2, 428, 184, Argb(255, 96, 90, 62));
    FillBox(f, 419, 8, 425, 14, Argb(255, 200, 60, 40));
    return f;
}

// A glyph drawn into a button face: 0 aircraft, 1 mortar, 2 gun, 3 parachute, 4 map.
void Glyph(Frame& f, int kind, uint32_t c) {
    const uint32_t cx = f.w / 2, cy = f.h / 2;
    switch (kind) {
        case 0:
            FillBox(f, cx - 14, cy - 2, cx + 14, cy + 2, c);
            FillBox(f, cx - 2, cy - 10, cx + 2, cy + 12, c);
            FillBox(f, cx - 6, cy + 9, cx + 6, cy + 12, c);
            break;
        case 1:
            for (uint32_t i = 0; i < 16; ++i) FillBox(f, cx - 8 + i / 2, cy + 8 - i, cx - 4 + i / 2, cy + 9 - i, c);
            FillBox(f, cx - 12, cy + 8, cx + 4, cy + 11, c);
            break;
        case 2:
            FillBox(f, cx - 12, cy + 2, cx + 4, cy + 8, c);
            FillBox(f, cx + 2, cy - 1, cx + 16, cy + 2, c);
            FillBox(f, cx - 10, cy + 8, cx - 6, cy + 12, c);
            FillBox(f, cx - 2, cy + 8, cx + 2, cy + 12, c);
            break;
        case 3:
            FillBox(f, cx - 12, cy - 12, cx + 12, cy - 6, c);
            for (uint32_t i = 0; i < 14; ++i) {
                Put32(f, cx - 11 + i * 11 / 14, cy - 6 + i, c);
                Put32(f, cx + 11 - i * 11 / 14, cy - 6 + i, c);
            }
            FillBox(f, cx - 2, cy + 8, cx + 2, cy + 14, c);
            break;
        default:
            FillBox(f, cx - 14, cy - 10, cx + 14, cy + 10, c);
            FillBox(f, cx - 12, cy - 8, cx + 12, cy + 8, Argb(255, 90, 110, 60));
            FillBox(f, cx - 4, cy - 8, cx - 2, cy + 8, Argb(255, 60, 90, 150));
            FillBox(f, cx + 2, cy - 3, cx + 8, cy + 3, Argb(255, 150, 130, 100));
            break;
    }
}

// One face of a glyph button: its fill, whether it is sunken, and whether it
// is the disabled face.
struct GlyphFace {
    uint32_t fill;
    bool sunken;
    bool disabled = false;
};

// The disabled face's glyph is faded two thirds of the way into the fill
// inside the bevel, so that a button that cannot act reads as such: the
// bright glyph on grey looked like a button in a grey style.
void FadeIntoFill(Frame& f, uint32_t fill) {
    for (uint32_t y = 2; y + 2 < f.h; ++y)
        for (uint32_t x = 2; x + 2 < f.w; ++x) {
            const size_t i = (size_t(y) * f.w + x) * 4;
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t back = (fill >> (8 * ch)) & 0xFF;
                f.bytes[i + size_t(ch)] = uint8_t((f.bytes[i + size_t(ch)] + 2 * back) / 3);
            }
        }
}

Set GlyphFrames(uint32_t w, uint32_t h, int glyph, std::initializer_list<GlyphFace> faces) {
    Set set;
    for (const GlyphFace& face : faces) {
        Frame f = Bevel(w, h, face.fill, 0, face.sunken);
        Glyph(f, glyph, Argb(255, 235, 225, 180));
        if (face.disabled) FadeIntoFill(f, face.fill);
        set.push_back(f);
    }
    return set;
}

// A member figure 8 x 14: standing, lying or kneeling in the state's colour.
Frame Figure(uint32_t c, int pose) {
    Frame f = Filled(8, 14, 0);
    if (pose == 1) {  // lying
        FillBox(f, 0, 9, 8, 13, c);
    } else if (pose == 2) {  // kneeling
        FillBox(f, 2, 4, 6, 8, c);
        FillBox(f, 1, 8, 7, 13, c);
    } else {
        FillBox(f, 2, 0, 6, 4, c);
        FillBox(f, 1, 4, 7, 10, c);
        FillBox(f, 1, 10, 3, 14, c);
        FillBox(f, 5, 10, 7, 14, c);
    }
    return f;
}

// A team type's picture 36 x 22: the side's colour, the class shown as a row
// of n marks (n = icon mod 10) and a bar per ten.
Frame TeamTypePicture(int icon) {
    const bool side1 = icon >= 20;
    Frame f = Bevel(36, 22, side1 ? Argb(255, 120, 60, 50) : Argb(255, 60, 80, 120));
    for (int d = 0; d < icon % 10; ++d) FillBox(f, 4 + uint32_t(d) * 3, 6, 6 + uint32_t(d) * 3, 12, Argb(255, 235, 225, 180));
    for (int d = 0; d < (icon % 20) / 10; ++d) FillBox(f, 4, 14, 32, 17, Argb(255, 235, 225, 180));
    return f;
}

// A weapon picture 38 x 10: a barrel whose length grows with the frame.
Frame WeaponPicture(int n) {
    Frame f = Filled(38, 10, 0);
    const uint32_t barrel = 10 + uint32_t(n % 24);
    FillBox(f, 2, 3, 2 + barrel, 6, Argb(255, 50, 50, 46));
    FillBox(f, 2, 5, 12, 9, Argb(255, 110, 80, 40));
    if (n % 3 == 1) FillBox(f, 14, 6, 17, 10, Argb(255, 50, 50, 46));
    return f;
}

// A portrait 32 x 28: face `face` of nation `nation` in uniform style `style`.
Frame Portrait(int nation, int style, int face) {
    const uint32_t back = nation == 0 ? Argb(255, 96, 104, 70) : Argb(255, 100, 100, 100);
    Frame f = Bevel(32, 28, back, 0, true);
    static const uint32_t skins[4] = {Argb(255, 230, 190, 160), Argb(255, 210, 165, 130), Argb(255, 190, 140, 100),
                                      Argb(255, 240, 200, 175)};
    const uint32_t skin = skins[face % 4];
    const int r = 7;
    for (int y = -r; y <= r; ++y)
        for (int x = -r + 1; x < r; ++x)
            if (x * x * 4 / 3 + y * y < r * r) Put32(f, uint32_t(16 + x), uint32_t(13 + y), skin);
    const uint32_t cap = style == 0 ? back : Argb(255, 60 + 30 * uint32_t(style), 60, 50);
    FillBox(f, 8, 3, 24, 8 + uint32_t(face / 4), cap);
    FillBox(f, 6, 21, 26, 26, nation == 0 ? Argb(255, 80, 90, 50) : Argb(255, 80, 84, 86));
    Put32(f, 13, 12, Argb(255, 30, 30, 30));
    Put32(f, 19, 12, Argb(255, 30, 30, 30));
    return f;
}

// An arrow button 16 x 16 (up or down), four push frames.
Set ArrowButton(bool up, uint32_t upFill, uint32_t down, uint32_t off, uint32_t hover) {
    Set set;
    for (int i = 0; i < 4; ++i) {
        const uint32_t fill = i == 0 ? upFill : i == 1 ? down : i == 2 ? off : hover;
        Frame f = Bevel(16, 16, fill, 0, i == 1);
        for (uint32_t row = 0; row < 5; ++row) {
            const uint32_t y = up ? 5 + row : 10 - row;
            FillBox(f, 8 - row, y, 8 + row, y + 1, Argb(255, 235, 225, 180));
        }
        set.push_back(f);
    }
    return set;
}

// The bridge demolition panel 140 x 36: the clock box in the left 66 pixels and
// the button right of it; frames 0 counting down, 1 requested, 2 ready.
// Capital letters of a 5 x 7 pixel font (rows top down, bit 4 the left
// column), for the few words the pictures carry.
void PutWord(Frame& f, uint32_t x, uint32_t y, const char* word, uint32_t c) {
    struct Glyph {
        char ch;
        uint8_t rows[7];
    };
    static const Glyph kGlyphs[] = {
        {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0F, 0x10, 0x10, 0x13, 0x11, 0x11, 0x0F}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    };
    for (const char* p = word; *p != '\0'; ++p, x += 6) {
        for (const Glyph& g : kGlyphs) {
            if (g.ch != *p) continue;
            for (uint32_t row = 0; row < 7; ++row)
                for (uint32_t col = 0; col < 5; ++col)
                    if ((g.rows[row] >> (4 - col)) & 1) Put32(f, x + col, y + row, c);
        }
    }
}

// The bridge demolition panel: the well of the countdown, which the battle
// writes at (10, 22) in 14-point digits, under its title "BRIDGE"; the
// button that blows the bridge, "BLOW", grey while counting down, amber when
// asked, red when ready.
Frame BridgePanel(int state) {
    Frame f = Bevel(140, 40, Argb(255, 66, 64, 46));
    Well(f, 4, 3, 62, 39, Argb(255, 20, 20, 16));
    PutWord(f, 16, 7, "BRIDGE", Argb(255, 200, 190, 150));
    const uint32_t button = state == 0 ? Argb(255, 90, 90, 90) : state == 1 ? Argb(255, 170, 120, 40)
                                                                             : Argb(255, 180, 50, 40);
    FillBox(f, 68, 4, 136, 36, button);
    PutWord(f, 91, 8, "BLOW", Argb(255, 20, 20, 16));
    FillBox(f, 98, 20, 106, 33, Argb(255, 235, 225, 180));
    FillBox(f, 92, 19, 112, 22, Argb(255, 235, 225, 180));
    return f;
}

void BattleScreenSets(std::vector<Set>& sets, uint32_t up, uint32_t down, uint32_t off, uint32_t hover) {
    const uint32_t dark = Argb(255, 40, 40, 60);
    // Push frames: up, pressed, disabled, hover.
    sets[1] = GlyphFrames(48, 36, 0, {{up, false}, {down, true}, {off, false, true}, {hover, false}});
    sets[2] = GlyphFrames(48, 36, 1, {{up, false}, {down, true}, {off, false, true}, {hover, false}});
    sets[3] = GlyphFrames(48, 36, 2, {{up, false}, {down, true}, {off, false, true}, {hover, false}});
    sets[4] = GlyphFrames(48, 36, 3,
                          {{dark, false}, {down, true}, {off, false, true}, {Argb(255, 70, 70, 110), false}});
    // The end button: check frames 0..2 on (up, pressed, disabled), 3..5 off.
    const uint32_t on = Argb(255, 140, 70, 50);
    sets[5] = Frames({Bevel(204, 28, on), Bevel(204, 28, down, 0, true), Bevel(204, 28, off), Bevel(204, 28, up),
                      Bevel(204, 28, down, 0, true), Bevel(204, 28, off)});
    // Option frames: on (up, pressed, disabled, hover), then the same off.
    sets[6] = GlyphFrames(48, 36, 4, {{up, true}, {down, true}, {off, true, true}, {hover, true},
                                      {up, false}, {down, false}, {off, false, true}, {hover, false}});
    sets[9] = Frames({HudBar()});
    {
        Frame inset = Bevel(176, 176, Argb(255, 96, 90, 62));
        FillBox(inset, 2, 2, 174, 174, Argb(255, 24, 26, 20));
        sets[11] = Frames({inset});
    }
    {
        // A message row: its two lines of text take its whole height and its
        // number ends at its right edge, so it has no light edge for letters
        // to vanish on; a dark line below parts it from the row under it.
        Frame row = Filled(394, 24, Argb(255, 52, 54, 40));
        FillBox(row, 0, 23, 394, 24, Argb(255, 22, 22, 16));
        sets[12] = Frames({row});
    }
    sets[13] = Frames({Bevel(150, 26, Argb(255, 62, 62, 46))});
    sets[14] = Frames({MonitorRow(Argb(255, 56, 58, 44))});
    // Morale pictures, best first: 15 is dark under its light text (colour
    // 1), 16..18 are light under their black text (colour 255).
    sets[15] = Frames({Filled(91, 12, Argb(255, 30, 90, 40))});
    sets[16] = Frames({Filled(91, 12, Argb(255, 150, 210, 130))});
    sets[17] = Frames({Filled(91, 12, Argb(255, 235, 205, 110))});
    sets[18] = Frames({Filled(91, 12, Argb(255, 240, 150, 130))});
    sets[19] = Frames({MonitorRow(Argb(255, 70, 66, 50))});
    sets[20] = Frames({MonitorRow(Argb(255, 70, 66, 50))});
    {
        Set damage;
        for (uint32_t c : {Argb(255, 70, 150, 70), Argb(255, 200, 170, 50), Argb(255, 190, 50, 40)}) {
            Frame f = Filled(40, 22, 0);
            FillBox(f, 2, 8, 38, 18, c);
            FillBox(f, 12, 3, 26, 8, c);
            FillBox(f, 26, 5, 38, 7, c);
            FillBox(f, 4, 18, 36, 21, Argb(255, 30, 30, 26));
            damage.push_back(f);
        }
        sets[21] = damage;
    }
    for (int s = 22; s <= 23; ++s) {
        Frame f = Filled(16, 12, 0);
        const uint32_t c = s == 22 ? Argb(255, 90, 90, 90) : Argb(255, 100, 110, 60);
        FillBox(f, 2, 4, 12, 11, c);
        FillBox(f, 12, 6, 15, 9, Argb(255, 60, 50, 30));
        FillBox(f, 5, 1, 8, 4, Argb(255, 160, 160, 150));
        sets[s] = Frames({f});
    }
    {
        Frame ready = Round(14, Argb(255, 225, 225, 220));
        Frame none = Round(14, Argb(255, 90, 90, 90));
        for (uint32_t i = 2; i < 12; ++i) Put32(none, i, i, Argb(255, 190, 50, 40)), Put32(none, 13 - i, i, Argb(255, 190, 50, 40));
        sets[24] = Frames({ready});
        sets[25] = Frames({none});
    }
    sets[27] = ArrowButton(false, up, down, off, hover);
    sets[28] = ArrowButton(true, up, down, off, hover);
    sets[38].clear();
    for (int icon = 0; icon < 40; ++icon) sets[38].push_back(TeamTypePicture(icon));
    sets[39].clear();
    for (int n = 0; n < 32; ++n) sets[39].push_back(WeaponPicture(n));
    sets[42] = Frames({Round(9, Argb(255, 50, 80, 170))});
    sets[43] = Frames({Round(9, Argb(255, 200, 200, 190))});
    sets[44] = Frames({Round(9, Argb(255, 170, 50, 40))});
    for (int s = 45; s <= 47; ++s) {
        const uint32_t c = s == 45 ? Argb(255, 50, 80, 170) : s == 46 ? Argb(255, 200, 200, 190) : Argb(255, 170, 50, 40);
        Frame f = Filled(14, 14, 0);
        FillBox(f, 1, 0, 3, 14, Argb(255, 40, 36, 30));
        FillBox(f, 3, 1, 13, 8, c);
        sets[s] = Frames({f});
    }
    for (int nation = 0; nation < 2; ++nation)
        for (int style = 0; style < 4; ++style) {
            Set faces;
            for (int face = 0; face < 8; ++face) faces.push_back(Portrait(nation, style, face));
            sets[48 + style + 4 * nation] = faces;
        }
    sets[80] = Frames({Figure(Argb(255, 90, 190, 80), 0)});   // fit
    sets[81] = Frames({Figure(Argb(255, 220, 130, 40), 1)});  // incapacitated
    sets[82] = Frames({Figure(Argb(255, 220, 210, 70), 2)});  // pinned or shaken
    sets[83] = Frames({Figure(Argb(255, 140, 30, 30), 1)});   // killed
    sets[84] = Frames({Figure(Argb(255, 230, 230, 230), 0)}); // surrendered or led off
    sets[85] = Frames({Figure(Argb(255, 230, 170, 60), 0)});  // wounded
    sets[86] = Frames({BridgePanel(0), BridgePanel(1), BridgePanel(2)});
    {
        Frame mark = Filled(9, 9, 0);
        FillBox(mark, 4, 0, 5, 9, Argb(255, 230, 40, 40));
        FillBox(mark, 0, 4, 9, 5, Argb(255, 230, 40, 40));
        sets[87] = Frames({mark});
    }
    // The order menu: set 37 gives the pop-up list's place (the code adds 24
    // pixels to its height: 122 + 24 = 8 rows of 18 and the 2-pixel rim) and
    // is drawn under the rows; set 90 is one row, drawn on each of the 8 rows.
    // Both are opaque, so that no map shows through the menu, and the row's
    // middle tone carries the light labels and the dark, half-clear disabled
    // ones alike.
    sets[37] = Frames({Bevel(128, 122, Argb(255, 44, 46, 36))});
    {
        Frame row = Filled(128, 18, Argb(255, 112, 110, 90));
        FillBox(row, 0, 17, 128, 18, Argb(255, 30, 30, 24));
        sets[90] = Frames({row});
    }
}

// A 16x16 box with a light frame, ticked when `on`.
Frame CheckBox(bool on) {
    Frame f = Bevel(16, 16, Argb(255, 31, 31, 26), 0, true);
    if (on) {
        for (uint32_t i = 4; i < 12; ++i) {
            Put32(f, i, i, Argb(255, 255, 239, 153));
            Put32(f, i, 15 - i, Argb(255, 255, 239, 153));
        }
    }
    return f;
}

// A 16x16 ring, with a dot when `on`.
Frame RadioButton(bool on) {
    Frame f{16, 16, false, std::vector<uint8_t>(16 * 16 * 4, 0)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int d = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
            if (d < 225 && d >= 144) Put32(f, uint32_t(x), uint32_t(y), Argb(255, 183, 163, 92));
            else if (d < 144) Put32(f, uint32_t(x), uint32_t(y), on && d < 49 ? Argb(255, 255, 239, 153) : Argb(255, 31, 31, 26));
        }
    return f;
}

// Four frames of a push button: up, pressed, disabled, hover.
Set PushFrames(uint32_t w, uint32_t h, uint32_t up, uint32_t down, uint32_t off, uint32_t hover) {
    return Frames({Bevel(w, h, up), Bevel(w, h, down, 0, true), Bevel(w, h, off), Bevel(w, h, hover)});
}

// The option button frames: 0-3 on (up, pressed, disabled, hover), 4-7 off.
Set OptionFrames(uint32_t w, uint32_t h, uint32_t on, uint32_t down, uint32_t off, uint32_t hover, uint32_t up) {
    return Frames({Bevel(w, h, on, 0, true), Bevel(w, h, down, 0, true), Bevel(w, h, off, 0, true), Bevel(w, h, hover, 0, true),
                   Bevel(w, h, up), Bevel(w, h, down), Bevel(w, h, off), Bevel(w, h, hover)});
}

// --- the front-end screens' pictures ------------------------------------------------

uint32_t MixArgb(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        return uint32_t(std::min(255.0, std::max(0.0, v + 0.5))) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

// Whether (x, y) lies in a five-pointed star of outer radius r centred at (cx, cy), point up.
bool InStar(double x, double y, double cx, double cy, double r) {
    const double kPi = 3.14159265358979323846;
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5, rr = i % 2 == 0 ? r : r * 0.4;
        px[i] = cx + rr * std::cos(a);
        py[i] = cy + rr * std::sin(a);
    }
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
    return in;
}

// A side's flag colours: side 0 blue with a white star, side 1 field grey with a black one.
uint32_t SideField(int side) { return side == 0 ? Argb(255, 40, 60, 130) : Argb(255, 112, 114, 108); }
uint32_t SideStar(int side) { return side == 0 ? Argb(255, 240, 240, 236) : Argb(255, 24, 24, 22); }

// An emblem w x h with a dark rim: a field and a star.
Frame Emblem(uint32_t w, uint32_t h, uint32_t field, uint32_t star) {
    Frame f = Filled(w, h, Argb(255, 16, 16, 12));
    FillBox(f, 2, 2, w - 2, h - 2, field);
    const double r = std::min(w, h) * 0.36;
    for (uint32_t y = 2; y + 2 < h; ++y)
        for (uint32_t x = 2; x + 2 < w; ++x)
            if (InStar(x + 0.5, y + 0.5, w / 2.0, h / 2.0, r)) Put32(f, x, y, star);
    return f;
}

// The side picture 528 x 483 of the game setup screen: an evening sky over
// rolling ground, the side's flag on a pole and a column of riflemen.
Frame SidePicture(int side) {
    const uint32_t w = 528, h = 483;
    Frame f = Filled(w, h, 0);
    const double kPi = 3.14159265358979323846;
    auto groundAt = [&](uint32_t x) {
        return 330 + 18 * std::sin(x * 2 * kPi / 260.0 + side) + 8 * std::sin(x * 2 * kPi / 97.0);
    };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double ground = groundAt(x);
            uint32_t c;
            if (y < ground)
                c = MixArgb(Argb(255, 84, 108, 150), Argb(255, 196, 170, 120), double(y) / ground);
            else
                c = MixArgb(Argb(255, 86, 100, 52), Argb(255, 40, 46, 28), (y - ground) / double(h - ground));
            Put32(f, x, y, c);
        }
    // The flag: pole, field and star, waving a little.
    FillBox(f, 96, 60, 102, 360, Argb(255, 60, 50, 36));
    for (uint32_t y = 0; y < 110; ++y)
        for (uint32_t x = 0; x < 170; ++x) {
            const uint32_t fy = 66 + y + uint32_t(6 + 6 * std::sin(x * 2 * kPi / 120.0));
            const bool star = InStar(x + 0.5, y + 0.5, 85, 55, 40);
            Put32(f, 102 + x, fy, star ? SideStar(side) : MixArgb(SideField(side), Argb(255, 0, 0, 0), x / 600.0));
        }
    // Riflemen walking along the crest right of the screen's side label and
    // swap button (x 224..372 of the picture, from y 344 down) and above the
    // emblems and the balance bar (from y 400), which lie over the lower
    // middle of the picture.
    const uint32_t dark = Argb(255, 28, 30, 22);
    for (int m = 0; m < 5; ++m) {
        const uint32_t x = 380 + uint32_t(m) * 29, base = uint32_t(groundAt(x + 9)) + 2;
        FillBox(f, x + 4, base - 44, x + 14, base - 36, dark);   // helmet and head
        FillBox(f, x + 2, base - 36, x + 16, base - 16, dark);   // body
        FillBox(f, x + 3, base - 16, x + 8, base, dark);         // legs
        FillBox(f, x + 11, base - 16, x + 16, base - 2, dark);
        for (uint32_t i = 0; i < 22; ++i) Put32(f, x + 16 + i / 3, base - 40 + i, dark);  // rifle
    }
    // A dark rim like the screen's other panels.
    for (uint32_t x = 0; x < w; ++x) Put32(f, x, 0, Argb(255, 20, 20, 16)), Put32(f, x, h - 1, Argb(255, 20, 20, 16));
    for (uint32_t y = 0; y < h; ++y) Put32(f, 0, y, Argb(255, 20, 20, 16)), Put32(f, w - 1, y, Argb(255, 20, 20, 16));
    return f;
}

// A list scroll button w x h pointing up or down: frames up, pressed, disabled.
Set ScrollArrowFrames(uint32_t w, uint32_t h, bool up, uint32_t upFill, uint32_t down, uint32_t off) {
    Set set;
    for (int i = 0; i < 3; ++i) {
        Frame f = Bevel(w, h, i == 0 ? upFill : i == 1 ? down : off, 0, i == 1);
        const uint32_t glyph = i == 2 ? Argb(255, 140, 140, 136) : Argb(255, 235, 225, 180);
        const uint32_t rows = h / 3, top = (h - rows) / 2;
        for (uint32_t row = 0; row < rows; ++row) {
            const uint32_t y = up ? top + row : top + rows - 1 - row, half = row + 1;
            FillBox(f, w / 2 - half, y, w / 2 + half, y + 1, glyph);
        }
        set.push_back(f);
    }
    return set;
}

// A title or bottom strip of the popups and dialogs, 392 x 16: a light top
// line and a dark bottom line over the fill and no ends, so that the copies a
// dialog wider than the strip lays side by side join without a seam (a popup
// box, 400 wide, shows one copy 4 pixels in from each side).
Frame DialogStrip(uint32_t fill) {
    const uint32_t w = 392, h = 16;
    Frame f = Filled(w, h, fill);
    FillBox(f, 0, 0, w, 2, Argb(255, 230, 225, 200));
    FillBox(f, 0, h - 2, w, h, Argb(255, 40, 38, 30));
    return f;
}

// The front-end screens' sets of the screens bank; the kit's sets move to
// kKitSets + n, after the last set a screen addresses.
void ScreenSets(std::vector<Set>& sets, uint32_t up, uint32_t down, uint32_t off, uint32_t hover, uint32_t on) {
    for (int n = 0; n <= 20; ++n) sets[kKitSets + n] = sets[n];
    sets[kKitSets + 14] = Frames({Bevel(120, 20, up)});
    const uint32_t panel = Argb(255, 52, 54, 40), row = Argb(255, 74, 70, 50), selected = Argb(255, 120, 104, 56);
    sets[0] = PushFrames(151, 46, up, down, off, hover);
    sets[1] = PushFrames(209, 45, Argb(255, 96, 90, 60), down, off, hover);
    sets[2] = Frames({Bevel(336, 30, row), Bevel(336, 30, row), Bevel(336, 30, row), Bevel(336, 30, selected, 0, true)});
    sets[3] = Frames({Bevel(336, 30, Argb(255, 44, 44, 34), 0, true)});
    sets[4] = ScrollArrowFrames(38, 31, true, up, down, off);
    sets[5] = ScrollArrowFrames(38, 31, false, up, down, off);
    sets[6] = Frames({SidePicture(0), SidePicture(1)});
    sets[7] = PushFrames(124, 30, up, down, off, hover);
    // The set-up screen draws frame 0 in both emblem places: the game's own
    // gold star on olive; frame 1 is a spare in the same look.
    sets[8] = Frames({Emblem(55, 46, Argb(255, 60, 70, 40), Argb(255, 220, 200, 120)),
                      Emblem(55, 46, SideField(1), SideStar(1))});
    sets[9] = Frames({Bevel(203, 21, Argb(255, 50, 80, 150)), Bevel(203, 21, Argb(255, 150, 60, 40))});
    sets[10] = OptionFrames(11, 11, on, down, off, hover, up);
    sets[11] = PushFrames(169, 33, up, down, off, hover);
    sets[12] = Frames({Bevel(142, 13, panel, 0, true)});
    sets[13] = Frames({Bevel(11, 11, up), Bevel(11, 11, down, 0, true), Bevel(11, 11, off), Bevel(11, 11, hover),
                       Bevel(11, 11, up), Bevel(11, 11, down, 0, true)});
    sets[15] = Frames({Bevel(10, 17, hover)});
    sets[16] = Frames({Bevel(95, 13, panel, 0, true)});
    sets[17] = Frames({Bevel(95, 65, Argb(255, 60, 60, 50))});
    sets[124] = OptionFrames(40, 24, on, down, off, hover, up);
    // The chat window's scroll bar; the lobby's scroll bars (track 121) share
    // its arrows and thumb.
    sets[135] = Frames({Bevel(16, 16, panel, 0, true)});
    sets[136] = ScrollArrowFrames(16, 16, true, up, down, off);
    sets[137] = ScrollArrowFrames(16, 16, false, up, down, off);
    sets[138] = Frames({Bevel(16, 24, hover)});
    {
        // Stretched over the whole bar: only its left and right edges are lines.
        Frame track = Filled(16, 16, Argb(255, 36, 38, 28));
        FillBox(track, 0, 0, 2, 16, Argb(255, 20, 20, 16));
        FillBox(track, 14, 0, 16, 16, Argb(255, 110, 104, 80));
        sets[121] = Frames({track});
    }
    // The game room's header, one frame per side: the side's field with its
    // emblem at both ends.
    Set header;
    for (int side = 0; side < 2; ++side) {
        Frame f = Bevel(310, 36, SideField(side));
        const Frame emblem = Emblem(40, 30, SideField(side), SideStar(side));
        for (uint32_t x0 : {4u, 266u})
            for (uint32_t y = 0; y < emblem.h; ++y)
                for (uint32_t x = 0; x < emblem.w; ++x)
                    std::memcpy(&f.bytes[((size_t(y) + 3) * f.w + x0 + x) * 4], &emblem.bytes[(size_t(y) * emblem.w + x) * 4], 4);
        FillBox(f, 50, 16, 260, 20, SideStar(side));
        header.push_back(f);
    }
    sets[122] = header;
}

// Copies `from` into `to` at (x, y), its clear pixels left out.
void Blit(Frame& to, const Frame& from, uint32_t x, uint32_t y) {
    for (uint32_t j = 0; j < from.h && y + j < to.h; ++j)
        for (uint32_t i = 0; i < from.w && x + i < to.w; ++i) {
            const size_t s = (size_t(j) * from.w + i) * 4;
            if (from.bytes[s + 3] != 0)
                Put32(to, x + i, y + j,
                      uint32_t(from.bytes[s + 3]) << 24 | uint32_t(from.bytes[s + 2]) << 16 |
                          uint32_t(from.bytes[s + 1]) << 8 | from.bytes[s]);
        }
}

// The battle-group and map screens' sets of the screens bank:
//   29 group panel 676 x 168 (a dark veil over a group the list does not serve)
//   30 caption button 210 x 45, 31 group buttons 209 x 43 (push frames)
//   32 team icon box 48 x 42 and 110 small team-type icons 37 x 25, one frame
//     per team-type icon 0..39 (the battle bank's team-type pictures)
//   33 empty slot 48 x 42      136 / 138 grenade and smoke icons 15 x 12
//   139 weapon icons 41 x 12, one frame per weapon icon 0..31
//   249 insignia 63 x 65, one frame per bgroups.txt insignia number 0..15
//   34 / 35 / 36 victory locations 16 x 16 (side 0, side 1, neither)
//   118 the inset's map marker 12 x 12, 119 the strategic inset 200 x 120
//   899..904 the soldier figures 8 x 14 of the team rows and slots
void CampaignScreenSets(std::vector<Set>& sets, uint32_t up, uint32_t down, uint32_t off, uint32_t hover) {
    {
        Frame veil = Filled(676, 168, Argb(150, 16, 18, 12));
        for (uint32_t x = 0; x < 676; ++x) Put32(veil, x, 0, Argb(255, 90, 84, 60)), Put32(veil, x, 167, Argb(255, 90, 84, 60));
        for (uint32_t y = 0; y < 168; ++y) Put32(veil, 0, y, Argb(255, 90, 84, 60)), Put32(veil, 675, y, Argb(255, 90, 84, 60));
        sets[29] = Frames({veil});
    }
    sets[30] = PushFrames(210, 45, Argb(255, 96, 90, 60), down, off, hover);
    sets[31] = PushFrames(209, 43, up, down, off, hover);
    Set box, small;
    for (int icon = 0; icon < 40; ++icon) {
        const Frame picture = TeamTypePicture(icon);
        Frame b = Bevel(48, 42, Argb(255, 60, 62, 46), 0, true);
        Blit(b, picture, 6, 10);
        box.push_back(b);
        Frame s2 = Filled(37, 25, 0);
        Blit(s2, picture, 0, 1);
        small.push_back(s2);
    }
    sets[32] = box;
    sets[110] = small;
    {
        Frame empty = Bevel(48, 42, Argb(255, 44, 44, 34), 0, true);
        for (uint32_t i = 8; i < 34; ++i) Put32(empty, 4 + i, i, Argb(255, 90, 88, 70)), Put32(empty, 43 - i, i, Argb(255, 90, 88, 70));
        sets[33] = Frames({empty});
    }
    {
        Frame grenade = Filled(15, 12, 0);
        FillBox(grenade, 4, 3, 11, 11, Argb(255, 70, 90, 50));
        FillBox(grenade, 6, 0, 9, 3, Argb(255, 150, 150, 140));
        sets[136] = Frames({grenade});
        Frame smoke = Filled(15, 12, 0);
        FillBox(smoke, 5, 2, 10, 12, Argb(255, 150, 150, 150));
        FillBox(smoke, 2, 0, 13, 3, Argb(255, 220, 220, 220));
        sets[138] = Frames({smoke});
    }
    Set weapons;
    for (int n = 0; n < 32; ++n) {
        Frame w = Filled(41, 12, 0);
        Blit(w, WeaponPicture(n), 1, 1);
        weapons.push_back(w);
    }
    sets[139] = weapons;
    Set insignia;
    for (int n = 0; n < 16; ++n) {
        const int side = n % 2;
        Frame f = Emblem(63, 65, SideField(side), SideStar(side));
        for (int d = 0; d <= n / 2; ++d) FillBox(f, 8 + uint32_t(d) * 6, 56, 12 + uint32_t(d) * 6, 60, Argb(255, 230, 200, 90));
        insignia.push_back(f);
    }
    sets[249] = insignia;
    const uint32_t holders[3] = {Argb(255, 60, 100, 200), Argb(255, 200, 60, 50), Argb(255, 200, 200, 190)};
    for (int k = 0; k < 3; ++k) {
        Frame f = Filled(16, 16, 0);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                if (InStar(x + 0.5, y + 0.5, 8, 8.5, 8)) Put32(f, x, y, Argb(255, 20, 20, 16));
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                if (InStar(x + 0.5, y + 0.5, 8, 8.5, 6.5)) Put32(f, x, y, holders[k]);
        sets[34 + k] = Frames({f});
    }
    {
        Frame marker = Filled(12, 12, 0);
        for (uint32_t i = 0; i < 12; ++i) {
            FillBox(marker, i, i, i + 1 < 12 ? i + 1 : 12, i + 1, Argb(255, 230, 40, 30));
            FillBox(marker, 11 - i, i, 12 - i, i + 1, Argb(255, 230, 40, 30));
        }
        sets[118] = Frames({marker});
        Frame inset = Bevel(200, 120, Argb(255, 86, 100, 60));
        for (uint32_t y = 10; y < 110; y += 20) FillBox(inset, 6, y, 194, y + 1, Argb(255, 110, 124, 80));
        sets[119] = Frames({inset});
    }
    const uint32_t figures[6] = {Argb(255, 210, 200, 150), Argb(255, 200, 170, 90), Argb(255, 170, 200, 120),
                                 Argb(255, 150, 170, 200), Argb(255, 190, 150, 130), Argb(255, 200, 120, 110)};
    for (int k = 0; k < 6; ++k) sets[899 + k] = Frames({Figure(figures[k], 0)});
}

// The soldier screen's sets of the screens bank (a card is 934 x 40):
//   155 + nation awards 26 x 32, frames 0..5 (five decorations, then the
//     wound badge), a ribbon in the nation's colours over a medal
//   163 status 19 x 34, frames 0..4 (0 killed, 1 fought in the battle, 2 out
//     of action, 3 wounded, 4 fit)
//   164..167 deed icons 24 x 28 (164 guns, 165 soldiers, 166 armour, 167
//     other vehicles knocked out)
//   168 attribute boxes 19 x 34, frames 0..9: a bar as high as the level
//   169 / 173 the arrows down and up 19 x 34, clear but for the arrow (drawn
//     over an attribute box)
//   174 + 4 x nation + uniform portraits 42 x 38 (nations 0 and 1, uniform
//     styles 0..3), frames 0..9: one per face (the member slot byte)
void SoldierScreenSets(std::vector<Set>& sets) {
    const uint32_t ink = Argb(255, 240, 235, 200), dark = Argb(255, 30, 30, 24);
    const uint32_t ribbons[2][2] = {{Argb(255, 60, 80, 170), Argb(255, 200, 60, 50)},
                                    {Argb(255, 40, 40, 40), Argb(255, 200, 190, 180)}};
    const uint32_t medals[6] = {Argb(255, 230, 200, 80), Argb(255, 200, 200, 210), Argb(255, 190, 120, 60),
                                Argb(255, 150, 170, 120), Argb(255, 120, 150, 200), Argb(255, 180, 50, 60)};
    for (int nation = 0; nation < 2; ++nation) {
        Set awards;
        for (int award = 0; award < 6; ++award) {
            Frame f = Filled(26, 32, 0);
            FillBox(f, 7, 0, 19, 12, ribbons[nation][0]);
            FillBox(f, 11, 0, 15, 12, ribbons[nation][1]);
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 26; ++x)
                    if (award == 5 ? (x >= 9 && x < 17 && y >= 13 && y < 31) || (y >= 18 && y < 26 && x >= 5 && x < 21)
                                   : InStar(x + 0.5, y + 0.5, 13, 21.5, 9))
                        Put32(f, x, y, medals[award]);
            awards.push_back(f);
        }
        sets[155 + nation] = awards;
    }
    {
        const uint32_t states[5] = {Argb(255, 40, 40, 40), Argb(255, 70, 120, 200), Argb(255, 190, 50, 40),
                                    Argb(255, 220, 190, 60), Argb(255, 70, 170, 70)};
        Set status;
        for (uint32_t c : states) {
            Frame f = Bevel(19, 34, Argb(255, 44, 44, 34), 0, true);
            FillBox(f, 4, 9, 15, 25, c);
            status.push_back(f);
        }
        sets[163] = status;
    }
    for (int k = 0; k < 4; ++k) {  // 164 gun, 165 soldier, 166 armour, 167 vehicle
        Frame f = Filled(24, 28, 0);
        switch (k) {
            case 0: FillBox(f, 2, 18, 22, 22, ink), FillBox(f, 4, 12, 14, 18, ink), FillBox(f, 12, 8, 23, 11, ink); break;
            case 1: FillBox(f, 9, 2, 15, 8, ink), FillBox(f, 8, 9, 16, 19, ink), FillBox(f, 8, 19, 11, 27, ink),
                    FillBox(f, 13, 19, 16, 27, ink); break;
            case 2: FillBox(f, 1, 16, 23, 24, ink), FillBox(f, 6, 10, 18, 16, ink), FillBox(f, 16, 12, 24, 14, ink); break;
            default: FillBox(f, 1, 10, 16, 21, ink), FillBox(f, 16, 14, 23, 21, ink), FillBox(f, 3, 21, 8, 26, ink),
                     FillBox(f, 15, 21, 20, 26, ink); break;
        }
        FillBox(f, 0, 27, 24, 28, dark);
        sets[164 + k] = Frames({f});
    }
    {
        Set levels;
        for (int level = 0; level < 10; ++level) {
            Frame f = Bevel(19, 34, Argb(255, 44, 44, 34), 0, true);
            const uint32_t top = 31 - uint32_t(level + 1) * 28 / 10;
            FillBox(f, 4, top, 15, 31, MixArgb(Argb(255, 170, 80, 50), Argb(255, 90, 190, 80), level / 9.0));
            levels.push_back(f);
        }
        sets[168] = levels;
    }
    for (int up = 0; up < 2; ++up) {
        Frame f = Filled(19, 34, 0);
        const uint32_t c = up ? Argb(255, 90, 230, 90) : Argb(255, 240, 70, 60);
        for (uint32_t row = 0; row < 5; ++row) {
            const uint32_t y = up ? 2 + row : 31 - row;
            FillBox(f, 9 - row, y, 10 + row, y + 1, c);
        }
        sets[up ? 173 : 169] = Frames({f});
    }
    for (int nation = 0; nation < 2; ++nation)
        for (int style = 0; style < 4; ++style) {
            Set faces;
            for (int face = 0; face < 10; ++face) {
                Frame f = Bevel(42, 38, nation == 0 ? Argb(255, 70, 78, 52) : Argb(255, 76, 76, 76));
                Blit(f, Portrait(nation, style, face), 5, 5);
                faces.push_back(f);
            }
            sets[174 + 4 * nation + style] = faces;
        }
}

// The debriefing's sets of the screens bank (drawn from the demo
// StratMap.txt, given as the third argument):
//   42 the strategic map 1024 x 478: open country, a river, the tracks of the
//     connections and each map's ground in its shape at the game set-up
//     section's tile rectangle (the debriefing's and the set-up's tiles)
//   43 view and details buttons 123 x 22 (push frames)
//   44 result panel 797 x 131           45 share bar frame 237 x 55 (the bar's
//     well at 7, 27, 218 x 16)
//   46 + map the map's tile in that rectangle, frames 0..2 by owner (side 0,
//     side 1, contested): the map's shape tinted, clear outside
void DebriefSets(std::vector<Set>& sets, const strategic_map_art::DemoStrategicMap& map, uint32_t up, uint32_t down,
                 uint32_t off, uint32_t hover) {
    namespace sma = strategic_map_art;
    const uint32_t w = 1024, h = 478;
    Frame picture = Filled(w, h, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double n = 0.5 + 0.25 * std::sin(x / 27.0) * std::cos(y / 17.0) + 0.25 * std::sin((x + y) / 52.0);
            Put32(picture, x, y, MixArgb(Argb(255, 120, 132, 80), Argb(255, 150, 150, 98), n));
        }
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t x = uint32_t(658 + 44 * std::sin(y / 51.0));
        FillBox(picture, x, y, x + 10, y + 1, Argb(255, 70, 100, 150));
    }
    // The tiles' rectangles from the set-up section; the tracks join their centres.
    std::vector<std::array<int32_t, 4>> rects;
    for (const std::string& line : gStratMapLayout.setupTileCoords) {
        std::array<int32_t, 4> v{};
        if (!ParseTileCoords(line, v.data())) v = {0, 0, 0, 0};
        rects.push_back(v);
    }
    auto centre = [&](int m, double* cx, double* cy) {
        *cx = rects[size_t(m)][0] + rects[size_t(m)][2] / 2.0;
        *cy = rects[size_t(m)][1] + rects[size_t(m)][3] / 2.0;
    };
    for (int k = 0; k < map.connections; ++k) {
        const int a = map.ends[k][0], b = map.ends[k][1];
        if (a >= int(rects.size()) || b >= int(rects.size())) continue;
        double x0, y0, x1, y1;
        centre(a, &x0, &y0);
        centre(b, &x1, &y1);
        const int steps = int(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = i / double(steps);
            const int x = int(x0 + (x1 - x0) * t), y = int(y0 + (y1 - y0) * t);
            if (x >= 2 && y >= 2 && x + 2 < int(w) && y + 2 < int(h))
                FillBox(picture, uint32_t(x - 2), uint32_t(y - 2), uint32_t(x + 2), uint32_t(y + 2), Argb(255, 170, 140, 90));
        }
    }
    const uint32_t tints[3] = {Argb(150, 60, 100, 200), Argb(150, 200, 60, 50), Argb(150, 210, 200, 120)};
    for (size_t m = 0; m < rects.size() && m < 64; ++m) {
        const int tx = rects[m][0], ty = rects[m][1], tw = rects[m][2], th = rects[m][3];
        if (tw <= 0 || th <= 0) continue;
        Set tile;
        for (int owner = 0; owner < 3; ++owner) {
            Frame f = Filled(uint32_t(tw), uint32_t(th), 0);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    if (!sma::InMapShape(int(m), x, y, tw, th)) continue;
                    const bool edge = !sma::InMapShape(int(m), x - 2, y, tw, th) || !sma::InMapShape(int(m), x + 2, y, tw, th) ||
                                      !sma::InMapShape(int(m), x, y - 2, tw, th) || !sma::InMapShape(int(m), x, y + 2, tw, th);
                    Put32(f, uint32_t(x), uint32_t(y), edge ? Argb(255, 40, 36, 26) : tints[owner]);
                    // The map's ground on the picture under the tile.
                    if (owner == 0 && tx + x >= 0 && ty + y >= 0 && tx + x < int(w) && ty + y < int(h))
                        Put32(picture, uint32_t(tx + x), uint32_t(ty + y),
                              edge ? Argb(255, 48, 44, 30) : Argb(255, 100, 114, 70));
                }
            tile.push_back(f);
        }
        sets[46 + m] = tile;
    }
    sets[42] = Frames({picture});
    sets[43] = PushFrames(123, 22, up, down, off, hover);
    sets[44] = Frames({Bevel(797, 131, Argb(235, 46, 48, 36), 0, true)});
    Frame bar = Bevel(237, 55, Argb(255, 66, 64, 46));
    Well(bar, 6, 26, 226, 44, Argb(255, 30, 30, 24));
    sets[45] = Frames({bar});
}

// The strategic map's arrows, holder marks, tiles, link pictures and
// high-ground markers (see the head of the file).
void StrategicMapSets(std::vector<Set>& sets, const strategic_map_art::DemoStrategicMap& map) {
    namespace sma = strategic_map_art;
    const StrategicScreenLayout& layout = *map.layout;
    const uint32_t white = Argb(255, 255, 255, 255), rim = Argb(255, 60, 60, 60);
    for (int c = 0; c < map.connections && kArrowImageBase + c < kHolderImageBase; ++c) {
        const LayoutEntry& e = layout.arrows[c];
        const uint32_t w = uint32_t(std::max(1, std::min(e.width, 1024))), h = uint32_t(std::max(1, std::min(e.height, 1024)));
        const sma::ArrowShape shape(map, c, int(w), int(h));
        Set arrow;
        for (int frame = 0; frame < 2; ++frame) {
            Frame f = Filled(w, h, 0);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (const int part = shape.At(int(x), int(y), frame)) Put32(f, x, y, part == 2 ? white : Argb(255, 235, 235, 235));
            arrow.push_back(f);
        }
        sets[kArrowImageBase + c] = arrow;
        Set holder;
        for (int frame = 0; frame < 2; ++frame) {
            Frame f = Filled(24, 24, 0);
            // A staff with a pennant flying toward the held map's side.
            FillBox(f, 11, 3, 13, 22, rim);
            const int a = map.ends[c][frame];
            const int other = map.ends[c][1 - frame];
            const bool left = layout.centres[a][0] < layout.centres[other][0];
            for (uint32_t y = 3; y < 13; ++y) {
                const uint32_t reach = 10 - (y > 8 ? y - 8 : 8 - y) - 1;
                if (left) FillBox(f, 11 - reach, y, 11, y + 1, white);
                else FillBox(f, 13, y, 13 + reach, y + 1, white);
            }
            holder.push_back(f);
        }
        sets[kHolderImageBase + c] = holder;
    }
    // The map screen's inset (set 119, 200 x 120): the strategic map picture
    // at a seventh of its size (field, river, tracks between the centres,
    // each battle map's ground in its tile's shape with a dark rim), so that
    // a map's overview point (StratMap.txt: its centre / 7) lies on its ground.
    {
        constexpr int kScale = 7;
        const uint32_t w = uint32_t(sma::kPictureWidth / kScale), h = uint32_t(sma::kPictureHeight / kScale);
        Frame inset = Filled(w, h, Argb(255, 132, 140, 88));
        for (uint32_t y = 0; y < h; ++y) {
            const int x = static_cast<int>((900 + 60 * std::sin(y * kScale / 90.0)) / kScale);
            FillBox(inset, uint32_t(x), y, uint32_t(x + 2), y + 1, Argb(255, 70, 100, 150));
        }
        for (int k = 0; k < map.connections; ++k) {
            const double x0 = layout.centres[map.ends[k][0]][0] / double(kScale), y0 = layout.centres[map.ends[k][0]][1] / double(kScale);
            const double x1 = layout.centres[map.ends[k][1]][0] / double(kScale), y1 = layout.centres[map.ends[k][1]][1] / double(kScale);
            const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
            for (int i = 0; i <= steps; ++i) {
                const double t = i / double(steps);
                const uint32_t px = uint32_t(x0 + (x1 - x0) * t), py = uint32_t(y0 + (y1 - y0) * t);
                if (px < w && py < h) Put32(inset, px, py, Argb(255, 170, 140, 90));
            }
        }
        for (int m = 0; m < map.maps; ++m) {
            const LayoutEntry& e = layout.tiles[m];
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const int tx = int(x) * kScale - e.x, ty = int(y) * kScale - e.y;
                    if (!sma::InMapShape(m, tx, ty, e.width, e.height)) continue;
                    const bool edge = !sma::InMapShape(m, tx - kScale, ty, e.width, e.height) ||
                                      !sma::InMapShape(m, tx + kScale, ty, e.width, e.height) ||
                                      !sma::InMapShape(m, tx, ty - kScale, e.width, e.height) ||
                                      !sma::InMapShape(m, tx, ty + kScale, e.width, e.height);
                    Put32(inset, x, y, edge ? Argb(255, 48, 44, 30) : Argb(255, 96, 110, 68));
                }
        }
        for (uint32_t x = 0; x < w; ++x) {
            Put32(inset, x, 0, Argb(255, 200, 200, 170));
            Put32(inset, x, h - 1, Argb(255, 40, 40, 30));
        }
        for (uint32_t y = 0; y < h; ++y) {
            Put32(inset, 0, y, Argb(255, 200, 200, 170));
            Put32(inset, w - 1, y, Argb(255, 40, 40, 30));
        }
        sets[119] = Frames({inset});
    }
    const uint32_t faces[5] = {Argb(255, 150, 150, 140), Argb(255, 200, 180, 80), Argb(255, 180, 70, 60),
                               Argb(255, 70, 100, 180), Argb(255, 60, 60, 60)};
    for (int m = 0; m < map.maps && kTileImageBase + m < kBGIconBaseSet; ++m) {
        const LayoutEntry& e = layout.tiles[m];
        const uint32_t w = uint32_t(std::max(1, std::min(e.width, 2048))), h = uint32_t(std::max(1, std::min(e.height, 2048)));
        Set tile;
        for (int frame = 0; frame < 5; ++frame) {
            Frame f = Filled(w, h, 0);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (sma::InMapShape(m, int(x), int(y), int(w), int(h))) Put32(f, x, y, faces[frame]);
            tile.push_back(f);
        }
        sets[kTileImageBase + m] = tile;
    }
    const uint32_t linkColours[5] = {Argb(255, 60, 160, 70), Argb(255, 210, 190, 60), Argb(255, 180, 50, 40),
                                     Argb(255, 60, 110, 190), Argb(255, 90, 90, 90)};
    for (int i = 0; i < 8; ++i) {
        Set link;
        for (int frame = 0; frame < 5; ++frame) {
            Frame f = Bevel(40, 20, Argb(255, 70, 64, 44));
            FillBox(f, 6, 6, 34, 14, linkColours[frame]);
            if (frame == 2 || frame == 4) FillBox(f, 18, 3, 22, 17, Argb(255, 20, 20, 16));  // a bar across: closed
            link.push_back(f);
        }
        sets[kLinkImageBase + i] = link;
    }
    // The icons the map view places on the maps (sizes of the demo offsets).
    const uint32_t blue = Argb(255, 60, 90, 170), red = Argb(255, 170, 60, 50), ink = Argb(255, 240, 235, 200);
    for (int row = 0; row < 64; ++row) {  // 833 + BG-table row: a unit symbol with the row's number in dots
        Frame f = Bevel(32, 32, row % 2 == 0 ? Argb(255, 96, 104, 70) : Argb(255, 110, 100, 80));
        FillBox(f, 6, 8, 26, 22, Argb(255, 40, 40, 30));
        FillBox(f, 8, 10, 24, 20, Argb(255, 150, 150, 120));
        for (uint32_t i = 0; i < 8; ++i)
            if (row & (1 << (i % 6))) FillBox(f, 5 + i * 3, 25, 7 + i * 3, 28, ink);
        sets[kBGIconBaseSet + row] = Frames({f});
    }
    for (int side = 0; side < 2; ++side) {  // 897 / 898 garrisons: a fort
        Frame f = Bevel(32, 32, side == 0 ? blue : red);
        FillBox(f, 7, 12, 25, 26, ink);
        for (uint32_t x = 7; x < 25; x += 6) FillBox(f, x, 8, x + 3, 12, ink);
        sets[897 + side] = Frames({f});
    }
    auto flag = [&](uint32_t a, uint32_t b) {  // a 24 x 24 flag on a staff, two colours
        Frame f = Filled(24, 24, 0);
        FillBox(f, 3, 2, 5, 23, rim);
        FillBox(f, 5, 3, 21, 9, a);
        FillBox(f, 5, 9, 21, 14, b);
        return f;
    };
    sets[241] = Frames({flag(blue, blue)});
    sets[243] = Frames({flag(red, red)});
    sets[244] = Frames({flag(blue, red)});
    // 245 home flags: frame 0 side 0, 1 side 1, 2 and 3 the shared homes (4 and 3).
    sets[245] = Frames({flag(blue, ink), flag(red, ink), flag(blue, red), flag(red, blue)});
    {  // 247 battle markers: 0 the battle due next, 1 a battle pending, 2 fought
        Set marks;
        for (uint32_t c : {Argb(255, 220, 50, 40), Argb(255, 220, 190, 60), Argb(255, 130, 130, 120)}) {
            Frame f = Filled(32, 32, 0);
            for (uint32_t i = 4; i < 28; ++i) {
                FillBox(f, i - 1, i - 1, i + 2, i + 2, c);
                FillBox(f, 31 - i - 1, i - 1, 31 - i + 2, i + 2, c);
            }
            marks.push_back(f);
        }
        sets[247] = marks;
    }
    {  // 906 the bridge icon, frames 0..7 (standing, charge laid, down, under repair; + 4 kind 2)
        Set bridge;
        for (int frame = 0; frame < 8; ++frame) {
            Frame f = Filled(32, 32, 0);
            const uint32_t deck = frame >= 4 ? Argb(255, 120, 110, 90) : Argb(255, 150, 120, 80);
            const int state = frame % 4;
            if (state == 2) {
                FillBox(f, 2, 14, 12, 18, deck);
                FillBox(f, 20, 14, 30, 18, deck);
            } else {
                FillBox(f, 2, 14, 30, 18, deck);
            }
            FillBox(f, 6, 18, 9, 26, deck);
            FillBox(f, 23, 18, 26, 26, deck);
            if (state == 1) FillBox(f, 14, 8, 18, 13, Argb(255, 220, 50, 40));
            if (state == 3) FillBox(f, 12, 8, 20, 12, Argb(255, 230, 200, 60));
            bridge.push_back(f);
        }
        sets[906] = bridge;
    }
    // 921..925 state badges 12 x 12: move (two kinds), hold, withdraw, merge.
    const uint32_t badges[5] = {Argb(255, 60, 170, 70), Argb(255, 60, 140, 200), Argb(255, 200, 180, 60),
                                Argb(255, 200, 70, 60), Argb(255, 170, 90, 190)};
    for (int i = 0; i < 5; ++i) sets[921 + i] = Frames({Bevel(12, 12, badges[i])});

    for (int i = 0; i < 4; ++i) {
        Frame f = Filled(30, 30, 0);
        for (uint32_t y = 4; y < 27; ++y) {
            const uint32_t half = (y - 4) * 14 / 23;
            FillBox(f, 15 - half, y, 15 + half + 1, y + 1, y < 10 ? Argb(255, 230, 230, 220) : Argb(255, 120, 100, 60));
        }
        FillBox(f, 2, 26, 28, 28, Argb(255, 40, 36, 24));
        sets[kHighGroundImageBase + i] = Frames({f});
    }
}

// The strategic screen's panels, buttons, markers and badges (sizes of its
// built-in layout and of the demo StratMap.txt's offsets).
void StrategicScreenSets(std::vector<Set>& sets, uint32_t up, uint32_t down, uint32_t off, uint32_t hover) {
    const uint32_t ink = Argb(255, 240, 235, 200), dark = Argb(255, 30, 30, 24);
    const uint32_t blue = Argb(255, 60, 90, 170), red = Argb(255, 170, 60, 50);
    auto button = [&](uint32_t w, uint32_t h, auto&& mark) {
        Set set;
        for (int i = 0; i < 4; ++i) {
            Frame f = Bevel(w, h, i == 0 ? up : i == 1 ? down : i == 2 ? off : hover, 0, i == 1);
            mark(f);
            set.push_back(f);
        }
        return set;
    };
    // 18, 20 and 21: the log's scroll bar (thumb 18 x 24, arrows up and
    // down 18 x 16, frames 0 up, 1 pressed, 2 disabled) over its track 227.
    sets[18] = Frames({Bevel(18, 24, hover)});
    sets[20] = ScrollArrowFrames(18, 16, true, up, down, off);
    sets[21] = ScrollArrowFrames(18, 16, false, up, down, off);
    // 26 and 27: the browser's previous and next arrows 15 x 14.
    for (int s = 26; s <= 27; ++s)
        sets[s] = button(15, 14, [&](Frame& f) {
            for (uint32_t col = 0; col < 5; ++col) {
                const uint32_t x = s == 26 ? 5 + col : 9 - col;
                FillBox(f, x, 7 - col, x + 1, 7 + col + 1, ink);
            }
        });
    // 207..212 the support buttons 46 x 41, each with a face of its own:
    // air re-supply a parachute with its crate, air support an aircraft,
    // mortar a tube on its base plate, naval/artillery support a ship with
    // its gun, air strike an aircraft dropping a red bomb, bombardment a red
    // burst over the ground.
    const uint32_t canopy = Argb(255, 120, 170, 230), crate = Argb(255, 170, 130, 70);
    const auto aircraft = [&](Frame& f, uint32_t top) {
        FillBox(f, 8, top + 6, 38, top + 9, ink);      // the wings
        FillBox(f, 21, top, 25, top + 20, ink);        // the fuselage
        FillBox(f, 16, top + 16, 30, top + 18, ink);   // the tail plane
    };
    for (int k = 0; k < 6; ++k)
        sets[207 + k] = button(46, 41, [&](Frame& f) {
            switch (k) {
                case 0:
                    FillBox(f, 11, 6, 35, 10, canopy), FillBox(f, 9, 10, 13, 13, canopy), FillBox(f, 33, 10, 37, 13, canopy);
                    for (uint32_t y = 13; y < 25; ++y) {
                        FillBox(f, 10 + (y - 13), y, 11 + (y - 13), y + 1, ink);
                        FillBox(f, 35 - (y - 13), y, 36 - (y - 13), y + 1, ink);
                    }
                    FillBox(f, 17, 25, 29, 35, crate);
                    break;
                case 1: aircraft(f, 9); break;
                case 2:
                    for (uint32_t i = 0; i < 16; ++i) FillBox(f, 14 + i, 26 - i, 19 + i, 30 - i, ink);  // the tube
                    FillBox(f, 9, 30, 27, 34, ink);                                                     // the base plate
                    FillBox(f, 27, 20, 29, 31, ink);                                                    // the bipod
                    break;
                case 3:
                    FillBox(f, 6, 24, 40, 29, ink), FillBox(f, 9, 29, 37, 32, ink);  // the hull
                    FillBox(f, 17, 17, 29, 24, ink);                                 // the turret
                    FillBox(f, 29, 19, 41, 21, ink);                                 // the gun
                    FillBox(f, 4, 34, 42, 35, canopy);                               // the sea
                    break;
                case 4:
                    aircraft(f, 5);
                    FillBox(f, 9, 27, 15, 35, red), FillBox(f, 10, 25, 14, 27, red);  // clear of the count's bubble
                    break;
                default:
                    FillBox(f, 6, 32, 40, 35, ink);  // the ground
                    FillBox(f, 20, 9, 26, 31, red), FillBox(f, 12, 17, 34, 23, red);
                    for (uint32_t i = 0; i < 7; ++i) {
                        FillBox(f, 13 + i, 10 + i, 15 + i, 12 + i, red), FillBox(f, 31 - i, 10 + i, 33 - i, 12 + i, red);
                        FillBox(f, 13 + i, 28 - i, 15 + i, 30 - i, red), FillBox(f, 31 - i, 28 - i, 33 - i, 30 - i, red);
                    }
                    break;
            }
        });
    sets[213] = Frames({Bevel(72, 33, Argb(255, 70, 64, 44))});
    // 214..217: the drag items and the map markers (24 x 24): air re-supply,
    // air strike, mortar, bombardment.
    const uint32_t markerColours[4] = {Argb(255, 70, 150, 220), Argb(255, 220, 200, 60), Argb(255, 150, 150, 140),
                                       Argb(255, 220, 90, 50)};
    for (int k = 0; k < 4; ++k) {
        Frame f = Round(24, markerColours[k]);
        FillBox(f, 8, 11, 16, 13, dark);
        FillBox(f, 11, 8, 13, 16, dark);
        sets[214 + k] = Frames({f});
    }
    for (int s = 218; s <= 219; ++s) sets[s] = Frames({Round(16, s == 218 ? Argb(255, 40, 40, 34) : Argb(255, 200, 60, 40))});
    {  // 220 weather 58 x 49, frames 0..7
        const uint32_t sky[8] = {Argb(255, 90, 150, 220), Argb(255, 120, 150, 190), Argb(255, 120, 120, 130),
                                 Argb(255, 30, 30, 60),   Argb(255, 80, 90, 120),   Argb(255, 20, 20, 40),
                                 Argb(255, 20, 20, 40),   Argb(255, 20, 20, 40)};
        // The weather's word (gadget 22, 16 pixels high) is written over the
        // picture's top: a dark band there keeps it readable on every sky.
        Set w;
        for (int i = 0; i < 8; ++i) {
            Frame f = Bevel(58, 49, sky[i], 0, true);
            FillBox(f, 2, 2, 56, 16, Argb(255, 24, 24, 20));
            if (i == 0) FillBox(f, 22, 20, 36, 34, Argb(255, 240, 210, 60));
            if (i == 1 || i == 2 || i == 4) FillBox(f, 12, 19, 46, 31, Argb(255, 220, 220, 220));
            if (i == 4) for (uint32_t x = 14; x < 44; x += 6) FillBox(f, x, 33, x + 1, 42, Argb(255, 140, 170, 230));
            if (i == 3) FillBox(f, 26, 30, 30, 44, Argb(255, 240, 210, 60));
            if (i >= 5) FillBox(f, 30, 21, 40, 31, Argb(255, 230, 230, 200));
            w.push_back(f);
        }
        sets[220] = w;
    }
    sets[221] = Frames({Bevel(226, 96, Argb(255, 70, 90, 60), 0, true)});
    {  // 222 the overview's view marker: an outline
        Frame f = Filled(161, 70, 0);
        FillBox(f, 0, 0, 161, 2, ink), FillBox(f, 0, 68, 161, 70, ink);
        FillBox(f, 0, 0, 2, 70, ink), FillBox(f, 159, 0, 161, 70, ink);
        sets[222] = Frames({f});
    }
    sets[223] = Frames({Round(6, blue)});
    sets[224] = Frames({Round(6, red)});
    sets[227] = Frames({Bevel(18, 98, Argb(255, 50, 50, 45), 0, true)});
    // 228..231 the gauges' pictures 90 x 14 (supply 0..3, cohesion and fatigue 0..9).
    for (int s = 228; s <= 231; ++s) {
        Set g;
        const int frames = s <= 229 ? 4 : 10;
        for (int i = 0; i < frames; ++i) {
            Frame f = Bevel(90, 14, Argb(255, 50, 50, 44), 0, true);
            const uint32_t w = uint32_t(2 + i * 86 / (frames - 1));
            FillBox(f, 2, 3, w, 11, MixArgb(Argb(255, 200, 60, 40), Argb(255, 60, 180, 60), double(i) / (frames - 1)));
            g.push_back(f);
        }
        sets[s] = g;
    }
    // 233..238 the BG markers 16 x 16: air support, mortar (side 0), naval/artillery, -, air support, mortar (side 1).
    const uint32_t bgMarkers[6] = {Argb(255, 220, 200, 60), Argb(255, 150, 150, 140), Argb(255, 220, 90, 50), 0,
                                   Argb(255, 220, 200, 60), Argb(255, 150, 150, 140)};
    for (int k = 0; k < 6; ++k) {
        if (k == 3) continue;
        Frame f = Round(16, bgMarkers[k]);
        FillBox(f, 5, 7, 11, 9, k >= 4 ? red : blue);
        sets[233 + k] = Frames({f});
    }
    // 240 and 242 the firepower badges 20 x 10 (side 0, side 1), frames 0..4: bars.
    for (int s : {240, 242}) {
        Set b;
        for (int i = 0; i < 5; ++i) {
            Frame f = Bevel(20, 10, s == 240 ? blue : red);
            for (int k = 0; k <= i; ++k) FillBox(f, 2 + uint32_t(k) * 3, 3, 4 + uint32_t(k) * 3, 7, ink);
            b.push_back(f);
        }
        sets[s] = b;
    }
    {  // 246 the per-BG result markers 32 x 32: 0 won, 1 held, 2 lost
        Set r;
        for (uint32_t c : {Argb(255, 60, 180, 60), Argb(255, 220, 200, 60), Argb(255, 200, 50, 40)}) {
            Frame f = Filled(32, 32, 0);
            FillBox(f, 4, 4, 28, 8, c), FillBox(f, 4, 24, 28, 28, c), FillBox(f, 4, 4, 8, 28, c), FillBox(f, 24, 4, 28, 28, c);
            r.push_back(f);
        }
        sets[246] = r;
    }
    // 251 the roster cell: seven side by side end left of the bottom drawer's button
    // (75 + 7 x 122 = 929 < 934), three rows above the gauges (600 + 3 x 30 = 690 < 691).
    sets[251] = Frames({Bevel(122, 30, Argb(255, 66, 64, 46))});
    sets[252] = Frames({Bevel(260, 106, Argb(235, 56, 54, 40))});
    sets[253] = Frames({Bevel(239, 111, Argb(235, 56, 54, 40))});
    sets[254] = Frames({Bevel(881, 115, Argb(235, 56, 54, 40))});
    sets[255] = button(20, 20, [&](Frame& f) { FillBox(f, 6, 9, 14, 11, ink); });
    // 899..904 the member kinds 6 x 10.
    const uint32_t members[6] = {Argb(255, 120, 140, 80), Argb(255, 150, 150, 140), Argb(255, 200, 60, 40),
                                 Argb(255, 90, 110, 60),  Argb(255, 110, 90, 60),   Argb(255, 160, 130, 60)};
    for (int k = 0; k < 6; ++k) sets[899 + k] = Frames({Bevel(6, 10, members[k])});
    // 908 the menu picture: the BG menu's nine rows of 947 and the list's 2-pixel edge.
    sets[908] = Frames({Bevel(166, 9 * 18 + 2, Argb(245, 50, 48, 36))});
    {  // 945 the log's rows 690 x 24: the rule under the row, clear of both texts
        Frame row = Filled(690, 24, Argb(200, 40, 40, 32));
        FillBox(row, 0, 23, 690, 24, Argb(255, 96, 92, 70));
        sets[945] = Frames({row});
    }
    sets[947] = Frames({Bevel(166, 18, Argb(255, 66, 62, 44)), Bevel(166, 18, hover)});
    // 110 the team pictures (by the team type's picture number) and 112..117 experience.
    sets[110].clear();
    for (int icon = 0; icon < 40; ++icon) sets[110].push_back(TeamTypePicture(icon));
    const uint32_t levels[6] = {Argb(255, 120, 120, 110), Argb(255, 200, 180, 60), Argb(255, 90, 160, 60),
                                Argb(255, 60, 120, 200), Argb(255, 200, 90, 60), Argb(255, 220, 220, 220)};
    for (int k = 0; k < 6; ++k) sets[112 + k] = Frames({Round(10, levels[k])});
}

// The scenario editor's sets of the screens bank:
//   147 settings and information buttons 176 x 27, 148 folder buttons 163 x 27 (push frames)
//   149 side caption 132 x 25       150 day button 26 x 26, 151 turn button 13 x 13
//   152 / 153 end and start markers of the time line 30 x 36
//   154 information panel 202 x 180  946 BG icons 36 x 22, one frame per BG-table row 0..63
// (the strategic map 42 and the map tiles 46 + map are the debriefing's)
void EditorScreenSets(std::vector<Set>& sets, uint32_t up, uint32_t down, uint32_t off, uint32_t hover) {
    const uint32_t blue = Argb(255, 60, 90, 170), red = Argb(255, 170, 60, 50);
    sets[147] = PushFrames(176, 27, up, down, off, hover);
    sets[148] = PushFrames(163, 27, up, down, off, hover);
    sets[149] = Frames({Bevel(132, 25, Argb(255, 70, 66, 48), 0, true)});
    sets[150] = Frames({Bevel(26, 26, up)});
    sets[151] = Frames({Bevel(13, 13, hover)});
    for (int k = 0; k < 2; ++k) {
        Frame m = Filled(30, 36, 0);
        FillBox(m, 13, 0, 17, 36, Argb(255, 40, 36, 30));
        FillBox(m, k == 0 ? 3 : 17, 2, k == 0 ? 13 : 27, 14, k == 0 ? red : Argb(255, 60, 150, 60));
        sets[152 + k] = Frames({m});
    }
    sets[154] = Frames({Bevel(202, 180, Argb(230, 50, 48, 36))});
    Set icons;
    for (int row = 0; row < 64; ++row) {
        Frame f = Bevel(36, 22, row % 2 == 0 ? blue : red);
        FillBox(f, 4, 5, 32, 17, Argb(255, 30, 30, 24));
        for (uint32_t i = 0; i < 6; ++i)
            if (row & (1 << i)) FillBox(f, 6 + i * 4, 8, 9 + i * 4, 14, Argb(255, 230, 220, 180));
        icons.push_back(f);
    }
    sets[946] = icons;
}

std::vector<Set> BuildSets(bool battle) {
    std::vector<Set> sets(kBankSets);
    const uint32_t up = Argb(255, 120, 110, 70), down = Argb(255, 80, 70, 40), off = Argb(255, 90, 90, 90),
                   hover = Argb(255, 170, 150, 80), on = Argb(255, 60, 140, 60);
    for (size_t i = 0; i < sets.size(); ++i) sets[i] = Frames({Bevel(8, 8, Argb(255, 100, 100, 100))});
    sets[1] = Frames({Bevel(120, 28, up, 2), Bevel(120, 28, down, 2, true), Bevel(120, 28, off, 2),
                      Bevel(120, 28, hover, 2)});
    sets[2] = Frames({Bevel(24, 24, off), Bevel(24, 24, on, 0, true)});
    sets[3] = Frames({Bevel(24, 24, on), Bevel(24, 24, down, 0, true), Bevel(24, 24, off), Bevel(24, 24, up),
                      Bevel(24, 24, down, 0, true), Bevel(24, 24, off)});
    sets[4] = Frames({Round(24, on), Round(24, down), Round(24, off), Round(24, hover), Round(24, up), Round(24, down),
                      Round(24, off), Round(24, hover)});
    sets[5] = Frames({Bevel(16, 16, Argb(255, 50, 50, 45), 0, true)});
    sets[6] = Frames({Bevel(16, 16, up), Bevel(16, 16, down, 0, true), Bevel(16, 16, off)});
    sets[7] = Frames({Bevel(16, 16, up), Bevel(16, 16, down, 0, true), Bevel(16, 16, off), Bevel(16, 16, hover)});
    sets[8] = Frames({Bevel(16, 24, hover)});
    sets[9] = Frames({Bevel(200, 12, Argb(255, 50, 50, 45), 0, true)});
    sets[10] = Frames({Bevel(20, 12, hover)});
    sets[11] = Frames({Bevel(100, 100, Argb(255, 40, 70, 40), 0, true)});
    sets[12] = Frames({Bevel(10, 10, Argb(255, 220, 40, 40))});
    sets[13] = Frames({Round(32, Argb(255, 200, 160, 40))});
    sets[14] = battle ? Frames({Bevel(120, 20, up)}) : Frames({CheckBox(false), CheckBox(true)});
    sets[20] = Frames({Bevel(120, 20, up)});
    sets[15] = Frames({Bevel(120, 100, Argb(255, 60, 60, 50))});
    sets[16] = Frames({Bevel(100, 30, up), Bevel(100, 30, down)});
    sets[17] = Frames({Bevel(64, 64, Argb(255, 40, 60, 120))});
    sets[18] = Frames({Bevel(60, 24, on), Bevel(60, 24, up), Bevel(60, 24, hover), Bevel(60, 24, hover),
                       Bevel(60, 24, off), Bevel(60, 24, off)});
    sets[19] = Frames({Picture16(16)});
    sets[40] = sets[41] = sets[948] = sets[949] = Frames({DialogStrip(Argb(255, 90, 80, 50))});
    // The tiled popup frame: the middle tile (126) is one colour and each edge
    // piece is the same all along its length, so that the copies laid side by
    // side over a popup of any size join without a line between them; the
    // edges carry a light rule outside and a dark one inside.
    const uint32_t popupFill = Argb(255, 70, 65, 50), popupEdge = Argb(255, 150, 130, 80);
    const uint32_t popupLight = Argb(255, 230, 225, 200), popupDark = Argb(255, 40, 38, 30);
    sets[126] = Frames({Filled(32, 32, popupFill)});
    for (int s : {127, 128, 131, 132}) {
        const bool horizontal = s == 127 || s == 132, outerFirst = s == 132 || s == 128;
        Frame f = horizontal ? Filled(32, 7, popupEdge) : Filled(7, 32, popupEdge);
        const uint32_t outer = outerFirst ? 0 : 6, inner = outerFirst ? 6 : 0;
        if (horizontal) FillBox(f, 0, outer, 32, outer + 1, popupLight), FillBox(f, 0, inner, 32, inner + 1, popupDark);
        else FillBox(f, outer, 0, outer + 1, 32, popupLight), FillBox(f, inner, 0, inner + 1, 32, popupDark);
        sets[s] = Frames({f});
    }
    for (int s : {129, 130, 133, 134}) sets[s] = Frames({Filled(7, 7, popupEdge)});
    if (!battle) ScreenSets(sets, up, down, off, hover, on);
    // The strategic screen's sets first: the battle-group screen's team-type
    // icons (110) and soldier figures (899..904) are the ones both screens draw.
    if (!battle) StrategicScreenSets(sets, up, down, off, hover);
    if (!battle) CampaignScreenSets(sets, up, down, off, hover);
    if (!battle) SoldierScreenSets(sets);
    if (!battle) EditorScreenSets(sets, up, down, off, hover);
    if (battle) {
        sets[91] = Frames({Bevel(80, 24, up), Bevel(80, 24, down, 0, true), Bevel(80, 24, off), Bevel(80, 24, hover)});
        sets[92] = Frames({CheckBox(false), CheckBox(true)});
        sets[93] = Frames({RadioButton(false), RadioButton(true)});
        for (int n = 0; n <= 20; ++n) sets[300 + n] = sets[n];
        BattleScreenSets(sets, up, down, off, hover);
        BattleViewSets(sets);
    } else {
        sets[950] = Frames({RadioButton(false), RadioButton(true)});
    }
    return sets;
}

void U32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: mkgadgets OUT.gdg [screens|battle] [StratMap.txt]\n");
        return 2;
    }
    const std::string kind = argc == 3 ? argv[2] : "screens";
    if (kind != "screens" && kind != "battle") {
        std::fprintf(stderr, "mkgadgets: unknown bank kind %s\n", kind.c_str());
        return 2;
    }
    std::vector<Set> sets = BuildSets(kind == "battle");
    if (kind == "screens" && argc == 4) {
        strategic_map_art::DemoStrategicMap map;
        if (!strategic_map_art::LoadDemoStrategicMap(argv[3], &map)) {
            std::fprintf(stderr, "mkgadgets: cannot read the strategic map %s\n", argv[3]);
            return 1;
        }
        StrategicMapSets(sets, map);
        const uint32_t up = Argb(255, 120, 110, 70), down = Argb(255, 80, 70, 40), off = Argb(255, 90, 90, 90),
                       hover = Argb(255, 170, 150, 80);
        DebriefSets(sets, map, up, down, off, hover);
    }
    std::vector<uint8_t> out(12 + 44 * sets.size(), 0);
    const char magic[8] = {'G', 'D', 'G', 'B', 'A', 'N', 'K', '1'};
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(magic[i]);
    U32(out, 8, uint32_t(sets.size()));
    for (size_t s = 0; s < sets.size(); ++s) {
        const size_t table = out.size();
        out.resize(table + 16 * sets[s].size());
        U32(out, 12 + 44 * s + 36, uint32_t(sets[s].size()));
        U32(out, 12 + 44 * s + 40, uint32_t(table));
        for (size_t f = 0; f < sets[s].size(); ++f) {
            const Frame& fr = sets[s][f];
            const size_t pixels = out.size();
            out.insert(out.end(), fr.bytes.begin(), fr.bytes.end());
            U32(out, table + 16 * f, fr.w);
            U32(out, table + 16 * f + 4, fr.h);
            U32(out, table + 16 * f + 8, uint32_t(fr.bytes.size()));
            U32(out, table + 16 * f + 12, uint32_t(pixels));
        }
    }
    // A running game maps the bank: a new file takes the name, so the old
    // mapping keeps its bytes (rewritten in place, its pages past the new end
    // would fault in the game, its others change under it).
    if (!WriteFileAtomically(argv[1], std::string(out.begin(), out.end()))) {
        std::fprintf(stderr, "mkgadgets: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
