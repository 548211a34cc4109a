#pragma once
// One connection from a program to modems: a TCP link to the serial server's command port or to
// a port that carries frames directly, the translator chosen by the connection style, the
// traffic log and the request identifiers of frames. The log shows texts sent and received with
// their directions ("OUT:", "IN:") and whole frames as "OUTPACKET:" and "INPACKET:"; a password
// sent is logged only as asterisks. No lock: one thread uses a module at a time.
#include "Exception.h"
#include "KYVConnection.h"
#include "KYVPacket.h"
#include "KYVProgressTracker.h"
#include "KYVValue.h"
#include "StringList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TMBaseTrans;
class TTcpClient;

// The serial server is not running here and cannot be started from the program's folder.
class NoSerialServerException : public Exception {
public:
    NoSerialServerException();
};

// Kinds of traffic log entries.
enum TKYVLogKind : uint8_t {
    lkIncomingText = 0,
    lkOutgoingText = 1,
    lkIncomingPacket = 2,
    lkOutgoingPacket = 3,
    lkPlain = 4,
};

class TKYVCommModule {
public:
    static constexpr int MaxLogLines = 10000;

    TKYVCommModule();
    ~TKYVCommModule();
    TKYVCommModule(const TKYVCommModule&) = delete;
    TKYVCommModule& operator=(const TKYVCommModule&) = delete;

    // Opens the link (closing an open one first), answers a serial server's password request
    // when the connection's password switch is on and, unless linkOnly, prepares the
    // translator. Returns whether the link is connected. Raises NoSerialServerException,
    // Exception with the connect messages (a refused password among them), or the TCP client's
    // other errors; failures of Prepare pass on.
    bool Connect(bool linkOnly, TKYVProgressTracker& progress);
    bool Connect(bool linkOnly);
    // Closes the link without a word to the server; harmless when not connected.
    void Disconnect();
    bool IsConnected() const;
    // Takes effect at the next Connect.
    void SetConnection(const TKYVConnection& connection);

    // The translator's operations; their failures pass on unchanged.
    std::string GetValue(uint16_t address, uint16_t id);
    // True when the modem reports back the very text sent.
    bool SetValue(uint16_t address, uint16_t id, const std::string& value);
    std::string SetValueReply(uint16_t address, uint16_t id, const std::string& value);
    void SendValue(uint16_t address, uint16_t id, const std::string& value);
    TdKYVValues GetAllValues(uint16_t address, bool startOnly);
    TKYVValue ReadNextValue(bool& end);

    // Services for the translators and the connection dialog.
    void Log(const std::string& text, uint8_t kind);
    // What Log wrote after the time of day: the line without its time stamp, whose locale text
    // may itself hold blanks. A line with fewer blanks gives the empty text.
    static std::string LogLineEntry(const std::string& line);
    void SendText(const std::string& text);
    // Sends text + CR LF once the server's "> " prompt came; sends nothing when it did not.
    void SendTextLine(const std::string& text);
    // One trimmed line; "" when none came within two read time-outs.
    std::string ReadTextLine();
    // The "open" exchange: the server's answer after its "opening" lines; "error" when not
    // connected, "RAW" on a direct port.
    std::string Open();
    void SendPacket(const TKYVPacket& packet);
    // The next good frame, each byte waited for at most the read time-out (or timeoutMs);
    // null when none came or the link failed.
    std::unique_ptr<TKYVPacket> ReceivePacket();
    std::unique_ptr<TKYVPacket> ReceivePacket(int timeoutMs);
    // As ReceivePacket, skipping acknowledgements.
    std::unique_ptr<TKYVPacket> ReceiveNonAckPacket();
    std::unique_ptr<TKYVPacket> ReceiveNonAckPacket(int timeoutMs);
    // Advances the request identifier by 2 (wrapping) and returns it.
    uint16_t NextReqID();

    TKYVConnection Connection;
    // The last MaxLogLines lines, each the time of day, a blank and the entry.
    TStringList TrafficLog;
    // Every line ever logged, also those the full log has dropped since: a reader that kept the
    // count of its last look takes the difference as the lines that came since.
    uint64_t LoggedLineCount = 0;

    // Upper bound (ms) of the wait for a started serial server's command port, and the pause
    // before the second "open"; tests shorten them.
    int ServerStartWait = 1000;
    int OpenRetryDelay = 1000;

private:
    // Starts the local serial server unless it runs; raises NoSerialServerException.
    void EnsureLocalServer(TKYVProgressTracker& progress);
    // Returns as soon as the command port accepts a connection, at the latest after
    // ServerStartWait.
    void WaitForCommandPort() const;
    void ConnectLink();
    void ReplaceTranslatorIfStyleChanged();
    // With the password switch on, a serial server may ask for the password after its greeting.
    // What the login reads besides the request and its answer stays in ReadAhead, so that the
    // conversation goes on as with a server that asks for none.
    void LogIn();
    // Reads until the host's password trigger or its prompt came; true for the trigger, which
    // is not kept.
    bool WaitForPasswordRequest(const std::string& trigger);
    // Reads the answer to the password up to the prompt; raises the connect failure when the
    // host refused the password.
    void ReadPasswordAnswer();
    // The character behind the prompt's ">", into ReadAhead.
    void KeepRestOfPrompt();
    // The next byte, ReadAhead first.
    std::optional<char> NextByte(int timeoutMs);
    bool WaitPrompt();
    // Reads up to CR within the read time-out; "" when no line came.
    std::string ReadLineUpToCR();

    uint16_t RequestCounter = 0;
    TKYVConnectionStyle TranslatorStyle = csLocalServer;
    std::unique_ptr<TTcpClient> Client;
    std::unique_ptr<TMBaseTrans> Translator;
    // Bytes of the conversation that the login has read already; every text read takes them
    // first.
    std::string ReadAhead;
};
