// The local serial server path of the communication module: looked for, started hidden from the
// program's folder, waited for. Holds the resource lock of the serial server (file name).
#include "KYVCommModule.h"
#include "TiraxBase.h"

#include "FreeTcpPort.h"
#include "ProcessTools.h"
#include "ProgramFolder.h"
#include "TestFolders.h"
#include "support/CommModuleProbe.h"
#include "support/CommandPortStandIn.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

// Limits both the module's wait for the server and the test's wait for the script's note.
constexpr int kWaitMs = 5000;

// A stand-in serial server: a script named portova that notes its pid and arguments in the file
// "started", then serves the command port with the greeting, the prompt and "opened".
std::string StandInServerScript(uint16_t port)
{
    // The note is written under another name and then renamed, so whoever sees "started" finds it
    // complete. It comes before the socket is opened and thus proves that the process runs, not
    // that it accepts connections yet. The path is relative, so finding the file in the program
    // folder also shows that the server was started with that working directory.
    return "#!/usr/bin/perl\n"
           "use strict; use warnings; use IO::Socket::INET;\n"
           "open(my $info, '>', 'started.tmp') or die; print $info \"$$ @ARGV\\n\"; close $info;\n"
           "rename('started.tmp', 'started') or die;\n"
           "my $server = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => " +
           std::to_string(port) +
           ", Listen => 5, ReuseAddr => 1) or die \"listen: $!\";\n"
           "while (my $client = $server->accept) {\n"
           "    $client->autoflush(1);\n"
           "    print $client \"Server ready.\\r\\n> \";\n"
           "    while (my $line = <$client>) {\n"
           "        print $client ($line =~ /^open / ? \"opened COM1,9600,8N1\\r\\n> \" : \"error5: ($line)\\r\\n> \");\n"
           "    }\n"
           "    close $client;\n"
           "}\n";
}

// The stand-in's pid and arguments once it has started; stops it at the end of the test.
class StartedServer {
public:
    explicit StartedServer(std::string infoFile) : infoFile_(std::move(infoFile)) {}
    ~StartedServer()
    {
        // A pid of 0 would make kill signal the test's own process group, so nothing is sent until
        // a real pid has been read.
        if (pid_ > 0)
            kill(pid_, SIGTERM);
    }
    // A copy would signal the same process a second time, when the pid may already belong to
    // another one.
    StartedServer(const StartedServer&) = delete;
    StartedServer& operator=(const StartedServer&) = delete;

    // Waits for the stand-in's note; false when it did not start.
    bool WaitForStart(int timeoutMs)
    {
        // The steady clock is not affected when the system time is changed during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!std::filesystem::exists(infoFile_)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::istringstream info(ReadTextFile(infoFile_));
        // For a note such as "4711 --hidden" this reads 4711 as the pid, and the next line takes
        // the rest as arguments.
        info >> pid_;
        // Skipping white space first removes the blank after the pid. Without arguments the read
        // fails and the text stays empty, which does not affect the return value.
        std::getline(info >> std::ws, arguments_);
        return pid_ > 0;
    }
    const std::string& Arguments() const { return arguments_; }

private:
    std::string infoFile_;
    pid_t pid_ = 0;
    std::string arguments_;
};

class LocalServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetProgramFolderForTests(programFolder.Path());
        // The list is read from the member at each call, so a test can add process names after
        // SetUp. The lambda refers to this fixture, which is why TearDown has to put the previous
        // source back.
        previousSource = SetProcessListSource([this] { return running; });
        module.Connection.ConnectionStyle = csLocalServer;
        module.Connection.Timeout = 1000;
        module.ServerStartWait = kWaitMs;
    }
    void TearDown() override
    {
        SetProcessListSource(previousSource);
        SetProgramFolderForTests("");
    }

    void PlaceStandInServer(uint16_t port)
    {
        programFolder.WriteFile("portova", StandInServerScript(port));
        // Writing the file does not make it executable; without this permission the server could
        // not be started.
        std::filesystem::permissions(programFolder.File("portova"), std::filesystem::perms::owner_all);
    }

    TTempFolder programFolder;
    // Contains no name like the server's, so by default the module has to look for a program to
    // start.
    TProcessList running{"bash", "ctest"};
    TProcessListSource previousSource;
    TKYVCommModule module;
};

TEST_F(LocalServerTest, NoServerRunningAndNoneToStartRaisesBeforeAnyConnect)
{
    // Something does listen on the port, so the zero connections at the end show that the module
    // did not even try.
    CommandPortStandIn commandPort;
    module.Connection.IPPort = commandPort.Port();
    ProgressLog progress;
    try {
        module.Connect(false, progress);
        ADD_FAILURE() << "connected";
    } catch (const NoSerialServerException& e) {
        EXPECT_EQ(e.Message, "portova is not running\r\nand was not found in the install directory. "
                             "Please re-install TIRAX KYV PC.");
        EXPECT_TRUE(LogHas(module, e.Message));
    }
    EXPECT_EQ(progress.Events, (std::vector<std::string>{"Step:Connecting to local machine port", "Step:Starting serial server"}));
    EXPECT_FALSE(LogHas(module, "Connecting to IP Port"));
    EXPECT_EQ(commandPort.Connections(), 0);
}

TEST_F(LocalServerTest, RunningServerInOtherLetterCaseIsNotStarted)
{
    CommandPortStandIn commandPort;
    const uint16_t unusedPort = FreeTcpPort();
    PlaceStandInServer(unusedPort);
    running.push_back("PorTova");
    module.Connection.IPPort = commandPort.Port();
    EXPECT_TRUE(module.Connect(false));
    EXPECT_FALSE(LogHas(module, "Starting serial server"));
    EXPECT_EQ(commandPort.Commands(), std::vector<std::string>{"open COM1 9600 8N1"});
    // The script would leave this file behind, so its absence backs up what the log says.
    EXPECT_FALSE(std::filesystem::exists(programFolder.File("started")));
}

TEST_F(LocalServerTest, ServerIsStartedHiddenAndWaitedFor)
{
    const uint16_t port = FreeTcpPort();
    PlaceStandInServer(port);
    // Programs whose names only contain the server's name are no server.
    running.push_back("portova_ServerCoreTest");
    running.push_back("myportova");
    // Created before Connect, so that its destructor stops the process on each way out of the test
    // once the pid is known.
    StartedServer server(programFolder.File("started"));
    module.Connection.IPPort = port;
    ProgressLog progress;

    // The result is kept and checked after WaitForStart. That call reads the pid, and without it a
    // failed check here would leave the script running.
    const bool connected = module.Connect(false, progress);
    ASSERT_TRUE(server.WaitForStart(kWaitMs));
    EXPECT_EQ(server.Arguments(), "--hidden");
    EXPECT_TRUE(connected);
    // "Success" comes before the step for the IP port: starting the server is completed first, and
    // the connection follows.
    EXPECT_EQ(progress.Events, (std::vector<std::string>{"Step:Connecting to local machine port", "Step:Starting serial server",
                                                         "Step:Success", "Step:Connecting to IP Port localhost:" + std::to_string(port)}));
    // Received text is logged in escaped form, so the expected line is encoded the same way
    // instead of being written as plain text.
    EXPECT_TRUE(LogHas(module, "IN:" + TiraxBase::EncodeEscapedText("opened COM1,9600,8N1", TiraxBase::EscapeEveryByte, "")));
}

} // namespace
