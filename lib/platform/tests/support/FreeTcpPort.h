#pragma once
// A TCP port that nothing listens on at the moment of asking and that no other caller, in this
// test program or in one running beside it, is given while this program runs: for a refused
// connection, or for tests that start servers beside each other.
#include <cstdint>

uint16_t FreeTcpPort();
