#pragma once
// Every hook member that a lower layer declares with a least form, in one
// list: beside each the layer that installs it at start-up, or why its least
// form stays on purpose. What is in force can be checked against the list
// once the start-up's installers have run (the game's, a tool's): a member
// still at its least form without a reason, a member listed as least on
// purpose that is installed after all, and a member of a listed interface
// that the list lacks are all findings.
#include <cstdint>
#include <string>
#include <vector>

// What a member is while a network game runs.
enum class NetworkPhase : uint8_t {
    // As after start-up: an installed member stays installed (a least form
    // on purpose is not asked: the network game's forwarders may wrap it).
    Same,
    // Least at start-up (single play); the network game installs it while
    // it runs (`networkAnswer`).
    Installed,
    // Least on purpose also while a network game runs (`answer` says why).
    Least,
};

struct HookMember {
    const char* table;    // the interface or record ("BattleEvents")
    const char* member;   // its member ("PlayVoiceSample", "net.isNetworkHost")
    const char* answer;   // the installer, or the reason the least form stays
    bool leastOnPurpose;  // `answer` is a reason
    bool (*isLeast)();    // whether the member in force is still the least form
    // Why the headless tools rightly keep the least form (they run no window
    // and no sound thread); null: the tools install it as the game does.
    const char* headlessReason = nullptr;
    NetworkPhase network = NetworkPhase::Same;
    const char* networkAnswer = nullptr;  // the installer while a network game runs
};

// The list, grouped by interface in the order of docs/ARCHITECTURE.md's hook list.
const std::vector<HookMember>& HookMembers();

// One line per finding ("BattleEvents::PlayVoiceSample: still the least form;
// to be installed by battle/view ..."); empty when every member is answered.
// `headless`: the check of a tool's set-up (tools/common/ToolSetup.h).
std::vector<std::string> UnansweredHookMembers(bool headless = false);

// The same check against a running network game (CurrentNetworkGame): the
// members it installs, the start-up's that must stay installed, and the ones
// least on purpose while it runs. A finding when no network game runs.
std::vector<std::string> UnansweredNetworkHookMembers();

// The network phase: starts a network game as host or as joiner through the
// game's own entry (the lobby's game link coming up: the installed
// LobbyClientHooks::gameLinkUp, with the role set as a challenge sets it),
// checks it (UnansweredNetworkHookMembers) and ends it again.
std::vector<std::string> AuditNetworkGame(bool host);

// Every interface and record of the list back to its least forms, a running
// network game ended first (a check that starts from nothing installed).
void ResetHookMembersToLeast();

// The members the list holds of an interface (the header check of the list).
std::vector<std::string> ListedHookMembers(const std::string& table);
