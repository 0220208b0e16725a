#pragma once
// The joiner's side of the network records for the fuzz targets: a 20 x 20
// map, the joiner's battle tables sized as a small battle (two sides, a few
// teams, soldiers and vehicles, three weapon instances), and the record
// services on a joiner pump over the in-memory transport. Transfers go to a
// private folder made once per process.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "net/GameTransport.h"
#include "net/NetPump.h"
#include "net/NetRecordServices.h"

namespace fuzzsupport {

struct JoinerEffects : NetPumpEffects {
    bool IsNetworkGame() override { return true; }
    bool IsBattlePhase() override { return true; }
    bool IsInBattle() override { return true; }
};

// Record effects with no battle behind them: nothing is computed or drawn.
struct QuietRecordEffects : NetRecordEffects {
    bool IsInBattle() override { return true; }
    bool IsBattleOver() override { return false; }
    int32_t BattleClock() override { return 0; }
    int LocalSide() override { return 1; }
    std::array<int16_t, 2> StartMorale() override { return start; }
    std::array<int16_t, 2> MoraleBaselines() override { return baselines; }
    void SetStartMorale(int16_t a, int16_t b) override { start = {a, b}; }
    void SetMoraleBaselines(int16_t a, int16_t b) override { baselines = {a, b}; }
    void StampTeamPosition(BattleTeam&) override {}
    uint16_t ColourFromIndex(int index) override { return static_cast<uint16_t>(index); }
    std::array<int16_t, 2> start{0, 0};
    std::array<int16_t, 2> baselines{0, 0};
};

inline std::string PrivateFolder() {
    static std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnok-netfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        for (const char* sub : {"/Temp", "/Saved Games", "/User Scenarios"}) std::filesystem::create_directories(pattern + sub);
        return pattern;
    }();
    return root;
}

inline TransferFolders PrivateTransferFolders() {
    const std::string root = PrivateFolder();
    return {root + "/Temp/", root + "/Saved Games/", root + "/User Scenarios/"};
}

// Every file under the private folder lies in one of its three folders.
inline bool FilesOnlyInAllowedFolders() {
    const std::filesystem::path root = PrivateFolder();
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string parent = e.path().parent_path().filename().string();
        if (e.path().parent_path().parent_path() != root) return false;
        if (parent != "Temp" && parent != "Saved Games" && parent != "User Scenarios") return false;
    }
    return true;
}

inline void ClearPrivateFiles() {
    for (const char* sub : {"/Temp", "/Saved Games", "/User Scenarios"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(PrivateFolder() + sub, ec)) std::filesystem::remove_all(e.path(), ec);
    }
}

// The joiner's small battle: 4 and 3 soldiers, 3 and 2 team slots (2 in use
// each), 1 vehicle a side, 3 weapon instances.
inline void ResetSmallBattle() {
    BattleTableSizes s;
    s.soldiers = {4, 3};
    s.teamsInUse = {2, 2};
    s.teamSlots = {3, 2};
    s.vehicles = {1, 1};
    s.weapons = 3;
    ResizeBattleTables(s);
}

// Every table within what a battle can have.
inline bool TablesWithinLimits() {
    BattleTableSizes s = CurrentBattleTableSizes();
    return BattleTableSizesAllowed(s);
}

struct NetJoinerFixture {
    NetJoinerFixture() : pump(session, &effects), services(pump, PrivateTransferFolders(), &records) {
        InitEmptyMap(map, 20, 20);
        SetCurrentBattleMap(&map);
        session.SetHost(false);
        session.SetTransport(&transport);
        InstallRecordServices(pump, services);
    }
    BattleMap map;
    InMemoryTransport transport;
    JoinerEffects effects;
    QuietRecordEffects records;
    NetSession session;
    NetPump pump;
    NetRecordServices services;
};

}  // namespace fuzzsupport
