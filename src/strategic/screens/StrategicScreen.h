#pragma once
// The strategic screen (mode 17): the map view with its tiles, arrows and
// icons, the three drawers (date, weather and turn browser; the overview;
// the message log or the selected BG's roster and gauges), the support
// buttons with their allowances, the BG and map menus, and the turn button
// that drives the turn sequence (CampaignTurn). The screen owns no campaign
// data: it reads and drives the StrategicMap. One object, made on the first
// entry to mode 17 and deleted at shutdown. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/sim/EffectLights.h"
#include "strategic/CampaignTurn.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
#include "strategic/screens/StrategicOrders.h"
#include "strategic/screens/TurnButtonModel.h"
#include "ui/QVScreen.h"

class EffectManager;
class MessageLog;
struct Gadget;
struct DropTargetNode;
struct GraphicsPort;
class StrategicMap;
class StrategicScreenObserver;
class StrategicScreenReplayHost;
class StrategicEventList;
class BGROUP_data_class;

// Built-in gadget ids by role.
enum StrategicGadget : int {
    kStratBack = 0,
    kStratTurnButton = 1,
    kStratSave = 2,
    kStratTitle = 3,
    kStratFirstName = 4,
    kStratStatus = 14,
    kStratWeatherPicture = 21,
    kStratWeatherText = 22,
    kStratWeatherNote = 23,
    kStratShownDay = 31,
    kStratPreviousDay = 32,
    kStratNextDay = 33,
    kStratShownTurn = 35,
    kStratPreviousTurn = 36,
    kStratNextTurn = 37,
    kStratTopLeftButton = 38,
    kStratOverview = 39,
    kStratTopRightButton = 40,
    kStratBottomButton = 41,
    kStratMiniMap = 42,
    kStratLog = 43,
    kStratLogScroll = 44,
    kStratFirstGauge = 45,
    kStratTopLeftDrawer = 53,
    kStratTopRightDrawer = 54,
    kStratBottomDrawer = 55,
};

class StrategicScreen : public QVScreen {
public:
    StrategicScreen();
    ~StrategicScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void Idle() override;

    // The turn button (gadget 1) and the end of the order phase (also the
    // network code's call when the peer's readiness arrives); both run the
    // button's model, which the peer's controls reach too.
    void OnTurnButton();
    void EndTurn();
    // The peer's readiness for the wait of the turn button: the order phase
    // ends (state 0) or the due battle's screen follows (state 2).
    void PeerReadyArrived();
    // The turn's event replay: running, finished at once (Escape, the turn
    // button), and the list itself (null while the screen is not shown).
    bool ReplayRunning() const;
    void FinishReplay();
    StrategicEventList* Replay();
    void GetViewOrigin(int32_t* x, int32_t* y) const;
    // A strike's effect at a map-picture point: the next impact variant of
    // group 0 on the screen's own counters (the battle's stay untouched).
    void PlayStrikeEffect(int32_t x, int32_t y);

    // --- what tests and the network code read and set
    bool IsEntered() const { return entered_; }
    int TurnState() const { return button_.State(); }
    int SelectedMap() const { return selectedMap_; }
    int SelectedBG() const { return selectedBG_; }
    int ShownDay() const { return shownDay_; }
    int ShownTurn() const { return shownTurn_; }
    int CurrentDay() const { return currentDay_; }
    int CurrentTurn() const { return currentTurn_; }
    bool ViewingCurrentTurn() const { return shownDay_ == currentDay_ && shownTurn_ == currentTurn_; }
    bool DrawerOpen(int drawer) const;
    bool BGMenuOpen() const { return bgMenuOpen_; }
    bool MapMenuOpen() const { return mapMenuOpen_; }
    // The open menu's rectangle on screen (row i at rect.top + i x row height).
    Rect MenuRect() const { return menuRect_; }
    int MenuRowHeight() const;
    int SupportDragType() const { return supportDrag_; }
    // The drag item (15 to 20) of a support drag type, null when none.
    Gadget* SupportDragItem(int type) const;
    int DraggedBG() const { return dragBG_; }
    // The roster team chosen for the soldier screen by a press on its cell.
    int ChosenTeam() const { return chosenTeam_; }
    StrategicMapView& View() { return view_; }
    StrategicOrders* Orders() { return orders_.get(); }
    MessageLog* Log() { return log_.get(); }
    // The effects the replay's strikes play (null while the screen is not shown).
    EffectManager* Effects() { return effects_.get(); }
    // The message offset the log is drawn from (follows the log's scroll bar).
    int LogOffset() const;
    // The map whose mini-map the last frame drew, -1 none; how often a mini-map was loaded.
    int MiniMapDrawn() const { return miniMapDrawn_; }
    int MiniMapLoads() const { return miniMapLoads_; }
    // The title's home y (-1 until first shown).
    int TitleHomeY() const { return titleHomeY_; }
    CampaignTurn& Turn() { return button_.Turn(); }
    TurnButtonModel& Button() { return button_; }
    const StrategicScreenLayout& Layout() const { return layout_; }
    const ScreenTextTable& Texts() const { return texts_; }
    Gadget* Get(int id) const;
    // The on-screen point of a map-picture point.
    void ScreenPointOfMapPoint(int32_t mapX, int32_t mapY, int* x, int* y) const;
    // The index of the BG's icon in the view's list, -1 none.
    int IconOfBG(int bg) const;
    // The selected BG's roster cells in the bottom drawer (7 by 3): a cell's
    // screen rectangle, and the roster team under a point (-1 none).
    static constexpr int kRosterCells = 21;
    Rect RosterCellRect(int i) const;
    int RosterCellAt(int x, int y) const;
    bool hostButtonEnable = true;

    // Selection (the panels follow).
    void SelectMap(int map);
    void SelectBG(int bg, bool force);
    void ClearSelection();
    // Every icon and arrow made again from the model for the shown turn.
    void RebuildStrategicIcons();
    // The labels, the selection and the texts after a change of turn or state.
    void RefreshStrategicTurnView(bool centre);
    // The turn browser's buttons 32, 33, 36, 37.
    void Browse(int gadget);
    // The gauges and the log after a change; with openDrawer the bottom
    // drawer opens first (without the button's sound).
    void UpdateInfoPanel(bool openDrawer);
    // Adds a log line with the text of a string id (and the turn caption for
    // the turn lines).
    void AddLogText(int stringId);

private:
    void BuildMainGadgets();
    void SetUpOverview();
    void LayOutOverview();
    // The three drawers: the kit's drawer gadgets over what they carry.
    void BuildDrawers();
    void ToggleDrawer(int drawer, bool pressSound = true);
    void FollowDrawer(int drawer);
    void HighlightMoveTargets(int bg);
    void LayoutEdgeScroll();
    void UpdateTurnTexts(bool copyCurrent);
    void UpdateGauges();
    void UpdateWeatherNote();
    void ApplyStep(const CampaignStep& step);
    // The screen's part of the order phase's end: its step shown, the replay started.
    void AfterEndTurn(const CampaignStep& step);
    int ChooseFocusMap() const;
    bool OverDrawerOrColumn(int x, int y) const;
    bool InMapView(int x, int y) const;
    int IconAt(int x, int y) const;
    int TileAtScreen(int x, int y) const;
    Gadget* NewMenu(int rows, int firstString, std::string* texts);
    void FreeMenus();
    void PlaceMenu(Gadget* menu, int rows, int x, int y);
    void OpenBGMenu(int bg);
    void OpenMapMenu(int map, int x, int y);
    int MenuRowAt(int x, int y) const;
    void ChooseMenuRow(int row);
    // A support drag: the drag item follows the pointer from the press at
    // (x, y); its drop targets are the type's tiles or BG icons, each with a
    // target gadget of its own over the item's map rectangle.
    void StartSupportDrag(int type, int x, int y);
    void SetUpSupportDropTargets(Gadget* item, int type);
    // The drag item's drop callback (it also runs on every move while the
    // item is captured: then nothing happens).
    static void OnSupportDragRelease(void* screen);
    void SupportDragReleased();
    // Every end of a support drag: the button released, the item put back,
    // hidden and no longer captured, its drop targets freed.
    void EndSupportDrag();
    // The tile or icon index a support drag's target gadget stands for
    // (icons for types 1 to 3), -1 none.
    int SupportTargetIndex(const DropTargetNode* node) const;
    void EndBGDrag(int x, int y);
    void ShowTitle(int map);
    void DrawPanels();
    void DrawMenu();
    void DrawSupportAllowances();
    void DrawBGInfo();
    // The selected BG's record in the current game state (none: nullptr).
    const BGROUP_data_class* SelectedGroup() const;
    void DrawOverview();
    void DrawLog();
    void DrawMiniMap();
    void DrawRosterCell(const BGROUP_data_class& g, int team, const Rect& cell);
    void UpdateLogScrollBar();
    void TrackPointer(int x, int y);
    void DrawEffects();
    StrategicViewTurn ViewTurn();
    int LocalSide() const;
    std::string TextAt(int i) const;

    StrategicScreenLayout layout_;
    ScreenTextTable texts_;
    LayoutEntry entries_[kStrategicBuiltInEntries];
    StrategicMapView view_;
    std::unique_ptr<StrategicOrders> orders_;
    std::unique_ptr<MessageLog> log_;
    std::unique_ptr<StrategicScreenReplayHost> replayHost_;
    std::unique_ptr<StrategicScreenObserver> observer_;
    // The turn sequence and the network handshake of the turn button.
    TurnButtonModel button_;
    bool entered_ = false;
    void* background_ = nullptr;
    int selectedMap_ = -1;
    int selectedBG_ = -1;
    int chosenTeam_ = -1;
    int currentDay_ = 0, currentTurn_ = 0, shownDay_ = 0, shownTurn_ = 0;
    int hoveredMap_ = -1;
    // Whether each drawer (53, 54, 55) was open when the screen was left:
    // the drawers are made again on every entry in that state.
    bool drawerOpenAtLeave_[3] = {true, true, true};
    // The BG and map menus: the kit's pop-up lists (type 8) of frame 908 with
    // rows of set 947, made on every entry.
    Gadget* bgMenu_ = nullptr;
    Gadget* mapMenu_ = nullptr;
    std::string bgMenuTexts_[kBGMenuRows];
    std::string mapMenuTexts_[kMapMenuRows];
    bool bgMenuOpen_ = false, mapMenuOpen_ = false;
    int menuTarget_ = -1;
    Rect menuRect_{};
    MenuRowState menuRows_[kBGMenuRows];
    int supportDrag_ = -1;
    // The target gadgets of the running support drag (tile or icon index as
    // the id, the item's map rectangle, image set and frame), sized once per
    // drag so that the drop-target nodes may point into it.
    std::vector<Gadget> supportTargets_;
    bool supportReleaseOutside_ = false;  // the release lay over a drawer or outside the map view
    int dragBG_ = -1;
    int dragX_ = 0, dragY_ = 0;
    int pressX_ = -1, pressY_ = -1;  // where the drag's press was; -1 a drag from the menu
    int32_t arrivals_[128];
    int scoreCode_ = 0;
    std::unique_ptr<EffectManager> effects_;
    ImpactVariantCounters impacts_;
    int32_t animationClock_ = 0;  // now modulo 100
    GraphicsPort* miniMapPort_ = nullptr;
    int miniMap_ = -1;
    bool miniMapLoaded_ = false;
    Rect miniMapRect_{};
    int miniMapDrawn_ = -1;
    int miniMapLoads_ = 0;
    int titleHomeY_ = -1;
    int logCount_ = -1;  // the message count the scroll bar was set for
};

// The screen while it exists (made by the mode-17 maker), else null.
StrategicScreen* GetStrategicScreen();
// Registers the screen for mode 17 and installs its hooks (the view origin,
// the log's unit selection, the overview title); the soldier cards (15) and
// the map overview (22), which it enters, are registered by src/app with the
// other campaign screens.
void RegisterStrategicScreen();
// A turn step taken outside the screen that leads to it (the debriefing's
// Continue, which opens the next battle or begins the next turn): the
// screen's next entry from the debriefing applies its log lines and the
// log's clearing. Only a step whose next mode is 17 is kept.
void PassStepToStrategicScreen(const CampaignStep& step);
// The battle overview's title: the display name of the campaign battle's
// map; in a single battle, the battle map's file name.
std::string StrategicOverviewTitle(int localSide);
