/*
 * Checks the parser of dialog templates against the shipped data and against small broken texts.
 * The shipped section is read from the source tree, turned back into text and parsed with the
 * whole set of templates required. The same section is compared with the fuzzing seeds, so both
 * copies have to be changed together. The broken texts are parsed without that requirement, since
 * each holds at most one template, and every refusal is matched by a part of its message.
 */
#include "core/DialogTemplates.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The path is relative to the source directory compiled into the test, so the working directory
// does not matter. A file that cannot be opened reads as empty text, which fails the parse and is
// reported with its path; the caller still gets a value back and its test goes on.
Json::Value ReadSourceJson(const std::string& path) {
    std::ifstream in(std::string(VARNOK_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value root;
    std::string errs;
    Json::CharReaderBuilder b;
    std::istringstream s(text.str());
    EXPECT_TRUE(Json::parseFromStream(b, s, &root, &errs)) << path << ": " << errs;
    return root;
}

// The parser under test takes text, so the section is cut out of the file's JSON and written out
// again.
std::string DemoDialogs() {
    Json::StreamWriterBuilder w;
    return Json::writeString(w, ReadSourceJson("data/strings/20-dialogs.json")["dialogs"]);
}
}  // namespace

TEST(DialogTemplates, DemoSectionHoldsEveryRegisteredTemplateAndControl) {
    std::map<int, DialogTemplate> t;
    std::string error;
    // The true asks for the whole registered set, so a template or control missing from the
    // shipped data fails here, with the message naming it.
    ASSERT_TRUE(ParseDialogTemplatesText(DemoDialogs(), true, &t, &error)) << error;
    for (int id : {10000, 10026, 10029, 10030, 10031, 10038, 10039, 10042, 10043, 10044, 104, 105, 111, 114, 115, 116,
                   251, 274}) {
        EXPECT_EQ(t.count(id), 1u) << id;
    }
    const DialogTemplate& yesNo = t.at(10031);
    EXPECT_EQ(yesNo.width, 420);
    const DialogControlTemplate* yes = FindDialogControl(yesNo, 6);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->kind, DialogControlKind::kButton);
    EXPECT_EQ(yes->style, kDlgStyleDefault);
    EXPECT_EQ(yes->text, "Yes");
    const DialogControlTemplate* credits = FindDialogControl(t.at(116), 1089);
    ASSERT_NE(credits, nullptr);
    EXPECT_LE(RectWidth(credits->rect), 420);
    EXPECT_EQ(FindDialogControl(t.at(10026), 1007)->limit, 19);
}

// The fuzz target's seeds are the shipped templates: the whole section, and
// the yes/no box alone. A template edited in the data kit is edited there too.
TEST(DialogTemplates, FuzzSeedsHoldTheShippedTemplates) {
    const Json::Value shipped = ReadSourceJson("data/strings/20-dialogs.json")["dialogs"];
    const Json::Value whole = ReadSourceJson("fuzz/corpus/fuzz_dialog_templates/demo.json");
    EXPECT_EQ(whole, shipped);
    // The comparison above already decides the result; these two loops name the template at fault.
    // The first finds seeds that differ or are no longer shipped, because looking up an absent id
    // in a const value gives null. The second finds shipped templates that the seed lacks.
    for (const std::string& id : whole.getMemberNames()) EXPECT_EQ(whole[id], shipped[id]) << "template " << id;
    for (const std::string& id : shipped.getMemberNames()) EXPECT_TRUE(whole.isMember(id)) << "template " << id;
    const Json::Value yesNo = ReadSourceJson("fuzz/corpus/fuzz_dialog_templates/yesno.json");
    // The seed must hold this one template and nothing else, so a second key fails even if the box
    // itself is right.
    ASSERT_EQ(yesNo.getMemberNames(), std::vector<std::string>{"10031"});
    EXPECT_EQ(yesNo["10031"], shipped["10031"]);
}

TEST(DialogTemplates, RefusesBrokenTemplatesNamingTemplateAndControl) {
    // One registered control fewer, or wrong, each refused with its place named.
    const std::string okBox =
        R"({"10029": {"size": [200, 100], "controls": [{"id": 1016, "kind": "static", "rect": [0, 20, 200, 60]},)";
    // Most cases add a second control to okBox, which is left open after its first, and close the
    // brackets themselves. A rect is left, top, right, bottom inside the dialog's size: in the 200
    // by 100 box a bottom of 101 is outside, and a left and right of 60 leave no width, which gets
    // the same message. For control 1091 a limit of 27 passes and 28 is refused.
    struct Case {
        std::string json;
        const char* error;  // a part of the message; empty: accepted
    } cases[] = {
        {okBox + R"({"id": 1, "kind": "button", "rect": [60, 70, 140, 96]}]}})", ""},
        {okBox + R"({"id": 2, "kind": "button", "rect": [60, 70, 140, 96]}]}})", "dialog 10029, control 1: missing"},
        {okBox + R"({"id": 1, "kind": "static", "rect": [60, 70, 140, 96]}]}})", "control 1: must be a button"},
        {okBox + R"({"id": 1, "kind": "knob", "rect": [60, 70, 140, 96]}]}})", "control 1: unknown kind \"knob\""},
        {okBox + R"({"id": 1016, "kind": "button", "rect": [60, 70, 140, 96]}]}})", "control 1016: two controls"},
        {okBox + R"({"id": 1, "kind": "button", "rect": [60, 70, 140, 101]}]}})", "control 1: rect lies outside"},
        {okBox + R"({"id": 1, "kind": "button", "rect": [60, 70, 60, 96]}]}})", "control 1: rect lies outside"},
        {okBox + R"({"id": 1, "kind": "button", "rect": [60, 70, 140]}]}})", "control 1: rect must be"},
        {okBox + R"({"id": 1, "kind": "button", "rect": [60, 70, 140, 96], "style": ["bold"]}]}})", "unknown style"},
        {okBox + R"({"id": 1, "kind": "button", "rect": [60, 70, 140, 96], "limit": 3}]}})", "only edits have a limit"},
        {R"({"10029": {"size": [1025, 100], "controls": []}})", "dialog 10029: size must be"},
        {R"({"10029": {"size": [200, 100], "controls": [{"id": 0, "kind": "static", "rect": [0, 0, 9, 9]}]}})",
         "no id"},
        {R"({"10029": {"size": [200, 100], "controls": [{"id": -1, "kind": "edit", "rect": [0, 0, 9, 9], "limit": 4}]}})",
         "only statics and group boxes"},
        {R"({"x": {}})", "bad template id"},
        // Text that does not parse, or nests past the reader's limit.
        {R"({"10029": {"size": [200, 100})", "dialogs: Line 1, Column 29: Missing ',' or ']' in array declaration"},
        {R"({"10029": {"size": [200, 100], "controls": )" + std::string(3000, '[') + std::string(3000, ']') + "}}",
         "dialogs: nested deeper than 64 levels"},
        // One id, one way of writing it.
        {R"({"010029": {"size": [200, 100], "controls": []}})", "bad template id \"010029\""},
        {R"({"+5": {"size": [200, 100], "controls": []}})", "bad template id"},
        {R"({" 5": {"size": [200, 100], "controls": []}})", "bad template id"},
        // Edits: a limit of 0, or above the field the text goes to.
        {R"({"10038": {"size": [300, 100], "controls": [{"id": 1, "kind": "button", "rect": [0, 0, 9, 9]},
            {"id": 2, "kind": "button", "rect": [10, 0, 19, 9]},
            {"id": 1091, "kind": "edit", "rect": [0, 20, 100, 40], "limit": 27}]}})", ""},
        {R"({"10038": {"size": [300, 100], "controls": [{"id": 1, "kind": "button", "rect": [0, 0, 9, 9]},
            {"id": 2, "kind": "button", "rect": [10, 0, 19, 9]},
            {"id": 1091, "kind": "edit", "rect": [0, 20, 100, 40], "limit": 28}]}})", "dialog 10038, control 1091: limit above 27"},
        {R"({"10038": {"size": [300, 100], "controls": [{"id": 1091, "kind": "edit", "rect": [0, 20, 100, 40], "limit": 0}]}})",
         "control 1091: an edit needs a limit"},
    };
    for (const Case& c : cases) {
        // A fresh map and message for each case keep an earlier template or error from deciding a
        // later result.
        std::map<int, DialogTemplate> t;
        std::string error;
        // With false a text need not hold the other registered templates, but a template it does
        // hold must still have its own controls, as the missing control 1 shows.
        const bool ok = ParseDialogTemplatesText(c.json, false, &t, &error);
        if (c.error[0] == '\0') {
            EXPECT_TRUE(ok) << error << "\n" << c.json;
        } else {
            EXPECT_FALSE(ok) << c.json;
            // Matching a part of the message ties the refusal to the intended rule and place; a
            // text refused for some other reason fails here.
            EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
        }
    }
    // With the whole set asked for, a missing template is refused too.
    std::map<int, DialogTemplate> t;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplatesText("{}", true, &t, &error));
    EXPECT_NE(error.find(": missing"), std::string::npos) << error;
    // The same empty object passes once the whole set is not required, so the refusal above comes
    // from the missing templates and not from the empty text.
    EXPECT_TRUE(ParseDialogTemplatesText("{}", false, &t, &error));
}
