#pragma once
// A TCP port that nothing listens on at the moment of asking: for a refused connection, or for
// tests that start servers beside each other.
#include <cstdint>

uint16_t FreeTcpPort();
