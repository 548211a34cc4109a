/*
 * Log lines and client output are stored under a mutex and read back as copies, so a test can look
 * at them while other threads still write. A client's write also wakes the threads that wait for a
 * number of complete lines. The server scope installs the recording log and the COM map, and takes
 * them away again once the remaining holders are destroyed.
 */
#include "PortovaTestDoubles.h"

#include "CommPortHolder.h"
#include "Exception.h"

#include <chrono>

void TRecordingLog::LogLine(const std::string& text)
{
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back(text);
}

void TRecordingLog::LogDetail(const std::string& text)
{
    std::lock_guard<std::mutex> guard(FLock);
    FDetails.push_back(text);
}

std::vector<std::string> TRecordingLog::Lines() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FLines;
}

std::vector<std::string> TRecordingLog::Details() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FDetails;
}

void TRecordingClient::Write(const std::string& bytes)
{
    if (!FConnected)
        throw Exception("Connection closed gracefully.");
    {
        std::lock_guard<std::mutex> guard(FLock);
        FOutput += bytes;
    }
    // The lock is released first, so a woken waiter can take it at once.
    FWritten.notify_all();
}

std::string TRecordingClient::Output() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FOutput;
}

std::vector<std::string> TRecordingClient::Lines() const
{
    const std::string output = Output();
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last CR LF is left out: "a\r\nb" gives only "a".
    for (size_t end = output.find("\r\n"); end != std::string::npos; end = output.find("\r\n", start)) {
        lines.push_back(output.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool TRecordingClient::WaitForLines(size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> guard(FLock);
    return FWritten.wait_until(guard, deadline, [&] {
        size_t lines = 0;
        for (size_t at = FOutput.find("\r\n"); at != std::string::npos; at = FOutput.find("\r\n", at + 2))
            ++lines;
        return lines >= count;
    });
}

TServerScope::TServerScope(std::map<std::string, std::string> devices)
{
    SetServerLog(Log);
    InstallComDeviceMap(std::make_shared<TFixedComDeviceMap>(std::move(devices)));
}

TServerScope::~TServerScope()
{
    {
        TMCSAutoReleaser listLock(&HolderListLock());
        // The front is fetched anew each time: the loop relies on DestroyHolder to take the holder
        // out of the list.
        while (!holder_vector().empty())
            DestroyHolder(holder_vector().front());
    }
    InstallComDeviceMap(nullptr);
    SetServerLog(nullptr);
}

std::vector<TCommandWord> CommandWords(const std::vector<std::string>& texts)
{
    std::vector<TCommandWord> words;
    for (const std::string& text : texts) {
        // The size check keeps a lone quote, which is both front and back, as a plain word.
        const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        words.push_back({quoted ? text.substr(1, text.size() - 2) : text, quoted});
    }
    return words;
}
