#pragma once
// Dialog templates: the "dialogs" section of the resource file.
//
// A template holds its size in design pixels, its title and its controls; a
// control has an id, a kind, a rectangle inside the dialog, a text, style
// flags and, for an edit, the most characters it takes. Ids keep the numbers
// the game's dialogs address them by.
//
// The templates are outside input (an override folder can bring its own
// resource file): the reader refuses a section whose templates lack a
// template or control the code addresses (RegisteredDialogControls), hold two
// controls with one id, name an unknown kind or style, place a control outside
// its dialog or a dialog beyond the 1024 x 768 design, or give an edit a limit
// of 0 or one larger than the field its text is copied into.
#include <map>
#include <string>
#include <vector>

#include "core/Rect.h"

namespace Json {
class Value;
}

enum class DialogControlKind { kStatic, kButton, kCheck, kRadio, kGroup, kEdit, kCombo, kSlider, kPicture };

// Style flags.
enum : unsigned {
    kDlgStyleDefault = 0x1,   // the button Enter presses
    kDlgStylePassword = 0x2,  // an edit drawn masked
    kDlgStyleRight = 0x4,     // a static drawn right-aligned
    kDlgStyleCentred = 0x8,   // a static centred when its text fits on one line
};

// Statics and group boxes nobody addresses may share this id.
inline constexpr int kDlgUnnamedId = -1;
inline constexpr int kDlgMaxWidth = 1024;
inline constexpr int kDlgMaxHeight = 768;
inline constexpr int kDlgMaxEditLimit = 4096;
inline constexpr size_t kDlgMaxTextLength = 1023;
inline constexpr size_t kDlgMaxControls = 128;

struct DialogControlTemplate {
    int id = kDlgUnnamedId;
    DialogControlKind kind = DialogControlKind::kStatic;
    Rect rect;  // relative to the dialog's top-left corner (title strip included)
    std::string text;  // the game's single-byte text
    unsigned style = 0;
    int limit = 0;  // edits only: the most characters typed
};

struct DialogTemplate {
    int id = 0;
    int width = 0;
    int height = 0;
    std::string title;
    std::vector<DialogControlTemplate> controls;
};

// A control the code addresses: its template, id and kind, and for an edit
// the largest limit its field takes.
struct RegisteredDialogControl {
    int id;
    DialogControlKind kind;
    int maxLimit = 0;
};
// Template id -> the controls the code addresses in it (DialogTemplateIds.cpp).
const std::map<int, std::vector<RegisteredDialogControl>>& RegisteredDialogControls();

const char* DialogControlKindName(DialogControlKind kind);

// Reads a "dialogs" section. `requireRegistered` also asks for every
// registered template to be present. False with `error` naming the template
// and control.
bool ParseDialogTemplates(const Json::Value& section, bool requireRegistered, std::map<int, DialogTemplate>* out,
                          std::string* error);
// The same from JSON text (the fuzz target and the tools); text that does not
// parse is refused with "dialogs: " and the parser's reason (core/JsonText.h).
bool ParseDialogTemplatesText(const std::string& json, bool requireRegistered, std::map<int, DialogTemplate>* out,
                              std::string* error);

// Installs the templates of the loaded resource file (the resource loader
// does), and finds one by id (null when the file holds none of that id).
void SetLoadedDialogTemplates(std::map<int, DialogTemplate> templates);
const DialogTemplate* FindDialogTemplate(int templateId);
const DialogControlTemplate* FindDialogControl(const DialogTemplate& dialog, int controlId);
