#pragma once
// The debriefing (modes 11 after a battle and 12 from the game set-up, one
// object; GUI.TXT block "Debrief"): the result and score texts, the shares of
// the victory locations, each side's strength, both sides' losses, and the
// battle map's overview or the strategic map with its owners. From here the
// player saves (SaveGameAs), opens the soldier cards (15), leaves (8, or 6 in
// a network game) or continues: a single battle to the set-up, an operation
// or campaign through the turn sequence (CampaignTurn), a network campaign
// once both players are done. The figures come from DebriefModel; this class
// draws them and routes the events. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "strategic/screens/DebriefModel.h"
#include "core/Rect.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

struct Gadget;
struct GraphicsPort;

inline constexpr int kDebriefAfterBattleMode = 11;
inline constexpr int kDebriefFromSetupMode = 12;
inline constexpr int kDebriefLayoutCount = 69;
inline constexpr int kDebriefTextCount = 36;
inline constexpr int kDebriefPicture = 3;
inline constexpr int kDebriefMapTiles = 64;

enum DebriefGadget : int {
    kDebriefStrategicMap = 0,
    kDebriefOverviewFrame = 1,
    kDebriefShareFrame = 2,
    kDebriefDetails = 3,
    kDebriefView = 4,
    kDebriefSoldiers = 5,
    kDebriefSave = 6,
    kDebriefExit = 7,
    kDebriefContinue = 8,
    kDebriefScoreText = 9,
    kDebriefShareCaption = 10,
    kDebriefLeftCaption = 11,
    kDebriefRightCaption = 12,
    kDebriefFirstHeader = 13,   // 13..24
    kDebriefFirstRowLabel = 25, // 25..34
    kDebriefShareBar = 35,
    kDebriefLeftStrength = 36,
    kDebriefRightStrength = 37,
    kDebriefFirstFigure = 38,   // 38..52 the left block, 53..67 the right
    kDebriefResultPanel = 68,
};

class DebriefScreen : public QVScreen {
public:
    DebriefScreen();
    ~DebriefScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void OnWheel(InputEvent*) override {}
    void Idle() override;

    // --- what tests read
    bool IsEntered() const { return entered_; }
    Gadget* Get(int id) const;
    int View() const { return view_; }
    bool Details() const { return details_; }
    bool Won() const { return won_; }
    int LocalSide() const { return localSide_; }
    int GameKind() const { return gameKind_; }
    int ShownMap() const { return shownMap_; }
    int MapOwner(int map) const { return map >= 0 && map < kDebriefMapTiles ? owners_[map] : -1; }
    bool SidesSwapped() const { return swapped_; }
    const DebriefFigures& Figures() const { return figures_; }
    const std::string& ScoreText() const { return scoreText_; }
    const std::vector<std::string>& ResultTexts() const { return resultTexts_; }
    GraphicsPort* Overview() const { return overview_; }
    const ScreenTextTable* Texts() const { return texts_.get(); }

    // The figures, texts and gadgets made again for the view and details shown.
    void Refresh();

private:
    void MakeGadgets();
    void Exit();
    void Continue();
    void DrawCampaignTiles();
    void DrawShareBar();
    void DrawStrengthBars();
    void DrawResultTexts();
    Rect GadgetRect(int id) const;

    LayoutEntry entries_[kDebriefLayoutCount];
    ScreenLayout layout_;
    std::unique_ptr<ScreenTextTable> texts_;
    std::vector<LayoutEntry> tiles_;
    char** background_ = nullptr;
    GraphicsPort* overview_ = nullptr;
    bool overviewTried_ = false;
    bool entered_ = false;
    bool keepBattleData_ = false;
    int view_ = 0;
    bool details_ = false;
    bool won_ = false;
    bool campaignScore_ = false;
    bool swapped_ = false;
    int localSide_ = 0;
    int gameKind_ = 1;
    int shownMap_ = -1;
    int owners_[kDebriefMapTiles];
    DebriefFigures figures_;
    std::string scoreText_;
    std::vector<std::string> resultTexts_;
    std::string figureTexts_[2 * kDebriefLossFigures];
    std::string sideCaptions_[2];
};

// The screen while it exists (made by the mode-11/12 maker), else null.
DebriefScreen* GetDebriefScreen();

// The debriefing's two network notice flags (this machine done, the peer
// done), which ResetBeginFlags clears too. The network layer sets the peer's
// on control code 16 and clears both when it continues the campaign.
bool IsDebriefDone();
bool IsDebriefPeerDone();
void SetDebriefDone();
void SetDebriefPeerDone();
void ClearDebriefDoneFlags();

// The Continue button's steps without the screen, for a game of `gameKind`:
// the battle's data cleared, then the choice (ChooseDebriefContinue). In a
// network operation or campaign this machine is done and sends control 16,
// and continues both machines' campaign (NetContinueCampaign) when the peer
// was done first. The screen's Continue and battle_tool's network runs press
// it alike; the caller switches screens or shows the wait's banner.
DebriefContinue PressDebriefContinue(int gameKind);
