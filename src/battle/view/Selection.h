#pragma once
// The current selection and the numbered groups, as the battle screen and its
// panels reach them. This is the least form: the current selection is the
// selected team alone (BattleScreen.h) and there are no numbered groups.
//   ClickTeam: an own usable team (IsTeamInPlay) is taken (and selected with the flag);
//     any other team is refused.
//   IsSelected: the team is the selected team.
//   Refresh: a selected team that is no longer usable is forgotten.
//   DrawMarks, CopyOrderToSelection, PlaceWithLeader: nothing.
// The battle controls replace the bodies with the full selection and groups.
// Main thread only.
#include <cstdint>

struct BattleTeam;
struct OrderNode;

class SelectionGroups {
public:
    // Whether the click was accepted.
    bool ClickTeam(BattleTeam* team, uint16_t modifiers, bool select);
    bool IsSelected(const BattleTeam* team) const;
    // The team is selected or in a numbered group.
    bool IsSelectedOrGrouped(const BattleTeam* team) const;
    // The current selection is deleted (the groups stay).
    void ClearSelection();
    // A group key (digits, Ctrl + digits); whether it was taken.
    bool OnKey(uint32_t key, uint16_t modifiers);
    // Per frame: drops teams that no longer qualify.
    void Refresh();
    // The boxes of the selected vehicles.
    void DrawMarks();
    void CopyOrderToSelection(BattleTeam* team, const OrderNode* order, bool exitFlag);
    void PlaceWithLeader(BattleTeam* team, int oldTile, int oldElement);
    // Every group and list freed (battle teardown, shutdown).
    void Free();
};

// The battle's one selection.
SelectionGroups& GetSelectionGroups();
