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
//   40/41 and 948/949 popup and dialog strips 392x16; 126..134 the tiled popup frame
// In the screens bank those sets move to 300 + n (the interface kit's own test
// screen and tests use them there), and the low numbers hold the front-end
// screens' sets:
//   0 push button 151x46 (frames 0 up, 1 pressed, 2 disabled, 3 hover)
//   1 list tab 209x45 (4 frames)          2 list row 336x30 (0 plain, 3 selected)
//   3 empty list row 336x30               4/5 list scroll arrows 38x31, 3 frames
//   6 side picture 528x483, one frame per side
//   7 button 124x30 (4 frames; also the dialogs' push button)
//   8 side emblem 55x46, one frame per side  9 balance bar 203x21, 2 frames
//   10 option button 11x11 (frames 0-3 on, 4-7 off)   11 button 169x33 (4 frames)
//   12 slider track 142x13   13 time-limit button 11x11 (6 frames)
//   15 slider thumb 10x17    16 time-limit list 95x13   17 its rows 95x65 (5 of 13)
//   120 chat scroll track 16x16, 121/122 its arrows 16x16 (3 frames), 123 thumb 16x24
//   124 chat button 40x24 (option frames 0-7)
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
// Usage: mkgadgets OUT.gdg [screens|battle]   (default screens)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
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

// The time bar's panel: a dark frame with two sunken bar places and a clock box.
Frame TimePanel() {
    Frame f = Bevel(310, 32, Argb(230, 44, 42, 32));
    for (uint32_t y = 20; y < 30; ++y)
        for (uint32_t x = 26; x < 284; ++x) Put32(f, x, y, Argb(255, 20, 20, 16));
    for (uint32_t y = 1; y < 16; ++y)
        for (uint32_t x = 124; x < 180; ++x) Put32(f, x, y, Argb(255, 28, 28, 22));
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

void BattleViewSets(std::vector<Set>& sets) {
    sets[7] = Frames({ForceBar(60, 100, 200)});
    sets[8] = Frames({ForceBar(200, 60, 50)});
    sets[10] = Frames({TimePanel()});
    sets[88].clear();
    for (int icon = 0; icon < 20; ++icon) sets[88].push_back(TeamIcon(icon));
    sets[89] = Frames({IndicatorBar(Argb(255, 128, 128, 128)), IndicatorBar(Argb(255, 200, 50, 40)),
                       IndicatorBar(Argb(255, 220, 200, 50)), IndicatorBar(Argb(255, 60, 180, 60)),
                       IndicatorBar(Argb(255, 10, 10, 10))});
    sets[94] = Frames({Filled(32, 32, Argb(128, 24, 24, 24))});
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

// The front-end screens' sets of the screens bank; the kit's sets move to 300 + n.
void ScreenSets(std::vector<Set>& sets, uint32_t up, uint32_t down, uint32_t off, uint32_t hover, uint32_t on) {
    for (int n = 0; n <= 20; ++n) sets[300 + n] = sets[n];
    sets[314] = Frames({Bevel(120, 20, up)});
    const uint32_t panel = Argb(255, 52, 54, 40), row = Argb(255, 74, 70, 50), selected = Argb(255, 120, 104, 56);
    sets[0] = PushFrames(151, 46, up, down, off, hover);
    sets[1] = PushFrames(209, 45, Argb(255, 96, 90, 60), down, off, hover);
    sets[2] = Frames({Bevel(336, 30, row), Bevel(336, 30, row), Bevel(336, 30, row), Bevel(336, 30, selected, 0, true)});
    sets[3] = Frames({Bevel(336, 30, Argb(255, 44, 44, 34), 0, true)});
    sets[4] = sets[5] = Frames({Bevel(38, 31, up), Bevel(38, 31, down, 0, true), Bevel(38, 31, off)});
    sets[6] = Frames({Bevel(528, 483, Argb(255, 46, 62, 96)), Bevel(528, 483, Argb(255, 92, 92, 84))});
    sets[7] = PushFrames(124, 30, up, down, off, hover);
    sets[8] = Frames({Bevel(55, 46, Argb(255, 40, 60, 130)), Bevel(55, 46, Argb(255, 120, 120, 120))});
    sets[9] = Frames({Bevel(203, 21, Argb(255, 50, 80, 150)), Bevel(203, 21, Argb(255, 150, 60, 40))});
    sets[10] = OptionFrames(11, 11, on, down, off, hover, up);
    sets[11] = PushFrames(169, 33, up, down, off, hover);
    sets[12] = Frames({Bevel(142, 13, panel, 0, true)});
    sets[13] = Frames({Bevel(11, 11, up), Bevel(11, 11, down, 0, true), Bevel(11, 11, off), Bevel(11, 11, hover),
                       Bevel(11, 11, up), Bevel(11, 11, down, 0, true)});
    sets[15] = Frames({Bevel(10, 17, hover)});
    sets[16] = Frames({Bevel(95, 13, panel, 0, true)});
    sets[17] = Frames({Bevel(95, 65, Argb(255, 60, 60, 50))});
    sets[120] = Frames({Bevel(16, 16, panel, 0, true)});
    sets[121] = sets[122] = Frames({Bevel(16, 16, up), Bevel(16, 16, down, 0, true), Bevel(16, 16, off)});
    sets[123] = Frames({Bevel(16, 24, hover)});
    sets[124] = OptionFrames(40, 24, on, down, off, hover, up);
}

std::vector<Set> BuildSets(bool battle) {
    std::vector<Set> sets(951);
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
    sets[40] = sets[41] = sets[948] = sets[949] = Frames({Bevel(392, 16, Argb(255, 90, 80, 50))});
    sets[126] = Frames({Bevel(32, 32, Argb(255, 70, 65, 50))});
    for (int s : {127, 132}) sets[s] = Frames({Bevel(32, 7, Argb(255, 150, 130, 80))});
    for (int s : {128, 131}) sets[s] = Frames({Bevel(7, 32, Argb(255, 150, 130, 80))});
    for (int s = 129; s <= 130; ++s) sets[s] = Frames({Bevel(7, 7, Argb(255, 200, 180, 100))});
    for (int s = 133; s <= 134; ++s) sets[s] = Frames({Bevel(7, 7, Argb(255, 200, 180, 100))});
    if (!battle) ScreenSets(sets, up, down, off, hover, on);
    if (battle) {
        sets[91] = Frames({Bevel(80, 24, up), Bevel(80, 24, down, 0, true), Bevel(80, 24, off), Bevel(80, 24, hover)});
        sets[92] = Frames({CheckBox(false), CheckBox(true)});
        sets[93] = Frames({RadioButton(false), RadioButton(true)});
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
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkgadgets OUT.gdg [screens|battle]\n");
        return 2;
    }
    const std::string kind = argc == 3 ? argv[2] : "screens";
    if (kind != "screens" && kind != "battle") {
        std::fprintf(stderr, "mkgadgets: unknown bank kind %s\n", kind.c_str());
        return 2;
    }
    const std::vector<Set> sets = BuildSets(kind == "battle");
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
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "mkgadgets: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
