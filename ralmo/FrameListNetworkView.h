#pragma once
// The modem list page; its grid comes with its own work.
// Main thread only.
#include "FrameNetworkView.h"

class TMListNetworkView : public TMNetworkView {
public:
    explicit TMListNetworkView(QWidget* parent = nullptr);

    // Returns at once while the frame is hidden.
    void ViewUpdate() override;
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    // Moves to the network, then refreshes.
    void SetSubject(const std::string& subjectID) override;
};
