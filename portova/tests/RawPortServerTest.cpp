// Raw TCP ports of the serial server as their clients see them: frames relayed to simulated
// modems on a pseudo-terminal and back, the core library's raw translator on such a port, the
// port shared with command clients, and the traffic dump that holds the port until it ends.
#include "ServerCore.h"

#include "CommPortHolder.h"
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KYVCommModule.h"
#include "KyvSimulator.h"
#include "ScriptedUserInteraction.h"
#include "SimClient.h"
#include "TcpClient.h"
#include "TestFolders.h"
#include "TiraxBase.h"
#include "PollUntil.h"
#include "support/RecordingServerHost.h"
#include "support/ServerClients.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Upper limit for a wait, not a delay: the polling helpers return as soon as their condition
// holds, so only a failing test takes this long.
constexpr int kWait = 10000;
constexpr uint16_t kAttached = 1;
constexpr uint16_t kRadioModem = 2;
const std::string kPrompt = "\r\n> ";

std::string Port(uint16_t port) { return std::to_string(port); }

bool IsReplyTo11(const TKYVPacket& frame) { return frame.GetReqID() == 11; }

// Takes its own copy of the bytes because ParseData removes the frame it parsed from the string it
// is given. Callers still need theirs afterwards for comparisons.
std::string FrameText(std::string bytes)
{
    TKYVPacket frame;
    EXPECT_EQ(frame.ParseData(bytes), prOK);
    return frame.GetText();
}

// Runs a whole server core against simulated modems. A test calls Start or StartWithRawPort, which
// writes the settings file and loads it, then connects to CommandPortNumber or RawPortNumber over
// real sockets. Results are checked in three places: what the client received, what the modems
// logged and what the server logged.
class RawPorts : public testing::Test {
protected:
    // The two modems get different names, so the value in a reply tells which one answered:
    // "Alpha" for address 1, "Beta" for address 2.
    RawPorts()
    {
        Modems.SetRadioDelay(50);
        Modems.SetValueText(kAttached, KyvSimModemName, "Alpha");
        Modems.SetValueText(kRadioModem, KyvSimModemName, "Beta");
    }
    ~RawPorts() override
    {
        // The listener stops before the holders go, so that no connection opens or uses a port
        // while the list is being emptied. The holder list is reached through a free function and
        // not through Core, so holders left in it would carry over into the next test.
        Core.StopListener();
        // Held until the destructor body ends, so the whole loop sees a list that no other thread
        // changes.
        TMCSAutoReleaser listLock(&HolderListLock());
        while (!holder_vector().empty())
            DestroyHolder(holder_vector().front());
    }

    // COM3 leads to the simulated modems; COM5 has no device. Ports close as their last client
    // leaves.
    void Start(const std::string& settings, const std::string& sections)
    {
        // The pieces are joined without separators: each line in settings and sections has to end
        // with a line break, or the next key or section heading would run into it. The device path
        // comes from StartPty, so the file can only be written once the pseudo-terminal exists.
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                      "[Settings]\n" + settings + "CommandModePort=" + Port(CommandPortNumber) + "\nKeepOpen=0\n" +
                          sections + "[Devices]\nCOM3=" + Modems.StartPty() + "\n");
        Core.LoadSettings();
    }
    // The row's 19200,8E2 differs from the 9600,8N1 that a raw client gets when it is first to
    // open the port, so a status line shows which of the two is in effect.
    void StartWithRawPort(const std::string& settings = "")
    {
        Start(settings + "Ports=COM3\n", "[COM3]\nBPS=19200\nSettings=8E2\nIPPort=" + Port(RawPortNumber) + "\n");
    }

    std::vector<std::string> Log()
    {
        // New lines wait in a queue until they are moved. Without this step GetLogLines would miss
        // what the connection threads have logged since the last call.
        Core.MoveQueuedLogLines();
        return Core.GetLogLines();
    }
    // The space in front makes the text start after a gap, so an expected line does not match the
    // tail of a longer word.
    bool Logged(const std::string& text) { return HasLogLineEndingWith(Log(), " " + text); }
    bool WaitLogged(const std::string& text) { return PollUntil([&] { return Logged(text); }, kWait); }
    // Works on the entries as they are at this moment and does not wait, so callers first wait for
    // something that shows the exchange is over, such as the reply.
    size_t Count(TKyvSimEvent event) const
    {
        const auto entries = Modems.Log().Entries();
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                                 [event](const TKyvSimLogEntry& entry) { return entry.Event == event; }));
    }
    std::string Status() const { return Core.GetPortStatusLine("COM3", true); }

    // Before the modems, which take their parameters from it.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Machine;
    std::shared_ptr<ScriptedUserInteraction> Ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction UiScope{Ui};
    // Mutable because the const helper Count reads the log through it.
    mutable TKyvSimulator Modems;
    TRecordingServerHost Host;
    // Members are initialized in the order of declaration, so Host and Machine have to stand above
    // Core, whose initializer uses them. The device folders lie in a temporary folder, which keeps
    // the serial devices of the real machine out of the tests.
    TServerCore Core{Host, TDeviceFolders{Machine.File("dev"), Machine.File("tty")}};
    const uint16_t CommandPortNumber = FreeTcpPort();
    const uint16_t RawPortNumber = FreeTcpPort();
};

TEST_F(RawPorts, FramesGoToTheLineAndTheirRepliesComeBack)
{
    StartWithRawPort("ExtraLogs=1\n");
    auto raw = std::make_unique<TRawClient>(RawPortNumber);
    // Taken while the client exists; the log line checked after raw.reset() still needs it.
    const std::string peer = raw->Peer();
    // Noise first, then a frame in many segments.
    raw->Send("\x01noise\x03");
    // A reply carries the request's ID plus one: request 10 is answered by 11, and the set with ID
    // 12 further down by 13.
    const std::string request = GetValFrame(10, 0, 0, KyvSimModemName);
    // One byte per send with a pause between them makes it likely that the server reads the frame
    // in pieces and has to join them before it can relay it.
    for (const char byte : request) {
        raw->Send(std::string(1, byte));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto reply = raw->NextFrame(kWait);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetReqID(), 11);
    EXPECT_EQ(reply->GetParameter()->GetValue(), "Alpha");
    // One frame received and no bad data means that the noise was dropped in the server and the
    // single bytes reached the modem as one whole frame.
    EXPECT_EQ(Count(TKyvSimEvent::Received), 1u);
    EXPECT_EQ(Count(TKyvSimEvent::BadData), 0u);
    // The port opens as it stands, whatever the table says.
    EXPECT_EQ(Status(), "Open,9600,8N1," + Port(RawPortNumber) + ",\"\"");

    raw->Send(SetValFrame(12, kRadioModem, 0, KyvSimModemName, "Mast 5"));
    reply = raw->NextFrame(kWait);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetReqID(), 13);
    EXPECT_EQ(reply->GetParameter()->GetValue(), "Mast 5");
    // Asks the modem itself, since the reply alone would not prove that the value was stored at
    // the radio modem's address.
    EXPECT_EQ(Modems.GetValueText(kRadioModem, KyvSimModemName), "Mast 5");

    // Only this check waits, because the connection's thread may log after the client already has
    // its reply. The checks below look once and rely on their lines being queued by then.
    EXPECT_TRUE(WaitLogged("Got KYV: " + reply->GetText()));
    EXPECT_TRUE(Logged("Sent KYV: " + FrameText(request)));
    EXPECT_TRUE(Logged("COM3 SENT KYV DATA: " + TiraxBase::EncodeEscapedText(request, 4, "")));
    EXPECT_TRUE(Logged("COM3 GOT KYV DATA: " + TiraxBase::EncodeEscapedText(reply->GetData(), 4, "")));

    raw.reset();
    EXPECT_TRUE(WaitLogged("Connection from " + peer + " closed: Connection closed"));
    // With KeepOpen=0 the port closes after its only client, and the status falls back to the
    // row's settings. The closing runs on the connection's thread, hence the polling.
    EXPECT_TRUE(PollUntil([&] { return Status() == "unknown,19200,8E2," + Port(RawPortNumber) + ",\"\""; }, kWait));
    // One request when the port opened, with the settings in use, and one when it closed, with
    // nothing after the comma.
    EXPECT_EQ(Host.PortGridRequests(), (std::vector<std::string>{"COM3,9600,8N1", "COM3,"}));
}

TEST_F(RawPorts, ARawClientSharesAPortThatACommandClientOpened)
{
    StartWithRawPort();
    TTerminal terminal(CommandPortNumber);
    // 7E1 matches neither the row's 8E2 nor the 8N1 of a port that a raw client opens, so the
    // status below shows that the raw client joined without changing the settings.
    EXPECT_EQ(terminal.Send("open COM3 19200 7E1"), "opened COM3,19200,7E1" + kPrompt);
    TRawClient raw(RawPortNumber);
    raw.Send(GetValFrame(10, kRadioModem, 0, KyvSimModemName));
    const auto reply = raw.NextFrame(kWait);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetParameter()->GetValue(), "Beta");
    // Has to be read while both clients are connected: x2 counts the terminal and the raw client.
    EXPECT_EQ(Status(), "Open_x2,19200,7E1," + Port(RawPortNumber) + ",\"\"");
    EXPECT_EQ(terminal.Send("kyv get 1.769"), "value Alpha" + kPrompt);
}

TEST_F(RawPorts, TheRawTranslatorReadsAndWritesValuesThroughARawPort)
{
    StartWithRawPort();
    TKYVCommModule module;
    module.Connection.ConnectionStyle = csDirectPort;
    module.Connection.Address = "127.0.0.1";
    module.Connection.IPPort = RawPortNumber;
    module.Connection.MasterAddress = kAttached;
    ASSERT_TRUE(module.Connect(false));

    // Address 0 reaches the modem set as MasterAddress, so it returns the name of modem 1.
    EXPECT_EQ(module.GetValue(0, KyvSimModemName), "Alpha");
    EXPECT_EQ(module.GetValue(kRadioModem, KyvSimModemName), "Beta");
    EXPECT_TRUE(module.SetValue(kRadioModem, KyvSimModemName, "Mast 5"));
    EXPECT_EQ(Modems.GetValueText(kRadioModem, KyvSimModemName), "Mast 5");
    // A read-all is a command set: the relay runs on to the end of the list.
    const TdKYVValues values = module.GetAllValues(0, false);
    ASSERT_GT(values.size(), 10u);
    EXPECT_NE(std::find_if(values.begin(), values.end(),
                           [](const TKYVValue& value) { return value.Id == KyvSimModemName && value.Value == "Alpha"; }),
              values.end());
    EXPECT_EQ(values.back().Id, KyvSimEndOfList);
    // A plain get after the list shows that the connection is still in step: a frame left over
    // from the list would be taken for this answer or delay it.
    EXPECT_EQ(module.GetValue(0, KyvSimSerialNumber), Modems.GetValueText(kAttached, KyvSimSerialNumber));
}

TEST_F(RawPorts, RawConnectionsAreServedForTheFirstRowOfTheirPort)
{
    // Each case changes what could lead the connection elsewhere: two rows with one raw port, a
    // raw port that is also the command port, and a password that the client never sends. COM3 is
    // the first row in all of them.
    const struct {
        std::string Name;
        std::string Settings;
        std::string Sections;
        bool OnCommandPort;
    } cases[] = {
        {"raw port of two rows", "Ports=COM3,COM5\n",
         "[COM3]\nIPPort=" + Port(RawPortNumber) + "\n[COM5]\nIPPort=" + Port(RawPortNumber) + "\n", false},
        {"raw port equal to the command port", "Ports=COM3\n", "[COM3]\nIPPort=" + Port(CommandPortNumber) + "\n",
         true},
        {"this machine while a password is set", "Password=road pass\nPorts=COM3\n",
         "[COM3]\nIPPort=" + Port(RawPortNumber) + "\n", false},
    };
    // The cases share one core, so every pass after the first also loads new settings into a
    // server that is already running.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        Start(each.Settings, each.Sections);
        // Without this the wait for one sent frame would be met at once by the reply of the
        // previous case.
        Modems.Log().Clear();
        TRawClient raw(each.OnCommandPort ? CommandPortNumber : RawPortNumber);
        raw.Send(GetValFrame(10, 0, 0, KyvSimModemName));
        // No greeting or prompt: the reply frame is all the client gets.
        ASSERT_TRUE(Modems.Log().WaitForCount(TKyvSimEvent::Sent, 1, kWait));
        const auto entries = Modems.Log().Entries();
        const auto sent = std::find_if(entries.begin(), entries.end(),
                                       [](const TKyvSimLogEntry& entry) { return entry.Event == TKyvSimEvent::Sent; });
        ASSERT_NE(sent, entries.end());
        const std::string reply = sent->Bytes;
        // Reads exactly as many bytes as the modem sent. A greeting would come first and spoil the
        // comparison; a prompt after the frame would show up in the short read that follows.
        EXPECT_EQ(raw.ReadBytes(reply.size(), kWait), reply);
        EXPECT_EQ(raw.ReadSome(50), "");
        EXPECT_NE(FrameText(reply).find("Alpha"), std::string::npos);
        EXPECT_TRUE(WaitLogged("from " + raw.Peer() + " mapped to COM3"));
    }
}

TEST_F(RawPorts, APortThatCannotBeOpenedEndsTheConnectionWithBye)
{
    // COM5 has a row but no entry under [Devices], so every try to open it fails.
    Start("Ports=COM5\n", "[COM5]\nIPPort=" + Port(RawPortNumber) + "\n");
    TRawClient raw(RawPortNumber);
    // Reads until the server closes the connection, so the comparison covers everything the client
    // was ever sent.
    EXPECT_EQ(raw.ReadToEnd(), "opening... try 1 of 5\r\nopening... try 2 of 5\r\nopening... try 3 of 5\r\n"
                               "opening... try 4 of 5\r\nopening... try 5 of 5\r\nBye\r\n");
    EXPECT_TRUE(raw.Closed);
    EXPECT_TRUE(WaitLogged("Failed to open mux for raw connection! IP port: " + Port(RawPortNumber) +
                           " Serial port: COM5"));
}

// Whether the dumping terminal typed something or not, its leaving ends the dump, and only then
// do the port's other clients reach the line.
TEST_F(RawPorts, ADumpHoldsThePortUntilItsClientLeaves)
{
    StartWithRawPort();
    // Both passes use the same server, so the second one also shows that the first dump released
    // the port.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed before leaving" : "left without a word");
        Modems.Log().Clear();
        // Held by pointer so that the test can choose the moment the terminal leaves.
        auto dumping = std::make_unique<TTerminal>(CommandPortNumber);
        EXPECT_EQ(dumping->Send("open COM3"), "opened COM3,19200,8E2" + kPrompt);
        // Written directly, as no prompt follows this command that Send could return with.
        dumping->Link.Write("dump\r\n");
        EXPECT_EQ(dumping->ReadUntil("\r\n"),
                  "Dump started. No further commands possible. Exit your terminal to stop.\r\n");
        TKyvSimFaults unsolicited;
        unsolicited.UnsolicitedIntervalMs = 50;
        Modems.SetModemFaults(kAttached, unsolicited);
        // The dump shows each frame as two lines, first the escaped bytes and then the decoded
        // text.
        const std::string dataLine = dumping->ReadUntil("\r\n");
        const std::string textLine = dumping->ReadUntil("\r\n");
        EXPECT_EQ(dataLine.rfind("COM3 GOT KYV DATA: \\02", 0), 0u) << dataLine;
        EXPECT_EQ(textLine.rfind("Got KYV packet: ", 0), 0u) << textLine;
        EXPECT_NE(textLine.find("Alarm Status"), std::string::npos) << textLine;

        // Opening the port still works during a dump; only an exchange on the line has to wait.
        // Two clients now queue up, one with a text command and one with a raw frame.
        TTerminal waiting(CommandPortNumber);
        EXPECT_EQ(waiting.Send("open COM3"), "opened COM3,19200,8E2" + kPrompt);
        waiting.Link.Write("kyv get 1.769\r\n");
        TRawClient raw(RawPortNumber);
        raw.Send(GetValFrame(10, 0, 0, KyvSimModemName));
        // Neither request may reach a modem while the dump runs, so here the wait is expected to
        // run out.
        EXPECT_FALSE(Modems.Log().WaitForCount(TKyvSimEvent::Received, 1, 300));
        EXPECT_EQ(waiting.Link.ReadAvailable(0), "");

        Modems.SetModemFaults(kAttached, std::nullopt);
        // In this pass the server finds unread input in the connection before it finds its end,
        // and has to notice the leaving all the same.
        if (typed)
            dumping->Link.Write("help\r\nkyv get 1.769\r\n");
        dumping.reset();
        EXPECT_EQ(waiting.ReadUntil(kPrompt), "value Alpha" + kPrompt);
        // Unsolicited frames may be relayed ahead of the reply, so frames are collected up to ID
        // 11 and only the last one is checked.
        const auto frames = raw.FramesUntil(IsReplyTo11, kWait);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back()->GetReqID(), 11);
        EXPECT_EQ(frames.back()->GetParameter()->GetValue(), "Alpha");
        // Both waiting requests become free to run at the same moment. No overlap means that the
        // second was sent only after the first exchange had ended.
        EXPECT_EQ(Modems.Log().CountOverlappingRequests(), 0u);
    }
    EXPECT_TRUE(Logged("COM3: Dumping port traffic"));
}

} // namespace
