#pragma once
// Battle groups: the units the campaign moves between maps and sends into
// battle. Mobile groups (bgroups.txt rows) draw their teams from a campaign
// force; static groups (staticbgs.txt) garrison maps and keep their roster.
// The battle-group list holds the mobile groups first and the static ones at
// the end.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "state/Roster.h"

class GameState;
class CampaignForce;
class ForceList;
struct FormationNode;

// Bounds of a saved list: groups and teams per group.
inline constexpr int kMaxSavedBattleGroups = 512;
inline constexpr int kBattleGroupSlots = 21;
// Bound of the teams of a saved group's roster.
inline constexpr int kMaxSavedGroupTeams = 64;
inline constexpr int kNeverReturns = 175;
// The battle's per-side table of soldiers has room for this many soldiers a side.
inline constexpr int kSideSoldierEntries = 210;

// The network peer's record of a group's formation choice (52 bytes).
struct BGSlotChoice {
    int32_t unused = 0;
    int32_t position = -1;
    int32_t rootId = -1;
    int32_t slotIds[3] = {-1, -1, -1};
    int32_t teamIds[7] = {-1, -1, -1, -1, -1, -1, -1};
};

class BGROUP_data_class {
public:
    BGROUP_data_class() = default;
    BGROUP_data_class(const BGROUP_data_class& other);
    BGROUP_data_class& operator=(const BGROUP_data_class&) = delete;
    // Virtual: the list deletes static groups through this base.
    virtual ~BGROUP_data_class();

    uint8_t side = 255;
    int32_t position = -1;
    Roster roster;
    int32_t tableIndex = -1;
    int32_t kind = -1;
    int32_t forceIndex = -1;
    int32_t slotFormation[3] = {-1, -1, -1};
    int32_t supplyLevel = 0;
    int32_t supplyA = 0;
    int32_t supplyB = 0;
    int32_t returnTurn = -1;
    uint8_t bonusFlag = 0;
    uint8_t offMap = 1;
    int32_t strength = 512;
    int32_t previousStrength = 512;
    int32_t fatigue = 0;
    int32_t teamValueA = 0;
    int32_t teamValueB = 0;
    int32_t teamValueC = 0;
    int32_t previousTeamValues[3] = {};
    int32_t formationType = 0;
    int32_t screenValueA = 0;
    int32_t screenValueB = 0;
    // The force list the group's forceIndex refers to (set by its list).
    ForceList* forces = nullptr;

    virtual BGROUP_data_class* Clone() const;

    // --- the virtual operations
    int Refresh(GameState* gs);
    virtual int RebuildRoster(GameState* gs);
    virtual bool TurnUpdate(GameState* gs, bool dayChanged);
    virtual bool Resupply(GameState* gs);
    virtual int GetActiveFlag() const { return 0; }
    virtual bool IsStatic() const { return false; }
    virtual bool Write(FILE* file) const;
    virtual const RosterSoldierData* FindTeamLeader(int slot) const;
    virtual bool Withdraw(GameState* gs, bool lightLoss, int ignored, int32_t supplyState, int ignored2);
    virtual void EmptyHook() {}
    virtual int SlotTenValue() const { return -1; }

    // --- campaign values
    void SetSupplyLevels(int32_t a, int32_t b) {
        supplyA = a;
        supplyB = b;
    }
    void StampNextTurn(const GameState* gs);
    int32_t GetStampDay() const;
    void Recover(bool full);
    void ClearRecoveredFlag() { bonusFlag = 0; }
    int32_t AdjustStrength(int32_t delta);
    void AdjustWear(int32_t delta);
    int32_t AdjustedForceLevel() const;
    int32_t LossPercent() const;
    void UpdateForce(GameState* gs, int32_t a, int32_t turn, int32_t threshold);
    bool ApplyForceLoss(GameState* gs, int32_t percent, int32_t supplyState);

    // --- formations and teams (false, -1 or null without a force)
    CampaignForce* Force() const;
    FormationNode* GetForceRoot() const;
    FormationNode* GetSlotFormation(int slot) const;
    bool SlotKindFlag(int slot) const;
    // Releases the formations, then chooses a root (class 0, else any).
    bool HasFormations();
    bool ReleaseFormations();
    bool ReleaseTeamFormations(int32_t rootId);
    // The number of battle-group slots of formation slot 0..2; 0 otherwise.
    int SlotTeamCount(int slot) const;
    bool RebuildFromForce(GameState* gs);
    bool AutoChooseFormations(GameState* gs, bool rebuild);
    bool ChooseSlotFormation(int32_t formationId, int slot);
    bool AssignSlotTeams(int slot);
    bool AssignExtraTeams(const int32_t ids[7]);
    bool TopUpExtraFormations(int32_t ids[7]);
    // Also the battle-group screen's attach: one team of the force into the
    // first free place of formation slot 2's range.
    bool FillMissingTeams(int32_t formationId);
    // The force's formations of kind 3, each followed by its direct children
    // of kind 2 whose class is not 6; true when the list is not empty.
    bool CopyKind3Formations(std::vector<FormationNode*>* list) const;
    // The force's detached formations of kind 8 or below.
    void AppendKind8Formations(std::vector<FormationNode*>* list) const;
    // Roster team `row` back to its formation in the force; false for -1, a
    // bad row or without a force.
    bool SyncTeamWithForce(int row);
    bool SelectMainFormation(int n, GameState* gs);
    bool MergeForceFrom(BGROUP_data_class* other, GameState* gs);
    void ExportSlotChoice(BGSlotChoice* record) const;
    bool ApplySlotChoice(const BGSlotChoice* record);

    // --- roster queries
    int FindTeamBySlot(int32_t slot) const { return roster.FindTeamBySlot(slot); }
    bool SetTeamName(int32_t formationId, const char* name);
    int32_t TotalTeamValue() const;
    void RecountTeams(bool keepPrevious);
    // Every roster team back to the force (true without teams).
    bool ReturnTeams();

protected:
    friend class BattleGroupList;
    // Reads the common fields of the saved form after side, kind and position.
    bool ReadBody(FILE* file);
    bool WriteBody(FILE* file) const;
};

class BGROUP_static_data_class : public BGROUP_data_class {
public:
    BGROUP_static_data_class() = default;
    BGROUP_static_data_class(const BGROUP_static_data_class& other) = default;

    int16_t active = 0;

    BGROUP_data_class* Clone() const override;
    int RebuildRoster(GameState*) override { return 0; }
    bool TurnUpdate(GameState* gs, bool dayChanged) override;
    bool Resupply(GameState*) override { return true; }
    int GetActiveFlag() const override { return active; }
    bool IsStatic() const override { return true; }
    bool Write(FILE* file) const override;
    const RosterSoldierData* FindTeamLeader(int) const override { return nullptr; }
    bool Withdraw(GameState* gs, bool lightLoss, int ignored, int32_t supplyState, int ignored2) override;
    int SlotTenValue() const override { return 0; }

    // Cell of the values row of the garrison's strength line; -1 unless active.
    int32_t StrengthLineValue(int cell) const;

    friend class BattleGroupList;
};

// The pointValue of roster team row; 0 for an invalid row.
int32_t RosterTeamValue(const Roster& roster, int row);

// The kind of a BG kind: 1 gives 1, 2 gives 2, 5 gives 4, every other kind 0.
int32_t ClassOfBGKind(int32_t kind);

class BattleGroupList {
public:
    BattleGroupList() = default;
    BattleGroupList(const BattleGroupList&) = delete;
    // Deep copy; keeps this list's owner and forces.
    BattleGroupList& operator=(const BattleGroupList& other);

    std::vector<std::unique_ptr<BGROUP_data_class>> groups;
    int staticCount = 0;
    int32_t battleGroup[2] = {-1, -1};
    // The game state that holds the list and its forces (set by the game state).
    GameState* owner = nullptr;
    ForceList* forces = nullptr;

    int Count() const { return static_cast<int>(groups.size()); }
    BGROUP_data_class* At(int i) const { return i >= 0 && i < Count() ? groups[i].get() : nullptr; }
    int FirstOfSide(uint8_t side) const;
    int FindByTableIndex(int32_t tableIndex) const;
    int32_t KindOf(int i) const;
    int FindGarrison(int map) const;
    // False (nothing added) for a row outside bgroups.txt.
    bool AddBG(int32_t tableIndex, int32_t forceIndex, int32_t arrivalTurn, int32_t ignored, bool ownMap);
    // False (nothing added) for an entry outside staticbgs.txt.
    bool AddStaticBG(int32_t entryIndex, int32_t arrivalTurn, uint8_t bonusFlag);
    // Hands the group's soldiers to the battle's per-side table; false for a
    // side or group that does not exist.
    bool SetBattleBG(int side, int i);
    bool RebuildAll();
    bool Write(FILE* file) const;
    // False on a short or malformed block (the list is then empty).
    bool Read(FILE* file, int32_t stamp);
    void Free();
};
