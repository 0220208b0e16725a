// libFuzzer target: the battle controls under a stream of input events. The
// demo single battle ("Village Skirmish", seed 11, both sides seen) is
// started once a process through the game's own main loop
// (tests/support/DemoBattleStart.h: VARNOK_GAME_DIR names the demo game
// folder), and every input then plays on it through the scripted-input
// driver of the tests: the platform's event translation, the main loop's
// input drain, one iteration per event and per clock step. A battle that
// ends is left and a new one begun.
//
// Input: byte 0 sets the run (bits 0..1 the role: single, host, joiner;
// bit 2 the full overview open; bit 3 the deployment ended, which stays
// ended for the rest of the process); then events of one operation byte and
// its operands (missing bytes read as 0), at most 64 a run: pointer moves,
// presses and releases of either button with any modifiers, wheel turns,
// keys (digits, the order hot keys of the key table, Escape, Backspace,
// Delete, Enter, '~', Shift, Ctrl and Alt up and down) and clock steps (the
// clock moved on, then one iteration).
//
// After each event: the pointer mode is one of 0..21 and never 10 or 17; the
// current selection, every group and the band hold at most 21 teams, and a
// team is in at most one group of the digits 1..9. A node the controls make
// and neither submit nor free is a leak that ASan reports. At exit the battle
// still on the screen is abandoned as a player does (the question answered
// Yes) and torn down by the main loop, so what is left is a real leak.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The driver of the tests, built into this target (it has no test framework in it).
#include "../tests/support/ScriptedInput.cpp"
#include "../tests/support/DemoBattleStart.h"

#include "app/Application.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/Hud.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Selection.h"
#include "gfx/Direct3D.h"
#include "platform/msgbox.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_battle_input: %s\n", what.c_str());
    std::abort();
}

scripted::ScriptedInput* gInput = nullptr;
bool gDeploymentEnded = false;

void EnterBattle() {
    // A single game: the set-up screen's Start leads a network game to the lobby.
    scripted::ResetNetworkRole();
    std::string error;
    if (!demostart::EnterBattle(*gInput, 0, 11, &error)) Fail(error);
    gDeploymentEnded = false;
}

void CheckInvariants() {
    const int mode = GetPointerMode();
    if (mode < 0 || mode > 21 || mode == 10 || mode == 17) Fail("pointer mode out of its set");
    const SelectionGroups& groups = GetSelectionGroups();
    auto check = [](const TeamGroup* g) {
        if (g != nullptr && (g->List().count < 0 || g->List().count > kSelectionListSize)) Fail("a list over 21 teams");
    };
    check(groups.Current());
    for (int digit = 0; digit <= 9; ++digit) check(groups.Group(digit));
    if (const BandSelection* band = CurrentBandSelection())
        if (band->List().count < 0 || band->List().count > kSelectionListSize) Fail("a band over 21 teams");
    for (int side = 0; side < 2; ++side)
        for (BattleTeam& team : CurrentBattleUnits().sides[side].teams) {
            int held = 0;
            for (int digit = 1; digit <= 9; ++digit)
                if (const TeamGroup* g = groups.Group(digit); g != nullptr && g->Contains(&team)) ++held;
            if (held > 1) Fail("a team in two numbered groups");
        }
}

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

// The order hot keys of the key table, the digits and the named keys.
std::string KeyOf(uint8_t k) {
    static const char* kNamed[] = {"esc", "backspace", "delete", "enter", "~", "space", "tab", "left", "right"};
    const int named = static_cast<int>(sizeof kNamed / sizeof kNamed[0]);
    if (k < 10) return std::string(1, static_cast<char>('0' + k));
    k = static_cast<uint8_t>(k - 10);
    if (k < named) return kNamed[k];
    k = static_cast<uint8_t>(k - named);
    const char(*pairs)[2] = GetKeyTable();
    const int pair = (k / 2) % 8;
    const char c = pairs != nullptr ? pairs[pair][k % 2] : 0;
    if (c > 0x20 && c < 0x7F && scripted::IsKnownKey(std::string(1, c))) return std::string(1, c);
    return "m";
}

void PlayOne(Bytes& in) {
    const uint8_t op = in.Next();
    switch (op % 10) {
        case 0: {  // pointer move anywhere on the 1024 x 768 screen, a little past its edges
            const int x = (in.Next() | in.Next() << 8) % 1100 - 40;
            const int y = (in.Next() | in.Next() << 8) % 840 - 40;
            gInput->Move(x, y);
            break;
        }
        case 1:
        case 2: {  // press: modifiers from the operation's high bits
            uint16_t mods = 0;
            if (op & 0x10) mods |= kModShift;
            if (op & 0x20) mods |= kModCtrl;
            if (op & 0x40) mods |= kModAlt;
            gInput->Down(op % 10 == 2, mods);
            break;
        }
        case 3: gInput->Up(false); break;
        case 4: gInput->Up(true); break;
        case 5: {  // -3..3 notches, never 0
            const int notches = in.Next() % 6 - 3;
            gInput->Wheel((notches >= 0 ? notches + 1 : notches) * 120);
            break;
        }
        case 6: gInput->Key(KeyOf(in.Next() % 40)); break;
        case 7: {  // modifier keys
            static const char* kMods[] = {"shift", "ctrl", "alt"};
            const uint8_t m = in.Next();
            if (m & 1) gInput->KeyDown(kMods[(m >> 1) % 3]);
            else gInput->KeyUp(kMods[(m >> 1) % 3]);
            break;
        }
        case 8:  // the clock moves on by 1..256 ms or 10..2560 ms (one
        case 9:  // iteration: the holds and rests read times, not frames)
            gInput->SetNow(gInput->Now() + (1 + in.Next()) * (op % 10 == 9 ? 10u : 1u));
            break;
    }
    gInput->Iterate();
}

}  // namespace

// At exit, before the statics the game made are destroyed (the handler is
// registered after them): the battle on the screen abandoned and torn down.
void LeaveBattleAtExit() {
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdYes; });
    if (IsInBattle()) {
        EndPointerMode();
        ConfirmAbortBattle();
        gInput->Iterate();
    }
    if (IsInBattle()) Fail("the battle was not torn down at exit");
    // The drawing device goes as at the game's shutdown, with the text
    // line cache (its textures are the renderer's).
    ShutdownDirect3D();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gInput = new scripted::ScriptedInput(1000);
    std::string error;
    if (!demostart::StartGame(*gInput, &error)) Fail(error);
    EnterBattle();
    std::atexit(LeaveBattleAtExit);
    return 0;
}

// A battle that ended (one side won) is left for the main menu and a new one begun.
void BackToBattle() {
    demostart::BackToMainMenu(*gInput);
    EnterBattle();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (GetScreenMode() != kScreenModeBattle) BackToBattle();
    Bytes in{data, size};
    const uint8_t run = in.Next();
    scripted::SetNetworkRole(static_cast<scripted::NetRole>((run & 3) % 3));
    SetFullOverviewOpen((run & 4) != 0);
    if ((run & 8) != 0 && !gDeploymentEnded && GetScreenMode() == kScreenModeBattle) {
        gDeploymentEnded = true;
        demostart::EndDeployment(*gInput);
    }
    for (int events = 0; in.More() && events < 64 && GetScreenMode() == kScreenModeBattle; ++events) {
        PlayOne(in);
        CheckInvariants();
    }
    // The next input starts with no key or button held and no mode.
    gInput->Up(false);
    gInput->Up(true);
    for (const char* m : {"shift", "ctrl", "alt"}) gInput->KeyUp(m);
    gInput->Iterate();
    EndPointerMode();
    gInput->RunFor(10);
    CheckInvariants();
    return 0;
}
