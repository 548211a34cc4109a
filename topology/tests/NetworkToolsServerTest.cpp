// The network-wide commands that drive modems, on the road the program takes: the network's
// connection in the local-server style starts the real serial server hidden, which serves
// simulated modems on a pseudo-terminal as COM1.
#include "MNetworkTools.h"

#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "LocalServerRoad.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "ModalResult.h"
#include "support/RequestLog.h"
#include "support/SimulatedNetwork.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr uint16_t kTxFrequency = 0x1100;  // 1.256
constexpr uint16_t kHardwareType = 0x9105; // 9.261, one of the common values
const char* const kOldFrequency = "468250000";

class NetworkToolsServerTest : public testing::Test, public SimulatedNetwork {
protected:
    NetworkToolsServerTest()
    {
        Road.AimAt(*Network.GetCommModule());
        Road.WriteSettings(Home.TiraxFolder(), "", Modems.StartPty());
        Network.GetCommModule()->Connection.Timeout = 2000;
        Master = ModelModem("SN-OLD", "Alpha", kSimAttached);
        Remote = ModelModem("SN-RADIO", "Beta", kSimRadio);
    }

    // The old modem's stored common values equal the new hardware's, except the hardware type.
    void StoreCommonValues()
    {
        for (const TKYVValue& value : Network.GetTopology()->GetCommonValues()) {
            std::string text = value.Id == kHardwareType ? "RHW-A" : "1000";
            Modems.SetValueText(kSimAttached, value.Id, value.Id == kHardwareType ? "RHW-B" : text);
            Master->GetProperty(value.Id)->LoadValue(text);
        }
    }
    bool Saw(const std::string& start) const
    {
        const std::vector<std::string> texts = UserTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(start); });
    }

    TLocalServerRoad Road;
    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
};

TEST_F(NetworkToolsServerTest, ReplaceModemWritesTheOldSettingsIntoNewHardware)
{
    AttachHardware("SN-NEW");
    StoreCommonValues();
    Master->GetProperty(kTxFrequency)->LoadValue(kOldFrequency);
    ASSERT_NE(Modems.GetValueText(kSimAttached, kTxFrequency), kOldFrequency);
    User->QueueCustomButton(mrOk);
    User->QueueYesNo(true); // replace the hardware
    User->QueueYesNo(true); // despite the conflict
    User->QueueYesNo(true); // synchronise now

    ReplaceModem(Master);

    EXPECT_EQ(Master->GetSerial(), "SN-NEW");
    EXPECT_EQ(Modems.GetValueText(kSimAttached, kTxFrequency), kOldFrequency);
    const std::vector<std::string> texts = UserTexts();
    const std::string conflict = "The new modem is not compatible with the old one: \r\nCONFLICT: " +
                                 TKYVIdentifiers::GetIdName(kHardwareType) +
                                 " in old modem: RHW-A in new modem: RHW-B\r\n\r\nDo you still want to replace the modem?";
    EXPECT_NE(std::find(texts.begin(), texts.end(), conflict), texts.end());
    EXPECT_TRUE(Saw("Modem has been replaced"));
    EXPECT_TRUE(Saw("Do you wish to replace the modem hardware (Serial number SN-OLD) \r\nwith this new modem "
                    "hardware (Serial number SN-NEW) ?"));
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

// The new serial number and the values marked for the new hardware are the system's to save, also
// when the synchronisation is left for later.
TEST_F(NetworkToolsServerTest, ReplacingWithoutSynchronisingLeavesTheNetworkToSave)
{
    AttachHardware("SN-NEW");
    StoreCommonValues();
    Network.MarkSaved();
    User->QueueCustomButton(mrOk);
    User->QueueYesNo(true);  // replace the hardware
    User->QueueYesNo(true);  // despite the conflict
    User->QueueYesNo(false); // synchronise later
    ReplaceModem(Master);
    EXPECT_EQ(Master->GetSerial(), "SN-NEW");
    EXPECT_TRUE(Network.IsModified());
}

TEST_F(NetworkToolsServerTest, ReplaceModemRefusals)
{
    // Hardware that another modem of the network already is.
    AttachHardware("SN-RADIO");
    User->QueueCustomButton(mrOk);
    ReplaceModem(Master);
    EXPECT_EQ(Master->GetSerial(), "SN-OLD");
    EXPECT_EQ(UserTexts().back(), "Modem Beta(Serial number SN-RADIO) already exists.\r\nIf you want to replace "
                                  "Modem Alpha with Beta(SN-RADIO) remove first Modem Beta from network.");
    EXPECT_FALSE(Saw("Do you wish to synchronize"));

    // Declining the conflict keeps the old serial number and still offers synchronisation.
    AttachHardware("SN-NEW");
    StoreCommonValues();
    User->QueueCustomButton(mrOk);
    User->QueueYesNo(true);
    User->QueueYesNo(false);
    User->QueueYesNo(false);
    ReplaceModem(Master);
    EXPECT_EQ(Master->GetSerial(), "SN-OLD");
    EXPECT_EQ(UserTexts().back(),
              "You should synchronize the new modem before using it by clicking the Synchronize button");

    // Cancel at the first question reaches no modem.
    const size_t requests = RequestCount();
    User->QueueCustomButton(mrCancel);
    ReplaceModem(Master);
    EXPECT_EQ(RequestCount(), requests);
}

TEST_F(NetworkToolsServerTest, SyncAllModemsSynchronisesEachModem)
{
    AttachHardware("SN-OLD");
    Master->GetProperty(kTxFrequency)->SetValue(kOldFrequency);
    Remote->GetProperty(kTxFrequency)->SetValue(kOldFrequency);
    User->QueueYesNo(true);
    User->QueueYesNo(true); // Beta over the radio
    AskSynchronizeAllModems(&Network);
    for (uint16_t address : {kSimAttached, kSimRadio})
        EXPECT_EQ(Modems.GetValueText(address, kTxFrequency), kOldFrequency) << address;

    // No: nothing is sent.
    const size_t requests = RequestCount();
    User->QueueYesNo(false);
    AskSynchronizeAllModems(&Network);
    EXPECT_EQ(RequestCount(), requests);
}

TEST_F(NetworkToolsServerTest, RadioSettingGoesToEveryModemFarthestFirst)
{
    AttachHardware("SN-OLD");
    ASSERT_EQ(Network.AddLink(Master, Remote, nullptr), TMNetwork::lrDone);
    Host.SelectedLine = TKYVIdentifiers::GetIdName(kTxFrequency);
    User->QueueInput(std::string(kOldFrequency));
    ChangeRadioSetting(&Network);
    EXPECT_EQ(RequestLinesStarting(Modems, "SET"),
              (std::vector<std::string>{"SET 2 1.256 468250000", "SET 2 1.3089 Yes", "SET 1 1.256 468250000",
                                        "SET 1 1.3089 Yes"}));
    for (uint16_t address : {kSimAttached, kSimRadio})
        EXPECT_EQ(Modems.GetValueText(address, kTxFrequency), kOldFrequency) << address;

    // A text the numeric setting cannot take sends nothing.
    User->QueueInput(std::string("abc"));
    ChangeRadioSetting(&Network);
    EXPECT_EQ(RequestLinesStarting(Modems, "SET").size(), 4u);
    EXPECT_TRUE(Saw("Invalid value \"abc\" for " + TKYVIdentifiers::GetIdName(kTxFrequency)));

    // A name the identifier table does not know sends nothing either.
    Host.SelectedLine = "no such setting";
    User->QueueInput(std::string("1"));
    ChangeRadioSetting(&Network);
    EXPECT_EQ(RequestLinesStarting(Modems, "SET").size(), 4u);
    EXPECT_TRUE(Saw("Unknown setting"));
}

TEST_F(NetworkToolsServerTest, NoNetworkSelected)
{
    ChangeRadioSetting(nullptr);
    AskSynchronizeAllModems(nullptr);
    EXPECT_EQ(UserTexts(), (std::vector<std::string>{"No network selected", "No network selected"}));
}

} // namespace
