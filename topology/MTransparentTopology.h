#pragma once
// The routing kind of a network whose modems relay every frame without routes: every modem is
// linked straight to the master, and the master's routing table is emptied.
//
// Threads: main thread only, like the model.
#include "MNetworkTopology.h"

class TMNetworkCheck;
class TStringList;

class TMTransparentTopology : public TMNetworkTopology {
public:
    explicit TMTransparentTopology(TMNetwork* network);

    // The system's steps beside the network's: its name, NetID, modems, settings pages,
    // synchronisation, addresses and links, routes, saving and monitoring settings; no protocol
    // and no terminal addresses. Ends early like the source-routing list.
    void BuildTodoList() override;
    // Checks the network and, when it passed, empties the master's routing table; the report
    // is shown only when the check failed.
    bool CalculateRoutes() override;
    bool GenerateRoutes(TMModem* modem) override;
    // Route count "0" (marked for synchronisation) and every entry ":00000000" (unmarked). A
    // null modem writes nothing; always true.
    virtual bool GenerateRoutes(TMModem* modem, TKYVProgressTracker& progress);

    // As the source-routing check without terminal addresses and protocol, with the links
    // rebuilt as a star from the master; only a missing master is critical.
    bool CheckNetwork(TStringList* report, TKYVProgressTracker& progress);

private:
    // Steps 2 on of the to-do list's build.
    void AppendTodoItems() override;
    void LinkToMaster();
    void WriteRoleParameters(TMModem& modem);
};
