#pragma once
// Message boxes before (and outside) the game's own dialog layer.
//
// Styles and answers keep the Windows values the game's callers use:
// style bits 0x0 OK, 0x4 Yes/No, 0x10 stop icon, 0x30 exclamation, 0x40 information;
// answers 1 OK, 6 Yes, 7 No.
#include <functional>
#include <string>
#include <vector>

enum : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNo = 0x4,
    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// One shown box, as an answer provider sees it. Texts are the game's single-byte text.
struct MessageBoxButton {
    int id;
    std::string label;
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned style = 0;
    std::vector<MessageBoxButton> buttons;  // empty: the buttons of the style
};

using MessageBoxAnswerProvider = std::function<int(const MessageBoxRequest&)>;

// Shows a modal box and returns the answer. With an answer provider installed the
// provider answers and nothing is shown. In a headless run without a provider
// the box is printed to stderr and answered with its default (OK, or Yes for
// Yes/No boxes when VARNOK_ANSWER=yes, else No).
int PlatformMessageBox(const std::string& text, const std::string& caption, unsigned style);

// A box with buttons of the caller's own (the first is the Enter default, the
// last the Escape default). Headless without a provider it answers the first.
int PlatformMessageBoxWithButtons(const std::string& text, const std::string& caption, unsigned style,
                                  const std::vector<MessageBoxButton>& buttons);

// Installs (or removes, with an empty function) the answer provider.
void SetMessageBoxAnswerProvider(MessageBoxAnswerProvider provider);
bool HasMessageBoxAnswerProvider();

// The game's own boxes: once the window and the renderer exist, the
// application installs a presenter that shows a box (without caller buttons)
// in the game's look. It returns false when it cannot show one now; the box
// then takes the way above (provider, headless answer, SDL's box). An answer
// provider still comes first.
using MessageBoxPresenter = std::function<bool(const MessageBoxRequest& request, int* answer)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
