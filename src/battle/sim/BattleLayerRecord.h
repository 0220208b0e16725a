#pragma once
// A per-battle record that a layer above the simulation keeps (the battle
// AI's commander with its sector evaluation and sector cell grid). The
// battle's BattleState owns it, so it lives and dies with the battle like
// every other battle value; the simulation only holds it and never looks
// inside. The owning layer makes it on first use (a fresh record holds its
// Reset values) and reaches it through the slot.
#include <memory>

class BattleLayerRecord {
public:
    virtual ~BattleLayerRecord() = default;
    // Every value back to the one a fresh record holds.
    virtual void Reset() = 0;
};

// The slot in BattleState: empty until the owning layer fills it. A
// BattleState made anew (battle preparation, teardown) starts empty again.
struct BattleLayerSlot {
    std::unique_ptr<BattleLayerRecord> record;
};
