#pragma once
// Built-in layout tables of the screens (GUI.TXT overrides their geometry and
// labels) and a screen's free texts.
#include <cstdint>
#include <cstdio>

// One built-in gadget description; `id` equals the row's index.
struct LayoutEntry {
    int32_t id = 0;
    int32_t imageSet = -1;  // text style code for types 19 and 20; -1 none
    int32_t type = 22;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    char label[32] = {};
};

struct ScreenLayout {
    int32_t count = 0;
    LayoutEntry* entries = nullptr;
};

// A screen's free texts: owned copies or null.
class ScreenTextTable {
public:
    explicit ScreenTextTable(uint16_t n = 0);
    ~ScreenTextTable();
    ScreenTextTable(const ScreenTextTable&) = delete;
    ScreenTextTable& operator=(const ScreenTextTable&) = delete;

    void Resize(uint16_t n);
    void SetText(uint16_t i, const char* s);
    const char* At(uint16_t i) const;
    uint16_t Count() const { return count_; }
    // Reads the next `count` texts (at most 31 characters each) from the file.
    bool ReadLines(FILE* file);
    void Free();

private:
    uint16_t count_ = 0;
    char** texts_ = nullptr;
};

// Reads the block `name` of an open GUI.TXT into the layout and the texts
// (see QVScreen::LoadLayout); reports failures through the assertion dialog.
bool ReadLayoutBlock(FILE* file, const char* name, ScreenLayout* layout, ScreenTextTable* texts);
// Scans one layout line into the entry (the id is read and ignored). Returns
// the number of fields scanned (0..7).
int ScanLayoutLine(const char* line, LayoutEntry* entry);
