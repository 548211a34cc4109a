/*
 * Keeps a time-stamped list of line events and turns each one into a text line for a file or an
 * echo function. Entries come in through Add, which stamps, writes out, stores and then wakes the
 * waiting threads. One mutex guards the list, the file and the echo, so writers and readers may be
 * on different threads. The waiting methods sleep on the condition variable and look at the list
 * again after each Add or Clear.
 */
#include "KyvSimLog.h"

#include "DateTime.h"
#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMillisecondsPerDay = 86400000.0;

} // namespace

std::string KyvSimEventName(TKyvSimEvent event)
{
    switch (event) {
    case TKyvSimEvent::Received: return "RECEIVED";
    case TKyvSimEvent::BadData: return "BAD DATA";
    case TKyvSimEvent::Sent: return "SENT";
    case TKyvSimEvent::Garbage: return "GARBAGE";
    case TKyvSimEvent::NoAnswer: return "NO ANSWER";
    case TKyvSimEvent::LineError: return "LINE ERROR";
    }
    return "?";
}

// Later times of day are StartClock plus steady time elapsed, so setting the system clock during a
// run does not shift them.
TKyvSimLog::TKyvSimLog() : Start(Clock::now()), StartClock(Now())
{
}

void TKyvSimLog::Add(TKyvSimLogEntry entry)
{
    std::lock_guard<std::mutex> guard(Lock);
    // Stamped under the lock, so entries are stored in time order even when several threads add at
    // once.
    entry.Time = Clock::now();
    if (File.is_open() || Echo) {
        const std::string line = FormatEntry(entry);
        if (File.is_open())
            File << line << '\n' << std::flush;
        if (Echo)
            Echo(line);
    }
    Items.push_back(std::move(entry));
    Changed.notify_all();
}

std::vector<TKyvSimLogEntry> TKyvSimLog::Entries() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Items;
}

void TKyvSimLog::Clear()
{
    std::lock_guard<std::mutex> guard(Lock);
    Items.clear();
    Changed.notify_all();
}

bool TKyvSimLog::WaitFor(const std::function<bool(const std::vector<TKyvSimLogEntry>&)>& condition, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(Lock);
    // The condition runs with Lock held, so it must not call methods of this log that lock.
    return Changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return condition(Items); });
}

bool TKyvSimLog::WaitForCount(TKyvSimEvent event, size_t count, int timeoutMs) const
{
    return WaitFor(
        [event, count](const std::vector<TKyvSimLogEntry>& entries) {
            return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                                     [event](const TKyvSimLogEntry& e) { return e.Event == event; }))
                   >= count;
        },
        timeoutMs);
}

size_t TKyvSimLog::CountOverlappingRequests() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return static_cast<size_t>(std::count_if(Items.begin(), Items.end(), [](const TKyvSimLogEntry& e) {
        return e.Event == TKyvSimEvent::Received && e.PendingAnswers > 0;
    }));
}

void TKyvSimLog::WriteToFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(Lock);
    File.close();
    // Closing a stream that was not open sets its fail bit; this takes it off before the new open.
    File.clear();
    File.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!File.is_open())
        throw Exception("Cannot write the log file " + path);
}

void TKyvSimLog::SetEcho(std::function<void(const std::string&)> echo)
{
    std::lock_guard<std::mutex> guard(Lock);
    Echo = std::move(echo);
}

std::string TKyvSimLog::FormatEntry(const TKyvSimLogEntry& entry) const
{
    // 12345 ms after Start gives "+12.345". No lock is taken here: Add calls this with Lock held,
    // and only the constant start times are read.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(entry.Time - Start).count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "+%lld.%03lld", static_cast<long long>(elapsed / 1000),
                  static_cast<long long>(elapsed % 1000));
    // Date-times count in days, so 43200000 ms adds 0.5.
    std::string line = TiraxBase::TimeToText(StartClock + static_cast<double>(elapsed) / kMillisecondsPerDay) + " " + seconds
                       + " line " + IntToStr(entry.Line) + " " + KyvSimEventName(entry.Event);
    if (entry.Event != TKyvSimEvent::Received && entry.Event != TKyvSimEvent::BadData)
        line += " modem " + IntToStr(entry.Modem);
    if (entry.PendingAnswers > 0)
        line += " (while " + IntToStr(entry.PendingAnswers) + " answer(s) pending)";
    if (!entry.Text.empty())
        line += " " + TrimLeft(entry.Text);
    if (!entry.Bytes.empty())
        line += " | " + TiraxBase::EncodeEscapedText(entry.Bytes, TiraxBase::EscapeEveryByte, "");
    return line;
}
