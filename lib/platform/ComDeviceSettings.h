#pragma once
// The [Devices] section of the serial server's settings: the device that stands for each COM
// port name (COM1=/dev/ttyUSB0). Names stay stable because the map is kept in the settings;
// when the section is missing, the machine's serial devices are proposed and saved.
#include "ComDeviceMap.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "StringList.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The serial server's settings, whose [Devices] section holds the map.
inline constexpr char PortovaSettingsKey[] = "Software\\Tirax\\Portova\\1.0";

// Where serial devices are looked for; tests give folders of their own.
struct TDeviceFolders {
    std::string DeviceFolder = "/dev";
    // Holds ttySn/type: the UART type of each ttyS device, 0 when none answers there.
    std::string TtyClassFolder = "/sys/class/tty";
};

// The machine's serial devices in the order they get names: ttyUSB*, then ttyACM*, then the
// ttyS* that have a UART, each group by number.
std::vector<std::string> ProposeComDevices(const TDeviceFolders& folders);

// Never changes once made, so connection threads read it without a lock.
class TComDeviceSettings : public TComDeviceMap {
public:
    // Port name ("COM1") to device path.
    explicit TComDeviceSettings(std::map<std::string, std::string> devices);

    // Reads [Devices] (names that are no port name are ignored, letter case of a name is not
    // significant). When the section is missing, the proposed devices become COM1, COM2, ...
    // and are saved; an empty proposal is not saved, so that a later start looks again. Raises
    // Exception when the proposal cannot be saved.
    static std::shared_ptr<const TComDeviceSettings> Load(TSettingsStore& store, const TDeviceFolders& folders);
    // The same from the file as read once: a proposal is written into the file, and `proposed`
    // says that the file wants saving.
    static std::shared_ptr<const TComDeviceSettings> Load(TMemIniFile& file, const TDeviceFolders& folders,
                                                          bool& proposed);

    std::string DevicePath(const std::string& portName) const override;
    // The names whose device exists now, sorted ignoring letter case (COM10 before COM2).
    TStringList PresentPorts() const;

private:
    std::map<std::string, std::string> FDevices;
};

// The map in force for a serial port: the installed one; with none installed, [Devices] of the
// serial server's settings as the server loads it (a proposal that cannot be saved is traced and
// used all the same). Raises Exception when the settings file cannot be read.
std::shared_ptr<const TComDeviceMap> ComDeviceMapInForce(const TDeviceFolders& folders = TDeviceFolders{});
