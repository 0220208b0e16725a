#include <gtest/gtest.h>

#include "platform/process.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A test that reaches the process end sees an exception, never an exit.
    InstallThrowingExitHook();
    return RUN_ALL_TESTS();
}
