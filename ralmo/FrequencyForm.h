#pragma once
// The "Select Frequency" dialog: the channel frequencies of a network's raster, within the limits
// read from the default modem or the master (or 100 MHz to 990 MHz when none are known). On OK
// the chosen frequency becomes the network's in every modem of the model; nothing is sent to a
// modem. Created once and reused: limits, spacing, origin and the two-band flag stay between
// shows.
//
// Frequencies, limits and spacings are in Hz and computed in 64 bits, so a limit near 2^32 ends
// the list. A spacing that would give more than MaxChannels channels fills no list and says so.
// Main thread only.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class TMModem;
class TMNetwork;

class TFrequencyForm : public QDialog {
public:
    static constexpr int64_t MaxChannels = 1000000;

    explicit TFrequencyForm(QWidget* parent = nullptr);

    // Set by the caller before showing; not owned.
    TMNetwork* Network = nullptr;

    // Fills the dialog for the network: sources, limits, status, list and the network's
    // frequency selected. Runs when the dialog shows, the source changes and a spacing is chosen.
    void FormShow();
    // The typed digits so far.
    const std::string& TypedDigits() const { return FTypedDigits; }
    // The list's frequencies, ascending, as the list shows them.
    const std::vector<int64_t>& Frequencies() const { return FFrequencies; }
    bool IsTwoBand() const { return FTwoBand; }
    uint32_t ChannelSpacing() const { return FChannelSpacing; }

    QLabel* LabelStatus;
    QLabel* LabelMin;
    QLabel* LabelMax;
    QLabel* LabelBand2;
    QLabel* LabelMin2;
    QLabel* LabelMax2;
    QGroupBox* RadioGroupSource;
    QComboBox* ComboBoxCS;
    QListWidget* ListBoxFrequencies;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetSourceItems(bool withMaster);
    int SourceIndex() const;
    TMModem* SourceModem() const;
    bool HasFrequencyLimits(TMModem* modem) const;
    void ReadFrequencyLimits(TMModem* modem);
    void ReadBand2Limits(TMModem* modem);
    void ShowLimits(TMModem* modem);
    bool IsFrequencyAllowed(int64_t frequency) const;
    void FillFrequencyList();
    // Selects the item of that frequency text; false when the list holds none.
    bool SelectFrequencyText(const std::string& text);
    std::string FormatTypedFrequency() const;
    void SelectTypedFrequency();
    void ListBoxFrequenciesKey(const QString& text, int key);
    void ComboBoxCSSelect();
    void ButtonOKClick();

    std::string FTypedDigits;
    bool FTwoBand = false;
    uint32_t FBand1Min = 100000000;
    uint32_t FBand1Max = 990000000;
    uint32_t FBand2Min = 100000000;
    uint32_t FBand2Max = 990000000;
    uint32_t FChannelSpacing = 25000;
    uint32_t FRasterOrigin = 0;
    std::vector<int64_t> FFrequencies;
    QVBoxLayout* SourceLayout;
    QButtonGroup* SourceButtons;
    int ChosenSource = 0;
};

extern TFrequencyForm* FrequencyForm;
