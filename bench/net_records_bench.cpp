// The network records' costs on a small linked host and joiner (the tests'
// fixture): the joiner applying a full bundle of deltas, the host comparing a
// soldier and a team against their images, the snapshot written and replayed,
// and a 1 MiB transfer file packed and unpacked.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

#include "../tests/net/NetRecordsFixture.h"
#include "net/BattleSnapshot.h"

using netfixture::NetPair;
using netfixture::UnitsScope;

namespace {

// A bundle filled with soldier and team deltas up to its capacity.
std::vector<uint8_t> FullDeltaBundle(NetPair& p) {
    // Stays empty, and is returned empty, if none of the 400 rounds delivers a message.
    std::vector<uint8_t> bundle;
    UnitsScope scope(p.hostUnits);
    NetReplication& rep = p.host.Replication();
    std::vector<uint8_t> buffer(4096);
    // Sides and indices cycle so that a soldier gets a new value at each visit: round 0 and round
    // 6 both reach soldier 0 of side 0, with tile 0 and then tile 6. The teams touched are 0 of
    // side 0 and 1 of side 1.
    for (int round = 0; round < 400; ++round) {
        SoldierAt(round % 2, round % 3).tile = static_cast<int16_t>(round % 400);
        SoldierAt(round % 2, round % 3).slots[0].duration = round;
        TeamAt(round % 2, round % 2).teamMorale = static_cast<int16_t>(round);
        rep.SendSoldierState(round % 2, round % 3);
        rep.SendTeamState(round % 2, round % 2);
        // The first flushed bundle is a full one.
        const GameDataResult got = p.joinerTransport.ReceiveGameData(buffer.data(), buffer.size());
        if (got.status == GameDataStatus::Message) {
            // Only the received bytes are kept, not the whole 4096-byte buffer.
            bundle.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got.size));
            break;
        }
    }
    return bundle;
}

void BM_JoinerAppliesAFullDeltaBundle(benchmark::State& state) {
    NetPair p;
    p.Push();
    // The pushed state has to be drained first, because FullDeltaBundle takes the first message it
    // finds on the joiner's transport.
    p.JoinerReceives();
    p.hostEffects.battlePhase = true;
    p.hostSession.SetLocalBegan(true);
    p.hostSession.SetPeerBegan(true);
    const std::vector<uint8_t> bundle = FullDeltaBundle(p);
    // The host's scope ended when FullDeltaBundle returned, so the joiner's units can be put in
    // place for the replay.
    UnitsScope scope(p.joinerUnits);
    for (auto _ : state) {
        // The same bytes go in at each iteration, with no reset of the joiner in between.
        p.joiner.Replication().OnBundle(bundle.data(), bundle.size());
    }
    // A value of 0 here means that no bundle was collected.
    state.counters["bundle bytes"] = static_cast<double>(bundle.size());
}
BENCHMARK(BM_JoinerAppliesAFullDeltaBundle);

void BM_HostComparesASoldierAndATeam(benchmark::State& state) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    UnitsScope scope(p.hostUnits);
    std::array<uint32_t, 2> soldierMasks{};
    std::array<uint32_t, 3> teamMasks{};
    int16_t tile = 0;
    for (auto _ : state) {
        // The tile differs from the one of the iteration before, also at the wrap: 399 is followed
        // by 400 % 400 = 0. The loop itself never writes to the team.
        SoldierAt(0, 1).tile = tile = static_cast<int16_t>((tile + 1) % 400);
        benchmark::DoNotOptimize(p.host.Replication().DiffSoldier(0, 1, soldierMasks));
        benchmark::DoNotOptimize(p.host.Replication().DiffTeam(0, 1, teamMasks));
    }
}
BENCHMARK(BM_HostComparesASoldierAndATeam);

void BM_SnapshotWrittenAndReplayed(benchmark::State& state) {
    NetPair p;
    for (auto _ : state) {
        std::vector<uint8_t> snapshot;
        {
            // The inner block closes the host's scope before the joiner's opens; the snapshot is
            // declared outside it to survive.
            UnitsScope scope(p.hostUnits);
            snapshot = BuildBattleSnapshot(p.host.Records());
        }
        UnitsScope scope(p.joinerUnits);
        benchmark::DoNotOptimize(LoadBattleSnapshot(p.joiner.Records(), snapshot.data(), snapshot.size()));
    }
}
BENCHMARK(BM_SnapshotWrittenAndReplayed);

void BM_TransferFilePackAndUnpack1MiB(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<uint8_t> data(1 << 20);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    // Declared outside the loop so that their capacity can be reused between iterations.
    std::vector<uint8_t> file, back;
    for (auto _ : state) {
        PackTransferFile(TRANSFER_SAVED_GAME, data, &file);
        uint8_t kind = 0;
        UnpackTransferFile(file, &kind, &back);
    }
    // The 1 MiB is counted once per iteration, so the rate is that of packing and unpacking
    // together.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_TransferFilePackAndUnpack1MiB)->Unit(benchmark::kMillisecond);

// A 1 MiB saved game of random bytes from the host's folder into the
// joiner's: the host's completion wait (pack, every chunk), then the joiner's
// dispatch and unpacking, over the in-memory pair.
void BM_SavedGameTransfer1MiB(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id keeps the folders of simultaneous runs apart.
    const fs::path root = fs::temp_directory_path() / ("varnok-netbench-" + std::to_string(::getpid()));
    for (const char* sub : {"h/Temp", "h/Saved Games", "h/User Scenarios", "j/Temp", "j/Saved Games", "j/User Scenarios"}) {
        fs::create_directories(root / sub);
    }
    std::mt19937 rng(9);
    std::vector<char> game(1 << 20);
    for (char& b : game) b = static_cast<char>(rng());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // loop starts. It does not create folders, which therefore come first.
    std::ofstream(root / "h/Saved Games/bench.sav", std::ios::binary).write(game.data(), static_cast<std::streamsize>(game.size()));
    struct Names : NetTransferEffects {
        std::string SetupFileName() override { return "bench.sav"; }
        int SetupGameKind() override { return 2; }
    } names;
    const auto folders = [&](const char* who) {
        const std::string base = (root / who).string() + "/";
        return TransferFolders{base + "Temp/", base + "Saved Games/", base + "User Scenarios/"};
    };
    for (auto _ : state) {
        // Both transfers are built on the pair's pumps and records, so the pair is declared first
        // and destroyed last. Its construction is part of the measured time.
        NetPair p;
        NetTransfer host(p.hostPump, p.host.Records(), folders("h"), &names);
        NetTransfer joiner(p.joinerPump, p.joiner.Records(), folders("j"), &names);
        host.InstallHandlers();
        joiner.InstallHandlers();
        p.hostEffects.transfer = &host;
        p.joinerEffects.transfer = &joiner;
        p.hostSession.SetLastLinkStatus(4);
        p.joinerSession.SetLastLinkStatus(4);
        host.SendSavedGame();
        host.WaitTransferSent(1);
        p.joinerSession.joinerTransferState = 1;
        // A single pump call has to take in the whole transfer, which is why the host's wait comes
        // first.
        p.joinerPump.PumpNetworkGame();
        // The error does not return from the function, so the folders are still removed below.
        if (!fs::exists(root / "j/Saved Games/bench.sav")) state.SkipWithError("the saved game did not arrive");
    }
    std::error_code ec;
    // With the error code, a failed removal is ignored instead of throwing.
    fs::remove_all(root, ec);
}
BENCHMARK(BM_SavedGameTransfer1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
