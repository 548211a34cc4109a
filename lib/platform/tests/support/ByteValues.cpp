/*
 * Counts in an int, which, unlike a char, can reach 256 and so end the loop.
 */
#include "ByteValues.h"

std::string AllByteValues()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}
