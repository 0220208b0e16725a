/*
 * Drives the options dialog and the credits renderer from scripted steps and checks what they
 * show, store, play and draw. The fixture points the program at the build's game folder and a
 * temporary documents folder, and offers three made-up display modes. RunOptions installs a driver
 * that hands a test's step the open dialog round after round, until the step clicks OK or Cancel,
 * and gathers the text of other boxes in shown_. Settings, display modes, sound state and the
 * clock now_ are shared state, so tests set what they need before opening the dialog.
 */
#include "frontend/OptionsDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../core/FilesTestSupport.h"
#include "../sound/SoundTestSupport.h"
#include "../ui/DialogFixture.h"
#include "core/AppServices.h"
#include "core/FileLayer.h"
#include "frontend/Credits.h"
#include "sound/SoundBank.h"
#include "sound/SoundThread.h"
#include "sound/SoundVoices.h"

namespace {
// The game folder of the build as the program's folder, documents in a temporary folder.
class OptionsTest : public DialogTest {
protected:
    // An ASSERT that fails here skips the test body, but gtest still calls TearDown. That is why
    // the old working folder is saved before anything can fail.
    void SetUp() override {
        DialogTest::SetUp();
        // With a null buffer and size 0, getcwd allocates the string itself. savedCwd_ takes a
        // copy, so the buffer is freed here.
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        ::setenv("VARNOK_DOCUMENTS_DIR", docs_.path().c_str(), 1);
        // The folder change and the documents variable come before the two Init calls, so that the
        // folders are worked out from the test's places and not from where the test program was
        // started.
        ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
        InitDirectorySlots();
        InitGameFolders();
        // Static, so that a pointer to the table stays valid after SetUp returns. TearDown
        // replaces it with null.
        static const uint32_t modes[][2] = {{1024, 768}, {1280, 1024}, {1600, 1200}};
        SetAdapterModesForTests(modes, 3, 1600, 1200);
        EnumerateDisplayModes();
        // The first of the three modes, so the mode list opens on item 0 and an untouched dialog
        // sees no mode change.
        SetSettingText(kSetScreenX, "1024");
        SetSettingText(kSetScreenY, "768");
    }
    void TearDown() override {
        SetAdapterModesForTests(nullptr, 0, 0, 0);
        FreeGameFolders();
        FreeDirectoryPaths();
        // ADD_FAILURE records the error without returning, so the rest of the clean-up still runs.
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        ::unsetenv("VARNOK_DOCUMENTS_DIR");
        DialogTest::TearDown();
    }

    // Runs the options dialog with `step` for the options dialog's rounds;
    // other dialogs (the restart notice) are answered with OK and recorded.
    bool RunOptions(std::function<void(int round, ModalDialog& d)> step) {
        // Cleared at the start of a run, so shown_ holds only the boxes of the latest call, even
        // when a test runs the dialog several times.
        shown_.clear();
        // The counter sits behind a shared pointer because the driver is a copyable function
        // object whose captures are const: copies go on counting together, and the lambda needs no
        // mutable.
        auto round = std::make_shared<int>(0);
        SetDialogDriver([this, round, step](int templateId, ModalDialog& d) {
            // 116 is the options dialog's template. Another box is closed at once, after its text
            // is noted, and does not use up a round number.
            if (templateId != 116) {
                shown_.push_back(d.GetText(1016));
                d.Click(kDlgOk);
                return;
            }
            // The step sees 0 on its first call. A step that returns without closing the dialog is
            // called again with the next number, which lets a test look at the dialog after time
            // has passed or after it has been drawn.
            step((*round)++, d);
        });
        // True means that a restart is needed, which the display mode test relies on.
        return ShowOptionsDialog();
    }

    std::vector<std::string> shown_;  // texts of the boxes shown after the dialog
    ScopedTempDir docs_;
    std::string savedCwd_;
};

// Copies the whole list, so that one comparison checks the count, the texts and their order
// together.
std::vector<std::string> Items(ModalDialog& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.ComboCount(id); ++i) out.push_back(d.ComboItem(id, i));
    return out;
}
}  // namespace

TEST_F(OptionsTest, CombosListTheirStringsInOrderAndShowTheSettings) {
    // The values differ from one another where they can, and 9 is the last index of a ten-item
    // list, so a combo tied to the wrong setting or cut short shows up.
    SetSetting(kSetGameSpeed, 1);
    SetSetting(kSetScroll, 0);
    SetSetting(kSetBarType, 3);
    SetSetting(kSetOutlineType, 9);
    SetSetting(kSetShowTrees, 0);
    SetSetting(kSetSoundVolume, -1200);
    SetSetting(kSetVoiceLang, 0);
    RunOptions([](int, ModalDialog& d) {
        // Game speed 0 runs the battle clock at factor 1 (the quickest play),
        // 2 at factor 4; scroll speed 0 moves the view by 1, 2 by 4: the words
        // say what each setting does.
        EXPECT_EQ(Items(d, 1025), (std::vector<std::string>{"Fast", "Normal", "Slow"}));
        EXPECT_EQ(Items(d, 1036), (std::vector<std::string>{"Slow", "Normal", "Fast"}));
        EXPECT_EQ(d.GetSelection(1025), 1);
        EXPECT_EQ(d.GetSelection(1036), 0);
        ASSERT_EQ(d.ComboCount(1040), 10);
        EXPECT_EQ(d.ComboItem(1040, 0), "No bars");
        EXPECT_EQ(d.ComboItem(1040, 9), "Own teams only");
        EXPECT_EQ(d.GetSelection(1040), 3);
        ASSERT_EQ(d.ComboCount(1042), 10);
        EXPECT_EQ(d.ComboItem(1042, 0), "No outlines");
        EXPECT_EQ(d.ComboItem(1042, 9), "Soldiers only");
        EXPECT_EQ(d.GetSelection(1042), 9);
        EXPECT_EQ(Items(d, 1056), (std::vector<std::string>{"1024 x 768, 32 bits, 60 Hz", "1280 x 1024, 32 bits, 60 Hz",
                                                            "1600 x 1200, 32 bits, 60 Hz"}));
        EXPECT_EQ(d.GetSelection(1056), 0);
        EXPECT_EQ(d.GetState(1078), 1);  // ShowTrees off: the box is ticked
        EXPECT_EQ(d.GetSliderPos(1109), -1200);
        EXPECT_EQ(d.GetState(1073), 1);  // VoiceLang off
        EXPECT_EQ(d.GetState(1072), 0);
        // Page 0 first, with OK focused.
        EXPECT_EQ(d.GetState(1152), 1);
        EXPECT_TRUE(d.IsShown(1078));
        EXPECT_FALSE(d.IsShown(1025));
        EXPECT_FALSE(d.IsShown(1089));
        EXPECT_EQ(d.FocusId(), kDlgOk);
        // 1152, 1154 and 1155 pick the page and act as one group: choosing one clears the others,
        // and a page's controls are hidden while another page is up.
        d.Click(1154);
        EXPECT_FALSE(d.IsShown(1078));
        EXPECT_TRUE(d.IsShown(1109));
        d.Click(1155);
        EXPECT_TRUE(d.IsShown(1089));
        EXPECT_EQ(d.GetState(1155), 1);
        EXPECT_EQ(d.GetState(1152), 0);
        d.Click(kDlgCancel);
    });
}

TEST_F(OptionsTest, BarAndOutlineTypeAreAlwaysWrittenOtherSettingsOnlyWhenChanged) {
    // Drops stored values, including those from SetUp, so IsSettingStored can tell a value written
    // by the dialog from a default. The screen size is stored again to match item 0 of the mode
    // list, and is left out of the checks below for that reason.
    ResetSettingsForTests();
    SetSettingText(kSetScreenX, "1024");
    SetSettingText(kSetScreenY, "768");
    EXPECT_FALSE(RunOptions([](int, ModalDialog& d) { d.Click(kDlgOk); }));
    EXPECT_TRUE(IsSettingStored(kSetBarType));
    EXPECT_TRUE(IsSettingStored(kSetOutlineType));
    for (int key : {kSetShowTrees, kSetDrawKIA, kSetExpanded, kSetInsetMap, kSetSoldierMon, kSetShowTimer, kSetHideFog,
                    kSetGameSpeed, kSetScroll, kSetWindowed, kSetSoundVolume, kSetPlaySounds, kSetPlayMusic,
                    kSetPlayVideos, kSetVoiceLang}) {
        EXPECT_FALSE(IsSettingStored(key)) << "setting " << key;
    }
    // Outside a battle InsetMap is only stored.
    const bool inset = GetSettingBool(kSetInsetMap);
    RunOptions([](int, ModalDialog& d) {
        // Clicked first, while page 0 with its box is still showing.
        d.Click(1081);
        d.Click(1154);  // the game and sound page
        d.Choose(1025, 2);
        d.Click(kDlgOk);
    });
    EXPECT_TRUE(IsSettingStored(kSetInsetMap));
    EXPECT_EQ(GetSettingBool(kSetInsetMap), !inset);
    EXPECT_EQ(GetSetting(kSetGameSpeed), 2);
    // Still not stored after a second OK: changing two settings does not cause the untouched ones
    // to be written.
    EXPECT_FALSE(IsSettingStored(kSetShowTrees));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(OptionsTest, ANewDisplayModeOrWindowModeAsksForARestartAfterOk) {
    struct Case {
        // The label is printed when a check fails, since the cases share the same assertions.
        const char* what;
        std::function<void(ModalDialog&)> change;
        bool restart;
    } cases[] = {
        {"nothing", [](ModalDialog&) {}, false},
        {"the current mode again", [](ModalDialog& d) { d.Choose(1056, 2); d.Choose(1056, 0); }, false},
        {"another mode", [](ModalDialog& d) { d.Choose(1056, 1); }, true},
        {"windowed toggled", [](ModalDialog& d) { d.Click(1120); }, true},
    };
    // OK stores what a case chose, so the starting state of windowed at 1024 x 768 is set again
    // for every case. The second case goes to item 2 and back to 0: what counts is the choice at
    // OK, not that the list was touched.
    for (const Case& c : cases) {
        SetSetting(kSetWindowed, 1);
        SetSettingText(kSetScreenX, "1024");
        SetSettingText(kSetScreenY, "768");
        const bool restart = RunOptions([&](int, ModalDialog& d) {
            d.Click(1154);
            c.change(d);
            d.Click(kDlgOk);
        });
        EXPECT_EQ(restart, c.restart) << c.what;
        if (c.restart) {
            // Comparing the whole vector demands exactly one box, with the restart text.
            EXPECT_EQ(shown_, std::vector<std::string>{GetStringRef(30257)}) << c.what;
        } else {
            EXPECT_TRUE(shown_.empty()) << c.what;
        }
    }
    EXPECT_STREQ(GetSettingText(kSetScreenX), "1024");  // the last case changed only the window mode
    EXPECT_FALSE(GetSettingBool(kSetWindowed));
    // The mode case stored the chosen size.
    RunOptions([](int, ModalDialog& d) {
        d.Click(1154);
        d.Choose(1056, 2);
        d.Click(kDlgOk);
    });
    EXPECT_STREQ(GetSettingText(kSetScreenX), "1600");
    EXPECT_STREQ(GetSettingText(kSetScreenY), "1200");
}

TEST_F(OptionsTest, TheVolumeSliderActsAtOnceAndCancelPutsTheVolumeBack) {
    ScopedTempDir banks;
    WriteBankFile(banks / "Sound.sfx", LevelBank(100, 1000));
    WriteBankFile(banks / "Music.sfx", LevelBank(10, 5000));
    // The folder and the null output are set before the thread is created, so that it starts on
    // the test banks and needs no sound device.
    SetSoundBankFolderForTests(banks.path());
    SetSoundOutputBackend(AudioBackend::kNull);
    SetSetting(kSetPlaySounds, 1);
    SetSetting(kSetSoundVolume, 0);
    CreateSoundThread();
    SyncSoundThreadForTests();
    ASSERT_EQ(GetSoundThreadState(), kSoundRunning);
    // Waits for the sound thread to catch up, then mixes by hand and returns the first sample. The
    // buffer has room for two values for each of the 4 asked for.
    auto level = [] {
        SyncSoundThreadForTests();
        SyncSoundThreadForTests();
        std::vector<int16_t> out(8);
        AudioMix(out.data(), 4);
        return static_cast<int>(out[0]);
    };
    // Effect 5 of a bank based at 1000 gives 1005. It is the only sound started, and the later
    // level() calls keep measuring it.
    PlaySoundEffect(5);
    EXPECT_EQ(level(), 1005);
    std::vector<int> heard;
    RunOptions([&](int, ModalDialog& d) {
        d.Click(1154);
        d.MoveSlider(1109, -2000);  // -20 dB: a tenth
        heard.push_back(level());
        // The setting itself changes while the slider moves, before OK, so Cancel has to write the
        // old value back.
        EXPECT_EQ(GetSetting(kSetSoundVolume), -2000);
        d.Click(kDlgCancel);
    });
    heard.push_back(level());
    EXPECT_EQ(heard, (std::vector<int>{100, 1005}));  // 100.5 rounds to even
    EXPECT_EQ(GetSetting(kSetSoundVolume), 0);
    // OK keeps the new volume.
    RunOptions([&](int, ModalDialog& d) {
        d.MoveSlider(1109, -600);  // a hidden page's slider does not move
        EXPECT_EQ(d.GetSliderPos(1109), 0);
        d.Click(1154);
        d.MoveSlider(1109, -600);
        d.Click(kDlgOk);
    });
    EXPECT_EQ(GetSetting(kSetSoundVolume), -600);
    // -600 is -6 dB, a factor of about 0.5012: 1005 x 0.5012 is 503.7, which rounds to 504.
    EXPECT_EQ(level(), 504);
    // Cancel puts back the setting's own value, below the slider's range.
    SetSetting(kSetSoundVolume, -8000);
    RunOptions([&](int, ModalDialog& d) {
        d.Click(1154);
        // The slider stops at -5000, so its position cannot stand for -8000. Cancel must restore
        // the remembered setting and not the position the slider opened with.
        EXPECT_EQ(d.GetSliderPos(1109), -5000);
        d.MoveSlider(1109, -1000);
        EXPECT_EQ(GetSetting(kSetSoundVolume), -1000);
        d.Click(kDlgCancel);
    });
    EXPECT_EQ(GetSetting(kSetSoundVolume), -8000);
    // The sound state outlives the test, so it is put back here. The thread goes first, before the
    // layer and banks it uses are reset.
    DestroySoundThread();
    ResetSoundLayerForTests();
    ResetSoundBanksForTests();
    SetSoundBankFolderForTests("");
    SetSoundOutputBackend(AudioBackend::kDevice);
}

TEST_F(OptionsTest, CreditsPictureHeightCapAndCommentLines) {
    ScopedTempDir dir;
    CreditsPicture p;
    // Nothing but comments: the top margin and the bottom margin.
    WriteTextFile(dir / "comments.txt", "# one\n#two\r\n");
    // 128 above and 32 below make the 160 that is taken off later to get the height of a single
    // line.
    ASSERT_TRUE(RenderCreditsFile(dir / "comments.txt", 400, &p));
    EXPECT_EQ(p.height, 128 + 32);
    EXPECT_EQ(p.width, 400);
    // The same picture is used again for the next render, so it is freed after every successful
    // one.
    FreeCreditsPicture(&p);
    // A heading, a subheading, a plain line and an empty line (CR LF ends).
    WriteTextFile(dir / "kinds.txt", "[0]Heading\r\n# skipped\r\n[1]Sub\r\nplain\r\n\r\n");
    ASSERT_TRUE(RenderCreditsFile(dir / "kinds.txt", 400, &p));
    const int kinds = p.height;
    FreeCreditsPicture(&p);
    WriteTextFile(dir / "heading.txt", "[0]Heading\n");
    ASSERT_TRUE(RenderCreditsFile(dir / "heading.txt", 400, &p));
    const int heading = p.height - 160;
    FreeCreditsPicture(&p);
    WriteTextFile(dir / "sub.txt", "[1]Sub\n");
    ASSERT_TRUE(RenderCreditsFile(dir / "sub.txt", 400, &p));
    const int sub = p.height - 160;
    FreeCreditsPicture(&p);
    WriteTextFile(dir / "plain.txt", "plain\n");
    ASSERT_TRUE(RenderCreditsFile(dir / "plain.txt", 400, &p));
    const int plain = p.height - 160;
    FreeCreditsPicture(&p);
    // Liberation Sans Bold line heights at 32, 21 and 19 pixels.
    EXPECT_EQ(heading, 36);
    EXPECT_EQ(sub, 24);
    EXPECT_EQ(plain, 22);
    // 160 + 36 + 24 + 2 x 22 = 264: the empty line is as high as a plain one, and the comment
    // between heading and subheading adds nothing.
    EXPECT_EQ(kinds, 160 + heading + sub + 2 * plain);
    // 300 lines run past the picture: cut at 4000.
    std::string many;
    // At 22 pixels a line this would come to 160 + 6600 = 6760, well past the limit.
    for (int i = 0; i < 300; ++i) many += "Line " + std::to_string(i) + "\n";
    WriteTextFile(dir / "many.txt", many);
    ASSERT_TRUE(RenderCreditsFile(dir / "many.txt", 420, &p));
    EXPECT_EQ(p.height, 4000);
    FreeCreditsPicture(&p);
    // No file, or an area wider than 420 pixels: no picture.
    EXPECT_FALSE(RenderCreditsFile(dir / "none.txt", 400, &p));
    // The file rendered well at 400 above, and 420 was accepted for the long list, so the one
    // extra pixel is what makes this fail.
    EXPECT_FALSE(RenderCreditsFile(dir / "plain.txt", 421, &p));
    EXPECT_EQ(p.texture, nullptr);
}

TEST_F(OptionsTest, CreditsScrollOnTheClockRestartWithTheOtherListAndStopOnAPageChange) {
    // Snapshots are taken inside the rounds and compared after the dialog has closed. The clock
    // moves only where a round adds to now_, and the effect is seen in the round after.
    std::vector<CreditsState> seen;
    int endOffset = 0;
    RunOptions([&](int round, ModalDialog& d) {
        switch (round) {
            case 0:
                d.Click(1155);
                d.Click(1161);
                seen.push_back(GetCreditsState());  // list 1 from the top
                // The scroll moves one pixel for every 30 on the clock, so 30, 300 and 90 give 1,
                // 10 and 3 steps.
                now_ += 30;
                break;
            case 1:
                seen.push_back(GetCreditsState());  // one step
                EXPECT_EQ(d.TimerPeriod(), 30u);    // the rounds come at the scroll's pace
                now_ += 300;
                break;
            case 2:
                seen.push_back(GetCreditsState());  // ten more
                d.Click(1162);
                seen.push_back(GetCreditsState());  // the other list from the top
                now_ += 90;
                break;
            case 3:
                seen.push_back(GetCreditsState());
                d.Click(1152);
                seen.push_back(GetCreditsState());  // a page change stops it
                EXPECT_EQ(d.TimerPeriod(), 0u);
                // Time goes on with the scroll stopped, and the next round checks that it has not
                // started again.
                now_ += 300;
                break;
            case 4:
                seen.push_back(GetCreditsState());
                d.Click(1155);
                d.Click(1162);
                // 5000 steps are more than any list needs: a picture is at most 4000 high, so the
                // last offset is at most 4000 - 310 + 3 = 3693.
                now_ += 30 * 5000;
                break;
            case 5:
                seen.push_back(GetCreditsState());  // at the end
                endOffset = GetCreditsState().height - 310 + 3;
                EXPECT_EQ(d.GetState(1162), 0);
                EXPECT_EQ(d.TimerPeriod(), 0u);  // at the end too
                d.Click(kDlgOk);
                break;
        }
    });
    // Guards the indexing below. The six rounds push 1, 1, 2, 2, 1 and 1 snapshots.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0].list, 1);
    EXPECT_TRUE(seen[0].scrolling);
    EXPECT_EQ(seen[0].offset, 0);
    EXPECT_EQ(seen[1].offset, 1);
    EXPECT_EQ(seen[2].offset, 11);
    EXPECT_EQ(seen[3].list, 2);
    EXPECT_EQ(seen[3].offset, 0);
    EXPECT_EQ(seen[4].offset, 3);
    EXPECT_FALSE(seen[5].scrolling);
    EXPECT_EQ(seen[5].list, 0);
    EXPECT_FALSE(seen[6].scrolling);
    EXPECT_FALSE(seen[7].scrolling);
    EXPECT_EQ(seen[7].offset, endOffset);
    // The list must be taller than the 310 pixel view, or reaching the end would prove nothing
    // about scrolling.
    EXPECT_GT(seen[7].height, 310);
}

TEST_F(OptionsTest, PageZeroIsDrawnInTheGameLook) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg").c_str(), 0));
    SetSetting(kSetShowTimer, 1);  // 1085 ticked
    SetSetting(kSetShowTrees, 1);  // 1078 not ticked
    std::vector<uint32_t> probes;
    int staticText = 0, titleText = 0;
    RunOptions([&](int round, ModalDialog& d) {
        if (round == 0) return;  // drawn after the first round
        const Rect f = d.Frame();
        // (1024 - 600) / 2 = 212 and (768 - 420) / 2 = 174.
        EXPECT_EQ(f.left, 212);  // 600 x 420 centred on 1024 x 768
        EXPECT_EQ(f.top, 174);
        const Rect ticked = d.ControlRect(1085), clear = d.ControlRect(1078), ok = d.ControlRect(kDlgOk);
        // The 16 pixel box is centred in the height of its control: in a control 20 high it would
        // start 2 pixels down.
        const int tickedTop = ticked.top + (RectHeight(ticked) - 16) / 2, clearTop = clear.top + (RectHeight(clear) - 16) / 2;
        probes = {
            Pixel(f.left + 30, f.top + 11),          // title strip (set 948)
            Pixel(ticked.left + 4, tickedTop + 4),   // set 14 frame 1: the tick
            Pixel(ticked.left + 7, tickedTop + 3),   // beside the tick: the box's inside
            Pixel(clear.left + 4, clearTop + 4),     // set 14 frame 0: empty
            Pixel(ticked.left, tickedTop),           // the box's frame
            Pixel(ok.left + 18, ok.bottom - 8),      // OK is focused: set 7 frame 3
            Pixel(d.ControlRect(kDlgCancel).left + 18, ok.bottom - 8),  // Cancel: frame 0
        };
        staticText = CountNear(d.ControlRect(1041), kDlgStaticColour, 6);
        // Only the middle 200 of the 600 pixel title strip is searched, x from 412 to 612.
        titleText = CountNear(Rect{f.left + 200, f.top, f.right - 200, f.top + kDialogTitleHeight}, kDlgTitleColour, 6);
        d.Click(kDlgCancel);
    });
    ASSERT_EQ(probes.size(), 7u);
    EXPECT_TRUE(Near(probes[0], 0xFF5A5032u));  // 90, 80, 50
    // A tolerance of 0 asks for the exact colour. The pixel beside the tick must show the
    // background, so a box filled with the tick's colour would fail.
    EXPECT_TRUE(Near(probes[1], kDlgFocusColour, 0));
    EXPECT_TRUE(Near(probes[2], kDlgBackColour, 0));
    EXPECT_TRUE(Near(probes[3], kDlgBackColour, 0));
    EXPECT_TRUE(Near(probes[4], 0xFF28261Eu, 0));  // the sunken box's dark edge
    EXPECT_TRUE(Near(probes[5], 0xFFAA9650u));     // 170, 150, 80
    // The same spot on both buttons, so the difference in colour comes from the focus frame alone.
    EXPECT_TRUE(Near(probes[6], 0xFF786E46u));     // 120, 110, 70
    EXPECT_GT(staticText, 10) << "labels are drawn in the static colour";
    EXPECT_GT(titleText, 10) << "the title is drawn in the title colour";
}
