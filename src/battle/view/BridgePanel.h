#pragma once
// The bridge demolition panel: picture 86 of the gadget bank with the time
// left until the side that holds the battle map's bridge may blow it. The
// countdown, the ready step and the request are the simulation's
// (BridgePanelState in battle/sim/BattleEnd.h); the panel draws that state
// and forwards a click to the request. Made at battle load only when the
// battle has a panel, freed at teardown. Main thread only.
#include <cstdint>
#include <string>

#include "core/Rect.h"

struct BridgePanelState;
struct GraphicsPort;

inline constexpr int kBridgePanelSet = 86;
// A click is taken only this far right of the panel's left edge.
inline constexpr int kBridgePanelDeadWidth = 66;

// The picture frame the panel shows: 0 counting down, 1 requested (or no
// attempt left), 2 ready.
int BridgePanelFrame(const BridgePanelState& state, int32_t clock, bool requested);
// The text of the panel: "00:00" in states 1 and 2, else the minutes and
// seconds left until the attempt (never below 0); its colour: 24 in odd
// seconds of the clock and 249 in even ones in states 1 and 2, else 249.
std::string BridgePanelText(int frame, int32_t nextAttempt, int32_t clock);
int BridgePanelTextColour(int frame, int32_t clock);

class BridgePanel {
public:
    // 852 pixels right of the screen's left, 4 below the HUD bar's top when
    // that fits the screen's width; else centred on the view at its bottom.
    void Make(const Rect& screen, const Rect& view, const Rect& hudBar, int side, bool local);
    // Picture and text into the port (the screen port when null) when visible.
    void Draw(GraphicsPort* port);
    // True (taken) when visible, inside, not a right-button press, at least
    // 66 pixels right of the left edge and the time has come: the request
    // goes to the simulation.
    bool OnClick(int x, int y, uint16_t modifiers);

    const Rect& PanelRect() const { return rect_; }
    bool IsVisible() const { return visible_; }
    bool IsAtBottom() const { return atBottom_; }
    int Side() const { return side_; }

private:
    Rect rect_;
    int side_ = 255;
    bool visible_ = false;
    bool atBottom_ = false;
    bool requested_ = false;
    int32_t requestedAt_ = 0;
};

// The battle's panel; null when the battle has none.
BridgePanel* TheBridgePanel();
// Battle load (only with `exists`) and teardown (tolerates none).
void MakeBridgePanelView(bool exists, int side, bool local);
void FreeBridgePanelView();
