// The effect table FXData.fx and one sequence member: the table's
// validation and the chain walk of every kind; then an effects archive of the
// table and the member (under the name of every sequence the kinds use)
// through the effect manager: preloading, starts of every kind and a few
// steps of DrawAll with the draw-call recorder installed, at frame clocks and
// pacing factors taken from the input. A member that cannot be played ends
// through the fatal data error, whose exit throws here.
//
// Input: at least a whole table's size, the table and then the member. A
// shorter input is n = its first byte, n patches (offset, value: two
// little-endian 32-bit words each) laid over a good table, so that the checks
// deep inside the image are reached, and then the member (none: a member that
// fits every sequence of the good table).
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../tools/writers/BattleViewFormats.h"
#include "../tools/writers/DrawingFormats.h"
#include "battle/view/EffectManager.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "core/Errors.h"
#include "data/EffectData.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {
constexpr int kBaseSequences = 20;

const std::vector<uint8_t>& BaseImage() {
    static const std::vector<uint8_t> image = [] {
        auto table = std::make_unique<EffectData>();
        for (int k = 0; k <= 60; ++k) {
            table->kinds[k].listClass = k % 8;
            table->kinds[k].sequenceCount = 1 + k % 3;
            for (int i = 0; i < 3; ++i) table->kinds[k].sequences[i] = (k + i) % kBaseSequences;
            table->kinds[k].chained[0] = k % 5 == 0 ? (k + 7) % 61 : -1;
        }
        for (int s = 0; s < kBaseSequences; ++s) {
            table->sequences[s].name = "seq_" + std::to_string(s);
            table->sequences[s].framesPerSecond = 10 + s;
            table->sequences[s].frameCount = 1 + s;
            for (int f = 0; f <= s; ++f) table->sequences[s].size[f] = EffectPoint{8 + f, 8};
            table->sequences[s].loop = s % 4 == 1;
            table->sequences[s].runToEnd = s % 3 == 2;
        }
        return battle_view_formats::WriteEffectData(*table);
    }();
    return image;
}

// 20 frames at offset 0 of one 27 x 8 picture: every frame of the good table fits.
const std::vector<uint8_t>& BaseMember() {
    static const std::vector<uint8_t> member = [] {
        std::vector<uint32_t> px(27 * 8, 0x80FF8040u);
        auto bytes = battle_view_formats::WriteEffectSequenceMember(kEffectFormatArgb, {px});
        std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 8);
        battle_view_formats::Put32(out, kBaseSequences);
        for (int f = 0; f < kBaseSequences; ++f) battle_view_formats::Put32(out, 0);
        out.insert(out.end(), bytes.begin() + 16, bytes.end());
        return out;
    }();
    return member;
}

bool Device() {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        InstallThrowingExitHook();
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_Window* window = SDL_CreateWindow("effects fuzz", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        return window != nullptr && InitDirect3D(window);
    }();
    return ready;
}

uint32_t gFrame = 0;
float gPacing = 1.0f;

void Play(const EffectData& table, const std::vector<uint8_t>& member, const uint8_t* steer, size_t steerSize) {
    // The sequences the kinds use, and the pixels their frames would take.
    std::set<std::string> names;
    uint64_t pixels = 0;
    std::set<int> used;
    for (const EffectKind& k : table.kinds)
        for (int i = 0; i < k.sequenceCount; ++i) used.insert(k.sequences[i]);
    for (int s : used) {
        const EffectSequenceDef& def = table.sequences[s];
        names.insert(def.name);
        for (int f = 0; f < def.frameCount; ++f)
            pixels += static_cast<uint64_t>(def.size[f].x) * static_cast<uint64_t>(def.size[f].y);
    }
    if (pixels > (uint64_t{1} << 24)) return;  // beyond what a run may allocate
    std::vector<drawing_formats::Member> members;
    members.push_back({"FXData.fx", battle_view_formats::WriteEffectData(table)});
    for (const std::string& name : names)
        if (!name.empty()) members.push_back({name, member});
    static const std::string path = "/tmp/varnok-fuzz-effects-" + std::to_string(::getpid()) + ".azp";
    {
        const auto bytes = drawing_formats::WriteArchive(members);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    ZFile archive(path);
    if (!archive.IsOpen()) return;

    ViewClocks clocks;
    clocks.frameMs = [] { return gFrame; };
    clocks.systemMs = [] { return gFrame; };
    clocks.pacing = [] { return gPacing; };
    SetViewClocks(clocks);
    gFrame = 1000;
    gPacing = 1.0f;
    BeginViewFrame();
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    {
        EffectManager fx(table, &archive);
        try {
            fx.PreloadSequences();
        } catch (const ProcessExitRequest&) {
            ResetErrorStateForTests();
        }
        size_t at = 0;
        auto next = [&] { return at < steerSize ? steer[at++] : 0; };
        for (int round = 0; round < 6; ++round) {
            for (int k = -1; k <= kEffectKindCount; k += 1 + next() % 8) {
                const int x = next() * 4, y = next() * 4;
                const int duration = next() % 4 == 0 ? -1 : next();
                const int variant = next() % 3;
                try {
                    fx.Spawn(k, x, y, round * 10, duration, variant);
                } catch (const ProcessExitRequest&) {
                    ResetErrorStateForTests();
                }
            }
            for (int step = 0; step < 4; ++step) {
                const int jump = next();
                gFrame += jump == 255 ? 0x7FFFFFF0u : static_cast<uint32_t>(jump * 7);
                const int p = next();
                gPacing = p == 0 ? 0.0f : p == 1 ? -2.0f : p == 2 ? 1e-30f : static_cast<float>(p) / 64.0f;
                BeginViewFrame();
                fx.DrawAll(round * 10 + step, step != 3);
                recorder.Clear();
            }
            if (fx.LiveCount() > 100000) __builtin_trap();
        }
        fx.FreeSequences();
        if (fx.LiveCount() != 0) __builtin_trap();
    }
    InstallDrawRecorder(nullptr);
    SetViewClocks(ViewClocks{});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image, member;
    if (size >= kEffectDataSize) {
        image.assign(data, data + kEffectDataSize);
        member.assign(data + kEffectDataSize, data + size);
    } else {
        image = BaseImage();
        size_t p = 1;
        const size_t patches = size > 0 ? data[0] : 0;
        for (size_t i = 0; i < patches && p + 8 <= size; ++i, p += 8) {
            uint32_t offset = 0, value = 0;
            std::memcpy(&offset, data + p, 4);
            std::memcpy(&value, data + p + 4, 4);
            offset %= static_cast<uint32_t>(kEffectDataSize - 3);
            std::memcpy(&image[offset], &value, 4);
        }
        if (patches % 16 == 15) image.resize((size > 1 ? data[1] : 0) * 1111u);  // a short image now and then
        if (p < size) member.assign(data + p, data + size);
        else member = BaseMember();
    }
    auto table = std::make_unique<EffectData>();
    std::string reason;
    if (!ParseEffectData(image.data(), image.size(), table.get(), &reason)) return 0;
    int started[kEffectKindCount];
    for (int k = -1; k <= kEffectKindCount; ++k)
        for (int variant = 0; variant < 3; ++variant) {
            const int n = EffectChainKinds(*table, k, variant, started);
            if (n < 0 || n > kEffectKindCount) __builtin_trap();
            for (int i = 0; i < n; ++i)
                if (started[i] < 0 || started[i] >= kEffectKindCount) __builtin_trap();
        }
    if (!Device()) return 0;
    // The steering bytes: the member's tail (the same bytes serve twice).
    const size_t steer = member.size() > 64 ? member.size() - 64 : 0;
    Play(*table, member, member.data() + steer, member.size() - steer);
    return 0;
}
