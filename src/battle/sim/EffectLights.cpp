/*
 * Turns released map damage into effect kinds and night lights, then hands each damage copy to the
 * battle's event receiver. On a tick, a copy's impact type picks a kind, that kind is expanded
 * through its effect chain, and each resulting kind with a light rule adds a light. The variant
 * counters live in the battle state, so the order in which copies are handled decides which kinds
 * play. The set-up release uses the same copy list but picks no kind and adds no light.
 */
#include "battle/sim/EffectLights.h"

#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleState.h"
#include "battle/units/UnitHooks.h"
#include "core/StateHasher.h"
#include "data/EffectData.h"

namespace {

struct ImpactGroup {
    int count;
    int kinds[5];
};
// Indexed by impact type. The count must match the kinds listed, since unfilled places are 0 and a
// larger count would play kind 0.
constexpr ImpactGroup kImpactGroupKinds[kImpactGroups] = {
    {4, {3, 44, 45, 46}},     {5, {4, 36, 47, 48, 49}},     {5, {5, 37, 50, 51, 52}},
    {5, {6, 38, 53, 54, 55}}, {5, {56, 57, 58, 59, 60}},    {1, {43}},
};

constexpr int kMarkKindNoMark = 2;     // an impact that leaves no mark: effect 8 unless the type is 0
constexpr int kNoMarkImpactKind = 8;

// Lights with their own size and a fixed duration: an explosion flash (style 3).
struct FlashLight {
    int size;
    int duration;
    int kinds[6];
};
// Kinds 3, 44, 45, 46 and 8 are in no row, so those impacts add no flash of their own.
constexpr FlashLight kFlashLights[] = {
    {16, 10, {4, 36, 47, 48, 49, -1}},
    {24, 10, {5, 37, 50, 51, 52, -1}},
    {32, 10, {6, 7, 38, 53, 54, 55}},
    {64, 15, {43, 56, 57, 58, 59, 60}},
};
constexpr int kGlowKind = 2;  // a building fire's glow: size 24 for the effect's duration, style 1
constexpr int kGlowSize = 24;
constexpr int kGlowStyle = 1;
constexpr int kFlashStyle = 3;

std::vector<MapDamageSlot>& ReleasedCopies() {
    // Reused from tick to tick: the release allocates nothing once it has grown.
    static thread_local std::vector<MapDamageSlot> copies;
    // Both release steps share this list, so nothing called while one walks it may come back here.
    copies.clear();
    return copies;
}

}  // namespace

void HashImpactVariantCounters(StateHasher& h, const ImpactVariantCounters& c) {
    for (uint8_t n : c.next) h.U8(n);
}

int NextImpactVariant(ImpactVariantCounters& counters, int group) {
    if (group < 0 || group >= kImpactGroups) return -1;
    const ImpactGroup& g = kImpactGroupKinds[group];
    uint8_t& n = counters.next[group];
    if (n >= g.count) n = 0;
    const int kind = g.kinds[n];
    // In group 0 a counter of 3 plays kind 46 and wraps to 0, so kind 3 follows.
    n = static_cast<uint8_t>((n + 1) % g.count);
    return kind;
}

int NextImpactVariant(int group) { return NextImpactVariant(CurrentBattleState().impacts, group); }

int PickImpactKind(ImpactVariantCounters& counters, const MapDamageSlot& slot) {
    const int32_t type = slot.ImpactType();
    if (type < 0 || type >= kImpactGroups) return -1;
    if (slot.MarkKind() == kMarkKindNoMark) return type != 0 ? kNoMarkImpactKind : -1;
    return NextImpactVariant(counters, type);
}

bool EffectKindLight(int kind, int duration, EffectLight* out) {
    if (kind == kGlowKind) {
        if (duration <= 0) return false;
        *out = EffectLight{kGlowSize, duration, kGlowStyle};
        return true;
    }
    // Without this test, -1 would match the first row's padding and give a flash of size 16.
    if (kind < 0) return false;  // the kind lists end in -1
    for (const FlashLight& f : kFlashLights)
        for (int k : f.kinds)
            if (k == kind) {
                *out = EffectLight{f.size, f.duration, kFlashStyle};
                return true;
            }
    return false;
}

int AddEffectLights(const EffectData* table, int kind, int x, int y, int32_t clock, int duration, int variant) {
    if (table == nullptr) return 0;
    int kinds[kEffectKindCount];
    const int count = EffectChainKinds(*table, kind, variant, kinds);
    int added = 0;
    for (int i = 0; i < count; ++i) {
        EffectLight light;
        if (!EffectKindLight(kinds[i], duration, &light)) continue;
        added += CurrentLightSources().Add(x, y, clock, light.size, light.duration, light.style);
    }
    return added;
}

int AddEffectLights(int kind, int x, int y, int32_t clock, int duration, int variant) {
    return AddEffectLights(EffectTable(), kind, x, y, clock, duration, variant);
}

void ReleaseDueMapDamageStep(int32_t clock) {
    std::vector<MapDamageSlot>& copies = ReleasedCopies();
    if (ReleaseDueMapDamage(clock, &copies) == 0) return;
    ImpactVariantCounters& counters = CurrentBattleState().impacts;
    // Two copies of type 0 from a fresh counter play 3, then 44; another order would swap them.
    for (const MapDamageSlot& copy : copies) {
        const int kind = PickImpactKind(counters, copy);
        if (kind >= 0) {
            int x = 0, y = 0;
            TileElementToPoint(copy.tile, copy.element, &x, &y);
            // Duration -1 keeps a chained kind 2 dark, while flashes take their duration from the
            // table.
            AddEffectLights(kind, x, y, clock, -1);
        }
        Events().ShowMapDamage(copy, kind, false);
    }
}

void ReleaseSetUpMapDamage() {
    std::vector<MapDamageSlot>& copies = ReleasedCopies();
    ReleaseAllMapDamage(&copies);
    for (const MapDamageSlot& copy : copies) Events().ShowMapDamage(copy, -1, true);
}
