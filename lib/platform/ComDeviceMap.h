#pragma once
// COM port names and the devices that stand for them. Names are "COM" followed by a number from
// 1 to 255 written without leading zeros; every other text names no port. The serial server and
// the component package's serial port find their devices through the one map installed here.
//
// Threads: any thread; one lock guards the installed map, and a map never changes once made.
#include <memory>
#include <string>

// 1 to 255 for a port name, 0 for any other text ("com3", "COM0", "COM03", "COM256", "XYZ").
int PortNumberFromName(const std::string& name);
// "COM" and the number ("COM12").
std::string PortNameFromNumber(int number);

class TComDeviceMap {
public:
    virtual ~TComDeviceMap() = default;
    // The device of a port name; empty when the port has none.
    virtual std::string DevicePath(const std::string& portName) const = 0;
};

// Makes the map the one through which serial ports find their devices; an empty pointer leaves
// none installed.
void InstallComDeviceMap(std::shared_ptr<const TComDeviceMap> map);
// The installed map; empty when none is.
std::shared_ptr<const TComDeviceMap> InstalledComDeviceMap();
// The device of a port number through the installed map; empty when none is installed or the
// port has no device.
std::string ComDevicePath(int portNumber);
