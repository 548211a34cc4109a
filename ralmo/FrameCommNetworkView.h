#pragma once
// The traffic log page; its log comes with its own work.
// Main thread only.
#include "FrameNetworkView.h"

class TMCommNetworkView : public TMNetworkView {
public:
    explicit TMCommNetworkView(QWidget* parent = nullptr);

    // Returns at once while the frame is hidden.
    void ViewUpdate() override;
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    // Moves to the network, then reloads.
    void SetSubject(const std::string& subjectID) override;
};
