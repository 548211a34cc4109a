#pragma once
// The serial server without its window: the settings in force, the port settings table, the log
// queue and the log, the TCP listener of the command port and the raw ports, the machine's
// serial ports, and the one-second tick that closes idle ports and moves queued log lines into
// the log. A host shows it: the server window, or the console of `portova --hidden`.
//
// Threads: the settings in force, the table, the log queue, the port map, the admitted
// connections and the password's hash each have a lock of their own and serve any thread; none
// is held while another is taken. Loading, saving and the tick belong to the host's main thread
// (the console's tick thread counts as that for the tick); the tick never waits for an exchange.
#include "ComDeviceSettings.h"
#include "PasswordGate.h"
#include "PortSettingsTable.h"
#include "ServerLogQueue.h"
#include "ServerSettings.h"
#include "TcpServer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class TCommPortMuxer;

class TServerHost {
public:
    virtual ~TServerHost() = default;
    // The tick took `removed` lines from the front of the log and appended `added`, oldest first.
    virtual void LogChanged(size_t removed, const std::vector<std::string>& added) = 0;
    // The port list wants filling again: all of it for an empty text, else the row of the port
    // whose name begins the text ("COM3,..."). Any thread: the host hands the request to its own
    // thread and returns at once.
    virtual void FillPortGrid(const std::string& text) = 0;
};

class TServerCore {
public:
    // Installs its log queue as the server log. Loads nothing yet: see LoadSettings.
    explicit TServerCore(TServerHost& host, TDeviceFolders deviceFolders = {});
    // Stops the listener, which ends every connection, and closes the ports kept open.
    ~TServerCore();
    TServerCore(const TServerCore&) = delete;
    TServerCore& operator=(const TServerCore&) = delete;

    // The log queue (any thread).
    void LogLine(const std::string& text);
    void LogDetail(const std::string& text);
    void QueueLogLine(const std::string& text);
    // The log as its host shows it: "TIRAX Serial Server ready." and the lines moved in since.
    std::vector<std::string> GetLogLines() const;

    // The settings in force (any thread): what the settings pages hold, saved or not.
    TServerSettings GetSettings() const;
    void SetSettings(const TServerSettings& settings);
    int32_t GetTimeout() const;
    // 0 while keep-open is off.
    int32_t GetKeepOpenTime() const;
    bool IsInUseTesting() const;
    // Whether command clients must give the password.
    bool IsPasswordSet() const;
    // Whether the text, from a client at the peer address, is the password, checked against its
    // hash. Checks are admitted by the password gate: false without a check once the listener
    // stops.
    bool CheckPassword(const std::string& peerAddress, const std::string& given);
    // Whether the listener is stopping, so that password checks are refused.
    bool IsStopping() { return FPasswordGate.IsClosed(); }

    // How long a command client may take to answer the password prompt.
    int LoginTimeoutMs = 60000;

    // The port settings table (any thread); the settings pages edit it in place.
    TPortSettingsTable& PortSettings() { return FPortTable; }
    std::string GetPortSetting(const std::string& portName, int column) const;
    std::string GetPortDefaults(const std::string& portName) const;
    std::string GetMappedPort(int localPort) const;

    // The ports of [Devices] whose device exists, as comma text sorted by name (any thread).
    std::string GetSerialPortList() const;
    // Whether another program has the port's device open; a port without a device counts as in
    // use (any thread).
    bool IsPortInUse(const std::string& portName) const;
    // Asks the host to fill the port list again (any thread).
    void FillPortGrid(const std::string& text);
    // The status of one port as the port list and "portstatus" show it, without the port name:
    // status, speed, character settings, raw IP port, description in double quotes. The status
    // is the holder's ("Closed", "Open", "Open_x2") while the server holds the port, else
    // "unknown" when quick or when the in-use test is off, else "InUse" or "Available"
    // (any thread).
    std::string GetPortStatusLine(const std::string& portName, bool quick) const;
    // For every port of GetSerialPortList: its name, a comma and its status, then CR LF.
    std::string GetPortStatusLines(bool quick) const;

    // Reads the settings file once, with the device map; a plain password is replaced by its
    // hash, in force and in the file at once. Logs the identifier file's information and binds
    // the command port and every raw port afresh (ending the connections served so far). What
    // cannot be saved is logged and used.
    void LoadSettings();
    // Writes the settings in force and the table.
    void SaveSettings();
    // Caps the log size at 5000 and advises on a short timeout; raises EConvertError when the
    // log size or the timeout field holds no number.
    void CheckSettings();
    // "Apply and Save settings" and "Cancel changes", each after the user's confirmation.
    void ButtonSaveClick();
    void ButtonCancelClick();
    // The one-second tick: closes the ports whose device was lost, counts down the ports kept
    // open without clients and closes at most one of them, then trims the log and moves the
    // queued lines into it.
    void Timer1Timer();
    // The tick's log step alone.
    void MoveQueuedLogLines();
    // Stops serving; every connection ends, and the ports kept open for later clients close.
    void StopListener();
    // The ports listened on.
    std::vector<uint16_t> ListenerPorts() const;

    // The connect and serve steps of every accepted connection (connection threads).
    void IdTCPServer1Connect(TTcpConnection& connection);
    void IdTCPServer1Execute(TTcpConnection& connection);

private:
    std::shared_ptr<const TComDeviceSettings> Devices() const;
    void LoadDevices(TMemIniFile& file);
    void BindListener(const TServerSettings& settings);
    // Saves the file as the load changed it; a failure is logged, naming what was to be kept.
    void SaveLoadedFile(const TMemIniFile& file, const std::string& what);
    void CloseLostPorts();
    // The connect step's admission: false, with a log line, for a connection over the limit.
    bool Admit(TTcpConnection& connection);
    void Dismiss(TTcpConnection& connection);
    bool IsAdmitted(TTcpConnection& connection);
    // The greeting of a command connection, or the log line of a raw one.
    void Greet(TTcpConnection& connection);
    void CloseIdlePorts(const TServerSettings& settings);
    void CloseUnusedPorts();
    // Whether a raw port may serve this peer: while a password is set, raw ports, which cannot
    // ask for it, serve only this machine.
    bool AcceptsRawPeer(const TTcpConnection& connection) const;
    // Relays the frames of a raw connection to its serial port until the client has gone.
    void ServeRawConnection(TTcpConnection& connection);
    void RelayRawFrames(TTcpConnection& connection, TCommPortMuxer& portUse);

    TServerHost& FHost;
    const TDeviceFolders FDeviceFolders;
    const std::shared_ptr<TServerLogQueue> FLog;

    mutable std::mutex FSettingsLock;
    TServerSettings FSettings;
    TPasswordGate FPasswordGate;
    // The hash that checks compare with, and the password it was made from.
    std::mutex FPasswordHashLock;
    std::string FHashedPassword;
    std::string FPasswordHash;

    std::mutex FAdmittedLock;
    std::set<const TTcpConnection*> FAdmitted;

    TPortSettingsTable FPortTable;

    mutable std::mutex FDevicesLock;
    std::shared_ptr<const TComDeviceSettings> FDevices;

    // The log and its size limit, kept by the tick.
    mutable std::mutex FLogMemoLock;
    std::deque<std::string> FLogMemo;
    std::atomic<int32_t> FLogSizeLimit{2000};

    // Raw ports bound by the last load; main thread.
    std::vector<uint16_t> FRawPortsBound;
    TTcpServer FListener;
};
