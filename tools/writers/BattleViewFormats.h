#pragma once
// Writers of the battle view's data formats, shared by the data kit
// (tools/mkbattlegfx), the tests, the fuzz seeds and the benchmarks:
//   - the effect table FXData.fx and the effect sequence members of
//     LocalFX/Effects.azp;
//   - the soldier animation plan and the SolActn.txt written from it;
//   - the building roof files <map>.rfm, current and old format;
//   - the map pictures <map>.bgm, .ovm, .mmm and the demo's colours for them;
//   - the 17-frame vehicle part members of Tanks.azp.
// Little-endian throughout; the layouts are in docs/formats.md and their
// offsets in the readers' headers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/EffectData.h"
#include "battle/view/Roofs.h"

namespace battle_view_formats {

using Bytes = std::vector<uint8_t>;

inline void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The whole FXData.fx image (283,532 bytes) of a table. Values are written as
// they stand, so a test can write a damaged table: a name of 28 characters or
// more is cut to 28 bytes and so has no terminator.
inline Bytes WriteEffectData(const EffectData& data) {
    Bytes out(kEffectDataSize, 0);
    for (int k = 0; k < kEffectKindCount; ++k) {
        const EffectKind& kind = data.kinds[k];
        const size_t at = kEffectKindTableOffset + kEffectKindSize * k;
        Set32(out, at + kEffectKindListClassAt, static_cast<uint32_t>(kind.listClass));
        Set32(out, at + kEffectKindSequenceCountAt, static_cast<uint32_t>(kind.sequenceCount));
        for (int i = 0; i < kEffectSequencesPerKind; ++i)
            Set32(out, at + kEffectKindSequencesAt + 4 * i, static_cast<uint32_t>(kind.sequences[i]));
        for (int i = 0; i < kEffectChainsPerKind; ++i)
            Set32(out, at + kEffectKindChainsAt + 4 * i, static_cast<uint32_t>(kind.chained[i]));
    }
    for (int s = 0; s < kEffectSequenceCount; ++s) {
        const EffectSequenceDef& def = data.sequences[s];
        const size_t at = kEffectSequenceTableOffset + kEffectSequenceSize * s;
        std::memcpy(&out[at], def.name.data(), std::min(def.name.size(), kEffectSequenceNameSize));
        Set32(out, at + kEffectSequenceRateAt, static_cast<uint32_t>(def.framesPerSecond));
        Set32(out, at + kEffectSequenceFrameCountAt, static_cast<uint32_t>(def.frameCount));
        for (int i = 0; i < kEffectMaxFrames; ++i) {
            Set32(out, at + kEffectSequenceHotSpotsAt + 8 * i, static_cast<uint32_t>(def.hotSpot[i].x));
            Set32(out, at + kEffectSequenceHotSpotsAt + 8 * i + 4, static_cast<uint32_t>(def.hotSpot[i].y));
            Set32(out, at + kEffectSequenceSizesAt + 8 * i, static_cast<uint32_t>(def.size[i].x));
            Set32(out, at + kEffectSequenceSizesAt + 8 * i + 4, static_cast<uint32_t>(def.size[i].y));
        }
        out[at + kEffectSequenceLoopAt] = def.loop ? 1 : 0;
        out[at + kEffectSequenceRunToEndAt] = def.runToEnd ? 1 : 0;
    }
    return out;
}

// An effect sequence member: format (969 or 970), pixel data size, frame
// count n, n offsets into the pixel data, then the pixel data. Each frame is
// its 32-bit pixels (width x height words, rows top to bottom); the frames
// follow one another in the pixel data.
inline Bytes WriteEffectSequenceMember(int32_t format, const std::vector<std::vector<uint32_t>>& frames) {
    Bytes out;
    size_t dataSize = 0;
    for (const auto& f : frames) dataSize += 4 * f.size();
    Put32(out, static_cast<uint32_t>(format));
    Put32(out, static_cast<uint32_t>(dataSize));
    Put32(out, static_cast<uint32_t>(frames.size()));
    size_t offset = 0;
    for (const auto& f : frames) {
        Put32(out, static_cast<uint32_t>(offset));
        offset += 4 * f.size();
    }
    for (const auto& f : frames)
        for (uint32_t v : f) Put32(out, v);
    return out;
}

// --- Soldier animations: the animation-id plan and SolActn.txt --------------------

// One rule of the soldier animation plan: the animation (its id in the soldier
// sprite set and what it shows) and the situation it answers, as the keywords
// of SolActn.txt. Rows sharing an id name the same animation. The rows stand
// in file order: specific rules, then movement by the body action, then the
// stance poses (REST in both slots named for each stance, as the move preview
// asks), then the catch-all.
struct SoldierAnimationPlanRow {
    int32_t id;
    const char* animation;
    const char* stance;
    const char* action;        // weapon slot
    const char* secondAction;  // body slot
    const char* weapon;
};

inline constexpr SoldierAnimationPlanRow kSoldierAnimationPlan[] = {
    // Specific rules.
    {12, "fire_mg", "*", "SOL_ACT_FIRE", "*", "WEAP_TYPE_MG"},
    {12, "fire_mg", "*", "SOL_ACT_FIRE", "*", "WEAP_TYPE_LT_MG"},
    {13, "throw", "*", "SOL_ACT_FIRE", "*", "WEAP_TYPE_GRENADE"},
    {14, "fire_mortar", "*", "SOL_ACT_FIRE", "*", "WEAP_TYPE_MORTAR"},
    {19, "fire_prone", "SOL_STANCE_PRONE", "SOL_ACT_FIRE", "*", "*"},
    {20, "fire_at", "*", "SOL_ACT_FIRE", "*", "WEAP_TYPE_ANTI_TANK"},
    {10, "fire", "*", "SOL_ACT_FIRE", "*", "*"},
    {7, "aim", "*", "SOL_ACT_AIM", "*", "*"},
    {15, "load", "*", "SOL_ACT_LOAD", "*", "*"},
    {15, "load", "*", "SOL_ACT_RELOAD", "*", "*"},
    {18, "work", "*", "SOL_ACT_SETTING_UP", "*", "*"},
    {17, "surrender", "*", "*", "SOL_ACT_SURRENDER", "*"},
    {16, "cower", "*", "*", "SOL_ACT_COWER", "*"},
    {18, "work", "*", "*", "SOL_ACT_REPAIR", "*"},
    {8, "go_prone", "*", "*", "SOL_ACT_PRONE", "*"},
    {9, "go_crouch", "*", "*", "SOL_ACT_CROUCH", "*"},
    {11, "stand_up", "*", "*", "SOL_ACT_STAND", "*"},
    // Movement by the body action.
    {5, "crawl", "SOL_STANCE_PRONE", "*", "SOL_ACT_MOVE_SLOW", "*"},
    {5, "crawl", "SOL_STANCE_PRONE", "*", "SOL_ACT_MOVE_AVG", "*"},
    {5, "crawl", "SOL_STANCE_PRONE", "*", "SOL_ACT_MOVE_FAST", "*"},
    {6, "sneak", "SOL_STANCE_CROUCH", "*", "SOL_ACT_MOVE_SLOW", "*"},
    {6, "sneak", "SOL_STANCE_CROUCH", "*", "SOL_ACT_MOVE_AVG", "*"},
    {4, "run", "*", "*", "SOL_ACT_MOVE_FAST", "*"},
    {3, "walk", "*", "*", "SOL_ACT_MOVE_AVG", "*"},
    {3, "walk", "*", "*", "SOL_ACT_MOVE_SLOW", "*"},
    // Stance poses.
    {2, "prone", "SOL_STANCE_PRONE", "SOL_ACT_REST", "SOL_ACT_REST", "*"},
    {2, "prone", "SOL_STANCE_PRONE", "*", "*", "*"},
    {1, "crouch", "SOL_STANCE_CROUCH", "SOL_ACT_REST", "SOL_ACT_REST", "*"},
    {1, "crouch", "SOL_STANCE_CROUCH", "*", "*", "*"},
    {0, "stand", "SOL_STANCE_STAND", "SOL_ACT_REST", "SOL_ACT_REST", "*"},
    {0, "stand", "SOL_STANCE_STAND", "*", "*", "*"},
    // Catch-all.
    {0, "stand", "*", "*", "*", "*"},
};

// Number of animations the plan names (ids 0 .. count - 1).
inline constexpr int SoldierAnimationCount() {
    int count = 0;
    for (const SoldierAnimationPlanRow& row : kSoldierAnimationPlan)
        if (row.id + 1 > count) count = row.id + 1;
    return count;
}

// The animations that no rule names: the falls and lying poses the view
// plays for a hit (85 backward, 86 down, 87 twisting, 88 blown over; 89
// after 88, 90..92 killed and 93..95 incapacitated after 85..87). 84 is
// reserved. The soldier set holds a sequence for every id below
// kSoldierSetSequences; ids that neither the rules nor the hits name show
// the standing pose.
struct SoldierHitAnimation {
    int32_t id;
    const char* animation;
};
inline constexpr SoldierHitAnimation kSoldierHitAnimations[] = {
    {85, "fall_backward"}, {86, "fall_down"},    {87, "fall_twist"},   {88, "fall_blown"},
    {89, "lie_blown"},     {90, "lie_killed_a"}, {91, "lie_killed_b"}, {92, "lie_killed_c"},
    {93, "lie_hurt_a"},    {94, "lie_hurt_b"},   {95, "lie_hurt_c"},
};
inline constexpr int kSoldierSetSequences = 96;

// Soldier uniforms. The soldier set draws helmet, tunic and trousers with
// remap codes 0xC1 (tunic), 0xC2 (trousers) and 0xC3 (helmet) in the base
// colours below; Data/Base/Uniforms.txt shifts them to each nation's colours
// (side 0 olive, side 1 field grey) and, in its winter block, to light
// winter clothing. Colours are 0xRRGGBB.
inline constexpr uint32_t kUniformBase[3] = {0x787870, 0x6E6E66, 0x707468};       // tunic, trousers, helmet
inline constexpr uint32_t kUniformOlive[3] = {0x6E7440, 0x5E6038, 0x56602E};
inline constexpr uint32_t kUniformFieldGrey[3] = {0x6C7470, 0x5C6260, 0x5A6062};
inline constexpr uint32_t kUniformWinter[3] = {0xE8E8E0, 0xD8D8D4, 0xF0F0F0};
// The remap entry that shifts a base colour to a target: signed steps of
// the 5-bit channels (green counted twice over its 6 bits), blue in byte 0,
// green in byte 1, red in byte 2.
inline uint32_t UniformShift(uint32_t base, uint32_t target) {
    auto step = [](uint32_t b, uint32_t t, int shift) {
        const int d = static_cast<int>((t >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        return static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(d / 8)));
    };
    return step(base, target, 16) << 16 | step(base, target, 8) << 8 | step(base, target, 0);
}

// SolActn.txt of a plan: one rule a line, five words separated by tabs, each
// line ended by CR LF.
template <size_t N>
inline std::string WriteAnimationRules(const SoldierAnimationPlanRow (&plan)[N]) {
    std::string out;
    for (const SoldierAnimationPlanRow& row : plan) {
        out += std::to_string(row.id);
        for (const char* word : {row.stance, row.action, row.secondAction, row.weapon}) {
            out += '\t';
            out += word;
        }
        out += "\r\n";
    }
    return out;
}

// --- Building roofs: <map>.rfm ----------------------------------------------------

// One roof as the writers take it: its rectangle in map pixels and its two
// pictures (the roof, the inside), width x height words 0x00RRGGBB each, rows
// top to bottom. Pure white (0xFFFFFF) is transparent.
struct RoofSource {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<uint32_t> roof;
    std::vector<uint32_t> inside;
};

// A picture's rows: 24-bit pixels as B, G, R, or 16-bit X1R5G5B5; each row
// padded with zeros to `rowLength` bytes.
inline Bytes EncodeRoofPicture(const std::vector<uint32_t>& px, int width, int height, int bytesPerPixel,
                               int rowLength) {
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * width + x];
            const uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8),
                          b = static_cast<uint8_t>(c);
            if (bytesPerPixel == 3) {
                out.push_back(b);
                out.push_back(g);
                out.push_back(r);
            } else {
                const uint16_t v = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
            }
        }
        out.resize(start + static_cast<size_t>(rowLength), 0);
    }
    return out;
}

// A roof file in the current format: `tag` (kRoofFileTag or kRoofFileTagAlt),
// the count, 8 zero bytes, the 132-byte records (the 104 unread bytes zero),
// then each roof's picture 1 and picture 2. Rows are width x bytesPerPixel
// bytes plus `rowPadding`.
inline Bytes WriteRoofFile(const std::vector<RoofSource>& roofs, int bytesPerPixel = 3, int rowPadding = 0,
                           uint32_t tag = kRoofFileTag) {
    Bytes out(static_cast<size_t>(kRoofHeaderSize) + kRoofRecordSize * roofs.size(), 0);
    Set32(out, 0, tag);
    Set32(out, 4, static_cast<uint32_t>(roofs.size()));
    for (size_t j = 0; j < roofs.size(); ++j) {
        const RoofSource& r = roofs[j];
        const int width = r.right - r.left, height = r.bottom - r.top;
        const int rowLength = width * bytesPerPixel + rowPadding;
        const size_t at = kRoofHeaderSize + kRoofRecordSize * j;
        Set32(out, at + kRoofRecordRowLengthAt, static_cast<uint32_t>(rowLength));
        Set32(out, at + kRoofRecordLeftAt, static_cast<uint32_t>(r.left));
        Set32(out, at + kRoofRecordTopAt, static_cast<uint32_t>(r.top));
        Set32(out, at + kRoofRecordRightAt, static_cast<uint32_t>(r.right));
        Set32(out, at + kRoofRecordBottomAt, static_cast<uint32_t>(r.bottom));
        for (int p = 0; p < 2; ++p) {
            Set32(out, at + (p == 0 ? kRoofRecordPicture1At : kRoofRecordPicture2At),
                  static_cast<uint32_t>(out.size()));
            const Bytes rows = EncodeRoofPicture(p == 0 ? r.roof : r.inside, width, height, bytesPerPixel, rowLength);
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

// A roof file in the old format (any tag but the two current ones; zero is
// written): 16-byte records of left, right, top, bottom (16-bit) and the
// picture offsets counted from the end of the records; 16-bit pictures with
// rows of 2 x width bytes.
inline Bytes WriteOldRoofFile(const std::vector<RoofSource>& roofs) {
    const size_t base = static_cast<size_t>(kRoofHeaderSize) + kOldRoofRecordSize * roofs.size();
    Bytes out(base, 0);
    Set32(out, 4, static_cast<uint32_t>(roofs.size()));
    for (size_t j = 0; j < roofs.size(); ++j) {
        const RoofSource& r = roofs[j];
        const int width = r.right - r.left, height = r.bottom - r.top;
        const size_t at = kRoofHeaderSize + kOldRoofRecordSize * j;
        const int16_t sides[4] = {static_cast<int16_t>(r.left), static_cast<int16_t>(r.right),
                                  static_cast<int16_t>(r.top), static_cast<int16_t>(r.bottom)};
        for (int i = 0; i < 4; ++i) {
            out[at + 2 * i] = static_cast<uint8_t>(sides[i]);
            out[at + 2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sides[i]) >> 8);
        }
        for (int p = 0; p < 2; ++p) {
            Set32(out, at + 8 + 4 * p, static_cast<uint32_t>(out.size() - base));
            const Bytes rows = EncodeRoofPicture(p == 0 ? r.roof : r.inside, width, height, 2, 2 * width);
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

// --- Map pictures: the background (.bgm), overview (.ovm) and minimap (.mmm) ----

// A map picture file: the tag, the data size (width x height x bytes per
// pixel), the width and the height, then the pixel rows (`rows`, already in
// the file's pixel layout: EncodeRoofPicture with no padding). The tag's kind
// decides the reader's pixel size: the kind's own tag reads 3 bytes a pixel,
// any other tag 2 (battle/view/MapPictures.h).
inline Bytes MapPictureHeader(uint32_t tag, int width, int height, int bytesPerPixel) {
    Bytes out;
    Put32(out, tag);
    Put32(out, static_cast<uint32_t>(static_cast<int64_t>(width) * height * bytesPerPixel));
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    return out;
}
inline Bytes WriteMapPicture(uint32_t tag, int width, int height, int bytesPerPixel,
                             const std::vector<uint32_t>& px) {
    Bytes out = MapPictureHeader(tag, width, height, bytesPerPixel);
    const Bytes rows = EncodeRoofPicture(px, width, height, bytesPerPixel, width * bytesPerPixel);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}
// The tags of the demo's 16-bit pictures (any tag but the kind's own reads as 16-bit).
inline constexpr uint32_t kMapPicture16BitBackgroundTag = 0x4D413136;  // "MA16"
inline constexpr uint32_t kMapPicture16BitOverviewTag = 0x4F563136;    // "OV16"
inline constexpr uint32_t kMapPicture16BitMinimapTag = 0x4D4D3136;     // "MM16"

// The demo pictures' colour families, one per element class.
enum MapPaintClass : int {
    kPaintGrass,
    kPaintFields,
    kPaintRoad,
    kPaintWoodsFloor,
    kPaintWater,
    kPaintBuilding,
    kPaintRubble,
    kPaintBridge,
    kPaintClassCount
};

// An element's class from its name in the element table and its building
// and bridge flags.
inline MapPaintClass MapPaintClassOf(const std::string& name, bool building, bool bridge) {
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    if (bridge || has("Bridge")) return kPaintBridge;
    if (has("Rubble") || has("Crater") || has("Wreck") || has("Rocks")) return kPaintRubble;
    if (has("Road") || has("Cobbles") || has("Track") || has("Gravel")) return kPaintRoad;
    if (has("Water") || has("Marsh") || has("River") || has("Stream")) return kPaintWater;
    if (building || has("Wall") || has("House") || has("Barn") || has("Church") || has("Shop") || has("Cottage") ||
        has("Fence"))
        return kPaintBuilding;
    if (has("Wheat") || has("Field")) return kPaintFields;
    if (has("Woods") || has("Orchard") || has("Brush") || has("Hedge")) return kPaintWoodsFloor;
    return kPaintGrass;
}

// The colour (0x00RRGGBB) of map pixel (x, y) in a class: the family's base
// with a light shading, a slow swell over the map and a fine grain.
inline uint32_t MapPaintColour(MapPaintClass paint, int x, int y) {
    static constexpr uint8_t kBase[kPaintClassCount][3] = {
        {92, 128, 60},  {182, 164, 84}, {150, 138, 118}, {54, 82, 40},
        {52, 90, 142},  {132, 104, 90}, {112, 108, 100}, {124, 92, 60},
    };
    const uint32_t grain = (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u) % 9u;
    const int swell = ((x / 32 + y / 48) % 5) * 2;
    const int shade = static_cast<int>(grain) - 4 + swell - 4;
    auto channel = [&](int v) { return static_cast<uint32_t>(v + shade < 0 ? 0 : v + shade > 255 ? 255 : v + shade); };
    const uint8_t* b = kBase[paint < 0 || paint >= kPaintClassCount ? 0 : paint];
    return channel(b[0]) << 16 | channel(b[1]) << 8 | channel(b[2]);
}

// --- Vehicle part pictures: the 17-frame ".tex" members of Tanks.azp ---------------
// (header layout: gfx/TexturePicture.h; the data size word holds the member's
// whole size, the frame offsets count from the member's start: frame 0 at 484)

// One frame of a vehicle part member: 32-bit pixels when `argb` is given,
// else 16-bit X1R5G5B5 pixels.
struct VehiclePartFrame {
    int32_t hotX = 0, hotY = 0;
    int32_t mountX = 0, mountY = 0;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    std::vector<uint16_t> x1rgb;
};

// The (column, row) tilt cell each of the 17 frames stands for (frame 0 level).
inline constexpr int kVehiclePartTiltCells[17][2] = {
    {2, 2}, {2, 1}, {2, 0}, {1, 1}, {0, 0}, {1, 2}, {0, 2}, {1, 3}, {0, 4},
    {2, 3}, {2, 4}, {3, 3}, {4, 4}, {3, 2}, {4, 2}, {3, 1}, {4, 0},
};

// A member of up to 17 frames (missing frames repeat the last one given),
// their pixels in frame order.
inline Bytes WriteVehiclePartMember(const std::vector<VehiclePartFrame>& given) {
    std::vector<VehiclePartFrame> frames = given;
    while (!frames.empty() && frames.size() < 17) frames.push_back(frames.back());
    Bytes out(484, 0);
    Set32(out, 0, 0x78657421);
    Bytes pixels;
    for (size_t f = 0; f < frames.size() && f < 17; ++f) {
        const VehiclePartFrame& q = frames[f];
        Set32(out, 8 + 8 * f, static_cast<uint32_t>(q.hotX));
        Set32(out, 12 + 8 * f, static_cast<uint32_t>(q.hotY));
        Set32(out, 144 + 8 * f, static_cast<uint32_t>(q.mountX));
        Set32(out, 148 + 8 * f, static_cast<uint32_t>(q.mountY));
        Set32(out, 280 + 8 * f, static_cast<uint32_t>(q.width));
        Set32(out, 284 + 8 * f, static_cast<uint32_t>(q.height));
        Set32(out, 416 + 4 * f, static_cast<uint32_t>(484 + pixels.size()));
        if (!q.argb.empty()) {
            for (uint32_t v : q.argb) Put32(pixels, v);
        } else {
            for (uint16_t v : q.x1rgb) pixels.push_back(static_cast<uint8_t>(v)), pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    Set32(out, 4, static_cast<uint32_t>(484 + pixels.size()));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace battle_view_formats
