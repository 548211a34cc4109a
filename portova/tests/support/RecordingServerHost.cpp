/*
 * Keeps log changes and grid requests in their order of arrival under one mutex and hands out
 * copies, so a test can look while other threads still report.
 */
#include "RecordingServerHost.h"

#include <algorithm>

void TRecordingServerHost::LogChanged(size_t removed, const std::vector<std::string>& added)
{
    std::lock_guard<std::mutex> guard(FLock);
    FLogChanges.push_back({removed, added});
}

void TRecordingServerHost::FillPortGrid(const std::string& text)
{
    std::lock_guard<std::mutex> guard(FLock);
    FPortGridRequests.push_back(text);
}

std::vector<TRecordingServerHost::TLogChange> TRecordingServerHost::LogChanges() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FLogChanges;
}

std::vector<std::string> TRecordingServerHost::PortGridRequests() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FPortGridRequests;
}

bool HasLogLineEndingWith(const std::vector<std::string>& log, const std::string& text)
{
    // An empty text matches any line, but an empty log gives false.
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.ends_with(text); });
}
