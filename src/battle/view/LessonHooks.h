#pragma once
// What the battle screen asks of the boot-camp lesson runner, which comes
// later: the lesson's highlight sprites of the frame. The least form is "no
// lesson": nothing is added. The runner installs its own at start-up. Main
// thread only.

struct LessonHooks {
    // Adds the lesson's highlight sprites to the frame's overlay items.
    void (*addLessonHighlights)() = nullptr;
};
// Installs the members that are set; ResetLessonHooks puts the least form back.
void InstallLessonHooks(const LessonHooks& hooks);
void ResetLessonHooks();

void AddLessonHighlights();
