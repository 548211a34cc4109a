#pragma once
// The list of steps the user still has to take, below the tree; it follows the tree's
// selection. Its buttons come with their own work. Main thread only.
#include "FrameSystemView.h"

class TMToDoView : public TMSystemView {
public:
    explicit TMToDoView(QWidget* parent = nullptr);

    void ViewUpdate() override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    // Attaches to the process's system, then refreshes.
    void SetSubject(const std::string& subjectID) override;
    // Refreshes; the arguments are not used.
    void SelectSubject(const std::string& subjectID, const std::string& frameName) override;
    std::string GetSelectedID() override { return GetSubject(); }
    std::string GetSelectedNetworkID() override { return std::string(); }
    std::string GetSelectedModemID() override { return std::string(); }
    TMSystemView* CreateFrame(QWidget* owner) override;
};
