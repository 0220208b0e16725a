#pragma once
// The scenario editor's dialogs: victory locations, the scenario settings and
// the two scenario texts. They read the battle data and the battle-group
// tables through hooks the application installs (least: no map data, empty
// tables), since those live in layers above this one.
#include <cstdint>
#include <string>
#include <vector>

struct EditorDialogHooks {
    // The map's victory locations by name (at most 16); false when the map's
    // battle data cannot be read. Least: false.
    bool (*loadMapLocations)(int map, std::vector<std::string>* names) = nullptr;
    // The battle-group tables: entry counts and an entry's name. Least: empty.
    int (*battleGroupCount)() = nullptr;
    int (*staticBattleGroupCount)() = nullptr;
    std::string (*battleGroupName)(int entry) = nullptr;
};
void SetEditorDialogHooks(const EditorDialogHooks& hooks);
const EditorDialogHooks& GetEditorDialogHooks();

// The victory-location record of a map: per side s and row r (s-major) the
// battle-group entry (-1 none), the chosen location (0..15, 254 none chosen,
// 255 not applicable) and its value.
struct VictoryLocationRow {
    int8_t entry = -1;
    uint8_t location = 255;
    int32_t value = 0;
};
struct VictoryLocationsRecord {
    uint8_t map = 0;
    uint8_t side = 0;
    VictoryLocationRow rows[2][2];
};
// Template 10039 near the bottom-right corner. True on OK; false when
// cancelled, when the map's data cannot be read, or for a null record.
bool ShowVictoryLocationsDialog(VictoryLocationsRecord* record);

inline constexpr int kEditorTextLength = 4096;
struct EditorSettingsRecord {
    uint8_t flags = 0;   // bits 0, 1, 2
    uint8_t spare = 0;
    uint8_t flags2 = 0;  // bits 0, 1, 2
    int16_t choiceA = 1;  // 1..3
    int16_t choiceB = 1;  // 1..3
    int16_t choiceC = 0;  // 0..3
    uint8_t c3Allowed = 0;
    uint8_t checkValue = 0;
    uint8_t checkShown = 0;
    char text1[kEditorTextLength + 1] = {};
    char text2[kEditorTextLength + 1] = {};
};
// Template 111 near the bottom-right corner; its Texts button opens the texts
// dialog (template 104) on top of it. True on OK.
bool ShowEditorSettingsDialog(EditorSettingsRecord* record);
// Template 104 on two texts; true when confirmed (the texts then changed).
bool RunEditorTextsDialog(std::string* text1, std::string* text2);

// The scenario editor's file list (template 10050): one row a scenario file
// of the folder the player chose, as "file name - scenario name". True on OK
// with a row chosen (`chosen` its index); false when cancelled or empty.
bool RunScenarioFileDialog(const std::vector<std::string>& rows, int* chosen);
