#pragma once
// What a serial port (TCommPort) shares with its receive thread (TPacketThread): the packet list,
// the device handle and the settings the thread reads as it cuts packets.
//
// Threads: the port's owner thread writes the handle, flags and settings; the receive thread
// only reads them (atomics, so it sees each change at once). The port publishes a new handle
// before it sets Connected, and closes a handle only after clearing Connected and waiting for the
// thread's current pass. Packets, and the thread's lists and texts, are used by both threads under
// Lock only; no one holds Lock while waiting for the other thread.
#include "Commporttools.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

struct TCommPortView {
    std::mutex Lock;
    // Received packets, oldest first; under Lock.
    std::deque<std::string> Packets;

    // The open device's handle; -1 while closed.
    std::atomic<int> Handle{-1};
    std::atomic<Commporttools::TdPacketModeType> PacketModeType{Commporttools::pmtNORMAL};
    std::atomic<uint16_t> MaxPacketLen{100};
    std::atomic<char> PacketStartChar{'\x02'};
    std::atomic<char> PacketEndChar{'\x03'};
    std::atomic<bool> PacketMode{false};
    std::atomic<bool> EventsEnabled{true};
    std::atomic<bool> Connected{false};

    // The ports that could be opened at the last check; owner's thread only (the setup dialog
    // reads it).
    Commporttools::TdComPorts AvailablePorts;
};
