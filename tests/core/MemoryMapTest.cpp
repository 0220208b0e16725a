/*
 * Exercises AutoMemoryMap on real files in a temporary folder: what writing through each mode does
 * to the file, and which system error reaches the caller when a mapping is refused. The mappings
 * live in inner blocks, so each is closed by its destructor before the file is read back.
 */
#include "core/MemoryMap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "FilesTestSupport.h"

TEST(AutoMemoryMap, MapsInEachMode) {
    ScopedTempDir dir;
    const std::string path = dir / "bank.gdg";
    WriteTextFile(path, "abcd");
    {
        AutoMemoryMap map(path.c_str(), 0);
        ASSERT_EQ(map.Size(), 4u);
        EXPECT_EQ(std::memcmp(map.Data(), "abcd", 4), 0);
    }
    {
        AutoMemoryMap copy(path.c_str(), 1);
        static_cast<char*>(copy.Data())[0] = 'X';  // stays in memory
    }
    EXPECT_EQ(ReadTextFile(path), "abcd");
    {
        // Mode 2 writes through to the file: "abcd" becomes "Ybcd", while the 'X' written in mode
        // 1 never got there.
        AutoMemoryMap write(path.c_str(), 2);
        static_cast<char*>(write.Data())[0] = 'Y';
    }
    EXPECT_EQ(ReadTextFile(path), "Ybcd");
    // Names resolve case-insensitively like every other file of the game.
    AutoMemoryMap upper((dir / "BANK.GDG").c_str(), 0);
    EXPECT_EQ(upper.Size(), 4u);
}

TEST(AutoMemoryMap, ThrowsWithTheSystemCodeAndText) {
    ScopedTempDir dir;
    WriteTextFile(dir / "empty", "");
    struct Case {
        std::string path;
        int mode;
        int code;
    };
    const Case cases[] = {
        {dir / "missing", 0, ENOENT},
        {dir / "empty", 0, EINVAL},
        {dir.path(), 0, EINVAL},  // a folder is not a file
        {dir / "empty", 3, EINVAL},
    };
    for (const Case& c : cases) {
        try {
            AutoMemoryMap map(c.path.c_str(), c.mode);
            ADD_FAILURE() << c.path << " mapped";
        } catch (const QVException& base) {
            // The cast proves that the object caught by its base class is the type that carries a
            // system code.
            const auto* e = dynamic_cast<const QVWinException*>(&base);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Code(), c.code) << c.path;
            EXPECT_STREQ(e->Message(), std::strerror(c.code));
        }
    }
}

TEST(AutoMemoryMap, RefusesFilesOfFourGibibytesOrMore) {
    ScopedTempDir dir;
    const std::string path = dir / "huge";
    // truncate does not create a file, so an empty one is made first and then stretched to 2^32
    // bytes.
    WriteTextFile(path, "");
    // A sparse file: no disk space is used.
    ASSERT_EQ(::truncate(path.c_str(), 0x100000000LL), 0);
    try {
        AutoMemoryMap map(path.c_str(), 0);
        ADD_FAILURE() << "mapped a 4 GiB file";
    } catch (const QVWinException& e) {
        EXPECT_EQ(e.Code(), EFBIG);
    }
}
