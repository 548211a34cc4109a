#pragma once
// The receive thread of a serial port (TCommPort): while the port is open it waits for input
// (at most 100 ms at a time, so that it looks again at least that often), cuts the bytes into
// packets - between a start and an end character, or after a start character by a two-byte
// length field (pmtTIRAX_KYV) - or collects them as a stream, and tells the port's owner through
// the main-thread hand-off. It also keeps the port's communication list (at most 100 lines) and
// the debug texts.
//
// Threads: Execute runs on the thread; every other operation on the port's owner thread. Lists
// and texts are shared under the view's Lock, taken in that one place and never held while the
// thread waits for the owner. The thread reads the device only inside a pass that begins while
// the view is connected; WaitForPassEnd lets Close wait for that pass before the handle closes.
// An exception in a pass is traced and the thread goes on. The owner stops it (Terminate) and
// joins it (WaitForEnd, serving the thread's pending hand-offs meanwhile) before the view goes.
#include "CommPortView.h"
#include "StringList.h"
#include "WakeSignal.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TPacketThread {
public:
    using TNotification = std::function<void()>;

    // Starts the thread; the notifications (either may be empty) run on the main thread.
    TPacketThread(TCommPortView& view, TNotification packetReceived, TNotification dataReceived);
    // Terminates and joins (without serving hand-offs: the owner uses WaitForEnd first).
    ~TPacketThread();
    TPacketThread(const TPacketThread&) = delete;
    TPacketThread& operator=(const TPacketThread&) = delete;

    // Asks the thread to end and wakes it.
    void Terminate();
    // Waits until the thread has ended, serving its hand-offs while it waits; joins it.
    void WaitForEnd();
    // Wakes the thread so that it sees a changed connected flag at once.
    void Wake();
    // Waits until the thread is outside a pass over the device, at most timeoutMs; false when
    // the pass still runs.
    bool WaitForPassEnd(int timeoutMs);
    // Waits however long the current pass takes (a pass waits for input at most kPollIntervalMs).
    void WaitForPassEnd();

    // Bytes waiting in the device's input queue; 0 when closed or the driver cannot tell.
    uint32_t u32GetInQueueCount() const;
    // Bytes that are waiting: all of them for count 0, else at most count.
    std::string strReadPort(uint32_t count);
    std::string strReadString() { return strReadPort(0); }
    // Drops waiting input, the receive and write-side texts and any partial packet.
    void vClearBuffers();
    std::string strTakeDebugReadBuffer();
    std::string strTakeDebugWriteBuffer();
    void vClearDebugBuffers();

    // For the port's write: its "TX: " line and its debug write text.
    void vNoteSent(const std::string& frame);
    // Copies, taken under the lock.
    std::string ReceiveText();
    std::string WriteSideText();
    TStringList CommunicationList();

    static constexpr int kPollIntervalMs = 100;
    static constexpr int kMaxCommunicationLines = 100;

private:
    // What a pass found for the owner.
    struct TPassResult {
        int Packets = 0;
        bool Data = false;
    };

    void Execute();
    bool BeginPass();
    void EndPass();
    TPassResult vReadPort();
    void vReadPackets(const std::string& bytes, TPassResult& result);
    void vReadLengthPackets(const std::string& bytes, TPassResult& result);
    void vReadDelimitedPackets(const std::string& bytes, TPassResult& result);
    void vStartPacket(bool lengthMode);
    void vEndPacket(TPassResult& result);
    void AddCommunicationLine(const std::string& line);
    void vSyncPacketReceived();
    void vSyncDataReceived();
    void Notify(const TNotification& notification);

    TCommPortView& FView;
    const TNotification FPacketReceived;
    const TNotification FDataReceived;

    // Under FView.Lock.
    TStringList FCommunication;
    std::string FReceiveText;
    std::string FWriteSideText;
    std::string FPacketRaw;
    std::string FDebugRead;
    std::string FDebugWrite;
    uint16_t FExpectedLength = 0;
    bool FLengthKnown = false;
    bool FInPacket = false;

    // The pass and the thread's end, under FStateLock.
    std::mutex FStateLock;
    std::condition_variable FStateChanged;
    bool FInPass = false;
    bool FTerminated = false;
    bool FFinished = false;

    TWakeSignal FWake;
    std::thread FThread;
};
