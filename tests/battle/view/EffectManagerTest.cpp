// The effect manager: effects stepped on the frame clock and the pacing
// factor, ended on the battle clock; chains; the three lists drawn in order,
// newest first; sequence members that cannot be played end the program with
// 2059; the flame jets on the system clock.
#include "battle/view/EffectManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleViewFormats.h"
#include "../../../tools/writers/DrawingFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "gfx/DrawRecorder.h"
#include "gfx/RotatedSprite.h"
#include "gfx/TexturePicture.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
using battle_view_formats::WriteEffectSequenceMember;

// The solid colour of frame f of sequence s.
uint32_t FrameColour(int s, int f) { return 0xFF000000u | (40u * s + 10) << 16 | (50u * f + 20) << 8 | 0x30u; }

struct SeqPlan {
    const char* name;
    int fps, frames, w, h, hotX, hotY;
    bool loop, runToEnd;
};
// Sequences 0..5 play; 10..14 are members that cannot be played.
const SeqPlan kPlans[] = {
    {"fx_a", 10, 3, 4, 4, 1, 2, false, false},    {"fx_loop", 10, 2, 2, 2, 0, 0, true, false},
    {"fx_run", 10, 4, 3, 3, 1, 1, false, true},   {"fx_long", 10, 64, 1, 1, 0, 0, false, false},
    {"fx_969", 10, 1, 2, 2, 0, 0, false, false},  {"fx_empty", 10, 0, 0, 0, 0, 0, false, false},
};

std::unique_ptr<EffectData> TestTable() {
    auto d = std::make_unique<EffectData>();
    for (int s = 0; s < 6; ++s) {
        const SeqPlan& p = kPlans[s];
        EffectSequenceDef& def = d->sequences[s];
        def.name = p.name;
        def.framesPerSecond = p.fps;
        def.frameCount = p.frames;
        for (int f = 0; f < p.frames; ++f) {
            def.size[f] = EffectPoint{p.w, p.h};
            def.hotSpot[f] = EffectPoint{p.hotX, p.hotY};
        }
        def.loop = p.loop;
        def.runToEnd = p.runToEnd;
    }
    const char* bad[] = {"bad_short", "bad_offset", "bad_format", "missing", "bad_data"};
    for (int i = 0; i < 5; ++i) {
        EffectSequenceDef& def = d->sequences[10 + i];
        def.name = bad[i];
        def.framesPerSecond = 10;
        def.frameCount = 3;
        for (int f = 0; f < 3; ++f) def.size[f] = EffectPoint{2, 2};
    }
    auto kind = [&](int k, int listClass, std::vector<int> seqs, std::vector<int> chains = {}) {
        EffectKind& e = d->kinds[k];
        e.listClass = listClass;
        e.sequenceCount = static_cast<int32_t>(seqs.size());
        for (size_t i = 0; i < seqs.size(); ++i) e.sequences[i] = seqs[i];
        for (size_t i = 0; i < chains.size(); ++i) e.chained[i] = chains[i];
    };
    kind(0, 0, {0});
    kind(1, 1, {0, 1});  // a ground fire ending in a loop
    kind(2, 2, {1});     // a building fire
    kind(4, 4, {2, 0});  // first sequence runs to its end
    kind(6, 7, {0});     // a flash on top
    kind(8, 3, {0, 2});
    kind(9, 0, {});
    kind(10, 0, {1, 0});  // a looping sequence that is not the last
    kind(20, 0, {3});
    kind(21, 0, {4});
    kind(30, 6, {0}, {31, 30});  // a cycle through 31 and 32, and a self-chain
    kind(31, 6, {0}, {30, 32});
    kind(32, 6, {0}, {30});
    kind(61, 0, {5});  // beyond the preloaded kinds
    for (int i = 0; i < 5; ++i) kind(70 + i, 0, {10 + i});
    return d;
}

// The archive of the test table's members, damaged ones included.
std::vector<drawing_formats::Member> TestMembers() {
    std::vector<drawing_formats::Member> members;
    for (int s = 0; s < 6; ++s) {
        const SeqPlan& p = kPlans[s];
        std::vector<std::vector<uint32_t>> frames;
        for (int f = 0; f < p.frames; ++f)
            frames.emplace_back(static_cast<size_t>(p.w) * p.h, FrameColour(s, f));
        if (s == 4) {
            // 969: red, green, blue (5 bits from the low byte up) and a transparency 0..32 on top.
            frames = {{0x0008101Fu, 0x20000000u, 0x00001F00u, 0x101F1F1Fu}};
            members.push_back({p.name, WriteEffectSequenceMember(kEffectFormat555Alpha, frames)});
            continue;
        }
        members.push_back({p.name, WriteEffectSequenceMember(kEffectFormatArgb, frames)});
    }
    const std::vector<uint32_t> px(4, 0xFFFFFFFFu);
    members.push_back({"bad_short", WriteEffectSequenceMember(kEffectFormatArgb, {px, px})});
    auto offset = WriteEffectSequenceMember(kEffectFormatArgb, {px, px, px});
    battle_view_formats::Set32(offset, 12 + 8, 33);  // frame 2 at 33: its 16 bytes end past the 48 of data
    members.push_back({"bad_offset", offset});
    members.push_back({"bad_format", WriteEffectSequenceMember(971, {px, px, px})});
    auto data = WriteEffectSequenceMember(kEffectFormatArgb, {px, px, px});
    battle_view_formats::Set32(data, 4, 49);  // one byte more data than the member holds
    members.push_back({"bad_data", data});
    return members;
}

class EffectManagerTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("varnok-effects-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / "Effects.azp").string();
        const auto bytes = drawing_formats::WriteArchive(TestMembers());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        archive_ = std::make_unique<ZFile>(path);
        ASSERT_TRUE(archive_->IsOpen());
        ViewClocks clocks;
        clocks.frameMs = [this] { return frame_; };
        clocks.systemMs = [this] { return system_; };
        clocks.pacing = [this] { return pacing_; };
        SetViewClocks(clocks);
        ResetViewState();
        SetViewMapSize(2000, 2000);
        PlaceView(Rect{0, 0, kWidth, kHeight}, 0, 0);
        BeginViewFrame();
        table_ = TestTable();
        fx_ = std::make_unique<EffectManager>(*table_, archive_.get());
    }

    void TearDown() override {
        fx_.reset();
        archive_.reset();
        SetViewClocks(ViewClocks{});
        ResetViewState();
        std::filesystem::remove_all(dir_);
        DrawingTest::TearDown();
    }

    // One frame at frame clock `ms` and battle clock `time`: step only.
    void StepAt(uint32_t ms, int32_t time = 0) {
        frame_ = ms;
        BeginViewFrame();
        fx_->DrawAll(time, false);
    }
    void SpawnAt(uint32_t ms, int kind, int32_t startTime, int32_t duration, int x = 0, int y = 0) {
        frame_ = ms;
        BeginViewFrame();
        fx_->Spawn(kind, x, y, startTime, duration);
    }

    std::filesystem::path dir_;
    std::unique_ptr<ZFile> archive_;
    std::unique_ptr<EffectData> table_;
    std::unique_ptr<EffectManager> fx_;
    uint32_t frame_ = 1000;
    uint32_t system_ = 10000;
    float pacing_ = 1.0f;
};

struct Expect {
    uint32_t ms;
    int sequence;  // the place in the kind's sequences; -1 finished and gone
    int frame;
};

void ExpectSteps(const std::function<void(uint32_t)>& step, const EffectManager& fx, int list,
                 const std::vector<Expect>& steps) {
    for (const Expect& e : steps) {
        step(e.ms);
        if (e.sequence < 0) {
            EXPECT_TRUE(fx.List(list).empty()) << "at " << e.ms;
            continue;
        }
        ASSERT_EQ(fx.List(list).size(), 1u) << "at " << e.ms;
        const LiveEffect& live = fx.List(list)[0];
        EXPECT_EQ(live.currentSequence, e.sequence) << "at " << e.ms;
        EXPECT_EQ(fx.CurrentFrame(live), e.frame) << "at " << e.ms;
    }
}
}  // namespace

// Duration -1 plays every sequence once; the last, looping, repeats until
// the manager is freed. The first step of a sequence shows its frame 0.
TEST_F(EffectManagerTest, DurationMinusOnePlaysAllThenLoopsTheLast) {
    SpawnAt(1000, 1, 0, -1);
    ExpectSteps([this](uint32_t ms) { StepAt(ms, 5000); }, *fx_, 0,
                {{1000, 0, 0}, {1150, 0, 1}, {1300, 0, 2}, {1450, 1, 0}, {1600, 1, 0}, {1750, 1, 1},
                 {1800, 1, 1}, {1900, 1, 0}, {100000, 1, 1}});
    EXPECT_EQ(fx_->List(0)[0].endTime, -1);
    EXPECT_TRUE(fx_->List(0)[0].runToEnd);
    // The shared sequence holds no frame: a second effect of the same kind starts at 0.
    SpawnAt(100000, 1, 0, -1);
    StepAt(100000);
    EXPECT_EQ(fx_->CurrentFrame(fx_->List(0)[1]), 0);
    EXPECT_EQ(fx_->CurrentFrame(fx_->List(0)[0]), 1);
    fx_->FreeSequences();
    EXPECT_EQ(fx_->LiveCount(), 0u);
    EXPECT_EQ(fx_->Sequence(0), nullptr);
}

// The loop flag repeats only the effect's last sequence: a looping sequence
// before another plays once.
TEST_F(EffectManagerTest, OnlyTheLastSequenceLoops) {
    SpawnAt(1000, 10, 0, -1);
    ExpectSteps([this](uint32_t ms) { StepAt(ms); }, *fx_, 0,
                {{1000, 0, 0}, {1150, 0, 1}, {1300, 1, 0}, {1450, 1, 0}, {1550, 1, 2}, {1700, -1, 0}});
}

// A first sequence with the run-to-end flag plays to its end before the end
// time is looked at; the next one stops at once past it.
TEST_F(EffectManagerTest, RunToEndPlaysTheSequenceBeforeTheEndTime) {
    SpawnAt(1000, 4, 100, 2);  // ends at battle clock 102
    EXPECT_EQ(fx_->List(1)[0].endTime, 102);
    ExpectSteps([this](uint32_t ms) { StepAt(ms, 105); }, *fx_, 1,
                {{1000, 0, 0}, {1150, 0, 1}, {1300, 0, 2}, {1450, 0, 3}, {1600, 1, 0}, {1750, -1, 0}});

    // Without the flag an effect past its end time ends at its first step;
    // before it, or with duration -1, it plays.
    struct Case {
        int32_t duration, time;
        size_t live;
    } cases[] = {{2, 105, 0}, {2, 101, 1}, {-1, 105, 1}};
    for (const Case& c : cases) {
        fx_->FreeSequences();
        SpawnAt(2000, 6, 100, c.duration);
        StepAt(2000, c.time);
        EXPECT_EQ(fx_->List(2).size(), c.live) << c.duration << " at " << c.time;
    }
}

// A long frame past the end of a sequence starts the next at frame 0; the
// excess is dropped.
TEST_F(EffectManagerTest, LongFrameJumpStartsTheNextSequenceAtZero) {
    SpawnAt(1000, 8, 0, -1);
    ExpectSteps([this](uint32_t ms) { StepAt(ms); }, *fx_, 1,
                {{1000, 0, 0}, {61000, 1, 0}, {61150, 1, 0}, {61300, 1, 3}, {61400, -1, 0}});
    // A jump far past any count (over 2^31 frames at this rate) ends the effect cleanly.
    table_->sequences[3].framesPerSecond = 1000000;
    fx_ = std::make_unique<EffectManager>(*table_, archive_.get());
    SpawnAt(0, 20, 0, -1);
    StepAt(0);
    StepAt(4000000000u);
    EXPECT_TRUE(fx_->List(0).empty());
}

// frames = truncate(fps / 1000 / pacing x elapsed); `last` moves only when a
// frame was counted; a factor of 0 or less counts as 1.
TEST_F(EffectManagerTest, PacingFactorScalesTheFrames) {
    struct Case {
        float pacing;
        uint32_t t1;
        int frame1;
        uint32_t t2;
        int frame2;
    } cases[] = {
        {1, 1250, 2, 1500, 4},   {2, 1250, 1, 1500, 2},  {0.5f, 1250, 5, 1500, 10}, {0, 1250, 2, 1500, 4},
        {-4, 1250, 2, 1500, 4},  {4, 1250, 0, 1500, 1},  // 0.625 counts nothing; 1.25 from 1000
        {1, 1060, 0, 1120, 1},   // short frames add up
    };
    for (const Case& c : cases) {
        fx_->FreeSequences();
        pacing_ = c.pacing;
        SpawnAt(1000, 20, 0, -1);
        StepAt(1000);
        StepAt(c.t1);
        ASSERT_EQ(fx_->List(0).size(), 1u);
        EXPECT_EQ(fx_->CurrentFrame(fx_->List(0)[0]), c.frame1) << c.pacing << " at " << c.t1;
        StepAt(c.t2);
        EXPECT_EQ(fx_->CurrentFrame(fx_->List(0)[0]), c.frame2) << c.pacing << " at " << c.t2;
    }
}

// Kind 2 (a building fire) plays by day and by night; starting it adds no
// light (the simulation's AddEffectLights does).
TEST_F(EffectManagerTest, KindTwoPlaysAndAddsNoLight) {
    BattleMap& map = CurrentBattleMap();
    const int weather = map.weatherCode;
    for (int code : {0, 6}) {
        map.weatherCode = code;
        const int lights = map.records.lights.count;
        fx_->FreeSequences();
        SpawnAt(1000, 2, 10, 50, 40, 30);
        StepAt(1150, 20);
        ASSERT_EQ(fx_->List(0).size(), 1u);
        EXPECT_EQ(fx_->List(0)[0].kind, 2);
        EXPECT_EQ(fx_->CurrentFrame(fx_->List(0)[0]), 0);
        EXPECT_EQ(map.records.lights.count, lights) << "weather " << code;
    }
    map.weatherCode = weather;
}

// Chains: each kind once however the chains loop; a kind outside 0..95
// starts nothing; kind 0 with a variant above 1 plays kind 1; a kind
// without sequences is dropped at the next draw.
TEST_F(EffectManagerTest, ChainsAndKindsOutsideTheTable) {
    SpawnAt(1000, 30, 0, -1);
    ASSERT_EQ(fx_->List(2).size(), 3u);
    EXPECT_EQ(fx_->List(2)[0].kind, 30);
    EXPECT_EQ(fx_->List(2)[1].kind, 31);
    EXPECT_EQ(fx_->List(2)[2].kind, 32);
    fx_->FreeSequences();
    for (int k : {-1, 96, 1000}) fx_->Spawn(k, 0, 0, 0, -1);
    EXPECT_EQ(fx_->LiveCount(), 0u);
    fx_->Spawn(0, 0, 0, 0, -1, 2);
    ASSERT_EQ(fx_->List(0).size(), 1u);
    EXPECT_EQ(fx_->List(0)[0].kind, 1);
    fx_->Spawn(9, 0, 0, 0, -1);
    ASSERT_EQ(fx_->List(0).size(), 2u);
    EXPECT_TRUE(fx_->List(0)[1].finished);
    StepAt(1000);
    EXPECT_EQ(fx_->List(0).size(), 1u);
}

// Preloading loads the sequences that kinds 0..60 name, and only those.
TEST_F(EffectManagerTest, PreloadLoadsTheSequencesOfKindsUpToSixty) {
    fx_->PreloadSequences();
    for (int s = 0; s <= 4; ++s) {
        ASSERT_NE(fx_->Sequence(s), nullptr) << s;
        EXPECT_EQ(fx_->Sequence(s)->name, kPlans[s].name);
        EXPECT_EQ(fx_->Sequence(s)->textures.size(), static_cast<size_t>(kPlans[s].frames));
    }
    EXPECT_EQ(TextureLabel(fx_->Sequence(0)->textures[2]), "effect 0:2");
    EXPECT_EQ(fx_->Sequence(4)->format, kEffectFormat555Alpha);
    EXPECT_EQ(fx_->Sequence(5), nullptr);
    fx_->Spawn(61, 0, 0, 0, -1);  // loaded on first use; no frames: ends at once
    ASSERT_NE(fx_->Sequence(5), nullptr);
    StepAt(1000);
    EXPECT_EQ(fx_->LiveCount(), 0u);
}

// A member that cannot give the definition's frames ends the program with
// 2059 naming it.
TEST_F(EffectManagerTest, UnplayableMembersAreFatal) {
    const char* names[] = {"bad_short", "bad_offset", "bad_format", "missing", "bad_data"};
    for (int i = 0; i < 5; ++i) {
        std::string shown = "<no box>";
        int code = -1;
        ResetErrorStateForTests();
        SetMessageBoxAnswerProvider([&shown](const MessageBoxRequest& r) {
            shown = r.text;
            return kIdOk;
        });
        try {
            fx_->Spawn(70 + i, 0, 0, 0, -1);
        } catch (const ProcessExitRequest& e) {
            code = e.code;
        }
        SetMessageBoxAnswerProvider({});
        ResetErrorStateForTests();
        EXPECT_EQ(code, 1) << names[i];
        const std::string want = "The effect sequence " + std::string(names[i]) + " could not be read.";
        EXPECT_EQ(shown.substr(0, want.size()), want) << shown;
        EXPECT_EQ(fx_->Sequence(10 + i), nullptr);
    }
}

// DrawAll's calls: list 0, 1, 2, each newest first; the frame's rectangle
// moved by minus its hot spot and the point, then to the screen; scale 1,
// no rotation.
TEST_F(EffectManagerTest, DrawAllCallsInListOrderNewestFirst) {
    PlaceView(Rect{0, 0, kWidth, kHeight}, 100, 50);
    SpawnAt(1000, 1, 0, -1, 150, 80);
    SpawnAt(1000, 4, 0, -1, 200, 100);
    SpawnAt(1000, 6, 0, -1, 120, 60);
    SpawnAt(1000, 20, 0, -1, 160, 90);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    frame_ = 1000;
    BeginViewFrame();
    fx_->DrawAll(0);
    frame_ = 1150;
    BeginViewFrame();
    fx_->DrawAll(0);
    fx_->DrawAll(0, false);
    InstallDrawRecorder(nullptr);
    const std::vector<std::string> want = {
        "texture \"effect 3:0\" at=60,40 src=0,0,1,1 colour=ffffffff blend=1",
        "texture \"effect 0:0\" at=49,28 src=0,0,4,4 colour=ffffffff blend=1",
        "texture \"effect 2:0\" at=99,49 src=0,0,3,3 colour=ffffffff blend=1",
        "texture \"effect 0:0\" at=19,8 src=0,0,4,4 colour=ffffffff blend=1",
        "texture \"effect 3:1\" at=60,40 src=0,0,1,1 colour=ffffffff blend=1",
        "texture \"effect 0:1\" at=49,28 src=0,0,4,4 colour=ffffffff blend=1",
        "texture \"effect 2:1\" at=99,49 src=0,0,3,3 colour=ffffffff blend=1",
        "texture \"effect 0:1\" at=19,8 src=0,0,4,4 colour=ffffffff blend=1",
    };
    EXPECT_EQ(recorder.Lines(), want);
}

// A hot spot anywhere in the 32-bit range: a frame placed more than 2^24
// map pixels off is not drawn (the effect still plays); 2^24 itself is.
TEST_F(EffectManagerTest, FarHotSpotsDrawNothing) {
    struct Case {
        int32_t hotX, hotY;
        size_t lines;
    } cases[] = {{INT32_MIN, 0, 0}, {0, INT32_MAX, 0}, {20 - (1 << 24) - 1, 0, 0}, {20 - (1 << 24), 0, 1}};
    for (const Case& c : cases) {
        table_->sequences[0].hotSpot[0] = EffectPoint{c.hotX, c.hotY};
        fx_ = std::make_unique<EffectManager>(*table_, archive_.get());
        SpawnAt(1000, 6, 0, -1, 20, 30);
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        fx_->DrawAll(0);
        InstallDrawRecorder(nullptr);
        EXPECT_EQ(recorder.Lines().size(), c.lines) << c.hotX << "," << c.hotY;
        EXPECT_EQ(fx_->List(2).size(), 1u);
    }
}

// One effect frame drawn into the back buffer on its own: a 32-bit frame
// at its place, and a 969 frame with its channels expanded.
TEST_F(EffectManagerTest, EffectFramesDrawIntoTheBackBuffer) {
    Clear(0xFF000000);
    SpawnAt(1000, 6, 0, -1, 20, 30);   // 4 x 4 at (19, 28)
    SpawnAt(1000, 21, 0, -1, 40, 10);  // 2 x 2 at (40, 10)
    fx_->DrawAll(0);
    EXPECT_EQ(Pixel(19, 28), FrameColour(0, 0));
    EXPECT_EQ(Pixel(22, 31), FrameColour(0, 0));
    EXPECT_EQ(Pixel(18, 28), 0xFF000000u);
    EXPECT_EQ(Pixel(23, 31), 0xFF000000u);
    EXPECT_EQ(Pixel(40, 10), 0xFFFF8040u);  // 31, 16, 8 opaque
    EXPECT_EQ(Pixel(41, 10), 0xFF000000u);  // transparency 32
    EXPECT_EQ(Pixel(40, 11), 0xFF00FF00u);
    EXPECT_TRUE(Near(Pixel(41, 11), 0xFF7F7F7Fu, 1));  // white at transparency 16: alpha 127
}

// A flame jet lives 20 steps of 100 ms of the system clock and shows
// pictures 400 to 419; the frame clock does not move it.
TEST_F(EffectManagerTest, FlameJetTwentySteps) {
    gArchiveFT = new ZFile(std::string(VARNOK_GAME_DIR) + "/LocalFX/FT.azp");
    ASSERT_TRUE(gArchiveFT->IsOpen());
    InitUnitTextureCache();
    fx_->LaunchFlyingObject(120, 60, 0.5, 150);
    const FlyingObject& jet = fx_->FlyingObjectAt(0);
    EXPECT_EQ(jet.picture, 400);
    EXPECT_EQ(jet.state, 0);
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 1);
    // Drawn as an overlay item: a rotated picture at depth 6, opaque, scale 1
    // across and 150 / 100 along, turned by 0.5 + pi / 2.
    InitOverlayPool();
    fx_->DrawFlyingObjects();
    ASSERT_EQ(OverlayItemCount(), 1);
    const OverlayItem& item = *OverlayItemAt(0);
    EXPECT_EQ(item.kind, kOverlayRotatedPicture);
    EXPECT_EQ(item.depth, 6);
    EXPECT_EQ(item.picture, jet.sprite);
    EXPECT_EQ(item.x, 120);
    EXPECT_EQ(item.y, 60);
    EXPECT_EQ(item.drawMode, 0);
    EXPECT_EQ(item.parameter, 255);
    EXPECT_EQ(jet.sprite->scaleX, 1.0f);
    EXPECT_EQ(jet.sprite->scaleY, 1.5f);
    EXPECT_FLOAT_EQ(jet.sprite->angle, 2.0707963f);
    FreeOverlayPool();
    system_ += 99;
    frame_ += 5000;
    fx_->StepFlyingObjects();
    EXPECT_EQ(jet.frame, 0);
    std::vector<int> pictures, states;
    for (int step = 1; step <= 20; ++step) {
        system_ += 100;
        fx_->StepFlyingObjects();
        pictures.push_back(jet.picture);
        states.push_back(jet.state);
    }
    std::vector<int> want;
    for (int p = 401; p <= 419; ++p) want.push_back(p);
    want.push_back(-1);
    EXPECT_EQ(pictures, want);
    const std::vector<int> wantStates = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, -1};
    EXPECT_EQ(states, wantStates);
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 0);
    FreeTexturePictures();
    delete gArchiveFT;
    gArchiveFT = nullptr;
}

namespace {
struct RecordingNet : ViewNetHooks {
    std::vector<std::string> sent;
    void SendFlyingObjectLaunch(int32_t x, int32_t y, double heading, int32_t length) override {
        sent.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(heading) + "," +
                       std::to_string(length));
    }
};
}  // namespace

// 32 slots: a 33rd object is dropped (it is still sent first); the slots in
// use shrink when the highest is freed, and a freed slot is taken again.
TEST_F(EffectManagerTest, FlyingObjectSlots) {
    RecordingNet net;
    InstallViewNetHooks(&net);
    for (int i = 0; i < 33; ++i) fx_->LaunchFlyingObject(i, 2 * i, 0.25, 100);
    InstallViewNetHooks(nullptr);
    ASSERT_EQ(net.sent.size(), 33u);
    EXPECT_EQ(net.sent[32], "32,64,0.250000,100");
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 32);
    EXPECT_EQ(fx_->FlyingObjectAt(31).x, 31);
    fx_->ClearFlyingObjects();
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 0);

    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) {
            system_ += 100;
            fx_->StepFlyingObjects();
        }
    };
    fx_->LaunchFlyingObject(1, 1, 0, 100);
    steps(10);
    fx_->LaunchFlyingObject(2, 2, 0, 100);
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 2);
    steps(10);  // the first is gone, the second at frame 10
    EXPECT_EQ(fx_->FlyingObjectAt(0).state, -1);
    EXPECT_EQ(fx_->FlyingObjectAt(1).frame, 10);
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 2);
    fx_->LaunchFlyingObject(3, 3, 0, 100);
    EXPECT_EQ(fx_->FlyingObjectAt(0).x, 3);
    steps(10);
    EXPECT_EQ(fx_->FlyingObjectAt(1).state, -1);
    EXPECT_EQ(fx_->FlyingObjectsInUse(), 1);
}

// The demo effects (tools/mkbattlegfx): every sequence of kinds 0..60 loads;
// played with duration -1 until all have ended, only the kinds whose last
// sequence loops are left: the fires 0, 1, 2 and the target rings 39, 40.
TEST_F(EffectManagerTest, DemoEffectsPlayOut) {
    ZFile demo(std::string(VARNOK_GAME_DIR) + "/LocalFX/Effects.azp");
    ASSERT_TRUE(demo.IsOpen());
    FreeEffectTable();
    auto fx = std::make_unique<EffectManager>(&demo);
    fx->PreloadSequences();
    int loaded = 0;
    for (int s = 0; s < kEffectSequenceCount; ++s) loaded += fx->Sequence(s) != nullptr;
    EXPECT_EQ(loaded, 20);
    frame_ = 0;
    BeginViewFrame();
    for (int k = 0; k <= 60; ++k) fx->Spawn(k, 500, 500, 0, -1);
    for (uint32_t ms = 0; ms <= 20000; ms += 50) {
        frame_ = ms;
        BeginViewFrame();
        fx->DrawAll(static_cast<int32_t>(ms / 100));
    }
    std::vector<int> left;
    for (int list = 0; list < kEffectListCount; ++list)
        for (auto it = fx->List(list).rbegin(); it != fx->List(list).rend(); ++it) left.push_back(it->kind);
    // The looping ones stay: the building fire, the fire of kind 1 with its
    // chained cloud (61), the cloud of kind 0 and the two target rings.
    EXPECT_EQ(left, (std::vector<int>{2, 61, 1, 0, 40, 39}));
    fx.reset();

    // The battle's manager, over the battle's effects archive.
    gArchiveEffects = &demo;
    EffectManager* battle = StartBattleEffects();
    EXPECT_EQ(BattleEffects(), battle);
    ASSERT_NE(battle->Sequence(11), nullptr);
    EXPECT_EQ(battle->Sequence(11)->name, "smoke_puff");
    EndBattleEffects();
    EXPECT_EQ(BattleEffects(), nullptr);
    gArchiveEffects = nullptr;

    // An effects archive not open yet is opened from the game's effects folder.
    char* cwd = ::getcwd(nullptr, 0);
    const std::string saved = cwd;
    std::free(cwd);
    ::setenv("VARNOK_DOCUMENTS_DIR", (dir_ / "docs").c_str(), 1);
    ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
    InitDirectorySlots();
    InitGameFolders();
    battle = StartBattleEffects();
    ASSERT_NE(gArchiveEffects, nullptr);
    EXPECT_TRUE(gArchiveEffects->IsOpen());
    ASSERT_NE(battle->Sequence(11), nullptr);
    EXPECT_EQ(battle->Sequence(11)->name, "smoke_puff");
    EndBattleEffects();
    CloseArchives();
    FreeGameFolders();
    FreeDirectoryPaths();
    EXPECT_EQ(::chdir(saved.c_str()), 0);
    ::unsetenv("VARNOK_DOCUMENTS_DIR");
    FreeEffectTable();
}
