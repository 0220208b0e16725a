/*
 * Runs the account and message dialogs, whose handlers move text between the edit boxes and the
 * caller's record. The record fills the edits on kInit and is written back only once a click has
 * passed its checks, so Cancel leaves its texts alone. ShowAccountDialog may run two dialogs in a
 * row: a log-in left through the new-account button ends as cancelled with a flag set, and the
 * same record then feeds the new-account form.
 */
#include "ui/LobbyDialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "sound/SoundThread.h"
#include "ui/ModalDialog.h"

namespace {
constexpr int kCreateAccountButton = 1149;
// The game's refusal sound.
constexpr int kRefusalSound = 76;

// Cuts the text to N - 1 characters and zeroes the rest, so nothing of a longer earlier value
// stays behind. A 70-character text in a 64-byte field keeps 63.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// Stops after N - 1 characters even when the field has no terminator.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N - 1));
}

// One run of the account dialog in `mode`; `create` is set when the log-in
// ended with the new-account button.
int RunAccount(AccountRecord& rec, bool* create) {
    const int templateId = rec.mode == 1 ? 114 : 10042;
    return RunModalDialog(templateId, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                PositionDialog(d);
                // The limit of 63 matches what CopyField can keep in a 64-byte field.
                for (int id : {1144, 1145, 1146, 1147, 1148}) d.SetEditLimit(id, kAccountTextLength - 1);
                if (rec.mode == 0) {
                    d.SetText(1144, FieldText(rec.first));
                    for (int id : {1145, 1146, kCreateAccountButton}) d.Show(id, false);
                } else if (rec.mode == 1) {
                    d.Show(1144, false);
                    d.Show(1166, false);
                    d.SetText(1145, FieldText(rec.user));
                    d.SetText(1147, FieldText(rec.third));
                    d.SetFocus(1145);
                } else {
                    d.SetText(1144, FieldText(rec.first));
                    d.SetText(1145, FieldText(rec.user));
                    // Focus goes to the password when the user name is already known, otherwise to
                    // the user name.
                    d.SetFocus(rec.user[0] != '\0' ? 1146 : 1145);
                }
                break;
            case DialogMessageKind::kCommand: {
                if (m.code != kNotifyClicked) break;
                const bool ok = m.id == kDlgOk, other = m.id == kCreateAccountButton;
                if (m.id == kDlgCancel) {
                    d.End(kDlgCancel);
                    break;
                }
                if (!ok && !other) break;
                // This mode stores only the first text and ignores the new-account button, so it
                // never reaches the password code below.
                if (rec.mode == 0) {
                    if (ok) {
                        CopyField(rec.first, d.GetText(1144));
                        d.End(kDlgOk);
                    }
                    break;
                }
                std::string password = d.GetText(1146);
                if (rec.mode == 1) {
                    std::string again = d.GetText(1148);
                    const bool same = password.size() == again.size() && password == again;
                    // Wiped before the result is acted on, so both the matching and the differing
                    // case are covered.
                    WipeDialogText(&again);
                    if (!same) {
                        WipeDialogText(&password);
                        // The dialog stays open for another try, and the record has not been
                        // touched yet.
                        WarningMessage(GetStringRef(3200));
                        break;
                    }
                    CopyField(rec.third, d.GetText(1147));
                } else {
                    CopyField(rec.first, d.GetText(1144));
                }
                // The fields are stored for the new-account button as well as for OK, so the user
                // name typed at log-in is already filled in when the new-account form opens.
                CopyField(rec.user, d.GetText(1145));
                CopyField(rec.password, password);
                WipeDialogText(&password);
                // Ending wipes the dialog's own copies in the password edits.
                if (other && rec.mode == 2) *create = true;
                // The new-account button ends with the cancel code; ShowAccountDialog tells it
                // from a real cancel by `create`.
                d.End(ok ? kDlgOk : kDlgCancel);
                break;
            }
            default:
                break;
        }
    });
}
}  // namespace

bool ShowAccountDialog(AccountRecord* record) {
    if (record == nullptr) return false;
    bool create = false;
    int result = RunAccount(*record, &create);
    if (result != kDlgOk && create) {
        // The mode stays 1 after the return, so the caller can see that the new-account form was
        // the last one shown. That form does not set `create`, so there is no third run.
        record->mode = 1;
        create = false;
        result = RunAccount(*record, &create);
    }
    return result == kDlgOk;
}

void ClearAccountRecord(AccountRecord* record) {
    if (record == nullptr) return;
    // Writing through a volatile pointer keeps the compiler from dropping the stores as unused.
    // The mode is zeroed too.
    volatile char* p = reinterpret_cast<volatile char*>(record);
    for (size_t i = 0; i < sizeof *record; ++i) p[i] = 0;
}

bool ShowMessageComposer(MessageComposerRecord* record) {
    if (record == nullptr) return false;
    MessageComposerRecord& rec = *record;
    const int result = RunModalDialog(115, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                PositionDialog(d);
                d.SetTitle(GetStringRef(rec.mode == 1 ? 2148 : 2147));
                // The limits are the sizes of subject (60) and body (1024) less the terminator.
                d.SetEditLimit(1150, 59);
                d.SetEditLimit(1149, 1023);
                if (rec.mode == 1) {
                    d.SetText(1150, FieldText(rec.subject));
                    // A disabled edit still supplies its text on OK, so a reply's subject goes
                    // through the same empty check.
                    d.Enable(1150, false);
                    d.SetFocus(1149);
                } else {
                    d.SetFocus(1150);
                }
                break;
            case DialogMessageKind::kCommand:
                if (m.code != kNotifyClicked) break;
                if (m.id == kDlgOk) {
                    const std::string subject = d.GetText(1150), body = d.GetText(1149);
                    // Both are needed: a refusal beep, and the focus goes to the empty one.
                    if (subject.empty()) {
                        PlaySoundEffect(kRefusalSound);
                        d.SetFocus(1150);
                        break;
                    }
                    if (body.empty()) {
                        PlaySoundEffect(kRefusalSound);
                        d.SetFocus(1149);
                        break;
                    }
                    // Both fields are written only after both checks, so a refused OK leaves the
                    // record as it was.
                    CopyField(rec.subject, subject);
                    CopyField(rec.body, body);
                    d.End(kDlgOk);
                } else if (m.id == kDlgCancel) {
                    d.End(kDlgCancel);
                }
                break;
            default:
                break;
        }
    });
    return result == kDlgOk;
}
