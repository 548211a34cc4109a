#pragma once
// The serial server's own serial-port component: one serial device with its settings, its reads
// and writes, and its line events, which an event thread collects and the port's owner
// dispatches. Its enumerations share names and values with the component package's
// (Commporttools), without the end marker of the rates and the fourth packet mode.
#include "ComDeviceMap.h"
#include "Commporttools.h"
#include "SerialDevice.h"
#include "WakeSignal.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum TdBaudRate : uint8_t {
    br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000, br57600, br115200, br128000, br256000
};
enum TdByteSize : uint8_t { bs4, bs5, bs6, bs7, bs8 };
enum TdParityBits : uint8_t { pbNoParity, pbOdd, pbEven, pbMark, pbSpace };
enum TdStopBits : uint8_t { sbOne, sbOnePointFive, sbTwo };
enum TdFlowControl : uint8_t { fcNone, fcHardware, fcSoftware };
enum TdDTRControl : uint8_t { dtrDisable, dtrEnable, dtrHandshake };
enum TdRTSControl : uint8_t { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum TdCommEvent : uint8_t { ceRxChar, ceRxFlag, ceTxEmpty, ceRx80Full, ceCTS, ceDSR, ceRLSD, ceBreak, ceERR, ceRing };
enum TdSetupDialogItem : uint8_t { sdiCOMPORT, sdiBAUDRATE, sdiBYTESIZE, sdiSTOPBITS, sdiPARITYBITS, sdiFLOWCONTROL, sdiALL };
enum TdPacketModeType : uint8_t { pmtNORMAL, pmtLENGTH, pmtEND };

using TdCommEvents = Commporttools::TEnumSet<TdCommEvent, 10>;
using TdSetupDialogItems = Commporttools::TEnumSet<TdSetupDialogItem, 7>;
using TdBaudRates = Commporttools::TEnumSet<TdBaudRate, 12>;

// The package's conversions for the server's enumerations.
int BaudRateToBps(TdBaudRate rate);
// 0 to 11 are taken as values of TdBaudRate; a number that is no rate gives br9600.
TdBaudRate BaudRateFromBps(int bps);
std::string BaudRateText(TdBaudRate rate);
int ByteSizeToBits(TdByteSize size);
TdByteSize ByteSizeFromBits(int bits);
uint32_t CommEventsToMask(const TdCommEvents& events);

// The system's message text for the calling thread's last error code.
std::string GetLastErrorText();


// The message that carries the collected line events to the port (WM_USER + 1).
constexpr uint32_t WM_COMMEVENT = 1025;

class TSerialPort;
using TSerialNotifyEvent = std::function<void(TSerialPort* sender)>;
using TSerialSendEvent = std::function<void(const std::string& text)>;

// What the event thread and the port's owner share: the event mask in force, the events that
// wait to be dispatched (at most one of each kind), and whether the thread may watch the input.
// After reporting received bytes the thread leaves the input alone until the owner has read or
// purged it, so that it never spins while bytes wait and reports them once.
class TSerialEventQueue {
public:
    TSerialEventQueue();
    ~TSerialEventQueue();
    TSerialEventQueue(const TSerialEventQueue&) = delete;
    TSerialEventQueue& operator=(const TSerialEventQueue&) = delete;

    struct TThreadView {
        bool StopRequested;
        uint32_t Mask;
        bool InputArmed;
        uint64_t ArmCount;
        bool WritePending;
    };

    // Owner side.
    void Reset();
    void SetMask(uint32_t mask);
    void ArmInput();
    void NoteWrite();
    void RequestStop();
    // Waits at most timeoutMs for events and takes them all; 0 when none came. Taking them does
    // not let the thread watch the input again: reading does.
    uint32_t Take(int timeoutMs);

    // Thread side.
    TThreadView View() const;
    // Only when the owner has not armed the input again since the view was taken.
    void DisarmInput(uint64_t armCountSeen);
    void Post(uint32_t events);
    void ClearWritePending();
    const TWakeSignal& WakeSignal() const { return FWake; }
    void ClearWake() { FWake.Clear(); }

private:
    void Wake() { FWake.Signal(); }

    mutable std::mutex FLock;
    std::condition_variable FPosted;
    TWakeSignal FWake;
    bool FStop = false;
    uint32_t FMask = 0;
    uint32_t FPending = 0;
    bool FInputArmed = true;
    uint64_t FArmCount = 0;
    bool FWritePending = false;
};

// Waits for the line events of an open port and posts them to the port's queue. Owned by the
// port, which stops and joins it when it closes.
class TSerialThread {
public:
    // Starts running at once.
    TSerialThread(TSerialEventQueue& queue, const SerialDevice& device, uint32_t rxSize);
    ~TSerialThread();
    TSerialThread(const TSerialThread&) = delete;
    TSerialThread& operator=(const TSerialThread&) = delete;

private:
    void Execute();
    uint32_t InputEvents() const;
    uint32_t SampledEvents(const TSerialEventQueue::TThreadView& view);

    TSerialEventQueue& FQueue;
    const SerialDevice& FDevice;
    uint32_t FRxFullCount;
    uint32_t FEventMask = 0;
    bool FHaveCounters = false;
    SerialLineCounters FCounters;
    std::thread FThread;
};

class TSerialPort {
public:
    TSerialPort();
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // True when the device is open and the event thread runs; false when it was open already or
    // cannot be opened (the reason goes to the debug trace).
    bool Open();
    void Close();
    bool IsOpen() const { return FOpen; }

    // True when the device took the whole text (in packet mode pmtLENGTH also while the text
    // only waits for more). False, writing nothing, when the port is closed or its device lost;
    // false also when the device did not take the text within the write time-out (the line is
    // held off). Bytes the device took stay queued, for their requests' sake: the rest of a frame
    // cut by the time-out goes out ahead of the next write, so that the line carries whole frames.
    bool WriteString(const std::string& text);
    bool WriteChar(uint8_t byte);
    // count 0, or more than wait, gives all waiting bytes; never waits for more.
    std::string ReadString(uint32_t count);
    void FlushRx();
    void FlushTx();
    uint32_t u32GetInputCount() const;
    uint32_t u32GetOutputCount() const;
    // Waits at most timeoutMs until input bytes wait or the device has hung up, on the calling
    // thread and without the event thread; true when either is so. False at once while closed.
    bool WaitForInput(int timeoutMs);
    // Waits at most timeoutMs until the device has sent every byte written to it (closing the
    // port would drop those still queued); true when it has, false at once while closed or lost.
    bool WaitUntilSent(int timeoutMs);
    // Whether the open device has gone (hung up, or a read or write failed on it); once it has,
    // the port stays lost until it is closed. LostReason says what happened.
    bool IsLost();
    const std::string& LostReason() const { return FLostReason; }

    void vSetDCB();
    void vSendEvents();

    // The owner's side of the event thread: takes the events reported so far (waiting at most
    // timeoutMs for one) and raises their handlers on the calling thread. False when none came.
    bool DispatchEvents(int timeoutMs);
    uint32_t WndProc(uint32_t message, uint32_t wParam, uint32_t lParam);

    void vSetEvents(const TdCommEvents& events);
    void ActivateEvent(TdCommEvent event);
    void DeactivateEvent(TdCommEvent event);
    void ActivateSetupDialogItem(TdSetupDialogItem item);
    void DeactivateSetupDialogItem(TdSetupDialogItem item);
    void vSetSetupDialogItems(const TdSetupDialogItems& items);

    // Packet reception is not filled by this component; the list stays empty.
    void vStartPacketRead();
    void vStopPacketRead();
    std::string GetPacket(uint32_t index);
    uint32_t u32GetPacketCount() const { return static_cast<uint32_t>(FPackets.size()); }
    void OnPacketTimeOut() { FPacketTimeOut = true; }

    void vSetDTRControl(TdDTRControl control);
    void vSetRTSControl(TdRTSControl control);
    void vSetBaudRate(TdBaudRate rate);
    void vSetStopBits(TdStopBits stopBits);
    void vSetFlowControl(TdFlowControl flowControl);
    void vSetByteSize(TdByteSize size);
    void vSetParityBits(TdParityBits parity);
    void vSetXonChar(uint8_t c);
    void vSetXoffChar(uint8_t c);
    void vSetEventChar(uint8_t c);
    void vSetErrorChar(uint8_t c);
    void vSetEofChar(uint8_t c);
    void vSetComPortNum(uint8_t number);
    void vSetDTRLine(bool on);
    void vSetRTSLine(bool on);
    void vSetNull(bool on);
    void vSetOutDSRFlow(bool on);
    void vSetOutCTSFlow(bool on);
    void vSetPacketMode(bool on);
    void vSetParity(bool on);
    void vSetBinary(bool on);

    const TdCommEvents& Events() const { return FEvents; }
    TdDTRControl DTRControl() const { return FDTRControl; }
    TdRTSControl RTSControl() const { return FRTSControl; }
    TdBaudRate BaudRate() const { return FBaudRate; }
    TdStopBits StopBits() const { return FStopBits; }
    TdFlowControl FlowControl() const { return FFlowControl; }
    TdByteSize ByteSize() const { return FByteSize; }
    TdParityBits ParityBits() const { return FParityBits; }
    const TdSetupDialogItems& SetupDialogItems() const { return FSetupDialogItems; }
    uint8_t XonChar() const { return FXonChar; }
    uint8_t XoffChar() const { return FXoffChar; }
    uint8_t EventChar() const { return FEventChar; }
    uint8_t ErrorChar() const { return FErrorChar; }
    uint8_t EofChar() const { return FEofChar; }
    uint8_t ComPortNum() const { return FComPortNum; }
    bool DTRLine() const { return FDTRLine; }
    bool RTSLine() const { return FRTSLine; }
    bool NullStripping() const { return FNullStripping; }
    bool OutDSRFlow() const { return FOutDSRFlow; }
    bool OutCTSFlow() const { return FOutCTSFlow; }
    bool PacketMode() const { return FPacketMode; }
    bool Parity() const { return FParity; }
    bool Binary() const { return FBinary; }
    // The settings as the device gets them.
    const SerialSettings& DCB() const { return FDCB; }

    TdBaudRates ValidBaudRates = TdBaudRates::All();
    TdPacketModeType PacketModeType = pmtNORMAL;
    // The device's queue sizes; Linux keeps its own, so RxSize only says when input counts as
    // 80 % full.
    uint32_t RxSize = 512;
    uint32_t TxSize = 512;
    // How long a write waits for the device to take its bytes.
    int WriteTimeoutMs = 10000;
    uint32_t PacketLength = 8;
    uint8_t PacketStartChar = 2;
    uint8_t PacketEndChar = 3;
    bool UseCRC = false;
    // The status the port's holder keeps on it ("Closed", "Open", "Open_x2").
    std::string StatusText;

    TSerialNotifyEvent OnAfterOpen;
    TSerialNotifyEvent OnAfterClose;
    TSerialNotifyEvent OnRxFlag;
    TSerialNotifyEvent OnRxChar;
    TSerialNotifyEvent OnTxEmpty;
    TSerialNotifyEvent OnRxFull;
    TSerialNotifyEvent OnCTS;
    TSerialNotifyEvent OnDSR;
    TSerialNotifyEvent OnRLSD;
    TSerialNotifyEvent OnBreak;
    TSerialNotifyEvent OnError;
    TSerialNotifyEvent OnRing;
    TSerialNotifyEvent OnPacketReceived;
    TSerialSendEvent OnBeforeSend;

private:
    void ApplyBlock();
    void StopThread();
    bool WriteBytes(const std::string& bytes);
    std::string ReadWaiting();
    std::string WithCRC(const std::string& text) const;
    std::string Framed(const std::string& text) const;
    void RaiseNotify(const TSerialNotifyEvent& handler);

    SerialDevice FDevice;
    bool FOpen = false;
    void MarkLost(const std::string& reason);
    std::string FLostReason;
    SerialSettings FDCB;
    TSerialEventQueue FQueue;
    std::unique_ptr<TSerialThread> FThread;
    bool FReopening = false;
    bool FSoftFlowIn = false;
    bool FSoftFlowOut = false;
    std::string FPendingSend;
    // The rest of a frame that the write time-out cut; cleared when the port opens or closes.
    std::string FUnsentTail;
    std::string FReceiveText;
    bool FPacketReading = false;
    bool FPacketTimeOut = false;
    std::vector<std::string> FPackets;

    TdCommEvents FEvents;
    TdDTRControl FDTRControl = dtrDisable;
    TdRTSControl FRTSControl = rtsDisable;
    TdBaudRate FBaudRate = br9600;
    TdStopBits FStopBits = sbOne;
    TdFlowControl FFlowControl = fcNone;
    TdByteSize FByteSize = bs8;
    TdParityBits FParityBits = pbNoParity;
    TdSetupDialogItems FSetupDialogItems;
    uint8_t FXonChar = 17;
    uint8_t FXoffChar = 19;
    uint8_t FEventChar = 0;
    uint8_t FErrorChar = 0;
    uint8_t FEofChar = 0;
    uint8_t FComPortNum = 1;
    bool FDTRLine = false;
    bool FRTSLine = false;
    bool FNullStripping = false;
    bool FOutDSRFlow = false;
    bool FOutCTSFlow = false;
    bool FPacketMode = false;
    bool FParity = false;
    bool FBinary = true;
};
