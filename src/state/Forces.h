#pragma once
// Campaign forces: one side's organised troops made from a force pool entry,
// one formation tree per unit line; battle groups draw their formations and
// teams from them. The force list of the campaign state holds every force.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "state/Replacements.h"
#include "state/UnitStructure.h"

struct ForcePoolEntry;

// Bounds of a saved force.
inline constexpr int kMaxSavedForces = 256;
inline constexpr int kMaxSavedTrees = 256;
inline constexpr int kMaxSavedClasses = 16;

class CampaignForce {
public:
    CampaignForce() = default;
    CampaignForce(const CampaignForce& other);
    CampaignForce& operator=(const CampaignForce&) = delete;
    ~CampaignForce();

    std::vector<int32_t> classes;
    int16_t id = -1;
    FormationNode* root = nullptr;
    FormationList trees;
    std::vector<FormationNode*> available;
    std::vector<FormationNode*> detached;
    std::unique_ptr<ReplacementPool> replacementPool;
    ForcePoolEntry* poolEntry = nullptr;  // in gForcePoolTable, which keeps the scheduled changes' done flags

    // --- life cycle
    void BuildFromPool(ForcePoolEntry& entry, int32_t turn, int32_t strengthSetting);
    void Assign(const CampaignForce& other);
    void Clear();

    // --- queries
    uint8_t Side() const;
    FormationNode* FindAvailable(int32_t formationId) const;
    FormationNode* FindFormation(int32_t formationId, bool* foundInTrees, bool* foundInactive) const;
    void CollectInactive(std::vector<FormationNode*>* list) const;
    bool IsInTree(int32_t rootId, int32_t formationId) const;
    void CollectAvailableOfKind(std::vector<FormationNode*>* list, int32_t kind) const;
    void CollectDetachedUpToKind(std::vector<FormationNode*>* list, int32_t kind) const;
    void CollectHeldOrAssignedAvailable(std::vector<FormationNode*>* list) const;
    void CollectHeldOrAssignedDetached(std::vector<FormationNode*>* list) const;
    int32_t TeamFormationIdAt(int n) const;
    int32_t SizeClass() const;
    // Average root level plus 1. A force without trees counts as one tree, so
    // the merged-away force of a battle group reports 1 instead of dividing by zero.
    int32_t AverageLevel() const;
    int32_t AssignedPercent() const;

    // --- formations and teams for battle groups
    void SetClasses(int32_t code);
    bool RebuildAvailable();
    bool RebuildDetached(bool collapse);
    bool SetRoot(int32_t formationId, bool releaseOld);
    int32_t ChooseRoot(int32_t classId);
    int32_t ChooseFormation(int32_t formationId, int32_t slotKind, int32_t classId);
    int32_t ChooseFromRoot(int32_t slotKind);
    bool SetHeldById(int32_t formationId, bool flag);
    bool HoldTeamById(int32_t formationId, bool flag, int32_t slot, Roster* target);
    // True when the team was found and renamed.
    bool RenameTeamById(int32_t formationId, const char* name);
    bool ReleaseAll();
    int HoldDetachedTeams(int n, int32_t firstSlot, int16_t balanceA, int16_t balanceB);

    // --- returning teams
    bool ReturnTeam(Roster& roster, int row);
    bool ReturnFormationTeams(Roster& roster, int32_t formationId);
    bool ReturnAllTeams(Roster& roster);

    // --- changes over time
    bool ApplyScheduledChanges(int32_t turn, int32_t ignored, int32_t threshold);
    bool AdoptTrees(CampaignForce* other);

    // --- replacements, resupply and losses (ForceSupply.cpp)
    bool CollectReplacements();
    bool Resupply(int32_t level, bool bonus);
    void ApplyDayAvailability(const ForcePoolEntry& entry, int32_t day, int32_t strengthSetting);
    // Random losses; the chances are truncated to whole percents in single precision.
    bool Attrition(float soldierLoss, float vehicleLoss, float classOneVehicleLoss);
    bool RefitAll();

    // --- saved form
    bool Write(FILE* file) const;
    // False on a short or malformed block (the force is then empty).
    bool Read(FILE* file, int32_t stamp);

private:
    void DropTreeFromLists(const FormationNode* tree);
    bool AfterReturn(FormationNode* formation, bool foundInTrees, bool foundInactive, bool result);
};

class ForceList {
public:
    ForceList() = default;
    ForceList(const ForceList&) = delete;
    ForceList& operator=(const ForceList&) = delete;

    std::vector<std::unique_ptr<CampaignForce>> items;
    int Count() const { return static_cast<int>(items.size()); }
    CampaignForce* At(int i) const { return i >= 0 && i < Count() ? items[i].get() : nullptr; }

    bool AddFromPool(int poolIndex, int32_t strengthSetting, int32_t turn);
    bool HasPool(int16_t poolId) const;
    int IndexOfPool(int16_t poolId) const;
    bool NoForceOfSide(uint8_t side) const;
    void Clear() { items.clear(); }
    void Free() { items.clear(); }
    void Assign(const ForceList& other);
    bool Write(FILE* file) const;
    // False on a short or malformed block or a count above kMaxSavedForces.
    bool Read(FILE* file, int32_t stamp);
    // The largest formation id in every force's trees (0 when none).
    int32_t LargestFormationId() const;
};
