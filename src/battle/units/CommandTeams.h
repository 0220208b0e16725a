#pragma once
// The command layer's record of a team (CommandTeam): the object orders are
// given to, that the computer commander groups and moves and that the path
// planner searches for. Every battle team gets one when the battle begins;
// the start deployment also makes marker teams, which stand for a planned
// position and have no battle team. The records are kept in one global list
// (a new team goes to the head) from which four further lists are rebuilt
// whenever it changes; every list keeps the global order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/map/MapPosition.h"
#include "battle/units/UnitHooks.h"

struct BattleTeam;
class CommandTeam;

// The command layer's order. The orders subsystem derives its full record
// from this; the unit rules read only these fields.
class CommandOrder {
public:
    virtual ~CommandOrder() = default;
    int32_t type = 0;
    CommandTeam* targetTeam = nullptr;
    CommandTeam* secondTeam = nullptr;
    int16_t targetSerial = -1;        // the target team's serial id
    MapPosition goal;
    uint8_t quiet = 0;
    uint32_t newOrderFlags = 0;
    uint8_t facing = 255;
    std::unique_ptr<CommandOrder> next;  // the rest of a queued chain
};

// Bits of flags A.
enum CommandFlagA : uint32_t {
    kCmdPlaced = 1u << 0,
    kCmdPlacedByPlayer = 1u << 1,
    kCmdMovable = 1u << 2,
    kCmdStartDeployed = 1u << 4,
    kCmdCanFireSmoke = 1u << 5,
    kCmdCreated = 1u << 6,
};
// Bits of flags C.
enum CommandFlagC : uint32_t {
    kCmdHandled = 0x400,
    kCmdMark = 0x800,
    kCmdFireTarget = 0x1000,
    kCmdPlanningTurn = 0x2000,
    kCmdInitiativeTaken = 0x4000,
    kCmdReportNoted = 0x8000,
    kCmdLongMovePause = 0x10000,
    kCmdOrderFinished = 0x20000,
    kCmdCreatedC = 0x40000,
    kCmdAvailable = 0x80000,
    kCmdWatchCount = 0x700000,
    kCmdReplan = 0x800000,
    kCmdReclassed = 0x1000000,
    kCmdPlanningFlagB = 0x2000000,
    kCmdStatic = 0x4000000,
};
// Flag C bits cleared at creation: the planning, initiative, report, pause,
// order-finished and watch bits, and the reclassed and second planning bits.
inline constexpr uint32_t kCmdCreationClearedC = kCmdPlanningTurn | kCmdInitiativeTaken | kCmdReportNoted |
                                                 kCmdLongMovePause | kCmdOrderFinished | kCmdWatchCount |
                                                 kCmdReclassed | kCmdPlanningFlagB;

class CommandTeam {
public:
    std::string name;
    int8_t side = 0;
    uint8_t commandClass = 0;
    int8_t mobilityClass = -1;
    uint32_t real = 0;                 // 1 backed by a battle team, 0 a marker team
    int32_t controller = 0;            // 0 computer, 1 static, 2 player or network
    uint32_t reporting = 0;
    uint32_t sightKind = 0;
    MapPosition position;
    int16_t serial = 0;
    uint8_t facing = 254;
    int16_t strength = 0;
    int16_t baseStrength = 0;
    int16_t maxStrength = 0;
    int16_t maxBaseStrength = 0;
    int16_t morale = 0;
    uint16_t firepower = 0;
    uint8_t steady = 0;
    int16_t memberCount = 0;
    int16_t moving = 0;
    int16_t cellSpace = 0;
    int16_t moveRate = 140;
    int16_t initiativeDelay = 30;
    int32_t ownerLink = -1;
    uint8_t aiGroup = 255;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    uint32_t rangeWord = 0;
    BattleTeam* battleTeam = nullptr;
    uint16_t routeNode = 0xFFFF;
    int16_t secondRouteNode = -1;
    std::unique_ptr<CommandOrder> currentOrder;
    std::unique_ptr<CommandOrder> queuedOrder;   // head of the queued chain
    std::unique_ptr<TeamPlanRecord> teamPlan;
    uint32_t flagsC = 0;
    uint8_t layerBytes[6] = {};        // owned by the command layer
    int16_t shootersAssigned = 0;
    MapPosition planningPosition;
    int16_t savedSubPosition = 0;
    int16_t lastInitiativeCheck = 0;
    int16_t lastContactPeriod = -1;
    uint8_t goalFacing = 255;
    std::unique_ptr<TileListRecord> tileList;
    CommandTeam* assignedTarget = nullptr;
    CommandTeam* savedTarget = nullptr;
    void* candidateList = nullptr;     // the fire allocation's (owned there)
    int16_t typeOneOrders = 0;
    std::unique_ptr<PathPlannerRecord> pathPlanner;
};

// The global list, the lists rebuilt from it and the counters.
class CommandTeamLists {
public:
    std::vector<std::unique_ptr<CommandTeam>> global;  // head first
    std::vector<CommandTeam*> real;
    std::vector<CommandTeam*> side[2];
    std::vector<CommandTeam*> sideReal[2];
    int16_t serialCounter = 0;
    int32_t nameCounter = 0;
    bool freeingAll = false;
    bool listsChanged = false;
};

CommandTeamLists& CommandTeamsOf();

// --- creation and freeing --------------------------------------------------------------

// Null when the side is not 0 or 1 or the real flag not 0 or 1.
CommandTeam* CreateCommandTeam(const std::string& nameText, int side, const MapPosition* position,
                               BattleTeam* battleTeam, int real, int commandClass, int staticFlag);
// Frees a team; the team before it in the global list (null when it was the head or not found).
CommandTeam* FreeCommandTeam(int reason, CommandTeam* team);
CommandTeam* FreeCommandTeamLost(CommandTeam* team);
CommandTeam* FreeCommandTeamGone(CommandTeam* team);
void FreeAllCommandTeams();
void FreeTeamsNotAt(const MapPosition& position);

// --- getters and setters (null tolerated) -------------------------------------------------

BattleTeam* GetBattleTeamOfCommand(const CommandTeam* team);
CommandOrder* GetCommandTeamCurrentOrder(const CommandTeam* team);
CommandOrder* GetCommandTeamOrderQueue(const CommandTeam* team);
int GetCommandTeamSide(const CommandTeam* team);
int GetCommandTeamTile(CommandTeam* team);
int GetCommandTeamStrength(const CommandTeam* team);
int GetCommandTeamBaseStrength(const CommandTeam* team);
int GetCommandTeamMaxStrength(const CommandTeam* team);
int GetCommandTeamMaxBaseStrength(const CommandTeam* team);
int GetCommandTeamMorale(const CommandTeam* team);
int GetCommandTeamFirepower(const CommandTeam* team);
int GetCommandTeamMemberCount(const CommandTeam* team);
int GetCommandTeamAIGroup(const CommandTeam* team);
int GetCommandTeamRouteNode(const CommandTeam* team);
void SetCommandTeamController(CommandTeam* team, int controller);
void SetCommandTeamReporting(CommandTeam* team, int reporting);
void SetCommandTeamFacing(CommandTeam* team, int direction, bool alsoOrder);
void SetCommandTeamStrength(CommandTeam* team, int strength, int baseStrength);
int SetCommandTeamStrengthMax(CommandTeam* team, int strength, int baseStrength);
void SetCommandTeamMorale(CommandTeam* team, int morale);
void SetCommandTeamFirepower(CommandTeam* team, int firepower);
void SetCommandTeamSteadyFlag(CommandTeam* team, int value);
void SetCommandTeamMemberCount(CommandTeam* team, int count);
void SetCommandTeamMovingFlag(CommandTeam* team, int value);
void SetCommandTeamMoveRate(CommandTeam* team, int rate);
void SetCommandTeamAIGroup(CommandTeam* team, int group);
void ClearCommandTeamAIGroup(CommandTeam* team);
void SetCommandTeamHandledFlag(CommandTeam* team, int value);
void SetCommandTeamAvailable(CommandTeam* team, int value);
void SetCommandTeamPosition(CommandTeam* team, int tile, int element);
void SetCommandTeamClass(CommandTeam* team, int commandClass);

// --- lists -------------------------------------------------------------------------------

CommandTeam* NextUndeployedCommandTeam(const CommandTeam* team);
CommandTeam* NextUndeployedTeamOfSide(const CommandTeam* team, int side);
CommandTeam* NextMarkedCommandTeam(const CommandTeam* team);
void MarkAllCommandTeams(bool mark);
int CountCommandTeams();
CommandTeam* FindCommandTeamById(int serial);
int CountDeployedAITeams();
void RebuildCommandTeamLists();

// --- classes -----------------------------------------------------------------------------

// GetMobilityClass and GetClassForMobility are the data layer's (data/UnitClasses.h).
bool IsMobilityTwoClass(int commandClass);

// --- orders ------------------------------------------------------------------------------

// Takes ownership of the order (null clears). Orders of type 0, 1, 9, 10 and
// 12 are refused and freed.
void SetCommandTeamCurrentOrder(CommandTeam* team, std::unique_ptr<CommandOrder> order);
int CancelCommandTeamOrder(CommandTeam* team, int code);
void ReleaseTeamFromOrders(CommandTeam* team, int reason);
// Frees a queued chain, reporting the end of each order with the code.
void ClearCommandOrderChain(CommandTeam* team, int code);
void CacheTeamWeaponRanges(CommandTeam* team);
int GetCommandTeamMaxRange(const CommandTeam* team, bool excludeMortar);

// --- the side code of a macro cell ------------------------------------------------------

// Over the global list, the side of the command teams standing in the
// position's macro cell: 0 or 1, 2 when both sides are there, 255 when none.
int GetCellTeamSide(const MapPosition& position);
