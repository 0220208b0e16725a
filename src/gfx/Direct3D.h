#pragma once
// The device layer: the one render device in the chosen display mode, the
// list of usable full-screen modes, mode changes and the (never needed here,
// but callable) reset path, the drawing helpers (sprite, line, 56 fonts), the
// four shared textures, and the pacing of frames. Every failure of the render
// layer is reported through ReportDirect3DError.
#include <cstdint>
#include <string>

struct SDL_Window;
struct RenderSurface;
struct RenderTexture;
struct GdiContext;
typedef struct _TTF_Font TTF_Font;

// A texture of the device (see platform/render.h).
using D3DTexture = RenderTexture;

// Result codes of the device layer.
using HRESULT = int32_t;
inline constexpr HRESULT kD3DOk = 0;
inline constexpr HRESULT kEFail = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT kD3DErrDeviceLost = static_cast<HRESULT>(0x88760868u);
inline constexpr HRESULT kD3DErrDeviceNotReset = static_cast<HRESULT>(0x88760869u);
inline constexpr HRESULT kD3DErrInvalidCall = static_cast<HRESULT>(0x8876086Cu);
inline constexpr HRESULT kD3DErrOutOfVideoMemory = static_cast<HRESULT>(0x8876017Cu);
inline constexpr HRESULT kD3DErrNotAvailable = static_cast<HRESULT>(0x8876086Au);

// Pixel formats by their device numbers.
enum D3DFormat : int {
    kFmtR8G8B8 = 20,
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
};

// One drawable surface: a surface and/or a texture with its size, pitch and
// the lock and drawing-context state.
struct GlueSurface {
    RenderSurface* surface = nullptr;
    D3DTexture* texture = nullptr;
    int deviceBuffer = 0;  // 1 only in the back buffer's record
    int pitch = 0;
    int width = 0;
    int height = 0;
    int reserved = 0;
    void* bits = nullptr;         // while locked
    GdiContext* dc = nullptr;     // while a drawing context is held
    int accessState = 0;          // 0 nothing held, 1 context held, 2 locked
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 32;
    uint32_t refresh = 0;
    float aspect = 0;
    DisplayMode* next = nullptr;
};

// Uses the given window, or the game's main window when none is given.
bool InitDirect3D(SDL_Window* window = nullptr);
void ShutdownDirect3D();
bool IsDirect3DReady();

void ComputeDesktopAspect();
// Aspect ratio rounded to two decimals the way the mode list keeps it.
float RoundedAspect(uint32_t width, uint32_t height);
void EnumerateDisplayModes();
void FreeDisplayModes();
const DisplayMode* GetDisplayModeList();
bool FindDisplayMode(uint32_t width, uint32_t height, const DisplayMode** outMode);
bool PickBestDisplayMode(uint32_t* outWidth, uint32_t* outHeight, const DisplayMode** outMode);
bool PickNearestDisplayMode(uint32_t* inOutWidth, uint32_t* inOutHeight, const DisplayMode** outMode);

int InitDisplayMode();
HRESULT CreateDirect3DDevice(uint32_t width, uint32_t height, uint32_t bits, uint32_t refresh);
int SetDisplayMode(uint32_t width, uint32_t height);
// Steps the screen size down to fit a battle map's picture of mapWidth x
// mapHeight: while the screen is as wide or as high as the map it becomes
// 1280 x 1024, then 1024 x 768, then 800 x 600 (each at most once, each
// written to ScreenX and ScreenY). True when the map is then at least as wide
// and as high as the screen; false for a picture that could not be read
// (passed as 0 x 0: nothing is written).
bool FitDisplayModeToMap(int screenWidth, int screenHeight, int mapWidth, int mapHeight);
// Battle start: in a window the screen rectangles follow the back buffer. In
// full screen the mode is fitted to the map about to be fought (its picture's
// size; 0 x 0 when it could not be read), set, and the screen rectangles made
// that size; ScreenX and ScreenY keep the player's mode afterwards. 0 when the
// map is smaller than 800 x 600 or the mode cannot be set.
int ApplyDisplaySettings(int mapWidth, int mapHeight);
int ApplyRequestedDisplayMode();
void SetScreenRects(int width, int height);

bool IsWindowed();
bool IsDisplay555();
bool IsDeviceLost();
int ResetLostDevice();
int PresentFrame();
int RenderFrame();

int GetBackBufferSurface();
GlueSurface* GetBackBufferWrapper();
// The current display size (the back buffer's).
int GetDisplayWidth();
int GetDisplayHeight();

// D3DX drawing objects and the shared textures.
bool CreateDrawingHelpers();
void ReleaseDrawingHelpers();
void DrawingHelpersOnLostDevice();
void DrawingHelpersOnResetDevice();
bool CreateSharedTextures();
void ReleaseSharedTextures();
void FillRadialFadeTexture(D3DTexture* texture, int width, int height, uint32_t colour, bool fade);

enum SharedTexture { kSharedBlack, kSharedWarmFade, kSharedAmberFade, kSharedGrey, kSharedTextureCount };
D3DTexture* GetSharedTexture(SharedTexture which);
// The font of a point size 6..33 (none outside, or when it failed to open).
TTF_Font* GetPointSizeFont(int pointSize, bool bold);
// The character height in pixels of a point size: trunc(p * 96 / 72 + 0.5).
int FontPixelHeight(int pointSize);
// The line's current width and pattern (for DrawLine).
float& LineWidthState();
uint32_t& LinePatternState();

std::string Direct3DErrorText(HRESULT hr);
void ReportDirect3DError(HRESULT hr);

// --- Test hooks ---------------------------------------------------------------
// Replaces the adapter's mode list (pairs of width, height; in adapter order)
// and the desktop size; an empty list restores the real adapter.
void SetAdapterModesForTests(const uint32_t (*modes)[2], int count, uint32_t desktopWidth, uint32_t desktopHeight);
// Sets the screen painting RenderFrame does between clearing and presenting:
// the application installs the screen modes' painter at start; with none the
// frame stays clear (tests install their own).
using FramePainter = void (*)();
void SetFramePainter(FramePainter painter);
FramePainter InstalledFramePainter();
