#pragma once
// The campaign screens in the front end's flow: the battle-group screen (mode
// 18), the soldier screen (15) and the map screen (22), with what they ask of the screens above them
// (the set-up screen's selected scenario) and the system's double-click time.
#include <cstdint>

void RegisterCampaignScreens(uint32_t doubleClickMs);
