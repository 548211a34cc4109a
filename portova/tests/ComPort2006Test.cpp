/*
 * Exercises TSerialPort against pseudo-terminals. The fixture maps two port numbers to them, and
 * the tests drive the port on one side while they send, receive or inspect settings on the other.
 * The open and close handlers append to one string, so the order of events can be compared as
 * text. Initial values and enumeration conversions are tested without the fixture, since they need
 * no line.
 */
#include "ByteValues.h"
#include "ComDeviceSettings.h"
#include "ComPort2006.h"
#include "SerialDevicePty.h"
#include "SerialDeviceSpeed.h"
#include "TiraxBase.h"
#include "PollUntil.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>

namespace {

// Ports COM3 and COM4 are the two pseudo-terminals; other numbers have no device.
class SerialPortOnPty : public testing::Test {
protected:
    // The map has to be in place before a test opens a port. Port is left closed, so a test can
    // still change its settings or handlers first.
    void SetUp() override
    {
        InstallComDeviceMap(std::make_shared<TComDeviceSettings>(
            std::map<std::string, std::string>{{"COM3", Line3.DevicePath()}, {"COM4", Line4.DevicePath()}}));
        Port.vSetComPortNum(3);
        Port.OnAfterOpen = [this](TSerialPort*) { Calls += "open;"; };
        Port.OnAfterClose = [this](TSerialPort*) { Calls += "close;"; };
    }
    // The installed map outlives the fixture object unless it is taken away here, and would then
    // name devices that are gone.
    void TearDown() override { InstallComDeviceMap(nullptr); }

    // Waits for bytes from the other end without reading them.
    bool WaitForInput(uint32_t count)
    {
        return PollUntil([&] { return Port.u32GetInputCount() >= count; }, 2000);
    }

    // Sends the same bytes out and back in, so a line setting that translates or swallows control
    // characters shows up in either direction. A failed ASSERT leaves only this helper; the
    // caller's loop goes on with its next setting.
    void ExpectBothWaysUnchanged(const std::string& label)
    {
        const std::string bytes = AllByteValues();
        Port.WriteString(bytes);
        EXPECT_EQ(Line3.Receive(bytes.size()), bytes) << label;
        ASSERT_TRUE(Line3.Send(bytes)) << label;
        ASSERT_TRUE(WaitForInput(static_cast<uint32_t>(bytes.size()))) << label;
        EXPECT_EQ(Port.ReadString(0), bytes) << label;
    }

    // Members are destroyed in reverse order, so Port goes first, while both lines and the string
    // its handlers write to still exist.
    SerialDevicePty Line3;
    SerialDevicePty Line4;
    std::string Calls;
    TSerialPort Port;
};

TEST_F(SerialPortOnPty, OpensOnceAndClosesWithItsEvents)
{
    ASSERT_TRUE(Port.Open());
    EXPECT_TRUE(Port.IsOpen());
    // Opening an open port is refused and raises no event, but the port stays open.
    EXPECT_FALSE(Port.Open());
    EXPECT_EQ(Calls, "open;");
    Port.Close();
    EXPECT_FALSE(Port.IsOpen());
    Port.Close();
    EXPECT_EQ(Calls, "open;close;");
    ASSERT_TRUE(Port.Open());
    EXPECT_EQ(Calls, "open;close;open;");
}

TEST_F(SerialPortOnPty, PortWithoutDeviceOrInUseDoesNotOpen)
{
    Port.vSetComPortNum(9);
    EXPECT_FALSE(Port.Open());
    // A failed open raises the close event although nothing was opened. Calls was empty until
    // then, so the entry comes from that attempt.
    EXPECT_EQ(Calls, "close;");

    Port.vSetComPortNum(3);
    TSerialPort other;
    other.vSetComPortNum(3);
    ASSERT_TRUE(other.Open());
    // A device is held by one port object at a time, even within one process. The refused attempt
    // does no lasting harm: the same object opens once the other has closed.
    EXPECT_FALSE(Port.Open());
    EXPECT_FALSE(Port.IsOpen());
    other.Close();
    EXPECT_TRUE(Port.Open());
}

TEST_F(SerialPortOnPty, BytesPassUnchangedAtEverySetting)
{
    ASSERT_TRUE(Port.Open());
    for (int rate = br1200; rate <= br256000; ++rate) {
        Port.vSetBaudRate(static_cast<TdBaudRate>(rate));
        int held = 0;
        // Reads the speed from the terminal itself, which proves that the change on an open port
        // reached the device and not just the port's own field.
        ASSERT_TRUE(ReadSerialSpeed(Line3.DeviceHandle(), held));
        EXPECT_EQ(held, BaudRateToBps(static_cast<TdBaudRate>(rate)));
        ExpectBothWaysUnchanged(BaudRateText(static_cast<TdBaudRate>(rate)));
    }
    Port.vSetBaudRate(br9600);
    // A pseudo-terminal carries whole bytes whatever the character size, so the same bytes are
    // expected back even at four data bits.
    for (int size = bs4; size <= bs8; ++size) {
        for (int parity = pbNoParity; parity <= pbSpace; ++parity) {
            for (int stop = sbOne; stop <= sbTwo; ++stop) {
                Port.vSetByteSize(static_cast<TdByteSize>(size));
                Port.vSetParityBits(static_cast<TdParityBits>(parity));
                Port.vSetStopBits(static_cast<TdStopBits>(stop));
                ExpectBothWaysUnchanged(std::to_string(ByteSizeToBits(static_cast<TdByteSize>(size))) + " "
                                        + std::to_string(parity) + " " + std::to_string(stop));
            }
        }
    }
}

TEST_F(SerialPortOnPty, ReadStringTakesWhatWaitsAndNeverWaits)
{
    ASSERT_TRUE(Port.Open());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Port.ReadString(0), "");
    EXPECT_EQ(Port.ReadString(5), "");
    // Both reads together must end within 100 ms, which tells an immediate return from a wait for
    // input.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

    ASSERT_TRUE(Line3.Send("abcde"));
    ASSERT_TRUE(WaitForInput(5));
    // A count above 0 is an upper limit: 3 of the 5 bytes are taken, 2 stay, and asking for 10
    // then gives those 2. A count of 0 takes all that waits.
    EXPECT_EQ(Port.ReadString(3), "abc");
    EXPECT_EQ(Port.u32GetInputCount(), 2u);
    EXPECT_EQ(Port.ReadString(10), "de");

    ASSERT_TRUE(Line3.Send("fghij"));
    ASSERT_TRUE(WaitForInput(5));
    EXPECT_EQ(Port.ReadString(0), "fghij");

    ASSERT_TRUE(Line3.Send("xyz"));
    ASSERT_TRUE(WaitForInput(3));
    Port.FlushRx();
    EXPECT_EQ(Port.u32GetInputCount(), 0u);
    EXPECT_EQ(Port.ReadString(0), "");
}

// Nothing it says may pass for done: a caller looping on it would spin or answer a lie.
TEST_F(SerialPortOnPty, ClosedPortDoesNothingAndSaysSo)
{
    // The unused state has to come first, because both rounds share one Port and the second opens
    // it.
    for (const bool wasOpen : {false, true}) {
        SCOPED_TRACE(wasOpen ? "closed after use" : "never opened");
        if (wasOpen) {
            ASSERT_TRUE(Port.Open());
            Port.Close();
        }
        EXPECT_FALSE(Port.WriteString("abc"));
        EXPECT_FALSE(Port.WriteChar('d'));
        EXPECT_FALSE(Port.WaitUntilSent(1000));
        EXPECT_FALSE(Port.WaitForInput(1000));
        EXPECT_EQ(Port.ReadString(0), "");
        EXPECT_EQ(Port.u32GetInputCount(), 0u);
        EXPECT_EQ(Port.u32GetOutputCount(), 0u);
        // The refused writes must not reach the line later either, so this waits 50 ms for a stray
        // byte.
        EXPECT_EQ(Line3.Receive(1, 50), "");
    }
}

// Nobody reads the line for a while: the write that does not fit fails after its time-out, the
// bytes the line took stay for it, and the rest of the cut frame goes out ahead of the next one.
TEST_F(SerialPortOnPty, AWriteTheLineDoesNotTakeFailsAndTheLineStillGetsWholeFrames)
{
    ASSERT_TRUE(Port.Open());
    Port.WriteTimeoutMs = 100;
    // 256 KiB is more than the line buffers while nobody reads, so the write cannot finish within
    // its 100 ms.
    const std::string frame(256 * 1024, 'x');
    EXPECT_FALSE(Port.WriteString(frame));
    std::string received;
    // The reader has to be running before the next write, which can finish only when the line is
    // drained. It expects the 262144 bytes of the frame and the 4 of "next".
    std::thread reader([&] { received = Line3.Receive(frame.size() + 4, 10000); });
    Port.WriteTimeoutMs = 10000;
    EXPECT_TRUE(Port.WriteString("next"));
    // The thread fills received, so it may be looked at only after the join.
    reader.join();
    EXPECT_EQ(received.size(), frame.size() + 4);
    // Compared as a bool, so that a mismatch does not print two strings of 256 KiB.
    EXPECT_TRUE(received == frame + "next");
}

TEST_F(SerialPortOnPty, PacketModesFrameTheText)
{
    ASSERT_TRUE(Port.Open());
    std::string beforeSend;
    Port.OnBeforeSend = [&beforeSend](const std::string& text) { beforeSend += text + "|"; };
    Port.WriteString("plain");
    EXPECT_EQ(Line3.Receive(5), "plain");

    Port.UseCRC = true;
    Port.WriteString("123456789");
    // The checksum follows as four hexadecimal digits, 9 + 4 = 13 characters. 906E is the
    // well-known check value of CRC-16/X-25 for this text.
    EXPECT_EQ(Line3.Receive(13), "123456789906E");
    Port.UseCRC = false;

    Port.vSetPacketMode(true);
    Port.WriteString("AB");
    // The literal is split because a hexadecimal escape takes in all hex digits that follow:
    // "\x02AB" would be read as one number.
    EXPECT_EQ(Line3.Receive(4), "\x02" "AB\x03");

    // Length mode waits for PacketLength bytes and then sends the whole framed packet.
    Port.PacketModeType = pmtLENGTH;
    // "CD" makes 2 of 4 bytes, so nothing is sent. "EFG" brings it to 5, and all 5 go out in one
    // packet: the length is a threshold, not a cut.
    Port.PacketLength = 4;
    Port.WriteString("CD");
    EXPECT_EQ(Line3.Receive(1, 50), "");
    Port.WriteString("EFG");
    EXPECT_EQ(Line3.Receive(7), "\x02" "CDEFG\x03");
    // The checksum covers the joined text, not each write, and stands inside the frame: 1 + 9 + 4
    // + 1 = 15 bytes.
    Port.UseCRC = true;
    Port.WriteString("12");
    Port.WriteString("3456789");
    EXPECT_EQ(Line3.Receive(15), "\x02" "123456789906E\x03");
    // The handler gets one call per packet sent, with the checksum but without the frame bytes.
    // The writes that only filled the packet, "CD" and "12", have no entry of their own.
    EXPECT_EQ(beforeSend, "plain|123456789906E|AB|CDEFG|123456789906E|");
}

TEST_F(SerialPortOnPty, SettersKeepTheirRules)
{
    Port.vSetBaudRate(br19200);
    // A rate taken out of the valid set is ignored, as is the number 12, which is no rate. Both
    // times 19200 stays.
    Port.ValidBaudRates.Exclude(br38400);
    Port.vSetBaudRate(br38400);
    EXPECT_EQ(Port.BaudRate(), br19200);
    Port.vSetBaudRate(static_cast<TdBaudRate>(12));
    EXPECT_EQ(Port.BaudRate(), br19200);
    EXPECT_EQ(Port.DCB().BaudRate, 19200);

    Port.vSetParityBits(pbEven);
    EXPECT_TRUE(Port.Parity());
    Port.vSetParityBits(pbNoParity);
    EXPECT_FALSE(Port.Parity());

    Port.vSetRTSControl(rtsEnable);
    ASSERT_TRUE(Port.Open());
    // Opening overrides the rtsEnable asked for before, both in the property and in the device
    // settings. The baud rate set while closed does reach the device.
    EXPECT_EQ(Port.RTSControl(), rtsDisable);
    EXPECT_EQ(Port.DCB().Rts, SerialLineControl::Low);
    int held = 0;
    ASSERT_TRUE(ReadSerialSpeed(Line3.DeviceHandle(), held));
    EXPECT_EQ(held, 19200);

    Port.vSetFlowControl(fcHardware);
    EXPECT_EQ(Port.RTSControl(), rtsHandshake);
    EXPECT_TRUE(Port.OutCTSFlow());
    termios line {};
    ASSERT_EQ(tcgetattr(Line3.DeviceHandle(), &line), 0);
    EXPECT_NE(line.c_cflag & CRTSCTS, 0u);
    // An unknown flow control falls back to fcNone and clears the CTS flag, unlike an unknown baud
    // rate, which leaves the old value.
    Port.vSetFlowControl(static_cast<TdFlowControl>(7));
    EXPECT_EQ(Port.FlowControl(), fcNone);
    EXPECT_FALSE(Port.OutCTSFlow());
}

TEST_F(SerialPortOnPty, CloseDropsAnEnabledDtrLine)
{
    Port.vSetDTRControl(dtrEnable);
    Port.vSetDTRLine(true);
    // A pseudo-terminal has no modem lines: that is traced, not fatal.
    ASSERT_TRUE(Port.Open());
    Port.Close();
    EXPECT_FALSE(Port.DTRLine());

    // With DTR control disabled, Close leaves the flag as it was set. The port is already closed
    // here, so no device is involved.
    Port.vSetDTRControl(dtrDisable);
    Port.vSetDTRLine(true);
    Port.Close();
    EXPECT_TRUE(Port.DTRLine());
}

TEST_F(SerialPortOnPty, ChangingThePortNumberReopensQuietly)
{
    // On a closed port a new number raises no event. On an open one the same number changes
    // nothing, and another number moves the port to the new device without a close or open event.
    Port.vSetComPortNum(4);
    Port.vSetComPortNum(3);
    EXPECT_EQ(Calls, "");
    ASSERT_TRUE(Port.Open());
    Port.vSetComPortNum(3);
    Port.vSetComPortNum(4);
    EXPECT_EQ(Calls, "open;");
    EXPECT_TRUE(Port.IsOpen());
    EXPECT_EQ(Port.ComPortNum(), 4);
    Port.WriteString("on four");
    EXPECT_EQ(Line4.Receive(7), "on four");
    // COM3 is free again.
    TSerialPort other;
    other.vSetComPortNum(3);
    EXPECT_TRUE(other.Open());
}

TEST_F(SerialPortOnPty, EventBitsRaiseTheirHandlersInOrder)
{
    std::string raised;
    Port.OnRxChar = [&raised](TSerialPort*) { raised += "rx;"; };
    Port.OnRing = [&raised](TSerialPort*) { raised += "ring;"; };
    Port.OnCTS = [&raised](TSerialPort*) { raised += "cts;"; };
    // The handlers run in a fixed order, whatever the order of the bits: ring is named first here
    // but raised last.
    Port.WndProc(WM_COMMEVENT, Commporttools::EV_RING | Commporttools::EV_RXCHAR | Commporttools::EV_CTS, 0);
    EXPECT_EQ(raised, "rx;cts;ring;");
    raised.clear();
    Port.vSetPacketMode(true);
    // Packet mode asks for ceRxChar itself, yet OnRxChar is not raised while it is on.
    EXPECT_TRUE(Port.Events().Contains(ceRxChar));
    Port.WndProc(WM_COMMEVENT, Commporttools::EV_RING | Commporttools::EV_RXCHAR, 0);
    EXPECT_EQ(raised, "ring;");
    raised.clear();
    // Another message number is ignored, even with valid event bits.
    Port.WndProc(WM_COMMEVENT + 1, Commporttools::EV_RING, 0);
    EXPECT_EQ(raised, "");

    // Leaving packet mode takes ceRxChar away even when it was asked for on its own.
    Port.vSetEvents({ceRxChar, ceRing});
    Port.vSetPacketMode(false);
    EXPECT_FALSE(Port.Events().Contains(ceRxChar));
    EXPECT_TRUE(Port.Events().Contains(ceRing));
}

TEST_F(SerialPortOnPty, EventThreadReportsReceivedBytesOnceUntilTheyAreRead)
{
    int received = 0;
    Port.OnRxChar = [&received](TSerialPort*) { ++received; };
    Port.vSetEvents({ceRxChar});
    ASSERT_TRUE(Port.Open());
    EXPECT_FALSE(Port.DispatchEvents(0));

    ASSERT_TRUE(Line3.Send("hello"));
    ASSERT_TRUE(Port.DispatchEvents(2000));
    EXPECT_EQ(received, 1);

    // Bytes left unread cost the thread no time (idle is what is measured here) and raise no
    // further events.
    const auto cpuMicroseconds = [] {
        // RUSAGE_SELF adds up all threads of the process, so the event thread is counted. One that
        // spun through the 300 ms sleep would use about 300000 microseconds, far above the limit
        // of 100000.
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    };
    const long before = cpuMicroseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(cpuMicroseconds() - before, 100000L);
    EXPECT_FALSE(Port.DispatchEvents(100));

    // Reading the waiting bytes arms the report again, so the next arrival counts as a second
    // event.
    EXPECT_EQ(Port.ReadString(0), "hello");
    ASSERT_TRUE(Line3.Send("again"));
    ASSERT_TRUE(Port.DispatchEvents(2000));
    EXPECT_EQ(received, 2);

    // Events that are not asked for are not reported.
    Port.DeactivateEvent(ceRxChar);
    // The input is emptied first, so that "quiet" would count as a new arrival if the event were
    // still asked for.
    EXPECT_EQ(Port.ReadString(0), "again");
    ASSERT_TRUE(Line3.Send("quiet"));
    EXPECT_FALSE(Port.DispatchEvents(200));
    EXPECT_EQ(received, 2);
}

TEST_F(SerialPortOnPty, EventThreadReportsAnEmptiedOutputQueue)
{
    int emptied = 0;
    Port.OnTxEmpty = [&emptied](TSerialPort*) { ++emptied; };
    Port.vSetEvents({ceTxEmpty});
    ASSERT_TRUE(Port.Open());
    Port.WriteString("out");
    ASSERT_TRUE(Port.DispatchEvents(2000));
    EXPECT_EQ(emptied, 1);
    // The report comes once per emptying, not again while the queue stays empty.
    EXPECT_FALSE(Port.DispatchEvents(100));
}

TEST(SerialPort, StartsWithItsInitialValues)
{
    TSerialPort port;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.Events().Empty());
    EXPECT_EQ(port.BaudRate(), br9600);
    EXPECT_EQ(port.ByteSize(), bs8);
    EXPECT_EQ(port.ParityBits(), pbNoParity);
    EXPECT_EQ(port.StopBits(), sbOne);
    EXPECT_EQ(port.ComPortNum(), 1);
    EXPECT_TRUE(port.Binary());
    EXPECT_EQ(port.XonChar(), 17);
    EXPECT_EQ(port.XoffChar(), 19);
    EXPECT_EQ(port.ValidBaudRates, TdBaudRates::All());
    EXPECT_EQ(port.SetupDialogItems().Bits(), 0x3F);
    EXPECT_EQ(port.StatusText, "");
    EXPECT_EQ(port.u32GetPacketCount(), 0u);
    EXPECT_EQ(port.GetPacket(0), "");

    // sdiALL stands for the six item bits, 0x3F, and is not kept as an item of its own, so
    // removing it empties the set.
    port.DeactivateSetupDialogItem(sdiALL);
    EXPECT_TRUE(port.SetupDialogItems().Empty());
    port.ActivateSetupDialogItem(sdiBAUDRATE);
    EXPECT_EQ(port.SetupDialogItems().Bits(), 0x02);
    port.vSetSetupDialogItems({sdiALL});
    EXPECT_EQ(port.SetupDialogItems().Bits(), 0x3F);
    port.vSetSetupDialogItems({sdiCOMPORT});
    EXPECT_EQ(port.SetupDialogItems().Bits(), 0x01);
}

TEST(SerialPort, ConversionsOfTheServerEnumerations)
{
    // 9 is accepted as a short form of 115200, while 12 and the unsupported 300 fall back to 9600.
    EXPECT_EQ(BaudRateFromBps(9), br115200);
    EXPECT_EQ(BaudRateFromBps(56000), br56000);
    EXPECT_EQ(BaudRateFromBps(12), br9600);
    EXPECT_EQ(BaudRateFromBps(300), br9600);
    EXPECT_EQ(BaudRateText(br56000), "56000");
    EXPECT_EQ(BaudRateText(static_cast<TdBaudRate>(12)), "9600");
    EXPECT_EQ(ByteSizeToBits(bs7), 7);
    EXPECT_EQ(ByteSizeFromBits(9), bs8);
    // The mask joins the bits of both events: 0x0001 for a received character and 0x0400 for the
    // buffer at 80 percent.
    EXPECT_EQ(CommEventsToMask({ceRxChar, ceRx80Full}), 0x0401u);
}

} // namespace
