#pragma once
// For tests that start monitoring without meaning to reach modems: a poll on a serial-server
// port finds no server running and none to start (the program folder is an empty temporary
// folder), so it fails at once instead of starting the real server.
#include "ProcessTools.h"
#include "TestFolders.h"

class ScopedNoSerialServer {
public:
    ScopedNoSerialServer();
    ~ScopedNoSerialServer();
    ScopedNoSerialServer(const ScopedNoSerialServer&) = delete;
    ScopedNoSerialServer& operator=(const ScopedNoSerialServer&) = delete;

private:
    TTempFolder EmptyFolder;
    TProcessListSource Previous;
};
