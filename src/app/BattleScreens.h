#pragma once
// The battle in the front end's flow of screens: mode 13 begins the chosen
// battle (BeginBattle loads it and switches to the battle screen), mode 10 is
// painted by the battle screen's frame, the battle session's steps run the
// window's battle and unit frames. A battle that was not abandoned ends on
// the debriefing (mode 11, app/CampaignScreens), which frees the battle data
// when it is left.
void InstallBattleScreens();

// The main loop's end of a battle that is over: the teardown (EndBattle),
// then the front end's chat window made again when the battle went to the
// debriefing (11) or the lobby (6), as the battle's load freed it.
void EndBattleToFrontEnd();
