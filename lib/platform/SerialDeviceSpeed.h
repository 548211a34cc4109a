#pragma once
// Bit rates without a termios constant (14400, 56000, 128000, ...) go through termios2. Its
// header conflicts with <termios.h>, so this stays in a unit of its own.

// Sets input and output speed to any bit rate (BOTHER); false with errno set on failure.
bool SetSerialCustomSpeed(int handle, int bitsPerSecond);
// The output bit rate the driver holds; false with errno set on failure.
bool ReadSerialSpeed(int handle, int& bitsPerSecond);
