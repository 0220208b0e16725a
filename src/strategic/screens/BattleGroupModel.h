#pragma once
// The rules of the battle-group screen without its gadgets: the battle
// groups of both sides, the side shown, the 21 team slots, the candidate list
// of the three formation groups with its selection and scroll, the lock, the
// reset snapshot, the wheel, and what the apply, rename, soldier-card and
// scroll buttons may do. The screen (BattleGroupScreen.h) draws this model
// and routes its events here; tests drive it undrawn.
#include <cstdint>
#include <vector>

class GameState;
class BGROUP_data_class;
class Roster;
struct FormationNode;

inline constexpr int kBGSlots = 21;
inline constexpr int kBGVisibleRows = 11;
inline constexpr int kBGWheelStep = 120;

enum class BGRowKind : uint8_t { kFormation, kHeader, kTeam };

struct BGListRow {
    BGRowKind kind = BGRowKind::kHeader;
    FormationNode* formation = nullptr;  // the row's formation (a team row: the team's)
    int teamRow = -1;                    // a team row: the team's row in its formation's roster
    int32_t forceId = -1;                // formation id, or the team's formation id
};

class BattleGroupModel {
public:
    // --- state (module state of the screen, kept between entries)
    GameState* gs = nullptr;
    uint8_t localSide = 0;
    uint8_t shownSide = 0;
    int mainBG[2] = {-1, -1};
    BGROUP_data_class* bg[2] = {nullptr, nullptr};
    bool locked = false;
    bool network = false;
    int listMode = 1;
    int selectedSlot = -1;
    int selectedRow = -1;
    const Roster* selectedRoster = nullptr;
    int16_t selectedTeam = -1;
    int16_t lastSelectedTeam[2] = {-1, -1};
    bool slotFilled[kBGSlots] = {};
    struct Snapshot {
        int32_t slotFormation[2] = {-1, -1};
        int32_t teams[7] = {-1, -1, -1, -1, -1, -1, -1};
    };
    Snapshot snapshot[2];
    std::vector<BGListRow> rows;
    int firstRow = 0;
    int wheel = 0;
    uint32_t lastClick = 0;
    bool clicked = false;
    uint32_t doubleClickMs = 500;

    // --- what the gadgets show (set by the refreshes)
    bool slotShown[kBGSlots] = {};
    bool panelShown[3] = {true, true, true};
    bool upEnabled = false, downEnabled = false;
    bool applyShown = false, applyEnabled = false;
    int applyCaption = 0;  // text 0 "add", 1 "remove"
    bool renameEnabled = false, soldiersEnabled = false;
    bool group2Enabled = false;

    // Entry (the screen's opening, without the gadgets): `previousMode` 15 or 22 keeps
    // the side; `setupSide` the set-up's side; `chosen` whether the next
    // battle was chosen (the caller runs ChooseNextBattle first).
    void Enter(GameState* state, int previousMode, int setupSide, bool networkGame);
    // Finds both sides' main BGs and computes the lock for the shown side.
    void FindBattleGroups();
    void TakeSnapshot();
    void RefreshAll();
    void RefreshListMode();
    void RefreshSlots();
    void RefreshDetails();
    // The slot-filled flags from the shown BG's roster (also read by the draw).
    void UpdateFilledSlots();

    BGROUP_data_class* Shown() const { return shownSide <= 1 ? bg[shownSide] : nullptr; }
    int RowCount() const { return static_cast<int>(rows.size()); }

    // --- events
    void SetListMode(int mode);
    void Scroll(int d);
    void Wheel(int delta);
    void SlotClick(int slot, uint32_t now);
    void RowClick(int row, uint32_t now);
    // Apply: true when the BG took the change.
    bool Apply();
    void Reset();
    void ShowOtherSide();
    // The first usable slot of group g and the slots it shows.
    int FirstUsableSlot(int group) const;
    int UsableSlots(int group) const;
    // Whether group 2 has a usable slot whose filled flag is clear.
    bool Group2HasFreeSlot() const;

private:
    bool RemoveSlotTeam(int slot);
    // No slot, team or row of the shown side's roster selected (its last
    // selected team too, which the soldier cards read).
    void ClearSelectedTeam();
    void SelectSlot(int slot);
    bool DoubleClick(uint32_t now);
};

// The lock for a main BG: a static BG, or without one (or when it is mobile)
// the campaign rules' flag that fixes battle groups.
bool BattleGroupLocked(const BGROUP_data_class* bg);
