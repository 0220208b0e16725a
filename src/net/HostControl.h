#pragma once
// The control codes and screen notices that both machines of a network game
// exchange (HM_CONTROL and JM_CONTROL, the screen-mode messages, ready to
// begin, the peer's begin): the actions a code starts on the receiving
// machine, whichever way it came, and the senders of the codes. The
// host-only and joiner-only codes live with their messages' handlers
// (JoinerMessages, HostEvents).
#include <cstdint>

class NetPump;
class NetSession;
struct NetPumpEffects;
struct NetScreenHooks;

class NetControl {
public:
    NetControl(NetPump& pump, NetScreenHooks* screens = nullptr);
    NetControl(const NetControl&) = delete;
    NetControl& operator=(const NetControl&) = delete;

    NetPump& Pump() { return pump_; }
    NetSession& Session();
    NetPumpEffects& Effects();
    NetScreenHooks& Screens() { return *screens_; }

    // The set-up's local side and the other machine's side.
    int LocalSide();
    int PeerSide() { return LocalSide() == 0 ? 1 : 0; }

    // A code that both machines handle (4, 5, 12, 14, 15, 16, 17, 18), sent
    // by the other machine; false for any other code (nothing done).
    bool ApplySharedControl(int code);
    // The peer's begin arrived (HM_HOST_BEGAN, JM_CONTROL 2).
    void PeerBegan();
    // HM_READY_TO_BEGIN on the joiner, JM_READY_TO_BEGIN on the host.
    void NetReadyToBegin();
    // The peer's screen mode (HM_SCREEN_MODE on the joiner, JM_SCREEN_MODE
    // on the host), each by its own rule.
    void JoinerScreenMode(int mode);
    void HostScreenMode(int mode);

    // ---- senders ----
    // The host's HM_CONTROL (only while the game link is up) and the
    // joiner's JM_CONTROL; each does nothing on the other machine.
    bool NetSendHostControl(int code);
    bool NetSendJoinerControl(int code);
    // The code from this machine, whichever it is.
    bool SendControl(int code);
    // The type-only messages of both machines.
    bool NetSendReadyToBegin();
    bool NetSendHostBegan();
    bool NetSendStartGame();
    bool NetSendScreenMode(int mode);
    // A chat line (host HM_CHAT with the local player's name as sender;
    // joiner JM_CHAT); once sent it is added to this machine's chat too,
    // under the local player's name.
    bool SendChatLine(const char* text, int style);

private:
    void OpponentLeftToMenu(int mode, int local);
    NetPump& pump_;
    NetScreenHooks* screens_;
};

// Strings and literals of the control codes.
inline constexpr int kTextPeerLeftGame = 2102;
inline constexpr int kTextPeerAbortedBattle = 2103;
inline constexpr int kCaptionNetwork = 30628;
inline constexpr int kTextPeerReadyToBegin = 19494;
inline constexpr int kTextPeerBeganFirst = 19523;
inline constexpr int kTextPeerBeganSecond = 19524;
inline constexpr int kTextOpponentLeftTo = 19574;
inline constexpr int kTextMainMenu = 19567;
inline constexpr int kTextLobby = 19568;
inline constexpr const char* kOpponentFleesBanner = "Your opponent has decided to flee...";
inline constexpr const char* kFleeingBanner = "Fleeing... Please Wait...";
