#pragma once
// Hands the interface kit what it reads of the front end (ui/UiHooks.h): the
// chat window over every screen and the game set-up record (start-up).
void InstallFrontEndUiHooks();
