#pragma once
// A pseudo-terminal standing in for a serial line: SerialDevice opens DevicePath() as its port,
// and the peer (a test, a simulated modem) talks through the other end.
#include <cstddef>
#include <string>

class SerialDevicePty {
public:
    // Raises Exception when the system has no pseudo-terminal to give.
    SerialDevicePty();
    ~SerialDevicePty();
    SerialDevicePty(const SerialDevicePty&) = delete;
    SerialDevicePty& operator=(const SerialDevicePty&) = delete;

    const std::string& DevicePath() const { return FDevicePath; }
    int PeerHandle() const { return FPeer; }
    // The device end this object holds open: the line's settings can be read through it.
    int DeviceHandle() const { return FDeviceHold; }
    // Sends the bytes to the device's input; false when they could not all go within timeoutMs.
    bool Send(const std::string& bytes, int timeoutMs = 2000);
    // What the device wrote: waits until count bytes arrived or timeoutMs passed.
    std::string Receive(size_t count, int timeoutMs = 2000);

private:
    int FPeer = -1;
    // Held open so that the line stays up while no SerialDevice has it open.
    int FDeviceHold = -1;
    std::string FDevicePath;
};
