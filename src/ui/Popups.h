#pragma once
// Popups: the one open popup box of the front end and the battle. Opening
// most kinds pauses the battle clock until the popup closes.
#include <cstdint>

#include "core/Rect.h"

struct InputEvent;

inline constexpr int kPausePopupKind = 2;
inline constexpr int kPopupTextSize = 4096;
inline constexpr int kPopupCaptionSize = 256;

// A lesson text record: entry 0 is the caption of a record popup.
struct PopupRecordEntry {
    const char* text = nullptr;
};
struct PopupRecord {
    int count = 0;
    const PopupRecordEntry* entries = nullptr;
    int16_t textSize = 10;
    int16_t captionSize = 12;
};

// 0 when no popup is open, else its kind (1..7).
int GetOpenPopupKind();
bool IsPopupOpen();
bool IsPausePopupOpen();
bool PopupBlocksInput();
bool IsTextPopupOpen();
bool IsBriefingPopupOpen();
const char* GetPopupText();
const char* GetPopupCaption();

void OpenPopup(const char* text, int32_t value, int kind);
// The same with no text (kept for the callers that only need the kind).
void OpenPopup(int kind);
void OpenTextPopup(const char* text, int32_t widthLimit);
void OpenBriefingPopup();
// The briefing of a side (0 or 1) that OpenBriefingPopup shows; the game state
// hands it over when a battle is set up. Copied with a bound.
void SetSideBriefing(int side, const char* text);
void OpenRecordPopup(const PopupRecord& record);
Rect OpenPopupAtRect(const PopupRecord& record, Rect* rect);
void ClosePopup();
void DismissPopupOnClick(const InputEvent* event);

// The box of the fitted text popup (kinds 6 and 7) for a text width, a text
// size and a width limit, centred in `client`.
Rect FittedPopupBox(int textWidth, int textSize, int widthLimit, const Rect& client);
Rect LayoutTextPopup();
// The rectangle the open popup is drawn in (after DrawPopup).
Rect GetPopupBoxRect();
void DrawPopup();
// Draws the tiled frame of image sets 126..134 around a box with the text.
void DrawTiledPopupFrame(const Rect& box, const char* text);
