#include "ServerLogQueue.h"

#include "TiraxBase.h"

namespace {

// Every byte but the control characters: those come as "\" and two hexadecimal digits.
const std::string& PrintableBytes()
{
    static const std::string bytes = [] {
        std::string printable;
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            if (byte != 0x7F)
                printable += static_cast<char>(byte);
        }
        return printable;
    }();
    return bytes;
}

} // namespace

// The text holds what clients typed and modems sent: a line break or a terminal control sequence
// in it would forge lines of the log or act on the console that shows it.
std::string TimeStampedLogLine(TDateTime when, const std::string& text)
{
    return DateToStr(when) + " " + TimeToStr(when) + " " + TiraxBase::EncodeEscapedText(text, 3, PrintableBytes());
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
