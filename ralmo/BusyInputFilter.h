#pragma once
// While an operation runs, its steps let every pending event through so that windows keep
// painting; this application-wide filter then drops the user's input to everything but the
// progress window and modal dialogs (the operation's own questions), so that a click cannot run
// a second command, or delete the network in use, in the middle of the first. Spontaneous closes
// of the other windows are refused as well. Main thread only.
#include <QObject>

class TBusyInputFilter : public QObject {
public:
    // The window whose input always passes (the progress window).
    explicit TBusyInputFilter(QWidget* progressWindow);

    // Whether input aimed at that object reaches it while busy.
    bool Accepts(QObject* target) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* progressWindow_;
};
