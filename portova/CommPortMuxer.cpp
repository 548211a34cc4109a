#include "CommPortMuxer.h"

#include "ComDeviceMap.h"
#include "DebugTrace.h"
#include "KyvTextCommand.h"
#include "ServerLog.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int OPEN_TRIES = 5;
// The reply wait and the dump look at the client and the reassembler at least this often.
constexpr int REPLY_POLL_MS = 10;

std::string EscapedWire(const std::string& wire)
{
    return TiraxBase::EncodeEscapedText(wire, 4, "");
}

// Makes the muxer the port's OnRxChar handler for its own lifetime, which lies within the
// holder's lock: the handler never feeds a muxer whose exchange has ended.
class TRxCharBinding {
public:
    TRxCharBinding(TSerialPort& port, TCommPortMuxer& muxer) : FPort(port)
    {
        FPort.OnRxChar = [&muxer](TSerialPort* sender) { muxer.OnPortRxChar(sender); };
    }
    ~TRxCharBinding() { FPort.OnRxChar = nullptr; }
    TRxCharBinding(const TRxCharBinding&) = delete;
    TRxCharBinding& operator=(const TRxCharBinding&) = delete;

private:
    TSerialPort& FPort;
};

// A frame that answers other requests (a late reply, an unsolicited one) is relayed but does not
// end the transaction: ending on it would leave the real reply for the next request, and every
// later reply one request behind.
bool EndsRawTransaction(const TKYVPacket& frame, uint16_t replyId, bool commandSet)
{
    if (frame.Type != ptVALUE || frame.GetReqID() != replyId)
        return false;
    return !commandSet || (frame.GetParameter() && frame.GetParameter()->GetID() == KYV_END_OF_LIST_ID);
}

} // namespace

TCommPortMuxer::TCommPortMuxer(const std::string& portName, TClientConnection* connection, int32_t replyTimeoutMs,
                               int32_t keepOpenSeconds)
    : FConnection(connection), FPortName(portName)
{
    if (PortNumberFromName(portName) != 0) {
        TMCSAutoReleaser listLock(&HolderListLock());
        FHolder = FindHolder(portName);
        if (!FHolder) {
            FHolder = new TCommPortHolder(portName);
            FHolder->Countdown = keepOpenSeconds;
            holder_vector().push_back(FHolder);
        }
        FHolder->Addref();
    }
    FReassembler.SetTimeout(replyTimeoutMs);
}

TCommPortMuxer::~TCommPortMuxer()
{
    if (!FHolder)
        return;
    DebugPrint("~TCommPortMuxer() : holder Refcount:" + IntToStr(FHolder->GetClientCount()));
    TMCSAutoReleaser listLock(&HolderListLock());
    if (FHolder->Release() < 1 && FHolder->Countdown == 0) {
        DebugPrint("~TCommPortMuxer() : deleting holder");
        DestroyHolder(FHolder);
    }
}

void TCommPortMuxer::ApplySettings(const std::string& commaText)
{
    TStringList items;
    items.SetCommaText(commaText);
    if (items.Count() < 3)
        throw Exception("Invalid nbr of port settings");
    FPortName = items[0];
    FBaudRateText = items[1];
    FSettingsText = items[2];
}

std::string TCommPortMuxer::GetOpenedText() const
{
    return FPortName + "," + FBaudRateText + "," + FSettingsText;
}

bool TCommPortMuxer::OpenShared()
{
    TSerialPort* port = FHolder ? FHolder->GetPort() : nullptr;
    if (!port)
        return false;
    // Joining an open port keeps its settings, and does not wait for another client's exchange.
    if (FHolder->IsPortOpen())
        return true;
    TMCSAutoReleaser exchange(&FHolder->Lock);
    bool opened = false;
    try {
        opened = port->IsOpen();
        if (!opened) {
            FHolder->ChangeSettings([this](TSerialPort& settings) { ApplySettingsToPort(settings); });
            TakeTextsFromPort(*port);
            opened = OpenWithRetries(*port);
        }
    } catch (const std::exception& failure) {
        DebugPrint(std::string("OpenShared: ") + failure.what());
        opened = false;
    }
    FHolder->GetStatusText();
    return opened;
}

// The port number comes from the holder's name, not from the client's port name text: a client
// that gave no settings, or other ones, must still open the port it joined.
void TCommPortMuxer::ApplySettingsToPort(TSerialPort& port)
{
    port.vSetBaudRate(BaudRateFromBps(StrToIntDef(FBaudRateText, 9600)));
    port.vSetByteSize(ByteSizeFromBits(StrToIntDef(FSettingsText.substr(0, 1), 8)));
    port.vSetParity(true);
    port.vSetParityBits(ParityFromLetter(FSettingsText.size() > 1 ? FSettingsText[1] : '\0'));
    if (port.ParityBits() == pbNoParity)
        port.vSetParity(false);
    port.vSetStopBits(StopBitsFromSettings(FSettingsText));
    port.vSetComPortNum(static_cast<uint8_t>(PortNumberFromName(FHolder->GetPortName())));
    port.ActivateEvent(ceRxChar);
}

void TCommPortMuxer::TakeTextsFromPort(const TSerialPort& port)
{
    FPortName = PortNameFromNumber(port.ComPortNum());
    FBaudRateText = BaudRateText(port.BaudRate());
    FSettingsText = PortSettingsText(port);
}

bool TCommPortMuxer::OpenWithRetries(TSerialPort& port)
{
    for (int attempt = 1; attempt <= OPEN_TRIES; ++attempt) {
        if (port.Open())
            return true;
        FConnection->WriteLine("opening... try " + IntToStr(attempt) + " of " + IntToStr(OPEN_TRIES));
        if (attempt < OPEN_TRIES)
            std::this_thread::sleep_for(std::chrono::milliseconds(OpenRetryPauseMs));
    }
    return false;
}

void TCommPortMuxer::RunKyvTextCommand(const std::string& commandText)
{
    RunKyvCommand(TTextCommandParser(commandText));
}

void TCommPortMuxer::RunKyvTextCommand(const std::vector<TCommandWord>& words)
{
    RunKyvCommand(TTextCommandParser(words));
}

void TCommPortMuxer::RunKyvCommand(const TTextCommandParser& command)
{
    TSerialPort* port = FHolder ? FHolder->GetPort() : nullptr;
    if (!port)
        return;
    try {
        TKyvRequestList requests;
        const std::string error = ParseKyvCommand(command, requests);
        if (!error.empty()) {
            FConnection->WriteLine(error);
            return;
        }
        if (requests.empty()) {
            FConnection->WriteLine("error No packets to send");
            return;
        }
        TMCSAutoReleaser exchange(&FHolder->Lock);
        for (const auto& request : requests) {
            // A client that has gone gets no further requests on the line.
            if (!FConnection->Connected())
                break;
            RunKyvRequest(*port, *request, command);
        }
    } catch (const std::exception& failure) {
        DebugPrint(std::string("RunKyvTextCommand: ") + failure.what());
    }
}

void TCommPortMuxer::RunKyvRequest(TSerialPort& port, TKYVPacket& request, const TTextCommandParser& command)
{
    const std::string wire = request.GetData();
    port.WriteString(wire);
    auto log = GetServerLog();
    log->LogDetail(PortLabel() + " SENT KYV DATA: " + EscapedWire(wire));
    log->LogLine("Send KYV: " + request.GetText());
    const uint16_t replyId = static_cast<uint16_t>(request.GetReqID() + 1);
    int accepted = 0;
    for (;;) {
        const bool timedOut = WaitForReply();
        std::unique_ptr<TKYVPacket> reply = TakeFrame();
        bool ended = false;
        if (reply && reply->GetReqID() == replyId) {
            ++accepted;
            const std::string line = FormatKyvReply(*reply, command);
            if (!line.empty())
                FConnection->WriteLine(line);
            log->LogDetail(PortLabel() + " GOT KYV DATA: " + EscapedWire(reply->GetData()));
            log->LogLine("Got KYV: " + reply->GetText());
            ended = EndsKyvRequest(*reply, command);
        } else if (timedOut && accepted == 0) {
            FConnection->WriteLine("error Modem timeout");
        }
        if (ended || timedOut || !FConnection->Connected())
            return;
    }
}

std::unique_ptr<TKYVPacket> TCommPortMuxer::TakeFrame()
{
    if (FReassembler.GetPacketCount() == 0)
        return nullptr;
    bool timedOut = false;
    return std::unique_ptr<TKYVPacket>(FReassembler.GetPacket(timedOut));
}

// The time-out counts from the start of the wait; a wait that got bytes ends at once, so a reply
// that keeps coming in pieces never times out between them. Between looks it waits for the
// port's input event, so that arriving bytes are read at once.
bool TCommPortMuxer::WaitForReply()
{
    TSerialPort* port = FHolder->GetPort();
    const int32_t timeout = FReassembler.GetTimeout();
    const auto start = std::chrono::steady_clock::now();
    const uint64_t fedBefore = FBytesFed;
    for (;;) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited >= timeout)
            return true;
        if (FReassembler.GetPacketCount() > 0 || !FConnection->Connected())
            return false;
        if (port->u32GetInputCount() > 0) {
            FeedReassembler(*port);
            return false;
        }
        port->DispatchEvents(static_cast<int>(std::min<int64_t>(REPLY_POLL_MS, timeout - waited)));
        if (FBytesFed != fedBefore)
            return false;
    }
}

void TCommPortMuxer::FeedReassembler(TSerialPort& port)
{
    std::lock_guard<std::mutex> feed(FFeedLock);
    const std::string bytes = port.ReadString(port.u32GetInputCount());
    for (size_t offset = 0; offset < bytes.size(); offset += 0xFFFF) {
        const size_t length = std::min<size_t>(0xFFFF, bytes.size() - offset);
        FReassembler.AddData(reinterpret_cast<const uint8_t*>(bytes.data() + offset), static_cast<uint16_t>(length));
    }
    FBytesFed += bytes.size();
}

void TCommPortMuxer::OnPortRxChar(TSerialPort* sender)
{
    if (sender)
        FeedReassembler(*sender);
}

void TCommPortMuxer::ForwardRawPacket(const TKYVPacket& request)
{
    RunBoundExchange("ForwardRawPacket", [&](TSerialPort& port) { RelayTransaction(port, request); });
}

void TCommPortMuxer::DumpPortTraffic()
{
    RunBoundExchange("DumpPortTraffic", [&](TSerialPort& port) { DumpTraffic(port); });
}

void TCommPortMuxer::RunBoundExchange(const std::string& name, const std::function<void(TSerialPort&)>& exchange)
{
    TSerialPort* port = FHolder ? FHolder->GetPort() : nullptr;
    if (!port)
        return;
    TMCSAutoReleaser holdPort(&FHolder->Lock);
    TRxCharBinding binding(*port, *this);
    try {
        exchange(*port);
    } catch (const std::exception& failure) {
        DebugPrint(name + ": " + failure.what());
    }
}

void TCommPortMuxer::RelayTransaction(TSerialPort& port, const TKYVPacket& request)
{
    const std::string wire = request.GetData();
    port.WriteString(wire);
    auto log = GetServerLog();
    log->LogDetail(PortLabel() + " SENT KYV DATA: " + EscapedWire(wire));
    log->LogLine("Sent KYV: " + request.GetText());
    const uint16_t replyId = static_cast<uint16_t>(request.GetReqID() + 1);
    const bool commandSet = request.IsCommandSet();
    for (;;) {
        const bool timedOut = WaitForReply();
        bool ended = false;
        if (const std::unique_ptr<TKYVPacket> frame = TakeFrame()) {
            RelayFrame(*frame);
            ended = EndsRawTransaction(*frame, replyId, commandSet);
        }
        if (ended || timedOut || !FConnection->Connected())
            return;
    }
}

void TCommPortMuxer::RelayFrame(const TKYVPacket& frame)
{
    const std::string wire = frame.GetData();
    FConnection->Write(wire);
    auto log = GetServerLog();
    log->LogDetail(PortLabel() + " GOT KYV DATA: " + EscapedWire(wire));
    log->LogLine("Got KYV: " + frame.GetText());
}

void TCommPortMuxer::DumpTraffic(TSerialPort& port)
{
    GetServerLog()->LogLine(PortLabel() + ": Dumping port traffic");
    FConnection->WriteLine("Dump started. No further commands possible. Exit your terminal to stop.");
    while (DumpClientConnected()) {
        if (port.u32GetInputCount() > 0 && FReassembler.GetPacketCount() == 0)
            FeedReassembler(port);
        if (const std::unique_ptr<TKYVPacket> frame = TakeFrame()) {
            ShowDumpedFrame(*frame);
            continue;
        }
        // Rather than spin: the port's next bytes end the wait, and the handler takes them in.
        port.DispatchEvents(REPLY_POLL_MS);
    }
}

void TCommPortMuxer::ShowDumpedFrame(const TKYVPacket& frame)
{
    const std::string dataLine = PortLabel() + " GOT KYV DATA: " + EscapedWire(frame.GetData());
    FConnection->WriteLine(dataLine);
    FConnection->WriteLine("Got KYV packet: " + frame.GetText());
    auto log = GetServerLog();
    log->LogDetail(dataLine);
    log->LogLine("Got KYV: " + frame.GetText());
}

// Input left unread would keep the connection looking alive after the client has gone.
bool TCommPortMuxer::DumpClientConnected()
{
    FConnection->ReadAvailable(0);
    return FConnection->Connected();
}

std::string TCommPortMuxer::PortLabel() const
{
    return FHolder->GetPortName();
}
