#pragma once
// The serial server's settings in Portova/1.0.ini: [Settings] with the values of the settings
// pages, and one section per serial port of the port settings table ([COM1], ...). The fields
// hold texts, as the pages show them; where a number is needed, a field that holds none gives
// its default.
//
// "Password" holds the hash of the password that command clients must give; empty, nobody is
// asked. A plain text written into the file by hand is taken as the password; the server replaces
// it by its hash as it loads the settings. A password is only ever compared through its hash and
// never reaches a log.
#include "ComDeviceSettings.h"
#include "IniFile.h"
#include "PortSettingsTable.h"
#include "SettingsStore.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint16_t DefaultCommandPort = 55555;

struct TServerSettings {
    std::string CommandModePort = "55555";
    bool ExtraLogs = false;
    bool InUseTesting = false;
    std::string Timeout = "3000";
    bool KeepOpen = true;
    std::string KeepOpenTime = "15";
    std::string LogSize = "2000";
    // Client connections served at once; more are refused.
    std::string MaxConnections = "512";
    // The hash, or a plain password not yet saved.
    std::string Password;

    // The reply timeout in ms; 5000 when the field holds no number.
    int32_t GetTimeout() const;
    // 0 while keep-open is off, else KeepOpenSeconds().
    int32_t GetKeepOpenTime() const;
    // The keep-open time field; 15 when it holds no number.
    int32_t KeepOpenSeconds() const;
    // The log size field; 2000 when it holds no number.
    int32_t LogSizeLimit() const;
    // MaxConnections; 512 when it holds no number, at least 1.
    int32_t MaxConnectionCount() const;
    // The command port field; 55555 when it holds no port number (1 to 65535).
    uint16_t CommandPort() const;
    // "" while the command port field holds a port number; else CR LF and a sentence that says
    // what is wrong with it and which port is served instead (or that none is, when that port is
    // not among the ports listened on), for the messages after a load.
    std::string CommandPortNote(const std::vector<uint16_t>& listenedOn) const;
    // Whether clients must log in.
    bool HasPassword() const { return !Password.empty(); }
    // Whether the given text is the password, checked against its hash (a plain password is
    // hashed for it first); slow on purpose.
    bool PasswordMatches(const std::string& given) const;

    bool operator==(const TServerSettings&) const = default;
};

// Reads [Settings] and the sections of the ports that "Ports" lists, one row per listed port,
// from the file as read once.
void ReadServerSettings(const TMemIniFile& file, TServerSettings& settings, std::vector<TPortRow>& portRows);
void ReadServerSettings(const TSettingsStore& store, TServerSettings& settings, std::vector<TPortRow>& portRows);
// Writes [Settings] (a plain password as its hash), then the section of every valid port row,
// then "Ports" with the names of those rows. A row whose name is not "COM" and a number gets
// the message "Invalid Port name <name>, use COMx or COMxx" and is not saved; a row without a
// name is skipped. Sections of ports that left the table stay. The file is replaced once, with
// everything: when any value cannot be written, Exception is raised and the old file stays whole.
// Only the server's main thread writes this file.
void WriteServerSettings(TSettingsStore& store, const TServerSettings& settings, const std::vector<TPortRow>& portRows);

// The port name of a table cell as it is saved: trimmed and in upper case; "" when the name is
// not "COM" followed by digits only (a name that also becomes a section of the file).
std::string SavedPortName(const std::string& cell);
