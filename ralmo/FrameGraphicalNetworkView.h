#pragma once
// The network drawing page ("Routing"); its drawing comes with its own work.
// Main thread only.
#include "FrameNetworkView.h"

class TMGraphicalNetworkView : public TMNetworkView {
public:
    explicit TMGraphicalNetworkView(QWidget* parent = nullptr);

    // Returns at once while the frame is hidden.
    void ViewUpdate() override;
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    // Moves to the new network, then refreshes.
    void SetNetwork(TMNetwork* network) override;
};
