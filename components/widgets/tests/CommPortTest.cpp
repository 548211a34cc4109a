/*
 * Runs a TCommPort against pseudo-terminals standing for COM1 and COM12 and checks both ends: what
 * the port reports, and which bytes and line settings reach the device. The first fixture has no
 * window event loop and waits for the reading thread by polling. The second adds the user
 * interface, where handlers are called on the main thread and so need a running event loop.
 * Failures show up as collected messages or as exceptions, depending on ExceptionErrors.
 */
#include "CommPort.h"

#include "ByteValues.h"
#include "CommPortLines.h"
#include "CommPortSetupDialog.h"
#include "Exception.h"
#include "GenericProtocol.h"
#include "MainThread.h"
#include "PollUntil.h"
#include "SerialDevice.h"
#include "SerialDeviceSpeed.h"
#include "UiTestSupport.h"
#include "XMLFile.h"

#include <QComboBox>

#include <gtest/gtest.h>
#include <termios.h>
#include <thread>

using namespace Commporttools;

namespace {

class CommPortOnPty : public testing::Test {
protected:
    void SetUp() override
    {
        Port.OnAfterOpen = [this](TCommPort*) { Events += "open;"; };
        Port.OnAfterClose = [this](TCommPort*) { Events += "close;"; };
    }

    // A pseudo-terminal has one set of line settings for both ends, so what the port sets can be
    // read from the test's side.
    termios LineSettings(const SerialDevicePty& line) const
    {
        termios tio{};
        EXPECT_EQ(tcgetattr(line.DeviceHandle(), &tio), 0);
        return tio;
    }

    bool WaitForPackets(uint32_t count)
    {
        return PollUntil([&] { return Port.u32GetPacketCount() >= count; }, 5000);
    }

    // The port is declared last and so destroyed first, while the lines and the Events string its
    // handlers append to still exist.
    TCommPortLines Lines;
    std::string Events;
    TCommPort Port;
};

TEST_F(CommPortOnPty, ANewPortIsClosedAndIgnoresWrites)
{
    EXPECT_FALSE(Port.bGetConnected());
    EXPECT_EQ(Port.u32GetPacketCount(), 0u);
    EXPECT_EQ(Port.u32GetInputCount(), 0u);
    EXPECT_EQ(Port.u32GetOutputCount(), 0u);
    Port.WriteString("AB");
    Port.WriteChar('C');
    EXPECT_EQ(Lines.Com1.Receive(1, 50), "");
    // A write to a closed port is not logged either.
    EXPECT_EQ(Port.pGetCommunicationBuffer().Count(), 0);
    Port.Close();
    EXPECT_EQ(Events, "");
}

TEST_F(CommPortOnPty, OpensAndClosesWithItsEventsAndReleasesTheDevice)
{
    Port.Open();
    EXPECT_TRUE(Port.bGetConnected());
    EXPECT_EQ(Events, "open;");
    SerialDevice other;
    // An open port holds its device exclusively; a second open succeeds only after Close.
    EXPECT_FALSE(other.Open(Lines.Com1.DevicePath()));

    Port.Close();
    // The second Close does nothing, so there is a single "close;" below.
    Port.Close();
    EXPECT_FALSE(Port.bGetConnected());
    EXPECT_EQ(Events, "open;close;");
    EXPECT_TRUE(other.Open(Lines.Com1.DevicePath()));
    EXPECT_TRUE(Lines.Messages().empty());
}

TEST_F(CommPortOnPty, FailuresAreShownOrRaisedWithThePortsName)
{
    const std::string missing = "ComPort [COM5] doesn't exist on this machine or is already in use by another software!";
    const std::string unmapped = "ComPort [COM7] doesn't exist on this machine or is already in use by another software!";
    const std::string already = "ComPort COM1 is already open!";
    struct Case {
        const char* Name;
        TdComPort Port;
        bool OpenFirst;
        std::string Text;
        const char* EventsAfter;
    };
    // A failed opening still runs OnAfterClose, though OnAfterOpen never ran. Opening a port twice
    // leaves it connected and adds no event, so the "open;" comes from the first call.
    const Case cases[] = {
        {"device missing", cpCOM05, false, missing, "close;"},
        {"no device named", cpCOM07, false, unmapped, "close;"},
        {"already open", cpCOM01, true, already, "open;"},
    };
    for (const Case& c : cases) {
        for (const bool raise : {false, true}) {
            // The port is fresh for both ways of reporting, so events and messages start empty.
            TCommPortLines lines;
            TCommPort port;
            std::string events;
            port.OnAfterOpen = [&](TCommPort*) { events += "open;"; };
            port.OnAfterClose = [&](TCommPort*) { events += "close;"; };
            port.vSetComPort(c.Port);
            if (c.OpenFirst)
                port.Open();
            // Set after the first opening, so that the opening under test is the one it governs.
            port.ExceptionErrors = raise;
            if (raise) {
                try {
                    port.Open();
                    ADD_FAILURE() << c.Name << ": nothing raised";
                } catch (const Exception& failure) {
                    EXPECT_EQ(failure.Message, c.Text) << c.Name;
                }
                EXPECT_TRUE(lines.Messages().empty()) << c.Name;
            } else {
                port.Open();
                EXPECT_EQ(lines.Messages(), std::vector<std::string>{c.Text}) << c.Name;
                EXPECT_EQ(events, c.EventsAfter) << c.Name;
            }
            EXPECT_EQ(port.bGetConnected(), c.OpenFirst) << c.Name;
        }
    }
}

TEST_F(CommPortOnPty, WriteStringFramesByThePacketSettings)
{
    struct Case {
        const char* Name;
        bool PacketMode;
        TdPacketModeType Type;
        bool UseCRC;
        bool PacketSentData;
        std::string Bytes;
    };
    // The length field 00 02 counts "AB" alone, and its CRC follows as two raw bytes. The other
    // modes append the CRC as four hex characters and only with UseCRC. For "AB" the raw CE10 is
    // 31EF with every bit inverted. With PacketSentData off, packet mode sends the bare text.
    const Case cases[] = {
        {"length field", true, pmtTIRAX_KYV, false, true, std::string("\x02\x00\x02" "AB\xCE\x10", 7)},
        {"length field ignores UseCRC", true, pmtTIRAX_KYV, true, true, std::string("\x02\x00\x02" "AB\xCE\x10", 7)},
        {"delimited with CRC", true, pmtNORMAL, true, true, "\x02" "AB31EF\x03"},
        {"end mode with CRC", true, pmtEND, true, true, "\x02" "AB31EF\x03"},
        {"stream with CRC", false, pmtNORMAL, true, true, "AB31EF"},
        {"packet mode, frames not sent", true, pmtTIRAX_KYV, false, false, "AB"},
        {"stream", false, pmtNORMAL, false, true, "AB"},
    };
    Port.Open();
    for (const Case& c : cases) {
        Port.vSetPacketMode(c.PacketMode);
        Port.vSetPacketModeType(c.Type);
        Port.UseCRC = c.UseCRC;
        Port.PacketSentData = c.PacketSentData;
        std::string announced;
        // The handler is set anew in each round because it refers to that round's string.
        Port.OnBeforeSend = [&](const std::string& frame) { announced = frame; };
        // Emptied so that the debug buffer holds this round's frame alone.
        Port.ClearDebugBuffers();
        Port.WriteString("AB");
        EXPECT_EQ(Lines.Com1.Receive(c.Bytes.size()), c.Bytes) << c.Name;
        EXPECT_EQ(announced, c.Bytes) << c.Name;
        EXPECT_EQ(Port.GetDebugWriteBuffer(), c.Bytes) << c.Name;
        const TStringList lines = Port.pGetCommunicationBuffer();
        EXPECT_EQ(lines[lines.Count() - 1], "TX: " + TiraxBase::EncodeEscapedText(c.Bytes, TiraxBase::EscapeEveryByte, ""))
            << c.Name;
    }
    // Reading the debug buffer also empties it, and the last round has just read it.
    EXPECT_EQ(Port.GetDebugWriteBuffer(), "");
}

TEST_F(CommPortOnPty, AWriteThatCannotBeCarriedIsReported)
{
    Port.Open();
    // A length field cannot say more than 65 535 bytes: nothing goes out.
    Port.vSetPacketMode(true);
    Port.vSetPacketModeType(pmtTIRAX_KYV);
    // 65,536 is one more than a 16-bit length can hold.
    Port.WriteString(std::string(65536, 'x'));
    EXPECT_EQ(Lines.Messages(), std::vector<std::string>{"Cannot write to ComPort COM1!"});
    EXPECT_EQ(Port.u32GetOutputCount(), 0u);
    EXPECT_EQ(Lines.Com1.Receive(1, 50), "");

    // Nobody reads the other end: the line fills and the rest is discarded after the wait.
    Port.vSetPacketMode(false);
    // One mebibyte is far more than a pseudo-terminal buffers, so the write stalls. The short
    // limit keeps the test quick, and the output count afterwards shows that nothing stays queued.
    Port.WriteTimeoutMs = 100;
    Port.ExceptionErrors = true;
    EXPECT_THROW(Port.WriteString(std::string(1 << 20, 'y')), Exception);
    EXPECT_EQ(Port.u32GetOutputCount(), 0u);
}

TEST_F(CommPortOnPty, FlowControlAndRatesReachTheLine)
{
    struct Case {
        TdFlowControl Flow;
        TdRTSControl Rts;
        bool OutCts;
        tcflag_t Cflag;
        tcflag_t Iflag;
    };
    // Flow control decides the RTS and CTS settings as well. The port is open here, so every
    // change has to reach the line at once: hardware sets CRTSCTS, software sets IXON and IXOFF,
    // none clears all three.
    const Case cases[] = {
        {fcHardware, rtsHandshake, true, CRTSCTS, 0},
        {fcSoftware, rtsDisable, false, 0, IXON | IXOFF},
        {fcNone, rtsDisable, false, 0, 0},
    };
    Port.Open();
    for (const Case& c : cases) {
        Port.vSetFlowControl(c.Flow);
        EXPECT_EQ(Port.RTSControl(), c.Rts) << int(c.Flow);
        EXPECT_EQ(Port.OutCTSFlow(), c.OutCts) << int(c.Flow);
        const termios tio = LineSettings(Lines.Com1);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, c.Cflag) << int(c.Flow);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), c.Iflag) << int(c.Flow);
    }

    int bps = 0;
    Port.vSetBaudRate(br115200);
    ASSERT_TRUE(ReadSerialSpeed(Lines.Com1.DeviceHandle(), bps));
    EXPECT_EQ(bps, 115200);
    // Neither brLAST nor a rate taken out of ValidBaudRates is accepted. Both calls are ignored,
    // and the property and the line stay at 115200.
    Port.vSetBaudRate(brLAST);
    Port.ValidBaudRates.Exclude(br9600);
    Port.vSetBaudRate(br9600);
    EXPECT_EQ(Port.tdGetBaudRate(), br115200);
    ASSERT_TRUE(ReadSerialSpeed(Lines.Com1.DeviceHandle(), bps));
    EXPECT_EQ(bps, 115200);

    // A hand-set RTS control does not survive an opening: the flow control decides it again.
    Port.Close();
    Port.vSetFlowControl(fcHardware);
    // This value contradicts the hardware flow control on purpose; opening the port replaces it
    // with rtsHandshake.
    Port.vSetRTSControl(rtsEnable);
    Port.vSetByteSize(bs7);
    Port.vSetParityBits(pbEven);
    EXPECT_TRUE(Port.Parity());
    Port.Open();
    EXPECT_EQ(Port.RTSControl(), rtsHandshake);
    EXPECT_EQ(LineSettings(Lines.Com1).c_cflag & CRTSCTS, tcflag_t(CRTSCTS));
    // A pseudo-terminal keeps eight data bits and no parity whatever it is asked: the record
    // shows what was handed over.
    EXPECT_EQ(Port.DCB().DataBits, 7);
    EXPECT_EQ(Port.DCB().Parity, SerialParity::Even);
    EXPECT_EQ(Port.DCB().Rts, SerialLineControl::Handshake);
}

TEST_F(CommPortOnPty, AnotherComPortReopensWithoutEventsAndAClosedPortOnlyStoresIt)
{
    Port.vSetComPort(cpCOM12);
    EXPECT_FALSE(Port.bGetConnected());
    Port.vSetComPort(cpCOM01);
    Port.Open();
    // On an open port the change closes COM1 and opens COM12 without running either handler, so
    // Events keeps its single "open;".
    Port.vSetComPort(cpCOM12);
    EXPECT_TRUE(Port.bGetConnected());
    EXPECT_EQ(Events, "open;");
    Port.WriteString("to 12");
    EXPECT_EQ(Lines.Com12.Receive(5), "to 12");
    SerialDevice com1;
    // The old device must have been released, or this exclusive opening would fail.
    EXPECT_TRUE(com1.Open(Lines.Com1.DevicePath()));

    // The new port receives.
    Port.vSetPacketMode(true);
    // The reading thread has to follow the port to its new device, not just the writes.
    ASSERT_TRUE(Lines.Com12.Send("\x02packet\x03"));
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(Port.GetPacket(0, true), "packet");
}

TEST_F(CommPortOnPty, SavedSettingsAndTheirDefaults)
{
    TXMLNode empty;
    Port.vSetComPort(cpCOM03);
    Port.vSetFlowControl(fcHardware);
    Port.vSetStopBits(sbTwo);
    // Loading from an empty node sets missing values to their defaults; it does not keep the
    // current ones.
    Port.SetSaveData(&empty);
    EXPECT_EQ(Port.tdGetComPort(), cpCOM01);
    EXPECT_EQ(Port.tdGetBaudRate(), br9600);
    EXPECT_EQ(Port.DTRControl(), dtrDisable);
    EXPECT_EQ(Port.tdGetByteSize(), bs8);
    EXPECT_EQ(Port.tdGetStopBits(), sbOne);
    EXPECT_EQ(Port.tdGetFlowControl(), fcNone);
    EXPECT_EQ(Port.RTSControl(), rtsDisable);

    Port.vSetComPort(cpCOM03);
    Port.vSetBaudRate(br115200);
    Port.vSetFlowControl(fcHardware);
    TXMLNode saved;
    Port.GetSaveData(&saved);
    TXMLLines lines;
    saved.Name = "PORT";
    saved.WriteLines(lines);
    // Port, rate and byte size are saved as plain numbers, the others as codes: 2 for
    // rtsHandshake, 1 for fcHardware, 0 for sbOne and dtrDisable. The stop bits are back at one
    // because the empty node was loaded before.
    TXMLLines expected = {"<PORT>", "<COM_PORT>3</COM_PORT>", "<BAUDRATE>115200</BAUDRATE>",
                          "<RTS_CONTROL>2</RTS_CONTROL>", "<DTR_CONTROL>0</DTR_CONTROL>",
                          "<BYTE_SIZE>8</BYTE_SIZE>", "<STOP_BITS>0</STOP_BITS>",
                          "<FLOW_CONTROL>1</FLOW_CONTROL>", "</PORT>"};
    TrimLines(lines);
    EXPECT_EQ(lines, expected);

    TCommPort loaded;
    loaded.SetSaveData(&saved);
    EXPECT_EQ(loaded.tdGetComPort(), cpCOM03);
    EXPECT_EQ(loaded.tdGetBaudRate(), br115200);
    EXPECT_EQ(loaded.tdGetFlowControl(), fcHardware);
    EXPECT_EQ(loaded.RTSControl(), rtsHandshake);
}

TEST_F(CommPortOnPty, PacketsAreTakenByIndex)
{
    Port.vSetPacketMode(true);
    Port.Open();
    ASSERT_TRUE(Lines.Com1.Send("\x02one\x03\x02two\x03\x02three\x03"));
    ASSERT_TRUE(WaitForPackets(3));
    // An index past the end gives an empty string and removes nothing.
    EXPECT_EQ(Port.GetPacket(5, true), "");
    EXPECT_EQ(Port.u32GetPacketCount(), 3u);
    EXPECT_EQ(Port.GetPacket(1, false), "two");
    // With true the packet is taken out and the later ones move down by one, so "two" is now at
    // index 0.
    EXPECT_EQ(Port.GetPacket(0, true), "one");
    EXPECT_EQ(Port.u32GetPacketCount(), 2u);
    Port.ClearPacketBuffers();
    EXPECT_EQ(Port.u32GetPacketCount(), 0u);
}

TEST_F(CommPortOnPty, AvailablePortsLeaveOutMissingDevicesAndTheOneItHolds)
{
    TStringList ports;
    Port.GetAvailablePorts(ports);
    EXPECT_EQ(ports.CommaText(), "COM01,COM12");
    Port.Open();
    // The list is filled afresh, not added to. COM01 drops out because this port now holds it.
    Port.GetAvailablePorts(ports);
    EXPECT_EQ(ports.CommaText(), "COM12");
    EXPECT_TRUE(Port.AvailablePorts().Contains(cpCOM12));
    EXPECT_FALSE(Port.AvailablePorts().Contains(cpCOM01));
}

TEST_F(CommPortOnPty, WithoutAnInstalledMapTheServersDevicesSectionIsUsed)
{
    // The port already exists at this point, so the device has to be looked up when it opens. COM2
    // is led to the COM12 line to show that the name comes from the ini file.
    InstallComDeviceMap(nullptr);
    WriteTextFile(Lines.Home.TiraxFolder() + "/Portova/1.0.ini", "[Devices]\nCOM2=" + Lines.Com12.DevicePath() + "\n");
    Port.vSetComPort(cpCOM02);
    Port.Open();
    EXPECT_TRUE(Port.bGetConnected());
    Port.WriteString("x");
    EXPECT_EQ(Lines.Com12.Receive(1), "x");
}

TEST_F(CommPortOnPty, SetupDialogItems)
{
    EXPECT_EQ(Port.SetupDialogItems(),
              (TdSetupDialogItems{sdiCOMPORT, sdiBAUDRATE, sdiBYTESIZE, sdiSTOPBITS, sdiPARITYBITS, sdiFLOWCONTROL}));
    // sdiALL stands for the six real items when switching on or off and is not stored itself, as
    // the comparisons below show.
    Port.DeactivateSetupDialogItem(sdiALL);
    EXPECT_TRUE(Port.SetupDialogItems().Empty());
    Port.ActivateSetupDialogItem(sdiBAUDRATE);
    EXPECT_EQ(Port.SetupDialogItems(), TdSetupDialogItems{sdiBAUDRATE});
    Port.ActivateSetupDialogItem(sdiALL);
    EXPECT_EQ(Port.SetupDialogItems(),
              (TdSetupDialogItems{sdiCOMPORT, sdiBAUDRATE, sdiBYTESIZE, sdiSTOPBITS, sdiPARITYBITS, sdiFLOWCONTROL}));
    Port.vSetSetupDialogItems(TdSetupDialogItems{sdiCOMPORT});
    EXPECT_EQ(Port.SetupDialogItems(), TdSetupDialogItems{sdiCOMPORT});
}

TEST_F(CommPortOnPty, ReadStringTakesAtMostItsCountWhileTheThreadIsPaused)
{
    Port.Open();
    // This pauses the reading thread but leaves the device open, so the bytes wait for ReadString
    // and the thread cannot take them first.
    Port.vSetConnected(false);
    ASSERT_TRUE(Lines.Com1.Send("abcdef"));
    std::string first;
    // The result is kept inside the condition, because a successful read has already removed the
    // bytes from the line.
    ASSERT_TRUE(PollUntil([&] { return !(first = Port.ReadString(4)).empty(); }, 2000));
    EXPECT_EQ(first, "abcd");
    // A count of 0 reads all that is waiting.
    EXPECT_EQ(Port.ReadString(0), "ef");
    // The debug buffer gathers both reads, "abcd" and "ef", and is empty after it has been read
    // once.
    EXPECT_EQ(Port.GetDebugReadBuffer(), "abcdef");
    EXPECT_EQ(Port.GetDebugReadBuffer(), "");
    Port.vSetConnected(true);
    Port.Close();
}

TEST_F(CommPortOnPty, StreamModeCollectsUntilCleared)
{
    std::atomic<int> notified{0};
    Port.OnDataReceived = [&](TCommPort*) { ++notified; };
    Port.Open();
    ASSERT_TRUE(Lines.Com1.Send("abc"));
    ASSERT_TRUE(PollUntil([&] { return Port.strGetReadBuffer() == "abc"; }, 2000));
    ASSERT_TRUE(Lines.Com1.Send("\x02" "def"));
    // Without packet mode the start byte is plain data, and the text grows across reads until it
    // is cleared.
    ASSERT_TRUE(PollUntil([&] { return Port.strGetReadBuffer() == "abc\x02" "def"; }, 2000));
    // The number of calls depends on how the bytes are split into reads, so at least one is all
    // that can be asked.
    EXPECT_GE(notified, 1);
    EXPECT_EQ(Port.u32GetPacketCount(), 0u);
    Port.ClearPacketBuffers();
    EXPECT_EQ(Port.strGetReadBuffer(), "");
    EXPECT_EQ(Port.strGetWriteBuffer(), "");
}

TEST_F(CommPortOnPty, APortReopenedAfterCloseReceivesAgain)
{
    Port.vSetPacketMode(true);
    // Each round needs a working reading thread again after Close has ended the previous one.
    for (int round = 0; round < 3; ++round) {
        Port.Open();
        ASSERT_TRUE(Lines.Com1.Send("\x02round" + std::to_string(round) + "\x03"));
        ASSERT_TRUE(WaitForPackets(1)) << round;
        EXPECT_EQ(Port.GetPacket(0, true), "round" + std::to_string(round));
        Port.Close();
    }
}

TEST_F(CommPortOnPty, EveryByteValuePassesUnchanged)
{
    Port.Open();
    // The full range includes the zero byte, line ends and the XON and XOFF characters, which a
    // line not in raw mode would change or swallow.
    const std::string bytes = AllByteValues();
    Port.WriteString(bytes);
    EXPECT_EQ(Lines.Com1.Receive(bytes.size()), bytes);
    ASSERT_TRUE(Lines.Com1.Send(bytes));
    ASSERT_TRUE(PollUntil([&] { return Port.strGetReadBuffer().size() == bytes.size(); }, 2000));
    EXPECT_EQ(Port.strGetReadBuffer(), bytes);
}

// --- on the main thread of a window program

class CommPortInWindowProgram : public UiTest {
protected:
    TCommPortLines Lines;
};

TEST_F(CommPortInWindowProgram, PacketsAreReportedOnTheMainThread)
{
    TCommPort port;
    port.vSetPacketMode(true);
    std::vector<std::string> packets;
    bool onMainThread = true;
    port.OnPacketReceived = [&](TCommPort* sender) {
        onMainThread = onMainThread && IsMainThread();
        packets.push_back(sender->GetPacket(0, true));
    };
    port.Open();
    ASSERT_TRUE(Lines.Com1.Send("\x02one\x03\x02two\x03"));
    // qWaitFor runs the event loop, which the reports need in order to reach the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return packets.size() == 2; }, 5000));
    EXPECT_EQ(packets, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(onMainThread);

    // A failing handler costs only its own call.
    port.OnPacketReceived = [&](TCommPort*) { throw Exception("handler failed"); };
    ASSERT_TRUE(Lines.Com1.Send("\x02three\x03"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.u32GetPacketCount() == 1; }, 5000));
    port.OnPacketReceived = [&](TCommPort* sender) { packets.push_back(sender->GetPacket(0, true)); };
    ASSERT_TRUE(Lines.Com1.Send("\x02" "four\x03"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return packets.size() == 3; }, 5000));
    // The packet whose handler threw was never taken, so the next report finds "three" at index 0
    // and "four" stays behind it.
    EXPECT_EQ(packets.back(), "three");
}

TEST_F(CommPortInWindowProgram, DestroyingThePortWhileItsThreadWaitsForTheMainThreadEnds)
{
    auto port = std::make_unique<TCommPort>();
    port->vSetPacketMode(true);
    std::atomic<int> reported{0};
    port->OnPacketReceived = [&](TCommPort*) { ++reported; };
    port->Open();
    ASSERT_TRUE(Lines.Com1.Send("\x02one\x03"));
    // Without running the event loop the thread's hand-off waits until the port goes.
    ASSERT_TRUE(PollUntil([&] { return port->u32GetPacketCount() == 1; }, 5000));
    // Destruction has to release the waiting thread, or the test would hang here; the report that
    // was pending is dropped, not delivered late.
    port.reset();
    EXPECT_EQ(reported, 0);
}

TEST_F(CommPortInWindowProgram, TheSetupDialogSetsThePortAndIsForgottenWhenItGoes)
{
    TCommPort port;
    // Without a dialog attached there is nothing to show, and the call returns false.
    EXPECT_FALSE(port.OpenSetupDialog());
    auto* dialog = new TCommPortSetupDialog(&port);
    port.SetupDialog = dialog;
    ModalDriver driver;
    driver.Then([](QWidget* form) {
        const auto choose = [form](const char* list, const char* text) {
            auto* box = form->findChild<QComboBox*>(QString::fromLatin1(list));
            ASSERT_NE(box, nullptr) << list;
            box->setCurrentIndex(box->findText(QString::fromLatin1(text)));
        };
        choose("PortList", "COM12");
        choose("BaudRateList", "57600");
        choose("FlowControlList", "Hardware");
        ModalDriver::ClickButton("OkButton")(form);
    });
    EXPECT_TRUE(port.OpenDialog());
    EXPECT_EQ(port.tdGetComPort(), cpCOM12);
    EXPECT_EQ(port.tdGetBaudRate(), br57600);
    EXPECT_EQ(port.tdGetFlowControl(), fcHardware);
    EXPECT_EQ(port.RTSControl(), rtsHandshake);
    // After the run the dialog no longer points to the settings it was lent.
    EXPECT_EQ(dialog->Settings, nullptr);
    // The port was never opened by hand and a closed port ignores writes, so the byte arriving on
    // COM12 shows that accepting the dialog opened it.
    port.WriteString("x");
    EXPECT_EQ(Lines.Com12.Receive(1), "x");

    delete dialog;
    // The reference clears itself when the dialog is deleted, so the port does not call a dead
    // object.
    EXPECT_TRUE(port.SetupDialog.isNull());
    EXPECT_FALSE(port.OpenSetupDialog());
}

TEST_F(CommPortInWindowProgram, AProtocolReferredToIsForgottenWhenItGoes)
{
    TCommPort port;
    auto* protocol = new TGenericProtocol(nullptr);
    port.ProtocolComponent = protocol;
    EXPECT_EQ(port.ProtocolComponent.data(), protocol);
    delete protocol;
    // The protocol is held by the same kind of reference, which turns null on deletion.
    EXPECT_TRUE(port.ProtocolComponent.isNull());
}

} // namespace
