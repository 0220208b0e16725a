#include "FireWorld.h"

#include <memory>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"

namespace firetest {

int TableFireServices::TeamFireEffect(const CommandTeam* a, int /*classA*/, const MapPosition& /*positionA*/,
                                      const CommandTeam* b, int classB, const MapPosition& /*positionB*/) {
    if (a == nullptr) return 0;
    if (b != nullptr) {
        auto it = byTeam.find({a->serial, b->serial});
        return it != byTeam.end() ? it->second : 0;
    }
    auto it = byClass.find({a->serial, classB});
    return it != byClass.end() ? it->second : 0;
}

FireWorld::FireWorld() {
    UnitHookSet set;
    set.orders = &fire;
    set.sim = &sim;
    InstallUnitHooks(set);
    AllocateCellAnalysis();
    for (CellAnalysis& cell : CurrentBattleMap().cells)
        for (auto& bits : cell.visibility) bits = std::make_unique<CellBitset>(AllocCellBitset());
    CommandLayer() = CommandLayerState();
    CurrentBattleAI().Reset();
    SetCellThreatRefreshFlag(false);
}

FireWorld::~FireWorld() {
    FreeAllCommandTeams();
    UnitHookSet set;
    set.orders = &f.hooks;
    set.sim = &f.hooks;
    InstallUnitHooks(set);
    CommandLayer() = CommandLayerState();
    SetCellThreatRefreshFlag(false);
}

CommandTeam* FireWorld::Team(int side, int commandClass, int column, int row, bool real) {
    const MapPosition p = Cell(column, row);
    CommandTeam* t = CreateCommandTeam("t", side, &p, nullptr, real ? 1 : 0, commandClass, 0);
    t->controller = 0;
    t->reporting = 0;
    t->flagsA &= ~static_cast<uint32_t>(kCmdMovable);
    return t;
}

MapPosition FireWorld::Cell(int column, int row, int sub) {
    MapPosition p;
    p.Set(column, row, sub, 5, nullptr);
    return p;
}

void FireWorld::SeeBoth(const MapPosition& a, const MapPosition& b) {
    for (int ka = 0; ka < 2; ++ka)
        for (int kb = 0; kb < 2; ++kb) SetCellVisibleBoth(a, b, true, ka, kb);
}

}  // namespace firetest
