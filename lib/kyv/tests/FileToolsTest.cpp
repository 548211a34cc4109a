/*
 * Tests the file helpers on real files in temporary folders: making temporary names, saving text
 * by replacement, appending lines and renaming. After most operations the folder listing is
 * compared too, so a leftover temporary file fails the test. The save tests also install a
 * scripted user interface, because a refusal for write protection must be shown to the user while
 * other failures stay silent.
 */
#include "FileTools.h"

#include "Exception.h"
#include "FileSizeLimit.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace {

class SafeSave : public testing::Test {
protected:
    // Declared before the installed member, which is initialised from it.
    std::shared_ptr<ScriptedUserInteraction> ui = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed{ui};
    TTempFolder folder;
};

TEST(GetUniqueTempFileName, CreatesANewFileInTheFolder)
{
    TTempFolder folder;
    const std::string prefix = folder.Path() + "/temp_filter_file";
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string name = GetUniqueTempFileName(folder.Path() + "/");
        ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
        ASSERT_EQ(name.substr(name.size() - 4), ".tmp");
        // atoi stops at the first character that is no digit, so for a name ending in 123.tmp it
        // returns 123.
        const int number = std::atoi(name.substr(prefix.size()).c_str());
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 99999999);
        EXPECT_TRUE(std::filesystem::is_regular_file(name));
        EXPECT_EQ(std::filesystem::file_size(name), 0u);
        names.insert(name);
    }
    // The files are left in place, so twenty different names show that an existing file is not
    // handed out again.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(GetUniqueTempFileName(folder.Path() + "/missing/"), "");
}

TEST(GetUniqueTempFileName, LeavesTheProcessRandomSequenceAlone)
{
    TTempFolder folder;
    std::srand(42);
    const int expected = std::rand();
    std::srand(42);
    GetUniqueTempFileName(folder.Path() + "/");
    // The same seed gives the same sequence, so a single rand call inside the function would move
    // this value on by one.
    EXPECT_EQ(std::rand(), expected);
}

TEST_F(SafeSave, ReplacesTheFileAndLeavesNothingElse)
{
    folder.WriteFile("a.xml", "old content");
    // A mode that a newly created file would hardly get by default, so finding it again below
    // shows that it was carried over to the replacement.
    chmod(folder.File("a.xml").c_str(), 0640);
    EXPECT_TRUE(SaveTextSafely(folder.File("a.xml"), "new"));
    EXPECT_EQ(folder.ReadFile("a.xml"), "new");
    EXPECT_TRUE(SaveTextSafely(folder.File("b.xml"), std::string("x\0y", 3)));
    EXPECT_EQ(folder.ReadFile("b.xml"), std::string("x\0y", 3));
    EXPECT_EQ(FolderListing(folder.Path()), "a.xml b.xml");
    struct stat info;
    ASSERT_EQ(stat(folder.File("a.xml").c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(ui->Calls().empty());
}

TEST_F(SafeSave, RefusesAWriteProtectedFile)
{
    folder.WriteFile("a.xml", "old content");
    // The folder itself stays writable, so replacing the file by a rename would still succeed; the
    // refusal has to come from a check of the file's own mode.
    chmod(folder.File("a.xml").c_str(), 0444);
    EXPECT_FALSE(SaveTextSafely(folder.File("a.xml"), "new"));
    EXPECT_EQ(folder.ReadFile("a.xml"), "old content");
    EXPECT_EQ(ui->Texts(), std::vector<std::string>{"File is write protected"});
    EXPECT_EQ(FolderListing(folder.Path()), "a.xml");
}

TEST_F(SafeSave, AFailedWriteKeepsTheOldFile)
{
    const std::string old(100, 'o');
    folder.WriteFile("a.xml", old);
    {
        // The 5000 bytes exceed the limit of 1000, so the write breaks off partway. The inner
        // block ends the limit before the results are read.
        const TFileSizeLimit fullDisk(1000);
        EXPECT_FALSE(SaveTextSafely(folder.File("a.xml"), std::string(5000, 'n')));
    }
    EXPECT_EQ(folder.ReadFile("a.xml"), old);
    EXPECT_EQ(FolderListing(folder.Path()), "a.xml");
    EXPECT_TRUE(ui->Calls().empty()); // other failures are silent
}

TEST_F(SafeSave, MissingFolderFails)
{
    EXPECT_FALSE(SaveTextSafely(folder.File("missing/a.xml"), "new"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

TEST(AppendLineToFile, CreatesThenAppendsWithCrLf)
{
    TTempFolder folder;
    AppendLineToFile(folder.File("log.txt"), "first");
    // An empty line still writes its CR LF, which gives the two line ends in a row below.
    AppendLineToFile(folder.File("log.txt"), "");
    AppendLineToFile(folder.File("log.txt"), "third; \"quoted\"");
    EXPECT_EQ(folder.ReadFile("log.txt"), "first\r\n\r\nthird; \"quoted\"\r\n");
    EXPECT_THROW(AppendLineToFile(folder.File("missing/log.txt"), "x"), Exception);
}

TEST(RenameFileWithoutReplacing, NeverReplacesAnotherFile)
{
    TTempFolder folder;
    folder.WriteFile("a", "A");
    folder.WriteFile("b", "B");
    EXPECT_FALSE(RenameFileWithoutReplacing(folder.File("a"), folder.File("b")));
    EXPECT_EQ(folder.ReadFile("a"), "A");
    EXPECT_EQ(folder.ReadFile("b"), "B");
    EXPECT_TRUE(RenameFileWithoutReplacing(folder.File("a"), folder.File("c")));
    EXPECT_EQ(FolderListing(folder.Path()), "b c");
    // "a" has become "c" by now, so there is nothing left to rename.
    EXPECT_FALSE(RenameFileWithoutReplacing(folder.File("a"), folder.File("d")));
}

} // namespace
