#pragma once
// The computer commander's records as the command layer reads them: the
// BattleAI object with its Reset values, its AI groups, and the command
// layer's small predicates and queries over classes, positions, groups and
// riding teams. Until the commander runs, the records keep their Reset
// values, so every query gives its "none" answer.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/MapPosition.h"

class CommandTeam;
class CommandOrderRecord;

inline constexpr int kAIGroupsPerSide = 5;
inline constexpr int kAIGroupMembers = 10;

struct AIGroup {
    int8_t index = -1;                    // 0..4; 255 (-1) after clearing
    int8_t memberCount = 0;
    CommandTeam* members[kAIGroupMembers] = {};
    int8_t roles[kAIGroupMembers] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t classPresent[6] = {};         // a steady member of mobility class 0..5
    MapPosition anchor;
    MapPosition centre;
    uint8_t mission = 255;
    uint32_t missionData = 0;
    uint8_t replanRequest = 0;
    int8_t phase = -1;
    uint8_t stepDone = 0;
    int16_t stepStamp = -1;
    int16_t waitPeriods = -1;
    uint8_t reserve = 0;

    // --- the group's route, target and members' step (AIGroups.cpp) ---
    std::optional<MapPosition> target;
    std::vector<MapPosition> route;       // waypoints of the planned route, first first
    int routeCursor = -1;                 // index into route; -1 none
    std::optional<MapPosition> waypoint;  // where the members are sent now
    std::unique_ptr<PathPlanner> pathPlanner;  // the group's own, made on first use
    std::unique_ptr<RouteRecord> search;       // the route search in progress
    uint8_t memberDone[kAIGroupMembers] = {};

    void AddTeam(CommandTeam* team);
    bool RemoveTeam(CommandTeam* team);
    int FindMember(const CommandTeam* team) const;  // 0..9, 255 none
    void RecomputeClassPresence();
    void AssignRoles();
    void ClearMission();
    bool SetMission(int mission, const MapPosition& position);
    void ClearStep();
    void SetWaypoint(const MapPosition* position);
    void ClearRoute();
    bool SetAnchor(const MapPosition& position);
    const MapPosition& ComputeCentre();
    bool PlanRoute();
    bool AdvanceWaypoint();
    bool IsMemberDone(int i) const;
    void ClearDoneFlags();
    bool HasSteadyMember() const;
    bool AllSteadyMembersDone() const;
    bool AnyMemberRecentlyEngaged() const;
    bool AnyMemberKnown() const;
    // 8, 12 or 1: the class the group's routes are planned for.
    int RepresentativeClass() const;
    // The mission's next step (GroupMissions.cpp).
    bool Step(int aggression);

    // 4, 3, 2 or 1 for the highest of these mobility classes present, else 5
    // when class 5 is present, else 0.
    int DominantMobilityKind() const;
    void Clear() { *this = AIGroup(); }
};

// --- the commander's side records: statistics, objective points, personality ---------

// One side's force statistics (refreshed once per command period).
struct SideForceStats {
    int8_t side = -1;
    int16_t cellSpaceTotal = 0;
    int16_t teamCount = 0;
    int16_t steadyCount = 0;
    int16_t mobilityCount[6] = {};
    int16_t supportTeamCount = 0;
    int16_t strengthSum = 0;
    int16_t baseStrengthSum = 0;
    int16_t averageFirepower = 0;
    int16_t averageMorale = 0;
    int16_t stamp = -2;

    // Once per period: the side's command teams counted anew (Commander.cpp).
    void Refresh(int16_t period);
};

// Victory-location points of both sides.
struct ObjectiveScore {
    int32_t startPoints[2] = {};
    int32_t points[2] = {};
    int32_t change[2] = {};
    int32_t totalStart = 0;
    int16_t refreshStamp = -2;
    int16_t changeStamp = -2;

    // Both sides' points of the battle's map (Commander.cpp).
    void Init(int16_t period);
    // Once per period; the points stay as they were once the total changed.
    void Refresh(int16_t period);
    // points(side) x 100 / totalStart; 0 when totalStart <= 0 or a bad side.
    int SharePercent(int side) const;
    // Periods since the last change of points; 0 before any or when negative.
    int PeriodsSinceChange(int16_t period) const;
};

// The profile bytes of the side's battle group (byte 1 aggression, byte 2
// stance bias, byte 3 boldness) and the plans the side may choose.
struct AIPersonality {
    int8_t profile[4] = {};
    uint8_t planFlags[18] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The side's battle-group profile, reordered from the file's order, and
    // the 18 plan flags (18 draws) (BattlePlans.cpp).
    void Load(int side);
    int aggression() const { return profile[1]; }
    int stanceBias() const { return profile[2]; }
    int boldness() const { return profile[3]; }
};

// Per-side commander fields beside BattleAISide's.
struct CommanderSideRecord {
    AIPersonality personality;
    int32_t battleGroupIndex = -1;
    SideForceStats statsAtStart;
    SideForceStats statsNow;
    uint8_t planCounters[3] = {};   // hold, advance, reserve groups
    // Tallies for the runner's summary (not read by any rule).
    int32_t stanceChanges = 0;
    int32_t missionsGiven = 0;
    int32_t supportCalls = 0;
};

// --- end of the commander's block --------------------------------------------------------

struct BattleAISide {
    int8_t baseStance = -1, stance = -1, initialStance = -1, boldestStance = -1, plan = -1;
    int8_t attackerMark = -1;
    uint8_t mainDirection = 255;
    uint8_t enemyDirection = 255;
    MapPosition sidePosition;
    AIGroup groups[kAIGroupsPerSide];
    uint8_t committed = 0;
    CommanderSideRecord commander;   // the commander's fields (Commander.h)
};

class BattleAI {
public:
    int8_t aiSide = -1;                   // 255: the computer plays neither side
    int8_t playerSide = -1;
    int8_t leadingSide = -1;
    uint8_t battleConditions = 1;
    uint8_t mapIndex = 255;
    BattleAISide sides[2];
    MapPosition centrePosition;
    int8_t endState = -1;
    int8_t previousEndState = -1;
    int16_t replanInterval = 1000;
    uint8_t airAvailable = 0, airReady = 0;
    int16_t airStamp = -10;
    uint8_t mortarAvailable = 0, mortarReady = 0;
    int16_t mortarStamp = -10;
    uint8_t artilleryAvailable = 0, artilleryReady = 0;
    int16_t artilleryStamp = -10;
    uint8_t demolitionReady = 0;
    ObjectiveScore objectiveScore;   // the commander's (Commander.h)

    // Every field back to its value at program start.
    void Reset() { *this = BattleAI(); }

    // --- the commander (Commander.cpp, BattlePlans.cpp, SupportCalls.cpp) ---
    // Per-side queries; neutral answers for a side other than 0 or 1.
    int ForceRatio(int side) const;
    int StrengthLossPercent(int side) const;
    int ValueLossPercent(int side) const;
    bool IsNotDominant(int side) const;
    void UpdateLeadingSide();
    // The stance machine: the new stance (the caller stores it); one draw on
    // every call for a side 0 or 1.
    int UpdateStance(int side, bool atStart);
    void UpdateEndState();
    bool WantsBattleEnd();
    void Surrender();
    bool TimeToCommit(int side);
    void CommitReserves(int side);
    // The freed command team leaves its group; false when it is null, in no
    // group or of neither side (FreeCommandTeam, through the order services).
    bool ReleaseTeam(CommandTeam* team);
    // The periodic step (every 100 clock units, from the command layer's update).
    void Tick();
    bool StepSide(int side);
    void FlagGroupsForReplan();
    // Plans, personality and groups.
    void FormGroups();
    void FirstPlan(int side, int other, int stance);
    void ChangePlan(int side, int other, int stance);
    int PlanScore(int side, int other, int plan) const;
    void ApplyPlan(int side, int other);
    void ResetGroupMissions(int side);
    // Support calls and the bridge.
    void UpdateSupportReadiness();
    void CallAirStrike();
    void CallMortarBarrage();
    void CallArtilleryBarrage();
    void BridgeDemolitionPlan();
    // --- the battle start (BattleAIStart.cpp) and the deployment's setters ---
    // Battle start: sides, objective points, statistics, the sector cell
    // grid with the reference positions and directions, base stances, the
    // sector evaluation, groups, personalities, first stances and plans,
    // the re-plan interval and the support bytes.
    void Init();
    // A direction above 7 stores 255 and returns false; a side other than 0
    // or 1 returns false.
    bool SetMainDirection(int side, int direction);
    bool SetEnemyDirection(int side, int direction);
    // sidePosition of zone 0 or 1, centrePosition for any other zone.
    MapPosition ReferencePosition(int zone) const;
    // 255 for a side other than 0 or 1 or a group above 4.
    int GroupMissionOf(int side, int group) const;
    // An invalid position for a side other than 0 or 1 or a group above 4.
    MapPosition GetGroupCentre(int side, int group) const;

    // --- groups and their missions (AIGroups.cpp, GroupMissions.cpp) ---
    int FindFirstGroupWithMission(int side, int mission) const;  // 255 none
    int FindLastGroupWithMission(int side, int mission) const;
    int GetTeamRole(const CommandTeam* team) const;               // -1..4, 255 none
    int GetTeamGroupStepKind(const CommandTeam* team) const;      // 0..3
    void UpdateGroupStepsDone();
    void PlanMissions(int side, int otherSide);
    int ChooseMission(int side, int group);
    bool ChooseGroupMission(int side, int group);
    std::optional<MapPosition> FindVictoryTarget(int side, int group, int mission);
    std::optional<MapPosition> SearchTargetCell(int side, int group, int mission);
    int32_t TargetCellScore(int side, int group, int kind, const MapPosition& centre, const MapPosition& cell,
                            int mission) const;

    // --- the group's order for a member (team/TeamPlans.cpp, which asks it
    // in the plan stage) ---
    std::unique_ptr<CommandOrderRecord> GroupOrderForTeam(CommandTeam* team);
};

// The battle's records (its BattleState holds them): the commander, the
// sector evaluation (SectorEvaluationOf) and the sector cell grid
// (SectorCellGridOf). A battle's first use makes them with the values of a
// fresh record.
BattleAI& CurrentBattleAI();
// Teardown: the commander back to its Reset values, the evaluation cleared
// and the grid freed (nothing when the battle never made them).
void ResetBattleAIRecords();

// --- class tests (command-team classes 0..20) --------------------------------------------

bool IsFootClass(int commandClass);      // below 8, and 17
bool IsStaticClass(int commandClass);     // 14, 15, 16
bool IsSupportClass(int commandClass);   // 17, 18, 19

// --- positions ----------------------------------------------------------------------------

bool SameCellAndSub(const MapPosition& a, const MapPosition& b);
bool IsCellOnGrid(const MapPosition& p);

// --- commander queries --------------------------------------------------------------------

bool IsTeamUnderGroupCommand(const CommandTeam* team);
// 0 gives 2, 1 gives 1, 2 gives 0, anything else 255.
int ReverseBand(int band);

// --- riding teams -------------------------------------------------------------------------

CommandTeam* FindCarrierCommandTeam(const CommandTeam* team);
void DismountIfCarrying(CommandTeam* team);
bool CanRideWith(const CommandTeam* a, const CommandTeam* b);
