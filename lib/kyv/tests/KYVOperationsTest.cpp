// The operations scope over the text translator, against the scripted command port.
#include "KYVOperations.h"

#include "FreeTcpPort.h"
#include "KYVCommModule.h"
#include "MTextTrans.h"
#include "support/CommModuleProbe.h"
#include "support/CommandPortStandIn.h"

#include <vector>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;
constexpr int kTimeoutMs = 200;
constexpr uint16_t kModem = 5;
// Appears in the command lines as 9.652: the top four bits are 9 and the lower twelve, 0x28C, are
// 652.
constexpr uint16_t kSerialNumber = 0x928C;

// A network's module aimed at the stand-in as a remote server.
class OperationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        module.Connection.ConnectionStyle = csRemoteServer;
        module.Connection.IPPort = standIn.Port();
        module.Connection.Timeout = kTimeoutMs;
        module.Connection.MasterAddress = 1;
        // No pause between tries of "open", which ConnectFailureLeavesTheEarlierSettings goes
        // through twice.
        module.OpenRetryDelay = 0;
        // The state every scope has to restore. A test that changes module.Connection afterwards
        // has to take this copy again before it builds the scope.
        network = module.Connection;
    }

    // The command lines after "open".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> commands = standIn.Commands();
        // Erasing from an empty vector would be undefined. Only the first line is dropped, so the
        // "open" of a later scope in the same test stays in the list.
        if (!commands.empty())
            commands.erase(commands.begin());
        return commands;
    }

    // To be called once the scope has ended or its constructor has thrown. Inside a scope LinkOnly
    // is false and the module is connected, so both tell whether the end of the scope did its
    // work.
    void ExpectNetworkSettingsBack() const
    {
        EXPECT_FALSE(module.IsConnected());
        EXPECT_EQ(module.Connection.GetSettingsText(), network.GetSettingsText());
        EXPECT_TRUE(module.Connection.LinkOnly);
        EXPECT_EQ(module.Connection.MasterAddress, network.MasterAddress);
    }

    // Declared before the module, so that the module is destroyed first, while the port it talks
    // to still exists.
    CommandPortStandIn standIn;
    TKYVCommModule module;
    TKYVConnection network;
};

TEST_F(OperationsTest, BuildingRefusesANullModuleAndSettingsThatAreNotValid)
{
    // A try block instead of EXPECT_THROW, because the message is checked too; ADD_FAILURE catches
    // the case where nothing was thrown.
    try {
        TKYVOperations operations(nullptr);
        ADD_FAILURE() << "built";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "NULL CommModule given to TKYVOperations()");
    }

    module.Connection.ConnectionStyle = csLocalServer;
    module.Connection.SerialPort = "";
    // The settings to come back are the refused ones just set, not those from SetUp.
    network = module.Connection;
    try {
        TKYVOperations operations(&module);
        ADD_FAILURE() << "built";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Connection settings are not valid");
    }
    ExpectNetworkSettingsBack();
    EXPECT_EQ(module.TrafficLog.Count(), 0) << "nothing was tried";
    EXPECT_EQ(standIn.Connections(), 0);
}

TEST_F(OperationsTest, ScopeConnectsAndPutsTheSettingsBackAlsoWhenAnOperationRaised)
{
    const struct {
        const char* what;
        const char* reply;
    } cases[] = {
        {"scope left normally", "value 200101\r\n"},
        {"scope left by an exception", "error Modem timeout\r\n"},
    };
    int connections = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        standIn.QueueReply("opened COM1,9600,8N1\r\n"); // queued replies go to the next command
        standIn.QueueReply(test.reply);
        try {
            // Built inside the try block, so that an exception from GetSerialNumber destroys it
            // before the handler runs. The checks after the block therefore see the restored
            // settings in both cases.
            TKYVOperations operations(&module);
            EXPECT_TRUE(module.IsConnected());
            EXPECT_FALSE(module.Connection.LinkOnly);
            const TKYVValue serial = operations.GetSerialNumber();
            EXPECT_EQ(serial.Id, kSerialNumber);
            EXPECT_EQ(serial.Value, "200101");
        } catch (const ErrorResponseException& e) {
            EXPECT_EQ(e.Message, "Error Response Received error Modem timeout");
        }
        ExpectNetworkSettingsBack();
        EXPECT_TRUE(standIn.WaitForClosedConnections(++connections, kWaitMs));
        // The serial number is asked for with both addresses 0, although MasterAddress is 1.
        EXPECT_EQ(standIn.Commands().back(), "kyv get -d0 -s0 9.652");
    }
}

TEST_F(OperationsTest, ModemsOwnConnectionServesOnlyTheScope)
{
    // The network's settings lead nowhere; the modem has a link of its own. The empty address,
    // which a connect would turn into "localhost", comes back as it was.
    module.Connection.Address = "";
    module.Connection.IPPort = FreeTcpPort();
    // Taken again, since the address and port have just been changed.
    network = module.Connection;
    TKYVConnection own;
    // This mode is what makes the scope use the connection passed in; with cmNetwork it is
    // ignored, as the next test shows.
    own.ConnectionMode = cmOwn;
    own.ConnectionStyle = csRemoteServer;
    own.Address = "127.0.0.1";
    own.IPPort = standIn.Port();
    own.Timeout = kTimeoutMs;
    own.SerialPort = "COM4";
    own.SerialBPS = "19200";
    own.SerialSettings = "8E1";
    own.Online = true;
    {
        // The inner block ends the scope before the checks that follow it.
        TKYVOperations operations(&module, own);
        EXPECT_EQ(module.Connection.IPPort, standIn.Port());
        EXPECT_EQ(module.Connection.SerialPort, "COM4");
        // Queued only now, because "open" has been answered during the build and this reply has to
        // go to the read.
        standIn.QueueReply("value 7\r\n");
        TKYVDummyProgress progress;
        operations.GetValues(kModem, {TKYVValue(0x1301, "")}, progress);
    }
    // On this link the read carries no -d and -s, unlike the reads over the network's own
    // settings.
    EXPECT_EQ(standIn.Commands(), (std::vector<std::string>{"open COM4 19200 8E1", "kyv get 1.769"}));
    ExpectNetworkSettingsBack();
    EXPECT_EQ(module.Connection.Address, "");
    EXPECT_EQ(module.Connection.SerialPort, "COM1");
}

TEST_F(OperationsTest, NetworkModeConnectionIsNotUsed)
{
    TKYVConnection elsewhere;
    elsewhere.ConnectionMode = cmNetwork;
    elsewhere.IPPort = FreeTcpPort();
    elsewhere.SerialPort = "COM9";
    {
        TKYVOperations operations(&module, elsewhere);
        EXPECT_EQ(module.Connection.IPPort, standIn.Port());
        standIn.QueueReply("value 3\r\n");
        EXPECT_EQ(operations.GetSerialNumber().Value, "3");
    }
    EXPECT_EQ(standIn.Commands(), (std::vector<std::string>{"open COM1 9600 8N1", "kyv get -d0 -s0 9.652"}));
    ExpectNetworkSettingsBack();
}

// A failed build leaves the module with the settings it had and without a link.
TEST_F(OperationsTest, ConnectFailureLeavesTheEarlierSettings)
{
    // Differs from the network's settings only in mode and port, so the failure comes from the TCP
    // connection and no command is sent.
    TKYVConnection refused = module.Connection;
    refused.ConnectionMode = cmOwn;
    refused.IPPort = FreeTcpPort();
    TKYVConnection portBusy = module.Connection;
    portBusy.ConnectionMode = cmOwn;
    portBusy.SerialPort = "COM2";
    const struct {
        const char* what;
        TKYVConnection own;
        const char* message;
    } cases[] = {
        {"own link refused", refused,
         "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections to the selected "
         "address and port \r\nand that Portova is running in the host machine"},
        {"serial port cannot be opened", portBusy, "error1: Could not open port COM2 (Access is denied.)"},
    };
    // The answers to the two tries of "open" over the second link.
    standIn.QueueReply("error1: Could not open port COM2 (Access is denied.)\r\n");
    standIn.QueueReply("error1: Could not open port COM2 (Access is denied.)\r\n");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        try {
            TKYVOperations operations(&module, test.own);
            ADD_FAILURE() << "built";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, test.message);
        }
        ExpectNetworkSettingsBack();
        // The connections passed in were cmOwn, so the mode has to be put back along with the
        // rest.
        EXPECT_EQ(module.Connection.ConnectionMode, cmNetwork);
    }
    // Only the second case got as far as a connection, hence one.
    EXPECT_TRUE(standIn.WaitForClosedConnections(1, kWaitMs));
}

TEST_F(OperationsTest, GetValuesMarksEachFailedReadUnsupportedAndGoesOn)
{
    // An error reply, a reply of the wrong kind and no reply at all must end in the same result.
    const char* failures[] = {
        "error Modem timeout\r\n",
        "opened COM1,9600,8N1\r\n",
        "", // silence
    };
    for (const char* failure : failures) {
        SCOPED_TRACE(failure);
        TKYVOperations operations(&module);
        standIn.QueueReply("value 5\r\n");
        standIn.QueueReply(failure);
        standIn.QueueReply("value Mast 7\r\n");
        ProgressLog progress;
        // The texts of the wanted values play no part.
        const TdKYVValues values =
            operations.GetValues(kModem, {TKYVValue(0x1100, "x"), TKYVValue(0x1101, "y"), TKYVValue(0x1301, "z")}, progress);
        EXPECT_EQ(ContentOf(values), (IdsAndTexts{{0x1100, "5"}, {0x1101, "[unsupported]"}, {0x1301, "Mast 7"}}));
        // The failed read counts as a step too, so progress reaches its end whatever the modem
        // answers.
        EXPECT_EQ(progress.Events, std::vector<std::string>(3, "Step:Getting values"));
        const std::vector<std::string> requests = Requests();
        // Commands of earlier passes are still in the list, so only the last three belong to this
        // one.
        EXPECT_EQ(std::vector<std::string>(requests.end() - 3, requests.end()),
                  (std::vector<std::string>{"kyv get -d5 -s1 1.256", "kyv get -d5 -s1 1.257", "kyv get -d5 -s1 1.769"}));
    }
}

TEST_F(OperationsTest, SetValuesGivesEachReplyOrEmptyAndWritesEveryValue)
{
    TKYVOperations operations(&module);
    standIn.QueueReply("value 12\r\n");
    // Both lines answer a single command. Neither may be taken as the reply to the next one, which
    // still has to give "Mast 8".
    standIn.QueueReply("error Modem timeout\r\nerror Modem timeout\r\n");
    standIn.QueueReply("value Mast 8\r\n"); // the modem may report back another text
    ProgressLog progress;
    const TdKYVValues replies =
        operations.SetValues(kModem, 3, progress, {TKYVValue(0x1100, "12"), TKYVValue(0x1101, "4"), TKYVValue(0x1301, "Mast 7")});
    // The result holds what the modem reported, not what was sent. A failed write gives an empty
    // text, where a failed read gives "[unsupported]".
    EXPECT_EQ(ContentOf(replies), (IdsAndTexts{{0x1100, "12"}, {0x1101, ""}, {0x1301, "Mast 8"}}));
    EXPECT_EQ(progress.Events, std::vector<std::string>(3, "Step"));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"kyv set -d5 -s1 1.256 \"12\"", "kyv set -d5 -s1 1.257 \"4\"",
                                                    "kyv set -d5 -s1 1.769 \"Mast 7\""}));
}

TEST_F(OperationsTest, GetAllValuesAnnouncesTheCountAndStepsOncePerValue)
{
    // The first line, 1.3091, is identifier 0x1C13 and is left out of the result; 0.4095 is
    // 0x0FFF, ends the list and is itself returned. When the replies stop instead, a default value
    // takes its place, so all cases give three values and an end entry. A count that is no number
    // becomes 0 and the reading goes on.
    const struct {
        const char* what;
        const char* countReply;
        int count;
        const char* values;
        TKYVValue last;
    } cases[] = {
        {"ended by the modem", "value 3\r\n", 3, "1.3091 True\r\n1.256 1\r\n1.257 2\r\n1.769 Mast 7\r\n0.4095 \r\n",
         TKYVValue(0x0FFF, "")},
        {"count not a number", "value many\r\n", 0, "1.3091 True\r\n1.256 1\r\n1.257 2\r\n1.769 Mast 7\r\n0.4095 \r\n",
         TKYVValue(0x0FFF, "")},
        {"replies stopped", "value 120\r\n", 120, "1.3091 True\r\n1.256 1\r\n1.257 2\r\n1.769 Mast 7\r\n", TKYVValue()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        TKYVOperations operations(&module);
        standIn.QueueReply(test.countReply);
        standIn.QueueReply(test.values);
        ProgressLog progress;
        int count = -1;
        const TdKYVValues values = operations.GetAllValues(kModem, progress, count);
        EXPECT_EQ(count, test.count);
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(values[0].Id, 0x1100);
        EXPECT_EQ(values[2].Value, "Mast 7");
        EXPECT_EQ(values.back().Id, test.last.Id);
        EXPECT_EQ(values.back().Value, test.last.Value);
        std::vector<std::string> expected{"SetMax:" + std::to_string(test.count)};
        // Fills up with one "Step" for each value after the SetMax entry, five events in all.
        expected.resize(1 + values.size(), "Step");
        EXPECT_EQ(progress.Events, expected);
        const std::vector<std::string> requests = Requests();
        EXPECT_EQ(std::vector<std::string>(requests.end() - 2, requests.end()),
                  (std::vector<std::string>{"kyv get -d5 -s1 0.1", "kyv getall -q -d5 -s1 "}));
    }
}

TEST_F(OperationsTest, GetAllValuesLetsAFailedCountReadPass)
{
    TKYVOperations operations(&module);
    standIn.QueueReply("error Modem timeout\r\n");
    TKYVDummyProgress progress;
    int count = -1;
    // The error of the count read is passed on: count keeps its -1 and no getall command follows.
    EXPECT_THROW(operations.GetAllValues(kModem, progress, count), ErrorResponseException);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(Requests(), std::vector<std::string>{"kyv get -d5 -s1 0.1"});
}

} // namespace
