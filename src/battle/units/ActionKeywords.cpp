/*
 * Translates action codes to keywords and back through one table indexed by code, so the position
 * of a keyword in the table is its code.
 */
#include "battle/units/ActionKeywords.h"

namespace {

// Indexed by code; null where a code has no keyword.
constexpr const char* kKeywords[kActionCodeCount] = {
    "SOL_ACT_NONE",       "SOL_ACT_REST",   "SOL_ACT_COWER",     "SOL_ACT_TURN",      "SOL_ACT_PRONE",
    "SOL_ACT_CROUCH",     "SOL_ACT_STAND",  "SOL_ACT_LOADER",    "SOL_ACT_SPOTTER",   "SOL_ACT_AMMO",
    "SOL_ACT_SETTING_UP", "SOL_ACT_AIM",    "SOL_ACT_FIRE",      "SOL_ACT_SURRENDER", "SOL_ACT_LOAD",
    "SOL_ACT_RELOAD",     "SOL_ACT_REPAIR", "SOL_ACT_DRIVE",     nullptr,             "SOL_ACT_MOVE_SLOW",
    "SOL_ACT_MOVE_AVG",   "SOL_ACT_MOVE_FAST", nullptr,
};

}  // namespace

const char* ActionKeyword(int code) {
    if (code < 0 || code >= kActionCodeCount) return nullptr;
    return kKeywords[code];
}

int ActionCodeFromKeyword(std::string_view keyword) {
    if (keyword == "*") return kActionWildcard;
    for (int code = 0; code < kActionCodeCount; ++code) {
        // Codes without a keyword are skipped first, because comparing a string view with a null
        // pointer is undefined.
        if (kKeywords[code] != nullptr && keyword == kKeywords[code]) return code;
    }
    // Unknown text thus gives the same 0 as "SOL_ACT_NONE".
    return 0;
}
