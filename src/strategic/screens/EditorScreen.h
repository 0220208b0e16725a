#pragma once
// The scenario editor (mode 7, GUI.TXT block "ScenarioEditor"): the strategic
// map with a tile per campaign map, the BG icons of both sides in their home
// areas, the time line of days and turns with its start and end markers, and
// the buttons to save, load, leave, change the settings and show a BG's
// formations. Its rules live in EditorModel; this screen draws the model and
// routes the player's presses and drags to it. Reached from the main menu
// (mode 5) and leading back there.
#include <cstdint>
#include <string>
#include <vector>

#include "strategic/screens/EditorModel.h"
#include "core/Rect.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

struct Gadget;

inline constexpr int kEditorMode = 7;
inline constexpr int kEditorLayoutCount = 51;
inline constexpr int kEditorPicture = 20;
inline constexpr int kEditorTileSetBase = 46;
inline constexpr int kEditorIconSet = 946;
inline constexpr int kEditorHomeMarkerSet = 245;
inline constexpr int kEditorInfoPanelSet = 154;

enum EditorGadget : int {
    kEdCaption = 0,
    kEdMapPicture = 1,
    kEdSave = 2,
    kEdLoad = 3,
    kEdExit = 4,
    kEdSaveAndExit = 5,
    kEdSettings = 6,
    kEdInfo = 7,
    kEdFolderBattles = 8,
    kEdFolderOps = 9,
    kEdFolderCampaign = 10,
    kEdFolderUser = 11,
    kEdSideCaption0 = 12,
    kEdSideCaption1 = 13,
    kEdDay0 = 14,
    kEdStartMarker = 39,
    kEdEndMarker = 40,
    kEdTurn0 = 41,
    kEdIconSize = 48,
    kEdHomeArea0 = 49,
    kEdHomeArea1 = 50,
};

// The four folders the load buttons open (buttons 8..11).
enum class EditorFolder : int { kBattles = 0, kOps = 1, kCampaign = 2, kUser = 3 };

// The rows the load dialog lists: the folder's scenario files whose header
// reads, by file name, each with its scenario's description.
struct EditorFileRow {
    std::string file;
    std::string path;
    std::string description;
};
std::vector<EditorFileRow> ListScenarioFiles(const std::string& folder);
// A row's line in the load dialog: "file - description", or the file alone
// when the description is empty or the header's default one.
std::string EditorFileRowText(const EditorFileRow& row);
// The folder of a load button; empty when the layout has none.
std::string EditorFolderPath(EditorFolder folder);

class EditorScreen : public QVScreen {
public:
    EditorScreen();
    ~EditorScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void Idle() override;

    EditorModel& Model() { return model_; }
    Gadget* Get(int id) const;

    // Screen rectangles (screen pixels): a map tile (empty for a map without
    // a layout line), a BG's icon where it stands now, a day button, the
    // turn buttons of the chosen day, the markers.
    Rect TileRect(int map) const;
    Rect IconRect(int bg) const { return bg >= 0 && bg < kEditorBGRows ? icons_[bg] : Rect{}; }
    Rect DayRect(int day) const;
    Rect TurnRect(int turn) const;
    Rect MarkerRect(bool end) const;
    int TileAt(int x, int y) const;
    int IconAt(int x, int y) const;
    int DayAt(int x, int y) const;
    int TurnAt(int x, int y) const;
    // The icons where the model places them: home, hidden or on a tile.
    void Arrange();
    bool IconShown(int bg) const { return bg >= 0 && bg < kEditorBGRows && shown_[bg]; }
    // The side whose icons stand left on the tiles and in the left home area.
    int LeftSide() const { return sideFlag_ == 0 ? 0 : 1; }
    bool InfoShown() const { return info_; }
    // The formations the information panel lists (EditorBGFormationNames).
    const std::vector<std::string>& InfoFormations() const { return infoFormations_; }
    int DraggedBG() const { return dragBG_; }

    // Save (steps 1 to 8 with the dialogs); true when written.
    bool Save();
    // Load from a folder through the file dialog; true when a file loaded.
    bool Load(EditorFolder folder);
    void OpenSettings();

private:
    Rect Entry(int id) const;
    Rect HomeCell(int bg) const;
    void DrawTimeLine();
    void DrawInfoPanel();
    void ShowCaption(const char* text);
    void DropDraggedBG(int x, int y);
    void DropMarker(int x, int y);

    LayoutEntry entries_[kEditorLayoutCount];
    ScreenLayout layout_;
    char** background_ = nullptr;
    EditorModel model_;
    Rect icons_[kEditorBGRows]{};
    bool shown_[kEditorBGRows]{};
    int sideFlag_ = 0;
    int dragBG_ = -1;
    int dragMarker_ = -1;  // 0 start, 1 end
    int dragDX_ = 0, dragDY_ = 0;
    int lastDragged_ = -1;
    bool info_ = false;
    std::vector<std::string> infoFormations_;
    bool entered_ = false;
    char caption_[64] = {};
};
