#pragma once
// The application's side of the network game: the hooks it installs (the
// set-up record through the front end's, drawing a frame and pumping window
// messages, Escape, screens, banner, chat window, sounds) and the test link
// (VARNOK_TEST_LINK) that links two instances without the lobby.

// Installs the network game's calls up (start-up).
void InstallNetworkGameHooks();
// Pumps the network game on the front-end screens, and takes the test link's
// role the first time the main menu shows (nothing without VARNOK_TEST_LINK).
void NetworkFrameStep(int screenMode);
