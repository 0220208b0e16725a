// Saved games and scenario files. The fixed blocks (parameters, header,
// arrival records) are walked by one function per block that both reads and
// writes, so the two directions cannot drift apart.
#include "state/SaveGame.h"

#include <cstring>
#include <memory>
#include <type_traits>

#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "state/BinaryFields.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "state/BattleGroupTables.h"
#include "platform/paths.h"

namespace {
// Shown once when a saved game held damaged map change entries.
constexpr int kDroppedMapChangesString = 31496;

// --- one walk per fixed block ------------------------------------------------------

struct FieldWriter {
    // Borrowed from the caller; neither the writer nor the reader closes it.
    FILE* f;
    // Takes a reference although the value is just read, so that the walk functions can call a
    // writer and a reader in exactly the same way.
    bool U8(uint8_t& v) { return WriteU8(f, v); }
    bool I16(int16_t& v) { return WriteI16(f, v); }
    bool U16(uint16_t& v) { return WriteU16(f, v); }
    bool U32(uint32_t& v) { return WriteU32(f, v); }
    bool I32(int32_t& v) { return WriteI32(f, v); }
    bool Bytes(void* p, size_t n) { return WriteBytes(f, p, n); }
    bool Pad(size_t n) {
        // Sets the limit for n: a pad of more than four bytes would read past this array. The
        // walks ask for two or three.
        static const uint8_t zeros[4] = {};
        return WriteBytes(f, zeros, n);
    }
};

// The reading twin of FieldWriter. It must offer the same method names and parameters, because the
// walk templates are compiled against both.
struct FieldReader {
    FILE* f;
    bool U8(uint8_t& v) { return ReadU8(f, &v); }
    bool I16(int16_t& v) { return ReadI16(f, &v); }
    bool U16(uint16_t& v) { return ReadU16(f, &v); }
    bool U32(uint32_t& v) { return ReadU32(f, &v); }
    bool I32(int32_t& v) { return ReadI32(f, &v); }
    bool Bytes(void* p, size_t n) { return ReadBytes(f, p, n); }
    bool Pad(size_t n) {
        // Padding is read and thrown away, so its content does not matter; the same limit of four
        // bytes applies.
        uint8_t skip[4];
        return ReadBytes(f, skip, n);
    }
};

// GameParams: 1656 bytes at their offsets (padding after the local side).
template <typename IO>
bool WalkParams(IO& io, GameParams& p) {
    GameOptionBlock& o = p.options;
    // The three pad bytes put the 32-bit fields on multiples of four. Local side, pad and four
    // integers make 20 bytes, the five option pairs bring that to 30 and the six single options to
    // 36, where timerValue starts aligned again.
    bool ok = io.U8(p.localSide) && io.Pad(3) && io.I32(p.network) && io.I32(p.difficulty) && io.I32(o.strength[0]) &&
              io.I32(o.strength[1]);
    // The pairs go in the order of this list, which is therefore part of the file format. After a
    // failure the leading ok skips the rest.
    for (uint8_t* pair : {o.seeEnemy, o.fullInfo, o.obey, o.fear, o.initiative}) ok = ok && io.U8(pair[0]) && io.U8(pair[1]);
    return ok && io.U8(o.endDeath) && io.U8(o.endTimer) && io.U8(o.endSuddenDeath) && io.U8(o.endSuddenDeathWarn) &&
           io.U8(o.endMorale) && io.U8(o.spare) && io.I32(o.timerValue) && io.I32(p.gameKind) &&
           io.Bytes(p.battleGrid, sizeof p.battleGrid) && io.I16(p.daysElapsed) && io.I16(p.dayCount) &&
           io.I32(p.turnOfDay) && io.I32(p.turnsElapsed);
}

// A text field's bytes after its terminator are cleared on reading, so that
// whatever stood there (a damaged byte among them) is not carried into the
// next file written.
template <typename IO>
void EndText(char* text, size_t size) {
    // Set before the strlen below, which then cannot run past the field even when the file held no
    // terminator.
    text[size - 1] = '\0';
    if constexpr (std::is_same_v<IO, FieldReader>) {
        const size_t length = std::strlen(text);
        // Starts at the terminator itself: a text of 5 characters in a field of 32 clears bytes 5
        // to 31.
        std::memset(text + length, 0, size - length);
    }
}

// ScenarioHeader: 320 bytes.
template <typename IO>
bool WalkHeader(IO& io, ScenarioHeader& h) {
    const bool ok = io.Bytes(h.name, sizeof h.name) && io.Bytes(h.description, sizeof h.description) &&
                    io.I32(h.kind) && io.I32(h.stamp);
    // Done even when the transfer failed, so both texts are terminated in either case.
    EndText<IO>(h.name, sizeof h.name);
    EndText<IO>(h.description, sizeof h.description);
    return ok;
}

// BGArrival: 20 bytes.
template <typename IO>
bool WalkArrival(IO& io, BGArrival& a) {
    // With the padding, turn stands at offset 8, the alternative map at 12 and value at 16, which
    // makes 20 bytes.
    return io.I32(a.bgIndex) && io.U8(a.map) && io.Pad(3) && io.I32(a.turn) && io.U8(a.alternativeMap) &&
           io.U8(a.entry) && io.Pad(2) && io.I32(a.value);
}

template <typename IO>
bool WalkBriefings(IO& io, ScenarioData& sd) {
    // Both texts travel as one block but are terminated one by one, since otherwise the first
    // could run on into the second.
    const bool ok = io.Bytes(sd.briefing, sizeof sd.briefing);
    EndText<IO>(sd.briefing[0], kBriefingBytes);
    EndText<IO>(sd.briefing[1], kBriefingBytes);
    return ok;
}

// The range accepted in headers. The second stamp inside a saved game is held to the current value
// alone, see GameState::Read.
bool StampAccepted(int32_t stamp) { return stamp >= kOldestAcceptedStamp && stamp <= SAVE_VERSION_STAMP; }

// --- the ranges of the fields --------------------------------------------------------
// A value outside its field's range cannot have been written by a game: the
// file is refused as damaged, as a bad size or count refuses it.

bool IsSideOrNeutral(uint8_t v) { return v <= 2 || v == 255; }  // 0, 1, 2 neutral, 255 none

// Stricter than IsSideOrNeutral: a grid cell always has a holder or is neutral, so 255 is refused
// here.
bool IsControlGrid(const uint8_t* grid, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (grid[i] > 2) return false;  // 0 or 1 the holding side, 2 neutral
    return true;
}

// Covers the fields with a known range. The network field, the option switches and the timer value
// pass unchecked, so code using them cannot rely on a range.
bool ParamsInRange(const GameParams& p) {
    const GameOptionBlock& o = p.options;
    return (p.localSide <= 1 || p.localSide == 255) && p.difficulty >= 0 && p.difficulty <= 3 &&
           o.strength[0] >= 0 && o.strength[0] <= 4 && o.strength[1] >= 0 && o.strength[1] <= 4 &&
           p.gameKind >= 0 && p.gameKind <= 4 && IsControlGrid(p.battleGrid, sizeof p.battleGrid) &&
           p.daysElapsed >= 0 && p.dayCount >= 0 && p.dayCount <= kCampaignMaxDays && p.turnOfDay >= 0 &&
           p.turnsElapsed >= 0;
}

// Shared by the saved-game and the scenario readers, and run by both after the last field is in,
// since it looks at the arrivals and map tables as well as the header.
bool ScenarioFieldsInRange(const ScenarioData& s) {
    if (s.header.kind < 1 || s.header.kind > 3 || s.weatherSetting < 0 || s.weatherSetting > 3 ||
        s.campaignMapCount > kMapSlots)
        return false;
    for (int side = 0; side < 2; ++side) {
        if (s.supportFlags[side] < 0 || s.supportFlags[side] > 7) return false;
        if (s.supplyLevel[side] < 0 || s.supplyLevel[side] > 3) return false;
        // For the alternative map 255 is allowed besides the real map numbers; the main map must
        // be a real one.
        for (const BGArrival& a : s.arrivals[side])
            if (a.map >= kMapSlots || (a.alternativeMap >= kMapSlots && a.alternativeMap != 255)) return false;
    }
    for (int m = 0; m < kMapSlots; ++m) {
        // Home markers: 0 or 1 a side's full home, 3 or 4 a limited home of side 0 or 1, 255 none.
        const uint8_t flag = s.mapFlag[m];
        if (!IsSideOrNeutral(s.mapOwner[m]) || (flag != 0 && flag != 1 && flag != 3 && flag != 4 && flag != 255)) return false;
    }
    return true;
}

bool WriteParams(FILE* f, const GameParams& p) {
    FieldWriter w{f};
    // The cast is needed because the walk serves both directions and takes a plain reference; with
    // a writer it changes nothing in p.
    return WalkParams(w, const_cast<GameParams&>(p));
}
bool WriteHeader(FILE* f, const ScenarioHeader& h) {
    // Works on a copy, since the stamp is replaced by the current one and the walk terminates the
    // texts; the caller's header stays as it is.
    ScenarioHeader copy = h;
    copy.stamp = SAVE_VERSION_STAMP;
    FieldWriter w{f};
    return WalkHeader(w, copy);
}
// Writes the bare records. The count has to be written by the caller beforehand, as ReadArrivals
// is given it as an argument.
bool WriteArrivals(FILE* f, const std::vector<BGArrival>& list) {
    FieldWriter w{f};
    for (const BGArrival& a : list)
        if (!WalkArrival(w, const_cast<BGArrival&>(a))) return false;
    return true;
}
bool ReadArrivals(FILE* f, uint32_t count, std::vector<BGArrival>* list) {
    list->clear();
    // Checked before the loop, so that a damaged count cannot make the list grow without bound.
    if (count > kMaxArrivals) return false;
    FieldReader r{f};
    for (uint32_t i = 0; i < count; ++i) {
        BGArrival a;
        if (!WalkArrival(r, a)) return false;
        list->push_back(a);
    }
    return true;
}

// Items 3 to 13 of a saved game: the scenario fields after the header.
bool WriteSaveScenarioFields(FILE* f, const ScenarioData& sd) {
    FieldWriter w{f};
    ScenarioData& s = const_cast<ScenarioData&>(sd);
    bool ok = w.I32(s.weatherSetting) && w.U8(s.campaignMapCount) && WalkBriefings(w, s) && w.I32(s.supportFlags[0]) &&
              w.I32(s.supportFlags[1]);
    // Both counts come before both lists here. A scenario file has another order, with flags,
    // count and list together for one side and then for the other, so the two formats cannot share
    // this code.
    for (int side = 0; side < 2; ++side) {
        uint32_t n = static_cast<uint32_t>(sd.arrivals[side].size());
        ok = ok && w.U32(n);
    }
    ok = ok && WriteArrivals(f, sd.arrivals[0]) && WriteArrivals(f, sd.arrivals[1]);
    return ok && w.Bytes(s.mapOwner, kMapSlots) && w.Bytes(s.mapFlag, kMapSlots) && w.I32(s.startTurn) &&
           w.I32(s.lastTurn) && w.I32(s.supplyLevel[0]) && w.I32(s.supplyLevel[1]) && w.U8(s.garrisons);
}

// Reads straight into sd, so a false return can leave it partly overwritten. The order must match
// WriteSaveScenarioFields.
bool ReadSaveScenarioFields(FILE* f, ScenarioData& sd) {
    FieldReader r{f};
    uint32_t counts[2] = {};
    if (!r.I32(sd.weatherSetting) || !r.U8(sd.campaignMapCount) || !WalkBriefings(r, sd) || !r.I32(sd.supportFlags[0]) ||
        !r.I32(sd.supportFlags[1]) || !r.U32(counts[0]) || !r.U32(counts[1]))
        return false;
    if (!ReadArrivals(f, counts[0], &sd.arrivals[0]) || !ReadArrivals(f, counts[1], &sd.arrivals[1])) return false;
    if (!r.Bytes(sd.mapOwner, kMapSlots) || !r.Bytes(sd.mapFlag, kMapSlots) || !r.I32(sd.startTurn) ||
        !r.I32(sd.lastTurn) || !r.I32(sd.supplyLevel[0]) || !r.I32(sd.supplyLevel[1]) || !r.U8(sd.garrisons))
        return false;
    // The days are not in the file; they are worked out again once the start and last turn are
    // known.
    RecomputeScenarioDays(&sd);
    return ScenarioFieldsInRange(sd);
}

// A stream over bytes in memory, for whole-file writes.
struct MemoryStream {
    // open_memstream updates data and size on a flush or close, so they are not to be used before
    // Finish has closed the stream.
    char* data = nullptr;
    size_t size = 0;
    FILE* f = nullptr;
    MemoryStream() { f = open_memstream(&data, &size); }
    ~MemoryStream() {
        // Still open when Finish was not reached. The stream must be closed before its buffer is
        // freed, and the buffer is the caller's to free.
        if (f) std::fclose(f);
        std::free(data);
    }
    // Works once: closing clears f, so a second call gives false. The copy goes by size, not by
    // terminator, because the bytes contain zeros.
    bool Finish(std::string* out) {
        if (!f) return false;
        const bool ok = std::fclose(f) == 0;
        f = nullptr;
        if (ok) out->assign(data, size);
        return ok;
    }
};

bool ReadWholeFile(const std::string& path, std::string* out) {
    FILE* f = FOpenChecked(path.c_str(), "rb", false);
    if (!f) return false;
    out->clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->append(chunk, n);
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart. After
    // an error, out still holds what was read before it.
    const bool ok = !std::ferror(f);
    FClose(f);
    return ok;
}

}  // namespace

// --- the game-state part ------------------------------------------------------------------

bool GameState::Write(FILE* f) const {
    // The order of the parts below is the file format, and GameState::Read must follow it step by
    // step. The strategic part of a campaign is not written here but appended by
    // SerializeSaveGameAsIs.
    if (!f) return false;
    const CampaignState& c = campaign;
    FieldWriter w{f};
    bool ok = WriteParams(f, c.params) && WriteHeader(f, scenario.header) && WriteSaveScenarioFields(f, scenario) &&
              w.Bytes(const_cast<char*>(c.scenarioFileName), sizeof c.scenarioFileName);
    // Both sides of statsA first, then both sides of statsB, each encoded into a block of fixed
    // size.
    for (const BattleStatsRecord* pair : {c.statsA, c.statsB})
        for (int side = 0; side < 2 && ok; ++side) {
            uint8_t bytes[kBattleStatsBytes];
            EncodeBattleStats(pair[side], bytes);
            ok = WriteBytes(f, bytes, sizeof bytes);
        }
    // A second stamp, after the one in the header. Reading demands this exact value and uses it to
    // read the forces and battle groups.
    ok = ok && WriteI32(f, SAVE_VERSION_STAMP);
    for (int m = 0; m < kMapSlots && ok; ++m) {
        // Maps without changes are left out of the list. Reading gives them a count of -1, so a
        // count of 0 does not come back as 0.
        if (c.changeCount[m] <= 0) continue;
        // The smaller of the counter and the log's real length, so the loop cannot index past the
        // log and the written count matches the entries that follow.
        const int n = std::min<int>(c.changeCount[m], static_cast<int>(c.changeLog[m].size()));
        ok = WriteU8(f, static_cast<uint8_t>(m)) && WriteU16(f, static_cast<uint16_t>(n));
        for (int k = 0; k < n && ok; ++k) ok = WriteBytes(f, c.changeLog[m][k].bytes, sizeof(MapChangeEntry));
    }
    // Ends the list of maps. Reading stops at 255 before it checks the map number.
    ok = ok && WriteU8(f, 255);
    // The second list has the same shape: a map number and its block for maps that have zone
    // owners, then 255.
    for (int m = 0; m < kMapSlots && ok; ++m)
        if (c.zoneOwner[m]) ok = WriteU8(f, static_cast<uint8_t>(m)) && WriteBytes(f, c.zoneOwner[m]->data(), kZoneOwnerBytes);
    ok = ok && WriteU8(f, 255) && c.forces.Write(f) && c.battleGroups.Write(f) && WriteI32(f, c.weather) &&
         WriteBytes(f, c.controlGrid, sizeof c.controlGrid);
    return ok && WriteU8(f, battleStatus) && WriteI32(f, battleResult) && WriteU8(f, endRequest[0]) &&
           WriteU8(f, endRequest[1]) && WriteU8(f, battleFlagA[0]) && WriteU8(f, battleFlagA[1]) &&
           WriteU8(f, battleFlagB) && WriteI32(f, battleValue) && WriteU8(f, campaignId);
}

// Fills this object as it goes, so after a false return it is a mixture of old and new values and
// should be dropped. LoadGameIntoHolder reads into a fresh object for this.
bool GameState::Read(FILE* f) {
    if (!f) return false;
    CampaignState& c = campaign;
    FieldReader r{f};
    if (!WalkParams(r, c.params) || !WalkHeader(r, scenario.header) || !ParamsInRange(c.params)) return false;
    // The stamp decides how the rest is read: checked before anything else.
    if (!StampAccepted(scenario.header.stamp) || scenario.header.kind < 1 || scenario.header.kind > 3) return false;
    if (!ReadSaveScenarioFields(f, scenario)) return false;
    if (!r.Bytes(c.scenarioFileName, sizeof c.scenarioFileName)) return false;
    EndText<FieldReader>(c.scenarioFileName, sizeof c.scenarioFileName);
    for (BattleStatsRecord* pair : {c.statsA, c.statsB})
        for (int side = 0; side < 2; ++side) {
            uint8_t bytes[kBattleStatsBytes];
            if (!r.Bytes(bytes, sizeof bytes)) return false;
            pair[side] = DecodeBattleStats(bytes);
        }
    if (!r.I32(c.stamp) || c.stamp != SAVE_VERSION_STAMP) return false;

    // The file lists just the maps that have entries, so whatever an earlier game left must go
    // first. The -1 also serves the next loop as the mark of a map not met yet.
    for (int m = 0; m < kMapSlots; ++m) {
        c.changeCount[m] = -1;
        c.changeLog[m].clear();
        c.zoneOwner[m].reset();
    }
    int dropped = 0;
    for (;;) {
        uint8_t m = 0;
        uint16_t n = 0;
        if (!r.U8(m)) return false;
        if (m == 255) break;
        // A map number out of range or listed twice refuses the file.
        if (m >= kMapSlots || c.changeCount[m] != -1 || !r.U16(n)) return false;
        // Entries beyond the log's 2000 are read and dropped; so is an entry
        // outside the largest map or with bits 6..7 set (the count follows).
        auto& log = c.changeLog[m];
        // n can be as high as 65535; the reservation is capped at what the log may hold.
        log.reserve(std::min<int>(n, kMaxMapChanges));
        for (int k = 0; k < n; ++k) {
            MapChangeEntry e;
            if (!r.Bytes(e.bytes, sizeof e.bytes)) return false;
            if (!e.IsWellFormed()) {
                ++dropped;
                continue;
            }
            e.bytes[7] = 0;  // the padding byte
            if (log.size() < static_cast<size_t>(kMaxMapChanges)) log.push_back(e);
        }
        // The count is that of the kept entries. With n = 2005 and 3 malformed entries, 2002
        // remain, the log stops at 2000, and dropped is 3: the two surplus entries do not count
        // towards the warning.
        c.changeCount[m] = static_cast<int16_t>(log.size());
    }
    // Damaged entries cost a single warning however many there were, and reading goes on.
    if (dropped > 0) WarningMessage(GetStringRef(kDroppedMapChangesString));
    for (;;) {
        uint8_t m = 0;
        if (!r.U8(m)) return false;
        if (m == 255) break;
        if (m >= kMapSlots || c.zoneOwner[m]) return false;
        // Read and checked in a local block first, so that a map's zone owners are set from a
        // complete block with valid holders.
        std::array<uint8_t, kZoneOwnerBytes> block{};
        if (!r.Bytes(block.data(), block.size())) return false;
        for (uint8_t holder : block)
            if (!IsSideOrNeutral(holder)) return false;
        c.zoneOwner[m] = block;
    }
    // The lists are read with the second stamp (20121104, checked above), not
    // the header's: a header stamp of 20120101..20121103 is accepted too.
    if (!c.forces.Read(f, c.stamp) || !c.battleGroups.Read(f, c.stamp)) return false;
    // The weather is not checked: its day codes come from Campaign.txt unchecked.
    if (!r.I32(c.weather) || !r.Bytes(c.controlGrid, sizeof c.controlGrid) ||
        !IsControlGrid(&c.controlGrid[0][0], sizeof c.controlGrid))
        return false;
    // Does not test for the end of the file, because a campaign save has its strategic part next.
    // LoadGameFromWithLayer checks for bytes left over.
    return r.U8(battleStatus) && r.I32(battleResult) && r.U8(endRequest[0]) && r.U8(endRequest[1]) &&
           r.U8(battleFlagA[0]) && r.U8(battleFlagA[1]) && r.U8(battleFlagB) && r.I32(battleValue) &&
           r.U8(campaignId) && campaignId <= 4 && battleStatus <= 15;  // 0 outside a battle, else a result code
}

// --- saved games -------------------------------------------------------------------------------

bool SerializeSaveGame(GameState* gs, std::string* out) {
    // Kind 1 is a single battle and has no strategic part. For the other kinds the layer may
    // advance the campaign first, so saving through this function can change gs, while
    // SerializeSaveGameAsIs writes it as it stands.
    StrategicLayer* map = gs && gs->scenario.header.kind != 1 ? InstalledStrategicLayer() : nullptr;
    if (map) map->AdvanceIfBattlesDone(gs);
    return SerializeSaveGameAsIs(gs, map, out);
}

bool SerializeSaveGameAsIs(GameState* gs, StrategicLayer* layer, std::string* out) {
    if (!gs || !out) return false;
    MemoryStream stream;
    if (!stream.f) return false;
    // A layer passed in for a single battle is ignored, because loading such a save refuses any
    // byte after the game state.
    StrategicLayer* map = gs->scenario.header.kind != 1 ? layer : nullptr;
    bool ok = gs->Write(stream.f);
    if (map) ok = ok && map->Write(stream.f);
    // Finish stands first so that the stream is closed and copied even after a failed write; out
    // may then hold part of a save, and the false result is what counts.
    return stream.Finish(out) && ok;
}

// The game state without the strategic part, even for a campaign.
bool SerializeGameStatePart(const GameState& gs, std::string* out) {
    if (!out) return false;
    MemoryStream stream;
    if (!stream.f) return false;
    const bool ok = gs.Write(stream.f);
    return stream.Finish(out) && ok;
}

int SaveGame(GameState* gs, const char* fileName) {
    if (!gs || !fileName || !fileName[0]) return -1;
    std::string bytes;
    // The save is built completely in memory before the target path is touched, so a failure here
    // costs no file access.
    if (!SerializeSaveGame(gs, &bytes)) return -1;
    const std::string target = ResolvePathCaseInsensitive(NativePath(fileName));
    // The temporary lies beside the target and is renamed over it once it is
    // whole and on disk: a failed save leaves the old file as it was, and two
    // programs saving at once (tests run in parallel) share no temporary.
    return WriteFileAtomically(target, bytes) ? 1 : -1;
}

int LoadGameFrom(GameState* gs, FILE* file, bool full) {
    return LoadGameFromWithLayer(gs, file, full, InstalledStrategicLayer());
}

int LoadGameFromWithLayer(GameState* gs, FILE* file, bool full, StrategicLayer* layer) {
    if (layer && gs) layer->DiscardStaged(gs);  // an earlier read into the same state
    if (!gs || !file || !gs->Read(file)) return -1;
    // Without a layer, the strategic part of a campaign save is simply left unread and the load
    // still succeeds. The same goes for a load that is not full.
    if (gs->scenario.header.kind != 1) {
        if (StrategicLayer* map = layer) {
            if (full) {
                // All or nothing: the strategic part goes into a layer of its
                // own, taken when gs is adopted; a refused part, or bytes after
                // it, refuse the load.
                if (!map->ReadStaged(file, gs->scenario.header.stamp, gs)) return -1;
                // The strategic part must end exactly at the end of the file. The staged layer is
                // given up before refusing, or it would stay behind for a state that is not used.
                if (std::fgetc(file) != EOF) {
                    map->DiscardStaged(gs);
                    return -1;
                }
            } else if (map->HasNodes()) {
                map->UpdateSupply(gs, 4);  // the supply of the loaded groups on the map as it stands
            }
        }
    } else if (std::fgetc(file) != EOF) {
        return -1;  // a single battle's save ends after the game state
    }
    // The battle fields were read to get through the file, but a loaded game starts outside a
    // battle, so the stored values are replaced here.
    gs->battleStatus = 0;
    gs->battleResult = 0;
    gs->endRequest[0] = gs->endRequest[1] = 0;
    gs->battleFlagA[0] = gs->battleFlagA[1] = 1;
    gs->battleFlagB = 0;
    gs->battleValue = 0;
    FillMapZoneValues(gs);
    return 1;
}

int LoadGame(GameState* gs, const char* fileName, bool full) {
    if (!fileName) return -1;
    FILE* f = FOpenChecked(fileName, "rb", false);
    if (!f) return -1;
    // LoadGameFrom leaves the stream open in every case, so it is closed here before the result is
    // passed on.
    const int result = LoadGameFrom(gs, f, full);
    FClose(f);
    return result;
}

int LoadGameIntoHolder(const char* fileName, bool full) {
    // Loading can change per-game globals and the zone values before it fails. Both are copied
    // beforehand, so that a refused file leaves the running game as it was.
    const PerGameGlobals before = CapturePerGameGlobals();
    int32_t zoneValues[kMapSlots][kMapZones];
    std::memcpy(zoneValues, MapZoneValueTable, sizeof zoneValues);
    auto fresh = std::make_unique<GameState>();
    if (LoadGame(fresh.get(), fileName, full) == 1) {
        // Has to come before Adopt, since the move leaves fresh empty.
        RestorePerGameGlobalsFrom(*fresh);
        GameStateHolder::Adopt(std::move(fresh));
        return 1;
    }
    // The holder was not touched on this path and keeps its game; the globals are put back to
    // match it.
    RestorePerGameGlobals(before);
    std::memcpy(MapZoneValueTable, zoneValues, sizeof zoneValues);
    WarningMessage(FormatStringRef(31481, {fileName ? fileName : ""}));
    return -1;
}

int StartNewGameIntoHolder(const char* fileName, int32_t gameKind, const GameParams* params) {
    // The same pattern as in LoadGameIntoHolder: capture, build a separate state, adopt it on
    // success or restore on failure. The failure result is 0 here, not -1.
    const PerGameGlobals before = CapturePerGameGlobals();
    auto fresh = std::make_unique<GameState>();
    if (GameState::StartNew(fresh.get(), fileName, gameKind, params) == 1) {
        GameStateHolder::Adopt(std::move(fresh));
        return 1;
    }
    RestorePerGameGlobals(before);
    WarningMessage(FormatStringRef(31482, {fileName ? fileName : ""}));
    return 0;
}

int RewriteSaveGameSide(const char* fileName, int8_t side) {
    if (!fileName) return 0;
    const std::string path = ResolvePathCaseInsensitive(NativePath(fileName));
    std::string bytes;
    // Anything shorter than the parameters plus the 320-byte header cannot be a saved game.
    if (!ReadWholeFile(path, &bytes) || bytes.size() < static_cast<size_t>(kGameParamsBytes + 320)) return 0;
    FILE* head = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!head) return 0;
    FieldReader r{head};
    GameParams params;
    ScenarioHeader header;
    // Parses the start of the file just to recognise it; the values read are not used further.
    // Nothing is written unless this succeeds.
    const bool recognised = WalkParams(r, params) && WalkHeader(r, header) && StampAccepted(header.stamp);
    std::fclose(head);
    if (!recognised) return 0;
    // The local side is the first field WalkParams stores, hence byte 0. A side of -1 becomes 255,
    // which ParamsInRange accepts.
    bytes[0] = static_cast<char>(side);
    return WriteFileAtomically(path, bytes) ? 1 : 0;
}

int ReadSaveGameHeaderFrom(FILE* file, GameParams* params, ScenarioData* sd, bool* isBattleSave) {
    if (isBattleSave) *isBattleSave = false;
    if (!file || !params || !sd) return 0;
    FieldReader r{file};
    GameParams p;
    ScenarioData s;
    // Needs the current stamp exactly, whereas loading also takes older header stamps, so a game
    // that loads may still give 0 here.
    if (!WalkParams(r, p) || !WalkHeader(r, s.header) || s.header.stamp != SAVE_VERSION_STAMP) return 0;
    if (!ParamsInRange(p)) return 0;
    // Reported as a battle save after stamp and ranges have passed, with result 0 and the outputs
    // untouched. ReadSaveGameHeader deletes the file on this flag, so the checks above must stay
    // in front of it.
    if (p.gameKind == 1) {
        if (isBattleSave) *isBattleSave = true;
        return 0;
    }
    if (!ReadSaveScenarioFields(file, s)) return 0;
    *params = p;
    *sd = s;
    return 1;
}

int ReadSaveGameHeader(const char* fileName, GameParams* params, ScenarioData* sd) {
    if (!fileName) return 0;
    FILE* f = FOpenChecked(fileName, "rb", false);
    if (!f) return 0;
    bool battleSave = false;
    const int result = ReadSaveGameHeaderFrom(f, params, sd, &battleSave);
    // Closed before the removal below, which goes by name and not by stream.
    FClose(f);
    // Only a file recognised as a saved game of this version (its stamp was
    // read and matched) is ever deleted.
    if (battleSave) std::remove(ResolvePathCaseInsensitive(NativePath(fileName)).c_str());
    return result;
}

// --- scenario files -------------------------------------------------------------------------------

int ReadScenarioFrom(FILE* file, ScenarioData* sd) {
    if (!file || !sd) return 0;
    ScenarioData s = *sd;  // maps the file does not list keep their values
    FieldReader r{file};
    if (!WalkHeader(r, s.header) || !StampAccepted(s.header.stamp)) return 0;
    if (!r.I32(s.weatherSetting) || !r.U8(s.campaignMapCount) || !WalkBriefings(r, s)) return 0;
    // One side's flags, count and arrivals, then the other's, as WriteScenarioTo writes them.
    for (int side = 0; side < 2; ++side) {
        uint32_t count = 0;
        if (!r.I32(s.supportFlags[side]) || !r.U32(count) || !ReadArrivals(file, count, &s.arrivals[side])) return 0;
    }
    // Marks the maps met so far, so that a map listed twice refuses the file instead of
    // overwriting its first entry.
    bool listed[kMapSlots] = {};
    for (;;) {
        uint8_t m = 0;
        if (!r.U8(m)) return 0;
        if (m == 255) break;
        if (m >= kMapSlots || listed[m]) return 0;
        listed[m] = true;
        if (!r.U8(s.mapOwner[m]) || !r.U8(s.mapFlag[m])) return 0;
    }
    if (!r.I32(s.startTurn) || !r.I32(s.lastTurn) || !r.I32(s.supplyLevel[0]) || !r.I32(s.supplyLevel[1]) ||
        !r.U8(s.garrisons))
        return 0;
    RecomputeScenarioDays(&s);
    // Tests the merged copy, so values kept from the caller for unlisted maps must be in range
    // too. Up to here sd has not been changed.
    if (!ScenarioFieldsInRange(s)) return 0;
    *sd = s;
    return 1;
}

int ReadScenarioFile(const char* fileName, ScenarioData* sd) {
    if (!fileName) return 0;
    FILE* f = FOpenChecked(fileName, "rb", false);
    if (!f) return 0;
    const int result = ReadScenarioFrom(f, sd);
    FClose(f);
    return result;
}

bool WriteScenarioTo(FILE* file, ScenarioData* sd) {
    if (!file || !sd) return false;
    // Changes the caller's scenario, not just the file: it carries the current stamp afterwards,
    // even when the write fails.
    sd->header.stamp = SAVE_VERSION_STAMP;
    FieldWriter w{file};
    bool ok = WriteHeader(file, sd->header) && w.I32(sd->weatherSetting) && w.U8(sd->campaignMapCount) &&
              WalkBriefings(w, *sd);
    for (int side = 0; side < 2; ++side) {
        uint32_t n = static_cast<uint32_t>(sd->arrivals[side].size());
        ok = ok && w.I32(sd->supportFlags[side]) && w.U32(n) && WriteArrivals(file, sd->arrivals[side]);
    }
    for (int m = 0; m < kMapSlots && ok; ++m) {
        // Maps without an owner are left out together with their flag. ReadScenarioFrom keeps its
        // caller's values for such maps, so what they become depends on the state it is given.
        if (sd->mapOwner[m] == 255) continue;
        uint8_t index = static_cast<uint8_t>(m);
        ok = w.U8(index) && w.U8(sd->mapOwner[m]) && w.U8(sd->mapFlag[m]);
    }
    // A variable because U8 takes a reference and cannot bind to a constant.
    uint8_t end = 255;
    return ok && w.U8(end) && w.I32(sd->startTurn) && w.I32(sd->lastTurn) && w.I32(sd->supplyLevel[0]) &&
           w.I32(sd->supplyLevel[1]) && w.U8(sd->garrisons);
}

int WriteScenarioFile(const char* fileName, ScenarioData* sd) {
    if (!fileName || !sd) return 0;
    MemoryStream stream;
    std::string bytes;
    const bool written = stream.f && WriteScenarioTo(stream.f, sd);
    // Finish is called before written is tested, so the stream is closed on both paths. The file
    // itself is replaced only after the whole scenario was built in memory.
    if (!stream.Finish(&bytes) || !written) return 0;
    return WriteFileAtomically(ResolvePathCaseInsensitive(NativePath(fileName)), bytes) ? 1 : 0;
}

int ReadScenarioHeader(const char* fileName, ScenarioHeader* h) {
    if (!fileName || !h) return -1;
    FILE* f = FOpenChecked(fileName, "rb", false);
    if (!f) return -1;
    // Expects the header at the very start, as in a scenario file; a saved game has the parameter
    // block in front of it. The rest of the file is not looked at.
    FieldReader r{f};
    ScenarioHeader read;
    const bool ok = WalkHeader(r, read);
    FClose(f);
    if (!ok || !StampAccepted(read.stamp)) return -1;
    *h = read;
    return 1;
}

// --- the editor's check -------------------------------------------------------------------------------

bool ScenarioHeader::IsValid(ScenarioData* sd) {
    if (!sd) return false;
    // The header checked is the one inside sd; the object the method is called on is not
    // consulted.
    const ScenarioHeader& h = sd->header;
    if (h.kind < 1 || h.kind > 3 || !StampAccepted(h.stamp)) return false;
    // Asks for more than ScenarioFieldsInRange does: the days must lie in 1 to 25, at least one
    // map must be present, and both sides need an arrival.
    if (sd->days < 1 || sd->days > 25 || sd->weatherSetting < 0 || sd->weatherSetting > 3) return false;
    if (sd->campaignMapCount < 1 || sd->campaignMapCount > 64) return false;
    for (int side = 0; side < 2; ++side) {
        if (sd->supportFlags[side] < 0 || sd->supportFlags[side] > 7 || sd->arrivals[side].empty()) return false;
        for (BGArrival& a : sd->arrivals[side]) {
            const BGTableEntry* e = gBGTable.Entry(a.bgIndex);
            // The battle group must exist in the table, belong to the side whose list names it,
            // and arrive between the start and last turn, both included.
            if (!e || e->side != side || a.map > 63 || a.turn < sd->startTurn || a.turn > sd->lastTurn) return false;
            // Repaired rather than refused, so this check can change sd: an alternative map of 100
            // becomes 255.
            if (a.alternativeMap > 63 && a.alternativeMap != 255) a.alternativeMap = 255;
        }
        if (sd->supplyLevel[side] < 0 || sd->supplyLevel[side] > 3) return false;
    }
    for (uint8_t owner : sd->mapOwner) {
        // As a signed byte 255 turns into -1, so one range test accepts 255, 0, 1 and 2 and
        // refuses 3 as well as 254, which is -2.
        const int8_t v = static_cast<int8_t>(owner);
        if (v < -1 || v > 2) return false;
    }
    return sd->startDay >= 0 && sd->startDay <= 24;
}
