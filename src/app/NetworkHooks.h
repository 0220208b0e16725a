#pragma once
// The application's side of the network game: the hooks it installs (the
// set-up record through the front end's, drawing a frame and pumping window
// messages, Escape, screens, banner, chat window, sounds) and the test link
// (VARNOK_TEST_LINK) that links two instances without the lobby.

// Installs the network game's calls up (start-up).
void InstallNetworkGameHooks();
// Installs the lobby's hooks: the lobby client's calls up (chat lines, the
// set-up's player name and game room, the role, the game link's start of the
// network game, the leaving notice, a frame drawn), the session's lobby
// (made at start, left at shutdown) and the lobby screen's calls into the
// session (the role, the host's start).
void InstallLobbyHooks();
// Pumps the network game on the front-end screens, and takes the test link's
// role the first time the main menu shows (nothing without VARNOK_TEST_LINK).
void NetworkFrameStep(int screenMode);
// Forgets the test link's state, so that the next main menu reads
// VARNOK_TEST_LINK again (tests that link this process to another).
void ResetTestLinkForTests();
