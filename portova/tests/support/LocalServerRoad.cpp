/*
 * Lets a test have a module start a real serial server on this machine. The constructor puts a
 * script in a program folder of its own, which notes its process id and then turns into the
 * server, and it redirects the program folder and the process list to match. WriteSettings and
 * AimAt give server and module the same free port. The destructor undoes the redirection and stops
 * the server.
 */
#include "LocalServerRoad.h"

#include "FreeTcpPort.h"
#include "KYVCommModule.h"
#include "PollUntil.h"
#include "ProgramFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Whether the process has ended; one that nobody has reaped yet counts as ended.
bool ProcessEnded(pid_t pid)
{
    const std::string statFile = "/proc/" + std::to_string(pid) + "/stat";
    if (!std::filesystem::exists(statFile))
        return true;
    const std::string stat = ReadTextFile(statFile);
    // The name in parentheses may itself hold blanks or parentheses, so the state letter is looked
    // for after the last one. Z marks a process that ended but was not reaped.
    const size_t nameEnd = stat.rfind(')');
    return nameEnd == std::string::npos || stat.compare(nameEnd + 1, 3, " Z ") == 0;
}

} // namespace

TLocalServerRoad::TLocalServerRoad() : CommandPort(FreeTcpPort())
{
    const std::string script = ProgramFolder.File("portova");
    // The id is moved into place in one step, so a reader never finds a half-written file. exec
    // keeps the process id, so the noted one is the server's.
    WriteTextFile(script, "#!/bin/sh\necho $$ > '" + ProgramFolder.File("pid.tmp") + "'\nmv '" +
                              ProgramFolder.File("pid.tmp") + "' '" + PidFile() + "'\nexec '" +
                              TIRAX_TEST_BIN_DIR "/portova' \"$@\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    SetProgramFolderForTests(ProgramFolder.Path());
    // The list depends only on the pid file, so another server running on this machine does not
    // count.
    PreviousSource = SetProcessListSource([this] { return ServerPid() > 0 ? TProcessList{"portova"} : TProcessList{}; });
}

TLocalServerRoad::~TLocalServerRoad()
{
    // The source refers to this object, so it must be replaced before the object is gone.
    SetProcessListSource(PreviousSource);
    SetProgramFolderForTests("");
    const pid_t pid = ServerPid();
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (!PollUntil([pid] { return ProcessEnded(pid); }, StartWaitMs)) {
        ADD_FAILURE() << "the serial server did not stop";
        kill(pid, SIGKILL);
    }
}

void TLocalServerRoad::WriteSettings(const std::string& tiraxFolder, const std::string& settings,
                                     const std::string& device) const
{
    // The given settings continue the Settings section and must end with a line break, because the
    // Devices heading follows directly.
    WriteTextFile(tiraxFolder + "/Portova/1.0.ini", "[Settings]\nCommandModePort=" + std::to_string(CommandPort) +
                                                        "\n" + settings + "[Devices]\nCOM1=" + device + "\n");
}

void TLocalServerRoad::AimAt(TKYVCommModule& module) const
{
    module.Connection.ConnectionStyle = csLocalServer;
    module.Connection.Address = "localhost";
    module.Connection.IPPort = CommandPort;
    module.Connection.SerialPort = "COM1";
    module.ServerStartWait = StartWaitMs;
}

pid_t TLocalServerRoad::ServerPid() const
{
    return std::filesystem::exists(PidFile()) ? static_cast<pid_t>(std::stol(ReadTextFile(PidFile()))) : 0;
}
