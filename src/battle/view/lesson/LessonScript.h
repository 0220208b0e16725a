#pragma once
// The boot-camp lesson scripts (boot0.txt .. boot4.txt in the boot-camp
// folder): a streaming reader that the lesson runner asks for the deploy
// lines at battle load, the introduction on the first frame, each lesson step
// when the previous one is done, and the closing text.
//
// The script is a text file of marked lines (docs/formats.md, "Lesson
// scripts"): '#' comment, '[' section header, '*' data line, '!' action line,
// '?' heading line. The reader moves from marker to marker: after a line it
// skips characters until one of the five marker characters or the end of the
// input, wherever that character stands, so a line without a marker is
// ignored up to the next marker character. A line is read as fgets reads it
// into a buffer of limit + 1 bytes (comments 99 characters, headers, deploy,
// trigger, heading, action and intro/outro lines 119, popup text lines 1023);
// the tail of a longer line is searched for markers again. The first line of
// the input is always skipped whole, however long. Carriage returns before a
// line feed are dropped, as a text-mode read does.
//
// Tokens are separated by blanks, tabs, carriage returns and line feeds.
// Keywords are found by substring in the first token, in the tables' order
// (so "MOVE_FAST" before "MOVE"); a number token reads by strtol rules
// saturated to 32 bits, a missing one reads 0. Text lines keep their line
// feed (so joined lines stay lines); blanks after the marker are dropped.
//
// Records are plain structs of fixed size; every text is a bounded copy.
// Nothing here touches the battle: the runner checks every number before it
// uses one as an index or a place. Main thread only.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Trigger codes of a lesson step (the step waits for one of these).
enum LessonTrigger : int {
    kLessonTriggerNone = 0,
    kLessonTriggerMoveFast = 1,
    kLessonTriggerMove = 2,
    kLessonTriggerSneak = 3,
    kLessonTriggerFire = 4,
    kLessonTriggerFrMvMarker = 5,
    kLessonTriggerSmoke = 6,
    kLessonTriggerDefend = 7,
    kLessonTriggerHide = 8,
    kLessonTriggerSelectTeam = 9,
    kLessonTriggerScrollMap = 10,
    kLessonTriggerSpaceBar = 11,
    kLessonTriggerBarrage = 12,
    kLessonTriggerAirStrike = 13,
};

// Action codes of the step's lists.
enum LessonActionCode : int {
    kLessonActionNone = 0,
    kLessonActionArrow = 1,
    kLessonActionArrowTeam = 2,
    kLessonActionPopup = 3,
    kLessonActionCenter = 4,
    kLessonActionCenterTeam = 5,
    kLessonActionRemoveArrow = 6,
    kLessonActionTeamFire = 7,
    kLessonActionTeamMoveFast = 8,
    kLessonActionTeamSmoke = 9,
    kLessonActionTeamHide = 10,
    kLessonActionBarrageActive = 11,
    kLessonActionAirStrikeActive = 12,
    kLessonActionChangeVlControl = 13,
    kLessonActionZoomActive = 14,
    kLessonActionZoomInactive = 15,
    kLessonActionArrowHigh = 16,
};

// Section codes of the headers, found by substring in this order: "INTRO",
// "OUTTRO", "BEGIN LESSON", "END LESSON", "DEPLOY". 0: a line that names none
// (or a line read where a header was due that is not a '[' line).
enum LessonSection : int {
    kLessonSectionNone = -1,  // no header read, or the last one was used
    kLessonSectionUnknown = 0,
    kLessonSectionIntro = 1,
    kLessonSectionOuttro = 2,
    kLessonSectionBeginLesson = 3,
    kLessonSectionEndLesson = 4,
    kLessonSectionDeploy = 5,
};

inline constexpr int kLessonCommentLength = 99;
inline constexpr int kLessonLineLength = 119;
inline constexpr int kLessonTextLineLength = 1023;
inline constexpr int kLessonActionTextLines = 10;
inline constexpr int kLessonInstructionCapacity = 30;
inline constexpr int kLessonSuccessCapacity = 10;
inline constexpr int kLessonWrongOrderCapacity = 10;
inline constexpr int kLessonPopupTextLines = 30;

// One deploy line: side, team index, tile, element, facing.
struct LessonDeployLine {
    int side = 0;
    int team = 0;
    int tile = 0;
    int element = 0;
    int facing = 0;
};

// One action of a list. A "POPUP" carries its text lines (each ends with its
// line feed when the line was read whole).
struct LessonAction {
    int code;
    int args[4];
    int lineCount;
    char lines[kLessonActionTextLines][kLessonTextLineLength + 1];
};

// The current step (one record, cleared before each step is read).
struct LessonStep {
    int trigger;
    int triggerArgs[4];
    int orderAccepted;  // set by the runner when the step's order was taken
    LessonAction instructions[kLessonInstructionCapacity];
    LessonAction success[kLessonSuccessCapacity];
    LessonAction wrongOrder[kLessonWrongOrderCapacity];
    int instructionCount;
    int successCount;
    int wrongOrderCount;
    int instructionPos;  // play positions, kept by the runner
    int successPos;
    int wrongOrderPos;
};

// The introduction or the closing text: line 0 is the caption. The two
// parameters come from the section's first '*' line: its second number is the
// first parameter, its first number the second (both narrowed to 16 bits).
struct LessonPopupText {
    int16_t firstParam;
    int16_t secondParam;
    int lineCount;
    char lines[kLessonPopupTextLines][kLessonLineLength + 1];
};

class LessonScript {
public:
    LessonScript() = default;
    ~LessonScript();
    LessonScript(const LessonScript&) = delete;
    LessonScript& operator=(const LessonScript&) = delete;

    // Opens "boot<n>.txt" (n 0..4) of the boot-camp folder, skips its first
    // line and reads up to the first section header: a "DEPLOY" header opens
    // the deploy lines, any other stays pending for the readers below. A
    // script that cannot be opened (or n outside 0..4) leaves the reader at
    // the end of its input, with no deploy lines and no steps; false then.
    bool Open(int lesson);
    // The same on a file given by its path, and on text held in memory.
    bool OpenPath(const std::string& path);
    void OpenText(std::string_view text);
    void Close();

    bool IsOpen() const { return file_ != nullptr || memory_; }
    bool AtEnd() const { return marker_ == EOF; }
    // The header read and not yet used (kLessonSectionNone when none).
    int PendingSection() const { return pending_; }

    // The next line of the deploy section; false once it ends (at the first
    // line with a marker other than '*' or '#'), and always when the script
    // does not begin with it.
    bool ReadLessonDeploy(LessonDeployLine* line);

    // Reads the next "BEGIN LESSON" section into the step (cleared first):
    // the trigger part, the instruction, success and wrong-order lists, each
    // after one heading line whose content is ignored, then the closing line;
    // the following header is read in advance. False at the end of the input
    // or when the next section is not a lesson step (it stays pending).
    bool ReadLessonStep(LessonStep* step);

    // Reads the "INTRO" section (outro 0) or the "OUTTRO" section (outro 1)
    // into the record (cleared first). False at the end of the input or when
    // the next section is another one (it stays pending).
    bool ReadLessonPopup(LessonPopupText* record, int outro);

    // Drops the pending section and everything up to the next header, which
    // becomes pending. False when the input ends first. (The runner never
    // needs it; it lets a walk over a damaged script reach the end.)
    bool SkipLessonSection();

private:
    int Raw();
    int Get();
    void SkipToMarker();
    // Consumes the marker and reads the rest of the line, fgets-like, into
    // `out` (limit + 1 bytes); then moves to the next marker.
    int ReadLine(char* out, int limit);
    void SkipLine(int limit);
    void SkipComments();
    void ReadPendingHeader();
    void ReadList(LessonAction* list, int capacity, int* count);
    void Reset();
    void Start();
    void EndDeploy();

    FILE* file_ = nullptr;
    bool memory_ = false;
    std::string text_;
    size_t at_ = 0;
    int peeked_ = -2;  // one raw character held back by the CR LF test
    int marker_ = EOF;
    int pending_ = kLessonSectionNone;
    bool deployOpen_ = false;
};

// The code of a trigger or action keyword found in `token` (0 for none).
int LessonTriggerKeywordCode(const char* token);
int LessonActionKeywordCode(const char* token);
// The section a header line names (0 for none).
int LessonSectionOf(const char* line);
