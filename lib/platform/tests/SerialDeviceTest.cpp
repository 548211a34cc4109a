/*
 * Drives SerialDevice against a pseudo-terminal, so no serial hardware is needed: the device opens
 * one end and the test sends and receives at the other. The fixture opens the device before each
 * test, and most tests push bytes both ways and compare them. Input arrives with a delay, so the
 * helpers wait with a deadline before they read. The last tests run without the fixture and cover
 * failed opens and a closed device.
 */
#include "SerialDevice.h"
#include "SerialDevicePty.h"
#include "SerialDeviceSpeed.h"
#include "support/ByteValues.h"

#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <thread>

namespace {

// Waits until at least count bytes are in the input queue, and gives up after two seconds so that
// a lost byte fails the test instead of hanging it.
bool WaitForInput(const SerialDevice& device, uint32_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (device.InputCount() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd wait {device.Handle(), POLLIN, 0};
        poll(&wait, 1, 10);
        // poll returns at once while some but not all bytes are there; the short sleep keeps the
        // loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Read returns only what has already arrived, so the full count is awaited first. On a timeout the
// result is empty and the caller's comparison fails.
std::string ReadAll(SerialDevice& device, size_t count)
{
    std::string got;
    if (WaitForInput(device, static_cast<uint32_t>(count)))
        got = device.Read(count);
    return got;
}

class SerialDeviceOnPty : public testing::Test {
protected:
    // A failed assertion in SetUp makes gtest skip the test body, so the tests can rely on an open
    // device.
    void SetUp() override { ASSERT_TRUE(Device.Open(Pty.DevicePath())) << Device.LastError(); }

    void ExpectBothWaysUnchanged(const std::string& label)
    {
        // Sending every byte value includes the control characters that a terminal in its normal
        // mode would translate, echo or swallow.
        const std::string bytes = AllByteValues();
        EXPECT_EQ(Device.Write(bytes, 2000), bytes.size()) << label;
        EXPECT_EQ(Pty.Receive(bytes.size()), bytes) << label;
        // ASSERT leaves only this helper, not the calling test, so the caller's loop goes on with
        // the next settings.
        ASSERT_TRUE(Pty.Send(bytes)) << label;
        EXPECT_EQ(ReadAll(Device, bytes.size()), bytes) << label;
    }

    SerialDevicePty Pty;
    SerialDevice Device;
};

TEST_F(SerialDeviceOnPty, BytesPassUnchangedAtEverySpeed)
{
    // 14400, 56000, 128000 and 256000 have no termios constant and go through termios2.
    for (int bps : {1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000}) {
        SerialSettings settings;
        settings.BaudRate = bps;
        ASSERT_TRUE(Device.Apply(settings)) << bps << ": " << Device.LastError();
        EXPECT_EQ(Device.CurrentBaudRate(), bps);
        ExpectBothWaysUnchanged(std::to_string(bps));
    }
}

TEST_F(SerialDeviceOnPty, BytesPassUnchangedWithEveryCharacterFormat)
{
    // Together 5 data sizes, 5 parities and 3 stop settings make 75 formats. A pseudo-terminal has
    // no real character frames, so whole bytes must pass even with 4 data bits; what is tested is
    // that Apply accepts each format and leaves the line raw.
    const SerialParity parities[] = {SerialParity::None, SerialParity::Odd, SerialParity::Even, SerialParity::Mark,
                                     SerialParity::Space};
    const SerialStopBits stopBits[] = {SerialStopBits::One, SerialStopBits::OnePointFive, SerialStopBits::Two};
    for (int dataBits : {4, 5, 6, 7, 8}) {
        for (SerialParity parity : parities) {
            for (SerialStopBits stop : stopBits) {
                SerialSettings settings;
                settings.DataBits = dataBits;
                settings.Parity = parity;
                settings.StopBits = stop;
                const std::string label = std::to_string(dataBits) + "/" + std::to_string(static_cast<int>(parity)) + "/"
                    + std::to_string(static_cast<int>(stop));
                ASSERT_TRUE(Device.Apply(settings)) << label << ": " << Device.LastError();
                ExpectBothWaysUnchanged(label);
            }
        }
    }
}

TEST_F(SerialDeviceOnPty, LineStaysRawWithFlowControlAndModemLinesAsked)
{
    SerialSettings settings;
    settings.Dtr = SerialLineControl::High;
    settings.Rts = SerialLineControl::Handshake;
    settings.OutCtsFlow = true;
    settings.OutDsrFlow = true;
    settings.NullStripping = true;
    // A pseudo-terminal has no modem lines: refused, traced, and the settings still apply.
    ASSERT_TRUE(Device.Apply(settings)) << Device.LastError();
    EXPECT_FALSE(Device.SetDtr(true));
    EXPECT_FALSE(Device.SetRts(false));
    termios held {};
    // Reads the terminal settings from the kernel through the other handle, so the check does not
    // depend on what SerialDevice reports about itself.
    ASSERT_EQ(tcgetattr(Pty.DeviceHandle(), &held), 0);
    // Any of these flags would echo input, hold it back until a line ends, or turn certain bytes
    // into signals.
    EXPECT_EQ(held.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(held.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(held.c_oflag & OPOST, 0u);
    ExpectBothWaysUnchanged("flow");

    settings.XonXoff = true;
    ASSERT_TRUE(Device.Apply(settings));
    ASSERT_EQ(tcgetattr(Pty.DeviceHandle(), &held), 0);
    // Only the flags are checked here. With XON/XOFF on, the line takes the bytes 0x11 and 0x13 as
    // flow control, so sending all byte values could not come back unchanged.
    EXPECT_EQ(held.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
}

TEST_F(SerialDeviceOnPty, QueueCountsAndPurges)
{
    EXPECT_EQ(Device.InputCount(), 0u);
    // Reading an empty queue returns at once with nothing.
    EXPECT_EQ(Device.Read(10), "");
    ASSERT_TRUE(Pty.Send("0123456789"));
    ASSERT_TRUE(WaitForInput(Device, 10));
    EXPECT_EQ(Device.InputCount(), 10u);
    // Taking 3 of the 10 bytes must leave the other 7 in the queue, in order.
    EXPECT_EQ(Device.Read(3), "012");
    EXPECT_EQ(Device.InputCount(), 7u);
    EXPECT_TRUE(Device.PurgeInput());
    EXPECT_EQ(Device.InputCount(), 0u);
    EXPECT_EQ(Device.Read(10), "");

    // A pseudo-terminal keeps no output queue of its own; whether "abc" is gone after the
    // purge depends on whether the other end had it already, but the line keeps working.
    EXPECT_EQ(Device.Write("abc", 1000), 3u);
    EXPECT_EQ(Device.OutputCount(), 0u);
    EXPECT_TRUE(Device.PurgeOutput());
    EXPECT_EQ(Device.Write("def", 1000), 3u);
    // Asks for up to 6 bytes; when the purge removed "abc", only "def" comes and the short wait
    // ends the call.
    const std::string received = Pty.Receive(6, 200);
    EXPECT_TRUE(received == "def" || received == "abcdef") << received;
}

// Reading what waits comes in chunks: bytes must arrive whole and in order when the line holds
// less than one chunk, and when it carries more than one, and nothing waiting is no failure.
TEST_F(SerialDeviceOnPty, ReadWaitingAppendsEveryByteInOrder)
{
    std::string pattern;
    while (pattern.size() < 10000)
        pattern += AllByteValues();
    // Covers nothing, a single byte, and amounts up to 10000 bytes, which need several rounds of
    // reading.
    for (const size_t count : {size_t {0}, size_t {1}, size_t {300}, size_t {4096}, size_t {10000}}) {
        const std::string sent = pattern.substr(0, count);
        // Sending runs in its own thread because a large block may not fit the line's buffer; the
        // sender then has to wait until this thread reads.
        std::thread sender([&] { EXPECT_TRUE(Pty.Send(sent, 5000)) << count; });
        // ReadWaiting must append, so the text already here has to survive. Its 4 characters are
        // the + 4 in the loop condition.
        std::string got = "kept";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            pollfd wait {Device.Handle(), POLLIN, 0};
            poll(&wait, 1, 10);
            EXPECT_TRUE(Device.ReadWaiting(got)) << count << ": " << Device.LastError();
        } while (got.size() < sent.size() + 4 && std::chrono::steady_clock::now() < deadline);
        sender.join();
        // One more read after the sender has ended would bring in surplus bytes, and it must also
        // succeed when nothing waits.
        EXPECT_TRUE(Device.ReadWaiting(got)) << count;
        EXPECT_EQ(got, "kept" + sent) << count;
    }
}

TEST_F(SerialDeviceOnPty, WriteGivesUpAfterItsTimeout)
{
    // Nobody reads the other end, so the line fills up.
    const std::string big(4 * 1024 * 1024, 'x');
    const auto start = std::chrono::steady_clock::now();
    // Four megabytes are far more than the line can hold, so Write must stop after its 200 ms and
    // return how much it got rid of.
    const size_t written = Device.Write(big, 200);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(written, big.size());
    // The limits leave room on both sides: a little under 200 ms for timer rounding, and up to 3
    // seconds for a busy machine.
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_NE(Device.LastError().find("timed out"), std::string::npos) << Device.LastError();
}

TEST_F(SerialDeviceOnPty, SecondOpenOfTheSameDeviceFailsUntilTheFirstCloses)
{
    SerialDevice second;
    EXPECT_FALSE(second.Open(Pty.DevicePath()));
    // rfind with position 0 tests for a prefix only, so the rest of the message may vary.
    EXPECT_EQ(second.LastError().rfind("Serial device " + Pty.DevicePath() + " is in use by another program", 0), 0u)
        << second.LastError();
    EXPECT_FALSE(second.IsOpen());
    // Closing the first device must release its claim. The same second object is then used again,
    // so a failed Open must leave it fit for another try.
    EXPECT_TRUE(Device.Close());
    EXPECT_TRUE(second.Open(Pty.DevicePath())) << second.LastError();
}

TEST(SerialDevice, OpenNamesWhatIsWrong)
{
    SerialDevice device;
    EXPECT_FALSE(device.Open("/dev/no-such-serial-device"));
    EXPECT_EQ(device.LastError().rfind("Cannot open serial device /dev/no-such-serial-device (", 0), 0u) << device.LastError();
    // /dev/null can be opened but is no terminal, so it reaches a later check than a missing path
    // and gets another message.
    EXPECT_FALSE(device.Open("/dev/null"));
    EXPECT_EQ(device.LastError().rfind("/dev/null is not a serial device (", 0), 0u) << device.LastError();
    EXPECT_FALSE(device.IsOpen());
}

TEST(SerialDevice, ClosedDeviceDoesNothing)
{
    SerialDevice device;
    EXPECT_EQ(device.Write("abc", 10), 0u);
    EXPECT_EQ(device.Read(3), "");
    std::string waiting;
    // With no device open, reading what waits counts as success with nothing added, while Apply
    // and PurgeInput report failure.
    EXPECT_TRUE(device.ReadWaiting(waiting));
    EXPECT_EQ(waiting, "");
    EXPECT_EQ(device.InputCount(), 0u);
    EXPECT_EQ(device.OutputCount(), 0u);
    EXPECT_FALSE(device.Apply(SerialSettings()));
    EXPECT_FALSE(device.PurgeInput());
    // Closing a device that is not open is no error.
    EXPECT_TRUE(device.Close());
}

} // namespace
