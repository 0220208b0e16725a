#include "battle/view/Selection.h"

#include "battle/ai/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/BattleScreen.h"

// --- TeamGroup ----------------------------------------------------------------------------

TeamGroup::TeamGroup() : list_(std::make_unique<SelectionList>()) {}
TeamGroup::TeamGroup(const SelectionList& list) : list_(std::make_unique<SelectionList>(list)) {}
TeamGroup::TeamGroup(const TeamGroup& other) : list_(std::make_unique<SelectionList>(*other.list_)) {}
TeamGroup& TeamGroup::operator=(const TeamGroup& other) {
    if (this != &other) *list_ = *other.list_;
    return *this;
}
TeamGroup::~TeamGroup() = default;

void TeamGroup::SelectOne() const {}
bool TeamGroup::Contains(const BattleTeam* team) const { return SelectionListContains(list_.get(), team, nullptr); }
void TeamGroup::Add(BattleTeam*) {}
void TeamGroup::Remove(const BattleTeam*) {}
void TeamGroup::GetMenuRows(uint8_t rows[kOrderMenuRowCount]) const {
    for (int i = 0; i < kOrderMenuRowCount; ++i) rows[i] = 0;
}
void TeamGroup::CopyOrder(const BattleTeam*, const OrderNode&, bool) const {}
bool TeamGroup::CopyFireOrder(BattleTeam*, const OrderNode&) const { return false; }
bool TeamGroup::CopyMoveOrder(BattleTeam*, const BattleTeam*, const OrderNode&, bool) const { return false; }
bool TeamGroup::CopyFacingOrder(BattleTeam*, const OrderNode&) const { return false; }
bool TeamGroup::CopyPlainOrder(BattleTeam*, const OrderNode&) const { return false; }

std::unique_ptr<OrderNode> CopyOrderNodeFor(const OrderNode&, BattleTeam*) { return nullptr; }
void LimitCopiedPoint(int, bool, int32_t*, int32_t*) {}

// --- SelectionGroups ----------------------------------------------------------------------

SelectionGroups::SelectionGroups() = default;
SelectionGroups::~SelectionGroups() = default;

bool SelectionGroups::ClickTeam(BattleTeam* team, uint16_t, bool select) {
    if (team == nullptr) return false;
    if (team->side != CurrentBattleUnits().battle.localSide || !IsTeamInPlay(*team)) return false;
    if (select) SelectTeam(team);
    return true;
}

void SelectionGroups::SetSelection(const SelectionList&) {}
bool SelectionGroups::OnKey(uint32_t, uint16_t) { return false; }
void SelectionGroups::Recall(int) {}
void SelectionGroups::Store(int) {}
int SelectionGroups::FindGroupOf(const BattleTeam*) const { return -1; }
void SelectionGroups::SelectOne() {}

bool SelectionGroups::IsSelected(const BattleTeam* team) const {
    return team != nullptr && team == GetSelectedTeam();
}

bool SelectionGroups::IsSelectedOrGrouped(const BattleTeam* team) const { return IsSelected(team); }

void SelectionGroups::ClearSelection() {}

void SelectionGroups::Refresh() {
    const BattleTeam* team = GetSelectedTeam();
    if (team != nullptr && !IsTeamInPlay(*team)) DeselectTeam();
}

void SelectionGroups::DrawMarks() {}
void SelectionGroups::PlaceWithLeader(BattleTeam*, int, int) {}
void SelectionGroups::CopyOrderToSelection(BattleTeam*, const OrderNode*, bool) {}
void SelectionGroups::Free() {
    for (auto& entry : entries_) entry.reset();
}

const TeamGroup* SelectionGroups::Group(int digit) const {
    if (digit < 0 || digit > 9) return nullptr;
    return entries_[digit + 1].get();
}

SelectionGroups& GetSelectionGroups() {
    static SelectionGroups groups;
    return groups;
}

// --- band selection -----------------------------------------------------------------------

BandSelection::BandSelection(int, int) {}
void BandSelection::Update() {}
void BandSelection::UpdateAt(int, int) {}
void BandSelection::Collect() {}
void BandSelection::Draw() const {}

void BeginBandSelect(int, int) {}
void EndBandSelect(bool) {}
void InstallBandSelectMode() {}
