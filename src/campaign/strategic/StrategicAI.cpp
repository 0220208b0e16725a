/*
 * Saves and restores the opponent's memory as three 32-bit fields per map, in the same order both
 * ways.
 */
#include "campaign/strategic/StrategicAI.h"

#include "campaign/state/BinaryFields.h"

void StrategicAI::ForgetAll() {
    for (EnemyMemory& m : memory) m = EnemyMemory{};
}

bool StrategicAI::Write(FILE* file) const {
    bool ok = file != nullptr;
    for (const EnemyMemory& m : memory)
        ok = ok && WriteI32(file, m.turnOfDay) && WriteI32(file, m.day) && WriteI32(file, m.kind);
    return ok;
}

bool StrategicAI::Read(FILE* file) {
    // Records go into a local array first, so that the live memory is replaced only once every one
    // of them has passed.
    EnemyMemory read[kEnemyMemoryMaps];
    bool ok = file != nullptr;
    for (EnemyMemory& m : read) {
        ok = ok && ReadI32(file, &m.turnOfDay) && ReadI32(file, &m.day) && ReadI32(file, &m.kind) && m.kind >= -1 &&
             m.kind <= 7;
    }
    if (!ok) {
        ForgetAll();
        return false;
    }
    for (int i = 0; i < kEnemyMemoryMaps; ++i) memory[i] = read[i];
    return true;
}
