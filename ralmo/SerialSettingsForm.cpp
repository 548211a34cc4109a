/*
 * Edits a serial port's name, speed and character format, and turns them from and into the texts
 * the caller uses. The caller sets the values, runs the dialog and reads them back after OK; the
 * controls themselves hold the state. The given speed text is the exception: it is kept beside its
 * list, for a speed that the list does not offer.
 */
#include "SerialSettingsForm.h"

#include "FormControls.h"
#include "Latin1.h"
#include "SysUtils.h"

#include <cctype>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSerialSettingsForm* SerialSettingsForm = nullptr;

namespace {

// Parity items in list order with their letters.
const char kParityLetters[] = {'N', 'O', 'E', 'M', 'S'};

std::string ChosenText(const QComboBox* box)
{
    return box->currentIndex() >= 0 ? ToStdString(box->currentText()) : std::string();
}

// A text that is not in the list gives index -1, which clears the choice instead of keeping the
// old one.
void ChooseText(QComboBox* box, const std::string& text)
{
    box->setCurrentIndex(box->findText(ToQString(text), Qt::MatchExactly));
}

} // namespace

TSerialSettingsForm::TSerialSettingsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SerialSettingsForm");
    setWindowTitle("Serial port settings");
    resize(244, 215);
    EditSerialPort = NewLineEdit(this, "EditSerialPort");
    cboSpeed = NewDropDownList(this, "cboSpeed",
                               {"300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
    ChooseText(cboSpeed, "9600");
    cboDatabits = NewDropDownList(this, "cboDatabits", {"8", "7"});
    cboParity = NewDropDownList(this, "cboParity", {"none", "odd", "even", "mark", "space"});
    cboStopbits = NewDropDownList(this, "cboStopbits", {"1", "2"});
    ButtonOK = NewPushButton(this, "ButtonOK", "&OK");
    ButtonOK->setDefault(true);
    ButtonCancel = NewPushButton(this, "ButtonCancel", "&Cancel");

    auto* group = new QGroupBox("Serial Settings", this);
    auto* fields = new QFormLayout(group);
    fields->addRow("Serial Port         ", EditSerialPort);
    fields->addRow("Speed", cboSpeed);
    fields->addRow("Data Bits", cboDatabits);
    fields->addRow("Parity", cboParity);
    fields->addRow("Stop bits", cboStopbits);
    QHBoxLayout* buttons = NewButtonRow({ButtonOK, ButtonCancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSerialSettingsForm::~TSerialSettingsForm()
{
    if (SerialSettingsForm == this)
        SerialSettingsForm = nullptr;
}

void TSerialSettingsForm::SetSerialPort(const std::string& port)
{
    EditSerialPort->setText(ToQString(port));
}

std::string TSerialSettingsForm::GetSerialPort() const
{
    return ToStdString(EditSerialPort->text());
}

void TSerialSettingsForm::SetBPS(const std::string& bps)
{
    FGivenBPS = bps;
    // Going through a number makes the text match the list's plain spelling, and a text without a
    // number chooses 9600. For 14400, which is not listed, no speed is chosen.
    ChooseText(cboSpeed, IntToStr(StrToIntDef(bps, 9600)));
}

std::string TSerialSettingsForm::GetBPS() const
{
    // A speed picked in the dialog wins over the given text: after SetBPS with 14400 this returns
    // 14400 until the user picks a listed speed.
    return cboSpeed->currentIndex() >= 0 ? ChosenText(cboSpeed) : FGivenBPS;
}

void TSerialSettingsForm::SetSettings(const std::string& settings)
{
    if (settings.size() != 3)
        return;
    ChooseText(cboDatabits, settings.substr(0, 1));
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be cast
    // first. A lower-case letter is accepted this way.
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(settings[1])));
    int parityIndex = -1;
    // The position of a letter in kParityLetters is its item's position in cboParity, so the two
    // must keep the same order. For "7E2" the loop ends with 2, the item "even".
    for (int i = 0; i < 5; ++i)
        parityIndex = kParityLetters[i] == parity ? i : parityIndex;
    cboParity->setCurrentIndex(parityIndex);
    ChooseText(cboStopbits, settings.substr(2, 1));
}

std::string TSerialSettingsForm::GetSettings() const
{
    const int parity = cboParity->currentIndex();
    // Joins the three choices in the order SetSettings takes them apart: 7, even and 2 give "7E2".
    // With no parity chosen the letter is N.
    return ChosenText(cboDatabits) + (parity >= 0 ? kParityLetters[parity] : 'N') + ChosenText(cboStopbits);
}
