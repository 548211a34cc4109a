// The whole road from a program to the modems: the operations scope with the local-server
// style starts the real serial server hidden from the program's folder, logs in when asked,
// opens the serial port, and reads and writes values of simulated modems on a pseudo-terminal.
#include "FreeTcpPort.h"
#include "IdentifierFixture.h"
#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "KyvSimNetwork.h"
#include "KyvSimulator.h"
#include "PasswordHash.h"
#include "ProcessTools.h"
#include "ProgramFolder.h"
#include "TestFolders.h"
#include "PollUntil.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr int kStartWaitMs = 20000;
constexpr uint16_t kAttached = 1;
constexpr uint16_t kRadioModem = 2;
constexpr char kPassword[] = "road pass";

// Whether the process has ended; one that nobody has reaped yet counts as ended.
bool ProcessEnded(pid_t pid)
{
    const std::string statFile = "/proc/" + std::to_string(pid) + "/stat";
    if (!std::filesystem::exists(statFile))
        return true;
    const std::string stat = ReadTextFile(statFile);
    const size_t nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || stat.compare(nameEnd + 1, 3, " Z ") == 0;
}

class LocalServerRoad : public testing::Test {
protected:
    LocalServerRoad()
    {
        Modems.SetValueText(kAttached, KyvSimModemName, "Alpha");
        Modems.SetValueText(kRadioModem, KyvSimModemName, "Beta");
        // The serial server of the program's folder notes its pid, then becomes the real one.
        const std::string script = ProgramFolder.File("portova");
        WriteTextFile(script, "#!/bin/sh\necho $$ > '" + ProgramFolder.File("pid.tmp") + "'\nmv '" +
                                  ProgramFolder.File("pid.tmp") + "' '" + PidFile() + "'\nexec '" +
                                  TIRAX_TEST_BIN_DIR "/portova' \"$@\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        SetProgramFolderForTests(ProgramFolder.Path());
        PreviousSource =
            SetProcessListSource([this] { return ServerPid() > 0 ? TProcessList{"portova"} : TProcessList{}; });

        Module.Connection.ConnectionStyle = csLocalServer;
        Module.Connection.Address = "localhost";
        Module.Connection.IPPort = CommandPort;
        Module.Connection.SerialPort = "COM1";
        Module.ServerStartWait = kStartWaitMs;
    }
    ~LocalServerRoad() override
    {
        SetProcessListSource(PreviousSource);
        SetProgramFolderForTests("");
        const pid_t pid = ServerPid();
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        if (!PollUntil([pid] { return ProcessEnded(pid); }, kStartWaitMs)) {
            ADD_FAILURE() << "the serial server did not stop";
            kill(pid, SIGKILL);
        }
    }

    void WriteSettings(const std::string& settings)
    {
        WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini", "[Settings]\nCommandModePort=" +
                                                                    std::to_string(CommandPort) + "\n" + settings +
                                                                    "[Devices]\nCOM1=" + Modems.StartPty() + "\n");
    }
    std::string PidFile() const { return ProgramFolder.File("pid"); }
    pid_t ServerPid() const
    {
        return std::filesystem::exists(PidFile()) ? static_cast<pid_t>(std::stol(ReadTextFile(PidFile()))) : 0;
    }

    // Before anything looks up an identifier.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    TTempFolder ProgramFolder;
    TKyvSimulator Modems;
    TProcessListSource PreviousSource;
    TKYVCommModule Module;
    const uint16_t CommandPort = FreeTcpPort();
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
