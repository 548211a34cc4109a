#pragma once
// System files for the monitoring program's tests and benchmark, in the configuration program's
// document: "FileInfo", then "System" with "MonitoringSettings" and its "Network" elements, each
// with "Modem" elements (properties inside "Properties") and "Link" elements.
#include "MPollItem.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct FixtureModem {
    std::string id;
    std::string name;
    std::optional<int> address; // its 1.398 property; none without
    int x = 0;
    int y = 0;
};

struct FixtureNetwork {
    std::string id;
    std::string name;
    std::optional<std::string> netID; // no "NetID" line without
    std::string master;               // "Master": a modem ID; no line when empty
    std::string masterPort;
    std::string redundantID;
    std::string connection; // the connection's settings text ("Type"); no line when empty
    std::vector<FixtureModem> modems;
    // Modem ID -> its own connection's settings text ("Connection"); no line for the others.
    std::map<std::string, std::string> modemConnections;
    std::vector<std::pair<std::string, std::string>> links;
};

struct FixtureSystem {
    std::vector<FixtureNetwork> networks;
    std::vector<TMPollItem> pollItems;
    bool withSettings = true; // false: no "MonitoringSettings" element
    std::string logDir;
};

// The document's text (line XML).
std::string SystemText(const FixtureSystem& system);
// The text as the configuration program saves a system: compressed inside its container.
void SaveSystemContainer(const std::string& path, const std::string& text);

// A get request of the parameter of a modem, on the network's master port.
TMPollItem FixturePollItem(const FixtureNetwork& network, const std::string& modemID, uint16_t id,
                           const std::string& value = "");

// Two networks: "North" (master 1, relay 12, hill without address, three links, redundant to
// "South"), "South" (no NetID, redundant to a network that is not there) and three poll items
// (a voltage of the relay, a link check from the master to 12, a temperature of the base).
FixtureSystem TwoNetworkSystem();

// A system of that many networks of modemsPerNetwork modems each (addresses 1..n, the first the
// master, a chain of links) and a poll item per modem.
FixtureSystem LargeSystem(int networks, int modemsPerNetwork);

// IDs of the simulated networks' modems and networks (n from 0 to 89).
std::string SimModemID(int n);
std::string SimNetworkID(int n);
// Network n of modems 1 ("Master n", the master) and 2 ("Remote n") on that port; their IDs
// are SimModemID(10 * n + address).
FixtureNetwork TwoModemNetwork(int n, const std::string& port, const std::string& redundantTo = "");
// A poll item of the network's modem at that address (1 or 2), with the time-out given.
TMPollItem TwoModemItem(const FixtureNetwork& network, int address, uint16_t id, int32_t timeoutMs,
                        const std::string& value = "");
