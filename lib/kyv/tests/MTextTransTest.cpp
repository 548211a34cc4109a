#include "MTextTrans.h"

#include "KYVCommModule.h"
#include "support/CommandPortStandIn.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 5000;
constexpr uint16_t kModemName = 0x1777; // 1.1911: only its text form matters here
const std::string kIdText = "1.1911";

// A module connected through the stand-in as a remote server, its serial port opened.
class TextTransTest : public testing::Test {
protected:
    // Only prepares the settings; each test connects by itself, because the test of the open
    // command has to queue its replies first. A retry delay of 0 takes out the pause between two
    // attempts to open.
    void SetUp() override
    {
        module.Connection.ConnectionStyle = csRemoteServer;
        module.Connection.IPPort = standIn.Port();
        module.Connection.Timeout = 200;
        module.OpenRetryDelay = 0;
    }

    // Expects the port to open at the first attempt, so exactly one command is recorded. A failed
    // ASSERT in here leaves only this helper, not the calling test.
    void ConnectOpened()
    {
        ASSERT_TRUE(module.Connect(false));
        ASSERT_EQ(standIn.Commands().size(), 1u);
    }

    // The command lines after "open".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> commands = standIn.Commands();
        // Erasing from an empty list is undefined, so this may be used only once the open command
        // has been recorded.
        commands.erase(commands.begin());
        return commands;
    }

    CommandPortStandIn standIn;
    TKYVCommModule module;
};

TEST_F(TextTransTest, CommandLinesCarryTheSwitchesOfTheConnection)
{
    // Network mode adds -d and -s, and -w when online; own mode leaves out all three, even when
    // online. Address 0 forces -s0, although the master is 9 in that row. A quote inside a value
    // is doubled, so Mast "North" travels as "Mast ""North""". Blanks count too: SendValue writes
    // two after "set", and getall ends with one.
    const struct {
        TKYVConnectionMode mode;
        bool online;
        uint16_t master;
        uint16_t address;
        std::function<void(TKYVCommModule&)> request;
        std::string line;
    } cases[] = {
        {cmOwn, true, 1, 5, [](TKYVCommModule& m) { m.GetValue(5, kModemName); }, "kyv get " + kIdText},
        {cmNetwork, false, 1, 5, [](TKYVCommModule& m) { m.GetValue(5, kModemName); }, "kyv get -d5 -s1 " + kIdText},
        {cmNetwork, true, 1, 5, [](TKYVCommModule& m) { m.GetValue(5, kModemName); }, "kyv get -d5 -s1 -w " + kIdText},
        {cmNetwork, false, 9, 0, [](TKYVCommModule& m) { m.GetValue(0, kModemName); }, "kyv get -d0 -s0 " + kIdText},
        {cmNetwork, false, 1, 5, [](TKYVCommModule& m) { m.SetValueReply(5, kModemName, "12"); },
         "kyv set -d5 -s1 " + kIdText + " \"12\""},
        {cmNetwork, false, 1, 5, [](TKYVCommModule& m) { m.SendValue(5, kModemName, "12"); },
         "kyv set  -d5 -s1 " + kIdText + " \"12\""},
        {cmOwn, false, 1, 5, [](TKYVCommModule& m) { m.SendValue(5, kModemName, "Mast \"North\""); },
         "kyv set  " + kIdText + " \"Mast \"\"North\"\"\""},
        {cmNetwork, false, 1, 5, [](TKYVCommModule& m) { m.GetAllValues(5, true); }, "kyv getall -q -d5 -s1 "},
    };
    ConnectOpened();
    // The open command is already recorded, so the first request of the table is number 2.
    size_t sent = 1;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        module.Connection.ConnectionMode = test.mode;
        module.Connection.Online = test.online;
        module.Connection.MasterAddress = test.master;
        standIn.QueueReply("value 12\r\n");
        test.request(module);
        ASSERT_TRUE(standIn.WaitForCommands(++sent, kWaitMs));
        EXPECT_EQ(standIn.Commands().back(), test.line);
    }
}

// Get answers and what they map to: a value, or the exception with its message.
TEST_F(TextTransTest, GetAnswersMapToValueOrException)
{
    enum Outcome { Value, Error, Unexpected, NoResponse };
    // A value is recognised only at the start of the line, after an optional prompt. What follows
    // it may be empty or may contain the word "value" again. An empty reply stands for silence and
    // ends in NoResponse after the time-out.
    const struct {
        const char* reply;
        Outcome outcome;
        const char* result; // the value, or the exception's message
    } cases[] = {
        {"value 17\r\n", Value, "17"},
        {"> value 17\r\n", Value, "17"},
        {"value\r\n", Value, ""},
        {"value Main value store\r\n", Value, "Main value store"},
        {"error Modem timeout\r\n", Error, "Error Response Received error Modem timeout"},
        {"error Modem returned KYV Error: Access denied\r\n", Error,
         "Error Response Received error Modem returned KYV Error: Access denied"},
        // Mentions "value" but is the server's error line, never a value.
        {"error Invalid KYV ID or value name\r\n", Error, "Error Response Received error Invalid KYV ID or value name"},
        {"error5: Unrecognized command or not enough parameters (kyv)\r\n", Error,
         "Error Response Received error5: Unrecognized command or not enough parameters (kyv)"},
        {"opened COM1,9600,8N1\r\n", Unexpected, "Unexpected Response Received opened COM1,9600,8N1"},
        {"", NoResponse, "No Response Received "},
    };
    ConnectOpened();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.reply);
        standIn.QueueReply(test.reply);
        try {
            const std::string value = module.GetValue(5, kModemName);
            // Getting here means nothing was raised, so a row that expects an exception fails at
            // this check.
            EXPECT_EQ(test.outcome, Value);
            EXPECT_EQ(value, test.result);
        } catch (const ErrorResponseException& e) {
            EXPECT_EQ(test.outcome, Error);
            EXPECT_EQ(e.Message, test.result);
        } catch (const UnexpectedResponseException& e) {
            EXPECT_EQ(test.outcome, Unexpected);
            EXPECT_EQ(e.Message, test.result);
        } catch (const NoResponseException& e) {
            EXPECT_EQ(test.outcome, NoResponse);
            EXPECT_EQ(e.Message, test.result);
        }
    }
}

// Case counts in the comparison: MAST 5 is not the Mast 5 that was sent, so SetValue returns false
// without raising.
TEST_F(TextTransTest, SetReturnsTheReplyAndComparesItLetterForLetter)
{
    ConnectOpened();
    standIn.QueueReply("value Mast 5\r\n");
    EXPECT_TRUE(module.SetValue(5, kModemName, "Mast 5"));
    standIn.QueueReply("value MAST 5\r\n");
    EXPECT_FALSE(module.SetValue(5, kModemName, "Mast 5"));
    standIn.QueueReply("value 7\r\n");
    EXPECT_EQ(module.SetValueReply(5, kModemName, "8"), "7");
}

TEST_F(TextTransTest, SetErrorDropsOneMoreLineBeforeRaising)
{
    ConnectOpened();
    // The line after the error holds a '>': left unread, the wait for the next prompt would stop
    // there and its "value 7" would become the next answer.
    standIn.QueueReply("error Modem timeout\r\nnote> value 7\r\n");
    EXPECT_THROW(module.SetValue(5, kModemName, "1"), ErrorResponseException);
    standIn.QueueReply("value 3\r\n");
    // Getting 3 and not 7 shows that the line behind the error was consumed.
    EXPECT_EQ(module.GetValue(5, kModemName), "3");

    // A line that is neither a value nor an error raises UnexpectedResponseException, and no line
    // at all raises NoResponseException.
    standIn.QueueReply("busy\r\n");
    EXPECT_THROW(module.SetValue(5, kModemName, "1"), UnexpectedResponseException);
    standIn.QueueReply("");
    EXPECT_THROW(module.SetValue(5, kModemName, "1"), NoResponseException);
}

// Even an error line raises nothing here. The get that follows must receive its own 4, so the
// dropped answer may not stay behind in the input.
TEST_F(TextTransTest, SendDropsWhateverAnswerComes)
{
    ConnectOpened();
    standIn.QueueReply("error Modem timeout\r\n");
    EXPECT_NO_THROW(module.SendValue(5, kModemName, "1"));
    standIn.QueueReply("value 4\r\n");
    EXPECT_EQ(module.GetValue(5, kModemName), "4");
}

TEST_F(TextTransTest, ValuesWithControlCharactersAreRefusedUnsent)
{
    ConnectOpened();
    // A line break inside a value would end the command and start a second one on the server. The
    // explicit length keeps the zero byte, which would otherwise cut the text to "a".
    for (const std::string& value : std::vector<std::string>{"a\r\nkyv set 1.650 x", std::string("a\0b", 3), "tab\there"}) {
        EXPECT_THROW(module.SetValue(5, kModemName, value), Exception);
        EXPECT_THROW(module.SendValue(5, kModemName, value), Exception);
    }
    standIn.QueueReply("value 1\r\n");
    EXPECT_EQ(module.GetValue(5, kModemName), "1");
    // Only the get was recorded, so all six refused calls raised before anything was written.
    EXPECT_EQ(Requests(), std::vector<std::string>{"kyv get -d5 -s1 " + kIdText});
}

TEST_F(TextTransTest, ReadAllYieldsEveryValueUpToTheEndIdentifier)
{
    ConnectOpened();
    // The first line answers the start of the read and is not a value, so five lines give four
    // entries. Each line is split at its first blank, which keeps "Mast 5" whole. 1.33 becomes
    // 0x1021, as 33 is 0x21, and 0.4095 becomes the end identifier 0x0FFF.
    standIn.QueueReply("1.3091 True\r\n1.650 Mast 5\r\n1.33 12.5\r\n1.100\r\n0.4095 \r\n");
    const TdKYVValues values = module.GetAllValues(5, false);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].Id, 0x128A);
    EXPECT_EQ(values[0].Value, "Mast 5");
    EXPECT_EQ(values[1].Id, 0x1021);
    EXPECT_EQ(values[1].Value, "12.5");
    EXPECT_EQ(values[2].Id, 0x1064); // no blank: the empty text
    EXPECT_EQ(values[2].Value, "");
    EXPECT_EQ(values[3].Id, 0x0FFF);
}

TEST_F(TextTransTest, ReadAllStartOnlyLeavesTheValuesToReadNextValue)
{
    ConnectOpened();
    standIn.QueueReply("1.3091 True\r\nerror Modem timeout\r\n1.650 Mast\r\n0.4095 x\r\n");
    EXPECT_TRUE(module.GetAllValues(5, true).empty());
    // Starts as true so that the check below fails if the flag is never written.
    bool end = true;
    const TKYVValue error = module.ReadNextValue(end);
    EXPECT_FALSE(end);
    EXPECT_EQ(error.Id, 0xFFFF); // an error line reads as an unknown identifier, and the read goes on
    EXPECT_EQ(module.ReadNextValue(end).Value, "Mast");
    EXPECT_FALSE(end);
    const TKYVValue last = module.ReadNextValue(end);
    EXPECT_TRUE(end);
    EXPECT_EQ(last.Id, 0x0FFF);
    // The end line may carry text, which is handed over like that of other lines.
    EXPECT_EQ(last.Value, "x");
}

// Without an end line the read stops when the time-out passes and adds a default value. The last
// identifier thus tells the two endings apart: 0x0FFF for a regular end, 0xFFFF for a broken one.
TEST_F(TextTransTest, ReadAllEndsWhenNoLineComes)
{
    ConnectOpened();
    standIn.QueueReply("1.3091 True\r\n1.650 Mast\r\n");
    const TdKYVValues values = module.GetAllValues(5, false);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Value, "Mast");
    EXPECT_EQ(values[1].Id, 0xFFFF); // the end: nothing came
}

// A refused open is repeated once, so the first Connect succeeds with two recorded commands. If
// the second attempt fails too, Connect raises with the text of that second reply.
TEST_F(TextTransTest, PrepareTriesOpenTwice)
{
    standIn.QueueReply("error6: Cannot open port (open COM1 9600 8N1)\r\n");
    standIn.QueueReply("opened COM1,9600,8N1\r\n");
    EXPECT_TRUE(module.Connect(false));
    EXPECT_EQ(standIn.Commands().size(), 2u);

    // Connect on a module that is already connected opens the port again, which uses up both of
    // these replies.
    standIn.QueueReply("error6: Cannot open port (open COM1 9600 8N1)\r\n");
    standIn.QueueReply("error4: Port busy\r\n");
    try {
        module.Connect(false);
        ADD_FAILURE() << "prepared";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "error4: Port busy");
    }
    EXPECT_TRUE(module.IsConnected()); // the link stays; the caller decides

    // Silence on both attempts raises as well, but with an empty message because there is no reply
    // to quote.
    standIn.QueueReply("");
    standIn.QueueReply("");
    try {
        module.Connect(false);
        ADD_FAILURE() << "prepared";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "");
    }
}

} // namespace
