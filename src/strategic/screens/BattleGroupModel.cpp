#include "strategic/screens/BattleGroupModel.h"

#include <algorithm>
#include <cstdlib>

#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/UnitStructure.h"
#include "strategic/StrategicMap.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"

namespace {
// Whether the formation or one below it holds a team of its own roster.
bool HoldsTeams(const FormationNode* n) {
    if (n == nullptr) return false;
    if (n->roster && n->roster->TeamCount() > 0) return true;
    for (const auto& child : n->children)
        if (HoldsTeams(child.get())) return true;
    return false;
}

void AddTree(FormationNode* n, std::vector<BGListRow>* rows) {
    if (!HoldsTeams(n)) return;
    rows->push_back({BGRowKind::kHeader, n, -1, n->id});
    if (n->roster)
        for (int t = 0; t < n->roster->TeamCount(); ++t)
            if (n->roster->TeamTypeId(t) >= 0) rows->push_back({BGRowKind::kTeam, n, t, n->roster->TeamFormationId(t)});
    for (const auto& child : n->children) AddTree(child.get(), rows);
}
}  // namespace

bool BattleGroupLocked(const BGROUP_data_class* bg) {
    if (bg != nullptr && bg->IsStatic()) return true;
    return gCampaignRules.screenFlag != 0;
}

void BattleGroupModel::Enter(GameState* state, int previousMode, int setupSide, bool networkGame) {
    gs = state;
    network = networkGame;
    wheel = 0;
    if (previousMode != 15 && previousMode != 22) {
        localSide = shownSide = static_cast<uint8_t>(setupSide == 1 ? 1 : 0);
    }
    const bool back = previousMode == 15 || previousMode == 22;
    std::fill(std::begin(slotFilled), std::end(slotFilled), false);
    selectedRoster = nullptr;
    selectedTeam = -1;
    listMode = 1;
    rows.clear();
    firstRow = 0;
    FindBattleGroups();
    TakeSnapshot();
    // Back from the soldier cards or the map overview the selected slot stays,
    // and its team is shown again (a slot outlined over an empty team panel
    // would offer rename and the soldier cards for a team not shown). Any
    // other entry starts without a selection.
    const int keptSlot = back ? selectedSlot : -1;
    selectedSlot = -1;
    RefreshAll();
    if (keptSlot >= 0) {
        SetListMode(keptSlot / 7 + 1);
        SelectSlot(keptSlot);
    }
}

void BattleGroupModel::FindBattleGroups() {
    mainBG[0] = mainBG[1] = -1;
    bg[0] = bg[1] = nullptr;
    if (gs == nullptr) {
        locked = BattleGroupLocked(nullptr);
        return;
    }
    const BattleGroupList& list = gs->campaign.battleGroups;
    if (gs->campaign.params.gameKind == 1) {
        for (int i = 0; i < list.Count(); ++i) {
            const BGROUP_data_class* g = list.At(i);
            if (g == nullptr || g->IsStatic() || g->side > 1) continue;
            if (mainBG[g->side] == -1) mainBG[g->side] = i;
        }
    } else if (const StrategicMap* map = GetStrategicMap()) {
        // The battle was chosen on entry; here it is only looked at.
        int m = 255, own = -1, other = -1;
        if (map->PeekPendingBattle(&m, &own, &other, 0)) {
            mainBG[localSide] = own;
            mainBG[1 - localSide] = other;
        }
    }
    for (int s = 0; s < 2; ++s) bg[s] = list.At(mainBG[s]);
    locked = BattleGroupLocked(Shown());
}

void BattleGroupModel::TakeSnapshot() {
    for (int s = 0; s < 2; ++s) {
        snapshot[s] = Snapshot{};
        const BGROUP_data_class* b = bg[s];
        if (b == nullptr) continue;
        for (int k = 0; k < 2; ++k)
            if (const FormationNode* n = b->GetSlotFormation(k)) snapshot[s].slotFormation[k] = n->id;
        for (int i = 0; i < 7; ++i) {
            const int row = b->FindTeamBySlot(14 + i);
            snapshot[s].teams[i] = row >= 0 ? b->roster.TeamFormationId(row) : -1;
        }
    }
}

void BattleGroupModel::RefreshAll() {
    RefreshListMode();
    RefreshSlots();
    RefreshDetails();
}

void BattleGroupModel::RefreshListMode() {
    for (int g = 0; g < 3; ++g) panelShown[g] = g != listMode - 1;
    rows.clear();
    BGROUP_data_class* b = Shown();
    if (b != nullptr) {
        std::vector<FormationNode*> list;
        if (listMode == 1 || listMode == 2) {
            b->CopyKind3Formations(&list);
            const FormationNode* inSlot[2] = {b->GetSlotFormation(0), b->GetSlotFormation(1)};
            for (FormationNode* n : list) {
                if (n == inSlot[0] || n == inSlot[1] || n->id == b->slotFormation[0] || n->id == b->slotFormation[1])
                    continue;
                rows.push_back({n->Kind() < 3 ? BGRowKind::kFormation : BGRowKind::kHeader, n, -1, n->id});
            }
        } else {
            b->AppendKind8Formations(&list);
            for (FormationNode* n : list) AddTree(n, &rows);
        }
    }
    Scroll(0);
}

void BattleGroupModel::Scroll(int d) {
    firstRow += d;
    const int count = RowCount();
    if (count == 0) {
        firstRow = 0;
        return;
    }
    if (firstRow > 0) {
        if (firstRow + kBGVisibleRows >= count) {
            firstRow = std::max(0, count - kBGVisibleRows);
            downEnabled = false;
        } else {
            downEnabled = true;
        }
    } else {
        firstRow = 0;
        downEnabled = count > kBGVisibleRows;
    }
    // Enabled only where there is somewhere to go (a short list clamped back to 0 has not).
    upEnabled = firstRow > 0;
    selectedRow = std::clamp(selectedRow, 0, count - 1);
}

void BattleGroupModel::Wheel(int delta) {
    wheel += delta;
    const int magnitude = std::abs(wheel);
    if (magnitude <= kBGWheelStep) return;
    const int n = 1 + (magnitude - (kBGWheelStep + 1)) / kBGWheelStep;
    const int rest = magnitude - kBGWheelStep * n;
    const bool up = wheel > 0;
    wheel = up ? rest : -rest;
    Scroll(up ? -n : n);
}

int BattleGroupModel::FirstUsableSlot(int group) const {
    const BGROUP_data_class* b = Shown();
    if (b == nullptr || group < 0 || group > 2) return -1;
    return b->SlotKindFlag(group) ? 7 * group : 7 * group + 1;
}

int BattleGroupModel::UsableSlots(int group) const {
    const BGROUP_data_class* b = Shown();
    if (b == nullptr || group < 0 || group > 2) return 0;
    const int first = FirstUsableSlot(group);
    return std::clamp(b->SlotTeamCount(group), 0, 7 * group + 7 - first);
}

void BattleGroupModel::UpdateFilledSlots() {
    std::fill(std::begin(slotFilled), std::end(slotFilled), false);
    const BGROUP_data_class* b = Shown();
    if (b == nullptr) return;
    for (int t = 0; t < b->roster.TeamCount(); ++t) {
        const int32_t slot = b->roster.TeamSlot(t);
        if (b->roster.TeamTypeId(t) >= 0 && slot >= 0 && slot < kBGSlots) slotFilled[slot] = true;
    }
}

bool BattleGroupModel::Group2HasFreeSlot() const {
    const int first = FirstUsableSlot(2);
    for (int i = 0; first >= 0 && i < UsableSlots(2); ++i)
        if (!slotFilled[first + i]) return true;
    return false;
}

void BattleGroupModel::RefreshSlots() {
    std::fill(std::begin(slotShown), std::end(slotShown), false);
    const BGROUP_data_class* b = Shown();
    for (int g = 2; g >= 0 && b != nullptr; --g) {
        const int first = FirstUsableSlot(g);
        for (int i = 0; i < UsableSlots(g); ++i) slotShown[first + i] = true;
    }
    group2Enabled = b != nullptr && b->SlotTeamCount(1) >= 1;
    UpdateFilledSlots();
}

void BattleGroupModel::RefreshDetails() {
    UpdateFilledSlots();
    if (locked || Shown() == nullptr) {
        applyShown = applyEnabled = false;
    } else if (selectedSlot >= 0) {
        applyCaption = 1;
        applyShown = true;
        applyEnabled = listMode == 3;
    } else if (selectedRow >= 0) {
        applyCaption = 0;
        applyShown = true;
        applyEnabled = listMode == 1 || listMode == 2 || (listMode == 3 && Group2HasFreeSlot());
    } else {
        applyShown = true;
        applyEnabled = false;
    }
    renameEnabled = soldiersEnabled = selectedSlot >= 0;
}

void BattleGroupModel::SetListMode(int mode) {
    if (mode < 1 || mode > 3 || mode == listMode) return;
    listMode = mode;
    RefreshListMode();
}

bool BattleGroupModel::DoubleClick(uint32_t now) { return clicked && now - lastClick <= doubleClickMs; }

void BattleGroupModel::SelectSlot(int slot) {
    BGROUP_data_class* b = Shown();
    const int row = b != nullptr ? b->FindTeamBySlot(slot) : -1;
    if (row < 0) return;
    selectedSlot = slot;
    selectedRow = -1;
    selectedRoster = &b->roster;
    selectedTeam = static_cast<int16_t>(row);
    lastSelectedTeam[shownSide] = static_cast<int16_t>(row);
    RefreshDetails();
}

bool BattleGroupModel::RemoveSlotTeam(int slot) {
    BGROUP_data_class* b = Shown();
    const int row = b != nullptr ? b->FindTeamBySlot(slot) : -1;
    if (row < 0 || !b->SyncTeamWithForce(row)) return false;
    // The team is gone and the roster's later teams moved up: neither the
    // emptied slot nor the old row stays selected (the soldier cards and
    // rename would act on the team that took that row).
    ClearSelectedTeam();
    RefreshAll();
    return true;
}

void BattleGroupModel::ClearSelectedTeam() {
    selectedSlot = -1;
    selectedRoster = nullptr;
    selectedTeam = -1;
    if (shownSide <= 1) lastSelectedTeam[shownSide] = -1;
}

void BattleGroupModel::SlotClick(int slot, uint32_t now) {
    if (slot < 0 || slot >= kBGSlots) return;
    SetListMode(slot / 7 + 1);
    if (slot == selectedSlot && DoubleClick(now)) {
        // A double-click is a short way to press apply: the lock refuses it too.
        if (listMode == 3 && !locked) RemoveSlotTeam(slot);
        else PlaySoundEffect(kSoundRefuse);
        return;
    }
    lastClick = now;
    clicked = true;
    SelectSlot(slot);
}

void BattleGroupModel::RowClick(int row, uint32_t now) {
    if (row < firstRow || row >= firstRow + kBGVisibleRows || row >= RowCount()) return;
    const BGListRow& r = rows[static_cast<size_t>(row)];
    // A row's second click applies it only while the row is the selection: with
    // a slot selected, the row index the list's clamp leaves is no choice of the
    // player's, and a click there selects the row rather than removing the
    // slot's team.
    const bool twice = selectedSlot < 0 && row == selectedRow && DoubleClick(now);
    lastClick = now;
    clicked = true;
    if (r.kind == BGRowKind::kHeader) {
        PlaySoundEffect(kSoundRefuse);
        return;
    }
    if (twice) {
        if (locked) PlaySoundEffect(kSoundRefuse);
        else Apply();
        return;
    }
    selectedRow = row;
    selectedSlot = -1;
    selectedRoster = r.kind == BGRowKind::kTeam && r.formation->roster ? r.formation->roster.get() : nullptr;
    selectedTeam = selectedRoster != nullptr ? static_cast<int16_t>(r.teamRow) : -1;
    if (shownSide <= 1) lastSelectedTeam[shownSide] = -1;
    RefreshDetails();
}

bool BattleGroupModel::Apply() {
    BGROUP_data_class* b = Shown();
    if (locked || b == nullptr) return false;
    if (selectedSlot >= 0) {
        // Removing is for group 2's slots alone, as the slot's double-click.
        if (listMode != 3) return false;
        const int slot = selectedSlot;
        ClearSelectedTeam();
        if (RemoveSlotTeam(slot)) return true;
        RefreshDetails();
        return false;
    }
    if (selectedRow < 0 || selectedRow >= RowCount()) return false;
    const BGListRow r = rows[static_cast<size_t>(selectedRow)];
    bool taken = false;
    if (r.kind == BGRowKind::kFormation && (listMode == 1 || listMode == 2)) {
        taken = b->ChooseSlotFormation(r.forceId, listMode - 1);
    } else if (r.kind == BGRowKind::kTeam && listMode == 3) {
        taken = b->FillMissingTeams(r.forceId);
        if (taken) {
            selectedRoster = nullptr;
            selectedTeam = -1;
        }
    }
    if (!taken) return false;
    selectedRow = -1;
    RefreshAll();
    return true;
}

void BattleGroupModel::Reset() {
    BGROUP_data_class* b = Shown();
    if (b == nullptr) return;
    const Snapshot snap = snapshot[shownSide];
    for (int k = 0; k < 2; ++k)
        if (snap.slotFormation[k] != -1) b->ChooseSlotFormation(snap.slotFormation[k], k);
    for (int slot = 14; slot <= 20; ++slot) {
        const int row = b->FindTeamBySlot(slot);
        if (row >= 0) b->SyncTeamWithForce(row);
    }
    for (int32_t id : snap.teams)
        if (id != -1) b->FillMissingTeams(id);
    // The teams were given back and taken again: the rows moved, so no slot
    // stays selected by a team that may no longer stand in it.
    selectedRow = -1;
    ClearSelectedTeam();
    RefreshAll();
}

void BattleGroupModel::ShowOtherSide() {
    listMode = 1;
    // The slot selected belonged to the side shown until now: it goes with
    // that side's team (the other side's slot of that number is not chosen).
    ClearSelectedTeam();
    shownSide = shownSide == 1 ? 0 : 1;
    selectedRow = -1;
    RefreshAll();
}
