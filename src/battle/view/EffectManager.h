#pragma once
// The battle's effects: explosions, flashes, fires, smoke and the flame
// thrower's jet. Each effect kind of the validated table (data/EffectData.h)
// names up to eight picture sequences played one after the other; a sequence
// is a member of LocalFX/Effects.azp whose frames become textures, loaded once
// and shared by every effect that plays it. A running effect (LiveEffect)
// keeps its own place in its sequences; the sequences hold none.
//
// Effects step on the frame clock (milliseconds) scaled by the pacing factor
// and end on the battle clock (tenths of a second); the flying objects (the
// flame jets) step on the system millisecond clock. All three come from the
// view's clocks (ViewState.h), so tests and the headless runner drive time.
//
// Starting an effect adds no light: the lights of an effect belong to the
// simulation (AddEffectLights), which calls it where it causes the effect.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/EffectData.h"
#include "gfx/Direct3D.h"

class ZFile;
struct RotatedSprite;

inline constexpr int kEffectListCount = 3;
// PreloadSequences loads the sequences of kinds 0..kEffectPreloadLastKind.
inline constexpr int kEffectPreloadLastKind = 60;
inline constexpr int kSequenceMemberFailedString = 2059;

inline constexpr int kFlyingObjectSlots = 32;
inline constexpr int kFlyingObjectPicture = 400;  // texture picture kind 0, + frame
inline constexpr int kFlyingObjectPictureKind = 0;
inline constexpr uint32_t kFlyingObjectStepMs = 100;
inline constexpr int kFlyingObjectDepth = 6;  // overlay depth of a flame jet

// One loaded sequence: its member's name and format, one texture per frame
// (labelled "effect <sequence>:<frame>" for the draw-call recorder) and a
// copy of its definition.
struct LoadedSequence {
    std::string name;
    int32_t format = 0;
    std::vector<D3DTexture*> textures;
    EffectSequenceDef def;
};

struct LiveEffect {
    int kind = 0;
    bool finished = false;
    int32_t startTime = 0;
    int32_t endTime = -1;  // battle clock; -1 plays all sequences
    int sequenceCount = 0;
    int currentSequence = 0;
    std::array<int, kEffectSequencesPerKind> sequences{};  // sequence indices of the kind
    int32_t x = 0, y = 0;                                   // map point
    int32_t frameCounter = 0;  // frames elapsed in the current sequence (its own, never the sequence's)
    uint32_t now = 0, last = 0;  // frame clock: now, and when the counter last advanced
    bool runToEnd = false;      // the current sequence ignores the end time
    bool first = true;          // the current sequence has not been stepped yet
};

// A flame jet in flight: state -1 free, 0 starting, 1 burning, 2 dying.
struct FlyingObject {
    int32_t x = 0, y = 0;
    RotatedSprite* sprite = nullptr;
    int picture = -1;  // the texture picture shown (400 + frame)
    int state = -1;
    int frame = 0;
    int lastFrame = 0;
    double angle = 0;  // radians, the launch angle + pi/2
    int32_t length = 0;
};

class EffectManager {
public:
    // Plays the kinds of `table` (copied) with the sequences of `archive`
    // (Effects.azp; none: every sequence load fails, fatally, with 2059).
    EffectManager(const EffectData& table, ZFile* archive);
    // The game's form: the effect table loaded below the view (EffectTable()),
    // read from the archive first when it is not loaded yet (fatal 2061).
    explicit EffectManager(ZFile* archive);
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Loads every sequence that kinds 0..60 name (battle load).
    void PreloadSequences();
    // Starts effect `kind` at the map point with its chains (at most four
    // levels below it, no kind twice); kind 0 with a variant above 1 plays
    // kind 1. A kind outside 0..95 does nothing. duration -1: until its
    // sequences end.
    void Spawn(int kind, int32_t x, int32_t y, int32_t startTime, int32_t duration, int variant = 0);
    // Steps every running effect at battle clock `time` and, with `draw`,
    // draws it into the back buffer: list 0, then 1, then 2, each newest
    // first; then drops the finished ones.
    void DrawAll(int32_t time, bool draw = true);
    // Deletes every loaded sequence and every running effect.
    void FreeSequences();

    // Flame jets. Launching on a network host first sends the object to the
    // joiner (the view's network hook); a 33rd object at once is dropped.
    void ClearFlyingObjects();
    void LaunchFlyingObject(int32_t x, int32_t y, double angle, int32_t length);
    // At most once every 100 ms of the system clock every object moves one frame on.
    void StepFlyingObjects();
    // Adds each live jet to the overlay items as a rotated picture at depth 6
    // (scale 1 across, length / 100 along, turned by its angle).
    void DrawFlyingObjects();

    // Inspection (tests, tools).
    const std::vector<LiveEffect>& List(int list) const { return lists_[static_cast<size_t>(list)]; }
    size_t LiveCount() const;
    const LoadedSequence* Sequence(int index) const;
    const FlyingObject& FlyingObjectAt(int slot) const { return flying_[static_cast<size_t>(slot)]; }
    int FlyingObjectsInUse() const { return flyingInUse_; }
    const EffectData& Table() const { return *table_; }
    // The frame of a running effect's current sequence that a draw now would show; -1 for none.
    int CurrentFrame(const LiveEffect& effect) const;

private:
    const LoadedSequence* Load(int index);
    void NextSequence(LiveEffect* e, uint32_t now) const;
    // Steps one effect; the frame to show (texture), or none when it finished.
    D3DTexture* Step(LiveEffect* e, int32_t time, int* outSequence, int* outFrame);

    std::unique_ptr<EffectData> table_;
    ZFile* archive_ = nullptr;
    std::array<std::unique_ptr<LoadedSequence>, kEffectSequenceCount> sequences_;
    std::array<std::vector<LiveEffect>, kEffectListCount> lists_;  // oldest first; drawn from the back
    std::array<FlyingObject, kFlyingObjectSlots> flying_{};
    int flyingInUse_ = 0;
    uint32_t flyingLastStep_ = 0;
};

// The battle's effect manager: made at battle load, null outside a battle.
EffectManager* BattleEffects();
// Installs the battle's manager (the caller keeps it); none clears it.
void SetBattleEffects(EffectManager* manager);
// Battle load: makes the battle's manager over `archive` when given (the
// caller keeps it until EndBattleEffects), else over LocalFX/Effects.azp
// (gArchiveEffects, opened from the effects folder when it is not open yet),
// preloads its sequences and installs it (an earlier one is freed first).
EffectManager* StartBattleEffects(ZFile* archive = nullptr);
// Battle teardown: frees the battle's manager, its sequences, effects and
// flame jets; nothing when there is none.
void EndBattleEffects();
