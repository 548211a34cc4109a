#pragma once
// The network settings page; its fields come with their own work.
// Main thread only.
#include "FrameNetworkView.h"

class TMPropertyNetworkView : public TMNetworkView {
public:
    explicit TMPropertyNetworkView(QWidget* parent = nullptr);

    // Returns at once while the frame is hidden.
    void ViewUpdate() override;
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    // Moves to the new network, then refreshes.
    void SetNetwork(TMNetwork* network) override;
};
