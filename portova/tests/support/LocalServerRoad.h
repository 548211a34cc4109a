#pragma once
// The real serial server, started the way the programs start it: a script named portova in a
// throw-away program folder notes its pid and becomes the real `portova` of the build. While this
// lives, the program folder and the process list look-up point at it; at the end the server is
// stopped by its pid and waited for. Tests that use it end in ServerTest.cpp.
#include "ProcessTools.h"
#include "TestFolders.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

class TKYVCommModule;

class TLocalServerRoad {
public:
    // How long the server may take to start and to stop.
    static constexpr int StartWaitMs = 20000;

    TLocalServerRoad();
    ~TLocalServerRoad();
    TLocalServerRoad(const TLocalServerRoad&) = delete;
    TLocalServerRoad& operator=(const TLocalServerRoad&) = delete;

    // The server's settings file in the suite's settings folder: its command port, the further
    // settings lines, and COM1 mapped to the device.
    void WriteSettings(const std::string& tiraxFolder, const std::string& settings, const std::string& device) const;
    // The module's connection aimed at the server's COM1 in the local-server style.
    void AimAt(TKYVCommModule& module) const;
    // 0 until the server has started.
    pid_t ServerPid() const;

    const uint16_t CommandPort;

private:
    std::string PidFile() const { return ProgramFolder.File("pid"); }

    TTempFolder ProgramFolder;
    TProcessListSource PreviousSource;
};
