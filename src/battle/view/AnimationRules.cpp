/*
 * Reads the table that maps a soldier's stance, two actions and weapon class to an animation id,
 * and looks ids up in it. Loading empties the table, reads the whole file into memory and has the
 * parser cut it into rules of five words. Lookups walk the rules in file order and take the first
 * that fits, with wildcards fitting any value.
 */
#include "battle/view/AnimationRules.h"

#include <cstdio>
#include <cstring>

#include "battle/units/ActionKeywords.h"
#include "core/FileLayer.h"
#include "core/TextFile.h"
#include "data/DataFiles.h"

namespace {

std::vector<AnimationRule> gRules;

struct Keyword {
    const char* word;
    int value;
};

constexpr Keyword kStanceKeywords[] = {
    {"SOL_STANCE_PRONE", kRuleStanceProne},
    {"SOL_STANCE_CROUCH", kRuleStanceCrouch},
    {"SOL_STANCE_STAND", kRuleStanceStand},
    {"SOL_STANCE_NONE", kRuleStanceNone},
};

// These numbers are compared directly with the weapon class passed to a lookup, so they have to
// agree with it. No word here gives 12.
constexpr Keyword kWeaponKeywords[] = {
    {"WEAP_TYPE_QV", 0},         {"WEAP_TYPE_RIFLE", 1},          {"WEAP_TYPE_SEMIAUTO", 2},
    {"WEAP_TYPE_SUBMG", 3},      {"WEAP_TYPE_ANTI_TANK", 4},      {"WEAP_TYPE_FLAME_THROWER", 5},
    {"WEAP_TYPE_DEMO_CHARGE", 6}, {"WEAP_TYPE_MG", 7},             {"WEAP_TYPE_MORTAR", 8},
    {"WEAP_TYPE_GUN", 9},        {"WEAP_TYPE_GRENADE", 10},       {"WEAP_TYPE_PISTOL", 11},
    {"WEAP_TYPE_LT_MG", 13},
};

template <size_t N>
int LookUp(const Keyword (&table)[N], std::string_view word, int other) {
    if (word == "*") return kAnimationRuleWildcard;
    for (const Keyword& k : table)
        if (word == k.word) return k.value;
    return other;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The words of a text, one after another, across lines.
class WordStream {
public:
    explicit WordStream(std::string_view text) : text_(text) {}
    bool Next(std::string_view* word) {
        while (at_ < text_.size() && IsSeparator(text_[at_])) ++at_;
        if (at_ >= text_.size()) return false;
        const size_t start = at_;
        while (at_ < text_.size() && !IsSeparator(text_[at_])) ++at_;
        *word = text_.substr(start, at_ - start);
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

bool TooWide(std::string_view word) { return word.size() > kAnimationRuleWordWidth; }

// The width test has to come before the copy, as it keeps the word inside the buffer. The copy is
// needed because a view has no terminating zero. A word that is too wide gives id 0.
int ParseId(std::string_view word) {
    if (TooWide(word)) return 0;
    char buffer[kAnimationRuleWordWidth + 1];
    std::memcpy(buffer, word.data(), word.size());
    buffer[word.size()] = '\0';
    return ParseIntSaturated(buffer);
}

}  // namespace

int ParseStanceKeyword(std::string_view word) {
    return TooWide(word) ? kRuleStanceNone : LookUp(kStanceKeywords, word, kRuleStanceNone);
}

int ParseWeaponTypeKeyword(std::string_view word) { return TooWide(word) ? -1 : LookUp(kWeaponKeywords, word, -1); }

// Line ends count as plain separators, so a row with a word missing borrows the first word of the
// next row and shifts the rules after it.
void ParseAnimationRules(std::string_view text, std::vector<AnimationRule>* out) {
    out->clear();
    WordStream words(text);
    std::string_view w[5];
    for (;;) {
        int n = 0;
        while (n < 5 && words.Next(&w[n])) ++n;
        if (n < 5) return;  // words left over at the end make no rule
        // Rules past the limit are dropped and those already read are kept.
        if (out->size() >= kMaxAnimationRules) return;
        AnimationRule rule;
        // A bad word does not discard its rule: its field takes a fallback instead, such as 0 for
        // an action that is too wide or -1 for an unknown weapon class.
        rule.animationId = ParseId(w[0]);
        rule.stance = static_cast<uint8_t>(ParseStanceKeyword(w[1]));
        rule.action = TooWide(w[2]) ? 0 : ActionCodeFromKeyword(w[2]);
        rule.secondAction = TooWide(w[3]) ? 0 : ActionCodeFromKeyword(w[3]);
        rule.weaponClass = ParseWeaponTypeKeyword(w[4]);
        out->push_back(rule);
    }
}

// The first fitting rule wins, so specific rows have to stand before general ones: a row with four
// wildcards hides the rows after it. The result is -1 when none fits.
int FindAnimationIdIn(const std::vector<AnimationRule>& rules, uint8_t stance, int32_t action, int32_t secondAction,
                      int32_t weaponClass) {
    for (const AnimationRule& r : rules) {
        if (r.stance != stance && r.stance != kAnimationRuleWildcard) continue;
        if (r.action != action && r.action != kAnimationRuleWildcard) continue;
        if (r.secondAction != secondAction && r.secondAction != kAnimationRuleWildcard) continue;
        if (r.weaponClass != weaponClass && r.weaponClass != kAnimationRuleWildcard) continue;
        return r.animationId;
    }
    return -1;
}

void LoadAnimationRules() { LoadAnimationRulesFrom(DataTableFilePath("SolActn.txt")); }

void LoadAnimationRulesFrom(const std::string& path) {
    // The old rules go first, so a file that cannot be opened leaves an empty table and lookups
    // give -1.
    FreeAnimationRules();
    ScopedDataFile file = OpenDataTableFile(path);
    if (!file) return;
    std::string text;
    char chunk[4096];
    for (;;) {
        const size_t n = FRead(chunk, 1, sizeof chunk, file.get());
        text.append(chunk, n);
        // A short read ends the loop: 10000 bytes arrive as 4096, 4096 and 1808. A file of exactly
        // 8192 takes a third read of 0 bytes.
        if (n < sizeof chunk) break;
    }
    // A read error also gives a short read, so it is told apart from the end of the file before
    // the text is parsed.
    if (std::ferror(file.get())) EndOnUnreadableFile(path);
    ParseAnimationRules(text, &gRules);
}

void FreeAnimationRules() {
    gRules.clear();
    // Clearing alone keeps the capacity, and this asks for the memory back.
    gRules.shrink_to_fit();
}

int AnimationRuleCount() { return static_cast<int>(gRules.size()); }

// The reference itself stays valid, but pointers to single rules do not survive a load or a free.
const std::vector<AnimationRule>& AnimationRules() { return gRules; }

int FindAnimationId(uint8_t stance, int32_t action, int32_t secondAction, int32_t weaponClass) {
    return FindAnimationIdIn(gRules, stance, action, secondAction, weaponClass);
}
