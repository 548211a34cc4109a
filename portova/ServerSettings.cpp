/*
 * Moves the settings and the port rows between the ini file and their text fields, and turns those
 * texts into usable numbers. Reading builds one row per name in "Ports"; writing goes the other
 * way and gathers that list from the rows whose names pass SavedPortName. Most number fields are
 * normalised on both ways, while the command port stays as typed and is judged only when it is
 * asked for. The password is read as it stands and becomes a hash on writing.
 */
#include "ServerSettings.h"

#include "ConfigFolder.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <algorithm>

namespace {

constexpr char kSettings[] = "Settings";
constexpr int32_t kDefaultTimeoutMs = 3000;
// Applies to a field edited to hold no number while the settings are in force; saving such a field
// writes kDefaultTimeoutMs instead.
constexpr int32_t kTimeoutWithoutNumberMs = 5000;
constexpr int32_t kDefaultKeepOpenSeconds = 15;
constexpr int32_t kDefaultLogSize = 2000;
constexpr int32_t kDefaultMaxConnections = 512;

bool IsPortNumber(int32_t number) { return number >= 1 && number <= 65535; }

std::string NumberField(const TMemIniFile& store, const std::string& name, int32_t fallback)
{
    // Passing through an integer leaves plain number text in the field.
    return IntToStr(store.ReadInteger(kSettings, name, fallback));
}

// A missing key gives an empty cell, so a port listed in "Ports" without a section of its own
// still gets a row.
TPortRow ReadPortRow(const TMemIniFile& store, const std::string& portName)
{
    TPortRow row;
    row[pcName] = portName;
    row[pcSpeed] = store.ReadString(portName, "BPS", "");
    row[pcSettings] = store.ReadString(portName, "Settings", "");
    row[pcDescription] = store.ReadString(portName, "Description", "");
    row[pcIPPort] = store.ReadString(portName, "IPPort", "");
    return row;
}

void WritePortRow(TMemIniFile& file, const std::string& portName, const TPortRow& row)
{
    file.WriteString(portName, "BPS", row[pcSpeed]);
    file.WriteString(portName, "Settings", UpperCase(row[pcSettings]));
    file.WriteString(portName, "IPPort", row[pcIPPort]);
    file.WriteString(portName, "Description", row[pcDescription]);
}

// What the file keeps of the password: never the password itself.
std::string StoredPassword(const std::string& password)
{
    // An existing hash passes through unchanged, or a second save would hash the hash and lock
    // clients out; empty stays empty, which keeps logins off.
    return password.empty() || IsPasswordHash(password) ? password : HashPassword(password);
}

} // namespace

int32_t TServerSettings::GetTimeout() const { return StrToIntDef(Timeout, kTimeoutWithoutNumberMs); }

int32_t TServerSettings::GetKeepOpenTime() const { return KeepOpen ? KeepOpenSeconds() : 0; }

int32_t TServerSettings::KeepOpenSeconds() const { return StrToIntDef(KeepOpenTime, kDefaultKeepOpenSeconds); }

int32_t TServerSettings::LogSizeLimit() const { return StrToIntDef(LogSize, kDefaultLogSize); }

int32_t TServerSettings::MaxConnectionCount() const
{
    // The lower bound keeps a field of "0" or "-5" from refusing every client: both give 1, while
    // "abc" gives 512.
    return std::max(StrToIntDef(MaxConnections, kDefaultMaxConnections), 1);
}

bool TServerSettings::PasswordMatches(const std::string& given) const
{
    // A plain password is hashed anew on each call, which adds to the cost of the check itself.
    return VerifyPassword(IsPasswordHash(Password) ? Password : HashPassword(Password), given);
}

uint16_t TServerSettings::CommandPort() const
{
    // 0 lies outside the port range, so text without a number fails the same test as a bad number:
    // "abc" and "70000" both give 55555, "8080" gives 8080. The range test also makes the
    // narrowing cast lossless.
    const int32_t port = StrToIntDef(CommandModePort, 0);
    return IsPortNumber(port) ? static_cast<uint16_t>(port) : DefaultCommandPort;
}

std::string TServerSettings::CommandPortNote(const std::vector<uint16_t>& listenedOn) const
{
    int32_t port = 0;
    // Parsed again because CommandPort does not tell the two failures apart: "70000" is reported
    // as out of range, "abc" as no number.
    const bool number = TryStrToInt(CommandModePort, port);
    if (number && IsPortNumber(port))
        return "";
    const std::string fallback = IntToStr(CommandPort());
    const bool served = std::find(listenedOn.begin(), listenedOn.end(), CommandPort()) != listenedOn.end();
    return TiraxBase::CRLF + "The command port \"" + CommandModePort + "\" " +
           (number ? "is out of range (1 to 65535)" : "is no number") +
           (served ? ": the server uses port " + fallback + " instead."
                   : ": port " + fallback + ", which the server takes instead, cannot be used either.");
}

void ReadServerSettings(const TSettingsStore& store, TServerSettings& settings, std::vector<TPortRow>& portRows)
{
    ReadServerSettings(TMemIniFile(store.FileName()), settings, portRows);
}

void ReadServerSettings(const TMemIniFile& store, TServerSettings& settings, std::vector<TPortRow>& portRows)
{
    TStringList ports;
    // Names are taken as listed; SavedPortName checks them only when the rows are saved.
    ports.SetCommaText(store.ReadString(kSettings, "Ports", ""));
    settings.CommandModePort = store.ReadString(kSettings, "CommandModePort", "55555");
    settings.ExtraLogs = store.ReadBool(kSettings, "ExtraLogs", false);
    settings.InUseTesting = store.ReadBool(kSettings, "InUseTesting", false);
    settings.Timeout = NumberField(store, "Timeout", kDefaultTimeoutMs);
    settings.KeepOpen = store.ReadBool(kSettings, "KeepOpen", true);
    settings.KeepOpenTime = NumberField(store, "KeepOpenTime", kDefaultKeepOpenSeconds);
    settings.LogSize = NumberField(store, "LogSize", kDefaultLogSize);
    settings.MaxConnections = NumberField(store, "MaxConnections", kDefaultMaxConnections);
    settings.Password = store.ReadString(kSettings, "Password", "");

    portRows.clear();
    for (const std::string& port : ports)
        portRows.push_back(ReadPortRow(store, port));
}

// Every value goes into one copy of the file, which replaces the file at once: a value that
// cannot be written leaves the old file whole, and a save costs one write however many ports.
void WriteServerSettings(TSettingsStore& store, const TServerSettings& settings, const std::vector<TPortRow>& portRows)
{
    // Starting from the file's present content preserves the keys and sections that are not
    // written below.
    TMemIniFile file(store.FileName());
    file.WriteString(kSettings, "CommandModePort", settings.CommandModePort);
    file.WriteBool(kSettings, "ExtraLogs", settings.ExtraLogs);
    file.WriteBool(kSettings, "InUseTesting", settings.InUseTesting);
    file.WriteInteger(kSettings, "Timeout", StrToIntDef(settings.Timeout, kDefaultTimeoutMs));
    file.WriteBool(kSettings, "KeepOpen", settings.KeepOpen);
    file.WriteInteger(kSettings, "KeepOpenTime", settings.KeepOpenSeconds());
    file.WriteInteger(kSettings, "LogSize", settings.LogSizeLimit());
    file.WriteInteger(kSettings, "MaxConnections", settings.MaxConnectionCount());
    file.WriteString(kSettings, "Password", StoredPassword(settings.Password));

    TStringList ports;
    for (const TPortRow& row : portRows) {
        // Two rows with the same saved name share one section, so the values of the later row
        // remain.
        const std::string name = SavedPortName(row[pcName]);
        if (!name.empty()) {
            ports.Add(name);
            WritePortRow(file, name, row);
        } else if (!Trim(row[pcName]).empty()) {
            // The loop goes on after the message, so one bad name does not keep the other rows
            // from being saved.
            TiraxBase::ShowErrorMessage("Invalid Port name " + UpperCase(Trim(row[pcName])) + ", use COMx or COMxx");
        }
    }
    file.WriteString(kSettings, "Ports", UpperCase(ports.CommaText()));
    // The folder is the path before the last "/", so the file name must contain one; without it,
    // substr would return the whole name.
    EnsureFolderExists(store.FileName().substr(0, store.FileName().rfind('/')));
    file.UpdateFile();
}

std::string SavedPortName(const std::string& cell)
{
    const std::string name = UpperCase(Trim(cell));
    // The prefix test must come first: it guarantees the three characters that substr(3) needs,
    // which would throw on a shorter name. " com7 " gives "COM7", "COMX" gives "".
    if (!name.starts_with("COM") || !IsDecimalDigits(name.substr(3)))
        return "";
    return name;
}
