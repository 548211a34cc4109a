#pragma once
// A network of the model whose connection reaches simulated modems, with the questions scripted
// and the main window's dialogs and the progress window recorded: the stage of the tests of the
// operations that drive modems. The simulator holds modem 1 (attached) and modem 2 (radio).
#include "IdentifierFixture.h"
#include "KyvSimulator.h"
#include "MNetwork.h"
#include "ModelFakes.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMModem;

constexpr uint16_t kSimAttached = 1;
constexpr uint16_t kSimRadio = 2;

// Scripted answers; a step of the test may run just before a question is answered (the user
// swaps the hardware, the modem recovers).
class HookedUser : public ScriptedUserInteraction {
public:
    bool AskYesNo(MessageKind kind, const std::string& text) override;
    int AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption) override;

    std::function<void()> BeforeYesNo;
    std::function<void()> BeforeCustomButton;
};

class SimulatedNetwork {
public:
    SimulatedNetwork();

    // The network's connection as a frame port on a TCP port of the simulator.
    void ConnectOverTcp();
    // The simulated attached modem's serial number: "swapping" the hardware on the port.
    void AttachHardware(const std::string& serial);
    // A modem of the model with that serial number, name and address.
    TMModem* ModelModem(const std::string& serial, const std::string& name, uint16_t address);
    // Requests that reached the simulated line so far.
    size_t RequestCount();
    // Whether the progress window showed exactly that line; its first line that starts with the
    // text ("" when none).
    bool ProgressHas(const std::string& line) const;
    std::string ProgressLine(const std::string& start) const;
    // The texts of the messages and questions the user saw, in order.
    std::vector<std::string> UserTexts() const { return User->Texts(); }

    // Before anything looks up an identifier.
    ScopedIdentifierFile Identifiers;
    TTestConfigHome Home;
    std::shared_ptr<HookedUser> User = std::make_shared<HookedUser>();
    ScopedUserInteraction Hooks{User};
    RecordingHost Host;
    RecordingProgressWindow Progress;
    TKyvSimulator Modems;
    TMNetwork Network;
};
