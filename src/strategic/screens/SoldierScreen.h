#pragma once
// The soldier screen (mode 15, GUI.TXT block "Soldier", no text table): the
// soldier cards of one battle group. The teams of its three formation
// groups stand in three rows of team icons; the chosen team's soldiers each
// get a card with portrait, weapon, awards, name and role, status, five
// rated attributes, and counters of their deeds. Right after a battle the
// cards show what that battle changed. Entered from the battle-group screen,
// the debriefing and the strategic screen; back returns there. The rules
// live in SoldierModel; this class draws the model and routes the events.
#include <cstdint>

#include "strategic/screens/SoldierModel.h"
#include "core/Rect.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

struct Gadget;

inline constexpr int kSoldierLayoutCount = 24;
inline constexpr int kSoldierScreenPicture = 21;

enum SoldierGadget : int {
    kSoldierBack = 0,
    kSoldierOtherSide = 1,
    kSoldierFirstCaption = 2,  // 2..7 the slanted column captions
    kSoldierRootName = 8,
    kSoldierFirstGroupName = 9,  // 9..11
    kSoldierCards = 12,
    kSoldierFirstTeamList = 13,  // 13..15
    kSoldierCardSize = 16,
    kSoldierPortraitBox = 17,
    kSoldierWeaponBox = 18,
    kSoldierAwardBox = 19,
    kSoldierNameBox = 20,
    kSoldierStatusBox = 21,
    kSoldierCounterBox = 22,
    kSoldierDeedBox = 23,
};

// Image sets of the screens bank the cards draw.
inline constexpr int kSoldierPortraitSet = 174;  // + 4 x nation + uniform; frame = face
inline constexpr int kSoldierAwardSet = 155;     // + nation; frame = award number 0..5
inline constexpr int kSoldierStatusSet = 163;    // frame = status code 0..4
inline constexpr int kSoldierLevelSet = 168;     // frame = attribute level 0..9
inline constexpr int kSoldierDownArrowSet = 169;
inline constexpr int kSoldierUpArrowSet = 173;
inline constexpr int kSoldierTeamIconSet = 110;  // frame = the team type's icon
inline constexpr int kSoldierWeaponSet = 139;    // frame = the weapon type's icon
// The deed icons in card order: D1, D4 + D5, D3, D2.
inline constexpr int kSoldierDeedSets[kSoldierDeeds] = {166, 165, 164, 167};

class SoldierScreen : public QVScreen {
public:
    SoldierScreen();
    ~SoldierScreen() override;

    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void OnWheel(InputEvent*) override {}
    void Idle() override;

    SoldierModel& Model() { return model_; }
    const SoldierModel& Model() const { return model_; }
    const LayoutEntry& Entry(int id) const { return entries_[id]; }
    Gadget* Get(int id) const;
    bool IsEntered() const { return entered_; }
    // The screen-space rectangle of box entry `box` (17..23) on card `card`.
    Rect CardBoxRect(int card, int box) const;
    // The screen-space rectangle of the icon of team `index` of group `group`.
    Rect TeamIconRect(int group, int index) const;

    // The gadgets made again from the model after a change.
    void Refresh();
    void TeamClicked(int team);
    void CardClicked(int card, int x, int y);

private:
    void MakeGadgets();
    SoldierSources Sources() const;

    LayoutEntry entries_[kSoldierLayoutCount];
    ScreenLayout layout_;
    SoldierModel model_;
    char** background_ = nullptr;
    int previousMode_ = 0;
    bool entered_ = false;
};

const LayoutEntry* SoldierBuiltInLayout();
// The screen while it exists, else null.
SoldierScreen* GetSoldierScreen();
