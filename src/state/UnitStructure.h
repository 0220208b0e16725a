#pragma once
// Unit structures (templates of unitstructure.txt) and the formation tree
// built from them. Templates are found by position; a template's children are
// template positions too.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class Roster;
struct FormationNode;

inline constexpr int kTemplateChildren = 10;
inline constexpr int kTemplateTeamTypes = 16;

struct UnitStructure {
    char name[64] = {};
    int16_t id = -1;
    uint8_t side = 255;
    uint8_t nation = 255;
    int32_t kind = -1;
    int32_t classId = -1;  // the formation's class; 6 stands apart from the numbering
    int32_t level = -1;
    std::vector<int16_t> children;
    int16_t headTeamType = -1;
    std::vector<int16_t> teamTypes;

    // Reads one template line; false when no line could be read or the name is empty.
    bool Read(FILE* file);
    void MakeName(const FormationNode* parent, char* out, size_t size) const;
    int OwnTeamCount() const;
    int TotalTeamCount() const;
    void AllTeamTypes(std::vector<int16_t>* list) const;
    int32_t Cost(int ignored, float infantryFactor, float vehicleFactor) const;
    FormationNode* Instantiate(const char* name, int32_t id, FormationNode* parent) const;
};

class UnitStructureTable {
public:
    UnitStructureTable() = default;
    // False for no file, an unreadable first line, a count of 0 or less, or
    // fewer template lines than the count; appends the templates read.
    bool Read(FILE* file);
    void Clear() { templates.clear(); }
    const UnitStructure* At(int n) const;
    int Count() const { return static_cast<int>(templates.size()); }
    // The formation tree of template n; null for an invalid n.
    FormationNode* Instantiate(int n, const char* name, FormationNode* parent);
    int32_t CostOf(int n, int ignored, float infantryFactor, float vehicleFactor) const;
    // True when no template reaches itself through its children (and the
    // depth of every tree stays within kMaxFormationDepth).
    bool IsAcyclic() const;
    // Hands out the next formation id (multiples of 256 from 256).
    int32_t TakeFormationId();

    int32_t nextFormationId = 256;
    std::vector<std::unique_ptr<UnitStructure>> templates;
};

// Nesting bound of formation trees (templates and saved nodes).
inline constexpr int kMaxFormationDepth = 16;
// Node bound of one saved formation tree.
inline constexpr int kMaxSavedFormationNodes = 4096;

// The table made by the data load (null before it and after shutdown).
extern UnitStructureTable* gUnitStructureTable;

// Loads unitstructure.txt into a new table (the data load's step): 1, or -1
// after a message. Checks the templates for cycles and their team types
// against the team-type tables.
int ReadUnitStructureFile(FILE* file, const char* path);
void FreeUnitStructureTable();

struct FormationNode {
    char name[64] = {};
    int32_t id = -1;
    std::vector<std::unique_ptr<FormationNode>> children;
    std::vector<std::unique_ptr<FormationNode>> inactiveChildren;
    uint8_t hasHeadTeam = 0;
    uint8_t held = 0;
    std::unique_ptr<Roster> roster;
    std::unique_ptr<Roster> reserve;
    FormationNode* parent = nullptr;
    const UnitStructure* templ = nullptr;

    FormationNode(const char* name, int32_t id, const UnitStructure* templ, FormationNode* parent);
    // Deep copy of other and its sub-tree under the given parent.
    FormationNode(const FormationNode& other, FormationNode* parent);
    ~FormationNode();
    FormationNode(const FormationNode&) = delete;
    FormationNode& operator=(const FormationNode&) = delete;

    int32_t Kind() const;
    int32_t Class() const;
    int32_t Level() const;
    int32_t TemplateId() const;
    bool HasTeams() const;
    bool HasAssignedTeams() const;
    int32_t Strength(bool assignedOnly) const;
    int AddChild(std::unique_ptr<FormationNode> node);
    void CollectHeldOrAssigned(std::vector<FormationNode*>* out);
    void CollectInactive(std::vector<FormationNode*>* out);
    bool AnyChildHeldOrAssigned() const;

    bool Write(FILE* file) const;

    // --- team movement and refit (FormationRefit.cpp)
    bool SetHeld(bool flag);
    bool HoldTeam(bool flag, int32_t formationId, int32_t slot, Roster* target);
    bool RenameTeam(int32_t formationId, const char* newName);
    bool TakeBackTeam(Roster& source, int row);
    bool TakeBackTeams(Roster& source);
    // nextSlot and remaining run on through the children. Mode 0 moves only
    // assigned teams (slot not -1), any other mode every team.
    bool DistributeTeams(Roster& target, int32_t& nextSlot, int& remaining, int mode);
    bool Attrition(float soldierLoss, float vehicleLoss, float classOneVehicleLoss);
    bool RepairReserve(Roster& target, float chance);
    void FindBestSoldier(uint8_t* rank, int16_t* rating, int* index, int32_t* formationId) const;
    bool Refit(Roster& pool);
    bool RefitChildren(Roster& pool);
    bool RefitFromReserve();
    bool RefitAncestors();
    bool EnsureHeadTeam(Roster& pool);
    bool CollapseToKind(int32_t kind);
};

using FormationList = std::vector<std::unique_ptr<FormationNode>>;

// Reads a node and its sub-tree from a save; null on a short or malformed
// block (a tree deeper than kMaxFormationDepth or larger than
// kMaxSavedFormationNodes is malformed).
std::unique_ptr<FormationNode> ReadFormationNode(FILE* file, FormationNode* parent);

// Moves element i of fromList to the end of toList; toList's new size, -1 when i is invalid.
int MoveFormationChild(FormationList& toList, FormationList& fromList, int i);

FormationNode* FindFormationById(const FormationList& list, int32_t id);
// The same search over a list of formations owned elsewhere: each node first,
// then each one's descendants.
FormationNode* FindFormationInList(const std::vector<FormationNode*>& list, int32_t id);
void CollectFormations(const FormationList& list, std::vector<FormationNode*>* out, int32_t classId, int32_t kind,
                       bool skipHeld);
void CollectFormationsOfClasses(const FormationList& list, std::vector<FormationNode*>* out,
                                const std::vector<int32_t>& classes, int32_t kind, bool skipHeld);
FormationNode* FindStrongestFormation(const FormationList& list, int32_t classId, bool skipHeld);
FormationNode* FindStrongestOfClasses(const FormationList& list, const std::vector<int32_t>& classes, bool skipHeld);

// The largest formation node id in the trees (0 when none); after forces are
// read from a save the table's counter is moved past it.
int32_t LargestFormationId(const FormationList& list);
void ReserveFormationIdsAbove(int32_t largestId);
