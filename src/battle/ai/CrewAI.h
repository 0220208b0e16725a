#pragma once
// The crew of a vehicle or gun: driving, laying the guns and turret, hatches.
#include "battle/units/BattleRecords.h"

// Starts the crewman's next crew action (drive, turn a mount, serve the
// gun); true when one started. Until the crew AI lands: nothing (false).
bool ChooseCrewAction(BattleSoldier& soldier);

// Opens or closes the crewman's hatch for the situation. Until the crew AI
// lands: nothing.
void UpdateCrewExposure(BattleSoldier& soldier);
