#pragma once
// The settings' defaults, whatever the settings hold now: what a first
// start fills the game set-up record with (frontend/GameSetup).
#include <cstdint>

// The default of a number setting (0 for a text setting) and of a text
// setting ("" for a number setting). An unknown key is fatal, as in
// core/Settings.h.
int32_t DefaultSetting(int key);
const char* DefaultSettingText(int key);
