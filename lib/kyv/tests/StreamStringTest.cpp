#include "StreamString.h"

#include "Exception.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(StreamStringTest, ReadsWritesAndPatchesBytes)
{
    TStreamString stream;
    stream.AppendText(std::string("ab\0c", 4));
    stream.SetPosition(1);
    stream.AppendBytes("\xFF", 1); // always at the end, wherever the position was
    EXPECT_EQ(stream.Size(), 5u);
    EXPECT_EQ(stream.GetText(), std::string("ab\0c\xFF", 5));

    EXPECT_EQ(stream.GetByte(4), 0xFF);
    EXPECT_EQ(stream.Position(), 5u);
    stream.Memory()[0] = 'A';
    stream.SetPosition(0);
    char buffer[8] = {};
    EXPECT_EQ(stream.ReadBytes(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "Ab");
    EXPECT_EQ(stream.ReadBytes(buffer, sizeof buffer), 3u); // cut at the end
    EXPECT_EQ(stream.ReadBytes(buffer, sizeof buffer), 0u);
    stream.SetPosition(100);
    EXPECT_EQ(stream.ReadBytes(buffer, 1), 0u);
    EXPECT_THROW(stream.GetByte(5), Exception);

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(stream.GetText(), "");
}

// Growing with the bound in view changes where memory is taken, never what the stream holds:
// pieces up to the bound, across the step that goes to it, and past it (as AppendBytes).
TEST(StreamStringTest, AppendingWithinABoundKeepsEveryByte)
{
    for (const size_t most : {size_t{1}, size_t{100}, size_t{4096}, size_t{100'000}}) {
        SCOPED_TRACE(most);
        TStreamString stream;
        std::string expected;
        for (size_t piece = 0; expected.size() < most + 50; ++piece) {
            const std::string bytes(piece % 13 + 1, static_cast<char>('a' + piece % 26));
            stream.SetPosition(0);
            stream.AppendBytesWithin(bytes.data(), bytes.size(), most);
            expected += bytes;
            ASSERT_EQ(stream.Position(), expected.size());
        }
        EXPECT_EQ(stream.GetText(), expected);
    }
}

TEST(StreamStringTest, LoadsAndReplacesFiles)
{
    TTempFolder folder;
    const std::string path = folder.File("data.bin");

    TStreamString stream;
    stream.AppendText("a much longer old content");
    stream.SaveToFile(path);
    stream.Clear();
    stream.AppendText(std::string("new\0", 4));
    stream.SaveToFile(path); // the file shrinks to the new content

    TStreamString loaded;
    loaded.AppendText("replaced");
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.GetText(), std::string("new\0", 4));
    EXPECT_EQ(std::filesystem::file_size(path), 4u);

    EXPECT_THROW(loaded.LoadFromFile(folder.File("missing.bin")), Exception);
    EXPECT_EQ(loaded.GetText(), std::string("new\0", 4));
    EXPECT_THROW(stream.SaveToFile(folder.File("no/such/data.bin")), Exception);
}

} // namespace
