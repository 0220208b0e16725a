#pragma once
// A battle of command teams without battle teams for the fire allocation,
// fire marks and spotting tests: a 30 x 30 tile map (10 x 10 macro cells,
// fresh cell records: every exposure 0 and no cell seeing another), the
// teams' fire effects taken from tables the test fills, and the team state
// codes (a non-zero code: the enemy sees the team) from a set of serials.
#include <map>
#include <set>
#include <utility>

#include "../BattleFixture.h"
#include "battle/ai/tick/CommandLayerServices.h"
#include "battle/units/CommandTeams.h"

namespace firetest {

class TableFireServices : public CommandLayerOrderServices {
public:
    // (shooter serial, target serial) -> effect, for a target team.
    std::map<std::pair<int, int>, int> byTeam;
    // (shooter serial, target class) -> effect, for a place without a team.
    std::map<std::pair<int, int>, int> byClass;
    int TeamFireEffect(const CommandTeam* a, int classA, const MapPosition& positionA, const CommandTeam* b,
                       int classB, const MapPosition& positionB) override;
};

class SeenSimServices : public UnitSimServices {
public:
    std::set<int> seen;  // serials whose state code is 1
    int GetTeamStateCode(const CommandTeam& team) override { return seen.count(team.serial) != 0 ? 1 : 0; }
};

struct FireWorld {
    battletest::BattleFixture f{30, 30};
    TableFireServices fire;
    SeenSimServices sim;

    FireWorld();
    ~FireWorld();
    // A team at the centre of cell (column, row): real (no battle team) or a
    // marker, controller 0, reporting 0, not movable (no sight test in the
    // fire allocation).
    CommandTeam* Team(int side, int commandClass, int column, int row, bool real = true);
    static MapPosition Cell(int column, int row, int sub = -1);
    // The two cells see each other in all four sets.
    static void SeeBoth(const MapPosition& a, const MapPosition& b);
};

}  // namespace firetest
