// The whole road from a program to the modems: the operations scope with the local-server
// style starts the real serial server hidden from the program's folder, logs in when asked,
// opens the serial port, and reads and writes values of simulated modems on a pseudo-terminal.
#include "IdentifierFixture.h"
#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "KyvSimNetwork.h"
#include "KyvSimulator.h"
#include "PasswordHash.h"
#include "TestFolders.h"
#include "support/LocalServerRoad.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kAttached = 1;
constexpr uint16_t kRadioModem = 2;
constexpr char kPassword[] = "road pass";

class LocalServerRoad : public testing::Test {
protected:
    LocalServerRoad()
    {
        Modems.SetValueText(kAttached, KyvSimModemName, "Alpha");
        Modems.SetValueText(kRadioModem, KyvSimModemName, "Beta");
        Road.AimAt(Module);
    }

    void WriteSettings(const std::string& settings) { Road.WriteSettings(Home.TiraxFolder(), settings, Modems.StartPty()); }
    pid_t ServerPid() const { return Road.ServerPid(); }

    // Before anything looks up an identifier.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TLocalServerRoad Road;
    TKyvSimulator Modems;
    TKYVCommModule Module;
    TKYVDummyProgress Progress;
};

TEST_F(LocalServerRoad, OperationsReadAndWriteModemsThroughTheStartedServer)
{
    WriteSettings("");
    {
        TKYVOperations operations(&Module);
        ASSERT_GT(ServerPid(), 0);
        EXPECT_EQ(operations.GetSerialNumber().Value, Modems.GetValueText(kAttached, KyvSimSerialNumber));
        const TdKYVValues read = operations.GetValues(kRadioModem, {TKYVValue(KyvSimModemName, "")}, Progress);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].Value, "Beta");
        const TdKYVValues written =
            operations.SetValues(kAttached, 1, Progress, {TKYVValue(KyvSimModemName, "New modem 5")});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].Value, "New modem 5");
        EXPECT_EQ(Modems.GetValueText(kAttached, KyvSimModemName), "New modem 5");
    }
    EXPECT_FALSE(Module.IsConnected());

    // A second scope finds the server running and shares the port it keeps open.
    const pid_t started = ServerPid();
    TKYVOperations operations(&Module);
    EXPECT_EQ(ServerPid(), started);
    const TdKYVValues read = operations.GetValues(kAttached, {TKYVValue(KyvSimModemName, "")}, Progress);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Value, "New modem 5");
}

// The translator reads the server's answer to a broadcast set as it reads any set's: the
// broadcasts end long before the server's reply time-out, and the next request gets its own answer.
TEST_F(LocalServerRoad, BroadcastSetsAreAnsweredOnceSent)
{
    WriteSettings("Timeout=3000\n");
    Module.Connection.Timeout = 1000;
    TKYVOperations operations(&Module);
    Module.SendValue(KYV_BROADCAST_ADDRESS, KyvSimTxFrequency, "468250000");
    EXPECT_EQ(Module.SetValueReply(KYV_BROADCAST_ADDRESS, KyvSimModemName, "All"), "All");
    EXPECT_TRUE(Module.SetValue(KYV_BROADCAST_ADDRESS, KyvSimModemName, "Every"));
    EXPECT_EQ(Module.GetValue(kRadioModem, KyvSimModemName), "Every");
    for (const uint16_t address : {kAttached, kRadioModem})
        EXPECT_EQ(Modems.GetValueText(address, KyvSimTxFrequency), "468250000") << address;
}

TEST_F(LocalServerRoad, TheServersPasswordIsGivenOrTheConnectionRefused)
{
    WriteSettings("Password=" + HashPassword(kPassword) + "\n");
    Module.Connection.PasswordEnabled = true;
    Module.Connection.Password = kPassword;
    {
        TKYVOperations operations(&Module);
        const TdKYVValues read = operations.GetValues(kRadioModem, {TKYVValue(KyvSimModemName, "")}, Progress);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].Value, "Beta");
    }

    Module.Connection.Password = "wrong";
    try {
        TKYVOperations operations(&Module);
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.Message, "The host did not accept the password. \r\n"
                                   "Please check the password in the connection settings.");
    }
    EXPECT_FALSE(Module.IsConnected());
}

} // namespace
