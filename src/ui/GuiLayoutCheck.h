#pragma once
// The start-up check of GUI.TXT: every screen's block whole, or the line at fault.
#include <cstdio>
#include <string>

// One screen's block of GUI.TXT as the screens read it: its name, the number
// of layout lines (the screen's built-in entries) and of texts after them.
struct GuiBlockShape {
    const char* name;
    int entries;
    int texts;
};

// The blocks of every screen, in the order the screens are made.
constexpr int kScreenGuiBlockCount = 9;
extern const GuiBlockShape kScreenGuiBlocks[kScreenGuiBlockCount];

// What is wrong with a GUI.TXT: the line (1-based, counting comments) and
// the reason; an empty reason when every block is sound. Each block must be
// found as the screens search for it (no blank line before it) and hold its
// layout lines, each "id, image set, x, y, width, height[, label]" with the
// ids in order and nothing after the label, and its texts before the end of
// the file.
struct GuiFileProblem {
    int line = 0;
    std::string what;
};
GuiFileProblem FindGuiLayoutProblem(FILE* file, const GuiBlockShape* blocks, int count);

// The problem with one layout line that must carry entry `id`; empty when it
// is sound.
std::string GuiLayoutLineProblem(const char* line, int id);

// Reads GUI.TXT whole at start-up and ends the program with a data error that
// names the file and the line when a screen's block is missing or damaged. A
// missing GUI.TXT passes (the first screen reports it and keeps its built-in
// values).
void CheckGuiLayoutFile();
