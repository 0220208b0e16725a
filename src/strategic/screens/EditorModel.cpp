/*
 * Holds a scenario while it is edited and turns it into a record that can be written to a file.
 * Placements live in several tables that have to agree: the map/turn cells, the day, turn and BG
 * records, and the arrivals; Place and Remove change them together. Map owners, markers and the
 * turn span sit directly in record_. Loading copies the file's record and replays its arrivals
 * through Place; saving goes the other way, rebuilding the arrival lists from the tables and
 * checking the result before writing. Counts, sides and turn-to-day conversion come from the
 * global campaign tables, so with those empty nothing can be placed.
 */
#include "strategic/screens/EditorModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignRules.h"
#include "state/ForcePoolTable.h"
#include "state/Forces.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "rules/GameRandom.h"
#include "ui/NamePrompts.h"

namespace {
// The node check's strategic map reads no game state and plays alone.
class EditorCheckContext : public StrategicContext {
public:
    GameState* State() const override { return nullptr; }
    int LocalSide() const override { return 0; }
    bool IsNetworkGame() const override { return false; }
    bool IsHost() const override { return false; }
    bool IsJoiner() const override { return false; }
};

// Shared blank records that the const accessors return by reference for an index outside the
// tables, so callers need no null test.
const EditorCell kNoCell{};
const EditorBGRecord kNoBG{};
const BGArrival kNoArrival{};
const EditorDayRecord kNoDay{};
const EditorTurnRecord kNoTurn{};

// The record of a free row: no BG, map 255, turn -1, entry 255.
BGArrival FreeArrival() {
    BGArrival a;
    a.bgIndex = -1;
    a.map = 255;
    a.turn = -1;
    a.alternativeMap = 255;
    a.entry = 255;
    a.value = 0;
    return a;
}

// Map markers by state group: none, full home 0 and 1, limited home 0 and 1.
constexpr uint8_t kGroupMarker[5] = {255, 0, 1, 3, 4};
}  // namespace

// --- tables -------------------------------------------------------------------------------------

int EditorModel::MapCount() { return std::clamp(gMaps.count, 0, kEditorMaps); }
// The counts are clamped to the sizes of the fixed arrays, so a loop up to one of them stays
// inside its table. DayCount is at least 1, while the others can be 0.
int EditorModel::TurnCount() { return std::clamp(CampaignTurnCount(), 0, kEditorTurns); }
int EditorModel::DayCount() { return std::clamp(gCampaignRules.days, 1, kEditorDays); }
int EditorModel::BGCount() { return std::clamp(gBGTable.Count(), 0, kEditorBGRows); }

// Gives -1 for a row outside the table and for an entry whose side is above 1; Place refuses such
// a BG.
int EditorModel::SideOfBG(int bg) {
    if (bg < 0 || bg >= BGCount()) return -1;
    const BGTableEntry* e = gBGTable.Entry(bg);
    return e && e->side <= 1 ? e->side : -1;
}

// Derived from the end of the day before, so it follows whatever CampaignTurnIndex makes of the
// rules; day 0 starts at turn 0. A day outside the campaign gives -1, which the marker functions
// then refuse as a turn.
int EditorModel::FirstTurnOfDay(int day) {
    if (day < 0 || day >= DayCount()) return -1;
    return day == 0 ? 0 : LastTurnOfDay(day - 1) + 1;
}

// A rule of zero turns per day counts as one, which keeps the turn number within the day from
// going negative.
int EditorModel::LastTurnOfDay(int day) {
    if (day < 0 || day >= DayCount()) return -1;
    return CampaignTurnIndex(day, std::max(gCampaignRules.turnsPerDay, 1) - 1, 0);
}

// Gives -1 when the turn does not convert. Callers either test for that or raise it to 0 before
// using it as an index.
int EditorModel::DayOfTurn(int turn) {
    int32_t day = -1;
    if (!CampaignTurnToDay(turn, &day, nullptr, nullptr)) return -1;
    return day;
}

// --- reset --------------------------------------------------------------------------------------

void EditorModel::ClearTables() {
    for (auto& row : cells_)
        for (EditorCell& c : row) c = EditorCell{};
    for (EditorDayRecord& d : days_) d = EditorDayRecord{};
    for (EditorTurnRecord& t : turns_) t = EditorTurnRecord{};
    for (EditorBGRecord& b : bgs_) b = EditorBGRecord{};
    for (auto& side : arrivals_)
        for (BGArrival& a : side) a = FreeArrival();
}

// The span has to be set and the days recomputed before the support loop below, which reads
// startDay and LastDay(). Owner and marker bytes of 255 mean unset, and ComputeKind counts only
// maps whose owner is not 255.
void EditorModel::Reset() {
    ScenarioHeader::SetDefaults(&record_);
    ClearTables();
    record_.startTurn = 0;
    record_.lastTurn = std::max(TurnCount() - 1, 0);
    RecomputeScenarioDays(&record_);
    record_.supplyLevel[0] = record_.supplyLevel[1] = 3;
    record_.garrisons = 0;
    std::memset(record_.mapOwner, 255, sizeof record_.mapOwner);
    std::memset(record_.mapFlag, 255, sizeof record_.mapFlag);
    // Support a side has from the rules (first difficulty level) on any day of the span.
    const int first = record_.startDay, last = LastDay();
    for (int side = 0; side < 2; ++side) {
        int32_t flags = 0;
        // One day with a value above zero is enough to set a support's bit. If the last turn has
        // no day, LastDay() is -1, the loop does not run and the side gets no flags.
        for (int d = std::max(first, 0); d <= last && d < kCampaignMaxDays; ++d) {
            if (gCampaignRules.mortarByDifficulty[side][0][d] > 0) flags |= 0x2;
            if (gCampaignRules.navalByDifficulty[side][0][d] > 0) flags |= 0x4;
            if (gCampaignRules.airByDifficulty[side][0][d] > 0) flags |= 0x1;
        }
        record_.supportFlags[side] = flags;
    }
    currentDay_ = 0;
    currentTurn_ = 0;
}

// --- placement ----------------------------------------------------------------------------------

const EditorCell& EditorModel::Cell(int map, int turn) const {
    if (map < 0 || map >= kEditorMaps || turn < 0 || turn >= kEditorTurns) return kNoCell;
    return cells_[map][turn];
}
const EditorBGRecord& EditorModel::BG(int bg) const { return bg >= 0 && bg < kEditorBGRows ? bgs_[bg] : kNoBG; }
const BGArrival& EditorModel::ArrivalRecord(int side, int bg) const {
    return side >= 0 && side < 2 && bg >= 0 && bg < kEditorBGRows ? arrivals_[side][bg] : kNoArrival;
}
// Null outside the table. Writing map or turn through this pointer leaves the cells and the day,
// turn and BG records behind; only Place and Remove keep them in step.
BGArrival* EditorModel::MutableArrivalRecord(int side, int bg) {
    return side >= 0 && side < 2 && bg >= 0 && bg < kEditorBGRows ? &arrivals_[side][bg] : nullptr;
}
const EditorDayRecord& EditorModel::Day(int day) const { return day >= 0 && day < kEditorDays ? days_[day] : kNoDay; }
const EditorTurnRecord& EditorModel::Turn(int turn) const {
    return turn >= 0 && turn < kEditorTurns ? turns_[turn] : kNoTurn;
}

int EditorModel::PlacedCount(int side) const {
    int n = 0;
    for (int bg = 0; bg < BGCount(); ++bg)
        if (bgs_[bg].placed && SideOfBG(bg) == side) ++n;
    return n;
}

// All refusals come before the first write, so a false return leaves every table as it was. A BG
// can be placed only once; moving it means removing it first, as Drop does.
bool EditorModel::Place(int map, int turn, int bg, bool interactive) {
    if (map < 0 || map >= MapCount() || turn < 0 || turn >= TurnCount()) return false;
    const int side = SideOfBG(bg);
    if (side < 0 || bgs_[bg].placed) return false;
    const int day = DayOfTurn(turn);
    if (day < 0 || day >= kEditorDays) return false;
    // Side 0 owns slots 0 and 1 of a cell, side 1 slots 2 and 3. With slot 2 taken, a BG of side 1
    // gets slot 3; with both taken the placement is refused, even if side 0's slots are free.
    EditorCell& cell = cells_[map][turn];
    int slot = -1;
    if (cell.bg[2 * side] == -1) slot = 2 * side;
    else if (cell.bg[2 * side + 1] == -1) slot = 2 * side + 1;
    if (slot < 0) return false;
    // Read before the count goes up, because the owner rule below needs to know whether this BG is
    // the first in the cell.
    const bool wasEmpty = cell.count == 0;
    cell.bg[slot] = bg;
    ++cell.count;
    cell.occupied = 1;
    bgs_[bg] = EditorBGRecord{turn, map, true};
    ++days_[day].arrivals;
    days_[day].used = 1;
    EditorTurnRecord& t = turns_[turn];
    if (t.count < kEditorBGRows) t.bg[t.count++] = bg;
    t.used = 1;
    BGArrival& a = arrivals_[side][bg];
    a.bgIndex = bg;
    a.map = static_cast<uint8_t>(map);
    a.turn = turn;
    // Only a BG placed by hand decides the owner and its entry byte; LoadRecord passes false and
    // keeps the file's values. The first BG in an empty cell of the start turn takes the map for
    // its side, so an opponent dropped there next leaves the owner alone and gets entry 254, not
    // 255.
    if (interactive) {
        if (turn == record_.startTurn && wasEmpty) record_.mapOwner[map] = static_cast<uint8_t>(side);
        a.entry = ShowsStartTurn() && record_.mapOwner[map] == side ? 255 : 254;
    }
    return true;
}

// Undoes Place in each table but leaves the map's owner and marker alone. False means the BG was
// not placed and nothing changed.
bool EditorModel::Remove(int bg) {
    if (bg < 0 || bg >= kEditorBGRows || !bgs_[bg].placed) return false;
    const int side = SideOfBG(bg);
    const EditorBGRecord r = bgs_[bg];
    EditorCell& cell = cells_[r.map][r.turn];
    for (int s = 0; s < 4; ++s) {
        if (cell.bg[s] != bg) continue;
        cell.bg[s] = -1;
        --cell.count;
        if (cell.count <= 0) cell.count = 0, cell.occupied = 0;
        // The side's second BG moves up into the first slot.
        if ((s & 1) == 0 && cell.bg[s + 1] != -1) {
            // Keeps the older BG first: {7, 9} without 7 becomes {9, -1}. Otherwise the next BG
            // placed would take the first slot and come before 9 in the saved list.
            cell.bg[s] = cell.bg[s + 1];
            cell.bg[s + 1] = -1;
        }
        break;
    }
    const int day = DayOfTurn(r.turn);
    if (day >= 0 && day < kEditorDays && --days_[day].arrivals <= 0) days_[day] = EditorDayRecord{};
    EditorTurnRecord& t = turns_[r.turn];
    for (int i = 0; i < t.count; ++i) {
        if (t.bg[i] != bg) continue;
        // Closes the gap so the turn's list stays dense and in order of placement; the freed last
        // entry goes back to -1.
        std::copy(t.bg + i + 1, t.bg + t.count, t.bg + i);
        t.bg[--t.count] = -1;
        break;
    }
    if (t.count == 0) t.used = 0;
    if (side >= 0) arrivals_[side][bg] = FreeArrival();
    bgs_[bg] = EditorBGRecord{};
    return true;
}

// Remove comes first because Place refuses a BG that is already placed; its result is ignored
// since the BG may be new to the map. If Place then refuses, the BG ends up unplaced.
bool EditorModel::Drop(int map, int bg) {
    Remove(bg);
    return Place(map, currentTurn_, bg, true);
}

// --- map states ---------------------------------------------------------------------------------

int EditorModel::MapState(int map) const {
    // Packs owner and marker into one number: 0 for no owner, otherwise 1 + group * 3 + owner.
    // Owner 1 with marker 3 (group 3) gives 1 + 9 + 1 = 11.
    if (map < 0 || map >= kEditorMaps) return 0;
    const uint8_t owner = record_.mapOwner[map], marker = record_.mapFlag[map];
    if (owner > 2) return 0;
    for (int group = 0; group < 5; ++group)
        if (kGroupMarker[group] == marker) return 1 + group * 3 + owner;
    return 1 + owner;  // a marker the editor does not know shows as none
}

// The inverse of MapState: 11 gives owner 10 % 3 = 1 and group 10 / 3 = 3, so marker 3. State 0
// and values out of range clear both bytes to 255.
void EditorModel::StateToOwnerAndMarker(int state, uint8_t* owner, uint8_t* marker) {
    if (state <= 0 || state >= kEditorMapStates) {
        *owner = *marker = 255;
        return;
    }
    *owner = static_cast<uint8_t>((state - 1) % 3);
    *marker = kGroupMarker[(state - 1) / 3];
}

bool EditorModel::MapHeld(int map) const {
    if (map < 0 || map >= kEditorMaps) return false;
    const int from = std::max(record_.startTurn, 0), to = std::min(record_.lastTurn, kEditorTurns);
    for (int t = from; t < to; ++t)
        if (cells_[map][t].count > 0) return true;
    return false;
}

// Cycles through states 0 to 15 in either direction. When MapHeld is true the unowned state 0 is
// left out of the ring: 15 steps forward to 1 and 1 steps back to 15.
bool EditorModel::StepMapState(int map, bool forward) {
    if (!ShowsStartTurn() || map < 0 || map >= MapCount()) return false;
    const int s = MapState(map);
    int next;
    if (forward) next = s == 15 ? (MapHeld(map) ? 1 : 0) : s + 1;
    else if (s == 0) next = 15;
    else if (s == 1) next = MapHeld(map) ? 15 : 0;
    else next = s - 1;
    StateToOwnerAndMarker(next, &record_.mapOwner[map], &record_.mapFlag[map]);
    return true;
}

// --- time line ----------------------------------------------------------------------------------

int EditorModel::LastDay() const { return DayOfTurn(record_.lastTurn); }

bool EditorModel::TurnHasArrivals(int turn) const { return turn >= 0 && turn < kEditorTurns && turns_[turn].count > 0; }

// Needs startTurn <= lastTurn, which std::clamp requires of its bounds; call it after each change
// of the span.
void EditorModel::KeepCurrentTurnInSpan() {
    currentTurn_ = std::clamp(currentTurn_, record_.startTurn, record_.lastTurn);
    currentDay_ = std::max(DayOfTurn(currentTurn_), 0);
}

bool EditorModel::ChooseDay(int day) {
    if (day < DayOfTurn(record_.startTurn) || day > LastDay()) return false;
    currentDay_ = day;
    // The span may begin in the middle of its first day: with start turn 2 on day 0, choosing day
    // 0 selects turn 2 and not turn 0.
    currentTurn_ = std::max(FirstTurnOfDay(day), record_.startTurn);
    return true;
}

bool EditorModel::ChooseTurn(int turn) {
    if (turn < record_.startTurn || turn > record_.lastTurn) return false;
    currentTurn_ = turn;
    currentDay_ = std::max(DayOfTurn(turn), 0);
    return true;
}

// Refused when it would pass the end marker or leave an arrival before the new start. Start and
// end may share a turn.
bool EditorModel::MoveStartMarker(int turn) {
    if (turn < 0 || turn >= TurnCount() || turn > record_.lastTurn) return false;
    for (int t = 0; t < turn; ++t)
        if (TurnHasArrivals(t)) return false;
    record_.startTurn = turn;
    RecomputeScenarioDays(&record_);
    KeepCurrentTurnInSpan();
    return true;
}

// The mirror of MoveStartMarker: an arrival after the new end blocks the move, so the BG has to be
// removed or moved first.
bool EditorModel::MoveEndMarker(int turn) {
    if (turn < record_.startTurn || turn >= TurnCount()) return false;
    for (int t = turn + 1; t < kEditorTurns; ++t)
        if (TurnHasArrivals(t)) return false;
    record_.lastTurn = turn;
    RecomputeScenarioDays(&record_);
    KeepCurrentTurnInSpan();
    return true;
}

bool EditorModel::MoveStartMarkerToDay(int day) { return day >= 0 && MoveStartMarker(FirstTurnOfDay(day)); }
bool EditorModel::MoveEndMarkerToDay(int day) { return day >= 0 && MoveEndMarker(LastTurnOfDay(day)); }

// --- load ---------------------------------------------------------------------------------------

bool EditorModel::Load(const char* path) {
    // Runs before the file is read, so a failed load leaves the default scenario and not the one
    // edited before.
    Reset();
    ScenarioHeader header;
    if (ReadScenarioHeader(path, &header) != 1) return false;
    ScenarioData sd;
    if (ReadScenarioFile(path, &sd) != 1) return false;
    LoadRecord(sd);
    return true;
}

void EditorModel::LoadRecord(const ScenarioData& sd) {
    Reset();
    record_ = sd;
    // The span inside the campaign (the file's turns are any 32-bit values).
    const int turns = std::max(TurnCount(), 1);
    // The start is clamped first because it is the lower bound for the end. With 10 turns, a
    // file's span of 12 to 5 becomes 9 to 9.
    record_.startTurn = std::clamp(record_.startTurn, 0, turns - 1);
    record_.lastTurn = std::clamp(record_.lastTurn, record_.startTurn, turns - 1);
    RecomputeScenarioDays(&record_);
    currentTurn_ = record_.startTurn;
    currentDay_ = std::max(record_.startDay, 0);
    for (int side = 0; side < 2; ++side) {
        for (const BGArrival& a : sd.arrivals[side]) {
            // A record of the other side's BG, or one that does not place, is skipped.
            if (a.bgIndex < 0 || SideOfBG(a.bgIndex) != side) continue;
            // Place also drops a second record for the same BG and a third BG of one side in a
            // cell. Passing false keeps the owners copied from the file.
            if (!Place(a.map, a.turn, a.bgIndex, false)) continue;
            BGArrival& r = arrivals_[side][a.bgIndex];
            r.alternativeMap = a.alternativeMap;
            r.entry = a.entry;
            r.value = a.value;
        }
    }
}

// --- save ---------------------------------------------------------------------------------------

void EditorModel::ClampSpan() {
    const int turns = std::max(TurnCount(), 1);
    record_.startTurn = std::clamp(record_.startTurn, 0, turns - 1);
    record_.lastTurn = std::clamp(record_.lastTurn, record_.startTurn, turns - 1);
    RecomputeScenarioDays(&record_);
}

// Derives the kind from the number of owned maps and the BGs placed. One map gives 1 with at most
// two BGs a side, otherwise 0, which stops the save. Several maps give 2 when each side has fewer
// than two BGs, otherwise 3: one against one is 2, two against none is 3.
int32_t EditorModel::ComputeKind() {
    int maps = 0;
    for (int m = 0; m < MapCount(); ++m)
        if (record_.mapOwner[m] != 255) ++maps;
    record_.campaignMapCount = static_cast<uint8_t>(maps);
    const int placed[2] = {PlacedCount(0), PlacedCount(1)};
    if (maps == 1) {
        record_.header.kind = placed[0] <= 2 && placed[1] <= 2 ? 1 : 0;
        if (record_.header.kind == 1 && record_.days > 1) {
            // A kind 1 scenario running over more than one day is cut to its start turn and the
            // next, within the campaign: start 4 ends at 5, but a start on the last turn ends
            // there too. The current turn may then lie past the end, hence the call below.
            record_.lastTurn = std::min(record_.startTurn + 1, std::max(TurnCount() - 1, record_.startTurn));
            RecomputeScenarioDays(&record_);
            KeepCurrentTurnInSpan();
        }
    } else if (maps > 1) {
        record_.header.kind = placed[0] < 2 && placed[1] < 2 ? 2 : 3;
    }
    return record_.header.kind;
}

// Settles the entry bytes again at save time, since the start turn and owners can change after a
// BG is placed. A BG on its side's own map at the start turn gets 255; elsewhere 255 becomes 254
// and other values stay.
void EditorModel::SetEntryBytes() {
    for (int side = 0; side < 2; ++side) {
        for (BGArrival& a : arrivals_[side]) {
            if (a.bgIndex < 0) continue;
            if (a.turn == record_.startTurn && a.map < kEditorMaps && record_.mapOwner[a.map] == side) a.entry = 255;
            else if (a.entry == 255) a.entry = 254;
        }
    }
}

// Lists a side's first-slot BGs before its second-slot ones, because LoadRecord fills slots in
// list order. If BG 9 holds the first slot of a cell and BG 4 the second, plain row order would
// swap them on the next load; this writes 9, then 4.
void EditorModel::BuildArrivalLists() {
    for (int side = 0; side < 2; ++side) {
        std::vector<BGArrival>& list = record_.arrivals[side];
        list.clear();
        for (int slot = 0; slot < 2; ++slot) {
            for (int bg = 0; bg < BGCount(); ++bg) {
                const EditorBGRecord& r = bgs_[bg];
                if (!r.placed || SideOfBG(bg) != side || cells_[r.map][r.turn].bg[2 * side + slot] != bg) continue;
                BGArrival a = arrivals_[side][bg];
                a.alternativeMap = 255;
                list.push_back(a);
            }
        }
    }
}

// The order matters: ComputeKind may shorten the span, SetEntryBytes needs the final start turn,
// and BuildArrivalLists copies the entry bytes. Running it twice gives the same record, which
// SaveAs relies on.
bool EditorModel::PrepareRecord() {
    ClampSpan();
    if (ComputeKind() == 0) return false;
    SetEntryBytes();
    BuildArrivalLists();
    return true;
}

// Builds a temporary strategic map from record_ and returns -1 when its nodes are valid.
// SaveRecordTo takes any other value, 0 included, as an error. The record has to be prepared
// first.
int EditorModel::CheckNodes() const {
    auto map = std::make_unique<StrategicMap>(std::make_shared<EditorCheckContext>());
    if (zoneReader_) map->SetZoneReader(zoneReader_);
    int error = -1;
    if (!map->BuildScenarioNodes(record_)) error = 6;  // a map whose zones do not read joins nothing
    else if (!map->ValidateNodes()) error = map->LastError();
    map->Clear();
    return error;
}

// The file is written only after the kind, header and node checks pass, so a refused save does not
// touch an existing file. nodeError may be null and is set only with kNodes.
EditorSaveResult EditorModel::SaveRecordTo(const std::string& path, int* nodeError) {
    if (!PrepareRecord()) return EditorSaveResult::kKindZero;
    RecomputeScenarioDays(&record_);
    if (!ScenarioHeader::IsValid(&record_)) return EditorSaveResult::kInvalid;
    const int error = CheckNodes();
    if (error != -1) {
        if (nodeError) *nodeError = error;
        return EditorSaveResult::kNodes;
    }
    if (WriteScenarioFile(path.c_str(), &record_) != 1) return EditorSaveResult::kWriteFailed;
    return EditorSaveResult::kSaved;
}

EditorSaveResult EditorModel::SaveAs(const std::string& folder, const std::string& name,
                                     const std::string& description, int* nodeError) {
    std::string path;
    if (!JoinNameInFolder(folder, name, &path)) return EditorSaveResult::kBadName;
    // Done before the name and description are replaced, so a refusal for kind 0 leaves the old
    // texts in the record.
    if (!PrepareRecord()) return EditorSaveResult::kKindZero;
    // string::copy adds no terminator; zeroing the fields and copying at most size - 1 bytes
    // leaves one, and longer texts are cut.
    std::memset(record_.header.name, 0, sizeof record_.header.name);
    std::memset(record_.header.description, 0, sizeof record_.header.description);
    name.copy(record_.header.name, sizeof record_.header.name - 1);
    description.copy(record_.header.description, sizeof record_.header.description - 1);
    return SaveRecordTo(path, nodeError);
}

// Builds the BG's force for the turn only to read its formation names, then discards it. The list
// is empty when the row has no entry or its force pool is out of range.
std::vector<std::string> EditorBGFormationNames(int bgRow, int32_t turn) {
    std::vector<std::string> names;
    const BGTableEntry* e = gBGTable.Entry(bgRow);
    if (e == nullptr || e->forcePool < 0 || e->forcePool >= gForcePoolTable.Count()) return names;
    // The force's build applies the pool's scheduled changes (their done
    // flags), takes formation ids and draws for the day's availability: all
    // put back afterwards.
    const PerGameGlobals globals = CapturePerGameGlobals();
    {
        // The inner block ends the force and the random scope before the globals are restored, so
        // whatever their destruction changes there is put back too.
        GameRandomCopyScope random;
        std::unique_ptr<CampaignForce> force(gForcePoolTable.Entry(e->forcePool).CreateForce(kEditorInfoStrength, turn));
        // The names are copied into strings because the force dies with this block; strnlen allows
        // for a name that fills its array without a terminator.
        if (force)
            for (const auto& tree : force->trees)
                if (tree) names.emplace_back(tree->name, strnlen(tree->name, sizeof tree->name));
    }
    RestorePerGameGlobals(globals);
    return names;
}
