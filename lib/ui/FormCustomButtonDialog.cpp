/*
 * Asks a modal question and returns the chosen button's code. Execute sets the texts and blocks in
 * exec; each button ends that loop through done with its own code, which exec then returns. Escape
 * and closing the window arrive at reject, which gives the same code as Cancel.
 */
#include "FormCustomButtonDialog.h"

#include "FormControls.h"
#include "Latin1.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* MakeButton(QDialog* dialog, const char* name, const std::string& caption, const QRect& geometry,
                        int modalResult)
{
    QPushButton* button = NewPushButton(dialog, name, caption);
    button->setGeometry(geometry);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, modalResult] { dialog->done(modalResult); });
    return button;
}

} // namespace

TCustomButtonDlg::TCustomButtonDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomButtonDlg"));
    setWindowTitle(QStringLiteral("CustomButtonDlg"));
    setFixedSize(358, 148);

    // Created in tab order: OK, custom button, Cancel.
    ButtonOK = MakeButton(this, "ButtonOK", "&OK", QRect(8, 115, 75, 25), mrOk);
    ButtonCustom = MakeButton(this, "ButtonCustom", "ButtonCustom", QRect(96, 115, 161, 25), mrYes);
    ButtonCancel = MakeButton(this, "ButtonCancel", "&Cancel", QRect(274, 115, 75, 25), mrCancel);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(8, 8, 342, 101);

    Label1 = new QLabel(QStringLiteral("Label1"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Label1);
}

int TCustomButtonDlg::Execute(const std::string& caption, const std::string& text, const std::string& customCaption)
{
    setWindowTitle(ToQString(caption));
    Label1->setText(ToQString(text));
    ButtonCustom->setText(ToQString(customCaption));
    // Without a parent there is no window to centre on, so the active one is used. For a centre at
    // (500, 400), this 358 by 148 dialog has its own centre at (178, 73) and moves to (322, 327).
    if (parentWidget() == nullptr) {
        if (const QWidget* mainWindow = QApplication::activeWindow())
            move(mainWindow->geometry().center() - rect().center());
    }
    // The instance is reused, so focus could otherwise remain on the button clicked last time.
    ButtonOK->setFocus();
    return exec();
}

// Replaces the base class's result code, so that callers compare with mrCancel alone.
void TCustomButtonDlg::reject()
{
    done(mrCancel);
}
