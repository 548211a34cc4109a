#pragma once
// A network's routing kind: it builds the network's to-do list after each change, checks the
// network and calculates its routes on request, and names the settings the modems of one
// network must share. Every network owns exactly one.
//
// Threads: main thread only; Lock guards TodoList against the to-do view reading it while it is
// cleared or rebuilt (ClearTodoList takes it itself, so clearing and building never nest).
#include "KYVProgressTracker.h"
#include "KYVValue.h"
#include "MTodoItem.h"
#include "Sync.h"

#include <cstdint>
#include <memory>
#include <string>

class TMModem;
class TMNetwork;
class TMUsedValues;

enum TMTopologyKind : uint8_t { tkSourceRouting = 0, tkTransparent = 1 };

class TMNetworkTopology {
public:
    explicit TMNetworkTopology(TMNetwork* network) : Network(network) {}
    TMNetworkTopology(const TMNetworkTopology&) = delete;
    TMNetworkTopology& operator=(const TMNetworkTopology&) = delete;
    virtual ~TMNetworkTopology();

    virtual void BuildTodoList() = 0;
    // Checks the network and writes its routing table; true when it succeeded.
    virtual bool CalculateRoutes() = 0;
    // Writes the routing table of that modem without progress reports.
    virtual bool GenerateRoutes(TMModem* modem) = 0;
    // After a load (files keep no such mark): marks the routes out of date when the routing
    // tables the network holds are not those its route calculation would write. Creates no
    // property. The kind's own rule; nothing by default.
    virtual void CheckStoredRoutes() {}

    // The settings every modem of the network must share (empty value texts), new on each call.
    virtual TdKYVValues GetCompatibilityValues();
    // Further settings taken over into the default modem and compared when hardware is replaced.
    virtual TdKYVValues GetCommonValues();
    // What the "change one setting in all modems" command offers: the compatibility list.
    virtual TdKYVValues GetRadioSettings();
    // The entries the modem lacks or whose difference from the modem's own value matters. An
    // entry whose numbers cannot be compared (a text that is no integer) counts as a difference.
    virtual TdKYVValues FilterChangedValues(TMModem* modem, const TdKYVValues& values);

    // Deletes the items from the last to the first, under Lock.
    void ClearTodoList();
    TMTopologyKind GetKind() const { return Kind; }

    TMNetwork* Network;
    // The report of the last network check.
    std::string Report;
    TMTodoList TodoList;
    TCriticalSection Lock;

protected:
    // What both lists' builds share: the list cleared, then the kind's steps under Lock. A step
    // that fails only ends the list early; the items so far stay, and nothing is shown.
    void RebuildTodoList();
    // The kind's steps of the build; returns where the list ends early.
    virtual void AppendTodoItems() = 0;
    // The to-do lists' address step: a modem whose address is used twice, 0 or the broadcast
    // address gets a TMTodoFixAddress offering the first free address, which then counts as used.
    // False, appending nothing, when no address is free: the list ends there.
    bool AppendAddressFix(TMModem& modem, TMUsedValues& addresses);

    TMTopologyKind Kind = static_cast<TMTopologyKind>(2); // set by the concrete class
};

// A fix item for the modem: the used address as shown, the one offered in decimal.
std::shared_ptr<TMTodoFixAddress> MakeFixAddressItem(TMModem& modem, bool isTerminal, const std::string& used,
                                                     const std::string& offered);

// Source routing for kind 0, transparent for 1, none for any other kind.
std::unique_ptr<TMNetworkTopology> CreateTopology(TMNetwork* network, TMTopologyKind kind);
