#pragma once
// The demo strategic map's shapes, shared by the gadget banks (the tiles,
// arrows and holder marks of the strategic screen, mkgadgets) and the image
// archive (the strategic map picture 14, mkdrawingdata), so that both draw
// the same maps where StratMap.txt puts them: the layout groups are built
// from the demo StratMap.txt with the program's own reader and builder.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "state/CampaignRules.h"
#include "state/CampaignFiles.h"
#include "strategic/screens/StrategicLayout.h"

namespace strategic_map_art {

// Size of the strategic map picture: larger than the 1000 x 612 view both ways.
inline constexpr int kPictureWidth = 1400;
inline constexpr int kPictureHeight = 840;

struct DemoStrategicMap {
    int maps = 0;
    int connections = 0;
    uint8_t ends[kMaxConnections][2] = {};
    std::unique_ptr<StrategicScreenLayout> layout = std::make_unique<StrategicScreenLayout>();
};

// Reads StratMap.txt at path; false when it cannot be read.
inline bool LoadDemoStrategicMap(const std::string& path, DemoStrategicMap* out) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    const bool ok = ReadStratMapFrom(f, path);
    std::fclose(f);
    if (!ok) return false;
    auto rules = std::make_unique<CampaignRules>();
    ResetCampaignRules(rules.get());
    BuildStrategicLayout(gStratMapLayout, gMaps, *rules, nullptr, out->layout.get());
    out->maps = gMaps.count;
    out->connections = gMaps.connectionCount;
    for (int c = 0; c < gMaps.connectionCount; ++c) {
        out->ends[c][0] = gMaps.connections[c][0];
        out->ends[c][1] = gMaps.connections[c][1];
    }
    return true;
}

// Whether the point (x, y) of a tile w x h lies in map m's shape: a rounded
// blob with a wavy rim filling most of the rectangle.
inline bool InMapShape(int m, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    const double u = (x + 0.5 - w / 2.0) / (w / 2.0), v = (y + 0.5 - h / 2.0) / (h / 2.0);
    const double a = std::atan2(v, u);
    const double r = 0.9 + 0.05 * std::sin(3 * a + m) + 0.04 * std::cos(5 * a + 2 * m);
    return u * u + v * v <= r * r;
}

// An arrow across a w x h rectangle along the line from map a's centre to
// map b's: its shaft, and the head at the end toward the higher-numbered map
// (frame 0) or the lower (frame 1).
struct ArrowShape {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the shaft; (x1, y1) toward map b

    ArrowShape(const DemoStrategicMap& map, int connection, int w, int h) {
        const int a = map.ends[connection][0], b = map.ends[connection][1];
        double dx = map.layout->centres[b][0] - map.layout->centres[a][0];
        double dy = map.layout->centres[b][1] - map.layout->centres[a][1];
        const double len = std::hypot(dx, dy);
        if (len > 0) dx /= len, dy /= len;
        else dx = 1, dy = 0;
        double t = 1e9;
        if (std::fabs(dx) > 1e-9) t = std::min(t, (w / 2.0 - 3) / std::fabs(dx));
        if (std::fabs(dy) > 1e-9) t = std::min(t, (h / 2.0 - 3) / std::fabs(dy));
        x0 = w / 2.0 - t * dx, y0 = h / 2.0 - t * dy;
        x1 = w / 2.0 + t * dx, y1 = h / 2.0 + t * dy;
        headAtB_ = b > a;
    }
    // 0 outside, 1 the shaft, 2 the head.
    int At(int x, int y, int frame) const {
        const double px = x + 0.5, py = y + 0.5;
        const bool towardB = (frame == 0) == headAtB_;
        const double tx = towardB ? x1 : x0, ty = towardB ? y1 : y0;
        const double bx = towardB ? x0 : x1, by = towardB ? y0 : y1;
        double dx = tx - bx, dy = ty - by;
        const double len = std::hypot(dx, dy);
        if (len <= 0) return 0;
        dx /= len, dy /= len;
        // Along the shaft from the tip back, and across it.
        const double along = (tx - px) * dx + (ty - py) * dy;
        const double across = std::fabs((px - tx) * dy - (py - ty) * dx);
        if (along >= 0 && along <= 16 && across <= along * 0.6 + 0.5) return 2;
        if (along >= 0 && along <= len && across <= 2.5) return 1;
        return 0;
    }

private:
    bool headAtB_ = true;
};

}  // namespace strategic_map_art
