/*
 * Plays the animated effects of the battle map and the jets launched as flying objects. Spawn
 * turns a requested kind into a chain of live effects, sorts them into draw lists and makes sure
 * their sequences are loaded; DrawAll then steps each live effect by the frame clock, draws its
 * current frame and drops the finished ones. A sequence is read from the archive once and its
 * textures are shared by the live effects that use it, so effects and textures are cleared
 * together. The flying objects are separate: a fixed set of slots stepped on the system clock,
 * with their own launch, step and draw calls.
 */
#include "battle/view/EffectManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "battle/view/EffectsArchive.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Drawing.h"
#include "gfx/RotatedSprite.h"
#include "gfx/Surfaces.h"

namespace {
EffectManager* gBattleEffects = nullptr;

// A member starts with three 32-bit words: format, size of the pixel data and frame count. One
// 32-bit offset per frame follows, then the pixel data those offsets count from.
constexpr size_t kMemberHeaderSize = 12;
// Map pixels beyond which a frame is drawn nowhere (maps are far smaller).
constexpr int64_t kFarOff = int64_t{1} << 24;

// Little-endian, put together byte by byte, so the position needs no alignment: bytes 1, 2, 0, 0
// give 513.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Ends the program: the member of the effects archive cannot be played.
void SequenceMemberFailed(const ZFile* archive, const std::string& name) {
    DataFileScope scope(archive != nullptr ? archive->Path() : std::string());
    FatalDataError(FormatStringRef(kSequenceMemberFailedString, {name}));
}

// The frame textures of a member whose definition is `def`; false when the
// member cannot give them: another format than 969 or 970, fewer frames than
// the definition, or a frame or the pixel data outside the member.
bool MakeFrames(const std::vector<uint8_t>& bytes, const EffectSequenceDef& def, int index, LoadedSequence* out) {
    if (bytes.size() < kMemberHeaderSize) return false;
    const int32_t format = static_cast<int32_t>(ReadU32(&bytes[0]));
    const uint64_t dataSize = ReadU32(&bytes[4]);
    const uint64_t count = ReadU32(&bytes[8]);
    if (format != kEffectFormat555Alpha && format != kEffectFormatArgb) return false;
    // Extra frames in the member are ignored. A negative frameCount turns into a huge unsigned
    // value here and fails as well.
    if (count < static_cast<uint64_t>(def.frameCount)) return false;
    // Reckoned in 64 bits: even the largest count, 4294967295, gives 17179869192 instead of
    // wrapping round and passing the test below. The size is compared by subtraction only once
    // dataAt is known to fit.
    const uint64_t dataAt = kMemberHeaderSize + 4 * count;
    if (dataAt > bytes.size() || dataSize > bytes.size() - dataAt) return false;
    out->format = format;
    // All slots start null, and a failure further down leaves the textures made so far in `out`;
    // the caller has to release them, as Load does.
    out->textures.assign(static_cast<size_t>(def.frameCount), nullptr);
    for (int f = 0; f < def.frameCount; ++f) {
        const uint64_t offset = ReadU32(&bytes[kMemberHeaderSize + 4 * static_cast<size_t>(f)]);
        const uint64_t w = static_cast<uint64_t>(def.size[f].x), h = static_cast<uint64_t>(def.size[f].y);
        // Both formats take 4 bytes a pixel, so a 64 by 32 frame needs 8192 bytes from its offset
        // on. An empty frame must still have an offset inside the data.
        if (offset > dataSize || w * h * 4 > dataSize - offset) return false;
        if (w == 0 || h == 0) continue;  // an empty frame shows nothing
        D3DTexture* t = CreateTextureFromPixels(static_cast<int>(w), static_cast<int>(h), kFmtA8R8G8B8,
                                                &bytes[dataAt + offset], false, static_cast<int>(w));
        // Both formats are uploaded as 32-bit pixels; only the 555 one then needs its channels
        // expanded.
        if (t != nullptr && format == kEffectFormat555Alpha) ExpandTextureChannels(t, static_cast<int>(w), static_cast<int>(h));
        SetTextureLabel(t, "effect " + std::to_string(index) + ":" + std::to_string(f));
        out->textures[static_cast<size_t>(f)] = t;
    }
    return true;
}

void ReleaseSequence(LoadedSequence* s) {
    for (D3DTexture* t : s->textures) ReleaseTexture(t);
    s->textures.clear();
}
}  // namespace

EffectManager* BattleEffects() { return gBattleEffects; }
// Only swaps the pointer: the former manager is not deleted. EndBattleEffects deletes whichever
// manager is set at that time.
void SetBattleEffects(EffectManager* manager) { gBattleEffects = manager; }

// Created at the first call and reused afterwards. Managers only borrow their archive and read
// from it whenever a sequence is first needed, so it must outlive them.
ZFile* SharedEffectsArchive() {
    if (gArchiveEffects == nullptr) gArchiveEffects = new ZFile(GetGameFolderRef(kGameFolderLocalFX), "Effects.azp");
    return gArchiveEffects;
}

// The former manager goes first, so two battles' textures are not held at once. Passing null picks
// the shared archive.
EffectManager* StartBattleEffects(ZFile* archive) {
    EndBattleEffects();
    if (archive == nullptr) archive = SharedEffectsArchive();
    auto* manager = new EffectManager(archive);
    SetBattleEffects(manager);
    manager->PreloadSequences();
    return manager;
}

void EndBattleEffects() {
    delete gBattleEffects;  // the destructor clears the pointer
    gBattleEffects = nullptr;
}

// The manager keeps its own copy of the table, so the caller's may change or go away afterwards.
EffectManager::EffectManager(const EffectData& table, ZFile* archive)
    : table_(std::make_unique<EffectData>(table)), archive_(archive) {
    for (auto& list : lists_) list.reserve(64);
    flyingLastStep_ = ViewSystemTimeMs();
}

// Uses the common effect table, loading it from this archive if nobody has yet. If there is still
// none, the manager works with a default-made table.
EffectManager::EffectManager(ZFile* archive) : archive_(archive) {
    if (EffectTable() == nullptr) LoadEffectTable(archive);
    table_ = std::make_unique<EffectData>();
    if (EffectTable() != nullptr) *table_ = *EffectTable();
    for (auto& list : lists_) list.reserve(64);
    flyingLastStep_ = ViewSystemTimeMs();
}

EffectManager::~EffectManager() {
    FreeSequences();
    ClearFlyingObjects();
    // A manager that was not the battle's, or has been replaced by another, must leave the pointer
    // alone.
    if (gBattleEffects == this) gBattleEffects = nullptr;
}

namespace {
// The pacing factor in double; 0 or less (and no number) counts as 1.
double Pacing() {
    const double p = ViewPacing();
    return p > 0 ? p : 1.0;
}
}  // namespace

// Only looks: null for an index out of range and also for a sequence not loaded so far.
const LoadedSequence* EffectManager::Sequence(int index) const {
    if (index < 0 || index >= kEffectSequenceCount) return nullptr;
    return sequences_[static_cast<size_t>(index)].get();
}

// Returns the cached sequence or reads it now. The slot is filled only after every frame was made,
// so a failed load leaves it null and the next call tries again.
const LoadedSequence* EffectManager::Load(int index) {
    if (index < 0 || index >= kEffectSequenceCount) return nullptr;
    auto& slot = sequences_[static_cast<size_t>(index)];
    if (slot != nullptr) return slot.get();
    const EffectSequenceDef& def = table_->sequences[index];
    auto loaded = std::make_unique<LoadedSequence>();
    loaded->name = def.name;
    loaded->def = def;
    std::vector<uint8_t> bytes;
    const bool read = archive_ != nullptr && archive_->Contains(def.name.c_str()) &&
                      archive_->ReadMember(def.name.c_str(), &bytes);
    if (!read || !MakeFrames(bytes, def, index, loaded.get())) {
        ReleaseSequence(loaded.get());
        SequenceMemberFailed(archive_, def.name);
        return nullptr;  // a test's exit hook returned here
    }
    slot = std::move(loaded);
    return slot.get();
}

// Loads the sequences of the kinds up to and including the last preload kind; the others are read
// at their first Spawn. A sequence shared by several kinds is read once, as Load finds it in its
// slot.
void EffectManager::PreloadSequences() {
    for (int k = 0; k <= kEffectPreloadLastKind; ++k) {
        const EffectKind& kind = table_->kinds[k];
        for (int i = 0; i < kind.sequenceCount && i < kEffectSequencesPerKind; ++i) Load(kind.sequences[i]);
    }
}

void EffectManager::Spawn(int kind, int32_t x, int32_t y, int32_t startTime, int32_t duration, int variant) {
    int kinds[kEffectKindCount];
    const int n = EffectChainKinds(*table_, kind, variant, kinds);
    const uint32_t now = ViewFrameTimeMs();
    for (int i = 0; i < n; ++i) {
        const EffectKind& k = table_->kinds[kinds[i]];
        LiveEffect e;
        e.kind = kinds[i];
        e.startTime = startTime;
        // A duration of -1 means no end time, kept as -1. Otherwise the sum is made in 64 bits,
        // where it cannot overflow, before it is narrowed: start 1000 and duration 500 end at
        // 1500.
        e.endTime = duration == -1 ? -1 : static_cast<int32_t>(static_cast<int64_t>(startTime) + duration);
        e.sequenceCount = std::clamp(k.sequenceCount, 0, kEffectSequencesPerKind);
        for (int s = 0; s < e.sequenceCount; ++s) {
            e.sequences[static_cast<size_t>(s)] = k.sequences[s];
            // Loading here spares Step any file access while drawing. On failure the rest of the
            // chain is given up, but effects already added for earlier kinds stay.
            if (Load(k.sequences[s]) == nullptr) return;
        }
        e.x = x;
        e.y = y;
        e.now = e.last = now;
        if (e.sequenceCount == 0) {
            // A kind without sequences has nothing to index below; it is marked finished and the
            // next DrawAll removes it.
            e.finished = true;
        } else {
            // An effect without an end time has to play its sequences out, since no clock would
            // ever move it on.
            e.runToEnd = table_->sequences[e.sequences[0]].runToEnd || e.endTime == -1;
        }
        lists_[static_cast<size_t>(k.List())].push_back(e);
    }
}

// Moves on to frame 0 of the next sequence, or finishes the effect after its last. Frames overshot
// in the old sequence are not carried over, and runToEnd is worked out anew because it belongs to
// the sequence.
void EffectManager::NextSequence(LiveEffect* e, uint32_t now) const {
    ++e->currentSequence;
    e->frameCounter = 0;
    e->now = e->last = now;
    e->first = true;
    if (e->currentSequence >= e->sequenceCount) {
        e->finished = true;
        return;
    }
    e->runToEnd = table_->sequences[e->sequences[static_cast<size_t>(e->currentSequence)]].runToEnd || e->endTime == -1;
}

// Two clocks meet here: `time` is only held against the end time, while frames advance by the
// view's frame time. Null means finished, with the outputs untouched, or a frame that has no
// texture, with the outputs set.
D3DTexture* EffectManager::Step(LiveEffect* e, int32_t time, int* outSequence, int* outFrame) {
    if (e->finished) return nullptr;
    const uint32_t now = ViewFrameTimeMs();
    e->now = now;
    // An expired effect leaves one sequence per call, not all at once, so a closing sequence
    // marked runToEnd still plays in full.
    if (!e->runToEnd && e->endTime != -1 && time >= e->endTime) {
        NextSequence(e, now);
        if (e->finished) return nullptr;
    }
    const int seq = e->sequences[static_cast<size_t>(e->currentSequence)];
    // The first step shows the starting frame without advancing. `last` is not moved, so the time
    // since the sequence began counts in the next step.
    if (e->first) {
        e->first = false;
    } else {
        const EffectSequenceDef& def = table_->sequences[seq];
        // At 20 frames a second and pacing 1, 30 ms give 0.6: nothing moves and `last` stays, so
        // short steps add up. 120 ms give 2.4: two frames pass and the rest is dropped. Pacing 2
        // halves the speed. The unsigned difference survives a wrap of the clock.
        const double frames = def.framesPerSecond / 1000.0 / Pacing() * static_cast<double>(now - e->last);
        if (frames >= 1) {
            // A frame jump past any sequence's end is dropped at the end anyway.
            const double room = static_cast<double>(std::numeric_limits<int32_t>::max() - e->frameCounter);
            e->frameCounter += static_cast<int32_t>(std::min(std::trunc(frames), room));
            e->last = now;
        }
    }
    // The frame shown; past the end the last sequence loops, any other moves on.
    for (;;) {
        const int s = e->sequences[static_cast<size_t>(e->currentSequence)];
        const EffectSequenceDef& def = table_->sequences[s];
        if (e->frameCounter < def.frameCount) break;
        const bool last = e->currentSequence == e->sequenceCount - 1;
        // Counter 13 in a loop of 10 frames shows frame 3. The test for frameCount above 0
        // prevents a division by zero; an empty sequence moves on instead. A looping last sequence
        // that runs to its end never finishes by itself and lives until FreeSequences.
        if (def.loop && last && def.frameCount > 0) {
            e->frameCounter %= def.frameCount;
            break;
        }
        NextSequence(e, now);
        if (e->finished) return nullptr;
    }
    const int s = e->sequences[static_cast<size_t>(e->currentSequence)];
    *outSequence = s;
    *outFrame = e->frameCounter;
    const LoadedSequence* loaded = sequences_[static_cast<size_t>(s)].get();
    if (loaded == nullptr || static_cast<size_t>(e->frameCounter) >= loaded->textures.size()) return nullptr;
    return loaded->textures[static_cast<size_t>(e->frameCounter)];
}

int EffectManager::CurrentFrame(const LiveEffect& effect) const {
    if (effect.finished || effect.currentSequence >= effect.sequenceCount) return -1;
    return effect.frameCounter;
}

// With `draw` false the effects still age and finished ones are still removed; only the drawing is
// left out.
void EffectManager::DrawAll(int32_t time, bool draw) {
    for (auto& list : lists_) {
        // Newest first, so where two effects of one list overlap the older one is drawn later. The
        // lists themselves are drawn in index order.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            int seq = -1, frame = -1;
            D3DTexture* texture = Step(&*it, time, &seq, &frame);
            if (!draw || texture == nullptr) continue;
            const EffectSequenceDef& def = table_->sequences[seq];
            const EffectPoint& hot = def.hotSpot[frame];
            const EffectPoint& size = def.size[frame];
            // A hot spot that puts the frame this far off lies on no screen;
            // reckoned wide, as the table's hot spots are any 32-bit values.
            const int64_t left = int64_t{it->x} - hot.x, top = int64_t{it->y} - hot.y;
            if (left < -kFarOff || left > kFarOff || top < -kFarOff || top > kFarOff) continue;
            const Rect source{0, 0, size.x, size.y};
            // The hot spot is the pixel of the frame that lies on the effect's point: an effect at
            // 500, 300 with hot spot 16, 24 has its top-left corner at 484, 276.
            Rect place{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left) + size.x,
                       static_cast<int32_t>(top) + size.y};
            MapRectToScreen(&place);
            DrawTextureTransformed(nullptr, texture, place.left, place.top, &source, nullptr, 1.0f, 1.0f, 0.0f,
                                   0xFFFFFFFFu, true);
        }
    }
    // Removal waits until all lists are drawn, since erasing inside the loop would invalidate its
    // iterators.
    for (auto& list : lists_)
        list.erase(std::remove_if(list.begin(), list.end(), [](const LiveEffect& e) { return e.finished; }),
                   list.end());
}

size_t EffectManager::LiveCount() const {
    size_t n = 0;
    for (const auto& list : lists_) n += list.size();
    return n;
}

// The live effects go along with the textures they show. The manager stays usable, as a later
// Spawn loads what it needs again.
void EffectManager::FreeSequences() {
    for (auto& list : lists_) list.clear();
    for (auto& s : sequences_) {
        if (s != nullptr) ReleaseSequence(s.get());
        s.reset();
    }
}

// --- Flame jets -------------------------------------------------------------------

void EffectManager::ClearFlyingObjects() {
    for (FlyingObject& f : flying_) {
        if (f.sprite != nullptr) FreeRotatedSprite(f.sprite);
        f = FlyingObject{};
    }
    flyingInUse_ = 0;
}

void EffectManager::LaunchFlyingObject(int32_t x, int32_t y, double angle, int32_t length) {
    // Sent before a slot is sought, so the launch goes out even when all slots are taken and
    // nothing is shown here.
    ViewNet().SendFlyingObjectLaunch(x, y, angle, length);
    for (int i = 0; i < kFlyingObjectSlots; ++i) {
        FlyingObject& f = flying_[static_cast<size_t>(i)];
        // State -1 marks a free slot; the lowest one is taken.
        if (f.state != -1) continue;
        f.x = x;
        f.y = y;
        f.picture = kFlyingObjectPicture;
        f.sprite = NewRotatedSprite(f.picture, kFlyingObjectPictureKind);
        // The picture is turned a quarter circle further than the launch angle: angle 0 is kept as
        // about 1.571.
        f.angle = angle + std::numbers::pi / 2;
        f.state = 0;
        f.frame = 0;
        f.lastFrame = 3;
        f.length = length;
        // One past the highest slot in use, which bounds the step and draw loops. Free slots may
        // lie below it, so those loops still test the state.
        flyingInUse_ = std::max(flyingInUse_, i + 1);
        return;
    }
}

void EffectManager::StepFlyingObjects() {
    const uint32_t now = ViewSystemTimeMs();
    // At most one frame per call, however late it comes; missed steps are not made up.
    if (now - flyingLastStep_ < kFlyingObjectStepMs) return;
    flyingLastStep_ = now;
    for (int i = 0; i < flyingInUse_; ++i) {
        FlyingObject& f = flying_[static_cast<size_t>(i)];
        if (f.state == -1) continue;
        // Three phases run on without a gap: frames 0 to 3, 4 to 16 and 17 to 19. The twentieth
        // step after launch goes past 19, frees the sprite and gives the slot back.
        if (++f.frame > f.lastFrame) {
            if (f.state == 0) {
                f.state = 1;
                f.frame = 4;
                f.lastFrame = 16;
            } else if (f.state == 1) {
                f.state = 2;
                f.frame = 17;
                f.lastFrame = 19;
            } else {
                if (f.sprite != nullptr) FreeRotatedSprite(f.sprite);
                f = FlyingObject{};
                continue;
            }
        }
        f.picture = kFlyingObjectPicture + f.frame;
        if (f.sprite != nullptr) RotatedSprite::SetPicture(f.sprite, f.picture, kFlyingObjectPictureKind, false);
    }
    while (flyingInUse_ > 0 && flying_[static_cast<size_t>(flyingInUse_ - 1)].state == -1) --flyingInUse_;
}

void EffectManager::DrawFlyingObjects() {
    for (int i = 0; i < flyingInUse_; ++i) {
        FlyingObject& f = flying_[static_cast<size_t>(i)];
        if (f.state == -1 || f.sprite == nullptr) continue;
        f.sprite->scaleX = 1.0f;
        // Only the picture's own y axis is stretched to the length: 250 gives a scale of 2.5,
        // while the width stays as it is.
        f.sprite->scaleY = static_cast<float>(f.length) / 100.0f;
        AddRotatedPictureItem(f.sprite, kFlyingObjectDepth, f.x, f.y, static_cast<float>(f.angle), 0, 255);
    }
}
