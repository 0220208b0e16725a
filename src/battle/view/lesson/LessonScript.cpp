/*
 * Streams a boot-camp lesson script one marked line at a time, from a file or from text in memory.
 * Characters pass from Raw through Get, which joins line ends, to ReadLine, which then moves on to
 * the next marker. The marker character itself is already consumed and lives only in marker_, so
 * the section readers branch on marker_ before they read. pending_ holds a header that was read
 * but not yet used, and a reader asked for another section fails and leaves it there. Deploy lines
 * come first, and the step and popup readers pass over those nobody read.
 */
#include "battle/view/lesson/LessonScript.h"

#include <cstring>

#include "core/FileLayer.h"
#include "core/StringHelpers.h"
#include "core/TextFile.h"

namespace {

constexpr const char* kMarkers = "#[*!?";
constexpr const char* kBlanks = " \t\r\n";

struct Keyword {
    const char* text;
    int code;
};

// Tried in this order: the first keyword found in the token wins.
constexpr Keyword kTriggers[] = {
    {"MOVE_FAST", kLessonTriggerMoveFast},   {"MOVE", kLessonTriggerMove},
    {"SNEAK", kLessonTriggerSneak},          {"FIRE", kLessonTriggerFire},
    {"FR_MV_MARKER", kLessonTriggerFrMvMarker}, {"DEFEND", kLessonTriggerDefend},
    {"SMOKE", kLessonTriggerSmoke},          {"HIDE", kLessonTriggerHide},
    {"SELECT_TEAM", kLessonTriggerSelectTeam}, {"SCROLL_MAP", kLessonTriggerScrollMap},
    {"SPACE_BAR", kLessonTriggerSpaceBar},   {"BARRAGE", kLessonTriggerBarrage},
    {"AIR_STRIKE", kLessonTriggerAirStrike},
};

// Longer names must stand before the names they contain: "ARROW_TEAM", "REMOVE_ARROW" and
// "ARROW_HIGH" all contain "ARROW", and "CENTER_TEAM" contains "CENTER". With "ARROW" first, a
// REMOVE_ARROW line would get the code of a plain arrow.
constexpr Keyword kActions[] = {
    {"ARROW_TEAM", kLessonActionArrowTeam},
    {"REMOVE_ARROW", kLessonActionRemoveArrow},
    {"ARROW_HIGH", kLessonActionArrowHigh},
    {"ARROW", kLessonActionArrow},
    {"POPUP", kLessonActionPopup},
    {"CENTER_TEAM", kLessonActionCenterTeam},
    {"CENTER", kLessonActionCenter},
    {"TEAM_FIRE", kLessonActionTeamFire},
    {"TEAM_MFAST", kLessonActionTeamMoveFast},
    {"TEAM_SMOKE", kLessonActionTeamSmoke},
    {"TEAM_HIDE", kLessonActionTeamHide},
    {"BARRAGE_ACTIVE", kLessonActionBarrageActive},
    {"AIR_STRIKE_ACTIVE", kLessonActionAirStrikeActive},
    {"CHANGE_VL_CONTROL", kLessonActionChangeVlControl},
    {"ZOOM_ACTIVE", kLessonActionZoomActive},
    {"ZOOM_INACTIVE", kLessonActionZoomInactive},
};

// Searched for in the whole header line, not in its first token, because two of the names contain
// a blank.
constexpr Keyword kSections[] = {
    {"INTRO", kLessonSectionIntro},
    {"OUTTRO", kLessonSectionOuttro},
    {"BEGIN LESSON", kLessonSectionBeginLesson},
    {"END LESSON", kLessonSectionEndLesson},
    {"DEPLOY", kLessonSectionDeploy},
};

template <size_t N>
int Find(const Keyword (&table)[N], const char* text) {
    // Tokens returns null for a line with nothing after its marker; that counts as no keyword.
    if (text == nullptr) return 0;
    for (const Keyword& k : table)
        if (MbStrStr(text, k.text) != nullptr) return k.code;
    return 0;
}

// The keyword (first token) of a line and up to `n` numbers after it; missing
// numbers read 0. The line is tokenised in place.
const char* Tokens(char* line, int* numbers, int n, bool keyword) {
    TokenCursor cursor;
    const char* first = nullptr;
    char* token = MbStrToken(line, kBlanks, &cursor);
    // With a keyword the numbers start at the second token: "ARROW 12 7" read with n = 4 returns
    // "ARROW" and gives 12, 7, 0, 0. Without one the first token is already numbers[0].
    if (keyword) {
        first = token;
        token = token != nullptr ? MbStrToken(nullptr, kBlanks, &cursor) : nullptr;
    }
    for (int i = 0; i < n; ++i) {
        numbers[i] = token != nullptr ? ParseIntSaturated(token) : 0;
        token = token != nullptr ? MbStrToken(nullptr, kBlanks, &cursor) : nullptr;
    }
    return first;
}

// A text line without the blanks after its marker; its line feed stays.
void CopyText(char* out, size_t size, const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    // One byte is kept for the terminator, so a longer text is cut to size - 1 characters and
    // loses its line feed.
    const size_t n = strnlen(line, size - 1);
    std::memcpy(out, line, n);
    out[n] = '\0';
}

}  // namespace

int LessonTriggerKeywordCode(const char* token) { return Find(kTriggers, token); }
int LessonActionKeywordCode(const char* token) { return Find(kActions, token); }
int LessonSectionOf(const char* line) { return Find(kSections, line); }

LessonScript::~LessonScript() { Close(); }

void LessonScript::Reset() {
    at_ = 0;
    // -2 means nothing is held back. EOF cannot serve for that, since Get may hold back an EOF
    // that it met after a carriage return.
    peeked_ = -2;
    // With the marker at EOF and no deploy lines open, every section reader returns false until an
    // input is started.
    marker_ = EOF;
    pending_ = kLessonSectionNone;
    deployOpen_ = false;
}

void LessonScript::Close() {
    if (file_ != nullptr) FClose(file_);
    file_ = nullptr;
    memory_ = false;
    text_.clear();
    Reset();
}

bool LessonScript::Open(int lesson) {
    // Closing comes before the range check, so a refused lesson number also drops the script that
    // was open.
    Close();
    if (lesson < 0 || lesson > 4) return false;
    const DirectoryRef* folder = GetGameFolderRef(kGameFolderBootcamp);
    const std::string name = "boot" + std::to_string(lesson) + ".txt";
    std::string path;
    if (folder == nullptr || !ResolveFilePath(&path, folder, name.c_str())) return false;
    return OpenPath(path);
}

bool LessonScript::OpenPath(const std::string& path) {
    Close();
    file_ = FOpenChecked(path.c_str(), "rb", false);
    if (file_ == nullptr) return false;
    Start();
    return true;
}

void LessonScript::OpenText(std::string_view text) {
    Close();
    // The text is copied, so the caller's buffer need not outlive the call.
    text_.assign(text.data(), text.size());
    memory_ = true;
    Start();
}

// The first line is skipped whole, however long (nothing in it is a marker);
// a "DEPLOY" header first opens the deploy lines.
void LessonScript::Start() {
    int c;
    do {
        c = Get();
    } while (c != EOF && c != '\n');
    SkipToMarker();
    SkipComments();
    if (marker_ == EOF) return;
    ReadPendingHeader();
    if (pending_ == kLessonSectionDeploy) {
        // The deploy header is used up here. The next step or popup reader finds nothing pending
        // and reads the header after the deploy lines itself.
        pending_ = kLessonSectionNone;
        deployOpen_ = true;
    }
}

// Deploy lines the runner did not ask for are passed over.
void LessonScript::EndDeploy() {
    if (!deployOpen_) return;
    LessonDeployLine line;
    // Ends because ReadLessonDeploy clears deployOpen_ at the first marker that is neither '*' nor
    // '#', and EOF is such a marker.
    while (ReadLessonDeploy(&line)) {
    }
}

int LessonScript::Raw() {
    if (peeked_ != -2) {
        const int c = peeked_;
        peeked_ = -2;
        return c;
    }
    // The cast keeps bytes from 0x80 up positive; a signed 0xFF would otherwise read as EOF and
    // end the script early.
    if (memory_) return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : EOF;
    return file_ != nullptr ? FGetc(file_) : EOF;
}

// Text mode: a carriage return before a line feed is dropped.
int LessonScript::Get() {
    const int c = Raw();
    if (c != '\r') return c;
    const int next = Raw();
    if (next == '\n') return '\n';
    // Raw has just emptied the slot, so one character is enough. The held one goes through the
    // same test again: "\r\r\n" comes out as "\r" and then "\n".
    peeked_ = next;
    return c;
}

void LessonScript::SkipToMarker() {
    int c;
    do {
        // strchr also matches the terminator of kMarkers, so without the test for '\0' a zero byte
        // in the input would pass for a marker.
        c = Get();
    } while (c != EOF && (c == '\0' || std::strchr(kMarkers, c) == nullptr));
    marker_ = c;
}

int LessonScript::ReadLine(char* out, int limit) {
    int n = 0;
    while (n < limit) {
        const int c = Get();
        if (c == EOF) break;
        out[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    out[n] = '\0';
    // On return marker_ already describes the following line, while `out` holds this one.
    SkipToMarker();
    return n;
}

void LessonScript::SkipLine(int limit) {
    // Sized for the longest line kind, so `limit` may be at most kLessonTextLineLength.
    char line[kLessonTextLineLength + 1];
    ReadLine(line, limit);
}

void LessonScript::SkipComments() {
    char line[kLessonCommentLength + 1];
    while (marker_ == '#') ReadLine(line, kLessonCommentLength);
}

void LessonScript::ReadPendingHeader() {
    SkipComments();
    if (marker_ == EOF) {
        pending_ = kLessonSectionNone;
        return;
    }
    // Must be noted before ReadLine, which replaces marker_ with the marker of the next line.
    const bool header = marker_ == '[';
    char line[kLessonLineLength + 1];
    ReadLine(line, kLessonLineLength);
    // A line without '[' is consumed too and leaves Unknown pending. Unlike None, that stops the
    // step and popup readers from trying again, so they keep returning false until
    // SkipLessonSection drops it.
    pending_ = header ? LessonSectionOf(line) : kLessonSectionUnknown;
}

bool LessonScript::ReadLessonDeploy(LessonDeployLine* line) {
    if (!deployOpen_) return false;
    SkipComments();
    if (marker_ != '*') {
        // The line that ends the section stays unread, so its marker is still there for the header
        // reader.
        deployOpen_ = false;
        return false;
    }
    char text[kLessonLineLength + 1];
    ReadLine(text, kLessonLineLength);
    int v[5];
    // No keyword here: "1 4 210" gives side 1, team 4, tile 210, and 0 for element and facing.
    Tokens(text, v, 5, false);
    *line = LessonDeployLine{v[0], v[1], v[2], v[3], v[4]};
    return true;
}

// Appends at *count, so the caller must have set it to 0; ReadLessonStep does so by clearing the
// whole step.
void LessonScript::ReadList(LessonAction* list, int capacity, int* count) {
    SkipLine(kLessonLineLength);  // the heading
    LessonAction* popup = nullptr;
    for (;;) {
        if (marker_ == '#') {
            SkipComments();
        } else if (marker_ == '!') {
            char text[kLessonLineLength + 1];
            ReadLine(text, kLessonLineLength);
            int v[4];
            const int code = LessonActionKeywordCode(Tokens(text, v, 4, true));
            // Cleared before the capacity test, so the text lines of an action dropped from a full
            // list do not end up in an earlier popup.
            popup = nullptr;
            if (*count >= capacity) continue;
            LessonAction& a = list[(*count)++];
            a.code = code;
            for (int i = 0; i < 4; ++i) a.args[i] = v[i];
            a.lineCount = 0;
            if (code == kLessonActionPopup) popup = &a;
        } else if (marker_ == '*') {
            char text[kLessonTextLineLength + 1];
            ReadLine(text, kLessonTextLineLength);
            // The line is already consumed, so text without a popup, or beyond the popup's last
            // slot, is dropped and the loop still moves on.
            if (popup == nullptr || popup->lineCount >= kLessonActionTextLines) continue;
            CopyText(popup->lines[popup->lineCount], sizeof popup->lines[0], text);
            ++popup->lineCount;
        } else {
            // A '?', '[' or the end of the input closes the list. That line stays unread and
            // serves as the heading of the next list or as the closing line.
            return;
        }
    }
}

bool LessonScript::ReadLessonStep(LessonStep* step) {
    EndDeploy();
    if (pending_ == kLessonSectionNone) ReadPendingHeader();
    if (pending_ != kLessonSectionBeginLesson) return false;
    pending_ = kLessonSectionNone;
    // Also sets the three list counts to 0, from which ReadList counts up, and resets the runner's
    // play positions.
    std::memset(step, 0, sizeof *step);

    // The trigger: the last '*' line counts.
    SkipLine(kLessonLineLength);
    for (;;) {
        if (marker_ == '#') {
            SkipComments();
        } else if (marker_ == '*') {
            char text[kLessonLineLength + 1];
            ReadLine(text, kLessonLineLength);
            step->trigger = LessonTriggerKeywordCode(Tokens(text, step->triggerArgs, 4, true));
        } else {
            break;
        }
    }
    // The lists are told apart only by their order in the script, so these three calls must keep
    // it.
    ReadList(step->instructions, kLessonInstructionCapacity, &step->instructionCount);
    ReadList(step->success, kLessonSuccessCapacity, &step->successCount);
    ReadList(step->wrongOrder, kLessonWrongOrderCapacity, &step->wrongOrderCount);
    SkipLine(kLessonLineLength);  // the closing line
    ReadPendingHeader();
    return true;
}

bool LessonScript::ReadLessonPopup(LessonPopupText* record, int outro) {
    EndDeploy();
    if (pending_ == kLessonSectionNone) ReadPendingHeader();
    if (pending_ != (outro != 0 ? kLessonSectionOuttro : kLessonSectionIntro)) return false;
    pending_ = kLessonSectionNone;
    std::memset(record, 0, sizeof *record);
    bool first = true;
    for (;;) {
        if (marker_ == '#') {
            SkipComments();
        } else if (marker_ == '*') {
            char text[kLessonLineLength + 1];
            ReadLine(text, kLessonLineLength);
            if (first) {
                int v[2];
                Tokens(text, v, 2, false);
                // Narrowing wraps: 70000 is stored as 4464.
                record->secondParam = static_cast<int16_t>(v[0]);
                record->firstParam = static_cast<int16_t>(v[1]);
                first = false;
            } else if (record->lineCount < kLessonPopupTextLines) {
                CopyText(record->lines[record->lineCount], sizeof record->lines[0], text);
                ++record->lineCount;
            }
        } else {
            // Unlike ReadLessonStep, this does not read the next header in advance. pending_ stays
            // None and the next reader fetches it.
            return true;
        }
    }
}

bool LessonScript::SkipLessonSection() {
    // The loop below passes over unread deploy lines as well, so EndDeploy is not needed.
    deployOpen_ = false;
    pending_ = kLessonSectionNone;
    char line[kLessonTextLineLength + 1];
    while (marker_ != EOF && marker_ != '[') ReadLine(line, kLessonTextLineLength);
    if (marker_ == EOF) return false;
    ReadPendingHeader();
    return true;
}
