// The program itself: on a display it runs its window until it is ended; without one it says so.
#include "ProgramRun.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

constexpr int kWaitMs = 20000;

TEST(SivletProgram, NeedsADisplay)
{
    TProgramRun program(TIRAX_TEST_BIN_DIR "/sivlet", {}, EnvironmentWithoutDisplay(), TCapturedOutput::StandardOutputAndError);
    const int status = program.WaitForExit(kWaitMs);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(program.Output().find("sivlet needs a display"), std::string::npos) << program.Output();
}

TEST(SivletProgram, AnswersHelpAndRefusesUnknownOptionsWithoutADisplay)
{
    ExpectCommandLineAnswers(TIRAX_TEST_BIN_DIR "/sivlet", "sivlet", {"filter files", "Settings:"});
}

TEST(SivletProgram, RunsItsWindowOnADisplay)
{
    TTestConfigHome home;
    std::vector<std::string> environment = EnvironmentWithoutDisplay();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    TProgramRun program(TIRAX_TEST_BIN_DIR "/sivlet", {}, environment);
    // Still running: a window program only ends when it is closed.
    EXPECT_EQ(program.WaitForExit(1000), -1);
    EXPECT_TRUE(program.Signal(SIGTERM));
    const int status = program.WaitForExit(kWaitMs);
    EXPECT_TRUE(WIFSIGNALED(status));
}

} // namespace
