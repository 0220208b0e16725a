#pragma once
// The strategic computer opponent of single play. Made by the map's
// NewCampaign unless the game is a network game. So far it holds what a
// saved game keeps of it: the memory of the strongest enemy BG kind seen on
// each map, and when. Its turn in EndTurn does nothing yet.
#include <cstdint>
#include <cstdio>

inline constexpr int kEnemyMemoryMaps = 64;
inline constexpr int kEnemyMemoryBytes = kEnemyMemoryMaps * 12;  // 768 in a saved game

// One map's memory; every field -1 when nothing is remembered.
struct EnemyMemory {
    int32_t turnOfDay = -1;
    int32_t day = -1;
    int32_t kind = -1;  // the bgroups.txt kind column, -1..7
    bool operator==(const EnemyMemory&) const = default;
};

class StrategicAI {
public:
    explicit StrategicAI(int side) : side_(side) {}

    int Side() const { return side_; }
    EnemyMemory memory[kEnemyMemoryMaps];

    // Every map's memory to -1.
    void ForgetAll();
    // The 768 bytes of the memory (map order, turn of day, day, kind).
    bool Write(FILE* file) const;
    // Reads the 768 bytes; false after a short read or a kind outside -1..7,
    // the memory then all -1.
    bool Read(FILE* file);

private:
    int side_;
};
