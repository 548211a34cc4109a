/*
 * Tests WriteFileAtomically and ReadWholeFile on real files, with a temporary folder for each
 * test. Besides the content, the tests check what surrounds it: the mode of the file, the links
 * leading to it, the error text, and by a listing of the folder that no temporary file stays
 * behind.
 */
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
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
    return info.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsMode)
{
    TTempFolder folder;
    const std::string path = folder.File("settings.ini");
    // The explicit length keeps the zero byte in the middle, where a plain C string would end. It
    // counts the 11 written characters and the literal's own terminating zero.
    const std::string bytes("[A]\r\nx=\xE4\0y\n", 12);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error;
    EXPECT_EQ(ReadTextFile(path), bytes);
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t umaskNow = umask(022);
    umask(umaskNow);
    // A new file gets the usual default mode: with a umask of 022 that is 0644.
    EXPECT_EQ(ModeOf(path), 0666 & ~umaskNow);

    chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path, "short", &error)) << error;
    EXPECT_EQ(ReadTextFile(path), "short");
    // The mode was changed after the first write, so it must have been taken over from the file
    // being replaced.
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(FolderListing(folder.Path()), "settings.ini");

    std::string read;
    EXPECT_EQ(ReadWholeFile(path, read, &error), TFileReadResult::Read);
    EXPECT_EQ(read, "short");
    EXPECT_EQ(ReadWholeFile(folder.File("none"), read, &error), TFileReadResult::Missing);
    EXPECT_EQ(ReadWholeFile(folder.Path(), read, &error), TFileReadResult::Failed);
    EXPECT_NE(error.find(folder.Path()), std::string::npos) << error;
}

// Opening a FIFO for reading waits for a writer: a whole-file read must refuse it at once, like
// every other thing that is not a regular file.
TEST(AtomicFile, ReadingRefusesAnythingButARegularFile)
{
    TTempFolder folder;
    ASSERT_EQ(mkfifo(folder.File("pipe.xml").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.File("folder.xml").c_str(), 0700), 0);
    WriteTextFile(folder.File("real.xml"), "content");
    ASSERT_EQ(symlink("real.xml", folder.File("link.xml").c_str()), 0);
    const struct {
        std::string path;
        TFileReadResult result;
        const char* why;
    } cases[] = {
        {folder.File("pipe.xml"), TFileReadResult::Failed, "not a regular file"},
        {folder.File("folder.xml"), TFileReadResult::Failed, "it is a folder"},
        {"/dev/null", TFileReadResult::Failed, "not a regular file"},
        {folder.File("link.xml"), TFileReadResult::Read, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts filled, so the check below also shows that a refused read empties the buffer.
        std::string bytes = "old";
        std::string error;
        EXPECT_EQ(ReadWholeFile(c.path, bytes, &error), c.result);
        EXPECT_EQ(bytes, c.result == TFileReadResult::Read ? "content" : "");
        EXPECT_EQ(error, c.result == TFileReadResult::Read ? "" : "Cannot read " + c.path + ": " + c.why);
    }
}

TEST(AtomicFile, ReplacesTheFileALinkPointsTo)
{
    TTempFolder folder;
    WriteTextFile(folder.File("real.ini"), "old");
    ASSERT_EQ(symlink("real.ini", folder.File("link.ini").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder.File("link.ini"), "new", &error)) << error;
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and could not tell whether the link had
    // been replaced by a regular file.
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
        // The limit object exists for this one write only. The new text has 28 characters, so the
        // write breaks off after the temporary file has been started.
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

    // Without the folder there is no place for the temporary file, so this fails at an earlier
    // step than the two cases above, and the message says so.
    EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder.txt"), "x", &error));
    EXPECT_NE(error.find("temporary"), std::string::npos) << error;
}

} // namespace
