#pragma once
// The lobby screen's list view state, below the lobby screen
// (frontend/NetScreen) and the game setup screen (frontend/CommandScreen):
// the users' and forum lists' selection and first row, the selected post's
// first row and the two lists' rebuild flags. The lobby screen owns one and
// reads it; the set-up screen marks the open one for rebuild.
#include "frontend/LobbyRoom.h"

struct LobbyListState {
    LobbyListPosition users;
    LobbyListPosition forum;
    int postTop = 0;
    bool userRebuild = false;
    bool forumRebuild = false;

    // Both lists rebuilt at the lobby screen's next idle step; with
    // resetPositions the positions and the post's first row cleared first.
    void MarkForRebuild(bool resetPositions);
};

// The open lobby screen's state: the screen sets it when it is made and
// clears it when it goes (null without a lobby screen).
void SetOpenLobbyLists(LobbyListState* lists);

// Called by the game setup screen: the lobby's lists rebuilt when the screen
// exists (a host starting a game), and its list view state cleared with the
// lists rebuilt (the peer shows its lobby screen).
void RefreshLobbyIfOpen();
void NetScreenResetGameList();
