/*
 * Runs one question and leaves the answer in public members. The caller sets Network and the
 * serial number before exec; showEvent then lists the network's modems in the grid, and
 * UseSelected or AddToNetwork fills SelectedModem and AddNewModem before accepting. Grid row 0 is
 * the header, so row n always stands for FModems[n - 1], the link between what the user picks and
 * the pointer handed back.
 */
#include "DetectModemForm.h"

#include "FormControls.h"
#include "KYVCommModule.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TDetectModemForm* DetectModemForm = nullptr;

TDetectModemForm::TDetectModemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("DetectModemForm");
    setWindowTitle("Unknown Modem Found");
    resize(386, 376);
    LabelNewModem = NewLabel(this, "LabelNewModem", "An unknown modem was found");
    Label1 = NewLabel(this, "Label1", "Serial number:");
    LabelSerial = NewLabel(this, "LabelSerial", "");
    QFont bold = LabelSerial->font();
    bold.setBold(true);
    LabelSerial->setFont(bold);
    Label2 = NewLabel(this, "Label2",
                      "You can either associate the connected modem with one of the already existing modems, or "
                      "add a new modem.");
    Label2->setWordWrap(true);
    for (QLabel* label : {LabelNewModem, Label1, LabelSerial, Label2})
        label->setAlignment(Qt::AlignCenter);
    StringGrid1 = NewStringGrid(this, "StringGrid1", {184, 196}, 18);
    StringGrid1->setRowCount(2);
    ButtonOK = NewPushButton(this, "ButtonOK", "&Use Selected");
    ButtonNew = NewPushButton(this, "ButtonNew", "&Add To Network");

    QHBoxLayout* buttons = NewButtonRow({ButtonOK, ButtonNew}, TButtonRow::Centred);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelNewModem);
    layout->addWidget(Label1);
    layout->addWidget(LabelSerial);
    layout->addWidget(Label2);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { UseSelected(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { UseSelected(); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] { AddToNetwork(); });
}

// The global pointer is emptied only when it refers to this instance, so that destroying another
// one leaves it usable.
TDetectModemForm::~TDetectModemForm()
{
    if (DetectModemForm == this)
        DetectModemForm = nullptr;
}

void TDetectModemForm::SetSerialNumber(const std::string& serialNumber)
{
    LabelSerial->setText(ToQString(serialNumber));
}

void TDetectModemForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillModems();
}

// Accepting hides the dialog before exec returns, so the borrowed pointers are gone by the time
// the caller reads the answer. SelectedModem and AddNewModem must therefore not be reset here.
void TDetectModemForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    Network = nullptr;
    FModems.clear();
}

void TDetectModemForm::FillModems()
{
    if (Network == nullptr)
        return;
    FModems.clear();
    // Shrinking to two rows first drops the previous list, so only row 1 still has to be cleared
    // by hand.
    StringGrid1->setRowCount(2);
    SetGridHeader(StringGrid1, {"Modem", "Serial Number"});
    ClearGridRow(StringGrid1, 1);
    LabelNewModem->setText(ToQString("New modem was found in " + Network->GetCommModule()->Connection.Address));
    // Null entries are left out of FModems, not shown as blank rows, which keeps row n and
    // FModems[n - 1] in step.
    for (auto modem = Network->ModemsBegin(); modem != Network->ModemsEnd(); ++modem) {
        if (*modem != nullptr)
            FModems.push_back(*modem);
    }
    // One row more than modems, for the header, but at least two: 3 modems give 4 rows, and none
    // gives the header and one blank row.
    StringGrid1->setRowCount(std::max(2, static_cast<int>(FModems.size()) + 1));
    for (size_t i = 0; i < FModems.size(); ++i)
        SetGridRow(StringGrid1, static_cast<int>(i) + 1, {FModems[i]->GetName(), FModems[i]->GetSerial()});
    if (!FModems.empty())
        StringGrid1->selectRow(1);
    ButtonOK->setEnabled(!FModems.empty());
}

// A double click can land on the header or on the blank row of an empty list, so the row is
// checked before it is used. With 3 modems, row 3 picks FModems[2], while rows 0 and 4 are
// ignored.
void TDetectModemForm::UseSelected()
{
    const int row = StringGrid1->currentRow();
    if (FModems.empty() || row < 1 || row > static_cast<int>(FModems.size()))
        return;
    SelectedModem = FModems[row - 1];
    AddNewModem = false;
    accept();
}

void TDetectModemForm::AddToNetwork()
{
    AddNewModem = true;
    // Clears a choice left from an earlier showing, since the answer outlives the dialog's
    // closing.
    SelectedModem = nullptr;
    accept();
}
