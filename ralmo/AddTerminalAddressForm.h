#pragma once
// The terminal address dialog: one terminal address typed in the notation of the network
// master's protocol (its filter set), shown as the bytes of a packet, and refused when it does
// not fit the address length or another modem of the network uses it. OK is enabled only for a
// legal value, so OK always returns the value shown. The dialog only returns the value; it
// forgets the network and the modem when it closes.
//
// Threads: main thread only.
#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TLed;
class TMModem;
class TMNetwork;

class TAddTerminalAddressForm : public QDialog {
public:
    explicit TAddTerminalAddressForm(QWidget* parent = nullptr);
    ~TAddTerminalAddressForm() override;

    void SetNetwork(TMNetwork* network);
    // Ignored for none; otherwise the modem and its network.
    void SetModem(TMModem* modem);
    // -1: none.
    void SetTerminalAddress(int32_t address);
    int32_t GetTerminalAddress() const { return FTerminalAddress; }
    // The address being edited counts as free although its modem uses it; -1: none.
    void SetEditedTerminalAddress(int32_t address);

    // Shows the dialog modally for the modem (and its network) or, without one, for the network,
    // the value field starting at startValue (-1: empty) and editedAddress counting as free (-1:
    // none). True on OK with the accepted address; the dialog's address is reset either way.
    bool Execute(TMModem* modem, TMNetwork* network, int32_t startValue, int32_t editedAddress, int32_t& address);

    // Formats, protocol name, length and the address bytes from the master's filter set;
    // nothing without a network or master.
    void UpdateFormatInfo();
    // Checks EditValue's text and shows the outcome in the LED and OK.
    void CheckValue();

    TLed* Led1;
    QLabel* LabelProtocolName;
    QLabel* LabelEntry;
    QLabel* LabelLength;
    QLineEdit* EditValue;
    QLabel* LabelAddr4;
    QLabel* LabelAddr3;
    QLabel* LabelAddr2;
    QLabel* LabelAddr1;
    QLabel* LabelFormat;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The typed text as a number in the input format; raises for a text that gives none.
    uint32_t ParseValue(const std::string& text) const;
    uint32_t MaximumValue() const;
    bool IsAddressInUse(uint32_t address) const;
    void ShowIllegal(const std::string& text);
    void OKClicked();
    void CancelClicked();

    TMNetwork* FNetwork = nullptr;
    TMModem* FModem = nullptr;
    uint8_t FEntryFormat = 0;
    uint8_t FInputFormat = 0;
    int FAddressLength = 4;
    int32_t FTerminalAddress = -1;
    int32_t FEditedTerminalAddress = -1;
};

extern TAddTerminalAddressForm* AddTerminalAddressForm;
