#pragma once
// The operations of the configuration program that drive real modems, and what they share: the
// checks that a modem or a network answers through its connection, the connection dialogs they
// fall back to, the parameter picker, and the add-modem wizard. Each operation that talks to
// modems holds one operations scope (TKYVOperations) and one progress (TMProgress) for its whole
// run; both end on every path, also when an exception leaves.
//
// "Connected" means that the modem at the serial port (address 0) answers a read of its serial
// number. Settings that are not valid count as not connected, without any traffic.
//
// Threads: main thread only. Dialogs and questions go through the main window host and the
// user-interaction hooks.
#include <cstdint>
#include <string>

class TKYVOperations;
class TKYVValue;
class TMModem;
class TMNetwork;
class TMProgress;
class TMProperty;

// True when the modem's connection answers. Otherwise an error box says why (with the
// connection's address text) and the result of EditModemConnection is returned; the connection
// is not tried again. Null gives false at once. Never raises.
bool CheckModemConnection(TMModem* modem);
// Silent check of the network's connection: on failure "Connection settings are not ready" or
// "No modem detected on port <address text>\n" is appended to errorText. Never raises.
bool CheckNetworkConnection(TMNetwork* network, std::string& errorText);
// The same check with information boxes; after a failure the result of EditNetworkConnection.
bool EnsureNetworkConnection(TMNetwork* network);
// The connection dialog on the network's module, which it edits in place; true on OK.
bool EditNetworkConnection(TMNetwork* network);
// The connection dialog on a copy of the modem's connection; on OK the settings go to the
// network's module (connection mode 0) or to the modem's own record (mode 1). Signals a change
// of the network whatever the result; true on OK.
bool EditModemConnection(TMModem* modem);
// The parameter picker: the chosen parameter name, or the empty text when cancelled.
void SelectKyvId(std::string& result);

// Adds the modem attached to the network's serial port as a new modem: refuses a second modem
// with a serial number the network has (offering a copy), checks its common settings against the
// network's default modem, downloads its values, names and addresses it. The first modem of a
// network whose settings were never imported becomes the source of its default settings.
// Gives the added modem, or null when nothing was added the normal way (cancelled, no modem,
// refused, or a copy made of a duplicate). Raises what connecting raises, and the failures of the
// reads after the serial number (a modem created before stays in the network).
TMModem* AddModemWizard(TMNetwork* network, bool skipPrompt);
// The wizard without its prompt, inside a scope and progress already open over the network's
// module (modem detection's: scopes over one module do not nest).
TMModem* AddModemWizard(TMNetwork* network, TKYVOperations& operations, TMProgress& progress);

// --- Synchronisation ---
//
// Makes the model's modem and the real modem agree: every value is read; values the user changed
// that may be written are written, the modem's values are taken for all others; refused values
// are read back, the settings are saved into the modem's EEPROM and, when anything was written,
// the modem is reset. Every outcome is shown to the user. Raises what opening the connection and
// the reads it cannot do without (serial numbers, software version, read-all) raise; single
// writes and read-backs only add report lines.
void SynchronizeModem(TMModem* modem);
// Whether the model's value is to be written instead of taking the value read from the modem:
// never for levels 5 and 9, nor for parameters that are not both readable and writable, nor for
// an equal text; route entries only to the network's master and below its route count.
bool ShouldWriteProperty(TMProperty* property, TMModem* modem, const std::string& valueRead);
// Whether the identifier is one of the port settings of set 1 (port 1 carries data) or of any
// other set number (set 2).
bool IsPortSetting(uint16_t id, int setNumber);
// Reads the parameter at the address through the scope's module into the modem's property as an
// edit (marked when it differs). Failures raise.
void ReadValueIntoProperty(TMModem* modem, uint16_t address, TKYVOperations& operations, uint16_t id);
// Whether writing the parameter needs a reset of the modem (of that software version): always.
bool NeedsReset(uint16_t id, const std::string& softwareVersion);

// --- Network-wide changes ---
//
// Writes the value, then Initialize Radio, into every modem that the master reaches along
// outgoing links, farthest first and the master last; after a modem that did not take both the
// user decides whether to go on. Modems reached along two paths are written once per path; a link
// back to a modem already on the path is not followed. Only the replies of successful writes go
// into the model. Null or a network without a master does nothing. Raises what connecting
// raises, and Exception for a reply the model cannot store.
void ChangeValueInAllModems(TMNetwork* network, const TKYVValue& value);
// Moves the whole network to a new radio frequency by broadcasts from the master on the port,
// with its own questions and messages. The master's address and routing table end as they were
// on every path once they were changed. Never raises: failures are shown.
void ChangeNetworkFrequency(TMNetwork* network);
