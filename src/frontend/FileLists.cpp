/*
 * Keeps the game's lists of scenario files and saved games and draws and handles their rows on the
 * setup screen. Rebuild clears a list and scans its folder; each accepted name reaches OnFile,
 * which loads it through the list type's own ReadEntry, and the entries are then sorted by name.
 * The row callbacks hold no entry themselves: they work out its number from the row and the setup
 * screen's first visible row, then look it up in the list being shown. Selection and scrolling
 * live in the setup state, so entry numbers kept there have to be chosen again after a list is
 * rebuilt or shortened.
 */
#include "frontend/FileLists.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "battle/map/BattleSetupData.h"
#include "state/SaveGame.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "frontend/SetupState.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "platform/paths.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/MessageBoxes.h"
#include "ui/NamePrompts.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"

namespace {
constexpr size_t kPathBytes = 260;
uint32_t gDoubleClickMs = 500;

// The six lists by list kind (0 battles, 1 operations, 2 campaigns, 3 user
// scenarios, 4 saves, 5 boot camp).
std::unique_ptr<GameFileList> gLists[kGameFileListCount];

// Copies at most size - 1 characters and always terminates, so size must be at least 1. Null gives
// an empty string; "abcdef" into 4 bytes gives "abc".
void CopyNameBounded(char* out, size_t size, const char* text) {
    size_t n = 0;
    while (text != nullptr && n + 1 < size && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

// Folds A to Z only; bytes above 127 stay as they are, so accented letters compare with their
// case.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

uint32_t Colour(int index) { return GetPaletteColor(static_cast<uint8_t>(index), 255); }

// The entry a row shows: the item's index plus the setup screen's first row.
int RowEntry(const ListItem* item) { return item->index + SetupFirstRow(); }

void DrawRowPicture(const ListItem* item, const Rect& r, int set, int frame) {
    (void)item;
    DrawGadgetImage(GetScreenPort(), set, r.left, r.top, frame, true);
}

// The odds class of a scenario: rated as the game state it would start (its
// scenario part; the strengths come from the set-up record).
int32_t OddsClassOf(const ScenarioData& scenario) {
    // One game state is kept between calls and reused for each file scanned. Its scenario is put
    // back to the default after the rating so that nothing of one file carries over to the next.
    static std::unique_ptr<GameState> scratch;
    if (!scratch) scratch = std::make_unique<GameState>();
    scratch->scenario = scenario;
    const int32_t odds = GetForceRatioClass(scratch.get());
    scratch->scenario = ScenarioData{};
    return odds;
}

// Whether the click at `now` follows the item's last click within the time.
bool WithinDoubleClick(const ListItem* item, uint32_t now) { return now - static_cast<uint32_t>(item->spare) <= gDoubleClickMs; }
}  // namespace

// Compares without case first and falls back to the exact bytes on a tie, so "Abc" comes before
// "abc" and only identical names give 0. That makes the sorted order independent of the order in
// which the folder was read.
int CompareFileNamesFolded(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    size_t i = 0;
    for (; x[i] != 0 && Fold(x[i]) == Fold(y[i]); ++i) {
    }
    if (Fold(x[i]) != Fold(y[i])) return Fold(x[i]) < Fold(y[i]) ? -1 : 1;
    const int exact = std::strcmp(a, b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

// A "*" tries the rest of the pattern at each remaining position, the end of the name included:
// for "a*c" and "abbc" it tries "bbc", "bc" and then "c", which matches. A "?" takes exactly one
// character. "*.*" is tested first because it has to accept names without a dot too.
bool MatchFilePattern(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        for (const char* n = name;; ++n) {
            if (MatchFilePattern(pattern + 1, n)) return true;
            if (*n == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && Fold(static_cast<unsigned char>(*pattern)) != Fold(static_cast<unsigned char>(*name)))
        return false;
    return MatchFilePattern(pattern + 1, name + 1);
}

void SetListDoubleClickTime(uint32_t ms) { gDoubleClickMs = ms; }

// --- DirectoryTraverser ---

void DirectoryTraverser::Scan() {
    // The path is empty when the constructor could not resolve the folder; the list then simply
    // stays empty.
    if (folderPath_.empty()) return;
    // A save or scenario cut off by a kill leaves its temporary beside it.
    RemoveStaleTemporaries(folderPath_);
    std::error_code ec;
    std::filesystem::directory_iterator it(folderPath_, ec), end;
    // Names in folder order; the list sorts them afterwards.
    std::vector<std::string> names;
    // A folder that cannot be opened yields the end iterator and sets the error, so the loop does
    // not run; an error while advancing ends it with the names found so far.
    for (; !ec && it != end; it.increment(ec)) {
        // A separate error code lets one unreadable item be skipped without ending the whole walk.
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || fileError) continue;
        std::string name = it->path().filename().string();
        if (!MatchFilePattern(pattern_, name.c_str()) || IsAtomicWriteTemporary(name)) continue;
        // The full path and its terminator must fit in 260 bytes: with a folder path of 200
        // characters, a name of 59 is kept and one of 60 is left out.
        if (name.size() + folderPath_.size() + 1 > kPathBytes) continue;
        names.push_back(std::move(name));
    }
    // Files are opened only after the folder walk is complete.
    for (const std::string& name : names) OnFile(folderPath_.c_str(), name.c_str());
}

// --- ListUpdater ---

void ListUpdater::FillList(Gadget*, int, int*, int, int) {}

// --- GameFileList ---

GameFileList::GameFileList(GameFolder folder, ItemDrawCallback rowDraw, ItemClickCallback rowClick,
                           const char* pattern)
    : folder_(folder), importFolder_(kGameFolderUserScenarios), rowDraw_(rowDraw), rowClick_(rowClick) {
    // Keeps the rule that a non-empty folder path ends in a slash; OnFile and GetFullPath append
    // the file name directly. Nothing is scanned here, since ReadEntry of the derived list cannot
    // be reached from a base constructor; call Rebuild once the list is complete.
    const DirectoryRef* ref = GetGameFolderRef(folder);
    if (ref != nullptr && GetDirectoryRefPath(&folderPath_, ref)) {
        if (!folderPath_.empty() && folderPath_.back() != '/') folderPath_ += '/';
    } else {
        folderPath_.clear();
    }
    CopyNameBounded(pattern_, sizeof pattern_, pattern);
}

GameFileList::~GameFileList() = default;

// The one bounds check behind the getters, which turn null into their own fallback value. The
// pointer is good only until the entry is deleted or the list rebuilt.
const GameFileEntry* GameFileList::Entry(int i) const {
    return (i >= 0 && i < Count()) ? entries_[static_cast<size_t>(i)].get() : nullptr;
}

void GameFileList::OnFile(const char* folderPath, const char* fileName) {
    auto entry = std::make_unique<GameFileEntry>();
    const std::string path = std::string(folderPath) + fileName;
    // The content decides what is listed: a file that ReadEntry turns down leaves no entry,
    // however its name looks.
    if (!ReadEntry(path.c_str(), entry.get())) return;
    ScenarioHeader& h = entry->scenario.header;
    // These fixed arrays are filled from the file and may come without a terminator, so one is
    // forced before any string function sees them.
    h.name[sizeof h.name - 1] = '\0';
    h.description[sizeof h.description - 1] = '\0';
    // The stock description says nothing about the scenario, so its row shows a blank instead.
    if (std::strcmp(h.description, kDefaultScenarioDescription) == 0) h.description[0] = '\0';
    CopyNameBounded(entry->fileName, sizeof entry->fileName, fileName);
    entry->oddsClass = OddsClassOf(entry->scenario);
    entry->firstCampaignMap = GameState::FirstCampaignMapOf(entry->scenario);
    entries_.push_back(std::move(entry));
}

// Clearing comes first because OnFile only appends.
void GameFileList::Rebuild() {
    entries_.clear();
    Scan();
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Set before the sort, so index records the order of the scan and not the position in the
        // list.
        entries_[i]->index = static_cast<int32_t>(i);
        if (!saves_) entries_[i]->extraText[0] = '\0';
    }
    std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return CompareFileNamesFolded(a->fileName, b->fileName) < 0;
    });
}

const char* GameFileList::GetFileName(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->fileName : "";
}
const char* GameFileList::GetDescription(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->scenario.header.description : "";
}
const char* GameFileList::GetExtraText(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->extraText : "";
}
int32_t GameFileList::GetHeaderKind(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->scenario.header.kind : 0;
}
// Gives 10 when there is no such entry.
int32_t GameFileList::GetOddsClass(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->oddsClass : 10;
}
int32_t GameFileList::GetFirstCampaignMap(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->firstCampaignMap : -1;
}
// Unlike the text getters, this returns null and not "" for a bad entry or a side other than 0 or
// 1, so callers must check.
const char* GameFileList::GetBriefing(int i, int side) const {
    const GameFileEntry* e = Entry(i);
    if (e == nullptr || side < 0 || side > 1) return nullptr;
    return e->scenario.briefing[side];
}

// The result points into a buffer of this list and is overwritten by the next call. A path that
// does not fit gives "" and not a shortened path, which could name a different file.
const char* GameFileList::GetFullPath(int i) {
    pathBuffer_[0] = '\0';
    const GameFileEntry* e = Entry(i);
    if (e == nullptr) return pathBuffer_;
    const std::string path = folderPath_ + e->fileName;
    if (path.size() < sizeof pathBuffer_) CopyNameBounded(pathBuffer_, sizeof pathBuffer_, path.c_str());
    return pathBuffer_;
}

// Adds list items with callbacks but no entry of their own, so firstRow must agree with the setup
// screen's first row that the callbacks add. outCount receives the size of the whole list, not the
// number of items added.
void GameFileList::FillList(Gadget* itemList, int firstRow, int* outCount, int rowCount, int imageSet) {
    int added = 0;
    for (int i = 0; i < rowCount && firstRow + i < Count(); ++i, ++added)
        AddItemListItem(itemList, imageSet, nullptr, rowDraw_, nullptr, rowClick_);
    // Only a list shown from its top is padded with blank rows: 5 entries in 17 rows get 12 more
    // items, which the draw callbacks paint as empty.
    if (firstRow == 0)
        for (; added < rowCount; ++added) AddItemListItem(itemList, imageSet, nullptr, rowDraw_, nullptr, rowClick_);
    if (outCount != nullptr) *outCount = Count();
}

// The entry leaves the list only after its file has been deleted, so a failure keeps both. Entries
// behind it move down by one, and a selection held elsewhere must follow.
bool GameFileList::DeleteEntry(int i) {
    const GameFileEntry* e = Entry(i);
    if (e == nullptr) return false;
    FileRecord* record = nullptr;
    if (NewFileRecord(GetGameFolderRef(folder_), e->fileName, 1, &record) != kFileOk) return false;
    const int result = DeleteFileRecordFile(record);
    FreeFileRecord(record);
    if (result != kFileOk) return false;
    entries_.erase(entries_.begin() + i);
    return true;
}

bool GameFileList::ImportEntry(int i) {
    const GameFileEntry* e = Entry(i);
    if (e == nullptr) return false;
    const std::string sourceName = e->fileName;
    FileRecord* source = nullptr;
    // The source is the entry's own file, in its own list's folder.
    if (NewFileRecord(GetGameFolderRef(folder_), sourceName.c_str(), 1, &source) != kFileOk)
        FatalErrorExit(GetStringRef(31408));
    std::string targetFolder;
    GetDirectoryRefPath(&targetFolder, GetGameFolderRef(importFolder_));
    FileRecord* target = nullptr;
    // Asks until the name is unused or the player confirms an existing one. A refusal frees that
    // target record before the next question; cancelling the name prompt frees the source and ends
    // with false.
    for (;;) {
        std::string name;
        if (!AskForName(&name, static_cast<int>(targetFolder.size()))) {
            FreeFileRecord(source);
            return false;
        }
        if (NewFileRecord(GetGameFolderRef(importFolder_), name.c_str(), 1, &target) != kFileOk) {
            FreeFileRecord(source);
            FatalErrorExit(GetStringRef(31408));
        }
        bool exists = false;
        CheckFileRecordExists(target, &exists);
        if (!exists || ConfirmFileAction(false)) break;
        FreeFileRecord(target);
        target = nullptr;
    }
    if (source->path == target->path || CopyFileRecord(source, target) == kFileOk) {
        WarningBox(GetStringRef(30816));
    } else {
        WarningBox(GetStringRef(30817));
        Rebuild();
    }
    FreeFileRecord(source);
    FreeFileRecord(target);
    return true;
}

// --- OpsList, SavesList ---

OpsList::OpsList(GameFolder folder) : GameFileList(folder, DrawScenarioRow, ClickScenarioRow, "*.*") {}

// Defaults are laid down before the file is read over them; only a result of 1 makes an entry.
bool OpsList::ReadEntry(const char* path, GameFileEntry* entry) {
    ScenarioHeader::SetDefaults(&entry->scenario);
    return ReadScenarioFile(path, &entry->scenario) == 1;
}

SavesList::SavesList() : GameFileList(kGameFolderSavedGames, DrawSavedGameRow, ClickSavedGameRow, "*.*") {
    // Makes Rebuild leave the extra text of the entries alone, which it blanks for the other
    // lists.
    saves_ = true;
    importFolder_ = kGameFolderSavedGames;
}

bool SavesList::ReadEntry(const char* path, GameFileEntry* entry) {
    entry->flag = 0;
    return ReadSaveGameHeader(path, &entry->params, &entry->scenario) == 1;
}

int32_t SavesList::GetGameKind(int i) const {
    const GameFileEntry* e = Entry(i);
    return e != nullptr ? e->params.gameKind : 0;
}

// Progress in 128ths of the scenario's length: 5 turns elapsed of a span of 20 give 32. The 64-bit
// arithmetic keeps the difference and the product from overflowing, and a span of zero returns 0
// before the division.
int32_t SavesList::GetProgress(int i) const {
    const GameFileEntry* e = Entry(i);
    if (e == nullptr) return 0;
    const int64_t span = int64_t(e->scenario.lastTurn) - e->scenario.startTurn;
    if (span == 0) return 0;
    return static_cast<int32_t>(int64_t(e->params.turnsElapsed) * 128 / span);
}

// --- the six lists ---

void BuildGameFileLists() {
    FreeGameFileLists();
    gLists[1] = std::make_unique<OpsList>(kGameFolderOps);
    gLists[0] = std::make_unique<OpsList>(kGameFolderBattles);
    gLists[3] = std::make_unique<OpsList>(kGameFolderUserScenarios);
    gLists[2] = std::make_unique<OpsList>(kGameFolderCampaign);
    gLists[5] = std::make_unique<OpsList>(kGameFolderBootcamp);
    gLists[4] = std::make_unique<SavesList>();
    // Scanning is a separate step after construction, when each list's own ReadEntry is in place.
    for (int kind : {1, 0, 3, 4, 2, 5}) gLists[kind]->Rebuild();
}

void FreeGameFileLists() {
    for (int kind : {1, 0, 3, 4, 2, 5}) gLists[kind].reset();
}

// Null for a kind outside 0 to 5, and also before the lists are built or after they are freed.
GameFileList* GetGameFileList(int listKind) {
    return (listKind >= 0 && listKind < kGameFileListCount) ? gLists[listKind].get() : nullptr;
}

// --- rows ---

void DrawScenarioRow(ListItem* item, const Rect& r) {
    // The callback may run when there is no setup screen, whose state it needs, so that is checked
    // before anything else.
    if (!SetupScreenExists()) return;
    GameFileList* list = SetupShownList();
    const int e = RowEntry(item);
    // Rows past the last entry, such as the padding added by FillList, get the empty picture and
    // no text.
    if (list == nullptr || e >= list->Count() || e < 0) {
        DrawRowPicture(item, r, kEmptyRowImageSet, 0);
        return;
    }
    const bool selected = e == SetupSelectedEntry();
    DrawRowPicture(item, r, kRowImageSet, selected ? 3 : 0);
    const Rect name{r.left + 9, r.top - 2, r.left + 9 + 172, r.bottom - 2};
    DrawTextInRect(list->GetFileName(e), &name, Colour(selected ? 227 : 249), 11, 1, false, 1, nullptr);
    const Rect text{r.left + 154, r.top - 2, r.left + 154 + 172, r.bottom - 2};
    char line[80];
    const char* description = list->GetDescription(e);
    // Description and extra text share one line, cut at 79 characters.
    std::snprintf(line, sizeof line, "%s%s", description, list->GetExtraText(e));
    DrawTextInRect(line, &text, Colour(selected ? 228 : 248), 8, 0, false, 1, nullptr);
}

void DrawSavedGameRow(ListItem* item, const Rect& r) {
    // Also stays blank unless the saves list (kind 4) is the one shown, since the row number would
    // otherwise point into another list.
    if (!SetupScreenExists() || SetupListKind() != 4) return;
    GameFileList* list = SetupShownList();
    const int e = RowEntry(item);
    if (list == nullptr || e >= list->Count() || e < 0) {
        DrawRowPicture(item, r, kEmptyRowImageSet, 0);
        return;
    }
    const bool selected = e == SetupSelectedEntry();
    DrawRowPicture(item, r, kRowImageSet, selected ? 3 : 0);
    const Rect name{r.left + 9, r.top, r.right - 51, r.bottom};
    DrawTextInRect(list->GetFileName(e), &name, Colour(selected ? 227 : 249), 11, 1, false, 1, nullptr);
    const int kind = list->GetGameKind(e);
    // Kinds 1 to 3 use strings 19458 to 19460; any other kind leaves the column empty.
    if (kind >= 1 && kind <= 3) {
        const Rect text{r.left + 154, r.top, r.left + 154 + 172, r.bottom};
        DrawTextInRect(GetStringRef(19457 + kind), &text, Colour(selected ? 228 : 248), 8, 0, false, 2,
                       nullptr);
    }
}

void ClickScenarioRow(ListItem* item, const Rect&, int, int) {
    if (!IsSetupScreenCurrent()) return;
    GameFileList* list = SetupShownList();
    const int e = RowEntry(item);
    if (list == nullptr || e < 0 || e >= list->Count()) return;
    SetSetupSelectedEntry(e);
    PlaySoundEffect(kSoundPickUp);
    const uint32_t now = GetTimeMs();
    // The time is kept in the row's item, so clicks on two different rows never pair up. With the
    // default of 500 ms, clicks at 1000 and 1400 make a double click, while 1000 and 1501 are two
    // single ones.
    if (!WithinDoubleClick(item, now)) {
        item->spare = static_cast<int32_t>(now);
    } else {
        PlaySoundEffect(kSoundPickUp);
        // Forgets the click time so that a third quick click starts a new pair instead of
        // completing another double click.
        item->spare = 0;
        SetListDoubleClick(1);
    }
}

void ClickSavedGameRow(ListItem* item, const Rect&, int, int) {
    if (!IsSetupScreenCurrent()) return;
    GameFileList* list = SetupShownList();
    const int e = RowEntry(item);
    if (list == nullptr || e < 0 || e >= list->Count()) return;
    // A click on the save that is already selected uses it at once, however long ago it was
    // selected. The return matters: neither the item nor the list is touched after that call.
    if (e == SetupSelectedEntry()) {
        PlaySoundEffect(kSoundPickUp);
        UseSelectedSave();
        return;
    }
    SetSetupSelectedEntry(e);
    const uint32_t now = GetTimeMs();
    // Reached only when this click changes the selection; the earlier click time belongs to the
    // row, which may have shown another entry then.
    if (WithinDoubleClick(item, now)) SetListDoubleClick(1);
    item->spare = static_cast<int32_t>(now);
    PlaySoundEffect(kSoundPickUp);
}
