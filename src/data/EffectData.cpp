/*
 * Turns the raw bytes of the effect table into an EffectData and keeps the one table the running
 * game reads. Bytes pass from the archive through ReadEffectData to ParseEffectData, which stops
 * at the first bad kind or sequence and hands its reason back up for the fatal error. A table
 * reaches gTable by loading or by direct installation, and EffectTable lends it out without giving
 * up ownership. EffectChainKinds works on the table passed to it and does not touch gTable.
 */
#include "data/EffectData.h"

#include <memory>
#include <vector>

#include "core/Archive.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"

namespace {
// A pointer obtained from EffectTable dangles once this is replaced or reset, so fetch it again
// after a load, set or free.
std::unique_ptr<EffectData> gTable;

// Assembles a little-endian value byte by byte, so neither the host's byte order nor the alignment
// of p matters. Widening to unsigned first keeps a top byte of 0x80 or more from overflowing in
// the shift by 24.
int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The constant false lets a check store its reason and fail in a single return statement; with a
// null reason the text is dropped.
bool Refuse(std::string* reason, std::string text) {
    if (reason != nullptr) *reason = std::move(text);
    return false;
}

std::string KindText(int k) { return "effect kind " + std::to_string(k); }
std::string SequenceText(int s) { return "effect sequence " + std::to_string(s); }

bool ParseKind(const uint8_t* p, int k, EffectKind* out, std::string* reason) {
    out->listClass = Read32(p + kEffectKindListClassAt);
    out->sequenceCount = Read32(p + kEffectKindSequenceCountAt);
    if (out->sequenceCount < 0 || out->sequenceCount > kEffectSequencesPerKind)
        return Refuse(reason, KindText(k) + ": sequence count " + std::to_string(out->sequenceCount) +
                                  " is outside 0..8");
    // All eight slots are copied but only the first sequenceCount are checked: with a count of 2,
    // slots 2..7 may hold any number and must not be used as indexes.
    for (int i = 0; i < kEffectSequencesPerKind; ++i) {
        out->sequences[i] = Read32(p + kEffectKindSequencesAt + 4 * i);
        if (i < out->sequenceCount && (out->sequences[i] < 0 || out->sequences[i] >= kEffectSequenceCount))
            return Refuse(reason, KindText(k) + ": sequence index " + std::to_string(out->sequences[i]) +
                                      " is outside 0..255");
    }
    // Chains have no count of their own, so all three slots are checked and -1 marks an empty one.
    for (int i = 0; i < kEffectChainsPerKind; ++i) {
        out->chained[i] = Read32(p + kEffectKindChainsAt + 4 * i);
        if (out->chained[i] < -1 || out->chained[i] >= kEffectKindCount)
            return Refuse(reason, KindText(k) + ": chained kind " + std::to_string(out->chained[i]) +
                                      " is neither -1 nor 0..95");
    }
    return true;
}

bool ParseSequence(const uint8_t* p, int s, EffectSequenceDef* out, std::string* reason) {
    // The search stops at the field's end, so the longest name accepted has 27 characters and its
    // zero.
    size_t length = 0;
    while (length < kEffectSequenceNameSize && p[length] != 0) ++length;
    if (length == kEffectSequenceNameSize)
        return Refuse(reason, SequenceText(s) + ": the member name is not terminated within 28 bytes");
    out->name.assign(reinterpret_cast<const char*>(p), length);
    const int32_t rate = Read32(p + kEffectSequenceRateAt);
    out->framesPerSecond = rate > 0 ? rate : 1;
    out->frameCount = Read32(p + kEffectSequenceFrameCountAt);
    if (out->frameCount < 0 || out->frameCount > kEffectMaxFrames)
        return Refuse(reason, SequenceText(s) + ": frame count " + std::to_string(out->frameCount) +
                                  " is outside 0..64");
    for (int i = 0; i < kEffectMaxFrames; ++i) {
        out->hotSpot[i] = EffectPoint{Read32(p + kEffectSequenceHotSpotsAt + 8 * i),
                                      Read32(p + kEffectSequenceHotSpotsAt + 8 * i + 4)};
        out->size[i] = EffectPoint{Read32(p + kEffectSequenceSizesAt + 8 * i),
                                   Read32(p + kEffectSequenceSizesAt + 8 * i + 4)};
        // With a frame count of 10, frames 10..63 are copied without a size check. Hot spots are
        // not checked for any frame.
        if (i >= out->frameCount) continue;
        const EffectPoint& z = out->size[i];
        if (z.x < 0 || z.x > kEffectMaxFrameSide || z.y < 0 || z.y > kEffectMaxFrameSide)
            return Refuse(reason, SequenceText(s) + ": frame " + std::to_string(i) + " has the size " +
                                      std::to_string(z.x) + " x " + std::to_string(z.y));
    }
    out->loop = p[kEffectSequenceLoopAt] != 0;
    out->runToEnd = p[kEffectSequenceRunToEndAt] != 0;
    return true;
}
}  // namespace

// Fills out as it goes, so after a failure it holds a mixture of parsed and earlier values and
// should be discarded.
bool ParseEffectData(const uint8_t* bytes, size_t size, EffectData* out, std::string* reason) {
    if (bytes == nullptr || size < kEffectDataSize)
        return Refuse(reason, "FXData.fx holds " + std::to_string(bytes == nullptr ? 0 : size) + " of its " +
                                  std::to_string(kEffectDataSize) + " bytes");
    for (int k = 0; k < kEffectKindCount; ++k)
        if (!ParseKind(bytes + kEffectKindTableOffset + kEffectKindSize * k, k, &out->kinds[k], reason)) return false;
    for (int s = 0; s < kEffectSequenceCount; ++s)
        if (!ParseSequence(bytes + kEffectSequenceTableOffset + kEffectSequenceSize * s, s, &out->sequences[s],
                           reason))
            return false;
    return true;
}

bool ReadEffectData(ZFile* archive, EffectData* out) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (archive == nullptr || !archive->ReadMember("FXData.fx", &bytes)) {
        reason = "FXData.fx cannot be read from the effects archive";
    } else if (ParseEffectData(bytes.data(), bytes.size(), out, &reason)) {
        return true;
    }
    // A null archive also arrives here, hence the empty path.
    DataFileScope scope(archive != nullptr ? archive->Path() : std::string());
    FatalDataError(GetStringRef(kEffectTableDamagedString) + std::string("\n") + reason);
    return false;
}

bool LoadEffectTable(ZFile* archive) {
    auto table = std::make_unique<EffectData>();
    if (!ReadEffectData(archive, table.get())) return false;
    // Replaced only after a full parse, so a failed load leaves the former table in place.
    gTable = std::move(table);
    return true;
}

const EffectData* EffectTable() { return gTable.get(); }

void FreeEffectTable() { gTable.reset(); }

bool EnsureEffectTable() {
    // A table installed through SetEffectTable counts too; the archive is then not opened.
    if (gTable) return true;
    const DirectoryRef* folder = GetGameFolderRef(kGameFolderLocalFX);
    std::string path;
    if (folder == nullptr || !ResolveFilePath(&path, folder, "Effects.azp") || !FileExists(path)) return false;
    ZFile archive(path);
    return LoadEffectTable(&archive);
}

void SetEffectTable(const EffectData* data) {
    if (data == nullptr) {
        gTable.reset();
    } else {
        // The copy is finished before the old table is released, so passing the pointer from
        // EffectTable itself works.
        gTable = std::make_unique<EffectData>(*data);
    }
}

namespace {
// All levels of the recursion share started, out and count. Marking a kind before descending ends
// loops: if 5 chains 7 and 7 chains 5, the result is 5, 7. Each kind is written at most once, so
// out cannot overrun its 96 entries.
void Collect(const EffectData& data, int kind, int variant, int depth, bool* started, int* out, int* count) {
    // Swapped before the started test, so with such a variant kinds 0 and 1 count as one and start
    // only once.
    if (kind == 0 && variant > 1) kind = 1;
    if (kind < 0 || kind >= kEffectKindCount || started[kind]) return;
    started[kind] = true;
    out[(*count)++] = kind;
    // A kind first met at the last level is listed without its chains. Being marked, it is not
    // expanded later by a shorter path either.
    if (depth >= kEffectChainDepth) return;
    for (int c : data.kinds[kind].chained)
        if (c != -1) Collect(data, c, variant, depth + 1, started, out, count);
}
}  // namespace

int EffectChainKinds(const EffectData& data, int kind, int variant, int out[kEffectKindCount]) {
    bool started[kEffectKindCount] = {};
    int count = 0;
    Collect(data, kind, variant, 0, started, out, &count);
    return count;
}
