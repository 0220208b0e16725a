// The start-up's hook check: after the game's own installers (and a tool's
// set-up) every hook member a lower layer declares is installed or listed as
// least on purpose with its reason, and the list holds every member of the
// interfaces it names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/ToolGameScope.h"
#include "app/Application.h"
#include "app/DialogHooks.h"
#include "gfx/Direct3D.h"
#include "ui/ScreenManager.h"
#include "app/HookAudit.h"
#include "app/ServiceHooks.h"
#include "app/Window.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/units/UnitHooks.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "rules/BattleFrameClock.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

// The game's installers in the order GameInit runs them (ProgramMain's
// service hooks first; the tool set-up's steps are GameInit's own: the layer
// hooks, the game data, the strategic map; the screens' registrations are
// GameInit's own function), from nothing installed.
bool StartLikeTheGame(ToolGameScope& scope) {
    ResetHookMembersToLeast();
    InstallServiceHooks();
    if (!scope.Open("varnok")) return false;
    InstallDialogLayerHooks();
    SetFramePainter(PaintScreenMode);
    RegisterGameScreens(500);
    SetBattleFrameRunner(RunBattleFrame);
    return true;
}

// The virtual members an interface's header declares (its destructor left
// out), and the function-pointer and function-object members of a record.
std::vector<std::string> DeclaredVirtuals(const std::string& header, const std::string& table) {
    const std::regex start("(class|struct)\\s+" + table + "\\b[^;{]*\\{");
    std::smatch m;
    if (!std::regex_search(header, m, start)) return {};
    size_t i = static_cast<size_t>(m.position(0) + m.length(0));
    int depth = 1;
    size_t j = i;
    while (j < header.size() && depth > 0) {
        if (header[j] == '{') ++depth;
        if (header[j] == '}') --depth;
        ++j;
    }
    std::string body = std::regex_replace(header.substr(i, j - i), std::regex("//[^\\n]*"), "");
    std::vector<std::string> out;
    const std::regex member("virtual\\s+[^;{]*?(~?\\b\\w+)\\s*\\(");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (name[0] != '~' && name != table) out.push_back(name);
    }
    // A record's members: function pointers and function objects.
    const std::regex pointer("\\(\\s*\\*\\s*(\\w+)\\s*\\)\\s*\\(|std::function<[^;]*>\\s+(\\w+)\\s*;");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), pointer); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return out;
}

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(VARNOK_SOURCE_DIR) + "/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Interface {
    const char* table;
    const char* header;
};
const Interface kInterfaces[] = {
    {"UnitViewHooks", "src/battle/units/UnitHooks.h"},     {"UnitNetworkHooks", "src/battle/units/UnitHooks.h"},
    {"UnitSoundHooks", "src/battle/units/UnitHooks.h"},    {"BattleEvents", "src/battle/units/UnitHooks.h"},
    {"UnitSimServices", "src/battle/units/UnitHooks.h"},   {"UnitOrderServices", "src/battle/units/UnitHooks.h"},
    {"UnitAIServices", "src/battle/units/UnitHooks.h"},    {"BattleViewHooks", "src/battle/sim/BattleViewHooks.h"},
    {"BattleNetHooks", "src/battle/sim/BattleViewHooks.h"}, {"SimOrderHooks", "src/battle/sim/SimHooks.h"},
    {"OrderNodeServices", "src/battle/ai/orders/OrderNodes.h"},
    {"LessonOrderServices", "src/battle/ai/orders/OrderNodes.h"},
    {"ViewHooks", "src/battle/view/ViewHooks.h"},             {"ViewNetHooks", "src/battle/view/ViewHooks.h"},
    {"OverlayHooks", "src/battle/view/OverlayCompositor.h"},  {"VehicleMarkHooks", "src/battle/view/VehicleMarks.h"},
    {"LessonHooks", "src/battle/view/LessonHooks.h"},         {"UiBattleHooks", "src/ui/UiHooks.h"},
    {"UiFrontEndHooks", "src/ui/UiHooks.h"},                  {"UiNetworkHooks", "src/ui/UiHooks.h"},
    {"PointerHooks", "src/ui/PointerMode.h"},                 {"EditorDialogHooks", "src/ui/EditorDialogs.h"},
    {"FrontEndAppHooks", "src/frontend/FrontEndHooks.h"},     {"AppServiceHooks", "src/core/AppServices.h"},
    {"BattleViewServices", "src/gfx/BattleViewServices.h"},   {"FrameClockHooks", "src/rules/BattleFrameClock.h"},
    {"MapScreenHooks", "src/strategic/screens/MapScreen.h"},  {"BattleStrategicHooks", "src/battle/sim/StrategicMapHooks.h"},
    {"NetScreenHooks", "src/net/NetMessageHooks.h"},          {"NetworkGameHooks", "src/net/NetworkGame.h"},
    {"NetworkLobbyHooks", "src/net/NetworkSession.h"},        {"LobbyClientHooks", "src/net/lobby/LobbyClient.h"},
    {"LobbyScreenHooks", "src/net/lobby/LobbyService.h"},     {"LobbyScreenServices", "src/frontend/NetScreen.h"},
    {"StrategicNetwork", "src/strategic/OrderBlock.h"},       {"CommanderHooks", "src/battle/ai/orders/CommanderHooks.h"},
    {"CampaignHooks", "src/state/CampaignHooks.h"},           {"SoundThreadHooks", "src/sound/SoundThread.h"},
    {"NetSessionEffects", "src/net/NetSessionState.h"},       {"NetPumpEffects", "src/net/NetPump.h"},
    {"NetReplicationHooks", "src/net/NetMessageHooks.h"},     {"NetRecordEffects", "src/net/NetRecords.h"},
    {"NetTransferEffects", "src/net/NetTransfer.h"},
    {"StrategicScreensNet", "src/strategic/ScreensNet.h"},   {"StrategicLayer", "src/state/CampaignHooks.h"},
    {"LessonWorld", "src/battle/view/lesson/LessonRunner.h"}, {"CellVisibilityDecider", "src/battle/map/LosCache.h"},
    {"BattleFrameSteps", "src/battle/view/BattleViewSteps.h"}, {"SpecialModeHandlers", "src/ui/ScreenManager.h"},
    {"StrategicObserver", "src/strategic/StrategicMap.h"},
};

// The members a header declares that the list lacks, as "Table::Member".
std::vector<std::string> Unlisted(const std::string& header, const char* table) {
    const std::vector<std::string> listed = ListedHookMembers(table);
    const std::set<std::string> known(listed.begin(), listed.end());
    std::vector<std::string> out;
    for (const std::string& name : DeclaredVirtuals(header, table))
        if (known.count(name) == 0) out.push_back(std::string(table) + "::" + name);
    return out;
}

}  // namespace

TEST(HookAudit, TheGamesStartUpAnswersEveryMember) {
    ToolGameScope scope;
    ASSERT_TRUE(StartLikeTheGame(scope));
    const std::vector<std::string> findings = UnansweredHookMembers();
    ResetHookMembersToLeast();
    EXPECT_TRUE(findings.empty()) << "hook members the game leaves unanswered:\n" << Joined(findings);
}

TEST(HookAudit, TheToolsSetUpAnswersEveryMember) {
    for (const char* tool : {"battle_tool", "campaign_tool"}) {
        ToolGameScope scope;
        ResetHookMembersToLeast();
        ASSERT_TRUE(scope.Open(tool));
        const std::vector<std::string> findings = UnansweredHookMembers(true);
        ResetHookMembersToLeast();
        EXPECT_TRUE(findings.empty()) << "hook members " << tool << " leaves unanswered:\n" << Joined(findings);
    }
}

// A network game started through the game's own entry (the lobby's game
// link coming up), as host and as joiner: every member the list says the
// network game installs is installed while it runs, the start-up's stay
// installed, and those least on purpose in a network game stay least.
TEST(HookAudit, ARunningNetworkGameAnswersEveryMember) {
    for (const bool host : {true, false}) {
        ToolGameScope scope;
        ASSERT_TRUE(StartLikeTheGame(scope));
        const std::vector<std::string> findings = AuditNetworkGame(host);
        ResetHookMembersToLeast();
        EXPECT_TRUE(findings.empty()) << (host ? "host" : "joiner") << ": hook members a running network game leaves unanswered:\n"
                                      << Joined(findings);
    }
}

// The phase names a member the running game lacks (its battle hooks taken
// out: the joiner's bridge demolition request among them), and says so when
// no network game runs at all.
TEST(HookAudit, TheNetworkPhaseNamesAMemberTheRunningGameLacks) {
    ToolGameScope scope;
    ASSERT_TRUE(StartLikeTheGame(scope));
    EXPECT_EQ(UnansweredNetworkHookMembers(), std::vector<std::string>{"no network game runs"});
    SetNetworkRole(0);
    CurrentLobbyClientHooks().gameLinkUp(1);
    ASSERT_NE(CurrentNetworkGame(), nullptr);
    InstallBattleNetHooks(nullptr);
    const std::string text = Joined(UnansweredNetworkHookMembers());
    EndNetworkGame();
    SetNetworkRole(-1);
    ResetHookMembersToLeast();
    for (const char* member : {"RequestBridgeDemolition", "SendBridgePanelState", "Pump"})
        EXPECT_NE(text.find(std::string("BattleNetHooks::") + member + ": still the least form while a network game runs"),
                  std::string::npos)
            << member << " in\n" << text;
    EXPECT_EQ(text.find("NetRecordEffects"), std::string::npos) << text;
}

// From nothing installed every member that needs an installer is named.
TEST(HookAudit, NothingInstalledNamesEveryMemberThatNeedsAnInstaller) {
    ResetHookMembersToLeast();
    const std::vector<std::string> findings = UnansweredHookMembers();
    size_t needed = 0;
    for (const HookMember& m : HookMembers()) needed += m.leastOnPurpose ? 0 : 1;
    EXPECT_EQ(findings.size(), needed) << Joined(findings);
    EXPECT_NE(Joined(findings).find("BattleEvents::PlayVoiceSample: still the least form"), std::string::npos);
}

// A sink that leaves members at the base's form is caught member by member,
// however it was installed.
TEST(HookAudit, ASinkThatSkipsMembersIsNamed) {
    ToolGameScope scope;
    ASSERT_TRUE(StartLikeTheGame(scope));
    struct FiresOnly : BattleEvents {
        void NotifyFireEffect(int, int, int) override {}
    } firesOnly;
    UnitHookSet hooks;
    hooks.events = &firesOnly;
    InstallUnitHooks(hooks);
    const std::vector<std::string> findings = UnansweredHookMembers();
    ResetHookMembersToLeast();
    const std::string text = Joined(findings);
    for (const char* member : {"PlayVoiceSample", "PlaySoundAtElement", "RadioMessage", "ShowMapDamage"})
        EXPECT_NE(text.find(std::string("BattleEvents::") + member + ": still the least form"), std::string::npos)
            << member << " in\n" << text;
    EXPECT_EQ(text.find("BattleEvents::NotifyFireEffect"), std::string::npos) << text;
    EXPECT_EQ(text.find("BattleEvents::NetSyncTeam"), std::string::npos) << text;
}

TEST(HookAudit, TheListHoldsEveryVirtualMemberOfItsInterfaces) {
    for (const Interface& i : kInterfaces) {
        const std::string header = ReadSource(i.header);
        ASSERT_FALSE(header.empty()) << i.header;
        EXPECT_FALSE(DeclaredVirtuals(header, i.table).empty()) << i.table;
        EXPECT_TRUE(Unlisted(header, i.table).empty()) << Joined(Unlisted(header, i.table));
    }
}

// A member planted in an interface without an entry in the list is named.
TEST(HookAudit, APlantedMemberWithoutAnEntryIsNamed) {
    std::string header = ReadSource("src/battle/units/UnitHooks.h");
    const std::string anchor = "class BattleEvents {\npublic:\n";
    const size_t at = header.find(anchor);
    ASSERT_NE(at, std::string::npos);
    header.insert(at + anchor.size(), "    virtual void PlantedNotice(int /*x*/) {}\n");
    EXPECT_EQ(Unlisted(header, "BattleEvents"), std::vector<std::string>{"BattleEvents::PlantedNotice"});
    // The same for a record of function pointers.
    std::string ui = ReadSource("src/ui/UiHooks.h");
    const std::string record = "struct UiBattleHooks {\n";
    const size_t in = ui.find(record);
    ASSERT_NE(in, std::string::npos);
    ui.insert(in + record.size(), "    void (*plantedStep)(int x) = nullptr;\n");
    EXPECT_EQ(Unlisted(ui, "UiBattleHooks"), std::vector<std::string>{"UiBattleHooks::plantedStep"});
}
