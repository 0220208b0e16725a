// Sprite sets as the battle view plays them: the bytes are parsed as a set
// into bank slot 3, then every sequence is looked up at every direction and
// step, every set-3 frame code is read as "sequence n, first frame", and a
// few sequences are stepped through the scene pools' frame step with clock
// values taken from the input's last bytes, in deployment and in battle.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/units/BattleRecords.h"
#include "battle/view/ScenePools.h"
#include "gfx/SpriteSet.h"

namespace {
float ClockFrom(const uint8_t* data, size_t size, size_t at) {
    if (size < 4) return 0;
    int32_t v = 0;
    std::memcpy(&v, data + (at % (size - 3)), 4);
    return static_cast<float>(v % 100000) / 3.0f;  // odd spans and fractions, negative ones too
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitScenePools();
        return true;
    }();
    (void)ready;
    if (size < 8) return 0;
    constexpr int kSet = 3;
    SpriteSetSlot& slot = GetSpriteBank().slots[kSet];
    const int version = data[4] == 2 ? 2 : 1;
    if (!ParseSpriteSet(&slot, std::vector<uint8_t>(data, data + size), version)) return 0;

    const int sequences = static_cast<int>(slot.listA.size());
    int sum = 0;
    for (int s = -1; s <= sequences && s < 512; ++s) {
        const int count = s >= 0 && s < sequences ? slot.listA[static_cast<size_t>(s)].count : 1;
        for (int d = -1; d <= 8; ++d)
            for (int step = -1; step <= count && step < 64; ++step) sum += GetSequenceFrame(kSet, s, d, step);
        // The decorations' reading of a set-3 frame code.
        sum += GetSequenceFrame(kSet, s, 0, 0);
        if (s >= 0 && s < sequences) {
            const SpriteListEntry& e = slot.listA[static_cast<size_t>(s)];
            sum += SequencePlayMode(e) + IsDirectionalSequence(e) + IsMovingSequence(e);
        }
    }

    // The frame step over the first sequences, each record on its own object.
    for (int phase = 0; phase < 2; ++phase) {
        CurrentBattleUnits().battle.battlePhase = phase == 1;
        for (int s = 0; s < sequences + 1 && s < 16; ++s) {
            SpriteObject* o = TakeSpriteObject();
            if (o == nullptr) break;
            o->spriteSet = kSet;
            o->secondSpriteSet = s % 2 ? kSet : 200;
            for (int queue = 1; queue <= 2; ++queue) {
                AnimationRecord* r = TakeAnimationRecord();
                if (r == nullptr) break;
                r->animationId = s;
                r->direction = static_cast<uint8_t>(data[s % size] % 10);
                r->frameStep = static_cast<int16_t>(s % 3 == 2 ? -1 : 1);
                r->startTime = ClockFrom(data, size, 5 * s);
                r->endTime = ClockFrom(data, size, 5 * s + 7);
                AppendAnimation(o, r, queue);
            }
            for (int i = 0; i < 40; ++i) {
                if (o->body.first) o->body.first->currentTime = ClockFrom(data, size, 11 * i + s);
                StepAnimation(o);
                StepAnimationQueue(o, 2);
                sum += o->frame;
            }
            ClearAnimations(o, 1);
            ClearAnimations(o, 2);
            ReleaseSpriteObject(o);
        }
    }
    CurrentBattleUnits().battle.battlePhase = false;
    slot = SpriteSetSlot{};
    return sum == 0x7FFFFFFF;
}
