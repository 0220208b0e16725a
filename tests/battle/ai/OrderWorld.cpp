#include "OrderWorld.h"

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
    row.entries[static_cast<size_t>(shooter->battleTeam->id) * static_cast<size_t>(row.columns) + enemy->battleTeam->id]
        .lineOfSight = 1;
}

}  // namespace ordertest
