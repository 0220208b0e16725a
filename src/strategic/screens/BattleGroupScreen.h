#pragma once
// The battle-group screen (mode 18, GUI.TXT block "BattleGroup"): the last
// stop before every battle. It shows the battle group each side brings, lets
// the player choose the formations of the group's two formation slots and
// attach single teams, rename a team, look at a team's weapons, open the
// soldier cards (mode 15) and the map overview (mode 22), and begin (mode
// 13). The rules live in BattleGroupModel; this class draws the model and
// routes the events to it. In a network game both players wait here until
// both have pressed begin (ScreensNet.h).
#include <cstdint>
#include <memory>
#include <string>

#include "strategic/screens/BattleGroupModel.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

struct Gadget;
struct ListItem;

inline constexpr int kBattleGroupMode = 18;
inline constexpr int kBattleGroupLayoutCount = 66;
inline constexpr int kBattleGroupTextCount = 44;
inline constexpr int kBattleGroupPicture = 1;
inline constexpr int kBGBeginWaitString = 19456;

enum BattleGroupGadget : int {
    kBGApply = 0,
    kBGRename = 1,
    kBGMapOverview = 2,
    kBGSoldiers = 3,
    kBGBack = 4,
    kBGBegin = 5,
    kBGOtherSide = 6,
    kBGReset = 7,
    kBGFirstSlot = 8,     // slots 0..20 at 8..28
    kBGFirstPanel = 29,   // 29..31
    kBGRootCaption = 32,
    kBGFirstGroupButton = 33,  // 33..35
    kBGTeamName = 36,
    kBGTeamType = 37,
    kBGLevels = 38,
    kBGTotalIcon0 = 39,
    kBGTotalIcon1 = 40,
    kBGFirstWeaponIcon = 41,  // 41..46
    kBGTotal0 = 47,
    kBGTotal1 = 48,
    kBGFirstWeaponCount = 49,  // 49..54
    kBGListUp = 55,
    kBGListDown = 56,
    kBGInsignia = 57,
    kBGName = 58,
    kBGList = 59,
    kBGRowSize = 60,
    kBGSmallIcons = 61,
    kBGIconBox = 62,
    kBGSupplyWarning0 = 64,
    kBGSupplyWarning1 = 65,
};

class BattleGroupScreen : public QVScreen {
public:
    BattleGroupScreen();
    ~BattleGroupScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void OnWheel(InputEvent* event) override;
    void Idle() override;

    BattleGroupModel& Model() { return model_; }
    const BattleGroupModel& Model() const { return model_; }
    Gadget* Get(int id) const;
    bool IsEntered() const { return entered_; }
    // Whether the last press on begin could choose the battle.
    bool BattleChosen() const { return battleChosen_; }
    // The selected team's level words ("" without one).
    const std::string& LevelWords() const { return levelWords_; }

    // The gadgets made to match the model after a change.
    void Refresh();
    void RowClicked(int row);

private:
    void MakeGadgets();
    void RefreshList();
    void RefreshCaptions();
    void RefreshGadgets();
    void RefreshWeapons();
    void Rename();
    void BeginBattle();
    void DrawSlots();
    void DrawWarnings();
    void DrawTooltip();

    LayoutEntry entries_[kBattleGroupLayoutCount];
    ScreenLayout layout_;
    BattleGroupModel model_;
    char** background_ = nullptr;
    std::string levelWords_;
    std::string group2Caption_;
    std::string numbers_[8];
    bool entered_ = false;
    bool battleChosen_ = false;
};

// The system's double-click time, read once at start (default 500 ms).
void SetBattleGroupDoubleClickTime(uint32_t ms);
BattleGroupScreen* GetBattleGroupScreen();

// What other screens and the network layer call:
// the begin step of a network game once the peer is ready too.
void GoToBeginBattle();
// The Begin button without the screen: the battle chosen (ChooseNextBattle,
// where a joiner waits for the host's set-up record of the battle and a host
// sends it) and, once it is, outside a network game the begin step (mode 13)
// at once. In a network game the joiner then sends its side's main BG
// (`localMainBG`) and asks the host to forget the teams it tracks; this
// machine says it is ready to begin and waits for the peer, and goes on
// (GoToBeginBattle) when the peer's readiness is here already. The screen's
// Begin and battle_tool's network runs press it alike.
enum class BeginPress {
    kRefused,      // no battle could be chosen: nothing begins
    kBegun,        // the begin step (mode 13) follows
    kWaitForPeer,  // ready and waiting: the peer's readiness goes on (GoToBeginBattle)
};
BeginPress PressBegin(GameState* gs, int localMainBG);
// The joiner's rename on the host: the side must be the joiner's (the
// caller's check), the force id must name a team of that side's main BG, the
// name is cut to 27 characters. False when nothing changed.
bool SetShownBGTeamName(int side, int32_t forceId, const char* name);
