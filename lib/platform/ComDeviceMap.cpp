/*
 * Translates between port names and numbers, and keeps one process-wide device map behind a mutex,
 * through which ComDevicePath turns a number into a device.
 */
#include "ComDeviceMap.h"

#include <cctype>
#include <mutex>

namespace {

std::mutex installedLock;
std::shared_ptr<const TComDeviceMap> installedMap;

} // namespace

int PortNumberFromName(const std::string& name)
{
    const std::string digits = name.size() > 3 && name.compare(0, 3, "COM") == 0 ? name.substr(3) : "";
    // Three digits at most keep the number within 999, so it cannot overflow before the check
    // against 255.
    if (digits.empty() || digits.size() > 3 || digits[0] == '0')
        return 0;
    int number = 0;
    for (const char digit : digits) {
        if (!std::isdigit(static_cast<unsigned char>(digit)))
            return 0;
        number = number * 10 + (digit - '0');
    }
    return number <= 255 ? number : 0;
}

std::string PortNameFromNumber(int number)
{
    // The number is not range checked here, so 300 gives "COM300", which PortNumberFromName maps
    // to 0.
    return "COM" + std::to_string(number);
}

void InstallComDeviceMap(std::shared_ptr<const TComDeviceMap> map)
{
    std::lock_guard<std::mutex> guard(installedLock);
    installedMap = std::move(map);
}

std::shared_ptr<const TComDeviceMap> InstalledComDeviceMap()
{
    std::lock_guard<std::mutex> guard(installedLock);
    return installedMap;
}

std::string ComDevicePath(int portNumber)
{
    // The lookup runs outside the lock; this shared pointer keeps the map alive even if another is
    // installed meanwhile.
    const std::shared_ptr<const TComDeviceMap> map = InstalledComDeviceMap();
    return map ? map->DevicePath(PortNameFromNumber(portNumber)) : std::string();
}
