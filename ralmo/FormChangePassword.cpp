/*
 * Collects a new password in two masked fields and accepts only when both agree. The caller runs
 * the dialog, reads GetNewPassword after it was accepted and then calls ClearTexts, because
 * closing alone does not empty the fields. Storing the password is left entirely to the caller.
 */
#include "FormChangePassword.h"

#include "FormControls.h"
#include "Latin1.h"
#include "TiraxBase.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChangePasswordForm* ChangePasswordForm = nullptr;

TChangePasswordForm::TChangePasswordForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ChangePasswordForm");
    setWindowTitle("Change password");
    resize(315, 182);
    LabeledEdit1 = NewLineEdit(this, "LabeledEdit1");
    LabeledEdit1->setEchoMode(QLineEdit::Password);
    LabeledEdit2 = NewLineEdit(this, "LabeledEdit2");
    LabeledEdit2->setEchoMode(QLineEdit::Password);
    ButtonOK = NewPushButton(this, "ButtonOK", "&OK");
    // Enter in either field presses OK and so goes through the comparison.
    ButtonOK->setDefault(true);
    ButtonCancel = NewPushButton(this, "ButtonCancel", "&Cancel");

    auto* fields = new QFormLayout;
    fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
    fields->addRow("New password", LabeledEdit1);
    fields->addRow("Retype password", LabeledEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TChangePasswordForm::~TChangePasswordForm()
{
    if (ChangePasswordForm == this)
        ChangePasswordForm = nullptr;
}

std::string TChangePasswordForm::GetNewPassword() const
{
    return ToStdString(LabeledEdit1->text());
}

void TChangePasswordForm::ClearTexts()
{
    LabeledEdit1->clear();
    LabeledEdit2->clear();
}

void TChangePasswordForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Clearing at every show removes what a cancelled showing left behind.
    ClearTexts();
    LabeledEdit1->setFocus();
}

void TChangePasswordForm::ButtonOKClick()
{
    // The comparison is exact, including case and spaces, and two empty texts count as equal. On a
    // mismatch both texts stay, so the user can correct one of them.
    if (LabeledEdit1->text() != LabeledEdit2->text()) {
        TiraxBase::ShowInfoMessage("The two passwords do not match!");
        return;
    }
    accept();
}
