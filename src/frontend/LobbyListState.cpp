/*
 * Passes rebuild requests to the one registered list state: a request only raises flags, after
 * clearing the positions if asked, and does nothing while no state is registered.
 */
#include "frontend/LobbyListState.h"

namespace {
LobbyListState* gOpenLobbyLists = nullptr;
}  // namespace

void LobbyListState::MarkForRebuild(bool resetPositions) {
    if (resetPositions) {
        users = LobbyListPosition{};
        forum = LobbyListPosition{};
        postTop = 0;
    }
    userRebuild = forumRebuild = true;
}

void SetOpenLobbyLists(LobbyListState* lists) { gOpenLobbyLists = lists; }

void RefreshLobbyIfOpen() {
    if (gOpenLobbyLists != nullptr) gOpenLobbyLists->MarkForRebuild(false);
}

void NetScreenResetGameList() {
    if (gOpenLobbyLists != nullptr) gOpenLobbyLists->MarkForRebuild(true);
}
