#pragma once
// The configuration program's forms over a network whose connection runs through the real serial
// server (started hidden, COM1 on a pseudo-terminal) to simulated modems: modem 1 "Alpha" is
// attached to the port and the master, modem 2 "Beta" answers over the radio. Tests that use it
// end in ServerTest.cpp.
#include "KyvSimulator.h"
#include "LocalServerRoad.h"
#include "RalmoFixture.h"

#include <memory>

class QTimer;

class TMModem;
class TMNetwork;

constexpr uint16_t kAttachedModem = 1;
constexpr uint16_t kRadioModem = 2;

class SimulatedRalmoTest : public RalmoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A modem of the model with that serial number, name and address.
    TMModem* ModelModem(const std::string& serial, const std::string& name, uint16_t address);
    // Runs the event loop until the condition holds; false after 20 s.
    static bool WaitFor(const std::function<bool()>& condition);

    // Presses OK in the progress window whenever it waits for the user.
    QTimer* ProgressOk = nullptr;
    TKyvSimulator Modems;
    std::unique_ptr<TLocalServerRoad> Road;
    TMNetwork* Network = nullptr;
    TMModem* Master = nullptr;
    TMModem* Remote = nullptr;
};
