/*
 * Builds system files for the tests in two steps. TwoNetworkSystem, LargeSystem and
 * TwoModemNetwork fill plain fixture structs, and SystemText turns a whole system into the XML
 * text of a file. SaveSystemContainer packs such a text into the compressed and protected form. A
 * poll item copies the network's ID, name and port when it is made, so the network must be filled
 * in before its items.
 */
#include "SystemFixture.h"

#include "Compressor.h"
#include "MMLogEntry.h"
#include "MMonitoringSettings.h"
#include "Protector.h"
#include "SysUtils.h"
#include "XMLFile.h"

#include <stdexcept>

namespace {

void AddModem(TXMLNode* network, const FixtureModem& modem, const std::string& connection)
{
    TXMLNode* element = network->AddNode("Modem");
    element->AddAttribute("ID", modem.id);
    element->AddAttribute("X", IntToStr(modem.x));
    element->AddAttribute("Y", IntToStr(modem.y));
    TXMLNode* properties = element->AddNode("Properties");
    TXMLNode* frequency = properties->AddNode("Property");
    frequency->AddAttribute("KYVID", "1.256");
    frequency->AddAttribute("Value", "468250");
    // A modem without an address gets no such property at all, which differs from an address of 0.
    if (modem.address) {
        TXMLNode* address = properties->AddNode("Property");
        address->AddAttribute("KYVID", "1.398");
        address->AddAttribute("Value", IntToStr(*modem.address));
    }
    element->AddAttribute("Name", modem.name);
    // Written only when there is one, so most modems of a fixture carry no such attribute.
    if (!connection.empty())
        element->AddAttribute("Connection", connection);
}

void AddNetwork(TXMLNode* system, const FixtureNetwork& network)
{
    TXMLNode* element = system->AddNode("Network");
    element->AddAttribute("ID", network.id);
    // An unset NetID leaves the attribute out, while one that is set but empty would still be
    // written.
    if (network.netID)
        element->AddAttribute("NetID", *network.netID);
    element->AddAttribute("Name", network.name);
    element->AddAttribute("RedundantNetID", network.redundantID);
    element->AddAttribute("MasterPort", network.masterPort);
    element->AddAttribute("Topology", "KYV Source Routing Topology");
    if (!network.connection.empty())
        element->AddAttribute("Type", network.connection);
    if (!network.master.empty())
        element->AddAttribute("Master", network.master);
    element->AddNode("Prototype")->AddAttribute("ID", network.id + "P");
    for (const FixtureModem& modem : network.modems) {
        // The connections are a separate map by modem ID. A modem not listed there passes an empty
        // text, and AddModem then writes none.
        const auto connection = network.modemConnections.find(modem.id);
        AddModem(element, modem, connection == network.modemConnections.end() ? "" : connection->second);
    }
    for (const auto& [first, second] : network.links) {
        TXMLNode* link = element->AddNode("Link");
        // Made of both modem IDs in the order given, so the same pair listed twice would give two
        // links with one ID.
        link->AddAttribute("ID", "TYPE3" + first + second);
        link->AddAttribute("Modem1", first);
        link->AddAttribute("Modem2", second);
    }
}

// Network 2, modem 5 gives the number 20005. The IDs stay distinct while a network has fewer than
// 10000 modems: modem 10001 of network 0 would be modem 1 of network 1.
std::string ModemID(int network, int modem)
{
    return "TYPE0202603140926" + IntToStr(network * 10000 + modem);
}

} // namespace

std::string SystemText(const FixtureSystem& fixture)
{
    TXMLFile document;
    TXMLNode* info = document.AddNode("FileInfo");
    info->AddAttribute("FileType", "TIRAX KYV SYSTEM FILE");
    info->AddAttribute("FileVersion", "1");
    TXMLNode* system = document.AddNode("System");
    system->AddAttribute("ID", "TYPE2202603140926001");
    system->AddAttribute("Name", "Test system");
    // The poll items are part of the settings, so a fixture without settings has no poll list in
    // its file either.
    if (fixture.withSettings) {
        TMMonitoringSettings settings;
        settings.LogDir = fixture.logDir;
        settings.PollList = fixture.pollItems;
        settings.MsgDelay = 2;
        settings.CycleDelay = 5;
        settings.SaveToXML(system);
    }
    for (const FixtureNetwork& network : fixture.networks)
        AddNetwork(system, network);
    return document.strGetAsText();
}

void SaveSystemContainer(const std::string& path, const std::string& text)
{
    TCompressor compressor;
    const std::string compressed = compressor.CompressString(text);
    // Stops the test here, before a file with unusable contents is written.
    if (compressor.LastResult != 0)
        throw std::runtime_error("cannot compress the fixture");
    TProtector protector;
    protector.FileID = "VAROVUZA";
    protector.Key = SystemFileProtectorKey();
    protector.UseFileID = true;
    protector.SaveToFile(path, compressed);
}

TMPollItem FixturePollItem(const FixtureNetwork& network, const std::string& modemID, uint16_t id,
                           const std::string& value)
{
    TMPollItem item;
    // The same text stands in for every network without a NetID, such as South below.
    item.NetworkID = network.netID.value_or("UNKNOWN NETID");
    item.NetworkName = network.name;
    item.MasterPort = network.masterPort;
    item.TargetID = modemID;
    item.KYVID = static_cast<int16_t>(id);
    item.Value = value;
    // A link check is sent as another type of command than a plain request.
    item.CommandType = id == LinkCheckKyvId ? 'E' : ':';
    return item;
}

FixtureSystem TwoNetworkSystem()
{
    FixtureNetwork north;
    north.id = "TYPE1202603140926001";
    north.name = "North";
    north.netID = "4660";
    north.master = "TYPE0202603140926001";
    north.masterPort = "127.0.0.1:55555:COM3";
    north.redundantID = "TYPE1202603140926002";
    // The third modem has no address, which covers files where that property is absent.
    north.modems = {{"TYPE0202603140926001", "Master", 1, 100, 100},
                    {"TYPE0202603140926012", "Relay", 12, 300, 150},
                    {"TYPE0202603140926099", "Hill", std::nullopt, 500, 400}};
    north.links = {{"TYPE0202603140926001", "TYPE0202603140926012"},
                   {"TYPE0202603140926012", "TYPE0202603140926099"},
                   {"TYPE0202603140926001", "TYPE0202603140926099"}};
    FixtureNetwork south;
    south.id = "TYPE1202603140926002";
    south.name = "South";
    south.master = "TYPE0202603140926101";
    south.masterPort = "10.0.0.2:4001";
    // No network of this system has this ID, whereas North's redundant network is South. South
    // also leaves its NetID unset.
    south.redundantID = "TYPE1202603140926777";
    south.modems = {{"TYPE0202603140926101", "Base", 1, 200, 200}};

    FixtureSystem system;
    // One item of each sort: a value from a remote modem, a link check of the master to address
    // 12, the relay, and a value from the second network.
    system.pollItems = {FixturePollItem(north, "TYPE0202603140926012", VoltageKyvId),
                        FixturePollItem(north, "TYPE0202603140926001", LinkCheckKyvId, "12"),
                        FixturePollItem(south, "TYPE0202603140926101", TemperatureKyvId)};
    system.networks = {north, south};
    return system;
}

FixtureSystem LargeSystem(int networks, int modemsPerNetwork)
{
    FixtureSystem system;
    for (int n = 0; n < networks; ++n) {
        FixtureNetwork network;
        network.id = "TYPE1202603140926" + IntToStr(n);
        network.name = "Network " + IntToStr(n);
        network.netID = IntToStr(1000 + n);
        network.master = ModemID(n, 1);
        // Each network has a port of its own, counted up from 4001.
        network.masterPort = "127.0.0.1:" + IntToStr(4001 + n);
        for (int m = 1; m <= modemsPerNetwork; ++m) {
            // Places the modems on a grid 30 columns wide with a step of 30: modem 31 lands at 30,
            // 30.
            network.modems.push_back({ModemID(n, m), "Modem " + IntToStr(m), m, (m % 30) * 30, (m / 30) * 30});
            // Links each modem to the one before, so a network is a single chain with one link
            // fewer than modems.
            if (m > 1)
                network.links.emplace_back(ModemID(n, m - 1), ModemID(n, m));
            system.pollItems.push_back(FixturePollItem(network, ModemID(n, m), VoltageKyvId));
        }
        system.networks.push_back(network);
    }
    return system;
}

// Adding 10 gives the number two digits for n from 0 to 89, which keeps the IDs equally long: 11
// becomes 21.
std::string SimModemID(int n)
{
    return "TYPE02026031409260" + IntToStr(10 + n);
}

std::string SimNetworkID(int n)
{
    return "TYPE12026031409260" + IntToStr(10 + n);
}

// Networks take their modems from blocks of ten: network 1 uses 11 and 12, network 2 uses 21 and
// 22, so several fit in one system. The master has address 1 and the remote modem address 2, and
// neither gets a link or a place on the map.
FixtureNetwork TwoModemNetwork(int n, const std::string& port, const std::string& redundantTo)
{
    FixtureNetwork network;
    network.id = SimNetworkID(n);
    network.name = "Net " + IntToStr(n);
    network.netID = IntToStr(1000 + n);
    network.master = SimModemID(10 * n + 1);
    network.masterPort = port;
    network.redundantID = redundantTo;
    network.modems = {{SimModemID(10 * n + 1), "Master " + IntToStr(n), 1, 0, 0},
                      {SimModemID(10 * n + 2), "Remote " + IntToStr(n), 2, 0, 0}};
    return network;
}

TMPollItem TwoModemItem(const FixtureNetwork& network, int address, uint16_t id, int32_t timeoutMs,
                        const std::string& value)
{
    // The modems stand in address order, so address 2 is index 1. The address must be 1 or 2.
    TMPollItem item = FixturePollItem(network, network.modems[static_cast<size_t>(address - 1)].id, id, value);
    item.Timeout = timeoutMs;
    return item;
}
