#pragma once
// A Linux serial device (termios) as the serial components use it: opened exclusively and
// non-blocking, always in raw mode, so that frame bytes pass the line unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

enum class SerialParity : uint8_t { None, Odd, Even, Mark, Space };
enum class SerialStopBits : uint8_t { One, OnePointFive, Two };
// How a modem line is driven: held low, held high, by the driver's handshake, or raised only
// while sending (RS-485 style, which termios cannot express).
enum class SerialLineControl : uint8_t { Low, High, Handshake, Toggle };

struct SerialSettings {
    int BaudRate = 9600;
    int DataBits = 8;
    SerialParity Parity = SerialParity::None;
    SerialStopBits StopBits = SerialStopBits::One;
    SerialLineControl Dtr = SerialLineControl::Low;
    SerialLineControl Rts = SerialLineControl::Low;
    bool OutCtsFlow = false;
    bool OutDsrFlow = false;
    bool XonXoff = false;
    uint8_t XonChar = 17;
    uint8_t XoffChar = 19;
    bool NullStripping = false;
};

// Transitions the driver has counted since the device was opened; compared between two reads.
struct SerialLineCounters {
    int Cts = 0;
    int Dsr = 0;
    int Ring = 0;
    int CarrierDetect = 0;
    int Break = 0;
    int Errors = 0; // framing, overrun, parity and buffer overrun together
};

class SerialDevice {
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens the device for reading and writing, without it becoming the controlling terminal,
    // exclusively (flock plus TIOCEXCL), non-blocking and in raw mode. False with LastError set
    // when it does not exist, is no serial device or is in use by another program.
    bool Open(const std::string& path);
    // False (with LastError) when closing reported an error; the device is closed in any case.
    bool Close();
    bool IsOpen() const { return FHandle >= 0; }
    int Handle() const { return FHandle; }
    const std::string& Path() const { return FPath; }

    // Raw mode, then speed, data bits, parity, stop bits, flow control and the modem lines.
    // A setting Linux cannot express is traced and the nearest one taken; false only when the
    // driver refuses the settings as a whole.
    bool Apply(const SerialSettings& settings);
    // Pseudo-terminals and some adapters have no modem lines: a failing call is traced once and
    // otherwise ignored (the result says whether the line was set).
    bool SetDtr(bool on);
    bool SetRts(bool on);

    // Writes the bytes, waiting for room at most timeoutMs; what the driver did not take by then
    // is not written, and what it took stays queued for the line (other writers' bytes among
    // them). Gives the number of bytes the driver accepted.
    size_t Write(const std::string& data, int timeoutMs);
    // Gives at most maxCount bytes that are waiting, never waiting for more.
    std::string Read(size_t maxCount);
    // Appends every byte waiting to bytes, never waiting for more and without asking the driver
    // for the count first. False (with LastError) when reading failed.
    bool ReadWaiting(std::string& bytes);
    // Whether the device has gone: hung up (a pseudo-terminal whose other side closed, an
    // adapter unplugged) or in error. Never waits.
    bool HungUp() const;
    // Waits at most timeoutMs until input waits or the device has gone; true when either is so.
    // False at once while closed.
    bool WaitForInput(int timeoutMs) const;
    // Bytes waiting in the input and output queues; 0 when closed or the driver cannot tell.
    uint32_t InputCount() const;
    uint32_t OutputCount() const;
    bool PurgeInput();
    bool PurgeOutput();
    bool ReadLineCounters(SerialLineCounters& counters) const;
    // The bit rate the driver holds now; 0 when it cannot tell.
    int CurrentBaudRate() const;

    // What the last failed operation of this device reported, naming the device.
    const std::string& LastError() const { return FLastError; }

private:
    bool Fail(const std::string& what, int error);
    void TraceNoModemLines(int error);
    bool SetModemLine(int line, bool on);
    void ApplyModemLines(const SerialSettings& settings);

    int FHandle = -1;
    std::string FPath;
    std::string FLastError;
    bool FNoModemLines = false;
};

// Reads through the handle of a device that another thread holds open (a receive thread). The
// holder publishes the handle and closes it only once the reader is done with it. Failures read
// as no bytes.
uint32_t SerialInputCount(int handle);
std::string SerialRead(int handle, size_t maxCount);
class TWakeSignal;
// What a wait on a device and a wake signal saw.
struct SerialWaitResult {
    bool Input = false;  // bytes wait at the device
    bool HungUp = false; // the device hung up, is in error or its handle is no longer open
    bool Woken = false;  // the wake signal is set (the wait does not clear it)
    int Error = 0;       // the errno of a wait that failed; 0 otherwise
};
// Waits at most timeoutMs (-1: without limit) until the device has input or has gone, or the
// wake signal is set. A handle of -1 waits for the wake alone, a null wake for the device alone.
// An interrupted wait starts again with the whole time.
SerialWaitResult SerialWait(int handle, const TWakeSignal* wake, int timeoutMs);
// Waits at most timeoutMs until the handle has input or wake is signalled (wake is not cleared).
// True when input waits. A device that hung up waits for the wake or the time like a silent one.
bool SerialWaitForInput(int handle, const TWakeSignal& wake, int timeoutMs);

// The system's text for an errno value.
std::string SystemErrorText(int error);
