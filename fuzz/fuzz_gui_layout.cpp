// The GUI.TXT block reader on arbitrary text (LF or CR LF line ends): a
// layout of 12 entries with a table of 5 texts is read from the block "Main".
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/Errors.h"
#include "ui/ScreenLayout.h"
#include "platform/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader's failures show the assertion dialog: answered "Ignore", never a window.
    static const bool answered = [] {
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        return true;
    }();
    (void)answered;
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (file == nullptr) return 0;
    LayoutEntry entries[12];
    for (int i = 0; i < 12; ++i) entries[i].id = i;
    ScreenLayout layout{12, entries};
    ScreenTextTable texts(5);
    ReadLayoutBlock(file, "Main", &layout, &texts);
    std::fclose(file);
    LayoutEntry one;
    char line[64];
    const size_t n = size < sizeof line - 1 ? size : sizeof line - 1;
    for (size_t i = 0; i < n; ++i) line[i] = static_cast<char>(data[i]);
    line[n] = '\0';
    ScanLayoutLine(line, &one);
    return 0;
}
