#pragma once
// Wrecks: vehicles destroyed in earlier battles (or laid by the battle's
// random damage), placed on the map by the battle set-up and drawn as
// ground decorations for the whole battle: each a shadow from its type's
// hull shadow set and a burnt-hull picture (texture picture 700 + type of
// kind 14, from Wrecks.azp), turned to the wreck's direction.
//
// The list is made at battle set-up and emptied at teardown; nothing is
// added while the battle runs. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

struct BattleSetupState;
struct RotatedSprite;

inline constexpr int kWreckPictureBase = 700;
inline constexpr int kWreckPictureKind = 14;
inline constexpr int kWreckShadowDepth = -10;
inline constexpr int kWreckPictureDepth = 3;
// More wrecks than any set-up lays (it keeps at most 22); further ones are refused.
inline constexpr int kWreckListLimit = 256;

struct WreckNode {
    int x = 0, y = 0;          // map point: the centre of the tile's element
    int vehicleType = -1;
    int shadowSet = -1;        // bank slot of the type's hull shadow set, -1 none
    int shadowFrame = -1;      // frame of that set for the direction, -1 none
    float angle = 0;           // radians of the direction
    RotatedSprite* picture = nullptr;  // owned
};

class WreckList {
public:
    WreckList() = default;
    ~WreckList();
    WreckList(const WreckList&) = delete;
    WreckList& operator=(const WreckList&) = delete;

    // A wreck of the vehicle type on the tile's element, facing direction
    // 0..7: its point, angle, picture, and the type's hull shadow set
    // (looked up by name; loaded from Shadows.azp the first time the name is
    // seen) with the frame of entry direction x 16 / 2 of the set's first
    // sequence. Refused (false) for a type outside the vehicle table, a tile
    // off the map, an element outside 0..15, a direction outside 0..7 or a
    // full list.
    bool Add(int vehicleType, int tile, int element, int direction);
    // Frees every node and its picture (teardown, shutdown).
    void Clear();

    int Count() const { return static_cast<int>(nodes_.size()); }
    // Newest first: node 0 is the last one added.
    const WreckNode& At(int i) const { return nodes_[nodes_.size() - 1 - static_cast<size_t>(i)]; }
    // The set of the last shadow set name looked up (-1 none yet).
    int LastShadowSet() const { return lastShadowSet_; }

private:
    std::vector<WreckNode> nodes_;  // oldest first
    int lastShadowSet_ = -1;
};

// The battle's one wreck list.
WreckList& TheWreckList();

// The bank slot of a vehicle type's hull shadow set (its name
// "<hull>_norm_sh.spr"), loading it from Shadows.azp when the name is new;
// -1 for a type outside the table or a full name table.
int LoadHullShadowSet(int vehicleType);

// At battle start: every wreck the set-up laid, in its order, added to the list.
void AddSetupWrecks(const BattleSetupState& setup);
// At battle start, after the damage marks: for each wreck of the list its
// shadow (its set and frame, depth -10) and its picture (a rotated picture
// entry, depth 3), both at its point, as ground decorations.
void DrawWrecks();
