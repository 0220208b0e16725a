#pragma once
// What the simulation decides about the effects it causes, so that a battle
// runs the same with a window and without one: the night lights an effect
// adds (they mark tiles lit for the sight trace), the impact variant that
// an impact plays (counters kept in the battle state and hashed), and the
// hand-over of due map damage to the view. The view only shows what it is
// given: it draws no light, picks no variant and frees no damage slot.
#include <cstdint>
#include <vector>

class StateHasher;
struct EffectData;
struct MapDamageSlot;

inline constexpr int kImpactGroups = 6;

// The next kind of each impact group, cycling through the group's kinds:
// group 0: 3, 44, 45, 46; 1: 4, 36, 47, 48, 49; 2: 5, 37, 50, 51, 52;
// 3: 6, 38, 53, 54, 55; 4: 56..60; 5: 43. Reset when a battle is prepared.
struct ImpactVariantCounters {
    uint8_t next[kImpactGroups] = {};
};
void HashImpactVariantCounters(StateHasher& h, const ImpactVariantCounters& c);

// The group's next kind, advancing its counter; -1 (and nothing advanced)
// for a group outside 0..5. The first form uses the current battle's counters.
int NextImpactVariant(int group);
int NextImpactVariant(ImpactVariantCounters& counters, int group);

// The effect kind an impact of released map damage plays, from the slot's
// impact type and mark kind, advancing the group's counter when it plays a
// variant: -1 for no impact type (negative) or a type outside 0..5; for mark
// kind 2 kind 8 unless the type is 0 (no variant); otherwise the next
// variant of the type's group.
int PickImpactKind(ImpactVariantCounters& counters, const MapDamageSlot& slot);

// One night light an effect kind adds by itself (not its chained kinds):
// false when the kind lights nothing. Kind 2 shines for the effect's
// duration (none when that is not positive: it would never end).
struct EffectLight {
    int size = 0;      // the light's radius in map pixels
    int duration = 0;  // updates
    int style = 0;     // 1 effect glow, 3 explosion flash
};
bool EffectKindLight(int kind, int duration, EffectLight* out);

// Adds the lights of one start of effect `kind` at map point (x, y) from
// battle time `clock`: the kind and every kind its chains start (the same
// walk as the view's effect start, EffectChainKinds over `table`), each
// through the battle map's light list (which keeps lights only at night).
// Nothing without a table. Returns the number of lights the list took.
int AddEffectLights(const EffectData* table, int kind, int x, int y, int32_t clock, int duration, int variant = 0);
// The same over the loaded effect table (EffectTable()).
int AddEffectLights(int kind, int x, int y, int32_t clock, int duration, int variant = 0);

// The step at the end of the battle's tick: the map damage due at `clock`
// is released (ReleaseDueMapDamage, slot order); for each copy the impact
// kind is picked from the battle's counters and its lights added at the
// element's centre, then the copy goes to the view (BattleEvents).
void ReleaseDueMapDamageStep(int32_t clock);
// The battle set-up's release of every pending slot (where the marks of the
// set-up's damage are made): each copy goes to the view as marks only, with
// no impact kind and no light.
void ReleaseSetUpMapDamage();
