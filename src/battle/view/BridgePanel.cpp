#include "battle/view/BridgePanel.h"

#include <memory>

#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/HudLayout.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "ui/GadgetBank.h"
#include "ui/TextStyles.h"

namespace {

// On the 1024-pixel-wide screen the panel lies 852 pixels right of the
// screen's left, in the free place of the HUD bar beside its clock; the bar
// sits in the screen's bottom-right corner, so on a wider screen the panel
// keeps that place in the bar: 172 pixels left of the bar's right end.
constexpr int kPanelLeftOffset = 852;
constexpr int kDesignScreenWidth = 1024;
constexpr int kPanelFromHudRight = kDesignScreenWidth - kPanelLeftOffset;
constexpr int kPanelBelowHudTop = 4;
constexpr int kTextLeft = 10;
constexpr int kTextTop = 22;
constexpr int kTextSize = 14;
constexpr int kTextBoxWidth = 80;
constexpr int kTextBoxHeight = 18;
constexpr int kColourOdd = 24;
constexpr int kColourEven = 249;

std::unique_ptr<BridgePanel> gPanel;

int32_t BattleClockNow() { return ViewBattleClock(); }

}  // namespace

int BridgePanelFrame(const BridgePanelState& state, int32_t clock, bool requested) {
    if (state.active == 0 || requested) return 1;
    if (state.ready != 0 || clock - state.nextAttempt >= 0) return 2;
    return 0;
}

std::string BridgePanelText(int frame, int32_t nextAttempt, int32_t clock) {
    if (frame != 0) return "00:00";
    const std::string full = FormatTenthsAsClock(nextAttempt - clock);
    return full.size() >= 5 ? full.substr(full.size() - 5) : full;
}

int BridgePanelTextColour(int frame, int32_t clock) {
    if (frame == 0) return kColourEven;
    const int32_t seconds = clock < 0 ? 0 : clock / 10;
    return (seconds & 1) != 0 ? kColourOdd : kColourEven;
}

void BridgePanel::Make(const Rect& screen, const Rect& view, const Rect& hudBar, int side, bool local) {
    side_ = side;
    visible_ = local;
    requested_ = false;
    Rect picture{};
    GetGadgetFrameRect(kBridgePanelSet, &picture, 0);
    const int w = RectWidth(picture), h = RectHeight(picture);
    if (screen.left + kPanelLeftOffset + w <= screen.right) {
        const int left = hudBar.right - kPanelFromHudRight, top = hudBar.top + kPanelBelowHudTop;
        rect_ = Rect{left, top, left + w, top + h};
        atBottom_ = false;
    } else {
        const int left = (view.left + view.right) / 2 - w / 2;
        rect_ = Rect{left, view.bottom - h, left + w, view.bottom};
        atBottom_ = true;
    }
}

void BridgePanel::Draw(GraphicsPort* port) {
    if (!visible_) return;
    const BridgePanelState& state = CurrentBattleState().bridgePanel;
    const int32_t clock = BattleClockNow();
    // A request stands until the simulation answers it: the time of the
    // next attempt moved ahead, or no attempt is left.
    if (requested_ && (state.active == 0 || state.nextAttempt != requestedAt_)) requested_ = false;
    const int frame = BridgePanelFrame(state, clock, requested_);
    if (port == nullptr) port = GetScreenPort();
    DrawGadgetImage(port, kBridgePanelSet, rect_.left, rect_.top, frame, true);
    const std::string text = BridgePanelText(frame, state.nextAttempt, clock);
    const Rect box{rect_.left + kTextLeft, rect_.top + kTextTop, rect_.left + kTextLeft + kTextBoxWidth,
                   rect_.top + kTextTop + kTextBoxHeight};
    DrawTextInRect(text.c_str(), &box, GetPaletteColor(static_cast<uint8_t>(BridgePanelTextColour(frame, clock)), 255),
                   kTextSize, 1, false, 9, nullptr);
}

bool BridgePanel::OnClick(int x, int y, uint16_t modifiers) {
    if (!visible_ || (modifiers & kModRightButton) != 0) return false;
    if (x < rect_.left || x >= rect_.right || y < rect_.top || y >= rect_.bottom) return false;
    if (x < rect_.left + kBridgePanelDeadWidth) return false;
    const BridgePanelState& state = CurrentBattleState().bridgePanel;
    if (state.exists == 0 || state.active == 0 || BattleClockNow() - state.nextAttempt < 0) return false;
    requested_ = true;
    requestedAt_ = state.nextAttempt;
    // The request is the simulation's (it checks the side, the time and the
    // strategic map); only while the battle runs.
    if (CurrentBattleUnits().battle.battlePhase) RequestBridgeDemolition(side_);
    if (state.active != 0 && BattleClockNow() - state.nextAttempt < 0) requested_ = false;
    return true;
}

BridgePanel* TheBridgePanel() { return gPanel.get(); }

void MakeBridgePanelView(bool exists, int side, bool local) {
    gPanel.reset();
    if (!exists) return;
    gPanel = std::make_unique<BridgePanel>();
    const ViewState& v = GetViewState();
    // The HUD bar's top is what the panel needs: the bar's panel when the
    // battle screen made it, else its picture at the screen's bottom-right.
    Rect bar{};
    if (const BattlePanel* hud = GetBattlePanel(kPanelHud)) {
        bar = hud->outer;
    } else {
        Rect picture{};
        GetGadgetFrameRect(kHudBarSet, &picture, 0);
        bar = Rect{v.screen.right - RectWidth(picture), v.screen.bottom - RectHeight(picture), v.screen.right,
                   v.screen.bottom};
    }
    gPanel->Make(v.screen, v.viewScreen, bar, side, local);
}

void FreeBridgePanelView() { gPanel.reset(); }
