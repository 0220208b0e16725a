/*
 * Turns the "dialogs" section of the resource file into checked DialogTemplate records and keeps
 * the loaded set for lookup by id. ParseDialogTemplates takes each member through ParseTemplate
 * and ParseControl, then compares the result with the controls the code addresses. The first
 * broken rule stops the parse with a message naming the place, and the caller's map is replaced
 * only when the whole section passes. Parsing does not install anything: SetLoadedDialogTemplates
 * must be called before FindDialogTemplate can return a template from the set.
 */
#include "core/DialogTemplates.h"

#include <json/json.h>

#include <set>

#include "core/JsonText.h"
#include "platform/text.h"

namespace {
struct KindName {
    const char* name;
    DialogControlKind kind;
};
// Read in both directions: ParseControl goes from name to kind, DialogControlKindName from kind to
// name. A new kind needs a row here, or resource files cannot use it and messages show "?" for it.
constexpr KindName kKindNames[] = {
    {"static", DialogControlKind::kStatic}, {"button", DialogControlKind::kButton},
    {"check", DialogControlKind::kCheck},   {"radio", DialogControlKind::kRadio},
    {"group", DialogControlKind::kGroup},   {"edit", DialogControlKind::kEdit},
    {"combo", DialogControlKind::kCombo},   {"slider", DialogControlKind::kSlider},
    {"picture", DialogControlKind::kPicture},
};

struct StyleName {
    const char* name;
    unsigned bit;
};
constexpr StyleName kStyles[] = {
    {"default", kDlgStyleDefault}, {"password", kDlgStylePassword},
    {"right", kDlgStyleRight},     {"centred", kDlgStyleCentred},
};

// The map is made on first use, so it exists even when another file's static initialiser asks for
// a template.
std::map<int, DialogTemplate>& Loaded() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}

// Always returns false, so a check can store its message and leave in one statement; `error` may
// be null.
bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// The separate `control` flag is needed because -1 is a valid control id and 0 is the default.
// Where(114, 1144, true) gives "dialog 114, control 1144".
std::string Where(int templateId, int controlId = 0, bool control = false) {
    std::string s = "dialog " + std::to_string(templateId);
    if (control) s += ", control " + std::to_string(controlId);
    return s;
}

// A template id is written in plain digits, so that no two keys name one id
// ("5", "05", "+5", " 5").
bool ParseId(const std::string& key, int* id) {
    // Nine digits at most keep the value at or below 999999999, so the sum below cannot overflow
    // an int. Refusing a leading zero also refuses the id 0.
    if (key.empty() || key.size() > 9 || key[0] == '0') return false;
    int v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *id = v;
    return true;
}

// A JSON integer in [lo, hi].
bool IntIn(const Json::Value& v, int lo, int hi, int* out) {
    if (!v.isInt()) return false;
    const int x = v.asInt();
    if (x < lo || x > hi) return false;
    *out = x;
    return true;
}

bool Text(const Json::Value& v, std::string* out) {
    // Reading an absent member of a const Json::Value yields null, so a control without "text" or
    // a dialog without "title" gets an empty text rather than an error.
    if (v.isNull()) {
        out->clear();
        return true;
    }
    if (!v.isString()) return false;
    *out = Utf8ToCp1252(v.asString());
    // The length is measured after the conversion, so the limit counts bytes of the game's text
    // and not UTF-8 bytes.
    return out->size() <= kDlgMaxTextLength;
}

// Fills `out` field by field and stops at the first bad one, so `out` is usable only after true.
// `dialog` must already have its id and size, which the messages and the bounds check read.
bool ParseControl(const Json::Value& c, const DialogTemplate& dialog, DialogControlTemplate* out, std::string* error) {
    const int t = dialog.id;
    if (!c.isObject()) return Fail(error, Where(t) + ": a control is not an object");
    // The range lets -1 through for unnamed controls, and 0 lies inside it, which is why 0 is
    // refused separately.
    if (!c.isMember("id") || !IntIn(c["id"], -1, 65535, &out->id) || out->id == 0) {
        return Fail(error, Where(t) + ": a control has no id in -1, 1..65535");
    }
    const int id = out->id;
    if (!c["kind"].isString()) return Fail(error, Where(t, id, true) + ": no kind");
    const std::string kind = c["kind"].asString();
    bool known = false;
    for (const KindName& k : kKindNames) {
        if (kind == k.name) {
            out->kind = k.kind;
            known = true;
        }
    }
    if (!known) return Fail(error, Where(t, id, true) + ": unknown kind \"" + kind + "\"");
    if (id == kDlgUnnamedId && out->kind != DialogControlKind::kStatic && out->kind != DialogControlKind::kGroup) {
        return Fail(error, Where(t, id, true) + ": only statics and group boxes may go without an id");
    }
    const Json::Value& r = c["rect"];
    if (!r.isArray() || r.size() != 4 || !IntIn(r[0], 0, kDlgMaxWidth, &out->rect.left) ||
        !IntIn(r[1], 0, kDlgMaxHeight, &out->rect.top) || !IntIn(r[2], 0, kDlgMaxWidth, &out->rect.right) ||
        !IntIn(r[3], 0, kDlgMaxHeight, &out->rect.bottom)) {
        return Fail(error, Where(t, id, true) + ": rect must be [left, top, right, bottom] in design pixels");
    }
    // Right and bottom are exclusive edges: in a dialog 200 wide, a right of 200 is accepted and
    // 201 is not. A rectangle with no width or height is refused as well.
    if (out->rect.right <= out->rect.left || out->rect.bottom <= out->rect.top || out->rect.right > dialog.width ||
        out->rect.bottom > dialog.height) {
        return Fail(error, Where(t, id, true) + ": rect lies outside the dialog");
    }
    if (!Text(c["text"], &out->text)) return Fail(error, Where(t, id, true) + ": text is not a text of at most 1023 bytes");
    out->style = 0;
    const Json::Value& style = c["style"];
    if (!style.isNull()) {
        if (!style.isArray() || style.size() > 4) return Fail(error, Where(t, id, true) + ": style is not a list");
        for (const Json::Value& s : style) {
            bool found = false;
            for (const StyleName& n : kStyles) {
                if (s.isString() && s.asString() == n.name) {
                    // Flags are combined with OR, so naming a style twice has the effect of naming
                    // it once.
                    out->style |= n.bit;
                    found = true;
                }
            }
            if (!found) return Fail(error, Where(t, id, true) + ": unknown style");
        }
    }
    out->limit = 0;
    if (out->kind == DialogControlKind::kEdit) {
        // A missing limit reads as null, which is not an integer, so an edit without one is
        // refused here.
        if (!IntIn(c["limit"], 1, kDlgMaxEditLimit, &out->limit)) {
            return Fail(error, Where(t, id, true) + ": an edit needs a limit of 1.." + std::to_string(kDlgMaxEditLimit));
        }
    } else if (c.isMember("limit")) {
        return Fail(error, Where(t, id, true) + ": only edits have a limit");
    }
    return true;
}

bool ParseTemplate(int templateId, const Json::Value& d, DialogTemplate* out, std::string* error) {
    out->id = templateId;
    if (!d.isObject()) return Fail(error, Where(templateId) + ": not an object");
    const Json::Value& size = d["size"];
    if (!size.isArray() || size.size() != 2 || !IntIn(size[0], 16, kDlgMaxWidth, &out->width) ||
        !IntIn(size[1], 16, kDlgMaxHeight, &out->height)) {
        return Fail(error, Where(templateId) + ": size must be [width, height] within 1024 x 768");
    }
    if (!Text(d["title"], &out->title)) return Fail(error, Where(templateId) + ": title is not a text");
    const Json::Value& controls = d["controls"];
    if (!controls.isArray() || controls.size() > kDlgMaxControls) {
        return Fail(error, Where(templateId) + ": controls must be a list of at most 128");
    }
    std::set<int> ids;
    for (const Json::Value& c : controls) {
        DialogControlTemplate ctl;
        if (!ParseControl(c, *out, &ctl, error)) return false;
        // insert reports false in `second` when the id is already in the set. Unnamed controls
        // skip the test, as many of them may share -1.
        if (ctl.id != kDlgUnnamedId && !ids.insert(ctl.id).second) {
            return Fail(error, Where(templateId, ctl.id, true) + ": two controls have this id");
        }
        out->controls.push_back(std::move(ctl));
    }
    return true;
}

// Every control the code addresses is there, of its kind, with a limit its field takes.
bool CheckRegistered(const std::map<int, DialogTemplate>& templates, bool requirePresent, std::string* error) {
    for (const auto& [templateId, wanted] : RegisteredDialogControls()) {
        auto it = templates.find(templateId);
        if (it == templates.end()) {
            // Without `requirePresent` a missing template is passed over, but one that is present
            // must still hold its registered controls.
            if (requirePresent) return Fail(error, Where(templateId) + ": missing");
            continue;
        }
        for (const RegisteredDialogControl& w : wanted) {
            const DialogControlTemplate* c = FindDialogControl(it->second, w.id);
            if (c == nullptr) return Fail(error, Where(templateId, w.id, true) + ": missing");
            if (c->kind != w.kind) {
                return Fail(error, Where(templateId, w.id, true) + ": must be a " + DialogControlKindName(w.kind));
            }
            // A smaller limit is fine: where the table allows 63, an edit with 40 passes and one
            // with 64 is refused.
            if (w.kind == DialogControlKind::kEdit && c->limit > w.maxLimit) {
                return Fail(error, Where(templateId, w.id, true) + ": limit above " + std::to_string(w.maxLimit));
            }
        }
    }
    return true;
}
}  // namespace

const char* DialogControlKindName(DialogControlKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

bool ParseDialogTemplates(const Json::Value& section, bool requireRegistered, std::map<int, DialogTemplate>* out,
                          std::string* error) {
    std::map<int, DialogTemplate> templates;
    // A null section counts as one with no templates; it then fails in CheckRegistered only if the
    // registered templates are required.
    if (!section.isNull()) {
        if (!section.isObject()) return Fail(error, "dialogs: not an object");
        for (const std::string& key : section.getMemberNames()) {
            int id = 0;
            if (!ParseId(key, &id)) return Fail(error, "dialogs: bad template id \"" + key + "\"");
            DialogTemplate t;
            if (!ParseTemplate(id, section[key], &t, error)) return false;
            // ParseId accepts a single spelling for each id, so two different keys cannot collide
            // here and emplace drops nothing.
            templates.emplace(id, std::move(t));
        }
    }
    if (!CheckRegistered(templates, requireRegistered, error)) return false;
    *out = std::move(templates);
    return true;
}

bool ParseDialogTemplatesText(const std::string& json, bool requireRegistered, std::map<int, DialogTemplate>* out,
                              std::string* error) {
    Json::Value root;
    if (!ParseJsonText(json, "dialogs", &root, error)) return false;
    return ParseDialogTemplates(root, requireRegistered, out, error);
}

// Replaces the whole set, so pointers obtained earlier from FindDialogTemplate or
// FindDialogControl must not be used after this.
void SetLoadedDialogTemplates(std::map<int, DialogTemplate> templates) { Loaded() = std::move(templates); }

const DialogTemplate* FindDialogTemplate(int templateId) {
    auto it = Loaded().find(templateId);
    return it == Loaded().end() ? nullptr : &it->second;
}

// Returns the first match, so asking for kDlgUnnamedId gives just the first unnamed control.
const DialogControlTemplate* FindDialogControl(const DialogTemplate& dialog, int controlId) {
    for (const DialogControlTemplate& c : dialog.controls) {
        if (c.id == controlId) return &c;
    }
    return nullptr;
}
