/*
 * Writes one chosen parameter value to a whole list of modems. FillParameters takes the parameters
 * from the first modem, ComboBoxParameterChange offers the choices of the picked one, and
 * Button1Click writes the picked text to the modems. ParameterValues and the rows of
 * ComboBoxParameter are filled together, so a row number is also the index into ParameterValues.
 */
#include "KYVIDSelectForm.h"

#include "FormControls.h"
#include "KYVIdentifiers.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTools.h"
#include "MProperty.h"
#include "StringList.h"
#include "TiraxBase.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TKYVIDSelectForm* KYVIDSelectForm = nullptr;

namespace {

constexpr uint8_t kQuestion = 0;

} // namespace

TKYVIDSelectForm::TKYVIDSelectForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("KYVIDSelectForm");
    setWindowTitle("Select KYV ID");
    resize(352, 194);
    ComboBoxParameter = NewDropDownList(this, "ComboBoxParameter");
    Label1 = NewLabel(this, "Label1", "New Value");
    ComboBoxValue = NewDropDownList(this, "ComboBoxValue");
    Button1 = NewPushButton(this, "Button1", "OK");
    // Keeps Enter pressed elsewhere in the dialog from starting the change.
    Button1->setAutoDefault(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(ComboBoxParameter, 0, 0, 1, 2);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(ComboBoxValue, 1, 1);
    layout->addWidget(Button1, 2, 1, Qt::AlignRight);
    layout->setRowStretch(3, 1);
    connect(ComboBoxParameter, &QComboBox::activated, this, [this] { ComboBoxParameterChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Modems must not be empty here, since front() needs an element; Execute checks that first.
void TKYVIDSelectForm::FillParameters()
{
    ParameterValues = Modems.front()->GetProperties().GetValueList();
    ComboBoxParameter->clear();
    for (const TKYVValue& value : ParameterValues)
        ComboBoxParameter->addItem(ToQString(TKYVIdentifiers::GetIdName(value.Id)));
    // Adding the first item made it current. Clearing that makes the user pick a parameter, and
    // the pick raises activated, which fills the value list.
    ComboBoxParameter->setCurrentIndex(-1);
    ComboBoxValue->clear();
}

bool TKYVIDSelectForm::Execute()
{
    if (Modems.empty())
        return false;
    FillParameters();
    return exec() == QDialog::Accepted;
}

void TKYVIDSelectForm::ComboBoxParameterChange()
{
    const int index = ComboBoxParameter->currentIndex();
    if (Modems.empty() || index < 0 || index >= static_cast<int>(ParameterValues.size()))
        return;
    const uint16_t id = ParameterValues[static_cast<size_t>(index)].Id;
    ComboBoxValue->clear();
    // The property's choices: the identifier table's, or the built-in ones of the parameter.
    TMProperty* property = Modems.front()->GetProperty(id);
    const TStringList& choices = property->GetChoices();
    for (int index = 0; index < choices.Count(); ++index)
        ComboBoxValue->addItem(ToQString(choices[index]));
    // findText gives -1 for a value outside the choices, which leaves nothing selected, and
    // Button1Click then does nothing until a choice is picked.
    ComboBoxValue->setCurrentIndex(ComboBoxValue->findText(ToQString(property->GetValue())));
}

void TKYVIDSelectForm::Button1Click()
{
    const int parameter = ComboBoxParameter->currentIndex();
    if (Modems.empty() || parameter < 0 || parameter >= static_cast<int>(ParameterValues.size()) ||
        ComboBoxValue->currentIndex() < 0)
        return;
    if (!TiraxBase::AskYesNo("Really set value to all selected modems?", kQuestion))
        return;
    const std::string text = ToStdString(ComboBoxValue->currentText());
    const uint16_t id = ParameterValues[static_cast<size_t>(parameter)].Id;
    for (TMModem* modem : Modems)
        modem->GetProperty(id)->SetValue(text);
}

void ChangeSettingInAllModems(TKYVIDSelectForm& form, TMNetwork* network)
{
    // The form may still hold the modems of an earlier call, so they are dropped even when there
    // is no network.
    form.Modems.clear();
    if (network != nullptr) {
        form.Modems.assign(network->ModemsBegin(), network->ModemsEnd());
        form.Execute();
    }
    // Runs however the dialog ended, as the result of Execute is not used, and also for a null
    // network.
    AskSynchronizeAllModems(network);
}
