#include "AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsMode)
{
    TTempFolder folder;
    const std::string path = folder.File("settings.ini");
    const std::string bytes("[A]\r\nx=\xE4\0y\n", 12);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error;
    EXPECT_EQ(ReadTextFile(path), bytes);
    const mode_t umaskNow = umask(022);
    umask(umaskNow);
    EXPECT_EQ(ModeOf(path), 0666 & ~umaskNow);

    chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path, "short", &error)) << error;
    EXPECT_EQ(ReadTextFile(path), "short");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(FolderListing(folder.Path()), "settings.ini");

    std::string read;
    EXPECT_EQ(ReadWholeFile(path, read, &error), TFileReadResult::Read);
    EXPECT_EQ(read, "short");
    EXPECT_EQ(ReadWholeFile(folder.File("none"), read, &error), TFileReadResult::Missing);
    EXPECT_EQ(ReadWholeFile(folder.Path(), read, &error), TFileReadResult::Failed);
    EXPECT_NE(error.find(folder.Path()), std::string::npos) << error;
}

TEST(AtomicFile, ReplacesTheFileALinkPointsTo)
{
    TTempFolder folder;
    WriteTextFile(folder.File("real.ini"), "old");
    ASSERT_EQ(symlink("real.ini", folder.File("link.ini").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder.File("link.ini"), "new", &error)) << error;
    struct stat info {};
    lstat(folder.File("link.ini").c_str(), &info);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadTextFile(folder.File("real.ini")), "new");
}

TEST(AtomicFile, FailedWritesLeaveTheOldFileAndNoTemporaryFile)
{
    TTempFolder folder;
    const std::string path = folder.File("data.txt");
    WriteTextFile(path, "old content");
    std::string error;
    {
        TFileSizeLimit limit(4);
        EXPECT_FALSE(WriteFileAtomically(path, "new content that is too long", &error));
    }
    EXPECT_EQ(ReadTextFile(path), "old content");
    EXPECT_EQ(FolderListing(folder.Path()), "data.txt");
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("writing"), std::string::npos) << error;

    // The rename fails when the target is a folder.
    mkdir(folder.File("taken").c_str(), 0700);
    EXPECT_FALSE(WriteFileAtomically(folder.File("taken"), "x", &error));
    EXPECT_EQ(FolderListing(folder.Path()), "data.txt taken");

    EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder.txt"), "x", &error));
    EXPECT_NE(error.find("temporary"), std::string::npos) << error;
}

} // namespace
