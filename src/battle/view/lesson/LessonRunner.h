#pragma once
// The boot-camp lesson runner: the lesson's state machine during a lesson
// battle (game kind 4), the actions of its script, the checks of what the
// player does against the step's trigger (called by the controls, the order
// layer and the battle tick through their hooks), the highlight arrows, and
// the start of a lesson from the set-up screen with the player's options and
// tables set aside until the lesson battle ends.
//
// Everything the runner does to the battle goes through a LessonWorld: the
// game's (installed by InstallLessonRunner) calls the popups, the order
// layer, the view and the battle session; tests install a recording one.
// Every number of a script is checked before it is used as an index or a
// place; an action that fails its check is skipped. The runner draws nothing
// from the battle's generator. Main thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "battle/view/lesson/LessonScript.h"
#include "core/Rect.h"

struct BattleTeam;
struct CommandTeam;
struct OrderNode;
struct PopupRecord;
struct SpriteObject;

// Lesson states.
enum LessonState : int {
    kLessonNoStep = 0,
    kLessonIntroShown = 1,
    kLessonOutroShown = 2,
    kLessonInstructions = 3,
    kLessonSuccess = 4,
    kLessonWrongOrder = 5,
    kLessonWaiting = 6,
    kLessonReplay = 7,
};

inline constexpr int kLessonHighlightObjects = 10;
inline constexpr int kLessonHighlightSlots = 20;
inline constexpr int kLessonArrowSpriteSet = 3;
inline constexpr int kLessonArrowFirstFrame = 112;
inline constexpr int kLessonArrowHighDepth = 150;
inline constexpr int kLessonNoticeText = 30945;
inline constexpr int kLessonPopupWidth = 400;
inline constexpr int kLessonPopupHeight = 180;
inline constexpr int kLessonOrderReach = 40;    // refused beyond
inline constexpr int kLessonSupportReach = 31;  // accepted below

// What the runner does to the game. The base is inert (no battle): no team,
// a 0 x 0 map, no popup opened, nothing submitted.
class LessonWorld {
public:
    virtual ~LessonWorld() = default;
    // The battle view panel's inner rectangle (the popup corners).
    virtual Rect ViewInnerRect() { return Rect{0, 0, 640, 480}; }
    virtual bool IsOverviewOpen() { return false; }
    // A lesson popup (kind 3) at the rectangle's corner; its 400 x 180
    // rectangle. The introduction or closing text (kind 4).
    virtual Rect OpenLessonPopup(const PopupRecord& record, Rect at);
    virtual void OpenTextPopup(const PopupRecord& /*record*/) {}
    virtual void ClosePopup() {}
    virtual void StartClock() {}
    // The battle is over and abandoned (no result recorded).
    virtual void EndAbandoned() {}
    virtual void LogNotice(int /*stringId*/) {}
    virtual int MapWidth() { return 0; }
    virtual int MapHeight() { return 0; }
    // The team at an index of a side when it exists (null otherwise).
    virtual BattleTeam* Team(int /*side*/, int /*index*/) { return nullptr; }
    virtual void PlaceTeam(BattleTeam& /*team*/, int /*tile*/, int /*element*/, int /*facing*/) {}
    // The centre of the team's tile element in map pixels.
    virtual void TeamPoint(const BattleTeam& /*team*/, int* x, int* y) { *x = *y = 0; }
    virtual bool HasIndirectFire(const BattleTeam& /*team*/) { return false; }
    // Submits like the player's orders; false when refused.
    virtual bool SubmitOrder(std::unique_ptr<OrderNode> node);
    virtual void CentreOnPoint(int /*tile*/, int /*element*/) {}
    virtual void CentreOnTeam(const BattleTeam& /*team*/) {}
    virtual void MakeBarrageAvailable() {}
    virtual void MakeAirStrikeAvailable() {}
    // Side alone holds the control cell of tile (column, row); the victory
    // locations are scored again.
    virtual void SetCellControl(int /*side*/, int /*column*/, int /*row*/) {}
    virtual void ShowOverviewButton(bool /*shown*/) {}
    // A sprite object from the scene pool (null when the pool is empty).
    virtual SpriteObject* TakeSpriteObject() { return nullptr; }
    virtual void ReleaseSpriteObject(SpriteObject* /*object*/) {}
    virtual void AddSpriteObjectOverlay(const SpriteObject& /*object*/) {}
    // Frames of sprite set 3 (the arrow frame must lie inside).
    virtual int ArrowFrameCount() { return 0; }
    // The command layer's current period.
    virtual int CommandPeriod() { return 0; }
};

// The lesson's state, one record owned for the battle.
struct LessonRunState {
    bool running = false;
    bool firstFrameDone = false;
    int state = kLessonNoStep;
    LessonScript script;
    std::unique_ptr<LessonStep> step;   // about 512 KB: never on the stack
    std::unique_ptr<LessonPopupText> intro;
    std::unique_ptr<LessonPopupText> outro;
    bool haveStep = false;
    bool popupOpen = false;
    Rect popupRect{};
    const LessonAction* popupAction = nullptr;
    bool textPopupOpen = false;
    Rect corners[4]{};
    bool orderGiven = false;
    int holdPeriod = -1;
    int scrollCount = 0;
    SpriteObject* highlights[kLessonHighlightObjects] = {};
    int highlightCount = 0;
    int slots[kLessonHighlightSlots] = {};  // index into highlights, -1 none
    int slotEnd = 0;
    int replayPos = 0;
};

// Installs the runner's hooks and `world` (null: the game's own world).
void InstallLessonRunner(LessonWorld* world);
// The world in force: the inert base until InstallLessonRunner.
LessonWorld& InstalledLessonWorld();
// The inert base back (a check that starts from nothing installed).
void ResetLessonWorld();

// --- the runner ------------------------------------------------------------------------------
// (In a namespace: the controls reach the same operations through the
// LessonHooks.h free functions, which the install points here.)
namespace lesson {

// The lesson index 0..4, -1 none; the lesson state record.
int CurrentLessonIndex();
void SetCurrentLessonIndex(int lesson);
const LessonRunState& LessonRun();

// Battle load: the script of the current lesson opened, its deploy lines
// placed, the popup corners computed. A script that cannot be opened leaves
// a lesson with no steps. OpenLessonScriptText is the same on text.
void OpenLessonScript();
void OpenLessonScriptText(std::string_view text);
void CloseLessonScript();

void LessonFirstFrame();
bool LessonOnClick(int32_t x, int32_t y);
bool LessonOnKey(uint32_t key);
bool LessonCheckOrder(const OrderNode& node);
bool LessonCheckSelectOrScroll(int eventKind, const BattleTeam* team);
bool LessonCheckSupportTarget(int32_t x, int32_t y);
void CompleteLessonStep();
void CompleteLessonStepForTeam(const OrderNode& node);
bool ReplayLessonInstructions();
uint8_t LessonFilterOrderMenu(const BattleTeam* team, uint8_t enabledRows);
bool IsLessonMarkerStep();
bool LessonHoldsCommandTeam(const CommandTeam& team);
void AddLessonHighlights();
void ClearLessonHighlights();

// The teardown's restoring of what the lesson's start set aside (the
// front end's, installed at start-up). Least: the lesson index -1.
void SetLessonRestoreHook(void (*restore)());
void RestoreLessonOptions();

}  // namespace lesson
