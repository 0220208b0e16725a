// libFuzzer target: bytes as the lobby's game-room record from the host, read
// as the lobby screen reads it, turned into the game room's texts for both
// sides with the mirror flag off and on, and drawn once through the draw-call
// recorder (the texts in their gadgets' rectangles, the balance bar in its
// two parts). Texts stay within their fields, the written record reads back
// the same, and the bar's parts stay inside the bar.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/CommandScreen.h"
#include "frontend/LobbyRoom.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/DrawRecorder.h"
#include "net/GameRoomRecord.h"
#include "platform/font.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "ui/ScreenManager.h"
#include "ui/Gadget.h"
#include "ui/TextStyles.h"

namespace {
DrawRecorder gRecorder;

bool Init() {
    InstallThrowingExitHook();
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("game room fuzz", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    if (window == nullptr || !InitDirect3D(window)) return false;
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    LoadPaletteFromBytes(palette);
    InitScreenManager();
    ScreenPort();
    static SDL_Window* gWindow = window;
    std::atexit([] {
        FreePalette();
        FontClearCache();
        ShutdownDirect3D();
        SDL_DestroyWindow(gWindow);
    });
    return true;
}

LobbyRoomStrings Strings() {
    LobbyRoomStrings s;
    s.endOnMorale = "End on morale";
    s.timerLabel = "Time limit:";
    s.suddenDeath = "Sudden death";
    s.suddenDeathWarning = "Sudden death with warning";
    s.strength = {"Very strong", "Strong", "Normal", "Weak", "Very weak"};
    s.screen = {"15 minutes", "20 minutes", "30 minutes", "45 minutes", "60 minutes", "Direct link", "Routed link"};
    return s;
}

// The longest text each gadget may hold: the record's fields less their
// terminators, the handicap's "%d%%" of a 32-bit value, the fixed texts.
size_t Bound(int id) {
    switch (id) {
        case kLobbyFileName: return kGameRoomFileBytes - 1;
        case kLobbyNameLeft:
        case kLobbyNameRight: return kGameRoomNameBytes - 1;
        case kLobbyHandicapLeft:
        case kLobbyHandicapRight: return 12;
        default: return 32;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Init();
    if (!ready) return 0;
    const GameRoomRecord room = ReadGameRoomRecord(data, size);
    uint8_t again[kGameRoomRecordSize];
    WriteGameRoomRecord(room, again);
    if (!(ReadGameRoomRecord(again, sizeof again) == room)) std::abort();

    const LobbyRoomStrings strings = Strings();
    const Rect bar{755, 150, 958, 171};
    for (int variant = 0; variant < 8; ++variant) {
        const LobbyRoomTexts t =
            BuildLobbyRoomTexts(room, variant & 1, (variant & 2) != 0, (variant & 4) != 0, true, strings);
        for (int id = 0; id < kLobbyLayoutCount; ++id)
            if (t.text[static_cast<size_t>(id)].size() > Bound(id)) std::abort();
        for (int f : {t.flagFrame[0], t.flagFrame[1], t.headerFrame})
            if (f != 0 && f != 1) std::abort();
    }
    const int level = GameRoomBalanceLevel(room);
    Rect left{}, right{};
    BalanceBarParts(RectWidth(bar), RectHeight(bar), level, &left, &right);
    if (left.left != 0 || left.right < 0 || left.right > right.left || right.right != RectWidth(bar) ||
        right.left > RectWidth(bar) || right.bottom != RectHeight(bar))
        std::abort();

    // One draw of the room: its texts, then the bar.
    const LobbyRoomTexts t = BuildLobbyRoomTexts(room, data != nullptr && size > 0 ? data[0] & 1 : 0, false,
                                                 true, true, strings);
    gRecorder.Clear();
    InstallDrawRecorder(&gRecorder);
    Rect where{700, 100, 1010, 118};
    for (int id = 0; id < kLobbyLayoutCount; ++id) {
        if (!t.shown[static_cast<size_t>(id)] || t.text[static_cast<size_t>(id)].empty()) continue;
        DrawTextShadowed(t.text[static_cast<size_t>(id)].c_str(), &where, kTextColourNormal, 10, 0, false, 0, nullptr);
        OffsetRect(&where, 0, 20);
    }
    DrawBalanceBarAt(bar, level);
    InstallDrawRecorder(nullptr);
    for (const std::string& line : gRecorder.Lines())
        if (line.size() > 4096) std::abort();
    return 0;
}
