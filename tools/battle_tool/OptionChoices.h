#pragma once
// battle_tool run's and bench's options of the set-up screen's option block
// (--end-death, --morale-end, --sudden-death, --sudden-death-warn, --strength,
// --see-enemy, --full-info, --obey, --fear, --initiative): each one given
// becomes a choice the run puts over the option block the game started with.
// Header-only so that the tests parse them as the tool does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "SessionRun.h"
#include "state/GameState.h"

namespace optionchoices {

// One value of the option block from the command line: a flag (0 or 1), or
// a pair of per-side values "A,B" within 0..max. False when malformed.
inline bool ParseFlagValue(const std::string& text, uint8_t* out) {
    if (text != "0" && text != "1") return false;
    *out = static_cast<uint8_t>(text[0] - '0');
    return true;
}

inline bool ParseSidePair(const std::string& text, int max, int out[2]) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int side = 0; side < 2; ++side) {
        char* end = nullptr;
        const long v = std::strtol(parts[side].c_str(), &end, 10);
        if (parts[side].empty() || *end != '\0' || v < 0 || v > max) return false;
        out[side] = static_cast<int>(v);
    }
    return true;
}

// The set-up screen's option block from the command line: true when `name`
// is one of its options (`value` taken), with `*bad` set when the value is
// malformed; each one becomes a choice put over the started game's block.
inline bool TakeOptionChoice(const std::string& name, const std::string& value, sessionrun::RunOptions* o, bool* bad) {
    using Flag = uint8_t GameOptionBlock::*;
    static const std::pair<const char*, Flag> kFlags[] = {
        {"--end-death", &GameOptionBlock::endDeath},
        {"--morale-end", &GameOptionBlock::endMorale},
        {"--sudden-death", &GameOptionBlock::endSuddenDeath},
        {"--sudden-death-warn", &GameOptionBlock::endSuddenDeathWarn},
    };
    using Pair = uint8_t (GameOptionBlock::*)[2];
    static const std::pair<const char*, Pair> kPairs[] = {
        {"--see-enemy", &GameOptionBlock::seeEnemy}, {"--full-info", &GameOptionBlock::fullInfo},
        {"--obey", &GameOptionBlock::obey},          {"--fear", &GameOptionBlock::fear},
        {"--initiative", &GameOptionBlock::initiative},
    };
    for (const auto& [flagName, field] : kFlags) {
        if (name != flagName) continue;
        uint8_t v = 0;
        *bad = !ParseFlagValue(value, &v);
        o->optionChoices.push_back([f = field, v](GameOptionBlock& b) { b.*f = v; });
        return true;
    }
    for (const auto& [pairName, field] : kPairs) {
        if (name != pairName) continue;
        int v[2] = {};
        *bad = !ParseSidePair(value, 1, v);
        o->optionChoices.push_back([f = field, v0 = v[0], v1 = v[1]](GameOptionBlock& b) {
            (b.*f)[0] = static_cast<uint8_t>(v0);
            (b.*f)[1] = static_cast<uint8_t>(v1);
        });
        return true;
    }
    if (name == "--strength") {
        int v[2] = {};
        *bad = !ParseSidePair(value, 4, v);
        o->optionChoices.push_back([v0 = v[0], v1 = v[1]](GameOptionBlock& b) {
            b.strength[0] = v0;
            b.strength[1] = v1;
        });
        return true;
    }
    return false;
}

}  // namespace optionchoices
