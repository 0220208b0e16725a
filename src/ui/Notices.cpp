/*
 * Runs three notices through one modal handler. Each caller passes a template, the id of its tick
 * box, the box's starting state, an optional step that fills in the dialog, and a function that
 * stores the tick. The settings mean "show this" while the box means the opposite, so the value is
 * inverted when read and again when stored.
 */
#include "ui/Notices.h"

#include <functional>
#include <string>

#include "core/Settings.h"
#include "platform/window.h"
#include "ui/ModalDialog.h"

namespace {
// A notice: OK stores the "do not show again" tick through `store`; the tick
// toggles when pressed.
void RunNotice(int templateId, int checkId, bool checkedAtStart, const std::function<void(ModalDialog&)>& prepare,
               void (*store)(bool checked)) {
    RunModalDialog(templateId, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                ForegroundDialog(d);
                PositionDialog(d);
                d.SetState(checkId, checkedAtStart ? 1 : 0);
                // Runs before the focus is set, so the texts and visible controls are in place by
                // then.
                if (prepare != nullptr) prepare(d);
                d.SetFocus(kDlgOk);
                break;
            case DialogMessageKind::kCommand:
                if (m.code != kNotifyClicked) break;
                if (m.id == checkId) {
                    ToggleDlgItemState(d, checkId);
                } else if (m.id == kDlgOk) {
                    // The only place the tick is saved: toggling the box changes the dialog alone
                    // until OK is pressed.
                    store(d.GetState(checkId) != 0);
                    d.End(kDlgOk);
                }
                break;
            default:
                break;
        }
    });
}
}  // namespace

void ShowSoundOffNotice(bool noOwner) {
    // Done before the ShowDSAlert test, so the three settings go off even when the notice is
    // suppressed.
    SetSetting(kSetPlaySounds, 0);
    SetSetting(kSetPlayMusic, 0);
    SetSetting(kSetPlayVideos, 0);
    if (!GetSettingBool(kSetShowDSAlert)) return;
    if (noOwner && PlatformWindowHandle() != nullptr) {
        PlatformRestoreWindow();
        PlatformRaiseWindow();
    }
    RunNotice(274, 1038, !GetSettingBool(kSetShowDSAlert), nullptr,
              [](bool checked) { SetSetting(kSetShowDSAlert, checked ? 0 : 1); });
}

void ShowConnectionWarning() {
    RunNotice(
        10044, 1026, !GetSettingBool(kSetLobbyConnectionWarn),
        [](ModalDialog& d) {
            const int port = GetSettingInt(kSetConnectPort);
            // Zero or a negative port leaves control 1170 as the template has it.
            if (port > 0) d.SetText(1170, std::to_string(port));
        },
        [](bool checked) { SetSetting(kSetLobbyConnectionWarn, checked ? 0 : 1); });
}

void ShowLobbyHelpTip() {
    int tip = GetSettingInt(kSetLobbyHelpTip);
    if (tip < 0 || tip > 2) tip = 0;
    // Advanced before the dialog opens. Successive calls show tips 0, 1, 2 and then 0 again,
    // because the stored 3 is out of range.
    SetSetting(kSetLobbyHelpTip, tip + 1);
    RunNotice(
        10043, 1026, !GetSettingBool(kSetLobbyHelp),
        [tip](ModalDialog& d) {
            const int shown[3][2] = {{1170, 1171}, {1168, 1169}, {1164, 1165}};
            for (int t = 0; t < 3; ++t) {
                d.Show(shown[t][0], t == tip);
                d.Show(shown[t][1], t == tip);
            }
        },
        [](bool checked) { SetSetting(kSetLobbyHelp, checked ? 0 : 1); });
}
