#pragma once
// COM port names and the devices that stand for them. Names are "COM" followed by a number from
// 1 to 255 written without leading zeros; every other text names no port.
#include <memory>
#include <string>

// 1 to 255 for a port name, 0 for any other text ("com3", "COM0", "COM03", "COM256", "XYZ").
int PortNumberFromName(const std::string& name);

class TComDeviceMap {
public:
    virtual ~TComDeviceMap() = default;
    // The device of a port name; empty when the port has none.
    virtual std::string DevicePath(const std::string& portName) const = 0;
};

// Makes the map the one through which serial ports find their devices; an empty pointer leaves
// every port without a device.
void InstallComDeviceMap(std::shared_ptr<const TComDeviceMap> map);
