#pragma once
// Serial ports for the serial-port component's tests: COM1 and COM12 are pseudo-terminals whose
// other ends the test talks through, COM5 names a device that does not exist, every other name
// none. Message boxes go to scripted hooks, settings to a folder of the test's own.
#include "ComDeviceSettings.h"
#include "ScriptedUserInteraction.h"
#include "SerialDevicePty.h"
#include "TestFolders.h"

#include <memory>
#include <string>
#include <vector>

class TCommPortLines {
public:
    TCommPortLines();
    ~TCommPortLines();
    TCommPortLines(const TCommPortLines&) = delete;
    TCommPortLines& operator=(const TCommPortLines&) = delete;

    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const { return Hooks->Texts(); }

    TTestConfigHome Home;
    SerialDevicePty Com1;
    SerialDevicePty Com12;
    std::shared_ptr<ScriptedUserInteraction> Hooks = std::make_shared<ScriptedUserInteraction>();

private:
    ScopedUserInteraction FHooksInstalled{Hooks};
};

// A Kyv-mode frame as the component writes it: start, 16-bit length, payload, CRC-16/MCRF4XX of
// the payload, high byte first.
std::string LengthFrame(const std::string& payload);
