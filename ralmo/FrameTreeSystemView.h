#pragma once
// The navigation tree of the main window: "Monitoring", then per network its node with
// "Settings" (and "Default modem"), "Design", "Modems" (one node per modem) and "CommLog".
// Selecting a node shows its frame with the node's object as subject; the tree is the system's
// selection for the main window, the to-do items and the other views. Each refresh also sets the
// main window's caption, the application title, the system name above the tree and the status
// bar's file name.
//
// Nodes persist between refreshes: texts, images and subjects are updated in place, and a
// network's modem nodes are rebuilt only when its modem count changed. Each network's nodes are
// found through an index by network ID, so a refresh costs the number of modems, not the number
// of nodes times the number of networks.
//
// Model notifications come in bursts (a network check notifies every network, and each
// notification reaches the tree through the network and again through the system): ViewUpdate
// only schedules one refresh for the next turn of the event loop. Everything that reads or makes
// a selection, and F5, refreshes at once when one is pending.
//
// Threads: main thread only.
#include "FrameSystemView.h"

#include <QIcon>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TMNetwork;

struct TMTreeNodeData {
    std::string FrameName;
    std::string NodeKind; // "Monitoring", "Network root", "Network View", "Prototype", "Modem"
    std::string SubjectID;
    int32_t KnownModemCount = 0;
};

class TMTreeSystemView : public TMSystemView {
public:
    explicit TMTreeSystemView(QWidget* parent = nullptr);
    ~TMTreeSystemView() override;

    // Schedules one refresh for the next turn of the event loop; also while the frame is hidden.
    void ViewUpdate() override;
    // Rebuilds and refreshes the tree at once.
    void Refresh();
    // Refreshes at once when a refresh is scheduled.
    void RefreshIfPending();
    // The selected modem ID, else the selected network ID.
    std::string GetSelectedID() override;
    TMSystemView* CreateFrame(QWidget* owner) override;
    // Detaches from every network of the old system, attaches to the new system and its
    // networks, selects the first node (or shows the start page), refreshes.
    void SetSystem(TMSystem* system) override;
    void SelectSubject(const std::string& subjectID, const std::string& frameName) override;
    std::string GetSelectedNetworkID() override;
    std::string GetSelectedModemID() override;

    // The main window's status bar panel 0 (not owned).
    void SetStatusBar(QLabel* panel) { StatusPanel = panel; }
    // The to-do view, which follows the tree's selection (not owned).
    void SetToDoView(TMSystemView* view) { ToDoView = view; }

    QLabel* PanelSystemName;
    QTreeWidget* TreeView1;

    // The node's data; null for an item without.
    TMTreeNodeData* DataOf(const QTreeWidgetItem* item) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct NetworkNodes {
        QTreeWidgetItem* root = nullptr;
        QTreeWidgetItem* modems = nullptr;
    };

    void TreeView1Change(QTreeWidgetItem* node);
    QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const std::string& text, const std::string& frameName,
                             const std::string& kind, const std::string& subjectID, int image);
    void UpdateCaptions();
    void UpdateMonitoringNode();
    void UpdateNetwork(TMNetwork& network);
    void AppendNetwork(TMNetwork& network);
    void UpdateModemNodes(TMNetwork& network, QTreeWidgetItem& modemsNode);
    void RebuildModemNodes(TMNetwork& network, QTreeWidgetItem& modemsNode);
    void RemoveStaleNetworks();
    void UpdateStatusBar();
    void SetNodeImage(QTreeWidgetItem& node, int image);
    // All nodes in display order.
    std::vector<QTreeWidgetItem*> NodesInOrder() const;

    bool Updating = false;
    QTimer* PendingRefresh;
    std::vector<std::unique_ptr<TMTreeNodeData>> NodeData;
    std::unordered_map<std::string, NetworkNodes> NetworkIndex;
    QLabel* StatusPanel = nullptr;
    TMSystemView* ToDoView = nullptr;
    std::vector<QIcon> Images;
};

// The image of a modem node: 8 for "Master Station", 9 for "Repeater", else 0.
int ModemNodeImage(const std::string& roleText);
