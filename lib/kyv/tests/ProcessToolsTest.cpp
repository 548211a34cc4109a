/*
 * Starts real child processes to see what reaches them, and looks programs up in the process list.
 * In the start tests a shell script plays the program: it learns from RESULT_FILE where to write
 * its working folder and arguments, and the test waits for that file and compares. The name lookup
 * runs against injected lists and once against a running copy of sleep. Environment, program
 * folder and list source belong to the whole process, so they have to be put back before the next
 * test.
 */
#include "ProcessTools.h"

#include "Exception.h"
#include "ProgramFolder.h"
#include "SysUtils.h"
#include "TestFolders.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using Arguments = std::vector<std::string>;

// Writes its working folder and then each argument, each ended by a zero byte, to the file named
// by RESULT_FILE; the file appears whole, by a rename.
const char* const kReportScript =
    "#!/bin/sh\n"
    "{ pwd; printf '%s\\n' \"$@\"; } | tr '\\n' '\\000' > \"$RESULT_FILE.part\" && mv \"$RESULT_FILE.part\" \"$RESULT_FILE\"\n";

// Polls every 10 ms for about 20 seconds. The condition is tested before the clock, so one that
// already holds succeeds without a sleep.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A zero byte ends a piece rather than parting two, so "a\0\0" gives "a" and an empty text, and
// bytes after the last zero are dropped. Empty arguments survive this way.
Arguments SplitAtZeroBytes(const std::string& bytes)
{
    Arguments parts;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(bytes.substr(start, end - start));
    return parts;
}

// A folder holding the report script as `name`; the script's report goes to a file of the folder.
class StartedProgram : public testing::Test {
protected:
    void SetUp() override
    {
        folder.WriteFile("helper", kReportScript);
        std::filesystem::permissions(folder.File("helper"), std::filesystem::perms::owner_all);
        // The child inherits the environment, so this has to be set before the program starts.
        setenv("RESULT_FILE", folder.File("result").c_str(), 1);
    }
    void TearDown() override
    {
        SetProgramFolderForTests("");
        unsetenv("RESULT_FILE");
    }

    // The started program's working folder, then its arguments.
    Arguments Report()
    {
        // The child runs on its own and may finish after the start call has returned. Existence is
        // enough to wait for, as the rename puts the finished file in place in one step.
        EXPECT_TRUE(WaitFor([this] { return std::filesystem::exists(folder.File("result")); }));
        return SplitAtZeroBytes(folder.ReadFile("result"));
    }

    TTempFolder folder;
};

TEST(SplitParameterText, ReadsArgumentsLikeACommandLine)
{
    // Quotes inside a word join it, so a"b c"d is one argument, and a doubled quote within quotes
    // is a literal one. Backslashes are halved only in front of a quote: a\\b keeps both, while
    // four before "x y" leave two. Blank text gives no argument but "" gives an empty one, and an
    // open quote runs to the end.
    const struct {
        const char* text;
        Arguments expected;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"\"/home/u/my system.vrx\"", {"/home/u/my system.vrx"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
        {"say\\\"hi\\\"", {"say\"hi\""}},
        {"a\\\\b \\\\\\\\\"x y\"", {"a\\\\b", "\\\\x y"}},
        {"a;b $(rm -rf x) `id` 'q' | &", {"a;b", "$(rm", "-rf", "x)", "`id`", "'q'", "|", "&"}},
        {"\"open", {"open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitParameterText(c.text), c.expected);
    }
}

TEST_F(StartedProgram, ArgumentsArriveUnchanged)
{
    const Arguments arguments{"with blank", "say \"hi\"", "a;b", "", "$(touch x)", "'single'", "back\\slash"};
    pid_t pid = 0;
    ASSERT_TRUE(StartProgram(folder.File("helper"), arguments, folder.Path(), &pid));
    EXPECT_GT(pid, 0);
    Arguments expected{folder.Path()};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(Report(), expected);
    // A shell on the way would have run touch in the working folder, which is this one, and left a
    // file x.
    EXPECT_FALSE(std::filesystem::exists(folder.File("x")));
}

TEST_F(StartedProgram, ShellOpenSplitsTheParameterText)
{
    ASSERT_TRUE(ShellOpen(folder.File("helper"), "\"with blank\" \"say \\\"hi\\\"\" a;b \"\" plain"));
    const Arguments report = Report();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0], std::filesystem::current_path().string());
    EXPECT_EQ(Arguments(report.begin() + 1, report.end()), (Arguments{"with blank", "say \"hi\"", "a;b", "", "plain"}));
}

TEST_F(StartedProgram, ShellOpenArgumentsPassesEachArgumentUnchanged)
{
    // Passed as a list, the values skip the splitting: x\"y keeps its backslash, which
    // SplitParameterText would have removed.
    const Arguments arguments{"a \"b\" c", "", "x\\\"y", "$HOME;ls"};
    ASSERT_TRUE(ShellOpenArguments(folder.File("helper"), arguments));
    const Arguments report = Report();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(Arguments(report.begin() + 1, report.end()), arguments);
    EXPECT_FALSE(ShellOpenArguments(folder.File("missing"), arguments));
}

TEST_F(StartedProgram, InProgramDirRunsThereWithTheParameters)
{
    SetProgramFolderForTests(folder.Path());
    ASSERT_TRUE(ShellOpenInProgramDir("helper", "\"" + folder.File("my system.vrx") + "\""));
    EXPECT_EQ(Report(), (Arguments{folder.Path(), folder.File("my system.vrx")}));
}

TEST_F(StartedProgram, HiddenStartAsksForNoWindow)
{
    SetProgramFolderForTests(folder.Path());
    ASSERT_TRUE(ShellOpenHidden("helper"));
    EXPECT_EQ(Report(), (Arguments{folder.Path(), "--hidden"}));
}

TEST_F(StartedProgram, DocumentsAndWebAddressesOpenThroughXdgOpen)
{
    // A stand-in for the desktop's opener, found first in PATH.
    std::filesystem::copy_file(folder.File("helper"), folder.File("xdg-open"));
    std::filesystem::permissions(folder.File("xdg-open"), std::filesystem::perms::owner_all);
    // Copied into a string, since the pointer from getenv need not stay good after setenv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old folders stay behind the new one because the script itself needs tr and mv from PATH.
    setenv("PATH", (folder.Path() + ":" + oldPath).c_str(), 1);
    folder.WriteFile("manual.pdf", "%PDF");
    const std::string here = std::filesystem::current_path().string();

    EXPECT_TRUE(ShellOpen("https://example.org/a?b=1;c=\"2\"", "ignored"));
    EXPECT_EQ(Report(), (Arguments{here, "https://example.org/a?b=1;c=\"2\""}));
    // Otherwise the next Report would find the old file at once and compare the first start again.
    std::filesystem::remove(folder.File("result"));
    EXPECT_TRUE(ShellOpen(folder.File("manual.pdf"), ""));
    EXPECT_EQ(Report(), (Arguments{here, folder.File("manual.pdf")}));
    // TearDown does not restore PATH, so the checks above are EXPECTs, which let the test run on
    // to this line.
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(StartedProgram, MissingProgramsAreReportedAsFailures)
{
    SetProgramFolderForTests(folder.Path());
    EXPECT_FALSE(StartProgram(folder.File("missing"), {}, ""));
    EXPECT_FALSE(StartProgram("tirax-no-such-program", {}, ""));
    // The program exists here; the missing working folder alone has to make the start fail.
    EXPECT_FALSE(StartProgram(folder.File("helper"), {}, folder.File("missing-folder")));
    EXPECT_FALSE(ShellOpen(folder.File("missing"), ""));
    EXPECT_FALSE(ShellOpenInProgramDir("missing", "a"));
    EXPECT_FALSE(ShellOpenHidden("missing"));
}

class InjectedProcessList : public testing::Test {
protected:
    void TearDown() override { SetProcessListSource(nullptr); }
};

TEST_F(InjectedProcessList, NameMatchesAWholeExecutableNameIgnoringCase)
{
    // Only whole names count: tova is a part of Portova and Ralmo the start of ralmo-debug, so
    // neither is running.
    SetProcessListSource([] { return TProcessList{"bash", "Portova", "portova_ServerCoreTest", "ralmo-debug"}; });
    const struct {
        const char* name;
        bool running;
    } cases[] = {
        {"portova", true},  {"PORTOVA", true},         {"tova", false},       {"Ralmo", false},
        {"ralmo-debug", true}, {"portova_servercoretest", true}, {"vistrel", false}, {"portova.exe", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsProcessRunning(c.name), c.running);
    }
}

TEST_F(InjectedProcessList, UnreadableListMeansNotRunning)
{
    SetProcessListSource([]() -> TProcessList { throw Exception("no list"); });
    EXPECT_FALSE(IsProcessRunning("bash"));
    // Setting a source hands back the one it replaces; that it throws shows it is the one
    // installed above.
    const TProcessListSource previous = SetProcessListSource(nullptr);
    ASSERT_TRUE(previous);
    EXPECT_THROW(previous(), Exception);
}

TEST(ProcessList, FindsAStartedProcessByItsExecutableName)
{
    TTempFolder folder;
    // Longer than the 15 characters a process's command name keeps, so only the executable
    // link gives the whole name.
    const std::string name = "kyv_sleeper_process_" + std::to_string(getpid());
    std::filesystem::copy_file("/bin/sleep", folder.File(name));
    std::filesystem::permissions(folder.File(name), std::filesystem::perms::owner_all);
    EXPECT_FALSE(IsProcessRunning(name));
    pid_t pid = 0;
    ASSERT_TRUE(StartProgram(folder.File(name), {"60"}, "", &pid));
    // The child may need a moment to show up under its own name; upper case repeats the case rule
    // on the real list.
    EXPECT_TRUE(WaitFor([&] { return IsProcessRunning(UpperCase(name)); }));
    const TProcessList processes = ReadRunningProcesses();
    EXPECT_NE(std::find(processes.begin(), processes.end(), name), processes.end());
    kill(pid, SIGKILL);
}

} // namespace
