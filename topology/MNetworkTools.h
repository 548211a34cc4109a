#pragma once
// The network-wide commands of the configuration program's main window, without the window:
// replacing a modem's hardware, duplicating a network, repairing duplicate modem IDs, and
// changing one setting in every modem of a network (in the model, or over the radio). Questions
// and messages go through the user-interaction hooks, dialogs through the main window host.
//
// Threads: main thread only.
#include <string>

class TMModem;
class TMNetwork;
class TMSystem;

// Gives the modem the serial number of the hardware now attached to its network's port, after
// the user's confirmations and a compatibility check of the common values; every stored value
// the modem may take is then marked to be written, so that the offered synchronisation puts the
// old settings into the new hardware, and the modem is marked changed. A serial number that another modem of the modem's network
// holds is refused. Null, a modem outside a network and a network without a module do nothing.
// Raises what connecting and reading raise; the connection is released on every path.
void ReplaceModem(TMModem* modem);

// Adds a copy of the source network to the system under new network, modem, default-modem and
// link IDs (both ends of every link follow their modems), marks it changed, selects it and runs
// "NetworkName". Without a source an empty network is added and named. Gives the new network.
TMNetwork* DuplicateNetwork(TMSystem& system, TMNetwork* source);

// Gives every modem (default modems included) whose ID an earlier modem of the system holds a
// new ID, and returns the report: one line per repaired modem, "<network>-<modem> had the same ID
// as <network>-<modem>\r\n", grouped by the first holder in system order. Each network with a
// repaired modem is marked changed. Linear in the number of modems.
std::string RepairDuplicateModemIDs(TMSystem& system);
// The notice shown above the report (also when the report is empty).
extern const char* const kDuplicateIDsNotice;

// "Sync all modems now?"; Yes synchronises every modem of the network in order. Null shows
// "No network selected".
void AskSynchronizeAllModems(TMNetwork* network);

// Lets the user pick one of the network's radio settings and type a value, then writes it to
// every modem over the radio. A name the identifier table does not know or a value text the
// parameter's type cannot take exactly is refused with a message and sends nothing. Null shows
// "No network selected". Raises what the radio write raises.
void ChangeRadioSetting(TMNetwork* network);
