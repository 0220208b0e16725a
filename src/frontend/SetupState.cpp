/*
 * Keeps the single setup screen record and gives other code narrow access to it, along with the
 * balance level calculation. Until the screen fills the record, the accessors return its defaults.
 */
#include "frontend/SetupState.h"

#include <algorithm>

#include "state/StratMapSections.h"
#include "ui/QVScreen.h"

namespace {
SetupState gSetup;
}  // namespace

SetupState& TheSetupState() { return gSetup; }

// --- values ---

int SetupBalanceLevelWithFlag(bool flag, int odds, int s0, int s1) {
    // Odds 3 with strengths 4 and 5 give 11 with the flag and 9 without; strengths 15 and 2
    // without it give 23, cut to 19.
    const int level = flag ? 23 - odds - s0 - s1 : s0 - s1 + 10;
    return std::clamp(level, 1, 19);
}

int SetupBalanceLevel(int odds, int s0, int s1) { return SetupBalanceLevelWithFlag(SetupSideLayoutFlag(), odds, s0, s1); }

bool SetupSideLayoutFlag() { return StratMapSideLayoutFlag(); }

// --- accessors for the rows ---

bool SetupScreenExists() { return gSetup.screen != nullptr; }
// Without the null test, no setup screen and no current screen would compare equal.
bool IsSetupScreenCurrent() { return gSetup.screen != nullptr && GetCurrentScreen() == gSetup.screen; }
int SetupListKind() { return gSetup.listKind; }
int SetupSelectedEntry() { return gSetup.selected; }
void SetSetupSelectedEntry(int entry) { gSetup.selected = static_cast<int16_t>(entry); }
int SetupFirstRow() { return gSetup.firstRow; }
GameFileList* SetupShownList() { return gSetup.shownList; }
void UseSelectedSave() { gSetup.pendingLoad = true; }
int SetupOverviewMap() { return gSetup.overviewMap; }
