/*
 * Installs a device map of two pseudo-terminals and one absent device for as long as the object
 * lives, and builds the frames that tests compare with.
 */
#include "CommPortLines.h"

#include "TiraxBase.h"

#include <map>

TCommPortLines::TCommPortLines()
{
    InstallComDeviceMap(std::make_shared<TComDeviceSettings>(std::map<std::string, std::string>{
        {"COM1", Com1.DevicePath()}, {"COM12", Com12.DevicePath()}, {"COM5", Home.File("no-such-device")}}));
}

TCommPortLines::~TCommPortLines()
{
    // Removes the map, whose paths lead to pseudo-terminals owned by this object.
    InstallComDeviceMap(nullptr);
}

std::string LengthFrame(const std::string& payload)
{
    const uint16_t crc = TiraxBase::CountCRC(reinterpret_cast<const unsigned char*>(payload.data()),
                                             static_cast<uint32_t>(payload.size()), 0xFFFF, 0x1021, 1, 1, 0);
    // The length goes high byte first: 258 bytes give 01 02.
    return std::string{'\x02', static_cast<char>(payload.size() >> 8), static_cast<char>(payload.size() & 0xFF)}
        + payload + std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}
