#include "DebugTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;

// A clock the test moves by hand, in UTC so that stamps do not depend on the machine's zone.
class ManualClock {
public:
    ManualClock()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        SetDebugClockForTests([this] { return now; });
    }
    ~ManualClock() { SetDebugClockForTests(nullptr); }

    // 2024-03-01 at the given time of day, UTC.
    static system_clock::time_point At(int hours, int minutes, int seconds, int milliseconds)
    {
        return system_clock::time_point(1709251200s) + hours * 1h + minutes * 1min + seconds * 1s
            + milliseconds * 1ms;
    }

    system_clock::time_point now;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Must stay the first test of the file: the first stamp of the process measures from midnight.
TEST(DebugTrace, StampsShowTheTimeAndTheGapSinceThePreviousStamp)
{
    ManualClock clock;
    struct Step {
        system_clock::time_point at;
        const char* stamp;
    };
    const Step steps[] = {
        {ManualClock::At(14, 3, 5, 125), "14:03:05:125 diff(50585:125)"},
        {ManualClock::At(14, 3, 7, 250), "14:03:07:250 diff(2:125)"},
        {ManualClock::At(14, 3, 7, 255), "14:03:07:255 diff(0:5)"},
        // Milliseconds are written without leading zeros.
        {ManualClock::At(14, 3, 8, 7), "14:03:08:7 diff(0:752)"},
        // A clock set back shows the size of the step.
        {ManualClock::At(14, 3, 7, 507), "14:03:07:507 diff(0:500)"},
        // Only the time part of a gap counts: one day and one second later shows one second.
        {ManualClock::At(14, 3, 8, 507) + 24h, "14:03:08:507 diff(1:0)"},
    };
    for (const Step& step : steps) {
        clock.now = step.at;
        EXPECT_EQ(DebugTimeStamp(), step.stamp);
    }
}

TEST(DebugTrace, ModeDecidesWhatIsWritten)
{
    ManualClock clock;
    clock.now = ManualClock::At(9, 0, 0, 0);
    DebugTimeStamp();
    clock.now = ManualClock::At(9, 0, 1, 20);
    struct Case {
        uint8_t mode;
        const char* output;
    };
    const Case cases[] = {
        {0, ""},
        {1, "09:00:01:20 diff(1:20) hello\n"},
        {2, "hello\n"},
        {3, ""},
        {255, ""},
    };
    for (const Case& c : cases) {
        SetDebugTraceMode(c.mode);
        testing::internal::CaptureStderr();
        DebugPrint("hello");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.output) << int(c.mode);
        EXPECT_EQ(DebugTraceMode(), c.mode);
    }
    SetDebugTraceMode(0);
}

TEST(DebugTrace, DebuggerOutputIsWrittenOnlyWhileTheTraceIsOn)
{
    struct Case {
        uint8_t mode;
        std::string output;
    };
    const Case cases[] = {
        {0, ""},
        {1, "bare\n"},
        {2, "bare\n"},
        {3, "bare\n"},
    };
    for (const Case& c : cases) {
        SetDebugTraceMode(c.mode);
        testing::internal::CaptureStderr();
        WriteDebuggerOutput("bare");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.output) << int(c.mode);
    }
    SetDebugTraceMode(0);
}

TEST(DebugTrace, LinesOfManyThreadsNeverMix)
{
    SetDebugTraceMode(1);
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                DebugPrint("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto lines = Lines(testing::internal::GetCapturedStderr());
    SetDebugTraceMode(0);

    ASSERT_EQ(lines.size(), 8u * 200u);
    std::set<std::string> texts;
    for (const std::string& line : lines) {
        const size_t close = line.find(") ");
        ASSERT_NE(close, std::string::npos) << line;
        texts.insert(line.substr(close + 2));
    }
    EXPECT_EQ(texts.size(), 8u * 200u);
}

} // namespace
