/*
 * Holds the integer arithmetic behind the battle rules: trait values on a scale of about 0..511,
 * dice contests between them, and table conversions to coarser scales. Contests roll dice, grade
 * each roll against its trait and compare the grades. The conversions look a value up in ascending
 * bounds and use the band as an index. The dice draw from the shared game generator, so the number
 * and order of draws must stay as they are. One shared text buffer keeps the latest rules message.
 */
#include "rules/RulesArithmetic.h"

#include "core/CheckedFormat.h"
#include "rules/GameRandom.h"

namespace {
std::string gRulesMessage;

// Index of the first bound that v does not exceed; the table's size when v
// is above all.
template <size_t N>
int BandOf(int v, const int (&bounds)[N]) {
    // Bounds are inclusive and must ascend. A value table indexed by the result needs one entry
    // more than the bounds.
    for (size_t i = 0; i < N; ++i) {
        if (v <= bounds[i]) return static_cast<int>(i);
    }
    return static_cast<int>(N);
}
}  // namespace

// This is the live buffer, so the text changes under the holder when a later message is written.
const std::string& RulesMessageBuffer() { return gRulesMessage; }

void FormatRulesMessage(std::string_view format, std::initializer_list<FormatArg> args) {
    FormatChecked(&gRulesMessage, format, args, kRulesMessageLength);
}

// A positive m closes that share (in 512ths) of the gap up to 512, and a negative m removes that
// share of v. From 256, m = 128 gives 320 and m = -128 gives 192.
int16_t COM_ModifyTrait(int16_t v, int16_t m) {
    // 32-bit intermediates: (512 - v) x m overflows 16 bits.
    int32_t change = m > 0 ? ((512 - v) * m) / 512 : (m * v) / 512;
    if (m > 0 && (512 - v) * m < 0 && ((512 - v) * m) % 512 != 0) change -= 1;  // floor for negative products
    int32_t r = v + change;
    if (r >= 512) return 511;
    if (r <= 0) return 0;
    return static_cast<int16_t>(r);
}

int16_t COM_ScaleByStat(int16_t v, int16_t stat, int16_t weight) {
    // Without this return, weight 0 would put the base at 512 and lower v for any smaller stat.
    if (weight == 0) return v;
    int32_t base = 512 - (weight * 512) / 128;
    int32_t factor = ((stat - base) * 128) / 512 + 128;
    int32_t scaled = (factor * v) / 128;
    // Example: v 200, stat 384, weight 64 give base 256, factor 160 and scaled 250. The difference
    // of 50 is then damped by the gap to 512, so the result is 230, not 250.
    return COM_ModifyTrait(v, static_cast<int16_t>(scaled - v));
}

// Gives 1..511 from exactly two draws, with middle values the likeliest.
int16_t COM_RollDice() {
    int r1 = GameRandom() % 256;
    int r2 = GameRandom() % 256;
    return static_cast<int16_t>(r1 + r2 + 1);
}

int16_t COM_Roll128() { return static_cast<int16_t>(GameRandom() % 128); }

// Low rolls are good. For v = 200 the grade is 7 below 100, 6 below 150, 5 below 200, 4 below 300,
// 3 below 400, otherwise 2.
int16_t COM_GradeRoll(int16_t roll, int16_t v) {
    if (roll < (v >> 1)) return 7;
    if (roll < (v >> 2) * 3) return 6;
    if (roll < v) return 5;
    if (roll < ((3 * v) >> 1)) return 4;
    if (roll < 2 * v) return 3;
    return 2;
}

int16_t COM_CheckTrait(int16_t a, int16_t b) {
    // The unsigned cast turns negatives into large numbers, so one test covers both ends. Rejected
    // input returns the draw result without using the generator.
    if (static_cast<uint16_t>(a) > 512 || static_cast<uint16_t>(b) > 512) {
        gRulesMessage = FormatText("Invalid parameter to COM_CheckTrait, %ld, %ld.", {static_cast<long>(a), static_cast<long>(b)});
        return 3;
    }
    int ga = COM_GradeRoll(COM_RollDice(), a);
    int gb = COM_GradeRoll(COM_RollDice(), b);
    // 0 is a's clearest win, 3 a draw and 6 b's clearest win. Grades 7 against 3: 3 < 3 fails, 3 <
    // 5 holds, so the result is 1.
    if (gb < ga / 2) return 0;
    if (gb < (3 * ga) / 4) return 1;
    if (gb < ga) return 2;
    if (ga < gb / 2) return 6;
    if (ga < (3 * gb) / 4) return 5;
    if (ga < gb) return 4;
    return 3;
}

int16_t TraitLevelToValue(int8_t level) {
    static const int16_t kValues[6] = {140, 198, 243, 283, 331, 398};
    if (level < 0 || level > 5) return 511;
    return kValues[level];
}

// The bounds lie between the values of TraitLevelToValue, so levels 0..5 survive a round trip.
int16_t TraitValueToLevel(int16_t v) {
    static const int kBounds[5] = {162, 214, 256, 298, 350};
    return static_cast<int16_t>(BandOf(v, kBounds));
}

// Not repeatable: 100 becomes 162, and 162 would become 229. Apply it once.
int16_t QuantizeTraitValue(int16_t v) {
    static const int kBounds[11] = {0, 5, 51, 102, 153, 205, 256, 307, 358, 410, 461};
    static const int16_t kValues[12] = {0, 36, 114, 162, 198, 229, 256, 283, 314, 350, 398, 511};
    return kValues[BandOf(v, kBounds)];
}

int16_t TraitValueTo128(int16_t v) {
    static const int kBounds[20] = {36, 81, 114, 140, 162, 181, 198, 214, 229, 243,
                                    256, 269, 283, 298, 314, 331, 350, 372, 398, 431};
    static const int16_t kValues[21] = {0, 7, 13, 20, 26, 33, 39, 45, 52, 58, 64,
                                        71, 77, 84, 90, 97, 103, 110, 116, 122, 127};
    return kValues[BandOf(v, kBounds)];
}

// Inverse of TraitValueTo128 on the values that function returns: 256 gives 64 and 64 gives 256.
// Change both pairs of tables together.
int16_t Trait128ToValue(int16_t x) {
    static const int kBounds[20] = {1, 7, 13, 20, 26, 33, 39, 45, 52, 58, 64, 71, 77, 84, 90, 97, 103, 110, 116, 122};
    static const int16_t kValues[21] = {0, 81, 114, 140, 162, 181, 198, 214, 229, 243, 256,
                                        269, 283, 298, 314, 331, 350, 372, 398, 431, 476};
    return kValues[BandOf(x, kBounds)];
}

int16_t ValueBand0To10(int16_t v) {
    if (v == 0) return 0;
    static const int kBounds[9] = {10, 20, 40, 70, 160, 220, 290, 370, 460};
    return static_cast<int16_t>(BandOf(v, kBounds) + 1);
}

int16_t RandomOutcomeSplit(int16_t a, int16_t b) {
    int total = a + b;
    if (total == 0) return 3;
    // A negative total cannot be a modulus; such input has no share to draw from.
    if (total < 0) return 3;
    int r = GameRandom() % total;
    if (r < a) {
        if (r < a / 4) return 0;
        if (r < a / 2) return 1;
        if (r < (3 * a) / 4) return 2;
        return 3;
    }
    // Counts back from the top, so t runs 1..b. With a = 40 and b = 20, r = 59 gives t = 1 and
    // outcome 4; the remaining quarter of each share falls to 3.
    int t = total - r;
    if (t < b / 4) return 4;
    if (t < b / 2) return 5;
    if (t < (3 * b) / 4) return 6;
    return 3;
}

int16_t StrengthRatioModifier(int16_t a, int16_t b) {
    // The ratio is computed only inside the branches that need it, so b = 0
    // (no armour) never divides: with b = 0 every branch test fails for a > 0.
    int32_t a10 = 10 * a;
    // Tenfold whole numbers avoid fractions: a = 89 against b = 100 gives 0, while a = 110 reaches
    // the final 128.
    if (a10 < 9 * b) return 0;
    if (a < b) return static_cast<int16_t>(813 - 7 * ((a * 128) / b));
    if (a10 < 11 * b) return static_cast<int16_t>(960 - 7 * ((a * 128) / b));
    return 128;
}

uint8_t RotateDirectionMask(uint8_t mask, int n) {
    // Also makes negative turns work: -1 becomes 7, one step the other way.
    n &= 7;
    return static_cast<uint8_t>(((mask << n) | (mask >> (8 - n))) & 0xFF);
}

uint8_t OtherSide(int side) {
    if (side == 0) return 1;
    if (side == 1) return 0;
    return 255;
}

int16_t ScaleActionDuration(int16_t load, int16_t condition, int16_t t) {
    if (t == 0) return 0;
    int32_t divisor = condition / 5 + 1;
    if (divisor == 0) divisor = 1;  // condition -5..-9 only; the scale never goes there
    // Load 10, condition 20 and t 30 give divisor 5 and 30 + 300 / 5 = 90. A nonzero t never
    // yields less than 1.
    int32_t r = t + (load * t) / divisor;
    if (r < 1) r = 1;
    if (r > 32767) r = 32767;
    return static_cast<int16_t>(r);
}

int16_t AverageProtection(uint8_t mask, const int16_t first[8], const int16_t second[8], bool weighted) {
    int16_t sum = 0;
    int count = 0;
    for (int j = 0; j < 8; ++j) {
        if ((mask & (1u << j)) == 0) continue;
        int32_t term = first[j];
        // The + 1 keeps small products from vanishing: 256 with 256 gives 129. A second value
        // below 1 counts as a fixed quarter weight.
        if (weighted) term = second[j] < 1 ? first[j] / 128 + 1 : (first[j] * second[j]) / 512 + 1;
        sum = static_cast<int16_t>(sum + term);  // the design keeps the sum in 16 bits
        ++count;
    }
    if (count == 0) return 512;
    return static_cast<int16_t>(sum / count);
}

// Numbers the 16-pixel cells of a repeating 64 x 64 square row by row, 0..15 for non-negative
// coordinates: (70, 20) gives 4.
int ElementOfPixel(int x, int y) { return (x % 64) / 16 + 4 * ((y % 64) / 16); }
