#pragma once
// Everything that shows a message, asks the user or ends the program goes through these hooks,
// so plain C++ code never needs a window: the Qt programs install dialogs, portova --hidden a
// console, tests a scripted answerer that never blocks.
#include "ModalResult.h"

#include <memory>
#include <string>

// What a file dialog asks: open an existing file or name one to save. Filter is the class
// library's "Description|*.a;*.b|Description|*.c" list, FilterIndex counts its pairs from 1.
struct TFileChoice {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string caption;
    std::string folder;
    // The name offered (Save), or the file preselected (Open); the chosen path on return.
    std::string fileName;
    std::string filter;
    int filterIndex = 1;
};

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
    // Yes, No and Cancel: mrYes, mrNo or mrCancel (closing the box); hooks that cannot ask answer
    // Cancel, which is also what the base gives.
    virtual int AskYesNoCancel(MessageKind kind, const std::string& text);
    // OK and Cancel: true only for OK; the base answers Cancel.
    virtual bool AskOkCancel(MessageKind kind, const std::string& text);
    // Like InputText, but the typed characters are not shown; the base cancels.
    virtual bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value);
    // A file dialog; true with choice.fileName set to the chosen path, false when cancelled. A
    // save dialog does not ask about an existing file: the caller does, once it knows the final
    // name. The base cancels.
    virtual bool ChooseFile(TFileChoice& choice);
    // Ends the application (the class library's Terminate); returns to the caller when the host
    // ends the program later, from its event loop.
    virtual void EndApplication() = 0;
};

// The installed hooks; the console implementation until a program installs its own.
UserInteraction& GetUserInteraction();
// Installs hooks for the whole process (null: the console ones) and returns the previous ones.
// Replacing hooks is safe while another thread is inside one of their calls.
std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> hooks);
