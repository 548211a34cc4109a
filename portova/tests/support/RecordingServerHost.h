#pragma once
// A server host for tests: records what the server core tells it.
#include "ServerCore.h"

#include <mutex>
#include <string>
#include <vector>

class TRecordingServerHost : public TServerHost {
public:
    struct TLogChange {
        size_t Removed;
        std::vector<std::string> Added;
    };

    void LogChanged(size_t removed, const std::vector<std::string>& added) override;
    void FillPortGrid(const std::string& text) override;

    std::vector<TLogChange> LogChanges() const;
    std::vector<std::string> PortGridRequests() const;

private:
    mutable std::mutex FLock;
    std::vector<TLogChange> FLogChanges;
    std::vector<std::string> FPortGridRequests;
};

// True when a line of the log ends with the text.
bool HasLogLineEndingWith(const std::vector<std::string>& log, const std::string& text);
