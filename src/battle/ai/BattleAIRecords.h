#pragma once
// The computer commander's records as the command layer reads them: the
// BattleAI object with its Reset values, its AI groups, and the command
// layer's small predicates and queries over classes, positions, groups and
// riding teams. Until the commander runs, the records keep their Reset
// values, so every query gives its "none" answer.
#include <cstdint>

#include "battle/map/MapPosition.h"

class CommandTeam;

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

    // 4, 3, 2 or 1 for the highest of these mobility classes present, else 5
    // when class 5 is present, else 0.
    int DominantMobilityKind() const;
    void Clear() { *this = AIGroup(); }
};

struct BattleAISide {
    int8_t baseStance = -1, stance = -1, initialStance = -1, boldestStance = -1, plan = -1;
    int8_t attackerMark = -1;
    uint8_t mainDirection = 255;
    uint8_t enemyDirection = 255;
    MapPosition sidePosition;
    AIGroup groups[kAIGroupsPerSide];
    uint8_t committed = 0;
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

    // Every field back to its value at program start.
    void Reset() { *this = BattleAI(); }
    // sidePosition of zone 0 or 1, centrePosition for any other zone.
    MapPosition ReferencePosition(int zone) const;
    // 255 for a side other than 0 or 1 or a group above 4.
    int GroupMissionOf(int side, int group) const;
    // An invalid position for a side other than 0 or 1 or a group above 4.
    MapPosition GetGroupCentre(int side, int group) const;
};

BattleAI& CurrentBattleAI();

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
