// The program itself: on a display it runs its window until it is ended; without one it says so.
#include "ProgramRun.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

constexpr int kWaitMs = 20000;

TEST(RalmoProgram, NeedsADisplay)
{
    TProgramRun program(TIRAX_TEST_BIN_DIR "/ralmo", {}, EnvironmentWithoutDisplay(),
                        TCapturedOutput::StandardOutputAndError);
    const int status = program.WaitForExit(kWaitMs);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(program.Output().find("ralmo needs a display"), std::string::npos) << program.Output();
}

TEST(RalmoProgram, AnswersHelpAndRefusesUnknownOptionsWithoutADisplay)
{
    ExpectCommandLineAnswers(TIRAX_TEST_BIN_DIR "/ralmo", "ralmo", {"WORD", "service-mode", "VarovUZA/1.0.ini"});
}

TEST(RalmoProgram, ShowsItsWindowOffscreen)
{
    TTestConfigHome home;
    std::vector<std::string> environment = EnvironmentWithoutDisplay();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("XDG_CONFIG_HOME=" + home.Path());
    // The settings name the sample system, loaded at the first show.
    WriteTextFile(home.TiraxFolder() + "/VarovUZA/1.0.ini",
                  "[Preferences]\nAutoloadSystemFile=1\nSystemFilename=" TIRAX_TEST_DATA_DIR "/sample-system.vrx\n");
    TProgramRun program(TIRAX_TEST_BIN_DIR "/ralmo", {}, environment, TCapturedOutput::StandardOutputAndError);
    // Still running: a window program only ends when it is closed.
    EXPECT_EQ(program.WaitForExit(1500), -1) << program.Output();
    EXPECT_TRUE(program.Signal(SIGTERM));
    const int status = program.WaitForExit(kWaitMs);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(program.Output().find("rror"), std::string::npos) << program.Output();
}

} // namespace
