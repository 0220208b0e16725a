/*
 * Keeps the open popup as one number: opening another replaces it, and a kind outside 1..5 leaves
 * none open.
 */
#include "UI/Popups.h"

namespace {
int gOpenKind = 0;
}

int GetOpenPopupKind() { return gOpenKind; }
bool IsPopupOpen() { return gOpenKind != 0; }
void OpenPopup(int kind) { gOpenKind = (kind >= 1 && kind <= 5) ? kind : 0; }
void ClosePopup() { gOpenKind = 0; }
