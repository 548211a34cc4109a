#pragma once
// One client's use of a shared serial port: finds or creates the port's holder, keeps the
// client's connection, its port settings as texts and its own frame reassembler, opens the port
// when nobody has yet, and runs the client's exchanges with the modems: kyv text commands, raw
// frame transactions and the traffic dump. Each exchange holds the holder's lock throughout.
#include "ClientConnection.h"
#include "CommPortHolder.h"
#include "KYVProtocol.h"
#include "TextCommandParser.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TCommPortMuxer : public TPortLossListener {
public:
    // Joins the holder of the port name, creating it with the keep-open time as its countdown.
    // A name that PortNumberFromName rejects gets no holder, and such a use never opens.
    TCommPortMuxer(const std::string& portName, TClientConnection* connection, int32_t replyTimeoutMs,
                   int32_t keepOpenSeconds);
    // Leaves the holder; the last client of a holder whose countdown is 0 destroys it.
    ~TCommPortMuxer() override;
    TCommPortMuxer(const TCommPortMuxer&) = delete;
    TCommPortMuxer& operator=(const TCommPortMuxer&) = delete;

    // "COM7,9600,8E2[,...]": port name, bit rate and settings texts; further items are ignored.
    // Raises Exception "Invalid nbr of port settings" for fewer than three.
    void ApplySettings(const std::string& commaText);
    // True when the port is open for this client: opened now with this client's settings (up to
    // five tries, each failure told to the client), or shared as it was opened before.
    bool OpenShared();
    // Port name, bit rate and settings texts joined by commas.
    std::string GetOpenedText() const;

    // One "kyv" command, its words one per line (the quoting of the words is lost), or its words
    // as split from the command line. Writes the reply lines to the client; holds the port for
    // the whole command. Nothing is written for a client that left before the port was its turn.
    // A command that gets the port after this use lost it ends at once,
    // unwritten: its client has had the loss notice. A request the line did not take within
    // the time-out is answered "error Modem timeout", as is a broadcast set whose frame did not
    // leave the line within the reply time-out.
    void RunKyvTextCommand(const std::string& commandText);
    void RunKyvTextCommand(const std::vector<TCommandWord>& words);

    // One raw frame transaction: writes the request to the serial port and relays to the client,
    // unchanged, every frame that the port delivers until the reply to the request has come (the
    // VALUE of 0.4095 after a command set), the port stayed silent for the reply timeout, or the
    // client left. Frames that come later stay for the client's next transaction. A client that
    // left before the port was its turn has the frame dropped unwritten; a frame that gets the
    // port after this use lost it is not written, nor one the line does not take.
    void ForwardRawPacket(const TKYVPacket& request);
    // Shows the client every frame that reaches the serial port, as two text lines each, until
    // the client leaves; input from the client is dropped. The port's other clients wait
    // meanwhile.
    void DumpPortTraffic();

    TCommPortHolder* GetHolder() const { return FHolder; }
    // Whether the port's device was lost since this use began: the port was closed for all its
    // clients, and this use must be opened again to reach the modems.
    bool IsPortLost() const { return FPortLost; }
    // Any thread, from the holder: a raw client is disconnected, a command client told.
    void PortLost(const std::string& notice) override;

    // The pause between two tries of opening the port.
    int32_t OpenRetryPauseMs = 500;
    // Raw clients speak frames only: a lost port ends their connection instead of a text line.
    bool DisconnectOnPortLoss = false;

private:
    void RunKyvCommand(const TTextCommandParser& command);
    // Writes one request and answers its replies until it ends; false when the port was lost.
    bool RunKyvRequest(TSerialPort& port, TKYVPacket& request, const TTextCommandParser& command);
    // The oldest frame of the reassembler; null when it holds none.
    std::unique_ptr<TKYVPacket> TakeFrame();
    void ApplySettingsToPort(TSerialPort& port);
    void TakeTextsFromPort(const TSerialPort& port);
    bool OpenWithRetries(TSerialPort& port);
    enum class TWaitEnd { Frame, TimedOut, PortLost };
    // Waits until a frame is there, the port's device was lost, or the reply timeout has passed
    // since ownSince (the request went out, or the last frame of its own answer came) and no
    // frame is on its way. Bytes of a frame still incomplete may be the answer's and hold the end
    // off; a complete frame that answers something else does not.
    TWaitEnd WaitForReply(std::chrono::steady_clock::time_point ownSince);
    // With the holder's lock held: false when the port was closed since this use began (its
    // device was lost and every client told) or opened afresh for others after that; an exchange
    // then ends at once, unwritten.
    bool StillOpenForThisUse(TSerialPort& port) const;
    // Closes the port for all its clients when its device has gone; true when it had.
    bool PortGone(TSerialPort& port);
    // Writes to the client while it is there; a client that has gone (or is disconnected by the
    // write bound) is noted, and the exchange goes on without it.
    void Tell(const std::string& bytes);
    // Tell, but the bytes leave with the client's next write or flush.
    void TellHeld(const std::string& bytes);
    void FlushClient();
    bool ClientPresent();
    // With the port held, before each request goes out: a client that has gone (also while it
    // waited for the port) gets nothing on the line, and its connection ends, so that its other
    // commands or frames are not run either.
    bool ClientAwaits();
    // Reads the bytes waiting at the port into the reassembler, under the feed lock; false when
    // there were none.
    bool FeedReassembler(TSerialPort& port);
    // Holds the port for the whole exchange; a failure ends the exchange and goes to the debug
    // trace only.
    void RunBoundExchange(const std::string& name, const std::function<void(TSerialPort&)>& exchange);
    void RelayTransaction(TSerialPort& port, const TKYVPacket& request);
    void RelayFrame(const TKYVPacket& frame);
    void DumpTraffic(TSerialPort& port);
    void ShowDumpedFrame(const TKYVPacket& frame);
    // Drops what the dumping client typed, so that its leaving is seen; raises once it has gone.
    bool DumpClientConnected();
    std::string PortLabel() const;

    TCommPortHolder* FHolder = nullptr;
    TClientConnection* FConnection;
    std::string FPortName;
    std::string FBaudRateText;
    std::string FSettingsText;
    TKYVProtocol FReassembler;
    std::mutex FFeedLock;
    // When the last bytes came from the port, so that a frame on its way holds the wait's end off.
    std::atomic<std::chrono::steady_clock::rep> FLastBytesAt{0};
    bool FClientGone = false;
    std::atomic<bool> FPortLost{false};
};
