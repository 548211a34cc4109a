/*
 * Builds the map from COM port names to device paths, taken from the Devices section of an INI
 * file or, when that section is missing, proposed from the device folder. A proposal runs from a
 * folder listing through NumberedDevices, which filters and sorts, and for ttyS names through
 * HasUart; a device's position in the result becomes its COM number. The Load that takes a
 * TMemIniFile changes the file in memory and reports this through proposed, and its two callers
 * here do the saving. One lets a failed save through, while ComDeviceMapInForce traces it and
 * still returns the map.
 */
#include "ComDeviceSettings.h"

#include "ConfigFolder.h"
#include "SysUtils.h"
#include "DebugTrace.h"
#include "Exception.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr char kDevices[] = "Devices";
constexpr int kHighestPortNumber = 255;

struct TNumberedDevice {
    int Number;
    std::string Name;
};

// A folder that cannot be opened gives an empty list, which later means no proposal rather than an
// error. The names come in the order readdir gives them, with "." and ".." among them;
// NumberedDevices drops those and does the sorting.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
        names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

// The devices named prefix + decimal number, by number.
std::vector<std::string> NumberedDevices(const std::vector<std::string>& entries, const std::string& prefix)
{
    std::vector<TNumberedDevice> found;
    for (const std::string& name : entries) {
        // At most four digits may follow the prefix, which keeps std::stoi below from overflowing.
        // "ttyUSB12" passes with the digits "12", the bare "ttyS" has none, and "ttySAC0" is
        // dropped by the digit test because "AC0" is no number.
        if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 4)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.push_back({std::stoi(digits), name});
    }
    // Sorting by number puts ttyUSB2 before ttyUSB10, where sorting by text would swap them.
    std::sort(found.begin(), found.end(),
              [](const TNumberedDevice& a, const TNumberedDevice& b) { return a.Number < b.Number; });
    std::vector<std::string> names;
    for (const TNumberedDevice& device : found)
        names.push_back(device.Name);
    return names;
}

// The kernel gives every possible ttyS a device; only those with a UART type other than
// unknown (0) have a port behind them.
bool HasUart(const TDeviceFolders& folders, const std::string& name)
{
    // A missing or unreadable type file fails the extraction and counts as no UART.
    std::ifstream typeFile(folders.TtyClassFolder + "/" + name + "/type");
    int type = 0;
    return typeFile >> type && type != 0;
}

bool Exists(const std::string& path)
{
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    struct stat info{};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

} // namespace

std::vector<std::string> ProposeComDevices(const TDeviceFolders& folders)
{
    const std::vector<std::string> entries = FolderEntries(folders.DeviceFolder);
    std::vector<std::string> devices;
    // The order of the prefixes decides the port names: with ttyUSB0, ttyUSB1 and ttyACM0 present,
    // ttyACM0 comes third and Load names it COM3.
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& name : NumberedDevices(entries, prefix)) {
            if (std::string(prefix) != "ttyS" || HasUart(folders, name))
                devices.push_back(folders.DeviceFolder + "/" + name);
        }
    }
    return devices;
}

TComDeviceSettings::TComDeviceSettings(std::map<std::string, std::string> devices) : FDevices(std::move(devices)) {}

std::shared_ptr<const TComDeviceSettings> TComDeviceSettings::Load(TSettingsStore& store,
                                                                   const TDeviceFolders& folders)
{
    TMemIniFile file(store.FileName());
    bool proposed = false;
    auto devices = Load(file, folders, proposed);
    if (proposed) {
        // On a first start the settings folder may not exist yet, so it is made before the file is
        // written.
        EnsureFolderExists(store.FileName().substr(0, store.FileName().rfind('/')));
        file.UpdateFile();
    }
    return devices;
}

std::shared_ptr<const TComDeviceSettings> TComDeviceSettings::Load(TMemIniFile& store, const TDeviceFolders& folders,
                                                                   bool& proposed)
{
    std::map<std::string, std::string> devices;
    proposed = false;
    // A section that exists but is empty counts as a choice already made: it gives an empty map
    // and no proposal.
    if (!store.SectionExists(kDevices)) {
        const std::vector<std::string> machine = ProposeComDevices(folders);
        // Index 0 becomes port 1, and devices beyond the highest port number are left out. With no
        // devices the loop writes nothing, so the section stays missing and proposed stays false.
        for (size_t i = 0; i < machine.size() && i < kHighestPortNumber; ++i) {
            const std::string name = PortNameFromNumber(static_cast<int>(i) + 1);
            store.WriteString(kDevices, name, machine[i]);
            devices[name] = machine[i];
            proposed = true;
        }
        return std::make_shared<const TComDeviceSettings>(std::move(devices));
    }
    TStringList names;
    store.ReadSection(kDevices, names);
    for (const std::string& name : names) {
        // Keys are held in upper case, so an entry "com3" is found as COM3. The value is still
        // read by the name as it stands in the file.
        const std::string portName = UpperCase(name);
        const std::string device = store.ReadString(kDevices, name, "");
        if (PortNumberFromName(portName) > 0 && !device.empty() && !devices.contains(portName))
            devices[portName] = device;
    }
    return std::make_shared<const TComDeviceSettings>(std::move(devices));
}

std::string TComDeviceSettings::DevicePath(const std::string& portName) const
{
    // The lookup compares exact text, so with a map made by Load the caller must pass the name in
    // upper case.
    const auto found = FDevices.find(portName);
    return found == FDevices.end() ? "" : found->second;
}

TStringList TComDeviceSettings::PresentPorts() const
{
    TStringList ports;
    for (const auto& [name, device] : FDevices) {
        if (Exists(device))
            ports.Add(name);
    }
    ports.Sort();
    return ports;
}

std::shared_ptr<const TComDeviceMap> ComDeviceMapInForce(const TDeviceFolders& folders)
{
    // An installed map wins before the settings file is touched.
    if (std::shared_ptr<const TComDeviceMap> installed = InstalledComDeviceMap())
        return installed;
    TMemIniFile file(TSettingsStore(PortovaSettingsKey).FileName());
    bool proposed = false;
    std::shared_ptr<const TComDeviceSettings> devices = TComDeviceSettings::Load(file, folders, proposed);
    if (proposed) {
        // Only the saving is guarded. The devices are already in the returned map, whereas a
        // failure to read the file, raised further up, reaches the caller.
        try {
            EnsureFolderExists(file.FileName().substr(0, file.FileName().rfind('/')));
            file.UpdateFile();
        } catch (const Exception& failure) {
            DebugPrint("Could not save the proposed serial devices: " + failure.Message);
        }
    }
    return devices;
}
