#include "core/FatalDataError.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Errors.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
// The text of the one fatal box `f` shows, with the exit code it ends with.
template <typename F>
std::string FatalBoxOf(F&& f, int* code) {
    std::string text = "<no box>";
    ResetErrorStateForTests();
    SetMessageBoxAnswerProvider([&text](const MessageBoxRequest& r) {
        text = r.text;
        return kIdOk;
    });
    try {
        f();
    } catch (const ProcessExitRequest& e) {
        *code = e.code;
    }
    SetMessageBoxAnswerProvider({});
    ResetErrorStateForTests();
    return text;
}
}  // namespace

// A message that does not name the file being read gets a second line that
// does; one that names it (by name or path) stays as it is.
TEST(FatalDataError, NamesTheFileBeingReadOnASecondLine) {
    // The line is string 28466, or the same text built in when the resource
    // file is not loaded (the tools).
    struct Case {
        const char* scope;
        const char* text;
        const char* shown;
    } cases[] = {
        {"", "Error reading FP difficulty modifiers.", "Error reading FP difficulty modifiers."},
        {"/game/Maps/StratMap.txt", "Error reading strat map arrow coord 2.",
         "Error reading strat map arrow coord 2.\nFile: /game/Maps/StratMap.txt"},
        {"/game/Data/Base/fpools.txt", "Invalid item(s) in file /game/Data/Base/fpools.txt.",
         "Invalid item(s) in file /game/Data/Base/fpools.txt."},
        {"/game/Data/Base/bgroups.txt", "The data file bgroups.txt could not be opened.",
         "The data file bgroups.txt could not be opened."},
    };
    for (const Case& c : cases) {
        DataFileScope scope(c.scope);
        int code = -1;
        EXPECT_EQ(FatalBoxOf([&] { FatalDataError(c.text); }, &code), c.shown) << c.scope;
        EXPECT_EQ(code, 1) << c.scope;
    }
    // Scopes nest: the inner file counts, and its end brings the outer back.
    DataFileScope outer("Data/Base/bgroups.txt");
    {
        DataFileScope inner("Data/Base/staticbgs.txt");
        EXPECT_EQ(DataErrorText("Error reading number of static BG entries."),
                  "Error reading number of static BG entries.\nFile: Data/Base/staticbgs.txt");
    }
    EXPECT_EQ(DataErrorText("Error reading number of BG entries."),
              "Error reading number of BG entries.\nFile: Data/Base/bgroups.txt");
    EXPECT_EQ(WithFileLine("A sound file could not be read. Please reinstall the game.", "LocalFX/Music.sfx"),
              "A sound file could not be read. Please reinstall the game.\nFile: LocalFX/Music.sfx");
}
