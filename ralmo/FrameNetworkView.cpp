/*
 * Ties a network view to one network by ID: SetSubject resolves the ID, SetNetwork moves the
 * observer registration from the old network to the new, and both rely on GetNetwork, so no
 * network pointer is kept between calls.
 */
#include "FrameNetworkView.h"

#include "Exception.h"
#include "MMainWindowHost.h"
#include "MNetwork.h"
#include "MSystem.h"

TMNetworkView::TMNetworkView(QWidget* parent) : QFrame(parent) {}

TMNetworkView::~TMNetworkView()
{
    NetworkID.clear();
}

void TMNetworkView::SetSubject(const std::string& subjectID)
{
    TMSystem* system = GetSystem();
    if (system == nullptr)
        throw Exception("TMNetworkView::SetSubject(ID) System is NULL");
    SetNetwork(subjectID.empty() ? nullptr : system->GetNetworkByID(subjectID));
}

void TMNetworkView::SetNetwork(TMNetwork* network)
{
    // Must run while NetworkID still names the old network, because GetNetwork finds it through
    // that ID.
    if (TMNetwork* old = GetNetwork())
        old->Detach(this);
    if (network == nullptr) {
        NetworkID.clear();
        return;
    }
    NetworkID = network->GetID();
    if (TMNetwork* found = GetNetwork())
        found->Attach(this);
    else
        NetworkID.clear();
}

TMNetwork* TMNetworkView::GetNetwork() const
{
    TMSystem* system = GetSystem();
    if (NetworkID.empty() || system == nullptr)
        return nullptr;
    return system->GetNetworkByID(NetworkID);
}
