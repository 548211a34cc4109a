#pragma once
// Base of the views that show one network. A view keeps only the network's object ID and looks
// the network up in the process's system whenever it needs it, so a network deleted from the
// system simply stops being found. Main thread only.
#include "FrameObserver.h"

#include <QFrame>

#include <string>

class TMNetwork;

class TMNetworkView : public QFrame, public TMObserverFrame {
public:
    explicit TMNetworkView(QWidget* parent = nullptr);
    // Only empties the network ID: the main window detaches its views before they go.
    ~TMNetworkView() override;

    // The system's network of that ID (none for an empty or unknown ID). Raises Exception
    // "TMNetworkView::SetSubject(ID) System is NULL" without a system, the view unchanged.
    void SetSubject(const std::string& subjectID) override;
    std::string GetSubject() override { return NetworkID; }
    // Detaches from the old network; attaches to the new one when the system holds it, else
    // the view is left without a network.
    virtual void SetNetwork(TMNetwork* network);
    virtual TMNetworkView* CreateFrame(QWidget* owner) = 0;

    // Looked up afresh; null without a network ID, a system, or when the system no longer
    // holds it.
    TMNetwork* GetNetwork() const;

protected:
    std::string NetworkID;
};
