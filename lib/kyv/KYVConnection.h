#pragma once
// The settings of one connection to modems: how the serial server or the frame port is reached,
// which serial port the server opens, how long to wait and how requests are addressed. A plain
// value, copied freely; its settings text is how system, network and modem files store it.
#include <cstdint>
#include <string>

enum TKYVConnectionStyle : uint8_t {
    csLocalServer = 0,  // the serial server on this machine
    csRemoteServer = 1, // a serial server on another host
    csDirectPort = 2,   // a TCP port that carries frames directly
};

enum TKYVConnectionMode : uint8_t {
    cmNetwork = 0, // requests are addressed through the network's master modem
    cmOwn = 1,     // the modem has a connection of its own; requests carry no addressing
};

class TKYVConnection {
public:
    TKYVConnection();

    // Twelve key=value lines ended by CR LF, every byte written as a backslash and two hex
    // digits; the password sealed. Raises Exception only when a password cannot be sealed.
    std::string GetSettingsText() const;
    // Accepts the escaped form and plain lines; keys ignore letter case; never raises.
    void SetSettingsText(const std::string& text);
    std::string StoreSettings();
    // Password lines compare by the password they carry, not by its sealed form.
    bool IsModified() const;
    bool IsValid() const;
    // Address:IPPort, and :SerialPort unless the style is csDirectPort or the port is empty.
    std::string GetAddressText() const;
    // Takes host, TCP port and serial port from an address text "host:port[:serial port]": with
    // two or more parts the host and the port (0 when no number), with exactly three also the
    // serial port. One part changes nothing; every other setting stays.
    void SetFromAddressText(const std::string& text);

    std::string StoredSettings;
    TKYVConnectionStyle ConnectionStyle = csLocalServer;
    bool LinkOnly = true;
    TKYVConnectionMode ConnectionMode = cmNetwork;
    bool PasswordEnabled = false;
    bool Online = false;
    int32_t Timeout = 3000;        // ms: connect, every read, every reply
    int32_t OnlineTimeout = 10000; // ms: kept with the settings only
    int32_t IPPort = 55555;
    uint16_t MasterAddress = 1;
    std::string Password;
    std::string Address = "localhost";
    std::string PasswordTrigger;
    std::string SerialPort = "COM1";
    std::string SerialBPS = "9600";
    std::string SerialSettings = "8N1";
};
