// libFuzzer target: bytes as a scenario file through the scenario editor's
// load (header, file, clamps, placement without the player), then the save's
// steps up to the record and the editor's check, on the demo data. A record
// that passes is written, loaded into a second model and prepared again: it
// must give the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tools/common/ToolSetup.h"
#include "state/SaveGame.h"
#include "strategic/screens/EditorModel.h"
#include "core/Errors.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
struct Setup {
    std::string path;
    Setup() {
        std::string dir;
        if (const char* game = std::getenv("VARNOK_GAME_DIR")) {
            dir = game;
        } else {
            const std::string here = __FILE__;
            dir = here.substr(0, here.rfind('/')) + "/../build/game";
        }
        if (!SetUpToolGame(dir, "fuzz_editor_scenario")) {
            std::fprintf(stderr, "fuzz_editor_scenario: no demo game folder at %s (set VARNOK_GAME_DIR)\n",
                         dir.c_str());
            std::abort();
        }
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_editor_scenario." + std::to_string(::getpid());
    }
    ~Setup() { std::remove(path.c_str()); }
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool RecordBytes(ScenarioData* sd, std::string* out) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    if (!f) return false;
    const bool ok = WriteScenarioTo(f, sd);
    std::fclose(f);
    if (ok) out->assign(buffer, size);
    std::free(buffer);
    return ok;
}

// Every placed BG sits in its cell, in its side's slots, and the tables count it.
void CheckGrid(const EditorModel& m) {
    int placed = 0;
    for (int bg = 0; bg < kEditorBGRows; ++bg) {
        const EditorBGRecord& r = m.BG(bg);
        if (!r.placed) continue;
        ++placed;
        const int side = EditorModel::SideOfBG(bg);
        if (side < 0 || r.map < 0 || r.map >= EditorModel::MapCount() || r.turn < 0 ||
            r.turn >= EditorModel::TurnCount())
            __builtin_trap();
        const EditorCell& c = m.Cell(r.map, r.turn);
        if (c.bg[2 * side] != bg && c.bg[2 * side + 1] != bg) __builtin_trap();
        if (m.ArrivalRecord(side, bg).bgIndex != bg) __builtin_trap();
    }
    if (placed != m.PlacedCount(0) + m.PlacedCount(1)) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size == 0 || !WriteFile(setup.path, data, size)) return 0;
    EditorModel m;
    if (!m.Load(setup.path.c_str())) return 0;
    CheckGrid(m);
    const ScenarioData& r = m.Record();
    if (r.startTurn < 0 || r.lastTurn < r.startTurn || r.lastTurn >= EditorModel::TurnCount()) __builtin_trap();
    if (m.CurrentTurn() != r.startTurn) __builtin_trap();
    // The map states the file gives, stepped both ways at the start turn.
    for (int map = 0; map < EditorModel::MapCount(); ++map) {
        const int s = m.MapState(map);
        if (s < 0 || s >= kEditorMapStates) __builtin_trap();
    }
    if (!m.PrepareRecord()) return 0;
    CheckGrid(m);
    size_t listed = m.Record().arrivals[0].size() + m.Record().arrivals[1].size();
    if (listed != static_cast<size_t>(m.PlacedCount(0) + m.PlacedCount(1))) __builtin_trap();
    if (!ScenarioHeader::IsValid(&m.Record())) return 0;
    std::string first, second;
    if (!RecordBytes(&m.Record(), &first)) __builtin_trap();
    EditorModel again;
    again.LoadRecord(m.Record());
    if (!again.PrepareRecord() || !RecordBytes(&again.Record(), &second) || first != second) __builtin_trap();
    return 0;
}
