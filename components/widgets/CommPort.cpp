/*
 * Runs one serial port. Settings live in the F fields, FillDCB translates them into FDCB, and the
 * device takes them while the port is open. A packet thread does the reading and shares FView with
 * this class: handle, connected flag, packet settings and, under FView.Lock, the packets. Open
 * therefore publishes the handle before the flag, and Close clears the flag and waits for the
 * thread before the handle goes. Errors meant for the user pass through vError, which throws or
 * shows a message depending on ExceptionErrors.
 */
#include "CommPort.h"

#include "ComDeviceSettings.h"
#include "CommPortSetupDialog.h"
#include "DebugTrace.h"
#include "Exception.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "XMLFile.h"

#include <exception>

using namespace Commporttools;

namespace {

// Both the probing loop and GetAvailablePorts run from 1 to this number, so a port above it is
// never listed.
constexpr int kHighestCheckedPort = 32;
// The length field of a pmtTIRAX_KYV frame holds 16 bits.
constexpr size_t kLargestLengthPayload = 0xFFFF;

TdBaudRates EveryRate()
{
    // brLAST belongs to the enumeration but is no rate, so it leaves the set before the set
    // becomes ValidBaudRates.
    TdBaudRates rates = TdBaudRates::All();
    rates.Exclude(brLAST);
    return rates;
}

// Restores a switch when the scope ends, also when a failure passes.
class TSwitchOn {
public:
    explicit TSwitchOn(bool& value) : FValue(value) { FValue = true; }
    // Writes false, not the value found at the start, so two of these must not be nested on one
    // switch.
    ~TSwitchOn() { FValue = false; }
    TSwitchOn(const TSwitchOn&) = delete;
    TSwitchOn& operator=(const TSwitchOn&) = delete;

private:
    bool& FValue;
};

// The device of a port name in the map in force; empty when there is none or the settings
// cannot be read.
std::string DeviceOf(const std::string& portName)
{
    try {
        return ComDeviceMapInForce()->DevicePath(portName);
    } catch (const Exception& failure) {
        DebugPrint("No serial device map: " + failure.Message);
        return std::string();
    }
}

} // namespace

TCommPort::TCommPort(QObject* owner) : QObject(owner), ValidBaudRates(EveryRate())
{
    ActivateSetupDialogItem(sdiALL);
    FillDCB();
    vInitPtv();
    // Created last, since it works on FView and gets handlers that call back into this object.
    FThread = std::make_unique<TPacketThread>(
        FView, [this] { vDoPacketReceived(); }, [this] { vDoDataReceived(); });
}

TCommPort::~TCommPort()
{
    // Events are silenced first, so no handler runs while the object is going down. The thread
    // ends next, because it uses FView and its callbacks hold this object's pointer.
    FView.EventsEnabled = false;
    FThread->Terminate();
    FThread->WaitForEnd();
    try {
        Close();
    } catch (...) {
        DebugPrint("TCommPort: closing at the end failed");
    }
}

std::string TCommPort::PortName() const
{
    return ComPortToName(FComPort);
}

void TCommPort::vError(const std::string& text)
{
    // May throw or return, so whatever has to happen in both cases belongs before the call to
    // vError.
    if (ExceptionErrors)
        throw Exception(text);
    TiraxBase::ShowErrorMessage(text);
}

void TCommPort::RaiseEvent(const TNotifyEvent& event)
{
    if (event && FView.EventsEnabled)
        event(this);
}

// ---------------------------------------------------------------------------------------------
// Life and connection

void TCommPort::Open()
{
    const std::string name = PortName();
    if (bGetConnected()) {
        vError("ComPort " + name + " is already open!");
        return;
    }
    if (!OpenDevice()) {
        vError("ComPort [" + name + "] doesn't exist on this machine or is already in use by another software!");
        // Reached only when vError has returned. It also covers a failed change of port: the Close
        // before it kept quiet, so listeners learn here that the port is shut.
        RaiseEvent(OnAfterClose);
        return;
    }
    // The thread may read as soon as the flag is set: the handle is published first.
    vInitPtv();
    FView.Connected = true;
    FThread->Wake();
    // Plays the stored choices back onto the fresh device. These setters reach the hardware only
    // while connected, so they have to follow the flag.
    vSetFlowControl(FFlowControl);
    vSetDTRLine(FDTRLine);
    vSetRTSLine(FRTSLine);
    FlushRx();
    FlushTx();
    // Time-outs, driver buffer sizes and the event mask have no Linux counterpart: reads never
    // wait, WriteString bounds its writes itself.
    vSetEvents(FEvents);
    vSetDCB();
    vSendEvents();
    FinishOpen();
}

bool TCommPort::OpenDevice()
{
    // A port without an entry in the device map and a device that will not open both give false;
    // the trace tells them apart, the message in Open does not.
    const std::string path = DeviceOf(PortName());
    if (path.empty()) {
        DebugPrint("No serial device for " + PortName());
        return false;
    }
    if (!FDevice.Open(path)) {
        DebugPrint(FDevice.LastError());
        return false;
    }
    return true;
}

void TCommPort::FinishOpen()
{
    if (!bGetConnected())
        return;
    vInitPtv();
    try {
        // A change of port reopens silently. A handler that throws counts as a failed opening: the
        // port is closed again, without OnAfterClose.
        if (!FReopening)
            RaiseEvent(OnAfterOpen);
    } catch (...) {
        // Closed before the report, so that a raised report leaves no half-open port.
        const std::string name = PortName();
        StopReading();
        CloseHandle();
        vError("Error on " + name + ":\r\n\r\n" + LastErrorMessage() + "'\r\n\r\n" + "Closing ComPort!! " + name + "!");
    }
}

// Clears the flag and lets the thread's pass end, so that it is done with the handle before the
// handle goes: a pass that outlived the handle could read whatever gets its number next.
void TCommPort::StopReading()
{
    FView.Connected = false;
    FThread->Wake();
    // The first wait has a limit just so that a slow pass leaves a trace; the second goes on until
    // the pass is over, since the handle may not go earlier.
    if (FThread->WaitForPassEnd(kCloseWaitMs))
        return;
    DebugPrint("TCommPort: the receive thread is still reading " + PortName() + "; waiting for it to let go");
    FThread->WaitForPassEnd();
}

void TCommPort::CloseHandle()
{
    // Withdrawn before the descriptor closes, so FView never offers a number that is already free
    // for reuse.
    FView.Handle = -1;
    if (!FDevice.Close())
        DebugPrint(FDevice.LastError());
}

void TCommPort::Close()
{
    if (!bGetConnected())
        return;
    try {
        StopReading();
        // DTR can be lowered only while the device is open, so this stands before CloseHandle.
        if (FDTRControl == dtrEnable && FDTRLine) {
            FDevice.SetDtr(false);
            FDTRLine = false;
        }
        CloseHandle();
        if (!FReopening)
            RaiseEvent(OnAfterClose);
    } catch (const std::exception& failure) {
        // A failure, one from an OnAfterClose handler too, ends in the trace and is not passed on
        // to the caller.
        DebugPrint(std::string("TCommPort: closing ") + PortName() + ": " + failure.what());
    } catch (...) {
        DebugPrint("TCommPort: closing " + PortName() + " failed");
    }
}

void TCommPort::vSetConnected(bool connected)
{
    // Changes the flag alone and wakes the thread to notice it; no device is opened or closed
    // here.
    FView.Connected = connected;
    FThread->Wake();
}

void TCommPort::vInitPtv()
{
    FView.Handle = FDevice.Handle();
}

bool TCommPort::OpenDialog()
{
    // A port that is already open skips the dialog and simply gives true.
    if (!bGetConnected() && OpenSetupDialog())
        Open();
    return bGetConnected();
}

bool TCommPort::OpenSetupDialog()
{
    if (!SetupDialog)
        return false;
    vMakePortAvailabilityCheck();
    // The dialog edits this copy, so a cancelled run leaves the port's settings as they were.
    TCommPortSetupSettings settings{FParityBits, FStopBits, FBaudRate, FFlowControl, FByteSize, FComPort};
    SetupDialog->Settings = &settings;
    SetupDialog->SetupDialogItems = &FSetupDialogItems;
    SetupDialog->ValidBaudRates = &ValidBaudRates;
    SetupDialog->AvailablePorts = &FView.AvailablePorts;
    const bool confirmed = SetupDialog->Execute();
    // The dialog outlives this call; the working copy does not.
    if (SetupDialog)
        SetupDialog->Settings = nullptr;
    if (confirmed) {
        vSetParityBits(settings.ParityBits);
        vSetStopBits(settings.StopBits);
        vSetBaudRate(settings.BaudRate);
        vSetFlowControl(settings.FlowControl);
        vSetByteSize(settings.ByteSize);
        // The port comes last: on an open connection this reopens, and the new port then starts
        // with the settings made above.
        vSetComPort(settings.ComPort);
    }
    return confirmed;
}

// ---------------------------------------------------------------------------------------------
// Writing and reading

std::string TCommPort::Frame(const std::string& data) const
{
    const std::string start(1, FView.PacketStartChar);
    if (FView.PacketMode && PacketSentData && FView.PacketModeType == pmtTIRAX_KYV) {
        // The frame is the start byte, two length bytes, the data and two CRC bytes, high byte
        // first in both pairs. 300 bytes of data give the length 01 2C and a frame of 305 bytes.
        // The CRC covers the data alone, and UseCRC has no say here.
        const uint16_t crc = TiraxBase::CountCRC(reinterpret_cast<const unsigned char*>(data.data()),
                                                 static_cast<uint32_t>(data.size()), 0xFFFF, 0x1021, 1, 1, 0);
        const std::string length{static_cast<char>((data.size() >> 8) & 0xFF), static_cast<char>(data.size() & 0xFF)};
        return start + length + data + std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
    }
    // Here the optional CRC follows the data and stands before the end character. Without packet
    // mode or PacketSentData the text goes out with neither start nor end character.
    const std::string text = UseCRC ? data + TiraxBase::strCountCRCX25(data) : data;
    if (FView.PacketMode && PacketSentData)
        return start + text + std::string(1, FView.PacketEndChar);
    return text;
}

void TCommPort::WriteString(const std::string& data)
{
    if (!bGetConnected())
        return;
    const std::string failed = "Cannot write to ComPort " + PortName() + "!";
    // Checked before Frame, which keeps just the low 16 bits of the size: 65536 bytes would be
    // announced as 0.
    if (FView.PacketMode && PacketSentData && FView.PacketModeType == pmtTIRAX_KYV && data.size() > kLargestLengthPayload) {
        DebugPrint("TCommPort: " + std::to_string(data.size()) + " bytes do not fit a length field");
        vError(failed);
        return;
    }
    const std::string frame = Frame(data);
    // Handlers see the finished frame as it goes to the device, not the caller's bare data.
    if (OnBeforeSend && FView.EventsEnabled)
        OnBeforeSend(frame);
    const size_t written = FDevice.Write(frame, WriteTimeoutMs);
    FThread->vNoteSent(frame);
    if (written < frame.size()) {
        DebugPrint(FDevice.LastError());
        // The port has one user, who is told: the cut frame does not follow later.
        FDevice.PurgeOutput();
        vError(failed);
    }
}

void TCommPort::WriteChar(unsigned char c)
{
    // Linux has no path ahead of queued output: the character joins the queue.
    if (bGetConnected() && FDevice.Write(std::string(1, static_cast<char>(c)), WriteTimeoutMs) != 1) {
        DebugPrint(FDevice.LastError());
        vError("Cannot write to ComPort " + PortName() + "!");
    }
}

std::string TCommPort::ReadString(uint32_t count)
{
    return FThread->strReadPort(count);
}

uint32_t TCommPort::u32GetInputCount() const
{
    return bGetConnected() ? FThread->u32GetInQueueCount() : 0;
}

uint32_t TCommPort::u32GetOutputCount() const
{
    return bGetConnected() ? FDevice.OutputCount() : 0;
}

void TCommPort::FlushRx()
{
    // Empties the device's input queue; bytes the thread has already taken are a matter for
    // ClearPacketBuffers.
    if (bGetConnected() && !FDevice.PurgeInput())
        vError("PurgeComm Error( RX )on ComPort " + PortName() + "!");
}

void TCommPort::FlushTx()
{
    if (bGetConnected() && !FDevice.PurgeOutput())
        vError("PurgeComm Error( TX )on ComPort " + PortName() + "!");
}

// ---------------------------------------------------------------------------------------------
// Packets and buffers

uint32_t TCommPort::u32GetPacketCount()
{
    // A closed port counts 0 even if packets are still stored; GetPacket has no such test and
    // still hands them out.
    if (!bGetConnected())
        return 0;
    std::lock_guard<std::mutex> guard(FView.Lock);
    return static_cast<uint32_t>(FView.Packets.size());
}

std::string TCommPort::GetPacket(uint32_t index, bool remove)
{
    std::lock_guard<std::mutex> guard(FView.Lock);
    // An index past the end gives an empty string. With remove the later packets move down by one,
    // so draining the list means asking for index 0 again and again.
    if (index >= FView.Packets.size())
        return std::string();
    std::string packet = FView.Packets[index];
    if (remove)
        FView.Packets.erase(FView.Packets.begin() + index);
    return packet;
}

void TCommPort::ClearPacketBuffers()
{
    // Done before the lock is taken: one thread cannot lock a std::mutex twice, so the code called
    // here stays free to use FView.Lock.
    FThread->vClearBuffers();
    std::lock_guard<std::mutex> guard(FView.Lock);
    FView.Packets.clear();
}

TStringList TCommPort::pGetCommunicationBuffer()
{
    return FThread->CommunicationList();
}

std::string TCommPort::GetDebugReadBuffer()
{
    return FThread->strTakeDebugReadBuffer();
}

std::string TCommPort::GetDebugWriteBuffer()
{
    return FThread->strTakeDebugWriteBuffer();
}

void TCommPort::ClearDebugBuffers()
{
    FThread->vClearDebugBuffers();
}

std::string TCommPort::strGetReadBuffer()
{
    return FThread->ReceiveText();
}

std::string TCommPort::strGetWriteBuffer()
{
    return FThread->WriteSideText();
}

void TCommPort::vDoPacketReceived()
{
    // RaiseEvent tests EventsEnabled at each call, so switching it off silences the thread's
    // reports as well.
    RaiseEvent(OnPacketReceived);
}

void TCommPort::vDoDataReceived()
{
    RaiseEvent(OnDataReceived);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TCommPort::FillDCB()
{
    // Translates the stored settings into the device's terms without touching the hardware, so it
    // also serves a closed port.
    FDCB.BaudRate = BaudRateToBps(FBaudRate);
    FDCB.DataBits = ByteSizeToBits(FByteSize);
    FDCB.Parity = DeviceParity(FParityBits);
    FDCB.StopBits = DeviceStopBits(FStopBits);
    FDCB.Dtr = DeviceDtr(FDTRControl);
    FDCB.Rts = DeviceRts(FRTSControl);
    FDCB.OutCtsFlow = FOutCTSFlow;
    FDCB.OutDsrFlow = FOutDSRFlow;
    FDCB.XonXoff = FXonXoff;
    FDCB.XonChar = FXonChar;
    FDCB.XoffChar = FXoffChar;
    FDCB.NullStripping = FNullStripping;
}

void TCommPort::HandOverDCB()
{
    // A setting the device refuses is merely traced here, whereas vSetDCB, used by Open and
    // vSetFlowControl, reports the same failure through vError.
    FillDCB();
    if (bGetConnected() && !FDevice.Apply(FDCB))
        DebugPrint(FDevice.LastError());
}

void TCommPort::vSetDCB()
{
    FillDCB();
    if (bGetConnected() && !FDevice.Apply(FDCB)) {
        DebugPrint(FDevice.LastError());
        vError("SetCommState error on ComPort " + PortName() + "!");
    }
}

void TCommPort::vSendEvents()
{
    // Kept for the record only: no line event is watched on Linux.
}

void TCommPort::vSetEvents(const TdCommEvents& events)
{
    FEvents = events;
    vSendEvents();
}

void TCommPort::ActivateEvent(TdCommEvent event)
{
    FEvents.Include(event);
    vSendEvents();
}

void TCommPort::DeactivateEvent(TdCommEvent event)
{
    FEvents.Exclude(event);
    vSendEvents();
}

void TCommPort::vSetDTRControl(TdDTRControl control) { StoreAndHandOver(FDTRControl, control); }
void TCommPort::vSetRTSControl(TdRTSControl control) { StoreAndHandOver(FRTSControl, control); }

void TCommPort::vSetBaudRate(TdBaudRate rate)
{
    // A rate outside ValidBaudRates is ignored without a report, and the former one stays in
    // force.
    if (rate == brLAST || !ValidBaudRates.Contains(rate))
        return;
    FBaudRate = rate;
    HandOverDCB();
}

void TCommPort::vSetStopBits(TdStopBits stopBits) { StoreAndHandOver(FStopBits, stopBits); }
void TCommPort::vSetByteSize(TdByteSize size) { StoreAndHandOver(FByteSize, size); }

void TCommPort::vSetParityBits(TdParityBits parity)
{
    FParityBits = parity;
    FParity = parity != pbNoParity;
    HandOverDCB();
}

void TCommPort::vSetFlowControl(TdFlowControl flowControl)
{
    // Three switches are derived together from one choice, replacing what their own setters
    // stored. All start off, so going from hardware to software flow leaves no handshake behind; a
    // value that is neither becomes fcNone.
    FRTSControl = rtsDisable;
    FOutCTSFlow = false;
    FXonXoff = false;
    if (flowControl == fcHardware) {
        FRTSControl = rtsHandshake;
        FOutCTSFlow = true;
    } else if (flowControl == fcSoftware) {
        FXonXoff = true;
    } else {
        flowControl = fcNone;
    }
    FFlowControl = flowControl;
    if (bGetConnected())
        vSetDCB();
    else
        FillDCB();
}

void TCommPort::vSetComPort(TdComPort port)
{
    if (!bGetConnected() || port == FComPort) {
        FComPort = port;
        return;
    }
    TSwitchOn reopening(FReopening);
    // Close runs while FComPort still names the old port, as its trace uses PortName; Open then
    // looks up the device of the new one. FReopening keeps both from reporting a successful close
    // and open, and drops back to false even if Open throws.
    Close();
    FComPort = port;
    Open();
}

void TCommPort::vSetSetupDialogItems(const TdSetupDialogItems& items)
{
    // sdiALL is a shorthand: it is spelled out into the six single items and does not itself get
    // into the stored set.
    if (items.Contains(sdiALL)) {
        ActivateSetupDialogItem(sdiALL);
        return;
    }
    FSetupDialogItems = items;
}

void TCommPort::ActivateSetupDialogItem(TdSetupDialogItem item)
{
    if (item != sdiALL) {
        FSetupDialogItems.Include(item);
        return;
    }
    for (const TdSetupDialogItem each : {sdiCOMPORT, sdiBAUDRATE, sdiBYTESIZE, sdiSTOPBITS, sdiPARITYBITS, sdiFLOWCONTROL})
        FSetupDialogItems.Include(each);
}

void TCommPort::DeactivateSetupDialogItem(TdSetupDialogItem item)
{
    if (item == sdiALL)
        FSetupDialogItems = TdSetupDialogItems();
    else
        FSetupDialogItems.Exclude(item);
}

void TCommPort::vSetXonChar(uint8_t c) { StoreAndHandOver(FXonChar, c); }
void TCommPort::vSetXoffChar(uint8_t c) { StoreAndHandOver(FXoffChar, c); }

// Linux has no event, error-replacement or end-of-file character: stored for the record.
void TCommPort::vSetEventChar(uint8_t c) { FEventChar = c; }
void TCommPort::vSetErrorChar(uint8_t c) { FErrorChar = c; }
void TCommPort::vSetEofChar(uint8_t c) { FEofChar = c; }

void TCommPort::vSetDTRLine(bool on)
{
    // Kept while the port is closed as well; Open puts it on the line later.
    FDTRLine = on;
    if (bGetConnected())
        FDevice.SetDtr(on);
}

void TCommPort::vSetRTSLine(bool on)
{
    FRTSLine = on;
    if (bGetConnected())
        FDevice.SetRts(on);
}

void TCommPort::vSetNull(bool on) { StoreAndHandOver(FNullStripping, on); }
void TCommPort::vSetOutDSRFlow(bool on) { StoreAndHandOver(FOutDSRFlow, on); }
void TCommPort::vSetOutCTSFlow(bool on) { StoreAndHandOver(FOutCTSFlow, on); }

void TCommPort::vSetPacketMode(bool on)
{
    FView.PacketMode = on;
    // What was gathered under the former mode is dropped, so it does not mix with data taken under
    // the new one.
    if (bGetConnected())
        ClearPacketBuffers();
}

// Raw mode carries every byte: the parity check and binary switches are kept for the record.
void TCommPort::vSetParity(bool on) { StoreAndHandOver(FParity, on); }
void TCommPort::vSetBinary(bool on) { StoreAndHandOver(FBinary, on); }

// ---------------------------------------------------------------------------------------------
// Saved settings

void TCommPort::GetSaveData(TXMLNode* node) const
{
    // The converters give plain numbers, such as 9600 for the baud rate, so saved data does not
    // depend on the order of the enumerations. SetSaveData turns them back with the opposite
    // converters.
    node->AddAttribute("COM_PORT", IntToStr(ComPortToNumber(FComPort)));
    node->AddAttribute("BAUDRATE", IntToStr(BaudRateToBps(FBaudRate)));
    node->AddAttribute("RTS_CONTROL", IntToStr(RTSControlToValue(FRTSControl)));
    node->AddAttribute("DTR_CONTROL", IntToStr(DTRControlToValue(FDTRControl)));
    node->AddAttribute("BYTE_SIZE", IntToStr(ByteSizeToBits(FByteSize)));
    node->AddAttribute("STOP_BITS", IntToStr(StopBitsToValue(FStopBits)));
    node->AddAttribute("FLOW_CONTROL", IntToStr(FlowControlToValue(FFlowControl)));
}

void TCommPort::SetSaveData(TXMLNode* node)
{
    const auto value = [node](const char* name, const char* fallback) {
        return TXMLNode::i32GetAttribute(node, name, fallback);
    };
    // Missing attributes fall back to values such as port 1, 9600 baud and 8 data bits. On an open
    // port the setters act at once, and a different COM_PORT reopens it before the rest is
    // applied.
    vSetComPort(NumberToComPort(value("COM_PORT", "1")));
    vSetBaudRate(BpsToBaudRate(value("BAUDRATE", "9600")));
    vSetRTSControl(ValueToRTSControl(value("RTS_CONTROL", "0")));
    vSetDTRControl(ValueToDTRControl(value("DTR_CONTROL", "0")));
    vSetByteSize(BitsToByteSize(value("BYTE_SIZE", "8")));
    // One stop bit when the line is missing: 1.5 cannot go with eight data bits.
    vSetStopBits(ValueToStopBits(value("STOP_BITS", "0")));
    vSetFlowControl(ValueToFlowControl(value("FLOW_CONTROL", "0")));
}

// ---------------------------------------------------------------------------------------------
// Available ports

void TCommPort::vMakePortAvailabilityCheck()
{
    // Emptied first, so a device map that cannot be read leaves no ports rather than those of the
    // last check.
    FView.AvailablePorts = TdComPorts();
    std::shared_ptr<const TComDeviceMap> map;
    try {
        map = ComDeviceMapInForce();
    } catch (const Exception& failure) {
        DebugPrint("No serial device map: " + failure.Message);
        return;
    }
    for (int number = 1; number <= kHighestCheckedPort; ++number) {
        const std::string path = map->DevicePath(PortNameFromNumber(number));
        SerialDevice probe;
        // A port counts as available when its device can be opened right now. The result is a
        // snapshot: another program may take the port a moment later.
        if (!path.empty() && probe.Open(path))
            FView.AvailablePorts.Include(NumberToComPort(number));
    }
}

void TCommPort::GetAvailablePorts(TStringList& list)
{
    // Probes anew on each call, so the list shows the present state, in rising order of port
    // number.
    vMakePortAvailabilityCheck();
    list.Clear();
    for (int number = 1; number <= kHighestCheckedPort; ++number) {
        if (FView.AvailablePorts.Contains(NumberToComPort(number)))
            list.Add(ListedPortName(number));
    }
}
