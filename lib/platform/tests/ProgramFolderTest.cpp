/*
 * Checks that the program folder is found from the running executable, always ends in a slash, and
 * can be replaced for tests.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

TEST(ProgramFolder, IsTheFolderOfTheRunningExecutable)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // glibc sets this name from argv[0] without its folders.
    EXPECT_TRUE(std::filesystem::exists(folder + program_invocation_short_name)) << folder;
}

TEST(ProgramFolder, TestsCanPointItElsewhereAndBack)
{
    const std::string real = ProgramFolder();
    SetProgramFolderForTests("/tmp/tirax-programs");
    EXPECT_EQ(ProgramFolder(), "/tmp/tirax-programs/");
    SetProgramFolderForTests("/tmp/other/");
    EXPECT_EQ(ProgramFolder(), "/tmp/other/");
    // The replacement outlives the test, so it is undone before the end.
    SetProgramFolderForTests("");
    EXPECT_EQ(ProgramFolder(), real);
}

} // namespace
