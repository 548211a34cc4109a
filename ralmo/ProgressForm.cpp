/*
 * Shows a modeless progress window for work that keeps the main thread busy. Start resets and
 * shows it, Step or SetPosition moves the bar, and Finish shows the details and holds its caller
 * in a nested event loop until OK is pressed or the window is closed. FOkPressed and waitLoop_
 * link that wait to the button and window events. The busy cursor and the input filter are
 * switched separately through SetBusyCursor.
 */
#include "ProgressForm.h"

#include "BusyInputFilter.h"
#include "FormControls.h"
#include "ValueBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TProgressForm* ProgressForm = nullptr;

namespace {

constexpr int kBarPanelHeight = 56;
constexpr int kDetailsPanelHeight = 130;
constexpr int kButtonPanelHeight = 41;
constexpr int kClientWidth = 331;

QFrame* NewPanel(QWidget* parent, const char* name, int height)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // A height of 0 or less leaves the panel free to size itself.
    if (height > 0)
        panel->setFixedHeight(height);
    return panel;
}

} // namespace

void SetScreenCursorBusy(bool busy)
{
    // Keeps at most one override cursor of its own by changing an existing one instead of stacking
    // another. Calls do not nest: one call with false removes the whole stack.
    if (busy) {
        if (QApplication::overrideCursor() != nullptr)
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent), busyFilter_(new TBusyInputFilter(this))
{
    setObjectName("ProgressForm");
    setWindowTitle("Progress");
    setModal(false);

    PanelBar = NewPanel(this, "PanelBar", kBarPanelHeight);
    Bar1 = new TValueBar(PanelBar);
    Bar1->setObjectName("Bar1");
    Bar1->setGeometry(13, 16, 304, 24);
    Bar1->vSetMax(100);
    Bar1->vSetLowPoint(0);
    Bar1->vSetHighPoint(100);
    Bar1->vSetBGColor(clWhite);
    Bar1->vSetLowColor(clYellow);
    Bar1->vSetMainColor(clSkyBlue);
    Bar1->vSetHighColor(clSkyBlue);
    Bar1->vSetTextFontColor(clWindowText);
    Bar1->vSetTextFontSize(8);
    Bar1->vSetNeedleWidth(1);
    Bar1->vSetBorderWidth(1);
    Bar1->vSetTextEnabled(true);

    PanelDetails = NewPanel(this, "PanelDetails", kDetailsPanelHeight);
    LabelDetails = NewLabel(PanelDetails, "LabelDetails", "Details");
    LabelDetails->setGeometry(13, 4, 304, 16);
    MemoDetails = new QPlainTextEdit(PanelDetails);
    MemoDetails->setObjectName("MemoDetails");
    MemoDetails->setReadOnly(true);
    MemoDetails->setUndoRedoEnabled(false);
    MemoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoDetails->setGeometry(13, 22, 304, 89);

    PanelButtons = NewPanel(this, "PanelButtons", kButtonPanelHeight);
    ButtonOk = NewPushButton(PanelButtons, "ButtonOk", "&Ok");
    ButtonOk->setGeometry(128, 8, 75, 25);
    ButtonOk->setEnabled(false);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { EndWait(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelBar);
    layout->addWidget(PanelDetails);
    layout->addWidget(PanelButtons);
    setFixedWidth(kClientWidth);
    ShowDetails(false);
}

TProgressForm::~TProgressForm()
{
    if (waitLoop_ != nullptr)
        waitLoop_->quit();
    if (liveOperations_ > 0)
        SetScreenCursorBusy(false);
    if (ProgressForm == this)
        ProgressForm = nullptr;
}

bool TProgressForm::DetailsShown() const
{
    // isVisible() would be false whenever the dialog itself is not shown; isHidden() tells the
    // panel's own state.
    return !PanelDetails->isHidden();
}

void TProgressForm::ShowDetails(bool show)
{
    PanelDetails->setVisible(show);
    // 97 pixels without the details (56 + 41), 227 with them.
    const int height = kBarPanelHeight + kButtonPanelHeight + (show ? kDetailsPanelHeight : 0);
    setFixedHeight(height);
}

void TProgressForm::Reset()
{
    Bar1->vSetNeedleEnabled(false);
    Bar1->vSetValue(0);
    Bar1->vSetText("");
    FOkPressed = false;
    ShowDetails(false);
    ButtonOk->setEnabled(false);
    ProcessPendingEvents();
}

void TProgressForm::Start(int maximum, const std::string& title)
{
    Reset();
    SetMax(maximum);
    SetPosition(0, title);
    // Centered only when it is about to appear, so a window the user has moved stays in place.
    if (parentWidget() != nullptr && !isVisible())
        move(parentWidget()->geometry().center() - rect().center());
    show();
    ProcessPendingEvents();
    Bar1->Paint();
    if (Bar1->OnChanged)
        Bar1->OnChanged(Bar1);
}

void TProgressForm::SetPosition(int position, const std::string& text)
{
    // Keeps the bar short of full until Finish. With a maximum of 10, a step from 9 to 10 raises
    // the maximum to 11.
    if (position >= Bar1->Max())
        Bar1->vSetMax(position + 1);
    Bar1->vSetValue(position);
    Bar1->vSetText(text);
}

void TProgressForm::Step(const std::string& text)
{
    SetPosition(Bar1->Value() + 1, text);
}

void TProgressForm::Step()
{
    SetPosition(Bar1->Value() + 1, Bar1->Text());
}

void TProgressForm::SetMax(int maximum)
{
    // A negative maximum is ignored and the former one stays.
    if (maximum >= 0)
        Bar1->vSetMax(maximum);
}

void TProgressForm::Finish(const std::string& details)
{
    show();
    SetScreenCursorBusy(false);
    Bar1->vSetValue(Bar1->Max());
    ShowDetails(true);
    // Each byte is read as one Latin-1 character, and the explicit length keeps text after a zero
    // byte.
    MemoDetails->setPlainText(QString::fromLatin1(details.data(), static_cast<qsizetype>(details.size())));
    ButtonOk->setEnabled(true);
    ButtonOk->setFocus();
    ProcessPendingEvents();
    raise();
    activateWindow();
    // OK or a close may already have been handled, for example by the event processing above. The
    // flag then skips the loop, which would otherwise wait for a click that has already happened.
    if (!FOkPressed) {
        QEventLoop loop;
        waitLoop_ = &loop;
        loop.exec();
        // The loop is a local object, so the pointer must not outlive it.
        waitLoop_ = nullptr;
    }
    FOkPressed = false;
}

void TProgressForm::HideProgress()
{
    // hide() calls hideEvent before it returns; the flag tells it that the program, not the user,
    // hid the window, so cursor and wait are left alone.
    hidingByProgram_ = true;
    hide();
    hidingByProgram_ = false;
    ProcessPendingEvents();
}

void TProgressForm::ProcessPendingEvents()
{
    // The working code does not return to the event loop, so repaints happen here. Other handlers
    // can run too, and the window may be closed by the time this returns.
    QCoreApplication::processEvents();
}

void TProgressForm::SetBusyCursor(bool busy)
{
    if (busy) {
        // Counts the operations in progress: the filter is installed with the first and removed
        // with the last. Surplus calls with false do not take the count below 0.
        if (++liveOperations_ == 1)
            qApp->installEventFilter(busyFilter_);
        SetScreenCursorBusy(true);
        return;
    }
    if (liveOperations_ > 0 && --liveOperations_ == 0)
        qApp->removeEventFilter(busyFilter_);
    SetScreenCursorBusy(false);
}

void TProgressForm::EndWait()
{
    // Set before quitting, so a press that comes before the loop exists is not lost.
    FOkPressed = true;
    if (waitLoop_ != nullptr)
        waitLoop_->quit();
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    SetScreenCursorBusy(false);
    // The hide that follows a close may call this again, which does no harm: the flag is already
    // set and a second quit changes nothing.
    EndWait();
    event->accept();
}

void TProgressForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (hidingByProgram_)
        return;
    SetScreenCursorBusy(false);
    EndWait();
}
