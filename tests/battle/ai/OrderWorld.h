#pragma once
// A small battle with command teams for the order tests: a rifle squad and a
// tank of side 0 and a machine-gun team of side 1, placed and given command
// teams; the command layer's order services installed, with the released
// current orders recorded; the order lists made and empty (freed again at
// the end, as outside a battle of the game).
#include <string>
#include <utility>
#include <vector>

#include "../BattleFixture.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/tick/CommandLayerServices.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderNodes.h"

namespace ordertest {

// Records (type, code) of every released current order.
class RecordingOrderServices : public CommandLayerOrderServices {
public:
    std::vector<std::pair<int, int>> released;
    void ReleaseCommandOrderRoute(CommandOrder& order, int code) override {
        if (const CommandTeam* owner = GetCommandOrderOwner(&order); owner && owner->currentOrder.get() == &order)
            released.emplace_back(order.type, code);
        CommandLayerOrderServices::ReleaseCommandOrderRoute(order, code);
    }
};

// Records the node services' messages and events.
class RecordingNodeServices : public OrderNodeServices {
public:
    struct Message {
        int side, teamId, stringId;
        std::string name;
        int style;
    };
    std::vector<Message> messages;
    std::vector<int> nodeEvents;
    std::vector<char> effects;
    void AddTeamLogMessage(int side, int teamId, int stringId, const std::string* orderName, int style) override {
        messages.push_back({side, teamId, stringId, orderName != nullptr ? *orderName : std::string("-"), style});
    }
    void NetSendOrderNodeEvent(const OrderNode&, int event) override { nodeEvents.push_back(event); }
    void PlaySoundEffect(char sound) override { effects.push_back(sound); }
};

struct OrderWorld {
    battletest::BattleFixture f;
    RecordingOrderServices services;
    RecordingNodeServices nodes;
    CommandTeam* rifle = nullptr;  // side 0, tile (2, 2) of the 12 x 12 map
    CommandTeam* tank = nullptr;   // side 0, tile (4, 2)
    CommandTeam* enemy = nullptr;  // side 1, tile (2, 10)

    OrderWorld();
    ~OrderWorld();
    CommandTeam* MakeCommandTeam(int side, int team, int commandClass);
    // The enemy placed and in the line of sight of the shooter's battle team
    // (the contact grid reset first; the enemy's battle team spotted): with
    // a fire effect of 7 or more on it, it is the shooter's fire target.
    void SightEnemy(const CommandTeam* shooter);
};

}  // namespace ordertest
