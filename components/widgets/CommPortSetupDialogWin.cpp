/*
 * Builds the fixed-size form, fills its lists when it is shown and turns the chosen entries back
 * into settings. The four lists with fixed entries are matched to settings by index, so the order
 * of their entries counts; port and rate are matched by text, because those two lists hold only
 * what the caller's sets offer. OK gathers the choices in a local copy before it touches the
 * caller's settings, while Cancel, a failed OK and reject share CancelButtonClick.
 */
#include "CommPortSetupDialogWin.h"

#include "FormControls.h"
#include "Latin1.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QShowEvent>

using namespace Commporttools;

namespace {

// The groups end at 4 + 185 = 189 and the button column runs from 192 to 269, which leaves 4
// pixels at the right edge.
constexpr int FormWidth = 273;
constexpr int FormHeight = 342;

// Callers step top by 56, so groups 53 high stand 3 pixels apart: the first ends at 57 and the
// next begins at 60.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption, int top)
{
    QGroupBox* group = NewGroupBox(parent, name, caption);
    group->setGeometry(4, top, 185, 53);
    return group;
}

// A list that only offers its entries, disabled until its item is enabled.
QComboBox* MakeList(QGroupBox* group, const char* name, std::initializer_list<const char*> entries)
{
    QComboBox* list = NewDropDownList(group, name);
    list->setGeometry(12, 20, 161, 21);
    for (const char* entry : entries)
        list->addItem(QString::fromLatin1(entry));
    list->setEnabled(false);
    return list;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int top)
{
    QPushButton* button = NewPushButton(parent, name, caption);
    button->setGeometry(192, top, 77, 25);
    // Enter does not confirm the form: only a click on a button does.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TCommPortSetupDialogForm::TCommPortSetupDialogForm(TCommPortSetupSettings& settings, const TdSetupDialogItems& items,
                                                   const TdBaudRates& rates, const TdComPorts& ports, bool& result,
                                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      Settings(settings), Items(items), Rates(rates), Ports(ports), Result(result)
{
    setObjectName(QStringLiteral("CommPortSetupDialogForm"));
    setWindowTitle(QStringLiteral("CommPort Setup Dialog"));
    setFixedSize(FormWidth, FormHeight);

    GroupBox1 = MakeGroup(this, "GroupBox1", "Port", 4);
    // Port and rate entries depend on the caller's sets, so both lists stay empty here until
    // FormShow fills them.
    PortList = MakeList(GroupBox1, "PortList", {});
    GroupBox2 = MakeGroup(this, "GroupBox2", "Baud Rate", 60);
    BaudRateList = MakeList(GroupBox2, "BaudRateList", {});
    GroupBox3 = MakeGroup(this, "GroupBox3", "Data Byte Size", 116);
    // Index i stands for i + 4 data bits. FormShow subtracts that 4 and ReadChoices adds it, so a
    // new first entry would shift them both.
    ByteSizeList = MakeList(GroupBox3, "ByteSizeList", {"4", "5", "6", "7", "8"});
    GroupBox4 = MakeGroup(this, "GroupBox4", "Stop Bits", 172);
    // The index here, as in the parity and flow control lists, is the number the conversion
    // functions take and return; moving an entry would make it stand for another setting.
    StopBitsList = MakeList(GroupBox4, "StopBitsList", {"1", "1.5", "2"});
    GroupBox6 = MakeGroup(this, "GroupBox6", "Parity Bits", 228);
    ParityBitsList = MakeList(GroupBox6, "ParityBitsList", {"None", "Odd", "Even", "Mark", "Space"});
    GroupBox5 = MakeGroup(this, "GroupBox5", "Flow Control", 284);
    FlowControlList = MakeList(GroupBox5, "FlowControlList", {"None", "Hardware", "Software"});
    OkButton = MakeButton(this, "OkButton", "Ok", 284);
    CancelButton = MakeButton(this, "CancelButton", "Cancel", 312);

    // A raised frame that fills the column above the buttons: it ends at 8 + 273 = 281, just over
    // the Ok button at 284.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(192, 8, 77, 273);

    // The parity list comes after the buttons, as it always has.
    setTabOrder(PortList, BaudRateList);
    setTabOrder(BaudRateList, ByteSizeList);
    setTabOrder(ByteSizeList, StopBitsList);
    setTabOrder(StopBitsList, FlowControlList);
    setTabOrder(FlowControlList, OkButton);
    setTabOrder(OkButton, CancelButton);
    setTabOrder(CancelButton, ParityBitsList);

    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

void TCommPortSetupDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Filling the lists again then would throw away what the user has chosen so far.
    if (!event->spontaneous())
        FormShow();
}

void TCommPortSetupDialogForm::FormShow()
{
    PortList->setEnabled(Items.Contains(sdiCOMPORT));
    BaudRateList->setEnabled(Items.Contains(sdiBAUDRATE));
    ByteSizeList->setEnabled(Items.Contains(sdiBYTESIZE));
    StopBitsList->setEnabled(Items.Contains(sdiSTOPBITS));
    ParityBitsList->setEnabled(Items.Contains(sdiPARITYBITS));
    FlowControlList->setEnabled(Items.Contains(sdiFLOWCONTROL));

    // Emptied first, as is the port list below, so that showing the same form again does not list
    // entries twice.
    BaudRateList->clear();
    for (int rate = br1200; rate <= br256000; ++rate)
        if (Rates.Contains(static_cast<TdBaudRate>(rate)))
            BaudRateList->addItem(ToQString(IntToStr(BaudRateToBps(static_cast<TdBaudRate>(rate)))));

    PortList->clear();
    for (int number = 1; number <= 32; ++number)
        if (Ports.Contains(NumberToComPort(number)))
            PortList->addItem(ToQString(ListedPortName(number)));

    // The first port is the fallback when the current one is not listed. With ports 1 and 3 listed
    // and port 2 set, findText gives -1 and port 1 stays chosen.
    PortList->setCurrentIndex(PortList->count() > 0 ? 0 : -1);
    const int currentPort = PortList->findText(ToQString(ListedPortName(ComPortToNumber(Settings.ComPort))));
    if (currentPort >= 0)
        PortList->setCurrentIndex(currentPort);
    // No entry is chosen when the current rate is not offered.
    BaudRateList->setCurrentIndex(BaudRateList->findText(ToQString(IntToStr(BaudRateToBps(Settings.BaudRate)))));
    ParityBitsList->setCurrentIndex(ParityBitsToValue(Settings.ParityBits));
    StopBitsList->setCurrentIndex(StopBitsToValue(Settings.StopBits));
    // 8 data bits become index 4, the last entry.
    ByteSizeList->setCurrentIndex(ByteSizeToBits(Settings.ByteSize) - 4);
    FlowControlList->setCurrentIndex(FlowControlToValue(Settings.FlowControl));
}

// Both checks come before the first assignment, so a false return leaves chosen as it was.
bool TCommPortSetupDialogForm::ReadChoices(TCommPortSetupSettings& chosen) const
{
    if (PortList->currentIndex() < 0) {
        TiraxBase::ShowErrorMessage("No serial port is available. The settings stay as they were.");
        return false;
    }
    // Reached when the current rate was not among the offered ones and the user picked none.
    if (BaudRateList->currentIndex() < 0) {
        TiraxBase::ShowErrorMessage("No baud rate is selected. The settings stay as they were.");
        return false;
    }
    chosen.ComPort = static_cast<TdComPort>(ComPortNameToIndex(ToStdString(PortList->currentText())));
    chosen.BaudRate = BpsToBaudRate(StrToInt(ToStdString(BaudRateList->currentText())));
    chosen.StopBits = ValueToStopBits(StopBitsList->currentIndex());
    chosen.ParityBits = ValueToParityBits(ParityBitsList->currentIndex());
    chosen.ByteSize = BitsToByteSize(ByteSizeList->currentIndex() + 4);
    chosen.FlowControl = ValueToFlowControl(FlowControlList->currentIndex());
    return true;
}

void TCommPortSetupDialogForm::OkButtonClick()
{
    // Filled apart from Settings, so that a failed read cannot leave the caller with a mixture of
    // old and new values.
    TCommPortSetupSettings chosen;
    if (!ReadChoices(chosen)) {
        CancelButtonClick();
        return;
    }
    Settings = chosen;
    // Set before the form closes, since the caller looks at it as soon as exec returns.
    Result = true;
    accept();
}

void TCommPortSetupDialogForm::CancelButtonClick()
{
    Result = false;
    // Names the base class on purpose: the form's own reject calls this method, and a plain call
    // would recurse without end.
    QDialog::reject();
}

void TCommPortSetupDialogForm::reject() { CancelButtonClick(); }
