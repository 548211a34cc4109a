#pragma once
// The hooks of the window programs: message boxes and the input box. Safe to call from any
// thread: the dialog always runs on the main thread while the calling thread waits for it.
#include "UserInteraction.h"

#include <QStringList>

// One filter as Qt's name filter, "Text (*.a *.b)" for the patterns "*.a *.b". A description
// that already ends in those patterns in brackets ("Text (*.a)", any case) shows them once.
QString QtFileFilter(const QString& description, const QString& patterns);
// The class library's filter list ("Text|*.a;*.b|...") as Qt's name filters ("Text (*.a *.b)").
QStringList QtFileFilters(const std::string& filter);

class QtUserInteraction : public UserInteraction {
public:
    // Captioned "Error", "Information", "Warning" or "Confirm", with an OK button.
    void ShowMessage(MessageKind kind, const std::string& text) override;
    // Yes and No; closing the box answers No.
    bool AskYesNo(MessageKind kind, const std::string& text) override;
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;
    // A TCustomButtonDlg over the active window.
    int AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption) override;
    // Yes, No and Cancel; closing the box or Escape answers Cancel.
    int AskYesNoCancel(MessageKind kind, const std::string& text) override;
    // OK and Cancel; closing the box answers Cancel.
    bool AskOkCancel(MessageKind kind, const std::string& text) override;
    bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value) override;
    // A QFileDialog over the active window, with the class library's filter list turned into
    // Qt's; a save dialog asks nothing about an existing file.
    bool ChooseFile(TFileChoice& choice) override;
    // Asks the event loop to end; returns at once.
    void EndApplication() override;
};
