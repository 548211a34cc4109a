#include "ServerLogQueue.h"

#include "TiraxBase.h"

#include <cstdint>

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

namespace {

// The stamp's date and time show whole seconds: the lines of one second share their stamp,
// which is written once.
class TStampWriter {
public:
    std::string Line(std::chrono::system_clock::time_point at, const std::string& text)
    {
        const auto second = std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count();
        if (second != FSecond || FStamp.empty()) {
            FSecond = second;
            const TDateTime when = TimeTToDateTime(static_cast<std::time_t>(second));
            FStamp = DateToStr(when) + " " + TimeToStr(when) + " ";
        }
        return FStamp + TiraxBase::EncodeEscapedText(text, 3, PrintableBytes());
    }

private:
    int64_t FSecond = 0;
    std::string FStamp;
};

} // namespace

void TServerLogQueue::LogLine(const std::string& text)
{
    Queue({TForm::Stamped, std::chrono::system_clock::now(), text, std::string()});
}

void TServerLogQueue::LogDetail(const std::string& text)
{
    if (FDetailed)
        LogLine(text);
}

void TServerLogQueue::LogFrame(const std::string& detailText, const std::string& dumpText, const std::string& wire)
{
    const auto now = std::chrono::system_clock::now();
    const bool detailed = FDetailed;
    std::lock_guard<std::mutex> guard(FLock);
    if (detailed)
        FLines.push_back({TForm::StampedWire, now, detailText, wire});
    FLines.push_back({TForm::StampedFrame, now, dumpText, wire});
}

void TServerLogQueue::QueueLogLine(const std::string& text)
{
    Queue({TForm::AsItCame, std::chrono::system_clock::time_point(), text, std::string()});
}

void TServerLogQueue::Queue(TEntry entry)
{
    std::lock_guard<std::mutex> guard(FLock);
    FLines.push_back(std::move(entry));
}

std::vector<std::string> TServerLogQueue::TakeLines()
{
    std::vector<TEntry> taken;
    {
        std::lock_guard<std::mutex> guard(FLock);
        taken.swap(FLines);
    }
    std::vector<std::string> lines;
    lines.reserve(taken.size());
    TStampWriter stamps;
    for (const TEntry& entry : taken)
        lines.push_back(entry.Form == TForm::AsItCame ? entry.Text : stamps.Line(entry.At, TextOf(entry)));
    return lines;
}

std::string TServerLogQueue::TextOf(const TEntry& entry)
{
    switch (entry.Form) {
    case TForm::StampedWire:
        return entry.Text + EscapedWire(entry.Wire);
    case TForm::StampedFrame:
        return entry.Text + FrameDumpText(entry.Wire);
    default:
        return entry.Text;
    }
}
