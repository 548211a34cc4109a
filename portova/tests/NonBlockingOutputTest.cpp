// Log lines on a pipe that nobody reads: writing never waits, memory stays bounded, and once the
// reader comes back it learns how many lines were dropped.
#include "NonBlockingOutput.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string ReadAll(int fd)
{
    std::string text;
    char chunk[65536];
    for (ssize_t n = read(fd, chunk, sizeof chunk); n > 0; n = read(fd, chunk, sizeof chunk))
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

TEST(NonBlockingOutput, AnUnreadPipeNeverHoldsTheWriterAndDropsAreCounted)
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
        // The reader is back: what waited gets out, then the next line tells of the dropped ones.
        while (output.PendingBytes() > 0) {
            output.Drain(std::chrono::milliseconds(0));
            ReadAll(ends[0]);
        }
        output.WriteLines({"after"});
        const std::string rest = ReadAll(ends[0]);
        EXPECT_NE(rest.find(" log lines were dropped: the output was not read)\nafter\n"), std::string::npos) << rest;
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
