/*
 * A modal dialog with a centred notice above a read-only, scrolling details text. Callers set the
 * texts and then run it, or do both through ShowNotice.
 */
#include "NoticeForm.h"

#include "FormControls.h"
#include "Latin1.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Null until a form is assigned; the destructor clears it again.
TNoticeForm* NoticeForm = nullptr;

TNoticeForm::TNoticeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("NoticeForm");
    // Callers that set no caption of their own show this one.
    setWindowTitle("Notice");
    resize(455, 388);
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    LabelNotice = NewLabel(panel, "LabelNotice", "");
    LabelNotice->setAlignment(Qt::AlignCenter);
    LabelNotice->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(LabelNotice);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = NewPushButton(this, "Button1", "&OK");
    Button1->setDefault(true);
    QHBoxLayout* buttons = NewButtonRow({Button1}, TButtonRow::Centred);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    // The stretch of 1 gives the details the extra height when the dialog grows.
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TNoticeForm::~TNoticeForm()
{
    // Destroying another instance must leave the shared pointer alone.
    if (NoticeForm == this)
        NoticeForm = nullptr;
}

void TNoticeForm::SetNotice(const std::string& text)
{
    // "a\r\nb" becomes "a\nb"; a lone "\r" is left as it is.
    LabelNotice->setText(ToQString(text).replace("\r\n", "\n"));
}

void TNoticeForm::SetDetails(const std::string& text)
{
    Memo1->setPlainText(ToQString(text).replace("\r\n", "\n"));
}

// Blocks until the dialog is closed. The caption and both texts stay set afterwards, so a later
// exec without new ones shows them again.
void TNoticeForm::ShowNotice(const std::string& caption, const std::string& notice, const std::string& details)
{
    setWindowTitle(ToQString(caption));
    SetNotice(notice);
    SetDetails(details);
    exec();
}
