/*
 * Pure calculations for the lobby screen: state and record values go in, and gadget masks,
 * rectangles, texts or list positions come out. Nothing here draws or keeps anything between
 * calls, so the screen must call again whenever an input changes. LobbyPanelGadgetsFor decides
 * what a panel enables, BuildLobbyRoomTexts turns a game-room record into labels and visibility,
 * and the list helpers adjust a position the caller owns. Values from a record are range-checked
 * before they index a table or size the bar.
 */
#include "frontend/LobbyRoom.h"

#include <algorithm>

#include "core/CheckedFormat.h"
#include "frontend/SetupState.h"

namespace {
constexpr uint64_t Bit(int id) { return uint64_t{1} << id; }

// The peer shows the lobby or the game setup screen.
bool PeerOnLobbyOrSetup(int mode) { return mode == 6 || mode == 8; }
}  // namespace

LobbyPanelGadgets LobbyPanelGadgetsFor(const LobbyPanelInputs& in) {
    LobbyPanelGadgets out;
    // Leave stays enabled in each state, even an unknown one that falls to the default case.
    out.enabled = Bit(kLobbyLeave);
    switch (in.state) {
        case kPanelLobby:
            for (int id : {kLobbyNewTopic, kLobbyReply, kLobbyChat, kLobbyUsersHeading, kLobbyForumHeading})
                out.enabled |= Bit(id);
            // The loop runs over ids 31 to 36, three lists and their three scroll bars, so these
            // gadgets must keep consecutive ids.
            for (int id = kLobbyUserList; id <= kLobbyPostScroll; ++id) out.enabled |= Bit(id);
            out.linkKindHidden = true;
            break;
        case kPanelRoom:
            out.enabled |= Bit(kLobbyLeaveRoom) | Bit(kLobbyChat);
            out.readyOff = true;
            if (in.host) {
                out.enabled |= Bit(kLobbyChooseGame);
                if (PeerOnLobbyOrSetup(in.peerScreen)) out.enabled |= Bit(kLobbyReady);
                // Only the host gets Start, and only with both sides' flags set; one side
                // withdrawing its flag disables it at the next call.
                if (in.ready[0] != 0 && in.ready[1] != 0) out.enabled |= Bit(kLobbyStart);
            } else if (in.setupReceived && PeerOnLobbyOrSetup(in.peerScreen)) {
                out.enabled |= Bit(kLobbyReady);
            }
            break;
        default: break;
    }
    return out;
}

Rect LobbyShadeRect(int state, const Rect& design, const Rect& forumScroll, const Rect& chooseGame) {
    Rect r = design;
    switch (state) {
        case kPanelLobby: r.left = forumScroll.right + 1; break;
        case kPanelWaiting: break;
        case kPanelRoom: r.right = chooseGame.left - 1; break;
        default: return Rect{};
    }
    return r;
}

bool ChallengeButtonsEnabled(int state, bool rowSelected, int32_t userId, int32_t ownUserId) {
    return state == kPanelLobby && rowSelected && userId >= 1 && userId != ownUserId;
}

void ShowListRow(LobbyListPosition* p, int row, int visible) {
    p->selected = row;
    // With 10 visible rows and top 5, row 15 gives top 6, which shows rows 6 to 15; row 3 gives
    // top 3.
    if (row < p->top) p->top = row;
    else if (row >= p->top + visible) p->top = row - visible + 1;
}

void ClampListPosition(LobbyListPosition* p, int count, int visible) {
    p->selected = std::clamp(p->selected, 0, std::max(count - 1, 0));
    // The test against 0 must come last: 3 rows in a list of 10 first give top -7, which the next
    // line raises to 0.
    if (p->top + visible > count) p->top = count - visible;
    if (p->top < 0) p->top = 0;
}

int ListScrollRange(int count, int visible) { return std::max(count - visible, 0); }

int TimerTextItem(int32_t timerValue) {
    switch (timerValue) {
        case 12000: return 1;
        case 18000: return 2;
        case 27000: return 3;
        case 36000: return 4;
        default: return 0;
    }
}

LobbyRoomTexts BuildLobbyRoomTexts(const GameRoomRecord& room, int localSide, bool mirror, bool direct, bool shown,
                                   const LobbyRoomStrings& s) {
    LobbyRoomTexts t;
    const int left = mirror ? 1 : 0;
    t.flagFrame[0] = left;
    t.flagFrame[1] = 1 - left;
    t.headerFrame = localSide == 1 ? 1 : 0;
    for (int id : {kLobbyCaptionPlayers, kLobbyCaptionStrength, kLobbyCaptionHandicap}) t.shown[id] = shown;
    t.text[kLobbyLinkKind] = s.screen[direct ? 5 : 6];
    t.shown[kLobbyLinkKind] = true;
    // The link kind and the frames are set before this exit, so they are valid even while the
    // room's values are hidden.
    if (!shown) return t;
    for (int id : {kLobbyRoomHeader, kLobbyBalance, kLobbyFileName}) t.shown[id] = true;
    t.text[kLobbyFileName] = room.fileName;
    for (int column = 0; column < 2; ++column) {
        const int side = column == 0 ? left : 1 - left;
        t.text[kLobbyNameLeft + column] = room.playerName[side];
        t.shown[kLobbyNameLeft + column] = true;
        const int32_t strength = room.strength[side];
        if (strength >= 0 && strength <= 4) {
            t.text[kLobbyStrengthLeft + column] = s.strength[static_cast<size_t>(strength)];
            t.shown[kLobbyStrengthLeft + column] = true;
        }
        const int32_t handicap = room.handicap[side];
        if (handicap >= 0) {
            t.text[kLobbyHandicapLeft + column] = FormatText("%d%%", {handicap});
            t.shown[kLobbyHandicapLeft + column] = true;
        }
    }
    if (room.endOnMorale != 0) {
        t.text[kLobbyEndMorale] = s.endOnMorale;
        t.shown[kLobbyEndMorale] = true;
    }
    if (room.timerValue > 0) {
        t.text[kLobbyTimerLabel] = s.timerLabel;
        t.text[kLobbyTimerValue] = s.screen[static_cast<size_t>(TimerTextItem(room.timerValue))];
        t.shown[kLobbyTimerLabel] = t.shown[kLobbyTimerValue] = true;
    }
    // Kind 3, a timer without sudden death, adds no line here; its time already shows above.
    if (room.endKind == 1 || room.endKind == 2) {
        t.text[kLobbyEndKind] = room.endKind == 1 ? s.suddenDeath : s.suddenDeathWarning;
        t.shown[kLobbyEndKind] = true;
    }
    return t;
}

void BalanceBarParts(int width, int height, int level, Rect* left, Rect* right) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The product is taken in 64 bits so a large width cannot overflow. Width 203 at level 10
    // splits at 2030 / 20 = 101, and the right part takes the odd pixel.
    const int split = static_cast<int>(int64_t{width} * ClampGameRoomBalance(level) / kGameRoomBalanceSteps);
    *left = Rect{0, 0, split, height};
    *right = Rect{split, 0, width, height};
}

int GameRoomBalanceLevel(const GameRoomRecord& room) {
    return SetupBalanceLevel(std::clamp(room.balance, -100, 100), std::clamp(room.strength[0], 0, 4),
                             std::clamp(room.strength[1], 0, 4));
}
