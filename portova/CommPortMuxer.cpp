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
#include <limits>
#include <thread>

namespace {

constexpr int OPEN_TRIES = 5;
// The dump looks whether its client is still there at least this often.
constexpr int DUMP_CLIENT_LOOK_MS = 10;
// A request that the modem did not answer within the reply time-out, or that did not leave the
// line within it.
constexpr char MODEM_TIMEOUT_LINE[] = "error Modem timeout\r\n";

uint16_t FrameIdentifier(const TKYVPacket& frame)
{
    if ((frame.Type == ptSETVAL || frame.Type == ptVALUE) && frame.GetParameter())
        return static_cast<uint16_t>(frame.GetParameter()->GetID());
    return frame.GetParameterID();
}

// A reply of the request: its ReqID + 1 and, for a VALUE, the parameter asked for, unless any
// parameter may come (a read-all streams them). An abandoned exchange of another client may have
// used the same ReqID; its leftovers must not pass for this request's answer.
bool IsOwnReply(const TKYVPacket& frame, const TKYVPacket& request, bool anyParameter)
{
    if (frame.GetReqID() != static_cast<uint16_t>(request.GetReqID() + 1))
        return false;
    return frame.Type != ptVALUE || anyParameter || IsValueReplyOf(FrameIdentifier(frame), FrameIdentifier(request));
}

// A frame that answers other requests (a late reply, an unsolicited one) is relayed but does not
// end the transaction: ending on it would leave the real reply for the next request, and every
// later reply one request behind.
bool EndsRawTransaction(const TKYVPacket& frame, const TKYVPacket& request, bool commandSet)
{
    if (frame.Type != ptVALUE || !IsOwnReply(frame, request, commandSet))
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
        FHolder->AddLossListener(this);
    }
    FReassembler.SetTimeout(replyTimeoutMs);
}

TCommPortMuxer::~TCommPortMuxer()
{
    if (!FHolder)
        return;
    DebugPrint("~TCommPortMuxer() : holder Refcount:" + IntToStr(FHolder->GetClientCount()));
    FHolder->RemoveLossListener(this);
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
    // Joining an open port keeps its settings, and does not wait for another client's exchange;
    // an exchange under way finds a lost device itself and tells this client too.
    if (FHolder->IsPortOpen()) {
        FHolder->CloseIfLostAndIdle();
        if (FHolder->IsPortOpen())
            return true;
    }
    TMCSAutoReleaser exchange(&FHolder->Lock);
    bool opened = false;
    try {
        FHolder->CloseIfLost();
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
    // The exchanges wait on the line themselves: the port's event thread is not asked to watch
    // the input, which would wake it for every reply.
    port.vSetComPortNum(static_cast<uint8_t>(PortNumberFromName(FHolder->GetPortName())));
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
        if (!StillOpenForThisUse(*port))
            return;
        FClientGone = false;
        for (const auto& request : requests) {
            if (!ClientAwaits() || !RunKyvRequest(*port, *request, command))
                break;
        }
    } catch (const std::exception& failure) {
        DebugPrint(std::string("RunKyvTextCommand: ") + failure.what());
    }
}

// Once written, a request keeps the port until its answer has ended or the reply time-out has
// passed, also when its client has gone meanwhile: otherwise the rest of the answer would reach
// the port's next client. A set to the broadcast address has no answer to wait for: it is
// answered as done once its frame has left the line, and with an error when that did not happen
// within the reply time-out. Reply lines are held for the client until the exchange waits again
// or the command's prompt follows them. A device lost while the request was written fails the
// write; one lost later wakes the wait.
bool TCommPortMuxer::RunKyvRequest(TSerialPort& port, TKYVPacket& request, const TTextCommandParser& command)
{
    const std::string wire = request.GetData();
    if (!port.WriteString(wire)) {
        if (PortGone(port))
            return false;
        TellHeld(MODEM_TIMEOUT_LINE);
        return true;
    }
    auto log = GetServerLog();
    log->LogFrame(PortLabel() + " SENT KYV DATA: ", "Send KYV: ", wire);
    const std::string unanswered = UnansweredSetLine(request, command);
    if (!unanswered.empty()) {
        const bool sent = port.WaitUntilSent(FReassembler.GetTimeout());
        if (PortGone(port))
            return false;
        TellHeld(sent ? unanswered + "\r\n" : MODEM_TIMEOUT_LINE);
        return true;
    }
    const bool anyParameter = IsReadAllCommand(command);
    auto ownSince = std::chrono::steady_clock::now();
    int accepted = 0;
    for (;;) {
        const TWaitEnd end = WaitForReply(ownSince);
        if (end == TWaitEnd::PortLost)
            return false;
        if (end == TWaitEnd::TimedOut) {
            if (accepted == 0)
                TellHeld(MODEM_TIMEOUT_LINE);
            return true;
        }
        const std::unique_ptr<TKYVPacket> reply = TakeFrame();
        if (!reply || !IsOwnReply(*reply, request, anyParameter))
            continue;
        ++accepted;
        ownSince = std::chrono::steady_clock::now();
        const std::string line = FormatKyvReply(*reply, command);
        if (!line.empty())
            TellHeld(line + "\r\n");
        log->LogFrame(PortLabel() + " GOT KYV DATA: ", "Got KYV: ", reply->GetData());
        if (EndsKyvRequest(*reply, command))
            return true;
    }
}

std::unique_ptr<TKYVPacket> TCommPortMuxer::TakeFrame()
{
    if (FReassembler.GetPacketCount() == 0)
        return nullptr;
    bool timedOut = false;
    return std::unique_ptr<TKYVPacket>(FReassembler.GetPacket(timedOut));
}

// Waits on the line itself, so that arriving bytes are read on this thread at once. Lines held
// for the client leave before the wait.
TCommPortMuxer::TWaitEnd TCommPortMuxer::WaitForReply(std::chrono::steady_clock::time_point ownSince)
{
    using Clock = std::chrono::steady_clock;
    TSerialPort* port = FHolder->GetPort();
    const auto timeout = std::chrono::milliseconds(FReassembler.GetTimeout());
    // A device that has gone ends the wait for input at once, and the read finds it gone.
    for (;;) {
        if (FReassembler.GetPacketCount() > 0)
            return TWaitEnd::Frame;
        auto end = ownSince + timeout;
        if (FReassembler.HasPartialFrame())
            end = std::max(end, Clock::time_point(Clock::duration(FLastBytesAt.load())) + timeout);
        const auto now = Clock::now();
        if (now >= end)
            return TWaitEnd::TimedOut;
        FlushClient();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        if (!port->WaitForInput(static_cast<int>(std::min<int64_t>(left, std::numeric_limits<int>::max()))))
            continue;
        // Woken without bytes to read: the device may have hung up.
        if (!FeedReassembler(*port) && PortGone(*port))
            return TWaitEnd::PortLost;
    }
}

bool TCommPortMuxer::StillOpenForThisUse(TSerialPort& port) const
{
    return !FPortLost && port.IsOpen();
}

bool TCommPortMuxer::PortGone(TSerialPort& port)
{
    if (!port.IsLost())
        return false;
    // What was answered reaches the client before the notice of the loss.
    FlushClient();
    return FHolder->CloseIfLost();
}

void TCommPortMuxer::PortLost(const std::string& notice)
{
    FPortLost = true;
    if (DisconnectOnPortLoss)
        FConnection->Disconnect();
    else
        FConnection->WriteNow(notice + "\r\n");
}

void TCommPortMuxer::Tell(const std::string& bytes)
{
    if (FClientGone)
        return;
    try {
        FConnection->Write(bytes);
    } catch (const std::exception& failure) {
        DebugPrint(std::string("The client has gone: ") + failure.what());
        FClientGone = true;
    }
}

void TCommPortMuxer::TellHeld(const std::string& bytes)
{
    if (!FClientGone)
        FConnection->Hold(bytes);
}

void TCommPortMuxer::FlushClient()
{
    if (FClientGone)
        return;
    try {
        FConnection->Flush();
    } catch (const std::exception& failure) {
        DebugPrint(std::string("The client has gone: ") + failure.what());
        FClientGone = true;
    }
}

bool TCommPortMuxer::ClientPresent()
{
    FClientGone = FClientGone || !FConnection->Connected();
    return !FClientGone;
}

bool TCommPortMuxer::ClientAwaits()
{
    if (ClientPresent())
        return true;
    FConnection->Disconnect();
    return false;
}

bool TCommPortMuxer::FeedReassembler(TSerialPort& port)
{
    std::lock_guard<std::mutex> feed(FFeedLock);
    const std::string bytes = port.ReadString(0);
    for (size_t offset = 0; offset < bytes.size(); offset += 0xFFFF) {
        const size_t length = std::min<size_t>(0xFFFF, bytes.size() - offset);
        FReassembler.AddData(reinterpret_cast<const uint8_t*>(bytes.data() + offset), static_cast<uint16_t>(length));
    }
    if (!bytes.empty())
        FLastBytesAt = std::chrono::steady_clock::now().time_since_epoch().count();
    return !bytes.empty();
}

void TCommPortMuxer::ForwardRawPacket(const TKYVPacket& request)
{
    RunBoundExchange("ForwardRawPacket", [&](TSerialPort& port) {
        FClientGone = false;
        if (ClientAwaits())
            RelayTransaction(port, request);
    });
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
    if (!StillOpenForThisUse(*port))
        return;
    try {
        exchange(*port);
    } catch (const std::exception& failure) {
        DebugPrint(name + ": " + failure.what());
    }
}

// As a kyv request, the transaction keeps the port until the answer has ended, also when its
// client has gone: frames that come meanwhile are dropped.
void TCommPortMuxer::RelayTransaction(TSerialPort& port, const TKYVPacket& request)
{
    const std::string wire = request.GetData();
    // A frame the line did not take gets nothing back, as from a silent modem.
    if (!port.WriteString(wire)) {
        PortGone(port);
        return;
    }
    GetServerLog()->LogFrame(PortLabel() + " SENT KYV DATA: ", "Sent KYV: ", wire);
    const bool commandSet = request.IsCommandSet();
    FClientGone = false;
    auto ownSince = std::chrono::steady_clock::now();
    for (;;) {
        if (WaitForReply(ownSince) != TWaitEnd::Frame)
            return;
        const std::unique_ptr<TKYVPacket> frame = TakeFrame();
        if (!frame)
            continue;
        RelayFrame(*frame);
        if (IsOwnReply(*frame, request, commandSet))
            ownSince = std::chrono::steady_clock::now();
        if (EndsRawTransaction(*frame, request, commandSet))
            return;
    }
}

void TCommPortMuxer::RelayFrame(const TKYVPacket& frame)
{
    const std::string wire = frame.GetData();
    Tell(wire);
    GetServerLog()->LogFrame(PortLabel() + " GOT KYV DATA: ", "Got KYV: ", wire);
}

void TCommPortMuxer::DumpTraffic(TSerialPort& port)
{
    GetServerLog()->LogLine(PortLabel() + ": Dumping port traffic");
    FConnection->WriteLine("Dump started. No further commands possible. Exit your terminal to stop.");
    while (DumpClientConnected() && !PortGone(port)) {
        if (port.u32GetInputCount() > 0 && FReassembler.GetPacketCount() == 0)
            FeedReassembler(port);
        if (const std::unique_ptr<TKYVPacket> frame = TakeFrame()) {
            ShowDumpedFrame(*frame);
            continue;
        }
        // Rather than spin: the port's next bytes end the wait at once.
        port.WaitForInput(DUMP_CLIENT_LOOK_MS);
    }
}

void TCommPortMuxer::ShowDumpedFrame(const TKYVPacket& frame)
{
    const std::string wire = frame.GetData();
    FConnection->WriteLine(PortLabel() + " GOT KYV DATA: " + EscapedWire(wire));
    FConnection->WriteLine("Got KYV packet: " + frame.GetText());
    GetServerLog()->LogFrame(PortLabel() + " GOT KYV DATA: ", "Got KYV: ", wire);
}

// What the dumping client types is read and dropped; the read raises once the client has gone.
bool TCommPortMuxer::DumpClientConnected()
{
    FConnection->ReadAvailable(0);
    return FConnection->Connected();
}

std::string TCommPortMuxer::PortLabel() const
{
    return FHolder->GetPortName();
}
