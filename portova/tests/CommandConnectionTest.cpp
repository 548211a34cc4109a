// The command port as a plain TCP client sees it: greeting, prompt, help, the port list and
// status, opening a port where simulated modems answer, kyv commands, closing and leaving, and
// the password asked for before any command.
#include "ServerCore.h"

#include "CommPortHolder.h"
#include "CommandConnection.h"
#include "CommandHelp.h"
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "KyvTools.h"
#include "PasswordHash.h"
#include "ScriptedUserInteraction.h"
#include "SerialDevice.h"
#include "SerialDevicePty.h"
#include "StringList.h"
#include "TcpClient.h"
#include "TestFolders.h"
#include "PollUntil.h"
#include "support/RecordingServerHost.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace {

// Milliseconds. Connecting, reading a reply and polling the log share this bound; it only
// lengthens a failing run, since each of them goes on as soon as it has what it waits for.
constexpr int kWait = 10000;
constexpr uint16_t kModemName = 0x1301; // 1.769
const std::string kPrompt = "> ";
const std::string kGreeting = "Server ready. Type \"help\" or \"?\" for help. \r\n"
                              "TELNET control codes must be disabled. (Set terminal type to 'raw')\r\n";

std::string Port(uint16_t port) { return std::to_string(port); }

// The line end that closes the text adds no empty line behind it, so back() is the last line with
// words in it.
std::vector<std::string> SplitLines(const std::string& text)
{
    TStringList lines;
    lines.SetText(text);
    return {lines.begin(), lines.end()};
}

// A terminal in raw mode: sends lines, reads each reply up to the next prompt.
class TCommandClient {
public:
    explicit TCommandClient(uint16_t port) { FClient.Connect("127.0.0.1", port, kWait); }

    // What the server sent up to the end that endOf finds in it (npos: none yet); what came
    // behind stays for the next read. Everything that came when the server closed or the time
    // ran out first.
    std::string ReadUntil(const std::function<size_t(const std::string&)>& endOf)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
        // Asked before the first read, because an earlier read may have left a whole reply in
        // FPending already; waiting for new bytes would then run into the deadline.
        size_t end = endOf(FPending);
        try {
            while (end == std::string::npos && std::chrono::steady_clock::now() < deadline) {
                FPending += FClient.ReadAvailable(100);
                end = endOf(FPending);
            }
        } catch (const ETcpConnectionClosed&) {
            // The bytes read before the close are still in FPending, so a last word such as "Bye"
            // is returned below and not lost with the exception.
            Closed = true;
        }
        // With end at npos, substr takes all that is pending and the erase empties the buffer.
        // Otherwise only the part up to end goes: with "> abc" and an end of 2, "> " is returned
        // and "abc" stays.
        std::string text = FPending.substr(0, end);
        FPending.erase(0, text.size());
        return text;
    }
    std::string ReadUntil(const std::string& ending)
    {
        // The end lies behind the ending, not at its start, so the ending belongs to the text
        // returned.
        return ReadUntil([&](const std::string& text) {
            const size_t at = text.find(ending);
            return at == std::string::npos ? at : at + ending.size();
        });
    }
    // The reply before the next prompt, which stands at the start of a line.
    std::string ReadReply()
    {
        // The prompt counts only at the very start or right after a line feed. Help texts hold
        // lines such as "  > portlist", whose "> " follows blanks and must not end the reply.
        std::string text = ReadUntil([](const std::string& text) {
            if (text.starts_with(kPrompt))
                return kPrompt.size();
            const size_t at = text.find("\n" + kPrompt);
            // In "ab\r\n> " the match is at 3, and 3 + 1 + 2 gives 6, the position behind the
            // prompt.
            return at == std::string::npos ? at : at + 1 + kPrompt.size();
        });
        EXPECT_TRUE(text.ends_with(kPrompt)) << text;
        // The min keeps the subtraction from wrapping round when less than a prompt came; the
        // result is then "". After a failed check a longer text still loses its last two
        // characters, but the message above shows it whole.
        return text.substr(0, text.size() - std::min(text.size(), kPrompt.size()));
    }
    std::string Send(const std::string& line)
    {
        FClient.Write(line + "\r\n");
        return ReadReply();
    }
    // What comes until the server closes the connection.
    std::string ReadToEnd()
    {
        // This search finds no end, so the read stops only at the close or the deadline. Closed
        // tells the two apart, as the text alone could not.
        std::string text = ReadUntil([](const std::string&) { return std::string::npos; });
        EXPECT_TRUE(Closed) << "the server did not close: " << text;
        return text;
    }
    // Reads the greeting and the first prompt.
    void Greeted()
    {
        EXPECT_EQ(ReadUntil(kGreeting), kGreeting);
        // An empty reply means that the prompt follows the greeting with nothing in between. A
        // server that asks for a password does not get past this, so the password tests read their
        // greeting themselves.
        EXPECT_EQ(ReadReply(), "");
    }
    TTcpClient& Tcp() { return FClient; }
    // The client's own end of the connection, which is how the server's log names it. The port
    // differs per connection, so a log line can be tied to one client.
    std::string Peer() { return "127.0.0.1:" + Port(FClient.LocalPort()); }

    // Set by ReadUntil when the server closes, and not reset after that.
    bool Closed = false;

private:
    TTcpClient FClient;
    // Bytes received but not yet handed out; each read takes its part from the front.
    std::string FPending;
};

// Runs the server core inside the test process and talks to it over a real TCP connection. A test
// calls Start, then Connect, then compares replies, the log and the values in the simulated
// modems. Members are destroyed in reverse order, so Core goes before the host, the modems and the
// line it works with.
class CommandPort : public testing::Test {
protected:
    CommandPort()
    {
        // The modems at addresses 1 and 2 get different names, so a reply shows which one was
        // asked: Alpha without an address, Beta with -d2.
        Modems.SetValueText(1, kModemName, "Alpha");
        Modems.SetValueText(2, kModemName, "Beta");
    }
    ~CommandPort() override
    {
        // The listener stops first, then the holders go while the list is locked. The list is
        // reached through a free function and not through Core, so a holder left here would
        // outlast the fixture. The loop relies on DestroyHolder taking its holder off the list.
        Core.StopListener();
        TMCSAutoReleaser listLock(&HolderListLock());
        while (!holder_vector().empty())
            DestroyHolder(holder_vector().front());
    }

    // COM3 leads to the simulated modems, COM4 to a line with nothing on it. Ports are closed
    // as their last client leaves unless the settings, which come first, say otherwise.
    void Start(const std::string& settings = "", const std::string& sections = "")
    {
        // May be called again within a test, as the password tests do: the file is written anew,
        // and the same command port number is kept. Nothing takes effect until LoadSettings below.
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\n" + settings + "CommandModePort=" + Port(CommandPortNumber) + "\nKeepOpen=0\n" +
                          "[Devices]\nCOM3=" + Modems.StartPty() + "\nCOM4=" + Line4.DevicePath() + "\n" + sections);
        Core.LoadSettings();
    }
    // Needs a Start or LoadSettings before it, and settings without a password.
    std::unique_ptr<TCommandClient> Connect()
    {
        auto client = std::make_unique<TCommandClient>(CommandPortNumber);
        client->Greeted();
        return client;
    }

    std::vector<std::string> Log()
    {
        // Queued lines are moved over first; without this, what a connection has just logged could
        // be absent from the list.
        Core.MoveQueuedLogLines();
        return Core.GetLogLines();
    }
    // Compares the end of a line, since other text stands in front of the message. It looks once
    // and does not wait, so it suits lines logged before the reply that the test has just read.
    bool Logged(const std::string& text) { return HasLogLineEndingWith(Log(), " " + text); }
    // Finds the text anywhere in a line, which also makes it the check that a password appears
    // nowhere in the log.
    bool LogMentions(const std::string& text)
    {
        for (const std::string& line : Log()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // What a connection thread does after its last word to the client.
    bool WaitLogged(const std::string& text) { return PollUntil([&] { return LogMentions(text); }, kWait); }

    // Before the modems, which take their parameters from it.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Machine;
    std::shared_ptr<ScriptedUserInteraction> Ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction UiScope{Ui};
    TKyvSimulator Modems;
    SerialDevicePty Line4;
    TRecordingServerHost Host;
    // The device folders lie in an empty temporary folder, so the real serial ports of the machine
    // running the test stay out of the port list.
    TServerCore Core{Host, TDeviceFolders{Machine.File("dev"), Machine.File("tty")}};
    const uint16_t CommandPortNumber = FreeTcpPort();
};

TEST_F(CommandPort, HelpGivesTheGeneralTextAndEveryTopic)
{
    Start();
    auto client = Connect();
    const std::string general = "TIRAX Serial Server " + GetProgramVersionText() + "\r\n" + GetGeneralHelp();
    // Neither the case of the command nor blanks around it change the answer.
    for (const std::string line : {"help", "HELP", "Help", "?", "  help  "})
        EXPECT_EQ(client->Send(line), general) << line;
    const std::vector<std::string> generalLines = SplitLines(general);
    // An assert, because the fixed indexes below would read past the end of a shorter list. Index
    // 0 is the version line and 22 the last one.
    ASSERT_EQ(generalLines.size(), 23u);
    EXPECT_EQ(generalLines[1], "GENERAL");
    EXPECT_EQ(generalLines[2], "This server allows you to run simple TIRAX KYV commands through a TCP/IP ");
    EXPECT_EQ(generalLines[22], "  error <error_msg>");

    EXPECT_EQ(client->Send("help PORTLIST"), "Get a list of serial ports:\r\n"
                                             "  > portlist\r\n"
                                             "  portlist <portlist>\r\n"
                                             "\r\n"
                                             "    Example: \r\n"
                                             "    > portlist\r\n"
                                             "    portlist COM1,COM2\r\n");
    const struct {
        std::string Topic;
        size_t LineCount;
        std::string FirstLine;
        std::string LastLine;
    } topics[] = {
        {"portstatus", 22, "Get the list and status of all serial ports:",
         "    COM2,unknown,19200,8N1,0,\"Reserved to SCADA\""},
        {"Open", 22, "Open a serial port:", "After a serial port is open, KYV commands are available"},
        {"kyv", 23, "The KYV commands are translated to raw KYV packets by the server and sent to",
         "    > kyv set \"Modem Name\" \"New modem 5\""},
        {"mode", 6, "Raw data mode: (Once open, raw mode cannot be exited, exit by closing client)", "  > mode setup"},
    };
    for (const auto& topic : topics) {
        // Words behind the topic are ignored, and "?" takes a topic just as "help" does.
        const std::string reply = client->Send("? " + topic.Topic + " more words");
        EXPECT_TRUE(reply.ends_with("\r\n")) << topic.Topic;
        const std::vector<std::string> lines = SplitLines(reply);
        ASSERT_EQ(lines.size(), topic.LineCount) << topic.Topic;
        EXPECT_EQ(lines.front(), topic.FirstLine);
        EXPECT_EQ(lines.back(), topic.LastLine);
    }
    EXPECT_EQ(SplitLines(client->Send("help kyv"))[1], "the modem. Resposes from the modem are translated into text.");
    // The topic comes back in lower case. In the next check the quotes join two words into one
    // topic and are themselves dropped.
    EXPECT_EQ(client->Send("help FOO"), "No extended help available for foo\r\n");
    EXPECT_EQ(client->Send("help \"port list\""), "No extended help available for port list\r\n");
}

TEST_F(CommandPort, TheLineReaderEditsAndSplitsLinesAsATerminalSendsThem)
{
    Start();
    auto client = Connect();
    // Replies include what the server sends back while the line is typed: " \b" for each
    // backspace, even on an empty line. "[A" is taken out inside a line while the escape before it
    // stays, but "[" with another byte behind it keeps both. That is why the backspace in "foo[\b"
    // deletes nothing and sends nothing back.
    const struct {
        std::string Bytes;
        std::string Reply;
    } cases[] = {
        {"", ""},
        {"   \t ", ""},
        {"\x1b[A", ""},
        {"\x1b[B\x1b[A", ""},
        {"portlisx\bt", " \bportlist COM3,COM4\r\n"},
        {"\b\bportlist", " \b \bportlist COM3,COM4\r\n"},
        {"port\x1b[Alist", "error5: Unrecognized command or not enough parameters (port\x1blist)\r\n"},
        {"foo[x", "error5: Unrecognized command or not enough parameters (foo[x)\r\n"},
        {"foo[\b", "error5: Unrecognized command or not enough parameters (foo[\b)\r\n"},
        {"kyv", "error5: Unrecognized command or not enough parameters (kyv)\r\n"},
        {"KYV  ", "error5: Unrecognized command or not enough parameters (KYV  )\r\n"},
        {"mode raw", "error5: Unrecognized command or not enough parameters (mode raw)\r\n"},
        {"exitnow", "error5: Unrecognized command or not enough parameters (exitnow)\r\n"},
        {"PortList", "portlist COM3,COM4\r\n"},
    };
    // All cases share one connection, so a byte left over from one line would spoil the reply to
    // the next.
    for (const auto& each : cases)
        EXPECT_EQ(client->Send(each.Bytes), each.Reply) << each.Bytes;
    // "[" right before the line end keeps both.
    client->Tcp().Write("x[\n");
    EXPECT_EQ(client->ReadReply(), "error5: Unrecognized command or not enough parameters (x[)\r\n");
    // A line that ends with LF alone is a line all the same.
    client->Tcp().Write("portlist\n");
    EXPECT_EQ(client->ReadReply(), "portlist COM3,COM4\r\n");
}

TEST_F(CommandPort, ALineOverTheLimitIsRefusedWholeAndTheConnectionGoesOn)
{
    Start();
    auto client = Connect();
    // "portlist" has 8 letters, so the blanks fill the line to exactly MaxLineLength, the longest
    // that is still carried out.
    const std::string longest = "portlist" + std::string(TCommandConnection::MaxLineLength - 8, ' ');
    EXPECT_EQ(client->Send(longest), "portlist COM3,COM4\r\n");
    // One byte more: even a valid command is not carried out, and the rest of the line is dropped.
    const std::string tooLong = longest + "x" + std::string(10000, 'y');
    // The error quotes the first MaxLineLength bytes, which are exactly longest; the "x" and the
    // 10000 "y" do not come back, nor do they turn into a further command.
    EXPECT_EQ(client->Send(tooLong), "error5: Unrecognized command or not enough parameters (" + longest + ")\r\n");
    // Cut at the limit this would read as a plain "exit". The connection must survive it, which
    // the portlist after it shows.
    EXPECT_EQ(client->Send("exit" + std::string(5000, ' ')),
              "error5: Unrecognized command or not enough parameters (exit" +
                  std::string(TCommandConnection::MaxLineLength - 4, ' ') + ")\r\n");
    EXPECT_EQ(client->Send("portlist"), "portlist COM3,COM4\r\n");
}

TEST_F(CommandPort, PortStatusShowsEveryPortFromTheTableOrTheInUseTest)
{
    const uint16_t rawPort = FreeTcpPort();
    // COM3 has no section and shows the defaults 9600, 8N1 and IP port 0. COM4 shows its own
    // values, with the "8e2" of the file given back as 8E2.
    Start("InUseTesting=1\nPorts=COM4\n",
          "[COM4]\nBPS=19200\nSettings=8e2\nIPPort=" + Port(rawPort) + "\nDescription=Lab \"A\"\n");
    auto client = Connect();
    EXPECT_EQ(client->Send("portstatus"), "COM3,Available,9600,8N1,0,\"\"\r\n"
                                          "COM4,Available,19200,8E2," + Port(rawPort) + ",\"Lab \"A\"\"\r\n"
                                          "\r\n");
    SerialDevice otherProgram;
    // Holding the line open outside the server is what turns COM4 from Available to InUse. It
    // stays open for the rest of the test.
    ASSERT_TRUE(otherProgram.Open(Line4.DevicePath()));
    EXPECT_EQ(client->Send("PORTSTATUS"), "COM3,Available,9600,8N1,0,\"\"\r\n"
                                          "COM4,InUse,19200,8E2," + Port(rawPort) + ",\"Lab \"A\"\"\r\n"
                                          "\r\n");
    // The quick form tests no port, so COM4 reads "unknown" although it is still in use.
    const std::string quick = "COM3,unknown,9600,8N1,0,\"\"\r\n"
                              "COM4,unknown,19200,8E2," + Port(rawPort) + ",\"Lab \"A\"\"\r\n"
                              "\r\n";
    EXPECT_EQ(client->Send("portstatus -q"), quick);
    EXPECT_EQ(client->Send("portstatus -Q"), quick);
    // The -q counts behind another word too.
    EXPECT_EQ(client->Send("portstatus x -q"), quick);
    // The core's own line lacks the port name; passing true gives the same quick answer as -q.
    EXPECT_EQ(Core.GetPortStatusLine("COM4", true), "unknown,19200,8E2," + Port(rawPort) + ",\"Lab \"A\"\"");

    // With the in-use test switched off no port is tested.
    TServerSettings settings = Core.GetSettings();
    settings.InUseTesting = false;
    Core.SetSettings(settings);
    // The command comes without -q here, yet gives the quick answer, because the setting alone
    // turns the test off.
    EXPECT_EQ(client->Send("portstatus"), quick);
}

TEST_F(CommandPort, HeldPortsShowTheirHoldersStatusAndSettings)
{
    Start("KeepOpen=1\nKeepOpenTime=60\nPorts=COM3\n", "[COM3]\nBPS=19200\nSettings=8E1\nDescription=Modems\n");
    auto first = Connect();
    auto second = Connect();
    EXPECT_EQ(first->Send("open COM3"), "opened COM3,19200,8E1\r\n");
    // A held port shows its state even in the quick form: "Open" for one client, "Open_x2" for
    // two. COM4 is not held and stays "unknown".
    EXPECT_EQ(first->Send("portstatus -q"), "COM3,Open,19200,8E1,0,\"Modems\"\r\nCOM4,unknown,9600,8N1,0,\"\"\r\n\r\n");
    // A later client shares the port as it was opened; its reply shows its own choice.
    EXPECT_EQ(second->Send("open com3 9600 7N2"), "opened COM3,9600,7N2\r\n");
    // Still 19200,8E1: the 9600,7N2 that the second client asked for changed its own reply but not
    // the port.
    EXPECT_EQ(second->Send("portstatus -q"), "COM3,Open_x2,19200,8E1,0,\"Modems\"\r\n"
                                             "COM4,unknown,9600,8N1,0,\"\"\r\n\r\n");
    second->Tcp().Write("exit\r\n");
    EXPECT_EQ(second->ReadToEnd(), "Bye\r\n");
    EXPECT_EQ(first->Send("close"), "closed COM3,19200,8E1\r\n");
    // Kept open without clients until the keep-open time has passed.
    EXPECT_EQ(Core.GetPortStatusLine("COM3", false), "Open_x0,19200,8E1,0,\"Modems\"");
    // Four requests for COM3, matching the two opens and the two releases by exit and close.
    EXPECT_EQ(Host.PortGridRequests(), (std::vector<std::string>{"COM3,", "COM3,", "COM3,", "COM3,"}));
}

TEST_F(CommandPort, OpenKyvCloseAndExit)
{
    Start();
    auto client = Connect();
    const std::string peer = client->Peer();
    // "close COM3" fails as well: naming a port does not help a connection that has none open.
    for (const std::string line : {"kyv get 1.769", "dump", "close", "close COM3"})
        EXPECT_EQ(client->Send(line), "error4: Port not open\r\n") << line;

    EXPECT_EQ(client->Send("open com3"), "opened COM3,9600,8N1\r\n");
    EXPECT_TRUE(Logged("Opening COM port COM3,9600,8N1,0"));
    EXPECT_EQ(client->Send("kyv get 1.769"), "value Alpha\r\n");
    // -d2 addresses the second modem, and the parameter may be given by its name in any case
    // instead of by number.
    EXPECT_EQ(client->Send("KYV get -d2 \"modem name\""), "value Beta\r\n");
    EXPECT_EQ(client->Send("kyv set \"Modem Name\" \"New modem 5\""), "value New modem 5\r\n");
    // Read from the simulator itself, so the reply is not merely an echo of the command.
    EXPECT_EQ(Modems.GetValueText(1, kModemName), "New modem 5");
    // A quoted value is a value, whatever it looks like.
    EXPECT_EQ(client->Send("kyv set -d2 1.769 \"-a\""), "value -a\r\n");
    EXPECT_EQ(Modems.GetValueText(2, kModemName), "-a");
    // The same error as without an open port, so a bare "kyv" is judged before the port is looked
    // at.
    EXPECT_EQ(client->Send("kyv"), "error5: Unrecognized command or not enough parameters (kyv)\r\n");

    // close names no port: the one in use is closed.
    EXPECT_EQ(client->Send("close COM9"), "closed COM3,9600,8N1\r\n");
    EXPECT_TRUE(Logged("The command connection " + peer + " closed serial port COM3,9600,8N1"));
    EXPECT_TRUE(Logged("Com Port COM3 Closed"));
    EXPECT_EQ(client->Send("kyv get 1.769"), "error4: Port not open\r\n");

    client->Tcp().Write("quit\r\n");
    EXPECT_EQ(client->ReadToEnd(), "Bye\r\n");
    EXPECT_TRUE(Logged("Connection from " + peer + " closed"));
    // That message belongs to a connection that ends while it still has a port. Here close had
    // released it, so the exit has nothing to report.
    EXPECT_FALSE(LogMentions("stopped using"));
}

TEST_F(CommandPort, OpenGivesItsErrorsAndTakesSpeedAndSettingsWords)
{
    Start();
    auto client = Connect();
    // The error quotes the line as typed; the next check differs only in its capitals.
    EXPECT_EQ(client->Send("open"), "error7: Missing port in open command (open)\r\n");
    EXPECT_EQ(client->Send("OPEN"), "error7: Missing port in open command (OPEN)\r\n");

    // A port without a device is tried five times, each failure told.
    const std::string reply = client->Send("open COM9 \"96 00\"");
    // No prompt stands between the tries, so one ReadReply collects all five and the final error.
    EXPECT_EQ(reply, "opening... try 1 of 5\r\nopening... try 2 of 5\r\nopening... try 3 of 5\r\n"
                     "opening... try 4 of 5\r\nopening... try 5 of 5\r\n"
                     "error6: Cannot open port (open COM9 \"96 00\")\r\n");
    // The quoted speed is one word, and it keeps its quotes in the log.
    EXPECT_TRUE(Logged("Opening COM port COM9,\"96 00\",8N1,0"));
    EXPECT_TRUE(Logged("Port opening failedCOM9,\"96 00\",8N1,0"));
    EXPECT_EQ(client->Send("kyv get 1.769"), "error4: Port not open\r\n");
    // No port name is ever taken as a device.
    EXPECT_EQ(SplitLines(client->Send("open /dev/null")).back(), "error6: Cannot open port (open /dev/null)");

    // Speed and settings are taken by position, and the word behind them is ignored.
    EXPECT_EQ(client->Send("open COM3 19200 8E2 extra"), "opened COM3,19200,8E2\r\n");
    EXPECT_TRUE(Logged("Opening COM port COM3,19200,8E2,0"));
    EXPECT_EQ(client->Send("kyv get 1.769"), "value Alpha\r\n");
}

TEST_F(CommandPort, ASecondOpenReleasesTheFirstPortUse)
{
    Start();
    auto client = Connect();
    const std::string peer = client->Peer();
    EXPECT_EQ(client->Send("open COM3"), "opened COM3,9600,8N1\r\n");
    // A speed without a settings word leaves the settings at 8N1.
    EXPECT_EQ(client->Send("open COM4 4800"), "opened COM4,4800,8N1\r\n");
    EXPECT_TRUE(Logged("The command connection " + peer + " closed serial port COM3,9600,8N1"));
    // The start settings say KeepOpen=0, so COM3 is let go as soon as its one client moves on, and
    // reads "unknown" again.
    EXPECT_EQ(client->Send("portstatus -q"), "COM3,unknown,9600,8N1,0,\"\"\r\nCOM4,Open,4800,8N1,0,\"\"\r\n\r\n");
    // Reopening the same port leaves it held once.
    EXPECT_EQ(client->Send("open COM4"), "opened COM4,9600,8N1\r\n");
    // "Open" and not "Open_x2": the old use is gone before the new one counts. The speed is 9600
    // again, so the port was opened afresh and not shared at 4800.
    EXPECT_EQ(Core.GetPortStatusLine("COM4", true), "Open,9600,8N1,0,\"\"");
}

TEST_F(CommandPort, TheEndOfAConnectionReleasesItsPortUse)
{
    Start();
    // Both endings must free COM3, or the second pass and the status check would find it still
    // held.
    const struct {
        std::string Name;
        bool ClientDrops;
    } endings[] = {{"exit", false}, {"client drops", true}};
    for (const auto& ending : endings) {
        auto client = Connect();
        const std::string peer = client->Peer();
        EXPECT_EQ(client->Send("open COM3"), "opened COM3,9600,8N1\r\n");
        if (ending.ClientDrops) {
            client->Tcp().Disconnect();
        } else {
            client->Tcp().Write("exit\r\n");
            EXPECT_EQ(client->ReadToEnd(), "Bye\r\n");
        }
        // Polled, because the connection thread does this after the client has seen the end or has
        // left.
        ASSERT_TRUE(WaitLogged("The command connection " + peer + " stopped using Port COM3,9600,8N1")) << ending.Name;
        if (ending.ClientDrops) {
            // A dropped connection has a reason behind "closed: ", whereas after exit the line
            // ends with "closed".
            EXPECT_TRUE(LogMentions("Connection from " + peer + " closed: ")) << ending.Name;
        } else {
            EXPECT_TRUE(Logged("Connection from " + peer + " closed")) << ending.Name;
        }
        EXPECT_TRUE(PollUntil([&] { return Core.GetPortStatusLine("COM3", true) == "unknown,9600,8N1,0,\"\""; },
                              kWait))
            << ending.Name;
    }
}

TEST_F(CommandPort, AMachineWithoutSerialPortsListsNone)
{
    // Written without Start, which would add COM3 and COM4. The one device configured has a path
    // that does not exist, so COM1 is not listed.
    WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini", "[Settings]\nCommandModePort=" + Port(CommandPortNumber) +
                                                               "\n[Devices]\nCOM1=" + Machine.File("gone") + "\n");
    Core.LoadSettings();
    auto client = Connect();
    // With no ports the reply still carries its word and the blank behind it, and portstatus sends
    // just its closing empty line.
    EXPECT_EQ(client->Send("portlist"), "portlist \r\n");
    EXPECT_EQ(client->Send("portstatus"), "\r\n");
}

class PasswordCommandPort : public CommandPort {
protected:
    // The blank inside shows that the whole line is the password, not its first word.
    static constexpr char kPassword[] = "s3cret pass";
};

TEST_F(PasswordCommandPort, NoCommandIsServedBeforeTheRightPassword)
{
    const std::string hash = HashPassword(kPassword);
    // The stored password may be a hash or plain text. Each pass reloads the server with one form
    // and expects the same login.
    for (const std::string& stored : {hash, std::string(kPassword)}) {
        Start("Password=" + stored + "\n");
        TCommandClient client(CommandPortNumber);
        // The question follows the greeting with no prompt, since the prompt appears only once the
        // password has been accepted.
        EXPECT_EQ(client.ReadUntil("password: "), kGreeting + "password: ");
        client.Tcp().Write(std::string(kPassword) + "\r\n");
        EXPECT_EQ(client.ReadReply(), "");
        EXPECT_EQ(client.Send("portlist"), "portlist COM3,COM4\r\n");
        EXPECT_FALSE(LogMentions(kPassword));
        EXPECT_FALSE(LogMentions(hash));
    }
}

TEST_F(PasswordCommandPort, AWrongPasswordIsRefusedAndLoggedWithoutIt)
{
    Start("Password=" + HashPassword(kPassword) + "\n");
    // The last attempt would become the right password if the backspace were applied: "s3cret"
    // loses its "t" and gets it back. It is refused, so a password is compared as sent, without
    // line editing. The third shows that a trailing blank counts too.
    for (const std::string attempt : {"portlist", "s3cret", "s3cret pass ", "", "s3cret\bt pass"}) {
        TCommandClient client(CommandPortNumber);
        EXPECT_EQ(client.ReadUntil("password: "), kGreeting + "password: ");
        client.Tcp().Write(attempt + "\r\n");
        // One wrong line ends the connection; there is no second try.
        EXPECT_EQ(client.ReadToEnd(), "error Wrong password\r\n") << attempt;
        EXPECT_TRUE(WaitLogged("Connection from " + client.Peer() + " closed: wrong password"));
        // An empty text is found in any line, so this check would fail for the empty attempt.
        if (!attempt.empty()) {
            EXPECT_FALSE(LogMentions(attempt)) << attempt;
        }
    }
    EXPECT_FALSE(LogMentions(kPassword));
    // A line over the length limit is no password, whatever it begins with.
    TCommandClient client(CommandPortNumber);
    client.ReadUntil("password: ");
    // The line begins with the right password, but the blanks alone already fill MaxLineLength,
    // which puts the whole over the limit.
    client.Tcp().Write(kPassword + std::string(TCommandConnection::MaxLineLength, ' ') + "\r\n");
    EXPECT_EQ(client.ReadToEnd(), "error Wrong password\r\n");
}

TEST_F(PasswordCommandPort, AClientThatGivesNoPasswordIsClosed)
{
    // Set before the client connects, so that its login runs under the short limit.
    Core.LoginTimeoutMs = 300;
    Start("Password=" + HashPassword(kPassword) + "\n");
    TCommandClient client(CommandPortNumber);
    EXPECT_EQ(client.ReadUntil("password: "), kGreeting + "password: ");
    // No line end follows, so the server has no complete password; bytes alone do not keep the
    // connection open beyond the limit.
    client.Tcp().Write("s3cret");
    EXPECT_EQ(client.ReadToEnd(), "");
    // The log gives the limit in whole seconds, rounded up: 300 ms reads as 1 s.
    EXPECT_TRUE(WaitLogged("Connection from " + client.Peer() + " closed: no password within 1 s"));
}

// A local IPv4 address of this machine other than loopback; "" when there is none.
std::string OtherLocalAddress()
{
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return "";
    std::string found;
    // Stops at the first address that fits, as one is enough.
    for (const ifaddrs* each = addresses; each && found.empty(); each = each->ifa_next) {
        // An interface may have no address at all, and then ifa_addr is null. It must be tested
        // before its family is read.
        if (!each->ifa_addr || each->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(each->ifa_addr)->sin_addr;
        char text[INET_ADDRSTRLEN] = {};
        if ((ntohl(address.s_addr) >> 24) != 127 && inet_ntop(AF_INET, &address, text, sizeof text))
            found = text;
    }
    // The list belongs to the caller and is freed once, after the loop; found holds its own copy
    // of the text.
    freeifaddrs(addresses);
    return found;
}

TEST_F(PasswordCommandPort, RawPortsServeOnlyThisMachineWhileAPasswordIsSet)
{
    const std::string otherAddress = OtherLocalAddress();
    if (otherAddress.empty())
        GTEST_SKIP() << "this machine has no address but loopback";
    const uint16_t rawPort = FreeTcpPort();
    // The pass without a password stands first. The notice checked below must be absent there, and
    // a line logged by an earlier pass could still be in the log.
    const struct {
        bool PasswordSet;
        std::string Host;
        bool Refused;
    } cases[] = {{false, otherAddress, false}, {true, "127.0.0.1", false}, {true, otherAddress, true}};
    for (const auto& each : cases) {
        Start(std::string(each.PasswordSet ? "Password=" + std::string(kPassword) + "\n" : "Password=\n") +
                  "Ports=COM3\n",
              "[COM3]\nIPPort=" + Port(rawPort) + "\n");
        EXPECT_EQ(Logged("A password is set: Raw KYV connections are accepted from loopback addresses only"),
                  each.PasswordSet);
        TTcpClient raw;
        // The connect itself succeeds even for a client to be refused, so the log is what tells
        // the outcome.
        raw.Connect(each.Host, rawPort, kWait);
        // Connecting to one of the machine's own addresses uses that address as the source too, so
        // the peer is the host plus the client's local port. It is read before Disconnect, while
        // the socket is open.
        const std::string peer = each.Host + ":" + Port(raw.LocalPort());
        raw.Disconnect();
        // The blank behind the peer keeps port 1234 from matching 12345. Waiting for this line
        // first also gives meaning to the check below when no refusal is expected.
        ASSERT_TRUE(WaitLogged("Connection from " + peer + " ")) << each.Host;
        EXPECT_EQ(Logged("Connection from " + peer + " refused: while a password is set, Raw KYV connections are "
                         "accepted from loopback addresses only"),
                  each.Refused)
            << each.Host;
    }
}

} // namespace
