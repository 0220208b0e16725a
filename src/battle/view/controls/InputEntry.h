#pragma once
// The battle screen's keys, wheel and order hot keys (screen mode 10). The
// presses are BattleScreen.h's (OnBattleMouseDown, OnMapClick). Each handler
// decides in a fixed order what the input belongs to and hands it on: the
// chat line, the numbered groups, the lesson, the pointer modes, order entry.
// Main thread only, inside the main loop's input drain.
#include <cstdint>

struct BattleTeam;
struct InputEvent;

// Keys of the battle screen (the event's character).
void OnBattleKey(InputEvent* event);
// The wheel steps the selected team: a positive delta backwards, a negative
// one forwards, one team per whole 120 beyond the first notch.
void OnBattleWheel(InputEvent* event);

// The order hot keys: eight pairs of key characters, pair n for order n
// (0 Move, 1 Move fast, 2 Sneak, 3 Fire, 4 Smoke, 5 Defend, 6 Hide, 7 Halt).
// Copied from the shell's key table at start-up; a NUL character never
// matches, so an empty pair matches nothing.
inline constexpr int kOrderHotKeyPairs = 8;
void SetOrderHotKeys(const char (*pairs)[2]);
// The first pair (0..7) holding the key, or -1.
int FindOrderHotKey(uint32_t key);
// The order of the matching pair for the team, unless refused.
void OnOrderHotKey(BattleTeam* team, uint32_t key);

// The wheel accumulator, kept for the life of the process (-120..120 after
// every event). Adds the delta and returns the signed step count: positive
// steps backwards.
int AccumulateWheelSteps(int32_t delta);
int32_t WheelAccumulator();
// Back to 0 (tests).
void ResetWheelAccumulator();
