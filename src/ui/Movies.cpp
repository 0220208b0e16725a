/*
 * Keeps a single video in gMovie and steers it from loading to release. PlayMovie finds the file,
 * opens the player and fixes the target rectangle; RunMovie starts it, PollMovieEvents hands it
 * the clock and acts on its end, and RepaintMovie draws it. InitMovieTable has to come first,
 * since the name table is empty until then and a load would end in GiveUp.
 */
#include "ui/Movies.h"

#include "core/FileLayer.h"
#include "core/Settings.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "platform/video.h"
#include "ui/ScreenManager.h"

namespace {
// Tested before advanceWhenDone, so a video that ends in this mode neither loops nor moves the
// front end on.
constexpr int kReleaseOnCompleteMode = 19;

// running is set only while loaded is set, and loaded only while player holds a video; the
// functions below rely on this when they use player without a null test.
struct MovieState {
    const char* table[kMovieCount] = {};
    bool loaded = false;
    bool running = false;
    bool advanceWhenDone = false;
    VideoPlayerPtr player;
    Rect destination;
    // Borrowed: the caller's texture has to live until the video is released, as RepaintMovie
    // reads it.
    RenderTexture* overlay = nullptr;
};
MovieState gMovie;

// The video could not be made or played: nothing stays loaded, and the front
// end moves on when the caller asked for it.
void GiveUp(bool advance) {
    // Cleared before the advance, so a PlayMovie call made from there would not be turned away by
    // its loaded test.
    gMovie.player.reset();
    gMovie.loaded = false;
    gMovie.running = false;
    gMovie.overlay = nullptr;
    if (advance) AdvanceScreenMode();
}

void ScreenSize(int* w, int* h) {
    RenderTexture* bb = RenderBackBuffer();
    *w = bb != nullptr ? bb->width : kDesignWidth;
    *h = bb != nullptr ? bb->height : kDesignHeight;
}
}  // namespace

void InitMovieTable() {
    gMovie.player.reset();
    gMovie = MovieState{};
    gMovie.table[0] = "quellmarkintro.wmv";
    gMovie.table[1] = "K7Qintro.wmv";
    gMovie.table[2] = "intro.wmv";
    gMovie.table[3] = "MainScreen.wmv";
}

const char* GetMovieName(int n) {
    if (n < 0 || n >= kMovieCount || gMovie.table[n] == nullptr) return "";
    return gMovie.table[n];
}

std::string GetMoviePath(int n) {
    const char* name = GetMovieName(n);
    const DirectoryRef* videos = GetGameFolderRef(kGameFolderVideos);
    std::string path;
    if (*name == '\0' || videos == nullptr || !ResolveFilePath(&path, videos, name)) return {};
    return path;
}

void PlayMovie(int n, bool centred, int x, int y, bool advanceWhenDone, RenderTexture* overlay) {
    // A call while a video is loaded is dropped whole: place, overlay and advanceWhenDone keep
    // their old values and the front end does not move.
    if (gMovie.loaded) return;
    const std::string path = GetMoviePath(n);
    if (!path.empty()) gMovie.player = VideoPlayerOpen(path, nullptr);
    if (!gMovie.player) {
        GiveUp(advanceWhenDone);
        return;
    }
    const VideoInfo& info = VideoPlayerInfo(gMovie.player.get());
    if (centred) {
        int w = 0, h = 0;
        ScreenSize(&w, &h);
        // A 640 x 480 video on a 1024 x 768 screen lands at 192, 144; one wider than the screen
        // gets a negative x and overhangs both sides.
        x = (w - info.width) / 2;
        y = (h - info.height) / 2;
    }
    gMovie.destination = Rect{x, y, x + info.width, y + info.height};
    gMovie.overlay = overlay;
    gMovie.advanceWhenDone = advanceWhenDone;
    gMovie.loaded = true;
    gMovie.running = false;
    VideoPlayerSetVolume(gMovie.player.get(), GetSettingInt(kSetSoundVolume));
    // The first picture is there before the video runs.
    VideoPlayerUpdate(gMovie.player.get(), PlatformTicksMs());
}

void RunMovie() {
    if (!gMovie.loaded || gMovie.running) return;
    VideoPlayerRun(gMovie.player.get(), PlatformTicksMs());
    gMovie.running = true;
}

void PauseMovie() {
    if (!gMovie.loaded || !gMovie.running) return;
    VideoPlayerPause(gMovie.player.get(), PlatformTicksMs());
    gMovie.running = false;
}

void StopMovie() {
    if (!gMovie.loaded || !gMovie.running) return;
    VideoPlayerStop(gMovie.player.get(), PlatformTicksMs());
    gMovie.running = false;
}

void RestartMovie() {
    if (!gMovie.loaded) return;
    // Back to the first frame: running on from the end would show nothing more.
    gMovie.running = false;
    if (!VideoPlayerRewind(gMovie.player.get())) {
        GiveUp(gMovie.advanceWhenDone);
        return;
    }
    VideoPlayerUpdate(gMovie.player.get(), PlatformTicksMs());
    // Depends on running having been cleared above, because RunMovie returns at once for a running
    // video.
    RunMovie();
}

void RepaintMovie() {
    if (!gMovie.player) return;
    const Rect& r = gMovie.destination;
    // A false result skips the overlay too, so it does not appear without a picture.
    if (!VideoPlayerDraw(gMovie.player.get(), r.left, r.top, r.right, r.bottom)) return;
    if (gMovie.overlay != nullptr) {
        const float l = static_cast<float>(r.left), t = static_cast<float>(r.top), rr = static_cast<float>(r.right),
                    b = static_cast<float>(r.bottom);
        const float xy[8] = {l, t, rr, t, rr, b, l, b};
        const float w = static_cast<float>(gMovie.overlay->width), h = static_cast<float>(gMovie.overlay->height);
        // In texture pixels, corners in the same order as xy: the whole overlay is stretched over
        // the video, whatever its own size.
        const float uv[8] = {0, 0, w, 0, w, h, 0, h};
        RenderDrawQuad(gMovie.overlay, xy, uv, 0xE6FFFFFFu, true);
    }
}

void ReleaseMovie() {
    if (!gMovie.loaded) return;
    // Has to precede clearing loaded, since StopMovie does nothing without it.
    if (gMovie.running) StopMovie();
    gMovie.player.reset();
    gMovie.overlay = nullptr;
    gMovie.loaded = false;
}

void ShutdownMovies() { ReleaseMovie(); }

bool IsMovieActive() { return gMovie.loaded; }
bool IsMovieRunning() { return gMovie.running; }

int PollMovieEvents() {
    if (!gMovie.loaded) return 1;
    VideoPlayer* p = gMovie.player.get();
    // Read again on each poll, so a changed volume setting takes effect during playback.
    VideoPlayerSetVolume(p, GetSettingInt(kSetSoundVolume));
    VideoPlayerUpdate(p, PlatformTicksMs());
    int event = 0;
    if (!VideoPlayerTakeEvent(p, &event)) return 0;
    switch (event) {
        case kVideoEventComplete:
            if (GetScreenMode() == kReleaseOnCompleteMode) {
                StopMovie();
                ReleaseMovie();
            } else if (gMovie.advanceWhenDone) {
                ReleaseMovie();
                AdvanceScreenMode();
            } else {
                RestartMovie();
            }
            break;
        case kVideoEventUserAbort:
        case kVideoEventErrorAbort:
            if (gMovie.advanceWhenDone) {
                ReleaseMovie();
                AdvanceScreenMode();
            }
            break;
        default:
            break;
    }
    return 1;
}
