#pragma once
// Every hook member that a lower layer declares with a least form, in one
// list: beside each the layer that installs it at start-up, or why its least
// form stays on purpose. What is in force can be checked against the list
// once the start-up's installers have run (the game's, a tool's): a member
// still at its least form without a reason, a member listed as least on
// purpose that is installed after all, and a member of a listed interface
// that the list lacks are all findings.
#include <string>
#include <vector>

struct HookMember {
    const char* table;    // the interface or record ("BattleEvents")
    const char* member;   // its member ("PlayVoiceSample", "net.isNetworkHost")
    const char* answer;   // the installer, or the reason the least form stays
    bool leastOnPurpose;  // `answer` is a reason
    bool (*isLeast)();    // whether the member in force is still the least form
    // Why the headless tools rightly keep the least form (they run no window
    // and no sound thread); null: the tools install it as the game does.
    const char* headlessReason = nullptr;
};

// The list, grouped by interface in the order of docs/ARCHITECTURE.md's hook list.
const std::vector<HookMember>& HookMembers();

// One line per finding ("BattleEvents::PlayVoiceSample: still the least form;
// to be installed by battle/view ..."); empty when every member is answered.
// `headless`: the check of a tool's set-up (tools/common/ToolSetup.h).
std::vector<std::string> UnansweredHookMembers(bool headless = false);

// Every interface and record of the list back to its least forms (a check
// that starts from nothing installed).
void ResetHookMembersToLeast();

// The members the list holds of an interface (the header check of the list).
std::vector<std::string> ListedHookMembers(const std::string& table);
