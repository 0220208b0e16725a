/*
 * Holds the quit flags and the eight pairs of order keys in one static record. The main loop's
 * quit flag and the quit request are stored apart, so raising one leaves the other as it was.
 * LoadKeyTable must run before the pairs hold anything but zeros.
 */
#include "app/ShellState.h"

#include <string>
#include <vector>

#include "core/ResourceLibrary.h"
#include "core/StringHelpers.h"

namespace {
struct ShellState {
    bool quit = false;
    bool quitRequested = false;
    char keyTable[8][2] = {};
};
ShellState gShell;
}  // namespace

void RaiseQuitFlag() { gShell.quit = true; }
bool IsQuitFlagRaised() { return gShell.quit; }
void ClearQuitFlag() { gShell.quit = false; }
void SetQuitRequested(bool requested) { gShell.quitRequested = requested; }
bool IsQuitRequested() { return gShell.quitRequested; }
void ResetShellState() { gShell = ShellState{}; }

// --- Key table --------------------------------------------------------------------

void LoadKeyTable() {
    for (int i = 0; i < 8; ++i) {
        // The splitting writes into its buffer, so it works on a terminated copy. The text "A;B;C"
        // gives the pair B and C; A must be there but is not kept.
        std::string text = GetStringRef(30723 + i);
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        TokenCursor cursor;
        const char* delimiters = ";\n\r";
        char* first = MbStrToken(buffer.data(), delimiters, &cursor);
        char* second = first != nullptr ? MbStrToken(nullptr, delimiters, &cursor) : nullptr;
        char* third = second != nullptr ? MbStrToken(nullptr, delimiters, &cursor) : nullptr;
        // A text with fewer than three parts gives no key.
        gShell.keyTable[i][0] = third != nullptr ? second[0] : '\0';
        gShell.keyTable[i][1] = third != nullptr ? third[0] : '\0';
    }
}

const char (*GetKeyTable())[2] { return gShell.keyTable; }
