#pragma once
// The page of a network's own node: its network ID, modem and link counts, the way to the design
// page and the radio tests of the main window. Main thread only.
#include "FrameNetworkView.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TActionButton;

class TMInfoNetworkView : public TMNetworkView {
public:
    explicit TMInfoNetworkView(QWidget* parent = nullptr);

    // Returns at once while hidden; without a network the labels keep their texts.
    void ViewUpdate() override;
    // The network ID.
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    // Moves to the network, then refreshes.
    void SetSubject(const std::string& subjectID) override;

    QLabel* LabelNetID;
    QLabel* LabelModemCount;
    QLabel* LabelLinkCount;
    QLabel* Label2;
    QPushButton* Button3;
    TActionButton* Button1;
    TActionButton* Button7;
    TActionButton* Button2;
    TActionButton* Button8;
    QGroupBox* GroupBoxPostDeployment;

private:
    void Button3Click();
};
