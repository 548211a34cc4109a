#pragma once
// The one open serial port of a port name, shared by every client that uses it, and the
// process-wide list of these holders.
//
// Locks, always taken in this order: the holder list lock, a holder's exchange lock (`Lock`),
// a muxer's feed lock. The exchange lock is held for each whole exchange with the modems, so
// that frames of different clients never interleave on the line. The client count, the status
// and the port's settings sit under a state lock of their own, which is only ever held briefly:
// opening another port, joining a port or reading its status never waits for an exchange.
#include "ComPort2006.h"
#include "Sync.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Enters the section for its own lifetime; a missing section is no lock.
class TMCSAutoReleaser {
public:
    explicit TMCSAutoReleaser(TCriticalSection* section);
    ~TMCSAutoReleaser();
    TMCSAutoReleaser(const TMCSAutoReleaser&) = delete;
    TMCSAutoReleaser& operator=(const TMCSAutoReleaser&) = delete;

private:
    TCriticalSection* FSection;
};

// What the status reply and the port list show of a held port.
struct TPortStatus {
    std::string PortName;   // "COM3"
    std::string StatusText; // "Closed", "Open", "Open_x2"
    std::string BaudRate;   // "9600"
    std::string Settings;   // "8N1"
};

// A client of a held port, told when the port's device is lost. Called on whichever thread found
// the loss, with the holder's locks held: it must neither wait nor take a holder's lock.
class TPortLossListener {
public:
    virtual ~TPortLossListener() = default;
    virtual void PortLost(const std::string& notice) = 0;
};

// "8N1": data bits, parity letter, stop bits of the port's settings.
std::string PortSettingsText(const TSerialPort& port);

class TCommPortHolder {
public:
    // The port of a name that PortNumberFromName rejects is never created: such a holder cannot
    // open anything.
    explicit TCommPortHolder(const std::string& portName);
    // Closes the port and logs "Com Port COMn Closed".
    ~TCommPortHolder();
    TCommPortHolder(const TCommPortHolder&) = delete;
    TCommPortHolder& operator=(const TCommPortHolder&) = delete;

    // One client more or less; the new client count.
    int32_t Addref();
    int32_t Release();
    // The clients told when the port's device is lost.
    void AddLossListener(TPortLossListener* listener);
    void RemoveLossListener(TPortLossListener* listener);
    // With the exchange lock held: when the port's device has gone, logs it, closes the port and
    // tells every client; true when it had gone.
    bool CloseIfLost();
    // CloseIfLost unless an exchange holds the port, which then finds the loss itself.
    void CloseIfLostAndIdle();
    int32_t GetClientCount() const;
    // Whether the port was open when the exchange lock's holder last looked.
    bool IsPortOpen() const;
    // Brings the port's StatusText up to date with the client count and whether the port is
    // open. Called with the exchange lock held, since it looks at the port itself.
    void GetStatusText();
    TPortStatus GetPortStatus() const;

    // "COM" + the port's number.
    const std::string& GetPortName() const { return FPortName; }
    // Null for a holder without a port. Used under the exchange lock.
    TSerialPort* GetPort() const { return FPort.get(); }

    // Held for every whole exchange with the modems and while the port is opened.
    TCriticalSection Lock;
    // Seconds left before a holder without clients is destroyed; 0 destroys it when its last
    // client leaves. Guarded by the holder list lock.
    int32_t Countdown = 0;

private:
    friend class TCommPortMuxer;
    // Runs a change of the port's settings under the state lock (the exchange lock is held).
    template <typename Change>
    void ChangeSettings(Change change)
    {
        std::lock_guard<std::mutex> guard(FStateLock);
        change(*FPort);
    }
    void UpdateStatusLocked();

    std::string FPortName;
    std::unique_ptr<TSerialPort> FPort;
    mutable std::mutex FStateLock;
    int32_t FClientCount = 0;
    std::vector<TPortLossListener*> FLossListeners;
    // Whether the port was open when the exchange lock's holder last looked.
    bool FPortOpen = false;
};

// Compares a holder's port name with the one carried.
struct CommIs {
    std::string Name;
    bool operator()(const TCommPortHolder* holder) const;
};

// The holders in the order of their creation; every access under HolderListLock().
std::vector<TCommPortHolder*>& holder_vector();
TCriticalSection& HolderListLock();

// The first holder of the port name, letter case counting; null when there is none. Called
// with the holder list lock held.
TCommPortHolder* FindHolder(const std::string& portName);
// Takes the holder out of the list under its own lock, then destroys it, closing its port.
// Called with the holder list lock held, for a holder without clients.
void DestroyHolder(TCommPortHolder* holder);
