#pragma once
// The main window's simple commands, each on the objects it acts on, so that the actions (which
// find their objects from the selections) and the tests share one body. Messages and questions go
// through the user-interaction hooks. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

class TMLink;
class TMModem;
class TMNetwork;
class TMSystem;
class TNoticeForm;
class TfrmModemList;

// The seven characters a name may not hold (they cannot be part of a file name).
extern const char* const kIllegalNameCharacters;

// "Modem Name" input box; refuses an empty name and one with an illegal character (one message
// at the first such character). Signals the system change whatever the outcome.
void ChangeModemName(TMSystem& system, TMModem& modem);
// "System name" input box; a refused name shows one "Not a legal name" per illegal character it
// holds and one more. True when the system took the name.
bool ChangeSystemName(TMSystem& system);
// "Network ID" input box: not empty, at most 8 characters, no illegal character.
void ChangeNetworkID(TMNetwork& network);
// "Network Name" input box; any text is taken.
void ChangeNetworkName(TMNetwork& network);
// The master is refused with a message (nothing signalled); the default modem and a modem that
// is not in the network give "No modem selected"; otherwise asks and deletes. beforeDelete runs
// once the user agreed, before the modem goes.
void DeleteModem(TMSystem& system, TMNetwork& network, const std::string& modemID,
                 const std::function<void(TMModem&)>& beforeDelete);
// The old master becomes a Repeater, the modem (when it is in the network) the Master Station
// and the network's master; a modem of another network or null leaves the network without one.
// Signals the network's change.
void SetModemAsMaster(TMNetwork& network, TMModem* modem);
// Appends a copy 10 pixels right and down, named "Copy of <name>", a Substation.
TMModem* DuplicateModem(TMNetwork& network, TMModem& modem);
// The default modem takes the modem's values and the name "Default Modem Settings".
void CopyModemToDefaults(TMNetwork& network, TMModem& modem);
// Reverses the link; a refusal is shown by its reason. True when reversed.
bool ReverseNetworkLink(TMNetwork& network, TMLink& link);
// The message a refused link reversal shows.
std::string ReverseLinkRefusal(uint8_t result);
// The message shown when a protocol of another entry format is chosen.
std::string ProtocolFormatChangedText();
// The modem "Replace modem" works on: the selected modem, found in the whole system; without one,
// after "Select the modem you wish to replace", the first modem chosen in the modem list over the
// selected network. Null when there is none.
TMModem* ModemToReplace(TMSystem& system, TMNetwork* selectedNetwork, const std::string& selectedModemID,
                        TfrmModemList& modemList);
// Repairs duplicate modem IDs and shows the notice dialog with the report as its details (empty
// details on a clean system).
void CheckIDUniqueness(TMSystem& system, TNoticeForm& notice);
