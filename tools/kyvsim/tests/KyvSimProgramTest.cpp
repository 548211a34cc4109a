// The kyvsim program as a person or a script starts it: the first line names the device, the
// frames get their answers, SIGTERM ends it at once.
#include "IdentifierFixture.h"
#include "KyvSimNetwork.h"
#include "ProgramRun.h"
#include "support/SimClient.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

const std::string kProgram = std::string(TIRAX_TEST_BIN_DIR) + "/kyvsim";

// The program with its standard output and error on one pipe, read line by line like a person
// reads the terminal.
TProgramRun StartProgram(const std::vector<std::string>& arguments)
{
    return TProgramRun(kProgram, arguments, EnvironmentWithout({}), TCapturedOutput::StandardOutputAndError);
}

// The exit code, or -1 when the program did not end within the time.
int ExitCode(TProgramRun& program, int timeoutMs)
{
    const int status = program.WaitForExit(timeoutMs);
    if (status < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(KyvSimProgram, ServesThePrintedDeviceUntilTerminated)
{
    const ScopedIdentifierFile identifiers;
    TProgramRun program = StartProgram({"--delay", "0", "--fault", "late=60000@2"});
    const std::string device = program.ReadLine(20000);
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    {
        auto client = ConnectPtyClient(device);
        client->Send(GetValFrame(8, 0, 0, KyvSimModemName));
        const auto reply = client->NextFrame(20000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->GetParameter()->GetValue(), "Modem 1");
        client->Send(GetValFrame(10, 2, 0, KyvSimModemName)); // its answer would come in a minute
        EXPECT_NE(program.ReadLine(20000).find(" RECEIVED GETVAL "), std::string::npos);
    }
    EXPECT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(ExitCode(program, 20000), 0);
}

TEST(KyvSimProgram, HelpAndBadArguments)
{
    TProgramRun help = StartProgram({"--help"});
    EXPECT_EQ(ExitCode(help, 5000), 0);
    const std::string& text = help.Output();
    EXPECT_NE(text.find("--fault FAULT[@ADDRESS]"), std::string::npos) << text;
    EXPECT_NE(text.find("A test: start"), std::string::npos);

    TProgramRun bad = StartProgram({"--tcp", "x"});
    EXPECT_EQ(ExitCode(bad, 5000), 2);
    EXPECT_NE(bad.Output().find("kyvsim: --tcp needs a number"), std::string::npos);
}

} // namespace
