// The lesson script reader: the input is read as a boot-camp script in the
// order the lesson runner reads one (deploy lines, introduction, every step,
// closing text), then walked on section by section to the end. Checks the
// list and text bounds of every record and that the reader always reaches the
// end of the input. Seeded with the five demo scripts; dictionary
// fuzz/lesson_script.dict.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "battle/view/lesson/LessonScript.h"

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
    return 0;
}
