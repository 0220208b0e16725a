#include "battle/view/Selection.h"

#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/BattleScreen.h"

bool SelectionGroups::ClickTeam(BattleTeam* team, uint16_t, bool select) {
    if (team == nullptr) return false;
    if (team->side != CurrentBattleUnits().battle.localSide || !IsTeamInPlay(*team)) return false;
    if (select) SelectTeam(team);
    return true;
}

bool SelectionGroups::IsSelected(const BattleTeam* team) const {
    return team != nullptr && team == GetSelectedTeam();
}

bool SelectionGroups::IsSelectedOrGrouped(const BattleTeam* team) const { return IsSelected(team); }

void SelectionGroups::ClearSelection() {}

bool SelectionGroups::OnKey(uint32_t, uint16_t) { return false; }

void SelectionGroups::Refresh() {
    const BattleTeam* team = GetSelectedTeam();
    if (team != nullptr && !IsTeamInPlay(*team)) DeselectTeam();
}

void SelectionGroups::DrawMarks() {}
void SelectionGroups::CopyOrderToSelection(BattleTeam*, const OrderNode*, bool) {}
void SelectionGroups::PlaceWithLeader(BattleTeam*, int, int) {}
void SelectionGroups::Free() {}

SelectionGroups& GetSelectionGroups() {
    static SelectionGroups groups;
    return groups;
}
