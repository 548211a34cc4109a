// The program itself: on a display it runs its window until it is ended; without one it says so.
#include "ProgramRun.h"
#include "SystemFixture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

constexpr int kWaitMs = 20000;

TEST(VistrelProgram, NeedsADisplay)
{
    TProgramRun program(TIRAX_TEST_BIN_DIR "/vistrel", {}, EnvironmentWithoutDisplay(),
                        TCapturedOutput::StandardOutputAndError);
    const int status = program.WaitForExit(kWaitMs);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(program.Output().find("vistrel needs a display"), std::string::npos) << program.Output();
}

TEST(VistrelProgram, AnswersHelpAndRefusesUnknownOptionsWithoutADisplay)
{
    ExpectCommandLineAnswers(TIRAX_TEST_BIN_DIR "/vistrel", "vistrel", {"SYSTEM-FILE", "poll list"});
}

TEST(VistrelProgram, RunsItsWindowOnADisplay)
{
    TTestConfigHome home;
    TTempFolder folder;
    // Monitoring starts: every poll goes to a closed direct port, so no serial server is started.
    FixtureSystem system = TwoNetworkSystem();
    for (TMPollItem& item : system.pollItems)
        item.MasterPort = "127.0.0.1:9";
    folder.WriteFile("system.vrx", SystemText(system));
    std::vector<std::string> environment = EnvironmentWithoutDisplay();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    TProgramRun program(TIRAX_TEST_BIN_DIR "/vistrel", {folder.File("system.vrx")}, environment);
    // Still running: a window program only ends when it is closed.
    EXPECT_EQ(program.WaitForExit(1000), -1);
    EXPECT_TRUE(program.Signal(SIGTERM));
    const int status = program.WaitForExit(kWaitMs);
    EXPECT_TRUE(WIFSIGNALED(status));
}

} // namespace
