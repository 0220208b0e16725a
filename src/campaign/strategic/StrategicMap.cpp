#include "campaign/strategic/StrategicMap.h"

namespace {
StrategicMap* gStrategicMap = nullptr;
}

StrategicMap::StrategicMap() = default;
void StrategicMap::Clear() {}

StrategicMap* GetStrategicMap() { return gStrategicMap; }

void CreateStrategicMap() {
    if (gStrategicMap == nullptr) gStrategicMap = new StrategicMap();
}

void FreeStrategicMap() {
    if (gStrategicMap == nullptr) return;
    gStrategicMap->Clear();
    delete gStrategicMap;
    gStrategicMap = nullptr;
}
