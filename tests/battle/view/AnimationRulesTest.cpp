#include "battle/view/AnimationRules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleViewFormats.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {

std::vector<AnimationRule> Parse(const std::string& text) {
    std::vector<AnimationRule> rules;
    ParseAnimationRules(text, &rules);
    return rules;
}

struct Question {
    int stance, action, second, weapon;
    int expected;
};

void ExpectAnswers(const std::vector<AnimationRule>& rules, std::initializer_list<Question> questions) {
    for (const Question& q : questions)
        EXPECT_EQ(FindAnimationIdIn(rules, static_cast<uint8_t>(q.stance), q.action, q.second, q.weapon), q.expected)
            << "stance " << q.stance << " action " << q.action << " second " << q.second << " weapon " << q.weapon;
}

}  // namespace

// The specific rule must stand before the general one: MG fire 12 before any
// fire 10 gives 12 to the machine gunner and 10 to the rifleman; the other way
// round every firing soldier gets 10.
TEST(AnimationRules, FirstMatchInFileOrder) {
    const auto specificFirst = Parse("12\t*\tSOL_ACT_FIRE\t*\tWEAP_TYPE_MG\r\n10\t*\tSOL_ACT_FIRE\t*\t*\r\n");
    ASSERT_EQ(specificFirst.size(), 2u);
    ExpectAnswers(specificFirst, {{2, 12, 1, 7, 12}, {0, 12, 20, 1, 10}, {1, 12, 1, -1, 10}, {2, 11, 1, 7, -1}});
    const auto generalFirst = Parse("10\t*\tSOL_ACT_FIRE\t*\t*\r\n12\t*\tSOL_ACT_FIRE\t*\tWEAP_TYPE_MG\r\n");
    ExpectAnswers(generalFirst, {{2, 12, 1, 7, 10}, {0, 12, 20, 1, 10}});

    // Every field is compared: stance as a byte, the weapon slot against the
    // rule's action, the body slot against the second action.
    const auto exact = Parse("7 SOL_STANCE_CROUCH SOL_ACT_AIM SOL_ACT_MOVE_SLOW WEAP_TYPE_LT_MG");
    ExpectAnswers(exact, {{1, 11, 19, 13, 7}, {2, 11, 19, 13, -1}, {1, 19, 11, 13, -1}, {1, 11, 19, 7, -1}});
}

// Unrecognised words are not reported: a stance reads 255, an action 0, a
// weapon class -1, an id 0. Keywords are case-sensitive and match whole; a
// word longer than 79 characters is unrecognised; numbers saturate.
TEST(AnimationRules, UnrecognisedWords) {
    const auto rules = Parse(
        "5 * * * WEAP_TYPE_RIFEL\n"            // weapon misspelt: only soldiers without a weapon
        "6 SOL_STANCE_STNAD * * *\n"            // stance misspelt: only stance 255
        "7 * SOL_ACT_FIRED * *\n"               // action misspelt: action 0
        "8 sol_stance_prone * * *\n"            // lower case: stance 255
        "x12 * * * *\n"                          // not a number: id 0
        "12x * * * *\n"                          // leading digits count
        "99999999999 * * * *\n"                  // saturates
        "-99999999999 * * * *\n"
        "WEAP_TYPE_MG SOL_ACT_FIRE * * *\n");    // words in the wrong places
    ASSERT_EQ(rules.size(), 9u);
    const int stance[] = {99, 255, 99, 255, 99, 99, 99, 99, 255};
    const int action[] = {99, 99, 0, 99, 99, 99, 99, 99, 99};
    const int weapon[] = {-1, 99, 99, 99, 99, 99, 99, 99, 99};
    const int id[] = {5, 6, 7, 8, 0, 12, 2147483647, -2147483647 - 1, 0};
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].stance, stance[i]) << i;
        EXPECT_EQ(rules[i].action, action[i]) << i;
        EXPECT_EQ(rules[i].secondAction, 99) << i;
        EXPECT_EQ(rules[i].weaponClass, weapon[i]) << i;
        EXPECT_EQ(rules[i].animationId, id[i]) << i;
    }
    ExpectAnswers(rules, {{2, 12, 1, -1, 5}, {255, 12, 1, 7, 6}, {2, 0, 1, 7, 7}, {2, 12, 1, 7, 0}});

    // Codes 18 and 22 have no keyword; class 12 has none.
    EXPECT_EQ(Parse("1 * SOL_ACT_18 * WEAP_TYPE_CREW_SERVED")[0].action, 0);
    EXPECT_EQ(Parse("1 * SOL_ACT_18 * WEAP_TYPE_CREW_SERVED")[0].weaponClass, -1);
    EXPECT_EQ(ParseStanceKeyword("SOL_STANCE_NONE"), 255);
    EXPECT_EQ(ParseWeaponTypeKeyword("WEAP_TYPE_LT_MG"), 13);
    EXPECT_EQ(ParseWeaponTypeKeyword("WEAP_TYPE_MG "), -1);

    // Width: 79 characters are a word, 80 an unrecognised one.
    const std::string id79 = std::string(77, '0') + "42";
    const std::string id80 = std::string(78, '0') + "42";
    const auto wide = Parse(id79 + " * * * *\n" + id80 + " * * * *\n");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].animationId, 42);
    EXPECT_EQ(wide[1].animationId, 0);
}

// An empty file gives no rules and every question -1; a file of blanks the same.
TEST(AnimationRules, EmptyFileAndLineEnds) {
    for (const char* text : {"", "\r\n", " \t\r\n\r\n"}) {
        const auto rules = Parse(text);
        EXPECT_TRUE(rules.empty()) << text;
        ExpectAnswers(rules, {{2, 1, 1, -1, -1}});
    }
    // A last line without its line break still makes its rule; one that ends
    // with it makes no empty rule.
    EXPECT_EQ(Parse("3 * * * *\r\n4 SOL_STANCE_PRONE * * *").size(), 2u);
    EXPECT_EQ(Parse("3 * * * *\r\n4 SOL_STANCE_PRONE * * *").back().animationId, 4);
    EXPECT_EQ(Parse("3 * * * *\r\n4 SOL_STANCE_PRONE * * *\r\n").size(), 2u);
}

// The file is a stream of words: a short line runs on into the next, and
// words left over at the end (fewer than five) make no rule.
TEST(AnimationRules, RuleOverTwoLines) {
    const auto rules = Parse("9\tSOL_STANCE_PRONE\r\nSOL_ACT_REST\tSOL_ACT_REST\tWEAP_TYPE_PISTOL\r\n"
                             "3 SOL_STANCE_STAND SOL_ACT_NONE SOL_ACT_MOVE_AVG * 4 *\r\n* *\r\n");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].animationId, 9);
    EXPECT_EQ(rules[0].stance, 0);
    EXPECT_EQ(rules[0].action, 1);
    EXPECT_EQ(rules[0].secondAction, 1);
    EXPECT_EQ(rules[0].weaponClass, 11);
    EXPECT_EQ(rules[1].animationId, 3);
    EXPECT_EQ(rules[1].secondAction, 20);
}

// The kit's SolActn.txt, written from the animation plan with CR LF, read
// through the battle's list: the plan's questions give their animations.
TEST(AnimationRules, KitFile) {
    const std::string path = std::string(VARNOK_GAME_DIR) + "/Data/Base/SolActn.txt";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 34), "12\t*\tSOL_ACT_FIRE\t*\tWEAP_TYPE_MG\r\n");
    EXPECT_EQ(text.substr(text.size() - 11), "0\t*\t*\t*\t*\r\n");

    LoadAnimationRulesFrom(path);
    EXPECT_EQ(AnimationRuleCount(), 32);
    EXPECT_EQ(battle_view_formats::SoldierAnimationCount(), 21);
    // stance, weapon-slot action, body-slot action, weapon class -> animation
    const Question questions[] = {
        {2, 12, 1, 7, 12},    // MG fire
        {0, 12, 1, 13, 12},   // light MG fire, prone
        {2, 12, 1, 1, 10},    // rifle fire
        {2, 12, 1, 4, 20},    // anti-tank fire
        {0, 12, 1, 4, 19},    // anti-tank fire, prone
        {0, 12, 1, 1, 19},    // rifle fire, prone
        {1, 12, 1, 10, 13},   // grenade
        {2, 11, 20, 3, 7},    // aiming on the move
        {0, 1, 20, 1, 5},     // crawl
        {1, 1, 19, 1, 6},     // sneak
        {2, 1, 21, 1, 4},     // run
        {1, 1, 21, 1, 4},
        {2, 1, 19, -1, 3},    // walk
        {2, 1, 2, 1, 16},     // cower
        {2, 1, 4, 1, 8},      // going prone
        {0, 1, 1, 1, 2},      // the move preview: REST in both slots
        {1, 1, 1, -1, 1},
        {2, 1, 1, 8, 0},
        {2, 18, 22, 12, 0},   // codes without keywords
        {255, 0, 0, -1, 0},   // the catch-all
    };
    for (const Question& q : questions)
        EXPECT_EQ(FindAnimationId(static_cast<uint8_t>(q.stance), q.action, q.second, q.weapon), q.expected)
            << "stance " << q.stance << " action " << q.action << " second " << q.second << " weapon " << q.weapon;
    FreeAnimationRules();
    EXPECT_EQ(AnimationRuleCount(), 0);
    EXPECT_EQ(FindAnimationId(2, 1, 1, 1), -1);
}

// A missing SolActn.txt ends the program through the cannot-open-file path.
TEST(AnimationRules, MissingFileIsFatal) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("varnok-no-rules-" + std::to_string(::getpid())) / "SolActn.txt")
            .string();
    std::string shown;
    int code = 0;
    ResetErrorStateForTests();
    SetMessageBoxAnswerProvider([&shown](const MessageBoxRequest& r) {
        shown += r.text;
        return kIdOk;
    });
    try {
        LoadAnimationRulesFrom(path);
    } catch (const ProcessExitRequest& e) {
        code = e.code;
    }
    SetMessageBoxAnswerProvider({});
    ResetErrorStateForTests();
    EXPECT_EQ(code, 1);
    EXPECT_NE(shown.find(path), std::string::npos) << shown;
    EXPECT_EQ(AnimationRuleCount(), 0);
}
