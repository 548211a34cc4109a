/*
 * Drives a Linux serial line through termios, ioctl and poll. SerialDevice owns one non-blocking
 * descriptor: Open locks it and switches it to raw mode, Apply then sets speed, framing, flow
 * control and modem lines, and reads and writes follow. Failures are kept as text in FLastError,
 * while settings the system lacks are only traced. The free functions work on a bare handle and
 * touch no object state, so a second thread can wait and read while the owner keeps the device
 * open. The object itself has no lock.
 */
#include "SerialDevice.h"

#include "DebugTrace.h"
#include "SerialDeviceSpeed.h"
#include "WakeSignal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 4096;

struct StandardSpeed {
    int BitsPerSecond;
    speed_t Constant;
};

// The B constants are codes, not bit rates, hence the table. A rate that is not listed, such as
// 250000, goes through SetSerialCustomSpeed in Apply.
constexpr StandardSpeed STANDARD_SPEEDS[] = {
    {300, B300},         {600, B600},         {1200, B1200},       {2400, B2400},
    {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {3000000, B3000000},
};

bool FindStandardSpeed(int bitsPerSecond, speed_t& constant)
{
    for (const auto& speed : STANDARD_SPEEDS) {
        if (speed.BitsPerSecond == bitsPerSecond) {
            constant = speed.Constant;
            return true;
        }
    }
    return false;
}

// No echo, no line editing, no CR/LF translation, no XON/XOFF, no parity marks: frames carry
// bytes that any of these would change or swallow.
void MakeRaw(termios& tio)
{
    cfmakeraw(&tio);
    // cfmakeraw does not clear all of these, so values left by an earlier user of the device would
    // survive. With INPCK off, a byte with wrong parity is delivered like any other.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    // CLOCAL ignores the carrier line, so a cable without it works; CREAD switches the receiver
    // on.
    tio.c_cflag |= CLOCAL | CREAD;
    // With both at zero a read returns at once, giving 0 bytes when nothing waits.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}

tcflag_t CharacterSizeFlag(int dataBits, const std::string& path)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default:
        DebugPrint("Serial device " + path + ": " + std::to_string(dataBits) + " data bits not available, using 8");
        return CS8;
    }
}

// CMSPAR makes the parity bit constant: together with PARODD it is always 1 (mark), without it
// always 0 (space).
tcflag_t ParityFlags(SerialParity parity)
{
    switch (parity) {
    case SerialParity::Odd: return PARENB | PARODD;
    case SerialParity::Even: return PARENB;
    case SerialParity::Mark: return PARENB | CMSPAR | PARODD;
    case SerialParity::Space: return PARENB | CMSPAR;
    case SerialParity::None: break;
    }
    return 0;
}

void TraceUnavailable(const std::string& path, const std::string& what)
{
    DebugPrint("Serial device " + path + ": " + what + " not available on Linux, ignored");
}

void SetFraming(termios& tio, const SerialSettings& settings, const std::string& path)
{
    // tio still holds the device's former framing. The size is a field of several bits, so setting
    // CS7 over a leftover CS8 would still read as CS8.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CharacterSizeFlag(settings.DataBits, path);
    tio.c_cflag |= ParityFlags(settings.Parity);
    // The UART sends one and a half stop bits for CSTOPB with five data bits, two otherwise.
    if (settings.StopBits == SerialStopBits::OnePointFive && settings.DataBits != 5)
        TraceUnavailable(path, "1.5 stop bits with " + std::to_string(settings.DataBits) + " data bits (2 used)");
    if (settings.StopBits != SerialStopBits::One)
        tio.c_cflag |= CSTOPB;
}

// Only adds flags, so it has to run after MakeRaw, which clears IXON and IXOFF, and after
// SetFraming, which clears CRTSCTS.
void SetFlowControl(termios& tio, const SerialSettings& settings, const std::string& path)
{
    // Linux drives RTS and watches CTS together.
    if (settings.OutCtsFlow || settings.Rts == SerialLineControl::Handshake)
        tio.c_cflag |= CRTSCTS;
    if (settings.OutDsrFlow)
        TraceUnavailable(path, "DSR output flow control");
    // From here on the driver acts on these two characters and removes them from the input: with
    // the defaults, bytes 17 and 19 no longer reach a read.
    if (settings.XonXoff) {
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = static_cast<cc_t>(settings.XonChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(settings.XoffChar);
    }
    if (settings.NullStripping)
        TraceUnavailable(path, "null stripping");
}

// The C library reports an error when the driver quietly kept its own data bits or parity and
// nothing else changed; the rest of the settings did arrive then.
bool HeldExceptFraming(int handle, const termios& wanted)
{
    termios held {};
    return tcgetattr(handle, &held) == 0 && held.c_iflag == wanted.c_iflag && held.c_oflag == wanted.c_oflag
        && held.c_lflag == wanted.c_lflag && cfgetospeed(&held) == cfgetospeed(&wanted);
}

// The settings the driver would not take show up when they are read back.
void TraceRefusedFraming(int handle, const termios& wanted, const std::string& path)
{
    termios held {};
    constexpr tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    // The trace gives the masked flags in decimal. With the usual Linux values, 7 data bits asked
    // and 8 held show as 32 asked and 48 held.
    if (tcgetattr(handle, &held) == 0 && (held.c_cflag & framing) != (wanted.c_cflag & framing))
        DebugPrint("Serial device " + path + " did not take all character settings (cflag "
                   + std::to_string(wanted.c_cflag & framing) + " asked, " + std::to_string(held.c_cflag & framing) + " held)");
}

} // namespace

std::string SystemErrorText(int error)
{
    return std::system_category().message(error);
}

SerialDevice::~SerialDevice()
{
    Close();
}

// Always false, so that a caller can report and return in one statement. The error is a parameter
// because closing a handle or building the text may change errno; callers save it first.
bool SerialDevice::Fail(const std::string& what, int error)
{
    FLastError = what + " (" + SystemErrorText(error) + ")";
    return false;
}

bool SerialDevice::Open(const std::string& path)
{
    // The device already open stays open and keeps its settings.
    if (IsOpen()) {
        FLastError = "Serial device " + FPath + " is open already";
        return false;
    }
    // Open is the only place that clears the text; a later success leaves the last failure
    // readable.
    FLastError.clear();
    FNoModemLines = false;
    // O_NONBLOCK also keeps the open itself from waiting for a carrier. O_CLOEXEC keeps child
    // programs from inheriting the handle, and with it the lock.
    const int handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        // EBUSY is what the kernel answers when another program has set TIOCEXCL.
        if (error == EBUSY)
            return Fail("Serial device " + path + " is in use by another program", error);
        return Fail("Cannot open serial device " + path, error);
    }
    // Root passes TIOCEXCL, so the lock is what keeps a second user out.
    if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(handle);
        if (error == EWOULDBLOCK)
            return Fail("Serial device " + path + " is in use by another program", error);
        return Fail("Cannot lock serial device " + path, error);
    }
    termios tio {};
    // Doubles as the test for a serial device: a plain file or another kind of device has no
    // terminal settings to read.
    if (tcgetattr(handle, &tio) != 0) {
        const int error = errno;
        ::close(handle);
        return Fail(path + " is not a serial device", error);
    }
    // A refusal is only traced, since the flock above is already held.
    if (ioctl(handle, TIOCEXCL) != 0) {
        const int error = errno;
        DebugPrint("Serial device " + path + ": exclusive mode refused (" + SystemErrorText(error) + ")");
    }
    // Raw at once, so that nothing is echoed back to the line before the settings arrive.
    MakeRaw(tio);
    if (tcsetattr(handle, TCSANOW, &tio) != 0) {
        const int error = errno;
        DebugPrint("Serial device " + path + ": raw mode refused (" + SystemErrorText(error) + ")");
    }
    // Stored only after the last step that can fail, so each failure above closes its local handle
    // and leaves the object closed.
    FHandle = handle;
    FPath = path;
    return true;
}

bool SerialDevice::Close()
{
    if (!IsOpen())
        return true;
    // The exclusive flag outlives this handle while others hold the device (a pseudo-terminal's
    // other end), which would keep everyone out, this program included.
    ioctl(FHandle, TIOCNXCL);
    const int result = ::close(FHandle);
    const int error = errno;
    // Forgotten even when close failed: Linux has released the number by then, and closing it
    // again could hit a file that another thread has just opened. FPath stays, for the message
    // below.
    FHandle = -1;
    if (result != 0)
        return Fail("Closing serial device " + FPath + " failed", error);
    return true;
}

// Starts from what the driver holds now, so flags that no step below touches keep their value. On
// a closed device it returns false without setting an error text.
bool SerialDevice::Apply(const SerialSettings& settings)
{
    if (!IsOpen())
        return false;
    termios tio {};
    if (tcgetattr(FHandle, &tio) != 0) {
        const int error = errno;
        return Fail("Cannot read the settings of " + FPath, error);
    }
    MakeRaw(tio);
    speed_t speed = B9600;
    const bool standardSpeed = FindStandardSpeed(settings.BaudRate, speed);
    if (standardSpeed) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    SetFraming(tio, settings, FPath);
    SetFlowControl(tio, settings, FPath);
    if (tcsetattr(FHandle, TCSANOW, &tio) != 0) {
        const int error = errno;
        // EINVAL alone is not final: when the read-back shows that input, output and local flags
        // and the speed arrived, only the framing was refused, and that is traced further down.
        if (error != EINVAL || !HeldExceptFraming(FHandle, tio))
            return Fail("Serial device " + FPath + " refused its settings", error);
    }
    // Has to follow tcsetattr, which would otherwise write the old speed in tio over the custom
    // one.
    if (!standardSpeed && !SetSerialCustomSpeed(FHandle, settings.BaudRate)) {
        const int error = errno;
        return Fail("Serial device " + FPath + " refused " + std::to_string(settings.BaudRate) + " bit/s", error);
    }
    TraceRefusedFraming(FHandle, tio, FPath);
    // The results are not looked at, so a device without modem lines still counts as configured.
    ApplyModemLines(settings);
    return true;
}

void SerialDevice::ApplyModemLines(const SerialSettings& settings)
{
    if (settings.Dtr == SerialLineControl::Handshake)
        TraceUnavailable(FPath, "DTR handshake");
    // Anything but Low raises the line, so a Handshake that cannot be had leaves DTR high.
    SetDtr(settings.Dtr != SerialLineControl::Low);
    // Toggle is not High, so after the trace the code below sets RTS low and it stays there.
    if (settings.Rts == SerialLineControl::Toggle)
        TraceUnavailable(FPath, "RTS toggle");
    // With handshake the driver drives RTS itself.
    if (settings.Rts != SerialLineControl::Handshake)
        SetRts(settings.Rts == SerialLineControl::High);
}

// One failed call sets the flag, and SetModemLine then skips the ioctl until the next Open. A
// device polled often therefore gives one trace line.
void SerialDevice::TraceNoModemLines(int error)
{
    if (FNoModemLines)
        return;
    FNoModemLines = true;
    DebugPrint("Serial device " + FPath + " has no modem lines (" + SystemErrorText(error) + ")");
}

bool SerialDevice::SetModemLine(int line, bool on)
{
    if (!IsOpen() || FNoModemLines)
        return false;
    // These requests change only the bits in the mask, so setting DTR leaves RTS as it is.
    if (ioctl(FHandle, on ? TIOCMBIS : TIOCMBIC, &line) == 0)
        return true;
    TraceNoModemLines(errno);
    return false;
}

bool SerialDevice::SetDtr(bool on)
{
    return SetModemLine(TIOCM_DTR, on);
}

bool SerialDevice::SetRts(bool on)
{
    return SetModemLine(TIOCM_RTS, on);
}

size_t SerialDevice::Write(const std::string& data, int timeoutMs)
{
    if (!IsOpen())
        return 0;
    // One deadline covers the whole call. With 200 ms, a first wait of 150 leaves at most 50 for
    // the next.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t written = 0;
    // Each round tries to write before it looks at the clock, so even a timeout of 0 hands over
    // what fits at once. Empty data gives 0 without an error.
    while (written < data.size()) {
        const ssize_t result = ::write(FHandle, data.data() + written, data.size() - written);
        if (result > 0) {
            written += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR)
            continue;
        // EAGAIN, or a write that took nothing, means the queue is full and leads to the wait
        // below. Other errors end the loop, and the bytes accepted so far are still counted.
        if (result < 0 && errno != EAGAIN) {
            const int error = errno;
            Fail("Writing to serial device " + FPath + " failed", error);
            break;
        }
        // The cast rounds down, so less than a millisecond left counts as timed out. When poll
        // fails or reports a hang-up, the loop returns to write, which then names the error.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait {FHandle, POLLOUT, 0};
        // The queue is left as it is: it may hold bytes that other requests are waiting on.
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) == 0) {
            FLastError = "Writing to serial device " + FPath + " timed out after " + std::to_string(written) + " of "
                + std::to_string(data.size()) + " bytes";
            break;
        }
    }
    return written;
}

std::string SerialDevice::Read(size_t maxCount)
{
    std::string result;
    if (!IsOpen() || maxCount == 0)
        return result;
    result.resize(maxCount);
    ssize_t got = 0;
    do {
        got = ::read(FHandle, result.data(), maxCount);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // EAGAIN only means that nothing waits. A real failure also gives an empty string; the
        // difference shows in LastError alone.
        if (errno != EAGAIN) {
            const int error = errno;
            Fail("Reading from serial device " + FPath + " failed", error);
        }
        got = 0;
    }
    result.resize(static_cast<size_t>(got));
    return result;
}

bool SerialDevice::ReadWaiting(std::string& bytes)
{
    // A closed device counts as having nothing to read, not as a failure.
    if (!IsOpen())
        return true;
    // A read that fills its whole chunk may have left more behind.
    for (;;) {
        const size_t start = bytes.size();
        // Room is added behind the bytes the caller already has and cut back after the read. If
        // 5000 bytes wait and the first read brings 4096, a second round fetches the other 904.
        bytes.resize(start + kReadChunk);
        ssize_t got = 0;
        do {
            got = ::read(FHandle, bytes.data() + start, kReadChunk);
        } while (got < 0 && errno == EINTR);
        // Saved before the resize, which could change errno.
        const int error = errno;
        bytes.resize(start + static_cast<size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0)
            return error == EAGAIN || Fail("Reading from serial device " + FPath + " failed", error);
        if (static_cast<size_t>(got) < kReadChunk)
            return true;
    }
}

bool SerialDevice::HungUp() const
{
    if (!IsOpen())
        return false;
    // No events are asked for: poll reports hang-up, error and a bad handle regardless, and
    // waiting input does not make the answer true.
    pollfd probe{FHandle, 0, 0};
    return poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

uint32_t SerialDevice::InputCount() const
{
    return IsOpen() ? SerialInputCount(FHandle) : 0;
}

// A driver without this request and a negative handle both read as an empty queue.
uint32_t SerialInputCount(int handle)
{
    int count = 0;
    if (handle < 0 || ioctl(handle, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<uint32_t>(count);
}

std::string SerialRead(int handle, size_t maxCount)
{
    std::string result(maxCount, '\0');
    // Starting at -1 lets a skipped read and a failed one end alike, in an empty string.
    ssize_t got = -1;
    if (handle >= 0 && maxCount > 0) {
        do {
            got = ::read(handle, result.data(), maxCount);
        } while (got < 0 && errno == EINTR);
    }
    result.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return result;
}

bool SerialDevice::WaitForInput(int timeoutMs) const
{
    if (!IsOpen())
        return false;
    // Without a wake signal only the device or the time ends the wait. A failed wait reads as
    // false, like a timeout.
    const SerialWaitResult seen = SerialWait(FHandle, nullptr, timeoutMs);
    return seen.Input || seen.HungUp;
}

SerialWaitResult SerialWait(int handle, const TWakeSignal* wake, int timeoutMs)
{
    // poll skips entries with a negative descriptor and leaves their revents at 0, so a missing
    // device or wake never shows up in the result.
    pollfd waits[2] {{handle, POLLIN, 0}, {wake ? wake->Handle() : -1, POLLIN, 0}};
    int result = 0;
    do {
        result = poll(waits, 2, timeoutMs);
    } while (result < 0 && errno == EINTR);
    SerialWaitResult seen;
    // After a failed poll the revents mean nothing, so only the error is filled in.
    if (result < 0) {
        seen.Error = errno;
        return seen;
    }
    // Input and HungUp can both be set, when a device went away with bytes still unread.
    seen.Input = (waits[0].revents & POLLIN) != 0;
    seen.HungUp = (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    // Any event counts, so an error on the wake handle also ends the wait as woken.
    seen.Woken = waits[1].revents != 0;
    return seen;
}

bool SerialWaitForInput(int handle, const TWakeSignal& wake, int timeoutMs)
{
    const SerialWaitResult seen = SerialWait(handle, &wake, timeoutMs);
    // Input is looked at before the hang-up, so the last bytes of a device that has gone can still
    // be fetched.
    if (seen.Input)
        return true;
    // A device that hung up reports so at once, again and again: wait for the wake alone.
    if (seen.HungUp && !seen.Woken)
        SerialWait(-1, &wake, timeoutMs);
    return false;
}

// Counts bytes the driver accepted but has not sent yet, so a finished Write does not mean 0 here.
uint32_t SerialDevice::OutputCount() const
{
    int count = 0;
    if (!IsOpen() || ioctl(FHandle, TIOCOUTQ, &count) != 0 || count < 0)
        return 0;
    return static_cast<uint32_t>(count);
}

bool SerialDevice::PurgeInput()
{
    if (!IsOpen())
        return false;
    // Drops bytes that were received but not yet read; output still queued is not touched.
    if (tcflush(FHandle, TCIFLUSH) != 0) {
        const int error = errno;
        return Fail("Purging the input of " + FPath + " failed", error);
    }
    return true;
}

bool SerialDevice::PurgeOutput()
{
    if (!IsOpen())
        return false;
    // Drops bytes accepted but not yet sent, so a frame on its way out may be cut short.
    if (tcflush(FHandle, TCOFLUSH) != 0) {
        const int error = errno;
        return Fail("Purging the output of " + FPath + " failed", error);
    }
    return true;
}

bool SerialDevice::ReadLineCounters(SerialLineCounters& counters) const
{
    serial_icounter_struct icount {};
    // Pseudo-terminals and some drivers do not offer these counts; the caller's values then stay
    // as they were.
    if (!IsOpen() || ioctl(FHandle, TIOCGICOUNT, &icount) != 0)
        return false;
    counters.Cts = icount.cts;
    counters.Dsr = icount.dsr;
    counters.Ring = icount.rng;
    counters.CarrierDetect = icount.dcd;
    counters.Break = icount.brk;
    // Running totals, so only a difference between two reads tells of new errors: 2 framing and 1
    // parity error in between raise the sum by 3.
    counters.Errors = icount.frame + icount.overrun + icount.parity + icount.buf_overrun;
    return true;
}

int SerialDevice::CurrentBaudRate() const
{
    int bitsPerSecond = 0;
    if (!IsOpen() || !ReadSerialSpeed(FHandle, bitsPerSecond))
        return 0;
    return bitsPerSecond;
}
