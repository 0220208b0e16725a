#include "battle/view/LessonHooks.h"

namespace {
LessonHooks gLesson;
}  // namespace

void InstallLessonHooks(const LessonHooks& hooks) {
    if (hooks.addLessonHighlights != nullptr) gLesson.addLessonHighlights = hooks.addLessonHighlights;
}

void ResetLessonHooks() { gLesson = LessonHooks{}; }

void AddLessonHighlights() {
    if (gLesson.addLessonHighlights != nullptr) gLesson.addLessonHighlights();
}
