#pragma once
// The one progress window of the configuration program, behind the model's TMProgress: a bar
// with the operation's title or step text, and, at the end of an operation, a report that waits
// for Ok. Not modal: the program keeps painting while an operation runs.
//
// Busy rule: while any TMProgress lives (from its start to its end), input to every window but
// this one and modal dialogs (the operation's own questions) is dropped, and spontaneous closes of
// those windows are refused; the main window asks IsBusy before it closes.
//
// Threads: main thread only.
#include "MProgress.h"

#include <QDialog>

class QEventLoop;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBusyInputFilter;
class TValueBar;

class TProgressForm : public QDialog, public TMProgressWindow {
public:
    explicit TProgressForm(QWidget* parent = nullptr);
    ~TProgressForm() override;

    // TMProgressWindow
    void Reset() override;
    void Start(int maximum, const std::string& title) override;
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;
    // Waits in an event loop until Ok, a close or a hide by the user.
    void Finish(const std::string& details) override;
    // Hides the window; this does not count as the user ending a wait.
    void HideProgress() override;
    void ProcessPendingEvents() override;
    // Called with true when a TMProgress starts and false when it ends: the busy rule and the
    // hourglass last while any lives.
    void SetBusyCursor(bool busy) override;

    bool IsBusy() const { return liveOperations_ > 0; }
    bool OkPressed() const { return FOkPressed; }
    TValueBar* Bar() const { return Bar1; }
    QPlainTextEdit* Details() const { return MemoDetails; }
    QPushButton* OkButton() const { return ButtonOk; }
    bool DetailsShown() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void EndWait();
    void ShowDetails(bool show);

    QFrame* PanelBar;
    TValueBar* Bar1;
    QFrame* PanelDetails;
    QLabel* LabelDetails;
    QPlainTextEdit* MemoDetails;
    QFrame* PanelButtons;
    QPushButton* ButtonOk;

    bool FOkPressed = false;
    bool hidingByProgram_ = false;
    int liveOperations_ = 0;
    QEventLoop* waitLoop_ = nullptr;
    TBusyInputFilter* busyFilter_;
};

// The screen cursor: the hourglass or the arrow, whatever showed before.
void SetScreenCursorBusy(bool busy);

extern TProgressForm* ProgressForm;
