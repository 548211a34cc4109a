#pragma once
// Stand-ins for what the serial server's window and TCP server give the port holders: a log
// that records its lines, a client that records what it is sent, and COM names mapped to
// pseudo-terminals.
#include "ClientConnection.h"
#include "ComDeviceSettings.h"
#include "IdentifierFixture.h"
#include "ServerLog.h"
#include "TextCommandParser.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TRecordingLog : public TServerLog {
public:
    void LogLine(const std::string& text) override;
    void LogDetail(const std::string& text) override;
    std::vector<std::string> Lines() const;
    std::vector<std::string> Details() const;

private:
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
    std::vector<std::string> FDetails;
};

class TRecordingClient : public TClientConnection {
public:
    // Raises Exception once disconnected.
    void Write(const std::string& bytes) override;
    bool Connected() const override { return FConnected; }
    std::string ReadAvailable(int) override { return std::string(); }

    void Disconnect() { FConnected = false; }
    // Everything written so far.
    std::string Output() const;
    // The complete lines written so far, without their CR LF.
    std::vector<std::string> Lines() const;
    // Waits until at least count complete lines came; false when the time ran out.
    bool WaitForLines(size_t count, int timeoutMs) const;

private:
    std::atomic<bool> FConnected {true};
    mutable std::mutex FLock;
    mutable std::condition_variable FWritten;
    std::string FOutput;
};

// A map of the given names, as the settings give one.
using TFixedComDeviceMap = TComDeviceSettings;

// For the length of a test: the identifier file of the repository, a recording log, the given
// COM map; at its end every holder left in the list is destroyed.
class TServerScope {
public:
    explicit TServerScope(std::map<std::string, std::string> devices = {});
    ~TServerScope();
    TServerScope(const TServerScope&) = delete;
    TServerScope& operator=(const TServerScope&) = delete;

    ScopedIdentifierFile Identifiers;
    std::shared_ptr<TRecordingLog> Log = std::make_shared<TRecordingLog>();
};

// Words as the command line gives them: a text in double quotes is a quoted word.
std::vector<TCommandWord> CommandWords(const std::vector<std::string>& texts);
