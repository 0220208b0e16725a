#pragma once
// The command layer's orders (CommandOrderRecord): creation, freeing, the
// chain of a team, finishing an order with a result code and the queries the
// other layers read.
//
// Ownership: a command team's current order and its queued chain own their
// orders (std::unique_ptr, the chain through `next`). The battle team's bound
// link, an order node's reference and `partner` (the base's secondTeam) do
// not. Destroying an order clears the battle team's bound link when it is
// that order and lowers the owner's count of route steps, so no path that
// frees an order can leave either behind.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/ai/routing/TileLists.h"
#include "battle/map/MapPosition.h"
#include "battle/units/CommandTeams.h"

// Bits of orderFlags.
enum OrderFlagBit : uint32_t {
    kOrderValid = 1u << 0,
    kOrderFacingGiven = 1u << 9,
    kOrderNew = 1u << 11,
    kOrderFinalLeg = 1u << 12,
    kOrderEngageShift = 13,
    kOrderEngageMask = 0xFFu << 13,
    kOrderStartDeployedTarget = 1u << 21,
    kOrderFacingReversed = 1u << 22,
};

// The most route steps (type 1) one team may hold at once.
inline constexpr int kMaxRouteSteps = 128;

// The full record. Of the base: `type`, `targetTeam`, `targetSerial` (the
// target's serial id), `goal`, `newOrderFlags` (the auto flag: 1 made by the
// command layer for itself, 0 a player's order or a current order),
// `secondTeam` (the partner), `facing` (the direction to take, 255 none) and
// `next`.
class CommandOrderRecord final : public CommandOrder {
public:
    ~CommandOrderRecord() override;

    int32_t arrivalKind = 0;
    std::vector<MapPosition> waypointChain;  // a move's waypoints, first to last
    uint32_t orderFlags = kOrderValid | kOrderNew;
    CommandTeam* owner = nullptr;
    int16_t ownerId = 0;
    MapPosition aimPoint;
    MapPosition startPoint;
    int16_t createdPeriod = 0;
    uint8_t approachDirection = 254;
    int32_t modeA = 3;
    int32_t modeB = 3;
    uint8_t variant = 0;
    uint8_t stepMark = 0;
    TileList tileList;           // a plan's candidate cells (owned)
    TileListNode* tileCursor = nullptr;  // where an interrupted scan of tileList resumes
    uint8_t planSlot = 255;
    int16_t planStage = 0;
    int16_t duration = 3000;
    int16_t routeKind = 2;
    uint32_t serial = 0;         // this order's own running number (never reused in a battle)

    int autoFlag() const { return static_cast<int>(newOrderFlags); }
    void setAutoFlag(int v) { newOrderFlags = static_cast<uint32_t>(v); }
    CommandOrderRecord* nextRecord() const;
};

// The record behind a base pointer; null for null or an order of another kind.
CommandOrderRecord* AsRecord(CommandOrder* order);
const CommandOrderRecord* AsRecord(const CommandOrder* order);

// The command layer's running values that the orders stamp and the tick keeps.
struct CommandLayerState {
    int16_t commandPeriod = 0;     // battle clock / 100
    uint8_t turnSide = 0;          // whose idle team the tick looks at next
    uint8_t latchA = 0;            // the tick's two latches: A the 3000 latch, B the 1200 latch
    uint8_t latchB = 0;
    uint32_t nextOrderSerial = 1;
    int32_t tickCount = 0;
    bool firstContact = false;
};
CommandLayerState& CommandLayer();
// The command period from a battle clock (signed 16-bit).
int16_t CommandPeriodOfClock(int32_t clock);

// --- creation and freeing ----------------------------------------------------------------

// A new order for the team; null when the type is above 15 (or negative), the
// team is missing or it already holds kMaxRouteSteps route steps.
std::unique_ptr<CommandOrderRecord> NewCommandOrder(CommandTeam* team, int type);
// Frees an order the caller owns (the rest of its chain with it).
void FreeCommandOrder(std::unique_ptr<CommandOrder> order);

// Whether the order is still owned by its team (current order or in its chain).
bool IsOrderOwned(const CommandTeam* team, const CommandOrder* order);
// Takes the order out of its owner's current slot or chain (the chain keeps
// its other orders in order); null when the owner holds it nowhere.
std::unique_ptr<CommandOrder> UnlinkCommandOrder(CommandOrder* order);

// --- chains and finishing ----------------------------------------------------------------

// Unbinds the team's battle team, finishes the chain's head with the code when
// the team has a current order, then frees whatever stands at the head and
// empties the chain. A follow-up that finishing made the current order stays.
void FinishAndClearOrderChain(CommandTeam* team, int code);
// Finishes an order with a result code; the order the battle team carries out
// next (left at the head of the owner's chain), or null.
CommandOrder* FinishCommandOrder(CommandOrder* order, int code);
// The finishing rules of engage orders (types 7 and 6): the order that is to
// become the head of the chain, or null.
std::unique_ptr<CommandOrderRecord> FinishEngagePositionOrder(CommandOrderRecord* order, int code, CommandTeam* team);
std::unique_ptr<CommandOrderRecord> FinishEngageTeamOrder(CommandTeam* team, int code, CommandOrderRecord* order);
// Makes the order the head of the team's chain (the chain it replaces is freed).
CommandOrder* SetChainHead(CommandTeam* team, std::unique_ptr<CommandOrder> order);

// --- queries (null-safe) ------------------------------------------------------------------

CommandTeam* GetCommandOrderOwner(const CommandOrder* order);       // null
CommandTeam* GetCommandOrderTarget(const CommandOrder* order);      // null
bool IsCommandOrderValid(const CommandOrder* order);                // false
int GetOrderAutoFlag(const CommandOrder* order);                    // 1
int GetOrderModeB(const CommandOrder* order);                       // 3
int GetOrderVariant(const CommandOrder* order);                     // 0
bool CommandOrderFlagClear(const CommandOrder* order);
bool IsFinalLegOrder(const CommandOrder* order);
// Turns the order's direction to the opposite one, once per order; whether it turned.
bool ReverseOrderFacing(CommandOrder* order);
