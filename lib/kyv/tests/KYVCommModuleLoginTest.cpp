// The communication module's answer to a serial server that asks for a password.
#include "KYVCommModule.h"

#include "DebugTrace.h"
#include "support/CommModuleProbe.h"
#include "support/CommandPortStandIn.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;
const char kPassword[] = "Tr0ub4dor";
const char kWrongPasswordMessage[] = "The host did not accept the password. \r\n"
                                     "Please check the password in the connection settings.";

CommandPortStandIn::Options AskingFor(const std::string& password, const std::string& trigger = "password: ")
{
    CommandPortStandIn::Options options;
    options.password = password;
    options.passwordTrigger = trigger;
    return options;
}

// The password switch on, aimed at the stand-in as a remote server.
void AimWithPassword(TKYVCommModule& module, const CommandPortStandIn& standIn)
{
    module.Connection.ConnectionStyle = csRemoteServer;
    module.Connection.IPPort = standIn.Port();
    module.Connection.Timeout = 300;
    module.Connection.PasswordEnabled = true;
    module.Connection.Password = kPassword;
}

// Checks the log and the trace, both for the absence of the password and for the masked line. The
// mask has eight asterisks for the nine characters of kPassword as well as for the seven of
// "letmein", so it does not reveal the length.
void ExpectNeverShown(const TKYVCommModule& module, const std::string& trace, const std::string& password)
{
    EXPECT_FALSE(LogHas(module, password));
    EXPECT_EQ(trace.find(password), std::string::npos);
    EXPECT_TRUE(LogHas(module, "Sending text: ********"));
    EXPECT_NE(trace.find("Sending text: ********"), std::string::npos);
}

class LoginTest : public testing::Test {
protected:
    explicit LoginTest(CommandPortStandIn::Options options) : standIn(std::move(options)) { AimWithPassword(module, standIn); }

    CommandPortStandIn standIn;
    TKYVCommModule module;
};

class PasswordServerTest : public LoginTest {
protected:
    PasswordServerTest() : LoginTest(AskingFor(kPassword)) {}
};

class OpenServerTest : public LoginTest {
protected:
    OpenServerTest() : LoginTest(CommandPortStandIn::Options()) {}
};

TEST(CommModuleLogin, RightPasswordIsAnsweredOnTheTriggerAndNeverShown)
{
    const struct {
        const char* connectionTrigger;
        const char* serverTrigger;
    } cases[] = {
        {"", "password: "}, // an empty trigger waits for "password:"
        {"Enter key:", "\r\nEnter key: "},
        {"PASSWORD:", "Password:"},
    };
    // Besides the empty trigger, the cases show that the text is found between a line break and a
    // trailing space, and that letter case does not matter.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.connectionTrigger);
        CommandPortStandIn standIn(AskingFor(kPassword, test.serverTrigger));
        TKYVCommModule module;
        AimWithPassword(module, standIn);
        module.Connection.PasswordTrigger = test.connectionTrigger;
        // Starts before Connect, so that the whole login is captured.
        TraceCapture trace;
        EXPECT_TRUE(module.Connect(false));
        ExpectNeverShown(module, trace.Take(), kPassword);
        // Exactly one attempt: the prompt must not be answered twice.
        EXPECT_EQ(standIn.PasswordAttempts(), std::vector<std::string>{kPassword});
        // The port is opened after the login, and the password does not turn up among the
        // commands.
        EXPECT_EQ(standIn.Commands(), std::vector<std::string>{"open COM1 9600 8N1"});
    }
}

// The connection dialog reads the greeting and asks for the port list over a link-only connect.
TEST_F(PasswordServerTest, AfterTheLoginTheConversationGoesOnFromTheGreeting)
{
    // With true the module just makes the link and logs in; no open command is sent, which the
    // list of commands at the end confirms.
    ASSERT_TRUE(module.Connect(true));
    EXPECT_EQ(module.ReadTextLine().substr(0, 12), "Server ready");
    standIn.QueueReply("COM1,Available,9600,8N1,\"\"\r\n\r\n");
    module.SendTextLine("portstatus");
    EXPECT_EQ(module.ReadTextLine(), "COM1,Available,9600,8N1,\"\"");
    EXPECT_EQ(standIn.Commands(), std::vector<std::string>{"portstatus"});
}

TEST_F(PasswordServerTest, WrongPasswordRaisesTheConnectFailureAndCloses)
{
    module.Connection.Password = "letmein";
    TraceCapture trace;
    // The exception is caught by hand because its message is compared; reaching the line after
    // Connect is a failure in itself.
    try {
        module.Connect(false);
        ADD_FAILURE() << "connected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, kWrongPasswordMessage);
    }
    // A rejected password must stay as hidden as an accepted one.
    ExpectNeverShown(module, trace.Take(), "letmein");
    EXPECT_FALSE(module.IsConnected());
    EXPECT_TRUE(LogHas(module, kWrongPasswordMessage));
    EXPECT_EQ(standIn.PasswordAttempts(), std::vector<std::string>{"letmein"});
    EXPECT_TRUE(standIn.Commands().empty());
    EXPECT_TRUE(standIn.WaitForClosedConnections(1, kWaitMs));
}

TEST_F(OpenServerTest, NoPasswordAskedGoesOnWithoutOne)
{
    EXPECT_TRUE(module.Connect(false));
    EXPECT_EQ(standIn.Commands(), std::vector<std::string>{"open COM1 9600 8N1"});
    EXPECT_FALSE(LogHas(module, "********"));

    // The greeting read while looking for a password request is still there to read.
    ASSERT_TRUE(module.Connect(true));
    EXPECT_EQ(module.ReadTextLine().substr(0, 12), "Server ready");
    module.SendTextLine("portstatus");
    EXPECT_TRUE(standIn.WaitForCommands(2, kWaitMs));
    EXPECT_EQ(standIn.Commands().back(), "portstatus");
    EXPECT_FALSE(LogHas(module, "********"));
}

// With the switch off, or on a port that carries frames, nothing answers the request.
TEST_F(PasswordServerTest, SwitchOffOrFramePortSendsNoPassword)
{
    const struct {
        const char* what;
        TKYVConnectionStyle style;
        bool passwordEnabled;
    } cases[] = {
        {"switch off", csRemoteServer, false},
        {"frame port", csDirectPort, true},
    };
    int connections = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        module.Connection.ConnectionStyle = test.style;
        module.Connection.PasswordEnabled = test.passwordEnabled;
        ASSERT_TRUE(module.Connect(true));
        module.Disconnect();
        // Waiting for the close first makes the next check meaningful: a password sent earlier on
        // that connection would have arrived by then.
        EXPECT_TRUE(standIn.WaitForClosedConnections(++connections, kWaitMs));
        EXPECT_TRUE(standIn.PasswordAttempts().empty());
        EXPECT_FALSE(LogHas(module, "********"));
    }
}

} // namespace
