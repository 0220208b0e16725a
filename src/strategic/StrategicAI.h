#pragma once
// The strategic computer opponent. It plays one side, given when it is made.
// Once a turn, before the end of turn applies any order, TakeTurn values
// every map for each of its battle groups (BGs), gives each a target and the
// first step toward it, sorts out BGs that crowd onto one map, orders moves
// or holds, and spends the side's allowances on strikes, bombardments,
// re-supply and battle support. Every order goes through the StrategicMap's
// own operations, with the same checks and allowances as a player's.
// Between turns it remembers the strongest enemy BG kind it has seen on each
// map, and when; that memory is saved with the game.
//
// The map makes one for the side the local player does not play (none in a
// network game); a test or the headless runner may attach a second one for
// the local side (StrategicMap::SetSecondOpponent). The opponent holds no
// pointer to its map: every call names it, so a load that replaces the
// map's game leaves nothing dangling. Deterministic: 32-bit float scores,
// stable sorts, and GameRandom drawn only by the crowding tie-break.
// Main thread only.
#include <cstdint>
#include <cstdio>

class StrategicMap;
class StrategicNode;

inline constexpr int kEnemyMemoryMaps = 64;
inline constexpr int kEnemyMemoryBytes = kEnemyMemoryMaps * 12;  // 768 in a saved game

inline constexpr int kAIBGs = 64;              // per-BG tables, indexed by battle-group index
inline constexpr int kAIMaps = 64;             // per-map tables and candidate entries
inline constexpr int kAIConflictRounds = 200;  // the crowding loop's bound
inline constexpr int kAIKinds = 8;             // kinds 0..7 index the kind weights

// One map's memory; every field -1 when nothing is remembered.
struct EnemyMemory {
    int32_t turnOfDay = -1;
    int32_t day = -1;
    int32_t kind = -1;  // the bgroups.txt kind column, -1..7
    bool operator==(const EnemyMemory&) const = default;
};

// One entry of a BG's candidate list.
struct AICandidate {
    float score = 0.0f;
    uint8_t map = 255;
    uint8_t firstStep = 255;  // the neighbour map on the way to it, 255 none
    bool operator==(const AICandidate&) const = default;
};

class StrategicAI {
public:
    // side: 0 or 1, kept by Reset.
    explicit StrategicAI(int side);

    int Side() const { return side_; }
    // 0 most defensive .. 4 most aggressive; 2 at the start.
    int Stance() const { return stance_; }

    EnemyMemory memory[kEnemyMemoryMaps];

    // --- the turn
    // Reset, Collect, UpdateStance, ComputeMapValues, ScoreDistances,
    // ScoreTargets, AssignTargets, IssueMoveOrders, IssueSupportOrders.
    void TakeTurn(StrategicMap& map);
    // Everything but the side and the memory cleared: no targets, stance 2.
    void Reset();
    // The first step of the BG's best candidate; -1 when it has none.
    int TargetOfBG(int bgIndex) const;

    // --- the memory
    // At the end of the map's EndTurn: the strongest enemy kind seen on each map.
    void NoteEnemies(const StrategicMap& map);
    // After a battle: a map's memory is dropped unless a visible enemy BG
    // there has the remembered kind.
    void ForgetStale(const StrategicMap& map);
    // Every map's memory to -1.
    void ForgetAll();
    // The 768 bytes of the memory (map order, turn of day, day, kind).
    bool Write(FILE* file) const;
    // Reads the 768 bytes; false after a short read or a kind outside -1..7,
    // the memory then all -1.
    bool Read(FILE* file);

    // --- the terrain weights: 2.0 for terrain class 0, 1.0 for class 2, else
    // 0.0 (every map past the map's count too). The map fills them when it
    // makes or attaches an opponent.
    void FillTerrainWeights(const StrategicMap& map);
    float TerrainWeight(int map) const;

    // --- the steps of TakeTurn, for the tests
    void Collect(const StrategicMap& map);
    void UpdateStance(const StrategicMap& map);
    void ComputeMapValues(const StrategicMap& map);
    void ScoreDistances(StrategicMap& map);
    void ScoreTargets(const StrategicMap& map);
    void AssignTargets(StrategicMap& map);
    void IssueMoveOrders(StrategicMap& map);
    void IssueSupportOrders(StrategicMap& map);

    // --- what a turn left, for the tests and the fuzz target
    int OwnCount() const { return ownCount_; }
    int OwnBG(int i) const { return i >= 0 && i < kAIBGs ? own_[i] : -1; }
    float MapValue(int map) const { return map >= 0 && map < kAIMaps ? mapValues_[map] : 0.0f; }
    // The BG's target map (a neighbour of its node), 255 none.
    uint8_t Target(int bgIndex) const { return ValidIndex(bgIndex) ? targets_[bgIndex] : 255; }
    const AICandidate* Candidates(int bgIndex) const { return ValidIndex(bgIndex) ? candidates_[bgIndex] : nullptr; }
    int32_t BGValue(int bgIndex) const { return ValidIndex(bgIndex) ? bgValues_[bgIndex] : 0; }
    int32_t SideTotal(int which) const { return which == 0 ? ownTotal_ : enemyTotal_; }  // 0 own, 1 enemy
    // The number of ResolveConflict calls in the last AssignTargets.
    int ConflictRounds() const { return conflictRounds_; }

    // The kind weights: 3, 2, 6, 5, 4, 1, 7, 15 for kinds 0..7; a kind
    // outside 0..7 is taken as 0.
    static float KindWeight(int kind);

private:
    friend struct StrategicAITestAccess;  // the tests' fixtures of the inner tables
    static bool ValidIndex(int i) { return i >= 0 && i < kAIBGs; }
    // The crowding loop (at most kAIConflictRounds resolutions).
    void ResolveCrowding(const StrategicMap& map);
    // A BG's target moved off its own maps when it can be (the diagnostic line when not).
    void AvoidOwnMaps(const StrategicMap& map);
    // The weaker of two own BGs on a target node stays for a much stronger one.
    void YieldToStronger(const StrategicMap& map);
    float StanceBonus(const StrategicMap& map, int b, int k, const StrategicNode& n) const;
    // n null: the BG's need wherever it stands.
    float BGNeed(const StrategicMap& map, int b, const StrategicNode* n) const;
    void SetNextHops(StrategicMap& map);
    int FindConflict(const StrategicMap& map);
    void ResolveConflict(const StrategicMap& map, int a);
    bool OnFront(const StrategicMap& map, int bg) const;
    int BestStrikeMap(const StrategicMap& map) const;
    // The weakest (or strongest) own BG on a front node without the flag.
    int FrontBG(const StrategicMap& map, const uint8_t* flags, bool strongest) const;
    int NeediestSupplyBG(const StrategicMap& map) const;
    void AirOrders(StrategicMap& map, int n);
    void AirResupplyOrders(StrategicMap& map, int n);
    void NavalOrders(StrategicMap& map, int n);
    void MortarOrders(StrategicMap& map, int n);

    int side_;
    int stance_ = 2;
    int32_t own_[kAIBGs];
    int ownCount_ = 0;
    uint8_t airResupplied_[kAIBGs];
    uint8_t airSupported_[kAIBGs];
    uint8_t mortarSupported_[kAIBGs];
    uint8_t navalSupported_[kAIBGs];
    uint8_t struck_[kAIMaps];
    uint8_t crowding_[kAIBGs][kAIBGs];
    float mapValues_[kAIMaps];
    uint8_t targets_[kAIBGs];
    AICandidate candidates_[kAIBGs][kAIMaps];
    int32_t bgValues_[kAIBGs];
    int32_t ownTotal_ = 0;
    int32_t enemyTotal_ = 0;
    float terrainWeights_[kAIMaps];
    int conflictRounds_ = 0;
};
