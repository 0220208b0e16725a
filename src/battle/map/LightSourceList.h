#pragma once
// Night lights (flares, explosion flashes, effect glows): up to 256 lights in
// the current battle map, each lighting the tiles around it for line of sight
// at night (tile flag 0x80). Lights exist only in the night weather codes 6
// and 7. Drawing them is the battle view's (battle/view/LightDrawing.h).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct BattleMap;

inline constexpr int kMaxLights = 256;

class LightSource {
public:
    // type 1 effect glow, 2 flare, 3 explosion flash. On a network joiner the
    // light covers no tiles. Otherwise, with h = radius >> 3 (at most 120) and
    // the centre tile (x / 64, y / 64), it lists (2h + 1)^2 tiles, column
    // offset outer and row offset inner, -1 for one off the map.
    LightSource(BattleMap* map, int x, int y, int startTime, int radius, int duration, int type);
    // Clears the lit mark of every listed tile that exists.
    ~LightSource();
    LightSource(const LightSource&) = delete;
    LightSource& operator=(const LightSource&) = delete;

    // One update at battle time `time`; `flicker` is the list's own generator.
    void Update(int time, uint32_t (*flicker)(uint32_t*), uint32_t* flickerState);

    int32_t type = 0;
    int32_t x = 0, y = 0;
    std::vector<int16_t> tiles;
    int32_t radius = 0;
    int32_t size = 0;       // current glow size; 0 until the first update
    int32_t startTime = 0;
    int32_t remaining = 0;  // updates left

private:
    BattleMap* map_;
};

class LightSourceList {
public:
    explicit LightSourceList(BattleMap* map) : map_(map) {}
    ~LightSourceList();
    LightSourceList(const LightSourceList&) = delete;
    LightSourceList& operator=(const LightSourceList&) = delete;

    // 1 when added; 0 by day (weather not 6 or 7) or with 256 lights.
    int Add(int x, int y, int startTime, int radius, int duration, int type);
    // At night and once per new battle time: expired lights are destroyed and
    // the rest closed up in their order, then every light is updated.
    void Update(int time);
    // Destroys every light (their lit marks cleared); count 0, picture values
    // 0, the last update time 0 for the next battle's clock and the flicker
    // generator back to its start, so a battle lights as it would in a fresh
    // process.
    void Clear();
    int SetMapImage(int a, int b);
    // The flicker generator's seed (from the battle seed, so that two runs
    // with one seed light the same tiles).
    void SeedFlicker(uint32_t seed) { flicker_ = seed; }

    int count = 0;
    std::array<std::unique_ptr<LightSource>, kMaxLights> items;
    int32_t mapImage[2] = {0, 0};
    int32_t lastUpdate = 0;

    uint32_t FlickerState() const { return flicker_; }

private:
    BattleMap* map_;
    static constexpr uint32_t kFlickerStart = 1;
    uint32_t flicker_ = kFlickerStart;
};

// The current battle map's list.
LightSourceList& CurrentLightSources();
// Clears the list (shutdown).
void FreeLightSourceList();
