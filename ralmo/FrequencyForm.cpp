/*
 * Lets the user pick a channel frequency for a network from a list computed out of limits, raster
 * origin and channel spacing. FormShow rebuilds everything in a fixed order: source buttons,
 * limits, status text, frequency list, then the preselected row. Changing the source or the
 * spacing stores the choice in a field and runs FormShow again. FFrequencies holds the listed
 * values in ascending order, row for row with the list box, so a search in it gives the row.
 * Digits typed in the list collect in FTypedDigits and move the selection; OK writes the selected
 * frequency to the network.
 */
#include "FrequencyForm.h"

#include "FormControls.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "SysUtils.h"
#include "WaitCursor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

TFrequencyForm* FrequencyForm = nullptr;

namespace {

namespace Parameter {
// The number is the part before the dot times 4096 plus the part after it: 5 * 4096 + 261 = 20741.
constexpr uint16_t ChannelSpacing = 20741; // 5.261
constexpr uint16_t RasterOrigin = 37126;   // 9.262
constexpr uint16_t LowLimit1 = 20743;      // 5.263
constexpr uint16_t HighLimit1 = 20744;     // 5.264
constexpr uint16_t LowLimit2 = 20745;      // 5.265
constexpr uint16_t HighLimit2 = 20746;     // 5.266
constexpr uint16_t TwoBands = 37157;       // 9.293
constexpr uint16_t Model = 4868;           // 1.772
constexpr uint16_t TxFrequency = 4352;     // 1.256
} // namespace Parameter

// The position is the button id that SourceModem switches on. The master entry has to stay last,
// because SetSourceItems leaves it out by shortening the count.
const char* const kSources[] = {"All Frequencies", "Default Modem Settings", "Master Modem"};

std::string FrequencyText(int64_t hertz)
{
    return FrequencyToText(std::to_string(hertz));
}

// A parameter's numeric value as whole hertz, the fraction cut off and kept within 32 bits.
uint32_t WholeValue(TMModem* modem, uint16_t id)
{
    const double value = modem->GetProperty(id)->GetValueAsFloat();
    // Written as a negation so that NaN ends up here too, along with zero and negative values.
    if (!(value > 0))
        return 0;
    // Converting a double beyond the target's range is undefined in C++, so large values are
    // capped first: 5e9 becomes 4294967295, while 25000.7 becomes 25000.
    return value >= static_cast<double>(std::numeric_limits<uint32_t>::max())
               ? std::numeric_limits<uint32_t>::max()
               : static_cast<uint32_t>(value);
}

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Plain division rounds toward zero, which is wrong for a negative a: -7 / 2 gives -3. Here it
    // is -((7 + 2 - 1) / 2) = -4.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b)
{
    // For 7 and 2: FloorDiv(-7, 2) is -4, so the result is 4.
    return -FloorDiv(-a, b);
}

} // namespace

TFrequencyForm::TFrequencyForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("FrequencyForm");
    setWindowTitle("Select Frequency");
    LabelStatus = NewLabel(this, "LabelStatus", "");
    LabelStatus->setWordWrap(true);
    LabelMin = NewLabel(this, "LabelMin", "");
    LabelMax = NewLabel(this, "LabelMax", "");
    LabelBand2 = NewLabel(this, "LabelBand2", "Band 2:");
    LabelMin2 = NewLabel(this, "LabelMin2", "");
    LabelMax2 = NewLabel(this, "LabelMax2", "");
    RadioGroupSource = NewGroupBox(this, "RadioGroupSource", "Use limits from");
    SourceLayout = new QVBoxLayout(RadioGroupSource);
    SourceButtons = new QButtonGroup(this);
    ComboBoxCS = NewDropDownList(this, "ComboBoxCS");
    ListBoxFrequencies = new QListWidget(this);
    ListBoxFrequencies->setObjectName("ListBoxFrequencies");
    ListBoxFrequencies->setUniformItemSizes(true);
    ListBoxFrequencies->installEventFilter(this);
    // Keys and focus arrive at the list itself, mouse events at its viewport, so both need the
    // filter.
    ListBoxFrequencies->viewport()->installEventFilter(this);
    ButtonOK = NewPushButton(this, "ButtonOK", "&OK");
    ButtonOK->setDefault(true);
    ButtonCancel = NewPushButton(this, "ButtonCancel", "&Cancel");

    auto* left = new QVBoxLayout;
    left->addWidget(LabelStatus);
    auto* limits = new QGridLayout;
    limits->addWidget(LabelMin, 0, 0);
    limits->addWidget(LabelMax, 1, 0);
    limits->addWidget(LabelBand2, 2, 0);
    limits->addWidget(LabelMin2, 3, 0);
    limits->addWidget(LabelMax2, 4, 0);
    left->addLayout(limits);
    left->addWidget(RadioGroupSource);
    QLabel* label3 = NewLabel(this, "Label3", "Channel spacing");
    left->addWidget(label3);
    left->addWidget(ComboBoxCS);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(ListBoxFrequencies, 1);
    resize(460, 380);

    // idClicked comes from user clicks, not from setChecked, so FormShow can check a button
    // without calling itself. The choice is kept in a field because FormShow replaces the buttons.
    connect(SourceButtons, &QButtonGroup::idClicked, this, [this](int index) {
        ChosenSource = index;
        FormShow();
    });
    // activated likewise fires for the user's choice alone, not for the setCurrentIndex calls in
    // FormShow and ShowLimits.
    connect(ComboBoxCS, &QComboBox::activated, this, [this] { ComboBoxCSSelect(); });
    connect(ListBoxFrequencies, &QListWidget::itemDoubleClicked, this, [this] { ButtonOKClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrequencyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrequencyForm::SetSourceItems(bool withMaster)
{
    for (QAbstractButton* button : SourceButtons->buttons()) {
        SourceButtons->removeButton(button);
        // Deletion waits for the event loop, so the old button is hidden now to keep it from
        // showing beside the new ones.
        button->hide();
        button->deleteLater(); // it may be the one whose click runs this

    }
    const int count = withMaster ? 3 : 2;
    // When the master entry disappears, a choice of 2 falls back to 1, the default modem.
    ChosenSource = std::min(ChosenSource, count - 1);
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(kSources[i], RadioGroupSource);
        SourceLayout->addWidget(button);
        SourceButtons->addButton(button, i);
        button->setChecked(i == ChosenSource);
        button->show();
    }
}

int TFrequencyForm::SourceIndex() const
{
    return ChosenSource;
}

// Needs a network, which FormShow checks beforehand. Null stands for "no source": fixed limits and
// a free choice of spacing.
TMModem* TFrequencyForm::SourceModem() const
{
    switch (SourceIndex()) {
    case 1: return Network->GetDefaultModem();
    case 2: return Network->GetMaster();
    default: return nullptr;
    }
}

void TFrequencyForm::FormShow()
{
    if (Network == nullptr)
        return;
    ListBoxFrequencies->setEnabled(true);
    ComboBoxCS->clear();
    for (const char* spacing : {"25000", "20000", "12500"})
        ComboBoxCS->addItem(ToQString(FrequencyToText(spacing)));
    // Clearing the box does not touch FChannelSpacing, from which ShowLimits picks the entry
    // again; a spacing chosen by the user survives the rebuild this way.
    ComboBoxCS->setCurrentIndex(-1);
    FTypedDigits.clear();
    SetSourceItems(Network->GetModemCount() > 0 && Network->GetMaster() != nullptr);
    TMModem* source = SourceModem();
    ShowLimits(source);
    if (source == nullptr)
        LabelStatus->setText("Listing all frequencies. Warning! Modem hardware may not support selected frequency!");
    else if (source->GetLastSync() == 0)
        LabelStatus->setText("Modem properties unknown");
    else
        LabelStatus->setText(
            ToQString("Modem properties known, modem model is " + source->GetProperty(Parameter::Model)->GetValue()));
    // Runs after the status text is set, because it may replace that text with the message about
    // an unusable spacing.
    FillFrequencyList();
    ListBoxFrequencies->setCurrentRow(-1);
    // The network's own frequency has priority; the source modem's transmit frequency is tried if
    // that one is not listed. If neither is, no row is selected.
    if (!SelectFrequencyText(FrequencyToText(Network->GetFrequency())) && source != nullptr)
        SelectFrequencyText(FrequencyToText(source->GetProperty(Parameter::TxFrequency)->GetValue()));
}

// Zero counts as "not known". A nonzero spacing is also what allows FillFrequencyList to divide by
// it.
bool TFrequencyForm::HasFrequencyLimits(TMModem* modem) const
{
    return modem != nullptr && WholeValue(modem, Parameter::RasterOrigin) != 0 &&
           WholeValue(modem, Parameter::HighLimit2) != 0 && WholeValue(modem, Parameter::LowLimit1) != 0 &&
           WholeValue(modem, Parameter::ChannelSpacing) != 0;
}

void TFrequencyForm::ReadFrequencyLimits(TMModem* modem)
{
    FRasterOrigin = WholeValue(modem, Parameter::RasterOrigin);
    ReadBand2Limits(modem);
    FBand1Min = FBand2Min;
    FBand1Max = FBand2Max;
    FChannelSpacing = WholeValue(modem, Parameter::ChannelSpacing);
}

void TFrequencyForm::ReadBand2Limits(TMModem* modem)
{
    FBand2Min = std::min(WholeValue(modem, Parameter::LowLimit2), WholeValue(modem, Parameter::LowLimit1));
    FBand2Max = std::min(WholeValue(modem, Parameter::HighLimit2), WholeValue(modem, Parameter::HighLimit1));
}

void TFrequencyForm::ShowLimits(TMModem* modem)
{
    if (HasFrequencyLimits(modem)) {
        // The modem dictates the spacing here, so the box just displays it; without known limits
        // the user may choose.
        ComboBoxCS->setEnabled(false);
        ReadFrequencyLimits(modem);
        FTwoBand = modem->GetProperties().HasProperty(Parameter::TwoBands) &&
                   modem->GetProperty(Parameter::TwoBands)->GetValueAsFloat() != 0;
        if (FTwoBand)
            ReadBand2Limits(modem);
    } else {
        FBand1Min = 100000000;
        FBand1Max = 990000000;
        ComboBoxCS->setEnabled(true);
    }
    ComboBoxCS->setCurrentIndex(ComboBoxCS->findText(ToQString(FrequencyText(FChannelSpacing))));
    LabelMin->setText(ToQString("Minimum frequency " + FrequencyText(FBand1Min)));
    LabelMax->setText(ToQString("Maximum frequency " + FrequencyText(FBand1Max)));
    if (FTwoBand) {
        LabelMin2->setText(ToQString("Minimum frequency " + FrequencyText(FBand2Min)));
        LabelMax2->setText(ToQString("Maximum frequency " + FrequencyText(FBand2Max)));
    }
    for (QLabel* label : {LabelBand2, LabelMin2, LabelMax2})
        label->setVisible(FTwoBand);
    // findText gives -1 for a spacing that is not among the entries. The first entry, 25000, is
    // then selected and taken over, so the box and the computed list agree.
    if (ComboBoxCS->currentIndex() < 0) {
        ComboBoxCS->setCurrentIndex(0);
        FChannelSpacing = static_cast<uint32_t>(StrToInt64Def(StripFrequencyText(ToStdString(ComboBoxCS->currentText())), 0));
        FTypedDigits.clear();
    }
}

bool TFrequencyForm::IsFrequencyAllowed(int64_t frequency) const
{
    const bool belowBoth = frequency < FBand1Min && frequency < FBand2Min;
    const bool aboveBoth = frequency > FBand1Max && frequency > FBand2Max;
    return !belowBoth && !aboveBoth;
}

void TFrequencyForm::FillFrequencyList()
{
    // Also the result of a box text that does not parse; there is no raster to compute then.
    if (FChannelSpacing == 0)
        return;
    const TWaitCursor busy; // the previous cursor again afterwards, also on failure
    FTypedDigits.clear();
    FFrequencies.clear();
    ListBoxFrequencies->clear();
    // Signed 64-bit values, because the origin may lie above the lowest limit and the differences
    // below must be able to go negative.
    const int64_t spacing = FChannelSpacing;
    const int64_t origin = FRasterOrigin;
    const int64_t lowest = std::min(FBand1Min, FBand2Min);
    const int64_t highest = std::max(FBand1Max, FBand2Max);
    // Raster steps k with lowest <= origin + k * spacing <= highest, and no frequency below 0.
    const int64_t first = std::max(CeilDiv(lowest - origin, spacing), CeilDiv(-origin, spacing));
    // Origin 150010000, spacing 25000 and limits 149980000 to 150060000 give first = -1 and last =
    // 2, so four channels from 149985000 to 150060000.
    const int64_t last = FloorDiv(highest - origin, spacing);
    // Checked before any entry is made, so a tiny spacing cannot fill memory with rows. The list
    // stays empty in that case.
    if (last - first + 1 > MaxChannels) {
        LabelStatus->setText(ToQString("Channel spacing " + FrequencyText(FChannelSpacing) +
                                       " is not usable: it gives more than " + std::to_string(MaxChannels) +
                                       " channels"));
        return;
    }
    QStringList texts;
    for (int64_t k = first; k <= last; ++k) {
        const int64_t frequency = origin + k * spacing;
        if (!IsFrequencyAllowed(frequency))
            continue;
        // Ascending k keeps the vector sorted, which the binary search in SelectFrequencyText
        // needs. Each value gets its text in the same step, so index and row agree.
        FFrequencies.push_back(frequency);
        texts.append(ToQString(FrequencyText(frequency)));
    }
    ListBoxFrequencies->addItems(texts);
}

bool TFrequencyForm::SelectFrequencyText(const std::string& text)
{
    // Unreadable text becomes -1, which is never listed since no frequency is below 0.
    const int64_t value = StrToInt64Def(StripFrequencyText(text), -1);
    const auto found = std::lower_bound(FFrequencies.begin(), FFrequencies.end(), value);
    // The text must also match what the found value is displayed as, so a different spelling of
    // the same number is refused.
    if (found == FFrequencies.end() || *found != value || FrequencyText(value) != text)
        return false;
    ListBoxFrequencies->setCurrentRow(static_cast<int>(found - FFrequencies.begin()));
    return true;
}

std::string TFrequencyForm::FormatTypedFrequency() const
{
    std::string digits = FTypedDigits;
    // Pads to nine digits, or cuts to nine: "1465" becomes "146500000".
    digits.resize(9, '0');
    return FrequencyToText(digits);
}

void TFrequencyForm::SelectTypedFrequency()
{
    if (FFrequencies.empty())
        return;
    // Each pass that finds nothing drops the last digit, so the loop ends. With channels 100000000
    // and 100025000, typing "10001" means 100010000, which is not listed; the digit goes, and
    // "1000" selects 100000000.
    for (;;) {
        const std::string typed = FormatTypedFrequency();
        if (SelectFrequencyText(typed))
            return;
        const std::string firstText = FrequencyText(FFrequencies.front());
        if (typed < firstText) {
            // Text sorting before the first entry jumps to it, and the typed digits are replaced
            // by as many leading digits of it: two digits become "14" if the list starts at
            // 146000000. Further typing continues from there.
            FTypedDigits = std::to_string(FFrequencies.front()).substr(0, FTypedDigits.size());
            ListBoxFrequencies->setCurrentRow(0);
            return;
        }
        if (FTypedDigits.empty())
            return;
        FTypedDigits.pop_back();
    }
}

void TFrequencyForm::ListBoxFrequenciesKey(const QString& text, int key)
{
    // isDigit also accepts digits of other scripts; the limit of 128 keeps those out, as they
    // would not survive the cast to char.
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128)
        FTypedDigits += static_cast<char>(text[0].unicode());
    else if (key == Qt::Key_Backspace && !FTypedDigits.empty())
        FTypedDigits.pop_back();
    SelectTypedFrequency();
}

bool TFrequencyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBoxFrequencies) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keys that produce text are consumed, so the list's own search by typing does not
            // compete. Arrow and page keys carry no text and still move the selection.
            if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace) {
                ListBoxFrequenciesKey(key->text(), key->key());
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            FTypedDigits.clear();
            SelectTypedFrequency();
        }
    } else if (watched == ListBoxFrequencies->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click picks a row directly, so the next digit starts a new number instead of extending
        // the old one.
        FTypedDigits.clear();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrequencyForm::ComboBoxCSSelect()
{
    // Has to be stored before FormShow, which clears the box and restores the entry from this
    // field.
    FChannelSpacing = static_cast<uint32_t>(StrToInt64Def(StripFrequencyText(ToStdString(ComboBoxCS->currentText())), 0));
    FTypedDigits.clear();
    FormShow();
}

void TFrequencyForm::ButtonOKClick()
{
    QListWidgetItem* item = ListBoxFrequencies->currentItem();
    // A current item need not be selected, so both are checked. Without a selection the dialog
    // still closes as accepted and the network keeps its frequency.
    if (Network != nullptr && item != nullptr && item->isSelected())
        Network->SetFrequency(StripFrequencyText(ToStdString(item->text())));
    accept();
}
