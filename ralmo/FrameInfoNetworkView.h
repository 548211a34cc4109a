#pragma once
// The network information page; its texts come with their own work.
// Main thread only.
#include "FrameNetworkView.h"

class TMInfoNetworkView : public TMNetworkView {
public:
    explicit TMInfoNetworkView(QWidget* parent = nullptr);

    // Returns at once while the frame is hidden.
    void ViewUpdate() override;
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    // Moves to the network, then refreshes.
    void SetSubject(const std::string& subjectID) override;
};
