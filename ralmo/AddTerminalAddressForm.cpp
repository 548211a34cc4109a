/*
 * Asks for one terminal address and judges the text whenever it changes. Execute stores the
 * network, the start value and the edited address and runs the dialog; showEvent then loads the
 * formats from the master's filter set and fills the field. CheckValue parses the text by the
 * input format, tests its range and its use in the network, and sets the LED and OK. A typed text
 * reaches FTerminalAddress only when it is legal, and that field survives the closing so that
 * Execute can return it, while hideEvent drops the rest.
 */
#include "AddTerminalAddressForm.h"

#include "FormControls.h"
#include "KYVFilterSet.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "Led.h"
#include "MModem.h"
#include "MNetwork.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TAddTerminalAddressForm* AddTerminalAddressForm = nullptr;

namespace {

const char* const kCaption = "Terminal address of modem ";

// "0x41 ('A')": the byte in hexadecimal, with the character when it is printable.
std::string ByteText(uint32_t byte)
{
    std::string text = "0x" + IntToHex(byte, 2);
    // Printable means 0x20 to 0x7E here: 0x41 gets its character, while 0x0D and bytes from 0x7F
    // up stay plain hexadecimal.
    if (byte >= 0x20 && byte < 0x7F)
        text += " ('" + std::string(1, static_cast<char>(byte)) + "')";
    return text;
}

// The widest byte text in the label's font, so that no byte's character is cut.
int WidestByteText(const QLabel& label)
{
    int widest = 0;
    for (uint32_t byte = 0; byte <= 0xFF; ++byte)
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(ToQString(ByteText(byte))));
    return widest;
}

} // namespace

TAddTerminalAddressForm::TAddTerminalAddressForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("AddTerminalAddressForm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(265, 306); // grows to its contents in the platform's font
    Led1 = new TLed(this, "", lsRectangle);
    Led1->setObjectName("Led1");
    Led1->vSetONColor(clLime);
    Led1->vSetLedTextEnabled(true);
    Led1->setMinimumHeight(24);
    LabelProtocolName = NewLabel(this, "LabelProtocolName", "");
    LabelEntry = NewLabel(this, "LabelEntry", "");
    LabelLength = NewLabel(this, "LabelLength", "");
    EditValue = NewLineEdit(this, "EditValue");
    LabelFormat = NewLabel(this, "LabelFormat", "");
    ButtonOK = NewPushButton(this, "ButtonOK", "&OK");
    ButtonOK->setDefault(true);
    ButtonCancel = NewPushButton(this, "ButtonCancel", "&Cancel");

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    LabelAddr4 = NewLabel(panel, "LabelAddr4", "");
    LabelAddr3 = NewLabel(panel, "LabelAddr3", "");
    LabelAddr2 = NewLabel(panel, "LabelAddr2", "");
    LabelAddr1 = NewLabel(panel, "LabelAddr1", "");
    auto* bytes = new QGridLayout(panel);
    int column = 0;
    // Highest byte first, so the headings run Addr4 to Addr1. UpdateFormatInfo walks the labels in
    // the same order and relies on it for its shifts.
    for (QLabel* label : {LabelAddr4, LabelAddr3, LabelAddr2, LabelAddr1}) {
        auto* heading = new QLabel(QString("Addr%1").arg(4 - column), panel);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        label->setMinimumWidth(WidestByteText(*label));
        bytes->addWidget(heading, 0, column);
        bytes->addWidget(label, 1, column++);
    }

    auto* fields = new QGridLayout;
    int row = 0;
    for (auto [caption, widget] : {std::pair<const char*, QWidget*>{"Protocol:", LabelProtocolName},
                                   {"Input as:", LabelEntry},
                                   {"Address length:", LabelLength},
                                   {"Value:", EditValue},
                                   {"Address in packet:", panel},
                                   {"Format:", LabelFormat}}) {
        fields->addWidget(new QLabel(caption, this), row, 0, Qt::AlignTop);
        fields->addWidget(widget, row++, 1);
    }
    QHBoxLayout* buttons = NewButtonRow({ButtonOK, ButtonCancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Led1);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    // textChanged also fires when code changes the text, so filling the field in showEvent and
    // clearing it on OK or Cancel run CheckValue too.
    connect(EditValue, &QLineEdit::textChanged, this, [this] { CheckValue(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { OKClicked(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    // Comes last because CheckValue uses the LED, the edit and the OK button. It leaves the new
    // dialog with OK disabled and the request for a value showing.
    CheckValue();
}

TAddTerminalAddressForm::~TAddTerminalAddressForm()
{
    // Another instance may be the registered one, so the global is cleared only when it points
    // here.
    if (AddTerminalAddressForm == this)
        AddTerminalAddressForm = nullptr;
}

void TAddTerminalAddressForm::SetNetwork(TMNetwork* network)
{
    FNetwork = network;
}

void TAddTerminalAddressForm::SetModem(TMModem* modem)
{
    if (modem == nullptr)
        return;
    FModem = modem;
    FNetwork = modem->GetNetwork();
}

void TAddTerminalAddressForm::SetTerminalAddress(int32_t address)
{
    FTerminalAddress = address;
}

void TAddTerminalAddressForm::SetEditedTerminalAddress(int32_t address)
{
    FEditedTerminalAddress = address;
}

bool TAddTerminalAddressForm::Execute(TMModem* modem, TMNetwork* network, int32_t startValue, int32_t editedAddress,
                                      int32_t& address)
{
    if (modem != nullptr)
        SetModem(modem);
    else
        SetNetwork(network);
    // Both addresses must be set before exec, since showEvent fills the field from the first and
    // CheckValue compares with the second.
    SetTerminalAddress(startValue);
    SetEditedTerminalAddress(editedAddress);
    const bool ok = exec() == QDialog::Accepted;
    // hideEvent has already dropped the network, the modem and the edited address by now, but not
    // FTerminalAddress. On cancel the caller's variable stays untouched.
    if (ok)
        address = GetTerminalAddress();
    SetTerminalAddress(-1);
    return ok;
}

void TAddTerminalAddressForm::UpdateFormatInfo()
{
    if (FNetwork == nullptr || FNetwork->GetMaster() == nullptr)
        return;
    const TKYVFilterSet& set = *FNetwork->GetMaster()->GetFilterSet();
    FInputFormat = set.DisplayFormat;
    FEntryFormat = set.EntryKind;
    LabelProtocolName->setText(ToQString(set.Name));
    const int lines = set.GetAddressLineCount();
    // A filter set with no address lines or more than four is treated as four bytes. With two
    // lines the length is 2, and the Addr4 and Addr3 labels stay blank.
    FAddressLength = lines == 0 || lines > 4 ? 4 : lines;
    LabelFormat->setText(FEntryFormat == 1 ? "ASCII hexadecimal" : "Byte format");
    LabelEntry->setText(FInputFormat == 1 ? "Hexadecimal" : FInputFormat == 2 ? "Text" : "Decimal");
    LabelLength->setText(ToQString(IntToStr(FAddressLength) + " bytes"));
    const uint32_t address = static_cast<uint32_t>(FTerminalAddress);
    int n = 4;
    for (QLabel* label : {LabelAddr4, LabelAddr3, LabelAddr2, LabelAddr1}) {
        // Byte n sits 8 * (n - 1) bits up: for 0x4142 and length 2, Addr2 shows 0x41 ('A') and
        // Addr1 shows 0x42 ('B').
        label->setText(n > FAddressLength ? QString() : ToQString(ByteText((address >> (8 * (n - 1))) & 0xFF)));
        --n;
    }
}

uint32_t TAddTerminalAddressForm::MaximumValue() const
{
    // Four bytes are a case of their own because shifting a 32-bit value by 32 is undefined. One
    // byte gives 255, two give 65535.
    return FAddressLength >= 4 ? 0xFFFFFFFFu : (1u << (8 * FAddressLength)) - 1;
}

uint32_t TAddTerminalAddressForm::ParseValue(const std::string& text) const
{
    if (FInputFormat == 1)
        return TiraxBase::StringHexToInt(text);
    if (FInputFormat == 2) {
        // In text format each character is one address byte, so the text must fill the address
        // exactly.
        if (static_cast<int>(text.size()) != FAddressLength)
            throw EConvertError("wrong length");
        return BytesToInteger(text);
    }
    // Here the packet carries the number's hexadecimal digits as characters. With length 2, 26
    // becomes "1A" and 5 becomes "05", and those characters are the address bytes; 256 needs three
    // digits ("100") and is refused. A negative number turns into eight digits, which no length of
    // up to four can hold.
    if (FInputFormat == 0 && FEntryFormat == 1) {
        const uint32_t digits = static_cast<uint32_t>(StrToInt(text));
        if (static_cast<int>(IntToHex(digits, 1).size()) > FAddressLength)
            throw EConvertError("too long");
        return BytesToInteger(IntToHex(digits, FAddressLength));
    }
    if (FInputFormat == 0)
        return static_cast<uint32_t>(StrToInt(text));
    return 0;
}

// Looks at the terminals of all the network's modems, the one being edited included, which is why
// CheckValue exempts the edited address first. FNetwork must not be null; null modem entries are
// skipped.
bool TAddTerminalAddressForm::IsAddressInUse(uint32_t address) const
{
    for (int i = 0; i < FNetwork->GetModemCount(); ++i) {
        const TMModem* modem = FNetwork->GetModem(i);
        for (int t = 0; modem != nullptr && t < modem->GetTerminalCount(); ++t) {
            if (modem->GetTerminal(t) == address)
                return true;
        }
    }
    return false;
}

void TAddTerminalAddressForm::CheckValue()
{
    const std::string text = ToStdString(EditValue->text());
    // Starts from refusal: the legal branch alone turns OK and the LED on again, so the other
    // outcomes need only set their colour and text.
    ButtonOK->setEnabled(false);
    Led1->vSetLedState(false);
    if (text.empty()) {
        Led1->vSetOFFColor(clYellow);
        Led1->vSetLedText("Please enter a value");
    } else {
        Led1->vSetOFFColor(clRed);
        uint32_t number = 0;
        bool legal = true;
        try {
            number = ParseValue(text);
            legal = number <= MaximumValue();
        } catch (const std::exception&) {
            legal = false;
        }
        if (!legal) {
            // The order matters: the edited address passes without a search, and the null test
            // keeps IsAddressInUse from running without a network. The test for -1 keeps "none"
            // from matching a typed 0xFFFFFFFF.
            Led1->vSetLedText("Illegal Value");
        } else if ((FEditedTerminalAddress != -1 && static_cast<int32_t>(number) == FEditedTerminalAddress) ||
                   FNetwork == nullptr ||
                   !IsAddressInUse(number)) {
            // Stored only here, so after an illegal or empty text the last accepted address stays,
            // and the byte labels go on showing it.
            FTerminalAddress = static_cast<int32_t>(number);
            Led1->vSetLedState(true);
            Led1->vSetLedText("Legal Value");
            ButtonOK->setEnabled(true);
        } else {
            Led1->vSetLedText("Terminal address is already in use");
        }
    }
    UpdateFormatInfo();
}

void TAddTerminalAddressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FModem != nullptr)
        setWindowTitle(ToQString(kCaption + FModem->GetName()));
    // The formats must be loaded before the field is filled, because setText runs CheckValue,
    // which parses by them.
    UpdateFormatInfo();
    if (FTerminalAddress == -1 || FNetwork == nullptr)
        EditValue->clear();
    else
        EditValue->setText(
            ToQString(FNetwork->GetFilterSet()->FormatValue(static_cast<uint32_t>(FTerminalAddress), 3)));
    // Needed although the text change checks too: an empty field that stays empty sends no signal,
    // and the LED would keep its old state.
    CheckValue();
    EditValue->selectAll();
    EditValue->setFocus();
}

// The network, the modem and the edited address hold for one showing and must be set again before
// the next. FTerminalAddress is left for Execute to read.
void TAddTerminalAddressForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    FAddressLength = 4;
    FNetwork = nullptr;
    FModem = nullptr;
    setWindowTitle(kCaption);
    FEditedTerminalAddress = -1;
}

void TAddTerminalAddressForm::OKClicked()
{
    EditValue->clear(); // an empty text keeps the address
    accept();
}

void TAddTerminalAddressForm::CancelClicked()
{
    // Set before clearing: the empty text makes CheckValue take the branch that leaves the address
    // alone, so -1 remains.
    FTerminalAddress = -1;
    EditValue->clear();
    reject();
}
