// The dialog layer's costs: drawing the options dialog's busiest page over
// the saved frame at 1024 x 768, rendering a 300-line credits list into its
// 4000-pixel picture, and one frame of the largest demo video decoded,
// converted and uploaded; with the sound's decoding and resampling cost per
// second of sound. Run from the build folder (it reads game/).
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/DialogTemplates.h"
#include "core/ResourceLibrary.h"
#include "frontend/Credits.h"
#include "gfx/Direct3D.h"
#include "platform/audio.h"
#include "platform/font.h"
#include "platform/render.h"
#include "platform/video.h"
#include "ui/GadgetBank.h"
#include "ui/ModalDialog.h"

namespace {
// Four timings share one lazily opened 1024 x 768 software device and the demo game folder. The
// drawing and credits cases build their input before the timed loop, so only the drawing or
// rendering is measured. The video case steps a player on a made-up clock, while the sound case
// drives the decoder directly and needs no device. Cases that lack their files report a skip
// instead of a time.
const std::string kGame = "game";

// SDL reads both variables while it starts up, so they are set first. The video driver yields to
// one already in the environment, but the render driver is forced, which keeps results comparable
// between machines.
bool OpenDevice() {
    static SDL_Window* window = nullptr;
    if (window != nullptr) return true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !RenderInit(window, 1024, 768) || !FontSystemInit()) return false;
    std::string error;
    if (!LoadResourceFile(kGame + "/" + kResourceFileName, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    LoadGadgetBankFile((kGame + "/Graphics/ScrnGadg.gdg").c_str(), 0);
    return true;
}

void BM_DrawOptionsPageOverSavedFrame(benchmark::State& state) {
    if (!OpenDevice()) {
        state.SkipWithError("no renderer or resource file");
        return;
    }
    // Controls are hidden, filled and selected once, before timing, so that each pass paints the
    // same dialog state.
    const DialogTemplate* t = FindDialogTemplate(116);
    RenderTexture* saved = RenderCreateTexture(1024, 768, false);
    ModalDialog d(*t, nullptr);
    PositionDialog(d);
    // Page 1: three combos, the slider, six boxes and two radio buttons.
    for (int id : {1078, 1079, 1040, 1042, 1080, 1081, 1082, 1085, 1153, 1156, 1041, 1039, 1157, 1161, 1162, 1089})
        d.Show(id, false);
    d.SetComboItems(1025, {"Slow", "Normal", "Fast"});
    d.SetSelection(1025, 1);
    d.SetComboItems(1036, {"Fast", "Normal", "Slow"});
    // Selections count from zero: 2 picks "Slow" here, as 1 picks "Normal" in the list above,
    // where the order is reversed.
    d.SetSelection(1036, 2);
    d.SetComboItems(1056, {"1024 x 768, 32 bits, 60 Hz"});
    d.SetSelection(1056, 0);
    d.SetSliderRange(1109, -5000, 0, -2500);
    for (int id : {1077, 1075, 1076, 1072, 1120}) d.SetState(id, 1);
    // Four x, y corners, clockwise from the top left. They serve as both corner arguments of the
    // quad, so the frame is mapped one to one with no scaling.
    const float xy[8] = {0, 0, 1024, 0, 1024, 768, 0, 768};
    for (auto _ : state) {
        RenderSetTarget(nullptr);
        // The quad covers the whole target, so the dialog is drawn over a fresh background and not
        // over the previous pass.
        RenderDrawQuad(saved, xy, xy, 0xFFFFFFFFu, false);
        DrawModalDialog(d);
        uint32_t probe = 0;
        RenderReadPixels(nullptr, 512, 384, 1, 1, &probe, 4);  // waits for the drawing
        benchmark::DoNotOptimize(probe);
    }
    RenderDestroyTexture(saved);
}
BENCHMARK(BM_DrawOptionsPageOverSavedFrame)->Unit(benchmark::kMillisecond);

void BM_RenderCredits300Lines(benchmark::State& state) {
    if (!OpenDevice()) {
        state.SkipWithError("no renderer");
        return;
    }
    const std::string path = (std::filesystem::temp_directory_path() / "varnok-bench-credits.txt").string();
    {
        // The inner scope closes the stream, which flushes the text to disk before the first pass
        // reads it.
        std::ofstream out(path);
        for (int i = 0; i < 300; ++i) {
            // The order of the tests decides the overlaps: 210 divides by 30, 10 and 7 and becomes
            // a heading, while 70 becomes a part. The 300 lines come out as 10 headings, 20 parts,
            // 38 comments and 232 ordinary lines.
            if (i % 30 == 0) out << "[0]Heading " << i << "\n";
            else if (i % 10 == 0) out << "[1]Part " << i << "\n";
            else if (i % 7 == 0) out << "# comment\n";
            else out << "A credits line of ordinary length, number " << i << "\n";
        }
    }
    for (auto _ : state) {
        // A new picture is made and freed within the pass, so both costs are in the time. Its
        // height must be read before the free.
        CreditsPicture p;
        RenderCreditsFile(path, 420, &p);
        benchmark::DoNotOptimize(p.height);
        FreeCreditsPicture(&p);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_RenderCredits300Lines)->Unit(benchmark::kMillisecond);

// One frame of the 640 x 480 video: decode, convert to ARGB, upload.
void BM_VideoFrameDecodeConvertUpload(benchmark::State& state) {
    if (!OpenDevice()) {
        state.SkipWithError("no renderer");
        return;
    }
    VideoPlayerPtr p = VideoPlayerOpen(kGame + "/Videos/quellmarkintro.wmv", nullptr);
    if (!p) {
        state.SkipWithError("no demo video");
        return;
    }
    VideoPlayerRun(p.get(), 0);
    uint32_t now = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // The clock is simulated and advances 40 per pass however long the pass took, so a slow
        // machine is asked for the same moments of the video as a fast one.
        now += 40;
        VideoPlayerUpdate(p.get(), now);
        int event = 0;
        // Whatever the event is, the video starts over. The restart is given the current clock and
        // not 0, because the clock keeps counting up across replays.
        if (VideoPlayerTakeEvent(p.get(), &event)) {
            VideoPlayerRewind(p.get());
            VideoPlayerRun(p.get(), now);
        }
        VideoPlayerDraw(p.get(), 0, 0, 640, 480);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_VideoFrameDecodeConvertUpload)->Unit(benchmark::kMillisecond);

// The whole file's sound decoded and resampled, reported per second of sound.
void BM_VideoSoundDecodePerSecond(benchmark::State& state) {
    // Room for 8192 stereo frames of two samples each; the limit passed to the calls below is in
    // frames.
    std::vector<int16_t> sound(2 * 8192);
    double seconds = 0;
    for (auto _ : state) {
        // The file is reopened on every pass, so opening it is part of the measured time.
        VideoDecoderPtr d = VideoOpenFile(kGame + "/Videos/intro.wmv", nullptr);
        if (!d) {
            state.SkipWithError("no demo video");
            return;
        }
        size_t frames = 0;
        while (VideoDecodeNextFrame(d.get()) == VideoDecodeResult::kFrame) {
            frames += VideoTakeAudio(d.get(), sound.data(), 8192);
        }
        // The loop takes sound only after a decoded frame, so one more call collects what is still
        // waiting when the frames run out.
        frames += VideoTakeAudio(d.get(), sound.data(), 8192);
        seconds += static_cast<double>(frames) / kAudioOutputRate;
    }
    // A plain counter holds the total over all passes, whereas the printed time is for one pass.
    // Divide the counter by the iterations to get one file's length, then the time by that length
    // for the cost of a second of sound.
    state.counters["sound_s"] = benchmark::Counter(seconds);
}
BENCHMARK(BM_VideoSoundDecodePerSecond)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
