#pragma once
// The status banner: one line of text shown over the screen during waiting
// phases (start-up page, network waits). While it is visible the menu and
// accelerator commands are ignored.
#include <string>

#include "core/Rect.h"

struct GraphicsPort;

inline constexpr int kStatusBannerTextSize = 256;

// Creates the banner object (game initialisation); a second call keeps the first.
void CreateStatusBanner();
// Frees it (shutdown); tolerates a banner that was never made.
void FreeStatusBanner();
bool StatusBannerExists();

// Copies at most 255 characters of the text and shows the banner.
void ShowStatusBanner(const std::string& text);
void HideStatusBanner();
// False when no banner exists.
bool IsStatusBannerVisible();
const std::string& StatusBannerText();
// The banner's 400 x 30 rectangle centred in `rect`, or in the port's when null.
Rect StatusBannerRect(GraphicsPort* port, const Rect* rect);
// Nothing when hidden or while the game is suspended.
void DrawStatusBanner(GraphicsPort* port, const Rect* rect);
