#pragma once
// The commander's answers in the map services' hook table: the side the
// computer plays (255 none), the AI side's plan kind (its stance, 0..4: 0..2
// make the strategic objective the battle group's objective zone, 3 and 4
// its own slot; 255 none) and its battle group (-1 none). InstallBattleAI
// installs them; install false puts the least forms back.
void InstallCommanderMapHooks(bool install);
