#include "KYVCommModule.h"
#include "TiraxBase.h"

#include "DebugTrace.h"
#include "FreeTcpPort.h"
#include "ProcessTools.h"
#include "TcpConnection.h"
#include "support/CommModuleProbe.h"
#include "support/CommandPortStandIn.h"

#include <chrono>
#include <gtest/gtest.h>
#include <regex>

namespace {

constexpr int kWaitMs = 5000;

// A module aimed at the stand-in, with short time-outs. The process list always shows a running
// serial server, so that no test here looks for or starts one.
class CommModuleTest : public testing::Test {
protected:
    explicit CommModuleTest(CommandPortStandIn::Options options = {}) : standIn(std::move(options)) {}

    void SetUp() override
    {
        previousSource = SetProcessListSource([] { return TProcessList{"bash", "PORTOVA"}; });
        module.Connection.ConnectionStyle = csRemoteServer;
        module.Connection.IPPort = standIn.Port();
        module.Connection.Timeout = 300;
    }
    void TearDown() override { SetProcessListSource(previousSource); }

    void CloseAndWaitForServer(int connections = 1)
    {
        module.Disconnect();
        ASSERT_TRUE(standIn.WaitForClosedConnections(connections, kWaitMs));
    }

    CommandPortStandIn standIn;
    TKYVCommModule module;
    TProcessListSource previousSource;
};

CommandPortStandIn::Options Silent(const std::string& greeting = "")
{
    CommandPortStandIn::Options options;
    options.greeting = greeting;
    options.prompt = false;
    return options;
}

class SilentServerTest : public CommModuleTest {
protected:
    SilentServerTest() : CommModuleTest(Silent()) {}
};

TEST_F(CommModuleTest, LinkOnlyConnectToEmptyAddressUsesLocalhostAndSendsNothing)
{
    module.Connection.Address = "";
    ProgressLog progress;
    EXPECT_TRUE(module.Connect(true, progress));
    EXPECT_TRUE(module.IsConnected());
    EXPECT_EQ(module.Connection.Address, "localhost");
    EXPECT_EQ(progress.Events, std::vector<std::string>{"Step:Connecting to IP Port localhost:" + std::to_string(standIn.Port())});
    ASSERT_TRUE(standIn.WaitForPrompts(1, kWaitMs));
    CloseAndWaitForServer();
    EXPECT_FALSE(module.IsConnected());
    EXPECT_TRUE(standIn.Commands().empty());
}

TEST_F(CommModuleTest, FullConnectOpensTheSerialPortAfterThePrompt)
{
    module.Connection.SerialPort = "COM7";
    module.Connection.SerialBPS = "19200";
    module.Connection.SerialSettings = "8E2";
    standIn.QueueReply("opening... try 1\r\nopening... try 2\r\nopened COM7,19200,8E2\r\n");
    EXPECT_TRUE(module.Connect(false));
    EXPECT_FALSE(module.Connection.LinkOnly);
    EXPECT_EQ(standIn.Commands(), std::vector<std::string>{"open COM7 19200 8E2"});
    EXPECT_TRUE(LogHas(module, "Preparing TEXT mode communication"));
    EXPECT_TRUE(LogHas(module, "IN:" + TiraxBase::EncodeEscapedText("opened COM7,19200,8E2", TiraxBase::EscapeEveryByte, "")));
}

TEST_F(CommModuleTest, ConnectingAgainClosesTheOpenLinkFirst)
{
    ASSERT_TRUE(module.Connect(true));
    EXPECT_FALSE(LogHas(module, "Disconnecting IP Port"));
    ASSERT_TRUE(module.Connect(true));
    EXPECT_TRUE(LogHas(module, "Disconnecting IP Port"));
    EXPECT_TRUE(standIn.WaitForClosedConnections(1, kWaitMs));
    EXPECT_TRUE(standIn.WaitForConnections(2, kWaitMs));
    EXPECT_TRUE(module.IsConnected());
}

TEST_F(CommModuleTest, ConnectFailuresRaiseTheUsersMessageByStyle)
{
    const struct {
        TKYVConnectionStyle style;
        std::string address;
        const char* message;
    } cases[] = {
        {csLocalServer, "localhost", "Portova seems to be running in the machine\r\nbut TIRAX KYV SETUP cannot communicate with it. \r\n"
                                     "Your local firewall may be blocking the communication."},
        {csRemoteServer, "localhost", "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections "
                                      "to the selected address and port \r\nand that Portova is running in the host machine"},
        {csDirectPort, "localhost", "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections "
                                    "to\r\nthe selected address and port."},
        {csRemoteServer, "no-such-host.invalid", "IP Host not found. Please check that the IP address is entered correctly."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        TKYVCommModule refused;
        refused.Connection.ConnectionStyle = test.style;
        refused.Connection.Address = test.address;
        refused.Connection.IPPort = FreeTcpPort();
        try {
            refused.Connect(true);
            ADD_FAILURE() << "connected";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, test.message);
            EXPECT_EQ(dynamic_cast<const ETcpError*>(&e), nullptr) << "a plain Exception";
        }
        EXPECT_FALSE(refused.IsConnected());
        EXPECT_TRUE(LogHas(refused, test.message));
        EXPECT_TRUE(LogHas(refused, "Disconnecting IP Port"));
    }
}

TEST_F(SilentServerTest, NoPromptSendsNothingAndReadsGiveUpAfterTwoTimeouts)
{
    ASSERT_TRUE(module.Connect(true));
    module.SendTextLine("kyv get 1.650");
    EXPECT_FALSE(LogHas(module, "OUT:"));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(module.ReadTextLine(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * 300));
    EXPECT_TRUE(LogHas(module, "IN:"));

    CloseAndWaitForServer();
    EXPECT_TRUE(standIn.Commands().empty());
}

class GreetingTest : public CommModuleTest {
protected:
    GreetingTest() : CommModuleTest(Silent("\r\n  Server ready. \r\nTELNET\r\n")) {}
};

TEST_F(GreetingTest, LinesAreTrimmedAndAnEmptyLineIsReadOver)
{
    ASSERT_TRUE(module.Connect(true));
    EXPECT_EQ(module.ReadTextLine(), "Server ready.");
    EXPECT_EQ(module.ReadTextLine(), "TELNET");
}

// A monitor polls for months: its reads write no trace line unless the trace is switched on.
TEST_F(GreetingTest, ReadsTraceOnlyWhileTheTraceIsOn)
{
    ASSERT_TRUE(module.Connect(true));
    SetDebugTraceMode(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(module.ReadTextLine(), "Server ready.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    SetDebugTraceMode(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(module.ReadTextLine(), "TELNET");
    const std::string trace = testing::internal::GetCapturedStderr();
    SetDebugTraceMode(0);
    EXPECT_NE(trace.find("ReadTextLine start"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ReadTextLine stop"), std::string::npos) << trace;
}

class BufferedPromptTest : public CommModuleTest {
protected:
    BufferedPromptTest() : CommModuleTest([] {
        CommandPortStandIn::Options options;
        options.greeting = "\r\n";
        return options;
    }()) {}
};

TEST_F(BufferedPromptTest, DisconnectLogsTheUnreadBytesAsDecimals)
{
    ASSERT_TRUE(module.Connect(true));
    ASSERT_TRUE(standIn.WaitForPrompts(1, kWaitMs));
    module.Disconnect();
    EXPECT_TRUE(LogHas(module, "IP Port closed. Remaining text in buffer: 13106232"));
    // Harmless when not connected.
    module.Disconnect();
    EXPECT_TRUE(LogHas(module, "IP Port closed. Remaining text in buffer: "));
}

TEST_F(CommModuleTest, ChangingTheStyleReplacesTheTranslator)
{
    module.Connection.ConnectionStyle = csDirectPort;
    ASSERT_TRUE(module.Connect(true));
    EXPECT_FALSE(module.Connection.LinkOnly); // the raw translator always prepares
    EXPECT_TRUE(LogHas(module, "Preparing RAW mode communication"));
    EXPECT_EQ(module.Open(), "RAW");

    module.Connection.ConnectionStyle = csRemoteServer;
    ASSERT_TRUE(module.Connect(false));
    EXPECT_TRUE(LogHas(module, "Preparing TEXT mode communication"));
    EXPECT_EQ(standIn.Commands(), std::vector<std::string>{"open COM1 9600 8N1"});
}

TEST_F(CommModuleTest, OpenWithoutLinkAnswersError)
{
    EXPECT_EQ(module.Open(), "error");
}

TEST_F(CommModuleTest, OpenRefusesWordsThatWouldBreakTheCommandLine)
{
    const struct {
        std::string port, speed, settings;
    } cases[] = {
        {"COM1 X", "9600", "8N1"},
        {"COM1\r\nkyv set 1.650 x", "9600", "8N1"},
        {"COM1", "9600\n", "8N1"},
        {"COM1", "9600", "8N1\rclose"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.port + "|" + test.speed + "|" + test.settings);
        module.Connection.SerialPort = test.port;
        module.Connection.SerialBPS = test.speed;
        module.Connection.SerialSettings = test.settings;
        EXPECT_THROW(module.Connect(false), Exception);
    }
    CloseAndWaitForServer(4);
    EXPECT_TRUE(standIn.Commands().empty());
}

TEST_F(CommModuleTest, LogEntriesByKindAndBoundedToTenThousandLines)
{
    module.Log("A\r", lkIncomingText);
    module.Log("b", lkOutgoingText);
    module.Log("frame", lkIncomingPacket);
    module.Log("frame", lkOutgoingPacket);
    module.Log("plain", lkPlain);
    const std::regex timeThenText(R"(\d\d:\d\d:\d\d (.*))");
    const char* expected[] = {"IN:\\41\\0D", "OUT:\\62", "INPACKET:frame", "OUTPACKET:frame", "plain"};
    ASSERT_EQ(module.TrafficLog.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(module.TrafficLog[i], match, timeThenText)) << module.TrafficLog[i];
        EXPECT_EQ(match[1], expected[i]);
    }

    for (int i = 0; i < TKYVCommModule::MaxLogLines - 5; ++i)
        module.Log("entry " + std::to_string(i), lkPlain);
    EXPECT_EQ(module.TrafficLog.Count(), TKYVCommModule::MaxLogLines);
    EXPECT_NE(module.TrafficLog[0].find("IN:"), std::string::npos);
    module.Log("last", lkPlain);
    EXPECT_EQ(module.TrafficLog.Count(), TKYVCommModule::MaxLogLines);
    EXPECT_NE(module.TrafficLog[0].find("OUT:"), std::string::npos);
    EXPECT_NE(module.TrafficLog[TKYVCommModule::MaxLogLines - 1].find("last"), std::string::npos);
}

TEST(CommModuleRequestIds, EvenStepsOfTwoThatWrap)
{
    TKYVCommModule module;
    const uint16_t first = module.NextReqID();
    EXPECT_EQ(first % 2, 0);
    EXPECT_EQ(module.NextReqID(), static_cast<uint16_t>(first + 2));
    // Every even number once, then round again.
    for (int i = 0; i < 32766; ++i)
        module.NextReqID();
    EXPECT_EQ(module.NextReqID(), first);
}

TEST(CommModuleSettings, SetConnectionCopiesEveryField)
{
    TKYVConnection settings;
    settings.Address = "elsewhere";
    settings.MasterAddress = 9;
    settings.LinkOnly = false;
    settings.StoreSettings();
    TKYVCommModule module;
    module.SetConnection(settings);
    EXPECT_EQ(module.Connection.Address, "elsewhere");
    EXPECT_EQ(module.Connection.MasterAddress, 9);
    EXPECT_FALSE(module.Connection.LinkOnly);
    EXPECT_FALSE(module.Connection.IsModified());
    EXPECT_FALSE(module.IsConnected());
}

} // namespace
