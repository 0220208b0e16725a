#pragma once
// The campaign screens in the front end's flow: the battle-group screen (mode
// 18), the soldier screen (15), the map screen (22), the debriefing (11 and
// 12) and the scenario editor (7), with what they ask of the screens above
// them (the set-up screen's selected scenario), the system's double-click time
// and the battle overlay's side-placement flag.
#include <cstdint>

void RegisterCampaignScreens(uint32_t doubleClickMs);
