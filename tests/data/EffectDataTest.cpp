// The effect table FXData.fx: the image's layout, a good table read back
// field for field, every damaged image refused with its reason (and through
// the fatal data error with string 2061), and the chains a start follows.
#include "data/EffectData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/writers/BattleViewFormats.h"
#include "../../tools/writers/DrawingFormats.h"
#include "core/Archive.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
using battle_view_formats::WriteEffectData;

// A small table: kind 0 (a ground fire, two sequences, the last looping),
// kind 7 (an impact chaining smoke kind 9), kind 9 (smoke); sequence 5 has
// a frame count of 0.
std::unique_ptr<EffectData> SampleTable() {
    auto d = std::make_unique<EffectData>();
    // The fields in order are the class, the number of sequences, up to eight sequence indices and
    // three chained kinds. An unused chain slot holds -1, while unused index slots stay 0, so only
    // the count tells how many indices are real.
    d->kinds[0] = EffectKind{1, 2, {3, 4}, {-1, -1, -1}};
    d->kinds[7] = EffectKind{4, 1, {6}, {9, -1, -1}};
    d->kinds[9] = EffectKind{7, 1, {5}, {-1, -1, -1}};
    // The last kind sits on the limits a good table may reach: a negative class, all eight index
    // slots in use, the lowest and highest sequence index (0 and 255), and a chain to itself.
    d->kinds[95] = EffectKind{-3, 8, {255, 0, 1, 2, 3, 4, 5, 6}, {95, 0, -1}};
    EffectSequenceDef& fire = d->sequences[3];
    fire.name = "fire_start";
    fire.framesPerSecond = 12;
    fire.frameCount = 3;
    for (int i = 0; i < 3; ++i) {
        // Each frame gets its own values, (8,-2), (9,-3), (10,-4), so frames read in the wrong
        // order or a swapped x and y show up, and the negative y checks the sign.
        fire.hotSpot[i] = EffectPoint{8 + i, -2 - i};
        fire.size[i] = EffectPoint{16 + i, 24};
    }
    fire.runToEnd = true;
    EffectSequenceDef& loop = d->sequences[4];
    loop.name = std::string(27, 'L');  // the longest name that keeps its terminator
    loop.framesPerSecond = 8;
    loop.frameCount = 64;
    // 64 frames and a width of 4096 are the largest accepted; the damaged cases below try 65 and
    // 4097.
    for (int i = 0; i < 64; ++i) loop.size[i] = EffectPoint{4096, 1};
    loop.loop = true;
    d->sequences[5].name = "smoke";
    d->sequences[5].frameCount = 0;
    d->sequences[6].name = "blast";
    d->sequences[6].frameCount = 1;
    // A frame of 0 x 0 is still accepted; only a negative size or one above the limit is refused.
    d->sequences[6].size[0] = EffectPoint{0, 0};
    return d;
}

int32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian. The top byte is made unsigned before its shift, so a byte of 0x80 or more
    // does not run into the sign bit of an int, and FF FF FF FF comes out as -1. Nothing checks
    // the bounds: at + 3 must lie inside the vector.
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void Set32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    battle_view_formats::Set32(b, at, static_cast<uint32_t>(v));
}

// Within a kind the class is at 0, the count at 4, the eight indices from 8 and the three chains
// from 40, which makes 52 bytes. An index one past the end is allowed here and gives the end of
// the table.
size_t KindAt(int k) { return kEffectKindTableOffset + kEffectKindSize * k; }
size_t SequenceAt(int s) { return kEffectSequenceTableOffset + kEffectSequenceSize * s; }
}  // namespace

// The offsets are written out as plain numbers, because a test that only writes and reads back
// would miss a shift made by both the writer and the parser.
TEST(EffectData, ImageLayout) {
    const std::vector<uint8_t> image = WriteEffectData(*SampleTable());
    // 5004 + 256 x 1088 = 283532. This has to hold before the fixed offsets below may index the
    // image.
    ASSERT_EQ(image.size(), 283532u);
    EXPECT_EQ(KindAt(96), 5004u);
    EXPECT_EQ(SequenceAt(256), 283532u);
    // Kind 7 at 12 + 7 x 52 = 376: class, count, first index, first chain.
    EXPECT_EQ(Read32(image, 376), 4);
    EXPECT_EQ(Read32(image, 380), 1);
    EXPECT_EQ(Read32(image, 384), 6);
    // The chains follow all eight index slots, used or not: 376 + 8 + 8 x 4 = 416.
    EXPECT_EQ(Read32(image, 416), 9);
    EXPECT_EQ(Read32(image, 420), -1);
    // Sequence 3 at 5004 + 3 x 1088 = 8268: name, rate 28, count 32, first hot
    // spot 44, first size 572, flags 1084 and 1085.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[8268])), "fire_start");
    EXPECT_EQ(Read32(image, 8268 + 28), 12);
    EXPECT_EQ(Read32(image, 8268 + 32), 3);
    EXPECT_EQ(Read32(image, 8268 + 44), 8);
    EXPECT_EQ(Read32(image, 8268 + 48), -2);
    // Points are stored as x, y pairs of 8 bytes, so 44 + 8 is the x of frame 1, which the sample
    // sets to 8 + 1.
    EXPECT_EQ(Read32(image, 8268 + 52), 9);
    EXPECT_EQ(Read32(image, 8268 + 572), 16);
    EXPECT_EQ(Read32(image, 8268 + 576), 24);
    // The first flag is the loop, the second the run to the end. Sequence 3 sets only the second,
    // so swapped flags would fail here.
    EXPECT_EQ(image[8268 + 1084], 0);
    EXPECT_EQ(image[8268 + 1085], 1);
}

TEST(EffectData, GoodTableReadsBackExactly) {
    const auto table = SampleTable();
    std::vector<uint8_t> image = WriteEffectData(*table);
    image.resize(image.size() + 100, 0xEE);  // bytes past the table are not read
    auto back = std::make_unique<EffectData>();
    std::string reason;
    ASSERT_TRUE(ParseEffectData(image.data(), image.size(), back.get(), &reason)) << reason;
    for (int k = 0; k < kEffectKindCount; ++k) {
        const EffectKind &a = back->kinds[k], &b = table->kinds[k];
        EXPECT_EQ(a.listClass, b.listClass) << k;
        EXPECT_EQ(a.sequenceCount, b.sequenceCount) << k;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(a.sequences[i], b.sequences[i]) << k;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(a.chained[i], b.chained[i]) << k;
    }
    for (int s = 0; s < kEffectSequenceCount; ++s) {
        const EffectSequenceDef &a = back->sequences[s], &b = table->sequences[s];
        EXPECT_EQ(a.name, b.name) << s;
        // A stored rate of 0 (every sequence but 3 and 4) reads as 1.
        EXPECT_EQ(a.framesPerSecond, s == 3 ? 12 : s == 4 ? 8 : 1) << s;
        EXPECT_EQ(a.frameCount, b.frameCount) << s;
        // All 64 slots are compared, not just those below the frame count, so the unused ones must
        // match the sample too.
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(a.hotSpot[i].x, b.hotSpot[i].x) << s;
            EXPECT_EQ(a.hotSpot[i].y, b.hotSpot[i].y) << s;
            EXPECT_EQ(a.size[i].x, b.size[i].x) << s;
            EXPECT_EQ(a.size[i].y, b.size[i].y) << s;
        }
        EXPECT_EQ(a.loop, b.loop) << s;
        EXPECT_EQ(a.runToEnd, b.runToEnd) << s;
    }
    // Lists by class: 0..2 list 0, 3..5 list 1, above 5 and negative list 2.
    EXPECT_EQ(back->kinds[0].List(), 0);
    EXPECT_EQ(back->kinds[7].List(), 1);
    EXPECT_EQ(back->kinds[9].List(), 2);
    EXPECT_EQ(back->kinds[95].List(), 2);
    EXPECT_EQ(EffectKind{2}.List(), 0);
    EXPECT_EQ(EffectKind{3}.List(), 1);
    EXPECT_EQ(EffectKind{5}.List(), 1);
    EXPECT_EQ(EffectKind{6}.List(), 2);

    // A negative rate reads as 1 too.
    Set32(image, SequenceAt(3) + 28, -5);
    // The same table object is filled again. Sequence 3 held the rate 12 from the first parse, so
    // a 1 proves that the second parse wrote it.
    ASSERT_TRUE(ParseEffectData(image.data(), image.size(), back.get(), &reason)) << reason;
    EXPECT_EQ(back->sequences[3].framesPerSecond, 1);
}

// Each case spoils a good image in one place and expects the exact message, which names the kind
// or sequence, the bad value and mostly the allowed range.
TEST(EffectData, DamagedImagesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    // The damage also lands on entries the sample leaves alone, such as kind 60 and sequence 200,
    // since every entry is checked whether or not anything refers to it. An index is only checked
    // within its kind's count, so those cases use kinds 0 and 95, with two and eight indices. In
    // the width case 572 + 16 is the width of frame 2, whose height stays 24.
    const std::vector<Case> cases = {
        {"one byte short", [](auto& b) { b.pop_back(); }, "FXData.fx holds 283531 of its 283532 bytes"},
        {"empty", [](auto& b) { b.clear(); }, "FXData.fx holds 0 of its 283532 bytes"},
        {"sequence count 9", [](auto& b) { Set32(b, KindAt(12) + 4, 9); },
         "effect kind 12: sequence count 9 is outside 0..8"},
        {"sequence count -1", [](auto& b) { Set32(b, KindAt(0) + 4, -1); },
         "effect kind 0: sequence count -1 is outside 0..8"},
        {"sequence index 256", [](auto& b) { Set32(b, KindAt(0) + 8 + 4, 256); },
         "effect kind 0: sequence index 256 is outside 0..255"},
        {"sequence index -1", [](auto& b) { Set32(b, KindAt(95) + 8 + 28, -1); },
         "effect kind 95: sequence index -1 is outside 0..255"},
        {"chained kind 96", [](auto& b) { Set32(b, KindAt(7) + 40, 96); },
         "effect kind 7: chained kind 96 is neither -1 nor 0..95"},
        {"chained kind -2", [](auto& b) { Set32(b, KindAt(60) + 48, -2); },
         "effect kind 60: chained kind -2 is neither -1 nor 0..95"},
        {"name of 28 characters", [](auto& b) { std::memset(&b[SequenceAt(200)], 'a', 28); },
         "effect sequence 200: the member name is not terminated within 28 bytes"},
        {"frame count 65", [](auto& b) { Set32(b, SequenceAt(4) + 32, 65); },
         "effect sequence 4: frame count 65 is outside 0..64"},
        {"frame count -1", [](auto& b) { Set32(b, SequenceAt(255) + 32, -1); },
         "effect sequence 255: frame count -1 is outside 0..64"},
        {"frame width 4097", [](auto& b) { Set32(b, SequenceAt(3) + 572 + 16, 4097); },
         "effect sequence 3: frame 2 has the size 4097 x 24"},
        {"frame height -1", [](auto& b) { Set32(b, SequenceAt(6) + 572 + 4, -1); },
         "effect sequence 6: frame 0 has the size 0 x -1"},
    };
    const std::vector<uint8_t> good = WriteEffectData(*SampleTable());
    auto out = std::make_unique<EffectData>();
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage of one from hiding that of the next, as the
        // parser is expected to report a single reason.
        std::vector<uint8_t> image = good;
        c.damage(image);
        std::string reason;
        EXPECT_FALSE(ParseEffectData(image.data(), image.size(), out.get(), &reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // Unused index slots, and the sizes of frames past the count, are not read.
    std::vector<uint8_t> image = good;
    // Kind 7 has one sequence, so its second slot may hold 9999. Sequence 3 has frames 0 to 2, so
    // the width at 572 + 8 x 3 belongs to frame 3 and may be negative.
    Set32(image, KindAt(7) + 8 + 4, 9999);
    Set32(image, SequenceAt(3) + 572 + 8 * 3, -7);
    std::string reason;
    EXPECT_TRUE(ParseEffectData(image.data(), image.size(), out.get(), &reason)) << reason;
}

// Through the archive: a good member loads; a damaged or missing one ends
// the program with string 2061 and the reason.
TEST(EffectData, ArchiveMemberAndTheFatalPath) {
    // The strings must be loaded first, because the expected head of the message is looked up by
    // its number further down.
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("varnok-fx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto archiveWith = [&](const char* name, std::vector<drawing_formats::Member> members) {
        const std::string path = (dir / name).string();
        const auto bytes = drawing_formats::WriteArchive(members);
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the file is complete before its path is returned and opened.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    std::vector<uint8_t> good = WriteEffectData(*SampleTable());
    std::vector<uint8_t> damaged = good;
    Set32(damaged, SequenceAt(4) + 32, 100);
    const std::string goodPath = archiveWith("good.azp", {{"FXData.fx", good}});
    const std::string damagedPath = archiveWith("damaged.azp", {{"FXData.fx", damaged}});
    // The first 5004 bytes are the header and all the kinds without a single sequence, so the size
    // check has to refuse them.
    const std::string shortPath =
        archiveWith("short.azp", {{"FXData.fx", std::vector<uint8_t>(good.begin(), good.begin() + 5004)}});
    // The contents are good but the member has another name, so the lookup itself fails.
    const std::string missingPath = archiveWith("missing.azp", {{"other.fx", good}});

    {
        ZFile archive(goodPath);
        ASSERT_TRUE(archive.IsOpen());
        ASSERT_TRUE(LoadEffectTable(&archive));
        ASSERT_NE(EffectTable(), nullptr);
        EXPECT_EQ(EffectTable()->sequences[3].name, "fire_start");
        EXPECT_EQ(EffectTable()->kinds[7].chained[0], 9);
        // The table stays reachable through EffectTable() until it is freed. Without this call the
        // null checks after the failed loads below would see this table.
        FreeEffectTable();
        EXPECT_EQ(EffectTable(), nullptr);
    }

    const std::string head = GetStringRef(kEffectTableDamagedString);
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {damagedPath, "effect sequence 4: frame count 100 is outside 0..64"},
        {shortPath, "FXData.fx holds 5004 of its 283532 bytes"},
        {missingPath, "FXData.fx cannot be read from the effects archive"},
    };
    for (const Case& c : cases) {
        // Both start values are impossible results, so a load that shows no box or returns
        // normally fails the checks below.
        std::string shown = "<no box>";
        int code = -1;
        ResetErrorStateForTests();
        SetMessageBoxAnswerProvider([&shown](const MessageBoxRequest& r) {
            shown = r.text;
            return kIdOk;
        });
        ZFile archive(c.path);
        ASSERT_TRUE(archive.IsOpen()) << c.path;
        // In the tests the end of the program arrives as an exception carrying the exit code.
        try {
            LoadEffectTable(&archive);
        } catch (const ProcessExitRequest& e) {
            code = e.code;
        }
        // The provider holds a reference to the local string of this pass and must be removed
        // before that string goes away.
        SetMessageBoxAnswerProvider({});
        ResetErrorStateForTests();
        EXPECT_EQ(code, 1) << c.path;
        // Only the start of the text is compared: the string, a line break and the reason. The
        // rest holds a path that differs from run to run.
        EXPECT_EQ(shown.substr(0, head.size() + 1 + c.reason.size()), head + "\n" + c.reason) << c.path;
        // The line naming the archive follows.
        EXPECT_NE(shown.find(c.path), std::string::npos) << shown;
        EXPECT_EQ(EffectTable(), nullptr);
    }
    std::filesystem::remove_all(dir);
}

TEST(EffectData, ChainsFollowDepthFirstWithoutRepeats) {
    auto d = std::make_unique<EffectData>();
    // A default kind must chain nothing: kind 95 is left as it is here and is expected to start
    // only itself.
    for (EffectKind& k : d->kinds) k = EffectKind{};
    d->kinds[7].chained[0] = 3;   // 7 -> 3 -> 7: a cycle
    d->kinds[3].chained[0] = 7;
    d->kinds[8].chained[1] = 8;   // a self-chain
    // Kind 21 is named twice but starts once, and its own chain to 23 comes before 22, the next
    // slot of kind 20.
    d->kinds[20] = EffectKind{0, 0, {}, {21, 22, 21}};
    d->kinds[21].chained[0] = 23;
    // From 30 the walk stops at 34, though 34 chains 35. From 36 it reaches 40, also four levels
    // down.
    for (int k = 30; k < 40; ++k) d->kinds[k].chained[2] = k + 1;  // a long chain
    d->kinds[0].chained[0] = 2;
    d->kinds[2].chained[0] = 0;   // reaches kind 0 again: with a variant above 1 that is kind 1
    d->kinds[1].chained[0] = 5;

    struct Case {
        int kind;
        int variant;
        std::vector<int> started;
    } cases[] = {
        {7, 0, {7, 3}},
        {3, 0, {3, 7}},
        {8, 0, {8}},
        {20, 0, {20, 21, 23, 22}},
        {30, 0, {30, 31, 32, 33, 34}},  // four levels below the kind started
        {36, 0, {36, 37, 38, 39, 40}},
        {0, 0, {0, 2}},
        {0, 1, {0, 2}},
        {0, 2, {1, 5}},
        {2, 2, {2, 1, 5}},
        {-1, 0, {}},
        {96, 0, {}},
        {95, 0, {95}},
    };
    for (const Case& c : cases) {
        // One entry for each kind is enough room, since no kind is started twice.
        int out[kEffectKindCount];
        const int n = EffectChainKinds(*d, c.kind, c.variant, out);
        // A kind outside 0..95 gives a count of 0 and so an empty list.
        EXPECT_EQ(std::vector<int>(out, out + n), c.started) << c.kind << " variant " << c.variant;
    }
}

// The demo Effects.azp (tools/mkbattlegfx): FXData.fx of exactly 283,532
// bytes, read by the game's reader; every kind the code starts (0..8, 11..60)
// names sequences whose members hold their frames; one member in format 969;
// kind 7 chains a smoke kind, and no kind that only the view starts chains
// one that lights.
TEST(EffectData, DemoEffectsArchive) {
    ZFile archive(std::string(VARNOK_GAME_DIR) + "/LocalFX/Effects.azp");
    ASSERT_TRUE(archive.IsOpen());
    std::vector<uint8_t> image;
    ASSERT_TRUE(archive.ReadMember("FXData.fx", &image));
    EXPECT_EQ(image.size(), 283532u);
    auto table = std::make_unique<EffectData>();
    std::string reason;
    ASSERT_TRUE(ParseEffectData(image.data(), image.size(), table.get(), &reason)) << reason;
    // The first sequence definition starts at 5004.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[5004])), table->sequences[0].name);

    int format969 = 0;
    for (int k = 0; k <= 60; ++k) {
        const EffectKind& kind = table->kinds[k];
        if (k == 9 || k == 10) continue;
        EXPECT_GE(kind.sequenceCount, 1) << "kind " << k;
        for (int i = 0; i < kind.sequenceCount; ++i) {
            const EffectSequenceDef& def = table->sequences[kind.sequences[i]];
            std::vector<uint8_t> member;
            ASSERT_TRUE(archive.ReadMember(def.name.c_str(), &member)) << def.name;
            ASSERT_GE(member.size(), 12u) << def.name;
            // A member starts with its format, the size of its data and its frame count, followed
            // by a 4-byte offset for each frame and then the data.
            const int32_t format = Read32(member, 0), dataSize = Read32(member, 4), frames = Read32(member, 8);
            EXPECT_TRUE(format == 969 || format == 970) << def.name;
            // The member may hold more frames than the definition plays, but not fewer.
            ASSERT_GE(frames, def.frameCount) << def.name;
            ASSERT_EQ(member.size(), 12u + 4u * frames + static_cast<uint32_t>(dataSize)) << def.name;
            for (int f = 0; f < def.frameCount; ++f) {
                // The offset counts from the start of the data, and a frame needs 4 bytes for each
                // pixel: 16 x 24 takes 1536. The sum is done in 64 bits so that a large offset
                // cannot wrap and pass the check.
                const int64_t end = Read32(member, 12 + 4 * f) + int64_t{4} * def.size[f].x * def.size[f].y;
                EXPECT_LE(end, dataSize) << def.name << " frame " << f;
                EXPECT_GT(def.size[f].x * def.size[f].y, 0) << def.name;
            }
            if (format == 969 && i == 0) ++format969;
        }
    }
    EXPECT_GE(format969, 1);
    EXPECT_EQ(table->kinds[7].chained[0], 8);
    const std::vector<int> lighting = {2, 4, 36, 47, 48, 49, 5, 37, 50, 51, 52, 6, 7, 38, 53, 54, 55, 43, 56, 57, 58, 59, 60};
    for (int k : {11, 19, 27, 34, 35, 39, 40, 41, 42}) {
        int started[kEffectKindCount];
        // The list begins with the kind itself, so the check covers k as well as what it chains.
        const int n = EffectChainKinds(*table, k, 0, started);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(std::count(lighting.begin(), lighting.end(), started[i]), 0) << k << " starts " << started[i];
    }
}
