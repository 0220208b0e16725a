#pragma once
// Queries on the weapon type table: accuracy and value by range band, area
// effect around a point of impact, whether a kind can be fired at a range,
// the fire rate and two combined ratings. Pure functions of the weapon row,
// the ammunition kind (0..4) and a range in GetElementRange units (8 per tile).
// The row forms look the row up with the bounds-checked WeaponTypeAt.
#include <cstdint>

#include "data/DataTables.h"

// Band of a range: the first b with range <= U[b]; -1 beyond U[3].
int WeaponRangeBand(const WeaponTypeRecord& w, int kind, int range);

int16_t GetWeaponAccuracyAtRange(const WeaponTypeRecord& w, int kind, int range);
int16_t GetWeaponAccuracyAtRange(int type, int kind, int range);
int16_t GetWeaponValueAtRange(const WeaponTypeRecord& w, int kind, int range);
int16_t GetWeaponValueAtRange(int type, int kind, int range);
int16_t GetWeaponEffectAtDistance(const WeaponTypeRecord& w, int kind, int distance);
int16_t GetWeaponEffectAtDistance(int type, int kind, int distance);
// classFilter -1 or 2 lets any kind through; any other filter must equal the kind's class.
int CanWeaponFireAtRange(const WeaponTypeRecord& w, int classFilter, int kind, int range);
int CanWeaponFireAtRange(int type, int classFilter, int kind, int range);
// 0..4, 5 when the weapon has no kind.
int GetFirstAmmoKind(int type);
// Shots per minute of the weapon, at least 1 (also for damaged timing data).
int16_t GetWeaponFireRate(const WeaponTypeRecord& w);
int16_t GetWeaponFireRate(int type);
int16_t GetAmmoRating(const WeaponTypeRecord& w, int kind);
// target kind 0 soldiers, 1 armour, 2 other.
int16_t GetWeaponEffectAgainst(const WeaponTypeRecord& w, int range, int targetKind, int kind);
int16_t GetWeaponTargetRating(int type, int kind, int targetKind, int range);

// Float to a 16-bit result without undefined behaviour: NaN gives 0, values
// beyond the range saturate. Truncates toward zero.
int16_t SaturateToInt16(double v);
int32_t SaturateToInt32(double v);
