// The operations that drive modems on the road the program takes: the network's connection in
// the local-server style starts the real serial server hidden, which serves simulated modems on a
// pseudo-terminal as COM1.
#include "Msetupoperations.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "MModem.h"
#include "MNetwork.h"
#include "ModalResult.h"
#include "LocalServerRoad.h"
#include "SimulatedNetwork.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// SimulatedNetwork is a base class, so it is built before Road and before the constructor body,
// which needs its modems, home folder and network.
class SetupOperationsServerTest : public testing::Test, public SimulatedNetwork {
protected:
    SetupOperationsServerTest()
    {
        Road.AimAt(*Network.GetCommModule());
        // StartPty has to run before the server starts, because the settings written here tell the
        // server which pseudo-terminal to open.
        Road.WriteSettings(Home.TiraxFolder(), "", Modems.StartPty());
    }

    std::string AddressText() const { return Network.GetCommModule()->Connection.GetAddressText(); }
    bool ProgressHas(const std::string& line) const
    {
        return std::find(Progress.Log.begin(), Progress.Log.end(), line) != Progress.Log.end();
    }
    // Attaches hardware with this serial number and queues the OK for the wizard's prompt before
    // calling it, since the wizard asks while it runs.
    TMModem* Add(const std::string& serial)
    {
        AttachHardware(serial);
        User->QueueCustomButton(mrOk);
        return AddModemWizard(&Network, false);
    }

    TLocalServerRoad Road;
};

TEST_F(SetupOperationsServerTest, ConnectionChecks)
{
    // Settings that are not valid start no server and reach no modem.
    Network.GetCommModule()->Connection.SerialPort.clear();
    // Emptying the port name is enough to make the settings invalid. The process id of 0 and the
    // request count of 0 show that the check stopped before any traffic.
    std::string errors;
    EXPECT_FALSE(CheckNetworkConnection(&Network, errors));
    EXPECT_EQ(errors, "Connection settings are not ready");
    EXPECT_EQ(Road.ServerPid(), 0);
    EXPECT_EQ(RequestCount(), 0u);

    Network.GetCommModule()->Connection.SerialPort = "COM1";
    EXPECT_TRUE(CheckNetworkConnection(&Network, errors));
    // The first valid check is what starts the server; the constructor only prepared its settings.
    EXPECT_GT(Road.ServerPid(), 0);
    TMModem* modem = ModelModem("SN-ATTACHED", "Alpha", 1);
    EXPECT_TRUE(CheckModemConnection(modem));
    EXPECT_TRUE(UserTexts().empty());

    // From here the simulated modems do not answer although the server keeps running, so the
    // failure is a missing modem and not a missing connection.
    TKyvSimFaults silent;
    silent.Silent = true;
    Modems.SetFaults(silent);
    // Cleared so that the comparison below sees only the text of this call.
    errors.clear();
    EXPECT_FALSE(CheckNetworkConnection(&Network, errors));
    EXPECT_EQ(errors, "No modem detected on port " + AddressText() + "\n");
    EXPECT_EQ(AddressText(), "localhost:" + std::to_string(Road.CommandPort) + ":COM1");
    Host.DialogOk = false;
    EXPECT_FALSE(CheckModemConnection(modem));
    ASSERT_EQ(UserTexts().size(), 1u);
    EXPECT_TRUE(UserTexts()[0].starts_with("Modem not detected ("));
    EXPECT_TRUE(UserTexts()[0].ends_with(") : " + AddressText()));
}

TEST_F(SetupOperationsServerTest, DetectionAndAddressing)
{
    // Detection finds the model modem by the serial number it reads from the port, so the two
    // models need different ones.
    TMModem* alpha = ModelModem("SN-ALPHA", "Alpha", 11);
    TMModem* beta = ModelModem("SN-BETA", "Beta", 12);
    AttachHardware("SN-ALPHA");
    EXPECT_EQ(Network.DetectModem(""), alpha->GetID());
    EXPECT_TRUE(ProgressHas("Step Detected modem in port " + AddressText() + ".Modem Serial Nbr = SN-ALPHA"));
    EXPECT_TRUE(ProgressHas("Finish Connected modem is Alpha (Serial Nbr SN-ALPHA)"));

    // The modem on the port is reached directly and gives 0. Beta is not on the port, so after the
    // Yes its own address, 12, is returned.
    EXPECT_EQ(GetModemAddress(&Network, alpha), 0);
    User->QueueYesNo(true);
    EXPECT_EQ(GetModemAddress(&Network, beta), 12);

    // Other hardware on the port, added as a new modem inside detection's connection.
    AttachHardware("SN-NEW");
    Host.AddToNetwork = true;
    const std::string id = Network.DetectModem("");
    // Asserted before use, because detection may return an identifier that belongs to no modem.
    ASSERT_NE(Network.GetModemByID(id), nullptr);
    EXPECT_EQ(Network.GetModemByID(id)->GetSerial(), "SN-NEW");
    // Adding the modem happens within the connection that detection opened, and that connection
    // has to be closed at the end all the same.
    EXPECT_FALSE(Network.GetCommModule()->IsConnected());
}

TEST_F(SetupOperationsServerTest, AddModemWizard)
{
    TMModem* master = Add("SN-1");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetName(), "Master Station");
    EXPECT_EQ(master->GetAddress(), 1);
    EXPECT_TRUE(Network.SettingsImported);

    TMModem* second = Add("SN-2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), "Modem 2");
    EXPECT_EQ(second->GetAddress(), 2);

    // SN-2 is already in the network, so the wizard asks about the duplicate. After the Yes it
    // returns null, yet a third modem exists, with the unknown serial number instead of a second
    // SN-2.
    User->QueueYesNo(true);
    EXPECT_EQ(Add("SN-2"), nullptr);
    EXPECT_EQ(Network.GetModemCount(), 3);
    EXPECT_EQ(Network.GetModem(2)->GetSerial(), UnknownModemSerial);
    // Only the questions that had to be asked: three prompts and the duplicate.
    EXPECT_EQ(UserTexts().size(), 4u);
}

TEST_F(SetupOperationsServerTest, ReadAllCutShortAsksToTryAgain)
{
    // The fault ends the reading of all values after seven of them, while the modem still reports
    // its full number.
    TKyvSimFaults cut;
    ApplyKyvSimFault("read-all-cut=7", cut);
    Modems.SetModemFaults(kSimAttached, cut);
    // The missing values are noticed only by waiting for them, so a shorter timeout keeps the test
    // quick.
    Network.GetCommModule()->Connection.Timeout = 1000;
    // Answers the question about trying again; a Yes would start another read that is cut short in
    // the same way.
    User->QueueYesNo(false);
    TMModem* modem = Add("SN-1");
    ASSERT_NE(modem, nullptr);
    ASSERT_EQ(UserTexts().size(), 2u);
    // The full number is taken from a fresh simulated modem, so the expected text follows the
    // simulator when its set of values changes.
    EXPECT_EQ(UserTexts()[1], "The modem reported " +
                                  std::to_string(TKyvSimModem(kSimAttached).ReadAllIdentifiers().size()) +
                                  " values, but only 7 were received.\r\nDo you want to try again?");
    // Declining the retry does not cancel the wizard: the modem is added and named as the first
    // one in the network.
    EXPECT_EQ(modem->GetName(), "Master Station");
}

} // namespace
