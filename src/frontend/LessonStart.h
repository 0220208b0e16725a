#pragma once
// The start of a boot-camp lesson from the set-up screen's boot-camp list,
// and the putting back, at the lesson battle's teardown, of what the start
// set aside: the end options, the eight option bytes (see-enemy, full-info,
// obey and initiative of both sides), the difficulty with the strengths, the
// player's side and the game's battle-group, force-pool and unit-structure
// tables. Main thread only.

// Lesson 0..4 (any other number does nothing). Sets the options and tables
// aside, reads the lesson tables of the boot-camp folder when none are held,
// starts the mission "Lesson <n + 1>" as game kind 4 and switches to screen
// mode 13. False when it stopped early (a missing lesson table, a mission
// that is missing or does not load): everything is then put back, the lesson
// index is -1 and the screen stays. A table that is found but cannot be
// opened is a fatal data error.
bool StartLesson(int lesson);
// Puts back what StartLesson set aside (nothing when nothing is held): the
// option bytes, the difficulty and strengths, the end options and the side
// from the settings (without writing them), the lesson index -1; the
// lesson's game state is freed, then the game's tables go back and the
// lesson's are freed.
void RestoreLessonOptions();
// Whether options and tables are set aside (a lesson was started and not yet
// restored).
bool LessonOptionsHeld();
// Installs RestoreLessonOptions as the lesson runner's teardown step.
void InstallLessonStart();
