// The row parsers of the type tables. Each reads one line by its table's
// fixed column layout (see RowScanner for the conversion rules) and refuses
// values that later rules would divide by or index with.
#include <cstring>

#include "data/DataTables.h"
#include "core/RowScanner.h"

namespace {
template <typename T, size_t N>
bool ReadI16s(RowScanner& s, T (&dst)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (!s.I16(&dst[i])) return false;
    }
    return true;
}

template <size_t N>
bool ReadI32s(RowScanner& s, int32_t (&dst)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (!s.I32(&dst[i])) return false;
    }
    return true;
}

template <size_t N>
bool ReadU8s(RowScanner& s, uint8_t (&dst)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (!s.U8(&dst[i])) return false;
    }
    return true;
}

// Flag columns into a packed flag word: column n is bit n.
bool ReadFlagBits(RowScanner& s, int count, uint32_t* word) {
    *word = 0;
    for (int n = 0; n < count; ++n) {
        int bit;
        if (!s.Bit(&bit)) return false;
        *word |= static_cast<uint32_t>(bit) << n;
    }
    return true;
}

bool ReadMount(RowScanner& s, VehicleMount* m) {
    if (!ReadI16s(s, m->gun)) return false;
    for (auto& gun : m->ammo)
        if (!ReadI16s(s, gun)) return false;
    if (!ReadU8s(s, m->gunFlag) || !ReadU8s(s, m->arcMask)) return false;
    for (auto& step : m->armour)
        if (!ReadI16s(s, step)) return false;
    return ReadI16s(s, m->topArmour) && ReadI16s(s, m->valueS) && ReadI16s(s, m->crewProtection) && s.I16(&m->valueT) &&
           s.I32(&m->valueU) && s.I32(&m->valueV) && s.I32(&m->traverseMode);
}
}  // namespace

int ParseElementRow(ElementTypeRecord* e, const char* line) {
    std::memset(e, 0, sizeof *e);
    RowScanner s(line);
    uint32_t flags = 0;
    int32_t valueE = 0;
    bool ok = s.Name(e->name, sizeof e->name, 24, false) && s.U8(&e->heightClass) && ReadI16s(s, e->protectionA) &&
              ReadI16s(s, e->protectionB) && ReadI16s(s, e->sightObstruction) && s.I16(&e->lastProtection) &&
              s.I32(&e->kind) && s.I32(&e->damageClass) && ReadI32s(s, e->footStepCost) &&
              ReadI32s(s, e->mobilityStepCost) && s.I32(&e->valueC) && s.I32(&e->valueD) &&
              ReadFlagBits(s, kElementFlagCount, &flags) && s.Range(&valueE, INT16_MIN, INT16_MAX) &&
              s.I32(&e->damageForm) && s.U8(&e->floorLevel) && s.I16(&e->rubbleElement) && s.I16(&e->crushElement) &&
              s.I16(&e->nextElement) && s.I32(&e->treeType);
    // The blast values were added as last columns: each absent one takes its default.
    e->blastResistance = kDefaultBlastResistance;
    if (ok && !s.AtEnd()) ok = s.I16(&e->hardness);
    if (ok && !s.AtEnd()) ok = s.I16(&e->blastResistance);
    if (ok && !s.AtEnd()) ok = s.I16(&e->blastScreen);
    if (ok && !s.AtEnd()) ok = s.U8(&e->blastProof);
    if (!ok) return -1;
    // The obstacle value is a 16-bit value in a 32-bit word whose upper half stays 0.
    e->valueE = static_cast<int32_t>(static_cast<uint16_t>(valueE));
    e->flags[0] = static_cast<uint8_t>(flags & 0xFF);
    e->flags[1] = static_cast<uint8_t>((flags >> 8) & 0xFF);
    e->flags[2] = static_cast<uint8_t>((flags >> 16) & 0x03);
    return 1;
}

int ParseWeaponRow(WeaponTypeRecord* w, const char* line) {
    std::memset(w, 0, sizeof *w);
    RowScanner s(line);
    uint32_t flags = 0;
    bool ok = s.Name(w->name, sizeof w->name, 48, false) && s.I16(&w->accuracyValue) && s.I16(&w->icon) &&
              s.I32(&w->animationKind) && s.I32(&w->weaponClass) && s.I32(&w->fireMode) && s.I32(&w->modeBits) &&
              s.I32(&w->burstTime) && s.I32(&w->reloadTime) && s.I32(&w->aimTime) && s.I32(&w->setUpTime) &&
              s.I16(&w->roundsPerLoad) && s.I16(&w->roundsPerBurst) && s.I16(&w->weaponWeight) &&
              s.I16(&w->weightPerRound) && s.I16(&w->malfunctionRecovery) && s.I16(&w->malfunctionIncrease) &&
              s.I16(&w->reliability) && ReadFlagBits(s, 7, &flags) && ReadI32s(s, w->blastValue) &&
              ReadI16s(s, w->blastRadius) && ReadI16s(s, w->minRange) && ReadI32s(s, w->ammoClass) &&
              ReadI16s(s, w->baseAccuracy);
    for (int b = 0; ok && b < kRangeBands; ++b) ok = ReadI16s(s, w->bandLimit[b]);
    ok = ok && s.I16(&w->valueI);
    for (int b = 0; ok && b < kRangeBands; ++b) ok = ReadI16s(s, w->bandValue[b]);
    for (int r = 0; ok && r < kRangeBands; ++r) ok = ReadI16s(s, w->areaEffect[r]);
    ok = ok && s.I32(&w->soundId) && s.I32(&w->indicatorSlot);
    if (!ok) return -1;
    w->flagByte = static_cast<uint8_t>(flags);
    // The fire rate and every rating divide by the rounds per burst and per
    // load; negative times would make the fire rate meaningless.
    if (w->roundsPerLoad < 1 || w->roundsPerBurst < 1) return -1;
    if (w->burstTime < 0 || w->reloadTime < 0 || w->aimTime < 0) return -1;
    return 1;
}

int ParseVehicleRow(VehicleTypeRecord* v, const char* line) {
    std::memset(v, 0, sizeof *v);
    RowScanner s(line);
    int32_t mobility = 0, valueR = 0;
    bool ok = s.Name(v->name, sizeof v->name, 32, false) && s.I32(&v->vehicleClass) && s.U8(&v->nation) &&
              s.I16(&v->valueL) && s.Name(v->picture[0], 16, 16) && s.Name(v->picture[1], 16, 16) &&
              s.Name(v->picture[2], 16, 16) && ReadMount(s, &v->mount[0]) && ReadMount(s, &v->mount[1]) &&
              ReadI32s(s, v->hitShare) && s.U8(&v->mountCount) && s.I16(&v->speed) && s.I16(&v->towingValue) &&
              // The mobility column indexes the elements' five step costs; value R,
              // the ground pressure 0..5, is used as the divisor 6 - R by vehicle movement.
              s.Range(&mobility, 0, 4) && s.I16(&v->valueM) && s.I32(&v->size) && s.I16(&v->valueN) &&
              s.I16(&v->crew) && s.I16(&v->valueO) && s.S8(&v->bestMount) && s.S8(&v->bestGun) &&
              s.U8(&v->stabiliser) && s.U8(&v->valueP) && s.I16(&v->valueQ) && s.Range(&valueR, 0, 5) &&
              s.I16(&v->passengers) && s.Done();
    if (!ok) return -1;
    // The hit rules roll against the toughness: never below 0.
    if (VehicleToughness(*v) < 0) return -1;
    v->mobilityColumn = static_cast<uint8_t>(mobility);
    v->valueR = valueR;
    return 1;
}

int ParseSoldierTypeRow(SoldierTypeRecord* t, const char* line) {
    std::memset(t, 0, sizeof *t);
    RowScanner s(line);
    bool ok = s.I16(&t->id) && s.Name(t->name, sizeof t->name, 32) && s.I16(&t->baseValueA) && s.I16(&t->baseValueB) &&
              s.I32(&t->factorA) && s.I32(&t->factorB) && s.I16(&t->baseLoad) && ReadI16s(s, t->weapon);
    for (int slot = 0; ok && slot < kSoldierWeaponSlots; ++slot) ok = ReadI16s(s, t->ammo[slot]);
    return ok && s.Done() ? 1 : -1;
}

int ParseTeamTypeRow(TeamTypeRecord* t, const char* line) {
    std::memset(t, 0, sizeof *t);
    RowScanner s(line);
    bool ok = s.Name(t->shortName, sizeof t->shortName, 28, false) && s.Name(t->secondName, sizeof t->secondName, 28) &&
              s.Name(t->longName, sizeof t->longName, 64) && s.I16(&t->valueW) && s.U8(&t->nation) &&
              s.I32(&t->teamClass) && s.U8(&t->moraleLevel) && s.S8(&t->experienceLevel) && s.I32(&t->style) &&
              s.I16(&t->icon) && s.U8(&t->buildingFlag) && s.U8(&t->commandClass) &&
              ReadI16s(s, t->memberSoldierType) && ReadI16s(s, t->memberRole) && s.I16(&t->memberCount) &&
              ReadI16s(s, t->variant) && ReadI32s(s, t->variantWeight) && s.U8(&t->vehicleFlag);
    // The clearing flag was added as a last column: older rows without it read as 0.
    if (ok && !s.AtEnd()) ok = s.U8(&t->clearingFlag);
    // The threat weight followed it.
    t->threatWeight = kDefaultThreatWeight;
    if (ok && !s.AtEnd()) ok = s.I16(&t->threatWeight);
    // Then the concealment value and its flag.
    t->concealment = 0;
    t->concealmentFlag = 0;
    if (ok && !s.AtEnd()) ok = s.I16(&t->concealment);
    if (ok && !s.AtEnd()) ok = s.U8(&t->concealmentFlag);
    // And the fixed-gun flag.
    t->fixedGunFlag = 0;
    if (ok && !s.AtEnd()) ok = s.U8(&t->fixedGunFlag);
    // Nothing may follow the last column.
    return ok && s.Done() ? 1 : -1;
}
