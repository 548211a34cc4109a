/*
 * Runs a modal choice among texts from the caller in a form that is reused. Choose replaces the
 * items and titles before exec, showEvent selects the first item as the form appears, and after OK
 * the group's index is the answer. The items have to be in place before the form is shown, or
 * there is nothing to select.
 */
#include "RadioButtonsForm.h"

#include "FormControls.h"
#include "Latin1.h"
#include "RadioGroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TRadioButtonsForm* RadioButtonsForm = nullptr;

TRadioButtonsForm::TRadioButtonsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("RadioButtonsForm");
    resize(281, 124);
    RadioGroup1 = new TRadioGroup(this, "RadioGroup1", "");
    QHBoxLayout* buttons = NewOkCancelRow(this, ButtonOK, ButtonCancel);
    ButtonOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1, 1);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
}

TRadioButtonsForm::~TRadioButtonsForm()
{
    if (RadioButtonsForm == this)
        RadioButtonsForm = nullptr;
}

void TRadioButtonsForm::SetTitle(const std::string& title)
{
    RadioGroup1->setTitle(ToQString(title));
}

void TRadioButtonsForm::AddItem(const std::string& item)
{
    RadioGroup1->AddItem(item);
}

void TRadioButtonsForm::ClearItems()
{
    RadioGroup1->ClearItems();
}

std::string TRadioButtonsForm::GetSelectedItem() const
{
    return RadioGroup1->Item(RadioGroup1->ItemIndex());
}

int TRadioButtonsForm::Choose(const std::string& caption, const std::string& title,
                              const std::vector<std::string>& items)
{
    ClearItems();
    setWindowTitle(ToQString(caption));
    SetTitle(title);
    for (const std::string& item : items)
        AddItem(item);
    // A cancelled dialog gives -1, which is no position: with three items the positions run from 0
    // to 2.
    if (exec() != QDialog::Accepted)
        return -1;
    return RadioGroup1->ItemIndex();
}

void TRadioButtonsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An earlier choice does not carry over to the next showing.
    if (RadioGroup1->Count() > 0)
        RadioGroup1->SetItemIndex(0);
}
