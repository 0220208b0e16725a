/*
 * Answers questions about battle teams from their current records: how far apart two teams are,
 * how good a team's morale is, what its order fires at and how visible it is to the command layer.
 * The queries change nothing; only the position stamp writes to a team. Side baselines and the
 * clock come from the shared battle units, so results follow the state at the moment of the call.
 */
#include "battle/sim/TeamOps.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "rules/RulesArithmetic.h"

namespace {
int ElementDistanceWithHeight(int tileA, int elementA, int tileB, int elementB) {
    return GetElementDistance(tileA, ElementOrCentre(elementA), tileB, ElementOrCentre(elementB), true);
}
}  // namespace

int TeamDistance(const BattleTeam& a, const BattleTeam& b) {
    int d = ElementDistanceWithHeight(a.tile, a.element, b.tile, b.element);
    if (d >= 40 || (IsVehicleTeam(a) && IsVehicleTeam(b))) return d;
    // Only a close pair with at least one non-vehicle team gets here. Member pairs can only lower
    // d, so without able members on both sides the team positions decide.
    for (int i = 0; i < kMemberSlots; ++i) {
        const BattleSoldier* m = MemberAt(a, i);
        if (m == nullptr || !IsSoldierAble(*m)) continue;
        for (int j = 0; j < kMemberSlots; ++j) {
            const BattleSoldier* n = MemberAt(b, j);
            if (n == nullptr || !IsSoldierAble(*n)) continue;
            d = std::min(d, ElementDistanceWithHeight(m->tile, m->element, n->tile, n->element));
        }
    }
    return d;
}

int TeamMoraleGrade(const BattleTeam& team) {
    const int baseline = (team.side == 0 || team.side == 1) ? CurrentBattleUnits().sides[team.side].moraleBaseline : 0;
    // The baseline is halved in whole numbers: baseline 301 and team morale 200 give 150 + 200 =
    // 350, grade 4. A team outside sides 0 and 1 counts with baseline 0.
    const int16_t g = static_cast<int16_t>(baseline / 2 + team.teamMorale);
    if (g > 512) return 0;
    if (g > 384) return 3;
    if (g > 340) return 4;
    if (g <= 256) return 6;
    return 5;
}

bool IsAreaFireOrder(const BattleTeam& team) {
    const int kind = team.orderedCommand.kind;
    return ((kind == 7 || kind == 14) && team.orderedCommand.targetTeam == -1) || kind == 16;
}

BattleTeam* StampTeamPosition(BattleTeam* team) {
    if (team == nullptr) return nullptr;
    // The last-position mark: tile, element and the battle clock.
    team->lastSeenTile = team->tile;
    team->lastSeenElement = team->element;
    team->lastSeenTime = CurrentBattleUnits().battle.clock;
    return team;
}

int TeamStateForCommand(const UnitsBattleState& options, const CommandTeam& commandTeam) {
    const BattleTeam* team = commandTeam.battleTeam;
    if (team == nullptr) return 255;
    // The option bytes are indexed by (side + 1) mod 2: the opposing side's.
    const int opposing = ((team->side + 1) % 2 + 2) % 2;
    // The option outranks the team's own level, so even an unseen team reports 4.
    if (options.seeEnemy[opposing]) return 4;
    return team->spotted;
}

int16_t ScaleActionDuration(const BattleSoldier& soldier, int16_t t) {
    return ScaleActionDuration(soldier.load[1], soldier.data.attributeA, t);
}
