// Reading of the strategic records that Campaign.txt carries.
#include <cstring>
#include <vector>

#include "core/TextFile.h"
#include "state/ConditionalMapLink.h"
#include "state/StrategicBridge.h"

namespace {
constexpr int kLineLength = 4096;
// Bridge tiles and dividing-line points lie on a map of at most 120 x 120
// tiles; the strategic layer checks them again against the map's own size.
constexpr int kLargestMapTiles = 120 * 120;
constexpr int kZonesPerMap = 16;

// The comma-separated values of a line as leading integers; text that is no
// number reads 0. Returns how many fields the line has.
int SplitValues(char* line, std::vector<int>* out) {
    out->clear();
    TokenCursor cursor;
    for (char* tok = MbStrToken(line, ",\r\n", &cursor); tok; tok = MbStrToken(nullptr, ",\r\n", &cursor))
        out->push_back(ParseIntSaturated(tok));
    return static_cast<int>(out->size());
}
}  // namespace

void StrategicBridgeInit(StrategicBridge* b) {
    *b = StrategicBridge{};
    for (auto& z : b->zones) z = -1;
    for (int i = 0; i < kBridgeTiles; ++i) b->tiles[i] = b->dividingLine[i] = -1;
    for (auto& s : b->zoneSides) s = 0;
    for (auto& p : b->pictures) {
        p.picture = -1;
        for (auto& row : p.placement)
            for (auto& v : row) v = -1;
    }
}

bool StrategicBridgeRead(StrategicBridge* b, int /*entryIndex*/, FILE* file) {
    StrategicBridgeInit(b);
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return true;
    std::vector<int> v;
    if (SplitValues(line, &v) < 10 + 2 * kBridgeTiles) return false;
    if (v[0] < 0 || v[0] > 63) return false;
    const int pictures = v[9];
    if (pictures < 0 || pictures > kBridgePictureSlots) return false;
    // Zones 0..15, or negative for the end of the list.
    for (int i = 0; i < 3; ++i)
        if (v[6 + i] >= kZonesPerMap) return false;
    // Tiles and points: -1 ends a list, anything else is a tile index.
    for (int i = 10; i < 10 + 2 * kBridgeTiles; ++i)
        if (v[i] < -1 || v[i] >= kLargestMapTiles) return false;
    b->map = static_cast<uint8_t>(v[0]);
    b->kind = static_cast<int16_t>(v[1]);
    b->flags = static_cast<int16_t>(v[2]);
    b->holder = static_cast<uint8_t>(v[3]);
    b->timer = v[4];
    b->repairTime = static_cast<int16_t>(v[5]);
    for (int i = 0; i < 3; ++i) b->zones[i] = static_cast<int16_t>(v[6 + i] < 0 ? -1 : v[6 + i]);
    b->pictureCount = static_cast<int16_t>(pictures);
    for (int i = 0; i < kBridgeTiles; ++i) {
        b->tiles[i] = static_cast<int16_t>(v[10 + i]);
        b->dividingLine[i] = static_cast<int16_t>(v[10 + kBridgeTiles + i]);
    }
    for (int k = 0; k < pictures; ++k) {
        if (ReadDataLine(line, sizeof line, file) == 0) break;
        if (SplitValues(line, &v) < 17) return false;
        b->pictures[k].picture = static_cast<int16_t>(v[0]);
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c) b->pictures[k].placement[p][c] = static_cast<int16_t>(v[1 + p * 4 + c]);
    }
    return true;
}

void StrategicBridgeCopyFrom(StrategicBridge* destination, const StrategicBridge& source) { *destination = source; }

void StrategicBridgeReleaseGraphics(StrategicBridge*) {}

void ConditionalMapLinkReset(ConditionalMapLink* link) {
    link->type = 0;
    link->state = 0;
    link->mapA = 255;
    link->mapB = 255;
}

bool ConditionalMapLinkRead(ConditionalMapLink* link, int entryIndex, FILE* file) {
    link->entryIndex = static_cast<int16_t>(entryIndex);
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return true;
    std::vector<int> v;
    if (SplitValues(line, &v) < 3) return false;
    if (v[0] != 1 && v[0] != 2) return false;
    if (v[1] < 0 || v[1] > 63 || v[2] < 0 || v[2] > 63) return false;
    link->type = static_cast<int16_t>(v[0]);
    link->mapA = static_cast<uint8_t>(v[1]);
    link->mapB = static_cast<uint8_t>(v[2]);
    return true;
}

void ConditionalMapLinkCopyFrom(ConditionalMapLink* destination, const ConditionalMapLink& source) {
    *destination = source;
}
