/*
 * Sets up a three-team battle whose order services record what passes through them, and turns the
 * state of a command team's order chain into a short text. The world installs its services before
 * making command teams, and frees teams and lists before handing the hooks back. The probe layers
 * itself over whichever services are installed, so it must be destroyed before them, and nested
 * probes in reverse order.
 */
#include "OrderWorld.h"

#include <algorithm>

#include "OrderEndProbe.h"
#include "battle/map/MapPosition.h"
#include "data/DataTables.h"

#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/CommandTeams.h"

using namespace battletest;

namespace ordertest {

OrderWorld::OrderWorld() {
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTTank);
    f.AddTeam(1, kTMGTeam);
    f.Build();
    // Four units make one tile here: 8, 8 is tile (2, 2) and 8, 40 is tile (2, 10).
    f.Place(0, 0, TileAt(8, 8));
    f.Place(0, 1, TileAt(16, 8));
    f.Place(1, 0, TileAt(8, 40));
    UnitHookSet set;
    set.orders = &services;
    InstallUnitHooks(set);
    InstallOrderNodeServices(&nodes);
    CommandLayer() = CommandLayerState();
    CurrentBattleAI().Reset();
    CreateOrderLists();
    ClearOrderLists();
    rifle = MakeCommandTeam(0, 0, 1);
    tank = MakeCommandTeam(0, 1, 8);
    enemy = MakeCommandTeam(1, 0, 3);
}

OrderWorld::~OrderWorld() {
    ClearOrderLists();
    FreeAllCommandTeams();
    FreeOrderLists();
    UnitHookSet set;
    // The services are a member of this world, so the hooks must point elsewhere before it is
    // destroyed; the fixture, declared first, outlives them.
    set.orders = &f.hooks;
    InstallUnitHooks(set);
    InstallOrderNodeServices(nullptr);
    CommandLayer() = CommandLayerState();
}

CommandTeam* OrderWorld::MakeCommandTeam(int side, int team, int commandClass) {
    BattleTeam& t = f.Team(side, team);
    MapPosition p;
    p.SetTile(t.tile, t.element, nullptr);
    return CreateCommandTeam(t.data.name, side, &p, &t, 1, commandClass, 0);
}

void OrderWorld::SightEnemy(const CommandTeam* shooter) {
    ResetContactGrid();
    enemy->flagsA |= kCmdPlaced;
    enemy->battleTeam->spotted = 1;
    SideContacts& row = CurrentBattleState().contact.sides[shooter->side];
    // Entries lie row by row with the shooter as row: with 10 columns, shooter 1 and enemy 0 give
    // entry 10.
    row.entries[static_cast<size_t>(shooter->battleTeam->id) * static_cast<size_t>(row.columns) + enemy->battleTeam->id]
        .lineOfSight = 1;
}

// --- OrderEndProbe ----------------------------------------------------------------------
OrderEndProbe::OrderEndProbe(BattleTeam& team, int currentType)
    : team_(team), currentType_(currentType), inner_(&OrderServices()) {
    // The previous services were taken in the initialiser list; taken after this install, they
    // would be the probe itself and each forwarded call would recurse.
    UnitHookSet set;
    set.orders = this;
    InstallUnitHooks(set);
    command_ = team.commandTeam;
    if (command_ == nullptr) {
        MapPosition p;
        p.SetTile(team.tile, team.element, nullptr);
        int commandClass = 1;
        if (team.data.teamType >= 0 && team.data.teamType < TeamTypeCount(team.side))
            commandClass = TeamTypeAt(team.side, team.data.teamType).commandClass;
        command_ = CreateCommandTeam(team.data.name, team.side, &p, &team, 1, commandClass, 0);
        made_ = true;
    }
    Arm();
}

OrderEndProbe::~OrderEndProbe() {
    // The chain owns the bound step, so the battle team lets go of it before the command team is
    // freed.
    team_.boundOrder = nullptr;
    if (made_) FreeCommandTeam(2, command_);
    UnitHookSet set;
    set.orders = inner_;
    InstallUnitHooks(set);
}

void OrderEndProbe::ReleaseCommandOrderRoute(CommandOrder& order, int code) {
    if (command_ != nullptr && command_->currentOrder.get() == &order) released_.push_back(code);
    inner_->ReleaseCommandOrderRoute(order, code);
}

void OrderEndProbe::Arm() {
    auto current = NewCommandOrder(command_, currentType_);
    current->setAutoFlag(0);
    current->planStage = 5;
    // Read before the move below, which leaves the local pointer empty.
    currentSerial_ = current->serial;
    SetCommandTeamCurrentOrder(command_, std::move(current));
    auto step = NewCommandOrder(command_, 1);
    step->setAutoFlag(0);
    step->targetTeam = target_;
    team_.boundOrder = SetChainHead(command_, std::move(step));
    // Cleared last, so that a release caused by replacing the previous current order is not
    // counted as an end.
    released_.clear();
}

std::string OrderEndProbe::End() const {
    const CommandOrder* current = command_->currentOrder.get();
    const CommandOrderRecord* record = AsRecord(current);
    // Compared by serial, because a new order may reuse a freed one's address.
    const bool same = record != nullptr && record->serial == currentSerial_;
    if (!released_.empty()) {
        std::string s = "cancelled " + std::to_string(released_.front());
        if (current != nullptr && !same) s += " then " + std::to_string(current->type);
        else if (command_->queuedOrder) s += " then " + std::to_string(command_->queuedOrder->type);
        return s;
    }
    // The null test matters: with no bound step and an empty chain, both pointers would compare
    // equal.
    if (team_.boundOrder != nullptr && team_.boundOrder == command_->queuedOrder.get()) return "bound";
    if (same && record->planStage == 0)
        return "replanned";
    return "step done";
}

// Adds at most one end per call, and reads it before arming wipes the recorded releases.
void OrderEndProbe::Collect() {
    const std::string e = End();
    if (e == "bound") return;
    seen_.push_back(e);
    Arm();
}

int OrderEndProbe::Count(const std::string& end) const {
    return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [&](const std::string& e) {
        // The added space keeps codes whole: "cancelled 1" counts "cancelled 1 then 11" but not
        // "cancelled 13".
        return e == end || e.rfind(end + " ", 0) == 0;
    }));
}

void OrderEndProbe::SetTarget(CommandTeam* target) {
    target_ = target;
    if (team_.boundOrder != nullptr) team_.boundOrder->targetTeam = target;
}

}  // namespace ordertest
