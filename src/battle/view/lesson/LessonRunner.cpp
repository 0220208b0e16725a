/*
 * Runs a scripted lesson on top of a battle as a state machine held in one record, gRun. Opening a
 * script places the teams, and the first frame shows the introduction or starts the first step.
 * From then on GoOn plays action lists until a popup opens, the step waits for the player, or the
 * lesson ends. Clicks, keys, orders, scrolls and the order tick come in through the hooks set by
 * Install, and they either refuse the input or move the state and call GoOn again. Effects on the
 * battle go out through gWorld, so that must be chosen before a script is opened.
 */
#include "battle/view/lesson/LessonRunner.h"

// First: a function of the same name comes with the view steps.
#include "battle/view/ViewHooks.h"

#include <cstdlib>
#include <cstring>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Hud.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/ScenePools.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/TargetModes.h"
#include "state/GameState.h"
#include "core/ResourceLibrary.h"
#include "gfx/SpriteSet.h"
#include "rules/GameRandom.h"
#include "ui/Gadget.h"
#include "ui/Popups.h"

namespace lesson {
namespace {

// Stands in until Install runs: its 0 x 0 map, missing teams and zero arrow frames make the checks
// below skip the actions that need them.
LessonWorld gInert;
}  // namespace
LessonWorld* gWorld = &gInert;
namespace {
// Kept outside gRun so that ResetRun leaves it alone: OpenLessonScript resets the run first and
// reads the index afterwards.
int gLessonIndex = -1;
LessonRunState gRun;

LessonWorld& W() { return *gWorld; }

// Trigger codes of the steps that wait for an order of the expected team
// at a target tile.
bool IsTargetTrigger(int t) {
    return t == kLessonTriggerMoveFast || t == kLessonTriggerMove || t == kLessonTriggerSneak ||
           t == kLessonTriggerFire || t == kLessonTriggerFrMvMarker || t == kLessonTriggerSmoke;
}

// BeginRun allocates the step before it sets running, and the step stays allocated between runs,
// so Step() may be dereferenced once this is true.
bool InLesson() { return gRun.running && gRun.step != nullptr; }

const LessonStep& Step() { return *gRun.step; }

// The first two trigger arguments are read as side and team id. haveStep is tested first because
// the step record says nothing useful once reading a step has failed.
bool IsExpectedTeam(const BattleTeam* team) {
    if (team == nullptr || !gRun.haveStep) return false;
    return team->side == Step().triggerArgs[0] && team->id == Step().triggerArgs[1];
}

bool IsExpectedTeam(int side, int teamId) {
    return gRun.haveStep && side == Step().triggerArgs[0] && teamId == Step().triggerArgs[1];
}

// Script tiles pass through here before they become pixels or a tile index; a column beyond the
// width would otherwise name a tile in another row.
bool TileOnMap(int column, int row) {
    return column >= 0 && row >= 0 && column < W().MapWidth() && row < W().MapHeight();
}

// Rejects a bad side or a negative index before the world is asked, so callers need only test for
// null.
BattleTeam* CheckedTeam(int side, int index) {
    if (side != 0 && side != 1) return nullptr;
    if (index < 0) return nullptr;
    return W().Team(side, index);
}

// --- highlights ----------------------------------------------------------------------------

void ReleaseSlot(int slot) {
    const int at = gRun.slots[slot];
    if (at < 0) return;
    SpriteObject* object = gRun.highlights[at];
    W().ReleaseSpriteObject(object);
    // The table stays packed: the last object takes the freed place.
    const int last = gRun.highlightCount - 1;
    gRun.highlights[at] = gRun.highlights[last];
    gRun.highlights[last] = nullptr;
    // The slot that named the moved object must follow it, or it would point at the emptied last
    // place.
    for (int& s : gRun.slots)
        if (s == last) s = at;
    // Must come after the loop: when the released object is itself the last one, the loop writes
    // its index back into this slot.
    gRun.slots[slot] = -1;
    gRun.highlightCount = last;
}

// Puts an arrow in a slot, replacing the one already there. A bad slot or picture returns before
// the release, so the old arrow survives it; an empty sprite pool is found only afterwards, and
// then the slot ends up empty.
void PutArrow(int slot, int picture, int x, int y, int depth) {
    if (slot < 0 || slot >= kLessonHighlightSlots) return;
    // With 120 frames in the set, pictures 0 to 7 pass and become frames 112 to 119. A frame count
    // of 0 gives a negative limit, so no picture passes.
    if (picture < 0 || picture >= W().ArrowFrameCount() - kLessonArrowFirstFrame) return;
    // Released before the capacity test, so replacing an arrow works even when all ten objects are
    // in use.
    ReleaseSlot(slot);
    if (gRun.highlightCount >= kLessonHighlightObjects) return;
    SpriteObject* object = W().TakeSpriteObject();
    if (object == nullptr) return;
    object->spriteSet = kLessonArrowSpriteSet;
    object->frame = static_cast<uint16_t>(kLessonArrowFirstFrame + picture);
    object->x = x;
    object->y = y;
    object->depthClass = depth;
    gRun.highlights[gRun.highlightCount] = object;
    gRun.slots[slot] = gRun.highlightCount;
    ++gRun.highlightCount;
    // One past the highest slot used since the last reset; releasing a slot does not lower it.
    if (slot + 1 > gRun.slotEnd) gRun.slotEnd = slot + 1;
}

void ResetHighlightTable() {
    for (SpriteObject*& o : gRun.highlights) o = nullptr;
    // Slots must hold -1 when empty, since 0 is a valid index. The record starts with zeros here,
    // so this reset has to run before the first arrow; BeginRun reaches it through
    // CloseLessonScript.
    for (int& s : gRun.slots) s = -1;
    gRun.highlightCount = 0;
    gRun.slotEnd = 0;
}

// --- popups --------------------------------------------------------------------------------

void OpenActionPopup(const LessonAction& a) {
    const int corner = (a.args[0] >= 0 && a.args[0] <= 3) ? a.args[0] : 0;
    PopupRecordEntry entries[kLessonActionTextLines];
    const int n = a.lineCount < 0 ? 0 : (a.lineCount > kLessonActionTextLines ? kLessonActionTextLines : a.lineCount);
    for (int i = 0; i < n; ++i) entries[i].text = a.lines[i];
    PopupRecord record;
    record.count = n;
    record.entries = entries;
    record.textSize = static_cast<int16_t>(a.args[1]);
    gRun.popupRect = W().OpenLessonPopup(record, gRun.corners[corner]);
    // Points into gRun.step, so it must be cleared before the next step is read into the same
    // record; the places that close the popup do that.
    gRun.popupAction = &a;
    gRun.popupOpen = true;
}

// Shows the introduction or the closing text. It sets textPopupOpen rather than popupOpen, because
// such a text has no stored rectangle and closes on a click anywhere.
void OpenTextRecord(const LessonPopupText& text) {
    PopupRecordEntry entries[kLessonPopupTextLines];
    const int n = text.lineCount < 0 ? 0 : (text.lineCount > kLessonPopupTextLines ? kLessonPopupTextLines : text.lineCount);
    for (int i = 0; i < n; ++i) entries[i].text = text.lines[i];
    PopupRecord record;
    record.count = n;
    record.entries = entries;
    record.textSize = text.firstParam;
    record.captionSize = text.secondParam;
    gRun.textPopupOpen = true;
    W().OpenTextPopup(record);
}

// --- actions -------------------------------------------------------------------------------

constexpr int kNoFacing = -1000;

// Builds an order node from a script action, whose arguments are side, team, column and row, and
// submits it. A mode of -1 leaves the node's own mode alone, while 0 is a real value and is set.
// While a list plays the state is not kLessonWaiting, so LessonCheckOrder lets these orders pass
// and does not count them as the player's.
void SubmitTeamOrder(const LessonAction& a, int command, int kind, int marker, int modeA, int modeB, int facing) {
    BattleTeam* team = CheckedTeam(a.args[0], a.args[1]);
    if (team == nullptr) return;
    std::unique_ptr<OrderNode> node = NewOrderNode();
    node->kind = kind;
    SetOrderNodeCommand(node.get(), command);
    AttachOrderNodeTeam(node.get(), team);
    SetOrderNodeIcon(node.get(), marker);
    if (modeA >= 0) SetOrderNodeModeA(node.get(), modeA);
    if (modeB >= 0) SetOrderNodeModeB(node.get(), modeB);
    // The order layer clamps the target onto the map.
    const int64_t x = static_cast<int64_t>(a.args[2]) * 64, y = static_cast<int64_t>(a.args[3]) * 64;
    // The tile is multiplied in 64 bits and limited before the cast, so a huge script number
    // cannot overflow int. Column 5 gives 320, a negative column gives 0.
    auto clampPx = [](int64_t v) { return static_cast<int>(v < 0 ? 0 : (v > 1 << 24 ? 1 << 24 : v)); };
    SetOrderNodeTarget(node.get(), clampPx(x), clampPx(y));
    // A facing outside 0..7 leaves the choice to the command layer.
    if (facing != kNoFacing) node->direction = static_cast<uint8_t>(facing >= 0 && facing <= 7 ? facing : 255);
    W().SubmitOrder(std::move(node));
}

// Carries out one script action. Each case checks its own arguments, and a failed check skips the
// action without stopping the list.
void RunAction(const LessonAction& a) {
    const int* n = a.args;
    switch (a.code) {
    case kLessonActionArrow:
    case kLessonActionArrowHigh:
        if (!TileOnMap(n[2], n[3])) return;
        // Arguments are slot, picture, column and row. Tile (5, 3) puts the arrow at pixel (320,
        // 192).
        PutArrow(n[0], n[1], n[2] * 64, n[3] * 64, a.code == kLessonActionArrowHigh ? kLessonArrowHighDepth : 0);
        return;
    case kLessonActionArrowTeam: {
        const BattleTeam* team = CheckedTeam(n[2], n[3]);
        if (team == nullptr) return;
        int x = 0, y = 0;
        // The point is taken once, when the action runs, so the arrow does not follow a team that
        // moves later.
        W().TeamPoint(*team, &x, &y);
        PutArrow(n[0], n[1], x, y, 0);
        return;
    }
    case kLessonActionRemoveArrow:
        if (n[0] >= 0 && n[0] < kLessonHighlightSlots) ReleaseSlot(n[0]);
        return;
    case kLessonActionPopup:
        // With the overview map open popupOpen stays false, and PlayList then carries on with the
        // next action rather than waiting for a click that has nothing to close.
        if (!W().IsOverviewOpen()) OpenActionPopup(a);
        return;
    case kLessonActionCenter:
        // Tiles are numbered row by row: on a map 40 wide, column 5 of row 3 is tile 125.
        if (TileOnMap(n[0], n[1])) W().CentreOnPoint(n[1] * W().MapWidth() + n[0], 5);
        return;
    case kLessonActionCenterTeam:
        if (const BattleTeam* team = CheckedTeam(n[0], n[1])) W().CentreOnTeam(*team);
        return;
    case kLessonActionTeamFire: {
        const BattleTeam* team = CheckedTeam(n[0], n[1]);
        if (team == nullptr) return;
        SubmitTeamOrder(a, 14, 3, W().HasIndirectFire(*team) ? 87 : 88, -1, -1, kNoFacing);
        return;
    }
    case kLessonActionTeamMoveFast: SubmitTeamOrder(a, 2, 1, 84, 3, 0, kNoFacing); return;
    case kLessonActionTeamSmoke: SubmitTeamOrder(a, 15, 4, 90, -1, -1, kNoFacing); return;
    case kLessonActionTeamHide: SubmitTeamOrder(a, 13, 6, 89, -1, -1, n[2]); return;
    case kLessonActionBarrageActive: W().MakeBarrageAvailable(); return;
    case kLessonActionAirStrikeActive: W().MakeAirStrikeAvailable(); return;
    case kLessonActionChangeVlControl:
        // The side must be 0 or 1 because the game's world uses both side and 1 - side as array
        // indexes.
        if ((n[0] == 0 || n[0] == 1) && TileOnMap(n[1], n[2])) W().SetCellControl(n[0], n[1], n[2]);
        return;
    case kLessonActionZoomActive: W().ShowOverviewButton(true); return;
    case kLessonActionZoomInactive: W().ShowOverviewButton(false); return;
    default: return;
    }
}

// Plays a list from its position up to and including the next POPUP; true
// when a popup was opened (a POPUP while the overview map is open opens none).
bool PlayList(const LessonAction* list, int count, int* pos) {
    while (*pos >= 0 && *pos < count) {
        const LessonAction& a = list[*pos];
        // The position moves on before the action runs, so after a popup closes the list resumes
        // behind it and does not open it again.
        ++*pos;
        RunAction(a);
        if (a.code == kLessonActionPopup && gRun.popupOpen) return true;
    }
    return false;
}

// Looks ahead without moving replayPos, which lets GoOn tell "another popup to show" from "replay
// finished".
bool ReplayPopupLeft() {
    const LessonStep& s = *gRun.step;
    for (int i = gRun.replayPos; i >= 0 && i < s.instructionCount; ++i)
        if (s.instructions[i].code == kLessonActionPopup) return true;
    return false;
}

// Replay: the next POPUP of the instruction list; the others are skipped.
bool ReplayNext() {
    LessonStep& s = *gRun.step;
    while (gRun.replayPos >= 0 && gRun.replayPos < s.instructionCount) {
        const LessonAction& a = s.instructions[gRun.replayPos++];
        // Running the other actions a second time would submit their orders and move the view
        // again.
        if (a.code != kLessonActionPopup) continue;
        RunAction(a);
        if (gRun.popupOpen) return true;
    }
    return false;
}

// The single way into the waiting state, so the battle clock is started each time the player gets
// control back.
void Wait() {
    gRun.state = kLessonWaiting;
    W().StartClock();
}

// Leaves running set: the battle still counts as a lesson until CloseLessonScript, but with no
// step in force the trigger checks no longer match.
void EndLesson() {
    gRun.state = kLessonNoStep;
    gRun.haveStep = false;
    W().EndAbandoned();
}

// Fills the shared step record and drops what the last step left behind; an old hold period could
// otherwise cut short an order of the new step.
bool ReadStep() {
    gRun.haveStep = gRun.script.ReadLessonStep(gRun.step.get());
    gRun.orderGiven = false;
    gRun.holdPeriod = -1;
    gRun.scrollCount = 0;
    return gRun.haveStep;
}

// The next step (state 3, true: play it), else the closing text, else the end.
// The arrows of the lists before stay (a completed step cleared them before
// its success list); the closing text clears them.
bool BeginNextStep() {
    if (ReadStep()) {
        gRun.state = kLessonInstructions;
        return true;
    }
    if (gRun.script.ReadLessonPopup(gRun.outro.get(), 1)) {
        ClearLessonHighlights();
        gRun.state = kLessonOutroShown;
        OpenTextRecord(*gRun.outro);
        return false;
    }
    EndLesson();
    return false;
}

// After a closed popup, and whenever playing opened none: the lesson goes on
// until a popup is open, it waits, or it ended. A loop, not a recursion, so a
// long run of lists without popups costs no stack.
void GoOn() {
    for (;;) {
        LessonStep& s = *gRun.step;
        switch (gRun.state) {
        case kLessonIntroShown:
            if (!BeginNextStep()) return;
            break;
        case kLessonOutroShown: EndLesson(); return;
        case kLessonInstructions:
            if (s.instructionPos >= 0 && s.instructionPos < s.instructionCount) {
                // A true result means a popup is open, and LessonOnClick calls GoOn again when it
                // closes. On false the list has run out, so the next turn of the loop takes the
                // branch for a finished list.
                if (PlayList(s.instructions, s.instructionCount, &s.instructionPos)) return;
            } else if (s.trigger != kLessonTriggerNone) {
                // Scrolling done before or during the instructions must not count toward a scroll
                // step.
                gRun.scrollCount = 0;
                Wait();
                return;
            } else if (!BeginNextStep()) {
                return;
            }
            break;
        case kLessonSuccess:
            if (s.successPos >= 0 && s.successPos < s.successCount) {
                if (PlayList(s.success, s.successCount, &s.successPos)) return;
            } else if (!BeginNextStep()) {
                return;
            }
            break;
        case kLessonWrongOrder:
            if (s.wrongOrderPos >= 0 && s.wrongOrderPos < s.wrongOrderCount) {
                if (PlayList(s.wrongOrder, s.wrongOrderCount, &s.wrongOrderPos)) return;
            } else {
                // Rewound so that the next mistake plays the list from its start.
                s.wrongOrderPos = 0;
                Wait();
                return;
            }
            break;
        case kLessonReplay:
            if (ReplayPopupLeft()) {
                // False here means the remaining popups could not open, for example with the
                // overview map up. replayPos is then at the end, and the next turn goes to Wait.
                if (ReplayNext()) return;
            } else {
                Wait();
                return;
            }
            break;
        default: return;
        }
    }
}

// With an empty wrong-order list GoOn returns straight to waiting, so the mistake is refused
// without a message.
void PlayWrongOrder() {
    gRun.state = kLessonWrongOrder;
    gRun.step->wrongOrderPos = 0;
    GoOn();
}

}  // namespace

// --- lesson globals ---------------------------------------------------------------------------

int CurrentLessonIndex() { return gLessonIndex; }
void SetCurrentLessonIndex(int lesson) { gLessonIndex = lesson; }
const LessonRunState& LessonRun() { return gRun; }

namespace {
// Resets the flags and counters of a run. Highlights are left to ClearLessonHighlights, and the
// step and text buffers stay allocated for the next run.
void ResetRun() {
    gRun.running = false;
    gRun.firstFrameDone = false;
    gRun.state = kLessonNoStep;
    gRun.haveStep = false;
    gRun.popupOpen = false;
    gRun.popupRect = Rect{};
    gRun.popupAction = nullptr;
    gRun.textPopupOpen = false;
    gRun.orderGiven = false;
    gRun.holdPeriod = -1;
    gRun.scrollCount = 0;
    gRun.replayPos = 0;
}

// Corners run clockwise from the top left. For a 640 x 480 view they are (1, 1), (236, 1), (236,
// 296) and (1, 296), each 400 x 180, with one pixel free at the left and top and four at the right
// and bottom.
void ComputeCorners() {
    const Rect r = W().ViewInnerRect();
    gRun.corners[0] = Rect{r.left + 1, r.top + 1, r.left + 1 + kLessonPopupWidth, r.top + 1 + kLessonPopupHeight};
    gRun.corners[1] = Rect{r.right - 404, r.top + 1, r.right - 404 + kLessonPopupWidth, r.top + 1 + kLessonPopupHeight};
    gRun.corners[2] = Rect{r.right - 404, r.bottom - 184, r.right - 4, r.bottom - 4};
    gRun.corners[3] = Rect{r.left + 1, r.bottom - 184, r.left + 1 + kLessonPopupWidth, r.bottom - 4};
}

void Deploy() {
    LessonDeployLine line;
    // Reads until the script has no more deploy lines. A line that fails a check is skipped and
    // the ones after it are still placed.
    while (gRun.script.ReadLessonDeploy(&line)) {
        BattleTeam* team = CheckedTeam(line.side, line.team);
        if (team == nullptr) continue;
        const int tiles = W().MapWidth() * W().MapHeight();
        if (line.tile < 0 || line.tile >= tiles) continue;
        if (line.element < 0 || line.element > 15) continue;
        if (line.facing < 0 || line.facing > 7) continue;
        W().PlaceTeam(*team, line.tile, line.element, line.facing);
    }
}

// Shared start of both ways to open a script. Closing first returns the arrows of an earlier run
// and sets the slots to -1; running is set last, when the step exists.
void BeginRun() {
    CloseLessonScript();
    if (!gRun.step) gRun.step = std::make_unique<LessonStep>();
    if (!gRun.intro) gRun.intro = std::make_unique<LessonPopupText>();
    if (!gRun.outro) gRun.outro = std::make_unique<LessonPopupText>();
    // Zeroes the counts and positions, so the step reads as empty lists until ReadStep fills it.
    std::memset(gRun.step.get(), 0, sizeof(LessonStep));
    ComputeCorners();
    gRun.running = true;
}
}  // namespace

// The result of Open is not looked at. If no introduction, step or closing text can then be read,
// LessonFirstFrame ends the lesson as abandoned.
void OpenLessonScript() {
    BeginRun();
    gRun.script.Open(gLessonIndex);
    Deploy();
}

void OpenLessonScriptText(std::string_view text) {
    BeginRun();
    gRun.script.OpenText(text);
    Deploy();
}

// Arrows go back first, through the world then in force, so the world should not be changed while
// a run still holds some.
void CloseLessonScript() {
    ClearLessonHighlights();
    gRun.script.Close();
    ResetRun();
}

void LessonFirstFrame() {
    if (!InLesson() || gRun.firstFrameDone) return;
    // Set before anything opens, so later calls in the same run return at once.
    gRun.firstFrameDone = true;
    if (gRun.script.ReadLessonPopup(gRun.intro.get(), 0)) {
        ClearLessonHighlights();
        gRun.state = kLessonIntroShown;
        OpenTextRecord(*gRun.intro);
    } else {
        ClearLessonHighlights();
        // Without an introduction the first step starts directly; with one, the click that closes
        // it reaches the same point through GoOn.
        if (BeginNextStep()) GoOn();
    }
    W().LogNotice(kLessonNoticeText);
}

// Closes an open popup and carries the lesson on. A click that closes nothing returns false only
// while the lesson waits, which separates the player's turn from the time when a list or text is
// showing.
bool LessonOnClick(int32_t x, int32_t y) {
    if (!InLesson()) return false;
    bool closed = false;
    if (gRun.textPopupOpen) {
        gRun.textPopupOpen = false;
        W().ClosePopup();
        closed = true;
    } else if (gRun.popupOpen && x >= gRun.popupRect.left && x < gRun.popupRect.right && y >= gRun.popupRect.top &&
               y < gRun.popupRect.bottom) {
        gRun.popupOpen = false;
        gRun.popupAction = nullptr;
        W().ClosePopup();
        closed = true;
    }
    if (!closed) return gRun.state != kLessonWaiting;
    GoOn();
    return true;
}

// Returns true for every key during a lesson, whether or not it did anything; only the space bar
// in a waiting space-bar step completes the step.
bool LessonOnKey(uint32_t key) {
    if (!InLesson()) return false;
    if (key == ' ' && gRun.state == kLessonWaiting && gRun.haveStep && Step().trigger == kLessonTriggerSpaceBar)
        CompleteLessonStep();
    return true;
}

// Decides whether an order may go through. True lets it pass; the expected team's order also sets
// orderGiven, which LessonHoldsCommandTeam picks up on the command tick.
bool LessonCheckOrder(const OrderNode& node) {
    if (node.kind == 12 || !InLesson() || gRun.state != kLessonWaiting || !gRun.haveStep) return true;
    LessonStep& s = *gRun.step;
    // Tested before the team, so once the step's order is accepted, orders of other teams are
    // refused too while the lesson waits.
    if (s.orderAccepted != 0) return false;
    // Another team's order goes through unchecked and unmarked. Without a
    // wrong-order list the target is not checked, but the order is still the
    // step's: without the flags a held step would never end.
    if (!IsExpectedTeam(node.side, node.teamId)) return true;
    if (s.wrongOrderCount > 0 && IsTargetTrigger(s.trigger)) {
        const int64_t dx = std::llabs(static_cast<int64_t>(s.triggerArgs[2]) * 64 - node.targetX);
        const int64_t dy = std::llabs(static_cast<int64_t>(s.triggerArgs[3]) * 64 - node.targetY);
        // The distance is the sum of both axes in pixels. For target tile (10, 4), at (640, 256),
        // an order at (660, 276) sums to 40 and passes; one pixel further plays the wrong-order
        // list.
        if (dx + dy > kLessonOrderReach) {
            gRun.orderGiven = false;
            PlayWrongOrder();
            return false;
        }
    }
    gRun.orderGiven = true;
    s.orderAccepted = 1;
    return true;
}

// Completes a step that asks for a team to be selected or the map to be scrolled. Team may be null
// for scroll events, since only the selection branch looks at it.
bool LessonCheckSelectOrScroll(int eventKind, const BattleTeam* team) {
    if (!InLesson() || gRun.state != kLessonWaiting || !gRun.haveStep) return false;
    const LessonStep& s = Step();
    if (eventKind == kLessonEventSelectTeam && s.trigger == kLessonTriggerSelectTeam && IsExpectedTeam(team)) {
        CompleteLessonStep();
        return true;
    }
    if (eventKind == kLessonEventScroll && s.trigger == kLessonTriggerScrollMap) {
        // The fortieth scroll event completes the step. Returning from a replay or a wrong order
        // does not restart the count.
        if (++gRun.scrollCount >= 40) {
            CompleteLessonStep();
            return true;
        }
    }
    return false;
}

// Here the first two trigger arguments are a column and a row. A sum of 30 pixels is accepted and
// 31 is refused. Accepting leaves the step waiting; this check does not complete it.
bool LessonCheckSupportTarget(int32_t x, int32_t y) {
    if (!InLesson()) return true;
    // A target placed while the lesson does not wait is refused quietly.
    if (gRun.state != kLessonWaiting || !gRun.haveStep) return false;
    const LessonStep& s = Step();
    const int64_t dx = std::llabs(static_cast<int64_t>(s.triggerArgs[0]) * 64 - x);
    const int64_t dy = std::llabs(static_cast<int64_t>(s.triggerArgs[1]) * 64 - y);
    if (dx + dy < kLessonSupportReach) return true;
    PlayWrongOrder();
    return false;
}

void CompleteLessonStep() {
    // Only a step that waits can be done; during a replay or the wrong-order
    // list (a missed support point while the step's order runs) its popup
    // goes first, or the order's end would be lost and the step wait for ever.
    if (!InLesson() || !gRun.haveStep) return;
    if ((gRun.state == kLessonReplay || gRun.state == kLessonWrongOrder) && gRun.popupOpen) {
        gRun.popupOpen = false;
        gRun.popupAction = nullptr;
        W().ClosePopup();
    } else if (gRun.state != kLessonWaiting) {
        return;
    }
    gRun.state = kLessonSuccess;
    // Cleared before the success list plays, so arrows that list puts up remain into the next
    // step.
    ClearLessonHighlights();
    gRun.step->successPos = 0;
    GoOn();
}

// Other teams' orders leave the step alone. orderGiven is dropped so that no hold period is worked
// out for an order that has already ended.
void CompleteLessonStepForTeam(const OrderNode& node) {
    if (!InLesson() || !IsExpectedTeam(node.side, node.teamId)) return;
    gRun.orderGiven = false;
    CompleteLessonStep();
}

// Possible only while waiting. It shows the popups of the instruction list again and then returns
// to waiting, with the accepted-order flags untouched.
bool ReplayLessonInstructions() {
    if (!InLesson() || gRun.state != kLessonWaiting) return false;
    gRun.state = kLessonReplay;
    gRun.replayPos = 0;
    GoOn();
    return true;
}

// Leaves at most the one menu row the step asks for. With rows 0 to 3 enabled (0x0F), a fire step
// returns 0x08; a smoke step returns 0, because row 4 was not enabled.
uint8_t LessonFilterOrderMenu(const BattleTeam* team, uint8_t enabledRows) {
    if (!InLesson()) return enabledRows;
    if (gRun.state != kLessonWaiting || !gRun.haveStep || Step().orderAccepted != 0 || !IsExpectedTeam(team)) return 0;
    int row = -1;
    switch (Step().trigger) {
    case kLessonTriggerMoveFast: row = 1; break;
    case kLessonTriggerMove: row = 0; break;
    case kLessonTriggerSneak: row = 2; break;
    case kLessonTriggerFire: row = 3; break;
    case kLessonTriggerSmoke: row = 4; break;
    case kLessonTriggerDefend: row = 5; break;
    case kLessonTriggerHide: row = 6; break;
    default: return 0;
    }
    return static_cast<uint8_t>(enabledRows & (1u << row));
}

bool IsLessonMarkerStep() { return InLesson() && gRun.haveStep && Step().trigger == kLessonTriggerFrMvMarker; }

// Ends the step's order after a set number of command periods. The first call after an accepted
// order only works out holdPeriod and returns false; later calls return false until that period
// has passed, then zero the order's duration and return true.
bool LessonHoldsCommandTeam(const CommandTeam& team) {
    if (!InLesson() || gRun.state != kLessonWaiting || !IsExpectedTeam(team.battleTeam)) return false;
    CommandOrderRecord* order = AsRecord(team.currentOrder.get());
    if (!gRun.orderGiven) {
        // holdPeriod is the last period the order may run: with 11 stored, period 11 still returns
        // false and period 12 ends the order.
        if (gRun.holdPeriod == -1 || gRun.holdPeriod >= W().CommandPeriod() || order == nullptr) return false;
        order->duration = 0;
        return true;
    }
    gRun.orderGiven = false;
    // Counts from the order's creation when there is one, so a late first call does not lengthen
    // the hold.
    const int period = order != nullptr ? order->createdPeriod : W().CommandPeriod();
    switch (Step().trigger) {
    case kLessonTriggerFire:
    // An order created in period 10 runs through period 11, or through 14 when the flag is set.
    // Smoke would give 13, and defend or hide 10.
    case kLessonTriggerFrMvMarker: gRun.holdPeriod = period + ((team.flagsA & 0x800000u) ? 4 : 1); break;
    case kLessonTriggerSmoke: gRun.holdPeriod = period + 3; break;
    case kLessonTriggerDefend:
    case kLessonTriggerHide: gRun.holdPeriod = period; break;
    // -1 means no limit: a movement step is not cut short here and ends when its order does.
    default: gRun.holdPeriod = -1; break;
    }
    return false;
}

void AddLessonHighlights() {
    if (!InLesson()) return;
    for (int i = 0; i < gRun.highlightCount; ++i)
        if (gRun.highlights[i] != nullptr) W().AddSpriteObjectOverlay(*gRun.highlights[i]);
}

void ClearLessonHighlights() {
    for (int i = 0; i < gRun.highlightCount; ++i)
        if (gRun.highlights[i] != nullptr) W().ReleaseSpriteObject(gRun.highlights[i]);
    // Releasing alone would leave pointers to objects the pool may hand out again, so the table is
    // emptied in the same call.
    ResetHighlightTable();
}

}  // namespace lesson

// --- the inert world's two non-trivial members ----------------------------------------------

Rect LessonWorld::OpenLessonPopup(const PopupRecord& /*record*/, Rect at) {
    return Rect{at.left, at.top, at.left + kLessonPopupWidth, at.top + kLessonPopupHeight};
}

bool LessonWorld::SubmitOrder(std::unique_ptr<OrderNode> /*node*/) { return false; }

// --- the game's world -------------------------------------------------------------------------

namespace lesson {
namespace {

class GameLessonWorld final : public LessonWorld {
public:
    Rect ViewInnerRect() override {
        const BattlePanel* view = GetBattlePanel(1);
        return view != nullptr ? view->inner : Rect{0, 0, 640, 480};
    }
    bool IsOverviewOpen() override { return IsFullOverviewOpen(); }
    Rect OpenLessonPopup(const PopupRecord& record, Rect at) override { return OpenPopupAtRect(record, &at); }
    void OpenTextPopup(const PopupRecord& record) override { OpenRecordPopup(record); }
    // The leading :: matters here and in the similar members below: the bare name would find this
    // member and call itself without end.
    void ClosePopup() override { ::ClosePopup(); }
    void StartClock() override { StartBattleClock(); }
    void EndAbandoned() override {
        SetBattleOver(true);
        SetBattleAbandoned(true);
    }
    void LogNotice(int stringId) override { AddNoticeLogMessage(GetStringRef(stringId), ""); }
    int MapWidth() override { return CurrentBattleMap().width; }
    int MapHeight() override { return CurrentBattleMap().height; }
    BattleTeam* Team(int side, int index) override {
        // An index past the teams in use gives null, which the runner treats as "skip this
        // action".
        if (index < 0 || index >= TeamsInUse(side)) return nullptr;
        return FindTeam(side, index);
    }
    void TeamPoint(const BattleTeam& team, int* x, int* y) override { TileElementToPoint(team.tile, team.element, x, y); }
    void PlaceTeam(BattleTeam& team, int tile, int element, int facing) override {
        // The placing chooses its soldiers' resting actions on a copy of the
        // generator: the lesson draws nothing from the battle's.
        GameRandomCopyScope copy;
        team.facing = static_cast<uint8_t>(facing);
        // Placed as the order entry re-places a team: its pictures follow.
        // The placing turns the team toward the enemy; the line's facing is
        // the one it keeps, as after a facing drag.
        ViewHooks().UpdateTeamAfterMove(team, tile, element);
        TurnPlacedTeam(team, facing);
    }
    bool HasIndirectFire(const BattleTeam& team) override { return ::HasIndirectFire(team); }
    bool SubmitOrder(std::unique_ptr<OrderNode> node) override { return SubmitOrderNode(std::move(node)); }
    void CentreOnPoint(int tile, int element) override { CentreViewOnPoint(tile, element); }
    void CentreOnTeam(const BattleTeam& team) override { CentreViewOnTeam(&team); }
    void MakeBarrageAvailable() override { StampSideSupportTime(0); }
    void MakeAirStrikeAvailable() override { SetArrivalTimer(0); }
    void SetCellControl(int side, int column, int row) override {
        ControlCell* cell = ControlCellOfTile(row * CurrentBattleMap().width + column);
        if (cell == nullptr) return;
        cell->sideFlag[side] = 1;
        // The holding is exclusive, so the other side's flag is cleared in the same step.
        cell->sideFlag[1 - side] = 0;
        // The location's own holder, which the inset and overview maps show,
        // follows the cell as the flag on the map does.
        SetVictoryLocationHolder(column / 3, row / 3, side);
        GameState* gs = SessionGameState();
        // Scored after the flags and the holder are set, so the new holder counts; without a
        // session state there is nothing to score.
        if (gs != nullptr) ScoreVictoryLocations(gs, gs->battle.mapIndex, true, nullptr, nullptr);
    }
    void ShowOverviewButton(bool shown) override {
        if (!shown) {
            HidePanelToggle();
            return;
        }
        ShowPanelToggle();
        if (Gadget* button = GetHudButton(kHudOverviewButton)) DrawGadget(button);
    }
    SpriteObject* TakeSpriteObject() override { return ::TakeSpriteObject(); }
    void ReleaseSpriteObject(SpriteObject* object) override { ::ReleaseSpriteObject(object); }
    void AddSpriteObjectOverlay(const SpriteObject& object) override { ::AddSpriteObjectOverlay(object); }
    int ArrowFrameCount() override {
        int count = 0, bits = 0;
        bool key = false;
        // A set that cannot be read counts as 0 frames, which makes PutArrow refuse every picture.
        return SpriteSetFrameCount(kLessonArrowSpriteSet, &count, &bits, &key) ? count : 0;
    }
    int CommandPeriod() override { return CommandLayer().commandPeriod; }
};
GameLessonWorld gGameWorld;

// Passes the order layer's questions on to the runner. The lesson:: prefix is needed because the
// members share the functions' names.
class RunnerOrderServices final : public LessonOrderServices {
public:
    bool InBootCampLesson() override { return lesson::LessonRun().running; }
    bool LessonCheckOrder(const OrderNode& node) override { return lesson::LessonCheckOrder(node); }
    void CompleteLessonStepForTeam(const OrderNode& node) override { lesson::CompleteLessonStepForTeam(node); }
    bool LessonHoldsCommandTeam(const CommandTeam& team) override { return lesson::LessonHoldsCommandTeam(team); }
};
RunnerOrderServices gOrderServices;

}  // namespace

// Chooses the world and hands the runner's functions to the controls, the order layer and the
// view. It opens no script; that happens at battle load.
void Install(LessonWorld* world) {
    gWorld = world != nullptr ? world : &gGameWorld;
    LessonHooks hooks;
    hooks.addLessonHighlights = &lesson::AddLessonHighlights;
    hooks.onClick = &lesson::LessonOnClick;
    hooks.onKey = &lesson::LessonOnKey;
    hooks.checkSelectOrScroll = &lesson::LessonCheckSelectOrScroll;
    hooks.checkSupportTarget = &lesson::LessonCheckSupportTarget;
    hooks.filterOrderMenu = &lesson::LessonFilterOrderMenu;
    hooks.isMarkerStep = &lesson::IsLessonMarkerStep;
    InstallLessonHooks(hooks);
    InstallLessonOrderServices(&gOrderServices);
    // The view asks whether a lesson runs (its caption and highlights) and
    // tells every scroll.
    struct ViewHooks view;
    view.isLessonRunning = [] { return lesson::LessonRun().running; };
    // The scroll distances are ignored: each call counts as one event toward the forty.
    view.lessonScrollTrigger = [](int32_t, int32_t) {
        return lesson::LessonCheckSelectOrScroll(kLessonEventScroll, nullptr);
    };
    InstallViewHooks(view);
}

namespace {
void (*gRestoreHook)() = nullptr;
}  // namespace

void SetLessonRestoreHook(void (*restore)()) { gRestoreHook = restore; }

// With a hook installed the lesson index is the hook's business; without one it is set to -1,
// meaning no lesson.
void RestoreLessonOptions() {
    if (gRestoreHook != nullptr) gRestoreHook();
    else gLessonIndex = -1;
}

}  // namespace lesson

void InstallLessonRunner(LessonWorld* world) { lesson::Install(world); }
LessonWorld& InstalledLessonWorld() { return *lesson::gWorld; }
// Changes only the world. The installed hooks stay in place and then act on the inert one.
void ResetLessonWorld() { lesson::gWorld = &lesson::gInert; }

// --- the battle session's lesson steps --------------------------------------------------------

void BattleViewSteps::OpenLessonScript() { lesson::OpenLessonScript(); }
void BattleViewSteps::CloseLessonScript() { lesson::CloseLessonScript(); }
void BattleViewSteps::RestoreLessonOptions() { lesson::RestoreLessonOptions(); }
// May be called on later frames as well, since firstFrameDone lets only the first call of a run
// act.
void BattleViewSteps::LessonFirstFrameStep() { lesson::LessonFirstFrame(); }
void BattleViewSteps::CompleteLessonStep() { lesson::CompleteLessonStep(); }
