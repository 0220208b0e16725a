// libFuzzer target: the chat window fed by the peer, the lobby and the keyboard.
// The bytes are a script: each step's first byte picks what happens, the next
// ones give its length and text. Lines of any length and bytes are cut to the
// window's buffers; every kind of key event reaches the key handler; the
// window is drawn at the end (on the renderer's software back buffer).
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "frontend/ChatWindow.h"
#include "frontend/GameSetup.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "net/NetworkSession.h"
#include "platform/font.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "ui/ScreenManager.h"

namespace {
bool Init() {
    InstallThrowingExitHook();
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The texts the window formats and names, in a resource file of its own.
    std::string json = "{\"strings\": {\"19466\": \"%s\", \"19467\": \"%s: %s\"";
    for (int id : kStartupStringIds) json += ", \"" + std::to_string(id) + "\": \"x\"";
    for (int id : {2049, 19508, 19556, 19557, 19560, 19562, 19563, 19567, 19568, 19569, 19572})
        json += ", \"" + std::to_string(id) + "\": \"screen\"";
    json += "}}";
    char path[] = "/tmp/varnok-chat-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    const bool written = write(fd, json.data(), json.size()) == static_cast<ssize_t>(json.size());
    close(fd);
    std::string error;
    const bool loaded = written && LoadResourceFile(path, &error);
    unlink(path);
    if (!loaded) return false;
    SDL_Window* window = SDL_CreateWindow("chat fuzz", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    // The lines' colours come from the colour table: a grey ramp stands in.
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    LoadPaletteFromBytes(palette);
    InitScreenManager();
    ScreenPort();
    CreateGameSetup();
    InitChatWindow();
    // The drawn lines' textures live in the font cache and the renderer until
    // the end: give them back before the leak check runs.
    static SDL_Window* gWindow = window;
    std::atexit([] {
        FreeChatWindow();
        FreePalette();
        FontClearCache();
        ShutdownDirect3D();
        SDL_DestroyWindow(gWindow);
    });
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Init();
    if (!ready) return 0;
    ClearChatWindow();
    ShowChatWindow(false);
    ResetNetworkSeamForTests();
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        const size_t length = static_cast<size_t>(next()) * 4;
        std::string text;
        for (size_t k = 0; k < length && i < size; ++k) text.push_back(static_cast<char>(next()));
        switch (op % 8) {
            case 0: AddChatMessage(text.c_str(), text.c_str() + text.size() / 2, op); break;
            case 1: AddChatMessage(nullptr, text.c_str(), op); break;
            case 2: AddChatLine(text.c_str(), op); break;
            case 3: NetworkSeam().linkStatus = 1 + (op >> 3) % 4; break;
            case 4: GetGameSetup()->networkGame = (op >> 3) & 1; break;
            case 5: ChatNoteOpponentScreen(static_cast<int8_t>(length)); break;
            default: {
                for (char c : text) {
                    InputEvent e{static_cast<int16_t>((op >> 3) % 6), static_cast<unsigned char>(c), 0, 0, 0};
                    HandleChatKey(&e);
                }
                break;
            }
        }
    }
    DrawChatWindow();
    ShowChatWindow(true);
    DrawChatWindow();
    return 0;
}
