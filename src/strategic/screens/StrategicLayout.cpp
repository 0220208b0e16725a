/*
 * Turns the text lines kept from the campaign data into fixed arrays of gadget entries: tiles,
 * arrows, holder marks, links, high-ground markers and icon offsets. BuildStrategicLayout fills
 * one StrategicScreenLayout in a set order, since the links copy positions from arrows scanned
 * before them. StrategicIconRect and StrategicSlotStep later read the finished offsets and centres
 * to place icons. Scanned numbers pass through Coordinate and counts through Bounded before they
 * are stored or used as indexes. The tile layout of the set-up screen and the leaving step shared
 * by the campaign screens are separate helpers.
 */
#include "strategic/screens/StrategicLayout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "gfx/ResourceArchive.h"
#include "ui/QVScreen.h"
#include "ui/ScreenManager.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"

namespace {
// {id, image set or text style, type, x, y, width, height}.
const LayoutEntry kBuiltIn[kStrategicBuiltInEntries] = {
    {0, 0, 12, 697, 719, 152, 44, ""},     {1, 0, 12, 857, 719, 152, 44, ""},
    {2, 0, 12, 536, 719, 152, 44, ""},     {3, 0, 20, 0, 0, 506, 18, ""},
    {4, 4, 20, 4, 18, 248, 14, ""},        {5, 4, 20, 16, 32, 236, 12, ""},
    {6, 7, 20, 252, 18, 248, 14, ""},      {7, 7, 20, 254, 32, 236, 12, ""},
    {8, 207, 12, 2, 506, 46, 41, ""},      {9, 208, 12, 2, 633, 46, 41, ""},
    {10, 209, 12, 2, 549, 46, 41, ""},     {11, 210, 12, 2, 718, 46, 41, ""},
    {12, 211, 12, 2, 594, 46, 41, ""},     {13, 212, 12, 2, 679, 46, 41, ""},
    {14, 213, 0, 50, 723, 72, 33, ""},     {15, 214, 5, 2, 506, 44, 36, ""},
    {16, 215, 5, 2, 633, 44, 36, ""},      {17, 216, 5, 2, 549, 44, 36, ""},
    {18, 217, 5, 2, 718, 44, 36, ""},      {19, 215, 5, 2, 594, 40, 37, ""},
    {20, 217, 5, 2, 679, 40, 37, ""},      {21, 220, 0, 11, 14, 58, 49, ""},
    {22, 0, 20, 11, 14, 58, 16, ""},       {23, 0, 20, 11, 64, 58, 24, ""},
    {24, 1, 20, 70, 12, 90, 16, ""},       {25, 7, 20, 70, 28, 50, 16, ""},
    {26, 4, 20, 124, 28, 38, 16, ""},      {27, 1, 20, 70, 52, 90, 16, ""},
    {28, 7, 20, 70, 69, 50, 16, ""},       {29, 4, 20, 124, 69, 38, 16, ""},
    {30, 1, 20, 160, 12, 90, 16, ""},      {31, 0, 20, 182, 28, 50, 16, ""},
    {32, 26, 11, 160, 29, 15, 14, ""},     {33, 27, 11, 235, 29, 15, 14, ""},
    {34, 1, 20, 160, 52, 90, 16, ""},      {35, 0, 20, 182, 69, 50, 16, ""},
    {36, 26, 11, 160, 71, 15, 14, ""},     {37, 27, 11, 235, 71, 15, 14, ""},
    {38, 255, 11, 240, 86, 20, 20, ""},    {39, 221, 0, 781, 7, 226, 96, ""},
    {40, 255, 11, 776, 91, 20, 20, ""},    {41, 255, 11, 934, 598, 20, 20, ""},
    {42, -1, 0, 77, 601, 108, 105, ""},    {43, 11, 20, 210, 602, 708, 109, ""},
    {44, 227, 0, 916, 609, 18, 98, ""},    {45, 228, 0, 232, 691, 90, 14, ""},
    {46, 0, 20, 232, 691, 90, 14, ""},     {47, 229, 0, 387, 691, 90, 14, ""},
    {48, 0, 20, 387, 691, 90, 14, ""},     {49, 230, 0, 542, 691, 90, 14, ""},
    {50, 0, 20, 542, 691, 90, 14, ""},     {51, 231, 0, 697, 691, 90, 14, ""},
    {52, 0, 20, 697, 691, 90, 14, ""},     {53, 252, 18, 0, 0, 260, 106, ""},
    {54, 253, 18, 776, 0, 239, 111, ""},   {55, 254, 18, 73, 598, 881, 115, ""},
};

// Indexed by StrategicOffset, so a new offset entry needs its image set at the same position here.
const int kOffsetImages[kStrategicOffsetEntries] = {833, 237, 238, 235, 242, 244, 247, 245, 833, 233,
                                                   234, 235, 240, 214, 214, 215, 215, 217, 217};

// Sets only these three fields; the geometry keeps LayoutEntry's own initial values until a line
// is scanned into it.
LayoutEntry Entry(int id, int imageSet, int type) {
    LayoutEntry e;
    e.id = id;
    e.imageSet = imageSet;
    e.type = type;
    return e;
}

// Clamps to the limit on both sides: 2000000 becomes 1048576 and -2000000 becomes -1048576.
int32_t Coordinate(int32_t v) {
    return v < -kStrategicCoordinateLimit ? -kStrategicCoordinateLimit
                                          : (v > kStrategicCoordinateLimit ? kStrategicCoordinateLimit : v);
}

// Scans a kept "x,y,w,h" line into the entry's geometry (fields that do not
// scan keep their values).
void ScanGeometry(const std::string& line, LayoutEntry* e) {
    // The present geometry seeds the array, so a line "12,40" changes x and y and writes the old
    // width and height back.
    int32_t v[4] = {e->x, e->y, e->width, e->height};
    ScanCommaInts(line.c_str(), 4, v);
    e->x = Coordinate(v[0]);
    e->y = Coordinate(v[1]);
    e->width = Coordinate(v[2]);
    e->height = Coordinate(v[3]);
}

// Returns a reference, so the fallback is static and outlives the call. The sign test comes before
// the cast, because a negative index would turn into a huge size_t.
const std::string& LineOr(const std::vector<std::string>& lines, int i) {
    static const std::string kNone;
    return i >= 0 && static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : kNone;
}

// Both bounds are inclusive, which is why index callers pass the entry count minus 1.
int Bounded(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Writes *digit only on success. Letters run on from 10, so 'f' is 15 in base 16, while 'g' gives
// 16 and is refused.
bool IsDigitIn(char c, unsigned base, unsigned* digit) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z') d = static_cast<unsigned>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'Z') d = static_cast<unsigned>(c - 'A') + 10;
    else return false;
    // This also ends an octal number at an 8 or 9: "0178" reads as octal 17, which is 15.
    if (d >= base) return false;
    *digit = d;
    return true;
}
}  // namespace

// Each layout starts with its own copy of the table, so overriding entries through BuiltInLayout
// changes that copy and not the constants StrategicBuiltInEntry returns.
StrategicScreenLayout::StrategicScreenLayout() {
    for (int i = 0; i < kStrategicBuiltInEntries; ++i) builtIn[i] = kBuiltIn[i];
}

const LayoutEntry& StrategicBuiltInEntry(int i) { return kBuiltIn[Bounded(i, 0, kStrategicBuiltInEntries - 1)]; }

Rect LoadedBankFrameSize(int imageSet) { return GetGadgetFrameRect(imageSet, nullptr, 0); }

// Skips blanks, takes a sign, picks the base, then gathers digits in 64 bits and cuts to 32 at the
// end. "-1" gathers 1, negates it to 2^64 - 1 and returns 0xFFFFFFFF.
uint32_t ParseTintColour(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    // The pointer moves past either sign, but only a minus sets the flag.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    unsigned base = 10;
    unsigned digit = 0;
    // The prefix counts only with a hexadecimal digit behind it. "0xg" falls to the octal branch,
    // reads the 0 and stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsDigitIn(p[2], 16, &digit)) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The pointer stays on the 0, which is itself an octal digit, so a lone "0" still goes
        // through the loop.
        base = 8;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (; IsDigitIn(*p, base, &digit); ++p) {
        // Tests before multiplying, since the product would wrap unnoticed. In base 10,
        // 1844674407370955161 followed by the digit 6 would make 2^64 and sets the flag; followed
        // by 5 it still fits.
        if (value > (UINT64_MAX - digit) / base) overflow = true;
        value = value * base + digit;
    }
    // Overflow is settled before the sign, so a number that is too large gives 0xFFFFFFFF with or
    // without a minus.
    if (overflow) value = UINT64_MAX;
    else if (negative) value = 0 - value;
    return static_cast<uint32_t>(value);
}

const char* GetStrategicScreenText(int n) { return StrategicMapDisplayName(n); }

// The size comes from entry 8 whatever k is; entry k gives only the direction. With entry 8 at 40
// x 30, an x of -20 gives the step (-10, 7). An x of 0 steps to the left.
void StrategicSlotStep(const StrategicScreenLayout& layout, int k, int32_t* dx, int32_t* dy) {
    const LayoutEntry& step = layout.offsets[kOffsetBGSide0];
    const LayoutEntry& e = layout.offsets[Bounded(k, 0, kStrategicOffsetEntries - 1)];
    *dx = e.x > 0 ? step.width / 4 : -(step.width / 4);
    *dy = step.height / 4;
}

// With a centre of (300, 200) and an entry at (10, -15) sized 40 x 30, slot 0 gives (310, 185,
// 350, 215). If entry 8 is also 40 x 30, slot 1 moves that by (10, 7).
Rect StrategicIconRect(const StrategicScreenLayout& layout, int k, int map, int slot) {
    const LayoutEntry& e = layout.offsets[Bounded(k, 0, kStrategicOffsetEntries - 1)];
    int32_t cx = 0, cy = 0;
    if (map >= 0 && map < kStrategicTileEntries) {
        cx = layout.centres[map][0];
        cy = layout.centres[map][1];
    }
    Rect r{cx + e.x, cy + e.y, cx + e.x + e.width, cy + e.y + e.height};
    if (slot == 1) {
        int32_t dx = 0, dy = 0;
        StrategicSlotStep(layout, k, &dx, &dy);
        r = MovedRect(r, dx, dy);
    }
    return r;
}

void BuildStrategicLayout(const StratMapLayout& lines, const MapTable& maps, const CampaignRules& rules,
                          const FrameSizeQuery& frameSize, StrategicScreenLayout* out) {
    // The loops and table lookups below index by these bounded counts, not by the counts in the
    // maps table.
    const int mapCount = Bounded(maps.count, 0, kStrategicTileEntries);
    const int connections = Bounded(maps.connectionCount, 0, kMaxConnections);
    out->tileCount = mapCount;
    out->arrowCount = connections;

    // Names past the map count are emptied, so building into a used layout leaves no old name
    // behind.
    for (int i = 0; i < kStrategicTileEntries; ++i) out->displayNames[i] = i < mapCount ? LineOr(lines.displayNames, i) : "";

    for (int i = 0; i < 4; ++i) out->tints[i] = ParseTintColour(LineOr(lines.tintColours, i).c_str());

    // Centres and tiles: cleared, then one line per map.
    for (int i = 0; i < kStrategicTileEntries; ++i) {
        out->centres[i][0] = out->centres[i][1] = 0;
        out->tiles[i] = Entry(i, kTileImageBase + i, kStrategicTileType);
        // The tile stays without a picture until the map loop below gives it one, so entries past
        // the map count keep -1.
        out->tiles[i].imageSet = -1;
    }
    for (int i = 0; i < mapCount; ++i) {
        ScanCommaInts(LineOr(lines.centreCoords, i).c_str(), 2, out->centres[i]);
        out->centres[i][0] = Coordinate(out->centres[i][0]);
        out->centres[i][1] = Coordinate(out->centres[i][1]);
        out->tiles[i].imageSet = kTileImageBase + i;
        ScanGeometry(LineOr(lines.tileCoords, i), &out->tiles[i]);
    }

    // Arrows and holder marks: one line per connection each.
    for (int i = 0; i < kStrategicArrowEntries; ++i) {
        // All 256 entries are rewritten; those past the connection count get image set -1.
        out->arrows[i] = Entry(i, i < connections ? kArrowImageBase + i : -1, kStrategicArrowType);
        out->holders[i] = Entry(i, i < connections ? kHolderImageBase + i : -1, kStrategicHolderType);
    }
    for (int i = 0; i < connections; ++i) {
        ScanGeometry(LineOr(lines.arrowCoords, i), &out->arrows[i]);
        ScanGeometry(LineOr(lines.holderCoords, i), &out->holders[i]);
    }

    // Conditional links: a picture only for a used link between two
    // connected maps, placed on that connection's arrow.
    const int linkCount = Bounded(rules.conditionalLinkCount, 0, kStrategicLinkEntries);
    for (int i = 0; i < kStrategicLinkEntries; ++i) {
        LayoutEntry e = Entry(i, -1, kStrategicArrowType);
        e.width = e.height = 1;
        const ConditionalMapLink& link = rules.conditionalLinks[i];
        if (i < linkCount && link.type != 0 && link.mapA < mapCount && link.mapB < mapCount) {
            // The two tests against mapCount must come first, because they bound the indexes into
            // this table.
            const int c = maps.connectionOf[link.mapA][link.mapB];
            if (c >= 0 && c < connections) {
                // The size query may be empty. The entry then gets its picture and position but a
                // size of 0 x 0.
                const Rect size = frameSize ? frameSize(kLinkImageBase + i) : Rect{};
                e.imageSet = kLinkImageBase + i;
                e.x = out->arrows[c].x;
                e.y = out->arrows[c].y;
                e.width = Coordinate(RectWidth(size));
                e.height = Coordinate(RectHeight(size));
            }
        }
        out->links[i] = e;
    }

    // High-ground markers of the entries whose map is one of the maps.
    for (int i = 0; i < kStrategicHighGroundEntries; ++i) {
        LayoutEntry e = Entry(i, -1, 0);
        const HighGroundEntry& h = rules.highGround[i];
        // The offsets are stored as they stand in the rules, with no map centre added, so they are
        // positions on the whole map picture.
        if (h.map < mapCount) {
            const Rect size = frameSize ? frameSize(kHighGroundImageBase + i) : Rect{};
            e.imageSet = kHighGroundImageBase + i;
            e.x = Coordinate(h.offsetX);
            e.y = Coordinate(h.offsetY);
            e.width = Coordinate(RectWidth(size));
            e.height = Coordinate(RectHeight(size));
        }
        out->highGround[i] = e;
    }

    for (int i = 0; i < kStrategicOffsetEntries; ++i) {
        out->offsets[i] = Entry(i, kOffsetImages[i], 0);
        ScanGeometry(LineOr(lines.offsetCoords, i), &out->offsets[i]);
    }
}

// All or nothing: the first bad line empties the list, so a caller never sees half a layout.
// badLine may be null and is written only on failure.
bool BuildStratMapTileLayout(const std::vector<std::string>& lines, std::vector<LayoutEntry>* out, int* badLine) {
    out->clear();
    // Lines past the limit are not parsed, so a bad one among them does not make the call fail.
    const size_t count = std::min<size_t>(lines.size(), kMapSlots);
    for (size_t i = 0; i < count; ++i) {
        int32_t v[4] = {};
        if (!ParseTileCoords(lines[i], v)) {
            out->clear();
            if (badLine != nullptr) *badLine = static_cast<int>(i);
            return false;
        }
        LayoutEntry e;
        e.id = static_cast<int32_t>(i);
        e.imageSet = 46 + static_cast<int32_t>(i);
        e.type = kGadgetPicture;
        e.x = v[0];
        e.y = v[1];
        e.width = v[2];
        e.height = v[3];
        out->push_back(e);
    }
    return true;
}

void LeaveScreenBackground(QVScreen* screen, char*** background) {
    // Only the screen that is still current is taken down; if another has already taken over, it
    // stays.
    if (GetCurrentScreen() == screen) SetCurrentScreen(nullptr);
    SetScreenBackground(nullptr, Rect{});
    // Released only after the kit has let go of the background, so the kit is not left holding a
    // freed picture. Nulling the pointer keeps a second call from releasing it again.
    if (*background != nullptr) ReleaseResource(*background);
    *background = nullptr;
}
