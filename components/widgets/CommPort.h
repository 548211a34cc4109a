#pragma once
// A serial port of the PC as a component: opens the device that its COM name stands for (the
// installed COM map, else [Devices] of the serial server's settings), applies the settings,
// writes texts and characters, and hands received data to its owner as packets or as a stream
// through its receive thread (TPacketThread). It can open its setup dialog, list the ports that
// can be opened, and save and load its settings as value lines of a line-XML node.
//
// Threads: every operation runs on the owner's thread (the main thread in a window program);
// OnPacketReceived and OnDataReceived come there through the main-thread hand-off. The packet
// list and the thread's lists and texts are shared under the port view's one lock.
// Failures go through vError: with ExceptionErrors an Exception with the text is raised,
// otherwise the text is shown in an error box and the operation goes on.
// Linux has no driver buffer sizes, event mask or time-out record: those steps succeed; the line
// events (OnRxChar ... OnRing) are never raised.
#include "CommPortPacketThread.h"
#include "CommPortView.h"
#include "Commporttools.h"
#include "SerialDevice.h"
#include "StringList.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCommPortSetupDialog;
class TGenericProtocol;
class TXMLNode;

class TCommPort : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TCommPort* sender)>;
    using TBeforeSendEvent = std::function<void(const std::string& data)>;

    explicit TCommPort(QObject* owner = nullptr);
    // Stops the receive thread (serving its pending notifications), then closes the port. Not
    // from inside its own OnPacketReceived or OnDataReceived: the thread waits for that call to
    // return (deleteLater serves there).
    ~TCommPort() override;
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    // Components owned elsewhere; each reference clears itself when its component goes.
    QPointer<TGenericProtocol> ProtocolComponent;
    QPointer<TCommPortSetupDialog> SetupDialog;

    // --- life and connection
    void Open();
    void Close();
    // Opens the port when it is closed and the setup dialog was confirmed; whether it is open.
    bool OpenDialog();
    // False without a setup dialog; otherwise the dialog's result, its choices applied on OK.
    bool OpenSetupDialog();
    bool bGetConnected() const { return FView.Connected; }
    // The flag alone pauses or resumes the receive thread.
    void vSetConnected(bool connected);
    void vInitPtv();

    // --- writing and reading
    // Frames data by the packet settings and writes it, waiting at most 10 s; a failed or
    // timed-out write, and a pmtTIRAX_KYV payload over 65 535 bytes, give "Cannot write to
    // ComPort <name>!". A closed port ignores it.
    void WriteString(const std::string& data);
    void WriteChar(unsigned char c);
    // Bytes waiting: all for count 0, else at most count.
    std::string ReadString(uint32_t count);
    uint32_t u32GetInputCount() const;
    uint32_t u32GetOutputCount() const;
    void FlushRx();
    void FlushTx();

    // --- packets and buffers
    uint32_t u32GetPacketCount();
    // The packet at index (0 the oldest), removed when asked; empty when there is none.
    std::string GetPacket(uint32_t index, bool remove);
    void ClearPacketBuffers();
    void ClearBuffers() { ClearPacketBuffers(); }
    // A copy of the communication list ("TX: " and "RX: " lines, at most 100).
    TStringList pGetCommunicationBuffer();
    std::string GetDebugReadBuffer();
    std::string GetDebugWriteBuffer();
    void ClearDebugBuffers();
    std::string strGetReadBuffer();
    std::string strGetWriteBuffer();

    // --- settings
    void vSetEvents(const Commporttools::TdCommEvents& events);
    void vSetDTRControl(Commporttools::TdDTRControl control);
    void vSetRTSControl(Commporttools::TdRTSControl control);
    // Ignored unless the rate is one of ValidBaudRates (brLAST never is).
    void vSetBaudRate(Commporttools::TdBaudRate rate);
    void vSetStopBits(Commporttools::TdStopBits stopBits);
    void vSetFlowControl(Commporttools::TdFlowControl flowControl);
    void vSetByteSize(Commporttools::TdByteSize size);
    void vSetParityBits(Commporttools::TdParityBits parity);
    // On an open port a different port closes this one and opens the new one, without
    // OnAfterClose and OnAfterOpen.
    void vSetComPort(Commporttools::TdComPort port);
    void vSetSetupDialogItems(const Commporttools::TdSetupDialogItems& items);
    void vSetPacketModeType(Commporttools::TdPacketModeType type) { FView.PacketModeType = type; }
    void vSetPacketStartChar(char c) { FView.PacketStartChar = c; }
    void vSetPacketEndChar(char c) { FView.PacketEndChar = c; }
    void vSetMaxPacketLen(uint16_t length) { FView.MaxPacketLen = length; }
    void vSetXonChar(uint8_t c);
    void vSetXoffChar(uint8_t c);
    void vSetEventChar(uint8_t c);
    void vSetErrorChar(uint8_t c);
    void vSetEofChar(uint8_t c);
    void vSetDTRLine(bool on);
    void vSetRTSLine(bool on);
    void vSetNull(bool on);
    void vSetOutDSRFlow(bool on);
    void vSetOutCTSFlow(bool on);
    void vSetPacketMode(bool on);
    void vSetParity(bool on);
    void vSetBinary(bool on);

    Commporttools::TdCommEvents Events() const { return FEvents; }
    Commporttools::TdDTRControl DTRControl() const { return FDTRControl; }
    Commporttools::TdRTSControl RTSControl() const { return FRTSControl; }
    Commporttools::TdBaudRate tdGetBaudRate() const { return FBaudRate; }
    Commporttools::TdStopBits tdGetStopBits() const { return FStopBits; }
    Commporttools::TdFlowControl tdGetFlowControl() const { return FFlowControl; }
    Commporttools::TdByteSize tdGetByteSize() const { return FByteSize; }
    Commporttools::TdParityBits tdGetParityBits() const { return FParityBits; }
    Commporttools::TdComPort tdGetComPort() const { return FComPort; }
    Commporttools::TdSetupDialogItems SetupDialogItems() const { return FSetupDialogItems; }
    Commporttools::TdPacketModeType PacketModeType() const { return FView.PacketModeType; }
    uint16_t MaxPacketLen() const { return FView.MaxPacketLen; }
    char PacketStartChar() const { return FView.PacketStartChar; }
    char PacketEndChar() const { return FView.PacketEndChar; }
    uint8_t XonChar() const { return FXonChar; }
    uint8_t XoffChar() const { return FXoffChar; }
    uint8_t EventChar() const { return FEventChar; }
    uint8_t ErrorChar() const { return FErrorChar; }
    uint8_t EofChar() const { return FEofChar; }
    bool DTRLine() const { return FDTRLine; }
    bool RTSLine() const { return FRTSLine; }
    bool NullStripping() const { return FNullStripping; }
    bool OutDSRFlow() const { return FOutDSRFlow; }
    bool OutCTSFlow() const { return FOutCTSFlow; }
    bool PacketMode() const { return FView.PacketMode; }
    bool Parity() const { return FParity; }
    bool Binary() const { return FBinary; }
    // The settings record in force (what the device is handed).
    const SerialSettings& DCB() const { return FDCB; }
    const Commporttools::TdComPorts& AvailablePorts() const { return FView.AvailablePorts; }

    void ActivateEvent(Commporttools::TdCommEvent event);
    void DeactivateEvent(Commporttools::TdCommEvent event);
    void ActivateSetupDialogItem(Commporttools::TdSetupDialogItem item);
    void DeactivateSetupDialogItem(Commporttools::TdSetupDialogItem item);
    // Linux has no event mask to set: nothing can fail.
    void vSendEvents();
    // Builds the settings record and, when open, hands it to the device; a refusal gives
    // "SetCommState error on ComPort <name>!".
    void vSetDCB();
    void EnableEvents() { FView.EventsEnabled = true; }
    void DisableEvents() { FView.EventsEnabled = false; }
    void vDoPacketReceived();
    void vDoDataReceived();

    // Seven value lines: COM_PORT, BAUDRATE, RTS_CONTROL, DTR_CONTROL, BYTE_SIZE, STOP_BITS,
    // FLOW_CONTROL. A missing or non-numeric line reads as its default (STOP_BITS: one).
    void GetSaveData(TXMLNode* node) const;
    void SetSaveData(TXMLNode* node);

    // Tries every port COM1 to COM32 with a device of its own; this port's own counts as taken.
    void vMakePortAvailabilityCheck();
    // "COM01" ... "COM09", "COM10" ... "COM32" of the ports that can be opened, ascending.
    void GetAvailablePorts(TStringList& list);

    void vError(const std::string& text);

    Commporttools::TdBaudRates ValidBaudRates;
    uint32_t RxSize = 512;
    uint32_t TxSize = 512;
    // Saved nowhere and read by no operation.
    uint32_t PacketLength = 8;
    uint32_t PacketLengthSize = 2;
    bool UseCRC = false;
    bool PacketSentData = true;
    bool PacketReceivedData = true;
    bool ExceptionErrors = false;
    // How long a write may wait for the line; what has not left by then is discarded. Tests
    // shorten it.
    int WriteTimeoutMs = 10000;

    TNotifyEvent OnAfterOpen, OnAfterClose, OnRxFlag, OnRxChar, OnTxEmpty, OnRxFull, OnCTS, OnDSR, OnRLSD,
        OnBreak, OnError, OnRing, OnPacketReceived, OnDataReceived;
    TBeforeSendEvent OnBeforeSend;

    static constexpr int kCloseWaitMs = 250;

private:
    std::string PortName() const;
    std::string Frame(const std::string& data) const;
    // Hands the record to an open device without looking at the result, as the setters do.
    void HandOverDCB();
    template <class T>
    void StoreAndHandOver(T& field, T value)
    {
        field = value;
        HandOverDCB();
    }
    void FillDCB();
    void RaiseEvent(const TNotifyEvent& event);
    bool OpenDevice();
    void FinishOpen();
    void StopReading();
    void CloseHandle();

    mutable TCommPortView FView;
    SerialDevice FDevice;
    SerialSettings FDCB;
    Commporttools::TdCommEvents FEvents;
    Commporttools::TdDTRControl FDTRControl = Commporttools::dtrDisable;
    Commporttools::TdRTSControl FRTSControl = Commporttools::rtsDisable;
    Commporttools::TdBaudRate FBaudRate = Commporttools::br9600;
    Commporttools::TdStopBits FStopBits = Commporttools::sbOne;
    Commporttools::TdFlowControl FFlowControl = Commporttools::fcNone;
    Commporttools::TdByteSize FByteSize = Commporttools::bs8;
    Commporttools::TdParityBits FParityBits = Commporttools::pbNoParity;
    Commporttools::TdComPort FComPort = Commporttools::cpCOM01;
    Commporttools::TdSetupDialogItems FSetupDialogItems;
    uint8_t FXonChar = 0x11;
    uint8_t FXoffChar = 0x13;
    uint8_t FEventChar = 0;
    uint8_t FErrorChar = 0;
    uint8_t FEofChar = 0;
    bool FDTRLine = false;
    bool FRTSLine = false;
    bool FNullStripping = false;
    bool FOutDSRFlow = false;
    bool FOutCTSFlow = false;
    bool FParity = false;
    bool FBinary = true;
    bool FXonXoff = false;
    bool FReopening = false;
    // Last member: the thread starts once the rest exists and ends before it goes.
    std::unique_ptr<TPacketThread> FThread;
};
