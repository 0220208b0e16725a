// The lesson script reader: the input is read as a boot-camp script in the
// order the lesson runner reads one (deploy lines, introduction, every step,
// closing text), then walked on section by section to the end. Checks the
// list and text bounds of every record and that the reader always reaches the
// end of the input. Then the same input is played by the lesson runner on a
// small fixture battle (four teams a side on a 30 x 30 map, recording popups
// and orders): deploy, the introduction, every step with a wrong order and
// its completion, the closing text; checks the highlight table and slot
// bounds, the popup corners and that the lesson ends. Seeded with the five
// demo scripts; dictionary fuzz/lesson_script.dict.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/ScenePools.h"
#include "battle/view/lesson/LessonRunner.h"
#include "battle/view/lesson/LessonScript.h"
#include "ui/Popups.h"

namespace {

void CheckText(const char* text, size_t size) {
    if (strnlen(text, size) >= size) __builtin_trap();
}

void CheckList(const LessonAction* list, int count, int capacity) {
    if (count < 0 || count > capacity) __builtin_trap();
    for (int i = 0; i < count; ++i) {
        const LessonAction& a = list[i];
        if (a.code < kLessonActionNone || a.code > kLessonActionArrowHigh) __builtin_trap();
        if (a.lineCount < 0 || a.lineCount > kLessonActionTextLines) __builtin_trap();
        if (a.code != kLessonActionPopup && a.lineCount != 0) __builtin_trap();
        for (int l = 0; l < a.lineCount; ++l) CheckText(a.lines[l], sizeof a.lines[l]);
    }
}

void CheckStep(const LessonStep& s) {
    if (s.trigger < kLessonTriggerNone || s.trigger > kLessonTriggerAirStrike) __builtin_trap();
    CheckList(s.instructions, s.instructionCount, kLessonInstructionCapacity);
    CheckList(s.success, s.successCount, kLessonSuccessCapacity);
    CheckList(s.wrongOrder, s.wrongOrderCount, kLessonWrongOrderCapacity);
    if (s.orderAccepted != 0 || s.instructionPos != 0 || s.successPos != 0 || s.wrongOrderPos != 0) __builtin_trap();
}

void CheckPopup(const LessonPopupText& p) {
    if (p.lineCount < 0 || p.lineCount > kLessonPopupTextLines) __builtin_trap();
    for (int l = 0; l < p.lineCount; ++l) CheckText(p.lines[l], sizeof p.lines[l]);
}

// The fixture battle: every call checked against its bounds.
class FuzzWorld final : public LessonWorld {
public:
    FuzzWorld() {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 4; ++i) {
                teams[side][i].side = static_cast<int8_t>(side);
                teams[side][i].id = static_cast<int16_t>(i);
                teams[side][i].tile = static_cast<int16_t>(31 * (i + 1) + side);
                teams[side][i].element = 5;
            }
    }
    Rect OpenLessonPopup(const PopupRecord& record, Rect at) override {
        bool corner = false;
        for (const Rect& c : kCorners) corner = corner || (c.left == at.left && c.top == at.top);
        if (!corner || record.count < 0 || record.count > kLessonActionTextLines) __builtin_trap();
        for (int i = 0; i < record.count; ++i) CheckText(record.entries[i].text, kLessonTextLineLength + 1);
        ++popups;
        return Rect{at.left, at.top, at.left + 400, at.top + 180};
    }
    void OpenTextPopup(const PopupRecord& record) override {
        if (record.count < 0 || record.count > kLessonPopupTextLines) __builtin_trap();
        ++popups;
    }
    void EndAbandoned() override { ++ended; }
    int MapWidth() override { return 30; }
    int MapHeight() override { return 30; }
    BattleTeam* Team(int side, int index) override {
        if (side < 0 || side > 1 || index < 0) __builtin_trap();
        return index < 4 ? &teams[side][index] : nullptr;
    }
    void TeamPoint(const BattleTeam& team, int* x, int* y) override {
        *x = (team.tile % 30) * 64 + 40;
        *y = (team.tile / 30) * 64 + 24;
    }
    void PlaceTeam(BattleTeam&, int tile, int element, int facing) override {
        if (tile < 0 || tile >= 900 || element < 0 || element > 15 || facing < 0 || facing > 7) __builtin_trap();
    }
    bool SubmitOrder(std::unique_ptr<OrderNode> node) override {
        if (node == nullptr || node->side > 1 || node->teamId < 0 || node->teamId > 3) __builtin_trap();
        ++orders;
        return true;
    }
    void CentreOnPoint(int tile, int element) override {
        if (tile < 0 || tile >= 900 || element != 5) __builtin_trap();
    }
    void SetCellControl(int side, int column, int row) override {
        if (side < 0 || side > 1 || column < 0 || column >= 30 || row < 0 || row >= 30) __builtin_trap();
    }
    SpriteObject* TakeSpriteObject() override {
        for (int i = 0; i < kPool; ++i)
            if (!used[i]) {
                used[i] = true;
                return &pool[i];
            }
        return nullptr;
    }
    void ReleaseSpriteObject(SpriteObject* o) override {
        const ptrdiff_t i = o - pool;
        if (i < 0 || i >= kPool || !used[i]) __builtin_trap();
        used[i] = false;
    }
    int ArrowFrameCount() override { return 120; }

    static constexpr Rect kCorners[4] = {{1, 1, 0, 0}, {236, 1, 0, 0}, {236, 296, 0, 0}, {1, 296, 0, 0}};
    static constexpr int kPool = 12;
    SpriteObject pool[kPool];
    bool used[kPool] = {};
    BattleTeam teams[2][4];
    long popups = 0, orders = 0, ended = 0;
};

void CheckHighlights() {
    const LessonRunState& r = lesson::LessonRun();
    if (r.highlightCount < 0 || r.highlightCount > kLessonHighlightObjects) __builtin_trap();
    if (r.slotEnd < 0 || r.slotEnd > kLessonHighlightSlots) __builtin_trap();
    for (int s : r.slots)
        if (s < -1 || s >= r.highlightCount) __builtin_trap();
}

OrderNode NodeFor(const LessonStep& s, int dx) {
    OrderNode n;
    n.kind = 0;
    n.side = static_cast<uint8_t>(s.triggerArgs[0] & 1);
    n.teamId = static_cast<int16_t>(s.triggerArgs[1] & 3);
    n.targetX = static_cast<int32_t>(static_cast<int64_t>(s.triggerArgs[2]) * 64 % 100000) + dx;
    n.targetY = static_cast<int32_t>(static_cast<int64_t>(s.triggerArgs[3]) * 64 % 100000);
    return n;
}

// Plays the input as a lesson to its end.
void PlayLesson(std::string_view text) {
    FuzzWorld world;
    InstallLessonRunner(&world);
    lesson::OpenLessonScriptText(text);
    lesson::LessonFirstFrame();
    const LessonRunState& r = lesson::LessonRun();
    const size_t bound = 8 * text.size() + 64;
    bool wrongTried = false;
    bool replayed = false;
    bool mustEnd = false;
    for (size_t i = 0; r.state != kLessonNoStep; ++i) {
        if (i > bound) __builtin_trap();
        CheckHighlights();
        if (r.textPopupOpen || r.popupOpen) {
            lesson::LessonOnClick(r.popupRect.left + 1, r.popupRect.top + 1);
            continue;
        }
        if (r.state != kLessonWaiting || !r.haveStep) __builtin_trap();  // never waits on a missing popup
        if (mustEnd) {
            // The right order was refused (its target off the map): the
            // repeat time ends the step, as in the battle tick.
            mustEnd = false;
            lesson::CompleteLessonStep();
            continue;
        }
        const LessonStep& s = *r.step;
        if (!wrongTried) {
            wrongTried = true;
            lesson::LessonCheckOrder(NodeFor(s, 1000));
            lesson::LessonCheckSupportTarget(0, 0);
            continue;
        }
        wrongTried = false;
        if (!replayed && i % 2 == 0) {
            replayed = true;
            if (lesson::ReplayLessonInstructions()) continue;
        }
        replayed = false;
        lesson::LessonFilterOrderMenu(&world.teams[0][0], 0xFF);
        lesson::LessonCheckOrder(NodeFor(s, 0));
        if (r.state == kLessonWaiting) lesson::CompleteLessonStep();
        else mustEnd = true;
    }
    CheckHighlights();
    lesson::CloseLessonScript();
    for (bool u : world.used)
        if (u) __builtin_trap();
    InstallLessonRunner(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto step = std::make_unique<LessonStep>();
    static auto popup = std::make_unique<LessonPopupText>();
    LessonScript script;
    script.OpenText(std::string_view(reinterpret_cast<const char*>(data), size));

    // Every header read uses up at least its marker byte, every record and
    // every skip uses up one header: the calls are bounded by the input size.
    const size_t bound = 2 * size + 8;
    size_t records = 0;
    LessonDeployLine line;
    while (script.ReadLessonDeploy(&line))
        if (++records > bound) __builtin_trap();
    if (script.ReadLessonPopup(popup.get(), 0)) CheckPopup(*popup);
    while (script.ReadLessonStep(step.get())) {
        CheckStep(*step);
        if (++records > bound) __builtin_trap();
    }
    if (script.ReadLessonPopup(popup.get(), 1)) CheckPopup(*popup);

    // A damaged script: what is left is walked through section by section.
    for (;;) {
        if (++records > bound) __builtin_trap();
        if (script.ReadLessonStep(step.get())) {
            CheckStep(*step);
        } else if (script.ReadLessonPopup(popup.get(), 0) || script.ReadLessonPopup(popup.get(), 1)) {
            CheckPopup(*popup);
        } else if (!script.SkipLessonSection()) {
            break;
        }
    }
    if (!script.AtEnd()) __builtin_trap();

    PlayLesson(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
