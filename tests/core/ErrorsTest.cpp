/*
 * Drives fatal errors, warnings and assertions through a message box provider that records the
 * requests and returns scripted button ids. The error state is shared by the whole process, so
 * each test first makes a BoxRecorder, which resets that state at both ends of its life. Ending
 * the program arrives here as a thrown ProcessExitRequest, so a test can go on and look at the
 * flags afterwards.
 */
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
// Records every box and answers from a script.
struct BoxRecorder {
    std::vector<MessageBoxRequest> shown;
    std::vector<int> answers;
    size_t next = 0;

    BoxRecorder() {
        ResetErrorStateForTests();
        // The provider holds a pointer to this recorder, so it has to be removed in the destructor
        // before the recorder is gone.
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            shown.push_back(r);
            // A box shown from inside another reports what the flags say then.
            return next < answers.size() ? answers[next++] : kIdOk;
        });
    }
    ~BoxRecorder() {
        SetMessageBoxAnswerProvider({});
        ResetErrorStateForTests();
    }
};
}  // namespace

TEST(Errors, FatalErrorShowsOnceAndEndsWithFailure) {
    BoxRecorder boxes;
    try {
        FatalError("disk on fire");
        FAIL() << "FatalError returned";
    } catch (const ProcessExitRequest& e) {
        EXPECT_NE(e.code, 0);
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "disk on fire");
    EXPECT_TRUE(IsFatalErrorInProgress());
    // Once fatal, every later report is silent and returns.
    FatalError("again");
    WarningMessage("late warning");
    EXPECT_EQ(ShowAssertion("late", "x.cpp", 1), 2);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(Errors, WarningReturnsAndClearsTheBoxFlag) {
    BoxRecorder boxes;
    WarningMessage("careful");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(IsMessageBoxShowing());
    EXPECT_FALSE(IsFatalErrorInProgress());
}

TEST(Errors, AssertionIsSuppressedWhileAnotherBoxIsUp) {
    BoxRecorder boxes;
    int nested = -1;
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.shown.push_back(r);
        // Just the first box raises the inner assertion, so a failing suppression would show up as
        // a second box and not as endless nesting.
        if (boxes.shown.size() == 1) nested = ShowAssertion("inner", "a.cpp", 2);
        return kIdOk;
    });
    WarningMessage("outer");
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(Errors, AssertionReportIsWholeCopiedAndContinues) {
    BoxRecorder boxes;
    // A copy answer brings the box back: two copies and one ignore make three boxes and raise the
    // copy count by 2.
    boxes.answers = {10003, 10003, kIdOk};  // copy, copy, ignore
    std::string longMessage(200, 'm');
    const int copiesBefore = AssertionReportCopies();  // the count is the process's
    EXPECT_EQ(ShowAssertion(longMessage, "src/UI/GuiLayout.cpp", 77), 2);
    const AssertionReport& report = LastAssertionReport();
    EXPECT_EQ(report.message, longMessage) << "never cut";
    EXPECT_NE(report.location.find("GuiLayout"), std::string::npos);
    EXPECT_NE(report.location.find("77"), std::string::npos);
    EXPECT_NE(report.location.find(" VER: " + GetGameVersionString()), std::string::npos);
    EXPECT_NE(report.clipboard.find(report.message), std::string::npos);
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(AssertionReportCopies() - copiesBefore, 2);
    EXPECT_FALSE(IsMessageBoxShowing());
}

TEST(Errors, AssertionEndButtonEndsTheProgram) {
    BoxRecorder boxes;
    boxes.answers = {kIdCancel};
    EXPECT_THROW(ShowAssertion("fatal layout", "a.cpp", 3), ProcessExitRequest);
    EXPECT_TRUE(IsFatalErrorInProgress());
}
