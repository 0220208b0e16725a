/*
 * Holds one table of optional callbacks and passes the battle screen's questions on to it. An
 * entry left null gives the answer of a battle without a lesson, so callers need no test of their
 * own.
 */
#include "battle/view/LessonHooks.h"

namespace {
LessonHooks gLesson;
}  // namespace

// Merges rather than replaces: a null member leaves the callback already in place, so several
// calls can each add a part. Clearing a callback takes ResetLessonHooks.
void InstallLessonHooks(const LessonHooks& hooks) {
    if (hooks.addLessonHighlights != nullptr) gLesson.addLessonHighlights = hooks.addLessonHighlights;
    if (hooks.onClick != nullptr) gLesson.onClick = hooks.onClick;
    if (hooks.onKey != nullptr) gLesson.onKey = hooks.onKey;
    if (hooks.checkSelectOrScroll != nullptr) gLesson.checkSelectOrScroll = hooks.checkSelectOrScroll;
    if (hooks.checkSupportTarget != nullptr) gLesson.checkSupportTarget = hooks.checkSupportTarget;
    if (hooks.filterOrderMenu != nullptr) gLesson.filterOrderMenu = hooks.filterOrderMenu;
    if (hooks.isMarkerStep != nullptr) gLesson.isMarkerStep = hooks.isMarkerStep;
}

void ResetLessonHooks() { gLesson = LessonHooks{}; }
const LessonHooks& LessonHooksInForce() { return gLesson; }

void AddLessonHighlights() {
    if (gLesson.addLessonHighlights != nullptr) gLesson.addLessonHighlights();
}

bool LessonOnClick(int32_t x, int32_t y) {
    return gLesson.onClick != nullptr && gLesson.onClick(x, y);
}

bool LessonOnKey(uint32_t key) { return gLesson.onKey != nullptr && gLesson.onKey(key); }

bool LessonCheckSelectOrScroll(int eventKind, const BattleTeam* team) {
    return gLesson.checkSelectOrScroll != nullptr && gLesson.checkSelectOrScroll(eventKind, team);
}

bool LessonCheckSupportTarget(int32_t x, int32_t y) {
    // Here the missing callback must mean yes, hence == and || where the other questions use !=
    // and &&. With their form, a normal battle would refuse each support point.
    return gLesson.checkSupportTarget == nullptr || gLesson.checkSupportTarget(x, y);
}

uint8_t LessonFilterOrderMenu(const BattleTeam* team, uint8_t enabledRows) {
    if (gLesson.filterOrderMenu == nullptr) return enabledRows;
    return gLesson.filterOrderMenu(team, enabledRows);
}

bool IsLessonMarkerStep() { return gLesson.isMarkerStep != nullptr && gLesson.isMarkerStep(); }
