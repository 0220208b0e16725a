#include "battle/view/BridgePanel.h"

#include <memory>

#include "battle/sim/BattleEnd.h"

namespace {

std::unique_ptr<BridgePanel> gPanel;

}  // namespace

int BridgePanelFrame(const BridgePanelState& state, int32_t clock, bool requested) {
    if (state.active == 0 || requested) return 1;
    if (state.ready != 0 || clock - state.nextAttempt >= 0) return 2;
    return 0;
}

std::string BridgePanelText(int, int32_t, int32_t) { return std::string(); }
int BridgePanelTextColour(int, int32_t) { return 249; }

void BridgePanel::Make(const Rect&, const Rect&, const Rect&, int side, bool local) {
    side_ = side;
    visible_ = local;
}

void BridgePanel::Draw(GraphicsPort*) {}
bool BridgePanel::OnClick(int, int, uint16_t) { return false; }

BridgePanel* TheBridgePanel() { return gPanel.get(); }

void MakeBridgePanelView(bool exists, int side, bool local) {
    gPanel.reset();
    if (!exists) return;
    gPanel = std::make_unique<BridgePanel>();
    gPanel->Make(Rect{}, Rect{}, Rect{}, side, local);
}

void FreeBridgePanelView() { gPanel.reset(); }
