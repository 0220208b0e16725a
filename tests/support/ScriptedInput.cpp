/*
 * Drives the game from a text timeline and records what comes out of it. ParseTimeline turns the
 * text into events, Play moves a private clock to the time of each, turns the events into SDL
 * events for the platform's translation and runs the main loop. The clock and the held modifiers
 * are file-level state, so two drivers alive at once would share them. The recorders hook
 * themselves in on construction and unhook on destruction, and the readers at the end reduce the
 * battle's state to plain values that tests can compare.
 */
#include "ScriptedInput.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/Application.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/MessageLog.h"
#include "battle/view/Selection.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "gfx/Cursors.h"
#include "core/SystemInfo.h"
#include "net/NetworkSession.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "sound/SoundThread.h"
#include "ui/PointerMode.h"

namespace scripted {

namespace {

// The time in milliseconds that the platform clock reports while a driver exists. It is static so
// that the override can read it without capturing the driver.
uint32_t gClock = 0;
// The modifier keys the driver holds (kModShift, kModCtrl, kModAlt).
uint16_t gHeld = 0;

// What one key name sends: the key code, the character that follows the press, and the gHeld bit
// if the key is itself a modifier.
struct KeySpec {
    SDL_Keycode sym = SDLK_UNKNOWN;
    std::string text;  // the character typed, empty for none
    uint16_t modifier = 0;
};

// Looks a name up as a single character, then among the named keys, then as f1 to f12. `out` is
// written only on success.
bool FindKey(const std::string& name, KeySpec* out) {
    KeySpec k;
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        // Printable ASCII without the blank, which has to be written as "space".
        if (c < 0x21 || c > 0x7E) return false;
        // Letters use the lower-case key code in either case, while the typed text keeps the case:
        // "A" sends SDLK_a and the text "A", without holding Shift.
        if (std::isalpha(c)) k.sym = SDLK_a + (std::tolower(c) - 'a');
        else if (c == '~') k.sym = SDLK_BACKQUOTE;
        else k.sym = static_cast<SDL_Keycode>(c);
        k.text = name;
        *out = k;
        return true;
    }
    struct Named {
        const char* name;
        SDL_Keycode sym;
        uint16_t modifier;
    };
    static const Named kNamed[] = {
        {"esc", SDLK_ESCAPE, 0},       {"enter", SDLK_RETURN, 0},   {"backspace", SDLK_BACKSPACE, 0},
        {"tab", SDLK_TAB, 0},          {"delete", SDLK_DELETE, 0},  {"space", SDLK_SPACE, 0},
        {"shift", SDLK_LSHIFT, kModShift}, {"ctrl", SDLK_LCTRL, kModCtrl}, {"alt", SDLK_LALT, kModAlt},
        {"left", SDLK_LEFT, 0},        {"right", SDLK_RIGHT, 0},    {"up", SDLK_UP, 0},
        {"down", SDLK_DOWN, 0},        {"home", SDLK_HOME, 0},      {"end", SDLK_END, 0},
        {"pageup", SDLK_PAGEUP, 0},    {"pagedown", SDLK_PAGEDOWN, 0},
    };
    for (const Named& n : kNamed) {
        if (name != n.name) continue;
        k.sym = n.sym;
        k.modifier = n.modifier;
        // Of the named keys only the space bar also types a character.
        if (n.sym == SDLK_SPACE) k.text = " ";
        *out = k;
        return true;
    }
    if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::atoi(name.c_str() + 1);
        // Rebuilding the name rejects what atoi lets through: "f01" and "f1x" both read as 1 but
        // differ from "f1".
        if (n >= 1 && n <= 12 && name == "f" + std::to_string(n)) {
            k.sym = SDLK_F1 + (n - 1);
            *out = k;
            return true;
        }
    }
    return false;
}

// Reports the left-hand modifiers, matching the left-hand keys that "shift", "ctrl" and "alt"
// send.
uint16_t HeldSdlMods() {
    uint16_t m = KMOD_NONE;
    if (gHeld & kModShift) m |= KMOD_LSHIFT;
    if (gHeld & kModCtrl) m |= KMOD_LCTRL;
    if (gHeld & kModAlt) m |= KMOD_LALT;
    return m;
}

// Sends a key event through the platform's translation, and after a press the text event for a key
// that types.
void SendKey(const KeySpec& k, bool down) {
    // gHeld changes before the event is built, so the press of Shift already carries KMOD_LSHIFT
    // and its release no longer does.
    if (k.modifier != 0) {
        if (down) gHeld |= k.modifier;
        else gHeld &= static_cast<uint16_t>(~k.modifier);
    }
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k.sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k.sym);
    e.key.keysym.mod = HeldSdlMods();
    PlatformTranslateEvent(e);
    if (down && !k.text.empty()) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::snprintf(t.text.text, sizeof t.text.text, "%s", k.text.c_str());
        PlatformTranslateEvent(t);
    }
}

// Reads one word that must be a whole decimal number within ±100000; "12x" fails, and so does a
// value too big for long, which strtol clamps out of range. `value` is left alone on failure.
bool ReadInt(std::istringstream& in, int* value) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || v < -100000 || v > 100000) return false;
    *value = static_cast<int>(v);
    return true;
}

// The observers below capture nothing and find their recorder through these pointers, so the
// recorder constructed last receives the records.
SoundRecorder* gSoundRecorder = nullptr;
SubmitRecorder* gSubmitRecorder = nullptr;

}  // namespace

bool IsKnownKey(const std::string& name) {
    KeySpec k;
    return FindKey(name, &k);
}

// Parses one event per line, "at <ms> <event> ...". `out` is replaced only when the whole text is
// good; otherwise the error, if wanted, names the line, counted from 1 with blank lines included.
bool ParseTimeline(const std::string& text, std::vector<ScriptEvent>* out, std::string* error) {
    std::vector<ScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    uint32_t last = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Everything from # on is a comment, so a timeline cannot name the # key.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word != "at") return fail("a line begins with \"at\"");
        ScriptEvent e;
        int at = 0;
        if (!ReadInt(in, &at) || at < 0) return fail("the time is a number of milliseconds");
        e.at = static_cast<uint32_t>(at);
        // Times count from the start of the play, not from the previous event. Equal times are
        // allowed, and Play puts such events into the same iteration.
        if (e.at < last) return fail("the time goes backwards");
        last = e.at;
        if (!(in >> word)) return fail("an event follows the time");
        if (word == "move") {
            e.kind = ScriptEvent::kMove;
            if (!ReadInt(in, &e.x) || !ReadInt(in, &e.y)) return fail("move takes x and y");
        } else if (word == "down" || word == "up") {
            e.kind = word == "down" ? ScriptEvent::kDown : ScriptEvent::kUp;
            std::string button;
            if (!(in >> button) || (button != "L" && button != "R")) return fail("the button is L or R");
            e.right = button == "R";
            // The point is optional, so the rest of the line is collected first: "down L 10 20
            // shift" leaves 10, 20 and shift. This empties the stream, and surplus words are
            // caught in the modifier loop instead of by the check at the end.
            std::vector<std::string> rest;
            while (in >> word) rest.push_back(word);
            size_t i = 0;
            // A digit or a minus sign starts a point, which then needs both numbers: "down L 10"
            // is an error, not a press without a point.
            if (!rest.empty() && (std::isdigit(static_cast<unsigned char>(rest[0][0])) || rest[0][0] == '-')) {
                std::istringstream xy(rest[0] + " " + (rest.size() > 1 ? rest[1] : std::string()));
                if (!ReadInt(xy, &e.x) || !ReadInt(xy, &e.y)) return fail("a point is x and y");
                e.hasPoint = true;
                i = 2;
            }
            for (; i < rest.size(); ++i) {
                if (e.kind == ScriptEvent::kUp) return fail("a release takes no modifiers");
                if (rest[i] == "shift") e.modifiers |= kModShift;
                else if (rest[i] == "ctrl") e.modifiers |= kModCtrl;
                else if (rest[i] == "alt") e.modifiers |= kModAlt;
                else return fail("unknown modifier \"" + rest[i] + "\"");
            }
        } else if (word == "key" || word == "keydown" || word == "keyup") {
            e.kind = word == "key" ? ScriptEvent::kKey : word == "keydown" ? ScriptEvent::kKeyDown : ScriptEvent::kKeyUp;
            if (!(in >> e.key) || !IsKnownKey(e.key)) return fail("unknown key \"" + e.key + "\"");
        } else if (word == "wheel") {
            e.kind = ScriptEvent::kWheel;
            // Wheel() divides by 120, so anything but a non-zero multiple would lose part of the
            // turn.
            if (!ReadInt(in, &e.delta) || e.delta == 0 || e.delta % 120 != 0)
                return fail("the wheel turns by a multiple of 120");
        } else if (word == "wait") {
            // Sends no input, but its time still makes Play advance to it and run an iteration
            // there.
            e.kind = ScriptEvent::kWait;
        } else {
            return fail("unknown event \"" + word + "\"");
        }
        if (in >> word) return fail("more than the event on the line");
        events.push_back(std::move(e));
    }
    *out = std::move(events);
    return true;
}

// --- the driver ------------------------------------------------------------------------------

ScriptedInput::ScriptedInput(uint32_t startMs) {
    // The clock is set before the override goes in, so the first reading is already startMs.
    // Modifiers left by an earlier driver are dropped.
    gClock = startMs;
    gHeld = 0;
    SetPlatformClockOverride([] { return gClock; });
}

ScriptedInput::~ScriptedInput() {
    SetPlatformClockOverride({});
    gHeld = 0;
}

uint32_t ScriptedInput::Now() const { return gClock; }
// Sets the clock directly, without running the iterations between; AdvanceTo is the way to let the
// game live through the time.
void ScriptedInput::SetNow(uint32_t ms) { gClock = ms; }

bool ScriptedInput::Play(const std::string& timeline, std::string* error) {
    std::vector<ScriptEvent> events;
    // A timeline with an error plays nothing, not even the lines before the error.
    if (!ParseTimeline(timeline, &events, error)) return false;
    Play(events);
    return true;
}

// Plays events at their offsets from the current clock. With the clock at 1000 and events at 0, 0
// and 30, the first two are applied and one iteration runs at 1000, then the third is applied and
// iterated at 1030. The list should be in time order: the clock never goes back, so an earlier
// event after a later one is applied late.
void ScriptedInput::Play(const std::vector<ScriptEvent>& events) {
    const uint32_t start = gClock;
    size_t i = 0;
    while (i < events.size()) {
        const uint32_t at = start + events[i].at;
        AdvanceTo(at);
        // The events of this time go in before the iteration at their time.
        for (; i < events.size() && start + events[i].at == at; ++i) Apply(events[i]);
        Iterate();
    }
}

// Moves the clock to `at` in steps of at most kStepMs, with an iteration after each step except
// the one that arrives. Two and a half steps give two iterations. The caller runs the iteration at
// `at` itself, which lets Play put its events in first. A time already reached does nothing.
void ScriptedInput::AdvanceTo(uint32_t at) {
    while (gClock < at) {
        const uint32_t step = at - gClock < kStepMs ? at - gClock : kStepMs;
        gClock += step;
        if (gClock < at) RunMainLoopIteration();
    }
}

void ScriptedInput::RunFor(uint32_t ms) {
    // Zero runs no iteration at all; Iterate() is the call for one at the present time.
    if (ms == 0) return;
    AdvanceTo(gClock + ms);
    RunMainLoopIteration();
}

void ScriptedInput::Iterate() { RunMainLoopIteration(); }

void ScriptedInput::Apply(const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::kMove: Move(e.x, e.y); break;
        case ScriptEvent::kDown:
            // The pointer moves first, so the button event carries the new position.
            if (e.hasPoint) Move(e.x, e.y);
            Down(e.right, e.modifiers);
            break;
        case ScriptEvent::kUp:
            if (e.hasPoint) Move(e.x, e.y);
            Up(e.right);
            break;
        case ScriptEvent::kKey: Key(e.key); break;
        case ScriptEvent::kKeyDown: KeyDown(e.key); break;
        case ScriptEvent::kKeyUp: KeyUp(e.key); break;
        case ScriptEvent::kWheel: Wheel(e.delta); break;
        case ScriptEvent::kWait: break;
    }
}

void ScriptedInput::Move(int x, int y) {
    // Kept because button and wheel events report the position of the last move.
    x_ = x;
    y_ = y;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    PlatformTranslateEvent(e);
}

// Presses the modifiers that are not yet held, then the button. They stay down after Up(), until
// KeyUp names them or the driver is made anew, so a later click still carries them.
void ScriptedInput::Down(bool right, uint16_t modifiers) {
    static const struct {
        uint16_t bit;
        const char* name;
    } kMods[] = {{kModShift, "shift"}, {kModCtrl, "ctrl"}, {kModAlt, "alt"}};
    for (const auto& m : kMods)
        if ((modifiers & m.bit) != 0 && (gHeld & m.bit) == 0) KeyDown(m.name);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x_;
    e.button.y = y_;
    PlatformTranslateEvent(e);
}

void ScriptedInput::Up(bool right) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.x = x_;
    e.button.y = y_;
    PlatformTranslateEvent(e);
}

// Press and release both go in before the next iteration. An unknown name is ignored here;
// ParseTimeline rejects it earlier with a message.
void ScriptedInput::Key(const std::string& name) {
    KeySpec k;
    if (!FindKey(name, &k)) return;
    SendKey(k, true);
    SendKey(k, false);
}

void ScriptedInput::KeyDown(const std::string& name) {
    KeySpec k;
    if (FindKey(name, &k)) SendKey(k, true);
}

void ScriptedInput::KeyUp(const std::string& name) {
    KeySpec k;
    if (FindKey(name, &k)) SendKey(k, false);
}

void ScriptedInput::Wheel(int delta) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // SDL counts notches where scripts use 120 per notch: -240 becomes -2.
    e.wheel.y = delta / 120;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x_;
    e.wheel.mouseY = y_;
    PlatformTranslateEvent(e);
}

// --- the role ---------------------------------------------------------------------------------

void SetNetworkRole(NetRole role) {
    NetworkSeam().host = role == NetRole::kHost;
    NetworkSeam().joiner = role == NetRole::kJoiner;
    // Starts from the defaults and fills in just the two role queries. They read the seam when
    // called, so a later role change is seen at once.
    MapServiceHooks hooks;
    hooks.net.isNetworkHost = [] { return NetworkSeam().host; };
    hooks.net.isNetworkJoiner = [] { return NetworkSeam().joiner; };
    InstallMapServiceHooks(hooks);
}

// kSingle matches neither comparison, so both flags become false; the two queries stay installed
// and answer no.
void ResetNetworkRole() { SetNetworkRole(NetRole::kSingle); }

// --- recording forms --------------------------------------------------------------------------

namespace {
// Builds the recorded form of a call, the name and its values separated by blanks:
// "SendSelectedTeam 0 3".
std::string Line(const char* name, std::initializer_list<long> values) {
    std::string s = name;
    for (long v : values) s += " " + std::to_string(v);
    return s;
}
}  // namespace

RecordingViewNetHooks::RecordingViewNetHooks() { InstallViewNetHooks(this); }
// Clears the hooks instead of restoring earlier ones, so recorders must not be nested.
RecordingViewNetHooks::~RecordingViewNetHooks() { InstallViewNetHooks(nullptr); }

void RecordingViewNetHooks::SendSelectedTeam(int side, int team) { sends.push_back(Line("SendSelectedTeam", {side, team})); }
void RecordingViewNetHooks::SendPointedTeam(int side, int team) { sends.push_back(Line("SendPointedTeam", {side, team})); }
void RecordingViewNetHooks::RequestDismount(int side, int team) { sends.push_back(Line("RequestDismount", {side, team})); }
void RecordingViewNetHooks::RequestTeamFacing(int side, int team, int direction) {
    sends.push_back(Line("RequestTeamFacing", {side, team, direction}));
}
void RecordingViewNetHooks::SendTeamPlacement(int side, int team, int tile, int element) {
    sends.push_back(Line("SendTeamPlacement", {side, team, tile, element}));
}
void RecordingViewNetHooks::RememberPlacedCell(int side, int team, int tile, int element) {
    sends.push_back(Line("RememberPlacedCell", {side, team, tile, element}));
    // One cell is kept per side and team; a new placement overwrites the old, while `sends` keeps
    // both calls.
    for (Cell& c : cells_)
        if (c.side == side && c.team == team) {
            c.tile = tile;
            c.element = element;
            return;
        }
    cells_.push_back({side, team, tile, element});
}
// Answers from the remembered cells without recording a send. Either output may be null, and both
// are left alone when the team has no cell.
bool RecordingViewNetHooks::PlacedCell(int side, int team, int* tile, int* element) {
    for (const Cell& c : cells_)
        if (c.side == side && c.team == team) {
            if (tile != nullptr) *tile = c.tile;
            if (element != nullptr) *element = c.element;
            return true;
        }
    return false;
}
void RecordingViewNetHooks::SendAirStrike(int side, int32_t x, int32_t y, int heading) {
    sends.push_back(Line("SendAirStrike", {side, x, y, heading}));
}
void RecordingViewNetHooks::RequestAirStrike(int side, int32_t x, int32_t y, int heading) {
    sends.push_back(Line("RequestAirStrike", {side, x, y, heading}));
}
void RecordingViewNetHooks::RequestMortarBarrage(int side, int32_t x, int32_t y) {
    sends.push_back(Line("RequestMortarBarrage", {side, x, y}));
}
void RecordingViewNetHooks::RequestArtilleryBarrage(int side, int32_t x, int32_t y) {
    sends.push_back(Line("RequestArtilleryBarrage", {side, x, y}));
}

std::vector<std::string> RecordingViewNetHooks::Sends(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& s : sends)
        if (name.empty() || s.compare(0, name.size() + 1, name + " ") == 0) out.push_back(s);
    return out;
}

// Copies the node's fields by value, so the record does not change with the node afterwards.
OrderRecord RecordOf(const OrderNode& n) {
    OrderRecord r;
    r.kind = n.kind;
    r.command = n.commandType;
    r.modeA = n.modeA;
    r.modeB = n.modeB;
    r.marker = n.markerPicture;
    // 255 marks no side in the node; the record shows it as -1.
    r.side = n.side == 255 ? -1 : n.side;
    r.team = n.teamId;
    r.targetSide = n.targetSide == 255 ? -1 : n.targetSide;
    r.targetTeam = n.targetTeamId;
    r.targetX = n.targetX;
    r.targetY = n.targetY;
    // Limits the count to 0..kMaxOrderWaypoints, so a bad value cannot read outside the array.
    const int count = n.waypointCount < 0 ? 0 : n.waypointCount > kMaxOrderWaypoints ? kMaxOrderWaypoints : n.waypointCount;
    for (int i = 0; i < count; ++i) r.waypoints.push_back({n.waypoints[i].x, n.waypoints[i].y});
    return r;
}

// One line for failure messages, with sides and teams as side:team, for example "team 0:3 target
// -1:0 at 5,6 waypoints 1 7,8" at its end.
std::string Describe(const OrderRecord& r) {
    std::string s = "kind " + std::to_string(r.kind) + " command " + std::to_string(r.command) + " modes " +
                    std::to_string(r.modeA) + " " + std::to_string(r.modeB) + " marker " + std::to_string(r.marker) +
                    " team " + std::to_string(r.side) + ":" + std::to_string(r.team) + " target " +
                    std::to_string(r.targetSide) + ":" + std::to_string(r.targetTeam) + " at " +
                    std::to_string(r.targetX) + "," + std::to_string(r.targetY) + " waypoints " +
                    std::to_string(r.waypoints.size());
    for (const WaypointXY& p : r.waypoints) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return s;
}

SubmitRecorder::SubmitRecorder() {
    gSubmitRecorder = this;
    // Copies each node as it is submitted, so `nodes` grows into a history, unlike
    // SubmittedOrders(), which reads the list as it stands now.
    SetSubmitOrderNodeObserver([](const OrderNode& node) {
        if (gSubmitRecorder != nullptr) gSubmitRecorder->nodes.push_back(RecordOf(node));
    });
}
SubmitRecorder::~SubmitRecorder() {
    SetSubmitOrderNodeObserver(nullptr);
    gSubmitRecorder = nullptr;
}

std::vector<OrderRecord> SubmittedOrders() {
    std::vector<OrderRecord> out;
    const OrderNodeList* list = SubmittedOrderList();
    if (list == nullptr) return out;
    for (const OrderNode* n = list->first; n != nullptr; n = n->next) out.push_back(RecordOf(*n));
    return out;
}

SoundRecorder::SoundRecorder() {
    gSoundRecorder = this;
    SetSoundEffectObserverForTests([](int32_t id) {
        if (gSoundRecorder != nullptr) gSoundRecorder->sounds.push_back(id);
    });
}
SoundRecorder::~SoundRecorder() {
    // The observer goes first, so it is not left installed with no recorder behind it.
    SetSoundEffectObserverForTests(nullptr);
    gSoundRecorder = nullptr;
}

std::string SoundRecorder::Text() const {
    std::string s;
    for (int id : sounds) {
        // Printable ids become their character and others a number in brackets: 65 gives "A", 32
        // gives "<32>" and 300 gives "<300>".
        if (id >= 0x21 && id <= 0x7E) s += static_cast<char>(id);
        else s += "<" + std::to_string(id) + ">";
    }
    return s;
}

// --- readers ------------------------------------------------------------------------------

TeamRef RefOf(const BattleTeam* team) {
    if (team == nullptr) return {};
    const BattleUnits& u = CurrentBattleUnits();
    for (int side = 0; side < 2; ++side) {
        // The range test picks the side whose array holds the team; only then is the pointer
        // difference a valid index. A pointer in neither array gives the same default reference as
        // null.
        const auto& teams = u.sides[side].teams;
        if (!teams.empty() && team >= teams.data() && team < teams.data() + teams.size())
            return {side, static_cast<int>(team - teams.data())};
    }
    return {};
}

// The reverse of RefOf; null for a side other than 0 and 1 or a team outside the array. The
// pointer leads into the side's vector, so it does not survive a reallocation.
BattleTeam* TeamOf(TeamRef ref) {
    if (ref.side < 0 || ref.side > 1 || ref.team < 0) return nullptr;
    auto& teams = CurrentBattleUnits().sides[ref.side].teams;
    return static_cast<size_t>(ref.team) < teams.size() ? &teams[static_cast<size_t>(ref.team)] : nullptr;
}

TeamRef SelectedTeam() { return RefOf(GetSelectedTeam()); }

namespace {
// Turns the list's teams into references in list order, with the count limited to the array. A
// null entry still yields a default reference, so positions are kept.
std::vector<TeamRef> RefsOf(const SelectionList* list) {
    std::vector<TeamRef> out;
    if (list == nullptr) return out;
    const int count = list->count < 0 ? 0 : list->count > kSelectionListSize ? kSelectionListSize : list->count;
    for (int i = 0; i < count; ++i) out.push_back(RefOf(list->teams[i]));
    return out;
}
}  // namespace

std::vector<TeamRef> CurrentSelection() {
    const TeamGroup* g = GetSelectionGroups().Current();
    return RefsOf(g != nullptr ? &g->List() : nullptr);
}
std::vector<TeamRef> GroupTeams(int digit) {
    const TeamGroup* g = GetSelectionGroups().Group(digit);
    return RefsOf(g != nullptr ? &g->List() : nullptr);
}
std::vector<TeamRef> BandTeams() {
    const BandSelection* band = CurrentBandSelection();
    return RefsOf(band != nullptr ? &band->List() : nullptr);
}
int PointerModeNow() { return GetPointerMode(); }
int CursorIndex() { return GetCurrentCursorIndex(); }
bool CursorShown() { return IsCursorShown(); }

std::vector<std::string> LogLines() {
    std::vector<std::string> out;
    const MessageLog* log = BattleMessageLog();
    if (log == nullptr) return out;
    // Each message becomes "first|second". Null entries are skipped, so the result can be shorter
    // than Count().
    for (int i = 0; i < log->Count(); ++i)
        if (const LogMessage* m = log->At(i)) out.push_back(m->firstText + "|" + m->secondText);
    return out;
}

Rect ViewRect() { return GetViewState().viewMap; }

}  // namespace scripted
