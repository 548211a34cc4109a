#include "ServerLogQueue.h"

std::string TimeStampedLogLine(TDateTime when, const std::string& text)
{
    return DateToStr(when) + " " + TimeToStr(when) + " " + text;
}

void TServerLogQueue::LogLine(const std::string& text) { QueueLogLine(TimeStampedLogLine(Now(), text)); }

void TServerLogQueue::LogDetail(const std::string& text)
{
    if (FDetailed)
        LogLine(text);
}

void TServerLogQueue::QueueLogLine(const std::string& text)
{
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back(text);
}

std::vector<std::string> TServerLogQueue::TakeLines()
{
    std::vector<std::string> taken;
    std::lock_guard<std::mutex> guard(FLock);
    taken.swap(FLines);
    return taken;
}
