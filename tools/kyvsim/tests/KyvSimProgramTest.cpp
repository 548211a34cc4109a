// The kyvsim program as a person or a script starts it: the first line names the device, the
// frames get their answers, SIGTERM ends it at once.
#include "IdentifierFixture.h"
#include "KyvSimNetwork.h"
#include "support/SimClient.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::string kProgram = std::string(TIRAX_TEST_BIN_DIR) + "/kyvsim";

// The program with its standard output and error on a pipe; killed and reaped at the end.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& arguments)
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        std::vector<std::string> all {kProgram};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int result = posix_spawn(&Pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        Output = pipeFds[0];
        if (result != 0)
            throw std::runtime_error("cannot start " + kProgram);
    }

    ~RunningProgram()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        close(Output);
    }

    // One line of output without its end; empty when none came in time.
    std::string ReadLine(int timeoutMs)
    {
        std::string line;
        char c = 0;
        pollfd wait {Output, POLLIN, 0};
        while (poll(&wait, 1, timeoutMs) > 0 && read(Output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    std::string ReadAll(int timeoutMs)
    {
        std::string text;
        char buffer[4096];
        pollfd wait {Output, POLLIN, 0};
        ssize_t count = 0;
        while (poll(&wait, 1, timeoutMs) > 0 && (count = read(Output, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(count));
        return text;
    }

    // The exit code, or -1 when the program did not end within the time.
    int WaitForExit(int timeoutMs)
    {
        const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, Pid, 0));
        pollfd wait {pidFd, POLLIN, 0};
        const bool ended = pidFd >= 0 && poll(&wait, 1, timeoutMs) > 0;
        close(pidFd);
        int status = 0;
        if (!ended || waitpid(Pid, &status, 0) != Pid)
            return -1;
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t Pid = -1;

private:
    int Output = -1;
};

TEST(KyvSimProgram, ServesThePrintedDeviceUntilTerminated)
{
    const ScopedIdentifierFile identifiers;
    RunningProgram program({"--delay", "0", "--fault", "late=60000@2"});
    const std::string device = program.ReadLine(5000);
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    {
        auto client = ConnectPtyClient(device);
        client->Send(GetValFrame(8, 0, 0, KyvSimModemName));
        const auto reply = client->NextFrame(3000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->GetParameter()->GetValue(), "Modem 1");
        client->Send(GetValFrame(10, 2, 0, KyvSimModemName)); // its answer would come in a minute
        EXPECT_NE(program.ReadLine(3000).find(" RECEIVED GETVAL "), std::string::npos);
    }
    kill(program.Pid, SIGTERM);
    EXPECT_EQ(program.WaitForExit(2000), 0);
}

TEST(KyvSimProgram, HelpAndBadArguments)
{
    RunningProgram help({"--help"});
    const std::string text = help.ReadAll(5000);
    EXPECT_EQ(help.WaitForExit(5000), 0);
    EXPECT_NE(text.find("--fault FAULT[@ADDRESS]"), std::string::npos) << text;
    EXPECT_NE(text.find("A test: start"), std::string::npos);

    RunningProgram bad({"--tcp", "x"});
    EXPECT_NE(bad.ReadAll(5000).find("kyvsim: --tcp needs a number"), std::string::npos);
    EXPECT_EQ(bad.WaitForExit(5000), 2);
}

} // namespace
