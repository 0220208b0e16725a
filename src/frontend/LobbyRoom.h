#pragma once
// The lobby screen's rules without drawing: which gadgets each panel state
// enables, the challenge buttons, the lists' selection and scroll positions,
// the game-room texts and the balance bar's two parts. The screen
// (frontend/NetScreen) applies them to its gadgets; tests and the fuzz
// target call them alone.
#include <array>
#include <cstdint>
#include <string>

#include "core/Rect.h"
#include "net/GameRoomRecord.h"

// Gadget ids of the "Multiplayer" layout.
enum LobbyGadget : int {
    kLobbyLeave = 0,
    kLobbyStart = 1,
    kLobbyLeaveRoom = 2,
    kLobbyChooseGame = 3,
    kLobbyReady = 4,
    kLobbyChallengeHost = 5,
    kLobbyChallengeJoin = 6,
    kLobbyNewTopic = 7,
    kLobbyReply = 8,
    kLobbyChat = 9,
    kLobbyRoomHeader = 10,
    kLobbyBalance = 11,
    kLobbyFlagLeft = 12,
    kLobbyFlagRight = 13,
    kLobbyFileName = 14,
    kLobbyCaptionPlayers = 15,
    kLobbyNameLeft = 16,
    kLobbyNameRight = 17,
    kLobbyCaptionStrength = 18,
    kLobbyStrengthLeft = 19,
    kLobbyStrengthRight = 20,
    kLobbyCaptionHandicap = 21,
    kLobbyHandicapLeft = 22,
    kLobbyHandicapRight = 23,
    kLobbyEndMorale = 24,
    kLobbyTimerLabel = 25,
    kLobbyTimerValue = 26,
    kLobbyEndKind = 27,
    kLobbyUsersHeading = 28,
    kLobbyForumHeading = 29,
    kLobbyLinkKind = 30,
    kLobbyUserList = 31,
    kLobbyForumList = 32,
    kLobbyPostList = 33,
    kLobbyUserScroll = 34,
    kLobbyForumScroll = 35,
    kLobbyPostScroll = 36,
};
inline constexpr int kLobbyLayoutCount = 37;
// The three row-size entries after the layout (not in GUI.TXT).
inline constexpr int kLobbyBuiltInCount = 40;
inline constexpr int kLobbyTextCount = 7;
inline constexpr int kLobbyBackgroundPicture = 13;

// Panel states.
enum LobbyPanel : int { kPanelNone = 0, kPanelLobby = 1, kPanelWaiting = 2, kPanelRoom = 3 };

// What the panel's gadgets depend on.
struct LobbyPanelInputs {
    int state = kPanelNone;
    bool host = false;           // this machine hosts the network game
    bool setupReceived = false;  // the joiner has the host's game set-up
    int peerScreen = 0;          // the screen mode the peer last reported
    int32_t ready[2] = {};       // the game-room record's ready flags
};

// The gadgets a panel state enables (bit i for gadget i; every other gadget
// is disabled), whether the link-kind text is hidden and whether the ready
// button is switched off.
struct LobbyPanelGadgets {
    uint64_t enabled = 0;
    bool linkKindHidden = false;
    bool readyOff = false;
    bool Enabled(int id) const { return id >= 0 && id < 64 && ((enabled >> id) & 1) != 0; }
};
LobbyPanelGadgets LobbyPanelGadgetsFor(const LobbyPanelInputs& in);

// The shade rectangle of a panel state: the design rectangle, starting one
// pixel right of the forum list's scroll bar in state 1 (the game room
// dimmed), ending one pixel left of the choose-game button in state 3 (the
// lobby dimmed), whole in state 2, empty in state 0.
Rect LobbyShadeRect(int state, const Rect& design, const Rect& forumScroll, const Rect& chooseGame);

// The challenge buttons: panel state 1, a selected row whose user is not the
// player's own entry and whose id is 1 or more.
bool ChallengeButtonsEnabled(int state, bool rowSelected, int32_t userId, int32_t ownUserId);

// One list's position: the selected row and the first row shown.
struct LobbyListPosition {
    int selected = 0;
    int top = 0;
};
// Selects `row` and scrolls it into view: above the top row the top becomes
// the row; below the visible rows, the row becomes the last one shown.
void ShowListRow(LobbyListPosition* p, int row, int visible);
// After a rebuild of `count` rows: the selection within count - 1 (0 for an
// empty list), the top row moved back so the last page is full, never below 0.
void ClampListPosition(LobbyListPosition* p, int count, int visible);
// The scroll bar's range for a list: max(count - visible, 0).
int ListScrollRange(int count, int visible);

// The game-room gadgets' texts and states as FillRoomTexts sets them.
struct LobbyRoomTexts {
    std::array<std::string, kLobbyLayoutCount> text;
    std::array<bool, kLobbyLayoutCount> shown{};
    int flagFrame[2] = {0, 1};  // gadgets 12 and 13
    int headerFrame = 0;        // gadget 10: the local side
};
// The screen's texts that the room uses: string ids and the GUI.TXT texts.
struct LobbyRoomStrings {
    std::string endOnMorale;        // 2136
    std::string timerLabel;         // 2137
    std::string suddenDeath;        // 2138
    std::string suddenDeathWarning;  // 2139
    std::array<std::string, 5> strength;  // 2149..2153
    std::array<std::string, kLobbyTextCount> screen;  // GUI.TXT: timers 0..4, direct, routed
};
// `shown` false hides the room's values. Side s goes to the left gadget of
// each pair when s is the mirror flag's left side (1 with the flag, else 0).
// A strength outside 0..4 and a negative handicap are hidden.
LobbyRoomTexts BuildLobbyRoomTexts(const GameRoomRecord& room, int localSide, bool mirror, bool direct, bool shown,
                                   const LobbyRoomStrings& strings);
// The screen text of a timer value: items 1..4 for 12000, 18000, 27000 and
// 36000 tenths, item 0 for any other.
int TimerTextItem(int32_t timerValue);

// The balance bar's two parts in the bar picture's own coordinates: the
// level (clamped to 0..20) gives level/20 of the width from the left edge,
// the rest from the right.
void BalanceBarParts(int width, int height, int level, Rect* left, Rect* right);
// The balance level of a game-room record (strengths clamped to 0..4 and the
// balance value to the set-up's range before they are combined).
int GameRoomBalanceLevel(const GameRoomRecord& room);
