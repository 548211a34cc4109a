/*
 * Drives a serial port with a background thread that turns line activity into event bits. The
 * thread only posts bits to the event queue; the handlers run on whichever thread calls
 * DispatchEvents. In the other direction the port sets the mask, arms input and notes writes, and
 * wakes the thread when that gives it something new to look at. Settings live in fields and in a
 * device block, so they can change while the port is closed and reach the device on Open. Once a
 * device is marked lost, writes are refused until the next successful Open.
 */
#include "ComPort2006.h"

#include "DebugTrace.h"
#include "SwitchGuard.h"
#include "TextCommandParser.h"
#include "TiraxBase.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace ct = Commporttools;

namespace {

// How often the line counters and the output queue are looked at while such events are asked for.
constexpr int SAMPLE_INTERVAL_MS = 20;

// Asking for one of these is enough to make the thread watch the device for input.
constexpr uint32_t INPUT_EVENTS = ct::EV_RXCHAR | ct::EV_RXFLAG | ct::EV_RX80FULL;
// These are found by comparing the driver's counters, so asking for one makes the thread wake at
// intervals to sample them.
constexpr uint32_t LINE_EVENTS = ct::EV_CTS | ct::EV_DSR | ct::EV_RLSD | ct::EV_RING | ct::EV_BREAK | ct::EV_ERR;

// The port's enums are converted by numeric value, so they and their Commporttools counterparts
// must keep the same numbering. The other conversions here rest on the same rule.
SerialParity DeviceParity(TdParityBits parity)
{
    return ct::DeviceParity(static_cast<ct::TdParityBits>(parity));
}

SerialStopBits DeviceStopBits(TdStopBits stopBits)
{
    return ct::DeviceStopBits(static_cast<ct::TdStopBits>(stopBits));
}

SerialLineControl DeviceDtr(TdDTRControl control)
{
    return ct::DeviceDtr(static_cast<ct::TdDTRControl>(control));
}

SerialLineControl DeviceRts(TdRTSControl control)
{
    return ct::DeviceRts(static_cast<ct::TdRTSControl>(control));
}

// Handlers in the order the event bits are tested.
struct EventHandlerSlot {
    uint32_t Bit;
    // A pointer to member, so one constant table serves every port object.
    TSerialNotifyEvent TSerialPort::*Handler;
};

constexpr EventHandlerSlot EVENT_HANDLERS[] = {
    {ct::EV_RXCHAR, &TSerialPort::OnRxChar}, {ct::EV_RXFLAG, &TSerialPort::OnRxFlag},
    {ct::EV_TXEMPTY, &TSerialPort::OnTxEmpty}, {ct::EV_RX80FULL, &TSerialPort::OnRxFull},
    {ct::EV_CTS, &TSerialPort::OnCTS},       {ct::EV_DSR, &TSerialPort::OnDSR},
    {ct::EV_RLSD, &TSerialPort::OnRLSD},     {ct::EV_BREAK, &TSerialPort::OnBreak},
    {ct::EV_ERR, &TSerialPort::OnError},     {ct::EV_RING, &TSerialPort::OnRing},
};

} // namespace

int BaudRateToBps(TdBaudRate rate)
{
    return ct::BaudRateToBps(static_cast<ct::TdBaudRate>(rate));
}

TdBaudRate BaudRateFromBps(int bps)
{
    return static_cast<TdBaudRate>(ct::BpsToBaudRate(bps));
}

std::string BaudRateText(TdBaudRate rate)
{
    return std::to_string(BaudRateToBps(rate));
}

int ByteSizeToBits(TdByteSize size)
{
    return ct::ByteSizeToBits(static_cast<ct::TdByteSize>(size));
}

TdByteSize ByteSizeFromBits(int bits)
{
    return static_cast<TdByteSize>(ct::BitsToByteSize(bits));
}

// The bits are carried over as they are, so both event sets must give each event the same
// position.
uint32_t CommEventsToMask(const TdCommEvents& events)
{
    return ct::CommEventsToMask(ct::TdCommEvents::FromBits(events.Bits()));
}

std::string GetLastErrorText()
{
    return ct::LastErrorMessage();
}

// ---------------------------------------------------------------------------------------------

TSerialEventQueue::TSerialEventQueue() = default;

TSerialEventQueue::~TSerialEventQueue() = default;

// Makes the queue usable again after RequestStop and has to run before a new thread starts, which
// would otherwise see the stop flag and exit. The mask and the arm count are left alone.
void TSerialEventQueue::Reset()
{
    std::lock_guard<std::mutex> guard(FLock);
    FStop = false;
    FPending = 0;
    FInputArmed = true;
    FWritePending = false;
}

void TSerialEventQueue::SetMask(uint32_t mask)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        FMask = mask;
        // Bits already posted for events no longer wanted are dropped, so their handlers do not
        // run late.
        FPending &= mask;
    }
    // The thread may be waiting without a time limit under the old mask and must look again.
    Wake();
}

void TSerialEventQueue::ArmInput()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        // Counted even when input is already armed, because DisarmInput uses the count to tell
        // whether a read happened since the thread took its view.
        ++FArmCount;
        if (FInputArmed)
            return;
        FInputArmed = true;
    }
    Wake();
}

void TSerialEventQueue::NoteWrite()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        // With EV_TXEMPTY not asked for, or a write already noted, the thread has nothing new to
        // learn and is left asleep.
        if (FWritePending || (FMask & ct::EV_TXEMPTY) == 0)
            return;
        FWritePending = true;
    }
    Wake();
}

void TSerialEventQueue::RequestStop()
{
    {
        // Pending bits go together with the stop, and Post refuses new ones from here on, so
        // nothing is delivered until Reset.
        std::lock_guard<std::mutex> guard(FLock);
        FStop = true;
        FPending = 0;
    }
    FPosted.notify_all();
    Wake();
}

// Hands over all pending bits at once and clears them. Several posts of one event before a call
// merge into a single bit, so a handler must deal with everything at hand. Returns 0 when the time
// runs out.
uint32_t TSerialEventQueue::Take(int timeoutMs)
{
    uint32_t taken = 0;
    {
        std::unique_lock<std::mutex> guard(FLock);
        FPosted.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return FPending != 0; });
        taken = FPending;
        FPending = 0;
    }
    return taken;
}

// Copies the flags under one lock, so the thread decides on values that belong together.
TSerialEventQueue::TThreadView TSerialEventQueue::View() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return {FStop, FMask, FInputArmed, FArmCount, FWritePending};
}

void TSerialEventQueue::DisarmInput(uint64_t armCountSeen)
{
    std::lock_guard<std::mutex> guard(FLock);
    // If the view was taken at count 7 and a reader has armed input since, the count is 8 and
    // input stays armed. Disarming then would lose the notice for bytes that came after the read.
    if (FArmCount == armCountSeen)
        FInputArmed = false;
}

void TSerialEventQueue::Post(uint32_t events)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        // The mask may have changed since the thread took its view, so it is applied again here.
        events &= FMask;
        if (events == 0 || FStop)
            return;
        FPending |= events;
    }
    FPosted.notify_all();
}

void TSerialEventQueue::ClearWritePending()
{
    std::lock_guard<std::mutex> guard(FLock);
    FWritePending = false;
}

// ---------------------------------------------------------------------------------------------

TSerialThread::TSerialThread(TSerialEventQueue& queue, const SerialDevice& device, uint32_t rxSize)
    : FQueue(queue), FDevice(device), FRxFullCount(rxSize - rxSize / 5)
{
    WriteDebuggerOutput("Comm thread constructor.");
    // The starting values for later comparisons, so transitions from before this point raise no
    // events. If the driver gives no counters, the line events are never sampled.
    FHaveCounters = FDevice.ReadLineCounters(FCounters);
    // Started last, because Execute uses the counters read just above.
    FThread = std::thread(&TSerialThread::Execute, this);
}

TSerialThread::~TSerialThread()
{
    // The stop must come before the join, since the thread can be in a wait that has no time
    // limit.
    FQueue.RequestStop();
    if (FThread.joinable())
        FThread.join();
    WriteDebuggerOutput("Comm thread destructor.");
}

uint32_t TSerialThread::InputEvents() const
{
    uint32_t events = ct::EV_RXCHAR;
    // The threshold is four fifths of the receive size, rounded up: for 4096 it is 4096 - 819 =
    // 3277 waiting bytes. A size of 0 turns this event off.
    if (FRxFullCount > 0 && FDevice.InputCount() >= FRxFullCount)
        events |= ct::EV_RX80FULL;
    return events;
}

// Transitions the driver counted since the last look, and an output queue that ran empty.
uint32_t TSerialThread::SampledEvents(const TSerialEventQueue::TThreadView& view)
{
    uint32_t events = 0;
    // Reported once per noted write: clearing the flag keeps an idle, empty queue from raising the
    // event at every sample.
    if (view.WritePending && FDevice.OutputCount() == 0) {
        events |= ct::EV_TXEMPTY;
        FQueue.ClearWritePending();
    }
    SerialLineCounters now;
    // Counters are read only while a line event is asked for. Changes counted in the meantime show
    // up in the first sample after one is.
    if (FHaveCounters && (view.Mask & LINE_EVENTS) != 0 && FDevice.ReadLineCounters(now)) {
        const struct {
            int Before, After;
            uint32_t Bit;
        } changes[] = {
            {FCounters.Cts, now.Cts, ct::EV_CTS},           {FCounters.Dsr, now.Dsr, ct::EV_DSR},
            {FCounters.CarrierDetect, now.CarrierDetect, ct::EV_RLSD}, {FCounters.Ring, now.Ring, ct::EV_RING},
            {FCounters.Break, now.Break, ct::EV_BREAK},     {FCounters.Errors, now.Errors, ct::EV_ERR},
        };
        for (const auto& change : changes) {
            // Any difference gives one bit: three rings between two samples raise EV_RING once. A
            // pulse that came and went between samples still shows, because the driver counted it.
            if (change.After != change.Before)
                events |= change.Bit;
        }
        FCounters = now;
    }
    return events;
}

void TSerialThread::Execute()
{
    WriteDebuggerOutput("Comm thread Execute().");
    bool hungUp = false;
    while (true) {
        const auto view = FQueue.View();
        if (view.StopRequested)
            break;
        // Unread bytes keep the device readable, so watching on after a report would make the loop
        // spin. Input is left out of the wait until a read or a flush arms it again.
        const bool watchInput = view.InputArmed && (view.Mask & INPUT_EVENTS) != 0;
        // Without a reason to sample, the wait has no time limit and ends only on input, hang-up,
        // a wake or an error.
        const bool sample = (view.WritePending && (view.Mask & ct::EV_TXEMPTY) != 0)
            || (FHaveCounters && (view.Mask & LINE_EVENTS) != 0);
        const SerialWaitResult seen =
            SerialWait(watchInput ? FDevice.Handle() : -1, &FQueue.WakeSignal(), sample ? SAMPLE_INTERVAL_MS : -1);
        if (seen.Error != 0) {
            WriteDebuggerOutput("WAIT_FAILED, error: ");
            DebugPrint(SystemErrorText(seen.Error));
            // The pause keeps a lasting error from using up the processor; the loop then checks
            // for a stop request again.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Queue changes are stored before their wake is sent, so a wake cleared here belongs to a
        // change that the next View shows.
        if (seen.Woken)
            FQueue.ClearWake();
        FEventMask = 0;
        if (seen.Input)
            FEventMask |= InputEvents();
        // A hang-up is disarmed as well, since the condition lasts and would end each wait at
        // once.
        if (seen.Input || seen.HungUp)
            FQueue.DisarmInput(view.ArmCount);
        if (seen.HungUp && !hungUp) {
            hungUp = true;
            DebugPrint("Comm thread: " + FDevice.Path() + " hung up");
        }
        if (sample)
            FEventMask |= SampledEvents(view);
        FQueue.Post(FEventMask);
    }
    WriteDebuggerOutput("Comm thread Execute() exit.");
}

// ---------------------------------------------------------------------------------------------

TSerialPort::TSerialPort()
{
    // Starts with all setup dialog items on. The port is closed, so the call after this only fills
    // the device block from the default settings.
    ActivateSetupDialogItem(sdiALL);
    vSetDCB();
}

TSerialPort::~TSerialPort()
{
    // Both counts are 0 while the port is closed, so destroying a closed port does not touch the
    // device.
    if (u32GetInputCount() > 0)
        FlushRx();
    if (u32GetOutputCount() > 0)
        FlushTx();
    Close();
}

void TSerialPort::RaiseNotify(const TSerialNotifyEvent& handler)
{
    if (handler)
        handler(this);
}

// Brings the device up with the stored settings and starts the event thread last. Returns false if
// the port is already open, has no device, cannot be opened, or if starting the thread or
// OnAfterOpen throws.
bool TSerialPort::Open()
{
    if (FOpen)
        return false;
    const std::string path = ComDevicePath(FComPortNum);
    if (path.empty() || !FDevice.Open(path)) {
        DebugPrint(path.empty() ? "No serial device for " + PortNameFromNumber(FComPortNum) : FDevice.LastError());
        // A failed open raises OnAfterClose, except during a change of port number, which raises
        // neither event.
        if (!FReopening)
            RaiseNotify(OnAfterClose);
        return false;
    }
    // Set before the setters below, which reach the device only while the port counts as open.
    FOpen = true;
    FLostReason.clear();
    FUnsentTail.clear();
    // Derives RTS control, CTS flow and the software flow flags from the chosen flow control,
    // replacing values set one by one before Open.
    vSetFlowControl(FFlowControl);
    vSetDTRLine(FDTRLine);
    vSetRTSLine(FRTSLine);
    FlushRx();
    FlushTx();
    // Reads never wait (the device is non-blocking) and WriteString bounds its writes itself.
    FQueue.Reset();
    // Placed after the queue's reset and before the thread starts, so the thread's first view
    // already holds the wanted mask.
    vSetEvents(FEvents);
    vSetDCB();
    vSendEvents();
    try {
        FThread = std::make_unique<TSerialThread>(FQueue, FDevice, RxSize);
        if (!FReopening)
            RaiseNotify(OnAfterOpen);
    } catch (...) {
        // The thread uses the device, so it is joined before the device closes.
        StopThread();
        FDevice.Close();
        FOpen = false;
        return false;
    }
    return true;
}

void TSerialPort::StopThread()
{
    // Destroying the thread object requests the stop and waits for the thread to end.
    FThread.reset();
}

void TSerialPort::Close()
{
    if (!FOpen)
        return;
    // Output still queued is thrown away, not sent; a caller that needs it on the line calls
    // WaitUntilSent first.
    FlushRx();
    FlushTx();
    // The thread leaves its wait at once when asked; joining replaces a fixed pause.
    StopThread();
    // Done while FOpen is still true, because vSetDTRLine leaves a closed device alone.
    if (FDTRControl == dtrEnable && FDTRLine)
        vSetDTRLine(false);
    FOpen = false;
    FUnsentTail.clear();
    if (!FDevice.Close())
        DebugPrint("Error closing Comm handle:" + FDevice.LastError());
    if (!FReopening)
        RaiseNotify(OnAfterClose);
}

std::string TSerialPort::WithCRC(const std::string& text) const
{
    // The checksum covers the text only; Framed puts the start and end characters around both.
    return UseCRC ? text + TiraxBase::strCountCRCX25(text) : text;
}

std::string TSerialPort::Framed(const std::string& text) const
{
    return std::string(1, static_cast<char>(PacketStartChar)) + text + std::string(1, static_cast<char>(PacketEndChar));
}

// Sends the bytes behind whatever an earlier write left unsent. False does not mean that nothing
// went out: the rest of a frame already begun is kept and goes ahead of the next write, so the
// receiver does not get a frame cut in the middle.
bool TSerialPort::WriteBytes(const std::string& bytes)
{
    // A device known to have gone takes nothing more; one that went meanwhile fails the write.
    if (!FOpen || !FLostReason.empty())
        return false;
    // With 6 bytes owed and 8 new ones, a result of 3 keeps the last 3 owed and drops the new
    // frame; 6 clears the debt and drops the new frame; 9 means 3 new bytes went, so the other 5
    // become the tail.
    const size_t tail = FUnsentTail.size();
    const std::string& out = tail == 0 ? bytes : FUnsentTail.append(bytes);
    const size_t written = FDevice.Write(out, WriteTimeoutMs);
    // Bytes went into the output queue even if not all did, so the thread has to watch for it
    // running empty.
    if (written > 0)
        FQueue.NoteWrite();
    if (written == out.size()) {
        FUnsentTail.clear();
        return true;
    }
    DebugPrint("WriteString: " + FDevice.LastError());
    // A line that only refused bytes for a while is still there; a device that went is not.
    if (FDevice.HungUp()) {
        MarkLost(FDevice.LastError());
        FUnsentTail.clear();
        return false;
    }
    // Only a frame that was begun is owed to the line; one that was not begun is dropped whole.
    if (written < tail)
        FUnsentTail = FUnsentTail.substr(written, tail - written);
    else if (written > tail)
        FUnsentTail = bytes.substr(written - tail);
    else
        FUnsentTail.clear();
    return false;
}

// Outside packet mode the text goes out as it is, plus the checksum if one is used. In pmtLENGTH
// mode texts are collected until a packet is full; in the other packet modes each text becomes a
// frame of its own.
bool TSerialPort::WriteString(const std::string& text)
{
    // Checked here as well as in WriteBytes, so a closed port neither collects text nor calls
    // OnBeforeSend.
    if (!FOpen)
        return false;
    if (!FPacketMode) {
        const std::string data = WithCRC(text);
        if (OnBeforeSend)
            OnBeforeSend(data);
        return WriteBytes(data);
    }
    if (PacketModeType == pmtLENGTH) {
        FPendingSend += text;
        // A short packet only waits, and the result then tells whether the port is still usable.
        // With PacketLength 8, a text of 5 is kept, and a following text of 6 sends all 11 in one
        // frame.
        if (FPendingSend.size() < PacketLength)
            return FLostReason.empty();
        FPendingSend = WithCRC(FPendingSend);
        // The handler sees the text with its checksum but without the frame characters.
        if (OnBeforeSend)
            OnBeforeSend(FPendingSend);
        // The whole framed packet goes out: counting only PacketLength bytes would cut its tail.
        const std::string packet = Framed(std::exchange(FPendingSend, std::string()));
        return WriteBytes(packet);
    }
    const std::string data = WithCRC(text);
    if (OnBeforeSend)
        OnBeforeSend(data);
    const bool written = WriteBytes(Framed(data));
    if (PacketModeType == pmtEND)
        FPendingSend.clear();
    return written;
}

// The byte gets no checksum or frame and OnBeforeSend is not called, but it still waits behind an
// unsent tail.
bool TSerialPort::WriteChar(uint8_t byte)
{
    // Linux has no path ahead of the queued output; the byte joins the queue, waiting for room
    // as long as a write may.
    return WriteBytes(std::string(1, static_cast<char>(byte)));
}

// Returns what is there without waiting: with a count at most that many bytes, with 0 everything
// at hand. An empty result can mean no input, a closed port or a failed device; IsLost tells the
// last apart.
std::string TSerialPort::ReadString(uint32_t count)
{
    if (!FOpen)
        return std::string();
    if (count == 0)
        return ReadWaiting();
    const uint32_t waiting = FDevice.InputCount();
    std::string text;
    if (waiting > 0) {
        const uint32_t wanted = (count == 0 || count > waiting) ? waiting : count;
        text = FDevice.Read(wanted);
        // The driver had reported these bytes as waiting, so getting fewer is taken as a failure
        // of the device.
        if (text.size() < wanted) {
            DebugPrint("ReadString: " + FDevice.LastError());
            MarkLost(FDevice.LastError().empty() ? FDevice.Path() + " gave fewer bytes than it held"
                                                 : FDevice.LastError());
        }
    }
    // Armed after the read, so leftovers are announced again: with 10 bytes waiting, ReadString(4)
    // leaves 6, and the thread posts EV_RXCHAR anew if that event is asked for.
    FQueue.ArmInput();
    return text;
}

std::string TSerialPort::ReadWaiting()
{
    std::string text;
    if (!FDevice.ReadWaiting(text)) {
        DebugPrint("ReadString: " + FDevice.LastError());
        MarkLost(FDevice.LastError());
    }
    FQueue.ArmInput();
    return text;
}

void TSerialPort::FlushRx()
{
    if (!FOpen)
        return;
    if (!FDevice.PurgeInput())
        DebugPrint(FDevice.LastError());
    // The purged bytes will never be read, so without this an earlier report would leave input
    // disarmed.
    FQueue.ArmInput();
}

void TSerialPort::FlushTx()
{
    if (FOpen && !FDevice.PurgeOutput())
        DebugPrint(FDevice.LastError());
}

uint32_t TSerialPort::u32GetInputCount() const
{
    return FOpen ? FDevice.InputCount() : 0;
}

bool TSerialPort::WaitForInput(int timeoutMs)
{
    return FOpen && FDevice.WaitForInput(timeoutMs);
}

// Polls the driver's output count until it is 0, the time is up or the device is lost. Bytes held
// in the unsent tail are not counted.
bool TSerialPort::WaitUntilSent(int timeoutMs)
{
    if (!FOpen || IsLost())
        return false;
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the limit right when the system time is changed.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const uint32_t queued = u32GetOutputCount();
        if (queued == 0 || IsLost())
            return queued == 0;
        const auto now = Clock::now();
        if (now >= end)
            return false;
        // About the time the queued bytes take on the line, ten bits each.
        const auto sending = std::chrono::microseconds(1 + queued * 10'000'000LL / std::max(BaudRateToBps(FBaudRate), 1));
        // At 9600 bps, 960 queued bytes give a pause of about one second, cut to the time left.
        // The extra microsecond in the estimate keeps the pause above zero.
        std::this_thread::sleep_for(std::min<Clock::duration>(sending, end - now));
    }
}

// Also looks for a fresh hang-up, so a call can itself mark the port lost. The mark stays until
// the next successful Open; a closed port does not count as lost.
bool TSerialPort::IsLost()
{
    if (!FOpen)
        return false;
    if (FLostReason.empty() && FDevice.HungUp())
        MarkLost("the serial device " + FDevice.Path() + " hung up");
    return !FLostReason.empty();
}

void TSerialPort::MarkLost(const std::string& reason)
{
    // The first reason is kept, since later failures usually follow from it.
    if (FLostReason.empty())
        FLostReason = reason.empty() ? "the serial device " + FDevice.Path() + " failed" : reason;
}

uint32_t TSerialPort::u32GetOutputCount() const
{
    return FOpen ? FDevice.OutputCount() : 0;
}

// Rebuilds the whole device block from the fields, so settings changed only in fields take effect
// here. While the port is closed, the block is just kept ready.
void TSerialPort::vSetDCB()
{
    FDCB.Dtr = DeviceDtr(FDTRControl);
    FDCB.Rts = DeviceRts(FRTSControl);
    FDCB.Parity = DeviceParity(FParityBits);
    FDCB.BaudRate = BaudRateToBps(FBaudRate);
    FDCB.DataBits = ByteSizeToBits(FByteSize);
    FDCB.StopBits = DeviceStopBits(FStopBits);
    FDCB.XonChar = FXonChar;
    FDCB.XoffChar = FXoffChar;
    FDCB.NullStripping = FNullStripping;
    FDCB.OutCtsFlow = FOutCTSFlow;
    FDCB.OutDsrFlow = FOutDSRFlow;
    // The block has one switch for both directions, so either flag turns software flow control on.
    FDCB.XonXoff = FSoftFlowIn || FSoftFlowOut;
    if (FOpen && !FDevice.Apply(FDCB))
        DebugPrint("SetCommState error in vSetDCB: " + FDevice.LastError());
}

void TSerialPort::ApplyBlock()
{
    // A change made while the port is closed stays in the block and the fields until Open applies
    // it.
    if (FOpen)
        FDevice.Apply(FDCB);
}

void TSerialPort::vSendEvents()
{
    // While the port is closed the choice stays in FEvents, and Open sends it.
    if (!FOpen)
        return;
    if (FEvents.Contains(ceRxFlag))
        DebugPrint("COM" + std::to_string(FComPortNum) + ": the event character is not watched on Linux");
    FQueue.SetMask(CommEventsToMask(FEvents));
}

// Runs the handlers on the calling thread, so a port whose owner does not call this raises no line
// or data events. True means bits were taken, even if no handler was set for them.
bool TSerialPort::DispatchEvents(int timeoutMs)
{
    const uint32_t events = FQueue.Take(timeoutMs);
    if (events == 0)
        return false;
    WndProc(WM_COMMEVENT, events, 0);
    return true;
}

uint32_t TSerialPort::WndProc(uint32_t message, uint32_t wParam, uint32_t /*lParam*/)
{
    if (message != WM_COMMEVENT)
        return 0;
    for (const auto& slot : EVENT_HANDLERS) {
        // In packet mode OnRxChar is held back, though the bit still counts as taken.
        if ((wParam & slot.Bit) == 0 || (slot.Bit == ct::EV_RXCHAR && FPacketMode))
            continue;
        RaiseNotify(this->*slot.Handler);
    }
    return 0;
}

void TSerialPort::vSetEvents(const TdCommEvents& events)
{
    FEvents = events;
    vSendEvents();
}

void TSerialPort::ActivateEvent(TdCommEvent event)
{
    FEvents.Include(event);
    vSendEvents();
}

void TSerialPort::DeactivateEvent(TdCommEvent event)
{
    FEvents.Exclude(event);
    vSendEvents();
}

void TSerialPort::ActivateSetupDialogItem(TdSetupDialogItem item)
{
    // sdiALL stands for the whole set and is not stored itself: 0x3F sets the six lowest bits, one
    // for each single item. Values above sdiALL are ignored.
    if (item == sdiALL)
        FSetupDialogItems = TdSetupDialogItems::FromBits(0x3F);
    else if (item < sdiALL)
        FSetupDialogItems.Include(item);
}

void TSerialPort::DeactivateSetupDialogItem(TdSetupDialogItem item)
{
    if (item == sdiALL)
        FSetupDialogItems = TdSetupDialogItems();
    else
        FSetupDialogItems.Exclude(item);
}

void TSerialPort::vSetSetupDialogItems(const TdSetupDialogItems& items)
{
    // A set that contains sdiALL is replaced by the six single items, so the marker does not end
    // up in the stored set.
    FSetupDialogItems = items.Contains(sdiALL) ? TdSetupDialogItems::FromBits(0x3F) : items;
}

void TSerialPort::vStartPacketRead()
{
    // Text left from an earlier packet read is dropped at the start; stopping leaves the text in
    // place.
    FReceiveText.clear();
    FPacketReading = true;
}

void TSerialPort::vStopPacketRead()
{
    FPacketReading = false;
}

// Takes the packet out of the list, so later ones move down by one and repeated calls with index 0
// return them in order. An index past the end gives an empty text.
std::string TSerialPort::GetPacket(uint32_t index)
{
    if (index >= FPackets.size())
        return std::string();
    std::string packet = std::move(FPackets[index]);
    FPackets.erase(FPackets.begin() + index);
    return packet;
}

// Like the setters below, this keeps the field and the block in step. A field changed without the
// block would not reach the device until the next vSetDCB.
void TSerialPort::vSetDTRControl(TdDTRControl control)
{
    FDTRControl = control;
    FDCB.Dtr = DeviceDtr(control);
    ApplyBlock();
}

void TSerialPort::vSetRTSControl(TdRTSControl control)
{
    FRTSControl = control;
    FDCB.Rts = DeviceRts(control);
    ApplyBlock();
}

void TSerialPort::vSetBaudRate(TdBaudRate rate)
{
    // An unsupported rate is ignored without notice, and the rate in use stays.
    if (!TdBaudRates::InRange(rate) || !ValidBaudRates.Contains(rate))
        return;
    FBaudRate = rate;
    FDCB.BaudRate = BaudRateToBps(rate);
    ApplyBlock();
}

void TSerialPort::vSetStopBits(TdStopBits stopBits)
{
    FStopBits = stopBits;
    FDCB.StopBits = DeviceStopBits(stopBits);
    ApplyBlock();
}

void TSerialPort::vSetFlowControl(TdFlowControl flowControl)
{
    // Any value other than hardware or software counts as no flow control.
    FFlowControl = (flowControl == fcHardware || flowControl == fcSoftware) ? flowControl : fcNone;
    // All flags are cleared first, so the modes exclude each other: going from hardware to
    // software turns off RTS handshake and CTS flow before the software flags are set.
    FRTSControl = rtsDisable;
    FOutCTSFlow = false;
    FSoftFlowIn = false;
    FSoftFlowOut = false;
    if (FFlowControl == fcHardware) {
        FRTSControl = rtsHandshake;
        FOutCTSFlow = true;
    } else if (FFlowControl == fcSoftware) {
        FSoftFlowIn = true;
        FSoftFlowOut = true;
    }
    FDCB.Rts = DeviceRts(FRTSControl);
    FDCB.OutCtsFlow = FOutCTSFlow;
    FDCB.XonXoff = FSoftFlowIn || FSoftFlowOut;
    if (FOpen)
        vSetDCB();
}

void TSerialPort::vSetByteSize(TdByteSize size)
{
    FByteSize = size;
    FDCB.DataBits = ByteSizeToBits(size);
    ApplyBlock();
}

void TSerialPort::vSetParityBits(TdParityBits parity)
{
    FParityBits = parity;
    FDCB.Parity = DeviceParity(parity);
    // Applies the block as well, so the new parity reaches an open device without a separate call.
    vSetParity(parity != pbNoParity);
}

void TSerialPort::vSetParity(bool on)
{
    // Linux checks parity whenever it is set; the switch is kept for what reads it.
    FParity = on;
    ApplyBlock();
}

void TSerialPort::vSetBinary(bool on)
{
    // Raw mode is always binary.
    FBinary = on;
}

void TSerialPort::vSetNull(bool on)
{
    FNullStripping = on;
    FDCB.NullStripping = on;
    ApplyBlock();
}

void TSerialPort::vSetOutCTSFlow(bool on)
{
    FOutCTSFlow = on;
    FDCB.OutCtsFlow = on;
    ApplyBlock();
}

void TSerialPort::vSetOutDSRFlow(bool on)
{
    FOutDSRFlow = on;
    FDCB.OutDsrFlow = on;
    ApplyBlock();
}

void TSerialPort::vSetXonChar(uint8_t c)
{
    FXonChar = c;
    FDCB.XonChar = c;
    ApplyBlock();
}

void TSerialPort::vSetXoffChar(uint8_t c)
{
    FXoffChar = c;
    FDCB.XoffChar = c;
    ApplyBlock();
}

// The event, error and end-of-file characters have no place in a raw Linux line.
void TSerialPort::vSetEventChar(uint8_t c) { FEventChar = c; }
void TSerialPort::vSetErrorChar(uint8_t c) { FErrorChar = c; }
void TSerialPort::vSetEofChar(uint8_t c) { FEofChar = c; }

void TSerialPort::vSetComPortNum(uint8_t number)
{
    // With the port closed, or the number unchanged, there is nothing to reopen.
    if (!FOpen || number == FComPortNum) {
        FComPortNum = number;
        return;
    }
    // Held across both calls, so the change raises neither OnAfterClose nor OnAfterOpen. If the
    // new port cannot be opened, the port stays closed and FOpen is what shows it.
    TSwitchGuard reopening(FReopening);
    Close();
    FComPortNum = number;
    Open();
}

void TSerialPort::vSetDTRLine(bool on)
{
    // The level is remembered while the port is closed, and Open sets it on the device; the RTS
    // line works the same way.
    FDTRLine = on;
    if (FOpen)
        FDevice.SetDtr(on);
}

void TSerialPort::vSetRTSLine(bool on)
{
    FRTSLine = on;
    if (FOpen)
        FDevice.SetRts(on);
}

void TSerialPort::vSetPacketMode(bool on)
{
    // Leaving packet mode takes ceRxChar out of the event set, so a caller that wants OnRxChar
    // afterwards includes it again with ActivateEvent.
    FPacketMode = on;
    if (on)
        FEvents.Include(ceRxChar);
    else
        FEvents.Exclude(ceRxChar);
}
