#pragma once
// What the battle screen and its controls ask of the boot-camp lesson
// runner (lesson/LessonRunner). The least form is "no lesson": nothing is added,
// nothing is consumed, every press, key, selection, support point and order
// menu row goes on as in a normal battle. The runner installs its own at
// start-up. Main thread only.
#include <cstdint>

struct BattleTeam;

// Event kinds of LessonCheckSelectOrScroll.
inline constexpr int kLessonEventSelectTeam = 0;  // a team click
inline constexpr int kLessonEventScroll = 1;      // a view scroll

struct LessonHooks {
    // Adds the lesson's highlight sprites to the frame's overlay items.
    void (*addLessonHighlights)() = nullptr;
    // A press on the map (client pixels), asked first; true: consumed.
    bool (*onClick)(int32_t x, int32_t y) = nullptr;
    // A battle key; true: the lesson took it (no further processing).
    bool (*onKey)(uint32_t key) = nullptr;
    // A team click (kLessonEventSelectTeam, the clicked team) or a view
    // scroll (kLessonEventScroll, no team); true when it completed the step.
    bool (*checkSelectOrScroll)(int eventKind, const BattleTeam* team) = nullptr;
    // An air strike or mortar barrage placed at the map point; false refuses
    // the placement.
    bool (*checkSupportTarget)(int32_t x, int32_t y) = nullptr;
    // The order menu's enabled rows for the team (bit n = row n, rows 0..7)
    // as the lesson allows them.
    uint8_t (*filterOrderMenu)(const BattleTeam* team, uint8_t enabledRows) = nullptr;
    // Whether the step waits for an order-marker press.
    bool (*isMarkerStep)() = nullptr;
};
// Installs the members that are set; ResetLessonHooks puts the least form back.
void InstallLessonHooks(const LessonHooks& hooks);
void ResetLessonHooks();
const LessonHooks& LessonHooksInForce();

void AddLessonHighlights();
// No lesson: false (the press goes on).
bool LessonOnClick(int32_t x, int32_t y);
// No lesson: false (the key goes on).
bool LessonOnKey(uint32_t key);
// No lesson: false (no step completed; a scroll is not refused).
bool LessonCheckSelectOrScroll(int eventKind, const BattleTeam* team);
// No lesson: true (the point is accepted).
bool LessonCheckSupportTarget(int32_t x, int32_t y);
// No lesson: the rows as given.
uint8_t LessonFilterOrderMenu(const BattleTeam* team, uint8_t enabledRows);
// No lesson: false. A lesson game handles order-marker presses only in such
// a step.
bool IsLessonMarkerStep();
