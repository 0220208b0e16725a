// Cross-table validation: every row refers only to rows that exist, and the
// fixed rows other code relies on hold what is expected. Element, vehicle,
// soldier and team findings go to the assertion dialog one by one (which may
// end the program); weapon findings end it at once.
#include "core/CheckedFormat.h"
#include "data/DataTables.h"
#include "core/Errors.h"
#include "core/StringHelpers.h"
#include "data/Nations.h"
#include "data/WeaponQueries.h"

namespace {
// Callers pass their own __LINE__, so the dialog names the check that failed and not this helper.
// The dialog may return, so code after a finding must still cope with the bad value.
void Finding(const std::string& text, int line) { ShowAssertion(text, __FILE__, line, 1); }

// The row test comes first because nameOf goes through a checked accessor, where a row outside the
// table is fatal. With 200 rows, asking for row 222 just yields false. The name comparison ignores
// case.
bool RowNamed(const char* name, int row, int count, const char* (*nameOf)(int)) {
    return row < count && StrCompareNoCase(nameOf(row), name) == 0;
}

const char* ElementName(int row) { return ElementTypeAt(row).name; }
const char* WeaponName(int row) { return WeaponTypeAt(row).name; }

// The -1 test must come before the lookup, since row -1 would be a fatal data error. Other
// out-of-range rows are not caught here; callers skip them first.
bool CanFireKind(int weapon, int kind) { return weapon != -1 && WeaponTypeAt(weapon).ammoClass[kind] != -1; }
}  // namespace

// Collects findings across the whole table and returns -1 if there were any, so one run can report
// several bad rows. Only the explosion rules further down stop at the first breach, through
// FatalError.
int ValidateElementTypes() {
    int result = 1;
    const int count = ElementTypeCount();
    // A table too short for a fixed row fails that row's check.
    if (!RowNamed("Wreck", kWreckElement, count, ElementName)) {
        Finding(FormatText("Element %d does not appear to be 'Wreck'.", {kWreckElement}), __LINE__);
        result = -1;
    }
    if (!RowNamed("Destroyed Bridge", kDestroyedBridgeElement, count, ElementName)) {
        Finding(FormatText("Element %d does not appear to be 'Destroyed Bridge'.", {kDestroyedBridgeElement}), __LINE__);
        result = -1;
    }
    // The path costs read two rows by number: 36 (open ground, the search's
    // unit cost) and 309 (the bridge approach).
    if (count <= 309) {
        Finding(FormatText("Element table has %d rows; the path costs read rows 36 and 309.", {count}), __LINE__);
        result = -1;
    }
    for (int i = 0; i < count; ++i) {
        const ElementTypeRecord& e = ElementTypeAt(i);
        // A negative step cost would let a path search's sums fall.
        bool negative = false;
        for (int32_t c : e.footStepCost) negative = negative || c < 0;
        for (int32_t c : e.mobilityStepCost) negative = negative || c < 0;
        if (negative) {
            Finding(FormatText("Element %d has a negative step cost.", {i}), __LINE__);
            result = -1;
        }
        // -1 means no crush element and passes. In a table of 400 rows, 399 is the last index
        // accepted.
        if (e.crushElement < -1 || e.crushElement >= count) {
            Finding(FormatText("Element %d, crush index is out of range.", {i}), __LINE__);
            result = -1;
        }
        // The range test above lets -1 through for ordinary elements; a crushable one must name a
        // real row. A value such as -5 on a crushable element gives both findings.
        if (ElementHasFlag(e, kElementFlagCrushable) && e.crushElement < 0) {
            Finding(FormatText("Element %d is crushable but crush index is -1.", {i}), __LINE__);
            result = -1;
        }
        if (e.rubbleElement < -1 || e.rubbleElement >= count) {
            Finding(FormatText("Element %d, rubble index is out of range.", {i}), __LINE__);
            result = -1;
        }
        // Map damage replaces an element by its next element, so it must exist too.
        if (e.nextElement < -1 || e.nextElement >= count) {
            Finding(FormatText("Element %d, next index is out of range.", {i}), __LINE__);
            result = -1;
        }
        if (e.treeType < -1 || e.treeType > 162) {
            Finding(FormatText("Element %d, tree type is out of range.", {i}), __LINE__);
            result = -1;
        }
    }
    // A chain of explosions ends only because every explosive element turns
    // into one that is not: by its rubble element, by its next element (when
    // it burns), or by the generic rubble of damage forms 3..5 (rows 11..13).
    auto explosive = [count](int row) { return row >= 0 && row < count && ElementIsExplosive(ElementTypeAt(row)); };
    // A second pass, so the findings of all rows are reported before a fatal error can return. The
    // lambda answers false for rows outside the table, -1 included, because a finding above may
    // have returned with a bad index still in place.
    for (int i = 0; i < count; ++i) {
        const ElementTypeRecord& e = ElementTypeAt(i);
        if (!ElementIsExplosive(e)) continue;
        // The range is tested separately because explosive() alone would accept a missing rubble
        // element as harmless. The next element below may be -1, so there the plain call is
        // enough.
        if (e.rubbleElement < 0 || e.rubbleElement >= count || explosive(e.rubbleElement)) {
            FatalError(FormatText("Element %d is explosive: its rubble element must exist and must not be explosive.", {i}));
            return -1;
        }
        if (explosive(e.nextElement)) {
            FatalError(FormatText("Element %d is explosive: its next element must not be explosive.", {i}));
            return -1;
        }
    }
    // These rows are checked only for being explosive; in a table too short to hold them the
    // lambda gives false and nothing is reported.
    for (int row = 11; row <= 13; ++row) {
        if (explosive(row)) {
            FatalError(FormatText("Element %d is the generic rubble of a damage form and must not be explosive.", {row}));
            return -1;
        }
    }
    return result;
}

// Every failure here is fatal and returns -1 at once. The first loop also proves that the table
// has at least five rows, so the later lookup of the secondary explosion in row 2 cannot fall
// outside it.
int ValidateWeaponTypes() {
    // The position in this array is the weapon row, matching kWeaponMelee = 0 to
    // kWeaponArtillerySupport = 4. The messages below use the same order, so the two arrays must
    // change together.
    static const char* const kFixedNames[5] = {"Melee", "Grenade", "Secondary Explosion", "Mortar Support",
                                               "Artillery Support"};
    static const char* const kMessages[5] = {
        "Weapon %d does not appear to be 'Melee'.", "Weapon %d does not appear to be 'Grenade'.",
        "Weapon %d does not appear to be 'Secondary Explosion'.", "Weapon %d does not appear to be 'Mortar Support'.",
        "Weapon %d does not appear to be 'Artillery Support'."};
    const int count = WeaponTypeCount();
    for (int row = 0; row < 5; ++row) {
        if (!RowNamed(kFixedNames[row], row, count, WeaponName)) {
            FatalError(FormatText(kMessages[row], {row}));
            return -1;
        }
    }
    // The secondary explosion must destroy the explosive element it sets off
    // (its kind-1 value at range 0 above 1), or chains of explosions never end.
    if (GetWeaponValueAtRange(WeaponTypeAt(kWeaponSecondaryExplosion), 1, 0) <= 1) {
        FatalError(FormatText("Weapon %d ('Secondary Explosion') needs a kind-1 value above 1 at range 0.",
                              {kWeaponSecondaryExplosion}));
        return -1;
    }
    return 1;
}

// Needs the weapon table and the nations filled beforehand, as guns and nation are checked against
// their counts. It returns nothing; findings are its only result.
void ValidateVehicleTypes() {
    const int weapons = WeaponTypeCount();
    for (int v = 0; v < VehicleTypeCount(); ++v) {
        const VehicleTypeRecord& t = VehicleTypeAt(v);
        if (t.mountCount > 2) Finding(FormatText("Vehicle %d, 'num mounts' is out of range.", {v}), __LINE__);
        // Both bytes widen to int, so -1 compares as a negative number and means no best mount.
        // With one mount, a best mount of 1 is reported.
        if (t.bestMount < -1 || t.bestMount >= t.mountCount)
            Finding(FormatText("Vehicle %d, 'best mount' is out of range.", {v}), __LINE__);
        // The second test repeats the index limits because findings may return. With a mount count
        // of 3, a best mount of 2 passes the check above, yet would index past the two-entry mount
        // array.
        if (t.bestGun < -1 || t.bestGun > 2) Finding(FormatText("Vehicle %d, 'best gun' is out of range.", {v}), __LINE__);
        else if (t.bestMount >= 0 && t.bestMount < 2 && t.bestGun >= 0 && t.mount[t.bestMount].gun[t.bestGun] == -1)
            Finding(FormatText("Vehicle %d, 'best gun' has no weapon.", {v}), __LINE__);
        // Both mounts are checked whatever the mount count says, so an unused mount must also hold
        // -1 or an existing weapon row in each gun place.
        for (int m = 0; m < 2; ++m) {
            for (int g = 0; g < 3; ++g) {
                int gun = t.mount[m].gun[g];
                if (gun < -1 || gun >= weapons) {
                    Finding(FormatText("Vehicle %d, invalid weapon index, mount %d, gun %d.", {v, m, g}), __LINE__);
                    // Skips the ammunition check, whose weapon lookup would be fatal for this
                    // index. A gun of -1 does get there, and any rounds listed for it are reported
                    // because no weapon can fire them.
                    continue;
                }
                for (int k = 0; k < kAmmoKinds; ++k) {
                    if (t.mount[m].ammo[g][k] > 0 && !CanFireKind(gun, k))
                        Finding(FormatText("Vehicle %d, has ammo it can not fire, mount %d, gun %d, ammo %d.", {v, m, g, k}),
                                __LINE__);
                }
            }
        }
        // The sum is formed as int, so two 16-bit columns cannot overflow it. Crew 5 with 11
        // passengers makes 16 and passes; a twelfth passenger is reported.
        if (t.crew + t.passengers > kMaxTeamSoldiers)
            Finding(FormatText("Vehicle %d, crew %d + passengers %d > team max. %d.",
                               {v, static_cast<int>(t.crew), static_cast<int>(t.passengers), kMaxTeamSoldiers}),
                    __LINE__);
        // The nation chooses the vehicle's side and pictures.
        if (t.nation >= gNations.count) Finding(FormatText("Vehicle %d, invalid nation index.", {v}), __LINE__);
    }
}

void ValidateSoldierTypes() {
    const int weapons = WeaponTypeCount();
    for (int s = 0; s < SoldierTypeCount(); ++s) {
        const SoldierTypeRecord& t = SoldierTypeAt(s);
        // Follows the vehicle gun rules: -1 is an empty slot that may carry no rounds, and an
        // index outside the weapon table skips the ammunition check to avoid a fatal lookup.
        for (int g = 0; g < kSoldierWeaponSlots; ++g) {
            int weapon = t.weapon[g];
            if (weapon < -1 || weapon >= weapons) {
                Finding(FormatText("Soldier %d, invalid weapon index, gun %d.", {s, g}), __LINE__);
                continue;
            }
            for (int k = 0; k < kAmmoKinds; ++k) {
                if (t.ammo[g][k] > 0 && !CanFireKind(weapon, k))
                    Finding(FormatText("Soldier %d, has ammo he can not fire, gun %d, ammo %d.", {s, g, k}), __LINE__);
            }
        }
    }
}

// Relies on the soldier and vehicle tables being filled, since members and variants are row
// numbers in them. Each side has its own team table and row numbers start again at 0, so messages
// give both team and side.
void ValidateTeamTypes() {
    const int soldierTypes = SoldierTypeCount();
    const int vehicles = VehicleTypeCount();
    for (int side = 0; side < 2; ++side) {
        for (int t = 0; t < TeamTypeCount(side); ++t) {
            const TeamTypeRecord& r = TeamTypeAt(side, t);
            if (r.nation >= gNations.count) Finding(FormatText("Team %d, side %d - invalid nation index.", {t, side}), __LINE__);
            if (r.icon < 0 || r.icon > 511) Finding(FormatText("Team %d, side %d - invalid icon index.", {t, side}), __LINE__);
            if (r.memberCount < 1 || r.memberCount > kMaxTeamSoldiers)
                Finding(FormatText("Team %d, side %d - invalid number of soldiers.", {t, side}), __LINE__);
            if (r.style < 0 || r.style > 3) Finding(FormatText("Team %d, side %d - invalid style index.", {t, side}), __LINE__);
            if (r.teamClass < 0 || r.teamClass > 40)
                Finding(FormatText("Team %d, side %d - invalid team type.", {t, side}), __LINE__);
            for (int k = 0; k < kTeamMemberSlots; ++k) {
                // Members fill the slots from the front without gaps. With a member count of 3,
                // slots 0 to 2 need a soldier type and a role of 0 to 8, while slots 3 to 9 must
                // hold -1 in both columns. A count above 10 makes every slot a used one.
                bool used = k < r.memberCount;
                int type = r.memberSoldierType[k];
                int role = r.memberRole[k];
                bool typeOk = used ? (type >= 0 && type < soldierTypes) : type == -1;
                bool roleOk = used ? (role >= 0 && role <= 8) : role == -1;
                if (!typeOk)
                    Finding(FormatText("Team %d, side %d - invalid soldier class for soldier %d.", {t, side, k}), __LINE__);
                if (!roleOk)
                    Finding(FormatText("Team %d, side %d - invalid soldier type for soldier %d.", {t, side, k}), __LINE__);
            }
            // -1 leaves a variant empty, and unlike the member slots it may stand in any position.
            for (int l = 0; l < kVehicleVariants; ++l) {
                if (r.variant[l] < -1 || r.variant[l] >= vehicles)
                    Finding(FormatText("Team %d, side %d - invalid vehicle class for possible vehicle %d.", {t, side, l}),
                            __LINE__);
            }
        }
    }
}

// Call this only after all tables and the nations are loaded: with an empty weapon table, every
// gun index from 0 up would be a finding. The element and weapon checks return a result and are
// not run from here.
void ValidateDataTables() {
    ValidateVehicleTypes();
    ValidateSoldierTypes();
    ValidateTeamTypes();
}
