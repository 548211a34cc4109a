/*
 * Holds the server's state and ties the listener, the port table, the serial port holders and the
 * log together. LoadSettings puts a configuration in force: it reads the file, publishes settings,
 * devices and port rows, and then rebinds the listener, whose connection threads call back into
 * this object. A timer tick closes lost and idle ports and passes queued log lines to the host.
 * Settings, devices, log memo and password hash each have a lock of their own, and readers get
 * copies or shared pointers, so a reload can replace them while connections are being served.
 */
#include "ServerCore.h"

#include "CommPortHolder.h"
#include "ConfigFolder.h"
#include "KYVIdentifiers.h"
#include "PasswordHash.h"
#include "SerialDevice.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace {

// The message in CheckSettings spells this number out, so the two must change together; the same
// holds for the timeout below.
constexpr int32_t kLargestLogSize = 5000;
constexpr int32_t kSmallestAdvisedTimeoutMs = 3000;

// Null means that the list has no failure for the port, which BindListener takes as bound. The
// pointer leads into the caller's vector and must not outlive it.
const TTcpBindFailure* FailureOf(const std::vector<TTcpBindFailure>& failures, uint16_t port)
{
    const auto found = std::find_if(failures.begin(), failures.end(),
                                    [port](const TTcpBindFailure& failure) { return failure.Port == port; });
    return found == failures.end() ? nullptr : &*found;
}

// The status of the port while the server holds it.
std::optional<TPortStatus> HeldPortStatus(const std::string& portName)
{
    // Holders are destroyed under this lock, so it is held until the status has been copied.
    TMCSAutoReleaser listLock(&HolderListLock());
    const TCommPortHolder* holder = FindHolder(portName);
    if (!holder || !holder->GetPort())
        return std::nullopt;
    TPortStatus status = holder->GetPortStatus();
    // A status that names another port is not passed off as this one's; the caller falls back to
    // the table's values.
    if (status.PortName != portName)
        return std::nullopt;
    return status;
}

} // namespace

TServerCore::TServerCore(TServerHost& host, TDeviceFolders deviceFolders)
    : FHost(host), FDeviceFolders(std::move(deviceFolders)), FLog(std::make_shared<TServerLogQueue>()),
      FPasswordGate(std::thread::hardware_concurrency()),
      FDevices(std::make_shared<const TComDeviceSettings>(std::map<std::string, std::string>{})),
      FLogMemo{"TIRAX Serial Server ready."}
{
    SetServerLog(FLog);
    // The handlers capture this object, so the listener has to be stopped before its members are
    // destroyed.
    FListener.SetOnConnect([this](TTcpConnection& connection) { IdTCPServer1Connect(connection); });
    FListener.SetOnExecute([this](TTcpConnection& connection) { IdTCPServer1Execute(connection); });
}

TServerCore::~TServerCore()
{
    // Closing the gate first wakes the queued password checks, so the listener's stop does not
    // wait for them. Ports follow once their clients are gone.
    FPasswordGate.Close();
    FListener.Stop();
    CloseUnusedPorts();
    // A log that someone else has installed since then is left in place.
    if (GetServerLog() == FLog)
        SetServerLog(nullptr);
    InstallComDeviceMap(nullptr);
}

void TServerCore::LogLine(const std::string& text) { FLog->LogLine(text); }

void TServerCore::LogDetail(const std::string& text) { FLog->LogDetail(text); }

void TServerCore::QueueLogLine(const std::string& text) { FLog->QueueLogLine(text); }

std::vector<std::string> TServerCore::GetLogLines() const
{
    std::lock_guard<std::mutex> guard(FLogMemoLock);
    return {FLogMemo.begin(), FLogMemo.end()};
}

TServerSettings TServerCore::GetSettings() const
{
    std::lock_guard<std::mutex> guard(FSettingsLock);
    return FSettings;
}

void TServerCore::SetSettings(const TServerSettings& settings)
{
    std::lock_guard<std::mutex> guard(FSettingsLock);
    FSettings = settings;
    // Set under the same lock, so that with overlapping calls the log's detail mode matches the
    // settings stored last.
    FLog->SetDetailed(settings.ExtraLogs);
}

int32_t TServerCore::GetTimeout() const { return GetSettings().GetTimeout(); }

int32_t TServerCore::GetKeepOpenTime() const { return GetSettings().GetKeepOpenTime(); }

bool TServerCore::IsInUseTesting() const { return GetSettings().InUseTesting; }

bool TServerCore::IsPasswordSet() const { return GetSettings().HasPassword(); }

bool TServerCore::CheckPassword(const std::string& peerAddress, const std::string& given)
{
    // The password is read when the gate admits the check, not when the caller starts to wait, so
    // a change made meanwhile counts.
    return FPasswordGate.Check(peerAddress, [&] {
        std::string hash;
        {
            // A password typed into the settings page and not saved yet is hashed once, here.
            const std::string password = GetSettings().Password;
            std::lock_guard<std::mutex> guard(FPasswordHashLock);
            // FHashedPassword is the text that the cached hash was made from, so a changed
            // password is noticed here. The lock is held while hashing: checks that arrive
            // together wait for one result instead of each computing it.
            if (password != FHashedPassword || FPasswordHash.empty()) {
                FPasswordHash = IsPasswordHash(password) ? password : HashPassword(password);
                FHashedPassword = password;
            }
            hash = FPasswordHash;
        }
        // Verified after the hash lock is released, so that checks from different addresses can
        // run side by side.
        return VerifyPassword(hash, given);
    });
}

std::string TServerCore::GetPortSetting(const std::string& portName, int column) const
{
    return FPortTable.GetPortSetting(portName, column);
}

std::string TServerCore::GetPortDefaults(const std::string& portName) const
{
    return FPortTable.GetPortDefaults(portName);
}

std::string TServerCore::GetMappedPort(int localPort) const { return FPortTable.GetMappedPort(localPort); }

std::shared_ptr<const TComDeviceSettings> TServerCore::Devices() const
{
    // The shared pointer keeps a caller's device map alive even when LoadDevices puts another in
    // its place meanwhile.
    std::lock_guard<std::mutex> guard(FDevicesLock);
    return FDevices;
}

std::string TServerCore::GetSerialPortList() const { return Devices()->PresentPorts().CommaText(); }

bool TServerCore::IsPortInUse(const std::string& portName) const
{
    // Tests by opening the device for a moment. A failed open means in use, while an exception,
    // from the path lookup or the device, means not in use.
    try {
        SerialDevice device;
        if (!device.Open(Devices()->DevicePath(portName)))
            return true;
        device.Close();
        return false;
    } catch (...) {
        return false;
    }
}

void TServerCore::FillPortGrid(const std::string& text) { FHost.FillPortGrid(text); }

std::string TServerCore::GetPortStatusLine(const std::string& portName, bool quick) const
{
    const std::string tableFields = "," + GetPortSetting(portName, pcIPPort) + "," +
                                    GetPortSetting(portName, pcDescription);
    // A port with a holder's status is answered from it, speed and settings included, so the open
    // test below is left to the other ports.
    if (const std::optional<TPortStatus> held = HeldPortStatus(portName))
        return held->StatusText + "," + held->BaudRate + "," + held->Settings + tableFields;
    std::string status = "unknown";
    if (!quick && IsInUseTesting())
        status = IsPortInUse(portName) ? "InUse" : "Available";
    // For a port without a row in the table, a quick query gives unknown,9600,8N1,0,"" with the
    // table's defaults.
    return status + "," + GetPortSetting(portName, pcSpeed) + "," + GetPortSetting(portName, pcSettings) +
           tableFields;
}

std::string TServerCore::GetPortStatusLines(bool quick) const
{
    TStringList ports;
    ports.SetCommaText(GetSerialPortList());
    std::string lines;
    for (const std::string& port : ports)
        lines += port + "," + GetPortStatusLine(port, quick) + "\r\n";
    return lines;
}

// A proposed map that cannot be saved is still the map in force: the next start proposes again.
void TServerCore::LoadDevices(TMemIniFile& file)
{
    bool proposed = false;
    auto devices = TComDeviceSettings::Load(file, FDeviceFolders, proposed);
    if (proposed)
        SaveLoadedFile(file, "the proposed serial devices");
    // Must come before the move below, which leaves the local pointer null.
    InstallComDeviceMap(devices);
    std::lock_guard<std::mutex> guard(FDevicesLock);
    FDevices = std::move(devices);
}

void TServerCore::SaveLoadedFile(const TMemIniFile& file, const std::string& what)
{
    try {
        // The folder is the part of the name before the last slash. A failure here or in the write
        // is only logged, so loading goes on with the values in memory.
        EnsureFolderExists(file.FileName().substr(0, file.FileName().rfind('/')));
        file.UpdateFile();
    } catch (const std::exception& failure) {
        LogLine("Could not save " + what + " in the settings: " + failure.what());
    }
}

void TServerCore::LoadSettings()
{
    TMemIniFile file(TSettingsStore(PortovaSettingsKey).FileName());
    TServerSettings settings;
    std::vector<TPortRow> portRows;
    ReadServerSettings(file, settings, portRows);
    // A password written into the file by hand does not stay there in clear text.
    if (settings.HasPassword() && !IsPasswordHash(settings.Password)) {
        // Replaced in memory as well, so the hash is in force even when the file cannot be
        // written.
        settings.Password = HashPassword(settings.Password);
        file.WriteString("Settings", "Password", settings.Password);
        SaveLoadedFile(file, "the password's hash");
    }
    SetSettings(settings);
    FLogSizeLimit = settings.LogSizeLimit();
    LoadDevices(file);
    LogLine(TKYVIdentifiers::GetIdFileInfoText());
    // The table must be filled before BindListener, which takes the raw IP ports from it.
    FPortTable.SetPortRows(portRows);
    BindListener(settings);
}

// Every port is bound on its own: one that cannot be bound is reported and the others are
// served. Exactly the ports of these settings are listened on afterwards.
void TServerCore::BindListener(const TServerSettings& settings)
{
    const uint16_t commandPort = settings.CommandPort();
    const std::vector<TRawMapping> mappings = FPortTable.GetRawMappings();
    std::vector<uint16_t> ports{commandPort};
    for (const TRawMapping& mapping : mappings)
        ports.push_back(mapping.IPPort);

    // The listener stops as a whole, so every earlier mapping is reported as removed, even one
    // that is bound again below.
    for (const uint16_t port : FRawPortsBound)
        LogLine("Removed RAW port mapping on IP port " + IntToStr(port));
    FRawPortsBound.clear();
    // Checks queued by the connections that end now must not hold up their ending.
    FPasswordGate.Close();
    FListener.Stop();
    // Reopened before the listener starts; otherwise the first new command connections would have
    // their password checks refused.
    FPasswordGate.Open();
    const std::vector<TTcpBindFailure> failures = FListener.Start(ports);

    for (const TRawMapping& mapping : mappings) {
        if (FailureOf(failures, mapping.IPPort)) {
            LogLine("Could not start listening to IP port " + IntToStr(mapping.IPPort));
        } else {
            LogLine("Accepting Raw KYV connections for " + mapping.PortName + " on IP port " + IntToStr(mapping.IPPort));
            // Only ports that were bound are remembered, so the next rebind reports the removal of
            // these alone.
            FRawPortsBound.push_back(mapping.IPPort);
        }
    }
    if (settings.HasPassword() && !FRawPortsBound.empty())
        LogLine("A password is set: Raw KYV connections are accepted from loopback addresses only");
    if (const TTcpBindFailure* failure = FailureOf(failures, commandPort)) {
        TiraxBase::ShowErrorMessage(failure->Message);
        LogLine("Could not start server, is another instance already running?");
        LogLine("Server inactive. Please close all instances and retry.");
    } else {
        LogLine("Accepting Command connections on IP port " + IntToStr(commandPort));
    }
}

void TServerCore::SaveSettings()
{
    TSettingsStore store(PortovaSettingsKey);
    std::vector<TPortRow> rows = FPortTable.GetRows();
    // The header is no setting and is taken off the copy; the empty last row is passed on with the
    // others.
    rows.erase(rows.begin());
    WriteServerSettings(store, GetSettings(), rows);
}

void TServerCore::CheckSettings()
{
    TServerSettings settings = GetSettings();
    // Too large a log size is corrected, while a short timeout only brings advice: 8000 lines
    // become 5000, but a timeout of 2000 stays. Exactly 5000 and 3000 pass without a message.
    if (StrToInt(settings.LogSize) > kLargestLogSize) {
        settings.LogSize = IntToStr(kLargestLogSize);
        SetSettings(settings);
        TiraxBase::ShowInfoMessage("Maximum log size is 5000 lines. The value is now 5000. Saving will proceed.");
    }
    if (StrToInt(settings.Timeout) < kSmallestAdvisedTimeoutMs)
        TiraxBase::ShowInfoMessage("The smallest recommended timeout is 3000 ms. A longer timeout helps when replies "
                                   "from the modems go missing.");
}

void TServerCore::ButtonSaveClick()
{
    if (!TiraxBase::AskYesNo("All connections will be terminated, Continue?", 0))
        return;
    // The order matters: a corrected log size has to be in the settings before they are saved, and
    // loading them again then puts in force what was written and rebinds the listener.
    CheckSettings();
    SaveSettings();
    LoadSettings();
    FillPortGrid("");
    TiraxBase::ShowInfoMessage("Settings saved" + GetSettings().CommandPortNote(ListenerPorts()));
}

void TServerCore::ButtonCancelClick()
{
    if (!TiraxBase::AskYesNo("All connections will be terminated, Continue?", 0))
        return;
    // Reading the stored settings again discards unsaved edits, those of the port table included.
    // It also restarts the listener, hence the question above.
    LoadSettings();
    FillPortGrid("");
    TiraxBase::ShowInfoMessage("Settings restored from registry" + GetSettings().CommandPortNote(ListenerPorts()));
}

void TServerCore::Timer1Timer()
{
    CloseLostPorts();
    CloseIdlePorts(GetSettings());
    // Moved last, so that lines queued during the two closing steps can reach the host in the same
    // tick.
    MoveQueuedLogLines();
}

// A holder in use has its countdown renewed; one without clients counts down and is destroyed
// when it reaches exactly 0, at most one per tick. While keep-open is off nothing counts down.
void TServerCore::CloseIdlePorts(const TServerSettings& settings)
{
    if (!settings.KeepOpen)
        return;
    const int32_t keepOpenSeconds = settings.KeepOpenSeconds();
    std::lock_guard<TCriticalSection> listGuard(HolderListLock());
    for (TCommPortHolder* holder : holder_vector()) {
        if (holder->GetClientCount() > 0) {
            // With 30 here, the holder is destroyed on the 30th tick in a row without clients.
            holder->Countdown = keepOpenSeconds;
        } else if (--holder->Countdown == 0) {
            DestroyHolder(holder);
            // The loop must not go on, since destroying a holder may change the vector it walks
            // through.
            return;
        }
    }
}

// A port whose device went while nobody was using it is closed here, so that its clients hear of
// it and the next open opens the device afresh. A port in an exchange is left to the exchange.
void TServerCore::CloseLostPorts()
{
    std::lock_guard<TCriticalSection> listGuard(HolderListLock());
    for (TCommPortHolder* holder : holder_vector())
        holder->CloseIfLostAndIdle();
}

// Once the listener has stopped no client is left, and ports kept open for later clients are
// closed with the server that would have served them.
void TServerCore::CloseUnusedPorts()
{
    std::lock_guard<TCriticalSection> listGuard(HolderListLock());
    std::vector<TCommPortHolder*>& holders = holder_vector();
    // Runs from the last index down to 0, so a holder that leaves the vector does not shift those
    // still to be visited.
    for (size_t i = holders.size(); i-- > 0;) {
        if (holders[i]->GetClientCount() == 0)
            DestroyHolder(holders[i]);
    }
}

void TServerCore::MoveQueuedLogLines()
{
    const std::vector<std::string> added = FLog->TakeLines();
    size_t removed = 0;
    {
        std::lock_guard<std::mutex> guard(FLogMemoLock);
        const int64_t lines = static_cast<int64_t>(FLogMemo.size());
        const int64_t limit = FLogSizeLimit;
        if (lines > limit) {
            // Removes the excess and a tenth of the limit on top, so that the memo is not trimmed
            // again for every new line. With a limit of 1000 and 1050 lines, 100 + 50 = 150 go and
            // 900 stay. The clamp keeps the count within the lines there are. New lines are added
            // afterwards, so the memo can exceed the limit until a later tick.
            removed = static_cast<size_t>(std::clamp<int64_t>(limit / 10 + (lines - limit), 0, lines));
            FLogMemo.erase(FLogMemo.begin(), FLogMemo.begin() + static_cast<std::ptrdiff_t>(removed));
        }
        FLogMemo.insert(FLogMemo.end(), added.begin(), added.end());
    }
    // Called after the memo lock is released, so that the host can call GetLogLines from here. The
    // removed count refers to the oldest lines, taken off before the added ones were appended.
    if (removed > 0 || !added.empty())
        FHost.LogChanged(removed, added);
}

void TServerCore::StopListener()
{
    FPasswordGate.Close();
    FListener.Stop();
    // Cleared without log lines, so a later BindListener does not report these ports as removed;
    // it also reopens the gate closed above.
    FRawPortsBound.clear();
    CloseUnusedPorts();
}

std::vector<uint16_t> TServerCore::ListenerPorts() const { return FListener.BoundPorts(); }
