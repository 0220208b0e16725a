/*
 * Reads screen layouts and texts from GUI.TXT and supplies the common part of the screen objects.
 * LoadLayout finds a block by its screen name, overwrites the built-in entries in place and then
 * fills the text table. BuildGadgets turns the entries into gadgets and makes the screen current,
 * so the layout has to be loaded first. CheckGuiLayoutFile walks the same file with the same line
 * reader under stricter rules and raises a fatal data error for the first problem found.
 */
#include "ui/QVScreen.h"
#include "ui/GuiLayoutCheck.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "gfx/GraphicsPort.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"

namespace {
constexpr const char* kSourcePath = ".\\UI\\qv_QVScreen";
constexpr int kLineSize = 1024;
// Once set, LoadLayout fails at once, so the missing file is reported a single time and not again
// for each screen.
bool gGuiMissing = false;
// Not an owner: the pointer is cleared when the screen it names is destroyed.
QVScreen* gCurrent = nullptr;

// Reads one line as a text-mode stream gives it: a CR LF pair reads as one
// LF, so a file written with either line end reads the same. At most
// length - 1 bytes are stored (the LF kept); the rest of a longer line is
// left for the next call. False at end of file.
bool ReadTextModeLine(char* buffer, int length, FILE* file) {
    int n = 0;
    int c = EOF;
    while (n < length - 1 && (c = std::fgetc(file)) != EOF) {
        if (c == '\r') {
            // Looks one byte ahead. A CR without an LF is stored as it is and the byte after it
            // goes back to the stream.
            const int next = std::fgetc(file);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, file);
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n > 0;
}

// Reads the next line that does not begin with '#' (as ReadTextModeLine).
// False at end of file.
bool ReadGuiLine(char* buffer, int length, FILE* file) {
    for (;;) {
        // At end of file the buffer holds an empty string, which ReadLayoutBlock relies on instead
        // of testing this result.
        if (!ReadTextModeLine(buffer, length, file)) return false;
        if (buffer[0] != '#') return true;
        // Skip the rest of an over-long comment line.
        while (std::strchr(buffer, '\n') == nullptr && ReadTextModeLine(buffer, length, file)) {
        }
    }
}

// The first word of the line (bounded by the buffer); false when none.
bool FirstWord(const char* line, char* out, size_t outSize) {
    while (*line == ' ' || *line == '\t' || *line == '\r' || *line == '\n' || *line == '\v' || *line == '\f') ++line;
    size_t n = 0;
    while (line[n] != '\0' && line[n] != ' ' && line[n] != '\t' && line[n] != '\r' && line[n] != '\n' &&
           n + 1 < outSize) {
        out[n] = line[n];
        ++n;
    }
    out[n] = '\0';
    return n > 0;
}

bool IsLabelChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
    if (c == '.' || c == ',' || c == '!' || c == '?' || c == ':') return true;
    // The range from ';' to '_' adds signs such as '=', '@' and the square brackets. A '-', '/' or
    // apostrophe is outside it, so the label "Yes/No" is read as "Yes".
    return u >= ';' && u <= '_';
}

void SkipSpace(const char** p) {
    while (**p == ' ' || **p == '\t' || **p == '\r' || **p == '\n' || **p == '\v' || **p == '\f') ++*p;
}

// Values beyond 32 bits are clamped, as long may be wider. When no digits are found the output
// keeps its value, though leading space has already been skipped.
bool ScanInt(const char** p, int32_t* out) {
    SkipSpace(p);
    char* end = nullptr;
    const long v = std::strtol(*p, &end, 10);
    if (end == *p) return false;
    *out = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    *p = end;
    return true;
}

void Report(const std::string& message, int line) { ShowAssertion(message, kSourcePath, line); }
}  // namespace

// The line "3, 12, 40, 60, 100, 20, Start" scans as 7 fields: image set 12, position 40, 60, size
// 100 by 20 and the label. Space is skipped after a comma but not before one, so "3 ,12" stops
// after one field.
int ScanLayoutLine(const char* line, LayoutEntry* entry) {
    int32_t v[6] = {};
    const char* p = line;
    int fields = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (*p != ',') break;
            ++p;
        }
        if (!ScanInt(&p, &v[i])) break;
        ++fields;
    }
    char label[32] = {};
    if (fields == 6 && *p == ',') {
        ++p;
        SkipSpace(&p);
        size_t n = 0;
        while (n < 31 && p[n] != '\0' && IsLabelChar(p[n])) {
            label[n] = p[n];
            ++n;
        }
        if (n > 0) ++fields;
    }
    // An image set of -1 keeps the entry's built-in image set and geometry, as does a line with
    // fewer than six numbers.
    if (fields >= 6 && v[1] != -1) {
        entry->imageSet = v[1];
        entry->x = v[2];
        entry->y = v[3];
        entry->width = v[4];
        entry->height = v[5];
    }
    // Copied in all cases, so a line without a label empties the built-in one.
    std::memcpy(entry->label, label, sizeof label);
    return fields;
}

bool ReadLayoutBlock(FILE* file, const char* name, ScreenLayout* layout, ScreenTextTable* texts) {
    char line[kLineSize];
    char word[kLineSize];
    for (;;) {
        ReadGuiLine(line, sizeof line, file);
        // An empty line ends the search just as the end of the file does, so no blank line may
        // stand before the wanted block.
        if (!FirstWord(line, word, sizeof word)) {
            char message[256];
            std::snprintf(message, sizeof message,
                          "Could not find layout info in GUI.TXT for screen '%s'.IGNORE to continue.", name);
            Report(message, 198);
            return false;
        }
        // The search knows nothing of block limits: any earlier line whose first word equals the
        // name, in either letter case, would be taken as the block's start.
        if (strcasecmp(word, name) == 0) break;
    }
    int lastFields = 0;
    if (layout->count > 0) {
        for (int k = 0; k < layout->count; ++k) {
            ReadGuiLine(line, sizeof line, file);
            // Entries are changed as they are read, so a failure further on does not bring the
            // earlier built-in values back.
            lastFields = ScanLayoutLine(line, &layout->entries[k]);
        }
    }
    // Only the last line's field count is tested. If the file ends early the remaining reads give
    // empty lines, which count 0 fields.
    if (layout->count <= 0 || lastFields == 0) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Error reading GUI.TXT layout for '%s' -- not enough entries? IGNORE to continue.", name);
        Report(message, 191);
        return false;
    }
    return texts != nullptr ? texts->ReadLines(file) : true;
}

// --- ScreenTextTable ---

ScreenTextTable::ScreenTextTable(uint16_t n) { Resize(n); }
ScreenTextTable::~ScreenTextTable() { Free(); }

void ScreenTextTable::Free() {
    // The strings come from strdup and the array from new[], so each needs its own way of release.
    for (uint16_t i = 0; i < count_; ++i) std::free(texts_[i]);
    delete[] texts_;
    texts_ = nullptr;
    count_ = 0;
}

// Old texts are dropped, not carried over, even when the count stays the same.
void ScreenTextTable::Resize(uint16_t n) {
    Free();
    if (n == 0) return;
    texts_ = new char*[n]();
    count_ = n;
}

// Null leaves the entry alone, while an empty string clears it to null. The old copy is freed
// first, so the argument must not be the pointer At returned for this entry.
void ScreenTextTable::SetText(uint16_t i, const char* s) {
    if (i >= count_ || s == nullptr) return;
    std::free(texts_[i]);
    texts_[i] = s[0] != '\0' ? strdup(s) : nullptr;
}

const char* ScreenTextTable::At(uint16_t i) const { return i < count_ ? texts_[i] : nullptr; }

// A blank line takes up its place and leaves a null text. When the file ends early, the texts not
// yet reached keep what they had.
bool ScreenTextTable::ReadLines(FILE* file) {
    if (file == nullptr) return false;
    char line[32];
    for (uint16_t i = 0; i < count_; ++i) {
        if (!ReadGuiLine(line, sizeof line, file)) return false;
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        SetText(i, line);
    }
    return true;
}

// --- QVScreen ---

QVScreen::QVScreen(uint32_t initialGadgetSlots) {
    gadgets = NewGadgetSet(CurrentPort(), static_cast<int>(initialGadgetSlots));
}

QVScreen::~QVScreen() { DestroyBase(); }

// Resets each field it frees, so a derived class may call this and the destructor can still run it
// again.
void QVScreen::DestroyBase() {
    DeleteGadgetSet(gadgets);
    gadgets = nullptr;
    if (owned != nullptr) {
        for (uint32_t i = 0; i < ownedCount; ++i) std::free(owned[i]);
        std::free(owned);
    }
    owned = nullptr;
    ownedCount = 0;
    if (gCurrent == this) gCurrent = nullptr;
    ReleasePointerCapture();
}

void QVScreen::Enter() { ReleasePointerCapture(); }
void QVScreen::Leave() { ReleasePointerCapture(); }
void QVScreen::OnCommand(int32_t, uint32_t) {}
void QVScreen::OnMouseUp(InputEvent*) {}
void QVScreen::OnWheel(InputEvent*) {}

void QVScreen::SetRenderContext(GraphicsPort* port) {
    // Both the set and its gadgets hold the port, so they have to change together; empty slots are
    // skipped.
    if (gadgets == nullptr) return;
    gadgets->renderContext = port;
    for (Gadget* g : gadgets->slots)
        if (g != nullptr) g->renderContext = port;
}

bool QVScreen::LoadLayout(const char* name, ScreenLayout* layout, ScreenTextTable* texts) {
    if (layout == nullptr || gGuiMissing) return false;
    std::string path;
    FILE* file = nullptr;
    // The file is opened anew for each screen, so every search starts at the top and the blocks
    // may stand in any order.
    if (FindGameFile(&path, kFolderKindBase, "GUI.TXT")) file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        Report("Could not open GUI.TXT. Using hard coded values. IGNORE to continue.", 120);
        gGuiMissing = true;
        return false;
    }
    const bool ok = ReadLayoutBlock(file, name, layout, texts);
    std::fclose(file);
    return ok;
}

// Returns an empty string for a good line. It is stricter than ScanLayoutLine: the id must equal
// the entry's position, and nothing may follow the label's characters. Id 2 in the fourth line of
// a block gives "the entry id is 2 where 3 belongs".
std::string GuiLayoutLineProblem(const char* line, int id) {
    const char* p = line;
    int32_t v[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (*p != ',') return "a layout line needs six numbers: id, image set, x, y, width, height";
            ++p;
        }
        if (!ScanInt(&p, &v[i])) return "a layout line needs six numbers: id, image set, x, y, width, height";
    }
    if (v[0] != id) return FormatText("the entry id is %d where %d belongs", {v[0], id});
    if (*p == ',') {
        ++p;
        SkipSpace(&p);
        while (*p != '\0' && IsLabelChar(*p)) ++p;
    }
    SkipSpace(&p);
    if (*p != '\0') return "the line has characters a label cannot hold";
    return {};
}

// Each row is a name, a number of layout lines and a number of text lines after them.
// Multiplayer's name line is followed by 37 + 7 = 44 lines, comments not counted.
const GuiBlockShape kScreenGuiBlocks[kScreenGuiBlockCount] = {
    {"Main", 5, 0},        {"Multiplayer", 37, 7}, {"ScenarioEditor", 51, 0},
    {"Command", 59, 10},   {"Debrief", 69, 36},    {"Soldier", 24, 0},
    {"Strategic", 56, 81}, {"BattleGroup", 66, 44}, {"Map", 4, 0},
};

GuiFileProblem FindGuiLayoutProblem(FILE* file, const GuiBlockShape* blocks, int count) {
    // Every line with its number in the file, comment lines left out, read in
    // text mode as the reader reads them.
    struct Line {
        int number;
        std::string text;
    };
    std::vector<Line> lines;
    char buffer[kLineSize];
    int number = 1;
    bool continued = false;  // the rest of an over-long line
    while (ReadTextModeLine(buffer, sizeof buffer, file)) {
        const bool whole = std::strchr(buffer, '\n') != nullptr;
        if (continued) {
            // The rest of a long line joins its start only if the numbers match. The rest of a
            // long comment finds no such line and is dropped.
            if (!lines.empty() && lines.back().number == number) lines.back().text += buffer;
        } else if (buffer[0] != '#') {
            lines.push_back({number, buffer});
        }
        continued = !whole;
        if (whole) ++number;
    }
    const size_t end = lines.size();
    // This extra entry gives reports about the file's end a line number; the end index excludes it
    // from the real lines.
    lines.push_back({number, ""});  // the end of the file reads as an empty line

    char word[kLineSize];
    for (int b = 0; b < count; ++b) {
        const GuiBlockShape& shape = blocks[b];
        // Starts from the top for each block, as LoadLayout does, so the checked blocks need no
        // fixed order.
        size_t at = 0;
        for (;; ++at) {
            if (at >= end || !FirstWord(lines[at].text.c_str(), word, sizeof word))
                return {lines[at].number, FormatText("the search for the block of screen '%s' ends here without "
                                                     "finding it",
                                                     {shape.name})};
            if (strcasecmp(word, shape.name) == 0) break;
        }
        for (int k = 0; k < shape.entries + shape.texts; ++k) {
            if (++at >= end)
                return {lines[end].number, FormatText("the file ends inside the block of screen '%s'", {shape.name})};
            if (k >= shape.entries) continue;  // a text: any words
            const std::string problem = GuiLayoutLineProblem(lines[at].text.c_str(), k);
            if (!problem.empty()) return {lines[at].number, FormatText("screen '%s': %s", {shape.name, problem})};
        }
    }
    return {};
}

void CheckGuiLayoutFile() {
    std::string path;
    FILE* file = nullptr;
    if (FindGameFile(&path, kFolderKindBase, "GUI.TXT")) file = std::fopen(path.c_str(), "r");
    // A missing file is not an error here; LoadLayout reports it and the built-in values stay in
    // use.
    if (file == nullptr) return;
    const GuiFileProblem problem = FindGuiLayoutProblem(file, kScreenGuiBlocks, kScreenGuiBlockCount);
    std::fclose(file);
    if (!problem.what.empty())
        FatalDataError(FormatText("The file %s is damaged at line %d: %s.", {path, problem.line, problem.what}));
}

// Builds one gadget per layout entry in a fresh set, so gadget pointers from an earlier build are
// no longer valid. The set is sized to the layout's count and the entry index is passed along with
// each gadget.
void QVScreen::BuildGadgets(const ScreenLayout& layout) {
    gCurrent = this;
    FreeGadgets();
    gadgets = NewGadgetSet(GetScreenPort(), layout.count);
    GadgetParams params;
    params.set = gadgets;
    for (int i = 0; i < layout.count; ++i) {
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout, i, true);
    }
    SetRenderContext(GetScreenPort());
}

void QVScreen::FreeGadgets() {
    DeleteGadgetSet(gadgets);
    gadgets = nullptr;
}

// Null between a screen's leaving and the next screen's entry, so callers have to test it.
QVScreen* GetCurrentScreen() { return gCurrent; }
void SetCurrentScreen(QVScreen* screen) { gCurrent = screen; }
void ResetGuiFileMissingFlag() { gGuiMissing = false; }
