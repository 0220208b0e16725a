#pragma once
// The strategic bridge record and its Campaign.txt entry, as far as the
// campaign data load needs them. The strategic layer owns the rest of the
// bridge's behaviour (its state in saves, its centre tile and pictures).
#include <cstdint>
#include <cstdio>

inline constexpr int kBridgeTiles = 16;
inline constexpr int kBridgePictureSlots = 3;

struct BridgePicture {
    int16_t picture = -1;
    // x, y, width, height of: variant-0 state picture, variant-1 state
    // picture, variant-0 girder, variant-1 girder.
    int16_t placement[4][4];
};

struct StrategicBridge {
    uint8_t map = 255;
    int16_t kind = 0;
    int16_t flags = 1;
    uint8_t holder = 255;
    int32_t timer = 0;
    int16_t attempts = 0;
    int16_t repairTime = 0;
    int16_t progress = 0;
    int16_t centre = -1;
    int16_t zones[3];
    int16_t tiles[kBridgeTiles];
    int16_t dividingLine[kBridgeTiles];
    uint8_t zoneSides[16];  // per zone of the map: its side of the dividing line
    uint8_t sidesComputed = 0;
    int16_t pictureCount = 0;
    BridgePicture pictures[kBridgePictureSlots];
};

// Resets every field to its unused value.
void StrategicBridgeInit(StrategicBridge* bridge);
// Reads one bridge entry (a line of 42 comma-separated values, then one line
// of 17 values per picture). False for a malformed entry; at end of file the
// entry is accepted with map 255.
bool StrategicBridgeRead(StrategicBridge* bridge, int entryIndex, FILE* file);
void StrategicBridgeCopyFrom(StrategicBridge* destination, const StrategicBridge& source);
// Nothing is loaded by the data reader; kept for the reader's sequence.
void StrategicBridgeReleaseGraphics(StrategicBridge* bridge);
