#pragma once
// The application's routines behind the hooks of core, gfx and sound.

// Installs them: the shutdown's release steps, the modal-box hooks, the wait
// while suspended, the network-game query of the settings and what the sound
// thread reads of the game. ProgramMain calls it before anything else.
void InstallServiceHooks();

// The settings start-up (InitSettingsWith, core/Settings.h) with the real
// display modes, keyboard, game set-up record and sound start test. Starts
// the video subsystem first (no window), so that the adapter's modes, the
// desktop's size and a Ctrl key held at start are real.
void InitSettings();
