/*
 * Joins a model network to a modem simulator over local TCP and gives tests short ways to set up
 * both sides and to ask what happened. The constructor prepares the simulated modems; a test then
 * calls ConnectOverTcp before it runs an operation that needs the line, and reads the request
 * count or the progress log afterwards.
 */
#include "SimulatedNetwork.h"

#include "MModem.h"

#include <algorithm>

namespace {

constexpr int kReplyTimeoutMs = 1000;

} // namespace

bool HookedUser::AskYesNo(MessageKind kind, const std::string& text)
{
    // The hook runs at every such question as long as it is set, and before the scripted answer is
    // given, so its change is in force when the operation goes on.
    if (BeforeYesNo)
        BeforeYesNo();
    return ScriptedUserInteraction::AskYesNo(kind, text);
}

int HookedUser::AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption)
{
    if (BeforeCustomButton)
        BeforeCustomButton();
    return ScriptedUserInteraction::AskCustomButton(caption, text, customCaption);
}

SimulatedNetwork::SimulatedNetwork()
{
    Modems.SetRadioDelay(0);
    // The two simulated modems get different serial numbers, so a test can tell which one
    // answered.
    AttachHardware("SN-ATTACHED");
    Modems.SetValueText(kSimRadio, KyvSimSerialNumber, "SN-RADIO");
}

void SimulatedNetwork::ConnectOverTcp()
{
    TKYVConnection& connection = Network.GetCommModule()->Connection;
    connection.ConnectionStyle = csDirectPort;
    connection.Address = "127.0.0.1";
    // The simulator is asked for port 0 and returns the port to use, so the connection must take
    // the result, not the argument.
    connection.IPPort = Modems.StartTcp(0);
    connection.Timeout = kReplyTimeoutMs;
}

void SimulatedNetwork::AttachHardware(const std::string& serial)
{
    Modems.SetValueText(kSimAttached, KyvSimSerialNumber, serial);
}

TMModem* SimulatedNetwork::ModelModem(const std::string& serial, const std::string& name, uint16_t address)
{
    TMModem* modem = Network.NewModem(true);
    modem->SetSerial(serial);
    modem->SetName(name);
    modem->SetAddress(address);
    return modem;
}

size_t SimulatedNetwork::RequestCount()
{
    size_t count = 0;
    // Only received frames count; the log holds other events too.
    for (const TKyvSimLogEntry& entry : Modems.Log().Entries())
        count += entry.Event == TKyvSimEvent::Received ? 1 : 0;
    return count;
}

bool SimulatedNetwork::ProgressHas(const std::string& line) const
{
    return std::find(Progress.Log.begin(), Progress.Log.end(), line) != Progress.Log.end();
}

std::string SimulatedNetwork::ProgressLine(const std::string& start) const
{
    for (const std::string& line : Progress.Log) {
        if (line.starts_with(start))
            return line;
    }
    return std::string();
}
