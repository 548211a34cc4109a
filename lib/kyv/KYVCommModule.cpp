/*
 * Runs one TCP link to a serial server or a frame port, with text and frame exchanges over it.
 * Connect drops an open link, replaces the translator when the style changed, starts a local
 * server if needed, opens the socket, logs in and lets the translator prepare, in that order. What
 * the login reads beyond its own exchange waits in ReadAhead; NextByte and ReadLineUpToCR take it
 * before asking Client, while ReceivePacket reads Client directly. The value calls go to the
 * translator, which is built with a pointer to this module.
 */
#include "KYVCommModule.h"

#include "DateTime.h"
#include "DebugTrace.h"
#include "KYVProtocol.h"
#include "MRawTrans.h"
#include "MTextTrans.h"
#include "MainThreadWait.h"
#include "ProcessTools.h"
#include "SysUtils.h"
#include "TcpClient.h"
#include "TiraxBase.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The serial server's executable, looked for among the running processes and started hidden.
constexpr char kServerProgram[] = "portova";
// Together with the pause below this bounds the wait for an old link to close: 20 pauses of 500
// ms, about 10 seconds.
constexpr int kDisconnectTries = 20;
constexpr int kDisconnectPauseMs = 500;
constexpr int kCommandPortPollMs = 50;

// Draws 0 to 32766 and doubles it, so the start is an even number from 0 to 65532. NextReqID adds
// 2 each time, which keeps the identifiers even.
uint16_t RandomEvenStart()
{
    std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> draw(0, 32766);
    return static_cast<uint16_t>(2 * draw(random));
}

std::string RefusedMessage(TKYVConnectionStyle style)
{
    switch (style) {
    case csLocalServer:
        return "Portova seems to be running in the machine\r\nbut TIRAX KYV SETUP cannot communicate with it. \r\n"
               "Your local firewall may be blocking the communication.";
    case csRemoteServer:
        return "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections to the "
               "selected address and port \r\nand that Portova is running in the host machine";
    // Takes the direct port and also style numbers without a name, which a settings text can bring
    // in.
    default:
        return "Cannot connect to host. \r\nPlease ensure that firewall settings do not prevent connections to\r\n"
               "the selected address and port.";
    }
}

const char kHostNotFoundMessage[] = "IP Host not found. Please check that the IP address is entered correctly.";
const char kWrongPasswordMessage[] = "The host did not accept the password. \r\n"
                                     "Please check the password in the connection settings.";

// What the login waits for when the connection names no trigger, as the connection dialog offers.
constexpr char kDefaultPasswordTrigger[] = "password:";
constexpr char kPasswordRefusal[] = "error Wrong password";
// The password never reaches the log or the trace.
constexpr char kPasswordInLog[] = "********";

bool EndsWithText(const std::string& text, const std::string& ending)
{
    // The size test must come first: with a text shorter than the ending the subtraction would
    // wrap and substr would throw.
    return text.size() >= ending.size() && SameText(text.substr(text.size() - ending.size()), ending);
}

int MillisecondsUntil(Clock::time_point deadline)
{
    // Rounded up, so 0.3 ms left gives 1 and not 0. Callers take 0 as "deadline reached" and would
    // otherwise stop early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

NoSerialServerException::NoSerialServerException()
    : Exception("portova is not running\r\nand was not found in the install directory. Please re-install TIRAX KYV PC.")
{
}

// The text translator fits TranslatorStyle's initial csLocalServer, so a first Connect in that
// style keeps it. The translator receives this before ReadAhead is constructed, so its constructor
// must not read text through the module.
TKYVCommModule::TKYVCommModule()
    : RequestCounter(RandomEvenStart()), Client(std::make_unique<TTcpClient>()),
      Translator(std::make_unique<TMTextTrans>(this))
{
}

// Defined here because the header only forward-declares the client and translator classes, and
// unique_ptr needs the complete types to delete them.
TKYVCommModule::~TKYVCommModule() = default;

bool TKYVCommModule::Connect(bool linkOnly)
{
    TKYVDummyProgress progress;
    return Connect(linkOnly, progress);
}

bool TKYVCommModule::Connect(bool linkOnly, TKYVProgressTracker& progress)
{
    Connection.LinkOnly = linkOnly;
    for (int i = 0; i < kDisconnectTries && IsConnected(); ++i) {
        Disconnect();
        // Pauses only while the link still reports connected; the usual case goes on at once.
        if (IsConnected())
            PauseKeepingMainThreadAlive(kDisconnectPauseMs);
    }
    ReplaceTranslatorIfStyleChanged();
    if (Connection.ConnectionStyle == csLocalServer)
        EnsureLocalServer(progress);
    if (Connection.Address.empty())
        Connection.Address = "localhost";

    const std::string connecting = "Connecting to IP Port " + Connection.Address + ":" + IntToStr(Connection.IPPort);
    progress.Step(connecting);
    Log(connecting, lkPlain);
    ConnectLink();
    LogIn();
    // Tests the field and not the parameter, because a change to the direct port style clears it
    // above. Prepare then runs even though the caller asked for the link only.
    if (Connection.LinkOnly)
        return IsConnected();
    Translator->Prepare();
    return IsConnected();
}

// Compares with the style the present translator was made for. A change from local to remote
// server also gives a new text translator, so nothing the old one held carries over.
void TKYVCommModule::ReplaceTranslatorIfStyleChanged()
{
    if (Connection.ConnectionStyle == TranslatorStyle)
        return;
    TranslatorStyle = Connection.ConnectionStyle;
    if (TranslatorStyle == csDirectPort) {
        Translator = std::make_unique<TMRawTrans>(this);
        Connection.LinkOnly = false;
    } else {
        Translator = std::make_unique<TMTextTrans>(this);
    }
}

void TKYVCommModule::EnsureLocalServer(TKYVProgressTracker& progress)
{
    const std::string connecting = "Connecting to local machine port";
    progress.Step(connecting);
    Log(connecting, lkPlain);
    // A server that already runs is taken as ready, without the wait for its port.
    if (IsProcessRunning(kServerProgram))
        return;
    const std::string starting = "Starting serial server";
    progress.Step(starting);
    Log(starting, lkPlain);
    if (!ShellOpenHidden(kServerProgram)) {
        NoSerialServerException failure;
        Log(failure.Message, lkPlain);
        throw failure;
    }
    WaitForCommandPort();
    progress.Step("Success");
}

// Tries short-lived connections until one is accepted; each probe closes when it goes out of
// scope, and the real link is opened later by ConnectLink. Running out of time raises nothing
// here, since ConnectLink then reports the failure with its proper message.
void TKYVCommModule::WaitForCommandPort() const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ServerStartWait);
    const auto port = static_cast<uint16_t>(Connection.IPPort & 0xFFFF);
    for (;;) {
        try {
            TTcpClient probe;
            // At least 1 ms, so that a ServerStartWait of 0 still makes one try with a positive
            // time-out.
            probe.Connect(Connection.Address, port, std::max(MillisecondsUntil(deadline), 1));
            return;
        } catch (const ETcpError&) {
        }
        const int left = MillisecondsUntil(deadline);
        if (left == 0)
            return;
        // The last pause is cut to the time left: with 20 ms to go it sleeps 20, not 50.
        PauseKeepingMainThreadAlive(std::min(kCommandPortPollMs, left));
    }
}

void TKYVCommModule::ConnectLink()
{
    // Bytes left from an earlier conversation must not be read as the new host's greeting.
    ReadAhead.clear();
    try {
        Client->Connect(Connection.Address, static_cast<uint16_t>(Connection.IPPort & 0xFFFF), Connection.Timeout);
    } catch (const ETcpError& failure) {
        // Closes the half-open client before any error leaves. Disconnect handles its own socket
        // errors, so the bare throw below still passes on the original failure with its exact
        // type.
        Disconnect();
        std::string message;
        if (dynamic_cast<const ETcpConnectionRefused*>(&failure))
            message = RefusedMessage(Connection.ConnectionStyle);
        else if (dynamic_cast<const ETcpHostNotFound*>(&failure))
            message = kHostNotFoundMessage;
        else
            throw;
        Log(message, lkPlain);
        throw Exception(message);
    }
}

void TKYVCommModule::LogIn()
{
    if (!Connection.PasswordEnabled || Connection.ConnectionStyle == csDirectPort)
        return;
    const std::string trigger = Connection.PasswordTrigger.empty() ? kDefaultPasswordTrigger : Connection.PasswordTrigger;
    // No request within the time-out is no error: the login ends without sending the password, and
    // the conversation continues with what was read.
    if (!WaitForPasswordRequest(trigger))
        return;
    Log("Sending text: " + std::string(kPasswordInLog), lkPlain);
    // Written straight to Client, because SendText would put the password into the log.
    Client->Write(Connection.Password + "\r\n");
    ReadPasswordAnswer();
}

bool TKYVCommModule::WaitForPasswordRequest(const std::string& trigger)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(Connection.Timeout);
    try {
        // One time budget covers the whole wait. With a time-out of 3500 ms, a host that sends a
        // byte every second is given up after about 3.5 seconds; the time does not start again
        // with each byte.
        for (int left = Connection.Timeout; left > 0; left = MillisecondsUntil(deadline)) {
            const std::optional<char> c = Client->ReadByte(left);
            if (!c)
                break;
            ReadAhead += *c;
            // Checked before the prompt, so a trigger that itself ends in ">" is still recognised.
            // For "Hello", CR LF, "password:" the match comes at the colon; the 9 trigger
            // characters are cut off and the greeting stays in ReadAhead.
            if (EndsWithText(ReadAhead, trigger)) {
                ReadAhead.resize(ReadAhead.size() - trigger.size());
                return true;
            }
            // A prompt means that the host asks for no password. It stays in ReadAhead whole,
            // because WaitPrompt will look for it before the first command.
            if (*c == '>') {
                KeepRestOfPrompt();
                break;
            }
        }
    } catch (const ETcpError&) {
        // The host closed: what follows finds no link.
    }
    return false;
}

void TKYVCommModule::ReadPasswordAnswer()
{
    // Only text after this point counts as the answer, so a greeting that happens to contain the
    // refusal words is not taken for one.
    const size_t answerStart = ReadAhead.size();
    const auto deadline = Clock::now() + std::chrono::milliseconds(Connection.Timeout);
    bool refused = false;
    try {
        for (int left = Connection.Timeout; left > 0 && !refused; left = MillisecondsUntil(deadline)) {
            const std::optional<char> c = Client->ReadByte(left);
            if (!c)
                break;
            ReadAhead += *c;
            if (*c == '>') {
                KeepRestOfPrompt();
                break;
            }
            // Looked at only when a CR ends a line, so the refusal is searched in complete text.
            // Other answer lines stay in ReadAhead for the later reads.
            refused = *c == '\r' && ContainsText(ReadAhead.substr(answerStart), kPasswordRefusal);
        }
    } catch (const ETcpError&) {
        // The host closed without a word: what follows finds no link.
    }
    if (!refused)
        return;
    // Closed before throwing, so that IsConnected is false for whoever catches the failure.
    Disconnect();
    Log(kWrongPasswordMessage, lkPlain);
    throw Exception(kWrongPasswordMessage);
}

// WaitPrompt wants one more byte after ">". Without this one in ReadAhead the next command would
// depend on it arriving separately. A socket error passes to the two login loops, which catch it.
void TKYVCommModule::KeepRestOfPrompt()
{
    if (const std::optional<char> blank = Client->ReadByte(Connection.Timeout))
        ReadAhead += *blank;
}

// Collects unread bytes for the log, first those in ReadAhead and then those still in the socket,
// and leaves ReadAhead empty. They are written as decimal numbers without separators: CR LF
// appears as "1310". The unsigned type keeps bytes above 127 from showing as negative numbers.
void TKYVCommModule::Disconnect()
{
    Log("Disconnecting IP Port", lkPlain);
    std::string remaining;
    for (unsigned char byte : std::exchange(ReadAhead, std::string()))
        remaining += IntToStr(byte);
    try {
        for (std::string bytes = Client->ReadAvailable(0); !bytes.empty(); bytes = Client->ReadAvailable(0)) {
            for (unsigned char byte : bytes)
                remaining += IntToStr(byte);
        }
    } catch (const ETcpError&) {
        // Not connected, or the peer has closed: nothing more to collect.
    }
    Client->Disconnect();
    Log("IP Port closed. Remaining text in buffer: " + remaining, lkPlain);
}

bool TKYVCommModule::IsConnected() const
{
    return Client && Client->Connected();
}

void TKYVCommModule::SetConnection(const TKYVConnection& connection)
{
    Connection = connection;
}

std::string TKYVCommModule::GetValue(uint16_t address, uint16_t id)
{
    return Translator->GetValue(address, id);
}

bool TKYVCommModule::SetValue(uint16_t address, uint16_t id, const std::string& value)
{
    // An exact text comparison: if "05" is sent and the modem reports "5", the result is false.
    // SetValueReply gives the reported text itself.
    return Translator->SetValue(address, id, value) == value;
}

std::string TKYVCommModule::SetValueReply(uint16_t address, uint16_t id, const std::string& value)
{
    return Translator->SetValue(address, id, value);
}

void TKYVCommModule::SendValue(uint16_t address, uint16_t id, const std::string& value)
{
    Translator->SendValue(address, id, value);
}

TdKYVValues TKYVCommModule::GetAllValues(uint16_t address, bool startOnly)
{
    return Translator->GetAllValues(address, startOnly);
}

TKYVValue TKYVCommModule::ReadNextValue(bool& end)
{
    return Translator->ReadNextValue(end);
}

void TKYVCommModule::Log(const std::string& text, uint8_t kind)
{
    std::string entry;
    switch (kind) {
    case lkIncomingText: entry = "IN:" + TiraxBase::EncodeEscapedText(text, TiraxBase::EscapeEveryByte, ""); break;
    case lkOutgoingText: entry = "OUT:" + TiraxBase::EncodeEscapedText(text, TiraxBase::EscapeEveryByte, ""); break;
    case lkIncomingPacket: entry = "INPACKET:" + text; break;
    case lkOutgoingPacket: entry = "OUTPACKET:" + text; break;
    default: entry = text; break;
    }
    // The stored line has the time in front, the debug output does not. LogLineEntry relies on the
    // single blank between time and entry.
    TrafficLog.Add(TimeToStr(Time()) + " " + entry);
    ++LoggedLineCount;
    DebugPrint(entry);
    while (TrafficLog.Count() > MaxLogLines)
        TrafficLog.Delete(0);
}

std::string TKYVCommModule::LogLineEntry(const std::string& line)
{
    // Counted once per run. A time such as "3:05:07 PM" holds one blank, so the loop skips two,
    // and the entry starts after the second with its own blanks intact.
    static const size_t blanksInTime = [] {
        const std::string time = TimeToStr(Time());
        return static_cast<size_t>(std::count(time.begin(), time.end(), ' '));
    }();
    size_t at = 0;
    for (size_t blank = 0; blank <= blanksInTime; ++blank) {
        at = line.find(' ', at);
        if (at == std::string::npos)
            return std::string();
        ++at;
    }
    return line.substr(at);
}

void TKYVCommModule::SendText(const std::string& text)
{
    Log(text, lkOutgoingText);
    Client->Write(text);
}

bool TKYVCommModule::WaitPrompt()
{
    try {
        for (;;) {
            // The time-out applies to each byte, so a host that keeps sending can make this wait
            // much longer. Whatever comes before ">" is thrown away.
            const std::optional<char> c = NextByte(Connection.Timeout);
            if (!c)
                return false;
            if (*c == '>')
                return NextByte(Connection.Timeout).has_value();
        }
    } catch (const ETcpError&) {
        return false;
    }
}

void TKYVCommModule::SendTextLine(const std::string& text)
{
    if (WaitPrompt())
        SendText(text + "\r\n");
}

std::optional<char> TKYVCommModule::NextByte(int timeoutMs)
{
    if (ReadAhead.empty())
        return Client->ReadByte(timeoutMs);
    const char c = ReadAhead.front();
    ReadAhead.erase(0, 1);
    return c;
}

std::string TKYVCommModule::ReadLineUpToCR()
{
    const size_t cr = ReadAhead.find('\r');
    // A full line already in ReadAhead needs no network read. From "ok", CR, LF, "> " it returns
    // "ok" and leaves the LF and the prompt for the next read.
    if (cr != std::string::npos) {
        std::string line = ReadAhead.substr(0, cr);
        ReadAhead.erase(0, cr + 1);
        return line;
    }
    const std::optional<std::string> line = Client->ReadLn(Connection.Timeout, '\r');
    if (!line)
        return std::string();
    // ReadAhead is joined in front and emptied only once the rest of the line has come; after a
    // time-out it is still there.
    return std::exchange(ReadAhead, std::string()) + *line;
}

std::string TKYVCommModule::ReadTextLine()
{
    WriteDebuggerOutput("TKYVCommModule::ReadTextLine start - time " + DateTimeToStr(Now()));
    std::string line = ReadLineUpToCR();
    // A bare CR and a time-out both give an empty text, and either earns one more try. The test is
    // made before trimming, so a line holding just an LF is not retried.
    if (line.empty())
        line = ReadLineUpToCR();
    WriteDebuggerOutput("TKYVCommModule::ReadTextLine stop - time " + DateTimeToStr(Now()));
    line = Trim(line);
    Log(line, lkIncomingText);
    return line;
}

std::string TKYVCommModule::Open()
{
    if (!IsConnected())
        return "error";
    if (Connection.ConnectionStyle == csDirectPort)
        return "RAW";
    SendTextLine(OpenCommandLine(Connection));
    std::string line = ReadTextLine();
    // Ends at the first line that starts differently, which includes the empty text of a time-out,
    // so a silent server cannot hold it here.
    while (line.starts_with("opening"))
        line = ReadTextLine();
    return line;
}

void TKYVCommModule::SendPacket(const TKYVPacket& packet)
{
    Log(packet.GetText(), lkOutgoingPacket);
    Client->Write(packet.GetData());
}

std::unique_ptr<TKYVPacket> TKYVCommModule::ReceivePacket()
{
    return ReceivePacket(Connection.Timeout);
}

std::unique_ptr<TKYVPacket> TKYVCommModule::ReceivePacket(int timeoutMs)
{
    TKYVProtocol reassembler;
    // The queue is only asked once it holds a frame; a time-out of 0 would never hand it out.
    reassembler.SetTimeout(std::max(timeoutMs, 1));
    std::unique_ptr<TKYVPacket> packet;
    try {
        while (reassembler.GetPacketCount() == 0) {
            // Taking single bytes leaves whatever follows the frame in Client for the next call.
            // The reassembler lives for this call alone, so a frame cut short by a time-out is
            // dropped, not continued.
            const std::optional<char> byte = Client->ReadByte(timeoutMs);
            if (!byte)
                return nullptr;
            const auto value = static_cast<uint8_t>(*byte);
            reassembler.AddData(&value, 1);
        }
        bool timedOut = false;
        packet.reset(reassembler.GetPacket(timedOut));
    } catch (const Exception&) {
        // Looks the same to the caller as a time-out; IsConnected can tell whether the link still
        // stands.
        return nullptr;
    }
    if (!packet)
        return nullptr;
    Log(packet->GetText(), lkIncomingPacket);
    return packet;
}

std::unique_ptr<TKYVPacket> TKYVCommModule::ReceiveNonAckPacket()
{
    return ReceiveNonAckPacket(Connection.Timeout);
}

std::unique_ptr<TKYVPacket> TKYVCommModule::ReceiveNonAckPacket(int timeoutMs)
{
    std::unique_ptr<TKYVPacket> packet = ReceivePacket(timeoutMs);
    // Every acknowledgement starts a fresh time-out, so the total wait can exceed timeoutMs. A
    // null packet ends the loop.
    while (packet && packet->Type == ptACK)
        packet = ReceivePacket(timeoutMs);
    return packet;
}

uint16_t TKYVCommModule::NextReqID()
{
    // Adds before returning, so the random start itself is not the first identifier. The cast
    // wraps 65534 to 0, which is even again.
    RequestCounter = static_cast<uint16_t>(RequestCounter + 2);
    return RequestCounter;
}
