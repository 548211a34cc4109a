/*
 * Holds the one log that the whole process shares and turns frame bytes into log text. Both
 * accessors take gLogLock only to swap or copy the pointer, so logging itself runs outside that
 * lock.
 */
#include "ServerLog.h"

#include "KYVPacket.h"
#include "TiraxBase.h"

#include <mutex>

namespace {

class TSilentLog : public TServerLog {
public:
    void LogLine(const std::string&) override {}
    void LogDetail(const std::string&) override {}
    void LogFrame(const std::string&, const std::string&, const std::string&) override {}
};

std::mutex gLogLock;

std::shared_ptr<TServerLog>& InstalledLog()
{
    static std::shared_ptr<TServerLog> log = std::make_shared<TSilentLog>();
    return log;
}

} // namespace

void TServerLog::LogFrame(const std::string& detailText, const std::string& dumpText, const std::string& wire)
{
    LogDetail(detailText + EscapedWire(wire));
    LogLine(dumpText + FrameDumpText(wire));
}

std::string EscapedWire(const std::string& wire)
{
    return TiraxBase::EncodeEscapedText(wire, TiraxBase::EscapeEveryByte, "");
}

std::string FrameDumpText(const std::string& wire)
{
    // The parser gets a copy, so the fallback below still escapes the bytes as they arrived.
    std::string bytes = wire;
    TKYVPacket frame;
    return frame.ParseData(bytes) == prOK ? frame.GetText() : EscapedWire(wire);
}

void SetServerLog(std::shared_ptr<TServerLog> log)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    // A replaced log that nobody else holds is destroyed here, under gLogLock, so its destructor
    // must not call GetServerLog.
    InstalledLog() = log ? std::move(log) : std::make_shared<TSilentLog>();
}

std::shared_ptr<TServerLog> GetServerLog()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    return InstalledLog();
}
