/*
 * Answers what a weapon row can do at a distance, with no state of its own. WeaponRangeBand picks
 * the distance band, and the accuracy, value and can-fire queries all build on it. The two
 * combined ratings at the end mix those results with blast data and the row's mode and flag bits.
 * A kind the row lacks, a distance under its minimum or one beyond the last band gives 0 in the
 * basic queries, so the ratings need no separate range check.
 */
#include "data/WeaponQueries.h"

#include <cmath>

namespace {
// The bounds test must come first, because ammoClass is indexed by kind. A class of -1 marks a
// kind the weapon does not have.
bool ValidKind(const WeaponTypeRecord& w, int kind) { return kind >= 0 && kind < kAmmoKinds && w.ammoClass[kind] != -1; }

// Accuracy falls from band to band by these eighths of the base accuracy.
constexpr int kBandAccuracyEighths[kRangeBands] = {8, 6, 4, 2};
}  // namespace

int16_t SaturateToInt16(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

// Same rules as the 16-bit form: NaN gives 0, the ends saturate and fractions are dropped toward
// zero, so 2.9 gives 2 and -2.9 gives -2.
int32_t SaturateToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int WeaponRangeBand(const WeaponTypeRecord& w, int kind, int range) {
    if (kind < 0 || kind >= kAmmoKinds) return -1;
    // The first limit that holds wins, so the limits have to rise from band to band; a distance
    // equal to a limit still belongs to the nearer band.
    for (int b = 0; b < kRangeBands; ++b) {
        if (range <= w.bandLimit[b][kind]) return b;
    }
    return -1;
}

int16_t GetWeaponAccuracyAtRange(const WeaponTypeRecord& w, int kind, int d) {
    if (!ValidKind(w, kind)) return 0;
    int b = WeaponRangeBand(w, kind, d);
    if (b < 0 || d < w.minRange[kind]) return 0;
    int a = w.baseAccuracy[kind];
    if (w.weaponClass == WEAP_TYPE_QV || b == 0) return static_cast<int16_t>(a);
    // Interpolates between the accuracy at the band's near and far ends, so there is no jump at a
    // limit. With base 80 in band 1 the ends are 80 and 60, and halfway through gives 70.
    int m = a * kBandAccuracyEighths[b - 1] / 8;
    int n = a * kBandAccuracyEighths[b] / 8;
    int lo = w.bandLimit[b - 1][kind];
    int hi = w.bandLimit[b][kind];
    // d lies in band b, so lo < d <= hi: the span is never 0.
    float x = static_cast<float>(d - lo) / static_cast<float>(hi - lo);
    float r = static_cast<float>(m) - x * static_cast<float>(m - n);
    return SaturateToInt16(r);
}

int16_t GetWeaponValueAtRange(const WeaponTypeRecord& w, int kind, int d) {
    if (!ValidKind(w, kind)) return 0;
    int b = WeaponRangeBand(w, kind, d);
    if (b < 0 || d < w.minRange[kind]) return 0;
    int v = w.bandValue[b][kind];
    if (b > 0 && w.weaponClass != WEAP_TYPE_QV && w.bandLimit[b][kind] != w.bandLimit[b - 1][kind]) {
        int prev = w.bandValue[b - 1][kind];
        int lo = w.bandLimit[b - 1][kind];
        int hi = w.bandLimit[b][kind];
        float x = static_cast<float>(d - lo) / static_cast<float>(hi - lo);
        // The added half rounds a positive result to nearest. From 30 down to 20 over distances 40
        // to 80, distance 50 gives 27.5 and returns 28.
        float r = static_cast<float>(prev) - x * static_cast<float>(prev - v) + 0.5f;
        return SaturateToInt16(r);
    }
    return static_cast<int16_t>(v);
}

int16_t GetWeaponEffectAtDistance(const WeaponTypeRecord& w, int kind, int d) {
    if (!ValidKind(w, kind)) return 0;
    if (d == 0) return w.bandValue[0][kind];
    int radius = w.blastRadius[kind];
    if (d > radius) return 0;
    for (int r = 0; r < kRangeBands; ++r) {
        int reach = radius * (r + 1) / 4;
        // Each ring reaches a quarter of the radius further, but at least 2 * r. For radius 4 the
        // third ring widens from 3 to 4, so distance 4 still gets the third effect, not the
        // fourth.
        if (reach < 2 * r) reach = 2 * r;
        if (reach >= d) return w.areaEffect[r][kind];
    }
    return 0;
}

int CanWeaponFireAtRange(const WeaponTypeRecord& w, int classFilter, int kind, int d) {
    if (!ValidKind(w, kind)) return 0;
    if (classFilter != -1 && classFilter != 2 && w.ammoClass[kind] != classFilter) return 0;
    int b = WeaponRangeBand(w, kind, d);
    if (b < 0 || d < w.minRange[kind] || w.baseAccuracy[kind] <= 0) return 0;
    // Kind 3 may fire with a band value of 0, but it still needs a positive base accuracy.
    return (w.bandValue[b][kind] > 0 || kind == 3) ? 1 : 0;
}

int GetFirstAmmoKind(int type) {
    const WeaponTypeRecord& w = WeaponTypeAt(type);
    for (int k = 0; k < kAmmoKinds; ++k) {
        if (w.ammoClass[k] != -1) return k;
    }
    return 5;
}

int16_t GetWeaponFireRate(const WeaponTypeRecord& w) {
    // The loader refuses L or D below 1; the guards keep damaged timing data
    // (a denominator of 0 or below) at the slowest rate instead of dividing by it.
    if (w.roundsPerLoad < 1 || w.roundsPerBurst < 1) return 1;
    float x = static_cast<float>(w.roundsPerLoad) / static_cast<float>(w.roundsPerBurst);
    // x is the number of bursts in a load. With 30 rounds, bursts of 5, burst time 10, aim time 20
    // and reload time 50, x is 6, the denominator 280 and the rate 12.
    float denominator = x * static_cast<float>(w.burstTime + w.aimTime + 10) + static_cast<float>(w.reloadTime) -
                        static_cast<float>(w.burstTime);
    if (!(denominator > 0.0f) || !std::isfinite(denominator)) return 1;
    float quotient = 6000.0f * x / denominator;
    int16_t rate = SaturateToInt16(quotient / 10.0f);
    return rate < 1 ? 1 : rate;
}

int16_t GetAmmoRating(const WeaponTypeRecord& w, int kind) {
    if (kind < 0 || kind >= kAmmoKinds) return 10;
    int e = w.areaEffect[0][kind];
    return e > 0 ? SaturateToInt16(e * 20.0 + 64) : 10;
}

int16_t GetWeaponEffectAgainst(const WeaponTypeRecord& w, int d, int target, int kind) {
    if (kind == 3 || kind < 0 || kind >= kAmmoKinds) return 0;
    int32_t p = w.areaEffect[0][kind] * w.blastRadius[kind];
    int32_t acc = GetWeaponAccuracyAtRange(w, kind, d);
    int32_t val = GetWeaponValueAtRange(w, kind, d);
    int32_t shots = w.roundsPerBurst;
    int64_t result = 0;
    if (target == 0) {
        if (w.modeBits & 0x01) result = p + static_cast<int64_t>((val >> 3) + (acc >> 3)) * shots;
        else if (w.modeBits & 0x04) result = acc / 64 + 2 * static_cast<int64_t>(p) + val / 64;
    } else if (target == 1) {
        int32_t g, f;
        // A kind of class 1 loses less value and has the smaller divisor. With accuracy 64 and
        // value 34 it scores 64, any other kind 9.
        if (CanWeaponFireAtRange(w, 1, kind, d)) {
            g = val - 4;
            f = 15;
        } else {
            g = val - 10;
            f = 80;
        }
        if (g <= 0) return 1;
        result = static_cast<int64_t>(acc) * ((g * 256) / f) / 512;
        if (result == 0) result = 1;
    } else if (target == 2) {
        result = p + static_cast<int64_t>(acc / 32 + val / 4) * shots;
    }
    if (w.fireMode == 1 && kind == 4 && target != 1 && (w.flagByte & 0x40) == 0) return 0;
    return SaturateToInt16(static_cast<double>(result));
}

int16_t GetWeaponTargetRating(int type, int kind, int target, int d) {
    const WeaponTypeRecord& w = WeaponTypeAt(type);
    if (kind < 0 || kind >= kAmmoKinds) return 0;
    bool soft = target == 0 || target == 2;
    bool areaKind = kind == 1 || (kind == 4 && (w.flagByte & 0x40) != 0);
    int64_t rating;
    if (soft && areaKind) {
        // For area kinds the distance only decides whether the shot is possible; the rating itself
        // is the value at the point of impact times the blast radius.
        rating = CanWeaponFireAtRange(w, -1, kind, d)
                     ? static_cast<int64_t>(GetWeaponEffectAtDistance(w, kind, 0)) * w.blastRadius[kind]
                     : 0;
    } else {
        rating = GetWeaponValueAtRange(w, kind, d);
    }
    if (soft && (w.modeBits & 0x01) == 0 && !areaKind) {
        // Flattens mid-range ratings: 12 stays 12, 150 becomes 20 and 500 becomes 25. At 400 both
        // rules give 20, so the order of ratings is kept.
        if (rating >= 400) rating /= 20;
        else if (rating >= 20) rating = 20;
    }
    if (w.fireMode == 1 && target != 1) rating /= 4;
    return SaturateToInt16(static_cast<double>(rating));
}

int16_t GetWeaponAccuracyAtRange(int type, int kind, int range) { return GetWeaponAccuracyAtRange(WeaponTypeAt(type), kind, range); }
int16_t GetWeaponValueAtRange(int type, int kind, int range) { return GetWeaponValueAtRange(WeaponTypeAt(type), kind, range); }
int16_t GetWeaponEffectAtDistance(int type, int kind, int distance) {
    return GetWeaponEffectAtDistance(WeaponTypeAt(type), kind, distance);
}
int CanWeaponFireAtRange(int type, int classFilter, int kind, int range) {
    return CanWeaponFireAtRange(WeaponTypeAt(type), classFilter, kind, range);
}
int16_t GetWeaponFireRate(int type) { return GetWeaponFireRate(WeaponTypeAt(type)); }
