/*
 * Runs the game's display behind calls shaped like a Direct3D device: it chooses a display mode,
 * makes the renderer on an SDL window, and paces, paints and presents frames. InitDirect3D comes
 * first; it fixes windowed or full screen, creates the device and wraps the back buffer the rest
 * relies on. Every mode lookup rebuilds the shared mode list, so mode pointers are short-lived.
 * RenderFrame clears the back buffer, runs the installed painter and presents, unless the recorded
 * draw calls match the last frame's and that frame is still in the window. Fonts and shared
 * textures are released before the renderer is shut down.
 */
#include "gfx/Direct3D.h"
#include "gfx/FramePace.h"

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/Errors.h"
#include "gfx/GraphicsPort.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Surfaces.h"
#include "gfx/TextureSet.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/msgbox.h"
#include "platform/render.h"
#include "platform/window.h"

namespace {
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 33;
// 28 sizes in each weight: index 0 is 6 points and index 27 is 33 points.
constexpr int kFontSizes = kMaxFontSize - kMinFontSize + 1;

SDL_Window* gWindow = nullptr;
bool gDevice = false;
// Set only by InitDirect3D from the windowed setting, so a later change of that setting has no
// effect on the mode choice until the next start of the device.
bool gFullScreen = false;
bool gDisplay555 = false;
// ComputeDesktopAspect replaces this with a value from RoundedAspect. Mode aspects come from the
// same function, which is what lets the mode choice compare the two with ==.
float gDesktopAspect = 4.0f / 3.0f;
uint32_t gRequestedWidth = 1024, gRequestedHeight = 768;
DisplayMode* gModes = nullptr;
const DisplayMode* gChosenMode = nullptr;
bool gDeviceLost = false;
uint32_t gLastFrameTime = 0;
bool gFramePending = false;  // no frame drawn yet: the first call always draws
GlueSurface gBackBuffer;
bool gHelpers = false;
TTF_Font* gFonts[2][kFontSizes] = {};
float gLineWidth = 4.0f;
uint32_t gLinePattern = 0xFFFFFFFF;
D3DTexture* gShared[kSharedTextureCount] = {};
// Textures waiting to be destroyed; BeginBackBufferFrame empties the queue at the start of the
// next frame, ShutdownDirect3D at the end.
std::vector<D3DTexture*> gDeferred;
FramePainter gPainter = nullptr;
// The frame comparison: the draw calls of the last frame compared, and
// whether they are held.
bool gCompareFrames = false;
bool gFrameHeld = false;
FrameComparison gComparison = FrameComparison::kNone;
DrawRecorder gFrameCalls;
std::vector<std::string> gFrameLines;
uint64_t gComparedFrames = 0;  // frames painted while frames were compared
// The window's picture: RenderPresentCount() just after RenderFrame last put
// its frame there; while the count stays so, that frame is what the window
// shows. Not shown before the first present and once the device was made or
// resized.
bool gFrameShown = false;
uint64_t gShownPresent = 0;

// Paints the frame; while frames are compared, with its draw calls recorded
// (unless somebody else records them) and set against the last frame's.
void PaintComparedFrame() {
    // Decided once, before painting, so the recorder installed here is also the one taken out
    // below. A recorder somebody else installed is left alone, and that frame goes uncompared.
    const bool compare = gCompareFrames && InstalledDrawRecorder() == nullptr;
    if (compare) {
        gFrameCalls.Clear();
        InstallDrawRecorder(&gFrameCalls);
    }
    if (gPainter != nullptr) gPainter();
    if (!compare) {
        // Dropping the held frame means the next compared frame starts afresh with kNone and is
        // not set against calls from before the gap.
        gFrameHeld = false;
        gComparison = FrameComparison::kNone;
        return;
    }
    InstallDrawRecorder(nullptr);
    std::vector<std::string> lines = gFrameCalls.Lines();
    // kNone means there was no earlier frame to set this one against; RenderFrame then presents,
    // just as it does for kChanged.
    gComparison = !gFrameHeld ? FrameComparison::kNone
                  : lines == gFrameLines ? FrameComparison::kSame
                                         : FrameComparison::kChanged;
    gFrameLines.swap(lines);
    gFrameHeld = true;
    ++gComparedFrames;
}

// A non-empty list replaces both the adapter's modes and the desktop size; an empty one leaves SDL
// to answer.
std::vector<std::pair<uint32_t, uint32_t>> gTestModes;
uint32_t gTestDesktop[2] = {0, 0};

// Tries the test size, then SDL's desktop mode of display 0, then the window's own size, and ends
// with 1024 x 768, so it gives an answer even before SDL video is up.
void DesktopSize(uint32_t* w, uint32_t* h) {
    if (!gTestModes.empty()) {
        *w = gTestDesktop[0];
        *h = gTestDesktop[1];
        return;
    }
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *w = static_cast<uint32_t>(mode.w);
        *h = static_cast<uint32_t>(mode.h);
    } else if (gWindow != nullptr) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(gWindow, &ww, &wh);
        *w = static_cast<uint32_t>(ww);
        *h = static_cast<uint32_t>(wh);
    } else {
        *w = 1024;
        *h = 768;
    }
}

// The adapter's modes in adapter order.
std::vector<std::pair<uint32_t, uint32_t>> AdapterModes() {
    // Empty without SDL video; EnumerateDisplayModes then falls back to the desktop's size.
    if (!gTestModes.empty()) return gTestModes;
    std::vector<std::pair<uint32_t, uint32_t>> out;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return out;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0)
            out.emplace_back(static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h));
    }
    return out;
}

// Inserts after the last listed mode that is not wider.
void InsertMode(uint32_t w, uint32_t h) {
    // One entry per size: SDL can list the same size several times with different refresh rates,
    // and those collapse into the first.
    for (DisplayMode* m = gModes; m != nullptr; m = m->next)
        if (m->width == w && m->height == h) return;
    auto* mode = new DisplayMode;
    mode->width = w;
    mode->height = h;
    mode->bits = 32;
    mode->refresh = 0;
    mode->aspect = RoundedAspect(w, h);
    DisplayMode* after = nullptr;
    // Keeps the list ascending by width, with equal widths in the order they came.
    // PickBestDisplayMode and PickNearestDisplayMode walk it from narrow to wide and depend on
    // that order.
    for (DisplayMode* m = gModes; m != nullptr; m = m->next)
        if (m->width <= w) after = m;
    if (after == nullptr) {
        mode->next = gModes;
        gModes = mode;
    } else {
        mode->next = after->next;
        after->next = mode;
    }
}

// The stand-in for asking the device whether it is usable.
HRESULT TestCooperativeLevel() {
    if (!gDevice) return kD3DErrInvalidCall;
    return gDeviceLost ? kD3DErrDeviceNotReset : kD3DOk;
}

// A positive setting is used as it is and a negative one gives the fallback. Zero is passed
// through, because InitDisplayMode reads a width of 0 as a request for the best mode.
uint32_t ScreenSetting(int key, uint32_t fallback) {
    const int v = GetSettingInt(key);
    return v > 0 ? static_cast<uint32_t>(v) : (v == 0 ? 0 : fallback);
}

[[noreturn]] void FatalModeError(uint32_t w, uint32_t h) {
    FatalError(FormatText("Unable to set requested display mode %d x %d.", {w, h}));
    ShutdownApplication();
}

void ClientSize(uint32_t* w, uint32_t* h) {
    int ww = 1024, wh = 768;
    if (gWindow != nullptr) SDL_GetWindowSize(gWindow, &ww, &wh);
    *w = static_cast<uint32_t>(ww > 0 ? ww : 1024);
    *h = static_cast<uint32_t>(wh > 0 ? wh : 768);
}
}  // namespace

// Width over height rounded to two decimals, so that sizes of nearly the same shape compare equal.
// For 1366 x 768, x is 1.7786, t is -1778, v is 1783 / 10 = 178 and the result 1.78; 1920 x 1080
// gives t = -1777, v = 178 and 1.78 too. A height of 0 gives 0.
float RoundedAspect(uint32_t width, uint32_t height) {
    if (height == 0) return 0;
    const float x = static_cast<float>(width) / static_cast<float>(height);
    const int t = static_cast<int>(x * -1000.0f);
    const int v = (5 - t) / 10;
    return static_cast<float>(v) / 100.0f;
}

void ComputeDesktopAspect() {
    uint32_t w = 0, h = 0;
    DesktopSize(&w, &h);
    // With an empty size the previous aspect stays in force.
    if (w > 0 && h > 0) gDesktopAspect = RoundedAspect(w, h);
}

void FreeDisplayModes() {
    while (gModes != nullptr) {
        DisplayMode* next = gModes->next;
        delete gModes;
        gModes = next;
    }
    // The chosen mode points into the list just deleted, so it must go with it. The same holds for
    // any mode pointer a caller kept from an earlier lookup.
    gChosenMode = nullptr;
}

void EnumerateDisplayModes() {
    FreeDisplayModes();
    for (const auto& [w, h] : AdapterModes()) {
        if (w < 1024 || h < 768) continue;
        InsertMode(w, h);
    }
    // The list is never empty: when the adapter offers no mode of at least
    // 1024 x 768 (a small or headless display), the desktop's size stands in,
    // and without one the design size.
    if (gModes != nullptr) return;
    uint32_t dw = 0, dh = 0;
    DesktopSize(&dw, &dh);
    if (dw > 0 && dh > 0) InsertMode(dw, dh);
    if (gModes == nullptr) InsertMode(1024, 768);
}

const DisplayMode* GetDisplayModeList() { return gModes; }

// Looks for an exact size in a freshly built list. The pointer put in outMode is valid only until
// the next lookup or FreeDisplayModes; on failure it is set to null.
bool FindDisplayMode(uint32_t width, uint32_t height, const DisplayMode** outMode) {
    EnumerateDisplayModes();
    if (gModes == nullptr) {
        PlatformMessageBox(GetStringRef(30410), GetStringRef(30628), kMbIconStop);
        SetExitCode(1);
        ShutdownApplication();
    }
    for (const DisplayMode* m = gModes; m != nullptr; m = m->next) {
        if (m->width == width && m->height == height) {
            if (outMode != nullptr) *outMode = m;
            return true;
        }
    }
    if (outMode != nullptr) *outMode = nullptr;
    return false;
}

bool PickBestDisplayMode(uint32_t* outWidth, uint32_t* outHeight, const DisplayMode** outMode) {
    ComputeDesktopAspect();
    EnumerateDisplayModes();
    uint32_t bw = 0, bh = 0;
    // Starts at the narrowest mode, so outMode is filled even when no mode has the desktop's
    // aspect. In that case outWidth and outHeight are 0, and a caller must take the size from the
    // mode itself.
    const DisplayMode* result = gModes;
    for (const DisplayMode* m = gModes; m != nullptr; m = m->next) {
        // Both sides must be at least as large as the best so far, so the choice never trades
        // height for width.
        if (m->width >= 1024 && m->height >= 768 && m->width >= bw && m->height >= bh &&
            m->aspect == gDesktopAspect) {
            bw = m->width;
            bh = m->height;
            result = m;
        }
    }
    if (outWidth != nullptr) *outWidth = bw;
    if (outHeight != nullptr) *outHeight = bh;
    if (outMode != nullptr) *outMode = result;
    return result != nullptr;
}

// The size passed in is the lower bound, and ScreenX and ScreenY are the upper one. Full screen
// takes the mode in that range whose aspect is nearest the desktop's; a window takes the last one,
// which is the widest. When none fits, the size comes back as 0 x 0 while outMode still gets the
// first mode of the list.
bool PickNearestDisplayMode(uint32_t* inOutWidth, uint32_t* inOutHeight, const DisplayMode** outMode) {
    const uint32_t maxW = ScreenSetting(kSetScreenX, 1024), maxH = ScreenSetting(kSetScreenY, 768);
    EnumerateDisplayModes();
    const uint32_t w = *inOutWidth, h = *inOutHeight;
    const DisplayMode* result = gModes;
    const DisplayMode* taken = nullptr;
    float best = 1.0f;
    for (const DisplayMode* m = gModes; m != nullptr; m = m->next) {
        if (m->width < w || m->width > maxW || m->height < h || m->height > maxH) continue;
        if (gFullScreen) {
            const float d = std::fabs(gDesktopAspect - m->aspect);
            // The strict comparison keeps the first, and so narrowest, of several modes with the
            // same difference. A mode whose aspect is 1.0 or more away is not taken.
            if (d < best) {
                best = d;
                taken = m;
            }
        } else {
            taken = m;
        }
    }
    if (taken != nullptr) result = taken;
    *inOutWidth = taken != nullptr ? taken->width : 0;
    *inOutHeight = taken != nullptr ? taken->height : 0;
    if (outMode != nullptr) *outMode = result;
    return result != nullptr;
}

bool InitDirect3D(SDL_Window* window) {
    gWindow = window != nullptr ? window : PlatformWindowHandle();
    gFullScreen = !GetSettingBool(kSetWindowed);
    CreateTextureSetRegistry();
    ComputeDesktopAspect();
    if (gWindow == nullptr) return false;
    if (!FontSystemInit()) return false;
    // The device has to exist before its back buffer can be wrapped, and ApplyRequestedDisplayMode
    // below reads the wrapped buffer's size.
    if (!InitDisplayMode() || !GetBackBufferSurface()) return false;
    gDisplay555 = false;
    ApplyRequestedDisplayMode();
    return true;
}

bool IsDirect3DReady() { return gDevice; }

void ShutdownDirect3D() {
    // What was made on the renderer is released while it still runs: queued textures, fonts and
    // shared textures go before RenderShutdown. The texture set registry and the font system are
    // closed even if no device was made.
    if (gDevice) {
        FreeDisplayModes();
        ReleaseDeferredTextures();
        gBackBuffer = GlueSurface{};
        ReleaseDrawingHelpers();
        ReleaseSharedTextures();
        RenderShutdown();
        gDevice = false;
    }
    FreeTextureSetRegistry();
    FontSystemShutdown();
    gWindow = nullptr;
    gDeviceLost = false;
    // Lets the first RenderFrame after a new start draw at once instead of waiting out the frame
    // spacing.
    gFramePending = false;
}

int InitDisplayMode() {
    uint32_t w = 0, h = 0;
    if (gFullScreen) {
        gRequestedWidth = ScreenSetting(kSetScreenX, 1024);
        gRequestedHeight = ScreenSetting(kSetScreenY, 768);
        const DisplayMode* mode = nullptr;
        // A width of 0 asks for the largest mode of the desktop's aspect; any other width must
        // match a listed mode exactly, or the nearest one is taken.
        bool found = gRequestedWidth != 0 ? FindDisplayMode(gRequestedWidth, gRequestedHeight, &mode)
                                          : PickBestDisplayMode(nullptr, nullptr, &mode);
        if (!found || mode == nullptr) {
            uint32_t rw = gRequestedWidth, rh = gRequestedHeight;
            if (!PickNearestDisplayMode(&rw, &rh, &mode) || mode == nullptr)
                FatalModeError(gRequestedWidth, gRequestedHeight);
        }
        gChosenMode = mode;
        w = mode->width;
        h = mode->height;
    } else {
        ClientSize(&gRequestedWidth, &gRequestedHeight);
        w = gRequestedWidth;
        h = gRequestedHeight;
    }
    const HRESULT hr = CreateDirect3DDevice(w, h, 32, 0);
    if (hr != kD3DOk) {
        ReportDirect3DError(hr);
        return 0;
    }
    return 1;
}

// Makes the renderer anew, so anything made on the old one is released first and created again at
// the end. The bit depth and refresh rate are ignored.
HRESULT CreateDirect3DDevice(uint32_t width, uint32_t height, uint32_t /*bits*/, uint32_t /*refresh*/) {
    if (gWindow == nullptr) return kEFail;
    ReleaseDrawingHelpers();
    ReleaseSharedTextures();
    if (gDevice) RenderShutdown();
    gDevice = false;
    // Full screen covers the desktop; the chosen size is the renderer's
    // logical size, scaled to the desktop.
    SDL_SetWindowFullscreen(gWindow, gFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!RenderInit(gWindow, static_cast<int>(width), static_cast<int>(height))) {
        // If the wanted size fails, 1024 x 768 is tried once; when that works it is written to the
        // settings, so that ScreenX and ScreenY agree with the device.
        if (!RenderInit(gWindow, 1024, 768)) return kD3DErrNotAvailable;
        SetSettingInt(kSetScreenX, 1024);
        SetSettingInt(kSetScreenY, 768);
    }
    gDevice = true;
    gDeviceLost = false;
    gFrameShown = false;
    CreateDrawingHelpers();
    CreateSharedTextures();
    return kD3DOk;
}

// Resizes the back buffer of an existing device; a window gets the size asked for, while full
// screen goes through the mode list first.
int SetDisplayMode(uint32_t width, uint32_t height) {
    if (!gDevice) return 0;
    uint32_t w = width, h = height;
    if (gFullScreen) {
        const uint32_t maxW = ScreenSetting(kSetScreenX, 1024), maxH = ScreenSetting(kSetScreenY, 768);
        const DisplayMode* mode = nullptr;
        bool found = width != 0 ? FindDisplayMode(width, height, &mode) : PickBestDisplayMode(nullptr, nullptr, &mode);
        // A size below the ScreenX and ScreenY limits is taken only if it has the desktop's
        // aspect. With limits of 1920 x 1080 on a 1.78 desktop, a request for 1024 x 768 (1.33)
        // goes on to PickNearestDisplayMode, which can settle on 1366 x 768 (1.78).
        if (!found || mode == nullptr ||
            ((width < maxW || height < maxH) && mode->aspect != gDesktopAspect)) {
            uint32_t rw = width, rh = height;
            if (!PickNearestDisplayMode(&rw, &rh, &mode) || mode == nullptr) FatalModeError(width, height);
        }
        gChosenMode = mode;
        w = mode->width;
        h = mode->height;
    }
    // The resize can invalidate the old surface, so the wrapper lets go of it here and
    // GetBackBufferSurface fills it again afterwards. The old width and height stay until then.
    gBackBuffer.surface = nullptr;
    gBackBuffer.texture = nullptr;
    gFrameShown = false;
    DrawingHelpersOnLostDevice();
    if (!RenderResizeBackBuffer(static_cast<int>(w), static_cast<int>(h))) {
        ReportDirect3DError(kD3DErrNotAvailable);
        return 0;
    }
    gDeviceLost = false;
    DrawingHelpersOnResetDevice();
    GetBackBufferSurface();
    return 1;
}

// Steps the screen size down until the map is larger in both directions, writing each step to
// ScreenX and ScreenY; the caller has to put them back. From 1920 x 1080 with a 1200 x 900 map it
// goes to 1280 x 1024, then 1024 x 768, and stops there with true. After the last step a map of
// exactly 800 x 600 still fits, while a smaller one gives false.
bool FitDisplayModeToMap(int screenWidth, int screenHeight, int mapWidth, int mapHeight) {
    if (mapWidth <= 0 || mapHeight <= 0) return false;  // the picture could not be read
    static const int kSteps[3][2] = {{1280, 1024}, {1024, 768}, {800, 600}};
    int w = screenWidth, h = screenHeight;
    for (const auto& step : kSteps) {
        // A screen as wide or as high as the map steps down (each size once, in order).
        if (w < mapWidth && h < mapHeight) break;
        w = step[0];
        h = step[1];
        SetSettingInt(kSetScreenX, w);
        SetSettingInt(kSetScreenY, h);
    }
    return mapWidth >= w && mapHeight >= h;
}

int ApplyDisplaySettings(int mapWidth, int mapHeight) {
    if (!gFullScreen) {
        SetScreenRects(gBackBuffer.width, gBackBuffer.height);
        return 1;
    }
    // The mode fitted to the map lasts for this battle only: the player's
    // ScreenX and ScreenY are put back whatever the outcome.
    const std::string savedX = GetSettingText(kSetScreenX), savedY = GetSettingText(kSetScreenY);
    // Writes a setting only where its text really changed.
    auto restore = [&] {
        if (savedX != GetSettingText(kSetScreenX)) SetSettingText(kSetScreenX, savedX.c_str());
        if (savedY != GetSettingText(kSetScreenY)) SetSettingText(kSetScreenY, savedY.c_str());
    };
    if (!FitDisplayModeToMap(GetSettingInt(kSetScreenX), GetSettingInt(kSetScreenY), mapWidth, mapHeight)) {
        restore();
        return 0;
    }
    const uint32_t w = ScreenSetting(kSetScreenX, 1024), h = ScreenSetting(kSetScreenY, 768);
    // The settings must still hold the fitted size here, because SetDisplayMode reads them as its
    // limits. As the request then equals the limits, a listed mode is accepted whatever its
    // aspect. That is why the restore comes after this call.
    const int done = SetDisplayMode(w, h);
    if (done) SetScreenRects(static_cast<int>(w), static_cast<int>(h));
    restore();
    return done ? 1 : 0;
}

int ApplyRequestedDisplayMode() {
    if (!gFullScreen) return 1;
    if (gBackBuffer.width > 1024 || gBackBuffer.height > 768) {
        if (!SetDisplayMode(1024, 768)) return 0;
    }
    return 1;
}

void SetScreenRects(int width, int height) { SetScreenPortRect(0, 0, width, height); }

bool IsWindowed() { return !gFullScreen; }
bool IsDisplay555() { return gDisplay555; }
bool IsDeviceLost() { return gDevice && TestCooperativeLevel() != kD3DOk; }

int ResetLostDevice() {
    if (gDevice && TestCooperativeLevel() == kD3DErrDeviceNotReset)
        return SetDisplayMode(static_cast<uint32_t>(gBackBuffer.width), static_cast<uint32_t>(gBackBuffer.height));
    return 0;
}

int PresentFrame() {
    if (!gDevice) return 0;
    if (gDeviceLost) {
        const HRESULT hr = TestCooperativeLevel();
        if (hr == kD3DErrDeviceNotReset) {
            if (ResetLostDevice()) gDeviceLost = false;
        } else if (hr == kD3DOk) {
            gDeviceLost = false;
        }
        return 1;
    }
    return RenderPresent() ? 1 : 0;
}

int RenderFrame() {
    const uint32_t now = PlatformTicksMs();
    // The difference is unsigned, so it survives the tick counter wrapping: from 0xFFFFFFF0 to
    // 0x10 counts as 32 ms. The result 1 means the call came too early and nothing was painted.
    if (gFramePending && now - gLastFrameTime < kFrameSpacingMs) return 1;
    gFramePending = true;
    // Taken before painting, so the spacing runs from the start of one frame to the start of the
    // next and painting time is not added to it.
    gLastFrameTime = now;
    if (!gDevice) return 0;
    BeginBackBufferFrame(0x00000000);
    PaintComparedFrame();
    // The painter runs arbitrary game code, which may have shut the device down.
    if (!gDevice) return 0;
    // A frame drawn exactly as the one before is not presented again while
    // that one is still what the window shows. Another picture may have gone
    // there since (a modal dialog's frames, which leave no event behind when
    // the dialog ends); an uncovered window sends an event, which ends the
    // comparison.
    if (gComparison != FrameComparison::kSame || !WindowShowsLastFrame()) {
        const uint64_t before = RenderPresentCount();
        PresentFrame();
        // The count tells whether a picture really reached the window. If it did not move, the
        // frame is not taken as shown, and the next one is presented even when its draw calls are
        // the same.
        gShownPresent = RenderPresentCount();
        gFrameShown = gShownPresent != before;
    }
    return 0;
}

bool WindowShowsLastFrame() { return gFrameShown && gShownPresent == RenderPresentCount(); }

uint32_t RenderFrameDueInMs() {
    // Uses the same clock and spacing as RenderFrame, so a caller that waits this long finds its
    // next frame due; 0 means draw now.
    const uint32_t since = PlatformTicksMs() - gLastFrameTime;
    return !gFramePending || since >= kFrameSpacingMs ? 0 : kFrameSpacingMs - since;
}

void SetFrameComparison(bool on) {
    gCompareFrames = on;
    // Forgetting the held frame makes the first frame after comparison is turned on again count as
    // new. The number of compared frames is kept.
    if (!on) {
        gFrameHeld = false;
        gComparison = FrameComparison::kNone;
    }
}

FrameComparison LastFrameComparison() { return gComparison; }

uint64_t ComparedFrameCount() { return gComparedFrames; }

void SetFramePainter(FramePainter painter) { gPainter = painter; }
FramePainter InstalledFramePainter() { return gPainter; }

// Refills the one back buffer wrapper in place, so pointers from GetBackBufferWrapper stay good
// across a resize. The screen port gets its copy here, which is why this has to run again after
// each resize.
int GetBackBufferSurface() {
    if (!gDevice) return 0;
    RenderSurface* bb = RenderBackBufferSurface();
    if (bb == nullptr) {
        PlatformMessageBox(FormatText("hr = %d", {static_cast<int>(kD3DErrNotAvailable)}), "GetBackBuffer Failed", 0);
        ReportDirect3DError(kD3DErrNotAvailable);
        return 0;
    }
    gBackBuffer = GlueSurface{};
    gBackBuffer.surface = bb;
    gBackBuffer.deviceBuffer = 1;
    gBackBuffer.width = bb->width;
    gBackBuffer.height = bb->height;
    // Four bytes per pixel: a width of 1024 gives a pitch of 4096.
    gBackBuffer.pitch = 4 * bb->width;
    CopyBackBufferIntoScreenPort(gBackBuffer);
    RenderSetTarget(nullptr);
    return 1;
}

GlueSurface* GetBackBufferWrapper() { return &gBackBuffer; }
int GetDisplayWidth() { return gBackBuffer.width; }
int GetDisplayHeight() { return gBackBuffer.height; }

int FontPixelHeight(int pointSize) { return static_cast<int>(pointSize * 96.0 / 72.0 + 0.5); }

bool CreateDrawingHelpers() {
    ReleaseDrawingHelpers();
    // Line width and pattern go back to their defaults with each new device; changes made through
    // LineWidthState and LinePatternState do not outlive it.
    gLineWidth = 4.0f;
    gLinePattern = 0xFFFFFFFF;
    for (int b = 0; b < 2; ++b)
        for (int p = kMinFontSize; p <= kMaxFontSize; ++p)
            gFonts[b][p - kMinFontSize] = FontOpen(FontPixelHeight(p), b == 1);
    gHelpers = true;
    return true;
}

void ReleaseDrawingHelpers() {
    for (auto& row : gFonts)
        for (TTF_Font*& f : row) {
            FontClose(f);
            f = nullptr;
        }
    FontClearCache();
    // From here GetPointSizeFont returns null until the fonts are opened again.
    gHelpers = false;
}

void DrawingHelpersOnLostDevice() { FontClearCache(); }
void DrawingHelpersOnResetDevice() {}

TTF_Font* GetPointSizeFont(int pointSize, bool bold) {
    // Sizes outside 6..33 give null and are not rounded to the nearest font, so callers must be
    // ready for it.
    if (!gHelpers || pointSize < kMinFontSize || pointSize > kMaxFontSize) return nullptr;
    return gFonts[bold ? 1 : 0][pointSize - kMinFontSize];
}

float& LineWidthState() { return gLineWidth; }
uint32_t& LinePatternState() { return gLinePattern; }

bool CreateSharedTextures() {
    ReleaseSharedTextures();
    // Colours are 0xAARRGGBB. The three arrays run in parallel, indexed by SharedTexture, and must
    // keep its order.
    static const uint32_t kColours[kSharedTextureCount] = {0xFF000000, 0xFFFFF1E0, 0xFFFFC994, 0x80808080};
    static const bool kFade[kSharedTextureCount] = {false, true, true, false};
    static const char* const kLabels[kSharedTextureCount] = {"shared black", "shared warm fade", "shared amber fade",
                                                             "shared grey"};
    for (int i = 0; i < kSharedTextureCount; ++i) {
        gShared[i] = RenderCreateTexture(256, 256, false);
        if (gShared[i] != nullptr) {
            FillRadialFadeTexture(gShared[i], 256, 256, kColours[i], kFade[i]);
            gShared[i]->label = kLabels[i];
        }
    }
    return gShared[kSharedGrey] != nullptr;
}

void ReleaseSharedTextures() {
    for (D3DTexture*& t : gShared) {
        RenderDestroyTexture(t);
        t = nullptr;
    }
}

D3DTexture* GetSharedTexture(SharedTexture which) { return gShared[which]; }

// Fills the texture with one colour; with `fade`, alpha falls from full at 0.8 of the radius to 0
// at the radius, while red, green and blue stay the same. For 256 x 256 the radius is 128 and the
// fade starts at 102.4, so with alpha 255 a distance of 115.2 is halfway and gives 127.
void FillRadialFadeTexture(D3DTexture* texture, int width, int height, uint32_t colour, bool fade) {
    int pitch = 0;
    uint32_t* px = RenderLockTexture(texture, &pitch);
    if (px == nullptr) return;
    const float cx = width / 2, cy = height / 2;
    const float radius = std::max(cx, cy);
    const float inner = 0.8f * radius;
    const int a = static_cast<int>(colour >> 24);
    const int rows = std::min(256, texture->height), cols = std::min(256, texture->width);
    for (int y = 0; y < rows; ++y) {
        // The pitch counts bytes, not pixels, hence the step through a byte pointer.
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(px) + y * pitch);
        for (int x = 0; x < cols; ++x) {
            uint32_t c = colour;
            if (fade) {
                const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                if (d > inner) {
                    int alpha = static_cast<int>(a - a * (d - inner) / (radius - inner));
                    // The corners lie beyond the radius (about 181 of 128) and would give a
                    // negative alpha, which as an unsigned value would turn into a wrong opacity.
                    if (alpha < 0) alpha = 0;
                    c = (static_cast<uint32_t>(alpha) << 24) | (colour & 0xFFFFFF);
                }
            }
            row[x] = c;
        }
    }
    RenderUnlockTexture(texture);
}

// Takes over the texture, which stays usable for the rest of the current frame. Queue each texture
// once only, as every entry is destroyed in turn without a check for duplicates.
bool QueueTextureRelease(D3DTexture* texture) {
    if (texture == nullptr) return false;
    gDeferred.push_back(texture);
    return true;
}

void ReleaseDeferredTextures() {
    for (D3DTexture* t : gDeferred) RenderDestroyTexture(t);
    gDeferred.clear();
}

size_t DeferredTextureCount() { return gDeferred.size(); }

void BeginBackBufferFrame(uint32_t colour) {
    // Undoes what the last frame may have left behind, a different target or a clip rectangle,
    // before clearing. Queued textures are destroyed here, before the painter makes any new draw
    // calls.
    RenderSetTarget(nullptr);
    ReleaseDeferredTextures();
    RenderClearClip();
    RenderClear(colour);
}

std::string Direct3DErrorText(HRESULT hr) {
    struct Row {
        uint32_t code;
        const char* text;
    };
    static const Row kRows[] = {
        {0x00000000, "No error."},
        {0x0876086F, "No autogen."},
        {0x08760875, "Not resident."},
        {0x08760876, "Resident in shared memory."},
        {0x08760877, "Present mode changed."},
        {0x08760878, "Present occluded."},
        {0x80004002, "You must have DirectX 9.0 installed on your machine.  You can install it from the Varnok CD."},
        {0x8876017C, "Out of video memory."},
        {0x8876021C, "Was still drawing."},
        {0x88760818, "Wrong Texture Format."},
        {0x88760819, "Unsupported color operation."},
        {0x8876081A, "Unsupported color argument."},
        {0x8876081B, "Unsupported alpha operation."},
        {0x8876081C, "Unsupported alpha argument."},
        {0x8876081D, "Too many operations."},
        {0x8876081E, "Conflicting texture filter."},
        {0x8876081F, "Unsupported factor value."},
        {0x88760821, "Conflicting render state."},
        {0x88760822, "Unsupported texture filter."},
        {0x88760826, "Conflicting texture palette."},
        {0x88760827, "Driver internal error."},
        {0x88760866, "Not found."},
        {0x88760867, "More data."},
        {0x88760868, "Device lost."},
        {0x88760869, "Device not reset."},
        {0x8876086A, "Not available."},
        {0x8876086B, "Invalid device."},
        {0x8876086C, "Invalid call."},
        {0x8876086D, "Driver invalid call."},
        {0x88760870, "Device removed."},
        {0x88760874, "Device hung."},
    };
    // HRESULT is signed, so the code is compared as unsigned to match the table's values from
    // 0x80000000 up.
    for (const Row& r : kRows)
        if (r.code == static_cast<uint32_t>(hr)) return r.text;
    return "Unrecognized error value.";
}

void ReportDirect3DError(HRESULT hr) {
    // The text needs the resource library's caption; before it is loaded the
    // program ends without a box, as early start-up has nothing to show it with.
    if (IsResourceLibraryLoaded()) FatalError(Direct3DErrorText(hr));
    SetExitCode(1);
    ShutdownApplication();
}

void SetAdapterModesForTests(const uint32_t (*modes)[2], int count, uint32_t desktopWidth, uint32_t desktopHeight) {
    // Replaces any earlier override. A count of 0 turns it off, and the desktop size given with it
    // is then ignored.
    gTestModes.clear();
    for (int i = 0; i < count; ++i) gTestModes.emplace_back(modes[i][0], modes[i][1]);
    gTestDesktop[0] = desktopWidth;
    gTestDesktop[1] = desktopHeight;
}
