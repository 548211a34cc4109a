/*
 * Parses port names and connects a device map to the serial port lookup.
 */
#include "ComDeviceMap.h"

#include "ComPort2006.h"
#include "TextCommandParser.h"

#include <cctype>

int PortNumberFromName(const std::string& name)
{
    // "COM" alone gives no digits and so 0.
    const std::string digits = name.size() > 3 && name.compare(0, 3, "COM") == 0 ? name.substr(3) : "";
    if (digits.empty() || digits.size() > 3 || digits[0] == '0')
        return 0;
    int number = 0;
    for (const char digit : digits) {
        if (!std::isdigit(static_cast<unsigned char>(digit)))
            return 0;
        number = number * 10 + (digit - '0');
    }
    // Three digits can reach 999, so "COM256" is turned away here.
    return number <= 255 ? number : 0;
}

void InstallComDeviceMap(std::shared_ptr<const TComDeviceMap> map)
{
    if (!map) {
        SetComDeviceLookup(nullptr);
        return;
    }
    // The lambda's copy of the pointer keeps the map alive while installed.
    SetComDeviceLookup([map](int portNumber) { return map->DevicePath(PortNameFromNumber(portNumber)); });
}
