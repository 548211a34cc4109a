#pragma once
// The monitoring settings page; its lists and fields come with their own work. Main thread only.
#include "FrameSystemView.h"

class TMMonitoringSystemView : public TMSystemView {
public:
    explicit TMMonitoringSystemView(QWidget* parent = nullptr);

    void ViewUpdate() override {}
    void SelectSubject(const std::string&, const std::string&) override {}
    std::string GetSelectedNetworkID() override { return std::string(); }
    std::string GetSelectedModemID() override { return std::string(); }
    // None: this view is never made twice.
    TMSystemView* CreateFrame(QWidget*) override { return nullptr; }
};
