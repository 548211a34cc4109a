// Log lines on an output that may not be read: a file or a reader that reads gets every line of
// batches far larger than the bound; a pipe nobody reads never holds the writer, keeps memory
// bounded, and learns at the stop how many lines were dropped.
#include "NonBlockingOutput.h"
#include "TestFolders.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kNoticeEnd = " log lines were dropped: the output was not read)";

std::string ReadAll(int fd)
{
    std::string text;
    char chunk[65536];
    for (ssize_t n = read(fd, chunk, sizeof chunk); n > 0; n = read(fd, chunk, sizeof chunk))
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the output ends inside a line";
    return lines;
}

// Line `number` of a batch: its number and a tail that brings it to 100 bytes.
std::string NumberedLine(int number)
{
    std::string line = std::to_string(number) + " ";
    return line + std::string(99 - line.size(), 'x');
}

// Where the lines go and when their reader reads.
enum class TOutput { File, PipeReadThroughout, PipeReadOnlyAtTheStop };

// What reached the reader of an output given `batches` batches of `linesPerBatch` numbered
// lines, then a stop that gives the rest up to 10 s.
struct TWritten {
    std::vector<std::string> Lines;
    size_t MostPending = 0;
};

TWritten WriteBatches(TOutput kind, int batches, int linesPerBatch, std::chrono::milliseconds readerPatience)
{
    TTempFolder folder;
    int readEnd = -1;
    int writeEnd = -1;
    if (kind == TOutput::File) {
        writeEnd = open(folder.File("log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(writeEnd, 0);
    } else {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    std::string text;
    std::thread reader;
    const auto startReader = [&] { reader = std::thread([&] { text = ReadAll(readEnd); }); };
    if (kind == TOutput::PipeReadThroughout)
        startReader();

    TWritten written;
    {
        TNonBlockingOutput output(writeEnd, readerPatience);
        int number = 0;
        for (int batch = 0; batch < batches; ++batch) {
            std::vector<std::string> lines;
            for (int i = 0; i < linesPerBatch; ++i)
                lines.push_back(NumberedLine(number++));
            output.WriteLines(lines);
            written.MostPending = std::max(written.MostPending, output.PendingBytes());
        }
        if (kind == TOutput::PipeReadOnlyAtTheStop)
            startReader();
        output.Drain(10s);
    }
    close(writeEnd);
    if (reader.joinable())
        reader.join();
    if (readEnd >= 0)
        close(readEnd);
    if (kind == TOutput::File)
        text = folder.ReadFile("log");
    written.Lines = Lines(text);
    return written;
}

TEST(NonBlockingOutput, OutputsThatTakeTheBytesGetEveryLineAndOnlyWhatWaitsIsBounded)
{
    // Each batch is 1 MB, four times the bound.
    constexpr int kBatches = 3;
    constexpr int kLinesPerBatch = 10000;
    const struct {
        const char* Name;
        TOutput Kind;
        // Generous where the reader reads, so that a loaded machine cannot make it look stuck.
        std::chrono::milliseconds ReaderPatience;
        bool EveryLine;
    } cases[] = {{"file", TOutput::File, 0ms, true},
                 {"pipe read throughout", TOutput::PipeReadThroughout, 60s, true},
                 {"pipe read only at the stop", TOutput::PipeReadOnlyAtTheStop, 100ms, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const TWritten written = WriteBatches(test.Kind, kBatches, kLinesPerBatch, test.ReaderPatience);
        EXPECT_LE(written.MostPending, TNonBlockingOutput::PendingLimit);
        // The lines that got out are whole and in order, each dropped run followed by its count.
        int expected = 0;
        size_t dropped = 0;
        for (const std::string& line : written.Lines) {
            if (line.starts_with("(") && line.ends_with(kNoticeEnd)) {
                const size_t count = std::stoul(line.substr(1));
                dropped += count;
                expected += static_cast<int>(count);
                continue;
            }
            ASSERT_EQ(line, NumberedLine(expected));
            ++expected;
        }
        EXPECT_EQ(expected, kBatches * kLinesPerBatch);
        if (test.EveryLine) {
            EXPECT_EQ(dropped, 0u);
        } else {
            EXPECT_GT(dropped, 0u);
            // The stop told of the last drops though no line came after them.
            ASSERT_FALSE(written.Lines.empty());
            EXPECT_TRUE(written.Lines.back().ends_with(kNoticeEnd)) << written.Lines.back();
        }
    }
}

// A line longer than the whole bound still reaches an output that takes it.
TEST(NonBlockingOutput, ALineLongerThanTheBoundReachesAFile)
{
    TTempFolder folder;
    const int fd = open(folder.File("log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string longLine(TNonBlockingOutput::PendingLimit + 1, 'x');
    {
        TNonBlockingOutput output(fd);
        output.WriteLines({"before", longLine, "after"});
        output.Drain(0ms);
    }
    close(fd);
    EXPECT_EQ(folder.ReadFile("log"), "before\n" + longLine + "\nafter\n");
}

// Line by line into a pipe nobody reads: the writer waits once for the reader, then no more
// until the reader takes something; once it does, the lines that waited get out and then the
// count of those dropped, with no later line needed.
TEST(NonBlockingOutput, AnUnreadPipeDoesNotHoldTheWriterAndDropsAreCounted)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    {
        TNonBlockingOutput output(ends[1]);
        const std::string line(99, 'x');
        // Far more than the pipe and the pending buffer hold together.
        for (int i = 0; i < 10000; ++i)
            output.WriteLines({line});
        EXPECT_LE(output.PendingBytes(), TNonBlockingOutput::PendingLimit);

        const std::string first = ReadAll(ends[0]);
        EXPECT_GT(first.size(), 0u);
        EXPECT_EQ(first.find("dropped"), std::string::npos);
        std::string rest;
        while (output.PendingBytes() > 0) {
            output.Drain(0ms);
            rest += ReadAll(ends[0]);
        }
        EXPECT_TRUE(rest.ends_with(kNoticeEnd + "\n")) << rest.substr(rest.size() - std::min<size_t>(rest.size(), 200));
    }
    close(ends[0]);
    close(ends[1]);
}

// A reader that went away ends the output's use, not the program.
TEST(NonBlockingOutput, AClosedReaderDropsEverything)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    const auto old = signal(SIGPIPE, SIG_IGN);
    {
        TNonBlockingOutput output(ends[1]);
        output.WriteLines({"lost", "too"});
        EXPECT_EQ(output.PendingBytes(), 0u);
    }
    signal(SIGPIPE, old);
    close(ends[1]);
}

} // namespace
