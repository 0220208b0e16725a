#pragma once
// The status banner: one line of text shown over the screen during waiting
// phases (start-up page, network waits). While it is visible the menu and
// accelerator commands are ignored.
#include <string>

// Creates the banner object (game initialisation); a second call keeps the first.
void CreateStatusBanner();
// Frees it (shutdown); tolerates a banner that was never made.
void FreeStatusBanner();
bool StatusBannerExists();

void ShowStatusBanner(const std::string& text);
void HideStatusBanner();
// False when no banner exists.
bool IsStatusBannerVisible();
const std::string& StatusBannerText();
