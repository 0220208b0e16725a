#pragma once
// The strategic campaign manager: one object, made at game initialisation and
// destroyed at shutdown. Least form until the strategic layer exists: it has
// no nodes, no orders and no AI; the operations the game state calls do the
// least that keeps a campaign running (noted on each). While it exists it is
// the strategic layer the game state calls (CampaignHooks.h).
#include <cstdint>
#include <cstdio>

#include "campaign/state/CampaignHooks.h"

class GameState;

class StrategicMap : public StrategicLayer {
public:
    StrategicMap();
    // Destroys the nodes and the strategic AI (before the object is freed).
    void Clear();

    // Sets up the strategic layer for the game state's campaign. Least form: true.
    bool NewCampaign(GameState* gs) override;
    // The strategic part of a save. Least form: the part is empty.
    bool Write(FILE* file) override;
    // Refuses a stamp below 20121104. Least form: reads nothing.
    bool Read(FILE* file, int32_t stamp, GameState* gs) override;
    // Advances the turn when all its battles are fought. Least form: no battles, nothing.
    void AdvanceIfBattlesDone(GameState* gs) override;
    // Hands the turn to the force of every group that holds a node. Least form:
    // every mobile group on the map holds one, with the threshold 3 of a new force.
    void UpdateForcesForTurn(GameState* gs) override;
    // The weather code of a campaign day. Least form: the Campaign.txt day
    // table (0 for a day outside it).
    int32_t WeatherForDay(int32_t day) const override;
    // Withdraws group `index` from its node. Least form: the group withdraws
    // itself (Withdraw with light losses off and supply state 0).
    bool WithdrawBG(int index, int mode, GameState* gs) override;
    // Whether the map has its nodes (the supply pass after a load needs them).
    bool HasNodes() const override { return false; }
    // Begins the campaign turn before the strategic map screen opens. Least form: nothing.
    void BeginTurn() {}
    // The campaign has ended (the debriefing follows instead of the map). Least form: never.
    bool IsCampaignOver() const { return false; }
};

// The one object (null before CreateStrategicMap and after FreeStrategicMap).
class StrategicMap* GetStrategicMap();
// Makes the object and installs it as the strategic layer.
void CreateStrategicMap();
// Uninstalls, clears and frees the object; tolerates none.
void FreeStrategicMap();
