// The server core with its listener: loading the settings binds the command port and the raw
// ports, each on its own, on free ports of this machine.
#include "ServerCore.h"

#include "ComPort2006.h"
#include "FileSizeLimit.h"
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "support/RecordingServerHost.h"
#include "ScriptedUserInteraction.h"
#include "SerialDevicePty.h"
#include "TcpClient.h"
#include "TestFolders.h"
#include "PollUntil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr int kWait = 5000;

std::string Port(uint16_t port) { return std::to_string(port); }

// Runs the core with its real listener on free ports. A test writes the settings file, calls
// Core.LoadSettings and then compares three views of the result: the ports the core reports, the
// lines it logged and whether a connection is really accepted.
class ListeningServer : public testing::Test {
protected:
    void WriteIni(const std::string& text) const { WriteTextFile(IniPath(), text); }
    std::string IniPath() const { return Home.TiraxFolder() + "/Portova/1.0.ini"; }
    // Reads the file from disk again, so it shows what was saved and not what the core holds in
    // memory. The default tells a missing key from one with an empty value.
    std::string Saved(const std::string& section, const std::string& name) const
    {
        return TMemIniFile(IniPath()).ReadString(section, name, "<missing>");
    }
    std::vector<std::string> Log()
    {
        Core.MoveQueuedLogLines();
        return Core.GetLogLines();
    }
    bool Logged(const std::string& text) { return HasLogLineEndingWith(Log(), " " + text); }
    // For lines that connection threads log: the log queue tells no one, so it is looked at
    // every few milliseconds.
    bool WaitLogged(const std::string& text) { return PollUntil([&] { return Logged(text); }, kWait); }
    // Opens a real connection and drops it on return. The server may log such a visit, so a test
    // that counts log lines has to fetch the log before calling this.
    static bool Accepts(uint16_t port)
    {
        TTcpClient client;
        try {
            client.Connect("127.0.0.1", port, kWait);
            return true;
        } catch (const ETcpError&) {
            return false;
        }
    }

    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder Machine;
    // Stands in for the user: it records the messages and questions of the core and answers from
    // the queued replies, so no test stops at a dialog.
    std::shared_ptr<ScriptedUserInteraction> Ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction UiScope{Ui};
    TRecordingServerHost Host;
    // Has to stay below Host and Machine, which its initializer uses.
    TServerCore Core{Host, TDeviceFolders{Machine.File("dev"), Machine.File("tty")}};
    const uint16_t CommandPort = FreeTcpPort();
};

TEST_F(ListeningServer, AFirstStartListensOnTheCommandPortAndProposesTheDevices)
{
    // An empty ordinary file is enough here, since the proposal goes by the names in the device
    // folder and this test never opens the device.
    WriteTextFile(Machine.File("dev/ttyUSB0"), "");
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\n");
    Core.LoadSettings();

    EXPECT_EQ(Core.ListenerPorts(), std::vector<uint16_t>{CommandPort});
    EXPECT_EQ(Core.PortSettings().GetRows().size(), 2u);
    const auto log = Log();
    // The exact count shows that nothing else was logged, and as an assertion it guards the
    // indexes below.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "TIRAX Serial Server ready.");
    EXPECT_NE(log[1].find(" KYV ID File Version: "), std::string::npos);
    EXPECT_TRUE(log[2].ends_with(" Accepting Command connections on IP port " + Port(CommandPort)));
    EXPECT_EQ(Saved("Devices", "COM1"), Machine.File("dev/ttyUSB0"));
    // Beyond the saved entry, the proposal is in use at once: the name COM1 already leads to the
    // device without another load.
    EXPECT_EQ(ComDevicePath(1), Machine.File("dev/ttyUSB0"));
    EXPECT_EQ(Core.GetSerialPortList(), "COM1");
    EXPECT_TRUE(Accepts(CommandPort));
}

// A proposal that cannot be saved still names the devices; the next start proposes again.
TEST_F(ListeningServer, ProposedDevicesThatCannotBeSavedAreLoggedAndUsed)
{
    WriteTextFile(Machine.File("dev/ttyUSB0"), "");
    const std::string settings = "[Settings]\nCommandModePort=" + Port(CommandPort) + "\n";
    WriteIni(settings);
    {
        // The limit equals the size of the present file, so the old content fits but one more byte
        // does not, and saving the proposed devices has to fail. The block ends the limit right
        // after loading, before anything else is written.
        TFileSizeLimit limit(settings.size());
        Core.LoadSettings();
    }
    EXPECT_EQ(Core.GetSerialPortList(), "COM1");
    EXPECT_EQ(ComDevicePath(1), Machine.File("dev/ttyUSB0"));
    // The failed save must leave the file as it was, neither cut short nor half written.
    EXPECT_EQ(ReadTextFile(IniPath()), settings);
    const auto log = Log();
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) {
                               return line.find(" Could not save the proposed serial devices in the settings: ") !=
                                      std::string::npos;
                           }),
              log.end());
    EXPECT_TRUE(Logged("Accepting Command connections on IP port " + Port(CommandPort)));
    EXPECT_TRUE(Accepts(CommandPort));
}

// Hand-written settings: a byte-order mark before [Settings], a plain password. The file is read
// once, the password replaced by its hash in it at once, with the file's mode kept.
TEST_F(ListeningServer, APlainPasswordIsReplacedByItsHashWhenLoaded)
{
    // The last hex escape ends at the bracket because that is no hexadecimal digit; text starting
    // with a digit or a letter from A to F would be drawn into it.
    WriteIni("\xEF\xBB\xBF[Settings]\nCommandModePort=" + Port(CommandPort) + "\nPassword=open sesame\n[Devices]\n");
    ASSERT_EQ(chmod(IniPath().c_str(), 0640), 0);
    Core.LoadSettings();
    EXPECT_EQ(Core.ListenerPorts(), std::vector<uint16_t>{CommandPort});
    const std::string stored = Saved("Settings", "Password");
    EXPECT_TRUE(IsPasswordHash(stored)) << stored;
    // Memory and file have to hold the same hash, or a later save would write a different one.
    EXPECT_EQ(Core.GetSettings().Password, stored);
    // The user's password stays the same; only its stored form has changed.
    EXPECT_TRUE(Core.CheckPassword("127.0.0.1", "open sesame"));
    struct stat info{};
    ASSERT_EQ(stat(IniPath().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions, here read and write
    // for the owner and read for the group.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ListeningServer, ACommandPortInUseLeavesTheRawPortsServed)
{
    // Keeps the command port bound until the test ends, so the core cannot get it at any point.
    TTcpServer otherInstance;
    ASSERT_TRUE(otherInstance.Start({CommandPort}).empty());
    // Picked after the command port is taken, so the two cannot be the same number.
    const uint16_t rawPort = FreeTcpPort();
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\nPorts=COM1\n[COM1]\nIPPort=" + Port(rawPort) + "\n");
    Core.LoadSettings();

    const auto calls = Ui->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].messageKind, UserInteraction::MessageKind::Error);
    EXPECT_NE(calls[0].text.find(Port(CommandPort)), std::string::npos);
    const auto log = Log();
    // The lines are counted from the end, whatever was logged before them. Fewer than three would
    // make the unsigned subtraction wrap around, so this has to stop the test.
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(log[log.size() - 3].ends_with(" Accepting Raw KYV connections for COM1 on IP port " + Port(rawPort)));
    EXPECT_TRUE(log[log.size() - 2].ends_with(" Could not start server, is another instance already running?"));
    EXPECT_TRUE(log[log.size() - 1].ends_with(" Server inactive. Please close all instances and retry."));
    EXPECT_EQ(Core.ListenerPorts(), std::vector<uint16_t>{rawPort});
    EXPECT_TRUE(Accepts(rawPort));
}

TEST_F(ListeningServer, ARawPortInUseLeavesTheOtherPortsServed)
{
    const uint16_t takenPort = FreeTcpPort();
    TTcpServer otherProgram;
    ASSERT_TRUE(otherProgram.Start({takenPort}).empty());
    // Chosen while the other program already holds takenPort, so it cannot come out as the same
    // number.
    const uint16_t freePort = FreeTcpPort();
    // Three rows with three outcomes: a port in use, a free one and a text that is no number. Only
    // the middle one may end up among the listener's ports.
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\nPorts=COM1,COM2,COM3\n[COM1]\nIPPort=" +
             Port(takenPort) + "\n[COM2]\nIPPort=" + Port(freePort) + "\n[COM3]\nIPPort=abc\n");
    Core.LoadSettings();

    // A raw port in use is only logged, whereas a command port in use also brings up an error
    // message.
    EXPECT_TRUE(Ui->Calls().empty());
    EXPECT_TRUE(Logged("Could not start listening to IP port " + Port(takenPort)));
    EXPECT_TRUE(Logged("Accepting Raw KYV connections for COM2 on IP port " + Port(freePort)));
    EXPECT_TRUE(Logged("Accepting Command connections on IP port " + Port(CommandPort)));
    EXPECT_EQ(Core.ListenerPorts(), (std::vector<uint16_t>{CommandPort, freePort}));
}

TEST_F(ListeningServer, SavingBindsExactlyTheNewPortsAndCancellingRestoresTheSavedOnes)
{
    const uint16_t oldRawPort = FreeTcpPort();
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\nPorts=COM1\n[COM1]\nIPPort=" +
             Port(oldRawPort) + "\n");
    Core.LoadSettings();
    ASSERT_EQ(Core.ListenerPorts(), (std::vector<uint16_t>{CommandPort, oldRawPort}));

    // The new ports are picked while the old ones are still bound, so all four numbers differ and
    // a check cannot succeed through the wrong listener.
    const uint16_t newCommandPort = FreeTcpPort();
    const uint16_t newRawPort = FreeTcpPort();
    TServerSettings settings = Core.GetSettings();
    settings.CommandModePort = Port(newCommandPort);
    Core.SetSettings(settings);
    // Row 1 is COM1, the first port, and column 3 its IP port; the saved IPPort value below
    // confirms this.
    Core.PortSettings().SetCell(1, 3, Port(newRawPort));
    // The answer has to be queued before the click, because the question is asked and answered
    // inside that call.
    Ui->QueueYesNo(true);
    Core.ButtonSaveClick();

    EXPECT_EQ(Core.ListenerPorts(), (std::vector<uint16_t>{newCommandPort, newRawPort}));
    // The reported list alone would not show that the old sockets are closed, so connections are
    // tried as well.
    EXPECT_FALSE(Accepts(CommandPort));
    EXPECT_FALSE(Accepts(oldRawPort));
    EXPECT_TRUE(Accepts(newCommandPort));
    EXPECT_TRUE(Logged("Removed RAW port mapping on IP port " + Port(oldRawPort)));
    EXPECT_TRUE(Logged("Accepting Raw KYV connections for COM1 on IP port " + Port(newRawPort)));
    EXPECT_EQ(Saved("Settings", "CommandModePort"), Port(newCommandPort));
    EXPECT_EQ(Saved("COM1", "IPPort"), Port(newRawPort));
    EXPECT_EQ(Ui->Texts().back(), "Settings saved");

    // An edit that is never saved. Cancelling has to bring back newRawPort from the file, not the
    // port from the start of the test.
    Core.PortSettings().SetCell(1, 3, "");
    Ui->QueueYesNo(true);
    Core.ButtonCancelClick();
    EXPECT_EQ(Core.GetMappedPort(newRawPort), "COM1");
    EXPECT_EQ(Core.ListenerPorts(), (std::vector<uint16_t>{newCommandPort, newRawPort}));
    EXPECT_EQ(Ui->Texts().back(), "Settings restored from registry");
    EXPECT_EQ(Host.PortGridRequests(), (std::vector<std::string>{"", ""}));
}

TEST_F(ListeningServer, CommandClientsAreGreetedAndRawClientsLoggedWithTheirSerialPort)
{
    const uint16_t rawPort = FreeTcpPort();
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\nPorts=COM1\n[COM1]\nIPPort=" + Port(rawPort) + "\n");
    Core.LoadSettings();

    TTcpClient command;
    command.Connect("127.0.0.1", CommandPort, kWait);
    EXPECT_EQ(command.ReadLn(kWait), "Server ready. Type \"help\" or \"?\" for help. ");
    EXPECT_EQ(command.ReadLn(kWait), "TELNET control codes must be disabled. (Set terminal type to 'raw')");
    // The client's local port makes the line unique to this connection.
    EXPECT_TRUE(WaitLogged("Got Connection on port 127.0.0.1:" + Port(CommandPort) + " from 127.0.0.1:" +
                           Port(command.LocalPort())));

    TTcpClient raw;
    raw.Connect("127.0.0.1", rawPort, kWait);
    // COM1 has no device here, so the mapping is logged whether or not the serial port can be
    // opened.
    EXPECT_TRUE(WaitLogged("Got Connection on port 127.0.0.1:" + Port(rawPort) + " from 127.0.0.1:" +
                           Port(raw.LocalPort()) + " mapped to COM1"));
}

TEST_F(ListeningServer, PortListAndInUseTestGoThroughTheDeviceMap)
{
    SerialDevicePty line1;
    SerialDevicePty line2;
    // The entries are out of order and COM10 names a file that does not exist. The list below
    // comes out sorted and without COM10.
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\n[Devices]\nCOM2=" + line2.DevicePath() +
             "\nCOM1=" + line1.DevicePath() + "\nCOM10=" + Machine.File("dev/ttyUSB9") + "\n");
    Core.LoadSettings();

    EXPECT_EQ(Core.GetSerialPortList(), "COM1,COM2");
    EXPECT_FALSE(Core.IsPortInUse("COM1"));
    // A second opener of the same device, which makes COM1 count as in use while COM2 stays free.
    SerialDevice otherProgram;
    ASSERT_TRUE(otherProgram.Open(line1.DevicePath()));
    EXPECT_TRUE(Core.IsPortInUse("COM1"));
    EXPECT_FALSE(Core.IsPortInUse("COM2"));
    // A port that cannot be reached counts as in use too, both with a missing device file, as
    // here, and with no entry at all, as COM5 below.
    EXPECT_TRUE(Core.IsPortInUse("COM10"));
    EXPECT_TRUE(Core.IsPortInUse("COM5"));
}

TEST_F(ListeningServer, ALogLimitOfZeroEmptiesTheLogAtEveryTick)
{
    WriteIni("[Settings]\nCommandModePort=" + Port(CommandPort) + "\nLogSize=0\n");
    Core.LoadSettings();
    // The first tick clears away the lines logged while loading, so that only the two queued below
    // can appear.
    Core.Timer1Timer();
    Core.QueueLogLine("one");
    Core.QueueLogLine("two");
    Core.Timer1Timer();
    // A tick empties the shown log before it moves the queued lines in, so new lines stay visible
    // for one tick even with a limit of 0. GetLogLines is called directly because the helper Log
    // would move the queue itself.
    EXPECT_EQ(Core.GetLogLines(), (std::vector<std::string>{"one", "two"}));
    Core.Timer1Timer();
    EXPECT_TRUE(Core.GetLogLines().empty());
}

} // namespace
