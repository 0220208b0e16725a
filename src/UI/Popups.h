#pragma once
// Popups: the one open popup box of the front end and the battle.
// Kind 2 is the pause popup.
inline constexpr int kPausePopupKind = 2;

// 0 when no popup is open, else its kind (1..5).
int GetOpenPopupKind();
bool IsPopupOpen();
// Opens a popup of a kind (least form: records the kind).
void OpenPopup(int kind);
void ClosePopup();
