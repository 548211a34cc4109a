#pragma once
// Everything that shows a message, asks the user or ends the program goes through these hooks,
// so plain C++ code never needs a window: the Qt programs install dialogs, portova --hidden a
// console, tests a scripted answerer that never blocks.
#include "ModalResult.h"

#include <memory>
#include <string>

class UserInteraction {
public:
    enum class MessageKind { Error, Information, Warning, Confirmation };
    virtual ~UserInteraction() = default;
    virtual void ShowMessage(MessageKind kind, const std::string& text) = 0;
    // True only when the user chose Yes.
    virtual bool AskYesNo(MessageKind kind, const std::string& text) = 0;
    // Edits value in place; true when the user confirmed.
    virtual bool InputText(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // The question with OK, a third button captioned customCaption, and Cancel: mrOk, mrYes for
    // the third button, mrCancel otherwise. Hooks that cannot ask answer Cancel, which is also
    // what the base gives.
    virtual int AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption);
    // Ends the application (the class library's Terminate); returns to the caller when the host
    // ends the program later, from its event loop.
    virtual void EndApplication() = 0;
};

// The installed hooks; the console implementation until a program installs its own.
UserInteraction& GetUserInteraction();
// Installs hooks for the whole process (null: the console ones) and returns the previous ones.
// Replacing hooks is safe while another thread is inside one of their calls.
std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> hooks);
