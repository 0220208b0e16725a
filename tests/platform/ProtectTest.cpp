#include "platform/protect.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "../core/FilesTestSupport.h"

// A damaged key file is replaced, which loses what it sealed: the player is
// told so once, and a key made for the first time says nothing.
TEST(Protect, ADamagedKeyIsReplacedAndThePlayerToldOnce) {
    ScopedTempDir dir;
    const std::string key = dir / "settings.key";
    const std::string notice = "The key file " + key +
                               " was damaged or open to other users; a new one was made. What it sealed (the stored "
                               "lobby password) is lost and must be entered again.\n";
    std::string blob, plain;

    testing::internal::CaptureStderr();
    ASSERT_TRUE(ProtectData(key, "spass", "secret", &blob));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a first key is no news";
    ASSERT_TRUE(UnprotectData(key, "spass", blob, &plain));
    EXPECT_EQ(plain, "secret");

    WriteTextFile(key, "short");  // damaged: not 32 bytes
    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    EXPECT_FALSE(UnprotectData(key, "spass", blob, &plain));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ProtectData(key, "spass", "secret", &blob));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), notice);

    // Open to others: replaced again, without a second notice for this file.
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ProtectData(key, "spass", "secret", &blob));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    struct stat st;
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
