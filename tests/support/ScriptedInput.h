#pragma once
// The scripted-input driver of the battle controls' tests: a timeline of
// pointer moves, button presses and releases, keys and wheel notches played
// through the platform's event translation (so the polled key, button and
// pointer state follow), routed by the main loop's own input drain, with the
// platform clock moved in steps of 10 ms and one main-loop iteration per step.
//
//   at 0    move 400 300
//   at 0    down L
//   at 270  up L
//   at 300  key m
//   at 320  down L shift
//   at 330  up L
//   at 400  keyup shift
//
// Times are milliseconds after the start of the play. Events of one time are
// translated together, then the iteration at that time runs; between times
// the clock moves by 10 ms (less for the last step) with one iteration each.
// Lines:
//   at T move X Y            the pointer to (X, Y) (client pixels)
//   at T down L|R [X Y] [shift] [ctrl] [alt]
//                            a button press (the named modifier keys are
//                            pressed first and stay held until their keyup)
//   at T up L|R [X Y]        a button release
//   at T key NAME            a key tapped: down, its character, up
//   at T keydown NAME        a key pressed and held (with its character)
//   at T keyup NAME          a held key released
//   at T wheel D             a wheel turn of D (a multiple of 120; positive
//                            away from the player)
//   at T wait                nothing (the play runs on to T)
// NAME: one printable character ("m", "5", "~"), or esc, enter, backspace,
// tab, delete, space, shift, ctrl, alt, left, right, up, down, home, end,
// pageup, pagedown, f1..f12. A '#' starts a comment; blank lines are skipped.
//
// Also here: the recording forms the controls' tests read (the view's
// network sends, the nodes handed to SubmitOrderNode, the sounds posted to
// the sound thread) and readers of the state the tests assert on. Test tool
// only; main thread only.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Before the units' hooks, whose ViewHooks() accessor hides the struct name.
#include "battle/view/ViewHooks.h"

#include "battle/ai/orders/OrderNodes.h"
#include "core/Rect.h"

struct BattleTeam;

namespace scripted {

inline constexpr uint32_t kStepMs = 10;

// One timeline line.
struct ScriptEvent {
    enum Kind { kMove, kDown, kUp, kKey, kKeyDown, kKeyUp, kWheel, kWait };
    uint32_t at = 0;
    Kind kind = kWait;
    bool right = false;      // kDown, kUp: the right button
    bool hasPoint = false;   // kDown, kUp: a point was given
    int x = 0;
    int y = 0;
    uint16_t modifiers = 0;  // kDown: kModShift, kModCtrl, kModAlt keys pressed first
    std::string key;         // kKey, kKeyDown, kKeyUp
    int delta = 0;           // kWheel
};

// Reads a timeline; false with the line's number and the fault in `error`.
// Times must not go backwards.
bool ParseTimeline(const std::string& text, std::vector<ScriptEvent>* out, std::string* error);

// Owns the platform clock while it lives (the override is put back to the
// steady clock at the end).
class ScriptedInput {
public:
    explicit ScriptedInput(uint32_t startMs = 1000);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    uint32_t Now() const;
    // Sets the clock without running anything.
    void SetNow(uint32_t ms);

    // Plays a timeline from now; false (nothing played) when it cannot be read.
    bool Play(const std::string& timeline, std::string* error = nullptr);
    void Play(const std::vector<ScriptEvent>& events);

    // One event through the platform's translation at the present clock;
    // nothing is routed before the next iteration.
    void Apply(const ScriptEvent& event);
    void Move(int x, int y);
    void Down(bool right, uint16_t modifiers = 0);
    void Up(bool right);
    // A key by NAME (see above): tapped, pressed or released.
    void Key(const std::string& name);
    void KeyDown(const std::string& name);
    void KeyUp(const std::string& name);
    void Wheel(int delta);

    // The clock forward by `ms` (steps of at most 10 ms), one main-loop
    // iteration after each step.
    void RunFor(uint32_t ms);
    // The clock forward to `at` with an iteration after each step but the
    // last (the caller runs the one at `at`).
    void AdvanceTo(uint32_t at);
    // One main-loop iteration at the present clock.
    void Iterate();

    // The last pointer point given.
    int PointerX() const { return x_; }
    int PointerY() const { return y_; }

private:
    int x_ = 0;
    int y_ = 0;
};

// Whether NAME is a key the driver knows.
bool IsKnownKey(const std::string& name);

// --- the role of this machine -------------------------------------------------------------

enum class NetRole { kSingle, kHost, kJoiner };
// The network session's seam and the map services' role hooks answer the
// role (until ResetNetworkRole).
void SetNetworkRole(NetRole role);
void ResetNetworkRole();

// --- recording forms --------------------------------------------------------------------------

// Every send of the controls through the view's network hooks as a line:
//   "RequestDismount side team", "RequestTeamFacing side team direction",
//   "SendTeamPlacement side team tile element",
//   "RememberPlacedCell side team tile element",
//   "SendAirStrike side x y heading", "RequestAirStrike side x y heading",
//   "RequestMortarBarrage side x y", "RequestArtilleryBarrage side x y",
//   and "SendSelectedTeam side team", "SendPointedTeam side team".
// PlacedCell answers the last remembered cell of the team. Installed while
// it lives.
class RecordingViewNetHooks : public ViewNetHooks {
public:
    RecordingViewNetHooks();
    ~RecordingViewNetHooks() override;

    void SendSelectedTeam(int side, int team) override;
    void SendPointedTeam(int side, int team) override;
    void RequestDismount(int side, int team) override;
    void RequestTeamFacing(int side, int team, int direction) override;
    void SendTeamPlacement(int side, int team, int tile, int element) override;
    void RememberPlacedCell(int side, int team, int tile, int element) override;
    bool PlacedCell(int side, int team, int* tile, int* element) override;
    void SendAirStrike(int side, int32_t x, int32_t y, int heading) override;
    void RequestAirStrike(int side, int32_t x, int32_t y, int heading) override;
    void RequestMortarBarrage(int side, int32_t x, int32_t y) override;
    void RequestArtilleryBarrage(int side, int32_t x, int32_t y) override;

    // The recorded sends whose line starts with `name` (all with an empty name).
    std::vector<std::string> Sends(const std::string& name = "") const;
    std::vector<std::string> sends;

private:
    struct Cell {
        int side, team, tile, element;
    };
    std::vector<Cell> cells_;
};

// A waypoint of a recorded order (map pixels).
struct WaypointXY {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const WaypointXY&) const = default;
};

// The fields of an order node the tests compare.
struct OrderRecord {
    int kind = -1;
    int command = 0;
    int modeA = 0;
    int modeB = 0;
    int marker = 0;
    int side = -1;
    int team = -1;
    int targetSide = -1;
    int targetTeam = -1;
    int targetX = 0;
    int targetY = 0;
    std::vector<WaypointXY> waypoints;
    bool operator==(const OrderRecord&) const = default;
};
OrderRecord RecordOf(const OrderNode& node);
// "kind 0 command 2 modes 3 1 marker 83 team 0:4 target -1:-1 at 640,320 waypoints 2"
std::string Describe(const OrderRecord& record);
inline void PrintTo(const OrderRecord& r, std::ostream* os) { *os << Describe(r); }

// Every node handed to SubmitOrderNode, before its checks (so refused ones
// too), in order. Installed while it lives.
class SubmitRecorder {
public:
    SubmitRecorder();
    ~SubmitRecorder();
    std::vector<OrderRecord> nodes;
};

// The nodes waiting in the order layer's submitted list, first first.
std::vector<OrderRecord> SubmittedOrders();

// The sound effects asked for (PlaySoundEffect's ids: 'K', 'L', ...), in
// order. Installed while it lives.
class SoundRecorder {
public:
    SoundRecorder();
    ~SoundRecorder();
    std::vector<int> sounds;
    // The sounds as characters ("KL"), other ids as "<n>".
    std::string Text() const;
};

// --- readers ------------------------------------------------------------------------------

// A team as (side, index); -1, -1 for none.
struct TeamRef {
    int side = -1;
    int team = -1;
    bool operator==(const TeamRef&) const = default;
};
inline void PrintTo(const TeamRef& r, std::ostream* os) { *os << r.side << ":" << r.team; }
TeamRef RefOf(const BattleTeam* team);
// The battle team of a reference, null when out of range.
BattleTeam* TeamOf(TeamRef ref);

TeamRef SelectedTeam();
// The current selection, a digit's group (0..9) and the band of pointer
// mode 16, in list order; empty when there is none.
std::vector<TeamRef> CurrentSelection();
std::vector<TeamRef> GroupTeams(int digit);
std::vector<TeamRef> BandTeams();
int PointerModeNow();
int CursorIndex();
// Whether the pointer is shown (the cursor's show count is 0 or more).
bool CursorShown();
// The battle message log's messages, the newest first, as "first|second".
std::vector<std::string> LogLines();
// The part of the map shown, in map pixels.
Rect ViewRect();

}  // namespace scripted
