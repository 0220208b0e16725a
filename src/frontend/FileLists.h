#pragma once
// The scenario and saved-game lists of the game setup screen: each folder's
// files whose header reads become entries, sorted by file name with a
// byte-wise case fold. The six lists are built together (BuildGameFileLists)
// and freed together (FreeGameFileLists). Files come from the player and the
// network peer: they are read only through the game state's header readers,
// and a file that does not read is left out without a message.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "core/FileLayer.h"
#include "ui/CompoundGadgets.h"

struct Gadget;

// Walks a folder (absolute path, never the current directory) and hands every
// regular file that matches the pattern to OnFile.
class DirectoryTraverser {
public:
    virtual ~DirectoryTraverser() = default;
    virtual void OnFile(const char* folderPath, const char* fileName) = 0;
    void Scan();

protected:
    std::string folderPath_;  // ends in '/'
    char pattern_[20] = "*.*";
};

class ListUpdater {
public:
    virtual ~ListUpdater() = default;
    // Appends rows to the item list from firstRow on, at most rowCount; a
    // list filled from row 0 is padded with empty rows up to rowCount.
    virtual void FillList(Gadget* itemList, int firstRow, int* outCount, int rowCount, int imageSet);
    virtual bool DeleteEntry(int i) = 0;
};

// One file of a list: its name and header, and for saves the parameter block.
struct GameFileEntry {
    int32_t index = 0;  // position before sorting
    uint8_t flag = 0;
    char fileName[260] = {};
    ScenarioData scenario;
    GameParams params;  // saved games only
    char extraText[20] = {};
    int32_t oddsClass = 0;
    int32_t firstCampaignMap = 0;
};

class GameFileList : public DirectoryTraverser, public ListUpdater {
public:
    GameFileList(GameFolder folder, ItemDrawCallback rowDraw, ItemClickCallback rowClick, const char* pattern);
    ~GameFileList() override;

    virtual int32_t GetGameKind(int i) const { return GetHeaderKind(i); }
    int32_t GetOddsClass(int i) const;
    int32_t GetFirstCampaignMap(int i) const;
    void Rebuild();
    const char* GetFileName(int i) const;
    const char* GetDescription(int i) const;
    const char* GetExtraText(int i) const;
    int32_t GetSpare(int) const { return 0; }
    int32_t GetHeaderKind(int i) const;
    bool ImportEntry(int i);
    virtual int32_t GetProgress(int) const { return 0; }
    const char* GetBriefing(int i, int side) const;
    // The list's folder followed by entry i's name, in the list's path buffer.
    const char* GetFullPath(int i);

    void FillList(Gadget* itemList, int firstRow, int* outCount, int rowCount, int imageSet) override;
    bool DeleteEntry(int i) override;

    int Count() const { return static_cast<int>(entries_.size()); }
    const GameFileEntry* Entry(int i) const;
    const std::string& FolderPath() const { return folderPath_; }
    bool IsSavesList() const { return saves_; }

protected:
    // The header reader of the list's kind: true when the file was read.
    virtual bool ReadEntry(const char* path, GameFileEntry* entry) = 0;
    void OnFile(const char* folderPath, const char* fileName) override;

    GameFolder folder_;
    GameFolder importFolder_;
    bool saves_ = false;
    char pathBuffer_[260] = {};
    ItemDrawCallback rowDraw_ = nullptr;
    ItemClickCallback rowClick_ = nullptr;
    std::vector<std::unique_ptr<GameFileEntry>> entries_;
};

// A scenario folder (operations, single battles, user scenarios, campaigns,
// boot camp).
class OpsList : public GameFileList {
public:
    explicit OpsList(GameFolder folder);

protected:
    bool ReadEntry(const char* path, GameFileEntry* entry) override;
};

// The saved-games folder.
class SavesList : public GameFileList {
public:
    SavesList();
    int32_t GetGameKind(int i) const override;
    int32_t GetProgress(int i) const override;

protected:
    bool ReadEntry(const char* path, GameFileEntry* entry) override;
};

// The lists by the setup screen's list kind: 0 single battles, 1 operations,
// 2 campaigns, 3 user scenarios, 4 saved games, 5 boot camp.
inline constexpr int kGameFileListCount = 6;

// Frees the lists, then makes the six and reads their folders.
void BuildGameFileLists();
// Frees every list (leaving the setup screen, shutdown, network); tolerates none.
void FreeGameFileLists();
// The list of a list kind 0..5 (null before a build or for another kind).
GameFileList* GetGameFileList(int listKind);

// File names ordered with a byte-wise case fold (ASCII letters only), then
// byte by byte: negative, 0 or positive.
int CompareFileNamesFolded(const char* a, const char* b);
// Whether a name matches a pattern with '*' and '?'; "*.*" matches every name.
bool MatchFilePattern(const char* pattern, const char* name);

// The system double-click time the row clicks use (read once at start-up).
void SetListDoubleClickTime(uint32_t ms);

// What a scenario row and a saved-game row draw, for the drawing and the tests.
void DrawScenarioRow(ListItem* item, const Rect& rect);
void DrawSavedGameRow(ListItem* item, const Rect& rect);
void ClickScenarioRow(ListItem* item, const Rect& rect, int x, int y);
void ClickSavedGameRow(ListItem* item, const Rect& rect, int x, int y);

// Image sets of the rows in the screens bank.
inline constexpr int kRowImageSet = 2;
inline constexpr int kEmptyRowImageSet = 3;
