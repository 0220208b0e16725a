#pragma once
// The lobby screen (mode 6, GUI.TXT block "Multiplayer", picture 13). The
// left part is the online lobby: the users, the forum and the selected post
// with their scroll bars, the challenge and forum buttons. The right part is
// the game room: the game two linked players are about to play, their names,
// sides, strengths, handicaps and readiness, the end options and the kind of
// link. The screen drives the lobby client by polling (its idle step runs the
// log-in sequence, the client's poll and the list rebuilds) and is the lobby
// client's LobbyScreenHooks while it exists. Main thread only.
//
// The panel rules, list positions and room texts are in frontend/LobbyRoom;
// the lists' view state and rebuild flags in frontend/LobbyListState;
// the game-room record in net/GameRoomRecord.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Rect.h"
#include "frontend/LobbyListState.h"
#include "frontend/LobbyRoom.h"
#include "net/GameRoomRecord.h"
#include "net/lobby/LobbyClient.h"
#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

struct Gadget;
struct ListItem;

// What the screen asks of the network session (installed by src/app; each
// may stay null: the least form noted).
struct LobbyScreenServices {
    // The network role: -1 none, 0 joiner, 1 host (with the host flag).
    // Least: nothing.
    void (*setNetworkRole)(int code) = nullptr;
    // The host's start: tells the joiner to start and starts the network
    // game from its files. Least: nothing.
    void (*startNetworkGame)() = nullptr;
    // Makes the lobby client when none exists yet. Least: none is made.
    void (*ensureLobbyClient)() = nullptr;
};
void InstallLobbyScreenServices(const LobbyScreenServices& services);
const LobbyScreenServices& LobbyScreenServicesInForce();

class NetScreen : public QVScreen, public LobbyScreenHooks {
public:
    NetScreen();
    ~NetScreen() override;

    // ---- the screen's slots ----
    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void OnWheel(InputEvent*) override {}
    void Idle() override;
    // While this player's challenge waits for its answer (panel 2, the
    // banner up, no link being made), Leave Lobby stays usable.
    bool TakesPressesUnderBanner() override;

    // ---- the lobby client's calls (LobbyScreenHooks) ----
    void RefreshUserList(int row, bool deferred) override;
    void RefreshForumList(int row, bool deferred) override;
    bool ConfirmChallenge(const LobbyUser& from, bool asHost) override;
    void ShowChallengeAnswer(const LobbyUser& user, bool hostChallengeDeclined) override;
    void SetInGame(bool inGame) override;

    // ---- the game protocol's calls ----
    const GameRoomRecord& GameRoom() const { return room_; }
    void UpdatePlayerNames();
    void ApplyPanelState();
    void SetPanelState(int state);
    void RefreshGameRoomFromSetup();
    // The host's record and names from its set-up, nothing sent (what
    // RefreshGameRoomFromSetup does before it sends).
    void RefreshRoomRecordFromSetup();
    // A record from the host: bounded as it is read.
    void OnGameRoomInfo(const uint8_t* data, size_t size);
    void OnSetupReceived();
    void ResetRoomPanel();
    void SetSetupReceived(bool received) { setupReceived_ = received; }
    // Sets a side's ready flag of the record; true when it changed.
    bool SetRoomReady(int side, bool ready);
    // The game-room flag: set when the record is filled from the set-up,
    // cleared when the room panel is reset.
    bool GameRoomFlag() const { return roomFlag_; }

    // ---- what tests read ----
    int PanelState() const { return panelState_; }
    bool IsEntered() const { return entered_; }
    bool IsSetupReceived() const { return setupReceived_; }
    bool IsGreeted() const { return greeted_; }
    bool IsUserListLoading() const { return userLoading_; }
    bool IsForumListLoading() const { return forumLoading_; }
    const LobbyListPosition& UserPosition() const { return lists_.users; }
    const LobbyListPosition& ForumPosition() const { return lists_.forum; }
    int PostTop() const { return lists_.postTop; }
    int VisibleRows(int list) const;
    const Rect& ShadeRect() const { return shade_; }
    const ScreenLayout& Layout() const { return layout_; }
    Gadget* Get(int id) const;
    const std::string& RoomText(int id) const { return roomText_[static_cast<size_t>(id)]; }
    // Rows clicked as the player would (the item list's own callbacks).
    void ClickUserRow(int row);
    void ClickForumRow(int row);
    void SetHosting(bool host);
    // The row callbacks (the item lists call them with the item).
    static void DrawUserItem(ListItem* item, const Rect& rect);
    static void DrawForumItem(ListItem* item, const Rect& rect);
    static void DrawPostItem(ListItem* item, const Rect& rect);
    static void ClickUserItem(ListItem* item, const Rect& rect, int x, int y);
    static void ClickForumItem(ListItem* item, const Rect& rect, int x, int y);
    static void ScrollMoved(void* list);

private:
    void MakeGadgets();
    void RebuildUserList();
    void RebuildForumLists();
    void ClearList(int list);
    void ClearLists();
    void RebuildLists();
    void UpdateChallengeButtons();
    void FillRoomTexts(bool shown);
    void FillRoomFromSetup(bool placeholderPath);
    void DrawLoading(int list);
    int LocalSide() const;
    void Challenge(bool host);
    void Compose(bool reply);

    LayoutEntry entries_[kLobbyBuiltInCount];
    ScreenLayout layout_;
    char** background_ = nullptr;
    bool entered_ = false;
    int panelState_ = kPanelNone;
    LobbyListState lists_;
    bool userLoading_ = false;
    bool forumLoading_ = false;
    bool drawnSincePoll_ = false;
    bool greeted_ = false;
    bool setupReceived_ = false;
    bool roomFlag_ = false;
    Rect shade_{};
    Rect design_{};
    GameRoomRecord room_;
    std::string roomText_[kLobbyLayoutCount];
};

// The one lobby screen, or null before its first entry.
NetScreen* GetNetScreen();
bool IsLobbyScreenCurrent();

// The game-room flag the battle-group screen and the host's handling of the
// joiner's screen mode read (false without a lobby screen).
bool GetGameRoomFlag();

// Makes mode 6 build a NetScreen on its first entry.
void RegisterNetScreen();
