#pragma once
#include <string>

// Every byte value from 0x00 to 0xFF once, in order: NUL, ETX, LF, CR, XON, XOFF and 0xFF among them.
std::string AllByteValues();
