#pragma once
// The scenario editor's rules without gadgets: the placement grid of battle
// groups (BGs) by map and turn, the map states at the start turn, the time
// line's span and markers, the load of a scenario file and the save steps up
// to the written file. The screen (EditorScreen) draws this model and routes
// its events here; tests and campaign_tool drive it undrawn.
#include <cstdint>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "strategic/StrategicMap.h"

inline constexpr int kEditorMaps = 64;
inline constexpr int kEditorTurns = 175;
inline constexpr int kEditorDays = 25;
inline constexpr int kEditorBGRows = 64;
inline constexpr int kEditorMapStates = 16;

// One map at one turn: two slots a side (2 x side + 0 and + 1), -1 free.
struct EditorCell {
    int32_t occupied = 0;
    int32_t count = 0;
    int32_t bg[4] = {-1, -1, -1, -1};
};
struct EditorDayRecord {
    int32_t used = 0;
    int32_t arrivals = 0;
};
struct EditorTurnRecord {
    int32_t used = 0;
    int32_t count = 0;
    int32_t bg[kEditorBGRows];
    EditorTurnRecord() {
        for (int32_t& b : bg) b = -1;
    }
};
struct EditorBGRecord {
    int32_t turn = -1;
    int32_t map = -1;
    bool placed = false;
};

// How a save ended.
enum class EditorSaveResult {
    kSaved,
    kKindZero,      // no valid kind: stops without a message
    kCancelled,     // the name dialog was cancelled
    kInvalid,       // ScenarioHeader::IsValid failed: 31407
    kNodes,         // the node check failed: popup 32356 + nodeError
    kWriteFailed,   // the file was not written: 31408
    kBadName,       // the name cannot become a file in the folder
};

class EditorModel {
public:
    EditorModel() { Reset(); }

    // The model and the record at their start: the editor's entry (the
    // record's defaults, the whole campaign as span, both supply levels 3,
    // no map in play) and the support flags the rules give over the span.
    void Reset();

    // --- the tables the model reads
    static int MapCount();    // the campaign's maps, at most 64
    static int TurnCount();   // the campaign's turns, at most 175
    static int DayCount();    // the campaign's days, at most 25
    static int BGCount();     // bgroups.txt's rows, at most 64
    static int SideOfBG(int bg);  // 0 or 1; -1 for a row outside the table

    // --- placement
    // Puts a BG on a map at a turn: false for any index outside its table,
    // a turn outside the campaign, a BG already placed or both slots of its
    // side taken. Interactive: at the start turn the first BG on an empty
    // cell makes the map its side's at the start; the entry byte is 255
    // when the start turn is shown and the map's start owner is the BG's
    // side, else 254.
    bool Place(int map, int turn, int bg, bool interactive);
    // Takes a placed BG out of its cell; false when it was not placed.
    bool Remove(int bg);
    // Drops a BG on a map at the current turn (the icon released on a tile):
    // a placed BG is taken out first. False when refused (message 31413).
    bool Drop(int map, int bg);
    const EditorCell& Cell(int map, int turn) const;
    const EditorBGRecord& BG(int bg) const;
    const BGArrival& ArrivalRecord(int side, int bg) const;
    BGArrival* MutableArrivalRecord(int side, int bg);
    const EditorDayRecord& Day(int day) const;
    const EditorTurnRecord& Turn(int turn) const;
    // The BGs of a side now on a map or on their way (each BG counts once).
    int PlacedCount(int side) const;

    // --- map states (0..15), changed only at the start turn
    int MapState(int map) const;
    // True when a cell of the map from the start turn up to, not including,
    // the last turn holds a BG: such a map stays in play.
    bool MapHeld(int map) const;
    // Steps the state (forward: the left button); false when the start turn
    // is not shown or the map is outside the campaign.
    bool StepMapState(int map, bool forward);
    static void StateToOwnerAndMarker(int state, uint8_t* owner, uint8_t* marker);

    // --- the time line
    int CurrentDay() const { return currentDay_; }
    int CurrentTurn() const { return currentTurn_; }
    int LastDay() const;
    bool ShowsStartTurn() const { return currentTurn_ == record_.startTurn; }
    // A day within the span: it becomes the current day, its first turn
    // (not before the start turn) the current turn.
    bool ChooseDay(int day);
    bool ChooseTurn(int turn);
    // The markers onto a day (its first turn for the start marker, its last
    // for the end marker) or onto a turn; refused past a turn with
    // arrivals or past the other marker.
    bool MoveStartMarker(int turn);
    bool MoveEndMarker(int turn);
    bool MoveStartMarkerToDay(int day);
    bool MoveEndMarkerToDay(int day);
    // The first and last absolute turn of a day of the calendar (-1 outside).
    static int FirstTurnOfDay(int day);
    static int LastTurnOfDay(int day);
    static int DayOfTurn(int turn);

    // --- load
    // Reads a scenario file into the model (a file whose header does not
    // read changes nothing and gives false). Arrival records that do not
    // place are skipped.
    bool Load(const char* path);
    // The same from a record already read.
    void LoadRecord(const ScenarioData& sd);

    // --- save steps (the save's order)
    void ClampSpan();
    // The kind from the maps in play (their number stored); 0 stops the save.
    int32_t ComputeKind();
    void SetEntryBytes();
    void BuildArrivalLists();
    // Steps 1 to 4: false when the kind is 0.
    bool PrepareRecord();
    // The node check in a strategic map of its own: -1 when the nodes hold,
    // else the map's error code (6 a map not reached, 7 a side without home).
    int CheckNodes() const;
    // Where the node check reads a map's zones (default: the map's .btd).
    void SetZoneReader(MapZoneReader reader) { zoneReader_ = std::move(reader); }
    // Steps 1 to 4, IsValid, the node check and WriteScenarioFile to `path`,
    // the header's name and description as they are. `nodeError` gets the
    // code of a failed node check.
    EditorSaveResult SaveRecordTo(const std::string& path, int* nodeError = nullptr);
    // The same into folder/name (a plain name that stays in the folder),
    // the header taking the name and the description (the save dialog's).
    EditorSaveResult SaveAs(const std::string& folder, const std::string& name, const std::string& description,
                            int* nodeError = nullptr);

    ScenarioData& Record() { return record_; }
    const ScenarioData& Record() const { return record_; }

private:
    void ClearTables();
    bool TurnHasArrivals(int turn) const;
    void KeepCurrentTurnInSpan();

    ScenarioData record_;
    EditorCell cells_[kEditorMaps][kEditorTurns];
    EditorDayRecord days_[kEditorDays];
    EditorTurnRecord turns_[kEditorTurns];
    EditorBGRecord bgs_[kEditorBGRows];
    BGArrival arrivals_[2][kEditorBGRows];
    int currentDay_ = 0;
    int currentTurn_ = 0;
    MapZoneReader zoneReader_;
};

// The formations the editor's BG information panel lists for a BG-table row:
// the top formations (one per unit line) of a campaign force built from the
// row's force-pool entry for `turn` at the middle strength setting, freed
// again. Building it draws nothing from the game's generator and leaves the
// formation ids and the pool's scheduled-change flags as they were. Empty for
// a row without a valid pool.
inline constexpr int32_t kEditorInfoStrength = 2;
std::vector<std::string> EditorBGFormationNames(int bgRow, int32_t turn);
