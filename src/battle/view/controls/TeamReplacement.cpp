// UpdateTeamAfterMove apart from the rest of the order entry: it refreshes
// the pictures through the units' view hooks (their installed form draws
// only while the view is shown), whose accessor shares its name with the
// view's own hook record.
#include "battle/ai/orders/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/controls/OrderEntry.h"

namespace {
bool gMoveUpdate = false;
}

int UpdateTeamAfterMove(BattleTeam* team, int tile, int element) {
    if (team == nullptr) return -1;
    gMoveUpdate = true;
    RemoveTeamFromMap(*team);
    const int result = PlaceTeamAt(team, tile, element, false);
    if (result == 1) {
        if (TeamVehicle(*team) != nullptr) ViewHooks().RefreshVehicleSprite(*team);
        if (!IsVehicleOnlyTeam(*team)) ViewHooks().RefreshTeamSoldierSprites(*team);
        DropSubmittedOrderNode(team);
    }
    gMoveUpdate = false;
    return result;
}

bool IsTeamMoveUpdateInProgress() { return gMoveUpdate; }
