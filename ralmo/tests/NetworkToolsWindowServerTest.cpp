// The main window's network-wide tools that drive modems, from the menu through the real serial
// server to simulated modems.
#include "FormSetupMain.h"
#include "KYVIDSelectForm.h"
#include "KYVIdentifiers.h"
#include "KyvSimNetwork.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MProperty.h"
#include "ModalResult.h"
#include "RequestLog.h"
#include "SelectStringDialog.h"
#include "StringList.h"
#include "support/SimulatedRalmo.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

// Runs menu commands that talk to modems and checks both ends of each: the property values held by
// the program's modem objects, and the values and request lines recorded by the simulated modems.
// Answers to questions are queued in the hooks, and steps for modal dialogs are given to a
// ModalDriver, before RunAction, because the command asks for them while it runs. Master and
// Remote stand on the program's side for the simulated kAttachedModem and kRadioModem. A question
// added to a command therefore needs its answer queued here too.
constexpr uint16_t kTxFrequency = 0x1100;   // 1.256
constexpr uint16_t kHardwareType = 0x9105;  // 9.261, one of the common values
constexpr uint16_t kTxPower = 0x110B;       // 1.267, a setting with choices
// Must differ from the frequency the simulated modems start with, or a check that it arrived would
// pass without any write.
const char* const kOldFrequency = "468250000";

class NetworkToolsWindowServerTest : public SimulatedRalmoTest {
protected:
    void SetUp() override
    {
        SimulatedRalmoTest::SetUp();
        Main().show();
    }
    // Compares from the first character only, so that a message can be found, or shown to be
    // absent, by its opening words.
    bool SaidStarting(const std::string& start) const
    {
        const std::vector<std::string> texts = hooks->Texts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(start); });
    }
};

TEST_F(NetworkToolsWindowServerTest, ReplaceModemPutsTheOldSettingsIntoTheNewHardware)
{
    // The old modem's common values are the new hardware's, except the hardware type.
    for (const TKYVValue& value : Network->GetTopology()->GetCommonValues()) {
        // The hardware type gets RHW-B in the simulated modem and RHW-A in the program's modem.
        // The other common values are copied across, so this is the only conflict and the whole
        // message can be compared below.
        if (value.Id == kHardwareType)
            Modems.SetValueText(kAttachedModem, kHardwareType, "RHW-B");
        Master->GetProperty(value.Id)->LoadValue(value.Id == kHardwareType ? "RHW-A"
                                                                           : Modems.GetValueText(kAttachedModem, value.Id));
    }
    // Set after the loop, which could otherwise overwrite it. Only the program's record now holds
    // this frequency, so finding it in the simulated modem later proves that the old settings were
    // written there.
    Master->GetProperty(kTxFrequency)->LoadValue(kOldFrequency);
    ASSERT_NE(Modems.GetValueText(kAttachedModem, kTxFrequency), kOldFrequency);

    // Hardware whose serial number another modem of the network holds is refused.
    Modems.SetValueText(kAttachedModem, KyvSimSerialNumber, "SN-RADIO");
    // The command works on the modem selected in the tree.
    SelectInTree(Master->GetID());
    hooks->QueueCustomButton(mrOk);
    RunAction("ModemReplace");
    // The old serial number and the absence of the synchronise question show that the command
    // stopped at the refusal and replaced nothing.
    EXPECT_EQ(Master->GetSerial(), "SN-ATTACHED");
    EXPECT_TRUE(Said("Modem Beta(Serial number SN-RADIO) already exists.\r\nIf you want to replace Modem Alpha with "
                     "Beta(SN-RADIO) remove first Modem Beta from network."));
    EXPECT_FALSE(SaidStarting("Do you wish to synchronize"));

    // A serial number that no modem of the network holds lets the same command get past the check
    // that refused SN-RADIO.
    Modems.SetValueText(kAttachedModem, KyvSimSerialNumber, "SN-NEW");
    hooks->QueueCustomButton(mrOk);
    hooks->QueueYesNo(true); // replace the hardware
    hooks->QueueYesNo(true); // despite the conflict
    hooks->QueueYesNo(true); // synchronise now
    RunAction("ModemReplace");
    EXPECT_EQ(Master->GetSerial(), "SN-NEW");
    EXPECT_TRUE(Said("The new modem is not compatible with the old one: \r\nCONFLICT: " +
                     TKYVIdentifiers::GetIdName(kHardwareType) +
                     " in old modem: RHW-A in new modem: RHW-B\r\n\r\nDo you still want to replace the modem?"));
    EXPECT_TRUE(Said("Modem has been replaced"));
    EXPECT_EQ(Modems.GetValueText(kAttachedModem, kTxFrequency), kOldFrequency);
    // The command must give the port back once the synchronisation is done.
    EXPECT_FALSE(Network->GetCommModule()->IsConnected());
}

TEST_F(NetworkToolsWindowServerTest, ChangeASettingToAllModemsThenSyncEach)
{
    const TStringList& powers = Master->GetProperty(kTxPower)->GetChoices();
    // Two choices are needed: the first is the starting value and the second the new one, so the
    // command has a real change to make.
    ASSERT_GT(powers.Count(), 1);
    const std::string power = powers[1];
    for (TMModem* modem : {Master, Remote})
        modem->GetProperty(kTxPower)->LoadValue(powers[0]);
    SelectInTree(Network->GetID());
    ModalDriver driver;
    // Runs while RunAction is held up in the dialog. It captures power by reference, which works
    // because power is declared before the driver and outlives it.
    driver.Then([this, &power](QWidget* window) {
        ASSERT_EQ(window, KYVIDSelectForm);
        QComboBox* parameters = KYVIDSelectForm->ComboBoxParameter;
        parameters->setCurrentIndex(parameters->findText(ToQString(TKYVIdentifiers::GetIdName(kTxPower))));
        // Called directly so that the form has taken the new parameter before a value is looked up
        // in the value list.
        KYVIDSelectForm->ComboBoxParameterChange();
        KYVIDSelectForm->ComboBoxValue->setCurrentIndex(KYVIDSelectForm->ComboBoxValue->findText(ToQString(power)));
        // Queued only when the dialog is open, so after the two answers that stand below. All
        // three are yes, which makes their order irrelevant; a single no among them would make it
        // matter.
        hooks->QueueYesNo(true); // "Really set value to all selected modems?"
        KYVIDSelectForm->Button1->click();
        // Ends the modal dialog, so that the command can go on to its question about
        // synchronising.
        window->close();
    });
    hooks->QueueYesNo(true); // "Sync all modems now?"
    hooks->QueueYesNo(true); // Beta over the radio
    RunAction("NetworkChangeMultiple");
    EXPECT_EQ(driver.Unexpected(), 0);
    EXPECT_TRUE(Said("Sync all modems now?"));
    // The attached modem is written at address 0, the other over the radio.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET 0 1.267 " + power).size(), 1u);
    // The count of one also catches a repeated write, which the final value alone would not show.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET 2 1.267 " + power).size(), 1u);
    for (uint16_t address : {kAttachedModem, kRadioModem})
        EXPECT_EQ(Modems.GetValueText(address, kTxPower), power) << address;
    // The program's side must agree as well: it holds the new value and no longer marks it as
    // waiting to be synchronised.
    for (TMModem* modem : {Master, Remote}) {
        EXPECT_EQ(modem->GetProperty(kTxPower)->GetValue(), power);
        EXPECT_FALSE(modem->GetProperty(kTxPower)->IsSyncNeeded());
    }
}

TEST_F(NetworkToolsWindowServerTest, ChangeARadioSettingFarthestFirstAndRefusedText)
{
    // The order of the writes depends on the topology. With Master at the root and Remote one link
    // away, Remote is the farthest and must come first: once Master had changed frequency, it
    // could no longer reach a modem still on the old one.
    Network->SetMaster(Master);
    ASSERT_EQ(Network->AddLink(Master, Remote, nullptr), TMNetwork::lrDone);
    SelectInTree(Network->GetID());
    const QString name = ToQString(TKYVIdentifiers::GetIdName(kTxFrequency));
    auto choose = [name](QWidget* window) {
        // A failed ASSERT inside the lambda leaves only the lambda, not the whole test.
        ASSERT_EQ(window, SelectStringDialog);
        EXPECT_EQ(window->windowTitle(), "Please select radio setting to change");
        const QList<QListWidgetItem*> found = SelectStringDialog->ListBox1->findItems(name, Qt::MatchExactly);
        // Checked before front() is taken, which an empty list does not allow.
        ASSERT_EQ(found.size(), 1);
        SelectStringDialog->ListBox1->setCurrentItem(found.front());
        SelectStringDialog->ButtonOK->click();
    };
    ModalDriver driver;
    // One step for each of the two runs of the command below.
    driver.Then(choose).Then(choose);
    hooks->QueueInput(std::string(kOldFrequency));
    RunAction("NetworkChangeSetting");
    // The sequence matters, not just the content: address 2 receives both of its lines before
    // address 1 receives its first.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET"),
              (std::vector<std::string>{"SET 2 1.256 468250000", "SET 2 1.3089 Yes", "SET 1 1.256 468250000",
                                        "SET 1 1.3089 Yes"}));
    for (uint16_t address : {kAttachedModem, kRadioModem})
        EXPECT_EQ(Modems.GetValueText(address, kTxFrequency), kOldFrequency) << address;

    // A text the numeric setting cannot take sends nothing.
    hooks->QueueInput(std::string("abc"));
    RunAction("NetworkChangeSetting");
    // The request log keeps growing through the test. Four lines came from the first run, so a
    // total of four means that the refused text added none.
    EXPECT_EQ(RequestLinesStarting(Modems, "SET").size(), 4u);
    EXPECT_TRUE(SaidStarting("Invalid value \"abc\" for " + ToStdString(name)));
    EXPECT_EQ(driver.Unexpected(), 0);
}

} // namespace
