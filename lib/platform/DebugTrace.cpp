#include "DebugTrace.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

constexpr int64_t kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

std::atomic<uint8_t> traceMode{0};

// One lock for the clock, the previous stamp and the output, so that stamps and lines stay in order.
std::recursive_mutex traceLock;
DebugClock traceClock;
int64_t previousLocalMilliseconds = 0; // local time in ms since 1970; 0 is a midnight

std::chrono::system_clock::time_point Now()
{
    return traceClock ? traceClock() : std::chrono::system_clock::now();
}

std::string LongTimeText(const std::tm& local)
{
    char buffer[64];
    const size_t length = std::strftime(buffer, sizeof buffer, "%X", &local);
    return std::string(buffer, length);
}

void WriteLine(const std::string& text)
{
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void SetDebugTraceMode(uint8_t mode) { traceMode = mode; }

uint8_t DebugTraceMode() { return traceMode; }

void SetDebugClockForTests(DebugClock clock)
{
    std::lock_guard<std::recursive_mutex> guard(traceLock);
    traceClock = std::move(clock);
}

std::string DebugTimeStamp()
{
    std::lock_guard<std::recursive_mutex> guard(traceLock);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
    const auto seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    const int milliseconds = static_cast<int>(sinceEpoch % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t localMilliseconds = (static_cast<int64_t>(seconds) + local.tm_gmtoff) * 1000 + milliseconds;

    // Like the class library's time part of a date-time difference: its size, within one day.
    int64_t difference = localMilliseconds - previousLocalMilliseconds;
    if (difference < 0)
        difference = -difference;
    difference %= kMillisecondsPerDay;
    previousLocalMilliseconds = localMilliseconds;

    return LongTimeText(local) + ":" + std::to_string(milliseconds) + " diff(" + std::to_string(difference / 1000) + ":"
        + std::to_string(difference % 1000) + ")";
}

void WriteDebuggerOutput(const std::string& text)
{
    if (traceMode == 0)
        return;
    std::lock_guard<std::recursive_mutex> guard(traceLock);
    WriteLine(text);
}

void DebugPrint(const std::string& text)
{
    const uint8_t mode = traceMode;
    if (mode != 1 && mode != 2)
        return;
    // The trace never fails its caller.
    try {
        std::lock_guard<std::recursive_mutex> guard(traceLock);
        WriteLine(mode == 1 ? DebugTimeStamp() + " " + text : text);
    } catch (...) {
    }
}
