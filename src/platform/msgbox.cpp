/*
 * Answers a message box through the first route that can take it. An installed provider comes
 * first, then, for boxes without caller buttons, the presenter; a headless run is answered from
 * the request itself, and otherwise SDL shows the box. When SDL fails or reports no button, the
 * headless answer serves as the fallback, so the caller gets an answer on each route. Provider and
 * presenter are process-wide state set through the two setters.
 */
#include "platform/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"
#include "platform/text.h"

namespace {
// A function-local static is built on first use, so a provider can be installed even while other
// files' statics are still being initialised.
MessageBoxAnswerProvider& Provider() {
    static MessageBoxAnswerProvider provider;
    return provider;
}

MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

int HeadlessAnswer(const MessageBoxRequest& req) {
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(req.caption).c_str(), Cp1252ToUtf8(req.text).c_str());
    // Caller buttons win over the style, whose button bits are then ignored.
    if (!req.buttons.empty()) return req.buttons.front().id;
    // The low four bits choose the buttons and the next four the icon: 0x34 is Yes/No (0x4) with
    // the exclamation icon (0x30). OK/Cancel falls through to OK.
    if ((req.style & 0xF) == kMbYesNo) {
        const char* a = std::getenv("VARNOK_ANSWER");
        return (a != nullptr && std::strcmp(a, "yes") == 0) ? kIdYes : kIdNo;
    }
    return kIdOk;
}
}  // namespace

void SetMessageBoxAnswerProvider(MessageBoxAnswerProvider provider) { Provider() = std::move(provider); }
bool HasMessageBoxAnswerProvider() { return static_cast<bool>(Provider()); }
void SetMessageBoxPresenter(MessageBoxPresenter presenter) { Presenter() = std::move(presenter); }

int PlatformMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    MessageBoxRequest req{text, caption, style, {}};
    if (Provider()) return Provider()(req);
    int shown = 0;
    // The answer counts only when the presenter returns true; if it does so without writing one,
    // the result is 0.
    if (Presenter() && Presenter()(req, &shown)) return shown;
    if (IsHeadlessRun()) return HeadlessAnswer(req);

    std::string utf8Text = Cp1252ToUtf8(text);
    std::string utf8Caption = Cp1252ToUtf8(caption);
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((style & 0xF0) == kMbIconStop) flags = SDL_MESSAGEBOX_ERROR;
    else if ((style & 0xF0) == kMbIconExclamation) flags = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if ((style & 0xF) == kMbYesNo) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"};
        count = 2;
    } else if ((style & 0xF) == kMbOkCancel) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdOk, "OK"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdCancel, "Cancel"};
        count = 2;
    } else {
        // A lone button takes both keys, so Enter and Escape each close the box.
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdOk, "OK"};
        count = 1;
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int answer = -1;
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0) {
        // No display to show it on: the text still reaches the user's terminal.
        std::fprintf(stderr, "message box unavailable: %s\n", SDL_GetError());
        return HeadlessAnswer(req);
    }
    return answer;
}

int PlatformMessageBoxWithButtons(const std::string& text, const std::string& caption, unsigned style,
                                  const std::vector<MessageBoxButton>& buttons) {
    MessageBoxRequest req{text, caption, style, buttons};
    if (Provider()) return Provider()(req);
    // Without buttons there is nothing to show, so the request is answered by its style.
    if (IsHeadlessRun() || buttons.empty()) return HeadlessAnswer(req);

    std::string utf8Text = Cp1252ToUtf8(text);
    std::string utf8Caption = Cp1252ToUtf8(caption);
    std::vector<std::string> labels;
    labels.reserve(buttons.size());
    // All labels are converted before any pointer is taken: the button data below borrows their
    // c_str(), which must stay valid until SDL returns.
    for (const MessageBoxButton& b : buttons) labels.push_back(Cp1252ToUtf8(b.label));
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data[i] = {flags, buttons[i].id, labels[i].c_str()};
    }
    SDL_MessageBoxData box{};
    box.flags = (style & 0xF0) == kMbIconStop ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int answer = -1;
    // SDL reports -1 when no button was chosen, so callers' button ids must not be negative.
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0) return HeadlessAnswer(req);
    return answer;
}
