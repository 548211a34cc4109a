/*
 * Sets and reads a serial line's bit rate as a plain number through the termios2 ioctls. Setting
 * fetches the current settings first, so that everything but the speed is kept.
 */
#include "SerialDeviceSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetSerialCustomSpeed(int handle, int bitsPerSecond)
{
    struct termios2 tio {};
    if (ioctl(handle, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    // The input rate has its own selector, IBSHIFT bits higher.
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = static_cast<speed_t>(bitsPerSecond);
    tio.c_ospeed = static_cast<speed_t>(bitsPerSecond);
    return ioctl(handle, TCSETS2, &tio) == 0;
}

bool ReadSerialSpeed(int handle, int& bitsPerSecond)
{
    struct termios2 tio {};
    if (ioctl(handle, TCGETS2, &tio) != 0)
        return false;
    bitsPerSecond = static_cast<int>(tio.c_ospeed);
    return true;
}
