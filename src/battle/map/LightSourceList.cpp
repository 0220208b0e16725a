/*
 * Keeps the temporary lights of a night battle and the lit marks they put on map tiles. A light
 * works out its square of tiles when it is built, marks them on each active update and clears them
 * when destroyed. The list's Update first removes spent lights and then runs the rest, so a tile
 * shared with a removed light is lit again in the same pass. On a network joiner, lights hold no
 * tiles and only their size changes.
 */
#include "battle/map/LightSourceList.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"

namespace {
bool IsNight(const BattleMap* map) { return map->weatherCode == 6 || map->weatherCode == 7; }

bool IsJoiner() { return MapServiceHooksInForce().net.isNetworkJoiner(); }

// The lights' own flicker source: a small linear congruential generator
// giving 0..32767, apart from the game's random generator.
uint32_t NextFlicker(uint32_t* state) {
    *state = *state * 1103515245u + 12345u;
    // Takes the upper bits because the low bits of such a generator repeat after very few steps.
    return (*state >> 16) & 0x7FFFu;
}
}  // namespace

LightSource::LightSource(BattleMap* map, int x_, int y_, int startTime_, int radius_, int duration, int type_)
    : type(type_), x(x_), y(y_), radius(radius_), startTime(startTime_), remaining(duration), map_(map) {
    if (IsJoiner() || map_ == nullptr) return;
    // A radius of 24 gives h = 3, a square of 7 x 7 = 49 tiles. The clamp bounds the list for
    // negative or huge radii.
    const int h = std::clamp(radius >> 3, 0, kMaxMapSide);
    const int cx = x / 64, cy = y / 64;
    const int w = map_->width, hgt = map_->height;
    tiles.reserve(static_cast<size_t>((2 * h + 1) * (2 * h + 1)));
    for (int dc = -h; dc <= h; ++dc) {
        for (int dr = -h; dr <= h; ++dr) {
            const int c = cx + dc, r = cy + dr;
            // Places off the map are stored as -1, so the list keeps its full square in column
            // order.
            tiles.push_back(c < 0 || r < 0 || c >= w || r >= hgt ? int16_t{-1} : static_cast<int16_t>(r * w + c));
        }
    }
}

LightSource::~LightSource() {
    if (map_ == nullptr) return;
    const size_t count = map_->tiles.size();
    // Clears the mark even where another light covers the tile; that light has to set it again.
    for (int16_t t : tiles)
        if (t >= 0 && static_cast<size_t>(t) < count) map_->tiles[static_cast<size_t>(t)].flags &= static_cast<uint8_t>(~kTileLit);
}

void LightSource::Update(int time, uint32_t (*flicker)(uint32_t*), uint32_t* flickerState) {
    // A light waiting for its start time does not use up its duration.
    if (time < startTime || remaining <= 0) return;
    if (type == 1 || type == 2) {
        // A new size is drawn on the first update and then whenever remaining is odd. Radius 100
        // gives 0..9 + 100 - 5, so 95 to 104; the max avoids a remainder by zero for radii under
        // 10.
        if (size == 0 || (remaining & 1) != 0) {
            const int r = static_cast<int>(flicker(flickerState));
            size = r % std::max(1, radius / 10) + radius - radius / 20;
        }
    } else if (type == 3) {
        const int64_t f = static_cast<int64_t>(remaining) * 9 / 10;
        const int64_t elapsed = static_cast<int64_t>(time) - startTime;
        // Full radius until the elapsed time passes nine tenths of what remains, then shrinking:
        // remaining 50 and elapsed 90 give 45 * 100 / 90 = 50 percent. Elapsed is above 0 whenever
        // it divides.
        size = f < elapsed ? static_cast<int32_t>(f * 100 / elapsed * radius / 100) : radius;
    }
    if (!IsJoiner() && map_ != nullptr) {
        const size_t count = map_->tiles.size();
        for (int16_t t : tiles)
            if (t >= 0 && static_cast<size_t>(t) < count) map_->tiles[static_cast<size_t>(t)].flags |= kTileLit;
    }
    // Duration counts updates, not units of time.
    --remaining;
}

LightSourceList::~LightSourceList() { Clear(); }

int LightSourceList::Add(int x, int y, int startTime, int radius, int duration, int type) {
    if (!IsNight(map_) || count >= kMaxLights) return 0;
    items[static_cast<size_t>(count)] = std::make_unique<LightSource>(map_, x, y, startTime, radius, duration, type);
    ++count;
    return 1;
}

void LightSourceList::Update(int time) {
    // A repeated or earlier time is ignored, so lights do not age twice for one moment.
    if (!IsNight(map_) || time <= lastUpdate) return;
    lastUpdate = time;
    // Closes the gaps while keeping the order, because Add writes at items[count] and needs that
    // slot to be free.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<LightSource>& item = items[static_cast<size_t>(i)];
        if (item && item->remaining <= 0) item.reset();  // its lit marks go first
        if (!item) continue;
        if (kept != i) items[static_cast<size_t>(kept)] = std::move(item);
        ++kept;
    }
    for (int i = kept; i < count; ++i) items[static_cast<size_t>(i)].reset();
    count = kept;
    for (int i = 0; i < count; ++i) items[static_cast<size_t>(i)]->Update(time, NextFlicker, &flicker_);
}

void LightSourceList::Clear() {
    // Destroying a light writes to its map's tile flags, so that map must still exist.
    for (auto& item : items) item.reset();
    count = 0;
    mapImage[0] = mapImage[1] = 0;
    // The list outlives the battle; the next battle's clock starts again
    // from 0, so its lights must not wait for this battle's last time.
    lastUpdate = 0;
    // Nor may its flicker go on from this battle's draws.
    flicker_ = kFlickerStart;
}

int LightSourceList::SetMapImage(int a, int b) {
    mapImage[0] = a;
    mapImage[1] = b;
    return 1;
}

LightSourceList& CurrentLightSources() { return CurrentBattleMap().records.lights; }

void FreeLightSourceList() { CurrentLightSources().Clear(); }
