#pragma once
// The soldier animation rules of SolActn.txt: which animation of the soldier
// sprite set a soldier shows for his stance, the action codes of his two
// action slots and the class of the weapon in his hands.
//
// The file is a stream of words separated by any white space (blanks, tabs,
// line ends); every five words make one rule, so a short line runs on into the
// next. The words of a rule: the animation id (a decimal number; a word that
// is not one gives 0, a number beyond the 32-bit range saturates), the stance
// keyword, the weapon-slot action keyword, the body-slot action keyword and
// the weapon class keyword. Keywords match whole and case-sensitively; "*" is
// the wildcard 99. A word longer than kAnimationRuleWordWidth characters is an
// unrecognised word. Words left over at the end of the file (fewer than five)
// make no rule.
//
// The rules are read at every battle load (LoadAnimationRules) and freed at
// teardown (FreeAnimationRules). FindAnimationId answers from them in file
// order, first match wins.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kAnimationRuleWildcard = 99;
// Longest word the reader recognises; a longer one reads as unrecognised.
inline constexpr size_t kAnimationRuleWordWidth = 79;
// The rule count is a 16-bit figure: rules beyond it are dropped.
inline constexpr size_t kMaxAnimationRules = 65535;

// The stance values of the rules (a soldier's stance byte).
inline constexpr uint8_t kRuleStanceProne = 0;
inline constexpr uint8_t kRuleStanceCrouch = 1;
inline constexpr uint8_t kRuleStanceStand = 2;
inline constexpr uint8_t kRuleStanceNone = 255;

struct AnimationRule {
    uint8_t stance = kRuleStanceNone;  // 99 = any
    int32_t action = 0;                // weapon-slot action code; 99 = any
    int32_t secondAction = 0;          // body-slot action code; 99 = any
    int32_t weaponClass = -1;          // 99 = any
    int32_t animationId = 0;
};

// The keyword tables. Stance: SOL_STANCE_PRONE 0, _CROUCH 1, _STAND 2,
// _NONE 255, "*" 99, any other word 255. Weapon class: the WEAP_TYPE_ names of
// the weapon classes (12 has none), "*" 99, any other word -1. Actions use
// ActionCodeFromKeyword (battle/units/ActionKeywords.h).
int ParseStanceKeyword(std::string_view word);
int ParseWeaponTypeKeyword(std::string_view word);

// Reads the rules of a SolActn.txt text, in file order, into `out` (cleared first).
void ParseAnimationRules(std::string_view text, std::vector<AnimationRule>* out);

// The id of the first rule that matches, -1 when none does. Ids are not
// checked against the soldier sprite set here.
int FindAnimationIdIn(const std::vector<AnimationRule>& rules, uint8_t stance, int32_t action, int32_t secondAction,
                      int32_t weaponClass);

// --- The battle's rule list -------------------------------------------------------

// Reads SolActn.txt of the base data folder. A missing or unreadable file ends
// the program through the cannot-open-file path.
void LoadAnimationRules();
// The same from a given path (tests and tools).
void LoadAnimationRulesFrom(const std::string& path);
void FreeAnimationRules();
int AnimationRuleCount();
const std::vector<AnimationRule>& AnimationRules();

// FindAnimationIdIn over the battle's rule list.
int FindAnimationId(uint8_t stance, int32_t action, int32_t secondAction, int32_t weaponClass);
