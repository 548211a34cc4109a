#pragma once
// The hooks of a program without a window (and of every program until it installs its own):
// messages go to standard error, questions are read from standard input only when that is a
// terminal. Without a terminal nobody can answer, so questions get No at once and never block.
#include "UserInteraction.h"

class ConsoleUserInteraction : public UserInteraction {
public:
    void ShowMessage(MessageKind kind, const std::string& text) override;
    bool AskYesNo(MessageKind kind, const std::string& text) override;
    // An empty line keeps the value and confirms it; end of input cancels.
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;
    // Answers "ok" or the third button's caption (its '&' left out), letter case ignored; any
    // other answer, and no terminal, is Cancel.
    int AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption) override;
    // Answers "y"/"yes" and "n"/"no"; anything else, and no terminal, is Cancel.
    int AskYesNoCancel(MessageKind kind, const std::string& text) override;
    // Answers "ok"; anything else, and no terminal, is Cancel.
    bool AskOkCancel(MessageKind kind, const std::string& text) override;
    // Flushes the output and ends the process at once with exit code 1; it does not return.
    // Static objects are not torn down, as another thread may still be using them.
    void EndApplication() override;
};
