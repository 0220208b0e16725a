#pragma once
// The effect table FXData.fx (a member of LocalFX/Effects.azp): 96 effect
// kinds, each naming up to eight picture sequences played one after the
// other, its drawing list and up to three kinds started with it; and 256
// sequence definitions (member name, rate, frame count, per-frame hot spot
// and size, loop and run-to-end flags). Read whole and validated at load, so
// that the simulation (the lights an effect adds follow the kinds' chains)
// and the view read only checked values. The layout is in docs/formats.md;
// the writer (tools/writers/BattleViewFormats.h) shares these constants.
#include <cstddef>
#include <cstdint>
#include <string>

class ZFile;

inline constexpr size_t kEffectDataSize = 283532;
inline constexpr size_t kEffectKindTableOffset = 12;
inline constexpr int kEffectKindCount = 96;
inline constexpr size_t kEffectKindSize = 52;
inline constexpr size_t kEffectSequenceTableOffset = 5004;
inline constexpr int kEffectSequenceCount = 256;
inline constexpr size_t kEffectSequenceSize = 1088;
inline constexpr int kEffectSequencesPerKind = 8;
inline constexpr int kEffectChainsPerKind = 3;
inline constexpr int kEffectMaxFrames = 64;
inline constexpr size_t kEffectSequenceNameSize = 28;
// The largest frame side the table may give (the pictures are small).
inline constexpr int32_t kEffectMaxFrameSide = 4096;
// Spawning follows chained kinds this many levels below the kind started.
inline constexpr int kEffectChainDepth = 4;

// Offsets inside a kind slot and a sequence definition.
inline constexpr size_t kEffectKindListClassAt = 0;
inline constexpr size_t kEffectKindSequenceCountAt = 4;
inline constexpr size_t kEffectKindSequencesAt = 8;
inline constexpr size_t kEffectKindChainsAt = 40;
inline constexpr size_t kEffectSequenceRateAt = 28;
inline constexpr size_t kEffectSequenceFrameCountAt = 32;
inline constexpr size_t kEffectSequenceHotSpotsAt = 44;
inline constexpr size_t kEffectSequenceSizesAt = 572;
inline constexpr size_t kEffectSequenceLoopAt = 1084;
inline constexpr size_t kEffectSequenceRunToEndAt = 1085;

// Sequence member formats.
inline constexpr int32_t kEffectFormat555Alpha = 969;  // 5-bit channels with a 0..32 transparency value
inline constexpr int32_t kEffectFormatArgb = 970;      // 32-bit ARGB

inline constexpr int kEffectTableDamagedString = 2061;

struct EffectKind {
    int32_t listClass = 0;
    int32_t sequenceCount = 0;
    int32_t sequences[kEffectSequencesPerKind] = {};
    int32_t chained[kEffectChainsPerKind] = {-1, -1, -1};

    // The drawing list: 0 for classes 0..2, 1 for 3..5, 2 above 5 or negative.
    int List() const { return listClass >= 0 && listClass <= 2 ? 0 : listClass >= 3 && listClass <= 5 ? 1 : 2; }
};

struct EffectPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct EffectSequenceDef {
    std::string name;           // the member's name in Effects.azp
    int32_t framesPerSecond = 1;  // a stored rate of 0 or less reads as 1
    int32_t frameCount = 0;       // 0..64; 0 ends the sequence at once
    EffectPoint hotSpot[kEffectMaxFrames];
    EffectPoint size[kEffectMaxFrames];  // width, height
    bool loop = false;       // the last sequence of an effect repeats its frames
    bool runToEnd = false;   // plays to its end whatever the effect's end time
};

struct EffectData {
    EffectKind kinds[kEffectKindCount];
    EffectSequenceDef sequences[kEffectSequenceCount];
};

// Reads and validates a whole FXData.fx image. False with the reason (which
// names the kind or sequence at fault) when the image is shorter than
// 283,532 bytes or holds a value outside its range: a sequence count outside
// 0..8, a used sequence index outside 0..255, a chained kind other than -1
// or 0..95, a name not terminated within its 28 bytes, a frame count outside
// 0..64, or a used frame's width or height outside 0..4096. Longer images
// are read for their first 283,532 bytes.
bool ParseEffectData(const uint8_t* bytes, size_t size, EffectData* out, std::string* reason);

// Reads FXData.fx from the effects archive. A missing, short or damaged
// member ends the program through the fatal data error with string 2061 (and
// the reason on a second line); false then.
bool ReadEffectData(ZFile* archive, EffectData* out);

// The effect table of the running game: loaded once from the effects archive
// (LoadEffectTable is fatal as ReadEffectData), null until then.
bool LoadEffectTable(ZFile* archive);
const EffectData* EffectTable();
void FreeEffectTable();
// Installs a table directly (tests, tools); none clears it.
void SetEffectTable(const EffectData* data);
// The table for a battle (its set-up calls this): when none is loaded yet,
// reads it from the game's LocalFX/Effects.azp. True when a table is in
// force after. A game folder without the archive runs without the table (its
// effects light nothing); a damaged table is fatal as in ReadEffectData.
bool EnsureEffectTable();

// The kinds one start of `kind` starts, in the order they start: the kind
// itself, then each chained kind (not -1) with its own chains, depth first,
// at most kEffectChainDepth levels below the kind; a kind already started is
// not started again, so chains that loop end. Kind 0 started with a variant
// above 1 starts as kind 1 (at every level). A kind outside 0..95 starts
// nothing. Returns the count written to `out` (at most kEffectKindCount).
int EffectChainKinds(const EffectData& data, int kind, int variant, int out[kEffectKindCount]);
