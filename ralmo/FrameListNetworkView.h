#pragma once
// The modem list page of a network ("Modems"): one row per modem with its name, model, serial
// number, connection, address, role and links. Rows keep their places between refreshes; a new
// modem's row comes last. Each modem finds its row through an index by modem ID, so a refresh
// costs the number of modems. Main thread only.
#include "FrameNetworkView.h"

#include <string>
#include <unordered_map>

class QTreeWidget;
class QTreeWidgetItem;
class TMModem;

class TMListNetworkView : public TMNetworkView {
public:
    explicit TMListNetworkView(QWidget* parent = nullptr);

    // Brings the rows in step with the network; returns at once while hidden or without one.
    void ViewUpdate() override;
    // The modem ID of the selected row; empty when none is selected.
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    // Moves to the network, then refreshes.
    void SetSubject(const std::string& subjectID) override;

    QTreeWidget* ListView1;

private:
    void ListView1DblClick();
    void FillRow(QTreeWidgetItem& row, TMModem& modem);
    std::string LinkNames(TMModem& modem, int direction);
    void RemoveStaleRows();

    std::unordered_map<std::string, QTreeWidgetItem*> RowsByModemID;
};
