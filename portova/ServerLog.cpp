#include "ServerLog.h"

#include "TiraxBase.h"

#include <mutex>

namespace {

class TSilentLog : public TServerLog {
public:
    void LogLine(const std::string&) override {}
    void LogDetail(const std::string&) override {}
    void LogDetailWire(const std::string&, const std::string&) override {}
};

std::mutex gLogLock;

std::shared_ptr<TServerLog>& InstalledLog()
{
    static std::shared_ptr<TServerLog> log = std::make_shared<TSilentLog>();
    return log;
}

} // namespace

void TServerLog::LogDetailWire(const std::string& text, const std::string& wire)
{
    LogDetail(text + EscapedWire(wire));
}

std::string EscapedWire(const std::string& wire)
{
    return TiraxBase::EncodeEscapedText(wire, TiraxBase::EscapeEveryByte, "");
}

void SetServerLog(std::shared_ptr<TServerLog> log)
{
    std::lock_guard<std::mutex> guard(gLogLock);
    InstalledLog() = log ? std::move(log) : std::make_shared<TSilentLog>();
}

std::shared_ptr<TServerLog> GetServerLog()
{
    std::lock_guard<std::mutex> guard(gLogLock);
    return InstalledLog();
}
