// libFuzzer target: the battle's chat line and text log fed by the keyboard
// and the chat window. The bytes are a script: each step's first byte picks
// what happens (a key code of one or four bytes, as a character event or a
// key-down, opening the line, a text log line of any length, a drawn frame);
// the line never holds more than 90 bytes, and is drawn (with its caret) on
// the renderer's software back buffer.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/view/FrontEndServices.h"
#include "battle/view/BattleView.h"
#include "battle/view/MessageLog.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/GraphicsPort.h"
#include "platform/font.h"
#include "platform/process.h"

namespace {
class CountingChat : public ViewNetHooks {
public:
    void SendChatLine(const char* text, int) override {
        if (text == nullptr || text[0] == '\0' || std::char_traits<char>::length(text) > kChatLineMax) std::abort();
    }
};
CountingChat gChat;

bool Init() {
    InstallThrowingExitHook();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("chat line fuzz", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    uint8_t grey[768];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = static_cast<uint8_t>(255 - i);
    LoadPaletteFromBytes(grey);
    GraphicsPort* screen = CreateScreenPort(Rect{0, 0, 1024, 768});
    if (screen == nullptr) return false;
    SetCurrentPort(screen);
    GetViewState().viewScreen = Rect{0, 0, 1024, 700};
    InstallViewNetHooks(&gChat);
    static SDL_Window* gWindow = window;
    std::atexit([] {
        FreeTextLog();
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
    FreeTextLog();
    InitTextLog();
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        switch (op % 8) {
            case 0: OpenChatLine(true); break;
            case 1: {  // a wide key code
                uint32_t key = 0;
                for (int k = 0; k < 4; ++k) key = key << 8 | next();
                ChatLineKeyCode(key);
                break;
            }
            case 2: {  // a key event of any kind
                InputEvent e{static_cast<int16_t>((op >> 3) % 6), static_cast<int32_t>(next()), 0, 0, 0};
                ChatLineKey(&e);
                break;
            }
            case 3: {  // a run of typed characters
                const size_t length = next();
                for (size_t k = 0; k < length && i < size; ++k) ChatLineKeyCode(next());
                break;
            }
            case 4: ChatLineKeyCode(op & 0x10 ? 13 : op & 0x20 ? '~' : 8); break;
            case 5: {  // a chat window line of any length
                const size_t length = static_cast<size_t>(next()) * 2;
                std::string text;
                for (size_t k = 0; k < length && i < size; ++k) text.push_back(static_cast<char>(next()));
                AddTextLogLine(text.c_str(), next());
                break;
            }
            case 6: ExpireTextLog(static_cast<uint32_t>(next()) * 1000u); break;
            default:
                DrawTextLog();
                DrawChatLine();
                break;
        }
        if (ChatLineText().size() > static_cast<size_t>(kChatLineMax)) std::abort();
    }
    DrawTextLog();
    DrawChatLine();
    return 0;
}
