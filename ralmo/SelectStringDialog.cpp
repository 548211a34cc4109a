/*
 * Lets the user pick one text from two panels that share the dialog, a short radio group and a
 * long list, with one shown at a time. The caller fills the list with SetAdvancedItems before
 * showing the dialog, because showEvent checks the radio texts against it. Clicks on a radio
 * button, double clicks in the list and OK put the choice in SelectedText.
 */
#include "SelectStringDialog.h"

#include "FormControls.h"
#include "Latin1.h"
#include "RadioGroup.h"
#include "StringList.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TSelectStringDialog* SelectStringDialog = nullptr;

TSelectStringDialog::TSelectStringDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectStringDialog");
    resize(264, 244);
    PanelBasic = new QWidget(this);
    PanelBasic->setObjectName("PanelBasic");
    RadioGroup1 = new TRadioGroup(PanelBasic, "RadioGroup1", "Select parameter");
    RadioGroup1->SetItems({"RSSI", "Voltage", "Temperature", "Standing Wave Ratio"});
    RadioGroup1->OnClick = [this](int index) { SelectedText = RadioGroup1->Item(index); };
    ButtonAdvanced = NewPushButton(PanelBasic, "ButtonAdvanced", "Advanced...");
    auto* basic = new QVBoxLayout(PanelBasic);
    basic->addWidget(RadioGroup1, 1);
    basic->addWidget(ButtonAdvanced, 0, Qt::AlignRight);

    PanelAdvanced = new QWidget(this);
    PanelAdvanced->setObjectName("PanelAdvanced");
    ListBox1 = new QListWidget(PanelAdvanced);
    ListBox1->setObjectName("ListBox1");
    ButtonBasic = NewPushButton(PanelAdvanced, "ButtonBasic", "Basic...");
    auto* advanced = new QVBoxLayout(PanelAdvanced);
    advanced->addWidget(ListBox1, 1);
    advanced->addWidget(ButtonBasic, 0, Qt::AlignRight);
    // Matches the initial FAdvanced of false; from here on SetAdvanced keeps the flag and the two
    // panels in step.
    PanelAdvanced->hide();

    QHBoxLayout* buttons = NewOkCancelRow(this, ButtonOK, ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelBasic, 1);
    layout->addWidget(PanelAdvanced, 1);
    layout->addLayout(buttons);

    connect(ButtonAdvanced, &QPushButton::clicked, this, [this] { SetAdvanced(true); });
    connect(ButtonBasic, &QPushButton::clicked, this, [this] { SetAdvanced(false); });
    // A double click records the line but leaves the dialog open.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { TakeChoice(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] {
        // Before accept, so that SelectedText is already set when the caller's exec returns.
        TakeChoice();
        accept();
    });
}

TSelectStringDialog::~TSelectStringDialog()
{
    if (SelectStringDialog == this)
        SelectStringDialog = nullptr;
}

void TSelectStringDialog::SetAdvancedItems(const TStringList& lines)
{
    ListBox1->clear();
    for (const std::string& line : lines)
        ListBox1->addItem(ToQString(line));
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TSelectStringDialog::SetAdvanced(bool advanced)
{
    FAdvanced = advanced;
    PanelAdvanced->setVisible(advanced);
    PanelBasic->setVisible(!advanced);
}

void TSelectStringDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The full set of texts is saved once, before SetItems below narrows the group. Without the
    // copy, a text dropped at one showing could not come back at a later one.
    if (FBasicItems.empty())
        FBasicItems = RadioGroup1->Items();
    std::vector<std::string> offered;
    // With a list that holds RSSI and Voltage but neither of the other two, the group offers just
    // these two, in their original order.
    for (const std::string& item : FBasicItems) {
        if (!ListBox1->findItems(ToQString(item), Qt::MatchExactly).isEmpty())
            offered.push_back(item);
    }
    RadioGroup1->SetItems(offered);
}

void TSelectStringDialog::TakeChoice()
{
    if (FAdvanced) {
        // A list can have a current line that is not selected, and such a line is no choice.
        // SelectedText then keeps its earlier value, as it does when no radio button is chosen.
        if (const QListWidgetItem* line = ListBox1->currentItem(); line != nullptr && line->isSelected())
            SelectedText = ToStdString(line->text());
    } else if (RadioGroup1->ItemIndex() >= 0) {
        SelectedText = RadioGroup1->Item(RadioGroup1->ItemIndex());
    }
}
