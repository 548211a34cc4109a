/*
 * Runs a reader thread that turns serial input into packets or a plain stream and tells the owner
 * when something has arrived. Each round passes through BeginPass, which waits for a connected
 * port, vReadPort, which reads and decodes, EndPass, and then the notifications. Two locks divide
 * the state: FStateLock guards the flags for termination, pass and end, while FView.Lock guards
 * the packets, texts and lists, and no function here holds both at once. To stop it, call
 * Terminate, then WaitForEnd, which keeps serving hand-offs while the thread runs out.
 */
#include "CommPortPacketThread.h"

#include "DebugTrace.h"
#include "MainThread.h"
#include "SerialDevice.h"
#include "TiraxBase.h"

#include <chrono>
#include <exception>
#include <utility>

namespace ct = Commporttools;

namespace {

// The debug texts keep their last part: once longer than this, they are cut before new bytes.
constexpr size_t kDebugTextLimit = 1000;
constexpr size_t kDebugTextKept = 900;

// Cuts only when the text already exceeds the limit, so one large read can still pass it. For
// example, 1001 bytes shrink to the last 900 before the new bytes are added, while exactly 1000
// stay whole.
void AppendBounded(std::string& text, const std::string& bytes)
{
    if (text.size() > kDebugTextLimit)
        text.erase(0, text.size() - kDebugTextKept);
    text += bytes;
}

std::string Escaped(const std::string& bytes)
{
    return TiraxBase::EncodeEscapedText(bytes, TiraxBase::EscapeEveryByte, "");
}

// High byte first: 0x01 0x02 gives 258. The casts to uint8_t matter because a signed char of 0x80
// or more would otherwise count as negative. The caller must pass at least two bytes.
uint16_t LengthField(const std::string& twoBytes)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(twoBytes[0]) * 256 + static_cast<uint8_t>(twoBytes[1]));
}

} // namespace

TPacketThread::TPacketThread(TCommPortView& view, TNotification packetReceived, TNotification dataReceived)
    : FView(view), FPacketReceived(std::move(packetReceived)), FDataReceived(std::move(dataReceived))
{
    // Started in the body, when the view reference and both notifications are already set, because
    // Execute uses them at once.
    FThread = std::thread([this] { Execute(); });
}

// A plain join serves no hand-offs, so on the main thread WaitForEnd belongs before this if a
// notification may still be pending.
TPacketThread::~TPacketThread()
{
    Terminate();
    if (FThread.joinable())
        FThread.join();
}

void TPacketThread::Terminate()
{
    {
        std::lock_guard<std::mutex> state(FStateLock);
        FTerminated = true;
    }
    Wake();
}

void TPacketThread::Wake()
{
    {
        // Taken so that a thread about to wait cannot miss the change.
        std::lock_guard<std::mutex> state(FStateLock);
    }
    // The thread can sleep in two places: on the condition in BeginPass while the port is closed,
    // or in the serial wait in vReadPort, which only FWake interrupts. Both need the signal.
    FStateChanged.notify_all();
    FWake.Signal();
}

void TPacketThread::WaitForEnd()
{
    const auto finished = [this] {
        std::lock_guard<std::mutex> state(FStateLock);
        return FFinished;
    };
    // The thread may wait in a hand-off to this (the main) thread: serve it meanwhile. Off the
    // main thread hand-offs run in the thread itself, and only the end is waited for.
    while (!finished()) {
        if (!CheckSynchronize(10) && !IsMainThread()) {
            std::unique_lock<std::mutex> state(FStateLock);
            FStateChanged.wait_for(state, std::chrono::milliseconds(10), [this] { return FFinished; });
        }
    }
    if (FThread.joinable())
        FThread.join();
}

// False means that the time ran out with the pass still going, so the handle may still be in use.
bool TPacketThread::WaitForPassEnd(int timeoutMs)
{
    std::unique_lock<std::mutex> state(FStateLock);
    return FStateChanged.wait_for(state, std::chrono::milliseconds(timeoutMs), [this] { return !FInPass; });
}

void TPacketThread::WaitForPassEnd()
{
    std::unique_lock<std::mutex> state(FStateLock);
    FStateChanged.wait(state, [this] { return !FInPass; });
}

bool TPacketThread::BeginPass()
{
    std::unique_lock<std::mutex> state(FStateLock);
    if (FTerminated)
        return false;
    if (!FView.Connected) {
        FStateChanged.wait_for(state, std::chrono::milliseconds(kPollIntervalMs),
                               [this] { return FTerminated || FView.Connected; });
        // False stands for both an ending thread and a port that is still closed; Execute checks
        // FTerminated to tell them apart.
        if (FTerminated || !FView.Connected)
            return false;
    }
    // Marked in the same hold of the lock that saw the port connected, so that a Close that
    // clears the flag afterwards always waits for this pass.
    FInPass = true;
    return true;
}

void TPacketThread::EndPass()
{
    {
        std::lock_guard<std::mutex> state(FStateLock);
        FInPass = false;
    }
    FStateChanged.notify_all();
}

void TPacketThread::Execute()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(FView.Lock);
            while (FCommunication.Count() > kMaxCommunicationLines)
                FCommunication.Delete(0);
        }
        if (!BeginPass()) {
            std::lock_guard<std::mutex> state(FStateLock);
            if (FTerminated)
                break;
            continue;
        }
        TPassResult result;
        // An exception leaving the thread function would end the whole program, so a failed pass
        // is traced and the loop goes on.
        try {
            result = vReadPort();
        } catch (const std::exception& failure) {
            DebugPrint(std::string("TPacketThread: ") + failure.what());
        } catch (...) {
            DebugPrint("TPacketThread: unknown failure");
        }
        // The pass ends before the notifications, so a handler that waits for the pass end does
        // not wait for itself.
        EndPass();
        // One call per finished packet. With three packets in one read, all three are in the list
        // before the first call.
        for (int i = 0; i < result.Packets; ++i)
            vSyncPacketReceived();
        if (result.Data)
            vSyncDataReceived();
    }
    {
        std::lock_guard<std::mutex> state(FStateLock);
        FFinished = true;
    }
    FStateChanged.notify_all();
}

// One pass: waits for input (at most the poll interval), then takes all that waits.
TPacketThread::TPassResult TPacketThread::vReadPort()
{
    TPassResult result;
    const int handle = FView.Handle;
    if (SerialInputCount(handle) == 0) {
        SerialWaitForInput(handle, FWake, kPollIntervalMs);
        // A signal left set would cut the next wait short. Clearing it loses no termination, since
        // BeginPass looks at the flag itself.
        FWake.Clear();
    }
    // The port may have been closed during the wait, so the flag is read again before the device
    // is touched.
    if (!FView.Connected)
        return result;
    const std::string bytes = strReadPort(0);
    if (bytes.empty())
        return result;
    if (FView.PacketMode) {
        vReadPackets(bytes, result);
    } else {
        std::lock_guard<std::mutex> guard(FView.Lock);
        FReceiveText += bytes;
        result.Data = static_cast<bool>(FDataReceived);
    }
    return result;
}

void TPacketThread::vReadPackets(const std::string& bytes, TPassResult& result)
{
    // Held for the whole chunk, so a buffer clear cannot reset the decoder between two bytes.
    std::lock_guard<std::mutex> guard(FView.Lock);
    if (FView.PacketModeType == ct::pmtTIRAX_KYV)
        vReadLengthPackets(bytes, result);
    else
        vReadDelimitedPackets(bytes, result);
}

// Expects the start character, two length bytes and then length plus 2 further bytes, all of which
// go into the stored packet: a length of 3 stores 5 bytes. The state lives in members, so a packet
// may be spread over several reads. Inside a packet the start character is ordinary data.
void TPacketThread::vReadLengthPackets(const std::string& bytes, TPassResult& result)
{
    const char start = FView.PacketStartChar;
    const uint16_t maxLength = FView.MaxPacketLen;
    for (const char b : bytes) {
        if (!FInPacket) {
            if (b == start) {
                vStartPacket(true);
                FPacketRaw += b;
            }
            continue;
        }
        FReceiveText += b;
        FPacketRaw += b;
        if (!FLengthKnown && FReceiveText.size() == 2) {
            FExpectedLength = LengthField(FReceiveText);
            // An oversized packet is dropped without a trace in the lists, and the search for a
            // start character resumes with the next byte.
            if (FExpectedLength > maxLength) {
                FInPacket = false;
                continue;
            }
            FLengthKnown = true;
            FReceiveText.clear();
        } else if (FLengthKnown && FReceiveText.size() == size_t{FExpectedLength} + 2) {
            vEndPacket(result);
            FLengthKnown = false;
            FExpectedLength = 0;
        }
    }
}

// A start character inside a packet discards what was collected and begins anew: start, "ab",
// start, "cd", end yields "cd". Start is tested before end, so the two must differ for a packet to
// end. Start directly followed by end stores an empty packet.
void TPacketThread::vReadDelimitedPackets(const std::string& bytes, TPassResult& result)
{
    const char start = FView.PacketStartChar;
    const char end = FView.PacketEndChar;
    for (const char b : bytes) {
        if (b == start) {
            vStartPacket(false);
            FPacketRaw += b;
        } else if (!FInPacket) {
            continue;
        } else if (b == end) {
            FPacketRaw += b;
            vEndPacket(result);
        } else {
            FReceiveText += b;
            FPacketRaw += b;
        }
    }
}

void TPacketThread::vStartPacket(bool lengthMode)
{
    FReceiveText.clear();
    FPacketRaw.clear();
    if (lengthMode) {
        FLengthKnown = false;
        FExpectedLength = 0;
    }
    FInPacket = true;
}

// Under FView.Lock: the packet joins the list and its "RX: " line the communication list.
void TPacketThread::vEndPacket(TPassResult& result)
{
    AddCommunicationLine("RX: " + Escaped(FPacketRaw));
    FInPacket = false;
    FView.Packets.push_back(std::move(FReceiveText));
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    FReceiveText.clear();
    // With events disabled the packet still joins the list; only its notification is left out.
    if (FView.EventsEnabled && FPacketReceived)
        ++result.Packets;
}

// The caller holds FView.Lock. The oldest lines go first, making room before the new one is added.
void TPacketThread::AddCommunicationLine(const std::string& line)
{
    while (FCommunication.Count() >= kMaxCommunicationLines)
        FCommunication.Delete(0);
    FCommunication.Add(line);
}

void TPacketThread::vSyncPacketReceived()
{
    Notify(FPacketReceived);
}

void TPacketThread::vSyncDataReceived()
{
    Notify(FDataReceived);
}

// The owner's failure is its own: it is traced and the thread goes on.
void TPacketThread::Notify(const TNotification& notification)
{
    if (!notification)
        return;
    try {
        Synchronize(notification);
    } catch (const std::exception& failure) {
        DebugPrint(std::string("TPacketThread: the owner's notification failed: ") + failure.what());
    } catch (...) {
        DebugPrint("TPacketThread: the owner's notification failed");
    }
}

uint32_t TPacketThread::u32GetInQueueCount() const
{
    return SerialInputCount(FView.Handle);
}

// Never waits for more input: with 20 bytes waiting, a count of 8 asks for 8, and a count of 0 or
// 30 asks for 20. It takes FView.Lock itself, and that mutex is not recursive, so callers must not
// hold it.
std::string TPacketThread::strReadPort(uint32_t count)
{
    const int handle = FView.Handle;
    const uint32_t waiting = SerialInputCount(handle);
    if (waiting == 0)
        return std::string();
    const std::string bytes = SerialRead(handle, count == 0 || waiting < count ? waiting : count);
    std::lock_guard<std::mutex> guard(FView.Lock);
    AppendBounded(FDebugRead, bytes);
    return bytes;
}

void TPacketThread::vClearBuffers()
{
    // Reads the waiting input only to discard it, though it still enters the debug text. It comes
    // before the lock because strReadPort takes the same one.
    strReadPort(0);
    std::lock_guard<std::mutex> guard(FView.Lock);
    FReceiveText.clear();
    FWriteSideText.clear();
    FPacketRaw.clear();
    FInPacket = false;
    FLengthKnown = false;
    FExpectedLength = 0;
}

std::string TPacketThread::strTakeDebugReadBuffer()
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    // Taking and emptying happen under one hold of the lock, so bytes added by the thread in
    // between cannot be lost.
    return std::exchange(FDebugRead, std::string());
}

std::string TPacketThread::strTakeDebugWriteBuffer()
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    return std::exchange(FDebugWrite, std::string());
}

void TPacketThread::vClearDebugBuffers()
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    FDebugRead.clear();
    FDebugWrite.clear();
}

void TPacketThread::vNoteSent(const std::string& frame)
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    AddCommunicationLine("TX: " + Escaped(frame));
    AppendBounded(FDebugWrite, frame);
}

std::string TPacketThread::ReceiveText()
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    return FReceiveText;
}

std::string TPacketThread::WriteSideText()
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    return FWriteSideText;
}

TStringList TPacketThread::CommunicationList()
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    return FCommunication;
}
