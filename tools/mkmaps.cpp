// Writes the demo battle maps (map tile files) into a Maps folder:
//   Village.txt  60 x 60   a village at a crossroads: houses, walls,
//                              hedges, woods, a road, a stream with a bridge,
//                              fields and a hill in its north-west quarter
//                              (tiles 0..29), farmland east and south of it
//                              with woods, two farms, a hill, the road
//                              bending south and a track that fords the
//                              stream; a supply dump (fuel drums and
//                              an ammunition dump) in the south-east wood
//   Mixed.txt    60 x 60   rolling country with a river, two bridges,
//                              hamlets, woods and hedged fields; a marsh
//                              and a small minefield beside the paved road;
//                              a wood along the west edge round the dirt
//                              road's entry
//   Large.txt   120 x 120  the same kind of country at the largest size
// Usage: mkmaps <Maps folder>
//
// The element ids are those of the demo element table (Data/Base/elements.txt).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum Element : int {
    kOpenGround = 0,
    kGrass = 1,
    kPavedRoad = 2,
    kDirtRoad = 3,
    kShallowWater = 4,
    kDeepWater = 5,
    kWheat = 6,
    kRough = 7,
    kHedge = 10,
    kLowWall = 11,
    kStoneWall = 12,
    kBrush = 14,
    kLightWoods = 17,
    kWoods = 18,
    kDenseWoods = 19,
    kMarsh = 33,
    kHouseWall = 37,
    kHouseCorner = 39,
    kHouseDoor = 42,
    kHouseInterior = 44,
    kTownWall = 46,
    kTownCorner = 48,
    kTownDoor = 51,
    kTownInterior = 53,
    kBridgeDeck = 224,
    kBridgeEnd = 309,
    kFuelDrums = 360,
    kAmmunitionDump = 362,
    kMinefield = 364,
};

// The whole map at element resolution (4 x 4 elements a tile).
struct Grid {
    int width, height;  // tiles
    int ew, eh;         // elements
    std::vector<int16_t> id;
    std::vector<uint8_t> h;

    Grid(int w, int hgt) : width(w), height(hgt), ew(w * 4), eh(hgt * 4), id(ew * eh, kGrass), h(ew * eh, 0) {}
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < ew && y < eh; }
    void Set(int x, int y, int e) {
        if (In(x, y)) id[y * ew + x] = static_cast<int16_t>(e);
    }
    int Get(int x, int y) const { return In(x, y) ? id[y * ew + x] : -1; }
    void Rect(int x0, int y0, int x1, int y1, int e) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, e);
    }
    void Line(int x0, int y0, int x1, int y1, int e) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            Set(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), e);
        }
    }
};

// A small deterministic generator (the maps are the same on every build).
struct Lcg {
    uint32_t s;
    int Next(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    }
};

void Hill(Grid& g, int cx, int cy, int radius, int top) {
    for (int y = 0; y < g.eh; ++y) {
        for (int x = 0; x < g.ew; ++x) {
            const double d = std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            if (d >= radius) continue;
            const double f = 1.0 - d / radius;
            const int v = g.h[y * g.ew + x] + static_cast<int>(top * f * f * (3 - 2 * f));
            g.h[y * g.ew + x] = static_cast<uint8_t>(std::min(v, 120));
        }
    }
}

// A house of w x h elements with walls, corners, one door on its south wall.
void House(Grid& g, int x0, int y0, int w, int h, bool town) {
    const int wall = town ? kTownWall : kHouseWall, corner = town ? kTownCorner : kHouseCorner;
    const int door = town ? kTownDoor : kHouseDoor, inside = town ? kTownInterior : kHouseInterior;
    g.Rect(x0, y0, x0 + w - 1, y0 + h - 1, inside);
    g.Line(x0, y0, x0 + w - 1, y0, wall);
    g.Line(x0, y0 + h - 1, x0 + w - 1, y0 + h - 1, wall);
    g.Line(x0, y0, x0, y0 + h - 1, wall);
    g.Line(x0 + w - 1, y0, x0 + w - 1, y0 + h - 1, wall);
    for (int cx : {x0, x0 + w - 1})
        for (int cy : {y0, y0 + h - 1}) g.Set(cx, cy, corner);
    g.Set(x0 + w / 2, y0 + h - 1, door);
    // A house stands level: its floor takes the lowest ground under it.
    int low = 255;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (g.In(x, y)) low = std::min<int>(low, g.h[y * g.ew + x]);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (g.In(x, y)) g.h[y * g.ew + x] = static_cast<uint8_t>(low);
}

void Woods(Grid& g, int cx, int cy, int rx, int ry) {
    for (int y = cy - ry; y <= cy + ry; ++y) {
        for (int x = cx - rx; x <= cx + rx; ++x) {
            const double d = std::hypot(double(x - cx) / rx, double(y - cy) / ry);
            if (d > 1.0 || !g.In(x, y)) continue;
            const int cur = g.Get(x, y);
            if (cur != kGrass && cur != kOpenGround && cur != kWheat && cur != kRough) continue;
            g.Set(x, y, d < 0.45 ? kDenseWoods : d < 0.75 ? kWoods : d < 0.92 ? kLightWoods : kBrush);
        }
    }
}

// A vertical stream of deep water from column x0 to x1 (elements) with a
// bridge on rows y0..y1: deck over the water, an end element on each bank.
void Stream(Grid& g, int x0, int x1, int bridgeY0, int bridgeY1) {
    for (int y = 0; y < g.eh; ++y) {
        for (int x = x0; x <= x1; ++x) {
            g.Set(x, y, kDeepWater);
            g.h[y * g.ew + x] = 0;
        }
        g.Set(x0 - 1, y, kShallowWater);
        g.Set(x1 + 1, y, kShallowWater);
        g.h[y * g.ew + x0 - 1] = 0;
        g.h[y * g.ew + x1 + 1] = 0;
    }
    for (int y = bridgeY0; y <= bridgeY1; ++y) {
        for (int x = x0; x <= x1; ++x) g.Set(x, y, kBridgeDeck);
        g.Set(x0 - 1, y, kBridgeEnd);
        g.Set(x1 + 1, y, kBridgeEnd);
    }
}

void FieldWithHedge(Grid& g, int x0, int y0, int x1, int y1, int crop, int edge) {
    g.Rect(x0, y0, x1, y1, crop);
    g.Line(x0, y0, x1, y0, edge);
    g.Line(x0, y1, x1, y1, edge);
    g.Line(x0, y0, x0, y1, edge);
    g.Line(x1, y0, x1, y1, edge);
    g.Set((x0 + x1) / 2, y1, crop);  // a gap for a gate
}

// The village keeps the tiles 0..29 of both axes (the lessons' scripts and
// their arrows name those tiles); the country east and south of it gives a
// skirmish room to deploy out of each other's sight.
Grid Village() {
    Grid g(60, 60);
    for (int y = 0; y < g.eh; ++y)
        for (int x = 0; x < g.ew; ++x)
            if (((x / 8) + (y / 8)) % 5 == 0) g.Set(x, y, kOpenGround);
    Hill(g, 22, 20, 46, 60);       // the hill north-west of the village
    Hill(g, 105, 110, 24, 16);     // a rise in the south-east fields
    Hill(g, 196, 44, 34, 44);      // a hill in the east, beyond the stream
    FieldWithHedge(g, 70, 70, 84, 116, kWheat, kHedge);
    FieldWithHedge(g, 100, 68, 118, 116, kWheat, kHedge);
    FieldWithHedge(g, 132, 124, 166, 152, kWheat, kHedge);
    FieldWithHedge(g, 188, 92, 224, 120, kRough, kLowWall);
    FieldWithHedge(g, 12, 132, 44, 160, kWheat, kHedge);
    Woods(g, 22, 96, 20, 16);
    Woods(g, 150, 28, 22, 22);     // north of the road, east of the stream
    Woods(g, 204, 168, 26, 22);
    Woods(g, 70, 206, 26, 16);
    Woods(g, 150, 200, 14, 12);
    // Woods east of the stream, north and south of the road.
    Woods(g, 136, 24, 10, 26);
    Woods(g, 134, 92, 10, 34);
    Woods(g, 136, 166, 10, 32);
    Woods(g, 134, 226, 10, 16);
    g.Line(0, 66, 40, 66, kLowWall);
    g.Line(44, 100, 60, 100, kStoneWall);
    g.Line(44, 100, 44, 110, kStoneWall);
    // Four houses in a block by the crossroads.
    House(g, 56, 32, 8, 8, false);
    House(g, 66, 32, 8, 8, true);
    House(g, 56, 44, 8, 8, true);
    House(g, 66, 44, 8, 8, false);
    // A farm by the road east of the stream, and one on the southern track.
    House(g, 160, 66, 8, 8, false);
    House(g, 172, 66, 8, 8, false);
    House(g, 100, 170, 8, 8, true);
    g.Rect(0, 58, 123, 61, kDirtRoad);       // the east-west road, which bends
    g.Rect(120, 58, 123, 77, kDirtRoad);     // south beyond the village
    g.Rect(120, 74, g.ew - 1, 77, kDirtRoad);
    g.Rect(50, 0, 53, 57, kPavedRoad);       // the village street north
    g.Rect(0, 180, g.ew - 1, 183, kDirtRoad);  // the southern track
    Stream(g, 88, 95, 58, 61);
    // The track fords the stream.
    for (int y = 180; y <= 183; ++y)
        for (int x = 87; x <= 96; ++x) g.Set(x, y, kShallowWater);
    // A supply dump in the south-east wood, north of the track by the Mill
    // Road entry: fuel drums on tiles (54, 43) and (55, 43), an ammunition
    // dump on tile (54, 44), each stack four elements from the next. They are
    // explosive elements: a blast beside one sets it off a moment later, and
    // one that goes off sets off the others within its reach.
    g.Rect(217, 173, 218, 174, kFuelDrums);
    g.Rect(221, 173, 222, 174, kFuelDrums);
    g.Rect(217, 177, 218, 178, kAmmunitionDump);
    return g;
}

Grid Country(int side, uint32_t seed) {
    Grid g(side, side);
    Lcg rng{seed};
    const int ew = g.ew;
    for (int i = 0; i < side / 6; ++i) Hill(g, rng.Next(ew), rng.Next(ew), 20 + rng.Next(40), 10 + rng.Next(40));
    for (int y = 0; y < g.eh; ++y)
        for (int x = 0; x < ew; ++x)
            if (((x / 12) * 7 + (y / 12) * 3) % 11 == 0) g.Set(x, y, kOpenGround);
    // Hedged fields.
    for (int i = 0; i < side / 3; ++i) {
        const int x0 = rng.Next(ew - 30), y0 = rng.Next(ew - 30);
        FieldWithHedge(g, x0, y0, x0 + 12 + rng.Next(16), y0 + 12 + rng.Next(16), rng.Next(2) ? kWheat : kRough,
                       rng.Next(3) ? kHedge : kLowWall);
    }
    for (int i = 0; i < side / 5; ++i) Woods(g, rng.Next(ew), rng.Next(ew), 8 + rng.Next(20), 8 + rng.Next(16));
    // Roads: two east-west, one north-south.
    const int road1 = (side / 3) * 4 + 2, road2 = (2 * side / 3) * 4 + 2;
    g.Rect(0, road1, ew - 1, road1 + 3, kDirtRoad);
    g.Rect(0, road2, ew - 1, road2 + 3, kPavedRoad);
    const int street = (side / 4) * 4;
    g.Rect(street, 0, street + 3, g.eh - 1, kDirtRoad);
    // Hamlets along the roads.
    for (int i = 0; i < side / 8; ++i) {
        const int x0 = 8 + rng.Next(ew / 2 - 16);
        const int y0 = (i % 2 ? road1 : road2) + (rng.Next(2) ? 6 : -14);
        House(g, x0, y0, 8, 8, rng.Next(2) != 0);
        if (rng.Next(2)) House(g, x0 + 10, y0, 8, 8, rng.Next(2) != 0);
    }
    // A river with a bridge on each road.
    const int x0 = (3 * side / 4) * 4;
    for (int y = 0; y < g.eh; ++y) {
        for (int x = x0; x <= x0 + 7; ++x) {
            g.Set(x, y, kDeepWater);
            g.h[y * ew + x] = 0;
        }
        for (int x : {x0 - 1, x0 + 8}) {
            g.Set(x, y, kShallowWater);
            g.h[y * ew + x] = 0;
        }
    }
    for (int road : {road1, road2}) {
        for (int y = road; y <= road + 3; ++y) {
            for (int x = x0; x <= x0 + 7; ++x) g.Set(x, y, kBridgeDeck);
            g.Set(x0 - 1, y, kBridgeEnd);
            g.Set(x0 + 8, y, kBridgeEnd);
        }
    }
    return g;
}

// A patch of marsh south of the paved road and a small minefield north of
// it, between the street and the river (the Mixed map).
Grid WithMarshAndMinefield(Grid g) {
    const int road2 = (2 * g.width / 3) * 4 + 2;
    const int x0 = (3 * g.width / 4) * 4;  // the river
    for (int y = road2 + 5; y <= road2 + 14; ++y)
        for (int x = x0 - 40; x <= x0 - 25; ++x) {
            g.Set(x, y, kMarsh);
            g.h[y * g.ew + x] = 0;
        }
    for (int y = road2 - 6; y <= road2 - 2; ++y)
        for (int x = x0 - 20; x <= x0 - 9; ++x) g.Set(x, y, kMinefield);
    return g;
}

// A wood along the west edge round the road's entry (the Mixed map): a side
// pushed back to that edge stands in cover, not on open grass in sight of
// the woods across the fields.
Grid WithWestEdgeWood(Grid g) {
    const int road1 = (g.width / 3) * 4 + 2;
    Woods(g, 6, road1 + 2, 18, 40);
    return g;
}

bool Write(const Grid& g, const std::string& path, const char* name) {
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "16\n%s\n%d\n%d\n0\n0\nDemo map made by mkmaps\n&\n", name, g.width, g.height);
    for (int ty = 0; ty < g.height; ++ty) {
        for (int tx = 0; tx < g.width; ++tx) {
            std::fprintf(f, "%d", ty * g.width + tx);
            for (int e = 0; e < 16; ++e) std::fprintf(f, " %d", g.id[(ty * 4 + e / 4) * g.ew + tx * 4 + e % 4]);
            for (int e = 0; e < 16; ++e) std::fprintf(f, " %d", g.h[(ty * 4 + e / 4) * g.ew + tx * 4 + e % 4]);
            std::fputc('\n', f);
        }
    }
    const bool ok = !std::ferror(f);
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmaps <Maps folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct {
        Grid grid;
        const char* file;
        const char* name;
    } maps[] = {
        {Village(), "Village.txt", "Hollow Village"},
        {WithWestEdgeWood(WithMarshAndMinefield(Country(60, 1944))), "Mixed.txt", "River Crossing"},
        {Country(120, 1066), "Large.txt", "Forest Edge"},
    };
    for (auto& m : maps) {
        if (!Write(m.grid, dir + "/" + m.file, m.name)) {
            std::fprintf(stderr, "mkmaps: cannot write %s/%s\n", dir.c_str(), m.file);
            return 1;
        }
    }
    return 0;
}
